// As a user would: File > Open an LS-DYNA database of 20 states, step back from the first state to
// the last, colour it by VX from the toolbar's field choice, and take a screenshot of the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkRenderWindow.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

#include "FrameTestSupport.h"
#include "base/AppBase.h"
#include "scene/SceneData.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/D3plotWriter.h"

using namespace zeblin::test;

TEST(OpenLsDynaSeries, TheLastStateColouredByVxShowsInTheView) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    AppSettingsFixture app;
    TempDir dir;
    std::filesystem::create_directories(dir.File("run"));
    const std::string path = WriteD3plot(HexBlockD3plot(2, 2, 2, 20), dir.File("run"))[0];

    ZeblinFrame* frame = MakeFrame();
    OpenThroughTheMenu(frame, wxArrayString(1, wxString::FromUTF8(path)));

    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    ASSERT_TRUE(PumpUntil([&] { return LoadEnded(*scene, 20); }, 60000));
    EXPECT_EQ(scene->sceneKind, SceneKind::TimeSeries);
    wxVTKRenderWindowInteractor* host = ReadyView(scene);
    ASSERT_TRUE(host);

    // Back from the first state wraps to the last: its points moved by 1.9 along X.
    StepBackToTheLast(frame);
    ASSERT_EQ(scene->currentIndex, 19);
    ASSERT_TRUE(scene->currentObject);
    EXPECT_NEAR(scene->currentObject->bounds[0], 1.9, 1e-6);
    host->Render();
    const vtkSmartPointer<vtkImageData> plain = CaptureWindow(host->GetRenderWindow());

    vtkDataArray* scalars = ChooseFieldInToolbar(frame, scene, "VX");
    ASSERT_TRUE(scalars);
    EXPECT_STREQ(scalars->GetName(), "VX");

    host->Render();
    const vtkSmartPointer<vtkImageData> coloured = CaptureWindow(host->GetRenderWindow());
    EXPECT_GT(WriteScreenshot(coloured, dir.File("last-state-vx.png")), 0u);
    // The block is painted in the colours of VX, not in those it had before.
    const int w = coloured->GetDimensions()[0], h = coloured->GetDimensions()[1];
    int changed = 0;
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            const Rgb a = PixelAt(plain, x, y), b = PixelAt(coloured, x, y);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40;
        }
    EXPECT_GT(changed, 100);
    EXPECT_GT(ColouredPixels(coloured), 100);
    EXPECT_TRUE(boxes.Messages().empty());

    frame->Destroy();
    RunPending();
}
