// Every key of the 3-D view sent as a user types it, through X and the toolkit into the real frame:
// the view takes each one, and no menu command runs as well (the Object menu's Delete shares its key
// with the view's). The shortcuts that the view does not take still reach the menus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <wx/testing.h>

#include "FrameTestSupport.h"
#include "RealWindowInput.h"
#include "base/OpenPathPrompt.h"
#include "modelling/PrimitiveDialogs.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

using namespace zeblin::test;

namespace {

struct KeyRow {
    const char* keys;           // as xdotool names them, one key after another
    std::vector<int> commands;  // the menu commands they run: none for the keys of the view
    bool selectFirstPart = false;
};

class ViewKeysRealWindowTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        if (IsSkipped()) return;
        if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
        // While keys are sent, menu commands are recorded and go no further: a shortcut that ran would
        // show its dialogs. Before, the commands that set the page up run as usual.
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            if (!recording) {
                event.Skip();
                return;
            }
            commands.push_back(event.GetId());
        });
        // "e p" asks for an export template: none is given.
        previousTemplatePrompt = SetOpenPathPrompt(
            [](wxWindow*, const wxString&, const wxString&, const wxString&) { return wxString(); });
    }
    void TearDown() override {
        if (frame) SetOpenPathPrompt(std::move(previousTemplatePrompt));
        ShownFrameTest::TearDown();
    }

    // Sends each row's keys to the view of the scene and checks that every key reached the view and
    // that the menus saw only the commands the row expects. The scene is put back to rest after each.
    void SendRows(Scene3D* scene, const std::vector<KeyRow>& rows) {
        auto* view = ReadyView(scene);
        ASSERT_TRUE(view);
        // The keys the view gets, counted before the scene's own key observer can use them up.
        int keysSeen = 0;
        vtkNew<vtkCallbackCommand> counter;
        counter->SetClientData(&keysSeen);
        counter->SetCallback(
            [](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
        const unsigned long tag = scene->interactor->AddObserver(vtkCommand::CharEvent, counter, 1.0f);
        bool focused = false;
        for (const KeyRow& row : rows) {
            SCOPED_TRACE(row.keys);
            if (row.selectFirstPart) {
                scene->SelectPart(0, true, false, true);
                ASSERT_TRUE(scene->objects[0]->isSelected);
            }
            // The frame holds the X keyboard and the view the toolkit's; a dialog that a key showed
            // may have taken them.
            if (!focused || wxWindow::FindFocus() != view) {
                FocusTopLevel(frame);
                view->SetFocus();
                ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == view; }, 3000));
                focused = true;
            }
            commands.clear();
            keysSeen = 0;
            recording = true;
            const bool sentAll = XdotoolHere(std::string("key --clearmodifiers --delay 80 ") + row.keys);
            PumpFor(200);
            RunPending();
            recording = false;
            ASSERT_TRUE(sentAll);
            const int sent = static_cast<int>(wxSplit(row.keys, ' ').size());
            EXPECT_EQ(keysSeen, sent) << "keys that reached the view";
            EXPECT_EQ(commands, row.commands) << "menu commands";
            // Back to rest: no interaction, picking or pending key, the parts shown and clear.
            scene->CancelInteraction();
            scene->pendingKey = 0;
            if (scene->interactionState == InteractionState::NoInteraction)
                scene->EnableCutWidget(false, false);
            for (auto& actor : scene->partActors)
                if (actor) actor->VisibilityOn();
            for (int i = 0; i < static_cast<int>(scene->objects.size()); ++i)
                scene->SetPartSelected(i, 0, false);
            frame->SetAnimationButton(false);
            RunPending();
        }
        scene->interactor->RemoveObserver(tag);
    }

    std::vector<int> commands;
    bool recording = false;
    OpenPathPrompt previousTemplatePrompt;
};

}  // namespace

TEST_F(ViewKeysRealWindowTest, EveryKeyOfAnAssemblysViewRunsNoMenuCommandInTheRealWindow) {
    MessageRecorder boxes;  // joining faces with none picked says so
    LogRecorder log;
    Scene3D* scene = NewAssembly();
    ASSERT_TRUE(scene);
    for (int i = 0; i < 3; ++i)
        wxTEST_DIALOG(Command(ID_INSERT_BOX), wxExpectDismissableModal<CreateBoxDialog>(wxID_OK));
    ASSERT_EQ(scene->objects.size(), 3u);

    const std::vector<KeyRow> rows = {
        {"a Escape", {}},  // plays, and Escape stops it
        {"plus minus", {}},
        {"l l", {}},
        {"m m Escape", {}},
        {"s s", {}},
        {"h", {}},
        {"n N", {}},
        {"0 5 9", {}},
        {"x X y Y", {}},
        {"Escape", {}},
        {"c x Escape", {}},
        {"c X Escape", {}},
        {"c y Escape", {}},
        {"c Y Escape", {}},
        {"c z i Return", {}},
        {"c Z Escape", {}},
        {"c v Escape", {}},
        {"c V Escape", {}},
        {"e p", {}},
        {"p c", {}},
        {"p v", {}},
        {"p e", {}},
        {"p f j J", {}},
        {"p s", {}},
        {"p p", {}},
        {"v h", {}},
        {"v p", {}},
        {"v w", {}},
        {"v s", {}},
        {"Delete", {}, true},
        // What the view does not take goes on to the menus: Delete without a selected part, the Camera
        // menu's Front.
        {"Delete", {ID_DELETE}},
        {"ctrl+f", {ID_CAMERA_FRONT}},
    };
    SendRows(scene, rows);
    EXPECT_EQ(scene->objects.size(), 2u) << "the selected part alone was deleted, once";
}

TEST_F(ViewKeysRealWindowTest, EveryKeyOfASeriesViewRunsNoMenuCommandInTheRealWindow) {
    MessageRecorder boxes;  // "v v" without vectors in the profile says so
    LogRecorder log;
    TempDir dir;
    wxArrayString files;
    for (int s = 1; s <= 3; ++s)
        files.Add(wxString::FromUTF8(dir.Write("run_000" + std::to_string(s) + ".csv",
                                               "X,Y,Z\n0,0,0\n1,0,0\n0,1," + std::to_string(s) + "\n")));
    OpenThroughTheMenu(frame, files);
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    ASSERT_TRUE(PumpUntil([&] { return LoadEnded(*scene, 3); }, 60000));
    ASSERT_EQ(scene->sceneKind, SceneKind::TimeSeries);

    const std::vector<KeyRow> rows = {
        {"n N N", {}},
        {"s a s a", {}},
        {"s e", {}},
        {"s s s s", {}},
        {"v b v b", {}},
        {"v v", {}},
        {"v p", {}},
        {"c y Escape", {}},
        {"p p", {}},
        {"x y", {}},
        {"ctrl+f", {ID_CAMERA_FRONT}},
    };
    SendRows(scene, rows);
}
