// The General page: what it shows of the profile, what Apply writes back, and its colour, font and
// image prompts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "support/SettingsTestSupport.h"
#include "scene/Profile.h"
#include "settings/EditGeneralSettings.h"
#include "settings/SettingsPrompts.h"

using namespace zeblin::test;

namespace {

// Checks the General page in both directions: how it shows a profile, and what comes back after
// edits. Profile values are set before MakePage(), which fills the controls from them. The tests
// then edit controls or double-click samples, and Apply() carries the result into the shared
// profile. Setters such as SetColourPrompt swap the dialogs for lambdas and return the prompt they
// replace, which the test puts back once the clicks are done.
class EditGeneralSettingsTest : public SettingsPageTest<EditGeneralSettings> {};

}  // namespace

TEST_F(EditGeneralSettingsTest, ShowsTheProfileUnmodifiedAndApplyWritesNothingUntilAnEdit) {
    // The spin holds whole numbers, so 2.5 is shown as 2. The later Apply stores 2.0, which means
    // a round trip through the page loses the fraction for good.
    profile->PointSize = 2.5f;
    profile->PointQuality = 0;
    // This name is not among the five choices. It must survive an Apply without edits, but the
    // first real Apply replaces it with "Points", because Apply writes all the shown fields and
    // not just the edited one.
    profile->ViewType = "Hologram";
    profile->FontName = "DejaVu Sans";
    profile->Vectors = "VX,VY,VZ";
    profile->NameFilter = wxString::FromUTF8("^Teil-(\xc3\xa4)");
    EditGeneralSettings* page = MakePage();
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(page->pointSizeSpin->GetValue(), 2) << "truncated toward zero";
    EXPECT_EQ(page->pointQualitySpin->GetValue(), 0) << "the quality spin starts at 0";
    EXPECT_EQ(page->pointQualitySpin->GetMin(), 0);
    EXPECT_EQ(page->pointSizeSpin->GetMin(), 1);
    EXPECT_EQ(page->viewTypeChoice->GetSelection(), 0) << "an unknown view type shows the first entry";
    EXPECT_EQ(page->viewTypeChoice->GetString(0), "Points");
    EXPECT_EQ(page->viewTypeChoice->GetCount(), 5u);
    EXPECT_EQ(page->fontSample->GetLabel(), "DejaVu Sans");
    EXPECT_EQ(page->fontSample->GetBackgroundColour(), wxColour(255, 255, 255));
    EXPECT_EQ(page->opacityText->GetValue(), "0.2");
    EXPECT_EQ(page->defaultFieldListText->GetValue(), "X,Y,Z,VX,VY,VZ");
    EXPECT_EQ(page->vectorsText->GetValue(), "VX,VY,VZ");
    EXPECT_EQ(page->nameFilterText->GetValue(), profile->NameFilter);
    // Background 0.9 is shown as 229 (truncated), points 0.501961 as 128.
    EXPECT_EQ(page->backgroundSample->GetBackgroundColour(), wxColour(229, 229, 229));
    // The point colour is the sample's text colour. 0.501961 * 255 is 128.00006, which truncates
    // to 128; a slightly shorter 0.50196 would give 127.9998 and so 127.
    EXPECT_EQ(page->pointSample->GetForegroundColour(), wxColour(0, 128, 0));

    // wxWidgets normally sends update events when idle, and no event loop runs here. Without this
    // call the button would keep its old state; the recurse flag carries the update down to the
    // children.
    page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(page->FindWindow(10001)->IsEnabled()) << "Apply only while modified";
    Apply(page);
    EXPECT_FALSE(profile->changed);
    EXPECT_EQ(profile->ViewType, "Hologram");

    // SetValue sends a text event, as typing would, and this marks the page. Filling the controls
    // in MakePage() must not count as an edit, hence the unmodified check above.
    page->sizeFieldText->SetValue("Radius");  // a user's edit
    EXPECT_TRUE(page->IsModified());
    page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(page->FindWindow(10001)->IsEnabled());
    Apply(page);
    EXPECT_FALSE(page->IsModified());
    page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(page->FindWindow(10001)->IsEnabled());
    EXPECT_TRUE(profile->changed);
    EXPECT_EQ(profile->SizeField, "Radius");
    EXPECT_EQ(profile->PointSize, 2.0f);
    EXPECT_EQ(profile->PointQuality, 0);
    EXPECT_EQ(profile->ViewType, "Points");
    EXPECT_EQ(profile->FontName, "DejaVu Sans");
    EXPECT_EQ(profile->NameFilter, wxString::FromUTF8("^Teil-(\xc3\xa4)"));
    EXPECT_EQ(profile->Vectors, "VX,VY,VZ");
}

TEST_F(EditGeneralSettingsTest, OpacityIsReadAsANumberAndClampedToZeroToOne) {
    struct Case {
        const char* locale;  // LC_NUMERIC while the page is applied
        const char* typed;
        double stored;
    };
    // Numbers outside the range go to the nearer end: -1 to 0 and 2 to 1. Text that does not parse
    // as a whole, such as "0.5x", gives 1.0 and not the previous value. Under the German locale
    // both the comma and the point must be read as the decimal mark.
    const Case cases[] = {
        {"C", "0.5", 0.5},
        {"C", "-1", 0.0},
        {"C", "2", 1.0},
        {"C", "x", 1.0},
        {"C", "", 1.0},
        {"C", "0.5x", 1.0},
        {"de_DE.UTF-8", "0,5", 0.5},
        {"de_DE.UTF-8", "0.25", 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " '" + c.typed + "'");
        // Declared before MakePage() so that building the page, typing and applying all run under
        // the case's locale.
        ScopedNumericLocale locale(c.locale);
        // A missing locale is a failure, not a silent skip, and the loop still goes on to the
        // remaining cases.
        if (!locale.ok()) {
            ADD_FAILURE() << c.locale << " is not installed (test.sh generates it)";
            continue;
        }
        // The cases share one profile. 0.2 differs from every expected result, so a value that
        // Apply failed to write cannot pass.
        profile->UnselectedOpacity = 0.2;
        EditGeneralSettings* page = MakePage();
        page->opacityText->SetValue(c.typed);
        Apply(page);
        EXPECT_DOUBLE_EQ(profile->UnselectedOpacity, c.stored);
        EXPECT_EQ(page->opacityText->GetValue(), c.typed) << "the field keeps what was typed";
        page->Destroy();
    }
}

TEST_F(EditGeneralSettingsTest, ColoursAreStoredAsBytesOver255WithFullAlpha) {
    profile->BackgroundColor = {0.5, 0.25, 1.0, 0.3};
    profile->PointColor = {0.1, 0.2, 0.3, 0.5};
    EditGeneralSettings* page = MakePage();
    // An unmodified page writes nothing, so an unrelated field is edited to make Apply store the
    // colours too.
    page->vectorsText->SetValue("U,V,W");
    Apply(page);
    // Each channel passes through a byte, truncated: 0.5 * 255 = 127.5 becomes 127, 0.25 gives 63,
    // 0.1 gives 25 and 0.3 gives 76. A wxColour made from three channels is opaque, so the alphas
    // 0.3 and 0.5 come back as 1.
    const ProfileColor background = {127 / 255.0, 63 / 255.0, 1.0, 1.0};
    const ProfileColor point = {25 / 255.0, 51 / 255.0, 76 / 255.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(profile->BackgroundColor[i], background[i]) << i;
        EXPECT_DOUBLE_EQ(profile->PointColor[i], point[i]) << i;
    }
}

TEST_F(EditGeneralSettingsTest, ChosenColoursGoToTheirSamplesAndFromThereIntoTheProfile) {
    EditGeneralSettings* page = MakePage();
    std::vector<wxColour> offered;
    std::vector<wxColour> answers = {wxColour(10, 20, 30), wxColour(200, 100, 50), wxColour(1, 2, 3),
                                     wxColour(4, 5, 6)};
    // The offered colour is recorded first, so size() - 1 is the index of the current call: the
    // first double-click gets answers[0], the fourth answers[3]. A fifth call would read past the
    // end. The lambda refers to locals, so it has to be replaced before they go out of scope.
    ColourPrompt previous = SetColourPrompt([&](wxWindow*, wxColour& colour) {
        offered.push_back(colour);
        colour = answers[offered.size() - 1];
        return true;
    });

    const wxColour fontBackground = page->fontSample->GetBackgroundColour();
    DoubleClick(page->backgroundSample);
    EXPECT_TRUE(page->IsModified());
    // One background choice recolours all four samples. The casts give the braced list a single
    // element type.
    for (wxWindow* s : {(wxWindow*)page->textSample, (wxWindow*)page->backgroundSample,
                        (wxWindow*)page->pointSample, (wxWindow*)page->selectedSample})
        EXPECT_EQ(s->GetBackgroundColour(), answers[0]) << s->GetId();
    EXPECT_EQ(page->fontSample->GetBackgroundColour(), fontBackground)
        << "the font sample is no colour sample";

    // The point sample's text shows the point colour, so a new text colour may reach the text and
    // background samples but not this one.
    const wxColour pointText = page->pointSample->GetForegroundColour();
    DoubleClick(page->textSample);
    EXPECT_EQ(page->textSample->GetForegroundColour(), answers[1]);
    EXPECT_EQ(page->backgroundSample->GetForegroundColour(), answers[1]);
    EXPECT_EQ(page->pointSample->GetForegroundColour(), pointText);
    DoubleClick(page->pointSample);
    DoubleClick(page->selectedSample);
    // The dialog starts from the swatch's background, also where the text colour is edited.
    EXPECT_EQ(offered[1], answers[0]);
    EXPECT_EQ(offered[2], answers[0]);

    Apply(page);
    SetColourPrompt(std::move(previous));
    auto expect = [](const ProfileColor& stored, const wxColour& c) {
        EXPECT_DOUBLE_EQ(stored[0], c.Red() / 255.0);
        EXPECT_DOUBLE_EQ(stored[1], c.Green() / 255.0);
        EXPECT_DOUBLE_EQ(stored[2], c.Blue() / 255.0);
        EXPECT_DOUBLE_EQ(stored[3], 1.0);
    };
    expect(profile->BackgroundColor, answers[0]);
    expect(profile->TextColor, answers[1]);
    expect(profile->PointColor, answers[2]);
    expect(profile->SelectedObjectColor, answers[3]);
}

TEST_F(EditGeneralSettingsTest, CancelledPromptsChangeNothing) {
    EditGeneralSettings* page = MakePage();
    // Both lambdas change their argument and then return false. A page that used the argument
    // without looking at the result would turn red or show "Ignored".
    ColourPrompt previousColour = SetColourPrompt([](wxWindow*, wxColour& c) {
        c = *wxRED;
        return false;
    });
    FontPrompt previousFont = SetFontPrompt([](wxWindow*, wxString& face) {
        face = "Ignored";
        return false;
    });
    // This prompt has no separate yes or no; a cancel is the empty path it returns.
    SettingsOpenPathPrompt previousPath =
        SetSettingsOpenPathPrompt([](wxWindow*, const wxString&, const wxString&, const wxString&,
                                     const wxString&, int) { return wxString(); });
    const wxColour before = page->backgroundSample->GetBackgroundColour();
    DoubleClick(page->backgroundSample);
    DoubleClick(page->fontSample);
    // The click is built by hand and sent through the button. Command events travel up to the
    // parents, so the page's handler is reached without a mouse or event loop.
    wxCommandEvent browse(wxEVT_BUTTON, 10005);
    page->browseButton->ProcessWindowEvent(browse);
    SetColourPrompt(std::move(previousColour));
    SetFontPrompt(std::move(previousFont));
    SetSettingsOpenPathPrompt(std::move(previousPath));
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(page->backgroundSample->GetBackgroundColour(), before);
    EXPECT_EQ(page->fontSample->GetLabel(), "");
    EXPECT_EQ(page->backgroundImageText->GetValue(), "");
}

TEST_F(EditGeneralSettingsTest, FontFaceComesFromTheFontPromptAndAnEmptyLabelKeepsTheProfilesFace) {
    profile->FontName = "Old Face";
    EditGeneralSettings* page = MakePage();
    FontPrompt previous = SetFontPrompt([](wxWindow*, wxString& face) {
        // The prompt starts from the face shown on the sample, and its argument carries the choice
        // back.
        EXPECT_EQ(face, "Old Face");
        face = "DejaVu Serif";
        return true;
    });
    DoubleClick(page->fontSample);
    SetFontPrompt(std::move(previous));
    EXPECT_TRUE(page->IsModified());
    Apply(page);
    EXPECT_EQ(profile->FontName, "DejaVu Serif");

    // Setting the label from code is not a user's edit, so the vectors field is changed to mark
    // the page again after the first Apply.
    page->fontSample->SetLabel("");
    page->vectorsText->SetValue("A,B,C");
    Apply(page);
    EXPECT_EQ(profile->FontName, "DejaVu Serif");
}

TEST_F(EditGeneralSettingsTest, BrowsingToAnImageFillsTheFieldAndMarksThePage) {
    TempDir dir;
    // The profile's path has to reach the prompt split in two, the temporary folder and "old.png".
    const std::string old = dir.Write("old.png", "x");
    profile->BackgroundImage = old;
    EditGeneralSettings* page = MakePage();
    wxString folder, name;
    // Starts at a value other than the expected 0, so the check below also proves that the prompt
    // was called.
    int filter = -2;
    const std::string chosen = dir.Write("sky.jpg", "x");
    SettingsOpenPathPrompt previous =
        SetSettingsOpenPathPrompt([&](wxWindow*, const wxString& title, const wxString& f, const wxString& n,
                                      const wxString& wildcard, int index) {
            EXPECT_EQ(title, "Select Image File");
            EXPECT_TRUE(wildcard.StartsWith("All Image files|*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff|"));
            folder = f;
            name = n;
            filter = index;
            return wxString::FromUTF8(chosen);
        });
    wxCommandEvent browse(wxEVT_BUTTON, 10005);
    page->browseButton->ProcessWindowEvent(browse);
    SetSettingsOpenPathPrompt(std::move(previous));
    EXPECT_EQ(folder, wxString::FromUTF8(dir.Path()));
    EXPECT_EQ(name, "old.png");
    EXPECT_EQ(filter, 0) << "the first filter that names the extension";
    EXPECT_TRUE(page->IsModified());
    Apply(page);
    EXPECT_EQ(profile->BackgroundImage, chosen);
}
