/*
 * Runs the OpenFOAM export of a real frame that holds two small sphere meshes, and checks the case
 * on disk, the log lines, the message boxes and the remembered export folder. The fixture opens
 * the meshes, gives the scene an export template, and builds one properties dialog for each part
 * and one for the export. A test then changes names, values or answers and calls Export, which
 * returns only when the export has ended, so results can be read straight after it. Three tests
 * answer the folder question in code; the last leaves GTK's dialog in place and types into it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <wx/dirdlg.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "FrameTestSupport.h"
#include "RealWindowInput.h"
#include "base/FolderPathPrompt.h"
#include "base/LogMessages.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/ExportAnalysisDataDialog.h"
#include "export/ExportTemplate.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

using namespace zeblin::test;

namespace {

// The tests look for these values in the written case: application and deltaT in
// system/controlDict, and noSlip in 0/U for a part that keeps its default. A default changed here
// must be changed in those expectations too.
const char* const kTemplate =
    "<ExportTemplate format=\"OpenFOAM\" autoLoad=\"no\" useRegions=\"no\">"
    "<General title=\"Run\"><Field name=\"application\" value=\"simpleFoam\" prompt=\"y\"/>"
    "<Field name=\"deltaT\" type=\"real\" value=\"0.5\" prompt=\"y\"/></General>"
    "<Header><Line><Field name=\"bc.enable.U\" type=\"bool\" value=\"1\" prompt=\"y\" "
    "data-extra=\"U;volVectorField;[0 1 -1 0 0 0 0];uniform (0 0 0)\"/></Line></Header>"
    "<Model><Section><Values><Line><Field name=\"bc.type.U\" value=\"noSlip\" prompt=\"y\"/>"
    "<Field name=\"_isFluid\" type=\"bool\" value=\"0\" prompt=\"y\"/></Line></Values></Section></Model>"
    "</ExportTemplate>";

// True for files and folders alike, since only the success of stat counts; the tests ask it about
// both.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Answers the folder dialog with the folder and counts the questions.
class FolderAnswer {
  public:
    // The installed prompt captures this, so the object has to stay in place while an export can
    // ask. An empty folder plays the part of a cancelled dialog.
    explicit FolderAnswer(wxString folder) : folder_(std::move(folder)) {
        previous_ = SetFolderPathPrompt([this](wxWindow*, const wxString& message, const wxString& start) {
            ++asked;
            this->message = message;
            this->start = start;
            return folder_;
        });
    }
    // Putting the previous prompt back keeps a later export from calling into a destroyed object,
    // and lets the last test reach the real dialog.
    ~FolderAnswer() { SetFolderPathPrompt(std::move(previous_)); }
    int asked = 0;
    wxString message, start;

  private:
    wxString folder_;
    FolderPathPrompt previous_;
};

class OpenFOAMExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        wxArrayString files;
        files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("wing.stl"), 8)));
        files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("body.stl"), 8, 3)));
        frame = OpenAssembly(files);
        scene = frame->GetCurrentScene();
        ASSERT_TRUE(scene && scene->objects.size() == 2u);
        std::unique_ptr<ExportTemplate> read =
            ExportTemplate::CreateFromFile(wxString::FromUTF8(dir.Write("Foam.export", kTemplate)));
        ASSERT_TRUE(read);
        // The move comes before the dialogs are built, because they are given the scene's
        // template; read is empty from here on.
        scene->exportTemplate = std::move(read);
        for (const auto& part : scene->objects)
            part->partPropertiesDialog =
                new EditPartPropertiesDialog(part, scene->exportTemplate, frame, wxID_ANY, "Part");
        // The second part gets a blank condition while the first keeps noSlip. That difference is
        // what yields zeroGradient for the second part in 0/U, and an "enabled" log line for the
        // first part alone.
        scene->objects[1]->partPropertiesDialog->propertyGrid->SetPropertyValue("bc.type.U", wxString());
        dialog = new ExportAnalysisDataDialog(frame, wxID_ANY, "Export", scene->exportTemplate.get(), scene);
        caseFolder = dir.File("case");
        // The case folder exists but is empty, so any system, 0 or constant folder found in it
        // later was made by an export.
        ASSERT_EQ(::mkdir(caseFolder.c_str(), 0777), 0);
    }
    // gtest calls this even when SetUp skipped or stopped early, hence the check for a frame. The
    // export dialog holds a plain pointer to the scene's template, so it goes before the frame. wx
    // puts off deleting top-level windows, so pending work is run last.
    void TearDown() override {
        if (!frame) return;
        dialog->Destroy();
        scene->ResetPartProperties();
        frame->Close(true);
        wxTheApp->SetTopWindow(nullptr);
        RunPending();
    }
    void Export() {
        frame->ExportOpenFOAMCase(scene, scene->objects, *scene->exportTemplate, dialog->propertyGrid);
    }

    AppSettingsFixture app;
    TempDir dir;
    ZeblinFrame* frame = nullptr;
    Scene3D* scene = nullptr;
    ExportAnalysisDataDialog* dialog = nullptr;
    std::string caseFolder;
};

TEST_F(OpenFOAMExportTest, WritesTheCaseIntoTheChosenFolderAndRemembersIt) {
    // The remembered folder differs from the one answered, so the checks can tell the dialog's
    // starting folder (this one) from the folder remembered afterwards (the case).
    AppBase::SetExportFolder(wxString::FromUTF8(dir.Path()));
    FolderAnswer answer(wxString::FromUTF8(caseFolder));
    MessageRecorder messages;
    LogRecorder log;
    Export();
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(answer.message, "Save Analysis Export Data");
    EXPECT_EQ(answer.start.utf8_string(), dir.Path());
    EXPECT_TRUE(messages.Messages().empty());
    const wxString first = scene->objects[0]->partName, second = scene->objects[1]->partName;
    for (const wxString& name : {first, second})
        EXPECT_TRUE(Exists(caseFolder + "/constant/triSurface/" + name.utf8_string() + ".stl")) << name;
    EXPECT_NE(
        ReadFileBytes(caseFolder + "/system/controlDict").find("\napplication simpleFoam;\ndeltaT 0.5;\n"),
        std::string::npos);
    const std::string field = ReadFileBytes(caseFolder + "/0/U");
    EXPECT_NE(field.find("    " + first.utf8_string() + " {\n        type noSlip;\n    }\n"),
              std::string::npos)
        << field;
    // A part without a condition for the field still has its patch's entry, as the solver needs.
    EXPECT_NE(field.find("    " + second.utf8_string() + " {\n        type zeroGradient;\n    }\n"),
              std::string::npos)
        << field;
    EXPECT_EQ(AppBase::GetExportFolder().utf8_string(), caseFolder);
    std::vector<wxString> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    // The whole log is compared, so an extra line fails too: names as opened bring no renaming
    // notice.
    EXPECT_EQ(lines, (std::vector<wxString>{"Property U is enabled for " + first + ".",
                                            wxString::Format("Created Analysis Input files in '%s'.",
                                                             wxString::FromUTF8(caseFolder))}));
}

TEST_F(OpenFOAMExportTest, NothingIsWrittenOrRememberedWhenTheExportDoesNotGoThrough) {
    const wxString before = "/before";
    const struct {
        const char* name;
        const char* answer;
        const char* partName;  // null: as opened; else the first part's name
        bool collide;          // the second part's name then becomes the first's case name
        bool throwing;
        int asked;
        const char* error;
    } cases[] = {
        // A part that would be renamed in the case is not named either.
        {"folder dialog cancelled", "", "Part 1", false, false, 1, nullptr},
        {"names that become one in the case", "case", "Part 1", true, false, 0,
         "The part names 'Part 1' and 'part_1' are both written as 'part_1' in an OpenFOAM case"},
        {"an exception while writing", "case", nullptr, false, true, 1, "Export failed: log broke."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppBase::SetExportFolder(before);
        const wxString original = scene->objects[0]->partName, second = scene->objects[1]->partName;
        if (c.partName) scene->objects[0]->partName = c.partName;
        // With "Part 1", lowering gives "part 1" and the replacement "part_1". The two names
        // differ as typed but must be refused as one, before the folder is asked for.
        if (c.collide) {
            scene->objects[1]->partName = wxString(c.partName).Lower();
            scene->objects[1]->partName.Replace(" ", "_");
        }
        // Only whether the answer is empty matters: "case" selects caseFolder and is not used as a
        // path itself.
        FolderAnswer answer(*c.answer ? wxString::FromUTF8(caseFolder) : wxString());
        MessageRecorder messages;
        std::vector<wxString> lines;
        // The text is stored before the throw, so the line that broke the export is still checked
        // below. The throwing row keeps the names as opened, so no renaming notice comes first and
        // the export gets as far as writing system.
        LogSink previous = SetLogSink([&](const wxString& text, const wxString&) {
            lines.push_back(text);
            if (c.throwing) throw std::runtime_error("log broke");
        });
        Export();
        // The sink refers to locals of this pass, and the ASSERT below can leave the test, so sink
        // and names are put back before any check.
        SetLogSink(std::move(previous));
        scene->objects[0]->partName = original;
        scene->objects[1]->partName = second;
        EXPECT_EQ(answer.asked, c.asked);
        EXPECT_EQ(AppBase::GetExportFolder(), before);
        if (!c.throwing) {
            // gtest evaluates the streamed text only on failure, when lines has a first element.
            EXPECT_TRUE(lines.empty()) << lines[0];
        }
        for (const wxString& line : lines) EXPECT_FALSE(line.StartsWith("Created")) << line;
        ASSERT_EQ(messages.Messages().size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_TRUE(messages.Messages()[0].text.StartsWith(c.error)) << messages.Messages()[0].text;
            EXPECT_EQ(messages.Messages()[0].caption, "Error");
        }
        // The rows share one case folder, so the throwing row has to stay last: the system folder
        // it leaves behind would fail this check for a row after it.
        EXPECT_EQ(Exists(caseFolder + "/system"), c.throwing);  // written until the exception
        EXPECT_FALSE(Exists(caseFolder + "/0/U"));
    }
}

TEST_F(OpenFOAMExportTest, UnreadableLevelsStopBeforeTheFolderAndRenamedPartsAreLogged) {
    wxPropertyGrid* grid = scene->objects[1]->partPropertiesDialog->propertyGrid;
    // The template has no such field, so the property is added to the second part's grid by hand.
    // The number after the bracket makes the value unreadable.
    grid->Append(new wxStringProperty("surfaceRefinementLevels", "surfaceRefinementLevels", "(1 2) 3"));
    const wxString original = scene->objects[0]->partName;
    scene->objects[0]->partName = "Wing 1";
    {
        FolderAnswer answer(wxString::FromUTF8(caseFolder));
        MessageRecorder messages;
        LogRecorder log;
        Export();
        EXPECT_EQ(answer.asked, 0);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text,
                  "Part '" + scene->objects[1]->partName +
                      "': The value '(1 2) 3' of surfaceRefinementLevels is not two whole numbers, the "
                      "lowest and the highest level, such as (1 2).");
        EXPECT_FALSE(Exists(caseFolder + "/system"));
    }
    // Only the value changes; the same parts then export, which shows that the levels alone
    // stopped the first run.
    grid->SetPropertyValue("surfaceRefinementLevels", wxString("(1 2)"));
    FolderAnswer answer(wxString::FromUTF8(caseFolder));
    MessageRecorder messages;
    LogRecorder log;
    Export();
    scene->objects[0]->partName = original;
    EXPECT_TRUE(messages.Messages().empty());
    ASSERT_FALSE(log.Lines().empty());
    // The renaming notice is expected ahead of the other log lines.
    EXPECT_EQ(log.Lines()[0].text, "The part 'Wing 1' is written as 'Wing_1' in the OpenFOAM case.");
    EXPECT_EQ(log.Lines()[0].colour, "YELLOW");
    EXPECT_TRUE(Exists(caseFolder + "/constant/triSurface/Wing_1.stl"));
    EXPECT_NE(ReadFileBytes(caseFolder + "/system/snappyHexMeshDict").find("            level (1 2);\n"),
              std::string::npos);
}

// GTK's folder dialog, shown for real: a folder typed into its location field under a folder that does
// not exist is refused with a message before anything is written (the chooser hands it back without
// making it; the toolkit's change into it failed with a box of its own, and the case went into a new
// tree of folders); an existing one typed takes the case and becomes the working folder.
TEST_F(OpenFOAMExportTest, AFolderTypedThatDoesNotExistIsRefusedInTheRealWindow) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
    const wxString title = "Save Analysis Export Data";
    auto typeFolder = [&](const std::string& path) {
        // Export blocks inside the modal dialog, so the typing is queued first and runs from the
        // dialog's own event loop. The path is copied because the queued call runs later.
        wxTheApp->CallAfter([&, path] {
            EXPECT_TRUE(PumpUntil([&] { return !WindowTitled(title).empty(); }, 20000)) << "no folder dialog";
            PumpFor(500);  // the chooser settles
            FocusTopLevel(title);
            EXPECT_TRUE(XdotoolHere("key --clearmodifiers ctrl+l"));
            // Slowly: the location field completes the names typed, and a fast typist overtakes it.
            EXPECT_TRUE(XdotoolHere("type --delay 100 '" + path + "'"));
            PumpFor(300);
            EXPECT_TRUE(XdotoolHere("key --clearmodifiers Return"));
            if (!PumpUntil([&] { return WindowTitled(title).empty(); }, 5000)) {
                ADD_FAILURE() << "the folder dialog stayed open";
                // Without this, a dialog that stayed open would keep Export from returning and
                // hang the test instead of failing it.
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* chooser = dynamic_cast<wxDirDialog*>(window)) chooser->EndModal(wxID_CANCEL);
            }
        });
        Export();
        RunPending();
    };
    const wxString workingBefore = wxGetCwd();
    const std::string missing = dir.File("missing/case");
    {
        MessageRecorder messages;
        LogRecorder log;
        // Typed with a closing slash, while the message is expected to name the folder without it.
        typeFolder(missing + "/");
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text,
                  wxString::Format("The folder '%s' does not exist.", wxString::FromUTF8(missing)));
        EXPECT_FALSE(Exists(missing));
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(wxGetCwd(), workingBefore);
    }
    MessageRecorder messages;
    typeFolder(caseFolder);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(Exists(caseFolder + "/system/controlDict"));
    EXPECT_EQ(wxGetCwd().utf8_string(), caseFolder);
    // The working folder belongs to the whole process, and the export moved it into this test's
    // temporary folder, so later tests need it put back.
    wxSetWorkingDirectory(workingBefore);
}

}  // namespace
