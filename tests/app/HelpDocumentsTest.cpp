/*
 * Checks how a help document's path is chosen from the language and the files present, and how a
 * document is handed to the desktop's viewer. The path tests build small Docs trees in temporary
 * folders and compare the result with the expected path. The viewer tests put shell scripts named
 * like the xdg tools first on PATH. A script leaves its arguments in a file, the program's error
 * boxes go to a recorder, and the tests poll for both because the launcher runs as a separate
 * process. The last test looks at the real program folder named by the environment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/filename.h>

#include "app/HelpDocuments.h"
#include "support/TestSupport.h"

using zeblin::test::MessageRecorder;
using zeblin::test::ReadFileBytes;
using zeblin::test::TempDir;

namespace {

// Missing parent folders are made too, so a relative path such as "de/x.pdf/x" turns "x.pdf" into
// a folder. A failed ASSERT here leaves only this helper, not the calling test.
void MakeDoc(const TempDir& dir, const std::string& relative) {
    wxFileName file(dir.Path() + "/Docs/" + relative);
    ASSERT_TRUE(wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    dir.Write("Docs/" + relative, "%PDF-1.4\n");
}

}  // namespace

TEST(HelpDocuments, LanguageFoldersInTheirOrderAndReleaseNotesWithoutOne) {
    const std::string guide = "Zeblin_User_Guide.pdf";
    struct Case {
        const char* what;
        std::vector<std::string> present;
        const char* language;
        // When false, the language plays no part and the document is expected directly under Docs,
        // even if language folders hold one of the same name.
        bool perLanguage;
        std::string name, expected;
    };
    // For de_DE the order is Docs/de_DE, Docs/de, Docs/en. The last is returned without a look at
    // the disk: ja_JP with no files at all still expects the en path.
    const std::vector<Case> cases = {
        {"de_DE with only Docs/de", {"de/" + guide, "en/" + guide}, "de_DE", true, guide, "de/" + guide},
        {"de_DE folder first", {"de_DE/" + guide, "de/" + guide}, "de_DE", true, guide, "de_DE/" + guide},
        {"de_DE with neither", {"en/" + guide}, "de_DE", true, guide, "en/" + guide},
        {"fr without Docs/fr", {"en/" + guide}, "fr", true, guide, "en/" + guide},
        {"fr with Docs/fr", {"fr/" + guide}, "fr", true, guide, "fr/" + guide},
        {"en fallback is not tested for", {}, "ja_JP", true, guide, "en/" + guide},
        {"a folder of the document's name is no document",
         {"de/" + guide + "/x"},
         "de",
         true,
         guide,
         "en/" + guide},
        {"release notes",
         {"de/ReleaseNotes.pdf", "en/ReleaseNotes.pdf"},
         "de",
         false,
         "ReleaseNotes.pdf",
         "ReleaseNotes.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const std::string& doc : c.present) MakeDoc(dir, doc);
        EXPECT_EQ(HelpDocumentPath(dir.Path(), c.language, c.perLanguage, c.name),
                  wxFileName(dir.Path() + "/Docs/" + c.expected).GetFullPath());
    }
}

// A fake xdg-utils on PATH: xdg-mime names a program only when told to, xdg-open writes each
// argument it got on a line of its own and ends with the exit status it is told to.
class DesktopViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        // The scripts' folder comes first so that they hide installed xdg tools, while the old
        // entries stay because the scripts themselves need mv.
        setenv("PATH", (bin_.Path() + ":" + oldPath_).c_str(), 1);
        Opener(0);
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
    void Script(const std::string& name, const std::string& body) {
        const std::string file = bin_.Write(name, "#!/bin/sh\n" + body);
        chmod(file.c_str(), 0755);
    }
    void Viewer(bool known) { Script("xdg-mime", known ? "echo viewer.desktop\n" : "exit 0\n"); }
    // xdg-open's exit status: 0 when it found a way to open the file, 3 when it found none.
    void Opener(int exitStatus) {
        // The arguments go to a temporary name that is then renamed, so Opened() can't read a
        // half-written file. The exit comes last, so the record exists even when the status
        // reports a failure.
        Script("xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + bin_.File("open.tmp") +
                               "\nmv " + bin_.File("open.tmp") + " " + bin_.File("opened") + "\nexit " +
                               std::to_string(exitStatus) + "\n");
    }
    std::string Opened() {
        // Waits at most 500 x 10 ms, about 5 seconds, for the script to finish its record.
        for (int i = 0; i < 500 && !wxFileName::FileExists(bin_.File("opened")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadFileBytes(bin_.File("opened"));
    }
    // The boxes shown once the watched launcher has ended and its report has reached the GUI thread.
    static void SettleFor(const MessageRecorder& rec, size_t boxes) {
        // No event loop runs in the test, so queued events are handled by hand, for up to about 3
        // seconds. With boxes 0 the loop ends at once and only the fixed wait below remains.
        for (int i = 0; i < 300 && rec.Messages().size() < boxes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            wxTheApp->ProcessPendingEvents();
        }
        // A box that should not come has had its time to.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        wxTheApp->ProcessPendingEvents();
    }

    TempDir bin_;
    std::string oldPath_;
};

TEST_F(DesktopViewerTest, PathReachesTheViewerAsOneArgument) {
    ZEBLIN_REQUIRE_DISPLAY();
    // Spaces, both kinds of quotes, $ and ; would each be split, expanded or interpreted if the
    // path passed through a shell unquoted.
    const std::string path = "/tmp/a folder/it's \"quoted\" $HOME; x.pdf";
    // The record is removed at the start of each round; otherwise Opened() would return the first
    // round's at once.
    for (bool named : {true, false}) {
        SCOPED_TRACE(named ? "a viewer is named" : "xdg-open finds one of its own");
        ::unlink(bin_.File("opened").c_str());
        Viewer(named);
        MessageRecorder rec;
        OpenWithViewer(nullptr, wxString::FromUTF8(path.c_str()), "pdf", "no viewer");
        EXPECT_EQ(Opened(), path + "\n");
        SettleFor(rec, 0);
        EXPECT_TRUE(rec.Messages().empty());
    }
}

TEST_F(DesktopViewerTest, WhenNothingOpensTheFileItsMessageAndPathAreShownOnce) {
    ZEBLIN_REQUIRE_DISPLAY();
    const std::string pdf =
        "Unable to identify file type '.pdf'.  Do you have a PDF Reader such as Acrobat Reader installed?";
    const std::string html = "Unable to identify file type '.html'.  Do you have a browser installed?";
    struct Case {
        const char* what;
        bool xdgUtils;     // on PATH at all
        int openerStatus;  // xdg-open's exit status
        const char* extension;
        std::string message;
        // Tells a launcher that ran and failed from one that was never run, since both end in the
        // same kind of box.
        bool tried;  // xdg-open was started
    };
    // In the "xyz" row xdg-open would succeed, so the expected box and the missing record show
    // that it wasn't asked.
    const std::vector<Case> cases = {
        {"xdg-open finds no way (pdf)", true, 3, "pdf", pdf, true},
        {"xdg-open finds no way (html)", true, 3, "html", html, true},
        {"xdg-open's way failed", true, 4, "pdf", pdf, true},
        {"no xdg-utils", false, 0, "pdf", pdf, false},
        {"a type of no known name", true, 0, "xyz", "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(bin_.File("opened").c_str());
        Viewer(false);
        Opener(c.openerStatus);
        // "/nowhere" replaces the whole PATH, so tools installed on the machine can't be found
        // either.
        setenv("PATH", (c.xdgUtils ? bin_.Path() + ":" + oldPath_ : std::string("/nowhere")).c_str(), 1);
        MessageRecorder rec;
        const wxString ext = c.extension;
        const wxString path = "/tmp/doc." + ext;
        if (ext == "pdf")
            OpenPdfWithViewer(nullptr, path);
        else if (ext == "html")
            OpenHtmlWithViewer(nullptr, path);
        else
            OpenWithViewer(nullptr, path, ext, c.message);
        SettleFor(rec, 1);
        setenv("PATH", (bin_.Path() + ":" + oldPath_).c_str(), 1);
        // Exactly one box is required, and the ASSERT also guards the index 0 used below.
        ASSERT_EQ(rec.Messages().size(), 1u);
        EXPECT_EQ(rec.Messages()[0].kind, MessageKind::Error);
        EXPECT_EQ(rec.Messages()[0].caption, "Error");
        EXPECT_EQ(rec.Messages()[0].text, c.message + "\n\nThe file is '" + path.utf8_string() + "'.");
        EXPECT_EQ(wxFileName::FileExists(bin_.File("opened")), c.tried);
    }
}

TEST(HelpDocuments, ProgramFolderHoldsTheGuidesAndTheReleaseNotes) {
    const char* programDir = std::getenv("ZEBLIN_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    for (const auto& [perLanguage, name] :
         std::vector<std::pair<bool, const char*>>{{true, "Zeblin_User_Guide.pdf"},
                                                   {true, "Zeblin_Quick_Reference.pdf"},
                                                   {false, "ReleaseNotes.pdf"}}) {
        SCOPED_TRACE(name);
        // Any folder of the de_DE search order will do, as only the existence and the content of
        // the result are checked.
        const wxString path = HelpDocumentPath(programDir, "de_DE", perLanguage, name);
        ASSERT_TRUE(wxFileName::FileExists(path)) << path;
        EXPECT_EQ(ReadFileBytes(path.ToStdString()).substr(0, 5), "%PDF-");
    }
}
