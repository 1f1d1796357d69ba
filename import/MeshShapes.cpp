#include "import/MeshShapes.h"

#include <algorithm>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <gp_Pln.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pnt.hxx>

namespace {

// The corners of triangle i (1-based); false when it names a node the mesh does not have.
bool TriangleCorners(const Poly_Triangulation& mesh, int i, gp_Pnt corners[3]) {
    int ids[3];
    mesh.Triangle(i).Get(ids[0], ids[1], ids[2]);
    for (int k = 0; k < 3; ++k) {
        if (ids[k] < 1 || ids[k] > mesh.NbNodes()) return false;
        corners[k] = mesh.Node(ids[k]);
    }
    return true;
}

// A face on the closed polygon through the corners; null for corners that are not all distinct or
// that lie on one line.
TopoDS_Face PolygonFace(const gp_Pnt corners[3]) {
    if (corners[0].IsEqual(corners[1], 0.0) || corners[1].IsEqual(corners[2], 0.0) ||
        corners[2].IsEqual(corners[0], 0.0))
        return TopoDS_Face();
    BRepBuilderAPI_MakePolygon polygon(BRepBuilderAPI_MakeVertex(corners[0]).Vertex(),
                                       BRepBuilderAPI_MakeVertex(corners[1]).Vertex(),
                                       BRepBuilderAPI_MakeVertex(corners[2]).Vertex(), /*close*/ true);
    if (!polygon.IsDone() || polygon.Wire().IsNull()) return TopoDS_Face();
    BRepBuilderAPI_MakeFace face(polygon.Wire(), /*only plane*/ false);
    return face.IsDone() ? face.Face() : TopoDS_Face();
}

}  // namespace

TopoDS_Face MakePlanarFace(const gp_Pnt* corners, int count, double wireTolerance) {
    // Corners on one line bound no area; the kernel would still find a plane through them.
    gp_XYZ areaNormal(0, 0, 0);
    double longest = 0;
    for (int k = 0; k < count; ++k) {
        const gp_XYZ& a = corners[k].XYZ();
        const gp_XYZ& b = corners[(k + 1) % count].XYZ();
        areaNormal += a.Crossed(b);
        longest = std::max(longest, (b - a).Modulus());
    }
    if (areaNormal.Modulus() <= Precision::Confusion() * longest) return TopoDS_Face();
    BRepBuilderAPI_MakeWire wire;
    for (int k = 0; k < count; ++k) {
        BRepBuilderAPI_MakeEdge edge(corners[k], corners[(k + 1) % count]);
        if (!edge.IsDone()) return TopoDS_Face();
        wire.Add(edge.Edge());
        if (!wire.IsDone()) return TopoDS_Face();
    }
    if (wireTolerance > 0) ShapeFix_ShapeTolerance().SetTolerance(wire.Wire(), wireTolerance, TopAbs_WIRE);
    BRepBuilderAPI_MakeFace face(wire.Wire(), /*only plane*/ true);
    if (!face.IsDone()) return TopoDS_Face();
    // The kernel fits a plane to corners several times the wire's tolerance apart from it, and widens
    // the face's tolerance to match: a quadrilateral bent by a third of its size would pass as flat.
    if (wireTolerance > 0) {
        const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face.Face()));
        if (plane.IsNull()) return TopoDS_Face();
        for (int k = 0; k < count; ++k)
            if (plane->Pln().Distance(corners[k]) > wireTolerance) return TopoDS_Face();
    }
    return face.Face();
}

namespace {

// Every usable triangle of the mesh as a face made by makeFace, added to container in triangle order.
template <class Container, class FaceMaker>
void AddTriangleFaces(const Handle(Poly_Triangulation) & mesh, const FaceMaker& makeFace,
                      Container& container, int& skipped) {
    skipped = 0;
    TopoDS_Builder builder;
    gp_Pnt corners[3];
    for (int i = 1; !mesh.IsNull() && i <= mesh->NbTriangles(); ++i) {
        const TopoDS_Face face = TriangleCorners(*mesh, i, corners) ? makeFace(corners) : TopoDS_Face();
        if (face.IsNull())
            ++skipped;
        else
            builder.Add(container, face);
    }
}

}  // namespace

TopoDS_Shape MakeUnsewnShell(const Handle(Poly_Triangulation) & mesh, int& skipped) {
    TopoDS_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    AddTriangleFaces(
        mesh, [](const gp_Pnt* corners) { return MakePlanarFace(corners, 3); }, shell, skipped);
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    builder.Add(compound, shell);
    return compound;
}

TopoDS_Shape MakeTriangleFaces(const Handle(Poly_Triangulation) & mesh, int& skipped) {
    TopoDS_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    AddTriangleFaces(mesh, PolygonFace, compound, skipped);
    return compound;
}

void InitMeshSewing(BRepBuilderAPI_Sewing& sewing) {
    sewing.Init(kMeshSewingTolerance, /*sewing*/ true, /*degenerated shapes*/ true, /*cutting*/ true,
                /*non-manifold*/ false);
}

TopoDS_Shape SewTriangleFaces(const TopoDS_Shape& faces) {
    BRepBuilderAPI_Sewing sewing(kMeshSewingTolerance, true, true, true, false);
    InitMeshSewing(sewing);
    sewing.Add(faces);
    sewing.Perform();
    return sewing.SewedShape();
}
