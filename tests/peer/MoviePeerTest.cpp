// Opt-in check (ctest -L peer): the sample movie script, on Debian's ffmpeg, turns frames the animation
// recorded into a movie that ffprobe reads back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"
#include "../scene/ViewTestSupport.h"
#include "support/TestDataDir.h"

using namespace zeblin::test;

namespace {

// Asks the shell's own lookup, so a program counts as present when the PATH finds it. The name
// goes into the command unquoted and must be a plain word.
bool HaveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects standard output only and drops the exit status, so a command that fails shows up as
// missing text. A line longer than the buffer arrives in pieces that join up again; if the pipe
// can't be opened the result is empty.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

// Makes one shell word of any text: a quote inside closes the string, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TEST(MoviePeer, TheSampleScriptMakesAnMp4OfTheRecordedFrames) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    // The sample in the source tree, three folders above this folder's data.
    const std::string script =
        (std::filesystem::path(TestDataDir()).parent_path().parent_path().parent_path() / "resources" /
         "CreateMovie.sh")
            .string();
    TempDir dir;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "movie peer");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    auto profile = std::make_shared<Profile>();
    auto scene = std::make_unique<Scene3D>(frame, sizer, profile);
    frame->SetClientSize(160, 120);
    frame->Show();
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(host);
    // The size takes effect only as events are handled, so this renders until the window is ready
    // at 160 x 120, the size the probe expects of the movie.
    ASSERT_TRUE(PumpUntil([&] {
        host->Render();
        const int* size = host->GetRenderWindow()->GetSize();
        return host->IsGLReady() && size[0] == 160 && size[1] == 120;
    }));
    for (int s = 0; s < 10; ++s) {
        auto poly = vtkSmartPointer<vtkPolyData>::New();
        vtkNew<vtkPoints> points;
        points->InsertNextPoint(s, 0, 0);
        points->InsertNextPoint(s, 1, 0);
        poly->SetPoints(points);
        auto object = std::make_shared<SceneData>(scene.get());
        object->InitFromPointSet(poly);
        object->sourceFile = wxFileName(wxString::FromUTF8(dir.File("step " + std::to_string(s) + ".csv")));
        scene->objects.push_back(object);
    }
    scene->SelectStep(0, true, 0);
    scene->Animate(true, 0, 0, 0);
    for (int i = 0; i < 10; ++i) {  // steps 1 to 9, then the wrap records step 0
        // Sets the last frame far enough back that the tick finds the next one due without
        // waiting. The cast makes the whole product 64-bit; 10^12 would overflow an int.
        scene->lastFrameTime -= int64_t(1000) * 1000 * 1000 * 1000;
        scene->AnimationTick();
    }
    scene->Animate(false, 0, 0, 0);
    const std::string frames = scene->frameFolder.utf8_string();
    // The blanks and the apostrophe test the quoting, here and inside the script.
    const std::string movie = dir.File("it's a case.mp4");
    ASSERT_EQ(std::system(("timeout 120 " + Quoted(script) + " " + Quoted(frames) + " 5.0 " + Quoted(movie) +
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    // With -count_frames ffprobe decodes the stream and counts what it reads. Each value comes as
    // a key=value line, so the newline in the searches below keeps 10 from matching 100.
    const std::string probe = Output(
        "timeout 60 ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames,r_frame_rate,width,height -of default=nw=1 " +
        Quoted(movie));
    EXPECT_NE(probe.find("width=160\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=120\n"), std::string::npos) << probe;
    // The rate 5.0 given to the script, as ffprobe's fraction.
    EXPECT_NE(probe.find("r_frame_rate=5/1\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=10\n"), std::string::npos) << probe;

    // The scene was built on the frame, so it goes first.
    scene.reset();
    frame->Destroy();
}

}  // namespace
