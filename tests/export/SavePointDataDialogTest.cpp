/*
 * Checks the point data dialog's defaults, the rules that enable its OK button, and the separator
 * and number format it answers. The fixture builds a new dialog for each test and sets a valid
 * file path, so a test can spoil one input at a time. The dialog is never shown: OkEnabled hands a
 * made-up update event to the handler and reads the result from it.
 */
#include <gtest/gtest.h>

#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "export/SavePointDataDialog.h"
#include "support/TestSupport.h"

namespace {

class SavePointDataDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        dialog = new SavePointDataDialog;
        dialog->Build(nullptr, "Save Point Data");
        // OK also depends on the path, so it is set here to let the tests start with the button
        // enabled.
        dialog->filePicker->SetPath("/data/cloud_PointCloud.csv");
    }
    void TearDown() override {
        // The pointer is still null when SetUp ends before creating the dialog. The dialog has no
        // parent that would destroy it.
        if (dialog) dialog->Destroy();
    }
    bool OkEnabled() {
        wxUpdateUIEvent event(wxID_OK);
        dialog->OnUpdateOK(event);
        return event.GetEnabled();
    }

    SavePointDataDialog* dialog = nullptr;
};

}  // namespace

TEST_F(SavePointDataDialogTest, StartsFromTheDefaults) {
    EXPECT_EQ(dialog->GetTitle(), "Save Point Data");
    EXPECT_EQ(dialog->GetId(), 10000);
    EXPECT_EQ(dialog->integerWidthText->GetValue(), "0");
    EXPECT_EQ(dialog->realWidthText->GetValue(), "15");
    EXPECT_EQ(dialog->realPrecisionText->GetValue(), "7");
    EXPECT_TRUE(dialog->textCheck->GetValue());
    EXPECT_EQ(dialog->textCheck->GetLabel(), "Save as &Text");
    EXPECT_TRUE(dialog->headerCheck->GetValue());
    EXPECT_EQ(dialog->headerCheck->GetLabel(), "Field name &header");
    EXPECT_FALSE(dialog->pointIdsCheck->GetValue());
    EXPECT_EQ(dialog->separatorChoice->GetStringSelection(), "Comma");
    EXPECT_TRUE(OkEnabled());
    // The format is read without a transfer from the window, so it must already agree with the
    // width 15 and precision 7 shown.
    EXPECT_EQ(dialog->GetRealFormat(), "%15.7e");
    EXPECT_EQ(dialog->GetSeparator(), ',');
}

TEST_F(SavePointDataDialogTest, OkNeedsValidNumbersAndAFileName) {
    struct Case {
        // A pointer to member lets the table name a control before it is applied to the test's
        // dialog.
        wxTextCtrl* SavePointDataDialog::*field;
        const char* text;
        bool enabled;
    } cases[] = {
        {&SavePointDataDialog::integerWidthText, "10", true},
        {&SavePointDataDialog::integerWidthText, "11", false},
        {&SavePointDataDialog::realWidthText, "20", true},
        {&SavePointDataDialog::realWidthText, "21", false},
        {&SavePointDataDialog::realPrecisionText, "21", false},
        {&SavePointDataDialog::realPrecisionText, "", false},
        {&SavePointDataDialog::integerWidthText, "abc", false},
        {&SavePointDataDialog::realWidthText, "-1", false},
        {&SavePointDataDialog::realWidthText, "2.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxTextCtrl* field = dialog->*c.field;
        const wxString before = field->GetValue();
        // ChangeValue sends no text event, so the button's state has to come from the handler
        // reading the control itself.
        field->ChangeValue(c.text);
        EXPECT_EQ(OkEnabled(), c.enabled);
        // Putting the old text back leaves one bad field at a time and shows that OK is enabled
        // again.
        field->ChangeValue(before);
        EXPECT_TRUE(OkEnabled());
    }
    // A path that ends in a slash names a folder but no file, so it counts like an empty one.
    for (const char* path : {"/data/", ""}) {
        dialog->filePicker->SetPath(path);
        EXPECT_FALSE(OkEnabled()) << path;
    }
    dialog->filePicker->SetPath("/data/points");
    EXPECT_TRUE(OkEnabled());
}

TEST_F(SavePointDataDialogTest, AnswersSeparatorAndRealFormat) {
    // The order must match the entries of the choice, as the loop index serves for both.
    const char separators[] = {',', ' ', '\t'};
    for (int i = 0; i < 3; ++i) {
        dialog->separatorChoice->SetSelection(i);
        EXPECT_EQ(dialog->GetSeparator(), separators[i]);
    }
    // A width of 0 gives %g whatever the precision, here 7 or 3. Any other width here gives the
    // exponent form, and a precision of 0 is kept, as in %20.0e.
    struct Case {
        const char* width;
        const char* precision;
        const char* format;
    } cases[] = {{"0", "7", "%g"}, {"0", "3", "%g"}, {"12", "4", "%12.4e"}, {"20", "0", "%20.0e"}};
    for (const Case& c : cases) {
        dialog->realWidthText->ChangeValue(c.width);
        dialog->realPrecisionText->ChangeValue(c.precision);
        // ChangeValue alters only the control; the transfer carries the texts into the dialog's
        // data before the format is asked for.
        ASSERT_TRUE(dialog->TransferDataFromWindow());
        EXPECT_EQ(dialog->GetRealFormat(), c.format);
    }
}
