// A user's first steps: File > Open chooses a point file, the options dialog is answered with Load,
// and the new page shows the cloud and logs it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>

#include "FrameTestSupport.h"
#include "import/OpenFileOptionsDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"

using namespace zeblin::test;

namespace {

// The texts of the message log's rows, as the user reads them.
std::vector<std::string> LogTexts(ZeblinFrame* frame) {
    std::vector<std::string> texts;
    // GetItemCount is asked again on every pass and column indexes start at 0, so index 1 is the
    // second column of the list. An empty log gives an empty vector.
    for (long row = 0; row < frame->messageLog->GetItemCount(); ++row)
        texts.push_back(frame->messageLog->GetItemText(row, 1).utf8_string());
    return texts;
}

// Searching with rfind from position 0 can match only at the start of the line, so this is a
// prefix test that ignores whatever follows. An empty start matches any line; an empty list gives
// false.
bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(OpenAndShow, FileOpenWithLoadShowsTheCloudAndLogsIt) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    AppSettingsFixture app;
    TempDir dir;
    // A 10 x 10 grid of points in the plane z = 0.
    std::string text = "X,Y,Z,T\n";
    // Both loops run from 0 to 9, which gives 100 rows whose X and Y each span 9 and whose Z stays
    // 0. The log line expected below, 100 points and 9 x 9 x 0, follows from these numbers.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) text += std::to_string(i) + "," + std::to_string(j) + ",0,1\n";
    const wxString file = wxString::FromUTF8(dir.Write("grid.csv", text));

    ZeblinFrame* frame = MakeFrame();
    int filePrompts = 0;
    // The prompt holds references to locals of this test, and the setter hands back the one it
    // replaces. That one has to be put back before the locals go out of scope.
    auto previousFiles = ZeblinFrame::SetOpenFilePrompt(
        [&](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
            ++filePrompts;
            paths->Add(file);
            return true;
        });
    std::vector<wxString> optionDialogs;
    auto previousOptions = ZeblinFrame::SetOptionsPrompt([&](wxDialog* dialog) {
        optionDialogs.push_back(dialog->GetTitle());
        auto* options = dynamic_cast<OpenFileOptionsDialog*>(dialog);
        // Load is the button the dialog offers first.
        EXPECT_TRUE(options && options->loadButton->IsEnabled());
        return int(wxID_OK);
    });

    // The menu item's command, as the menu sends it.
    wxCommandEvent command(wxEVT_MENU, ID_OPEN_FILE);
    // ProcessWindowEvent runs the handlers before it returns, so both prompts have been used by
    // the next line and can be replaced there.
    frame->ProcessWindowEvent(command);
    // Both prompts are restored ahead of the first ASSERT: a failing ASSERT returns from the test
    // at once and would otherwise leave prompts that refer to dead locals.
    ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles));
    ZeblinFrame::SetOptionsPrompt(std::move(previousOptions));

    EXPECT_EQ(filePrompts, 1);
    ASSERT_EQ(optionDialogs.size(), 1u);
    EXPECT_EQ(optionDialogs[0], "File Processing Options");
    ASSERT_EQ(frame->notebook->GetPageCount(), 1u);
    ScenePanel* page = frame->GetCurrentPage();
    ASSERT_TRUE(page && page->scene);
    EXPECT_EQ(page->scene->objects.size(), 1u);

    // The log line comes through the frame's events.
    ASSERT_TRUE(PumpUntil([&] {
        return HasLineStartingWith(LogTexts(frame),
                                   "#1 Point Cloud created with 100 points.  Size: 9 x 9 x 0.");
    })) << ::testing::PrintToString(LogTexts(frame));

    // The page's view: the cloud covers pixels in the middle, the corner keeps the background.
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(page->scene->interactor);
    ASSERT_TRUE(host);
    // The interactor reports when its GL context is ready, which may need several rounds of
    // events. Capturing the window has to wait for that.
    ASSERT_TRUE(PumpUntil([&] { return host->IsGLReady(); }));
    vtkRenderWindow* window = host->GetRenderWindow();
    auto image = CaptureWindow(window);
    const int w = image->GetDimensions()[0], h = image->GetDimensions()[1];
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);
    // The reference colour comes from two pixels inside the left edge at half height, so the count
    // below relies on the cloud not reaching that spot.
    const Rgb background = PixelAt(image, 2, h / 2);
    int drawn = 0;
    // The loops cover the middle half of each axis. At the smallest size allowed above, 101 x 101,
    // that is 25 to 74 both ways, or 2500 pixels.
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            const Rgb p = PixelAt(image, x, y);
            // The comparison adds 1 for a pixel that differs from the background in at least one
            // channel, and 0 otherwise.
            drawn += p.r != background.r || p.g != background.g || p.b != background.b;
        }
    EXPECT_GT(drawn, 100) << "the middle of the view shows no points";
    EXPECT_TRUE(boxes.Messages().empty());

    // Destroying a top-level window only queues its deletion in wxWidgets, so the pending work is
    // run before the fixtures go.
    frame->Destroy();
    RunPending();
}

TEST(OpenAndShow, DamagedFilesGetOneErrorBoxEachAndTheNextGoodFileOpens) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    AppSettingsFixture app;
    TempDir dir;
    // A PLY file cut inside its vertex data, and a legacy VTK file whose POINTS count its bytes cannot hold.
    const std::string cutPly = dir.Write("cut.ply",
                                         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                         "property float y\nproperty float z\nend_header\n0 0 0\n1 0");
    // The header asks for 2000000000 x 3 = 6000000000 coordinates, more than 32 bits can count,
    // while the data line holds nine.
    const std::string lyingVtk = dir.Write("lying.vtk",
                                           "# vtk DataFile Version 3.0\nlying\nASCII\nDATASET POLYDATA\n"
                                           "POINTS 2000000000 float\n0 0 0 1 0 0 0 1 0\n");
    const std::string good = dir.Write("good.csv", "X,Y,Z\n0,0,0\n1,0,0\n0,1,0\n");

    ZeblinFrame* frame = MakeFrame();
    // The prompt reads this variable by reference, so one installed prompt serves every file: the
    // helper below sets the path first and then sends the command.
    wxString next;
    auto previousFiles = ZeblinFrame::SetOpenFilePrompt(
        [&](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
            paths->Add(next);
            return true;
        });
    auto previousOptions = ZeblinFrame::SetOptionsPrompt([](wxDialog*) { return int(wxID_OK); });
    auto open = [&](const std::string& path) {
        next = wxString::FromUTF8(path);
        wxCommandEvent command(wxEVT_MENU, ID_OPEN_FILE);
        frame->ProcessWindowEvent(command);
        RunPending();
    };

    const struct {
        const std::string& path;
        const char* reason;
    } damaged[] = {
        {cutPly, "the file holds less data than its header declares."},
        {lyingVtk, "the file holds less data than its header declares."},
    };
    for (const auto& c : damaged) {
        // Emptying the recorder for each file makes the count of one below apply to that file
        // alone.
        boxes.Clear();
        open(c.path);
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.path;
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_TRUE(boxes.Messages()[0].text.EndsWith(c.reason)) << boxes.Messages()[0].text;
        EXPECT_TRUE(boxes.Messages()[0].text.Contains(wxString::FromUTF8(c.path)));
    }

    boxes.Clear();
    // The good file goes into the same frame that has just reported two failures, so this also
    // checks that the frame still opens files afterwards.
    open(good);
    ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles));
    ZeblinFrame::SetOptionsPrompt(std::move(previousOptions));
    EXPECT_TRUE(boxes.Messages().empty());
    ScenePanel* page = frame->GetCurrentPage();
    ASSERT_TRUE(page && page->scene);
    ASSERT_EQ(page->scene->objects.size(), 1u);
    EXPECT_EQ(page->scene->objects[0]->pointCount, 3);

    frame->Destroy();
    RunPending();
}

TEST(OpenAndShow, APartAppendedToAnAssemblyIsInView) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture app;
    TempDir dir;
    const wxString first = wxString::FromUTF8(WriteSphereStl(dir.File("near.stl"), 8));
    const wxString far = wxString::FromUTF8(WriteSphereStl(dir.File("far.stl"), 8, 60));
    ZeblinFrame* frame = OpenAssembly(wxArrayString(1, &first));
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene && scene->objects.size() == 1u);
    ASSERT_TRUE(ReadyView(scene));

    // File > Open of the far part, appended to the page.
    auto previousFiles = ZeblinFrame::SetOpenFilePrompt(
        [&](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
            paths->Add(far);
            return true;
        });
    auto previousOptions = ZeblinFrame::SetOptionsPrompt([](wxDialog* dialog) {
        if (auto* options = dynamic_cast<OpenFileOptionsDialog*>(dialog))
            options->assemblyRadio->SetValue(true);
        // Apply is the dialog's Append answer: it adds the part to the current page, where OK
        // would load it into a new one.
        return int(wxID_APPLY);
    });
    wxCommandEvent open(wxEVT_MENU, ID_OPEN_FILE);
    frame->ProcessWindowEvent(open);
    ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles));
    ZeblinFrame::SetOptionsPrompt(std::move(previousOptions));
    ASSERT_TRUE(PumpUntil([&] {
        RunPending();
        return LoadEnded(*scene, 2);
    }));
    PumpFor(200);
    RunPending();

    // Both parts' centres lie inside the view, as after opening the two together.
    const int* window = scene->renderer->GetRenderWindow()->GetSize();
    // VTK returns a pointer to storage the window keeps, so the two numbers are copied before the
    // projections below.
    const int size[2] = {window[0], window[1]};
    for (const auto& part : scene->objects) {
        // The fourth coordinate, 1, marks a position in homogeneous coordinates. WorldToDisplay
        // then projects it with the renderer's current camera into window pixels.
        scene->renderer->SetWorldPoint(part->center[0], part->center[1], part->center[2], 1);
        scene->renderer->WorldToDisplay();
        const double* at = scene->renderer->GetDisplayPoint();
        EXPECT_GT(at[0], 0) << part->sourceFile.GetName();
        EXPECT_LT(at[0], size[0]) << part->sourceFile.GetName();
        EXPECT_GT(at[1], 0) << part->sourceFile.GetName();
        EXPECT_LT(at[1], size[1]) << part->sourceFile.GetName();
    }
    frame->Destroy();
    RunPending();
}
