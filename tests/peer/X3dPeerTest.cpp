// Opt-in check (ctest -L peer): Debian's X3D viewer view3dscene shows the scene of an X3D file of ours
// in its colours. Its screenshot mode renders the file as written, from the viewpoint we wrote, and the
// picture is read back here. Parts are coloured as the program colours them (a byte per cell through
// its selection table), points in their actor's colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <vtkActor.h>
#include <vtkCubeSource.h>
#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "../export/ExportTestSupport.h"
#include "export/X3dWriter.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

bool HaveViewer() {
    return std::system("command -v view3dscene >/dev/null 2>&1") == 0;
}

// The viewer's picture of the file, null when it made none.
vtkSmartPointer<vtkImageData> ViewerShot(const std::string& x3d, const std::string& png) {
    const std::string command = "timeout 120 view3dscene '" + x3d + "' --screenshot 0 '" + png +
                                "' --geometry 200x200 >'" + png + ".log' 2>&1";
    if (std::system(command.c_str()) != 0) return nullptr;
    vtkNew<vtkPNGReader> reader;
    if (!reader->CanReadFile(png.c_str())) return nullptr;
    reader->SetFileName(png.c_str());
    reader->Update();
    return reader->GetOutput();
}

// Pixels for which the test holds.
int CountPixels(vtkImageData* image, const std::function<bool(int r, int g, int b)>& test) {
    int dims[3];
    image->GetDimensions(dims);
    int count = 0;
    for (int y = 0; y < dims[1]; ++y)
        for (int x = 0; x < dims[0]; ++x) {
            auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
            if (test(p[0], p[1], p[2])) ++count;
        }
    return count;
}

}  // namespace

TEST(X3dPeer, TheViewerShowsPartsAndPointsInTheirColours) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (!HaveViewer()) GTEST_SKIP() << "view3dscene is not installed";
    TempDir dir;
    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    window->SetSize(200, 200);
    vtkNew<vtkRenderer> renderer;
    renderer->SetBackground(0.3, 0.3, 0.4);
    window->AddRenderer(renderer);

    // A part, its cells coloured through the selection table: not selected is red.
    vtkNew<vtkCubeSource> cube;
    cube->SetCenter(-0.8, 0, 0);
    cube->Update();
    auto part = MakeObject(cube->GetOutput(), "Box");
    vtkNew<vtkPolyDataMapper> partMapper;
    partMapper->SetInputData(vtkPolyData::SafeDownCast(part->dataSet));
    part->actor = vtkSmartPointer<vtkActor>::New();
    part->actor->SetMapper(partMapper);
    part->actor->RotateX(25);
    part->actor->RotateY(30);
    part->UpdateSelectionColors();
    renderer->AddActor(part->actor);
    // A cloud of yellow points beside it.
    auto cloud = PointCloud(0);
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j) {
            vtkIdType id = cloud->GetPoints()->InsertNextPoint(0.3 + 0.05 * i, -0.4 + 0.05 * j, 0);
            cloud->GetVerts()->InsertNextCell(1, &id);
        }
    vtkNew<vtkPolyDataMapper> cloudMapper;
    cloudMapper->SetInputData(cloud);
    cloudMapper->ScalarVisibilityOff();
    vtkNew<vtkActor> points;
    points->SetMapper(cloudMapper);
    points->GetProperty()->SetColor(1, 1, 0);
    points->GetProperty()->SetPointSize(3);
    renderer->AddActor(points);
    renderer->ResetCamera();
    window->Render();

    const std::string x3d = dir.File("scene.x3d");
    FakeReaderReporter reporter;
    ASSERT_TRUE(WriteX3dFile(reporter, wxString::FromUTF8(x3d), true, window));
    vtkSmartPointer<vtkImageData> shot = ViewerShot(x3d, dir.File("scene.png"));
    ASSERT_TRUE(shot) << ReadFileBytes(dir.File("scene.png.log"));
    // The lit faces of the part are red in shades, the points yellow; nothing of either is black.
    const int red = CountPixels(shot, [](int r, int g, int b) { return r > 80 && g < r / 3 && b < r / 3; });
    const int yellow = CountPixels(shot, [](int r, int g, int b) { return r > 150 && g > 150 && b < 90; });
    const int black = CountPixels(shot, [](int r, int g, int b) { return r + g + b < 30; });
    EXPECT_GT(red, 2000) << "the part is not shown in its colour";
    EXPECT_GT(yellow, 100) << "the points are not shown in their colour";
    EXPECT_LT(black, 200) << "black shapes";
}
