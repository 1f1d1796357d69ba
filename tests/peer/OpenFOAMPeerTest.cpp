// Opt-in check (ctest -L peer): Debian's openfoam (v1912) reads the case folders our writer makes.
// foamDictionary parses every file of both modes; on the single-region case blockMesh and checkMesh
// build the background mesh, foamToVTK reads the velocity field on it, surfaceCheck finds the surfaces
// closed and snappyHexMesh meshes around them with feature files made by surfaceFeatureExtract; on the
// region case foamListRegions lists the regions. (The feature dictionaries and region solvers we write
// belong to another OpenFOAM line and are only parsed here.)
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vtkSphereSource.h>

#include "../export/OpenFOAMTestSupport.h"
#include "export/OpenFOAM.h"
#include "support/TestSupport.h"

using namespace zeblin::test;
using namespace zeblin::test::openfoam;

namespace {

const char* const kBashrc = "/usr/share/openfoam/etc/bashrc";

struct FoamRun {
    int status = -1;
    std::string output;
};

// Runs the commands in the case folder with OpenFOAM's environment; the exit status and the output.
FoamRun Foam(const TempDir& caseDir, const std::string& commands) {
    const std::string script =
        caseDir.Write("run.sh", std::string("source ") + kBashrc + " >/dev/null 2>&1\ncd '" + caseDir.Path() +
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
// on with a wall condition on the first part.
void FillCase(CaseFixture& fixture, double bounds[6], double center[3]) {
    std::vector<Prop> general;
    for (const auto& key : kTimeKeys) general.push_back({std::string("General.") + key[0], key[1]});
    general.push_back(
        {"Header.bc.enable.U", "true", Prop::Bool, "U;volVectorField;[0 1 -1 0 0 0 0];uniform (0 0 0)"});
    AddProps(fixture.general, general);
    fixture.AddPart("water", Sphere(0),
                    {{"_isFluid", "true", Prop::Bool},
                     {"patchType", "wall"},
                     {"bc.type.U", "fixedValue"},
                     {"bc.value.U", "uniform (0 0 0)"},
                     {"regionSolver", "fluid"}});
    fixture.AddPart("wall", Sphere(3), {{"surfaceRefinementLevels", "0 1"}, {"bc.type.U", "zeroGradient"}});
    const double b[6] = {-0.5, 3.5, -0.5, 0.5, -0.5, 0.5};
    std::copy(b, b + 6, bounds);
    center[0] = 1.5;
    center[1] = center[2] = 0;
}

const char* const kSchemes =
    "FoamFile { version 2.0; format ascii; class dictionary; object fvSchemes; }\n"
    "ddtSchemes { default steadyState; }\ngradSchemes { default Gauss linear; }\n"
    "divSchemes { default none; }\nlaplacianSchemes { default Gauss linear corrected; }\n"
    "interpolationSchemes { default linear; }\nsnGradSchemes { default corrected; }\n";
const char* const kSolution =
    "FoamFile { version 2.0; format ascii; class dictionary; object fvSolution; }\n";

std::string FeatureExtractDict(const std::vector<std::string>& names) {
    std::string text =
        "FoamFile { version 2.0; format ascii; class dictionary; object surfaceFeatureExtractDict; }\n";
    for (const std::string& name : names)
        text += name +
                ".stl { extractionMethod extractFromSurface; includedAngle 150; "
                "extractFromSurfaceCoeffs { includedAngle 150; } writeObj no; }\n";
    return text;
}

class OpenFOAMPeer : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        if (!HaveOpenFOAM()) GTEST_SKIP() << "openfoam is not installed";
    }
    // foamDictionary reads each file of the case without an error.
    void ExpectParsed(const TempDir& caseDir, const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            const FoamRun run = Foam(caseDir, "foamDictionary '" + file + "' >/dev/null");
            EXPECT_EQ(run.status, 0) << file << "\n" << run.output;
        }
    }
};

TEST_F(OpenFOAMPeer, MeshesTheSingleRegionCase) {
    TempDir caseDir;
    CaseFixture fixture;
    double bounds[6], center[3];
    FillCase(fixture, bounds, center);
    OpenFOAM writer(wxFileName::DirName(wxString::FromUTF8(caseDir.Path())), &fixture.parts, false);
    ASSERT_TRUE(writer.WriteCase(fixture.frame, fixture.general, bounds, center));
    ExpectParsed(caseDir, {"system/controlDict", "system/blockMeshDict", "system/snappyHexMeshDict",
                           "system/surfaceFeaturesDict", "0/U"});

    caseDir.Write("system/fvSchemes", kSchemes);
    caseDir.Write("system/fvSolution", kSolution);
    FoamRun run = Foam(caseDir, "blockMesh");
    ASSERT_EQ(run.status, 0) << run.output;
    run = Foam(caseDir, "checkMesh");
    EXPECT_NE(run.output.find("Mesh OK."), std::string::npos) << run.output;
    run = Foam(caseDir, "foamToVTK -fields '(U)'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("volVector"), std::string::npos) << run.output;  // the field was read

    for (const char* name : {"water", "wall"}) {
        run = Foam(caseDir, std::string("surfaceCheck constant/triSurface/") + name + ".stl");
        EXPECT_NE(run.output.find("Surface is closed."), std::string::npos) << name << "\n" << run.output;
    }
    caseDir.Write("system/surfaceFeatureExtractDict", FeatureExtractDict({"water", "wall"}));
    run = Foam(caseDir, "surfaceFeatureExtract && ls constant/triSurface");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("water.eMesh"), std::string::npos) << run.output;
    run = Foam(caseDir, "snappyHexMesh -overwrite");
    EXPECT_EQ(run.status, 0) << run.output.substr(run.output.size() > 6000 ? run.output.size() - 6000 : 0);
    EXPECT_NE(run.output.find("Finished meshing without any errors"), std::string::npos);
}

TEST_F(OpenFOAMPeer, ReadsTheRegionCase) {
    TempDir caseDir;
    CaseFixture fixture;
    double bounds[6], center[3];
    FillCase(fixture, bounds, center);
    OpenFOAM writer(wxFileName::DirName(wxString::FromUTF8(caseDir.Path())), &fixture.parts, true);
    ASSERT_TRUE(writer.WriteCase(fixture.frame, fixture.general, bounds, center));
    std::vector<std::string> files{"system/controlDict", "system/blockMeshDict", "constant/regionProperties"};
    for (const char* name : {"water", "wall"})
        for (const char* file : {"system/%s/blockMeshDict", "system/%s/snappyHexMeshDict",
                                 "system/surfaceFeaturesDict-%s", "0/%s/U"})
            files.push_back(wxString::Format(file, name).utf8_string());
    ExpectParsed(caseDir, files);
    const FoamRun run = Foam(caseDir, "foamListRegions");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("water\nwall\n"), std::string::npos) << run.output;
}

}  // namespace
