/*
 * Enters property values for two parts of an assembly through the menu command, closes the frame,
 * opens the same files again and checks that the values can be loaded back, then resets them. The
 * values go from the dialog's property grid into the parts, and come back in the second run
 * through the dialog's Load button. The template prompt and the dialog are answered by lambdas, so
 * each must be in place before the command runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/propgrid/propgrid.h>
#include <wx/testing.h>

#include "FrameTestSupport.h"
#include "base/OpenPathPrompt.h"
#include "export/EditPartPropertiesDialog.h"
#include "support/PartDialogAnswer.h"
#include "export/PropertyValues.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

using namespace zeblin::test;

namespace {

void Command(ZeblinFrame* frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
}

TEST(PartPropertiesCommands, ValuesEnteredForTwoPartsAreBackInTheNextRun) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture app;
    TempDir dir;
    wxArrayString files;
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("wing.stl"), 8)));
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("body.stl"), 8, 3)));
    // The choice pairs each label with a value, wall with 0 and inlet with 1, so the 1 set in the
    // dialog below reads back as 'inlet'.
    const wxString templatePath = wxString::FromUTF8(dir.Write(
        "Case.export",
        "<ExportTemplate autoLoad=\"no\"><Model><Section><Values><Line>"
        "<Field name=\"bc\" type=\"choice\" value=\"wall;0;inlet;1\" prompt=\"y\"/>"
        "<Field name=\"fluid\" type=\"bool\" value=\"0\" prompt=\"y\"/>"
        "<Field name=\"speed\" type=\"real\" value=\"0\" prompt=\"y\"/></Line></Values></Section></Model>"
        "</ExportTemplate>"));
    int asked = 0;
    auto previousPrompt =
        SetOpenPathPrompt([&](wxWindow*, const wxString&, const wxString&, const wxString&) {
            ++asked;
            return templatePath;
        });

    ZeblinFrame* frame = OpenAssembly(files);
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->sceneKind, SceneKind::Assembly);
    ASSERT_EQ(scene->objects.size(), 2u);
    scene->SetPartSelected(1, 1, true);
    scene->SetPartSelected(0, 1, true);
    wxTEST_DIALOG(Command(frame, ID_EDIT_PART_PROPERTIES), AnswerPart([](EditPartPropertiesDialog* d) {
                      d->propertyGrid->SetPropertyValue("bc", 1);
                      d->propertyGrid->SetPropertyValue("fluid", true);
                      d->propertyGrid->SetPropertyValue("speed", 2.5);
                      return wxID_OK;
                  }));
    // One question serves both selected parts: the template is not asked for again for the second.
    EXPECT_EQ(asked, 1);
    for (const auto& part : scene->objects) {
        EXPECT_EQ(part->GetPartPropertyValue("bc"), "inlet") << part->partName;
        EXPECT_EQ(part->GetPartPropertyValue("fluid"), "1");
        EXPECT_EQ(part->GetPartPropertyValue("speed"), "2.5");
    }
    // Copied before the close, which takes the scene with it; frame and scene must not be used
    // again until they are set anew.
    const wxString bodyName = scene->objects[1]->partName;
    frame->Close(true);
    wxTheApp->SetTopWindow(nullptr);
    RunPending();

    // The next run: the template is read again, and &Load brings the part's values back.
    frame = OpenAssembly(files);
    scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene && scene->objects.size() == 2u);
    scene->SetPartSelected(1, 1, true);
    ASSERT_EQ(scene->objects[1]->partName, bodyName);
    wxTEST_DIALOG(Command(frame, ID_EDIT_PART_PROPERTIES), AnswerPart([](EditPartPropertiesDialog* d) {
                      // The dialog opens with the template's default, so the 'inlet' read
                      // afterwards must come from the Load press.
                      EXPECT_EQ(PropertyValueText(d->propertyGrid->GetPropertyByName("bc")), "wall");
                      wxCommandEvent load(wxEVT_BUTTON, wxID_APPLY);
                      d->GetEventHandler()->ProcessEvent(load);
                      return wxID_OK;
                  }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(scene->objects[1]->GetPartPropertyValue("bc"), "inlet");
    EXPECT_EQ(scene->objects[1]->GetPartPropertyValue("fluid"), "1");
    EXPECT_EQ(scene->objects[1]->GetPartPropertyValue("speed"), "2.5");

    // Reset Part Properties: no dialog is left, and the next edit asks for a template again.
    LogRecorder log;
    Command(frame, ID_RESET_PART_PROPERTIES);
    // Only part 1 was selected, yet the reset covers part 0 as well.
    EXPECT_EQ(scene->objects[0]->partPropertiesDialog, nullptr);
    EXPECT_EQ(scene->objects[1]->partPropertiesDialog, nullptr);
    EXPECT_FALSE(scene->exportTemplate);
    bool logged = false;
    for (const auto& line : log.Lines()) logged = logged || line.text == "Part properties have been reset.";
    EXPECT_TRUE(logged);
    // The replaced prompt refers to local variables of this test, so it must not outlive them.
    SetOpenPathPrompt(std::move(previousPrompt));
    frame->Close(true);
    wxTheApp->SetTopWindow(nullptr);
    RunPending();
}

}  // namespace
