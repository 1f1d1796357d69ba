/*
 * Runs EditPartProperties and ResetPartProperties on an assembly scene of six parts and checks the
 * question for a template, the choice of dialog and the fate of the values after OK and Cancel.
 * The fixture replaces the open-file prompt by one that records its texts and returns
 * templatePath, while wxTEST_DIALOG answers the modal dialog through a callback that receives it.
 * Tests pass true to edit selected parts and false to follow the picked sub-shape. Selection,
 * picks and the template live in the scene, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/testing.h>

#include "PropertyTestSupport.h"
#include "base/OpenPathPrompt.h"
#include "export/EditPartPropertiesDialog.h"
#include "support/PartDialogAnswer.h"
#include "export/PropertyValues.h"
#include "platform/KnownFolders.h"
#include "scene/PartProperties.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;
using namespace zeblin::test::exporting;

namespace {

// The %s takes extra attributes of the root element. Without any edit or saved file a dialog
// starts with bc at wall, since its default begins with a label, and speed at 0.
const char* kTemplate =
    "<ExportTemplate%s><Model><Section><Values><Line><Field name=\"bc\" type=\"choice\" "
    "value=\"wall;0;inlet;1\" "
    "prompt=\"y\"/><Field name=\"speed\" type=\"real\" value=\"0\" prompt=\"y\"/></Line></Values></Section>"
    "</Model></ExportTemplate>";

class Scene3DPartPropertiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "parts", wxDefaultPosition, wxSize(400, 300));
        wxTheApp->SetTopWindow(frame);
        page = new ScenePanel(frame, SceneKind::Assembly, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        // The page owns the scene; the fixture's pointer only borrows it and ends with the frame.
        page->scene = std::make_unique<Scene3D>(page, sizer, std::make_shared<Profile>());
        scene = page->scene.get();
        scene->sceneKind = SceneKind::Assembly;
        // Name, index and position agree for each part, so part 3 is p3 in titles, in objects and
        // in the file name p3.config.
        for (int i = 0; i < 6; ++i) {
            auto object = std::make_shared<SceneData>(scene);
            vtkNew<vtkPoints> points;
            points->InsertNextPoint(i, 0, 0);
            vtkNew<vtkPolyData> poly;
            poly->SetPoints(points);
            object->InitFromPointSet(poly);
            object->partName = wxString::Format("p%d", i);
            object->subItemIndex = i;
            scene->objects.push_back(object);
        }
        // The replacement captures this, so the previous prompt is kept and must return before the
        // fixture goes away.
        previousPrompt = SetOpenPathPrompt(
            [this](wxWindow*, const wxString& title, const wxString& wildcard, const wxString& folder) {
                asked.push_back(title + "|" + wildcard + "|" + folder);
                // The path is read at the time of the question, so a test can change the answer
                // between two edits; an empty one stands for Cancel.
                return templatePath;
            });
        templatePath =
            wxString::FromUTF8(dir.Write("Case.export", wxString::Format(kTemplate, "").utf8_string()));
    }
    void TearDown() override {
        // A null frame means that SetUp ended early, before the prompt was replaced and the scene
        // was made.
        if (!frame) return;
        SetOpenPathPrompt(std::move(previousPrompt));
        // The dialogs are destroyed through the scene, which must happen before the frame takes
        // the page and the scene with it.
        scene->ResetPartProperties();
        frame->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        // Destroy only schedules a top-level window for deletion; idle processing carries it out
        // while the fixture's members still exist.
        wxTheApp->ProcessIdle();
    }
    // Null until an edit has read a template, and again after a reset.
    EditPartPropertiesDialog* DialogOf(int i) { return scene->objects[i]->partPropertiesDialog; }
    wxString Value(EditPartPropertiesDialog* d, const char* name) {
        return PropertyValueText(d->propertyGrid->GetPropertyByName(name));
    }
    // Returns the answer it was given, so a callback can change the values and close the dialog in
    // one statement.
    static int SetInletAnd(EditPartPropertiesDialog* d, int answer) {
        d->propertyGrid->SetPropertyValue("bc", 1);
        d->propertyGrid->SetPropertyValue("speed", 2.5);
        return answer;
    }

    // Members are built before SetUp runs, so the data folder is already redirected when the first
    // values are loaded or saved.
    ScopedXdgDirs xdg;
    TempDir dir;
    wxFrame* frame = nullptr;
    ScenePanel* page = nullptr;
    Scene3D* scene = nullptr;
    wxString templatePath;
    std::vector<wxString> asked;
    OpenPathPrompt previousPrompt;
};

TEST_F(Scene3DPartPropertiesTest, TheFirstEditAsksForATemplateUntilOneIsRead) {
    templatePath.clear();  // Cancel
    scene->EditPartProperties(true);
    // Cancel must leave no trace: neither a template nor a dialog.
    EXPECT_FALSE(scene->exportTemplate);
    EXPECT_EQ(DialogOf(0), nullptr);
    ASSERT_EQ(asked.size(), 1u);
    // The data folder holds no template yet, so the dialog starts beside the program's samples.
    EXPECT_EQ(asked[0], "Open Export Template|Export Templates (*.export)|*.export|All files (*.*)|*.*|" +
                            wxString::FromUTF8(platform::ProgramFolder()) + "/Resources");

    // A file that the template reader rejects brings up one message box and otherwise leaves the
    // scene as Cancel did, so the next edit asks again.
    templatePath = wxString::FromUTF8(dir.Write("bad.export", "<ExportTemplate format=\"x\"/>"));
    {
        MessageRecorder boxes;
        scene->EditPartProperties(true);
        EXPECT_EQ(boxes.Messages().size(), 1u);
    }
    EXPECT_FALSE(scene->exportTemplate);
    EXPECT_EQ(DialogOf(0), nullptr);

    templatePath =
        wxString::FromUTF8(dir.Write("Case.export", wxString::Format(kTemplate, "").utf8_string()));
    wxTEST_DIALOG(scene->EditPartProperties(true),
                  AnswerPart([](EditPartPropertiesDialog*) { return wxID_CANCEL; }));
    EXPECT_EQ(asked.size(), 3u);
    ASSERT_TRUE(scene->exportTemplate);
    // One edit shows one dialog but creates them for all six parts.
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(DialogOf(i), nullptr);
        EXPECT_EQ(DialogOf(i)->GetTitle(), wxString::Format("Edit Part Properties: p%d (Subitem %d)", i, i));
        EXPECT_EQ(DialogOf(i)->GetId(), 10000);
        EXPECT_EQ(DialogOf(i)->part, scene->objects[i]);
    }
    wxTEST_DIALOG(scene->EditPartProperties(true),
                  AnswerPart([](EditPartPropertiesDialog*) { return wxID_CANCEL; }));
    EXPECT_EQ(asked.size(), 3u);  // kept from now on
}

TEST_F(Scene3DPartPropertiesTest, OkHandsTheValuesToTheOtherSelectedPartsAndCancelPutsThemBack) {
    // Part 5 is selected first and part 2 last, so part 2's dialog is shown and part 5 receives
    // its values on OK.
    scene->SetPartSelected(5, 1, false);
    scene->SetPartSelected(2, 1, false);  // the latest selection is edited
    EditPartPropertiesDialog* shown = nullptr;
    wxTEST_DIALOG(scene->EditPartProperties(true), AnswerPart([&](EditPartPropertiesDialog* d) {
                      shown = d;
                      return SetInletAnd(d, wxID_OK);
                  }));
    ASSERT_EQ(shown, DialogOf(2));
    EXPECT_EQ(shown->GetTitle(), "Edit Part Properties: p2 (Subitem 2)");
    for (int i : {2, 5}) {
        EXPECT_EQ(Value(DialogOf(i), "bc"), "inlet") << i;
        EXPECT_EQ(Value(DialogOf(i), "speed"), "2.5") << i;
    }
    // Part 3 was not selected, so it keeps the template's default.
    EXPECT_EQ(Value(DialogOf(3), "bc"), "wall");
    // Both edited parts' values are kept for the next run.
    EXPECT_EQ(ReadFileBytes(xdg.DataHome() + "/Zeblin/Case/parts/p5.config"), "bc=inlet\r\nspeed=2.5\r\n");

    wxTEST_DIALOG(scene->EditPartProperties(true), AnswerPart([&](EditPartPropertiesDialog* d) {
                      // The choice value 0 is wall; neither it nor the 7 may survive the Cancel,
                      // in the dialog shown or in part 5.
                      d->propertyGrid->SetPropertyValue("bc", 0);
                      d->propertyGrid->SetPropertyValue("speed", 7.0);
                      return wxID_CANCEL;
                  }));
    for (int i : {2, 5}) {
        EXPECT_EQ(Value(DialogOf(i), "bc"), "inlet") << i;
        EXPECT_EQ(Value(DialogOf(i), "speed"), "2.5") << i;
    }
}

TEST_F(Scene3DPartPropertiesTest, WithNothingSelectedPartZeroIsSelectedAndShown) {
    EditPartPropertiesDialog* shown = nullptr;
    wxTEST_DIALOG(scene->EditPartProperties(true), AnswerPart([&](EditPartPropertiesDialog* d) {
                      shown = d;
                      return wxID_OK;
                  }));
    EXPECT_EQ(shown, DialogOf(0));
    // The selection made for the edit stays after the dialog has closed.
    EXPECT_TRUE(scene->objects[0]->isSelected);
}

TEST_F(Scene3DPartPropertiesTest, AutoLoadLoadsEveryPartsSavedValuesOnce) {
    for (const char* attributes : {"", " autoLoad=\"no\""}) {
        // The reset drops the template and the dialogs of the previous pass, so the changed
        // template file is read again.
        scene->ResetPartProperties();
        templatePath = wxString::FromUTF8(
            dir.Write("Case.export", wxString::Format(kTemplate, attributes).utf8_string()));
        const std::string folder = xdg.DataHome() + "/Zeblin/Case/parts";
        ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder), 0777, wxPATH_MKDIR_FULL));
        {
            // Only part 3 gets a file, and it must be there before the edit that creates the
            // dialogs.
            FILE* out = std::fopen((folder + "/p3.config").c_str(), "wb");
            std::fputs("bc=inlet\r\nspeed=4\r\n", out);
            std::fclose(out);
        }
        const bool autoLoad = attributes[0] == '\0';
        wxTEST_DIALOG(scene->EditPartProperties(true),
                      AnswerPart([](EditPartPropertiesDialog*) { return wxID_CANCEL; }));
        // With autoLoad="no" the template's wall and 0 are expected in place of the file's inlet
        // and 4.
        EXPECT_EQ(Value(DialogOf(3), "bc"), autoLoad ? "inlet" : "wall") << attributes;
        EXPECT_EQ(Value(DialogOf(3), "speed"), autoLoad ? "4" : "0") << attributes;
        // The other five parts have no saved file, but under automatic loading they too count as
        // loaded.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(DialogOf(i)->loaded, autoLoad) << i;
        // The file still says inlet, so a second load would undo this change. Part 3 is not the
        // part shown, so the Cancel below does not touch it either.
        DialogOf(3)->propertyGrid->SetPropertyValue("bc", 0);
        wxTEST_DIALOG(scene->EditPartProperties(true),
                      AnswerPart([](EditPartPropertiesDialog*) { return wxID_CANCEL; }));
        EXPECT_EQ(Value(DialogOf(3), "bc"), "wall");  // loaded once only
    }
}

TEST_F(Scene3DPartPropertiesTest, PickedFacesGetDialogsOfTheirOwnAndOkHandsOnTheValues) {
    // The picking state is set by hand here, in place of picks with the mouse.
    scene->pickingKind = PickingKind::PickFace;
    scene->highlightedObject = scene->objects[1];
    for (const char* key : {"f1", "f2", "f3"}) {
        auto face = vtkSmartPointer<vtkPolyData>::New();
        vtkNew<vtkPoints> points;
        // The single point lets the test see below that the entry's data was filled from the face.
        points->InsertNextPoint(1, 0, 0);
        face->SetPoints(points);
        scene->pickedCells[key] = face;
    }
    // Of the three picked faces, the one with this name has its dialog shown; the others receive
    // its values on OK.
    scene->pickedName = "f3";
    EditPartPropertiesDialog* shown = nullptr;
    wxTEST_DIALOG(scene->EditPartProperties(false), AnswerPart([&](EditPartPropertiesDialog* d) {
                      shown = d;
                      return SetInletAnd(d, wxID_OK);
                  }));
    // There is one entry for each picked face, under the same key as in pickedCells.
    ASSERT_EQ(scene->partPropertyItems.size(), 3u);
    EXPECT_EQ(shown, scene->partPropertyItems["f3"]->dialog);
    for (const auto& [key, entry] : scene->partPropertyItems) {
        auto* dialog = static_cast<EditPartPropertiesDialog*>(entry->dialog);
        EXPECT_EQ(dialog->GetTitle(), "Edit Part Properties: p1 (Subitem 1) (Face)") << key;
        EXPECT_EQ(dialog->part, scene->objects[1]);
        EXPECT_EQ(entry->pickingKind, PickingKind::PickFace);
        ASSERT_TRUE(entry->data);
        EXPECT_NE(entry->data, scene->pickedCells[key]);  // a copy
        EXPECT_EQ(entry->data->GetNumberOfPoints(), 1);
        EXPECT_EQ(Value(dialog, "bc"), "inlet") << key;
    }
    EXPECT_EQ(Value(DialogOf(1), "bc"), "wall");  // the part's own values stay
    // A new data set makes the sub-shape entries stale.
    vtkNew<vtkPolyData> other;
    // The faces were cut from the old data, so replacing the part's data set must clear the
    // scene's entries for them.
    scene->objects[1]->SetDataSet(other);
    EXPECT_TRUE(scene->partPropertyItems.empty());
}

TEST_F(Scene3DPartPropertiesTest, PickingWithNothingPickedOrAGoneObjectShowsThePartsOwnDialog) {
    // Face picking is on but pickedCells is empty, so the edit falls back to the highlighted part
    // and adds no entry.
    scene->pickingKind = PickingKind::PickFace;
    scene->highlightedObject = scene->objects[4];
    EditPartPropertiesDialog* shown = nullptr;
    auto remember = [&](EditPartPropertiesDialog* d) {
        shown = d;
        return wxID_CANCEL;
    };
    wxTEST_DIALOG(scene->EditPartProperties(false), AnswerPart(remember));
    EXPECT_EQ(shown, DialogOf(4));
    EXPECT_TRUE(scene->partPropertyItems.empty());

    // An object that has left the scene counts as none: part 0, selected.
    scene->highlightedObject = std::make_shared<SceneData>(scene);
    // A picked cell exists this time, yet it must not get an entry because its object is not among
    // the scene's parts.
    scene->pickedCells["gone"] = vtkSmartPointer<vtkPolyData>::New();
    scene->pickedName = "gone";
    wxTEST_DIALOG(scene->EditPartProperties(false), AnswerPart(remember));
    EXPECT_EQ(shown, DialogOf(0));
    EXPECT_TRUE(scene->objects[0]->isSelected);
    EXPECT_TRUE(scene->partPropertyItems.empty());
    scene->pickedCells.clear();
    // The stray object was made with a pointer to the scene, so it is released while the scene
    // still exists.
    scene->highlightedObject.reset();
}

TEST_F(Scene3DPartPropertiesTest, ResetDestroysEveryDialogAndForgetsTheTemplate) {
    scene->pickingKind = PickingKind::PickFace;
    scene->highlightedObject = scene->objects[1];
    // The pick makes the edit create a sub-shape entry besides the six part dialogs, so the reset
    // has both kinds to remove.
    scene->pickedCells["f1"] = vtkSmartPointer<vtkPolyData>::New();
    scene->pickedName = "f1";
    // A selected part gives the reset a selection to clear.
    scene->SetPartSelected(3, 1, false);
    wxTEST_DIALOG(scene->EditPartProperties(false),
                  AnswerPart([](EditPartPropertiesDialog*) { return wxID_OK; }));
    ASSERT_EQ(scene->partPropertyItems.size(), 1u);
    {
        LogRecorder log;
        EXPECT_TRUE(scene->ResetPartProperties());
        // One line is logged for the whole reset, not one for each dialog.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, "Part properties have been reset.");
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(DialogOf(i), nullptr);
        EXPECT_FALSE(scene->objects[i]->isSelected);
    }
    EXPECT_TRUE(scene->partPropertyItems.empty());
    EXPECT_FALSE(scene->exportTemplate);
    // The reset also ends face picking, which was on before it.
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    {
        LogRecorder log;
        // A second reset still answers true; only the log line is left out.
        EXPECT_TRUE(scene->ResetPartProperties());
        EXPECT_TRUE(log.Lines().empty());  // nothing was there to reset
    }
    wxTEST_DIALOG(scene->EditPartProperties(true),
                  AnswerPart([](EditPartPropertiesDialog*) { return wxID_CANCEL; }));
    // The two questions are the one before the reset and the one after it, since the template was
    // forgotten.
    EXPECT_EQ(asked.size(), 2u);  // asks again
    scene->sceneKind = SceneKind::TimeSeries;
    // On a time series the reset answers false, and the edit below returns without asking for a
    // template.
    EXPECT_FALSE(scene->ResetPartProperties());
    scene->EditPartProperties(true);  // nothing on a time series
    EXPECT_EQ(asked.size(), 2u);
    // TearDown resets the part properties again, which works only on the assembly kind; the
    // dialogs of the last edit still have to be destroyed.
    scene->sceneKind = SceneKind::Assembly;
}

}  // namespace
