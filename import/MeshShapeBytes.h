#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

class TopoDS_Shape;

// The shapes the extended mesh readers make (MakeUnsewnShell, SewTriangleFaces, meshed with their
// triangles) as bytes, and back, for the reader program to hand them over: the kernel's own binary
// format spends several times what reading an OBJ file takes, and a fifth of sewing an STL file, on
// the many small parts of such shapes, where plain arrays of their numbers cost next to nothing.
//
// Only shapes of the kinds such a shape holds are written: wires, shells and compounds of planar
// faces with straight edges, the edges' curves on the planes (lines, and lines trimmed), their
// regularity between two faces, the faces' meshes and the edges' polygons on them, everything in
// place (no locations). What is read back is the same shape: the same sub-shapes shared the same
// way, in the same order and orientations, with the same flags, tolerances, geometry and meshes.

// Writes one shape: Prepare walks it and gathers its parts (false for a shape that holds anything
// else), Write then puts its bytes to a stream.
class MeshShapeWriter {
  public:
    MeshShapeWriter();
    ~MeshShapeWriter();
    MeshShapeWriter(const MeshShapeWriter&) = delete;
    MeshShapeWriter& operator=(const MeshShapeWriter&) = delete;

    bool Prepare(const TopoDS_Shape& shape);
    void Write(std::ostream& out) const;

  private:
    class Tables;
    std::unique_ptr<Tables> tables_;
};

// Reads a shape from bytes[at, at + size), which must hold it exactly; false, with shape null, for
// bytes that are not one whole shape of those kinds.
bool ReadMeshShapeBytes(const std::string& bytes, size_t at, size_t size, TopoDS_Shape& shape);
