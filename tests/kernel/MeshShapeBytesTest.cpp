// The shapes of the extended mesh readers as the bytes the reader program hands them over in: read
// back they are the same shapes in every part, shapes of other kinds are not written, and damaged
// bytes are refused. Built from the kernel and these sources alone, so that it also runs under the
// sanitizers.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BinTools.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include "import/MeshShapeBytes.h"
#include "import/MeshShapes.h"
#include "scene/CadShapeMeshing.h"

namespace {

using Corners = std::array<double, 9>;

Handle(Poly_Triangulation) Triangles(const std::vector<Corners>& triangles) {
    Handle(Poly_Triangulation) mesh = new Poly_Triangulation(3 * static_cast<int>(triangles.size()),
                                                             static_cast<int>(triangles.size()), false);
    for (size_t t = 0; t < triangles.size(); ++t) {
        const int first = 3 * static_cast<int>(t) + 1;
        for (int k = 0; k < 3; ++k)
            mesh->SetNode(first + k,
                          gp_Pnt(triangles[t][3 * k], triangles[t][3 * k + 1], triangles[t][3 * k + 2]));
        mesh->SetTriangle(static_cast<int>(t) + 1, Poly_Triangle(first, first + 1, first + 2));
    }
    return mesh;
}

// A sewn mesh as the STL reader makes it: its faces meshed with their triangles, the rest by the mesher.
TopoDS_Shape SewnMesh(const std::vector<Corners>& triangles) {
    int skipped = 0;
    const TopoDS_Shape shape = SewTriangleFaces(MakeTriangleFaces(Triangles(triangles), skipped));
    MeshPlanarTriangleFaces(shape);
    MeshCadShapes({shape});
    return shape;
}

// A closed fan: a square pyramid without its base, and the base as two triangles.
const std::vector<Corners> kPyramid = {{0, 0, 0, 1, 0, 0, 0.5, 0.5, 1}, {1, 0, 0, 1, 1, 0, 0.5, 0.5, 1},
                                       {1, 1, 0, 0, 1, 0, 0.5, 0.5, 1}, {0, 1, 0, 0, 0, 0, 0.5, 0.5, 1},
                                       {0, 0, 0, 1, 1, 0, 1, 0, 0},     {0, 0, 0, 0, 1, 0, 1, 1, 0}};
// The long side of the first triangle runs past a corner of the two below it: sewing cuts it there.
const std::vector<Corners> kJunction = {
    {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 0, 1, -1, 0, 1, 0, 0}, {1, 0, 0, 1, -1, 0, 2, 0, 0}};

std::string KernelBytes(const TopoDS_Shape& shape) {
    std::ostringstream bytes;
    BinTools::Write(shape, bytes, true, false, BinTools_FormatVersion_CURRENT);
    return bytes.str();
}

std::string Bytes(const TopoDS_Shape& shape, bool& written) {
    MeshShapeWriter writer;
    written = writer.Prepare(shape);
    std::ostringstream out;
    writer.Write(out);
    return out.str();
}

}  // namespace

TEST(MeshShapeBytes, TheShapesOfTheMeshReadersReadBackTheSameInEveryPart) {
    int skipped = 0;
    const TopoDS_Shape pyramid = SewnMesh(kPyramid);
    TopoDS_Compound mixed;
    TopoDS_Builder builder;
    builder.MakeCompound(mixed);
    builder.Add(mixed, SewnMesh(kJunction));
    builder.Add(mixed, pyramid.Reversed());
    builder.Add(mixed, pyramid);  // the same shape twice
    struct Case {
        const char* what;
        TopoDS_Shape shape;
    } cases[] = {
        {"sewn closed pyramid", pyramid},
        {"sewn faces cut at a junction, meshed by the mesher", SewnMesh(kJunction)},
        {"unsewn shell", MakeUnsewnShell(Triangles(kPyramid), skipped)},
        {"compound sharing a shell twice, once reversed", mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool written = false;
        const std::string bytes = Bytes(c.shape, written);
        ASSERT_TRUE(written);
        TopoDS_Shape read;
        ASSERT_TRUE(ReadMeshShapeBytes(bytes, 0, bytes.size(), read));
        // The kernel's own bytes of both: sub-shapes, their sharing, order, orientations, flags,
        // tolerances, geometry and meshes.
        EXPECT_EQ(KernelBytes(read), KernelBytes(c.shape));
        EXPECT_EQ(read.Orientation(), c.shape.Orientation());
        // Read in place: bytes before and after are not the shape's.
        const std::string framed = "head" + bytes + "tail";
        TopoDS_Shape inPlace;
        ASSERT_TRUE(ReadMeshShapeBytes(framed, 4, bytes.size(), inPlace));
        EXPECT_EQ(KernelBytes(inPlace), KernelBytes(c.shape));
    }
}

TEST(MeshShapeBytes, ShapesOfOtherKindsAreNotWritten) {
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(5, 0, 0));
    const TopoDS_Shape pyramid = SewnMesh(kPyramid);
    struct Case {
        const char* what;
        TopoDS_Shape shape;
    } cases[] = {
        {"a solid", BRepPrimAPI_MakeBox(1, 2, 3).Shape()},
        {"a cylinder's faces",
         TopExp_Explorer(BRepPrimAPI_MakeCylinder(1, 2).Shape(), TopAbs_SHELL).Current()},
        {"a shape placed elsewhere", pyramid.Moved(TopLoc_Location(shift))},
        {"a null shape", TopoDS_Shape()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool written = true;
        EXPECT_EQ(Bytes(c.shape, written), "");
        EXPECT_FALSE(written);
    }
}

// Every cut of the bytes is refused; every byte changed gives a refusal or some shape, never a fault.
TEST(MeshShapeBytes, DamagedBytesAreRefused) {
    bool written = false;
    const std::string bytes = Bytes(SewnMesh(kJunction), written);
    ASSERT_TRUE(written);
    for (size_t size = 0; size < bytes.size(); ++size) {
        TopoDS_Shape read;
        EXPECT_FALSE(ReadMeshShapeBytes(bytes, 0, size, read)) << size;
        EXPECT_TRUE(read.IsNull());
    }
    TopoDS_Shape read;
    EXPECT_FALSE(ReadMeshShapeBytes(bytes + "x", 0, bytes.size() + 1, read));
    EXPECT_FALSE(ReadMeshShapeBytes(bytes, 1, bytes.size(), read));
    int refused = 0;
    for (size_t at = 0; at < bytes.size(); ++at)
        for (unsigned char change : {0x01, 0x80, 0xff}) {
            std::string damaged = bytes;
            damaged[at] = static_cast<char>(damaged[at] ^ change);
            TopoDS_Shape shape;
            refused += !ReadMeshShapeBytes(damaged, 0, damaged.size(), shape);
        }
    // Most changes land in numbers that any value of fits (coordinates, tolerances); the rest refuse.
    EXPECT_GT(refused, 0);
}
