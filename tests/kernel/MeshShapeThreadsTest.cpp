// STL files read as sewn CAD shapes, the kernel's half of the extended STL reader as the reader
// program runs it (ReadWithKernel: the kernel's STL reader, a face per triangle, one sewing, the
// triangles' own meshes, the console captured), on two threads at once, as the fuzz campaigns run
// it. Built from the kernel and these sources alone, so that it also runs under ThreadSanitizer
// (.ci/sanitize).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "import/CadKernelRead.h"
#include "import/LineEndedFile.h"
#include "scene/KernelConsole.h"

namespace fs = std::filesystem;

namespace {

class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zeblin-mesh-kernel-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = path_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

  private:
    std::string path_;
};

// A text STL of the triangles (three corners each).
std::string TextStl(const std::vector<std::vector<double>>& triangles) {
    std::ostringstream text;
    text << "solid test\n";
    for (const std::vector<double>& t : triangles) {
        text << " facet normal 0 0 1\n  outer loop\n";
        for (int k = 0; k < 3; ++k)
            text << "   vertex " << t[3 * k] << " " << t[3 * k + 1] << " " << t[3 * k + 2] << "\n";
        text << "  endloop\n endfacet\n";
    }
    text << "endsolid test\n";
    return text.str();
}

// A closed fan: a square pyramid without its base, and the base as two triangles.
std::string PyramidStl() {
    return TextStl({{0, 0, 0, 1, 0, 0, 0.5, 0.5, 1},
                    {1, 0, 0, 1, 1, 0, 0.5, 0.5, 1},
                    {1, 1, 0, 0, 1, 0, 0.5, 0.5, 1},
                    {0, 1, 0, 0, 0, 0, 0.5, 0.5, 1},
                    {0, 0, 0, 1, 1, 0, 1, 0, 0},
                    {0, 0, 0, 0, 1, 0, 1, 1, 0}});
}

struct StlShapeRead {
    bool ok = false;
    int faces = 0, edges = 0, meshed = 0;
    std::string console;  // what the kernel printed
};

// The kernel's part of reading an STL file as a shape, as the reader program does it.
StlShapeRead ReadStlShape(const std::string& path) {
    StlShapeRead read;
    const LineEndedFile file(path, /*skip binary STL*/ true);
    if (!file.IsReady()) return read;
    const CadKernelResult result = ReadWithKernel({CadKernelFormat::StlMesh, false, file.Path()});
    read.console = result.console;
    if (!result.ok || result.shapes.size() != 1 || result.shapes[0].shape.IsNull()) return read;
    read.ok = true;
    const TopoDS_Shape& shape = result.shapes[0].shape;
    TopTools_IndexedMapOfShape faces, edges;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    read.faces = faces.Extent();
    read.edges = edges.Extent();
    // Faces that carry their one triangle as their mesh.
    for (int i = 1; i <= faces.Extent(); ++i) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(faces(i)), location);
        read.meshed += !mesh.IsNull() && mesh->NbTriangles() == 1;
    }
    return read;
}

void ExpectSameRead(const StlShapeRead& read, const StlShapeRead& alone) {
    EXPECT_EQ(read.ok, alone.ok);
    EXPECT_EQ(read.faces, alone.faces);
    EXPECT_EQ(read.edges, alone.edges);
    EXPECT_EQ(read.meshed, alone.meshed);
    EXPECT_EQ(read.console, alone.console);
}

}  // namespace

// A closed pyramid and a damaged file whose last line has no line end (the reader hands the kernel
// a closed copy of it), each read ten times on its own thread at once: every read sews what the
// same read sews alone and captures the same console, and std::cout keeps its buffer and receives
// nothing.
TEST(KernelCaptureThreads, StlShapesReadOnTwoThreadsLeaveStandardOutputAsItWas) {
    InstallKernelConsole();
    Folder folder;
    const std::string pyramid = folder.Write("pyramid.stl", PyramidStl());
    const std::string text = PyramidStl();
    const std::string damaged = folder.Write("damaged.stl", text.substr(0, text.find("endloop", 200) + 3));

    std::ostringstream console;
    std::streambuf* const original = std::cout.rdbuf(console.rdbuf());
    const StlShapeRead pyramidAlone = ReadStlShape(pyramid);
    const StlShapeRead damagedAlone = ReadStlShape(damaged);
    ASSERT_TRUE(pyramidAlone.ok);
    EXPECT_EQ(pyramidAlone.faces, 6);
    EXPECT_EQ(pyramidAlone.edges, 9);  // eight of the pyramid and the base's diagonal
    EXPECT_EQ(pyramidAlone.meshed, 6);
    EXPECT_NE(damagedAlone.console, pyramidAlone.console);

    std::vector<StlShapeRead> pyramidReads(10), damagedReads(10);
    std::thread a([&] {
        for (StlShapeRead& read : pyramidReads) read = ReadStlShape(pyramid);
    });
    std::thread b([&] {
        for (StlShapeRead& read : damagedReads) read = ReadStlShape(damaged);
    });
    a.join();
    b.join();
    for (size_t i = 0; i < pyramidReads.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameRead(pyramidReads[i], pyramidAlone);
        ExpectSameRead(damagedReads[i], damagedAlone);
    }
    EXPECT_EQ(std::cout.rdbuf(), console.rdbuf());
    std::cout.rdbuf(original);
    EXPECT_EQ(console.str(), "");
}
