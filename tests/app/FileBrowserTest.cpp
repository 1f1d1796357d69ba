#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <wx/choice.h>
#include <wx/dirctrl.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include "FrameTestSupport.h"
#include "app/FileBrowser.h"
#include "app/TextPage.h"
#include "platform/MountWatch.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

bool Lists(ZeblinFileBrowser* browser, const wxString& name) {
    wxTreeCtrl* tree = browser->GetTreeCtrl();
    std::function<bool(const wxTreeItemId&)> walk = [&](const wxTreeItemId& id) {
        if (tree->GetItemText(id) == name) return true;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(id, cookie); child.IsOk();
             child = tree->GetNextChild(id, cookie))
            if (walk(child)) return true;
        return false;
    };
    return walk(tree->GetRootItem());
}

// Takes from this thread the privileges that let root read any folder (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH), so that a folder without read permission is refused here as it is refused to a
// normal user; a thread without them keeps what it has. Capabilities belong to the thread that sets
// them: the GUI thread, which lists the tree.
class ScopedNoReadOverride {
  public:
    ScopedNoReadOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct dropped[2];
        std::memcpy(dropped, saved_, sizeof saved_);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            dropped[cap / 32].effective &= ~(1u << (cap % 32));
        set_ = syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~ScopedNoReadOverride() {
        if (set_) syscall(SYS_capset, &header_, saved_);
    }
    ScopedNoReadOverride(const ScopedNoReadOverride&) = delete;
    ScopedNoReadOverride& operator=(const ScopedNoReadOverride&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool set_ = false;
};

// The rows of the frame's message log, as the user reads them.
std::vector<wxString> LogRows(ZeblinFrame* frame) {
    std::vector<wxString> rows;
    for (long row = 0; row < frame->messageLog->GetItemCount(); ++row)
        rows.push_back(frame->messageLog->GetItemText(row, 1));
    return rows;
}

class BrowserFixture {
  public:
    BrowserFixture() {
        for (const char* name : {"a.csv", "a2.csv", "b.txt", "c.docx"})
            dir.Write(name, "X,Y,Z\n0,0,0\n1,1,1\n");
        ZeblinApp::LoadRecentFolders({Folder()});
        frame = MakeFrame();
        previous_ = ZeblinFrame::SetOptionsPrompt([this](wxDialog*) {
            ++optionsShown;
            return int(wxID_CANCEL);
        });
    }
    ~BrowserFixture() {
        ZeblinFrame::SetOptionsPrompt(std::move(previous_));
        frame->Destroy();
        RunPending();
    }
    wxString Folder() const { return wxString::FromUTF8(dir.Path()); }

    AppSettingsFixture app;
    TempDir dir;
    ZeblinFrame* frame = nullptr;
    int optionsShown = 0;

  private:
    ZeblinFrame::OptionsPrompt previous_;
};

}  // namespace

TEST(FileBrowser, ListsTheFirstRecentFolderThroughTheDataFilter) {
    ZEBLIN_REQUIRE_DISPLAY();
    BrowserFixture f;
    wxGetApp().openFileFilterIndex = 0;
    f.frame->CreateFileBrowser();
    ASSERT_TRUE(f.frame->fileBrowser && f.frame->fileBrowserPanel && f.frame->recentFolderChoice);
    EXPECT_EQ(f.frame->recentFolderChoice->GetStringSelection(), f.Folder());
    EXPECT_TRUE(f.frame->fileBrowser->GetPath().StartsWith(f.Folder()));
    EXPECT_EQ(f.frame->fileBrowser->GetFilterIndex(), 0);
    EXPECT_TRUE(Lists(f.frame->fileBrowser, "a.csv"));
    EXPECT_TRUE(Lists(f.frame->fileBrowser, "b.txt"));
    EXPECT_FALSE(Lists(f.frame->fileBrowser, "c.docx"));
    EXPECT_TRUE(f.frame->GetAuiManager().GetPane(f.frame->fileBrowserPanel).IsOk());

    // The filter list of the tree stores its choice for the Open File dialog and lists anew.
    wxCommandEvent choice(wxEVT_CHOICE, f.frame->fileBrowser->GetFilterListCtrl()->GetId());
    choice.SetEventObject(f.frame->fileBrowser->GetFilterListCtrl());
    choice.SetInt(15);
    f.frame->fileBrowser->GetFilterListCtrl()->ProcessWindowEvent(choice);
    EXPECT_EQ(wxGetApp().openFileFilterIndex, 15);
    EXPECT_TRUE(Lists(f.frame->fileBrowser, "c.docx"));

    // Hidden and shown again: the same width, and a stored index out of range shows all files.
    const int width = f.frame->fileBrowserPanel->GetSize().x;
    f.frame->DestroyFileBrowser();
    EXPECT_EQ(wxGetApp().fileBrowserWidth, width);
    EXPECT_EQ(f.frame->fileBrowser, nullptr);
    EXPECT_EQ(f.frame->recentFolderChoice, nullptr);
    for (int stored : {-1, 40}) {
        wxGetApp().openFileFilterIndex = stored;
        f.frame->CreateFileBrowser();
        EXPECT_EQ(f.frame->fileBrowser->GetFilterIndex(), 15) << stored;
        EXPECT_EQ(wxGetApp().openFileFilterIndex, 15) << stored;
        EXPECT_TRUE(Lists(f.frame->fileBrowser, "c.docx"));
        f.frame->DestroyFileBrowser();
    }
}

TEST(FileBrowser, NewFilesAreListedOnceTheChangeIsASecondOld) {
    ZEBLIN_REQUIRE_DISPLAY();
    BrowserFixture f;
    wxEventLoop loop;  // the watcher works only while an event loop is active
    wxEventLoopActivator active(&loop);
    f.frame->CreateFileBrowser();
    ZeblinFileBrowser* browser = f.frame->fileBrowser;
    ASSERT_TRUE(f.frame->fileBrowserPanel->watcher);

    f.dir.Write("new.csv", "X,Y,Z\n");
    for (int i = 0; i < 200 && !browser->changed; ++i) {
        loop.DispatchTimeout(25);
        wxTheApp->ProcessPendingEvents();
    }
    ASSERT_TRUE(browser->changed) << "no file-system event arrived";
    EXPECT_EQ(browser->lastChangePath.GetFullName(), "new.csv");
    EXPECT_FALSE(Lists(browser, "new.csv"));

    wxTimerEvent tick(f.frame->browserTimer);
    browser->lastChangeTime = wxDateTime::UNow();
    f.frame->OnTimer(tick);
    EXPECT_FALSE(Lists(browser, "new.csv"));  // too recent: a burst may go on
    EXPECT_TRUE(browser->changed);

    browser->lastChangeTime = wxDateTime::UNow() - wxTimeSpan::Milliseconds(1500);
    f.frame->OnTimer(tick);
    EXPECT_TRUE(Lists(browser, "new.csv"));
    EXPECT_FALSE(browser->changed);
}

TEST(FileBrowser, MountTableChangesListTheCurrentFolderAgain) {
    ZEBLIN_REQUIRE_DISPLAY();
    BrowserFixture f;
    f.frame->CreateFileBrowser();
    TempDir tables;
    const std::string table = tables.Write("mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    f.frame->mountWatch = std::make_unique<platform::MountWatch>(table);
    f.dir.Write("drive.csv", "X,Y,Z\n");
    wxTimerEvent tick(f.frame->browserTimer);
    f.frame->OnTimer(tick);
    EXPECT_FALSE(Lists(f.frame->fileBrowser, "drive.csv"));
    tables.Write("mountinfo",
                 "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n");
    f.frame->OnTimer(tick);
    EXPECT_TRUE(Lists(f.frame->fileBrowser, "drive.csv"));
}

// A folder the user cannot read shows in the tree without entries, and one log line says why, however
// often the tree lists it again; once it can be read it lists its files. The test reads as a normal
// user would (ScopedNoReadOverride), since root reads a folder whatever its permissions.
TEST(FileBrowser, AFolderTheUserCannotReadIsNamedInOneLogLine) {
    ZEBLIN_REQUIRE_DISPLAY();
    BrowserFixture f;
    const std::string locked = f.dir.Path() + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    f.dir.Write("locked/inside.csv", "X,Y,Z\n0,0,0\n");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    struct Unlock {
        std::string path;
        ~Unlock() { chmod(path.c_str(), 0755); }  // so that the folder can be removed
    } unlock{locked};
    ScopedNoReadOverride normalUser;
    DIR* listing = opendir(locked.c_str());
    ASSERT_EQ(listing, nullptr) << "the test cannot take the privilege to read any folder";
    ASSERT_EQ(errno, EACCES);

    f.frame->CreateFileBrowser();
    ZeblinFileBrowser* browser = f.frame->fileBrowser;
    ASSERT_TRUE(Lists(browser, "locked"));
    const wxString folder = wxString::FromUTF8(locked);
    const wxString line =
        "The folder '" + folder + "' cannot be read: " + wxString::FromUTF8(std::strerror(EACCES)) + ".";
    auto mentions = [&] {
        RunPending();
        std::vector<wxString> found;
        for (const wxString& row : LogRows(f.frame))
            if (row.Contains("cannot be read")) found.push_back(row);
        return found;
    };
    EXPECT_TRUE(mentions().empty()) << "a folder is read when the user opens it, not before";
    browser->ExpandPath(folder);  // as a double click on it
    EXPECT_EQ(mentions(), std::vector<wxString>{line});
    EXPECT_FALSE(Lists(browser, "inside.csv"));
    browser->RelistAt(folder);
    wxTimerEvent tick(f.frame->browserTimer);
    f.frame->OnTimer(tick);
    EXPECT_EQ(mentions(), std::vector<wxString>{line});

    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
    browser->RelistAt(folder);
    EXPECT_TRUE(Lists(browser, "inside.csv"));
    EXPECT_EQ(mentions(), std::vector<wxString>{line});

    // The pane opened again on the folder, the first of the recent folders, while it cannot be read.
    f.frame->DestroyFileBrowser();
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    ZeblinApp::LoadRecentFolders({folder});
    f.frame->CreateFileBrowser();
    EXPECT_EQ(mentions(), (std::vector<wxString>{line, line}));
}

TEST(FileBrowser, ActivatingAFileOpensEverySelectedPath) {
    ZEBLIN_REQUIRE_DISPLAY();
    BrowserFixture f;
    wxGetApp().openFileFilterIndex = 1;
    f.frame->CreateFileBrowser();
    ZeblinFileBrowser* browser = f.frame->fileBrowser;
    wxArrayString picked;
    picked.Add(wxString::FromUTF8(f.dir.File("a.csv")));
    picked.Add(wxString::FromUTF8(f.dir.File("a2.csv")));
    browser->UnselectAll();
    browser->SelectPaths(picked);
    wxGetApp().openFileFilterIndex = 7;

    // Every selected path goes into one request, with the tree's filter stored for the Open File dialog.
    auto previous = ZeblinFrame::SetOptionsPrompt([&](wxDialog*) {
        ++f.optionsShown;
        return int(wxID_OK);
    });
    wxTreeEvent activated(wxEVT_DIRCTRL_FILEACTIVATED, browser->GetTreeCtrl());
    activated.SetEventObject(browser);
    f.frame->GetEventHandler()->ProcessEvent(activated);
    ZeblinFrame::SetOptionsPrompt(std::move(previous));
    EXPECT_EQ(f.optionsShown, 1);
    EXPECT_EQ(wxGetApp().openFileFilterIndex, 1);
    ASSERT_EQ(f.frame->notebook->GetPageCount(), 1u);
    EXPECT_EQ(f.frame->notebook->GetPageText(0), "a");
}

TEST(FileBrowser, RecentFolderChoiceMovesTreeAndList) {
    ZEBLIN_REQUIRE_DISPLAY();
    BrowserFixture f;
    TempDir second;
    second.Write("other.csv", "X,Y,Z\n");
    const wxString other = wxString::FromUTF8(second.Path());
    ZeblinApp::LoadRecentFolders({f.Folder(), other});
    f.frame->CreateFileBrowser();
    wxChoice* choice = f.frame->recentFolderChoice;
    ASSERT_EQ(choice->GetCount(), 2u);

    // A choice that is not the recent folders' is no folder.
    wxCommandEvent elsewhere(wxEVT_CHOICE, wxID_ANY);
    elsewhere.SetEventObject(f.frame->fieldChoice);
    elsewhere.SetString("Velocity");
    f.frame->GetEventHandler()->ProcessEvent(elsewhere);
    RunPending();
    EXPECT_EQ(ZeblinApp::GetMostRecentFolder(), f.Folder());

    choice->SetSelection(1);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    chosen.SetString(other);
    chosen.SetInt(1);
    choice->ProcessWindowEvent(chosen);
    EXPECT_EQ(ZeblinApp::GetMostRecentFolder(), f.Folder());  // done when the posted event arrives
    RunPending();
    EXPECT_EQ(ZeblinApp::GetMostRecentFolder(), other);
    EXPECT_EQ(choice->GetString(0), other);
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_TRUE(f.frame->fileBrowser->GetPath().StartsWith(other));
    EXPECT_TRUE(Lists(f.frame->fileBrowser, "other.csv"));
}

TEST(FileBrowser, TheTreesFileTypeChangesOnlyWhenTheUserChoosesAnother) {
    ZEBLIN_REQUIRE_DISPLAY();
    BrowserFixture f;
    wxGetApp().openFileFilterIndex = 3;
    f.frame->CreateFileBrowser();
    ASSERT_EQ(f.frame->fileBrowser->GetFilterIndex(), 3);
    const wxString file = f.Folder() + "/a.csv";
    int choose = -1;  // the entry the user picks in the Open File dialog; -1 leaves it
    std::vector<int> offered;
    auto previous = ZeblinFrame::SetOpenFilePrompt(
        [&](wxWindow*, const wxString&, const wxString&, int* index, wxArrayString* paths) {
            offered.push_back(*index);
            if (choose >= 0) *index = choose;
            paths->Add(file);
            return true;
        });
    auto previousPath =
        TextPage::SetPathPrompt([](bool, const wxString&, const wxString&) { return wxString(); });

    // Open text file starts the next data-file dialog on its first entry; kept there, the tree keeps
    // its own type.
    wxCommandEvent command(wxEVT_MENU, ID_OPEN_TEXT_FILE);
    f.frame->OnOpenTextFile(command);
    f.frame->OnOpenDataFile(command);
    EXPECT_EQ(offered.back(), 0);
    EXPECT_EQ(f.frame->fileBrowser->GetFilterIndex(), 3);
    ASSERT_TRUE(f.frame->fileBrowser->GetFilterListCtrl());
    EXPECT_EQ(f.frame->fileBrowser->GetFilterListCtrl()->GetSelection(), 3);

    // Another type chosen in the dialog is the tree's too.
    choose = 15;
    f.frame->OnOpenDataFile(command);
    EXPECT_EQ(f.frame->fileBrowser->GetFilterIndex(), 15);
    EXPECT_EQ(f.frame->fileBrowser->GetFilterListCtrl()->GetSelection(), 15);
    EXPECT_EQ(f.optionsShown, 2);
    TextPage::SetPathPrompt(std::move(previousPath));
    ZeblinFrame::SetOpenFilePrompt(std::move(previous));
}
