// The primitive shapes of Object > Insert Object, each built with Open CASCADE inside the common
// creation frame (modelling/ShapeCreation.h).
#include <algorithm>
#include <cmath>
#include <string>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepPrimAPI_MakeWedge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "modelling/AlgoPrecision.h"
#include "modelling/ShapeCreation.h"
#include "scene/SceneData.h"

namespace {

// Builds the primitive solids and surfaces with the kernel. Each Create method wraps its geometry
// in a recipe lambda and hands it to CreateShape together with the scene object; some lambdas
// leave a failure text in their string argument. Hollow bodies come from Cut, which subtracts an
// inner body by way of RunBoolean, while a zero thickness or length can select an open shell or a
// flat face instead. FinishNewShape stands apart and moves a finished CAD shape to the origin.
constexpr double CutFuzzyValue = 1e-5;
constexpr double Pi = 3.141592653589793;

double Radians(double degrees) {
    return degrees * Pi / 180;
}

// The general fuse or a cut, built empty and given its lists; its error state is not consulted: a
// failed operation leaves an empty or null result, which the creation frame reports.
TopoDS_Shape RunBoolean(BRepAlgoAPI_BuilderAlgo& operation, const TopTools_ListOfShape& arguments,
                        double fuzzyValue) {
    // Arguments, parallel flag and fuzzy value must be set before Build, which does the work with
    // them. Build is virtual, so a BRepAlgoAPI_Cut passed as its base class still runs as a cut.
    operation.SetArguments(arguments);
    operation.SetRunParallel(true);
    operation.SetFuzzyValue(fuzzyValue);
    operation.Build();
    return operation.Shape();
}

// The tools are set here because RunBoolean sees only the base class, which knows arguments but no
// tools, and they must be in place before it calls Build.
TopoDS_Shape Cut(const TopoDS_Shape& object, const TopoDS_Shape& tool, double fuzzyValue) {
    TopTools_ListOfShape arguments, tools;
    arguments.Append(object);
    tools.Append(tool);
    BRepAlgoAPI_Cut cut;
    cut.SetTools(tools);
    return RunBoolean(cut, arguments, fuzzyValue);
}

// True for a planar face whose normal lies along Z, base faces only when baseOnly is set (the plane's
// origin at z 0 or below).
bool IsZPlane(const TopoDS_Face& face, bool baseOnly) {
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
    if (plane.IsNull()) return false;
    // The absolute value accepts normals up and down alike; 0.999 allows about 2.6 degrees of
    // tilt.
    if (std::abs(plane->Pln().Axis().Direction().Z()) <= 0.999) return false;
    // Height is judged by the plane's origin: with baseOnly set, a cone's base at z 0 passes and
    // its top at z 20 does not.
    return !baseOnly || plane->Location().Z() <= 0;
}

// The faces of solid that are not planes along Z (baseOnly: not the base plane), as an unsewn shell.
TopoDS_Shape ShellWithoutZPlanes(const TopoDS_Shape& solid, bool baseOnly) {
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer faces(solid, TopAbs_FACE); faces.More(); faces.Next())
        if (!IsZPlane(TopoDS::Face(faces.Current()), baseOnly)) builder.Add(shell, faces.Current());
    return shell;
}

// A planar face bounded by the closed polygon or the circle's wire.
TopoDS_Shape PlanarFace(const TopoDS_Wire& wire) {
    return BRepBuilderAPI_MakeFace(wire, true).Face();
}

TopoDS_Shape FlatCircle(double radius) {
    const gp_Circ circle(gp::XOY(), radius);
    return PlanarFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
}

TopoDS_Shape Rectangle(const gp_Pnt (&corner)[4]) {
    BRepBuilderAPI_MakeWire wire;
    for (int i = 0; i < 4; ++i) wire.Add(BRepBuilderAPI_MakeEdge(corner[i], corner[(i + 1) % 4]).Edge());
    return PlanarFace(wire.Wire());
}

}  // namespace

// Shifts the CAD shape by its negated center, which must already describe the present shape. A box
// from the origin with sides 2, 4 and 6 has its centre at (1, 2, 3) and moves by (-1, -2, -3).
void SceneData::FinishNewShape() {
    if (!cadShape) return;
    gp_Trsf toOrigin;
    toOrigin.SetTranslation(gp_Vec(-center[0], -center[1], -center[2]));
    ApplyTransform(toOrigin);
}

// openFaces 1 opens the front, 2 the back, 3 both, and other values neither. A positive t gives
// walls of that thickness; otherwise the box stays solid, or becomes loose faces once an end is
// open.
bool SceneData::CreateBox(int openFaces, double w, double h, double d, double t) {
    return CreateShape(*this,
                       {"Box", "Box", [=](std::string&) -> TopoDS_Shape {
                            TopoDS_Shape outer = BRepPrimAPI_MakeBox(w, h, d).Shape();
                            const bool openFront = openFaces == 1 || openFaces == 3;
                            const bool openBack = openFaces == 2 || openFaces == 3;
                            if (t <= 0) {
                                if (!openFront && !openBack) return outer;
                                // The kernel's face order of a box: X min, X max, Y min, Y max,
                                // Z min (back), Z max (front).
                                BRep_Builder builder;
                                TopoDS_Compound faces;
                                builder.MakeCompound(faces);
                                // The index follows the explorer's order and has to advance for
                                // skipped faces too, hence its step in the loop header.
                                int index = 0;
                                for (TopExp_Explorer it(outer, TopAbs_FACE); it.More(); it.Next(), ++index)
                                    if (!(index == 4 && openBack) && !(index == 5 && openFront))
                                        builder.Add(faces, it.Current());
                                return faces;
                            }
                            // The inner room reaches the open ends.
                            const double z0 = openBack ? 0 : t;
                            // Each closed end takes t from the depth. With d 10 and t 1, an open
                            // front gives z0 1 and dz 9, so the room runs from 1 to 10; two closed
                            // ends give 1 and 8.
                            const double dz = d - (openFront ? 0 : t) - (openBack ? 0 : t);
                            TopoDS_Shape inner =
                                BRepPrimAPI_MakeBox(gp_Pnt(t, t, z0), w - 2 * t, h - 2 * t, dz).Shape();
                            return Cut(outer, inner, CutFuzzyValue);
                        }});
}

bool SceneData::CreatePlate(double w, double h, double d) {
    ShapeRecipe recipe{"Box", "Plate", [=](std::string&) -> TopoDS_Shape {
                           // A zero size gives a rectangle centred on the origin instead of a box.
                           // A positive h serves two cases with the same corners: w 0 spans Y and
                           // Z at x 0, d 0 spans X and Y at z 0.
                           if (w != 0 && h != 0 && d != 0) return BRepPrimAPI_MakeBox(w, h, d).Shape();
                           if (h > 0)
                               return Rectangle({gp_Pnt(-w / 2, -h / 2, d / 2), gp_Pnt(w / 2, -h / 2, -d / 2),
                                                 gp_Pnt(w / 2, h / 2, -d / 2), gp_Pnt(-w / 2, h / 2, d / 2)});
                           return Rectangle({gp_Pnt(-w / 2, 0, d / 2), gp_Pnt(w / 2, 0, d / 2),
                                             gp_Pnt(w / 2, 0, -d / 2), gp_Pnt(-w / 2, 0, -d / 2)});
                       }};
    recipe.flatKeepsPlace = true;
    return CreateShape(*this, recipe);
}

// The kernel narrows the face at Y = d to xMin..xMax and zMin..zMax. With w 10, xMin 2 and xMax 8
// that face is 6 wide, while the one at Y = 0 keeps the full 10.
bool SceneData::CreateWedge(double w, double h, double d, double xMin, double zMin, double xMax,
                            double zMax) {
    return CreateShape(*this, {"Wedge", "Wedge", [=](std::string& reason) -> TopoDS_Shape {
                                   // The dialog's height runs along Z and its depth along Y.
                                   BRepPrimAPI_MakeWedge wedge(w, d, h, xMin, zMin, xMax, zMax);
                                   wedge.Build();
                                   TopoDS_Shape solid = wedge.Solid();
                                   if (solid.IsNull()) reason = "Operation failed";
                                   return solid;
                               }});
}

bool SceneData::CreateCone(double r1, double r2, double h, double t) {
    // The kernel's cone needs two different radii, so equal ones are refused before a recipe is
    // made.
    if (r1 < 0 || r2 < 0 || r1 == r2) return false;
    return CreateShape(
        *this, {"Cone", "Cone", [=](std::string&) -> TopoDS_Shape {
                    TopoDS_Shape outer = BRepPrimAPI_MakeCone(r1, r2, h).Shape();
                    // Without a wall thickness only the base plane is dropped; the lateral face
                    // stays, and so does the top disk when r2 is positive.
                    if (t <= 0) return ShellWithoutZPlanes(outer, true);
                    // The inner cone stands on the same base and ends t below the top.
                    TopoDS_Shape inner =
                        BRepPrimAPI_MakeCone(std::max(0.0, r1 - t), std::max(0.0, r2 - t), h - t).Shape();
                    // With r1 5, r2 1, h 10 and t 2 the inner cone has radii 3 and 0 and height 8:
                    // the clamp stops r2 - t at 0 instead of -1, and the cut opens the base.
                    return Cut(outer, inner, CutFuzzyValue);
                }});
}

bool SceneData::CreateDisk(double r, double d) {
    return CreateShape(*this, {"Disk", "Disk", [=](std::string&) -> TopoDS_Shape {
                                   if (d != 0) return BRepPrimAPI_MakeCylinder(r, d).Shape();
                                   return FlatCircle(r);
                               }});
}

// The caps are added beyond the length: with length 10, frontCap 1 and rearCap 2 the result runs
// from z -2 to z 11.
bool SceneData::CreatePipe(double ri, double ro, double length, double frontCap, double rearCap) {
    return CreateShape(
        *this,
        {"Cylinder", "Pipe", [=](std::string& reason) -> TopoDS_Shape {
             auto body = [length](double radius) {
                 return length > 0 ? BRepPrimAPI_MakeCylinder(radius, length).Shape() : FlatCircle(radius);
             };
             TopoDS_Shape shape = body(ro);
             // An inner radius at or above the outer one leaves no wall to cut, so a cylinder
             // keeps just its surface. With ri at zero or below the body stays filled.
             if (ri >= ro && ri > 0)
                 shape = ShellWithoutZPlanes(shape, false);  // the lateral face alone
             else if (ri > 0)
                 shape = Cut(shape, body(ri), 0);
             if (shape.IsNull()) {
                 reason = "Operation failed";
                 return shape;
             }
             // Caps need a body with length; a flat disk or ring is returned as it is.
             if (length <= 0 || (frontCap <= 0 && rearCap <= 0)) return shape;

             // Caps of the outer radius close the bore at their ends.
             TopTools_ListOfShape pieces;
             pieces.Append(shape);
             if (frontCap > 0)
                 pieces.Append(
                     BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, length), gp::DZ()), ro, frontCap).Shape());
             if (rearCap > 0)
                 pieces.Append(
                     BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -rearCap), gp::DZ()), ro, rearCap).Shape());
             const AlgoPrecision precision;
             BRepAlgoAPI_BuilderAlgo fuse;
             // The general fuse makes the touching pieces share their common faces; it does not
             // merge them into one solid.
             TopoDS_Shape fused = RunBoolean(fuse, pieces, precision.fuzzyValue);
             if (fused.IsNull()) reason = "Operation failed";
             return fused;
         }});
}

bool SceneData::CreateTorus(double R, double ri, double ro, double angle, double tubeAngle1,
                            double tubeAngle2) {
    return CreateShape(*this, {"Torus", "Torus", [=](std::string&) -> TopoDS_Shape {
                                   const double a = Radians(angle), a1 = Radians(tubeAngle1),
                                                a2 = Radians(tubeAngle2);
                                   auto torus = [&](double r) {
                                       // The order of the tests matters: angle 0 selects the full
                                       // torus before the tube angles are looked at, and two zero
                                       // tube angles stand for the whole tube, not for an empty
                                       // range.
                                       if (angle == 0) return BRepPrimAPI_MakeTorus(R, r).Shape();
                                       if (tubeAngle1 == 0 && tubeAngle2 == 0)
                                           return BRepPrimAPI_MakeTorus(R, r, a).Shape();
                                       return BRepPrimAPI_MakeTorus(R, r, a1, a2, a).Shape();
                                   };
                                   if (ri <= 0) return torus(ro);
                                   TopoDS_Shape inner = torus(ri);
                                   // Both bodies turn through the same angle, so a partial turn
                                   // shows the hollow tube at its ends.
                                   return Cut(torus(ro), inner, CutFuzzyValue);
                               }});
}

bool SceneData::CreateSphere(double ri, double ro, double angle) {
    return CreateShape(*this, {"Sphere", "Sphere", [=](std::string&) -> TopoDS_Shape {
                                   auto sphere = [angle](double r) {
                                       // Zero stands for the full sphere; another angle limits the
                                       // turn about Z, so 180 gives half a ball.
                                       if (angle == 0) return BRepPrimAPI_MakeSphere(r).Shape();
                                       return BRepPrimAPI_MakeSphere(r, Radians(angle)).Shape();
                                   };
                                   if (ri <= 0) return sphere(ro);
                                   TopoDS_Shape inner = sphere(ri);
                                   return Cut(sphere(ro), inner, CutFuzzyValue);
                               }});
}
