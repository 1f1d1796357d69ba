#include "import/MeshShapes.h"

#include <algorithm>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Line.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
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

TopoDS_Face MakeMeshedTriangleFace(const gp_Pnt corners[3]) {
    const double tolerance = Precision::Confusion();
    const gp_XYZ side = corners[1].XYZ() - corners[0].XYZ();
    const gp_XYZ normal = side.Crossed(corners[2].XYZ() - corners[0].XYZ());
    double longest = 0;
    for (int k = 0; k < 3; ++k) {
        const double length = corners[k].Distance(corners[(k + 1) % 3]);
        // Corners this close make no edge.
        if (length <= tolerance) return TopoDS_Face();
        longest = std::max(longest, length);
    }
    if (normal.Modulus() <= tolerance * longest) return TopoDS_Face();

    // The plane through the corners, with the first side along its X axis: the corners go round it
    // counter-clockwise, so the wire bounds the face as it is.
    const gp_Ax3 axes(corners[0], gp_Dir(normal), gp_Dir(side));
    const Handle(Geom_Plane) plane = new Geom_Plane(axes);
    gp_Pnt2d uv[3];
    for (int k = 0; k < 3; ++k) {
        const gp_XYZ offset = corners[k].XYZ() - corners[0].XYZ();
        uv[k].SetCoord(offset.Dot(axes.XDirection().XYZ()), offset.Dot(axes.YDirection().XYZ()));
    }

    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, plane, tolerance);
    Handle(Poly_Triangulation) mesh = new Poly_Triangulation(3, 1, /*UV nodes*/ true);
    for (int k = 0; k < 3; ++k) {
        mesh->SetNode(k + 1, corners[k]);
        mesh->SetUVNode(k + 1, uv[k]);
    }
    mesh->SetTriangle(1, Poly_Triangle(1, 2, 3));
    mesh->Deflection(0.0);  // exact: the face is this triangle
    builder.UpdateFace(face, mesh);

    TopoDS_Vertex vertices[3];
    for (int k = 0; k < 3; ++k) builder.MakeVertex(vertices[k], corners[k], tolerance);
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (int k = 0; k < 3; ++k) {
        const int next = (k + 1) % 3;
        const double length = corners[k].Distance(corners[next]);
        TopoDS_Edge edge;
        builder.MakeEdge(edge, new Geom_Line(corners[k], gp_Dir(gp_Vec(corners[k], corners[next]))),
                         tolerance);
        builder.Add(edge, vertices[k].Oriented(TopAbs_FORWARD));
        builder.Add(edge, vertices[next].Oriented(TopAbs_REVERSED));
        builder.UpdateEdge(edge, new Geom2d_Line(uv[k], gp_Dir2d(gp_Vec2d(uv[k], uv[next]))), face,
                           tolerance);
        builder.Range(edge, 0.0, length);
        TColStd_Array1OfInteger nodes(1, 2);
        nodes(1) = k + 1;
        nodes(2) = next + 1;
        TColStd_Array1OfReal parameters(1, 2);
        parameters(1) = 0.0;
        parameters(2) = length;
        builder.UpdateEdge(edge, new Poly_PolygonOnTriangulation(nodes, parameters), mesh);
        builder.Add(wire, edge);
    }
    wire.Closed(true);
    builder.Add(face, wire);
    return face;
}

TopoDS_Shape MakeUnsewnShell(const Handle(Poly_Triangulation) & mesh, int& skipped) {
    TopoDS_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    AddTriangleFaces(mesh, MakeMeshedTriangleFace, shell, skipped);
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
