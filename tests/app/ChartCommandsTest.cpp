// A user's chart: File > Open chooses a point file, Charts > Distribution Chart asks for a field, and
// the new chart page draws its bars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <wx/checklst.h>
#include <wx/menu.h>

#include "FrameTestSupport.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "views/ChartPage.h"
#include "views/HistogramSetupDialog.h"
#include "views/ViewCapture.h"

using namespace zeblin::test;

TEST(ChartCommands, ADistributionChartOfAnOpenedPointFileDrawsBarsInTheFirstChartColour) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    AppSettingsFixture app;
    TempDir dir;
    std::string text = "X,Y,Z,T\n";
    for (int i = 0; i < 40; ++i) text += std::to_string(i) + ",0,0," + std::to_string(i % 7) + ".5\n";
    const wxString file = wxString::FromUTF8(dir.Write("cloud.csv", text));

    ZeblinFrame* frame = MakeFrame();
    auto previousFiles = ZeblinFrame::SetOpenFilePrompt(
        [&](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
            paths->Add(file);
            return true;
        });
    auto previousOptions = ZeblinFrame::SetOptionsPrompt([](wxDialog*) { return int(wxID_OK); });
    wxCommandEvent open(wxEVT_MENU, ID_OPEN_FILE);
    frame->ProcessWindowEvent(open);
    ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles));
    ZeblinFrame::SetOptionsPrompt(std::move(previousOptions));
    ASSERT_EQ(frame->notebook->GetPageCount(), 1u);
    RunPending();
    auto* data = dynamic_cast<ScenePanel*>(frame->notebook->GetPage(0));
    ASSERT_TRUE(data && data->scene);
    ASSERT_EQ(data->scene->sceneKind, Scene3D::TimeSeries);
    ASSERT_TRUE(data->scene->currentObject);
    ASSERT_EQ(frame->GetCurrentScene(), data->scene);

    int asked = 0;
    auto previousSetup = SetChartSetupPrompt([&](wxDialog* dialog) {
        ++asked;
        auto* setup = dynamic_cast<HistogramSetupDialog*>(dialog);
        if (!setup) return int(wxID_CANCEL);
        setup->xAxisList->Check(setup->xAxisList->FindString("T"));
        return int(wxID_OK);
    });
    const int id = frame->GetMenuBar()->FindMenuItem(_("Charts"), _("Distribution Chart..."));
    ASSERT_NE(id, wxNOT_FOUND);
    wxCommandEvent chart(wxEVT_MENU, id);
    frame->ProcessWindowEvent(chart);
    SetChartSetupPrompt(std::move(previousSetup));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.Messages().empty());

    ASSERT_EQ(frame->notebook->GetPageCount(), 2u);
    EXPECT_EQ(frame->notebook->GetPageText(1), "Dist: cloud");
    auto* page = dynamic_cast<ScenePanel*>(frame->notebook->GetCurrentPage());
    ASSERT_TRUE(page && page->scene);
    EXPECT_EQ(page->scene->sceneKind, Scene3D::ChartPage);

    // The bars are drawn in the first chart colour of the page's profile.
    const ProfileColor first = page->scene->profile->chartColors.at(0);
    const int want[3] = {int(std::lround(first[0] * 255)), int(std::lround(first[1] * 255)),
                         int(std::lround(first[2] * 255))};
    auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(page->scene->interactor);
    ASSERT_TRUE(view);
    int barPixels = 0;
    PumpUntil(
        [&] {
            vtkSmartPointer<vtkImageData> image = CaptureViewImage(page->scene->GetViewRenderWindow());
            if (!image) return false;
            const int* dims = image->GetDimensions();
            barPixels = 0;
            for (int y = 0; y < dims[1]; y += 2)
                for (int x = 0; x < dims[0]; x += 2) {
                    const Rgb p = PixelAt(image, x, y);
                    barPixels += std::abs(p.r - want[0]) <= 3 && std::abs(p.g - want[1]) <= 3 &&
                                 std::abs(p.b - want[2]) <= 3;
                }
            return barPixels > 200;
        },
        10000);
    EXPECT_GT(barPixels, 200);
    frame->Destroy();
    RunPending();
}
