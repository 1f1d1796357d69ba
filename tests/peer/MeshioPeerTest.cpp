// Opt-in check (ctest -L peer): Debian's python3-meshio reads the OBJ, PLY, STL and unstructured-grid
// ".vtk" files our writers make with the points and cells we wrote, and the fields. (meshio reads no
// ".vtp", so those are checked by VTK's own readers in the export tests.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataAlgorithm.h>
#include <vtkUnstructuredGrid.h>

#include "../export/ExportTestSupport.h"
#include "export/MeshWriters.h"
#include "scene/CadObject.h"
#include "scene/FieldInfo.h"
#include "scene/SceneData.h"
#include "support/CadFixtures.h"
#include "support/FakeReaderReporter.h"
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

// "<points> <cells> <point fields> <cell fields>" as meshio reads the file, the names sorted and
// joined by ",".
std::string MeshioContent(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys, meshio; m = meshio.read(sys.argv[1]); "
        "print(len(m.points), sum(len(c.data) for c in m.cells), ','.join(sorted(m.point_data)) or '-', "
        "','.join(sorted(m.cell_data)) or '-')\" '" +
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

// What Save Assembly As and Save Point Data write as ".vtk": a CAD part and a point cloud with a
// field of its own, both carrying the program's arrays (selection colours, sub-shape ids).
TEST(MeshioPeer, ReadsTheLegacyFilesOfPartsAndPointDataWithTheUsersFields) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (!HaveMeshio()) GTEST_SKIP() << "python3-meshio is not installed";
    TempDir dir;
    auto cloud = PointCloud(5);
    vtkNew<vtkFloatArray> t;
    t->SetName("T");
    for (int i = 0; i < 5; ++i) t->InsertNextValue(20.0f + i);
    cloud->GetPointData()->AddArray(t);
    auto points = MakeObject(cloud, "Cloud", "/d/cloud.csv");
    (*points->fieldTable)["T"] = std::make_unique<FieldInfo>("T", "float", false, "", "Other");
    points->UpdateSelectionColors();
    auto part = MakeObject(nullptr, "Box", "/d/box.step");
    MakeCadObject(*part, Box(0, 0, 0, 1, 2, 3));
    part->UpdateSelectionColors();
    part->shapeSource->Update();
    const vtkIdType triangles = part->shapeSource->GetOutput()->GetNumberOfPolys();
    FakeReaderReporter reporter;
    for (bool text : {true, false}) {
        SCOPED_TRACE(text);
        const std::string cloudPath = dir.File(text ? "points.vtk" : "points-binary.vtk");
        ASSERT_TRUE(WriteVtkFile(reporter, wxString::FromUTF8(cloudPath), text, {points}));
        EXPECT_EQ(MeshioContent(cloudPath), "5 5 T -");
        const std::string partPath = dir.File(text ? "box.vtk" : "box-binary.vtk");
        ASSERT_TRUE(WriteVtkFile(reporter, wxString::FromUTF8(partPath), text, {part}));
        const std::string content = MeshioContent(partPath);
        EXPECT_NE(content.find(" " + std::to_string(triangles) + " - -"), std::string::npos) << content;
    }
}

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
    FakeReaderReporter reporter;
    struct Case {
        const char* file;
        std::function<bool(const wxString&)> write;
        const char* counts;
    } cases[] = {
        {"m.obj", [&](const wxString& p) { return WriteObjFile(reporter, p, false, mesh); }, "4 2"},
        {"text.ply", [&](const wxString& p) { return WritePlyFile(reporter, p, false, true, mesh); }, "4 2"},
        {"binary.ply", [&](const wxString& p) { return WritePlyFile(reporter, p, false, false, mesh); },
         "4 2"},
        {"text.stl", [&](const wxString& p) { return WriteStlFile(reporter, p, false, true, mesh); }, "4 2"},
        {"binary.stl", [&](const wxString& p) { return WriteStlFile(reporter, p, false, false, mesh); },
         "4 2"},
        {"text.vtk", [&](const wxString& p) { return WriteVtkMeshFile(reporter, p, true, {grid}); }, "4 2"},
        {"binary.vtk", [&](const wxString& p) { return WriteVtkMeshFile(reporter, p, false, {grid}); },
         "4 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.File(c.file);
        ASSERT_TRUE(c.write(wxString::FromUTF8(path)));
        EXPECT_EQ(MeshioCounts(path), c.counts);
    }
}
