// The sample templates of the program folder's "Resources": where the template dialog starts, and
// File > Export > Analysis Data with each of them on two STL parts, as a user runs it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/propgrid/propgrid.h>
#include <wx/testing.h>

#include "FrameTestSupport.h"
#include "base/FolderPathPrompt.h"
#include "base/OpenPathPrompt.h"
#include "base/SavePathPrompt.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/ExportAnalysisDataDialog.h"
#include "export/ExportTemplate.h"
#include "export/ExportTemplatePrompt.h"
#include "platform/KnownFolders.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/ExportDialogAnswer.h"

using namespace zeblin::test;

namespace {

// A newline ends a line rather than separating two, so "a\nb\n" gives {"a", "b"} with no empty
// string at the end, and empty text gives no lines. An empty line in the middle is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        // Without a further newline end is npos, and the huge count that end - at then gives is
        // clamped by substr to the rest of the text.
        lines.push_back(text.substr(at, end - at));
        // The last line without a newline needs its own case: npos + 1 wraps to 0, and the loop
        // would start over for ever.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Opens two STL spheres as an assembly and answers the open prompt in the user's place: the prompt
// returns templatePath and records in offeredFolder where it was told to start. A test sets
// templatePath before it runs the command, directly or through Export.
class SampleTemplatesTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        // Without a frame nothing is installed here; TearDown tests the same pointer, so it does
        // not put back a prompt that was never saved.
        if (!frame) return;
        // The lambda holds this and reads templatePath when the prompt is asked, not now, so one
        // installation serves several exports with different samples.
        previousOpen =
            SetOpenPathPrompt([this](wxWindow*, const wxString&, const wxString&, const wxString& folder) {
                offeredFolder = folder;
                return templatePath;
            });
        files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("wing.stl"), 12)));
        files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("body.stl"), 12, 3)));
        scene = OpenAssemblyFiles(frame, files);
        // The tests index objects[0] without a check of their own. A failed ASSERT in SetUp keeps
        // the test body from running, while TearDown still runs.
        ASSERT_TRUE(scene && scene->objects.size() == 2u);
    }
    void TearDown() override {
        // The installed prompt points into this fixture, so it must be gone before the fixture is.
        if (frame) SetOpenPathPrompt(std::move(previousOpen));
        ShownFrameTest::TearDown();
    }
    std::string Sample(const char* name) const { return ProgramDir() + "/Resources/" + name; }
    // The command with the sample, its dialog checked by the function and answered with OK.
    void Export(const char* sample, const std::function<void(ExportAnalysisDataDialog*)>& look) {
        // Has to come before the command, whose open prompt answers with this path.
        templatePath = wxString::FromUTF8(Sample(sample));
        wxCommandEvent command(wxEVT_MENU, wxID_ANY);
        // The command does not return until its dialog is answered, so look runs in the middle of
        // this call, after the template is chosen and before the export acts on OK. wxTEST_DIALOG
        // fails the test if the expected dialog never appears.
        wxTEST_DIALOG(frame->OnExportAnalysisData(command),
                      AnswerExport([&](ExportAnalysisDataDialog* dialog) {
                          look(dialog);
                          return int(wxID_OK);
                      }));
        RunPending();
    }

    TempDir dir;
    wxArrayString files;
    Scene3D* scene = nullptr;
    wxString templatePath, offeredFolder;
    OpenPathPrompt previousOpen;
};

TEST_F(SampleTemplatesTest, TheTemplateDialogStartsAtTheSamplesUntilTheDataFolderHoldsATemplate) {
    const wxString samples = wxString::FromUTF8(ProgramDir() + "/Resources");
    // Holds only while the data folder has no template, so it must be checked before the copy
    // below is made.
    EXPECT_EQ(ExportTemplateFolder(), samples);
    const std::string data = platform::DataFolder();
    ASSERT_TRUE(wxCopyFile(wxString::FromUTF8(Sample("SampleOpenFOAM.export")),
                           wxString::FromUTF8(data + "/Mine.export")));
    EXPECT_EQ(ExportTemplateFolder().utf8_string(), data);
    templatePath.clear();  // Cancel
    wxCommandEvent command(wxEVT_MENU, wxID_ANY);
    // Called directly and not through Export, which expects a dialog: a command cancelled at the
    // template prompt does not get that far.
    frame->OnExportAnalysisData(command);
    // offeredFolder starts empty and only the prompt fills it, so this also shows that the prompt
    // was asked, and that it starts where ExportTemplateFolder says.
    EXPECT_EQ(offeredFolder.utf8_string(), data);
}

TEST_F(SampleTemplatesTest, TheParticlesSampleWritesItsHeaderARowPerPointAndItsTrailer) {
    const wxString output = wxString::FromUTF8(dir.File("particles.dat"));
    SavePathPrompt previousSave = SetSavePathPrompt([&](wxWindow*, const wxString&, const wxString&,
                                                        const wxString&, const wxString&) { return output; });
    MessageRecorder boxes;
    std::vector<std::string> properties;
    // The names are collected while the dialog is up and compared after the command, when the
    // prompts are back in place.
    Export("SampleParticles.export", [&](ExportAnalysisDataDialog* dialog) {
        for (wxPropertyGridIterator it = dialog->propertyGrid->GetIterator(); !it.AtEnd(); ++it)
            properties.push_back((*it)->GetName().utf8_string());
    });
    // Put back before the first ASSERT, which could leave the test early with a prompt that still
    // refers to the local output.
    SetSavePathPrompt(std::move(previousSave));
    EXPECT_EQ(offeredFolder.utf8_string(), ProgramDir() + "/Resources") << "the data folder holds none";
    // The message is evaluated only when the check fails, and then there is at least one entry to
    // index.
    ASSERT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
    // Compares the whole list, so an extra property, a missing one or another order fails.
    EXPECT_EQ(properties, (std::vector<std::string>{"General.PointSize", "Header.title"}));
    ASSERT_TRUE(scene->exportTemplate);
    EXPECT_EQ(scene->exportTemplate->format, ExportFormat::Particles);
    // Nothing was typed, so "steel" is the sample's default; the first row below must carry its
    // number and density.
    wxPropertyGrid* part = scene->objects[0]->partPropertiesDialog->propertyGrid;
    EXPECT_EQ(part->GetPropertyByName("material")->GetValueAsString(), "steel");

    const std::vector<std::string> lines = Lines(ReadFileBytes(output.utf8_string()));
    // Guards the unsigned subtraction below and the fixed indexes: six lines or more leave at
    // least two rows.
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], "# Particles");
    // Three header lines and the trailer are not points: a file of 10 lines has 6 rows, and its
    // second line must then say "points 6".
    const size_t rows = lines.size() - 4;
    EXPECT_EQ(lines[1], "# parts 2, points " + std::to_string(rows) + ", spacing 1");
    EXPECT_EQ(lines[2], "# id x y z material density");
    // rfind with position 0 looks at the start of the line only, so this asks whether the first
    // row begins with id 1.
    EXPECT_EQ(lines[3].rfind("1 ", 0), 0u) << lines[3];
    // The leading space keeps a material such as 21 from passing as 1.
    EXPECT_NE(lines[3].find(" 1 7850"), std::string::npos) << "steel is material 1: " << lines[3];
    EXPECT_EQ(lines.back(), "# end");
}

// A value as the user types it into a part's or the export dialog's grid.
void Type(wxPropertyGrid* grid, const char* name, const char* text) {
    wxPGProperty* property = grid->GetPropertyByName(name);
    // A failed ASSERT returns from this function only: the null property is not used, but the
    // calling test goes on with its next value.
    ASSERT_TRUE(property) << name;
    grid->SetPropertyValueString(property, wxString::FromUTF8(text));
    // Reads the value back to see that the property took the text. Case is ignored, as a boolean
    // typed as "true" may be shown as "True".
    EXPECT_TRUE(property->GetValueAsString().IsSameAs(wxString::FromUTF8(text), false))
        << name << " " << text;
}

// The sample's properties, typed for the first part, against the case they give: lines each file
// must hold and lines none may hold, "@" standing for the part's name.
TEST_F(SampleTemplatesTest, TheOpenFOAMSamplesPropertiesGiveTheCaseTheyDescribe) {
    using Values = std::vector<std::pair<const char*, const char*>>;
    using Lines = std::vector<std::pair<const char*, const char*>>;  // file, line
    const char* const shm = "system/snappyHexMeshDict";
    // A case lists only what differs from the sample's defaults, so empty braces type nothing or
    // check nothing. The expected texts are literal blocks, some of several lines, in which
    // indentation and order count.
    const struct {
        const char* name;
        Values part;
        // Typed into the export dialog's grid as written; "@" is replaced in the part's values and
        // in the expected lines, not here.
        Values general;
        // Lines is the alias above, which hides the function of that name within this test.
        Lines present;
        Lines absent;
    } cases[] = {
        {"the defaults: a wall cut out of the mesh",
         {},
         {},
         {{shm,
           "    \"@\" {\n        file \"@.stl\";\n        type triSurfaceMesh;\n"
           "        patchInfo { type wall; }\n"},
          {shm, "        @ {\n            level (0 0);\n        }\n"},
          {"0/U", "    @ {\n        type noSlip;\n    }\n"},
          {"0/p", "    @ {\n        type zeroGradient;\n    }\n"}},
         {{shm, "cellZone"}, {shm, "mode inside"}}},
        {"an inlet",
         {{"patchType", "patch"}, {"bc.type.U", "fixedValue"}, {"bc.value.U", "uniform (1 0 0)"}},
         {},
         {{shm, "        patchInfo { type patch; }\n"},
          {"0/U", "    @ {\n        type fixedValue;\n        value uniform (1 0 0);\n    }\n"},
          {"0/p", "    @ {\n        type zeroGradient;\n    }\n"}},
         {{shm, "cellZone"}}},
        {"an outlet",
         {{"patchType", "patch"},
          {"bc.type.U", "zeroGradient"},
          {"bc.type.p", "fixedValue"},
          {"bc.value.p", "uniform 0"}},
         {},
         {{"0/U", "    @ {\n        type zeroGradient;\n    }\n"},
          {"0/p", "    @ {\n        type fixedValue;\n        value uniform 0;\n    }\n"}},
         {}},
        {"a cell zone",
         {{"surfaceRefinementLevels", "(1 2)"}},
         {},
         {{shm,
           "        @ {\n            level (1 2);\n            faceZone @;\n            cellZone @;\n"
           "            cellZoneInside inside;\n        }\n"}},
         {}},
        {"a fluid refined inside its region",
         {{"_isFluid", "true"}, {"refinementRegion", "@"}, {"volumeRefinementLevels", "(1e15 2)"}},
         {},
         {{shm,
           "        @ {\n            name @;\n            mode inside;\n            levels ((1e15 2));\n"}},
         {}},
        {"a fluid without a refinement region, and a region solver without region mode",
         {{"_isFluid", "true"}, {"regionSolver", "fluid"}},
         {},
         {},
         {{shm, "mode inside"}, {"system/controlDict", "regionSolvers"}}},
        {"the run control, the background cells and an unchecked field",
         {{"bc.type.U", "slip"}},
         {{"General.endTime", "20"}, {"General.gridSize", "50 10 10"}, {"Header.bc.enable.U", "false"}},
         {{"system/controlDict", "\napplication simpleFoam;\n"},
          {"system/controlDict", "\nendTime 20;\n"},
          {"system/blockMeshDict", "    hex (0 1 2 3 4 5 6 7) (50 10 10) simpleGrading (1 1 1)\n"},
          // Still there for the solvers, with the part's condition.
          {"0/U", "    @ {\n        type slip;\n    }\n"}},
         {}},
    };
    FolderPathPrompt previousFolder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on fresh part dialogs, without the values the one before saved.
        scene->ResetPartProperties();
        const wxString saved = wxString::FromUTF8(platform::DataFolder() + "/SampleOpenFOAM");
        // Rmdir fails on a folder that does not exist, and before the first case there may be
        // none.
        if (wxDirExists(saved)) {
            ASSERT_TRUE(wxFileName::Rmdir(saved, wxPATH_RMDIR_RECURSIVE));
        }
        // A new folder for each case, so that a file written by an earlier one cannot satisfy the
        // checks.
        TempDir caseDir;
        previousFolder = SetFolderPathPrompt(
            [&](wxWindow*, const wxString&, const wxString&) { return wxString::FromUTF8(caseDir.Path()); });
        const wxString name = scene->objects[0]->partName;
        // Replaces every "@" in the text: for a part named wing, "file \"@.stl\";" becomes "file
        // \"wing.stl\";".
        auto named = [&](const char* text) {
            wxString line = wxString::FromUTF8(text);
            line.Replace("@", name);
            return line;
        };
        MessageRecorder boxes;
        LogRecorder log;
        Export("SampleOpenFOAM.export", [&](ExportAnalysisDataDialog* dialog) {
            // The part dialogs are made by now; the export reads what the user typed into them.
            wxPropertyGrid* part = scene->objects[0]->partPropertiesDialog->propertyGrid;
            // The temporary string behind c_str() lives until Type returns, which is as long as
            // the pointer is needed.
            for (const auto& [property, text] : c.part)
                Type(part, property, named(text).utf8_string().c_str());
            for (const auto& [property, text] : c.general) Type(dialog->propertyGrid, property, text);
        });
        // Put back in every round and ahead of the ASSERTs, since the prompt refers to this
        // round's caseDir.
        SetFolderPathPrompt(std::move(previousFolder));
        ASSERT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
        ASSERT_TRUE(scene->exportTemplate);
        EXPECT_EQ(scene->exportTemplate->format, ExportFormat::OpenFOAM);
        // Region mode stays off even in the case that types a regionSolver, which is why that case
        // expects no regionSolvers in controlDict.
        EXPECT_FALSE(scene->exportTemplate->useRegions);
        for (const auto& [file, line] : c.present)
            EXPECT_NE(ReadFileBytes(caseDir.File(file)).find(named(line).utf8_string()), std::string::npos)
                << file << " lacks\n"
                << named(line) << "\nin\n"
                << ReadFileBytes(caseDir.File(file));
        // A plain substring search, so "cellZone" rules out "cellZoneInside" too.
        for (const auto& [file, line] : c.absent)
            EXPECT_EQ(ReadFileBytes(caseDir.File(file)).find(named(line).utf8_string()), std::string::npos)
                << file << " holds " << named(line);
        // Checked in every case, whatever its lists name, as the typed values must not cost the
        // case any of these files.
        for (const char* file : {"fvSchemes", "fvSolution", "surfaceFeatureExtractDict", "blockMeshDict"})
            EXPECT_TRUE(wxFileName::FileExists(caseDir.File(std::string("system/") + file))) << file;
        for (const char* file : {"transportProperties", "turbulenceProperties"})
            EXPECT_TRUE(wxFileName::FileExists(caseDir.File(std::string("constant/") + file))) << file;
    }
}

}  // namespace
