/*
 * Checks which menu and toolbar commands a real frame enables as pages, selections and interaction
 * states change. The fixture opens a frame, puts hand-built scenes on its notebook and sends the
 * frame a wxUpdateUIEvent, the event wxWidgets itself uses to refresh a command, then reads the
 * answer out of that event. Tests write fields of the scene directly and ask again, so an answer
 * depends on the state at that moment and on the selected page, which is the one added last. The
 * final test leaves the rules aside and follows a choice event from the field list to the
 * EVT_FIELD_SELECTED it posts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include "FrameTestSupport.h"
#include "base/FrameEvents.h"
#include "scene/EditAction.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

// Every item id of a bar, submenus included.
void CollectIds(wxMenu* menu, std::vector<int>& ids) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        // An item that opens a submenu is replaced by the items below it, so its own id does not
        // enter the list.
        if (item->GetSubMenu())
            CollectIds(item->GetSubMenu(), ids);
        else
            ids.push_back(item->GetId());
    }
}

std::vector<int> BarIds(wxMenuBar* bar) {
    std::vector<int> ids;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) CollectIds(bar->GetMenu(i), ids);
    return ids;
}

// Gives each test a frame without pages; pages and objects are then added by hand, so no file has
// to be loaded to reach a given state.
class CommandEnablingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        fixture = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
    }
    // The frame is still null when SetUp skipped for want of a display. Otherwise the forced close
    // only schedules the frame's deletion, so the pending events must run before the settings
    // fixture goes away.
    void TearDown() override {
        if (frame) {
            frame->Close(true);
            RunPending();
        }
        fixture.reset();
    }
    ScenePanel* AddScenePage(SceneKind kind) {
        auto* page = new ScenePanel(frame, kind, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, nullptr);
        page->scene->sceneKind = kind;
        // The last argument selects the new page, so from here on the rules read this scene and no
        // longer the one of an earlier page.
        frame->notebook->AddPage(page, "page", true);
        return page;
    }
    std::shared_ptr<SceneData> AddObject(Scene3D* scene) {
        auto object = std::make_shared<SceneData>(scene);
        // Taken before the push, so the index equals the object's position: the first object gets
        // 0, the third gets 2.
        object->index = int(scene->objects.size());
        scene->objects.push_back(object);
        return object;
    }
    // Asks the frame whether the command is enabled: 1 enabled, 0 disabled, -1 no rule bound.
    int Enabled(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        // GetSetEnabled is true only if some handler called Enable on the event. Without this test
        // an unhandled command would look like a disabled one.
        if (!event.GetSetEnabled()) return -1;
        return event.GetEnabled() ? 1 : 0;
    }
    std::unique_ptr<AppSettingsFixture> fixture;
    ZeblinFrame* frame = nullptr;
};

}  // namespace

TEST_F(CommandEnablingTest, WithoutAPageOnlyIdleCommandsAndCommandsWithoutARuleAreOn) {
    const std::set<int> whenIdle = {ID_NEW_TEXT_FILE, ID_OPEN_FILE, ID_OPEN_TEXT_FILE, ID_SETTINGS};
    std::vector<int> ids = BarIds(frame->assemblyMenuBar);
    const std::vector<int> tools = {ID_RESET_VIEW,   ID_CUT_X,
                                    ID_CUT_Y,        ID_CUT_Z,
                                    ID_ZOOM_IN,      ID_ZOOM_OUT,
                                    ID_POINT_SIZE,   ID_PREV_FRAME,
                                    ID_PLAY,         ID_NEXT_FRAME,
                                    ID_SYNCHRONIZE,  ID_FILTER_BOX,
                                    ID_CLEAR_FILTER, frame->fieldChoice->GetId()};
    ids.insert(ids.end(), tools.begin(), tools.end());
    for (int id : ids) {
        const int state = Enabled(id);
        // The comparison runs both ways: a listed command must be on and any other must not be. A
        // command without a rule gives -1, which counts here as not on; the two checks after the
        // loop show that such commands exist.
        EXPECT_EQ(state == 1, whenIdle.count(id) == 1) << id;
    }
    EXPECT_EQ(Enabled(wxID_EXIT), -1);
    EXPECT_EQ(Enabled(ID_NEW_ASSEMBLY), -1);
}

TEST_F(CommandEnablingTest, RulesReadTheCurrentScene) {
    ScenePanel* assembly = AddScenePage(SceneKind::Assembly);
    Scene3D* scene = assembly->scene.get();
    EXPECT_EQ(Enabled(ID_INSERT_BOX), 1);  // an empty assembly takes new objects
    EXPECT_EQ(Enabled(ID_DELETE), 0);
    for (int i = 0; i < 2; ++i) AddObject(scene)->shape = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    // The object at index 2 has no shape, which the checks on repairing and subdividing below rely
    // on.
    auto mesh = AddObject(scene);  // no CAD shape
    EXPECT_EQ(Enabled(ID_DELETE), 1);
    // Nothing is selected yet. Deleting is offered as soon as the assembly has objects, while
    // duplicating also needs a selection.
    EXPECT_EQ(Enabled(ID_DUPLICATE), 0);

    scene->SetPartSelected(0, 1, false);
    EXPECT_EQ(Enabled(ID_DUPLICATE), 1);
    EXPECT_EQ(Enabled(ID_REPAIR_SHAPE), 1);
    EXPECT_EQ(Enabled(ID_UNION), 0);  // Booleans need two parts
    // Parts 0 and 2 are now selected, a box and the mesh. Two parts are enough for a union, but
    // the one without a shape switches the shape commands off.
    scene->SetPartSelected(2, 1, false);
    EXPECT_EQ(Enabled(ID_UNION), 1);
    EXPECT_EQ(Enabled(ID_REPAIR_SHAPE), 0);  // the mesh has no shape to repair
    EXPECT_EQ(Enabled(ID_SUBDIVIDE_FACES), 0);

    scene->interactionState = InteractionState::EditingGeometry;  // camera stays, the rest waits
    EXPECT_EQ(Enabled(ID_CAMERA_FRONT), 1);
    EXPECT_EQ(Enabled(ID_UNION), 0);
    EXPECT_EQ(Enabled(ID_OPEN_FILE), 0);
    EXPECT_EQ(Enabled(ID_SETTINGS), 0);

    // The assembly behind this page keeps its EditingGeometry state; the answers below show that
    // only the selected page's state counts.
    ScenePanel* series = AddScenePage(SceneKind::TimeSeries);
    for (int i = 0; i < 2; ++i) AddObject(series->scene.get());
    series->scene->SelectStep(0, true, 0);
    series->scene->interactionState = InteractionState::Animating;  // the step tools stop or step it
    for (int id : {ID_PREV_FRAME, ID_PLAY, ID_NEXT_FRAME}) EXPECT_EQ(Enabled(id), 1) << id;
    for (int id : {ID_CUT_X, ID_ZOOM_IN, ID_OPEN_FILE, ID_CAMERA_FRONT}) EXPECT_EQ(Enabled(id), 0) << id;
    series->scene->interactionState = InteractionState::NoInteraction;
    EXPECT_EQ(Enabled(ID_CUT_X), 1);
    EXPECT_EQ(Enabled(frame->fieldChoice->GetId()), 1);

    // One time series among the pages cannot be synchronised with anything.
    EXPECT_EQ(Enabled(ID_SYNCHRONIZE), 0);
    // The two series now hold two steps and one step. One series with more than one step is
    // enough, provided that there is a second series.
    ScenePanel* other = AddScenePage(SceneKind::TimeSeries);
    AddObject(other->scene.get());
    EXPECT_EQ(Enabled(ID_SYNCHRONIZE), 1);
}

TEST_F(CommandEnablingTest, HollowSolidWaitsForAPickedFace) {
    ScenePanel* assembly = AddScenePage(SceneKind::Assembly);
    Scene3D* scene = assembly->scene.get();
    auto part = AddObject(scene);
    part->shape = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    EXPECT_EQ(Enabled(ID_HOLLOW_SOLID), 0);
    scene->currentPick.valid = true;  // as a face pick leaves it
    scene->currentPick.object = part;
    EXPECT_EQ(Enabled(ID_HOLLOW_SOLID), 1);
    scene->interactionState = InteractionState::Measuring;
    EXPECT_EQ(Enabled(ID_HOLLOW_SOLID), 0);
    scene->interactionState = InteractionState::NoInteraction;
    scene->currentPick.Clear();  // another picking kind, or the command used the face
    EXPECT_EQ(Enabled(ID_HOLLOW_SOLID), 0);
}

TEST_F(CommandEnablingTest, UndoLabelFollowsTheLastRecord) {
    // Reads label and enabled state from the same event, so that each check below compares both at
    // once.
    auto undo = [this] {
        wxUpdateUIEvent event(ID_UNDO);
        frame->ProcessWindowEvent(event);
        EXPECT_TRUE(event.GetSetText());
        return std::make_pair(event.GetText().utf8_string(), event.GetEnabled());
    };
    using P = std::pair<std::string, bool>;
    EXPECT_EQ(undo(), (P{"Undo\tCtrl+Z", false}));  // no page
    ScenePanel* assembly = AddScenePage(SceneKind::Assembly);
    auto part = AddObject(assembly->scene.get());
    EXPECT_EQ(undo(), (P{"Undo\tCtrl+Z", false}));
    assembly->scene->undoList.emplace_back("Delete", part, nullptr);
    EXPECT_EQ(undo(), (P{"Undo: Delete\tCtrl+Z", true}));
    assembly->scene->interactionState = InteractionState::Measuring;  // the label stays, the command waits
    EXPECT_EQ(undo(), (P{"Undo: Delete\tCtrl+Z", false}));
}

TEST_F(CommandEnablingTest, FieldChoicePostsItsSelectionAndOtherChoicesDoNot) {
    frame->fieldChoice->Append("(Default)");
    frame->fieldChoice->Append("Temperature");
    // Setting a selection from code sends no event in wxWidgets, so nothing has been posted when
    // the handler is bound below.
    frame->fieldChoice->SetSelection(1);
    // Shared with the handler, which stays bound to the frame after the test body has returned.
    auto postedList = std::make_shared<std::vector<long>>();
    std::vector<long>& posted = *postedList;
    frame->Bind(EVT_FIELD_SELECTED, [postedList](wxCommandEvent& e) {
        postedList->push_back(e.GetExtraLong());
        // Lets the event go on to handlers bound earlier, so that listening does not change what
        // the frame does with it.
        e.Skip();
    });

    wxCommandEvent choice(wxEVT_CHOICE, frame->fieldChoice->GetId());
    choice.SetEventObject(frame->fieldChoice);
    choice.SetInt(1);
    // Sends the event by hand, as the control does after a user's choice. The handler posts its
    // answer rather than calling it at once, hence the RunPending before the result is read.
    frame->fieldChoice->GetEventHandler()->ProcessEvent(choice);
    EXPECT_FALSE(choice.GetSkipped());  // taken by its own binding: the table's entry is not reached
    RunPending();
    EXPECT_EQ(posted, std::vector<long>{1});

    posted.clear();
    auto* folders = new wxChoice(frame, wxID_ANY);  // as the file browser's folder choice
    folders->Append("/tmp");
    wxCommandEvent other(wxEVT_CHOICE, folders->GetId());
    other.SetEventObject(folders);
    // Command events travel up to the parent, so the frame does see this one. It must tell the two
    // controls apart and post nothing.
    folders->GetEventHandler()->ProcessEvent(other);
    RunPending();
    EXPECT_TRUE(posted.empty());
}
