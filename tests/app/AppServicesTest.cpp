/*
 * Tests the static services of ZeblinApp: the recent folders, export folder and filter history
 * with their change marks, the lookup of mode names, and the reporting of exceptions and messages.
 * The folders and the history are state shared by the whole process, so their tests use a fixture
 * that resets it. Load calls store values as read at start-up and set no mark, while Add and Set
 * calls can set one. The message tests collect boxes in a MessageRecorder, which has to exist
 * before the first box is shown.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ZeblinApp.h"
#include "support/TestSupport.h"

using zeblin::test::MessageRecorder;

namespace {

// Resets on both sides of a test: before it, so that nothing left by other tests counts, and after
// it, so that nothing is left for them.
class AppServices : public ::testing::Test {
  protected:
    void SetUp() override { ZeblinApp::ResetServiceState(); }
    void TearDown() override { ZeblinApp::ResetServiceState(); }
};

wxString Folder(int i) {
    return wxString::Format("/data/folder%02d", i);
}

}  // namespace

TEST_F(AppServices, RecentFoldersKeepTwentyMostRecentFirst) {
    // With no folders yet the answer is an empty string, so callers need no separate check for an
    // empty list.
    EXPECT_EQ(ZeblinApp::GetMostRecentFolder(), "");
    for (int i = 1; i <= 20; ++i) EXPECT_TRUE(ZeblinApp::AddRecentFolder(Folder(i)));
    ASSERT_EQ(ZeblinApp::GetRecentFolders().size(), 20u);
    EXPECT_TRUE(ZeblinApp::RecentFoldersChanged());

    // The list is full, so folder 21 goes in front and folder 1 drops out, leaving 21 down to 2.
    EXPECT_TRUE(ZeblinApp::AddRecentFolder(Folder(21)));
    auto list = ZeblinApp::GetRecentFolders();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front(), Folder(21));
    EXPECT_EQ(list.back(), Folder(2)) << "the oldest falls off";

    // Position 5 (folder 17) moves to the front; nothing else is lost or repeated.
    EXPECT_TRUE(ZeblinApp::AddRecentFolder(Folder(17)));
    list = ZeblinApp::GetRecentFolders();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[0], Folder(17));
    EXPECT_EQ(list[1], Folder(21));
    // The list ran 21, 20, 19, 18, 17, 16 and now runs 17, 21, 20, 19, 18, 16. Entries that were
    // ahead of folder 17 move back by one, and those behind it keep their index.
    EXPECT_EQ(list[4], Folder(18));
    EXPECT_EQ(list[5], Folder(16));
    EXPECT_EQ(std::count(list.begin(), list.end(), Folder(17)), 1);
    EXPECT_EQ(ZeblinApp::GetMostRecentFolder(), Folder(17));
}

TEST_F(AppServices, ReAddingTheFirstFolderChangesNothingButTheExportFolder) {
    ZeblinApp::LoadRecentFolders({"/a", "/b"});
    ZeblinApp::LoadExportFolder("/elsewhere");
    EXPECT_FALSE(ZeblinApp::RecentFoldersChanged()) << "folders read at start-up are not a change";

    // The result tells whether the list changed. The folder is already in front, so it is false,
    // yet the export folder still follows to /a.
    EXPECT_FALSE(ZeblinApp::AddRecentFolder("/a"));
    EXPECT_FALSE(ZeblinApp::RecentFoldersChanged());
    EXPECT_EQ(ZeblinApp::GetRecentFolders(), (std::vector<wxString>{"/a", "/b"}));
    EXPECT_EQ(ZeblinApp::GetExportFolder(), "/a");
    EXPECT_FALSE(ZeblinApp::ExportFolderChanged()) << "browsing does not mark the export folder";

    EXPECT_TRUE(ZeblinApp::AddRecentFolder("/b"));
    EXPECT_TRUE(ZeblinApp::RecentFoldersChanged());
    EXPECT_EQ(ZeblinApp::GetRecentFolders(), (std::vector<wxString>{"/b", "/a"}));
    EXPECT_EQ(ZeblinApp::GetExportFolder(), "/b");
    EXPECT_FALSE(ZeblinApp::ExportFolderChanged());
}

// The mark records that a different value was set at some time. Setting the loaded value again
// leaves it off, /b turns it on, and repeating /b does not clear it.
TEST_F(AppServices, ExportFolderMarkStaysOnceSet) {
    ZeblinApp::LoadExportFolder("/a");
    ZeblinApp::SetExportFolder("/a");
    EXPECT_FALSE(ZeblinApp::ExportFolderChanged());
    ZeblinApp::SetExportFolder("/b");
    EXPECT_TRUE(ZeblinApp::ExportFolderChanged());
    ZeblinApp::SetExportFolder("/b");
    EXPECT_TRUE(ZeblinApp::ExportFolderChanged());
    EXPECT_EQ(ZeblinApp::GetExportFolder(), "/b");
}

TEST_F(AppServices, FilterHistoryIsStoredWithItsMark) {
    ZeblinApp::LoadFilterHistory({"x > 1", "y < 2"});
    EXPECT_FALSE(ZeblinApp::FilterHistoryChanged());
    std::vector<wxString> many;
    // Five more than the history holds. The list is cut to 20 and its first entry stays in front.
    for (int i = 0; i < 25; ++i) many.push_back(wxString::Format("z > %d", i));
    ZeblinApp::SetFilterHistory(many);
    EXPECT_TRUE(ZeblinApp::FilterHistoryChanged());
    auto history = ZeblinApp::GetFilterHistory();
    ASSERT_EQ(history.size(), 20u);
    EXPECT_EQ(history.front(), "z > 0");
}

// Zero is both the index of the first name and the answer for an unknown one, so a caller cannot
// tell the two apart. Case counts: "spheres" gives 0 where "Spheres" gives 1.
TEST(NameLists, IndexIsThePositionOfTheExactNameElseZero) {
    EXPECT_EQ(AnimationModes, (std::vector<std::string>{"None", "X-axis Rotation", "Y-axis Rotation"}));
    EXPECT_EQ(DisplayModes, (std::vector<std::string>{"Points", "Spheres", "Solid", "Vectors", "Wireframe"}));
    struct Case {
        const char* name;
        unsigned display, animation;
    } cases[] = {
        {"Spheres", 1, 0},         {"spheres", 0, 0}, {"Wireframe", 4, 0}, {"Y-axis Rotation", 0, 2},
        {"X-axis Rotation", 0, 1}, {"", 0, 0},        {"None", 0, 0},
    };
    // Every name is looked up in both lists, so a name from one list also checks the fallback of
    // the other.
    for (const Case& c : cases) {
        EXPECT_EQ(ZeblinApp::GetDisplayModeIndex(c.name), c.display) << c.name;
        EXPECT_EQ(ZeblinApp::GetAnimationModeIndex(c.name), c.animation) << c.name;
    }
}

TEST(MainLoopException, ShowsOutOfMemoryOrTheTextAndEndsTheLoop) {
    MessageRecorder rec;
    try {
        throw std::bad_alloc();
    } catch (...) {
        // Has to be called inside a handler, since it works on the exception being handled. The
        // result false is what ends the main loop.
        EXPECT_FALSE(ZeblinApp::ReportCurrentException());
    }
    try {
        // The text holds a non-ASCII character in UTF-8, to show that it is decoded as UTF-8 for
        // the box.
        throw std::runtime_error("Disk full \xc3\xa4");
    } catch (...) {
        EXPECT_FALSE(ZeblinApp::ReportCurrentException());
    }
    ASSERT_EQ(rec.Messages().size(), 2u);
    EXPECT_EQ(rec.Messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(rec.Messages()[0].caption, "Error");
    EXPECT_EQ(rec.Messages()[0].text, "Out of memory.");
    EXPECT_EQ(rec.Messages()[1].caption, "Error");
    EXPECT_EQ(rec.Messages()[1].text, wxString::FromUTF8("Disk full \xc3\xa4"));
}

TEST(MainLoopException, OtherTypesGoOnToTheToolkit) {
    MessageRecorder rec;
    bool passedOn = false;
    try {
        try {
            throw 42;
        } catch (...) {
            // The int leaves this call as an exception, passes out of the inner handler and is
            // caught by the outer one. No box is shown on the way.
            ZeblinApp::ReportCurrentException();
        }
    } catch (int) {
        passedOn = true;
    }
    EXPECT_TRUE(passedOn);
    EXPECT_TRUE(rec.Messages().empty());
}

TEST(DeferredMessages, BoxesWaitUntilTheDeferralEnds) {
    MessageRecorder rec;
    {
        // Boxes are held until this object goes out of scope at the closing brace.
        ZeblinApp::DeferredMessages defer;
        ZeblinApp::ShowError(nullptr, "first");
        {
            ZeblinApp::DeferredMessages inner;
            ZeblinApp::ShowWarning(nullptr, "inner");
        }
        EXPECT_TRUE(rec.Messages().empty()) << "the inner deferral hands its boxes to the outer one";
        ZeblinApp::ShowInfo(nullptr, "second", "Note");
    }
    // The boxes come out in the order of the calls, whatever their kind and whichever deferral was
    // active.
    ASSERT_EQ(rec.Messages().size(), 3u);
    EXPECT_EQ(rec.Messages()[0].text, "first");
    EXPECT_EQ(rec.Messages()[1].text, "inner");
    EXPECT_EQ(rec.Messages()[2].text, "second");
}
