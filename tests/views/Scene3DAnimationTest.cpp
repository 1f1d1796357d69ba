/*
 * Plays time series in a real window and checks which step, camera position, caption and recorded
 * frame result. The fixture builds a scene in a shown frame, AddSteps fills it with small point
 * sets, and Tick moves the animation on without waiting. The first pass writes a JPEG for each
 * frame shown and later passes show those files again, so many tests count ticks and files
 * together. Animate takes start or stop, the rotation axis (0 for none), the degrees per tick and
 * the total. Tests that depend on exact times or folder names install FakeClock before the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkJPEGReader.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"
#include "views/AnimationClock.h"
#include "views/AnimationNames.h"
#include "../scene/ViewTestSupport.h"

using zeblin::test::LogRecorder;
using zeblin::test::MessageRecorder;
using zeblin::test::TempDir;

namespace {

// A clock that moves only when told; its local time is the one given.
class FakeClock : public AnimationClock {
  public:
    // The constructor installs this clock and keeps the one it replaced; the destructor puts that
    // one back. A test declares it as a local, so it is gone before TearDown destroys the scene.
    FakeClock() : previous_(SetAnimationClock(this)) {}
    ~FakeClock() override { SetAnimationClock(previous_); }
    int64_t MonotonicNanoseconds() override { return now; }
    wxDateTime LocalTime() override { return local; }
    // One millisecond is 1,000,000 nanoseconds.
    void AdvanceMs(int64_t ms) { now += ms * 1000000; }

    // This is 1000 seconds in nanoseconds. The cast stands first so that the product is worked out
    // in 64 bits; it would overflow an int.
    int64_t now = int64_t(1000) * 1000 * 1000 * 1000;
    // The order is day, month, year, hour, minute, second, millisecond: 5 January 2025,
    // 09:03:07.045.
    wxDateTime local = wxDateTime(5, wxDateTime::Jan, 2025, 9, 3, 7, 45);

  private:
    AnimationClock* previous_;
};

std::vector<std::string> JpegFiles(const wxString& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code the iterator does not throw; a folder that is missing or unreadable gives
    // an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder.utf8_string(), ec))
        if (entry.path().extension() == ".jpg") names.push_back(entry.path().filename().string());
    // The order of directory entries is unspecified. The numbers in the names are zero-padded, so
    // sorting by text is also sorting by frame.
    std::sort(names.begin(), names.end());
    return names;
}

// Both ends are included: FrameNames(0, 45) gives 46 names.
std::vector<std::string> FrameNames(int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) names.push_back(AnimationFrameFileName(i).utf8_string());
    return names;
}

class Scene3DAnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "animation");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        profile = std::make_shared<Profile>();
        // Becomes the frame interval in milliseconds, short enough for the tests that wait for the
        // real timer.
        profile->AnimationTime = 20;
        scene = std::make_unique<Scene3D>(frame, sizer, profile);
        scene->CreateWidgets();  // the caption, scalar bar, axes and frame image of a series page
        frame->SetClientSize(160, 120);
        frame->Show();
        // Frames are recorded from the window's pixels, which exist once it is on screen.
        auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        ASSERT_TRUE(host);
        ASSERT_TRUE(zeblin::test::PumpUntil([&] {
            host->Render();
            return host->IsGLReady();
        }));
    }
    // Also runs when SetUp ended early, so both pointers may still be null. The scene goes first
    // because it was built on the frame and uses its window.
    void TearDown() override {
        scene.reset();
        if (frame) frame->Destroy();
    }

    // Steps whose field T runs from first to first + 1 over two points, read from run_0001.csv and up
    // in the test's folder (or from the names given).
    void AddSteps(int count, std::vector<std::string> names = {}) {
        for (int s = 0; s < count; ++s) {
            auto poly = vtkSmartPointer<vtkPolyData>::New();
            vtkNew<vtkPoints> points;
            vtkNew<vtkCellArray> verts;
            vtkNew<vtkFloatArray> t;
            t->SetName("T");
            for (int i = 0; i < 2; ++i) {
                vtkIdType id = points->InsertNextPoint(i, s, 0);
                verts->InsertNextCell(1, &id);
                // Step s holds 4s and 4s + 1: 0 and 1, then 4 and 5, then 8 and 9. The gaps let a
                // test tell the range of one step from the range of the series.
                t->InsertNextValue(float(4 * s + i));
            }
            poly->SetPoints(points);
            poly->SetVerts(verts);
            poly->GetPointData()->AddArray(t);
            auto object = std::make_shared<SceneData>(scene.get());
            object->InitFromPointSet(poly);
            object->index = s;
            // Counts what the scene already holds, so a second call goes on with the next file
            // number instead of repeating run_0001.
            const int number = int(scene->objects.size()) + 1;
            const std::string name =
                s < int(names.size()) ? names[s] : wxString::Format("run_%04d.csv", number).utf8_string();
            // Only the path is set; no file is written. It lies in the temporary folder, and so
            // does the frame folder that is made beside it.
            object->sourceFile = wxFileName(wxString::FromUTF8(dir.File(name)));
            (*object->fieldTable)["T"] = std::make_unique<FieldInfo>("T", "float", false, "", "Other");
            EXPECT_TRUE(scene->AddSceneData(object, false));
        }
        scene->SelectStep(0, true, 0);
    }

    // The next tick finds the frame interval passed.
    void Tick() {
        // Moves the time of the last frame back by 1000 seconds, far more than any interval used
        // with it, so the tick is due at once.
        scene->lastFrameTime -= int64_t(1000) * 1000 * 1000 * 1000;
        scene->AnimationTick();
    }

    // Ticks until the step is current again after at least one other step was shown.
    int TicksUntilBackAt(int index) {
        int ticks = 0;
        do {
            Tick();
            ++ticks;
        } while (scene->currentIndex != index && ticks < 1000);
        return ticks;
    }

    // Declared before the scene, so it is destroyed after it and the folder outlives whatever the
    // scene still holds in it.
    TempDir dir;
    wxFrame* frame = nullptr;
    std::shared_ptr<Profile> profile;
    std::unique_ptr<Scene3D> scene;
};

}  // namespace

TEST_F(Scene3DAnimationTest, StartNeedsASeriesOfTwoStepsAndAValidFilter) {
    MessageRecorder boxes;
    AddSteps(1);
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);

    AddSteps(1);
    // There are two steps now, so the kind of scene is the only thing that stands in the way.
    scene->sceneKind = SceneKind::Assembly;
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    scene->sceneKind = SceneKind::TimeSeries;

    scene->filterValid = false;
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    // One message after three refused starts: only the invalid filter is reported, the other two
    // refusals are silent.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Invalid filter.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");

    scene->Animate(false, 0, 0, 0);  // a stop while idle does nothing
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
}

TEST_F(Scene3DAnimationTest, StepsAdvanceAfterTheIntervalWrapAndStopAtTheFirstStep) {
    AddSteps(3);
    // Starts away from step 0, so that the check for step 0 after the start means something.
    scene->SelectStep(2, true, 0);
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, InteractionState::Animating);
    EXPECT_EQ(scene->currentIndex, 0);  // it plays from the first step
    EXPECT_NE(scene->animationTimerId, 0);
    EXPECT_EQ(scene->frameInterval, 20);

    // A minute is far longer than the test has been running, so this direct tick must change
    // nothing.
    scene->frameInterval = 60000;
    scene->AnimationTick();  // the interval has not passed
    EXPECT_EQ(scene->currentIndex, 0);
    scene->frameInterval = 20;
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        Tick();
        shown.push_back(scene->currentIndex);
    }
    // After the last step the run goes back to step 0.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0}));

    // The view's own timer drives it too.
    EXPECT_TRUE(zeblin::test::PumpUntil([&] { return scene->currentIndex != 0; }));

    // A new actor is visible by default, so finding it hidden afterwards shows that the stop did
    // it.
    scene->captionActor = vtkSmartPointer<vtkTextActor>::New();
    scene->Animate(false, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(scene->currentIndex, 0);
    EXPECT_EQ(scene->animationTimerId, 0);
    EXPECT_FALSE(scene->captionActor->GetVisibility());
    const int stopped = scene->currentIndex;
    // Five intervals of 20 ms, enough for a timer that was still running to show another step.
    zeblin::test::PumpFor(100);
    EXPECT_EQ(scene->currentIndex, stopped);  // no tick after the stop
}

TEST_F(Scene3DAnimationTest, ShowcaseTurnOnTheLastStepUntilTheTotalIsReached) {
    AddSteps(2);
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    // The camera sits 10 units out on the z axis. A quarter turn about the view-up axis must bring
    // it to x = 10 or -10 with z = 0.
    camera->SetPosition(0, 0, 10);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetViewUp(0, 1, 0);
    scene->Animate(true, 2, 30, 90);  // about the view-up axis
    // With two steps, one tick reaches the last one, and the turn begins on the tick after it.
    Tick();
    ASSERT_EQ(scene->currentIndex, 1);
    // 90 degrees at 30 per tick takes three ticks, during which the step stays the same.
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_DOUBLE_EQ(scene->rotationDone, 90);
    EXPECT_EQ(scene->currentIndex, 1);
    // The absolute value leaves the direction of the turn open; only the quarter turn is checked.
    EXPECT_NEAR(std::abs(camera->GetPosition()[0]), 10, 1e-9);  // a quarter turn
    EXPECT_NEAR(camera->GetPosition()[2], 0, 1e-9);
    Tick();
    EXPECT_EQ(scene->currentIndex, 0);

    scene->Animate(false, 0, 0, 0);
    scene->Animate(true, 1, 10, 20);  // about the horizontal axis, the other way
    // Step and total change sign together, so the turn still runs toward its total. The new start
    // also sets the 90 degrees already done back to 0.
    EXPECT_DOUBLE_EQ(scene->rotationStep, -10);
    EXPECT_DOUBLE_EQ(scene->rotationTotal, -20);
    EXPECT_DOUBLE_EQ(scene->rotationDone, 0);
}

TEST_F(Scene3DAnimationTest, ColourRangeSpansEveryStep) {
    AddSteps(3);
    scene->colorFieldName = "T";
    scene->Animate(true, 0, 0, 0);
    EXPECT_TRUE(scene->useAnimationRange[1]);
    // The three steps run 0 to 1, 4 to 5 and 8 to 9, so the common range is 0 to 9, although only
    // the first step is on show.
    EXPECT_DOUBLE_EQ(scene->animationColorRange[0], 0);
    EXPECT_DOUBLE_EQ(scene->animationColorRange[1], 9);

    scene->Animate(false, 0, 0, 0);
    scene->colorFieldName = "Pressure";  // not a field: no common range
    scene->Animate(true, 0, 0, 0);
    EXPECT_FALSE(scene->useAnimationRange[1]);
}

TEST_F(Scene3DAnimationTest, ABadExpressionAndClosingThePageStopIt) {
    AddSteps(2);
    scene->Animate(true, 0, 0, 0);
    Tick();
    MessageRecorder boxes;
    // No step has a field of this name, so the filter fails. That ends the animation, returns to
    // step 0 and shows one message.
    EXPECT_FALSE(scene->ApplyFilterExpression(scene->objects[0], "Pressure > 1"));
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(scene->currentIndex, 0);
    EXPECT_EQ(boxes.Messages().size(), 1u);

    scene->Animate(true, 0, 0, 0);
    // The test holds its own reference, so the actor can still be asked after the scene is
    // destroyed.
    auto caption = vtkSmartPointer<vtkTextActor>::New();
    scene->captionActor = caption;
    scene.reset();  // the page goes while it plays
    EXPECT_FALSE(caption->GetVisibility());
    zeblin::test::PumpFor(50);  // no tick reaches the scene that went
}

TEST_F(Scene3DAnimationTest, TheFirstPassRecordsEachStepOnceAndLaterPassesReplayIt) {
    AddSteps(2);
    scene->Animate(true, 0, 0, 0);
    const wxString folder = scene->frameFolder;
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(JpegFiles(folder).empty());  // step 0 is recorded only when the run wraps to it
    Tick();
    // The first tick moves to step 1 and records that one, so image00001 exists before image00000.
    EXPECT_EQ(JpegFiles(folder), FrameNames(1, 1));
    EXPECT_EQ(scene->objects[1]->recordedFrameCount, 1);
    Tick();
    EXPECT_EQ(scene->currentIndex, 0);
    EXPECT_EQ(JpegFiles(folder), FrameNames(0, 1));
    EXPECT_FALSE(scene->framesShown);  // a live frame

    Tick();  // step 1 again: its recorded frame in place of the scene
    EXPECT_EQ(scene->currentIndex, 1);
    EXPECT_TRUE(scene->framesShown);
    EXPECT_TRUE(scene->frameImageActor->GetVisibility());
    // The recorded image already contains the axes, caption and scalar bar, so the live ones must
    // be hidden while it is shown.
    for (vtkProp* prop :
         {static_cast<vtkProp*>(scene->axesActor), static_cast<vtkProp*>(scene->mainActor),
          static_cast<vtkProp*>(scene->partActors[0]), static_cast<vtkProp*>(scene->captionActor),
          static_cast<vtkProp*>(scene->scalarBarActor)})
        EXPECT_FALSE(prop->GetVisibility());
    ASSERT_TRUE(scene->frameReader);
    EXPECT_EQ(std::string(scene->frameReader->GetFileName()), folder.utf8_string() + "/image00001.jpg");
    // The wrap is replayed too: the reader moves on to step 0's file, and the counts below stay at
    // 1 because a replay records nothing.
    Tick();
    EXPECT_EQ(std::string(scene->frameReader->GetFileName()), folder.utf8_string() + "/image00000.jpg");
    EXPECT_EQ(scene->objects[0]->recordedFrameCount, 1);
    EXPECT_EQ(scene->objects[1]->recordedFrameCount, 1);

    scene->Animate(false, 0, 0, 0);
    // The stop brings the live scene back in place of the image, but without the caption, which
    // belongs to the animation.
    EXPECT_FALSE(scene->framesShown);
    EXPECT_TRUE(scene->partActors[0]->GetVisibility());
    EXPECT_FALSE(scene->captionActor->GetVisibility());
    EXPECT_EQ(JpegFiles(folder), FrameNames(0, 1));  // the frames stay for a movie
}

TEST_F(Scene3DAnimationTest, TheShowcaseTurnIsRecordedOnceAndReplayedWithTheSteps) {
    AddSteps(10);
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    scene->Animate(true, 2, 10, 360);
    const wxString folder = scene->frameFolder;
    // Nine ticks reach step 9, 360 / 10 = 36 ticks turn it and one wraps round: 46 in all. Each
    // records a frame, numbered 0 to 45.
    for (int i = 0; i < 9 + 36 + 1; ++i) Tick();  // nine steps, the turn, the wrap to step 0
    EXPECT_EQ(scene->currentIndex, 0);
    EXPECT_DOUBLE_EQ(scene->rotationDone, 360);
    // One frame for arriving at the last step and 36 for the turn.
    EXPECT_EQ(scene->objects[9]->recordedFrameCount, 37);
    EXPECT_EQ(JpegFiles(folder), FrameNames(0, 45));

    // The next pass shows all 46 recorded frames and writes none.
    const double* position = camera->GetPosition();
    // GetPosition returns a pointer into the camera, so the numbers are copied; comparing through
    // the pointer alone would compare the position with itself.
    const double before[3] = {position[0], position[1], position[2]};
    int replayed = 0;
    for (int i = 0; i < 46; ++i) {
        Tick();
        // The flag adds 1 for each tick that showed a recorded image.
        replayed += scene->framesShown;
    }
    EXPECT_EQ(replayed, 46);
    EXPECT_EQ(scene->currentIndex, 0);
    EXPECT_EQ(JpegFiles(folder).size(), 46u);
    EXPECT_EQ(camera->GetPosition()[0], before[0]);  // the replayed turn does not turn the camera
    EXPECT_EQ(scene->objects[9]->recordedFrameCount, 37);
}

TEST_F(Scene3DAnimationTest, XAxisRotationTurnsByNegativeElevation) {
    AddSteps(2);
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    camera->SetPosition(0, 0, 10);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetViewUp(0, 1, 0);
    scene->Animate(true, 1, 10, 20);
    Tick();  // step 1 recorded
    Tick();  // first turn
    EXPECT_DOUBLE_EQ(scene->rotationDone, -10);
    // Ten degrees is pi / 18. From z = 10, an elevation of -10 degrees puts the camera at y = -10
    // sin(10°), about -1.74.
    EXPECT_NEAR(camera->GetPosition()[1], -10 * std::sin(M_PI / 18), 1e-9);
    const double* up = camera->GetViewUp();
    const double* dop = camera->GetDirectionOfProjection();
    // The dot product of view-up and viewing direction is 0 only when they are at right angles.
    // Elevation alone moves the camera without turning its view-up.
    EXPECT_NEAR(up[0] * dop[0] + up[1] * dop[1] + up[2] * dop[2], 0, 1e-9);  // view-up made orthogonal
}

TEST_F(Scene3DAnimationTest, ZeroAnimationTimeMeans200MillisecondsOnAMonotonicClock) {
    FakeClock clock;
    profile->AnimationTime = 0;
    AddSteps(2);
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->frameInterval, 200);
    // Exactly 200 ms is not enough: a tick is due only once more than the interval has passed, so
    // the one further millisecond below brings step 1.
    clock.AdvanceMs(200);
    scene->AnimationTick();
    EXPECT_EQ(scene->currentIndex, 0);
    clock.AdvanceMs(1);
    scene->AnimationTick();
    EXPECT_EQ(scene->currentIndex, 1);
    // 150 ms after the last frame is too early, although 351 ms have gone by since the start.
    clock.AdvanceMs(150);
    scene->AnimationTick();  // the interval counts from the end of the last frame
    EXPECT_EQ(scene->currentIndex, 1);
}

TEST_F(Scene3DAnimationTest, AnOddWindowRecordsFramesOfTheEvenSizeBelow) {
    frame->SetClientSize(801, 601);
    frame->Layout();
    vtkRenderWindow* window = scene->interactor->GetRenderWindow();
    // The resize takes effect through window events, so the test waits until the render window
    // itself reports the odd size. Recording earlier could use the old one.
    ASSERT_TRUE(zeblin::test::PumpUntil([&] {
        const int* size = window->GetSize();
        return size[0] == 801 && size[1] == 601;
    }));
    AddSteps(2);
    scene->Animate(true, 0, 0, 0);
    Tick();
    vtkNew<vtkJPEGReader> reader;
    const std::string file = scene->frameFolder.utf8_string() + "/image00001.jpg";
    // Stops here if the frame was not written or is no JPEG; the size checks below need a decoded
    // image.
    ASSERT_TRUE(reader->CanReadFile(file.c_str()));
    reader->SetFileName(file.c_str());
    reader->Update();
    const int* dims = reader->GetOutput()->GetDimensions();
    EXPECT_EQ(dims[0], 800);
    EXPECT_EQ(dims[1], 600);
}

TEST_F(Scene3DAnimationTest, TheFrameFolderIsNamedByTheStartTimeBesideTheFirstFile) {
    FakeClock clock;
    // The display name is the first part of the folder name and is shared by the whole
    // application. It is needed only while Animate builds the name, and is put back straight
    // after.
    const wxString savedName = wxTheApp->GetAppDisplayName();
    wxTheApp->SetAppDisplayName("Zeblin");
    AddSteps(2);
    scene->Animate(true, 0, 0, 0);
    wxTheApp->SetAppDisplayName(savedName);
    // The last part, .045, is the milliseconds of the fake local time.
    EXPECT_EQ(scene->frameFolder.utf8_string(), dir.File("Zeblin_Animation_20250105_090307.045"));
    EXPECT_TRUE(std::filesystem::is_directory(scene->frameFolder.utf8_string()));
    EXPECT_EQ(scene->animationStartDate, "2025-01-05");
    EXPECT_EQ(scene->animationStartTime, "09:03:07");

    // A later start keeps the folder while it exists.
    scene->Animate(false, 0, 0, 0);
    // A name made now would read 090407, so an unchanged folder shows that it was kept and not
    // named again.
    clock.local += wxTimeSpan::Minutes(1);
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->frameFolder.utf8_string(), dir.File("Zeblin_Animation_20250105_090307.045"));
}

TEST_F(Scene3DAnimationTest, TheCaptionFillsTheTemplatesMarkersInTurn) {
    FakeClock clock;
    // %S is the step counted from 1 and %F the file name without its extension. %E is that same
    // number times the scale: step index 1 at 0.5 gives 2 x 0.5 = 1, and index 0 at 2 gives 2.00.
    // %D and %T are the start date and time, %P the number of points. In the last case %F first
    // gives a%S, and the later %S pass then turns it into a4.
    struct Case {
        const char* title;
        const char* format;
        double scale;
        int step;
        const char* caption;
    } cases[] = {
        {"Step %S of %F", "-11.9f", 1, 2, "Step 3 of run_0003"},
        {"%E", "-11.9f", 0.5, 1, "1.000000000"},
        {"%E s", ".2f", 2, 0, "2.00 s"},
        {"%D %T, %P points", "-11.9f", 1, 0, "2025-01-05 09:03:07, 2 points"},
        {"%F", "-11.9f", 1, 3, "a4"},  // the file a%S.csv: its marker is replaced after the name
    };
    AddSteps(4, {"run_0001.csv", "run_0002.csv", "run_0003.csv", "a%S.csv"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        profile->AnimationTitle = c.title;
        profile->AnimationElapsedTimeFormat = c.format;
        profile->AnimationElapsedTimeScale = c.scale;
        scene->Animate(true, 0, 0, 0);
        scene->SelectStep(c.step, true, 0);
        scene->UpdateCaption(c.step);
        EXPECT_STREQ(scene->captionActor->GetInput(), c.caption);
        EXPECT_TRUE(scene->captionActor->GetVisibility());
        scene->Animate(false, 0, 0, 0);
    }
}

TEST_F(Scene3DAnimationTest, AnElapsedTimeFormatOtherThanOneFloatingConversionIsRefused) {
    // Accepted are flags, a width and a precision of up to three digits each, and one of the
    // letters a, e, f or g in either case.
    for (const char* good : {"-11.9f", "e", "+08.3g", ".2f", "#A", "999.999E"})
        EXPECT_TRUE(IsElapsedTimeFormat(good)) << good;
    // The refused formats bring a length modifier, a width taken from an argument, a percent sign
    // or second conversion, a fourth digit, trailing text, or no floating conversion. The value is
    // passed as one floating number, and printf reading it as anything else is undefined
    // behaviour.
    for (const char* bad : {"", "d", "s", "n", "5.2lf", "f%s", "*.2f", "%f", "1000f", "f ", ".1000f", "-"})
        EXPECT_FALSE(IsElapsedTimeFormat(bad)) << bad;

    LogRecorder log;
    AddSteps(2);
    profile->AnimationTitle = "%E";
    profile->AnimationElapsedTimeFormat = "s%n";
    scene->Animate(true, 0, 0, 0);
    // The refused format does not empty the caption: the value appears with nine decimals, and the
    // log line below names the format.
    EXPECT_STREQ(scene->captionActor->GetInput(), "1.000000000");
    bool logged = false;
    for (const auto& line : log.Lines())
        logged |= line.text == "Invalid elapsed time format 's%n'." && line.colour == "YELLOW";
    EXPECT_TRUE(logged);
}

TEST_F(Scene3DAnimationTest, AStartAfterAViewChangeRecordsAnewUnderTheSameNames) {
    AddSteps(2);
    // The colour field makes the stop below colour step 0 again, which is what marks the view as
    // changed.
    scene->colorFieldName = "T";
    scene->Animate(true, 0, 0, 0);
    Tick();
    Tick();
    const wxString folder = scene->frameFolder;
    ASSERT_EQ(JpegFiles(folder), FrameNames(0, 1));
    scene->Animate(false, 0, 0, 0);  // colouring step 0 again while idle changes the view
    EXPECT_TRUE(scene->viewChanged);
    EXPECT_EQ(JpegFiles(folder), FrameNames(0, 1));

    // A start with the mark set deletes the old frames, sets the counts to 0 and clears the mark,
    // but stays in the same folder.
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->frameFolder, folder);
    EXPECT_TRUE(JpegFiles(folder).empty());
    EXPECT_EQ(scene->objects[0]->recordedFrameCount, 0);
    EXPECT_EQ(scene->objects[1]->recordedFrameCount, 0);
    EXPECT_FALSE(scene->viewChanged);
    // The names stay, but the count decides: step 1 is live, not a replay of its deleted file.
    Tick();
    EXPECT_FALSE(scene->framesShown);
    EXPECT_EQ(JpegFiles(folder), FrameNames(1, 1));
    EXPECT_EQ(scene->objects[1]->recordedFrames[0], folder + "/image00001.jpg");

    // Without a view change a start replays what was recorded.
    Tick();
    // Without a colour field the stop has nothing to colour again. The mark is also cleared by
    // hand, so the next start finds both steps recorded and the view unchanged.
    scene->colorFieldName.clear();
    scene->Animate(false, 0, 0, 0);
    scene->viewChanged = false;
    scene->Animate(true, 0, 0, 0);
    Tick();
    EXPECT_TRUE(scene->framesShown);
}

TEST_F(Scene3DAnimationTest, AFrameThatCannotBeWrittenIsLoggedAndEndsTheTicks) {
    FakeClock clock;
    AddSteps(3);
    // A file where the frame folder should be: the folder cannot be made, so no frame can be written.
    const wxString folder = AnimationFolderPath(
        wxString::FromUTF8(dir.Path()),
        wxTheApp->GetAppDisplayName().empty() ? wxString("Zeblin") : wxTheApp->GetAppDisplayName(),
        clock.local);
    // The clock stands still, so the scene works out this same path at the start. A plain file
    // there keeps the directory from being made. The stream is a temporary, closed at the end of
    // this statement.
    std::ofstream(folder.utf8_string()) << "in the way";
    LogRecorder log;
    MessageRecorder boxes;
    scene->Animate(true, 0, 0, 0);
    EXPECT_TRUE(boxes.Messages().empty());  // the start says nothing about the folder
    clock.AdvanceMs(1000);
    scene->AnimationTick();
    // The step is still shown although its frame could not be written. The timer is gone, but the
    // state stays Animating until someone stops it.
    EXPECT_EQ(scene->currentIndex, 1);
    EXPECT_EQ(scene->animationTimerId, 0);
    EXPECT_EQ(scene->interactionState, InteractionState::Animating);
    EXPECT_EQ(scene->objects[1]->recordedFrameCount, 0);
    const wxString path = folder + "/image00001.jpg";
    // A count rather than a flag, so that a message logged twice fails the test as well.
    int logged = 0;
    for (const auto& line : log.Lines())
        logged += line.text.StartsWith("Unable to write '" + path + "': ") && line.text.EndsWith(".") &&
                  line.colour == "YELLOW";
    EXPECT_EQ(logged, 1);
    zeblin::test::PumpFor(60);
    EXPECT_EQ(scene->currentIndex, 1);  // no timer, no tick
    // A stop still works without a timer and goes back to step 0.
    scene->Animate(false, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(scene->currentIndex, 0);
}

TEST_F(Scene3DAnimationTest, WhilePlayingTheMouseLeavesTheCameraAndTheWheelAndKeysPass) {
    AddSteps(2);
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    vtkRenderWindowInteractor* iren = scene->interactor;
    // Copies the numbers out, since the camera's pointer would show the new position in both the
    // earlier and the later reading.
    auto position = [&] {
        const double* p = camera->GetPosition();
        return std::vector<double>{p[0], p[1], p[2]};
    };
    auto drag = [&](unsigned long press, unsigned long release) {
        // The event position must be set before each event, because the handlers read it from the
        // interactor. The drag goes 30 pixels across and 20 up.
        iren->SetEventInformation(60, 60, 0, 0);
        iren->InvokeEvent(press);
        iren->SetEventInformation(90, 80, 0, 0);
        iren->InvokeEvent(vtkCommand::MouseMoveEvent);
        iren->InvokeEvent(release);
    };
    const std::pair<unsigned long, unsigned long> buttons[] = {
        {vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent},
        {vtkCommand::MiddleButtonPressEvent, vtkCommand::MiddleButtonReleaseEvent},
        {vtkCommand::RightButtonPressEvent, vtkCommand::RightButtonReleaseEvent}};
    // The overlays' widgets take the presses over them; these drags are for the camera.
    scene->scalarBarWidget->EnabledOff();
    scene->axesWidget->EnabledOff();
    // Idle, each drag moves the camera; that makes the checks below mean something.
    for (const auto& b : buttons) {
        const auto before = position();
        drag(b.first, b.second);
        EXPECT_NE(position(), before) << b.first;
    }
    scene->Animate(true, 0, 0, 0);
    // The observers that hold back the mouse exist only while the animation plays; the list is
    // empty again after the stop.
    EXPECT_EQ(scene->inputObserverTags.size(), 7u);
    for (const auto& b : buttons) {
        const auto before = position();
        drag(b.first, b.second);
        EXPECT_EQ(position(), before) << b.first;
    }
    const auto before = position();
    iren->SetEventInformation(60, 60, 0, 0);
    // The wheel is not held back, so it still moves the camera while the animation plays.
    iren->InvokeEvent(vtkCommand::MouseWheelForwardEvent);
    EXPECT_NE(position(), before);
    iren->SetKeyEventInformation(0, 0, 27, 0, nullptr);  // Escape stops the animation
    iren->InvokeEvent(vtkCommand::CharEvent);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_TRUE(scene->inputObserverTags.empty());
    const auto after = position();
    // The same drag that had no effect during the animation moves the camera again, so the stop
    // has given the mouse back.
    drag(buttons[0].first, buttons[0].second);
    EXPECT_NE(position(), after);
}
