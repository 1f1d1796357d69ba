#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <vtkBoxRepresentation.h>
#include <vtkBoxWidget2.h>
#include <vtkCellArray.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "FrameTestSupport.h"
#include "RealWindowInput.h"
#include "scene/ViewTestSupport.h"
#include "scene/ScenePanel.h"
#include "scene/CutSceneFixture.h"
#include "views/CutPlaneDialog.h"
#include "views/CutVolumeDialog.h"

using namespace zeblin::test;

namespace {

vtkPlane* LastPlane(vtkMapper* mapper) {
    vtkPlaneCollection* planes = mapper->GetClippingPlanes();
    return planes->GetItem(planes->GetNumberOfItems() - 1);
}

// Points (i, 2i, i / 2) for i = 0..10: bounds 0..10, 0..20 and 0..5, one vertex cell each.
vtkSmartPointer<vtkPolyData> MakeDiagonal() {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    for (int i = 0; i <= 10; ++i) {
        vtkIdType id = points->InsertNextPoint(i, 2.0 * i, 0.5 * i);
        verts->InsertNextCell(1, &id);
    }
    poly->SetPoints(points);
    poly->SetVerts(verts);
    return poly;
}

// Gives the dialog the X focus (there is no window manager to do it) and the window the keys.
void FocusForKeys(wxDialog* dialog, wxWindow* window) {
    FocusTopLevel(dialog);
    if (::testing::Test::HasFatalFailure()) return;
    window->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window; }, 2000));
}

// The cut scene of the scene tests, driven by the real frame's cut dialogs.
class CutDialogsTest : public CutSceneTest {
  protected:
    void SetUp() override {
        CutSceneTest::SetUp();
        if (IsSkipped()) return;
        fixture = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
        scene->frame = frame;
        object = AddObject(MakeDiagonal());
        object->sourceFile = wxFileName("/data/bracket.stl");
    }
    void TearDown() override {
        CutSceneTest::TearDown();  // the scene goes first: it hides the dialogs of its cut
        if (frame) frame->Close(true);
        RunPending();
        fixture.reset();
    }
    // A second, current page of the frame with a time series of one step, the diagonal.
    ScenePanel* AddPageWithStep() {
        auto* page = new ScenePanel(frame, SceneKind::TimeSeries, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, std::make_shared<Profile>());
        Scene3D* series = page->scene.get();
        series->frame = frame;
        series->CreateWidgets();
        frame->notebook->AddPage(page, "cut", true);
        auto step = std::make_shared<SceneData>(series);
        step->InitFromPointSet(MakeDiagonal());
        series->objects.push_back(step);
        series->currentObject = step;
        return page;
    }
    // A new cut dialog opens in a corner of the pages, clear of the menu bar, the toolbar and the
    // tabs above them.
    void ExpectNearTheTopLeftOfThePages(wxDialog* dialog) const {
        wxWindow* area = frame->notebook->GetCurrentPage() ? frame->notebook->GetCurrentPage()
                                                           : static_cast<wxWindow*>(frame->notebook);
        const wxPoint pages = area->GetScreenPosition(), at = dialog->GetPosition();
        EXPECT_GE(at.x, pages.x);
        EXPECT_GE(at.y, pages.y);
        EXPECT_LE(at.x, pages.x + 20);
        EXPECT_LE(at.y, pages.y + 20);
        EXPECT_GT(at.y, frame->toolBar->GetScreenPosition().y + frame->toolBar->GetSize().y - 1);
    }
    static void Press(wxDialog* dialog, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog->FindWindow(id));
        dialog->ProcessWindowEvent(click);
    }
    // What turning a spin control's arrows does: a new value and its change event.
    static void Spin(wxSpinCtrlDouble* spin, double value) {
        spin->SetValue(value);
        wxSpinDoubleEvent change(wxEVT_SPINCTRLDOUBLE, spin->GetId(), value);
        change.SetEventObject(spin);
        spin->ProcessWindowEvent(change);
    }

    std::unique_ptr<AppSettingsFixture> fixture;
    ZeblinFrame* frame = nullptr;
    std::shared_ptr<SceneData> object;
};

TEST_F(CutDialogsTest, PlaneCutDialogIsMadeOnceAtTheTopLeftAndDrivesThePlane) {
    EXPECT_EQ(frame->GetPlaneCutDialog(false), nullptr);
    EXPECT_EQ(frame->GetVolumeCutDialog(false), nullptr);

    scene->StartPlaneCut(0, 1, 0);
    CutPlaneDialog* dialog = frame->GetPlaneCutDialog(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(frame->GetVolumeCutDialog(false), nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetParent(), frame);
    EXPECT_EQ(dialog->GetId(), 10000);
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_FALSE(dialog->HasFlag(wxCLOSE_BOX) || dialog->HasFlag(wxSYSTEM_MENU));
    ExpectNearTheTopLeftOfThePages(dialog);
    EXPECT_EQ(dialog->GetTitle(), "Plane Cut - bracket");
    EXPECT_EQ(dialog->axisLabel->GetLabel(), "Y:");
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetMin(), 0);
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetMax(), 20);
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetIncrement(), 0.2);
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetValue(), 10);
    // Wide enough for the text and both spin buttons.
    EXPECT_GE(dialog->positionSpin->GetSize().x, dialog->positionSpin->GetBestSize().x);
    EXPECT_EQ(dialog->sizeText->GetLabel(), "Size: 10 x 20 x 5.");
    EXPECT_EQ(dialog->rangeText->GetLabel(), "Y Range: 0 to 20.");

    Spin(dialog->positionSpin, 4);
    EXPECT_DOUBLE_EQ(dialog->position, 4);
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[1], 4, 1e-9);
    Press(dialog, wxID_HELP);  // Reset
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetValue(), 10);
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[1], 10, 1e-9);
    Press(dialog, wxID_APPLY);  // Invert
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetNormal()[1], -1, 1e-9);

    Press(dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(PlaneCount(scene->mainMapper), 0);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_TRUE(scene->undoList.empty());

    dialog->Move(50, 60);  // where the user left it
    scene->StartPlaneCut(1, 0, 0);
    EXPECT_EQ(frame->GetPlaneCutDialog(true), dialog);
    EXPECT_EQ(dialog->GetPosition(), wxPoint(50, 60));
    EXPECT_EQ(dialog->axisLabel->GetLabel(), "X:");
    EXPECT_EQ(dialog->rangeText->GetLabel(), "X Range: 0 to 10.");
    Press(dialog, wxID_OK);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(PlaneCount(scene->mainMapper), 1);
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList[0].name, "Cut Plane");
}

TEST_F(CutDialogsTest, VolumeCutDialogAndTheBoxFollowEachOther) {
    scene->StartVolumeCut();
    CutVolumeDialog* dialog = frame->GetVolumeCutDialog(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    ExpectNearTheTopLeftOfThePages(dialog);
    EXPECT_EQ(dialog->GetTitle(), "Volume Cut - bracket");
    EXPECT_EQ(dialog->sizeText->GetLabel(), "Size: 10 x 20 x 5.");
    const struct {
        wxSpinCtrlDouble* spin;
        double value, min, max, increment;
    } spins[] = {
        {dialog->xMinSpin, 0, 0, 10, 0.1}, {dialog->xMaxSpin, 10, 0, 10, 0.1},
        {dialog->yMinSpin, 0, 0, 20, 0.2}, {dialog->yMaxSpin, 20, 0, 20, 0.2},
        {dialog->zMinSpin, 0, 0, 5, 0.05}, {dialog->zMaxSpin, 5, 0, 5, 0.05},
    };
    for (const auto& s : spins) {
        SCOPED_TRACE(s.spin->GetId());
        EXPECT_DOUBLE_EQ(s.spin->GetValue(), s.value);
        EXPECT_GE(s.spin->GetSize().x, s.spin->GetBestSize().x);
        EXPECT_DOUBLE_EQ(s.spin->GetMin(), s.min);
        EXPECT_DOUBLE_EQ(s.spin->GetMax(), s.max);
        EXPECT_DOUBLE_EQ(s.spin->GetIncrement(), s.increment);
    }

    // Dragging the box writes its bounds into the dialog.
    PlaceBox(1, 9, 2, 18, 1, 4);
    scene->OnBoxWidgetEvent(vtkCommand::InteractionEvent);
    EXPECT_DOUBLE_EQ(dialog->xMinSpin->GetValue(), 1);
    EXPECT_DOUBLE_EQ(dialog->yMaxSpin->GetValue(), 18);
    EXPECT_EQ(dialog->sizeText->GetLabel(), "Size: 8 x 16 x 3.");
    Press(dialog, wxID_HELP);  // Reset: spins and box back to the object's bounds
    EXPECT_DOUBLE_EQ(dialog->xMinSpin->GetValue(), 0);
    EXPECT_EQ(dialog->sizeText->GetLabel(), "Size: 10 x 20 x 5.");
    auto* box = vtkBoxRepresentation::SafeDownCast(scene->boxWidget->GetRepresentation());
    EXPECT_NEAR(box->GetBounds()[0] + box->GetBounds()[1], 10, 1e-9);

    // A raised minimum places the box there; OK cuts to the points inside it.
    Spin(dialog->xMinSpin, 3);
    EXPECT_DOUBLE_EQ(dialog->bounds[0], 3);
    EXPECT_NEAR(box->GetBounds()[0] + box->GetBounds()[1], 13, 1e-9);  // centred on 3..10
    Press(dialog, wxID_OK);
    EXPECT_FALSE(dialog->IsShown());
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList[0].name, "Cut Volume");
    EXPECT_EQ(object->pointCount, 8);  // x = 3..10

    scene->StartVolumeCut();
    EXPECT_EQ(frame->GetVolumeCutDialog(true), dialog);
    Press(dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(scene->undoList.size(), 1u);
}

TEST_F(CutDialogsTest, ClosingTheFrameDuringACutEndsItOnTheLivingDialogs) {
    // A page whose scene is cutting ends the cut as it goes, through dialogs that must still be there.
    ScenePanel* page = AddPageWithStep();
    Scene3D* cutting = page->scene.get();
    cutting->StartPlaneCut(1, 0, 0);
    cutting->StartVolumeCut();
    wxDialog* const dialogs[] = {frame->GetPlaneCutDialog(false), frame->GetVolumeCutDialog(false)};
    ASSERT_TRUE(dialogs[0] && dialogs[1]);
    ASSERT_TRUE(dialogs[0]->IsShown() && dialogs[1]->IsShown());

    // The page's destroy event comes before its scene goes; the scene then hides the dialogs, which
    // go last.
    std::vector<std::string> events;
    page->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == page) events.push_back("page");
        e.Skip();
    });
    for (wxDialog* dialog : dialogs) {
        dialog->Bind(wxEVT_SHOW, [&, dialog](wxShowEvent& e) {
            if (e.GetEventObject() == dialog && !e.IsShown()) events.push_back("hidden");
            e.Skip();
        });
        dialog->Bind(wxEVT_DESTROY, [&, dialog](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == dialog) events.push_back("dialog");
            e.Skip();
        });
    }
    scene->frame = nullptr;  // the fixture's own scene outlives the frame
    frame->Close(true);
    RunPending();
    frame = nullptr;
    EXPECT_EQ(events, (std::vector<std::string>{"page", "hidden", "hidden", "dialog", "dialog"}));
}

TEST_F(CutDialogsTest, TypedPlanePositionMovesThePlaneOnEnterWithinTheRange) {
    scene->StartPlaneCut(0, 1, 0);  // y from 0 to 20, the plane at 10
    CutPlaneDialog* dialog = frame->GetPlaneCutDialog(false);
    ASSERT_NE(dialog, nullptr);
    // The control keeps text that is no number as it is and takes a number at once, clamped, as
    // typing and Enter leave it.
    const struct {
        const char* typed;
        double plane;
        bool sceneCalled;
    } cases[] = {
        {"7.5", 7.5, true}, {"7.5", 7.5, false}, {"abc", 7.5, false},
        {"", 7.5, false},   {"35", 20, true},    {"-3", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const vtkMTimeType before = scene->mainMapper->GetMTime();
        dialog->positionSpin->SetValue(wxString(c.typed));
        wxCommandEvent enter(wxEVT_TEXT_ENTER, dialog->positionSpin->GetId());
        enter.SetEventObject(dialog->positionSpin);
        dialog->positionSpin->ProcessWindowEvent(enter);
        EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[1], c.plane, 1e-9);
        EXPECT_DOUBLE_EQ(dialog->position, c.plane);
        EXPECT_EQ(scene->mainMapper->GetMTime() != before, c.sceneCalled);
    }
}

TEST_F(CutDialogsTest, TypingThePlanePositionInTheRealWindow) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
    scene->StartPlaneCut(0, 1, 0);
    CutPlaneDialog* dialog = frame->GetPlaneCutDialog(false);
    ASSERT_NE(dialog, nullptr);
    PumpFor(200);
    FocusForKeys(dialog, dialog->positionSpin);
    if (HasFatalFailure()) return;
    const struct {
        const char* keys;
        double plane;
    } cases[] = {{"4 period 5 Return", 4.5}, {"3 5 Return", 20}, {"a b c Return", 20}, {"Return", 20},
                 {"1 2 Return", 12},         {"a Tab", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(XdotoolHere("key --clearmodifiers ctrl+a BackSpace"));
        ASSERT_TRUE(XdotoolHere(std::string("key --clearmodifiers ") + c.keys));
        EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[1], c.plane, 1e-9);
        EXPECT_TRUE(dialog->IsShown());  // Enter in the spin is not OK
    }
    // Text that is no number, then the focus taken away by the mouse or the program, not by Tab.
    ASSERT_TRUE(XdotoolHere("key --clearmodifiers ctrl+a BackSpace a b c"));
    dialog->FindWindow(wxID_OK)->SetFocus();
    PumpFor(300);
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[1], 12, 1e-9);
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetValue(), 12);
    FocusForKeys(dialog, dialog->positionSpin);
    if (HasFatalFailure()) return;
    // Escape drops the cut as Cancel does.
    ASSERT_TRUE(XdotoolHere("key --clearmodifiers Escape"));
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(PlaneCount(scene->mainMapper), 0);
    EXPECT_TRUE(scene->undoList.empty());
}

TEST_F(CutDialogsTest, FlatObjectGivesTheSpinNoRangeAndNoStep) {
    vtkSmartPointer<vtkPolyData> data = MakeDiagonal();
    for (vtkIdType i = 0; i <= 10; ++i) data->GetPoints()->SetPoint(i, double(i), 3.0, 0.5 * i);
    AddObject(data);  // flat on y = 3
    Show(1);
    scene->StartPlaneCut(0, 1, 0);
    CutPlaneDialog* dialog = frame->GetPlaneCutDialog(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetMin(), 3);
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetMax(), 3);
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetIncrement(), 0);
    EXPECT_EQ(dialog->rangeText->GetLabel(), "Y Range: 3 to 3.");
    if (!HaveXdotool()) return;
    PumpFor(200);
    FocusForKeys(dialog, dialog->positionSpin);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(XdotoolHere("key --clearmodifiers Up Up Page_Up Down"));
    EXPECT_DOUBLE_EQ(dialog->positionSpin->GetValue(), 3);
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[1], 3, 1e-9);
}

// The flat-object case once more in a child run of this program, whose error output must show no
// warning of the toolkit.
TEST_F(CutDialogsTest, FlatObjectCutLogsNoToolkitWarning) {
    if (std::getenv("ZEBLIN_CHILD_RUN")) GTEST_SKIP() << "the child run itself";
    TempDir dir;
    const std::string errors = dir.File("stderr");
    const std::string self = wxStandardPaths::Get().GetExecutablePath().utf8_string();
    const int status =
        std::system(("ZEBLIN_CHILD_RUN=1 '" + self +
                     "' --gtest_filter=CutDialogsTest.FlatObjectGivesTheSpinNoRangeAndNoStep 2> " + errors +
                     " > /dev/null")
                        .c_str());
    EXPECT_EQ(status, 0);
    const std::string text = ReadFileBytes(errors);
    EXPECT_EQ(text.find("Gtk-"), std::string::npos) << text;
    EXPECT_EQ(text.find("GLib-"), std::string::npos) << text;
}

TEST_F(CutDialogsTest, VolumeCutTakesCrossedBoundsInvertsAndKeepsAnUnchangedBox) {
    LogRecorder log;
    scene->StartVolumeCut();
    CutVolumeDialog* dialog = frame->GetVolumeCutDialog(false);
    ASSERT_NE(dialog, nullptr);

    // OK with the box where the cut placed it: nothing is cut and nothing recorded.
    Press(dialog, wxID_OK);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(object->pointCount, 11);

    scene->StartVolumeCut();
    Press(dialog, wxID_APPLY);
    Press(dialog, wxID_APPLY);
    RunPending();
    std::vector<wxString> lines;
    for (const RecordedLogLine& line : log.Lines())
        if (line.text.StartsWith("Cut Volume")) lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<wxString>{"Cut Volume: Outside", "Cut Volume: Inside"}));

    // A minimum raised above its maximum is taken as it is; the box lies between the two.
    Spin(dialog->xMaxSpin, 4);
    Spin(dialog->xMinSpin, 8);
    EXPECT_DOUBLE_EQ(dialog->bounds[0], 8);
    EXPECT_DOUBLE_EQ(dialog->bounds[1], 4);
    auto* box = vtkBoxRepresentation::SafeDownCast(scene->boxWidget->GetRepresentation());
    EXPECT_NEAR(box->GetBounds()[0] + box->GetBounds()[1], 12, 1e-9);
    Press(dialog, wxID_CANCEL);
    EXPECT_TRUE(scene->undoList.empty());
}

TEST_F(CutDialogsTest, TypingABoundInTheRealWindowPlacesTheBox) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
    scene->StartVolumeCut();
    CutVolumeDialog* dialog = frame->GetVolumeCutDialog(false);
    ASSERT_NE(dialog, nullptr);
    PumpFor(200);
    FocusForKeys(dialog, dialog->xMaxSpin);
    if (HasFatalFailure()) return;
    auto* box = vtkBoxRepresentation::SafeDownCast(scene->boxWidget->GetRepresentation());
    const struct {
        const char* keys;
        double xMax;
    } cases[] = {{"7 Return", 7}, {"a b c Return", 7}, {"Return", 7}, {"1 5 Return", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(XdotoolHere("key --clearmodifiers ctrl+a BackSpace"));
        ASSERT_TRUE(XdotoolHere(std::string("key --clearmodifiers ") + c.keys));
        EXPECT_DOUBLE_EQ(dialog->bounds[1], c.xMax);
        EXPECT_NEAR(box->GetBounds()[0] + box->GetBounds()[1], c.xMax, 1e-9);  // centred on 0..x max
        EXPECT_TRUE(dialog->IsShown());
    }
    EXPECT_TRUE(scene->undoList.empty());
}

// Escape from within a spin cancels; Enter on the default button, outside the spins (whose own Enter
// takes their typed value), confirms. A fresh frame and dialog for each case.
struct CutKeyCase {
    bool volume;
    const char* key;
    size_t records;
};

void PrintTo(const CutKeyCase& c, std::ostream* os) {
    *os << (c.volume ? "volume " : "plane ") << c.key;
}

class CutDialogsKeyTest : public CutDialogsTest, public ::testing::WithParamInterface<CutKeyCase> {};

TEST_P(CutDialogsKeyTest, EscapeCancelsAndEnterOutsideTheSpinsConfirms) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
    const CutKeyCase& c = GetParam();
    if (c.volume) {
        scene->StartVolumeCut();
        PlaceBox(1, 9, 2, 18, 1, 4);  // a changed box, so that OK records a cut
    } else {
        scene->StartPlaneCut(1, 0, 0);
    }
    wxDialog* dialog = c.volume ? static_cast<wxDialog*>(frame->GetVolumeCutDialog(false))
                                : static_cast<wxDialog*>(frame->GetPlaneCutDialog(false));
    ASSERT_NE(dialog, nullptr);
    PumpFor(200);
    wxWindow* target = c.key[0] == 'E'
                           ? (c.volume ? static_cast<wxWindow*>(frame->GetVolumeCutDialog(false)->xMinSpin)
                                       : frame->GetPlaneCutDialog(false)->positionSpin)
                           : dialog->FindWindow(wxID_OK);
    ASSERT_NE(target, nullptr);
    FocusForKeys(dialog, target);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(XdotoolHere(std::string("key --clearmodifiers ") + c.key));
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(scene->undoList.size(), c.records);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
}

INSTANTIATE_TEST_SUITE_P(PlaneAndVolume, CutDialogsKeyTest,
                         ::testing::Values(CutKeyCase{false, "Escape", 0}, CutKeyCase{true, "Escape", 0},
                                           CutKeyCase{false, "Return", 1}, CutKeyCase{true, "Return", 1}),
                         [](const ::testing::TestParamInfo<CutKeyCase>& info) {
                             return std::string(info.param.volume ? "Volume" : "Plane") + info.param.key;
                         });

TEST_F(CutDialogsTest, ClosingThePageOfACutLetsTheDialogsGoOfItsStep) {
    ScenePanel* page = AddPageWithStep();
    Scene3D* cutting = page->scene.get();
    const std::weak_ptr<SceneData> step = cutting->objects[0];
    cutting->StartVolumeCut();
    cutting->ApplyVolumeCut();  // the volume dialog keeps the step of a finished cut
    cutting->StartPlaneCut(1, 0, 0);
    CutPlaneDialog* plane = frame->GetPlaneCutDialog(false);
    CutVolumeDialog* volume = frame->GetVolumeCutDialog(false);
    ASSERT_TRUE(plane && volume);
    ASSERT_TRUE(plane->IsShown());
    EXPECT_EQ(volume->object, step.lock());

    PumpFor(300);  // both are on the screen, as the user sees them
    frame->notebook->DeletePage(frame->notebook->GetPageIndex(page));
    RunPending();
    EXPECT_FALSE(plane->IsShown());
    EXPECT_FALSE(volume->IsShown());
    EXPECT_EQ(plane->scene, nullptr);
    EXPECT_EQ(volume->scene, nullptr);
    EXPECT_FALSE(plane->object);
    EXPECT_FALSE(volume->object);
    EXPECT_TRUE(step.expired());

    // The next cut, on the fixture's own page, works through the same dialogs.
    scene->StartPlaneCut(0, 1, 0);
    EXPECT_EQ(frame->GetPlaneCutDialog(false), plane);
    EXPECT_EQ(plane->scene, scene.get());
    Spin(plane->positionSpin, 4);
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[1], 4, 1e-9);
    Press(plane, wxID_OK);
    ASSERT_EQ(scene->undoList.size(), 1u);
}

}  // namespace
