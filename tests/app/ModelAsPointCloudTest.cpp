/*
 * Runs the export of an assembly as a point cloud from the menu command to the written CSV file,
 * then opens that file again. The settings dialog is really shown and operated by a queued
 * callback, while the save prompt is replaced by a function that records its arguments and returns
 * a preset answer. The single test goes through its cases in order, and each builds on the state
 * left by the one before: an empty assembly, the two cancellations, a successful export, and the
 * import.
 */
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/testing.h>
#include <wx/textctrl.h>

#include "FrameTestSupport.h"
#include "base/Helpers.h"
#include "base/SavePathPrompt.h"
#include "modelling/CreatePointCloudDialog.h"
#include "modelling/PrimitiveDialogs.h"
#include "modelling/PromptForProfileDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

// Returns 0 for a file that can't be opened, so a missing export fails the later check for more
// than one line.
size_t LineCount(const std::string& path) {
    std::ifstream in(path);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

class ModelAsPointCloudTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        // Without a frame the tests have nothing to run on, so the prompt is left as it was.
        if (!frame) return;
        // The replacement captures this, so TearDown has to put the previous prompt back before
        // the fixture is destroyed.
        previousPrompt = SetSavePathPrompt([this](wxWindow*, const wxString& title, const wxString& wildcard,
                                                  const wxString& folder, const wxString& name) {
            asked.push_back({title, wildcard, folder, name});
            return answer;
        });
    }
    void TearDown() override {
        SetSavePathPrompt(std::move(previousPrompt));
        ShownFrameTest::TearDown();
    }
    // The command as the menu gives it. The settings dialog runs modally for real: once it is up,
    // the point size is typed and OK pressed, or Cancel.
    void ModelAsPointCloud(const wxString& pointSize, bool ok = true) {
        // Found by its labels, because the id of this entry is allocated at run time.
        const int id = frame->GetMenuBar()->FindMenuItem(_("&File"), _("Model as Point &Cloud..."));
        ASSERT_NE(id, wxNOT_FOUND);
        shownDialogs = 0;
        // Queued before the command is sent, because the command doesn't return while the modal
        // dialog is open. The dialog's own event loop runs the callback. The arguments are
        // captured by value.
        wxTheApp->CallAfter([this, pointSize, ok] {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<CreatePointCloudDialog*>(window);
                if (!dialog || !dialog->IsModal()) continue;
                ++shownDialogs;
                dialogTitle = dialog->GetTitle();
                dialog->pointSizeText->SetValue(pointSize);
                wxCommandEvent press(wxEVT_BUTTON, ok ? wxID_OK : wxID_CANCEL);
                // Sent to the button itself, so that it travels up to the dialog like a real
                // click.
                dialog->FindWindow(press.GetId())->GetEventHandler()->ProcessEvent(press);
            }
        });
        Command(id);
    }

    struct Asked {
        wxString title, wildcard, folder, name;
    };
    SavePathPrompt previousPrompt;
    // Grows over the whole test, cancelled prompts included, so the first successful export is at
    // index 1.
    std::vector<Asked> asked;
    // What the replaced save prompt returns; empty stands for Cancel.
    wxString answer;
    int shownDialogs = 0;
    wxString dialogTitle;
    TempDir dir;
};

}  // namespace

TEST_F(ModelAsPointCloudTest, AWedgeBecomesAPointFileThatOpensWithAsManyPoints) {
    ScopedLcAll english("en_US.UTF-8");
    MessageRecorder boxes;
    LogRecorder log;
    // New parts take the page's folder: the most recent one.
    ZeblinApp::AddRecentFolder(wxString::FromUTF8(dir.Path()));
    ASSERT_TRUE(NewAssembly());

    // An assembly without parts has nothing to voxelise.
    ModelAsPointCloud("5");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Scene input must contain a CAD Solid Model.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    // The command gave up before showing its settings.
    EXPECT_EQ(shownDialogs, 0);
    boxes.Clear();

    wxTEST_DIALOG(Command(ID_INSERT_WEDGE), wxExpectDismissableModal<CreateWedgeDialog>(wxID_OK));
    ASSERT_EQ(frame->GetCurrentScene()->objects.size(), 1u);
    const wxString exportFolder = ZeblinApp::GetExportFolder();

    // Cancel in the settings, then in the save prompt: nothing is written, the export folder stays.
    answer = wxString::FromUTF8(dir.File("wedge"));
    // An answer is waiting, so the empty list below proves that the save prompt was never reached.
    ModelAsPointCloud("5", false);
    EXPECT_EQ(shownDialogs, 1);
    EXPECT_TRUE(asked.empty());
    answer.clear();
    ModelAsPointCloud("5");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(ZeblinApp::GetExportFolder(), exportFolder);

    // The save prompt's answer has no extension: ".csv" is added.
    answer = wxString::FromUTF8(dir.File("wedge"));
    // Leaves only the lines of the successful export to be counted below.
    log.Clear();
    ModelAsPointCloud("5");
    EXPECT_EQ(dialogTitle, "Point Cloud Settings");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].title, "Save Point Cloud");
    EXPECT_EQ(asked[1].wildcard, "CSV Files (*.csv)|*.csv|All files (*.*)|*.*");
    // The dialog takes a start folder and a file name: the export folder (before the first export the
    // part's own folder) and the part's name.
    EXPECT_EQ(asked[1].name, "Wedge1_Points.csv");
    const wxString partFolder = frame->GetCurrentScene()->objects[0]->sourceFile.GetPath(wxPATH_GET_VOLUME);
    EXPECT_EQ(asked[1].folder, exportFolder.empty() ? partFolder : exportFolder);
    EXPECT_TRUE(boxes.Messages().empty());
    const std::string file = dir.File("wedge.csv");
    const size_t lines = LineCount(file);
    // The first line is a header, so a file of 9 lines holds 8 points. The check also keeps lines
    // - 1 from wrapping around, as the type is unsigned.
    ASSERT_GT(lines, 1u);
    std::vector<wxString> created;
    for (const auto& line : log.Lines())
        if (line.text.StartsWith("Created point cloud file")) created.push_back(line.text);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], wxString::Format("Created point cloud file '%s' with %s points.", file,
                                           FormatCount(static_cast<long long>(lines - 1))));
    // The folder of the written file becomes the export folder, and the next prompt must start
    // there even though it is cancelled.
    EXPECT_EQ(ZeblinApp::GetExportFolder(), wxString::FromUTF8(dir.Path()));
    answer.clear();
    ModelAsPointCloud("5");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].folder, wxString::FromUTF8(dir.Path()));
    EXPECT_EQ(asked[2].name, "Wedge1_Points.csv");

    // File > Open of it shows that many points.
    auto previousFiles = ZeblinFrame::SetOpenFilePrompt(
        [&](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
            paths->Add(wxString::FromUTF8(file));
            return true;
        });
    auto previousOptions = ZeblinFrame::SetOptionsPrompt([](wxDialog*) { return int(wxID_OK); });
    Command(ID_OPEN_FILE);
    // Both prompts are put back before any assertion: a fatal one would leave the test early, and
    // the first function refers to local variables.
    ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles));
    ZeblinFrame::SetOptionsPrompt(std::move(previousOptions));
    Scene3D* opened = frame->GetCurrentScene();
    ASSERT_TRUE(opened && opened->currentObject);
    EXPECT_EQ(opened->sceneKind, SceneKind::TimeSeries);
    EXPECT_EQ(opened->currentObject->pointCount, static_cast<int64_t>(lines - 1));
}
