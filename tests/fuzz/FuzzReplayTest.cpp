// The inputs the fuzz campaigns keep, replayed through their targets in the ordinary build: the seeds
// (valid files of every variant) must read, and every input that once crashed, hung or exhausted a
// reader must now be refused with a message or read into objects that keep the reader contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkUnstructuredGrid.h>

#include "ReaderFuzzTargets.h"
#include "import/ReaderFormats.h"
#include "support/TestDataDir.h"

namespace fs = std::filesystem;
using zeblin::fuzz::DataSetProblem;
using zeblin::fuzz::FindFuzzTarget;
using zeblin::fuzz::FuzzOutcome;
using zeblin::fuzz::FuzzTargets;

namespace {

// tests/fuzz, taken from the data folder the build names for this test folder.
fs::path FuzzFolder() {
    std::string data = TestDataDir();
    return fs::path(data.substr(0, data.rfind('/')));
}

std::vector<fs::path> Inputs(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename() != ".gitkeep")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FuzzOutcome Replay(const zeblin::fuzz::FuzzTarget& target, const fs::path& input) {
    const std::string bytes = Bytes(input);
    return target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Reported(const FuzzOutcome& outcome) {
    std::string text;
    for (const std::string& error : outcome.errors) text += "\n  reported: " + error;
    return text;
}

}  // namespace

TEST(FuzzReplay, EverySeedOfEveryTargetIsRead) {
    for (const auto& target : FuzzTargets()) {
        const auto seeds = Inputs(FuzzFolder() / "seeds" / target.name);
        EXPECT_FALSE(seeds.empty()) << "no seeds for " << target.name;
        for (const fs::path& seed : seeds) {
            SCOPED_TRACE(seed.string());
            const FuzzOutcome outcome = Replay(target, seed);
            EXPECT_TRUE(outcome.read) << Reported(outcome);
            EXPECT_EQ(outcome.violation, "") << Reported(outcome);
        }
    }
}

TEST(FuzzReplay, EveryKeptFindingIsRefusedWithAMessageOrReadWithinTheContract) {
    for (const auto& target : FuzzTargets()) {
        for (const fs::path& input : Inputs(FuzzFolder() / "corpus" / target.name)) {
            SCOPED_TRACE(input.string());
            const FuzzOutcome outcome = Replay(target, input);
            EXPECT_EQ(outcome.violation, "") << Reported(outcome);
            if (!outcome.read) {
                EXPECT_FALSE(outcome.errors.empty());
            }
        }
    }
}

// A folder of inputs whose name matches no target would never be replayed.
TEST(FuzzReplay, EveryInputFolderBelongsToATarget) {
    for (const char* kind : {"seeds", "corpus"}) {
        const fs::path root = FuzzFolder() / kind;
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::directory_iterator(root)) {
            if (entry.is_directory()) {
                EXPECT_NE(FindFuzzTarget(entry.path().filename().string()), nullptr) << entry.path();
            }
        }
    }
}

// The targets are those the readers' table names, each with a run, and the three of the files that are
// no data files: a reader row without a target, a named target without a run or a run no row names
// fails here, so the campaign and its build (which take the list from the program) miss none.
TEST(FuzzReplay, TheTargetsAreThoseTheReadersTableNames) {
    std::vector<std::string> expected;
    for (const ReaderFormat& format : ReaderFormats()) {
        if (format.reader) {
            EXPECT_FALSE(format.fuzzTargets.empty()) << format.key << " is fuzzed by no target";
        }
    }
    for (const char* name : ReaderFuzzTargetNames()) expected.push_back(name);
    for (const char* name : zeblin::fuzz::OtherFuzzTargetNames()) expected.push_back(name);
    std::vector<std::string> made;
    for (const auto& target : FuzzTargets()) made.push_back(target.name);
    EXPECT_EQ(made, expected) << "a target without a run";
    std::vector<std::string> runs = zeblin::fuzz::FuzzRunNames();
    std::sort(runs.begin(), runs.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(runs, made) << "a run that no target names";
}

// The contract check itself: a refusal, an accepted file and a damaged one each come out as the check
// says, so that a replay that passes means the readers kept it.
TEST(FuzzReplay, TheTargetsTellAReadFileFromARefusedOne) {
    const auto* ply = FindFuzzTarget("ply");
    ASSERT_NE(ply, nullptr);
    const std::string good =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    FuzzOutcome outcome = ply->run(reinterpret_cast<const uint8_t*>(good.data()), good.size());
    EXPECT_TRUE(outcome.read);
    EXPECT_EQ(outcome.violation, "");

    const std::string cut = good.substr(0, good.size() - 8);
    outcome = ply->run(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
    EXPECT_FALSE(outcome.read);
    EXPECT_EQ(outcome.violation, "");
    ASSERT_FALSE(outcome.errors.empty());
    EXPECT_NE(outcome.errors[0].find("less data than its header declares"), std::string::npos)
        << outcome.errors[0];

    const auto* profile = FindFuzzTarget("profile");
    ASSERT_NE(profile, nullptr);
    const std::string notAProfile = "<Settings/>";
    outcome = profile->run(reinterpret_cast<const uint8_t*>(notAProfile.data()), notAProfile.size());
    EXPECT_FALSE(outcome.read);
    EXPECT_EQ(outcome.violation, "");
    EXPECT_EQ(outcome.errors.size(), 1u);
}

TEST(FuzzReplay, TheDataSetCheckFindsCellsThatNameMissingPoints) {
    auto triangle = [](vtkIdType a, vtkIdType b, vtkIdType c) {
        vtkNew<vtkPoints> points;
        for (int i = 0; i < 3; ++i) points->InsertNextPoint(i, i * i, 0);
        auto poly = vtkSmartPointer<vtkPolyData>::New();
        poly->SetPoints(points);
        vtkNew<vtkCellArray> polys;
        const vtkIdType ids[] = {a, b, c};
        polys->InsertNextCell(3, ids);
        poly->SetPolys(polys);
        return poly;
    };
    EXPECT_EQ(DataSetProblem(triangle(0, 1, 2)), "");
    EXPECT_NE(DataSetProblem(triangle(0, 1, 3)), "");
    EXPECT_NE(DataSetProblem(triangle(-1, 1, 2)), "");

    auto shortArray = triangle(0, 1, 2);
    vtkNew<vtkFloatArray> values;
    values->SetName("values");
    values->InsertNextValue(1);
    shortArray->GetPointData()->AddArray(values);
    EXPECT_NE(DataSetProblem(shortArray), "");
    // More values than points are as wrong.
    for (int i = 0; i < 3; ++i) values->InsertNextValue(2);
    EXPECT_NE(DataSetProblem(shortArray), "");

    // A tetrahedron as a polyhedron whose last face names point 9 of 4.
    vtkNew<vtkPoints> points;
    for (int i = 0; i < 4; ++i) points->InsertNextPoint(i == 1, i == 2, i == 3);
    vtkNew<vtkUnstructuredGrid> grid;
    grid->SetPoints(points);
    const vtkIdType cellPoints[] = {0, 1, 2, 3};
    vtkIdType faces[] = {3, 0, 1, 2, 3, 0, 1, 3, 3, 1, 2, 3, 3, 0, 2, 3};
    grid->InsertNextCell(VTK_POLYHEDRON, 4, cellPoints, 4, faces);
    EXPECT_EQ(DataSetProblem(grid), "");
    grid->GetFaces()->SetValue(grid->GetFaces()->GetNumberOfValues() - 1, 9);
    EXPECT_NE(DataSetProblem(grid), "");
}
