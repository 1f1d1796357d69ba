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
        bool perLanguage;
        std::string name, expected;
    };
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
// argument it got on a line of its own.
class DesktopViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", (bin_.Path() + ":" + oldPath_).c_str(), 1);
        Script("xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + bin_.File("open.tmp") +
                               "\nmv " + bin_.File("open.tmp") + " " + bin_.File("opened") + "\n");
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
    void Script(const std::string& name, const std::string& body) {
        const std::string file = bin_.Write(name, "#!/bin/sh\n" + body);
        chmod(file.c_str(), 0755);
    }
    void Viewer(bool known) { Script("xdg-mime", known ? "echo viewer.desktop\n" : "exit 0\n"); }
    std::string Opened() {
        for (int i = 0; i < 500 && !wxFileName::FileExists(bin_.File("opened")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadFileBytes(bin_.File("opened"));
    }

    TempDir bin_;
    std::string oldPath_;
};

TEST_F(DesktopViewerTest, PathReachesTheViewerAsOneArgument) {
    Viewer(true);
    MessageRecorder rec;
    const std::string path = "/tmp/a folder/it's \"quoted\" $HOME; x.pdf";
    OpenWithViewer(nullptr, wxString::FromUTF8(path.c_str()), "pdf", "no viewer");
    EXPECT_EQ(Opened(), path + "\n");
    EXPECT_TRUE(rec.Messages().empty());
}

TEST_F(DesktopViewerTest, NoViewerShowsTheMessageOncePerCall) {
    struct Case {
        const char* what;
        const char* extension;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"pdf", "pdf",
         "Unable to identify file type '.pdf'.  Do you have a PDF Reader such as Acrobat Reader installed?"},
        {"html", "html", "Unable to identify file type '.html'.  Do you have a browser installed?"},
        {"a type of no known name", "xyz", "none"},
    };
    Viewer(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageRecorder rec;
        const wxString ext = c.extension;
        if (ext == "pdf")
            OpenPdfWithViewer(nullptr, "/tmp/doc.pdf");
        else if (ext == "html")
            OpenHtmlWithViewer(nullptr, "/tmp/doc.html");
        else
            OpenWithViewer(nullptr, "/tmp/doc", ext, c.message);
        ASSERT_EQ(rec.Messages().size(), 1u);
        EXPECT_EQ(rec.Messages()[0].kind, MessageKind::Error);
        EXPECT_EQ(rec.Messages()[0].caption, "Error");
        EXPECT_EQ(rec.Messages()[0].text, c.message);
    }
    EXPECT_FALSE(wxFileName::FileExists(bin_.File("opened")));

    setenv("PATH", bin_.Path().c_str(), 1);  // no xdg-mime at all counts as no viewer
    ::unlink(bin_.File("xdg-mime").c_str());
    MessageRecorder rec;
    EXPECT_FALSE(LaunchDesktopViewer("pdf", "/tmp/doc.pdf"));
    EXPECT_TRUE(rec.Messages().empty());
}

TEST(HelpDocuments, ProgramFolderHoldsTheGuidesAndTheReleaseNotes) {
    const char* programDir = std::getenv("ZEBLIN_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    for (const auto& [perLanguage, name] :
         std::vector<std::pair<bool, const char*>>{{true, "Zeblin_User_Guide.pdf"},
                                                   {true, "Zeblin_Quick_Reference.pdf"},
                                                   {false, "ReleaseNotes.pdf"}}) {
        SCOPED_TRACE(name);
        const wxString path = HelpDocumentPath(programDir, "de_DE", perLanguage, name);
        ASSERT_TRUE(wxFileName::FileExists(path)) << path;
        EXPECT_EQ(ReadFileBytes(path.ToStdString()).substr(0, 5), "%PDF-");
    }
}
