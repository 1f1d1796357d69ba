/*
 * Exercises scene pages inside a real frame: what a new scene holds, what it draws, how it handles
 * keys and how it closes while a loader thread runs. The fixture builds a recording frame, adds
 * pages to its sizer and pumps the event loop wherever a test depends on drawing or queued calls.
 * The frame owns the pages as child windows and each page owns its scene, so deleting a page ends
 * the scene too. Loader tests rely on a liveness token and a generation number to decide whether a
 * result may still reach a scene. Text pages share the frame but have no scene.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include <vtkActor.h>
#include <vtkChartXY.h>
#include <vtkContextScene.h>
#include <vtkContextView.h>
#include <vtkImageData.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneHost.h"
#include "scene/ScenePanel.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"
#include "ViewTestSupport.h"

using namespace zeblin::test;

namespace {

// A main window that records what pages tell it.
class RecordingFrame : public wxFrame, public SceneHost {
  public:
    // At 640 pixels wide, two pages side by side get about 320 each. The resize test relies on
    // this when it waits for a width above 400.
    RecordingFrame() : wxFrame(nullptr, wxID_ANY, "pages", wxPoint(0, 0), wxSize(640, 360)) {}
    // The pages go while the records they call into still live, as with the main frame.
    ~RecordingFrame() override { DestroyChildren(); }
    void PostPageStatus(ScenePanel* page, const wxString& text) override { posted.push_back({page, text}); }
    // The field number is kept apart from the text, so just the one from the latest call can be
    // checked.
    void SetPageStatusText(ScenePanel* page, const wxString& text, int field) override {
        shown.push_back({page, text});
        lastField = field;
    }
    void PostSyncUI() override { ++syncs; }

    std::vector<std::pair<ScenePanel*, wxString>> posted, shown;
    // Stays at -1 until a page first sets its status text.
    int lastField = -1;
    int syncs = 0;
};

// One observer entry. The command is kept as printed text, which is enough to see whether two
// entries share the same command object.
struct ObserverLine {
    std::string event;
    float priority;
    unsigned long tag;
    std::string command;
};

// The observers of a VTK object as its PrintSelf lists them.
std::vector<ObserverLine> Observers(vtkObject* object) {
    std::ostringstream out;
    // The qualified call bypasses the overrides of derived classes, so the text holds just the
    // part of vtkObject that lists the observers, without the interactor's own state.
    object->vtkObject::PrintSelf(out, vtkIndent());
    std::vector<ObserverLine> lines;
    std::istringstream in(out.str());
    std::string word;
    ObserverLine current{};
    // Reading goes word by word and skips whatever is not one of the four labels, so indentation
    // and other printed lines do not matter.
    while (in >> word) {
        if (word == "EventName:") {
            in >> current.event;
        } else if (word == "Command:") {
            in >> current.command;
        } else if (word == "Priority:") {
            in >> current.priority;
        } else if (word == "Tag:") {
            in >> current.tag;
            // The tag is the last of the four values printed for an observer, so the entry is
            // complete here. The same record is then overwritten by the next observer.
            lines.push_back(current);
        }
    }
    return lines;
}

// Gives each test a fresh frame with a horizontal sizer, so several pages share its width.
class ScenePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new RecordingFrame;
        wxTheApp->SetTopWindow(frame);
        frameSizer = new wxBoxSizer(wxHORIZONTAL);
        frame->SetSizer(frameSizer);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stops before making the frame, and then there is nothing
        // to destroy.
        if (frame) {
            wxTheApp->SetTopWindow(nullptr);
            frame->Destroy();
            // Destroy on a top-level window only schedules the deletion; the event loop has to run
            // for it to happen.
            PumpFor(20);
        }
    }

    // A scene page as the frame makes one: page, vertical sizer, scene.
    ScenePanel* AddScenePage(std::shared_ptr<Profile> profile = nullptr) {
        // The page is a child window of the frame and is deleted with it unless a test deletes it
        // first.
        auto* page = new ScenePanel(frame, 0, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        // The scene comes last because it takes the page and the page's sizer as arguments.
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        frameSizer->Add(page, 1, wxEXPAND);
        frame->Layout();
        return page;
    }
    // Shows the frame and runs the event loop until the view can draw with OpenGL, which needs a
    // window that is really on screen. A failed ASSERT here leaves this helper but not the calling
    // test.
    void ShowAndWait(ScenePanel* page) {
        frame->Show();
        frame->Layout();
        // The scene stores its interactor under a base type; the wx class is both that interactor
        // and a window.
        auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(page->scene->interactor);
        ASSERT_TRUE(host);
        ASSERT_TRUE(PumpUntil([&] { return host->IsGLReady(); }));
    }

    RecordingFrame* frame = nullptr;
    wxBoxSizer* frameSizer = nullptr;
};

TEST_F(ScenePageTest, NewSceneIsEmptyWithItsStyleAndObservers) {
    ScenePanel* page = AddScenePage();
    Scene3D* scene = page->scene.get();
    EXPECT_EQ(scene->panel, page);
    EXPECT_EQ(scene->frame, static_cast<SceneHost*>(frame));
    EXPECT_EQ(page->frame, static_cast<SceneHost*>(frame));
    EXPECT_TRUE(scene->objects.empty());
    EXPECT_EQ(scene->currentIndex, -1);
    EXPECT_FALSE(scene->currentObject);
    EXPECT_EQ(scene->sceneKind, SceneKind::TimeSeries);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    EXPECT_TRUE(scene->lightingOn);
    EXPECT_TRUE(scene->showScalarBar);
    EXPECT_TRUE(scene->filterValid);
    EXPECT_TRUE(scene->useAnimationRange[0]);
    EXPECT_FALSE(scene->useAnimationRange[1]);
    EXPECT_EQ(scene->viewDirection[2], 1.0);
    // A single expression covers all the optional parts: the check fails as soon as one of them
    // exists in a new scene.
    EXPECT_FALSE(scene->mainActor || scene->scalarBarWidget || scene->axesWidget || scene->planeWidget ||
                 scene->boxWidget || scene->measureWidget || scene->imageViewer || scene->chartView);

    ASSERT_TRUE(scene->interactor);
    ASSERT_TRUE(scene->renderer);
    EXPECT_TRUE(scene->interactor->GetRenderWindow()->HasRenderer(scene->renderer));
    EXPECT_EQ(scene->interactor->GetInteractorStyle(), scene->cameraStyle.Get());
    EXPECT_TRUE(scene->actorStyle);
    // With key activation on, a style would listen for a key that switches it on or off behind the
    // scene's back.
    EXPECT_FALSE(scene->cameraStyle->GetKeyPressActivation());
    EXPECT_FALSE(scene->actorStyle->GetKeyPressActivation());

    // One char observer (the scene's, priority 0): the camera style's is gone. The mouse observer sits
    // at 0 for the wheel and the middle button and at 1 for the left and right buttons and interaction.
    struct Expected {
        const char* event;
        float priority;
    };
    // VTK calls observers of higher priority first, so those at 1 run before observers registered
    // at the default priority of 0.
    const Expected expected[] = {{"CharEvent", 0.0f},
                                 {"MouseWheelBackwardEvent", 0.0f},
                                 {"MouseWheelForwardEvent", 0.0f},
                                 {"MiddleButtonPressEvent", 0.0f},
                                 {"LeftButtonPressEvent", 1.0f},
                                 {"RightButtonPressEvent", 1.0f},
                                 {"InteractionEvent", 1.0f}};
    const auto observers = Observers(scene->interactor);
    std::string mouseCommand;
    for (const auto& o : observers) {
        // The style listens to the same events, so the event name does not single out the scene's
        // observer. Its stored tag does, and the command text found here then identifies its
        // entries for the other mouse events.
        if (o.event == "LeftButtonPressEvent" && o.tag == scene->leftPressTag) mouseCommand = o.command;
    }
    ASSERT_FALSE(mouseCommand.empty());
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.event);
        int found = 0;
        for (const auto& o : observers) {
            // For characters every observer counts, whoever added it; for the mouse events only
            // those with the scene's command do.
            const bool ours =
                e.event == std::string("CharEvent") ? o.event == e.event : o.command == mouseCommand;
            if (o.event != e.event || !ours) continue;
            ++found;
            EXPECT_FLOAT_EQ(o.priority, e.priority);
            if (o.event == "RightButtonPressEvent") {
                EXPECT_EQ(o.tag, scene->rightPressTag);
            }
        }
        // Zero means a missing registration and two a doubled one, which would handle each event
        // twice.
        EXPECT_EQ(found, 1);
    }
    int charObservers = 0;
    for (const auto& o : observers) charObservers += o.event == "CharEvent";
    EXPECT_EQ(charObservers, 1);
}

TEST_F(ScenePageTest, FirstPaintShowsTheProfileBackground) {
    // The recent folders are shared by the whole program, so they are saved here and put back as
    // soon as the scene has been built.
    const std::vector<wxString> saved = ZeblinApp::GetRecentFolders();
    ZeblinApp::LoadRecentFolders({"/tmp/zeblin-recent"});
    auto profile = std::make_shared<Profile>();
    profile->BackgroundColor = {0.2, 0.4, 0.6, 1.0};
    ScenePanel* page = AddScenePage(profile);
    ZeblinApp::LoadRecentFolders(saved);
    Scene3D* scene = page->scene.get();
    EXPECT_EQ(scene->profile, profile);
    // The list has already been restored at this point, so the scene must have taken its folder
    // during construction.
    EXPECT_EQ(scene->sceneFolder.GetPath(), "/tmp/zeblin-recent");
    const double* bg = scene->renderer->GetBackground();
    EXPECT_DOUBLE_EQ(bg[0], 0.2);
    EXPECT_DOUBLE_EQ(bg[1], 0.4);
    EXPECT_DOUBLE_EQ(bg[2], 0.6);
    ShowAndWait(page);
    auto image = CaptureWindow(scene->interactor->GetRenderWindow());
    // Nothing has been added to the scene, so a pixel near the corner shows plain background. 0.2,
    // 0.4 and 0.6 times 255 give 51, 102 and 153, with 1 allowed for rounding.
    const Rgb px = PixelAt(image, 4, 4);
    EXPECT_NEAR(px.r, 51, 1);
    EXPECT_NEAR(px.g, 102, 1);
    EXPECT_NEAR(px.b, 153, 1);
}

TEST_F(ScenePageTest, ViewKeysOfTheCameraStyleAreSwitchedOff) {
    ScenePanel* page = AddScenePage();
    ShowAndWait(page);
    Scene3D* scene = page->scene.get();
    vtkNew<vtkSphereSource> sphere;
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    scene->renderer->AddActor(actor);
    // "w" would turn every actor to wireframe through the style's own key handling.
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = 'w';
    key.SetEventObject(dynamic_cast<wxWindow*>(scene->interactor));
    // ProcessEvent handles the key before it returns, so the actor can be checked at once without
    // pumping events.
    dynamic_cast<wxWindow*>(scene->interactor)->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(actor->GetProperty()->GetRepresentation(), VTK_SURFACE);
}

TEST_F(ScenePageTest, ChartSceneUsesTheChartViewsInteractor) {
    auto* page = new ScenePanel(frame, 2, nullptr);
    page->SetSizer(new wxBoxSizer(wxVERTICAL));
    vtkNew<vtkContextView> view;
    vtkNew<vtkChartXY> chart;
    view->GetScene()->AddItem(chart);
    // The chart view brings its own render window and interactor, so no sizer is passed and the
    // scene makes no renderer or camera style.
    page->scene = std::make_unique<Scene3D>(page, nullptr, view);
    frameSizer->Add(page, 1, wxEXPAND);
    Scene3D* scene = page->scene.get();
    EXPECT_EQ(scene->sceneKind, SceneKind::ChartPage);
    EXPECT_FALSE(scene->renderer);
    EXPECT_FALSE(scene->cameraStyle);
    EXPECT_EQ(scene->chartView.Get(), view.Get());
    ASSERT_TRUE(scene->interactor);
    EXPECT_EQ(scene->interactor, view->GetInteractor());
    EXPECT_EQ(scene->interactor->GetRenderWindow(), view->GetRenderWindow());
    frame->Show();
    frame->Layout();
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(host);
    EXPECT_TRUE(PumpUntil([&] { return host->IsGLReady(); }));
    // Taken before the delete, because the scene pointer dangles afterwards. The token holds only
    // a weak reference and does not keep the scene alive.
    auto token = scene->LivenessToken();
    delete page;
    EXPECT_TRUE(token.expired());
    // Runs events still queued for the deleted page, so that a late one would show up in this
    // test.
    PumpFor(20);
}

TEST_F(ScenePageTest, ClosingALoadingPageWaitsForTheLoaderAndDropsItsObjects) {
    ScenePanel* page = AddScenePage();
    Scene3D* scene = page->scene.get();
    // Written by the loader thread and read here, hence atomic. The accepted count is a plain int
    // because only queued calls on the main thread change it.
    std::atomic<int> posted{0};
    std::atomic<bool> ended{false};
    int accepted = 0;
    const int generation = scene->NextLoadGeneration();
    const std::weak_ptr<Scene3D*> token = scene->LivenessToken();
    // The locals are captured by reference, so the thread has to end before this test returns. The
    // token is copied, since the queued calls outlive the loop that makes them.
    scene->StartLoaderThread([&, token](std::shared_ptr<std::atomic<bool>> cancel, int gen) {
        for (int file = 0; file < 5; ++file) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));  // one file
            // Cancelling is noticed between files only: a file already being loaded is finished
            // first, then its result is dropped.
            if (cancel->load()) break;
            ++posted;
            wxTheApp->CallAfter([&accepted, token, gen] {
                // Yields the scene only if it still exists and the generation is still the current
                // one; otherwise the result is thrown away.
                if (Scene3D* s = Scene3D::AcceptHandOver(token, gen)) {
                    s->objects.push_back(nullptr);
                    ++accepted;
                }
            });
        }
        ended = true;
    });
    EXPECT_EQ(scene->loaderThread != nullptr, true);
    // Starting a thread does not advance the generation; the caller does that beforehand.
    EXPECT_EQ(scene->loadGeneration, generation);
    // The first hand-over is queued, not yet run, when the page closes mid-way through the next file.
    while (posted.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above sleeps without pumping events, so the first hand-over is still queued. The
    // delete comes during the second file, blocks until the loader sees the cancel flag and leaves
    // the count at 1.
    delete page;
    EXPECT_TRUE(ended.load());
    EXPECT_EQ(posted.load(), 1);
    // The queued hand-over runs now, finds the token expired and adds nothing.
    PumpFor(100);
    EXPECT_EQ(accepted, 0);
}

TEST_F(ScenePageTest, CancelOnlyStopsTheCurrentGeneration) {
    ScenePanel* page = AddScenePage();
    Scene3D* scene = page->scene.get();
    std::atomic<bool> release{false};
    scene->NextLoadGeneration();
    scene->StartLoaderThread([&](std::shared_ptr<std::atomic<bool>> cancel, int) {
        while (!cancel->load() && !release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    // A reference of its own keeps the flag readable after the cancel, whatever the scene does
    // with its copy.
    std::shared_ptr<std::atomic<bool>> flag = scene->loadCancelFlag;
    struct Case {
        int generation;
        bool cancels;
    };
    // The order matters: the two numbers that do not match come first, while the loader is still
    // running, and the matching one ends it.
    const Case cases[] = {{0, false}, {scene->loadGeneration + 1, false}, {scene->loadGeneration, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generation);
        scene->CancelFileLoad(c.generation);
        EXPECT_EQ(flag->load(), c.cancels);
        // A successful cancel also takes the thread out of the scene's current slot.
        EXPECT_EQ(scene->loaderThread == nullptr, c.cancels);
    }
    // A hand-over of an older generation is dropped; the current one is taken.
    const int older = scene->loadGeneration;
    // Moving on to a new generation is enough to make results of the earlier one stale, even
    // though the scene is alive.
    const int newer = scene->NextLoadGeneration();
    EXPECT_EQ(Scene3D::AcceptHandOver(scene->LivenessToken(), older), nullptr);
    EXPECT_EQ(Scene3D::AcceptHandOver(scene->LivenessToken(), newer), scene);
    // The worker reads the local release flag by reference, so it must be finished before that
    // flag goes out of scope.
    scene->JoinLoaderThreads();
    release = true;
    delete page;
}

TEST_F(ScenePageTest, TwoPagesRenderIndependently) {
    ScenePanel* left = AddScenePage();
    ScenePanel* right = AddScenePage();
    ShowAndWait(left);
    ShowAndWait(right);
    left->scene->renderer->SetBackground(1, 0, 0);
    right->scene->renderer->SetBackground(0, 1, 0);
    const struct {
        ScenePanel* page;
        Rgb colour;
    } pages[] = {{left, {255, 0, 0}}, {right, {0, 255, 0}}};
    for (const auto& p : pages) {
        auto image = CaptureWindow(p.page->scene->interactor->GetRenderWindow());
        const Rgb px = PixelAt(image, 3, 3);
        EXPECT_EQ(px.r, p.colour.r);
        EXPECT_EQ(px.g, p.colour.g);
        EXPECT_EQ(px.b, p.colour.b);
    }

    // Deleting the window also removes it from the frame's sizer, so the next layout gives its
    // share to the other page.
    delete left;
    frame->Layout();
    // The page left takes the frame's width, and its view still renders.
    ASSERT_TRUE(PumpUntil([&] {
        // Three sizes must agree: the render window's width, the page's and the view's. The limit
        // of 400 rules out the old half width, at which they would agree as well.
        const int* s = right->scene->interactor->GetRenderWindow()->GetSize();
        auto* view = dynamic_cast<wxWindow*>(right->scene->interactor);
        return s[0] == right->GetClientSize().x && s[0] > 400 &&
               view->GetClientSize() == right->GetClientSize();
    }));
    // The X side of the resize settles through the event loop; the view then renders in full size.
    // Until it has, the new part of the window may show white, which is no render of this view.
    vtkRenderWindow* window = right->scene->interactor->GetRenderWindow();
    // Declared outside the wait, so that the checks below report the last colour seen if the wait
    // runs out.
    Rgb corner{};
    PumpUntil([&] {
        auto image = CaptureWindow(window);
        // This corner lies in the area gained from the deleted page, which a render at the old
        // size would not cover.
        corner = PixelAt(image, window->GetSize()[0] - 2, window->GetSize()[1] - 2);
        return corner.r == 0 && corner.g == 255 && corner.b == 0;
    });
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(corner.g, 255);
    EXPECT_EQ(corner.b, 0);
}

TEST_F(ScenePageTest, TextPageShowsCaretPositionAndHasNoScene) {
    auto* page = new ScenePanel(frame, ScenePanel::TextPage, nullptr);
    frameSizer->Add(page, 1, wxEXPAND);
    wxStyledTextCtrl* editor = page->CreateTextEditor();
    EXPECT_EQ(page->textEditor, editor);
    EXPECT_EQ(editor->GetName(), "stcwindow");
    EXPECT_FALSE(editor->GetUseTabs());
    EXPECT_EQ(editor->GetTabWidth(), 4);
    frame->Show();
    frame->Layout();
    editor->SetText("first\nsecond line");
    struct Case {
        int pos;
        const char* status;
    };
    // Positions count from 0 and the status from 1. "first" and its line break take positions 0 to
    // 5, so 9 is the fourth place on the second line.
    const Case cases[] = {{0, "Line 1, Col 1"}, {9, "Line 2, Col 4"}};
    for (const Case& c : cases) {
        editor->GotoPos(c.pos);
        wxStyledTextEvent update(wxEVT_STC_UPDATEUI, editor->GetId());
        update.SetEventObject(editor);
        // The update event is sent by hand, so the status is set before the next line and no
        // repaint is needed.
        editor->GetEventHandler()->ProcessEvent(update);
        ASSERT_FALSE(frame->shown.empty());
        EXPECT_EQ(frame->shown.back().first, page);
        EXPECT_EQ(frame->shown.back().second, c.status);
        EXPECT_EQ(frame->lastField, 1);
    }
    // The editor fills the page.
    frame->SetClientSize(500, 300);
    // The test gives the page no sizer, so it is CreateTextEditor that must tie the editor's size
    // to the page.
    EXPECT_TRUE(PumpUntil([&] { return editor->GetSize() == page->GetClientSize(); }));
    EXPECT_EQ(page->scene, nullptr);
}

TEST_F(ScenePageTest, PageStateStartsAsTheFrameExpects) {
    auto profile = std::shared_ptr<Profile>();
    // The page lives on the stack although it is a child of the frame. Its destructor takes it off
    // the frame's child list, so the frame does not delete it again.
    ScenePanel page(frame, 1, profile);
    EXPECT_EQ(page.pageKind, 1);
    EXPECT_TRUE(page.firstSyncPending);
    EXPECT_FALSE(page.activated);
    EXPECT_EQ(page.pointSize, 5);
    EXPECT_EQ(page.displayModeIndex, 0);
    EXPECT_EQ(page.cameraView, 0);
    EXPECT_FALSE(page.boundingBoxShown);
    // An invalid item means the page has not been entered in the scene tree yet.
    EXPECT_FALSE(page.treeItem.IsOk());
    EXPECT_EQ(page.GetName(), "panel");

    // An item without an object stands for the page itself.
    ZeblinTreeItemData item(&page, nullptr);
    EXPECT_EQ(item.page, &page);
    EXPECT_FALSE(item.object);
}

}  // namespace
