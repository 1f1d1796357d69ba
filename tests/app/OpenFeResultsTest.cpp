// As a user would: File > Open a finite-element model of about 200,000 nodes with its five result steps
// beside it, see the steps in the tree, step to the last one, colour it by "stress" and take a
// screenshot of the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkRenderWindow.h>
#include <wx/choice.h>
#include <wx/treectrl.h>

#include "FrameTestSupport.h"
#include "base/AppBase.h"
#include "scene/SceneData.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"

using namespace zeblin::test;

namespace {

constexpr int Cells = 57;  // 58^3 = 195,112 nodes
constexpr int Steps = 5;

int NodeNumber(int i, int j, int k) {
    return 1 + i + (Cells + 1) * (j + (Cells + 1) * k);
}

// A block of hexahedra and its results: step s moves every node by s/10 along X and gives it the
// stress s times its height.
void WriteModel(const std::string& model, const std::string& results) {
    std::ofstream fe(model);
    for (int k = 0; k <= Cells; ++k)
        for (int j = 0; j <= Cells; ++j)
            for (int i = 0; i <= Cells; ++i)
                fe << "node " << NodeNumber(i, j, k) << ' ' << i << ' ' << j << ' ' << k << '\n';
    int element = 0;
    const int corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int k = 0; k < Cells; ++k)
        for (int j = 0; j < Cells; ++j)
            for (int i = 0; i < Cells; ++i) {
                fe << "hexa8 " << ++element << " 1";
                for (const auto& c : corners) fe << ' ' << NodeNumber(i + c[0], j + c[1], k + c[2]);
                fe << '\n';
            }
    std::ofstream out(results);
    out << "results\nof a block\nnode_result, dispx, dispy, dispz, stress\n";
    for (int s = 1; s <= Steps; ++s) {
        out << "time/step " << s << '\n';
        for (int k = 0; k <= Cells; ++k)
            for (int j = 0; j <= Cells; ++j)
                for (int i = 0; i <= Cells; ++i)
                    out << NodeNumber(i, j, k) << ", " << s / 10.0 << ", 0, 0, " << s * k << '\n';
        out << '\n';
    }
}

}  // namespace

TEST(OpenFeResults, TheLastStepColouredByStressShowsInTheView) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    AppSettingsFixture app;
    TempDir dir;
    WriteModel(dir.File("model.fe"), dir.File("model.out"));

    ZeblinFrame* frame = MakeFrame();
    OpenThroughTheMenu(frame, wxArrayString(1, wxString::FromUTF8(dir.File("model.fe"))));
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    ASSERT_TRUE(PumpUntil([&] { return LoadEnded(*scene, Steps); }, 120000));
    EXPECT_EQ(scene->sceneKind, SceneKind::TimeSeries);
    EXPECT_TRUE(boxes.Messages().empty());

    // The tree holds the five steps under one item.
    ASSERT_TRUE(scene->objects[0]->treeItem.IsOk());
    const wxTreeItemId parent = frame->sceneTree->GetItemParent(scene->objects[0]->treeItem);
    EXPECT_EQ(frame->sceneTree->GetChildrenCount(parent, false), size_t(Steps));
    for (const auto& step : scene->objects)
        EXPECT_EQ(frame->sceneTree->GetItemParent(step->treeItem), parent);

    wxVTKRenderWindowInteractor* host = ReadyView(scene);
    ASSERT_TRUE(host);

    // Back from the first step wraps to the last, whose nodes moved by 0.5 along X.
    StepBackToTheLast(frame);
    ASSERT_EQ(scene->currentIndex, Steps - 1);
    ASSERT_TRUE(scene->currentObject);
    EXPECT_NEAR(scene->currentObject->bounds[0], 0.5, 1e-6);
    host->Render();
    const vtkSmartPointer<vtkImageData> plain = CaptureWindow(host->GetRenderWindow());

    vtkDataArray* scalars = ChooseFieldInToolbar(frame, scene, "stress");
    ASSERT_TRUE(scalars);
    EXPECT_STREQ(scalars->GetName(), "stress");
    double range[2];
    scalars->GetRange(range);
    EXPECT_EQ(range[1], Steps * Cells);

    host->Render();
    const vtkSmartPointer<vtkImageData> coloured = CaptureWindow(host->GetRenderWindow());
    EXPECT_GT(WriteScreenshot(coloured, dir.File("last-step-stress.png")), 0u);
    EXPECT_GT(ColouredPixels(coloured), ColouredPixels(plain) + 100);

    frame->Destroy();
    RunPending();
}
