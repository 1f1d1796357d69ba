// Movies of recorded frames: the movie script is started with an argument vector, never waited for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "platform/KnownFolders.h"
#include "platform/Processes.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/RecordingCommandRunner.h"
#include "support/TestSupport.h"
#include "views/AnimationNames.h"

using namespace zeblin::test;

namespace {

// Holds a scene built on a frame that is never shown, together with the profile the scene was
// given. A test adds steps, sets the frame folder, calls CreateMovie and then looks at the
// commands the runner recorded or the boxes shown.
class Scene3DMovieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "movie");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        profile = std::make_shared<Profile>();
        scene = std::make_unique<Scene3D>(frame, sizer, profile);
        // xdg is a member, so it is already in place when the script path and the data folder are
        // asked for here.
        script = platform::MovieScriptPath();
        std::filesystem::create_directories(platform::DataFolder());
    }
    void TearDown() override {
        // The scene was built on the frame, so it goes first. The frame is still null if SetUp
        // ended early, because gtest runs TearDown even then.
        scene.reset();
        if (frame) frame->Destroy();
    }
    // Puts one-point objects straight into the scene's list, with step s at x = s: AddSteps(2)
    // gives points at x = 0 and x = 1.
    void AddSteps(int count) {
        for (int s = 0; s < count; ++s) {
            auto poly = vtkSmartPointer<vtkPolyData>::New();
            vtkNew<vtkPoints> points;
            points->InsertNextPoint(s, 0, 0);
            poly->SetPoints(points);
            auto object = std::make_shared<SceneData>(scene.get());
            object->InitFromPointSet(poly);
            scene->objects.push_back(object);
        }
    }
    void InstallScript(mode_t mode) {
        // The stream is a temporary, closed at the end of this statement, so the script is fully
        // written before its mode changes.
        std::ofstream(script) << "#!/bin/sh\nexit 0\n";
        chmod(script.c_str(), mode);
    }

    ScopedXdgDirs xdg;
    wxFrame* frame = nullptr;
    std::shared_ptr<Profile> profile;
    std::unique_ptr<Scene3D> scene;
    std::string script;
};

}  // namespace

// An interval of zero or less counts as 200 ms, hence 1000 / 200 = 5. The rate itself is not
// rounded: 3 ms gives 333.33..., and only the script's argument is cut to one decimal.
TEST(MovieFrameRate, OneThousandOverTheFrameIntervalWith200ForNone) {
    const struct {
        int animationTime;
        double rate;
    } cases[] = {{200, 5.0}, {0, 5.0}, {-5, 5.0}, {1000, 1.0}, {3, 1000.0 / 3}, {300, 1000.0 / 300}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(MovieFrameRate(c.animationTime), c.rate) << c.animationTime;
}

TEST_F(Scene3DMovieTest, TheScriptGetsTheFrameFolderTheRateAndTheMovieWhole) {
    InstallScript(0755);
    RecordingCommandRunner runner;
    AddSteps(2);
    scene->frameFolder = "/runs/my frames/Zeblin_Animation_20250105_090307.045";
    const struct {
        int animationTime;
        const char* rate;
    } cases[] = {{200, "5.0"}, {0, "5.0"}, {-5, "5.0"}, {1000, "1.0"}, {3, "333.3"}};
    // The spaces and both kinds of quote must arrive unchanged, as each argument is passed on its
    // own and not through a shell line.
    const wxString movie = wxString::FromUTF8("/out/it's a \"case\" 1.mp4");
    for (const auto& c : cases) {
        profile->AnimationTime = c.animationTime;
        scene->CreateMovie(movie);
    }
    // Must stop the test on a mismatch, since the loop below indexes started by case.
    ASSERT_EQ(runner.started.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(runner.started[i], (std::vector<std::string>{script, scene->frameFolder.utf8_string(),
                                                               cases[i].rate, movie.utf8_string()}));
}

TEST_F(Scene3DMovieTest, AOneStepSeriesMakesNoMovieAndSaysNothing) {
    // With a script that could run, the single step is the only thing left to hold the movie back.
    InstallScript(0755);
    RecordingCommandRunner runner;
    MessageRecorder boxes;
    AddSteps(1);
    scene->CreateMovie("/out/case.mp4");
    EXPECT_TRUE(runner.started.empty());
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(Scene3DMovieTest, AScriptThatCannotStartShowsTheCommandInAnErrorBox) {
    RecordingCommandRunner runner;
    AddSteps(2);
    scene->frameFolder = "/runs/frames";
    // The text shown puts quotes round the folder and the movie but not round the script or the
    // rate.
    const std::string expected =
        "Unable to execute command '" + script + " \"/runs/frames\" 5.0 \"/out/my case.avi\"'";
    // The order matters: the missing case has to run before the other pass puts a file there.
    for (int mode : {-1, 0644}) {  // missing, then not executable
        SCOPED_TRACE(mode);
        if (mode >= 0) InstallScript(mode_t(mode));
        MessageRecorder boxes;
        scene->CreateMovie("/out/my case.avi");
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text.utf8_string(), expected);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    }
    EXPECT_TRUE(runner.started.empty());
}
