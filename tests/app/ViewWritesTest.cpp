// The files the views and the text pages write at the user's command (screenshots, the report with its
// images, recorded animation frames, a text page's Save and Save As), each over a good file of the
// user's: a write that fails part-way, a full disk, a missing, read-only or refused folder leave that
// file byte for byte and nothing beside it, and the message says why in words.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/stc/stc.h>

#include "FrameTestSupport.h"
#include "ToolkitLogRecorder.h"
#include "app/TextPage.h"
#include "support/FakeReaderReporter.h"
#include "views/ReportDocument.h"

using namespace zeblin::test;

namespace {

// The effective user "nobody" while it lives, when the test runs as root (whom no folder refuses);
// for anyone else a folder without write permission refuses already.
class ScopedUnprivileged {
  public:
    ScopedUnprivileged() : root_(::geteuid() == 0) {
        if (root_) {
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~ScopedUnprivileged() {
        if (root_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    ScopedUnprivileged(const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;

  private:
    bool root_;
};

// What a writer was asked to write over, and how it said what went wrong.
struct Writer {
    const char* name;
    const char* file;  // the good file of the user's in the output folder
    // Writes over it (the output folder's path given); returns everything the program said.
    std::function<std::vector<wxString>(const std::string& folder)> write;
};

class ViewWritesTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        if (IsSkipped()) return;
        log = std::make_unique<LogRecorder>();
        wxArrayString files;
        for (const char* name : {"run_0001.csv", "run_0002.csv"})
            files.Add(wxString::FromUTF8(data.Write(name, "X,Y,Z,P\n0,0,0,1\n2,0,0,2\n0,1,3,3\n2,1,3,4\n")));
        OpenThroughTheMenu(frame, files);
        scene = frame->GetCurrentScene();
        ASSERT_TRUE(scene);
        ASSERT_TRUE(PumpUntil([&] { return LoadEnded(*scene, 2); }, 20000));
        ASSERT_TRUE(ReadyView(scene));
        PumpFor(50);
        scene->reporter = reporter.get();
        editor = new wxStyledTextCtrl(frame, wxID_ANY);
    }
    void TearDown() override {
        if (scene) scene->reporter = nullptr;
        log.reset();
        ShownFrameTest::TearDown();
    }

    std::vector<wxString> Said() {
        std::vector<wxString> said = reporter->Errors();
        for (const RecordedLogLine& line : log->Lines()) said.push_back(line.text);
        const std::vector<wxString> toolkitTexts = toolkitLog.Texts();
        said.insert(said.end(), toolkitTexts.begin(), toolkitTexts.end());
        reporter = std::make_unique<FakeReaderReporter>();
        scene->reporter = reporter.get();
        log->Clear();
        toolkitLog.Clear();
        return said;
    }

    // A text of some 200 KB in the editor, changed since it was saved.
    void EditLongText() {
        std::string text;
        for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
        editor->ClearAll();
        editor->AddTextRaw(text.data(), static_cast<int>(text.size()));
        ASSERT_TRUE(editor->IsModified());
    }

    // Every writer of the views and the text pages.
    std::vector<Writer> Writers() {
        auto shot = [this](const char* name) {
            return [this, name](const std::string& folder) {
                scene->SaveScreenshot(wxString::FromUTF8(folder + "/" + name));
                return Said();
            };
        };
        auto report = [this](const std::string& folder, const wxString& description) {
            wxArrayString fields;
            fields.Add("P");
            EXPECT_FALSE(scene->CreateReport(wxFileName(wxString::FromUTF8(folder + "/report.html")),
                                             description, false, ReportFront | ReportTop, fields, "PNG"));
            return Said();
        };
        auto save = [this](bool saveAs) {
            return [this, saveAs](const std::string& folder) {
                wxFileName file(wxString::FromUTF8(folder + "/notes.txt"));
                EditLongText();
                const bool saved = TextPage::SavePage(editor, file, saveAs, wxString(),
                                                      [&](const wxString&, const wxString&) {
                                                          return wxString::FromUTF8(folder + "/other.txt");
                                                      });
                EXPECT_FALSE(saved);
                EXPECT_TRUE(editor->IsModified()) << "the page stays modified";
                return Said();
            };
        };
        return {
            {"a JPEG screenshot", "shot.jpg", shot("shot.jpg")},
            {"a PNG screenshot", "shot.png", shot("shot.png")},
            {"a BMP screenshot", "shot.bmp", shot("shot.bmp")},
            // The images fit under the limit, the long description does not.
            {"the report's document", "report.html",
             [=](const std::string& folder) { return report(folder, wxString('d', 300000)); }},
            {"a report image", "run_0001-P-Front.png",
             [=](const std::string& folder) { return report(folder, wxString()); }},
            {"a recorded frame", nullptr,
             [this](const std::string&) {
                 scene->Animate(true, 0, 0, 0);
                 scene->lastFrameTime -= int64_t(1000) * 1000 * 1000 * 1000;
                 scene->AnimationTick();
                 EXPECT_EQ(scene->objects[1]->recordedFrameCount, 0);
                 EXPECT_EQ(FolderEntries(scene->frameFolder.utf8_string()), std::vector<std::string>{})
                     << "no frame cut short is left to be replayed or made a movie of";
                 scene->Animate(false, 0, 0, 0);
                 return Said();
             }},
            {"a text page's Save", "notes.txt", save(false)},
            {"a text page's Save As", "other.txt", save(true)},
        };
    }

    // The good files of the user's in the folder: those the writers write over, an old report's
    // images, and a page's text file.
    static void WriteGoodFiles(const std::string& folder) {
        for (const char* name : {"shot.jpg", "shot.png", "shot.bmp", "report.html", "run_0001-P-Front.png",
                                 "run_0001-P-Top.png", "notes.txt", "other.txt"})
            std::ofstream(folder + "/" + name, std::ios::binary) << "the user's good " << name;
    }
    static void ExpectGoodFiles(const std::string& folder) {
        EXPECT_EQ(FolderEntries(folder),
                  (std::vector<std::string>{"notes.txt", "other.txt", "report.html", "run_0001-P-Front.png",
                                            "run_0001-P-Top.png", "shot.bmp", "shot.jpg", "shot.png"}))
            << "nothing beside the good files";
        for (const std::string& name : FolderEntries(folder))
            EXPECT_TRUE(ReadFileBytes(folder + "/" + name) == "the user's good " + name)
                << name << " changed";
    }

    static bool SaysInWords(const std::vector<wxString>& said, const char* cause) {
        for (const wxString& text : said)
            if (text.Contains(wxString::FromUTF8(cause))) return true;
        return false;
    }

    TempDir data, out;
    Scene3D* scene = nullptr;
    std::unique_ptr<FakeReaderReporter> reporter = std::make_unique<FakeReaderReporter>();
    std::unique_ptr<LogRecorder> log;  // made after the frame, which routes the log to its own pane
    ToolkitLogRecorder toolkitLog;
    wxStyledTextCtrl* editor = nullptr;
};

}  // namespace

TEST_F(ViewWritesTest, AWriteThatFailsPartWayLeavesTheGoodFileAndSaysWhyWithItsNumber) {
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        WriteGoodFiles(out.Path());
        std::vector<wxString> said;
        {
            // 64 KB: more than an image of this small view and less than the report's long document.
            ScopedFileSizeLimit limit(std::string(writer.name) == "the report's document" ? 64 << 10 : 512);
            said = writer.write(out.Path());
        }
        ExpectGoodFiles(out.Path());
        ASSERT_FALSE(said.empty());
        EXPECT_TRUE(SaysInWords(said, "(File too large)")) << said.front();
        // The message names the file that could not be written, the number first where it has one.
        const std::string expected = writer.file ? out.File(writer.file) : std::string("/image00001.jpg");
        EXPECT_TRUE(SaysInWords(said, expected.c_str())) << said.front();
        const bool vtkWriter = std::string(writer.name).find("screenshot") != std::string::npos ||
                               std::string(writer.name) == "a report image" || !writer.file;
        if (vtkWriter) {
            EXPECT_TRUE(SaysInWords(said, "': 20007 (File too large).")) << said.front();
        }
        for (const wxString& text : said) EXPECT_FALSE(text.StartsWith("Created")) << text;
    }
}

TEST_F(ViewWritesTest, AFullDiskAMissingFolderAReadOnlyFolderAndARefusalAreEachSaid) {
    ScopedSmallFileSystem disk(4 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small file system";
    std::vector<Writer> writers;
    for (const Writer& writer : Writers())
        for (const char* name : {"a PNG screenshot", "a report image", "a text page's Save"})
            if (writer.name == std::string(name)) writers.push_back(writer);
    ASSERT_EQ(writers.size(), 3u);
    TempDir refused;
    struct Condition {
        const char* what;
        std::string folder;
        std::function<void()> before;  // once the good files are there
        const char* cause;
        bool unprivileged = false;
    };
    const Condition conditions[] = {
        {"a full disk", disk.Path(), [&] { disk.Fill(); }, "(No space left on device)"},
        {"a missing folder", out.File("gone"), [] {}, "(No such file or directory)"},
        {"a refused folder", refused.Path(), [&] { ::chmod(refused.Path().c_str(), 0555); },
         "(Permission denied)", true},
        {"a read-only folder", disk.Path(), [&] { ASSERT_TRUE(disk.MakeReadOnly()); },
         "(Read-only file system)"},
    };
    for (const Condition& condition : conditions) {
        SCOPED_TRACE(condition.what);
        const bool exists = condition.folder != out.File("gone");
        if (exists && condition.folder == disk.Path() && FolderEntries(disk.Path()).empty())
            WriteGoodFiles(disk.Path());
        if (exists && condition.folder == refused.Path()) WriteGoodFiles(refused.Path());
        condition.before();
        for (const Writer& writer : writers) {
            SCOPED_TRACE(writer.name);
            std::vector<wxString> said;
            {
                std::unique_ptr<ScopedUnprivileged> unprivileged;
                if (condition.unprivileged) unprivileged = std::make_unique<ScopedUnprivileged>();
                said = writer.write(condition.folder);
            }
            ASSERT_FALSE(said.empty());
            EXPECT_TRUE(SaysInWords(said, condition.cause)) << said.front();
            for (const wxString& text : said) EXPECT_FALSE(text.StartsWith("Created")) << text;
        }
        if (!exists) {
            EXPECT_FALSE(wxDirExists(condition.folder));
            continue;
        }
        std::error_code ec;
        std::filesystem::remove(disk.File(".filler"), ec);  // the read-only case comes after the full one
        ExpectGoodFiles(condition.folder);
    }
    ::chmod(refused.Path().c_str(), 0755);
}
