// Opt-in check (ctest -L peer): Debian's openfoam (v1912) meshes the case folders our writer makes,
// exactly as they are written. foamDictionary parses every dictionary of both modes; the single-region
// case goes through blockMesh, surfaceFeatureExtract, snappyHexMesh and checkMesh, and foamToVTK reads
// its velocity field; the region case lists its regions with foamListRegions and meshes each region
// with the same tools and -region. Last, File > Export > Analysis Data with the sample OpenFOAM
// template on FreeCAD's channel with an inlet, an outlet and two obstacles, meshed and solved by the
// commands the user guide names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <map>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <vtkSphereSource.h>
#include <wx/propgrid/propgrid.h>
#include <wx/testing.h>

#include "../app/FrameTestSupport.h"
#include "../export/OpenFOAMTestSupport.h"
#include "base/FolderPathPrompt.h"
#include "base/OpenPathPrompt.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/ExportAnalysisDataDialog.h"
#include "export/OpenFOAM.h"
#include "scene/Scene3D.h"
#include "support/FakeReaderReporter.h"
#include "support/PartDialogAnswer.h"
#include "support/TestDataDir.h"
#include "support/TestSupport.h"
#include "support/ExportDialogAnswer.h"

namespace fs = std::filesystem;
using namespace zeblin::test;
using namespace zeblin::test::openfoam;

namespace {

const char* const kBashrc = "/usr/share/openfoam/etc/bashrc";

struct FoamRun {
    int status = -1;
    std::string output;
    // The last lines, enough to see why a tool stopped.
    std::string Tail() const { return output.substr(output.size() > 6000 ? output.size() - 6000 : 0); }
};

// Runs the commands in the case folder with OpenFOAM's environment; the exit status and the output.
// The script lives outside the case, which holds only what the writer made.
FoamRun Foam(const std::string& caseDir, const std::string& commands) {
    TempDir scripts;
    const std::string script =
        scripts.Write("run.sh", std::string("source ") + kBashrc + " >/dev/null 2>&1\ncd '" + caseDir +
                                    "' || exit 99\n" + commands + "\n");
    FoamRun run;
    if (FILE* pipe = popen(("bash '" + script + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

bool HaveOpenFOAM() {
    struct stat status {};
    if (::stat(kBashrc, &status) != 0) return false;
    return std::system(
               (std::string("bash -c 'source ") + kBashrc +
                " >/dev/null 2>&1; command -v foamDictionary && command -v snappyHexMesh' >/dev/null 2>&1")
                   .c_str()) == 0;
}

// Every file the writer made but the surfaces, relative to the case folder, sorted.
std::vector<std::string> Dictionaries(const std::string& caseDir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(caseDir))
        if (entry.is_regular_file() && entry.path().extension() != ".stl")
            files.push_back(fs::relative(entry.path(), caseDir).string());
    std::sort(files.begin(), files.end());
    return files;
}

// foamDictionary reads each file without an error.
void ExpectParsed(const std::string& caseDir, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        const FoamRun run = Foam(caseDir, "foamDictionary '" + file + "' >/dev/null");
        EXPECT_EQ(run.status, 0) << file << "\n" << run.output;
    }
}

// A case without regions holds these dictionaries, and foamDictionary reads each.
void ExpectSingleRegionCase(const std::string& caseDir) {
    const std::vector<std::string> files = Dictionaries(caseDir);
    EXPECT_EQ(files, (std::vector<std::string>{"0/U", "0/p", "constant/transportProperties",
                                               "constant/turbulenceProperties", "system/blockMeshDict",
                                               "system/controlDict", "system/fvSchemes", "system/fvSolution",
                                               "system/snappyHexMeshDict", "system/surfaceFeatureExtractDict",
                                               "system/surfaceFeaturesDict"}));
    ExpectParsed(caseDir, files);
}

// The total cell volume checkMesh reports; -1 when it says none.
double TotalVolume(const std::string& checkMeshOutput) {
    std::smatch match;
    static const std::regex total("Total volume = ([-+0-9.eE]+)");
    if (!std::regex_search(checkMeshOutput, match, total)) return -1;
    return std::stod(match[1]);
}

vtkSmartPointer<vtkPolyData> Sphere(double x) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetCenter(x, 0, 0);
    sphere->SetRadius(0.5);
    sphere->SetThetaResolution(24);
    sphere->SetPhiResolution(16);
    sphere->Update();
    return sphere->GetOutput();
}

const char* const kTimeKeys[][2] = {
    {"application", "simpleFoam"}, {"startFrom", "startTime"}, {"startTime", "0"},
    {"stopAt", "endTime"},         {"endTime", "1"},           {"deltaT", "1"},
    {"writeControl", "timeStep"},  {"writeInterval", "1"},     {"gridSize", "40 10 10"},
};

// Two closed spheres apart, so that the scene centre lies between them; the velocity field switched
// on with a wall condition on the first part. The refinement levels are typed with brackets, as the
// sample template offers them; the second part's name holds a blank.
void FillCase(CaseFixture& fixture, double bounds[6], double center[3]) {
    std::vector<Prop> general;
    for (const auto& key : kTimeKeys) general.push_back({std::string("General.") + key[0], key[1]});
    general.push_back(
        {"Header.bc.enable.U", "true", Prop::Bool, "U;volVectorField;[0 1 -1 0 0 0 0];uniform (0 0 0)"});
    AddProps(fixture.general, general);
    fixture.AddPart("water", Sphere(0),
                    {{"_isFluid", "true", Prop::Bool},
                     {"patchType", "wall"},
                     {"surfaceRefinementLevels", "(0 1)"},
                     {"refinementRegion", "water"},
                     {"volumeRefinementLevels", "(1e15 1)"},
                     {"bc.type.U", "fixedValue"},
                     {"bc.value.U", "uniform (0 0 0)"},
                     {"regionSolver", "fluid"}});
    fixture.AddPart(
        "outer wall", Sphere(3),
        {{"surfaceRefinementLevels", "0 1"}, {"bc.type.U", "zeroGradient"}, {"regionSolver", "solid"}});
    const double b[6] = {-0.5, 3.5, -0.5, 0.5, -0.5, 0.5};
    std::copy(b, b + 6, bounds);
    center[0] = 1.5;
    center[1] = center[2] = 0;
}

class OpenFOAMPeer : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        if (!HaveOpenFOAM()) GTEST_SKIP() << "openfoam is not installed";
    }
    // The case of FillCase as the writer makes it, in the case folder.
    void WriteCase(bool regions) {
        double bounds[6], center[3];
        FillCase(fixture, bounds, center);
        FakeReaderReporter reporter;
        ASSERT_TRUE(OpenFOAM::CheckPartNames(fixture.parts, reporter));
        ASSERT_TRUE(OpenFOAM::CheckRefinementLevels(fixture.parts, reporter));
        OpenFOAM writer(reporter, wxFileName::DirName(wxString::FromUTF8(caseDir.Path())), &fixture.parts,
                        regions);
        ASSERT_TRUE(writer.WriteCase(fixture.general, bounds, center));
        EXPECT_TRUE(reporter.Errors().empty());
    }

    TempDir caseDir;
    CaseFixture fixture;
};

TEST_F(OpenFOAMPeer, MeshesTheSingleRegionCaseAsWritten) {
    WriteCase(false);
    const std::string root = caseDir.Path();
    ExpectSingleRegionCase(root);

    for (const char* name : {"water", "outer_wall"}) {
        const FoamRun run = Foam(root, std::string("surfaceCheck constant/triSurface/") + name + ".stl");
        EXPECT_NE(run.output.find("Surface is closed."), std::string::npos) << name << "\n" << run.output;
    }
    FoamRun run = Foam(root, "blockMesh");
    ASSERT_EQ(run.status, 0) << run.Tail();
    run = Foam(root, "surfaceFeatureExtract");
    ASSERT_EQ(run.status, 0) << run.Tail();
    for (const char* name : {"water", "outer_wall"})
        EXPECT_TRUE(fs::exists(root + "/constant/triSurface/" + name + ".eMesh")) << name;
    run = Foam(root, "snappyHexMesh -overwrite");
    ASSERT_EQ(run.status, 0) << run.Tail();
    EXPECT_NE(run.output.find("Finished meshing without any errors"), std::string::npos) << run.Tail();
    run = Foam(root, "checkMesh");
    EXPECT_NE(run.output.find("Mesh OK."), std::string::npos) << run.Tail();
    // Both surfaces carry levels, so each encloses a cell zone of its name.
    const std::string zones = ReadFileBytes(root + "/constant/polyMesh/cellZones");
    for (const char* name : {"water", "outer_wall"}) EXPECT_NE(zones.find(name), std::string::npos) << name;
    run = Foam(root, "foamToVTK -fields '(U)'");
    EXPECT_EQ(run.status, 0) << run.Tail();
    EXPECT_NE(run.output.find("volVector"), std::string::npos) << run.Tail();  // the field was read
}

TEST_F(OpenFOAMPeer, MeshesEveryRegionOfTheRegionCaseAsWritten) {
    WriteCase(true);
    const std::string root = caseDir.Path();
    std::vector<std::string> expected{"constant/regionProperties", "system/blockMeshDict",
                                      "system/controlDict",        "system/fvSchemes",
                                      "system/fvSolution",         "system/surfaceFeatureExtractDict"};
    for (const char* name : {"water", "outer_wall"})
        for (const char* file :
             {"0/%s/U", "system/%s/blockMeshDict", "system/%s/fvSchemes", "system/%s/fvSolution",
              "system/%s/snappyHexMeshDict", "system/surfaceFeaturesDict-%s"})
            expected.push_back(wxString::Format(file, name).utf8_string());
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> files = Dictionaries(root);
    EXPECT_EQ(files, expected);
    ExpectParsed(root, files);

    FoamRun run = Foam(root, "foamListRegions");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("water\nouter_wall\n"), std::string::npos) << run.output;
    run = Foam(root, "surfaceFeatureExtract");
    ASSERT_EQ(run.status, 0) << run.Tail();
    // Each region is meshed in its part's own box; its surface, which carries levels, encloses a cell
    // zone of its name, so the whole box (1 x 1 x 1) stays meshed, not the sphere (0.52) alone; snapping
    // where the sphere touches the box's walls takes about 1 % of it.
    for (const char* name : {"water", "outer_wall"}) {
        SCOPED_TRACE(name);
        const std::string region = std::string(" -region ") + name;
        run = Foam(root, "blockMesh" + region);
        ASSERT_EQ(run.status, 0) << run.Tail();
        run = Foam(root, "snappyHexMesh -overwrite" + region);
        ASSERT_EQ(run.status, 0) << run.Tail();
        EXPECT_NE(run.output.find("Finished meshing without any errors"), std::string::npos) << run.Tail();
        run = Foam(root, "checkMesh" + region);
        EXPECT_NE(run.output.find("Mesh OK."), std::string::npos) << run.Tail();
        EXPECT_NEAR(TotalVolume(run.output), 1.0, 0.02) << run.Tail();
        EXPECT_NE(ReadFileBytes(root + "/constant/" + name + "/polyMesh/cellZones").find(name),
                  std::string::npos);
    }
}

// File > Export > Analysis Data as the user runs it, on a page of two parts opened from STEP files.
class OpenFOAMExportPeer : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        if (!frame) return;
        if (!HaveOpenFOAM()) GTEST_SKIP() << "openfoam is not installed";
    }
};

// The FreeCAD file of tests/import/data/peers/make-step.sh.
std::string ChannelFile(const char* name) {
    const std::string data = TestDataDir();
    return data.substr(0, data.rfind("/peer/")) + "/import/data/peers/step/" + name;
}

// FreeCAD's volumes of the channel's parts, by label.
std::map<std::string, double> FreeCadVolumes() {
    std::map<std::string, double> volumes;
    std::ifstream in(ChannelFile("channel.txt"));
    for (std::string line; std::getline(in, line);) {
        const size_t bar = line.find('|');
        if (bar != std::string::npos) volumes[line.substr(0, bar)] = std::stod(line.substr(bar + 1));
    }
    return volumes;
}

// The initial residuals simpleFoam printed for the variable, one an iteration.
std::vector<double> InitialResiduals(const std::string& log, const std::string& variable) {
    std::vector<double> residuals;
    const std::regex line("Solving for " + variable + ", Initial residual = ([-+0-9.eE]+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        residuals.push_back(std::stod((*it)[1]));
    return residuals;
}

// The faces of each patch of the mesh, from its boundary file.
std::map<std::string, int> PatchFaces(const std::string& caseDir) {
    std::map<std::string, int> faces;
    const std::string text = ReadFileBytes(caseDir + "/constant/polyMesh/boundary");
    static const std::regex patch("\\n\\s*(\\w+)\\s*\\{[^}]*?nFaces\\s+(\\d+);");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), patch); it != std::sregex_iterator(); ++it)
        faces[(*it)[1]] = std::stoi((*it)[2]);
    return faces;
}

// What the user guide shows: FreeCAD's channel opened as an assembly; Edit Part Properties on the
// inlet and on the outlet; File > Export > Analysis Data with the sample template, 50 x 10 x 10
// background cells and 20 iterations; then the commands of the guide in the case folder as written.
TEST_F(OpenFOAMExportPeer, FreeCadsChannelWithTheSampleTemplateMeshesAndSolvesAsWritten) {
    const std::map<std::string, double> freecad = FreeCadVolumes();
    ASSERT_EQ(freecad.size(), 3u);
    wxArrayString paths;
    paths.Add(wxString::FromUTF8(ChannelFile("channel.step")));
    Scene3D* scene = OpenAssemblyFiles(frame, paths, 5);
    ASSERT_TRUE(scene);
    std::vector<std::string> names;
    for (const auto& part : scene->objects) names.push_back(part->partName.utf8_string());
    ASSERT_EQ(names, (std::vector<std::string>{"Channel", "Inlet", "Outlet", "Inlet Block", "Post"}));

    const std::string sample = ProgramDir() + "/Resources/SampleOpenFOAM.export";
    OpenPathPrompt previousOpen =
        SetOpenPathPrompt([&](wxWindow*, const wxString&, const wxString&, const wxString&) {
            return wxString::FromUTF8(sample);
        });
    // Object > Edit Part Properties on one selected part, its dialog answered with the values and OK.
    auto edit = [&](const char* name, const std::vector<std::pair<const char*, const char*>>& values) {
        SCOPED_TRACE(name);
        for (size_t i = 0; i < names.size(); ++i)
            scene->SetPartSelected(static_cast<int>(i), names[i] == name ? 1 : 0, false);
        wxCommandEvent command(wxEVT_MENU, ID_EDIT_PART_PROPERTIES);
        wxTEST_DIALOG(frame->ProcessWindowEvent(command), AnswerPart([&](EditPartPropertiesDialog* dialog) {
                          EXPECT_EQ(dialog->part->partName.utf8_string(), name);
                          for (const auto& [property, text] : values) {
                              wxPGProperty* p = dialog->propertyGrid->GetPropertyByName(property);
                              EXPECT_TRUE(p) << property;
                              if (p) dialog->propertyGrid->SetPropertyValueString(p, text);
                          }
                          return int(wxID_OK);
                      }));
    };
    // Air at 1 cm/s: a laminar flow (Reynolds number 2000 over the channel's height).
    edit("Inlet",
         {{"patchType", "patch"}, {"bc.type.U", "fixedValue"}, {"bc.value.U", "uniform (0.01 0 0)"}});
    edit("Outlet", {{"patchType", "patch"},
                    {"bc.type.U", "zeroGradient"},
                    {"bc.type.p", "fixedValue"},
                    {"bc.value.p", "uniform 0"}});
    SetOpenPathPrompt(std::move(previousOpen));

    TempDir caseDir;
    FolderPathPrompt previousFolder = SetFolderPathPrompt(
        [&](wxWindow*, const wxString&, const wxString&) { return wxString::FromUTF8(caseDir.Path()); });
    MessageRecorder boxes;
    wxCommandEvent command(wxEVT_MENU, wxID_ANY);
    wxTEST_DIALOG(frame->OnExportAnalysisData(command), AnswerExport([](ExportAnalysisDataDialog* dialog) {
                      dialog->propertyGrid->SetPropertyValueString("General.gridSize", "50 10 10");
                      dialog->propertyGrid->SetPropertyValueString("General.endTime", "20");
                      return int(wxID_OK);
                  }));
    RunPending();
    SetFolderPathPrompt(std::move(previousFolder));
    ASSERT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;

    // The case as written, every dictionary read by OpenFOAM before any tool runs.
    const std::string root = caseDir.Path();
    ExpectSingleRegionCase(root);

    FoamRun run = Foam(root, "blockMesh && surfaceFeatureExtract && snappyHexMesh -overwrite && checkMesh");
    ASSERT_EQ(run.status, 0) << run.Tail();
    EXPECT_NE(run.output.find("Mesh OK."), std::string::npos) << run.Tail();
    // The obstacles are cut out: the fluid is the channel less both, as FreeCAD measures them.
    const double fluid = freecad.at("Channel") - freecad.at("Inlet Block") - freecad.at("Post");
    EXPECT_NEAR(TotalVolume(run.output), fluid, 0.01 * fluid) << run.Tail();
    // Each part bounds the fluid as a patch of its own, the background block's walls none of it.
    const std::map<std::string, int> faces = PatchFaces(root);
    for (const char* patch : {"Channel", "Inlet", "Outlet", "Inlet_Block", "Post"}) {
        ASSERT_EQ(faces.count(patch), 1u) << patch;
        EXPECT_GT(faces.at(patch), 0) << patch;
    }
    for (const char* wall : {"default", "left", "right", "top", "bottom", "front", "back"}) {
        EXPECT_EQ(faces.count(wall) ? faces.at(wall) : 0, 0) << wall;
    }

    run = Foam(root, "potentialFoam");
    ASSERT_EQ(run.status, 0) << run.Tail();
    EXPECT_NE(run.output.rfind("\nEnd\n"), std::string::npos) << run.Tail();

    run = Foam(root, "simpleFoam");
    ASSERT_EQ(run.status, 0) << run.Tail();
    EXPECT_NE(run.output.find("\nTime = 20\n"), std::string::npos) << run.Tail();
    EXPECT_EQ(run.output.find("\nTime = 21\n"), std::string::npos) << run.Tail();
    for (const char* variable : {"Ux", "Uy", "Uz", "p"}) {
        SCOPED_TRACE(variable);
        const std::vector<double> residuals = InitialResiduals(run.output, variable);
        ASSERT_EQ(residuals.size(), 20u) << run.Tail();
        EXPECT_LT(residuals.back(), 0.5 * residuals.front()) << run.Tail();
    }
}

}  // namespace
