// The sample templates of the program folder's "Resources": where the template dialog starts, and
// File > Export > Analysis Data with each of them on two STL parts, as a user runs it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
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

using namespace zeblin::test;

namespace {

// Answers the export dialog with OK after looking at it.
class AnswerExport : public wxExpectModalBase<ExportAnalysisDataDialog, AnswerExport> {
  public:
    explicit AnswerExport(std::function<void(ExportAnalysisDataDialog*)> f) : f_(std::move(f)) {}

  protected:
    int OnInvoked(ExportAnalysisDataDialog* dialog) const override {
        f_(dialog);
        return wxID_OK;
    }

  private:
    std::function<void(ExportAnalysisDataDialog*)> f_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

class SampleTemplatesTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        if (!frame) return;
        previousOpen =
            SetOpenPathPrompt([this](wxWindow*, const wxString&, const wxString&, const wxString& folder) {
                offeredFolder = folder;
                return templatePath;
            });
        files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("wing.stl"), 12)));
        files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("body.stl"), 12, 3)));
        scene = OpenAssemblyFiles(frame, files);
        ASSERT_TRUE(scene && scene->objects.size() == 2u);
    }
    void TearDown() override {
        if (frame) SetOpenPathPrompt(std::move(previousOpen));
        ShownFrameTest::TearDown();
    }
    std::string Sample(const char* name) const { return ProgramDir() + "/Resources/" + name; }
    // The command with the sample, its dialog checked by the function and answered with OK.
    void Export(const char* sample, const std::function<void(ExportAnalysisDataDialog*)>& look) {
        templatePath = wxString::FromUTF8(Sample(sample));
        wxCommandEvent command(wxEVT_MENU, wxID_ANY);
        wxTEST_DIALOG(frame->OnExportAnalysisData(command), AnswerExport(look));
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
    EXPECT_EQ(ExportTemplateFolder(), samples);
    const std::string data = platform::DataFolder();
    ASSERT_TRUE(wxCopyFile(wxString::FromUTF8(Sample("SampleOpenFOAM.export")),
                           wxString::FromUTF8(data + "/Mine.export")));
    EXPECT_EQ(ExportTemplateFolder().utf8_string(), data);
    templatePath.clear();  // Cancel
    wxCommandEvent command(wxEVT_MENU, wxID_ANY);
    frame->OnExportAnalysisData(command);
    EXPECT_EQ(offeredFolder.utf8_string(), data);
}

TEST_F(SampleTemplatesTest, TheParticlesSampleWritesItsHeaderARowPerPointAndItsTrailer) {
    const wxString output = wxString::FromUTF8(dir.File("particles.dat"));
    SavePathPrompt previousSave = SetSavePathPrompt([&](wxWindow*, const wxString&, const wxString&,
                                                        const wxString&, const wxString&) { return output; });
    MessageRecorder boxes;
    std::vector<std::string> properties;
    Export("SampleParticles.export", [&](ExportAnalysisDataDialog* dialog) {
        for (wxPropertyGridIterator it = dialog->propertyGrid->GetIterator(); !it.AtEnd(); ++it)
            properties.push_back((*it)->GetName().utf8_string());
    });
    SetSavePathPrompt(std::move(previousSave));
    EXPECT_EQ(offeredFolder.utf8_string(), ProgramDir() + "/Resources") << "the data folder holds none";
    ASSERT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
    EXPECT_EQ(properties, (std::vector<std::string>{"General.PointSize", "Header.title"}));
    ASSERT_TRUE(scene->exportTemplate);
    EXPECT_EQ(scene->exportTemplate->format, ExportFormat::Particles);
    wxPropertyGrid* part = scene->objects[0]->partPropertiesDialog->propertyGrid;
    EXPECT_EQ(part->GetPropertyByName("material")->GetValueAsString(), "steel");

    const std::vector<std::string> lines = Lines(ReadFileBytes(output.utf8_string()));
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], "# Particles");
    const size_t rows = lines.size() - 4;
    EXPECT_EQ(lines[1], "# parts 2, points " + std::to_string(rows) + ", spacing 1");
    EXPECT_EQ(lines[2], "# id x y z material density");
    EXPECT_EQ(lines[3].rfind("1 ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find(" 1 7850"), std::string::npos) << "steel is material 1: " << lines[3];
    EXPECT_EQ(lines.back(), "# end");
}

TEST_F(SampleTemplatesTest, TheOpenFOAMSampleWritesACaseWithItsFieldsAndLevels) {
    const std::string caseFolder = dir.File("case");
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(caseFolder)));
    FolderPathPrompt previousFolder = SetFolderPathPrompt(
        [&](wxWindow*, const wxString&, const wxString&) { return wxString::FromUTF8(caseFolder); });
    MessageRecorder boxes;
    Export("SampleOpenFOAM.export", [](ExportAnalysisDataDialog* dialog) {
        EXPECT_TRUE(dialog->propertyGrid->GetPropertyByName("General.gridSize"));
        EXPECT_TRUE(dialog->propertyGrid->GetPropertyByName("Header.bc.enable.U"));
    });
    SetFolderPathPrompt(std::move(previousFolder));
    ASSERT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
    ASSERT_TRUE(scene->exportTemplate);
    EXPECT_EQ(scene->exportTemplate->format, ExportFormat::OpenFOAM);
    EXPECT_FALSE(scene->exportTemplate->useRegions);

    const std::string control = ReadFileBytes(caseFolder + "/system/controlDict");
    EXPECT_NE(control.find("\napplication simpleFoam;\n"), std::string::npos) << control;
    const std::string snappy = ReadFileBytes(caseFolder + "/system/snappyHexMeshDict");
    const std::string name = scene->objects[0]->partName.utf8_string();
    EXPECT_NE(snappy.find("        " + name + " {\n            level (1 2);\n"), std::string::npos) << snappy;
    EXPECT_NE(snappy.find("patchInfo { type wall; }"), std::string::npos);
    const std::string velocity = ReadFileBytes(caseFolder + "/0/U");
    EXPECT_NE(velocity.find("    " + name + " {\n        type noSlip;\n    }\n"), std::string::npos)
        << velocity;
    EXPECT_NE(ReadFileBytes(caseFolder + "/0/p").find("class       volScalarField;"), std::string::npos);
    for (const char* file : {"fvSchemes", "fvSolution", "surfaceFeatureExtractDict", "blockMeshDict"})
        EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(caseFolder + "/system/" + file))) << file;
}

}  // namespace
