// Opt-in check (ctest -L peer): Debian's python3-meshio reads the OBJ, PLY, STL and unstructured-grid
// ".vtk" files our writers make with the points and cells we wrote. (meshio reads neither legacy poly
// data nor ".vtp", so those are checked by VTK's own readers in the export tests.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <vtkUnstructuredGrid.h>

#include "../export/ExportTestSupport.h"
#include "export/MeshWriters.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

bool HaveMeshio() {
    return std::system("/usr/bin/python3 -c 'import meshio' >/dev/null 2>&1") == 0;
}

// "<points> <cells>" as meshio reads the file.
std::string MeshioCounts(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys, meshio; m = meshio.read(sys.argv[1]); "
        "print(len(m.points), sum(len(c.data) for c in m.cells))\" '" +
        path + "' 2>&1";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

TEST(MeshioPeer, ReadsWhatTheMeshWritersWrite) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (!HaveMeshio()) GTEST_SKIP() << "python3-meshio is not installed";
    TempDir dir;
    const SceneObjectList mesh{MakeObject(TwoTriangles(), "Part")};
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(TwoTriangles()->GetPoints());
    const vtkIdType tetra[] = {0, 1, 2, 3}, triangle[] = {0, 1, 3};
    grid->InsertNextCell(VTK_TETRA, 4, tetra);
    grid->InsertNextCell(VTK_TRIANGLE, 3, triangle);
    struct Case {
        const char* file;
        std::function<bool(const wxString&)> write;
        const char* counts;
    } cases[] = {
        {"m.obj", [&](const wxString& p) { return WriteObjFile(p, false, mesh); }, "4 2"},
        {"text.ply", [&](const wxString& p) { return WritePlyFile(p, false, true, mesh); }, "4 2"},
        {"binary.ply", [&](const wxString& p) { return WritePlyFile(p, false, false, mesh); }, "4 2"},
        {"text.stl", [&](const wxString& p) { return WriteStlFile(p, false, true, mesh); }, "4 2"},
        {"binary.stl", [&](const wxString& p) { return WriteStlFile(p, false, false, mesh); }, "4 2"},
        {"text.vtk", [&](const wxString& p) { return WriteVtkMeshFile(p, true, {grid}); }, "4 2"},
        {"binary.vtk", [&](const wxString& p) { return WriteVtkMeshFile(p, false, {grid}); }, "4 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.File(c.file);
        ASSERT_TRUE(c.write(wxString::FromUTF8(path)));
        EXPECT_EQ(MeshioCounts(path), c.counts);
    }
}
