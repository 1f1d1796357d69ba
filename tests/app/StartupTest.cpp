/*
 * Checks what the application does as it starts and as it stores its state: language arguments,
 * the log line, settings and their defaults, images, locale, folders and VTK's log. The tests work
 * on the one ZeblinApp object of the process and on process-wide things such as environment
 * variables, the locale and the error stream, so what a test changes it puts back through scoped
 * objects or by hand. Settings pass through two steps: WriteSettings moves values into the
 * settings object, and SaveSettings brings that object to disk, returning an empty string or the
 * reason it failed.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vtkImageMapToWindowLevelColors.h>
#include <vtkLogger.h>
#include <vtkNew.h>
#include <vtkOutputWindow.h>
#include <vtkSmartPointer.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/regex.h>

#include "FrameTestSupport.h"
#include "base/PathText.h"
#include "scene/Profile.h"

using namespace zeblin::test;

namespace {

// An environment variable set for the lifetime of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // outlive the change.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set is removed again rather than set to an empty text, since
    // programs can tell the two apart.
    ~ScopedVariable() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    // A copy would put the old value back a second time, at a moment of its own.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::string name_, old_;
    bool had_ = false;
};

// The application's folders and VTK's output window as they were, put back at the end of a test
// that runs the folder step of start-up.
class SavedFolders {
  public:
    SavedFolders()
        : data_(wxGetApp().dataFolder),
          documents_(wxGetApp().documentsFolder),
          config_(wxGetApp().userConfigFolder),
          verbosity_(vtkLogger::GetCurrentVerbosityCutoff()),
          window_(vtkOutputWindow::GetInstance()) {}
    // The notices are emptied rather than restored, so the next test does not count those of this
    // one.
    ~SavedFolders() {
        vtkOutputWindow::SetInstance(window_);
        vtkLogger::SetStderrVerbosity(verbosity_);
        ZeblinApp& app = wxGetApp();
        app.dataFolder = data_;
        app.documentsFolder = documents_;
        app.userConfigFolder = config_;
        app.startupNotices.clear();
    }
    SavedFolders(const SavedFolders&) = delete;
    SavedFolders& operator=(const SavedFolders&) = delete;

  private:
    wxString data_, documents_, config_;
    vtkLogger::Verbosity verbosity_;
    // A counted reference: it keeps the earlier window alive while another one is the instance.
    vtkSmartPointer<vtkOutputWindow> window_;
};

// True for folders as well as files. The bytes go to stat as they are, with no wxWidgets name
// conversion, so it can check names that are not UTF-8.
bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

wxArrayString Args(std::initializer_list<const char*> items) {
    wxArrayString a;
    for (const char* s : items) a.Add(s);
    return a;
}

}  // namespace

TEST(StartupTest, CommandLineChoosesLanguageAndReportsBadArguments) {
    ZEBLIN_REQUIRE_DISPLAY();
    // German is not among the languages asked for below, so a result of German means that no
    // argument took effect.
    const int start = wxLANGUAGE_GERMAN;
    struct Case {
        std::initializer_list<const char*> args;
        int language;
        const char* message;  // null: no box
    };
    // The last valid -lang wins, so "ja" followed by "fr" gives French. An unknown code is passed
    // over without a box. A bad argument ends the reading: "-x" before "-lang en" leaves the start
    // language, while "-lang en" before a bare "-lang" has already taken effect.
    const Case cases[] = {
        {{}, start, nullptr},
        {{"-lang", "en"}, wxLANGUAGE_ENGLISH, nullptr},
        {{"-lang", "EN"}, wxLANGUAGE_ENGLISH, nullptr},
        {{"-lang", "xx"}, start, nullptr},
        {{"-lang", "ja", "-lang", "fr"}, wxLANGUAGE_FRENCH, nullptr},
        {{"-lang"}, start, "Invalid command line syntax for '-lang'."},
        {{"-x"}, start, "Invalid command line option '-x'."},
        {{"-x", "-lang", "en"}, start, "Invalid command line option '-x'."},
        {{"-lang", "en", "-lang"}, wxLANGUAGE_ENGLISH, "Invalid command line syntax for '-lang'."},
    };
    for (const Case& c : cases) {
        MessageRecorder boxes;
        const wxArrayString args = Args(c.args);
        // Names the arguments of the failing case in the test output.
        SCOPED_TRACE(wxJoin(args, ' ').utf8_string());
        EXPECT_EQ(ZeblinApp::ParseLanguageArguments(args, start), c.language);
        if (!c.message) {
            EXPECT_TRUE(boxes.Messages().empty());
            continue;
        }
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Error);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_EQ(boxes.Messages()[0].text, c.message);
    }
}

TEST(StartupTest, FirstLogLineNamesVersionAndBuildDate) {
    ZEBLIN_REQUIRE_DISPLAY();
    // Done before the line is built, since the application's name is part of what is expected.
    wxGetApp().SetNames();
    const wxString line = ZeblinApp::StartupLogLine();
    // __DATE__ is here the day on which this test was compiled, so the line has to carry that same
    // day.
    EXPECT_EQ(line, wxString("Zeblin 3.0.0.0, built ") + __DATE__ + ".");
    // Month abbreviation, day padded with a blank to two places, year.
    EXPECT_TRUE(wxRegEx("^Zeblin 3\\.0\\.0\\.0, built [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}\\.$").Matches(line))
        << line.utf8_string();
}

TEST(StartupTest, StartupLogLineIsTheFrameFirstLine) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinFrame* frame = MakeFrame();
    frame->AddLogLine(ZeblinApp::StartupLogLine());
    EXPECT_EQ(frame->messageLog->GetItemText(0, 1), wxString("Zeblin 3.0.0.0, built ") + __DATE__ + ".");
    // The close is forced, so it cannot be refused, and the work it queues is run while the
    // settings fixture still exists.
    frame->Close(true);
    RunPending();
}

TEST(StartupTest, ShowFileBrowserKeyIsClamped) {
    ZEBLIN_REQUIRE_DISPLAY();
    struct Case {
        const char* stored;  // null: key absent
        bool shown;
        int width;
    };
    // The value is a shown flag and a width. Widths up to 64 become 240 and 65 is kept. A flag
    // other than 0 shows the browser, as in "7 300". A value without both numbers is dropped
    // whole, so "0" alone does not hide it.
    const Case cases[] = {
        {nullptr, true, 240}, {"0 500", false, 500}, {"1 50", true, 240}, {"1 64", true, 240},
        {"1 65", true, 65},   {"abc", true, 240},    {"0", true, 240},    {"7 300", true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        // A new fixture for each case, so that the key written by the case before is not there
        // when the key should be absent.
        AppSettingsFixture fixture;
        if (c.stored) fixture.Settings().Write("/General/ShowFileBrowser", c.stored);
        wxGetApp().ReadSettings();
        EXPECT_EQ(wxGetApp().showFileBrowser, c.shown);
        EXPECT_EQ(wxGetApp().fileBrowserWidth, c.width);
    }
}

TEST(StartupTest, ListsStopAtTheFirstGapAndAreRewrittenWithout) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    // Folders that exist on disk, because recent folders that do not exist are dropped when the
    // settings are read.
    TempDir a, b;
    const wxString pathA = wxString::FromUTF8(a.Path()), pathB = wxString::FromUTF8(b.Path());
    wxFileConfig& config = fixture.Settings();
    config.Write("/Filters/0", "x > 1");
    // Index 1 is missing, so reading ends after "x > 1" and this filter is not seen.
    config.Write("/Filters/2", "y < 2");
    config.Write("/RecentFolders/0", pathA);
    // A folder that does not exist is skipped but is no gap: reading goes on to index 2 and ends
    // at the missing index 3, so "/tmp" at index 4 is left out even though the key is there.
    config.Write("/RecentFolders/1", "/no/such/folder/anywhere");
    config.Write("/RecentFolders/2", pathB);
    config.Write("/RecentFolders/4", "/tmp");
    config.Write("/Activity/ExportFolder", "/exports");
    config.Write("/Activity/OpenFileFilterIndex", 3);

    ZeblinApp& app = wxGetApp();
    app.ReadSettings();
    EXPECT_EQ(ZeblinApp::GetFilterHistory(), std::vector<wxString>{"x > 1"});
    EXPECT_EQ(ZeblinApp::GetRecentFolders(), (std::vector<wxString>{pathA, pathB}));
    // The first recent folder that was kept becomes the current one.
    EXPECT_EQ(app.currentFolder, pathA);
    EXPECT_EQ(ZeblinApp::GetExportFolder(), "/exports");
    EXPECT_EQ(app.openFileFilterIndex, 3);
    // Reading alone must not mark the lists as changed, even though it left entries out.
    EXPECT_FALSE(ZeblinApp::FilterHistoryChanged() || ZeblinApp::RecentFoldersChanged() ||
                 ZeblinApp::ExportFolderChanged());

    // Nothing marked changed: nothing rewritten.
    app.WriteSettings();
    EXPECT_TRUE(config.HasEntry("/Filters/2"));
    EXPECT_TRUE(config.HasEntry("/RecentFolders/4"));

    // These three calls mark their values as changed, so the next WriteSettings stores them.
    ZeblinApp::SetFilterHistory({"z == 3", "x > 1"});
    // Already in the list as the second entry, so it moves to the front instead of appearing
    // twice: A, B becomes B, A.
    ZeblinApp::AddRecentFolder(pathB);
    ZeblinApp::SetExportFolder("/elsewhere");
    app.WriteSettings();

    app.ReadSettings();
    EXPECT_EQ(ZeblinApp::GetFilterHistory(), (std::vector<wxString>{"z == 3", "x > 1"}));
    // Rewriting a list clears its old keys first, so leftovers behind the gap are gone and cannot
    // join a longer list later.
    EXPECT_FALSE(config.HasEntry("/Filters/2"));
    EXPECT_EQ(ZeblinApp::GetRecentFolders(), (std::vector<wxString>{pathB, pathA}));
    EXPECT_FALSE(config.HasEntry("/RecentFolders/4"));
    EXPECT_EQ(ZeblinApp::GetExportFolder(), "/elsewhere");
    // The lists and the export folder are reached through static functions and outlive the
    // fixture, so they are reset for the tests that follow.
    ZeblinApp::ResetServiceState();
}

TEST(StartupTest, VanishedRecentFoldersGiveTheWorkingFolder) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    fixture.Settings().Write("/RecentFolders/0", "/no/such/folder/anywhere");
    wxGetApp().ReadSettings();
    // With no usable folder left, the working folder is the only entry, so the list is not empty
    // and currentFolder has a value.
    EXPECT_EQ(ZeblinApp::GetRecentFolders(), std::vector<wxString>{wxGetCwd()});
    EXPECT_EQ(wxGetApp().currentFolder, wxGetCwd());
    ZeblinApp::ResetServiceState();
}

TEST(StartupTest, SettingsFileLandsInTheUserConfigFolder) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    fixture.Settings().Write("/Activity/Profile", "Mine");
    ZeblinApp::SetExportFolder("/out");
    wxGetApp().WriteSettings();
    EXPECT_EQ(wxGetApp().SaveSettings(), wxString());
    // Read from disk, not from the settings object, which would hold the values even if nothing
    // had been saved.
    const std::string text = ReadFileBytes(fixture.SettingsPath());
    EXPECT_NE(text.find("Profile=Mine"), std::string::npos) << text;
    EXPECT_NE(text.find("ExportFolder=/out"), std::string::npos) << text;
    ZeblinApp::ResetServiceState();
}

TEST(StartupTest, MissingImagesAndLanguagesRaiseNoBox) {
    ZEBLIN_REQUIRE_DISPLAY();
    ZeblinApp& app = wxGetApp();
    // The loop below points exeFolder at temporary folders, so the real one is kept and put back
    // at the end.
    const wxString savedExe = app.exeFolder;
    const std::string dir = ProgramDir();

    struct Case {
        const char* name;
        bool withIco, withPng;
        bool iconOk;
    };
    // The PNG alone is enough for a valid icon. Without either file there is still an icon object,
    // but it is not valid and a notice is left.
    const Case cases[] = {
        {"both", true, true, true}, {"png only", false, true, true}, {"none", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        wxFileName::Mkdir(wxString::FromUTF8(folder.Path()) + "/Images");
        const std::string images = dir + "/Images/";
        if (c.withIco) folder.Write("Images/Zeblin2.ico", ReadFileBytes(images + "Zeblin2.ico"));
        if (c.withPng) folder.Write("Images/Zeblin32x32.png", ReadFileBytes(images + "Zeblin32x32.png"));
        app.exeFolder = wxString::FromUTF8(folder.Path());
        // Emptied for each case, so that the check below sees only the notices of this LoadImages
        // call.
        app.startupNotices.clear();
        app.LoadImages();
        ASSERT_NE(app.appIcon, nullptr);
        EXPECT_EQ(app.appIcon->IsOk(), c.iconOk);
        // One flag covers both checks: a valid icon goes with no notice, an invalid one with at
        // least one.
        EXPECT_EQ(app.startupNotices.empty(), c.iconOk);
    }

    // A language with no locale on this machine: a notice, no box, and a UTF-8 codeset.
    const int missing = wxLocale::IsAvailable(wxLANGUAGE_ZULU) ? wxLANGUAGE_WELSH : wxLANGUAGE_ZULU;
    if (!wxLocale::IsAvailable(missing)) {
        app.startupNotices.clear();
        app.InitLocale(missing);
        EXPECT_EQ(app.startupNotices.size(), 1u);
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
        EXPECT_TRUE(app.defaultTextFont.empty());
    }
    app.startupNotices.clear();
    app.exeFolder = savedExe;
    // InitLocale changes the locale of the whole process, so a UTF-8 one is set for the tests that
    // follow.
    std::setlocale(LC_ALL, "C.UTF-8");
}

// A pipeline error of VTK (here the one a viewer without input gives) goes to "VTK.log" in the data
// folder and nowhere else: VTK's logger prints nothing on the terminal.
TEST(StartupTest, VtkMessagesGoToTheLogFileNotTheTerminal) {
    ZEBLIN_REQUIRE_DISPLAY();
    ScopedXdgDirs dirs;
    ZeblinApp& app = wxGetApp();
    const wxString savedData = app.dataFolder, savedDocuments = app.documentsFolder,
                   savedConfig = app.userConfigFolder;
    const vtkLogger::Verbosity savedVerbosity = vtkLogger::GetCurrentVerbosityCutoff();
    // A counted reference, so the window survives when another one becomes the instance.
    vtkSmartPointer<vtkOutputWindow> savedWindow = vtkOutputWindow::GetInstance();
    app.InitFolders();

    TempDir dir;
    const std::string terminal = dir.File("stderr.txt");
    // Output still in the buffer belongs to the real terminal and must not end up in the file that
    // is expected to be empty.
    std::fflush(stderr);
    // The error stream is redirected at its descriptor, which also catches output that does not go
    // through C++ streams. The duplicate keeps the real terminal reachable for the way back.
    const int saved = dup(2);
    const int file = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, 2);
    // Descriptor 2 now refers to the file itself, so this one is no longer needed.
    close(file);
    {
        vtkNew<vtkImageMapToWindowLevelColors> unconnected;
        unconnected->Update();
    }
    // Flushed before the descriptor is switched back, or buffered text would reach the terminal
    // and the file would wrongly look empty.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);

    vtkOutputWindow::SetInstance(savedWindow);
    vtkLogger::SetStderrVerbosity(savedVerbosity);
    // Read while dataFolder still names the folder of this test; the next lines put the old one
    // back. The checks come last, so that a failed one finds the application restored.
    const std::string log = ReadFileBytes((app.dataFolder + "/VTK.log").utf8_string());
    app.dataFolder = savedData;
    app.documentsFolder = savedDocuments;
    app.userConfigFolder = savedConfig;
    EXPECT_NE(log.find("vtkImageMapToWindowLevelColors"), std::string::npos) << log;
    EXPECT_EQ(ReadFileBytes(terminal), "");
}

// The settings file is replaced whole or not at all: a write that fails part-way (here at a file-size
// limit) leaves the old file byte for byte with nothing beside it and says why in words; the settings
// object writes nothing of its own when it goes; settings that did not change are not written.
TEST(StartupTest, SettingsFileIsReplacedWholeOrLeftByteForByte) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinApp& app = wxGetApp();
    const std::string path = fixture.SettingsPath(), folder = fixture.xdg.ConfigHome() + "/Zeblin";
    // Filled to at least 64 KiB, about 600 lines of notes, so that the limit of 16 KiB below is
    // reached in the middle of a write.
    std::string old = "[Activity]\nProfile=Mine\n[Notes]\n";
    for (int i = 0; old.size() < 64 * 1024; ++i)
        old += "note" + std::to_string(i) + "=" + std::string(100, 'n') + "\n";
    {
        std::FILE* out = std::fopen(path.c_str(), "w");
        ASSERT_TRUE(out);
        ASSERT_EQ(std::fwrite(old.data(), 1, old.size(), out), old.size());
        // The result of the close counts too, since buffered bytes may only be written then.
        ASSERT_EQ(std::fclose(out), 0);
    }
    app.OpenSettings();
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_EQ(app.SaveSettings(), wxString());
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // A new file put in the place of the old one would have another inode number, so an equal
    // number shows that the file was not replaced.
    EXPECT_EQ(before.st_ino, after.st_ino) << "unchanged settings were written";

    app.settings->Write("/Activity/Profile", "Other");
    {
        // Holds only within this block; the save further down needs to write the full size.
        ScopedFileSizeLimit limit(16 * 1024);
        EXPECT_EQ(app.SaveSettings(), "Unable to write '" + path + "': 27 (File too large).");
    }
    EXPECT_TRUE(ReadFileBytes(path) == old) << "the old settings file changed";
    // The settings file is the only entry, so the failed write left no partial file behind.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Zeblin.config"});
    // The change to Profile is still unsaved at this point, and wxFileConfig by default writes
    // such changes in its destructor. The file must stay as it was all the same.
    delete app.settings;
    app.settings = nullptr;
    EXPECT_TRUE(ReadFileBytes(path) == old) << "the settings object wrote the file as it went";

    app.OpenSettings();
    // The object opened again has read the old file, so the change has to be made once more.
    app.settings->Write("/Activity/Profile", "Other");
    EXPECT_EQ(app.SaveSettings(), wxString());
    std::string expected = old;
    // 12 is the length of "Profile=Mine". The rest has to match byte for byte, including the order
    // of the entries.
    expected.replace(expected.find("Profile=Mine"), 12, "Profile=Other");
    EXPECT_TRUE(ReadFileBytes(path) == expected) << "the new settings are not whole";
}

// A settings file that is there but cannot be read is reported at start-up and never written over
// with the settings of a run that started without it.
TEST(StartupTest, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinApp& app = wxGetApp();
    const std::string path = fixture.SettingsPath();
    // A folder in the file's place opens, and then every read of it fails.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    // Emptied first, so that the single notice counted below comes from OpenSettings.
    app.startupNotices.clear();
    app.OpenSettings();
    ASSERT_EQ(app.startupNotices.size(), 1u);
    EXPECT_EQ(app.startupNotices[0],
              "Unable to open '" + path + "': 21 (Is a directory). The settings of this run are not saved.");
    app.settings->Write("/Activity/Profile", "Other");
    // An empty result means that saving was passed over; a real attempt on a folder would have
    // returned an error text.
    EXPECT_EQ(app.SaveSettings(), wxString()) << "a write over it was tried";
    app.startupNotices.clear();
}

// Folders whose names hold bytes that are not UTF-8 (Latin-1, as an older system names them) are
// used as they are: the settings and the profiles are read from and written to exactly those folders.
// A folder whose name the conversion in force cannot give back is reported and used for nothing, never
// replaced by another (such as the root of the file system).
TEST(StartupTest, FoldersWhoseNamesAreNotUtf8AreUsedAsTheyAre) {
    ZEBLIN_REQUIRE_DISPLAY();
    TempDir root;
    // The byte E9 is an accented e in Latin-1, but on its own at the end of a name it is not valid
    // UTF-8.
    const std::string latin = root.File("caf\xe9");
    ScopedVariable data("XDG_DATA_HOME", latin + "/data"), config("XDG_CONFIG_HOME", latin + "/config"),
        home("HOME", latin);
    // Declared after the variables and the temporary folder, so it is destroyed first and the
    // application lets go of these folders before they vanish.
    SavedFolders saved;
    ZeblinApp& app = wxGetApp();
    app.SetNames();
    app.startupNotices.clear();
    app.InitFolders();
    // The text after the check is evaluated only when the check fails, so the first notice is not
    // touched while the list is empty.
    EXPECT_TRUE(app.startupNotices.empty()) << app.startupNotices[0];
    // Compared as bytes, since the question is whether the name goes back to exactly the folder on
    // disk.
    EXPECT_EQ(PathBytes(app.dataFolder), latin + "/data/Zeblin");
    EXPECT_EQ(PathBytes(app.userConfigFolder), latin + "/config/Zeblin");
    EXPECT_EQ(PathBytes(app.documentsFolder), latin + "/Zeblin");
    EXPECT_TRUE(Exists(latin + "/Zeblin")) << "the documents folder was not made";

    const std::string settingsFile = latin + "/config/Zeblin/Zeblin.config";
    {
        // Opening for writing creates the file but no folders, so this also needs InitFolders to
        // have made the configuration folder.
        std::FILE* out = std::fopen(settingsFile.c_str(), "w");
        ASSERT_TRUE(out);
        std::fputs("[Activity]\nProfile=LatinFolders\n", out);
        ASSERT_EQ(std::fclose(out), 0);
    }
    app.OpenSettings();
    EXPECT_EQ(app.settings->Read("/Activity/Profile", wxString()), "LatinFolders");
    app.settings->Write("/Activity/OpenView", "Assembly");
    EXPECT_EQ(app.SaveSettings(), wxString());
    EXPECT_NE(ReadFileBytes(settingsFile).find("OpenView=Assembly"), std::string::npos);

    Profile written;
    written.PointSize = 17;
    ASSERT_TRUE(written.SaveToFile(app.dataFolder + "/LatinFolders.profile"));
    EXPECT_TRUE(Exists(latin + "/data/Zeblin/LatinFolders.profile"));
    // Fetched by name alone, which shows that profiles are looked up in the same folder the file
    // was written to.
    EXPECT_EQ(ZeblinApp::GetProfile("LatinFolders")->PointSize, 17.0f);

    // A conversion that loses such bytes (strict UTF-8) names no folder: each is reported, and the
    // settings go nowhere.
    const bool rootHadSettings = Exists("/Zeblin.config");
    wxMBConv* const kept = wxConvFileName;
    // A conversion for the whole process, so the old one is put back right after the save and
    // before the checks.
    wxConvFileName = &wxConvUTF8;
    app.startupNotices.clear();
    app.InitFolders();
    app.OpenSettings();
    app.settings->Write("/Activity/OpenView", "Time Series");
    const wxString failure = app.SaveSettings();
    wxConvFileName = kept;
    // With no configuration folder there is nothing to write to, and that does not count as a
    // failed save.
    EXPECT_EQ(failure, wxString());
    EXPECT_TRUE(app.dataFolder.empty() && app.userConfigFolder.empty() && app.documentsFolder.empty());
    // One notice for each of the three folders: data, configuration and documents.
    ASSERT_EQ(app.startupNotices.size(), 3u);
    for (const wxString& notice : app.startupNotices)
        EXPECT_TRUE(notice.Contains("cannot be used")) << notice;
    EXPECT_EQ(Exists("/Zeblin.config"), rootHadSettings) << "settings written at the root";
    // Still the value saved earlier, so "Time Series" did not reach the first file either.
    EXPECT_NE(ReadFileBytes(settingsFile).find("OpenView=Assembly"), std::string::npos);
    // This object was opened without a usable folder, so it is removed and the pointer cleared
    // rather than left for later tests.
    delete app.settings;
    app.settings = nullptr;
}
