/*
 * Runs the OpenFOAM case writer on temporary folders and compares what it leaves there with
 * expected dictionary text. A test fills a CaseFixture with parts and general properties and gives
 * the writer a folder, the parts and a flag for region mode. It then either lets WriteCase do the
 * whole case or calls a single step, in which case the folders that step writes into have to be
 * made first. Errors, log lines and progress land in a FakeReaderReporter, so the failure tests
 * can check the message together with the untouched folder. Some tests switch to a German numeric
 * locale, in which a number formatted the ordinary way would carry a decimal comma.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dir.h>

#include "OpenFOAMTestSupport.h"
#include "PropertyTestSupport.h"
#include "export/OpenFOAM.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using namespace zeblin::test;
using namespace zeblin::test::exporting;
using namespace zeblin::test::openfoam;

namespace {

// The first %s takes the class and the second the object, which is the file's own name for the
// dictionaries and the field name for the field files. The expected texts put this block first, so
// a change to its spacing fails nearly every comparison in the tests below.
const char* const kHeader =
    "FoamFile {\n"
    "    version     2.0;\n"
    "    format      ascii;\n"
    "    class       %s;\n"
    "    object      %s;\n"
    "}\n";

// The result is UTF-8 in a std::string because it is joined to literals and compared with the raw
// bytes of a file.
std::string Header(const std::string& className, const std::string& object) {
    return wxString::Format(kHeader, className, object).utf8_string();
}

// True for a folder as well as for a file. A false result means that stat failed for whatever
// reason, which the tests read as "not there".
bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The names in the folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
    // wxDir gives the names in no fixed order, so they are sorted to be comparable with a literal
    // list. The order is by bytes, which puts capitals first: "U" comes before "p". The default
    // flags of GetFirst take in files, folders and hidden names, so a stray temporary file would
    // show up in a comparison too.
    std::vector<std::string> names;
    wxDir dir(wxString::FromUTF8(folder));
    wxString name;
    for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
        names.push_back(name.utf8_string());
    std::sort(names.begin(), names.end());
    return names;
}

// DirName treats the last component as a folder. With the plain constructor that component would
// become the file name, and files would be placed beside the folder instead of in it.
wxFileName Folder(const std::string& path) {
    return wxFileName::DirName(wxString::FromUTF8(path));
}

// The order is lowest and highest x, then y, then z, so the box measures 1 by 2 by 3. The three
// different lengths make a swapped axis visible in the expected vertices. kCenter is the middle of
// this box.
const double kBounds[6] = {0, 1, 0, 2, 0, 3};
const double kCenter[3] = {0.5, 1, 1.5};

// These are the six patches of the background box, named as in the boundary list of blockMeshDict.
// The field files carry them between the default patch and the parts, in both modes, and in this
// order.
const char* const kZeroGradientWalls =
    "    left {\n        type zeroGradient;\n    }\n"
    "    right {\n        type zeroGradient;\n    }\n"
    "    top {\n        type zeroGradient;\n    }\n"
    "    bottom {\n        type zeroGradient;\n    }\n"
    "    front {\n        type zeroGradient;\n    }\n"
    "    back {\n        type zeroGradient;\n    }\n";

// googletest builds a new object of this class for each test, so the folder and the reporter start
// empty each time. Inside one test they are shared, which is why loops that need a clean start
// make a TempDir or a FakeReaderReporter of their own.
class OpenFOAMTest : public ::testing::Test {
  protected:
    void SetUp() override { ZEBLIN_REQUIRE_DISPLAY(); }
    std::string Path(const std::string& name) const { return dir.File(name); }
    std::string Read(const std::string& name) const { return ReadFileBytes(dir.File(name)); }

    // Two writers in one test may use this folder one after the other. The later one then finds
    // the files of the earlier one, and some tests rely on that.
    TempDir dir;
    FakeReaderReporter reporter;  // the writers' errors, log lines and progress
};

// Runs a whole case in each mode on a folder that already holds two files. The two are treated
// differently: fvSchemes is a setting the user may have tuned and is kept, while controlDict is
// made from the properties and is replaced.
TEST_F(OpenFOAMTest, CaseLayoutOfBothModesKeepsOtherFiles) {
    for (bool regions : {false, true}) {
        SCOPED_TRACE(regions ? "regions" : "single");
        TempDir caseDir;
        const std::string root = caseDir.Path();
        ASSERT_EQ(::mkdir((root + "/system").c_str(), 0777), 0);
        caseDir.Write("system/fvSchemes", "kept");
        caseDir.Write("system/controlDict", "old");
        CaseFixture fixture;
        fixture.AddPart("water", TwoTriangles(), {{"_isFluid", "true", Prop::Bool}});
        fixture.AddPart("wall", TwoTriangles(), {});
        FakeReaderReporter progress;
        // The last argument chooses the mode: false puts all parts into one mesh, true gives each
        // part a region with folders and dictionaries of its own.
        OpenFOAM writer(progress, Folder(root), &fixture.parts, regions);

        // The region folders are there before any file is written.
        wxFileName system, zero;
        // The first argument asks for a subfolder per part, which takes effect only in region
        // mode. The folder made comes back in the last argument, with a closing slash, and the
        // single steps take it from there.
        ASSERT_TRUE(writer.MakeCaseFolder(true, {"system"}, system));
        ASSERT_TRUE(writer.MakeCaseFolder(true, {"0"}, zero));
        EXPECT_EQ(system.GetFullPath().utf8_string(), root + "/system/");
        const std::vector<std::string> regionFolders =
            regions ? std::vector<std::string>{"wall", "water"} : std::vector<std::string>{};
        EXPECT_EQ(Entries(root + "/0"), regionFolders);

        LogRecorder log;
        ASSERT_TRUE(writer.WriteCase(fixture.general, kBounds, kCenter));
        // The user's own schemes stay; the files the meshing tools and the solvers need are there.
        EXPECT_EQ(ReadFileBytes(root + "/system/fvSchemes"), "kept");
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with". A plain find would accept the header anywhere in the text.
        EXPECT_EQ(ReadFileBytes(root + "/system/fvSolution").rfind(Header("dictionary", "fvSolution"), 0),
                  0u);
        // The file held "old" before the run, so finding the header at its start shows that it was
        // replaced and not added to.
        EXPECT_EQ(ReadFileBytes(root + "/system/controlDict").rfind("FoamFile {\n", 0), 0u);
        EXPECT_EQ(Entries(root + "/constant/triSurface"),
                  (std::vector<std::string>{"wall.stl", "water.stl"}));
        if (regions) {
            // The transport and turbulence properties of the single mode are not written here;
            // regionProperties takes their place and tells which regions there are.
            EXPECT_EQ(Entries(root + "/constant"),
                      (std::vector<std::string>{"regionProperties", "triSurface"}));
            // The top level keeps a blockMeshDict and the solver files next to one folder per
            // region. snappyHexMeshDict exists only inside the region folders, and each region has
            // a surfaceFeaturesDict with its name as suffix.
            EXPECT_EQ(Entries(root + "/system"),
                      (std::vector<std::string>{"blockMeshDict", "controlDict", "fvSchemes", "fvSolution",
                                                "surfaceFeatureExtractDict", "surfaceFeaturesDict-wall",
                                                "surfaceFeaturesDict-water", "wall", "water"}));
            for (const char* region : {"water", "wall"})
                EXPECT_EQ(Entries(root + "/system/" + region),
                          (std::vector<std::string>{"blockMeshDict", "fvSchemes", "fvSolution",
                                                    "snappyHexMeshDict"}));
        } else {
            EXPECT_EQ(
                Entries(root + "/constant"),
                (std::vector<std::string>{"transportProperties", "triSurface", "turbulenceProperties"}));
            EXPECT_EQ(Entries(root + "/system"),
                      (std::vector<std::string>{"blockMeshDict", "controlDict", "fvSchemes", "fvSolution",
                                                "snappyHexMeshDict", "surfaceFeatureExtractDict",
                                                "surfaceFeaturesDict"}));
        }
        // No field is switched on: without regions the solvers' U and p are there all the same.
        EXPECT_EQ(Entries(root + "/0"), (regions ? regionFolders : std::vector<std::string>{"U", "p"}));
        // The steps counted are the parts and four more, and the progress closed with the case.
        EXPECT_EQ(writer.stepCount, 6);
        // Two parts and four make 6. A part that took no step, or took two, would leave step and
        // stepCount apart at the end.
        EXPECT_EQ(writer.step, 6);
        EXPECT_EQ(writer.progressText, "Step 6 of 6.");
        EXPECT_EQ(progress.ProgressTitles(), std::vector<wxString>{"Export Analysis Data"});
        EXPECT_EQ(progress.ProgressStartMessages(), std::vector<wxString>{"Step 0 of 6."});
        EXPECT_EQ(progress.ProgressMaximums(), std::vector<int>{6});
        ASSERT_FALSE(progress.Updates().empty());
        // The field is called percent but holds the step number, because the progress was opened
        // with a maximum of 6 and not 100.
        EXPECT_EQ(progress.Updates().back().percent, 6);
        EXPECT_EQ(progress.Updates().back().message, "Step 6 of 6.");
        EXPECT_EQ(progress.Ends(), 1);
    }
}

// An empty part list is a valid case. The background mesh and the feature dictionaries are still
// written, but without a surface there is nothing to snap to, so no snappyHexMeshDict appears.
TEST_F(OpenFOAMTest, CaseWithoutPartsHasTheSceneBoxAndNoSurfaces) {
    CaseFixture fixture;
    OpenFOAM writer(reporter, Folder(dir.Path()), &fixture.parts, false);
    ASSERT_TRUE(writer.WriteCase(fixture.general, kBounds, kCenter));
    // No parts and four fixed steps make 4, so the fixed steps are counted even when they find no
    // part to work on.
    EXPECT_EQ(writer.step, 4);
    EXPECT_EQ(writer.stepCount, 4);
    EXPECT_TRUE(Entries(Path("constant/triSurface")).empty());
    EXPECT_FALSE(Exists(Path("system/snappyHexMeshDict")));
    // The last of the eight vertices is the corner of lowest x, highest y and lowest z. With
    // kBounds that is 0 2 0, so the box given to WriteCase is the one used when there is no part
    // to take one from.
    EXPECT_NE(Read("system/blockMeshDict").find("    (0 2 0)\n);"), std::string::npos);
    // The list is written with its brackets although it is empty, so that the dictionary still has
    // the entry. The extract dictionary has one block per surface and so shrinks to its header.
    EXPECT_EQ(Read("system/surfaceFeaturesDict"), Header("dictionary", "surfaceFeaturesDict") +
                                                      "\nincludedAngle 150;\nsurfaces (\n         );\n");
    EXPECT_EQ(Read("system/surfaceFeatureExtractDict"), Header("dictionary", "surfaceFeatureExtractDict"));
}

// Checks both halves of the rule for solver settings: a file that is missing is written with the
// entries the solvers need, and one that is there is left as it is. Each mode plants one user file
// and expects the others around it.
TEST_F(OpenFOAMTest, SolverSettingsGoWhereTheToolsLookAndKeepTheUsers) {
    CaseFixture fixture;
    fixture.AddPart("water", TwoTriangles(), {});
    fixture.AddPart("wall", TwoTriangles(), {});
    // By file name, what potentialFoam and simpleFoam stop without (the peer test runs them on it).
    const std::map<std::string, std::vector<const char*>> needed = {
        {"fvSchemes",
         {"    div(phi,U) bounded Gauss upwind;\n", "    div((nuEff*dev2(T(grad(U))))) Gauss linear;\n"}},
        {"fvSolution",
         {"    p {\n        solver GAMG;\n", "    Phi {\n        solver GAMG;\n",
          "    U {\n        solver smoothSolver;\n", "    pRefCell 0;\n    pRefValue 0;\n",
          "potentialFlow {\n    nNonOrthogonalCorrectors 3;\n    PhiRefCell 0;\n"}},
        {"transportProperties", {"\ntransportModel Newtonian;\nnu [0 2 -1 0 0 0 0] 1e-05;\n"}},
        {"turbulenceProperties", {"\nsimulationType laminar;\n"}},
    };
    // The decision to keep is made for each file and each folder. In region mode the user has only
    // the fvSolution of wall, so fvSchemes of wall and both files of water are still written.
    const struct {
        bool regions;
        const char* users;  // a file the user has, which stays
        std::vector<std::string> written;
        std::vector<std::string> constant;  // what the constant folder holds afterwards
    } cases[] = {
        {false,
         "constant/transportProperties",
         {"system/fvSchemes", "system/fvSolution", "constant/turbulenceProperties"},
         {"transportProperties", "turbulenceProperties"}},
        // A region's solver reads the properties of its region from a folder of its own.
        {true,
         "system/wall/fvSolution",
         {"system/fvSchemes", "system/fvSolution", "system/water/fvSchemes", "system/water/fvSolution",
          "system/wall/fvSchemes"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.regions ? "regions" : "single");
        TempDir caseDir;
        OpenFOAM writer(reporter, Folder(caseDir.Path()), &fixture.parts, c.regions);
        wxFileName system, constant;
        // In region mode this makes system/wall, where the user's file is put before the writer
        // runs. The constant folder is asked for without region folders, so it starts empty.
        ASSERT_TRUE(writer.MakeCaseFolder(true, {"system"}, system));
        ASSERT_TRUE(writer.MakeCaseFolder(false, {"constant"}, constant));
        caseDir.Write(c.users, "the user's");
        ASSERT_TRUE(writer.WriteSolverSettings(constant, system));
        EXPECT_EQ(writer.step, 0) << "no step of its own";
        EXPECT_EQ(ReadFileBytes(caseDir.File(c.users)), "the user's");
        for (const std::string& file : c.written) {
            SCOPED_TRACE(file);
            // The part after the last slash serves twice: "system/water/fvSchemes" gives
            // "fvSchemes", which is the object in the header and also the key into needed. A new
            // file in a written list needs an entry in that map, since at() throws for an unknown
            // key.
            const std::string name = file.substr(file.rfind('/') + 1),
                              text = ReadFileBytes(caseDir.File(file));
            EXPECT_EQ(text.rfind(Header("dictionary", name), 0), 0u) << text;
            for (const char* line : needed.at(name)) EXPECT_NE(text.find(line), std::string::npos) << line;
        }
        // In single mode the user's transportProperties and the written turbulenceProperties are
        // both there. In region mode the list is empty, which shows that neither file is put where
        // the region solvers would not look.
        EXPECT_EQ(Entries(caseDir.File("constant")), c.constant);
    }
}

// A property whose name starts with "General." becomes a line of controlDict, in the order of the
// grid, and the region solvers follow at the end. The test mixes in names and values that have to
// be passed over.
TEST_F(OpenFOAMTest, ControlDictTakesTheGeneralKeysAndRegionSolvers) {
    CaseFixture fixture;
    fixture.general->Append(new wxPropertyCategory("General", "GeneralCategory"));
    // Passed over are the key that starts with an underscore, the empty value, the name that ends
    // right after the dot, and names under another prefix, where "general" in lower case counts as
    // another. Note that gridSize is written here although blockMeshDict uses it as well.
    AddProps(fixture.general, {{"General.application", "simpleFoam"},
                               {"General._note", "not written"},
                               {"General.flag", "false", Prop::Bool},
                               {"General.on", "true", Prop::Bool},
                               {"General.empty", ""},
                               {"General.deltaT", "0.001", Prop::Real},
                               {"General.", "no key"},
                               {"General.hidden", "h"},
                               {"Header.bc.enable.U", "true", Prop::Bool},
                               {"general.lower", "other category"},
                               {"General.gridSize", "10 10 10"}});
    // Hiding changes only what the grid shows. The value is still part of the settings, so "hidden
    // h" is expected in the file.
    fixture.general->HideProperty("General.hidden", true);
    fixture.AddPart("water", TwoTriangles(), {{"regionSolver", "fluid"}});
    fixture.AddPart("wall", TwoTriangles(), {});
    const std::string keys =
        "\napplication simpleFoam;\nflag false;\non true;\ndeltaT 0.001;\nhidden h;\ngridSize 10 10 10;\n";
    // The writer has to produce 0.001 whatever the user's locale is, since OpenFOAM reads only a
    // decimal point.
    ScopedNumericLocale german("de_DE.utf8");
    ASSERT_TRUE(german.Ok());
    // Makes sure that the locale really took effect: the grid itself now shows a comma. Without
    // this check the test could pass on a machine where the locale changed nothing.
    ASSERT_EQ(fixture.general->GetPropertyByName("General.deltaT")->GetValueAsString(), "0,001");
    // solverParts is how many parts, taken from the end of the list, the writer gets. Only water
    // has a regionSolver, so with 2 parts it is listed and with 1 the list holds wall alone and
    // the block stays empty. Wall is never listed, having no solver, and single mode has no block
    // at all.
    const struct {
        bool regions;
        size_t solverParts;
        std::string tail;
    } cases[] = {
        {false, 2, ""},
        {true, 2, "regionSolvers {\n    water fluid;\n}\n"},
        {true, 1, "regionSolvers {\n}\n"},  // written also without a solver
    };
    for (const auto& c : cases) {
        // The start is 2 minus solverParts: 2 gives index 0 and both parts, 1 gives index 1 and
        // only wall.
        OpenFOAM::PartList parts(fixture.parts.begin() + (2 - c.solverParts), fixture.parts.end());
        OpenFOAM writer(reporter, Folder(dir.Path()), &parts, c.regions);
        // All cases write to the same folder, so each run also has to replace the controlDict of
        // the run before, leaving nothing of a longer text behind.
        ASSERT_TRUE(writer.WriteControlDict(fixture.general, Folder(dir.Path())));
        EXPECT_EQ(Read("controlDict"), Header("dictionary", "controlDict") + keys + c.tail);
    }
}

// Builds the whole expected dictionary from three pieces, of which only the default patch depends
// on the mode and only the cell counts depend on the properties.
TEST_F(OpenFOAMTest, BlockMeshDictSpansTheBoxWithTheGridSize) {
    const std::string defaultPatch = "\ndefaultPatch {\n    name default;\n    type patch;\n}\n";
    // Corners 0 to 3 lie at the lowest y and 4 to 7 repeat them at the highest. Within each four
    // the order is (low x, high z), (high x, high z), (high x, low z), (low x, low z). Going along
    // x and then towards lower z makes a turn whose normal points to higher y, so the block is
    // right-handed, as blockMesh requires. The %s takes the cell counts.
    const std::string box =
        "\nvertices (\n"
        "    (0 0 3)\n    (1 0 3)\n    (1 0 0)\n    (0 0 0)\n"
        "    (0 2 3)\n    (1 2 3)\n    (1 2 0)\n    (0 2 0)\n"
        ");\n\nblocks (\n    hex (0 1 2 3 4 5 6 7) (%s) simpleGrading (1 1 1)\n);\n";
    // Each face lists the four corners that share one coordinate: left is 0, 4, 7 and 3, all at x
    // = 0, and top is 4, 5, 6 and 7, all at y = 2. Up is therefore y, and front is the side of
    // highest z. The corners run so that the face normal points out of the box, so a changed
    // vertex order needs changed faces as well.
    const std::string boundary =
        "\nboundary (\n"
        "    left {\n        type wall;\n        faces (\n            (0 4 7 3)\n        );\n    }\n"
        "    right {\n        type wall;\n        faces (\n            (1 2 6 5)\n        );\n    }\n"
        "    front {\n        type wall;\n        faces (\n            (0 1 5 4)\n        );\n    }\n"
        "    back {\n        type wall;\n        faces (\n            (3 7 6 2)\n        );\n    }\n"
        "    bottom {\n        type wall;\n        faces (\n            (0 3 2 1)\n        );\n    }\n"
        "    top {\n        type wall;\n        faces (\n            (4 5 6 7)\n        );\n    }\n"
        ");\n\nmergePatchPairs ();\n";
    // The default patch is expected only in single mode. The field files follow this choice: they
    // name the patch "default" there and "defaultFaces" in region mode.
    auto expected = [&](bool regions, const char* gridSize) {
        return Header("dictionary", "blockMeshDict") + (regions ? "" : defaultPatch) +
               wxString::Format(wxString::FromUTF8(box), gridSize).utf8_string() + boundary;
    };
    // The default of 20 20 20 stands in only for a missing property. A gridSize that exists but is
    // empty is written as it is, which leaves empty brackets.
    const struct {
        bool regions;
        std::vector<Prop> general;
        const char* gridSize;
    } cases[] = {
        {false, {}, "20 20 20"},
        {true, {}, "20 20 20"},
        {false, {{"General.gridSize", "8 16 24"}}, "8 16 24"},
        {false, {{"General.gridSize", ""}}, ""},
    };
    for (const auto& c : cases) {
        CaseFixture fixture;
        AddProps(fixture.general, c.general);
        auto part = fixture.AddPart("water", TwoTriangles(), {});
        // The part gets the same box as the scene, so one expected text serves for the common file
        // and for the region's file.
        std::copy(kBounds, kBounds + 6, part->bounds);
        TempDir caseDir;
        OpenFOAM writer(reporter, Folder(caseDir.Path()), &fixture.parts, c.regions);
        wxFileName system, constant;
        ASSERT_TRUE(writer.MakeCaseFolder(true, {"system"}, system));
        ASSERT_TRUE(writer.MakeCaseFolder(false, {"constant"}, constant));
        ScopedNumericLocale german("de_DE.utf8");
        ASSERT_TRUE(writer.WriteBlockMeshFiles(fixture.general, constant, system, kBounds));
        // The file at the top of system is written in both modes from the box passed in. Region
        // mode adds a file per region and does not replace this one.
        EXPECT_EQ(ReadFileBytes(caseDir.File("system/blockMeshDict")), expected(c.regions, c.gridSize));
        // In region mode each region has the box of its own part.
        EXPECT_EQ(Exists(caseDir.File("system/water/blockMeshDict")), c.regions);
        if (c.regions) {
            EXPECT_EQ(ReadFileBytes(caseDir.File("system/water/blockMeshDict")), expected(true, c.gridSize));
        }
    }
}

// Within a kind the regions keep the order of the parts, and a kind without regions gets no line.
// With flags true, false, false the result is "fluid (water)" and "solid (wall base)"; with all
// three true the solid line is absent.
TEST_F(OpenFOAMTest, RegionPropertiesListsFluidAndSolidRegionsAsOpenFOAMReadsThem) {
    const struct {
        std::vector<bool> fluid;
        std::string list;
    } cases[] = {
        {{true, false, false}, "    fluid (water)\n    solid (wall base)\n"},
        {{true, true, true}, "    fluid (water wall base)\n"},
        {{false, false, false}, "    solid (water wall base)\n"},
    };
    for (const auto& c : cases) {
        CaseFixture fixture;
        const char* names[] = {"water", "wall", "base"};
        for (size_t i = 0; i < 3; ++i)
            fixture.AddPart(names[i], TwoTriangles(),
                            {{"_isFluid", c.fluid[i] ? "true" : "false", Prop::Bool}});
        TempDir caseDir;
        OpenFOAM writer(reporter, Folder(caseDir.Path()), &fixture.parts, true);
        wxFileName system, constant;
        ASSERT_TRUE(writer.MakeCaseFolder(true, {"system"}, system));
        ASSERT_TRUE(writer.MakeCaseFolder(false, {"constant"}, constant));
        // There is no separate step for regionProperties: in region mode it is written along with
        // the block meshes, and that is why this call needs the constant folder.
        ASSERT_TRUE(writer.WriteBlockMeshFiles(fixture.general, constant, system, kBounds));
        EXPECT_EQ(ReadFileBytes(caseDir.File("constant/regionProperties")),
                  Header("dictionary", "regionProperties") + "\nregions (\n" + c.list + ");\n");
    }
}

// Compares the complete single-mode dictionary for four parts that differ in the properties they
// have. Water shows each optional entry and wall none, while air and rock each miss one thing that
// a refinement region needs.
TEST_F(OpenFOAMTest, SnappyHexMeshDictOfEveryPropertyAndNone) {
    CaseFixture fixture;
    fixture.AddPart("water", TwoTriangles(),
                    {{"patchType", "wall"},
                     {"surfaceRefinementLevels", "(1 2)"},
                     {"_isFluid", "true", Prop::Bool},
                     {"refinementRegion", "box"},
                     {"volumeRefinementLevels", "(1e15 2)"}});
    fixture.AddPart("wall", TwoTriangles(), {}, false);
    // A fluid region without levels and a solid one with them give no refinement region.
    fixture.AddPart("air", TwoTriangles(), {{"_isFluid", "true", Prop::Bool}, {"refinementRegion", "r"}});
    fixture.AddPart("rock", TwoTriangles(), {{"refinementRegion", "r"}, {"volumeRefinementLevels", "(1 1)"}});
    OpenFOAM writer(reporter, Folder(dir.Path()), &fixture.parts, false);
    // This step takes no centre as an argument. WriteCase, which receives one, is not called here,
    // so the field is set by hand; it comes out as locationInMesh (0.5 1 1.5).
    std::copy(kCenter, kCenter + 3, writer.sceneCenter);
    wxFileName system, constant;
    ASSERT_TRUE(writer.MakeCaseFolder(false, {"system"}, system));
    ASSERT_TRUE(writer.MakeCaseFolder(false, {"constant"}, constant));
    // The centre has the fractions 0.5 and 1.5, so a number formatted by the locale would show as
    // "0,5" in locationInMesh and fail the comparison.
    ScopedNumericLocale german("de_DE.utf8");
    // The step writes the surfaces as well as the dictionary. Both are checked, because the
    // dictionary refers to the STL files by name.
    ASSERT_TRUE(writer.WriteSnappyHexMeshFiles(constant, system));
    EXPECT_EQ(Entries(Path("constant/triSurface")),
              (std::vector<std::string>{"air.stl", "rock.stl", "wall.stl", "water.stl"}));
    // Optional entries vanish completely when their property is missing: only water has patchInfo,
    // the zone lines and a refinement region. The surface level is the exception and falls back to
    // (0 0). The volume levels stand in double brackets, since snappyHexMesh expects a list of
    // pairs and one pair is a list of length one.
    const std::string expected = Header("dictionary", "snappyHexMeshDict") +
                                 "\n"
                                 "castellatedMesh true;\n"
                                 "snap            true;\n"
                                 "addLayers       false;\n"
                                 "\n"
                                 "geometry {\n"
                                 "    \"water\" {\n"
                                 "        file \"water.stl\";\n"
                                 "        type triSurfaceMesh;\n"
                                 "        patchInfo { type wall; }\n"
                                 "    }\n"
                                 "    \"wall\" {\n"
                                 "        file \"wall.stl\";\n"
                                 "        type triSurfaceMesh;\n"
                                 "    }\n"
                                 "    \"air\" {\n"
                                 "        file \"air.stl\";\n"
                                 "        type triSurfaceMesh;\n"
                                 "    }\n"
                                 "    \"rock\" {\n"
                                 "        file \"rock.stl\";\n"
                                 "        type triSurfaceMesh;\n"
                                 "    }\n"
                                 "}\n"
                                 "\n"
                                 "castellatedMeshControls {\n"
                                 "    allowFreeStandingZoneFaces true;\n"
                                 "    locationInMesh (0.5 1 1.5);\n"
                                 "    maxLocalCells 1000000;\n"
                                 "    maxGlobalCells 2000000;\n"
                                 "    minRefinementCells 10;\n"
                                 "    nCellsBetweenLevels 3;\n"
                                 "    resolveFeatureAngle 30;\n"
                                 "\n"
                                 "    features (\n"
                                 "        { file \"water.eMesh\"; level 2; }\n"
                                 "        { file \"wall.eMesh\"; level 2; }\n"
                                 "        { file \"air.eMesh\"; level 2; }\n"
                                 "        { file \"rock.eMesh\"; level 2; }\n"
                                 "    );\n"
                                 "\n"
                                 "    refinementSurfaces {\n"
                                 "        water {\n"
                                 "            level (1 2);\n"
                                 "            faceZone water;\n"
                                 "            cellZone water;\n"
                                 "            cellZoneInside inside;\n"
                                 "        }\n"
                                 "        wall {\n"
                                 "            level (0 0);\n"
                                 "        }\n"
                                 "        air {\n"
                                 "            level (0 0);\n"
                                 "        }\n"
                                 "        rock {\n"
                                 "            level (0 0);\n"
                                 "        }\n"
                                 "    }\n"
                                 "\n"
                                 "    refinementRegions {\n"
                                 "        water {\n"
                                 "            name box;\n"
                                 "            mode inside;\n"
                                 "            levels ((1e15 2));\n"
                                 "        }\n"
                                 "    }\n"
                                 "}\n"
                                 "\n"
                                 "// Settings for snapping\n"
                                 "\n"
                                 "snapControls {\n"
                                 "    nRelaxIter 5;\n"
                                 "    nSmoothPatch 3;\n"
                                 "    nSolveIter 30;\n"
                                 "    tolerance 2.0;\n"
                                 "}\n"
                                 "\n"
                                 "// Layers controls\n"
                                 "\n"
                                 "addLayersControls {}\n"
                                 "\n"
                                 "// Mesh quality controls\n"
                                 "\n"
                                 "meshQualityControls {\n"
                                 "    errorReduction 0.1;\n"
                                 "    maxBoundarySkewness 20;\n"
                                 "    maxConcave 80;\n"
                                 "    maxInternalSkewness 4;\n"
                                 "    maxNonOrtho 65;\n"
                                 "    minArea -1;\n"
                                 "    minDeterminant 0.001;\n"
                                 "    minFaceWeight 0.02;\n"
                                 "    minTetQuality 1e-9;\n"
                                 "    minTriangleTwist -1;\n"
                                 "    minTwist 0.02;\n"
                                 "    minVol 1e-13;\n"
                                 "    minVolRatio 0.01;\n"
                                 "    nSmoothScale 5;\n"
                                 "}\n"
                                 "\n"
                                 "// Write control\n"
                                 "\n"
                                 "debug 0;\n"
                                 "mergeTolerance 1e-6;\n";
    EXPECT_EQ(Read("system/snappyHexMeshDict"), expected);
}

// In region mode each region is meshed alone, so its dictionary may name only its own surface and
// must place locationInMesh at the centre of its own part instead of the scene's.
TEST_F(OpenFOAMTest, RegionSnappyHexMeshDictsHoldTheirOwnPartAndCentre) {
    CaseFixture fixture;
    fixture.AddPart("water", TwoTriangles(), {});
    fixture.AddPart("wall", TwoTriangles(), {});
    // Both parts have the same triangles and so the same centre. Moving x of the second to 7.25
    // makes it possible to tell whose centre a file received.
    fixture.parts[1]->center[0] = 7.25;
    OpenFOAM writer(reporter, Folder(dir.Path()), &fixture.parts, true);
    wxFileName system, constant;
    ASSERT_TRUE(writer.MakeCaseFolder(true, {"system"}, system));
    ASSERT_TRUE(writer.MakeCaseFolder(false, {"constant"}, constant));
    ASSERT_TRUE(writer.WriteSnappyHexMeshFiles(constant, system));
    EXPECT_FALSE(Exists(Path("system/snappyHexMeshDict")));
    for (const char* name : {"water", "wall"}) {
        const std::string text = Read(std::string("system/") + name + "/snappyHexMeshDict");
        const std::string other = std::string(name) == "water" ? "wall" : "water";
        EXPECT_NE(text.find("    \"" + std::string(name) + "\" {\n"), std::string::npos);
        // The closing bracket right after the entry shows that it is the last one in the list, so
        // no other part follows.
        EXPECT_NE(text.find("        { file \"" + std::string(name) + ".eMesh\"; level 2; }\n    );"),
                  std::string::npos);
        // The other name must not appear anywhere in the text. This works only while water has no
        // patchType: the value "wall" would be written into its patchInfo and would look like the
        // other part.
        EXPECT_EQ(text.find(other), std::string::npos) << name;
        EXPECT_NE(text.find(std::string(name) == "wall" ? "locationInMesh (7.25 0.625 0.358);"
                                                        : "locationInMesh (0.75 0.625 0.358);"),
                  std::string::npos)
            << text;
    }
}

// The two writers share one folder. Their surfaceFeaturesDict files have different names and lie
// side by side, whereas surfaceFeatureExtractDict has one name for both modes and is replaced by
// each run.
TEST_F(OpenFOAMTest, SurfaceFeaturesDictsOfBothModes) {
    CaseFixture fixture;
    fixture.AddPart("water", TwoTriangles(), {});
    fixture.AddPart("wall", TwoTriangles(), {});
    const std::string head = Header("dictionary", "surfaceFeaturesDict") + "\nincludedAngle 150;\n";
    OpenFOAM single(reporter, Folder(dir.Path()), &fixture.parts, false);
    ASSERT_TRUE(single.WriteSurfaceFeaturesDicts(Folder(dir.Path())));
    // Single mode lists the surfaces one per line in one file. Region mode writes a file per part,
    // with its one surface on the same line as the brackets.
    EXPECT_EQ(Read("surfaceFeaturesDict"),
              head + "surfaces (\n          \"water.stl\"\n          \"wall.stl\"\n         );\n");
    OpenFOAM regions(reporter, Folder(dir.Path()), &fixture.parts, true);
    ASSERT_TRUE(regions.WriteSurfaceFeaturesDicts(Folder(dir.Path())));
    EXPECT_EQ(Read("surfaceFeaturesDict-water"), head + "surfaces (\"water.stl\");\n");
    EXPECT_EQ(Read("surfaceFeaturesDict-wall"), head + "surfaces (\"wall.stl\");\n");
    // OpenFOAM v1912 reads its own dictionary: the same surfaces and angle in both modes, one entry each.
    const std::string extract = Header("dictionary", "surfaceFeatureExtractDict") +
                                "\nwater.stl {\n    extractionMethod extractFromSurface;\n"
                                "    includedAngle 150;\n}\n"
                                "\nwall.stl {\n    extractionMethod extractFromSurface;\n"
                                "    includedAngle 150;\n}\n";
    EXPECT_EQ(Read("surfaceFeatureExtractDict"), extract);
    // Runs the single mode again over the file that the region mode left. The same text must come
    // out, with each surface once, so entries are not added to an existing file.
    ASSERT_TRUE(single.WriteSurfaceFeaturesDicts(Folder(dir.Path())));
    EXPECT_EQ(Read("surfaceFeatureExtractDict"), extract);
}

// Parts with boundary values of U: typed ones, an untyped one, one whose values are all empty, one
// without any; with names that are no "bc.<key>.<field>" of identifiers.
void AddBoundaryParts(CaseFixture& fixture) {
    // Two entries belong to U, type and value, and one to p. "bc.p.x" has p in the place of the
    // key, so it belongs to a field x and must not reach p. The others fail on a hyphen, on a
    // fourth item, on a missing field and on the capitals of "BC".
    fixture.AddPart("water", TwoTriangles(),
                    {{"bc.type.U", "fixedValue"},
                     {"bc.p.x", "other field"},
                     {"bc.value.U", "uniform (1 0 0)"},
                     {"bc.bad-key.U", "no"},
                     {"bc.type.U.extra", "no"},
                     {"bc.type", "no"},
                     {"BC.value.U", "no"},
                     {"bc.value.p", "uniform 0"}});
    // An empty value counts as not set, so the value line is left out and only the type noSlip is
    // written.
    fixture.AddPart("wall", TwoTriangles(), {{"bc.type.U", "noSlip"}, {"bc.value.U", ""}});
    // Without a type the writer supplies zeroGradient and puts it before the value, because
    // OpenFOAM needs a type in each patch.
    fixture.AddPart("base", TwoTriangles(), {{"bc.value.U", "uniform (2 0 0)"}});
    fixture.AddPart("dry", TwoTriangles(), {{"bc.type.U", ""}});
    fixture.AddPart("bare", TwoTriangles(), {}, false);
}

TEST_F(OpenFOAMTest, FieldFilesOfLayoutsAAndB) {
    CaseFixture fixture;
    // The text after the type is the client text of the switch: name, class, dimensions and
    // internal value, divided by semicolons. The last three turn up again in the header, in
    // dimensions and in internalField.
    AddProps(fixture.general, {{"Header.bc.enable.U", "true", Prop::Bool,
                                "U;volVectorField;[0 1 -1 0 0 0 0];uniform (0 0 0)"}});
    AddBoundaryParts(fixture);
    const std::string start =
        Header("volVectorField", "U") +
        "\ndimensions [0 1 -1 0 0 0 0];\ninternalField uniform (0 0 0);\n\nboundaryField {\n";

    OpenFOAM single(reporter, Folder(dir.Path()), &fixture.parts, false);
    ASSERT_TRUE(single.WriteFieldFiles(fixture.general, Folder(dir.Path())));
    // Every part has an entry: the solver stops at a patch without one.
    const std::string untyped = "        type zeroGradient;\n";
    // The order is the default patch, the six sides of the box and then the parts in list order.
    // Dry, whose only value is empty, and bare, which has none, come out alike with the supplied
    // type alone.
    EXPECT_EQ(Read("U"), start + "    default {\n        type zeroGradient;\n    }\n" + kZeroGradientWalls +
                             "    water {\n        type fixedValue;\n        value uniform (1 0 0);\n    }\n"
                             "    wall {\n        type noSlip;\n    }\n"
                             "    base {\n" +
                             untyped +
                             "        value uniform (2 0 0);\n    }\n"
                             "    dry {\n" +
                             untyped +
                             "    }\n"
                             "    bare {\n" +
                             untyped +
                             "    }\n"
                             "}\n");
    // p, which no switch wrote, is there for the solvers, at rest and with the parts' values of p.
    EXPECT_EQ(Read("p"), Header("volScalarField", "p") +
                             "\ndimensions [0 2 -2 0 0 0 0];\ninternalField uniform 0;\n\nboundaryField {\n"
                             "    default {\n        type zeroGradient;\n    }\n" +
                             kZeroGradientWalls + "    water {\n" + untyped +
                             "        value uniform 0;\n    }\n"
                             "    wall {\n" +
                             untyped + "    }\n    base {\n" + untyped +
                             "    }\n"
                             "    dry {\n" +
                             untyped + "    }\n    bare {\n" + untyped + "    }\n}\n");
    // The line names the parts that give a type for the field and not all that have an entry: base
    // is missing although its value is written. There is no line for p, as no switch turned it on.
    EXPECT_EQ(reporter.LogLines(), std::vector<wxString>{"Property U is enabled for water, wall."});

    OpenFOAM regions(reporter, Folder(dir.Path()), &fixture.parts, true);
    // WriteFieldFiles puts each file into the folder of its region. MakeCaseFolder normally makes
    // these; here the step is called alone, so the test makes them.
    for (const auto& part : fixture.parts)
        ASSERT_EQ(::mkdir(Path(part->partName.utf8_string()).c_str(), 0777), 0);
    ASSERT_TRUE(regions.WriteFieldFiles(fixture.general, Folder(dir.Path())));
    // The region blockMeshDict names no default patch, and blockMesh then calls the remaining
    // faces defaultFaces. The field has to use that name, or the solver finds a patch without an
    // entry.
    const std::string walls =
        "    defaultFaces {\n        type zeroGradient;\n    }\n" + std::string(kZeroGradientWalls);
    const struct {
        const char* part;
        std::string entry;
    } cases[] = {
        {"water", "    water {\n        type fixedValue;\n        value uniform (1 0 0);\n    }\n"},
        {"wall", "    wall {\n        type noSlip;\n    }\n"},
        {"base", "    base {\n" + untyped + "        value uniform (2 0 0);\n    }\n"},
        {"dry", "    dry {\n" + untyped + "    }\n"},
        {"bare", "    bare {\n" + untyped + "    }\n"},
    };
    for (const auto& c : cases) {
        // A region file holds the sides of the box and its own part only. An entry for another
        // part would name a patch that its mesh does not have.
        EXPECT_EQ(Read(std::string(c.part) + "/U"), start + walls + c.entry + "}\n") << c.part;
        EXPECT_FALSE(Exists(Path(std::string(c.part) + "/p"))) << "a region's solver reads fields of its own";
    }
}

// Goes through the ways a switch can be well formed, broken or not a switch. For each one the
// complete content of the folder, the log and the errors are compared, so an extra file or message
// fails as well.
TEST_F(OpenFOAMTest, FieldDescriptionsAndSwitches) {
    // Has exactly the four items that are needed. It is used for p too in the cases where the
    // outcome does not depend on what p contains.
    const char* const good = "U;volVectorField;[0 1 -1 0 0 0 0];uniform (0 0 0)";
    // In log, a field that has a broken description is still named, because its line comes before
    // the description is read. Fields after it are not reached: with k broken there are lines for
    // U and k but none for p. In the first case the escaped semicolon makes the fourth item
    // "uniform 0;1", and "extra" becomes a fifth.
    const struct {
        const char* name;
        std::vector<Prop> switches;
        std::vector<const char*> files;
        bool ok;
        std::vector<const char*> log;
        bool usersU = false;  // the folder holds a U of the user's
    } cases[] = {
        {"five items, the last ignored; an escaped semicolon kept",
         {{"Header.bc.enable.U", "true", Prop::Bool, good},
          {"Header.bc.enable.p", "true", Prop::Bool,
           "p;volScalarField;[0 2 -2 0 0 0 0];uniform 0\\;1;extra"}},
         {"U", "p"},
         true,
         {"Property U is enabled for water, wall.", "Property p is enabled for none."}},
        // Nothing of a writer that stops is put in place, not even the fields before.
        {"three items stop before that field and every later one",
         {{"Header.bc.enable.U", "true", Prop::Bool, good},
          {"Header.bc.enable.k", "true", Prop::Bool, "k;volScalarField;[0 2 -2 0 0 0 0]"},
          {"Header.bc.enable.p", "true", Prop::Bool, good}},
         {},
         false,
         {"Property U is enabled for water, wall.", "Property k is enabled for none."}},
        {"no client text",
         {{"Header.bc.enable.U", "true", Prop::Bool}, {"Header.bc.enable.p", "true", Prop::Bool, good}},
         {},
         false,
         {"Property U is enabled for water, wall."}},
        {"a field name that leaves its folder",
         {{"Header.bc.enable.../U", "true", Prop::Bool, good}},
         {},
         false,
         {"Property ../U is enabled for none."}},
        // The solvers' U and p are written at rest where the folder has none; the user's U stays.
        {"unchecked, not a bool, or another prefix",
         {{"Header.bc.enable.U", "false", Prop::Bool, good},
          {"Header.bc.enable.p", "1", Prop::Text, good},
          {"General.bc.enable.k", "true", Prop::Bool, good}},
         {"U", "p"},
         true,
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaseFixture fixture;
        AddProps(fixture.general, c.switches);
        AddBoundaryParts(fixture);
        TempDir zero;
        // The user's file has to be there before the writer runs, since the rule tested is that
        // the default U is written only where none exists.
        if (c.usersU) zero.Write("U", "the user's");
        FakeReaderReporter messages;
        OpenFOAM writer(messages, Folder(zero.Path()), &fixture.parts, false);
        EXPECT_EQ(writer.WriteFieldFiles(fixture.general, Folder(zero.Path())), c.ok);
        if (c.usersU) {
            EXPECT_EQ(ReadFileBytes(zero.File("U")), "the user's");
        }
        // The table may list the files in any order, while Entries sorts by bytes. For a case that
        // fails the list is empty, so a U described correctly before the broken field must not be
        // there either.
        std::vector<std::string> files(c.files.begin(), c.files.end());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(Entries(zero.Path()), files);
        EXPECT_EQ(messages.LogLines(), std::vector<wxString>(c.log.begin(), c.log.end()));
        EXPECT_EQ(
            messages.Errors(),
            c.ok ? std::vector<wxString>{}
                 : std::vector<wxString>{"Incorrect Boundary Condition settings in the export template."});
        // Only two cases leave a p. In the first it comes from its switch and reads "uniform 0;1",
        // with the backslash removed; in the last it is the solvers' default and reads "uniform
        // 0".
        if (Exists(zero.File("p"))) {
            EXPECT_EQ(ReadFileBytes(zero.File("p"))
                          .rfind(Header("volScalarField", "p") +
                                     "\ndimensions [0 2 -2 0 0 0 0];\n"
                                     "internalField uniform 0" +
                                     (c.usersU ? "" : ";1") + ";\n\nboundaryField {\n",
                                 0),
                      0u);
        }
    }
}

// The case is put in place whole or not at all: a file that cannot be written leaves the files of the
// case before it as they were.
TEST_F(OpenFOAMTest, AFileThatCannotBeWrittenStopsTheCaseAndLeavesTheOldCase) {
    CaseFixture fixture;
    AddProps(fixture.general,
             {{"Header.bc.enable.U", "true", Prop::Bool, "U;volVectorField;[0 1 -1 0 0 0 0];0"}});
    fixture.AddPart("water", TwoTriangles(), {});
    // The folders and two files of an earlier case are set up by hand. The old files have
    // recognisable contents, so a later look shows whether either was touched.
    ASSERT_EQ(::mkdir(Path("system").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(Path("system/controlDict").c_str(), 0777), 0);  // a folder where the file goes
    dir.Write("system/blockMeshDict", "the old box");
    ASSERT_EQ(::mkdir(Path("constant").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(Path("constant/triSurface").c_str(), 0777), 0);
    dir.Write("constant/triSurface/water.stl", "the old surface");
    OpenFOAM writer(reporter, Folder(dir.Path()), &fixture.parts, false);
    EXPECT_FALSE(writer.WriteCase(fixture.general, kBounds, kCenter));
    // The message gives the final path of the file, the error number and the system's text; 21 is
    // EISDIR on Linux. It is the only error, so the files after it add no messages of their own.
    EXPECT_EQ(reporter.Errors(),
              std::vector<wxString>{"Unable to write '" + wxString::FromUTF8(Path("system/controlDict")) +
                                    "': 21 (Is a directory)."});
    EXPECT_EQ(reporter.Ends(), reporter.Starts()) << "the progress closes with the case";
    EXPECT_EQ(Read("system/blockMeshDict"), "the old box");
    EXPECT_EQ(Read("constant/triSurface/water.stl"), "the old surface");
    // The list would also show hidden names, so it proves that no half-written or temporary file
    // stays behind next to the two old entries.
    EXPECT_EQ(Entries(Path("system")), (std::vector<std::string>{"blockMeshDict", "controlDict"}));
    EXPECT_EQ(Entries(Path("constant/triSurface")), std::vector<std::string>{"water.stl"});
    // The field U is switched on, but none of it arrives: a failure in system holds back the files
    // of the other folders as well.
    EXPECT_TRUE(Entries(Path("0")).empty());
}

// The root of the case is a plain file, so no folder can be made below it. Folders come before the
// progress, and a failure there leaves no progress window that would have to be closed.
TEST_F(OpenFOAMTest, ACaseFolderThatCannotBeMadeStopsBeforeTheProgress) {
    CaseFixture fixture;
    fixture.AddPart("water", TwoTriangles(), {});
    const std::string file = dir.Write("plain", "a file, not a folder");
    OpenFOAM writer(reporter, Folder(file), &fixture.parts, false);
    EXPECT_FALSE(writer.WriteCase(fixture.general, kBounds, kCenter));
    ASSERT_EQ(reporter.Errors().size(), 1u);
    // Only the start of the message is compared, because the rest is the reason given by the
    // system.
    EXPECT_TRUE(reporter.Errors()[0].StartsWith("Unable to create folder '" + file + "/system': "))
        << reporter.Errors()[0];
    EXPECT_EQ(reporter.Starts(), 0);
    EXPECT_EQ(writer.step, 0);
}

// An STL file holds triangles, which a cloud of points does not have. The part with the points
// comes second, so the surface of water has already been dealt with when the error occurs, and it
// must not appear in the folder either.
TEST_F(OpenFOAMTest, APointCloudPartStopsAtItsSurface) {
    CaseFixture fixture;
    fixture.AddPart("water", TwoTriangles(), {});
    fixture.AddPart("cloud", PointCloud(5), {});
    OpenFOAM writer(reporter, Folder(dir.Path()), &fixture.parts, false);
    EXPECT_FALSE(writer.WriteCase(fixture.general, kBounds, kCenter));
    EXPECT_EQ(reporter.Errors(),
              std::vector<wxString>{"Unable to write '" +
                                    wxString::FromUTF8(Path("constant/triSurface/cloud.stl")) +
                                    "': Incompatible object(s)."});
    EXPECT_TRUE(Entries(Path("constant/triSurface")).empty());
    EXPECT_TRUE(Entries(Path("system")).empty());
}

// Cancel is taken at the next step and leaves the folder as it was: the surface written before it and
// the field files are not put in place.
TEST_F(OpenFOAMTest, CancelStopsTheSurfacesAtOnceAndPutsNothingInPlace) {
    CaseFixture fixture;
    AddProps(fixture.general,
             {{"Header.bc.enable.U", "true", Prop::Bool, "U;volVectorField;[0 1 -1 0 0 0 0];0"},
              {"Header.bc.enable.p", "true", Prop::Bool, "p;volScalarField;[0 2 -2 0 0 0 0];0"}});
    fixture.AddPart("water", TwoTriangles(), {});
    fixture.AddPart("wall", TwoTriangles(), {});
    wxFileName system, constant, zero;
    {
        // The inner block ends the life of the first writer before the second one opens its
        // progress on the same reporter.
        OpenFOAM writer(reporter, Folder(dir.Path()), &fixture.parts, false);
        ASSERT_TRUE(writer.MakeCaseFolder(true, {"system"}, system));
        ASSERT_TRUE(writer.MakeCaseFolder(false, {"constant"}, constant));
        ASSERT_TRUE(writer.MakeCaseFolder(true, {"0"}, zero));
        // The setting stays on the reporter and is not reset, and the second writer below is
        // expected to stop as well.
        reporter.cancelAtUpdate = 1;  // Cancel is pressed before the first step ends
        // WriteCase would open the progress itself. The steps are called alone here, so it has to
        // be opened by hand for a cancel to reach them.
        writer.OpenProgress();
        EXPECT_FALSE(writer.WriteSnappyHexMeshFiles(constant, system));
        EXPECT_TRUE(Entries(Path("constant/triSurface")).empty());
        EXPECT_TRUE(Entries(Path("system")).empty());
    }
    // Written after the first writer is gone, so that the second run meets an old field. It must
    // neither replace U nor add p, although both are switched on.
    dir.Write("0/U", "the old U");
    OpenFOAM writer(reporter, Folder(dir.Path()), &fixture.parts, false);
    writer.OpenProgress();
    EXPECT_FALSE(writer.WriteFieldFiles(fixture.general, zero));
    EXPECT_EQ(Entries(Path("0")), std::vector<std::string>{"U"});
    EXPECT_EQ(Read("0/U"), "the old U");
    // A cancel is the user's wish and not a failure: the step returns false, but no error is
    // shown.
    EXPECT_TRUE(reporter.Errors().empty());
}

TEST_F(OpenFOAMTest, RefinementLevelsAreReadWithOrWithoutTheirBrackets) {
    // The two results differ in form because the dictionary puts brackets around each: level takes
    // a bare pair, while levels takes a list whose items keep their own. The first number is a
    // whole level for surfaces but a distance for volumes, so "0.5 2" and "2 1" are refused by one
    // and accepted by the other. Only volumes may be typed with double brackets, as in "((1 2))".
    const struct {
        const char* typed;
        const char* surface;  // what level (...) holds; null: refused
        const char* volume;   // what levels (...) holds; null: refused
    } cases[] = {
        {"1 2", "1 2", "(1 2)"},
        {"(1 2)", "1 2", "(1 2)"},
        {"  ( 0   3 )  ", "0 3", "(0 3)"},
        {"(1e15 2)", nullptr, "(1e15 2)"},
        {"((1e15 2))", nullptr, "(1e15 2)"},
        {"0.5 2", nullptr, "(0.5 2)"},
        {"((1 2))", nullptr, "(1 2)"},
        {"2 1", nullptr, "(2 1)"},  // a lowest level above the highest stops snappyHexMesh
        {"1", nullptr, nullptr},
        {"1 2 3", nullptr, nullptr},
        {"(1 2", nullptr, nullptr},
        {"1 2.5", nullptr, nullptr},
        {"-1 2", nullptr, nullptr},
        {"1 -2", nullptr, nullptr},
        {"a b", nullptr, nullptr},
        {"1,2", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A refused text must leave the output as it was. The marker word shows that, where an
        // empty string could be mistaken for a result.
        std::string levels = "untouched";
        EXPECT_EQ(OpenFOAM::ReadSurfaceLevels(c.typed, levels), c.surface != nullptr);
        EXPECT_EQ(levels, c.surface ? c.surface : "untouched");
        // The call before may have filled the string, so the marker is set again before the second
        // reader is tried.
        levels = "untouched";
        EXPECT_EQ(OpenFOAM::ReadVolumeLevels(c.typed, levels), c.volume != nullptr);
        EXPECT_EQ(levels, c.volume ? c.volume : "untouched");
    }

    // In the dictionary each goes into its one pair of brackets.
    CaseFixture fixture;
    // The surface levels are typed with brackets and the volume levels without. Both ways must end
    // in the right number of brackets: level (2 3) and levels ((1e15 2)).
    fixture.AddPart("water", TwoTriangles(),
                    {{"surfaceRefinementLevels", "(2 3)"},
                     {"_isFluid", "true", Prop::Bool},
                     {"refinementRegion", "water"},
                     {"volumeRefinementLevels", "1e15 2"}});
    OpenFOAM writer(reporter, Folder(dir.Path()), &fixture.parts, false);
    wxFileName system, constant;
    ASSERT_TRUE(writer.MakeCaseFolder(false, {"system"}, system));
    ASSERT_TRUE(writer.MakeCaseFolder(false, {"constant"}, constant));
    ASSERT_TRUE(writer.WriteSnappyHexMeshFiles(constant, system));
    const std::string text = Read("system/snappyHexMeshDict");
    EXPECT_NE(text.find("            level (2 3);\n"), std::string::npos) << text;
    EXPECT_NE(text.find("            levels ((1e15 2));\n"), std::string::npos) << text;
}

// This check needs no writer and no folder, so a wrong level can be reported before anything is
// written. The error quotes the value as it was typed.
TEST_F(OpenFOAMTest, ACaseRefusesLevelsItCannotWriteNamingThePartAndTheProperty) {
    // An empty or blank text is accepted here although the readers refuse it, since it means that
    // the property is not set. "(1 2) (3 4)" begins and ends with brackets, but they do not belong
    // together, so taking off the outer ones must not make it pass.
    const struct {
        std::vector<Prop> props;
        const char* error;  // null: accepted
    } cases[] = {
        {{{"surfaceRefinementLevels", "(1 2)"}, {"volumeRefinementLevels", "(1e15 2)"}}, nullptr},
        {{{"surfaceRefinementLevels", ""}, {"volumeRefinementLevels", " "}}, nullptr},
        {{{"surfaceRefinementLevels", "(1 2) (3 4)"}},
         "Part 'wing': The value '(1 2) (3 4)' of surfaceRefinementLevels is not two whole numbers, the "
         "lowest and the highest level, such as (1 2)."},
        {{{"volumeRefinementLevels", "2"}},
         "Part 'wing': The value '2' of volumeRefinementLevels is not a distance and a whole level, such "
         "as (1e15 2)."},
    };
    for (const auto& c : cases) {
        CaseFixture fixture;
        // A part with good levels stands before the tested one and a part without properties after
        // it. The error has to name wing and neither of its neighbours.
        fixture.AddPart("body", TwoTriangles(), {{"surfaceRefinementLevels", "1 1"}});
        fixture.AddPart("wing", TwoTriangles(), c.props);
        fixture.AddPart("bare", TwoTriangles(), {}, false);
        FakeReaderReporter messages;
        EXPECT_EQ(OpenFOAM::CheckRefinementLevels(fixture.parts, messages), c.error == nullptr);
        EXPECT_EQ(messages.Errors(),
                  c.error ? std::vector<wxString>{wxString::FromUTF8(c.error)} : std::vector<wxString>{});
    }
}

TEST_F(OpenFOAMTest, NamesOpenFOAMCannotReadAreWrittenWithUnderscoresAndOnlyCollisionsAreRefused) {
    // Each character that cannot be used becomes one underscore, so say"hi" turns into say_hi_ and
    // a lone control character into _. Letters outside ASCII, dots and round brackets stay. Names
    // are compared without regard to case after the change: "Part 1" becomes Part_1, which
    // collides with part_1. Such names would share a file where the file system ignores case. An
    // empty name and the two dot names are refused, since they name no file of their own.
    const struct {
        std::vector<const char*> names;
        std::vector<const char*> caseNames;  // empty: refused
        const char* refused;                 // the start of the error
    } cases[] = {
        {{"water", "wall_2", "W\xc3\xa4rme", "a.b", "Body(1)"},
         {"water", "wall_2", "W\xc3\xa4rme", "a.b", "Body(1)"},
         nullptr},
        {{"Part 1", "tab\there", "a/b", "say\"hi\"", "it's", "x;y", "a{b}", "\x7f"},
         {"Part_1", "tab_here", "a_b", "say_hi_", "it_s", "x_y", "a_b_", "_"},
         nullptr},
        {{"water", "Water"}, {}, "The part names 'water' and 'Water' are both written as 'Water' "},
        {{"Part 1", "part_1"}, {}, "The part names 'Part 1' and 'part_1' are both written as 'part_1' "},
        {{""}, {}, "The part name '' cannot be used in an OpenFOAM case"},
        {{"."}, {}, "The part name '.' cannot be used in an OpenFOAM case"},
        {{".."}, {}, "The part name '..' cannot be used in an OpenFOAM case"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.back());
        CaseFixture fixture;
        for (const char* name : c.names) fixture.AddPart(name, TwoTriangles(), {}, false);
        FakeReaderReporter messages;
        LogRecorder log;
        // The check itself only accepts or refuses. Logging the changed names is left to
        // LogRenamedParts, so a case that is never written does not announce them.
        EXPECT_EQ(OpenFOAM::CheckPartNames(fixture.parts, messages), c.refused == nullptr);
        EXPECT_TRUE(log.Lines().empty()) << "renamed parts are named once the case is written";
        if (c.refused) {
            ASSERT_EQ(messages.Errors().size(), 1u);
            EXPECT_TRUE(messages.Errors()[0].StartsWith(wxString::FromUTF8(c.refused)))
                << messages.Errors()[0];
            // A refused row has no case names, so the loop below would read past the end of an
            // empty list.
            continue;
        }
        EXPECT_TRUE(messages.Errors().empty());
        OpenFOAM::LogRenamedParts(fixture.parts);
        // One yellow line for every part whose name changes.
        std::vector<wxString> expected;
        // The lines are expected in the order of the parts. In the first row no name changes, so
        // the log has to stay empty.
        for (size_t i = 0; i < c.names.size(); ++i) {
            const wxString name = wxString::FromUTF8(c.names[i]),
                           caseName = wxString::FromUTF8(c.caseNames[i]);
            EXPECT_EQ(OpenFOAM::CaseName(name), caseName);
            if (name != caseName)
                expected.push_back(wxString::Format("The part '%s' is written as '%s' in the OpenFOAM case.",
                                                    name, caseName));
        }
        std::vector<wxString> lines;
        for (const auto& line : log.Lines()) {
            lines.push_back(line.text);
            EXPECT_EQ(line.colour, "YELLOW");
        }
        EXPECT_EQ(lines, expected);
    }
}

// The case name has to be the same wherever the part is mentioned, because the tools find the
// surface, the zones, the regions and the patch of a field by it. One part with a space in its
// name goes through a whole case in each mode, and each place is looked up.
TEST_F(OpenFOAMTest, ARenamedPartGoesUnderItsCaseNameIntoEveryFileAndFolder) {
    for (bool regions : {false, true}) {
        SCOPED_TRACE(regions ? "regions" : "single");
        TempDir caseDir;
        CaseFixture fixture;
        AddProps(fixture.general,
                 {{"Header.bc.enable.U", "true", Prop::Bool, "U;volVectorField;[0 1 -1 0 0 0 0];0"}});
        // The properties are chosen so that each optional mention of the name is written. The
        // refinement region is typed as "Part 1" too, and it is also expected to come out as
        // Part_1.
        fixture.AddPart("Part 1", TwoTriangles(),
                        {{"surfaceRefinementLevels", "(1 1)"},
                         {"_isFluid", "true", Prop::Bool},
                         {"refinementRegion", "Part 1"},
                         {"volumeRefinementLevels", "(1e15 1)"},
                         {"regionSolver", "fluid"},
                         {"bc.type.U", "noSlip"}});
        OpenFOAM writer(reporter, Folder(caseDir.Path()), &fixture.parts, regions);
        ASSERT_TRUE(writer.WriteCase(fixture.general, kBounds, kCenter));
        const std::string root = caseDir.Path();
        EXPECT_EQ(Entries(root + "/constant/triSurface"), std::vector<std::string>{"Part_1.stl"});
        // The meshing dictionary lies in the folder of the region in region mode and directly in
        // system otherwise. The lines looked for are the same in both.
        const std::string snappy =
            ReadFileBytes(root + (regions ? "/system/Part_1" : "/system") + "/snappyHexMeshDict");
        for (const char* line :
             {"    \"Part_1\" {\n        file \"Part_1.stl\";\n",
              "        { file \"Part_1.eMesh\"; level 2; }\n", "        Part_1 {\n            level (1 1);\n",
              "            faceZone Part_1;\n            cellZone Part_1;\n",
              "        Part_1 {\n            name Part_1;\n"})
            EXPECT_NE(snappy.find(line), std::string::npos) << line;
        EXPECT_NE(ReadFileBytes(root + "/system/surfaceFeatureExtractDict").find("\nPart_1.stl {\n"),
                  std::string::npos);
        // The patch in the field file must match the surface name in the mesh; under the typed
        // name the solver would find no entry for it.
        EXPECT_NE(ReadFileBytes(root + (regions ? "/0/Part_1/U" : "/0/U")).find("    Part_1 {\n"),
                  std::string::npos);
        if (regions) {
            EXPECT_EQ(
                Entries(root + "/system/Part_1"),
                (std::vector<std::string>{"blockMeshDict", "fvSchemes", "fvSolution", "snappyHexMeshDict"}));
            EXPECT_TRUE(Exists(root + "/system/surfaceFeaturesDict-Part_1"));
            EXPECT_NE(ReadFileBytes(root + "/constant/regionProperties").find("    fluid (Part_1)\n"),
                      std::string::npos);
            // The region solver is listed under the case name, which has to agree with the region
            // named in regionProperties and with the folders of the region.
            EXPECT_NE(
                ReadFileBytes(root + "/system/controlDict").find("regionSolvers {\n    Part_1 fluid;\n}"),
                std::string::npos);
        } else {
            EXPECT_NE(ReadFileBytes(root + "/system/surfaceFeaturesDict").find("          \"Part_1.stl\"\n"),
                      std::string::npos);
        }
        for (const auto& entry : Entries(root)) EXPECT_EQ(entry.find(' '), std::string::npos) << entry;
    }
}

}  // namespace
