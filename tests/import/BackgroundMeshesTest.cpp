// Background meshes laid under the steps of a time series.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <vtkLODActor.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "base/AppBase.h"
#include "import/FileOptionsData.h"
#include "import/LoadEvents.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ViewTestSupport.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// Checks how Scene3D pairs background meshes with the steps of a series, using a real window and
// small generated files. A test opens a series with OpenSeries, which returns once loading has
// ended, then calls LoadBackgroundMeshes, whose first argument chooses between adding (true) and
// replacing (false). The results are read from each step's backgroundMesh, the shared actor, the
// recorded log and the message boxes. Sphere files of different resolution have different point
// counts, so a count tells which file a step received.
class BackgroundMeshesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "background");
        sizer = new wxBoxSizer(wxVERTICAL);
        // The frame owns the sizer from here on and wx deletes the frame itself, hence the plain
        // pointers for both.
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
    }
    // The scene lives in the frame and so goes first. The frame is null if SetUp left before
    // creating it. Destroy only marks a frame for deletion, and pumping the events lets wx carry
    // it out before the next test.
    void TearDown() override {
        scene.reset();
        if (frame) frame->Destroy();
        PumpFor(0);
    }

    // A series of steps: a tiny cloud per file, read to its end.
    void OpenSeries(int steps, SceneKind kind = SceneKind::TimeSeries) {
        auto files = std::make_unique<wxArrayString>();
        char name[32];
        for (int i = 1; i <= steps; ++i) {
            std::snprintf(name, sizeof name, "step%02d.csv", i);
            files->Add(
                wxString::FromUTF8(dir.Write(name, "X,Y,Z\n0,0,0\n1,0,0\n0,1," + std::to_string(i) + "\n")));
        }
        // Every file on the loader thread: a progress dialog of the GUI thread would outlive the
        // event loops this test runs.
        ASSERT_TRUE(scene->OpenFiles(std::make_unique<wxArrayString>(), kind, FileOptionsData()));
        // A failed ASSERT leaves only the function it stands in and needs that function to return
        // void, as this helper does.
        ASSERT_TRUE(scene->AppendFiles(std::move(files), FileOptionsData(), nullptr));
        ASSERT_TRUE(PumpUntil([&] { return LoadEnded(*scene, size_t(steps)); }, 60000));
        // LoadBackgroundMeshes turns a call away while scene->loaderThread is set, so loading has
        // to be wound up here before a test can use the scene.
        scene->JoinLoaderThreads();
    }

    // A sphere mesh whose point count grows with resolution: 2 + resolution · (resolution − 2).
    std::string Mesh(const std::string& name, int resolution) {
        return WriteSphereStl(dir.File(name), resolution);
    }

    static wxArrayString List(const std::vector<std::string>& paths) {
        wxArrayString list;
        for (const std::string& p : paths) list.Add(wxString::FromUTF8(p));
        return list;
    }

    // The last "broken" files hold text that is no valid STL: with count 22 and broken 2 those are
    // mesh21 and mesh22. The others have resolution 4 + i, so mesh01 has 17 points and no two
    // readable files have the same count.
    std::vector<std::string> NumberedMeshes(int count, int broken = 0) {
        std::vector<std::string> paths;
        char name[32];
        for (int i = 1; i <= count; ++i) {
            std::snprintf(name, sizeof name, "mesh%02d.stl", i);
            paths.push_back(i > count - broken ? dir.Write(name, "solid broken\nfacet oops\n")
                                               : Mesh(name, 4 + i));
        }
        return paths;
    }

    // The yellow lines of extra files in the log (the readers log their own lines too).
    int TooManyLines() const {
        int count = 0;
        for (const RecordedLogLine& line : log.Lines())
            count += line.text == "Too many background meshes selected.  Extra files ignored." &&
                     line.colour == "YELLOW";
        return count;
    }

    // Returns -1 for a missing mesh, which can't equal an expected count, so a step without one
    // fails the comparison instead of crashing the test.
    static vtkIdType Points(vtkPolyData* mesh) { return mesh ? mesh->GetNumberOfPoints() : -1; }

    TempDir dir;
    LogRecorder log;
    wxFrame* frame = nullptr;
    wxBoxSizer* sizer = nullptr;
    std::unique_ptr<Scene3D> scene;
};

}  // namespace

TEST_F(BackgroundMeshesTest, OneFileServesEveryStepAndLeavesTheLoadStateAlone) {
    OpenSeries(20);
    const int loaded = scene->loadedFileCount;
    // Set to true beforehand so that a background load which resets the flag would show up in the
    // check below.
    scene->useExtendedReader = true;
    MessageRecorder boxes;
    ASSERT_TRUE(scene->LoadBackgroundMeshes(false, List({Mesh("part.stl", 8)})));
    vtkPolyData* shared = scene->objects.front()->backgroundMesh;
    ASSERT_TRUE(shared);
    // Compares addresses, not contents: the steps have to share one mesh object rather than hold a
    // copy each.
    for (const auto& step : scene->objects) EXPECT_EQ(step->backgroundMesh.Get(), shared);
    ASSERT_TRUE(scene->backgroundMeshActor);
    EXPECT_FALSE(scene->backgroundMeshActor->GetPickable());
    EXPECT_TRUE(scene->renderer->HasViewProp(scene->backgroundMeshActor));
    EXPECT_EQ(scene->loadedFileCount, loaded);
    EXPECT_TRUE(scene->useExtendedReader);
    EXPECT_FALSE(scene->feModel);

    // A finite-element model behind the steps is no model of the scene either.
    const std::string model = dir.Write(
        "fixture.fe", "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 0 1\nnode 4 1 0 1\nquad4 1 1 1 2 3 4\n");
    ASSERT_TRUE(scene->LoadBackgroundMeshes(false, List({model})));
    EXPECT_EQ(Points(scene->objects.back()->backgroundMesh), 4);
    EXPECT_FALSE(scene->feModel);
    EXPECT_EQ(scene->loadedFileCount, loaded);
    EXPECT_TRUE(scene->useExtendedReader);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(BackgroundMeshesTest, NumberedFilesPairWithTheStepsAndExtraOnesAreIgnored) {
    OpenSeries(20);
    const std::vector<std::string> twenty = NumberedMeshes(20);
    ASSERT_TRUE(scene->LoadBackgroundMeshes(false, List(twenty)));
    for (int i = 0; i < 20; ++i) {
        // Follows the resolutions of NumberedMeshes with i starting at 0: step 0 expects 17 points
        // and step 19, with r = 24, expects 530. A shift by one file would fail at once.
        const int r = 5 + i;
        EXPECT_EQ(Points(scene->objects[size_t(i)]->backgroundMesh), 2 + r * (r - 2)) << i;
    }
    EXPECT_EQ(TooManyLines(), 0);

    // Files 21 and 22 cannot be read: had they been, the call would fail.
    ASSERT_TRUE(scene->LoadBackgroundMeshes(false, List(NumberedMeshes(22, 2))));
    // One line for two extra files, and the earlier call with exactly 20 logged none, so the
    // message comes once a call and not once a file.
    EXPECT_EQ(TooManyLines(), 1);
}

TEST_F(BackgroundMeshesTest, CountsThatCannotBePairedReadNothing) {
    OpenSeries(20);
    struct Case {
        const char* what;
        std::vector<std::string> files;
    };
    // Both lists have more than one file, since a single one would serve all the steps. The
    // unrelated files are empty, yet the only message is the one about the counts, so the refusal
    // comes before the reading.
    const Case cases[] = {
        {"three unrelated names", {dir.Write("a.stl", ""), dir.Write("b.stl", ""), dir.Write("c.stl", "")}},
        {"fewer numbered files than steps", {Mesh("mesh01.stl", 5), Mesh("mesh02.stl", 6)}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case starts the message count at zero again.
        MessageRecorder boxes;
        EXPECT_FALSE(scene->LoadBackgroundMeshes(true, List(c.files))) << c.what;
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.what;
        EXPECT_EQ(boxes.Messages()[0].text,
                  "Number of Time Step Scenes and Number of Meshes must be the same.");
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_FALSE(scene->backgroundMeshActor) << c.what;
        for (const auto& step : scene->objects) EXPECT_FALSE(step->backgroundMesh);
    }
}

TEST_F(BackgroundMeshesTest, AFailingFileChangesNoStep) {
    OpenSeries(3);
    ASSERT_TRUE(scene->LoadBackgroundMeshes(false, List({Mesh("base.stl", 6)})));
    vtkPolyData* before = scene->objects.front()->backgroundMesh;
    const std::string broken = dir.Write("x2.stl", "solid cut\nfacet normal");
    // The first and third files are readable and match the three steps in number, so the call
    // fails on the second alone. That step 1 still keeps the base mesh shows that nothing is
    // assigned until all the files are read.
    const wxArrayString files = List({Mesh("x1.stl", 5), broken, Mesh("x3.stl", 7)});
    MessageRecorder boxes;
    EXPECT_FALSE(scene->LoadBackgroundMeshes(false, files));
    for (const auto& step : scene->objects) EXPECT_EQ(step->backgroundMesh.Get(), before);
    EXPECT_TRUE(scene->backgroundMeshActor);
    // The reader's message arrives once the command has ended, as from the loader thread.
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Messages().empty(); }, 5000));
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.Contains("x2.stl"));
}

TEST_F(BackgroundMeshesTest, AddAppendsReplaceDropsRemoveEmpties) {
    OpenSeries(4);
    const std::string small = Mesh("small.stl", 5), large = Mesh("large.stl", 9);
    // The counts are 17 and 65, which makes 82 for both together.
    const vtkIdType smallPoints = 2 + 5 * 3, largePoints = 2 + 9 * 7;
    ASSERT_TRUE(scene->LoadBackgroundMeshes(true, List({small})));
    EXPECT_EQ(Points(scene->objects[2]->backgroundMesh), smallPoints);
    ASSERT_TRUE(scene->LoadBackgroundMeshes(true, List({large})));
    for (const auto& step : scene->objects)
        EXPECT_EQ(Points(step->backgroundMesh), smallPoints + largePoints);
    ASSERT_TRUE(scene->LoadBackgroundMeshes(false, List({large})));
    for (const auto& step : scene->objects) EXPECT_EQ(Points(step->backgroundMesh), largePoints);
    // Pairs add step by step.
    ASSERT_TRUE(scene->LoadBackgroundMeshes(true, List({small, small, large, small})));
    EXPECT_EQ(Points(scene->objects[0]->backgroundMesh), largePoints + smallPoints);
    EXPECT_EQ(Points(scene->objects[2]->backgroundMesh), 2 * largePoints);

    // Taken before the removal clears the scene's own pointer, so that the renderer can still be
    // asked about the same actor.
    vtkLODActor* actor = scene->backgroundMeshActor;
    scene->RemoveBackgroundMeshes();
    EXPECT_FALSE(scene->backgroundMeshActor);
    EXPECT_FALSE(scene->renderer->HasViewProp(actor));
    for (const auto& step : scene->objects) EXPECT_FALSE(step->backgroundMesh);
}

TEST_F(BackgroundMeshesTest, OtherPagesAndARunningLoad) {
    const std::string mesh = Mesh("m.stl", 5);
    OpenSeries(2, SceneKind::Assembly);
    MessageRecorder boxes;
    EXPECT_FALSE(scene->LoadBackgroundMeshes(false, List({mesh})));
    // Setting the kind directly spares opening a real image stack; the call is expected to refuse
    // because of the kind, without a message.
    scene->sceneKind = SceneKind::ImageStack;
    EXPECT_FALSE(scene->LoadBackgroundMeshes(false, List({mesh})));
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_FALSE(scene->backgroundMeshActor);

    scene->sceneKind = SceneKind::TimeSeries;
    EXPECT_FALSE(scene->LoadBackgroundMeshes(false, wxArrayString()));
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        // The thread does nothing and may end at once: what makes the scene count as loading is
        // that loaderThread is set.
        scene->loaderThread = std::make_unique<std::thread>([] {});
    }
    EXPECT_FALSE(scene->LoadBackgroundMeshes(false, List({mesh})));
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        // A std::thread that is destroyed before being joined ends the program, so join comes
        // before reset. Waiting under the lock can't block here, as the thread's empty body takes
        // no lock.
        scene->loaderThread->join();
        scene->loaderThread.reset();
    }
    // The recorder has run since the start of the test, so a count of 1 also shows that the empty
    // list was refused silently.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Files are still loading.  Please wait.");
    EXPECT_FALSE(scene->backgroundMeshActor);
}
