#pragma once

#include <string>

#include <Poly_Triangulation.hxx>
#include <Standard_Handle.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

class BRepBuilderAPI_Sewing;
class gp_Pnt;

// Faces of a mesh are sewn this close: only corners that the mesh shares join.
constexpr double kMeshSewingTolerance = 1e-6;

// Sets the sewing of mesh faces up: kMeshSewingTolerance, sewing on, degenerated shapes analysed,
// free edges cut, no non-manifold result.
void InitMeshSewing(BRepBuilderAPI_Sewing& sewing);

// The kernel's half of reading a triangle mesh as a CAD shape, apart from the readers so that it can
// be measured on its own. Triangles that name a node outside the mesh, or whose corners coincide or lie
// on one line, give no face and are counted in skipped.

// One planar face per triangle (MakeMeshedTriangleFace), in triangle order, in one shell inside a
// compound. Every face has edges and vertices of its own: the shell is not sewn.
TopoDS_Shape MakeUnsewnShell(const Handle(Poly_Triangulation) & mesh, int& skipped);

// A planar face on the triangle, built directly: vertices, straight edges with their curves on the
// plane, all to the kernel's confusion tolerance, and the triangle itself as the face's triangulation
// (with the edges' polygons on it), so that showing the face needs no meshing. Null for corners that
// coincide or lie on one line.
TopoDS_Face MakeMeshedTriangleFace(const gp_Pnt corners[3]);

// A compound of one face per usable triangle, ready for SewTriangleFaces. Here a triangle is usable
// when its corners lie further apart than kMeshSewingTolerance and off one line by more than it.
TopoDS_Shape MakeTriangleFaces(const Handle(Poly_Triangulation) & mesh, int& skipped);

// The faces sewn in one go (InitMeshSewing), so that
// triangles meeting at an edge share it. A null shape when the sewing gives none.
TopoDS_Shape SewTriangleFaces(const TopoDS_Shape& faces);

// Gives every face of shape that is a plane bounded by one wire of three straight edges, and has no
// triangulation yet, that triangle as its triangulation, with the edges' polygons on it, as
// MakeMeshedTriangleFace does: sewn triangles then show without meshing, as the mesher would have
// meshed them. Other faces are left to the mesher. Returns how many faces it meshed.
int MeshPlanarTriangleFaces(const TopoDS_Shape& shape);

// A planar face bounded by straight edges from each of the count corners to the next and back to the
// first. A wireTolerance above 0 widens the tolerance of the wire's edges and vertices to it first,
// so that corners up to that far off one plane still fit it, and no further. Null when an edge, the
// wire or the face cannot be made (coincident, collinear or out-of-plane corners).
TopoDS_Face MakePlanarFace(const gp_Pnt* corners, int count, double wireTolerance = 0.0);

// Whether the kernel's STL reader takes the file as binary: when it is at least 134 bytes long and one
// of its first 134 bytes lies above '~' (VTK decides otherwise, so a file may be text to one and
// binary to the other). A binary file is read block by block, each an 80-byte header, a triangle
// count and 50 bytes per triangle, blanks between blocks skipped. False for a file that cannot be read.
bool KernelReadsStlAsBinary(const std::string& path);

// A file the kernel's STL reader takes as binary must hold every triangle each block's count claims:
// for a count beyond its bytes the reader sets memory aside, and loops, by the count alone (a 6 KB
// file of degenerate triangles can ask for gigabytes and minutes). False with the reason when one does
// not; true for a file the reader takes as text or cannot open.
bool CheckStlFileForKernel(const std::string& path, std::string& reason);
