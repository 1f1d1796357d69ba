/*
 * Drives the two option dialogs shown before a data or an image file is opened, and checks their
 * defaults, which input they accept, how they end and what they hand back. A small owner struct
 * builds each dialog and destroys it with the test. RunModal queues the test's actions first and
 * then blocks in ShowModal, so they run inside the modal loop, and its result is the dialog's
 * answer. Clicks and keys are wx events made by hand and sent straight to the window. Enabled
 * state is asked for through a forced UI update, with no idle time needed.
 */
#include <gtest/gtest.h>

#include <functional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "import/OpenFileOptionsDialog.h"
#include "import/OpenImageFileOptionsDialog.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// Shows the dialog modally and runs the actions inside its modal loop; a dialog they leave open is
// ended with -1.
int RunModal(wxDialog* dialog, std::function<void()> actions) {
    // Must be queued before ShowModal, which blocks until the dialog ends. The actions are copied
    // into the queued call.
    dialog->CallAfter([dialog, actions] {
        actions();
        // Skipped when an action has already ended the dialog, so its answer is kept. A result of
        // -1 therefore means that no action closed it.
        if (dialog->IsModal()) dialog->EndModal(-1);
    });
    return dialog->ShowModal();
}

void Click(wxButton* button) {
    // The event goes to the handlers directly, even when the button is disabled. A click with bad
    // input thus tests the handler's own check and not just the greyed-out button.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

void PressEscape(wxDialog* dialog) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(dialog);
    dialog->ProcessWindowEvent(key);
}

bool Enabled(wxButton* button) {
    // wx normally runs the update handlers in idle time; calling them here makes the state match
    // the field's present text.
    button->UpdateWindowUI(wxUPDATE_UI_NONE);
    return button->IsEnabled();
}

// Owns a dialog built without a parent. The member initialiser creates it before the constructor
// body calls Build, and wx windows are ended with Destroy, not delete.
struct FileDialog {
    FileDialog() { dialog->Build(nullptr); }
    ~FileDialog() { dialog->Destroy(); }
    OpenFileOptionsDialog* dialog = new OpenFileOptionsDialog;
};

struct ImageDialog {
    ImageDialog() { dialog->Build(nullptr); }
    ~ImageDialog() { dialog->Destroy(); }
    OpenImageFileOptionsDialog* dialog = new OpenImageFileOptionsDialog;
};

}  // namespace

TEST(OpenFileOptionsDialog, FreshDialogShowsItsDefaults) {
    ZEBLIN_REQUIRE_DISPLAY();
    FileDialog f;
    OpenFileOptionsDialog* d = f.dialog;
    EXPECT_EQ(d->GetTitle(), "File Processing Options");
    EXPECT_EQ(d->GetId(), 10000);
    EXPECT_EQ(d->GetName(), "dialog");
    EXPECT_EQ(d->everyNthText->GetValue(), "1");
    for (wxCheckBox* box :
         {d->generatePointIdsCheck, d->singlePartCheck, d->extendedReaderCheck, d->backgroundImageCheck})
        EXPECT_FALSE(box->GetValue()) << box->GetLabel();
    // Every label shows whole.
    d->Layout();
    // A control narrower than its best size would cut off its label.
    for (wxCheckBox* box :
         {d->generatePointIdsCheck, d->singlePartCheck, d->extendedReaderCheck, d->backgroundImageCheck})
        EXPECT_GE(box->GetSize().x, box->GetBestSize().x) << box->GetLabel();
    EXPECT_TRUE(d->timeSeriesRadio->GetValue());
    EXPECT_FALSE(d->assemblyRadio->GetValue());
    EXPECT_EQ(d->GetDefaultItem(), d->loadButton);
    EXPECT_EQ(d->loadButton->GetId(), wxID_OK);
    // The ids of Append and Cancel are not their answers: Append has wxID_CANCEL but ends the
    // dialog with wxID_APPLY, and Cancel the other way round. Callers must go by the result of
    // ShowModal. As wx ties Escape to the wxID_CANCEL button by default, Escape is tested on its
    // own below.
    EXPECT_EQ(d->appendButton->GetId(), wxID_CANCEL);
    EXPECT_EQ(d->cancelButton->GetId(), wxID_APPLY);
    EXPECT_EQ(d->generatePointIdsCheck->GetToolTipText(),
              "Generate Point IDs that can be used in a data filter.");
    EXPECT_EQ(d->everyNthText->GetToolTipText(), "Read only every nth value for speedup and memory saving.");
}

TEST(OpenFileOptionsDialog, EveryNthFieldEnablesLoadOnlyForPositiveInts) {
    ZEBLIN_REQUIRE_DISPLAY();
    FileDialog f;
    OpenFileOptionsDialog* d = f.dialog;
    // 2147483648 is 2^31, one more than the largest int, so it must be refused and not wrap to a
    // negative number.
    for (const char* text : {"0", "", "x", "2147483648", "-3"}) {
        d->everyNthText->ChangeValue(text);
        EXPECT_FALSE(Enabled(d->loadButton)) << text;
    }
    d->everyNthText->ChangeValue("3");
    EXPECT_TRUE(Enabled(d->loadButton));
    FileOptionsData options;
    // Works on a dialog that was never shown: the 3 comes from the text in the field.
    d->GetOptions(options);
    EXPECT_EQ(options.everyNth, 3);
}

TEST(OpenFileOptionsDialog, AnswersOfTheButtonsEscapeAndClose) {
    ZEBLIN_REQUIRE_DISPLAY();
    FileDialog f;
    OpenFileOptionsDialog* d = f.dialog;
    EXPECT_EQ(RunModal(d, [&] { Click(d->loadButton); }), wxID_OK);
    EXPECT_EQ(RunModal(d, [&] { Click(d->appendButton); }), wxID_APPLY);
    EXPECT_EQ(RunModal(d, [&] { Click(d->cancelButton); }), wxID_CANCEL);
    // Escape and the title-bar close button drop the request, never append.
    EXPECT_EQ(RunModal(d, [&] { PressEscape(d); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(d, [&] { d->Close(); }), wxID_CANCEL);
    // An invalid field keeps Load and Append from answering; Escape still cancels. Showing the dialog
    // writes the bound value into the field, so texts are typed while it is shown.
    EXPECT_EQ(RunModal(d,
                       [&] {
                           d->everyNthText->ChangeValue("0");
                           Click(d->appendButton);
                           Click(d->loadButton);
                       }),
              -1);
    EXPECT_EQ(RunModal(d, [&] { d->everyNthText->ChangeValue("x"), PressEscape(d); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(d, [&] { d->everyNthText->ChangeValue("4"), Click(d->appendButton); }), wxID_APPLY);
    // The bound value follows the field when Append is accepted, not only on Load.
    EXPECT_EQ(d->everyNthValue, 4);
}

TEST(OpenFileOptionsDialog, GetOptionsCopiesTheControls) {
    ZEBLIN_REQUIRE_DISPLAY();
    ScopedXdgDirs xdg;
    FileDialog f;
    OpenFileOptionsDialog* d = f.dialog;
    d->FillProfileChoice("Default");
    FileOptionsData options;
    // These start out different from the dialog's defaults, so a field that GetOptions sets can be
    // told from one it leaves alone: append must turn false, the lithophane fields must keep their
    // values.
    options.append = true;
    options.createLithophane = true;
    options.invertLithophane = true;
    options.lithophaneScale = 7.0;

    d->GetOptions(options);
    EXPECT_EQ(options.profileName, "Default");
    EXPECT_FALSE(options.append);
    EXPECT_FALSE(options.generatePointIds);
    EXPECT_TRUE(options.loadIndividualObjects);  // "Load as single part" unchecked
    EXPECT_EQ(options.everyNth, 1);
    EXPECT_FALSE(options.assemblyMode);
    EXPECT_FALSE(options.useBackgroundImage);
    EXPECT_FALSE(options.useExtendedReader);

    d->generatePointIdsCheck->SetValue(true);
    d->singlePartCheck->SetValue(true);
    d->extendedReaderCheck->SetValue(true);
    d->backgroundImageCheck->SetValue(true);
    d->assemblyRadio->SetValue(true);
    d->groupNameText->ChangeValue("  wing parts ");
    d->GetOptions(options);
    EXPECT_TRUE(options.generatePointIds);
    EXPECT_FALSE(options.loadIndividualObjects);
    EXPECT_TRUE(options.useExtendedReader);
    EXPECT_TRUE(options.useBackgroundImage);
    EXPECT_TRUE(options.assemblyMode);
    // The group name is taken as typed, with its outer spaces.
    EXPECT_EQ(options.groupName, "  wing parts ");
    // The lithophane fields are the caller's.
    EXPECT_TRUE(options.createLithophane);
    EXPECT_TRUE(options.invertLithophane);
    EXPECT_EQ(options.lithophaneScale, 7.0);
}

TEST(OpenFileOptionsDialog, ProfileChoiceListsTheDataFolder) {
    ZEBLIN_REQUIRE_DISPLAY();
    ScopedXdgDirs xdg;
    const std::string folder = xdg.DataHome() + "/Zeblin";
    wxFileName::Mkdir(wxString::FromUTF8(folder), 0777, wxPATH_MKDIR_FULL);
    for (const char* name : {"b", "A", "Default"}) {
        // Empty files will do, since only their names matter for the list.
        FILE* file = std::fopen((folder + "/" + name + ".profile").c_str(), "w");
        ASSERT_TRUE(file);
        std::fclose(file);
    }
    FileDialog f;
    ImageDialog i;
    for (wxChoice* choice : {f.dialog->profileChoice, i.dialog->profileChoice}) {
        // The two dialogs are filled through their own methods, so the one that owns the control
        // is looked up here and the checks below serve both.
        auto fill = [&](const wxString& name) {
            if (choice == f.dialog->profileChoice)
                f.dialog->FillProfileChoice(name);
            else
                i.dialog->FillProfileChoice(name);
        };
        fill("b");
        ASSERT_EQ(choice->GetCount(), 3u);
        // Capitals sort before small letters: "Default" comes before "b", which an order that
        // ignores case would turn round. The files were made in another order.
        EXPECT_EQ(choice->GetString(0), "A");
        EXPECT_EQ(choice->GetString(1), "Default");
        EXPECT_EQ(choice->GetString(2), "b");
        EXPECT_EQ(choice->GetStringSelection(), "b");
        fill("a");  // no exact match
        EXPECT_EQ(choice->GetSelection(), 0);
        EXPECT_EQ(choice->GetCount(), 3u);  // refilled, not added to
    }
}

TEST(OpenImageFileOptionsDialog, DefaultsScaleRangeAndAnswers) {
    ZEBLIN_REQUIRE_DISPLAY();
    ImageDialog i;
    OpenImageFileOptionsDialog* d = i.dialog;
    EXPECT_EQ(d->GetTitle(), "Image Processing Options");
    EXPECT_EQ(d->lithophaneScaleText->GetValue(), "100");
    EXPECT_FALSE(d->lithophaneCheck->GetValue());
    EXPECT_FALSE(d->invertLithophaneCheck->GetValue());
    EXPECT_EQ(d->GetDefaultItem(), d->okButton);
    EXPECT_EQ(d->lithophaneCheck->GetToolTipText(), "Create lithophane from 2D image.");

    // Whole numbers from 1 to 1000 are allowed; the cases take both ends, the first value beyond
    // each, an empty field and a number with a letter after it.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"1", true}, {"1000", true}, {"0", false}, {"1001", false}, {"", false}, {"5a", false}};
    for (const auto& c : cases) {
        d->lithophaneScaleText->ChangeValue(c.text);
        EXPECT_EQ(Enabled(d->okButton), c.ok) << c.text;
    }
    // Showing the dialog writes the bound value into the field, so texts are typed while it is shown.
    EXPECT_EQ(RunModal(d, [&] { d->lithophaneScaleText->ChangeValue("250"), Click(d->okButton); }), wxID_OK);
    EXPECT_EQ(d->lithophaneScaleValue, 250);
    EXPECT_EQ(RunModal(d, [&] { Click(d->cancelButton); }), wxID_CANCEL);
    // The click reaches the handler although 0 is out of range, and the handler must leave the
    // dialog open; hence the -1 from RunModal.
    EXPECT_EQ(RunModal(d, [&] { d->lithophaneScaleText->ChangeValue("0"), Click(d->okButton); }), -1);
    EXPECT_EQ(RunModal(d, [&] { d->lithophaneScaleText->ChangeValue("0"), PressEscape(d); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(d, [&] { d->Close(); }), wxID_CANCEL);
}
