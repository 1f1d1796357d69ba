// The file and folder dialogs shown for real over a folder whose name is not UTF-8: what each prompt
// hands back is the chosen path with every byte, where the toolkit's own text of the choice is empty.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include "app/ZeblinFrame.h"
#include "base/FolderPathPrompt.h"
#include "base/OpenPathPrompt.h"
#include "base/PathText.h"
#include "base/SavePathPrompt.h"
#include "platform/FileChooserNames.h"
#include "scene/ViewTestSupport.h"
#include "support/TestSupport.h"

namespace {

using namespace zeblin::test;

class ShownDialog : public wxModalDialogHook {
  public:
    ShownDialog() { Register(); }
    ~ShownDialog() override { Unregister(); }
    wxDialog* shown = nullptr;

  protected:
    int Enter(wxDialog* dialog) override {
        shown = dialog;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog == shown) shown = nullptr;
    }
};

// Runs the prompt; once its dialog is up, has GTK's chooser select `pick` (when given) and, as soon as
// the chooser has a choice, answers as its accepting button does. A dialog that stays is cancelled.
wxString Choose(const std::function<wxString()>& prompt, const std::string& pick) {
    using Select = int (*)(void* chooser, const char* name);
    using Respond = void (*)(void* dialog, int response);
    static const auto select =
        reinterpret_cast<Select>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_select_filename"));
    static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    EXPECT_TRUE(select && respond);
    ShownDialog hook;
    wxTheApp->CallAfter([&] {
        if (!PumpUntil([&] { return hook.shown && hook.shown->IsShownOnScreen(); }, 20000)) {
            ADD_FAILURE() << "no dialog came up";
            return;
        }
        wxDialog* dialog = hook.shown;
        void* chooser = dialog->GetHandle();
        if (!pick.empty() && select) select(chooser, pick.c_str());
        EXPECT_TRUE(PumpUntil([&] { return !platform::FileChooserNames(chooser).empty(); }, 10000))
            << "the chooser chose nothing";
        if (respond) respond(chooser, -3);  // GTK_RESPONSE_ACCEPT
        // The modal loop ends once this returns; the dialog is hidden before.
        if (!PumpUntil([&] { return !dialog->IsShown(); }, 5000)) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->EndModal(wxID_CANCEL);
        }
    });
    return prompt();
}

}  // namespace

TEST(DialogPaths, EachPromptHandsBackTheChosenPathOfAFolderWhoseNameIsNotUtf8) {
    ZEBLIN_REQUIRE_DISPLAY();
    // The folder prompt makes the chosen folder the working one: this one is back at the end.
    const std::filesystem::path working = std::filesystem::current_path();
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{working};
    TempDir home;
    const wxString homeText = PathText(home.Path());
    // Latin-1 bytes, and the same name in UTF-8, which the toolkit's own text has right.
    for (const std::string name : {"caf\xe9", "caf\xc3\xa9"}) {
        const std::string folder = home.File(name), points = folder + "/points.csv";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        {
            std::FILE* out = std::fopen(points.c_str(), "w");
            ASSERT_TRUE(out);
            std::fputs("X,Y,Z\n0,0,0\n", out);
            ASSERT_EQ(std::fclose(out), 0);
        }
        const wxString folderText = PathText(folder);
        ASSERT_FALSE(folderText.empty());

        const struct {
            const char* prompt;
            std::function<wxString()> run;
            std::string pick, chosen;
        } cases[] = {
            {"Open (several)",
             [&] {
                 int index = 0;
                 wxArrayString paths;
                 return ZeblinFrame::PromptForFiles(nullptr, folderText, "All files (*.*)|*.*", &index,
                                                    &paths) &&
                                paths.size() == 1
                            ? paths[0]
                            : wxString();
             },
             points, points},
            {"Open", [&] { return AskOpenPath(nullptr, "Open", "All files (*.*)|*.*", folderText); }, points,
             points},
            {"Save",
             [&] { return AskSavePath(nullptr, "Save", "Text (*.txt)|*.txt", folderText, "new.txt"); }, "",
             folder + "/new.txt"},
            {"Folder", [&] { return AskFolderPath(nullptr, "Folder", homeText); }, folder, folder},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.prompt) + " in " + folder);
            EXPECT_EQ(PathBytes(Choose(c.run, c.pick)), c.chosen);
        }
    }
}
