#pragma once

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include "scene/Profile.h"
#include "settings/SettingsPrompts.h"
#include "support/TestSupport.h"

namespace zeblin::test {

// Answers the settings questions from a list and records what was asked.
class QuestionScript {
  public:
    explicit QuestionScript(std::vector<int> answers) : answers_(std::move(answers)) {
        previous_ = SetSettingsQuestionPrompt(
            [this](wxWindow*, const wxString& message, const wxString& caption, long style) {
                asked.push_back(message);
                captions.push_back(caption);
                styles.push_back(style);
                if (answers_.empty()) {
                    ADD_FAILURE() << "unexpected question " << message.utf8_string();
                    return int(wxID_CANCEL);
                }
                const int a = answers_.front();
                answers_.erase(answers_.begin());
                return a;
            });
    }
    ~QuestionScript() {
        SetSettingsQuestionPrompt(std::move(previous_));
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " answers left";
    }
    std::vector<wxString> asked, captions;
    std::vector<long> styles;

  private:
    std::vector<int> answers_;
    SettingsQuestionPrompt previous_;
};

// The process's numeric locale for the lifetime of the object; ok() false when it is not installed.
class ScopedNumericLocale {
  public:
    explicit ScopedNumericLocale(const char* name) : old_(std::setlocale(LC_NUMERIC, nullptr)) {
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string old_;
    bool ok_ = false;
};

// Answers the name dialog of Add Table and Add Field: the text, then OK (or Cancel for an empty
// optional); records the dialogs' messages and captions.
class NameScript {
  public:
    explicit NameScript(std::vector<wxString> names) : names_(std::move(names)) {
        previous_ = SetNamePrompt([this](wxTextEntryDialog& dialog) {
            // The dialog's message is its static text.
            wxString message;
            for (wxWindow* child : dialog.GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child)) message += text->GetLabel();
            messages.push_back(message);
            captions.push_back(dialog.GetTitle());
            if (names_.empty()) {
                ADD_FAILURE() << "unexpected name dialog";
                return int(wxID_CANCEL);
            }
            const wxString name = names_.front();
            names_.erase(names_.begin());
            if (name == kCancel) return int(wxID_CANCEL);
            dialog.SetValue(name);
            return int(wxID_OK);
        });
    }
    ~NameScript() {
        SetNamePrompt(std::move(previous_));
        EXPECT_TRUE(names_.empty()) << names_.size() << " names left";
    }
    static constexpr const char* kCancel = "(cancel the dialog)";
    std::vector<wxString> messages, captions;

  private:
    std::vector<wxString> names_;
    NamePrompt previous_;
};

// Answers every colour dialog with the next colour of a list (an invalid colour: Cancel), recording
// the colours the dialogs started from.
class ColourScript {
  public:
    explicit ColourScript(std::vector<wxColour> answers) : answers_(std::move(answers)) {
        previous_ = SetColourPrompt([this](wxWindow*, wxColour& colour) {
            offered.push_back(colour);
            if (answers_.empty()) {
                ADD_FAILURE() << "unexpected colour dialog";
                return false;
            }
            const wxColour answer = answers_.front();
            answers_.erase(answers_.begin());
            if (!answer.IsOk()) return false;
            colour = answer;
            return true;
        });
    }
    ~ColourScript() {
        SetColourPrompt(std::move(previous_));
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " colours left";
    }
    std::vector<wxColour> offered;

  private:
    std::vector<wxColour> answers_;
    ColourPrompt previous_;
};

// The user's left double-click on a window (a colour sample).
inline void DoubleClick(wxWindow* window) {
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(window);
    click.SetId(window->GetId());
    window->ProcessWindowEvent(click);
}

// The user's arrows on a spin control: its value and its event.
inline void SpinTo(wxSpinCtrl* spin, int value) {
    spin->SetValue(value);
    wxSpinEvent spun(wxEVT_SPINCTRL, spin->GetId());
    spun.SetEventObject(spin);
    spin->ProcessWindowEvent(spun);
}

inline void RunPendingEvents() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

// One settings page at a time on a frame of its own, over a fresh profile.
template <typename Page>
class SettingsPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
    }
    void TearDown() override {
        if (parent) parent->Destroy();
        RunPendingEvents();
    }
    // A page built on the profile as it is now.
    Page* MakePage() {
        auto* page = new Page(profile);
        page->CreatePage(parent);
        return page;
    }
    // The user's click on Apply, wherever the page puts it.
    void Apply(Page* page) {
        wxWindow* button = page->GetApplyButton();
        ASSERT_TRUE(button);
        wxCommandEvent press(wxEVT_BUTTON, button->GetId());
        press.SetEventObject(button);
        button->ProcessWindowEvent(press);
    }
    // A click on a page's button.
    void Press(Page* page, int id) {
        wxWindow* button = page->FindWindow(id);
        ASSERT_TRUE(button) << id;
        wxCommandEvent press(wxEVT_BUTTON, id);
        press.SetEventObject(button);
        button->ProcessWindowEvent(press);
    }
    // Whether the page's update-UI handlers enable the window.
    bool Enabled(Page* page, int id) {
        page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxWindow* window = page->FindWindow(id);
        return window && window->IsEnabled();
    }

    std::shared_ptr<Profile> profile = std::make_shared<Profile>();
    wxFrame* parent = nullptr;
};

}  // namespace zeblin::test
