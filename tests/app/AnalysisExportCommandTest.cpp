/*
 * Tests the frame's Export Analysis Data command from the template question to the written files.
 * The fixture replaces the open and save prompts with functions that return its own path members,
 * and the export dialog is answered by a function given to Run. Tests either build an assembly
 * page in memory or open STL files they have just written, run the command, and then look at the
 * log, the part dialogs and the bytes on disk. The prompts outlive a test, so they must be put
 * back after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/testing.h>

#include "FrameTestSupport.h"
#include "base/FolderPathPrompt.h"
#include "base/OpenPathPrompt.h"
#include "base/SavePathPrompt.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/ExportAnalysisDataDialog.h"
#include "export/PropertyValues.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "support/PartDialogAnswer.h"
#include "support/ExportDialogAnswer.h"

using namespace zeblin::test;

namespace {

// A format string: %s takes the attributes of the root element, and a doubled percent sign comes
// out single, so "%%d" reaches the file as "%d". The tests reach two of the prompted fields by
// name: "Header.title" in the export dialog's grid and "mat" in a part's grid.
const char* kTemplate =
    "<ExportTemplate%s><General><Field name=\"PointSize\" type=\"real\" value=\"0.25\" "
    "prompt=\"y\"/></General>"
    "<Header><Line><Field name=\"n\" propvalue=\"NPoints\" type=\"int\"/><Field name=\"title\" "
    "value=\"case\" "
    "prompt=\"y\"/></Line></Header><Model><Section><Values><Line><Field name=\"ID\" format=\"%%d\"/>"
    "<Field name=\"X\" type=\"real\" format=\" %%g\"/><Field name=\"mat\" type=\"int\" value=\"1\" "
    "prompt=\"y\"/>"
    "</Line></Values></Section></Model></ExportTemplate>";

// The installed prompts read templatePath and outputPath when they are called, so a test changes
// an answer just by assigning the member. An empty path stands for Cancel.
class AnalysisExportCommandTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        if (!frame) return;
        // The function captures the fixture, so it must not stay installed after the test;
        // TearDown puts the previous one back.
        previousOpen =
            SetOpenPathPrompt([this](wxWindow*, const wxString& title, const wxString&, const wxString&) {
                openAsked.push_back(title);
                return templatePath;
            });
        previousSave = SetSavePathPrompt([this](wxWindow*, const wxString&, const wxString&, const wxString&,
                                                const wxString&) { return outputPath; });
        // Most tests run with autoLoad off, so that saved part values are not loaded by the
        // command itself. A test that wants loading calls UseTemplate with an empty string.
        UseTemplate(" autoLoad=\"no\"");
    }
    void TearDown() override {
        // Without a frame SetUp replaced no prompt, so there is none to put back.
        if (!frame) return;
        SetOpenPathPrompt(std::move(previousOpen));
        SetSavePathPrompt(std::move(previousSave));
        ShownFrameTest::TearDown();
    }
    void UseTemplate(const char* attributes) {
        // Writes the same file name each time, so a later call replaces the template. It also sets
        // the answer again after a test has cleared templatePath to act out Cancel.
        templatePath = wxString::FromUTF8(
            dir.Write("Case.export", wxString::Format(kTemplate, attributes).utf8_string()));
    }

    // An assembly page of parts made in memory, the first one selected.
    Scene3D* AddAssembly(const std::vector<std::string>& names,
                         const std::string& source = "/data/wing.stl") {
        // The scene is put together by hand, without the file-opening code. The notebook takes
        // over the page and the page holds the scene, so the pointer returned is good only while
        // the page exists.
        auto* page = new ScenePanel(frame, SceneKind::Assembly, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, std::make_shared<Profile>());
        Scene3D* scene = page->scene.get();
        scene->sceneKind = SceneKind::Assembly;
        for (size_t i = 0; i < names.size(); ++i) {
            auto object = std::make_shared<SceneData>(scene);
            vtkNew<vtkPoints> points;
            // One point per part is enough here. Part i lies at x = i, so the parts differ in
            // their data too.
            points->InsertNextPoint(double(i), 0, 0);
            vtkNew<vtkPolyData> poly;
            poly->SetPoints(points);
            object->InitFromPointSet(poly);
            object->partName = wxString::FromUTF8(names[i]);
            // Counted from 1, as the warnings show it: the second name, at i = 1, is reported as
            // subassembly 2.
            object->subItemIndex = int(i) + 1;
            // Only the path matters; no file is made there. By default all parts share it, which
            // the title check in the first test relies on.
            object->sourceFile = wxFileName(wxString::FromUTF8(source));
            scene->objects.push_back(object);
        }
        // The command needs a selected part; with -1 it does nothing, as a later test shows.
        scene->selectedPart = 0;
        frame->notebook->AddPage(page, "assembly", true);
        RunPending();
        return scene;
    }
    // One run of the command with the export dialog answered by the function.
    void Run(const std::function<int(ExportAnalysisDataDialog*)>& answer) {
        wxCommandEvent event(wxEVT_MENU, wxID_ANY);
        // wxTEST_DIALOG fails the test if the export dialog does not appear or another one does.
        // Runs that should show no dialog therefore call the frame directly.
        wxTEST_DIALOG(frame->OnExportAnalysisData(event), AnswerExport(answer));
        RunPending();
    }
    static int Ok(ExportAnalysisDataDialog*) { return wxID_OK; }
    std::vector<wxString> Warnings(const LogRecorder& log) const {
        std::vector<wxString> lines;
        // Warnings are told apart by their colour alone; lines of other colours are passed over
        // and the log's order is kept.
        for (const RecordedLogLine& line : log.Lines())
            if (line.colour == "YELLOW") lines.push_back(line.text);
        return lines;
    }

    TempDir dir;
    wxString templatePath;
    wxString outputPath;  // empty: Cancel in the save dialog
    // One title per template question, so its size is the number of times the command asked.
    std::vector<wxString> openAsked;
    OpenPathPrompt previousOpen;
    SavePathPrompt previousSave;
};

TEST_F(AnalysisExportCommandTest, TheTemplateIsAskedForOnceUntilThePartPropertiesAreReset) {
    Scene3D* scene = AddAssembly({"wing", "flap"});
    templatePath.clear();  // Cancel
    wxCommandEvent event(wxEVT_MENU, wxID_ANY);
    frame->OnExportAnalysisData(event);  // no dialog follows a cancelled template
    EXPECT_FALSE(scene->exportTemplate);
    EXPECT_EQ(scene->objects[0]->partPropertiesDialog, nullptr);
    UseTemplate("");

    Run(Ok);
    Run(Ok);
    // One entry is from the cancelled call and one from the first Run. The second Run adds none,
    // because the scene has kept its template.
    EXPECT_EQ(openAsked, (std::vector<wxString>{"Open Export Template", "Open Export Template"}));
    ASSERT_TRUE(scene->exportTemplate);
    // Parts from the same file get the same title.
    for (const auto& part : scene->objects) {
        ASSERT_NE(part->partPropertiesDialog, nullptr);
        // The flap's dialog is titled "wing" as well, since the title follows the source file and
        // not the part name. The next check shows that each dialog still belongs to its own part.
        EXPECT_EQ(part->partPropertiesDialog->GetTitle(), "Edit Part Properties: wing");
        EXPECT_EQ(part->partPropertiesDialog->part, part);
    }

    // After a reset the next run asks again and makes the part dialogs anew.
    scene->ResetPartProperties();
    EXPECT_EQ(scene->objects[0]->partPropertiesDialog, nullptr);
    Run(Ok);
    // Two questions from before the reset and one after it.
    EXPECT_EQ(openAsked.size(), 3u);
    EXPECT_NE(scene->objects[0]->partPropertiesDialog, nullptr);
}

// OK in the export dialog does not count as setting the parts: two identical runs must give the
// same three warnings. Only OK in a part's own dialog removes its name.
TEST_F(AnalysisExportCommandTest, PartsNeverSetAreNamedOnEveryRunUntilConfirmed) {
    Scene3D* scene = AddAssembly({"wing", "flap", "body"});
    const std::vector<wxString> all{"'wing' (subassembly 1) properties have not been set.",
                                    "'flap' (subassembly 2) properties have not been set.",
                                    "'body' (subassembly 3) properties have not been set."};
    {
        LogRecorder log;
        Run(Ok);
        EXPECT_EQ(Warnings(log), all);
    }
    {
        LogRecorder log;
        Run(Ok);
        EXPECT_EQ(Warnings(log), all);
    }
    // OK in the flap's own dialog takes it off the list.
    EditPartPropertiesDialog* flap = scene->objects[1]->partPropertiesDialog;
    wxTEST_DIALOG(flap->ShowModal(), AnswerPart([](EditPartPropertiesDialog* d) {
                      // The button event is sent to the dialog so that its own OK handler runs.
                      // Returning wxID_OK alone would only end the modal call, and okPressed is
                      // what the test checks next.
                      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                      d->GetEventHandler()->ProcessEvent(ok);
                      return wxID_OK;
                  }));
    EXPECT_TRUE(flap->okPressed);
    {
        LogRecorder log;
        Run(Ok);
        // Only the flap is missing; the other two keep their order.
        EXPECT_EQ(Warnings(log), (std::vector<wxString>{all[0], all[2]}));
    }
}

TEST_F(AnalysisExportCommandTest, WithAutoLoadEveryPartIsNamedOnce) {
    UseTemplate("");
    Scene3D* scene = AddAssembly({"wing", "flap", "body"});
    {
        LogRecorder log;
        Run(Ok);
        EXPECT_EQ(Warnings(log).size(), 3u);  // decided before the values are loaded
    }
    // The first run loaded every part's dialog, and that is enough for the second run to name none
    // of them.
    for (const auto& part : scene->objects) EXPECT_TRUE(part->partPropertiesDialog->loaded);
    // A new recorder, so that the three warnings of the first run are not counted again.
    LogRecorder log;
    Run(Ok);
    EXPECT_TRUE(Warnings(log).empty());
}

// Values are saved after OK and only then; every part dialog loads its own part's values.
TEST_F(AnalysisExportCommandTest, SavedValuesBelongToTheirParts) {
    Scene3D* scene = AddAssembly({"wing", "flap"});
    Run([](ExportAnalysisDataDialog* d) {
        d->propertyGrid->SetPropertyValueString("Header.title", "first");
        return wxID_OK;
    });
    const ExportTemplate& t = *scene->exportTemplate;
    // With false and an empty part name this is the file of the export dialog's values; with true
    // and a part name, as used below, it is that part's file.
    const std::string general = PropertyValuesPath(false, t, wxString()).utf8_string();
    EXPECT_NE(ReadFileBytes(general).find("Header.title=first"), std::string::npos);
    for (int i = 0; i < 2; ++i) {
        wxPropertyGrid* grid = scene->objects[i]->partPropertiesDialog->propertyGrid;
        // The wing saves 10 and the flap 11. Both grids are then set to 0, so a right value later
        // can only have come from loading, and a mix-up of the parts would show as the other's
        // number.
        grid->SetPropertyValue("mat", 10 + i);
        ASSERT_TRUE(SavePropertyValues(true, t, scene->objects[i]->partName, grid));
        grid->SetPropertyValue("mat", 0);
    }
    for (int i = 0; i < 2; ++i) {
        EditPartPropertiesDialog* dialog = scene->objects[i]->partPropertiesDialog;
        // In the part dialog this button loads the saved values; the event is sent straight to the
        // dialog's handler.
        wxCommandEvent load(wxEVT_BUTTON, wxID_APPLY);
        dialog->GetEventHandler()->ProcessEvent(load);
        EXPECT_EQ(PropertyValueText(dialog->propertyGrid->GetPropertyByName("mat")),
                  wxString::Format("%d", 10 + i));
    }

    // Cancel after editing: every saved file stays as it was, byte for byte.
    const std::string wing = PropertyValuesPath(true, t, "wing").utf8_string();
    const std::string flap = PropertyValuesPath(true, t, "flap").utf8_string();
    // Taken before the cancelled run, to compare with the files after it.
    const std::string savedGeneral = ReadFileBytes(general), savedWing = ReadFileBytes(wing),
                      savedFlap = ReadFileBytes(flap);
    // Changes a part's grid as well as the export dialog's title, so that the comparison covers
    // both kinds of file. Neither 99 nor "second" may reach the disk.
    scene->objects[0]->partPropertiesDialog->propertyGrid->SetPropertyValue("mat", 99);
    Run([](ExportAnalysisDataDialog* d) {
        d->propertyGrid->SetPropertyValueString("Header.title", "second");
        return wxID_CANCEL;
    });
    EXPECT_EQ(ReadFileBytes(general), savedGeneral);
    EXPECT_EQ(ReadFileBytes(wing), savedWing);
    EXPECT_EQ(ReadFileBytes(flap), savedFlap);
    // The next run's dialog starts from the saved values.
    Run([](ExportAnalysisDataDialog* d) {
        // Checked while the dialog is up, before the answer is given. "first" was saved by the run
        // that ended in OK; "second" was lost with the cancelled one.
        EXPECT_EQ(PropertyValueText(d->propertyGrid->GetPropertyByName("Header.title")), "first");
        return wxID_CANCEL;
    });
}

// As a user: two closed STL parts opened as an assembly, File > Export > Analysis Data with an
// OpenFOAM template, a folder chosen: the case is in it and the success line is logged.
TEST_F(AnalysisExportCommandTest, AnOpenFoamTemplateWritesTheCaseIntoTheChosenFolder) {
    wxArrayString files;
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("wing.stl"), 12)));
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("body.stl"), 12, 3)));
    Scene3D* scene = OpenAssemblyFiles(frame, files);
    ASSERT_TRUE(scene && scene->objects.size() == 2u);
    templatePath =
        wxString::FromUTF8(dir.Write("Foam.export",
                                     "<ExportTemplate format=\"OpenFOAM\" autoLoad=\"no\" "
                                     "useRegions=\"no\"><General><Field name=\"application\" "
                                     "value=\"simpleFoam\" prompt=\"y\"/></General></ExportTemplate>"));
    const std::string caseFolder = dir.File("case");
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(caseFolder)));
    int asked = 0;
    // The fixture does not handle the folder prompt, so this test replaces it and puts it back
    // itself. That happens before the next ASSERT, which would leave the function early while the
    // prompt still referred to its local variables.
    FolderPathPrompt previous = SetFolderPathPrompt([&](wxWindow*, const wxString&, const wxString&) {
        ++asked;
        return wxString::FromUTF8(caseFolder);
    });
    // The save prompt would answer with this path. That the file does not exist at the end shows
    // that nothing was written there: this format asks for a folder instead.
    outputPath = wxString::FromUTF8(dir.File("never.dat"));
    LogRecorder log;
    MessageRecorder boxes;
    Run(Ok);
    SetFolderPathPrompt(std::move(previous));
    // The message text after << is evaluated only when the check fails, and then there is at least
    // one message to index.
    ASSERT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
    EXPECT_EQ(asked, 1);
    for (const auto& part : scene->objects) {
        const std::string stl =
            ReadFileBytes(caseFolder + "/constant/triSurface/" + part->partName.utf8_string() + ".stl");
        // Searching backwards from position 0 can match only at the very start, so this means
        // "begins with solid", the first word of an ASCII STL file.
        EXPECT_EQ(stl.rfind("solid", 0), 0u) << part->partName;
    }
    // The line breaks on both sides make sure it is a whole line of the file. The value is the
    // template's own, since the dialog was confirmed without a change.
    EXPECT_NE(ReadFileBytes(caseFolder + "/system/controlDict").find("\napplication simpleFoam;\n"),
              std::string::npos);
    EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(caseFolder + "/system/snappyHexMeshDict")));
    bool created = false;
    for (const RecordedLogLine& line : log.Lines())
        if (line.text ==
            wxString::Format("Created Analysis Input files in '%s'.", wxString::FromUTF8(caseFolder)))
            created = true;
    EXPECT_TRUE(created);
    // For a case the chosen folder itself is remembered; for a single file, as the last test
    // checks, it is the folder that holds the file.
    EXPECT_EQ(ZeblinApp::GetExportFolder(), wxString::FromUTF8(caseFolder));
    EXPECT_FALSE(wxFileName::FileExists(outputPath));
}

TEST_F(AnalysisExportCommandTest, NothingHappensWithoutAnAssemblyPart) {
    wxCommandEvent event(wxEVT_MENU, wxID_ANY);
    frame->OnExportAnalysisData(event);  // no page
    Scene3D* scene = AddAssembly({"wing"});
    scene->selectedPart = -1;
    frame->OnExportAnalysisData(event);
    // Both calls, the one without a page and the one with no part selected, must stop before the
    // template question.
    EXPECT_TRUE(openAsked.empty());
}

// As a user: two STL files opened as an assembly, File > Export > Analysis Data, a Particles template
// and an output path through the prompts, OK.
TEST_F(AnalysisExportCommandTest, TwoStlPartsBecomeOneAnalysisFile) {
    wxArrayString files;
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("wing.stl"), 12)));
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("body.stl"), 12, 3)));
    Scene3D* scene = OpenAssemblyFiles(frame, files);
    ASSERT_TRUE(scene && scene->objects.size() == 2u);
    ASSERT_EQ(scene->sceneKind, SceneKind::Assembly);

    outputPath = wxString::FromUTF8(dir.File("case.dat"));
    LogRecorder log;
    MessageRecorder boxes;
    wxCommandEvent command(wxEVT_MENU, wxID_ANY);
    wxTEST_DIALOG(frame->OnExportAnalysisData(command),
                  AnswerExport([](ExportAnalysisDataDialog*) { return wxID_OK; }));
    RunPending();
    ASSERT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
    const std::string bytes = ReadFileBytes(outputPath.utf8_string());
    ASSERT_FALSE(bytes.empty());
    // The header holds the point count; one row per point follows, numbered from 1, part by part.
    const size_t headerEnd = bytes.find('\n');
    // The first header field is the point count. stol stops at the first character that is not
    // part of the number, so the title after it does no harm.
    const long points = std::stol(bytes.substr(0, headerEnd));
    // Guards against an export of almost nothing, for which the row checks below would pass
    // without proving much.
    EXPECT_GT(points, 20);
    std::vector<std::string> rows;
    for (size_t at = headerEnd + 1; at < bytes.size();) {
        const size_t end = bytes.find('\n', at);
        rows.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(long(rows.size()), points);
    // Once set it stays set, so the order is checked and not just the values: x of 0.2, 3.1, 0.4
    // would fail at the third row.
    bool secondPart = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string number = rows[i].substr(0, rows[i].find(' '));
        // Row 0 must start with 1, and the count has to run on across the border between the parts
        // instead of starting again.
        EXPECT_EQ(number, std::to_string(i + 1));
        // Reads from behind the first space; stod stops after the number, so the "mat" value that
        // follows is not taken in.
        const double x = std::stod(rows[i].substr(rows[i].find(' ') + 1));
        // The spheres lie apart along X: every row of the first part comes before the second's.
        if (x > 1.5) secondPart = true;
        if (secondPart) {
            EXPECT_GT(x, 1.5) << rows[i];
        }
    }
    // Without this, a file holding only the first part would pass the loop.
    EXPECT_TRUE(secondPart);
    bool created = false;
    for (const RecordedLogLine& line : log.Lines())
        if (line.text == "Created Analysis Input file '" + outputPath + "'.") created = true;
    EXPECT_TRUE(created);
    // The remembered folder is that of the output file, without the file name.
    EXPECT_EQ(ZeblinApp::GetExportFolder(), wxString::FromUTF8(dir.Path()));
}

}  // namespace
