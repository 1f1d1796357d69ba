#include "import/MeshShapes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <ElSLib.hxx>
#include <Geom_Line.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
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

// True when two corners lie within tolerance of each other, or the third within tolerance of the
// line through the other two: such a triangle has no face at that tolerance.
bool IsDegenerateTriangle(const gp_Pnt corners[3], double tolerance) {
    double longest = 0;
    for (int k = 0; k < 3; ++k) {
        const double length = corners[k].Distance(corners[(k + 1) % 3]);
        if (!(length > tolerance)) return true;
        longest = std::max(longest, length);
    }
    const gp_XYZ normal = (corners[1].XYZ() - corners[0].XYZ()).Crossed(corners[2].XYZ() - corners[0].XYZ());
    // Twice the area over the longest side: the triangle's smallest height.
    return !(normal.Modulus() > tolerance * longest);
}

// A face on the closed polygon through the corners, to be sewn; null for corners that the sewing
// would merge, or that lie on one line within its tolerance: the sewing would take many times as
// long over such slivers (seconds for a few of them) to leave nothing of them.
TopoDS_Face PolygonFace(const gp_Pnt corners[3]) {
    if (IsDegenerateTriangle(corners, kMeshSewingTolerance)) return TopoDS_Face();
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
    if (IsDegenerateTriangle(corners, tolerance)) return TopoDS_Face();
    const gp_XYZ side = corners[1].XYZ() - corners[0].XYZ();
    const gp_XYZ normal = side.Crossed(corners[2].XYZ() - corners[0].XYZ());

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

namespace {

// The planar triangle a face of shape stands for: its plane, its three distinct vertices, counter-
// clockwise about the plane's normal, and its three edges, straight and ordered with the vertices'
// corners. False for any other face, for a face that already has a triangulation, and for one under a
// location (the face, its surface or an edge placed elsewhere).
struct PlanarTriangle {
    Handle(Geom_Plane) plane;
    TopoDS_Vertex vertices[3];
    TopoDS_Edge edges[3];
};

bool FindPlanarTriangle(const TopoDS_Face& face, PlanarTriangle& triangle) {
    TopLoc_Location location;
    if (!face.Location().IsIdentity() || !BRep_Tool::Triangulation(face, location).IsNull()) return false;
    triangle.plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face, location));
    if (triangle.plane.IsNull() || !location.IsIdentity()) return false;
    int wires = 0, edges = 0, vertices = 0, uses[3] = {0, 0, 0};
    for (TopoDS_Iterator wire(face); wire.More(); wire.Next()) {
        if (wire.Value().ShapeType() != TopAbs_WIRE || ++wires > 1) return false;
        for (TopoDS_Iterator it(wire.Value()); it.More(); it.Next()) {
            if (it.Value().ShapeType() != TopAbs_EDGE || edges == 3) return false;
            const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
            double first, last;
            if (!edge.Location().IsIdentity() || BRep_Tool::Degenerated(edge)) return false;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
            if (curve.IsNull() || !location.IsIdentity() || !curve->IsKind(STANDARD_TYPE(Geom_Line)))
                return false;
            triangle.edges[edges++] = edge;
            TopoDS_Vertex ends[2];
            TopExp::Vertices(edge, ends[0], ends[1]);
            if (ends[0].IsNull() || ends[1].IsNull() || ends[0].IsSame(ends[1])) return false;
            for (const TopoDS_Vertex& end : ends) {
                int k = 0;
                while (k < vertices && !triangle.vertices[k].IsSame(end)) ++k;
                if (k == 3) return false;
                if (k == vertices) triangle.vertices[vertices++] = end;
                ++uses[k];
            }
        }
    }
    // Three edges round three corners, each corner the end of two of them.
    if (edges != 3 || vertices != 3 || uses[0] != 2 || uses[1] != 2 || uses[2] != 2) return false;
    const gp_Pnt a = BRep_Tool::Pnt(triangle.vertices[0]), b = BRep_Tool::Pnt(triangle.vertices[1]),
                 c = BRep_Tool::Pnt(triangle.vertices[2]);
    const double turn = gp_Vec(a, b).Crossed(gp_Vec(a, c)).Dot(triangle.plane->Pln().Axis().Direction());
    if (turn == 0.0) return false;
    if (turn < 0.0) std::swap(triangle.vertices[1], triangle.vertices[2]);
    return true;
}

// Index (0..2) of a vertex of the triangle.
int CornerOf(const PlanarTriangle& triangle, const TopoDS_Vertex& vertex) {
    for (int k = 0; k < 3; ++k)
        if (triangle.vertices[k].IsSame(vertex)) return k;
    return -1;
}

}  // namespace

int MeshPlanarTriangleFaces(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return 0;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    BRep_Builder builder;
    PlanarTriangle triangle;
    int meshed = 0;
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(faces(i));
        if (!FindPlanarTriangle(face, triangle)) continue;
        Handle(Poly_Triangulation) mesh = new Poly_Triangulation(3, 1, /*UV nodes*/ true);
        const gp_Pln plane = triangle.plane->Pln();
        for (int k = 0; k < 3; ++k) {
            const gp_Pnt p = BRep_Tool::Pnt(triangle.vertices[k]);
            double u, v;
            ElSLib::Parameters(plane, p, u, v);
            mesh->SetNode(k + 1, p);
            mesh->SetUVNode(k + 1, gp_Pnt2d(u, v));
        }
        mesh->SetTriangle(1, Poly_Triangle(1, 2, 3));
        mesh->Deflection(0.0);  // exact: the face is this triangle
        builder.UpdateFace(face, mesh);
        for (const TopoDS_Edge& edge : triangle.edges) {
            TopoDS_Vertex ends[2];
            TopExp::Vertices(edge, ends[0], ends[1]);
            double first, last;
            BRep_Tool::Range(edge, first, last);
            TColStd_Array1OfInteger nodes(1, 2);
            nodes(1) = CornerOf(triangle, ends[0]) + 1;
            nodes(2) = CornerOf(triangle, ends[1]) + 1;
            TColStd_Array1OfReal parameters(1, 2);
            parameters(1) = first;
            parameters(2) = last;
            builder.UpdateEdge(edge, new Poly_PolygonOnTriangulation(nodes, parameters), mesh);
        }
        ++meshed;
    }
    return meshed;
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

namespace {

// The kernel's STL reader looks at this many bytes to tell binary from text.
constexpr uint64_t kStlProbeBytes = 134;
constexpr uint64_t kStlBlockHeader = 84;  // 80-byte header and the triangle count
constexpr uint64_t kStlTriangleBytes = 50;

bool LooksBinaryToKernel(const unsigned char* head, uint64_t size) {
    return size >= kStlProbeBytes && std::any_of(head, head + kStlProbeBytes, [](unsigned char c) {
               return c > static_cast<unsigned char>('~');
           });
}

// The white space the reader's stream skips between blocks (the C locale's).
bool IsStreamSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The file's size and its first bytes; false when it cannot be read.
bool StlHead(std::ifstream& in, unsigned char (&head)[kStlProbeBytes], uint64_t& size) {
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) return false;
    size = static_cast<uint64_t>(end);
    in.seekg(0);
    return size < kStlProbeBytes || in.read(reinterpret_cast<char*>(head), kStlProbeBytes);
}

}  // namespace

bool KernelReadsStlAsBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[kStlProbeBytes];
    uint64_t size = 0;
    return StlHead(in, head, size) && LooksBinaryToKernel(head, size);
}

bool CheckStlFileForKernel(const std::string& path, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[kStlProbeBytes];
    uint64_t size = 0;
    if (!StlHead(in, head, size) || !LooksBinaryToKernel(head, size)) return true;
    // The reader reads blocks while bytes are left after the blanks that end one; a block too short
    // for its header ends the read without harm.
    uint64_t at = 0;
    while (size - at >= kStlBlockHeader) {
        unsigned char count[4];
        in.seekg(static_cast<std::streamoff>(at + 80));
        if (!in.read(reinterpret_cast<char*>(count), 4)) return true;
        const uint64_t triangles = uint64_t(count[0]) | uint64_t(count[1]) << 8 | uint64_t(count[2]) << 16 |
                                   uint64_t(count[3]) << 24;
        if (size - at - kStlBlockHeader < kStlTriangleBytes * triangles) {
            // A text file whose first line names its solid in other letters than ASCII reads as binary.
            reason = std::memcmp(head, "solid", 5) == 0
                         ? "a byte above '~' among its first 134 makes the CAD kernel read it as binary, and "
                           "it holds fewer triangles than that header counts"
                         : "the file holds fewer triangles than its header counts";
            return false;
        }
        at += kStlBlockHeader + kStlTriangleBytes * triangles;
        in.seekg(static_cast<std::streamoff>(at));
        int c = 0;
        while (at < size && (c = in.get()) != EOF && IsStreamSpace(c)) ++at;
    }
    return true;
}
