// Playing a series from the view's keys, and File > Save Animation as Movie: the save prompt, then one
// movie script per movie kind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/sizer.h>

#include <wx/aui/auibar.h>
#include <wx/treectrl.h>

#include "FrameTestSupport.h"
#include "app/FileBrowser.h"
#include "support/RecordingCommandRunner.h"
#include "base/AppBase.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "base/SavePathPrompt.h"
#include "platform/KnownFolders.h"
#include "platform/Processes.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

// Each test gets its own settings and its own frame. The fixture owns the settings, but it holds
// the frame as a raw pointer, which TearDown closes and never deletes. The pointer starts as null
// so that TearDown can tell when SetUp ended before making a frame.
class AnimationCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        settings = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
        // The folder has to exist first, since an ofstream creates a file but not its folders and
        // would fail here without a word.
        std::filesystem::create_directories(platform::DataFolder());
        // A script that does nothing and succeeds takes the place of the movie script. The stream
        // is a temporary, so the file is written and closed at the end of this statement, before
        // its mode is changed.
        std::ofstream(platform::MovieScriptPath()) << "#!/bin/sh\nexit 0\n";
        // A file made by an ofstream has no execute permission, so it is added here.
        chmod(platform::MovieScriptPath().c_str(), 0755);
    }
    void TearDown() override {
        // The prompt set by a test captures that test's local variables by reference. They are
        // gone by now, so the prompt is replaced before closing the frame can run any more code.
        SetSavePathPrompt(SavePathPrompt());
        // The argument true means that the close cannot be vetoed. Pending events are then run
        // while the settings still exist, because handling them may need the settings.
        if (frame) frame->Close(true);
        RunPending();
        settings.reset();
    }
    // Builds a time series page directly, without reading files: each step is a single point at
    // (s, 0, 0). The page owns the scene, so the returned pointer is good only as long as the page
    // is.
    Scene3D* AddSeries(int steps) {
        auto profile = std::make_shared<Profile>();
        auto* page = new ScenePanel(frame, SceneKind::TimeSeries, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        // The last argument selects the page, which makes it the current one for the frame's
        // commands.
        frame->notebook->AddPage(page, "scene", true);
        for (int s = 0; s < steps; ++s) {
            auto poly = vtkSmartPointer<vtkPolyData>::New();
            vtkNew<vtkPoints> points;
            points->InsertNextPoint(s, 0, 0);
            poly->SetPoints(points);
            auto object = std::make_shared<SceneData>(page->scene.get());
            object->InitFromPointSet(poly);
            // Names count from 1, so the first step is case_1.csv. The folder and the name offered
            // by the save prompt are expected to follow from it.
            object->sourceFile = wxFileName(wxString::Format("/data/runs/case_%d.csv", s + 1));
            page->scene->objects.push_back(object);
        }
        // Set by hand, as if a play had already recorded its frames. The folder need not exist,
        // because the test only checks that its path reaches the script.
        page->scene->frameFolder = "/data/runs/Zeblin_Animation_20250105_090307.045";
        return page->scene.get();
    }

    std::unique_ptr<AppSettingsFixture> settings;
    ZeblinFrame* frame = nullptr;
};

}  // namespace

TEST_F(AnimationCommandsTest, AllMakesTheThreeKindsAndAnyOtherNameOneMovie) {
    AddSeries(2);
    struct Asked {
        wxString title, wildcard, folder, name;
    } asked;
    // Captured by reference, so one prompt serves every case: the loop changes the answer just
    // before it runs the command.
    wxString answer;
    SetSavePathPrompt([&](wxWindow* parent, const wxString& title, const wxString& wildcard,
                          const wxString& folder, const wxString& name) {
        EXPECT_EQ(parent, frame);
        asked = {title, wildcard, folder, name};
        return answer;
    });
    // Each case pairs the path chosen in the prompt with the movies expected from it, in order.
    // For example, /out/case.all drops its ending and gives case.avi, case.mp4 and case.ogg in the
    // same folder.
    const struct {
        const char* chosen;
        std::vector<std::string> movies;
    } cases[] = {
        {"", {}},  // Cancel
        {"/out/case.all", {"/out/case.avi", "/out/case.mp4", "/out/case.ogg"}},
        {"/out/case.ALL", {"/out/case.ALL"}},  // only "all" itself means all
        {"/out/my \"best\" case.mp4", {"/out/my \"best\" case.mp4"}},
    };
    wxCommandEvent event(wxEVT_MENU);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // A new recorder for each case, so that commands started by an earlier case are not
        // counted again.
        RecordingCommandRunner runner;
        answer = wxString::FromUTF8(c.chosen);
        frame->OnSaveMovie(event);
        EXPECT_EQ(asked.title, "Save Movie As");
        EXPECT_EQ(asked.wildcard, "Movie Files (*.avi,*.mp4,*.ogg)|*.avi;*.mp4;*.ogg|All files (*.*)|*.*");
        EXPECT_EQ(asked.folder, "/data/runs");
        EXPECT_EQ(asked.name, "case_1.avi");
        std::vector<std::string> movies;
        for (const auto& argv : runner.started) {
            // This must stop the test, since argv[3] is read below. The count also shows that a
            // path with spaces and quotes stays one argument, with no shell quoting added.
            ASSERT_EQ(argv.size(), 4u);
            EXPECT_EQ(argv[0], platform::MovieScriptPath());
            EXPECT_EQ(argv[1], "/data/runs/Zeblin_Animation_20250105_090307.045");
            EXPECT_EQ(argv[2], "5.0");
            movies.push_back(argv[3]);
        }
        // Compares number, order and text at once. For Cancel both lists are empty, which means
        // that no script was started.
        EXPECT_EQ(movies, c.movies);
    }
}

// As a user plays a series: three point files opened as one, the key a in the view, then Escape.
TEST_F(AnimationCommandsTest, TheKeyAPlaysAndRecordsTheSeriesAndEscapeStopsIt) {
    TempDir dir;
    auto* files = new wxArrayString;
    for (int s = 1; s <= 3; ++s)
        files->Add(wxString::FromUTF8(dir.Write(wxString::Format("run_%04d.csv", s).utf8_string(),
                                                "X,Y,Z\n0,0,0\n1,0,0\n0,1," + std::to_string(s) + "\n")));
    // Accepts the options dialog without showing it. The prompt is static and would outlast this
    // test, so the previous one is put back once the files are loaded.
    auto previous = ZeblinFrame::SetOptionsPrompt([](wxDialog*) { return int(wxID_OK); });
    frame->OpenDataFiles(files, false);
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    EXPECT_TRUE(PumpUntil([&] { return LoadEnded(*scene, 3); }, 60000));
    ZeblinFrame::SetOptionsPrompt(std::move(previous));
    ASSERT_EQ(scene->sceneKind, SceneKind::TimeSeries);
    // Once the series is in, the status bar names the step shown, the first, among all three.
    auto status = [&] { return frame->statusBar->GetStatusText(1); };
    EXPECT_TRUE(PumpUntil([&] { return status() == "File 1 / 3"; }, 5000)) << status();
    // Keeps handling events after the text has appeared and then reads it again, to catch a late
    // message that would overwrite it.
    PumpFor(200);
    EXPECT_EQ(status(), "File 1 / 3");
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(host);
    // Each attempt renders before it asks, so that the view has a chance to set up its OpenGL
    // context while events are pumped.
    ASSERT_TRUE(PumpUntil([&] {
        host->Render();
        return host->IsGLReady();
    }));

    // Gives the key to the VTK interactor directly, so the result does not depend on which window
    // has the keyboard focus. Observers run inside InvokeEvent, and their effect can be checked
    // right after the call.
    auto key = [&](char code) {
        scene->interactor->SetKeyEventInformation(0, 0, code, 0, nullptr);
        scene->interactor->InvokeEvent(vtkCommand::CharEvent);
    };
    key('a');
    ASSERT_EQ(scene->interactionState, InteractionState::Animating);
    EXPECT_EQ(frame->playTool->GetLabel(), "Stop Animation");
    EXPECT_TRUE(scene->captionActor->GetVisibility());
    // Every step of the play names itself there too.
    for (int step : {1, 2, 0}) {
        // The play starts at index 0, so the next steps are 1 and 2, and then it wraps round to 0.
        // The status text counts from 1: index 2 reads "File 3 / 3".
        EXPECT_TRUE(PumpUntil([&] { return scene->currentIndex == step; }, 10000)) << step;
        EXPECT_EQ(status(), wxString::Format("File %d / 3", step + 1));
    }
    const std::string folder = scene->frameFolder.utf8_string();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // The frame folder must lie beside the data files, and the rest of its name is left open.
    EXPECT_EQ(folder.rfind(dir.Path() + "/Zeblin_Animation_", 0), 0u) << folder;
    auto recorded = [&] {
        for (const char* name : {"image00000.jpg", "image00001.jpg", "image00002.jpg"})
            if (!std::filesystem::exists(folder + "/" + name)) return false;
        return true;
    };
    // Waits for the files separately, because a step can be shown before its image is on disk.
    EXPECT_TRUE(PumpUntil(recorded, 20000));
    // The browser lists the new frame folder and selects in its own tree: that is no choice in the scene
    // tree, and the play goes on.
    frame->CreateFileBrowser();
    ASSERT_TRUE(frame->fileBrowser);
    frame->fileBrowser->RelistAt(wxString::FromUTF8(folder + "/image00000.jpg"));
    RunPending();
    ASSERT_EQ(scene->interactionState, InteractionState::Animating);
    EXPECT_EQ(frame->playTool->GetLabel(), "Stop Animation");
    key(27);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(frame->playTool->GetLabel(), "Play Animation");
    EXPECT_FALSE(scene->captionActor->GetVisibility());

    // A step chosen in the scene tree ends a play, and the tool offers Play again.
    key('a');
    ASSERT_EQ(scene->interactionState, InteractionState::Animating);
    // The event is built by hand for the second step and handled within ProcessEvent, so the play
    // must already have ended when the next line checks it.
    wxTreeEvent choice(wxEVT_TREE_SEL_CHANGED, frame->sceneTree, scene->objects[1]->treeItem);
    frame->sceneTree->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(frame->playTool->GetLabel(), "Play Animation");
}
