// A user's charts: File > Open chooses point files, a Charts command asks for its choices, and the new
// chart page draws them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <vtkChartXY.h>
#include <vtkContextScene.h>
#include <vtkContextView.h>
#include <vtkCoordinate.h>
#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkPlot.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTable.h>
#include <wx/checklst.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "FrameTestSupport.h"
#include "base/AppBase.h"
#include "base/SavePathPrompt.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "views/ChartPage.h"
#include "views/HistogramSetupDialog.h"
#include "views/HistoryChartSetupDialog.h"
#include "views/ViewCapture.h"

using namespace zeblin::test;

// Follows the whole path from a point file to pixels: open the file, run the menu command, answer
// its dialog, then search the rendered chart for the expected colour.
TEST(ChartCommands, ADistributionChartOfAnOpenedPointFileDrawsBarsInTheFirstChartColour) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    AppSettingsFixture app;
    TempDir dir;
    std::string text = "X,Y,Z,T\n";
    // T repeats the seven values 0.5 to 6.5 over 40 rows: 0.5 to 4.5 occur six times each, 5.5 and
    // 6.5 five times, so there are bars of similar height to draw.
    for (int i = 0; i < 40; ++i) text += std::to_string(i) + ",0,0," + std::to_string(i % 7) + ".5\n";
    const wxString file = wxString::FromUTF8(dir.Write("cloud.csv", text));

    ZeblinFrame* frame = MakeFrame();
    OpenThroughTheMenu(frame, wxArrayString(1, &file));
    ASSERT_EQ(frame->notebook->GetPageCount(), 1u);
    RunPending();
    auto* data = dynamic_cast<ScenePanel*>(frame->notebook->GetPage(0));
    ASSERT_TRUE(data && data->scene);
    ASSERT_EQ(data->scene->sceneKind, SceneKind::TimeSeries);
    ASSERT_TRUE(data->scene->currentObject);
    ASSERT_EQ(frame->GetCurrentScene(), data->scene.get());

    int asked = 0;
    // Answers the setup dialog in place of a user by ticking T and accepting. Any other dialog is
    // cancelled, so a wrong one makes the checks below fail instead of waiting for input.
    auto previousSetup = SetChartSetupPrompt([&](wxDialog* dialog) {
        ++asked;
        auto* setup = dynamic_cast<HistogramSetupDialog*>(dialog);
        if (!setup) return int(wxID_CANCEL);
        setup->xAxisList->Check(setup->xAxisList->FindString("T"));
        return int(wxID_OK);
    });
    // The command is found by its translated menu path, as a user would find it, which also checks
    // that the menu has such an entry.
    const int id = frame->GetMenuBar()->FindMenuItem(_("Charts"), _("Distribution Chart..."));
    ASSERT_NE(id, wxNOT_FOUND);
    wxCommandEvent chart(wxEVT_MENU, id);
    // The event is handled before this call returns, including the setup prompt, so the previous
    // prompt can be put back straight after.
    frame->ProcessWindowEvent(chart);
    SetChartSetupPrompt(std::move(previousSetup));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.Messages().empty());

    ASSERT_EQ(frame->notebook->GetPageCount(), 2u);
    EXPECT_EQ(frame->notebook->GetPageText(1), "Dist: cloud");
    auto* page = dynamic_cast<ScenePanel*>(frame->notebook->GetCurrentPage());
    ASSERT_TRUE(page && page->scene);
    EXPECT_EQ(page->scene->sceneKind, SceneKind::ChartPage);

    // The bars are drawn in the first chart colour of the page's profile.
    const ProfileColor first = page->scene->profile->chartColors.at(0);
    // Profile colours run from 0 to 1 and pixels from 0 to 255. Rounding gives the nearest value:
    // 0.5 becomes 127.5 and then 128.
    const int want[3] = {int(std::lround(first[0] * 255)), int(std::lround(first[1] * 255)),
                         int(std::lround(first[2] * 255))};
    auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(page->scene->interactor);
    ASSERT_TRUE(view);
    int barPixels = 0;
    // The result of the wait is not used. The last count stays in barPixels, and the check after
    // it reports that number when it is too low.
    PumpUntil(
        [&] {
            vtkSmartPointer<vtkImageData> image = CaptureViewImage(page->scene->GetViewRenderWindow());
            // Without an image there is nothing to count yet, so the wait goes on.
            if (!image) return false;
            const int* dims = image->GetDimensions();
            // Each capture starts again from zero, otherwise repeated attempts would add up and
            // pass the limit with too few bar pixels.
            barPixels = 0;
            // Looks at every second row and column, a quarter of the pixels, so a count of 200
            // stands for about 800 in the image. Each channel may differ by 3 from the wanted
            // colour.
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
    // Destroying a top-level window is deferred, so pending events are run here, while the
    // settings and the message recorder are still alive.
    frame->Destroy();
    RunPending();
}

namespace {

// What the toolkit delivers to a view window: a key typed, and a left click at a pixel of the view
// (VTK counts rows from the bottom, wx from the top).
void TypeKey(wxWindow* view, int code) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = code;
    // Codes 1 to 26 are what Ctrl with a letter produces, such as 19 for Ctrl+S. A plain p is 112
    // and is sent without Ctrl.
    key.m_controlDown = code < 27;
    key.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(key);
}

void ClickPixel(wxWindow* view, int x, int vtkY) {
    // Turns the row round: in a view 400 pixels high, VTK row 0 becomes wx row 399, and row 399
    // becomes 0.
    const int y = view->GetClientSize().y - 1 - vtkY;
    // Press and release come at the same pixel, which makes this a click and not a drag.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.m_x = x;
        click.m_y = y;
        click.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(click);
    }
}

}  // namespace

TEST(ChartCommands, AParticleHistoryOfTwoPickedPointsOfAThreeFileSeriesIsDrawnAndSaved) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    AppSettingsFixture app;
    TempDir dir;
    wxArrayString files;
    // T is 100 times the step plus the row, so every value tells where it came from: 207 can only
    // be row 7 of the third file.
    for (int step = 0; step < 3; ++step) {
        std::string text = "X,Y,Z,T\n";
        for (int i = 0; i < 10; ++i)
            text += std::to_string(i) + ",0,0," + std::to_string(100 * step + i) + "\n";
        files.Add(wxString::FromUTF8(dir.Write("run" + std::to_string(step + 1) + ".csv", text)));
    }

    ZeblinFrame* frame = MakeFrame();
    frame->Show();
    OpenThroughTheMenu(frame, files);
    ASSERT_EQ(frame->notebook->GetPageCount(), 1u);
    auto* data = dynamic_cast<ScenePanel*>(frame->notebook->GetPage(0));
    ASSERT_TRUE(data && data->scene);
    Scene3D* scene = data->scene.get();
    // The files of a series may arrive one after another while events run, so the test waits for
    // all three before it uses the scene.
    ASSERT_TRUE(PumpUntil([&] { return scene->objects.size() == 3; }, 20000));
    ASSERT_EQ(scene->sceneKind, SceneKind::TimeSeries);
    auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(view);
    ASSERT_TRUE(PumpUntil([&] { return view->IsGLReady(); }));
    // Draws once before picking, so that the positions worked out below match what the view shows.
    view->Render();

    // "p", "p" picks points; a click on the points at x = 2 and x = 7.
    TypeKey(view, 'p');
    TypeKey(view, 'p');
    ASSERT_EQ(scene->pickingKind, PickingKind::PickPoint);
    for (double x : {2.0, 7.0}) {
        // Converts the world position to a display pixel through the scene's renderer. The
        // returned pointer refers to memory inside this object, so it is used before the object
        // goes out of scope.
        vtkNew<vtkCoordinate> at;
        at->SetCoordinateSystemToWorld();
        at->SetValue(x, 0, 0);
        const int* pixel = at->GetComputedDisplayValue(scene->renderer);
        ClickPixel(view, pixel[0], pixel[1]);
    }
    // The history holds point indices counted from 0, in the order of the clicks. Row i lies at x
    // = i, so the clicks at 2 and 7 give 2 and 7.
    ASSERT_EQ(scene->pointHistory, (std::vector<int64_t>{2, 7}));

    wxString points;
    auto previousSetup = SetChartSetupPrompt([&](wxDialog* dialog) {
        auto* setup = dynamic_cast<HistoryChartSetupDialog*>(dialog);
        if (!setup) return int(wxID_CANCEL);
        // Copied while the dialog is open, to be checked later. The dialog counts points from 1,
        // so indices 2 and 7 read "3,8".
        points = setup->pointsText->GetValue();
        setup->yAxisList->Check(setup->yAxisList->FindString("T"));
        return int(wxID_OK);
    });
    const int id = frame->GetMenuBar()->FindMenuItem(_("Charts"), _("Particle History..."));
    ASSERT_NE(id, wxNOT_FOUND);
    wxCommandEvent chart(wxEVT_MENU, id);
    frame->ProcessWindowEvent(chart);
    SetChartSetupPrompt(std::move(previousSetup));
    EXPECT_EQ(points, "3,8");
    EXPECT_TRUE(boxes.Messages().empty());

    ASSERT_EQ(frame->notebook->GetPageCount(), 2u);
    // The page is named after the first file of the series.
    EXPECT_EQ(frame->notebook->GetPageText(1), "Hist: run1");
    auto* page = dynamic_cast<ScenePanel*>(frame->notebook->GetCurrentPage());
    ASSERT_TRUE(page && page->scene && page->scene->chartView);
    auto* drawn = vtkChartXY::SafeDownCast(page->scene->chartView->GetScene()->GetItem(0));
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->GetNumberOfPlots(), 2);
    // One table feeds the plots: a row for each of the three files, with the first picked point in
    // column 1 and the second in column 2. Row 2 is the third file, hence 202 and 207.
    vtkTable* table = drawn->GetPlot(0)->GetInput();
    ASSERT_EQ(table->GetNumberOfRows(), 3);
    EXPECT_EQ(std::string(drawn->GetPlot(1)->GetLabel()), "T #8");
    EXPECT_DOUBLE_EQ(table->GetValue(2, 1).ToDouble(), 202.0);
    EXPECT_DOUBLE_EQ(table->GetValue(2, 2).ToDouble(), 207.0);

    // Ctrl+S in the chart page, answered with a file name, writes the chart's image.
    auto* chartView = dynamic_cast<wxVTKRenderWindowInteractor*>(page->scene->interactor);
    ASSERT_TRUE(chartView);
    ASSERT_TRUE(PumpUntil([&] { return chartView->IsGLReady(); }));
    // Both folders belong to the whole process and saving may change them. They are noted here and
    // put back below, so that later tests do not start in this test's temporary folder.
    const wxString workingFolder = wxGetCwd(), currentFolder = AppBase::CurrentFolder();
    const std::string path = dir.File("history.png");
    int asked = 0;
    SavePathPrompt previousSave =
        SetSavePathPrompt([&](wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&) {
            ++asked;
            return wxString::FromUTF8(path);
        });
    // Sends Ctrl+S. The key is handled before the call returns, so the save prompt need only be in
    // place until then.
    TypeKey(chartView, 19);
    SetSavePathPrompt(std::move(previousSave));
    wxSetWorkingDirectory(workingFolder);
    AppBase::SetCurrentFolder(currentFolder);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(wxFileExists(path));
    vtkNew<vtkPNGReader> reader;
    // Reads the file back, because its existence alone would not show that it holds a decodable
    // image of a reasonable width.
    reader->SetFileName(path.c_str());
    reader->Update();
    EXPECT_GT(reader->GetOutput()->GetDimensions()[0], 50);
    EXPECT_TRUE(boxes.Messages().empty());
    frame->Destroy();
    RunPending();
}
