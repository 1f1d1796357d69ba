#pragma once

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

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
    // The user's click on Apply.
    void Apply(Page* page) {
        wxCommandEvent press(wxEVT_BUTTON, 10001);
        page->FindWindow(10001)->ProcessWindowEvent(press);
    }

    std::shared_ptr<Profile> profile = std::make_shared<Profile>();
    wxFrame* parent = nullptr;
};

}  // namespace zeblin::test
