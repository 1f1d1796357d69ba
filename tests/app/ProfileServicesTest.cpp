/*
 * Exercises ZeblinApp::GetProfile and RenameProfile against real files in a data folder that a
 * ScopedXdgDirs sets up at the start of each test. A test writes a profile file or leaves it out,
 * asks for the name, and compares the returned pointers: the same address means the cached object
 * was handed out. The calls go through ZeblinApp itself, not an object made per test, so the tests
 * use different profile names and do not rest on entries another one left.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "app/ZeblinApp.h"
#include "platform/KnownFolders.h"
#include "scene/Profile.h"
#include "support/TestSupport.h"

using zeblin::test::MessageRecorder;
using zeblin::test::ScopedXdgDirs;

namespace {

// The folder is looked up on each call, so call this only while the test's ScopedXdgDirs lives.
std::string ProfilePath(const std::string& name) {
    return platform::DataFolder() + "/" + name + ".profile";
}

}  // namespace

TEST(GetProfile, ReadsTheFileOnceWhileHeldAndAgainAfterRelease) {
    ScopedXdgDirs xdg;
    {
        Profile written;
        ASSERT_TRUE(written.SaveToFile(wxString::FromUTF8(ProfilePath("ServicesCloud"))));
    }
    auto first = ZeblinApp::GetProfile("ServicesCloud");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "ServicesCloud");
    // While the first is held the file is not read again: removing it changes nothing.
    std::filesystem::remove(ProfilePath("ServicesCloud"));
    auto second = ZeblinApp::GetProfile("ServicesCloud");
    EXPECT_EQ(second.get(), first.get());

    // Both holders have to let go: with either one left, the next request would get the living
    // object and read nothing.
    first.reset();
    second.reset();
    auto reread = ZeblinApp::GetProfile("ServicesCloud");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->name, "ServicesCloud")
        << "read again: the file is gone, so the built-in settings stand in under the name asked for";
}

TEST(GetProfile, NameWithoutFileGivesTheDefaultSilentlyAndKeepsIt) {
    ScopedXdgDirs xdg;
    MessageRecorder rec;
    auto a = ZeblinApp::GetProfile("ServicesNoSuchFile");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "ServicesNoSuchFile") << "saving it must not write Default.profile";
    EXPECT_EQ(ZeblinApp::GetProfile("ServicesNoSuchFile").get(), a.get());
    EXPECT_TRUE(rec.Messages().empty());
}

TEST(GetProfile, NamesThatWouldLeaveTheDataFolderAreNotRead) {
    ScopedXdgDirs xdg;
    zeblin::test::LogRecorder log;
    // A profile file one folder up, where "../Outside" would reach.
    std::string outside =
        std::filesystem::path(platform::DataFolder()).parent_path().string() + "/Outside.profile";
    {
        Profile written;
        ASSERT_TRUE(written.SaveToFile(wxString::FromUTF8(outside)));
    }
    auto p = ZeblinApp::GetProfile("../Outside");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, "../Outside") << "not Default: Settings refuses to save a name that is no file name";
    // The name alone would not prove the refusal, since a profile that was read also carries the
    // name asked for; the one warning does.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].colour, "YELLOW");
}

TEST(GetProfile, ReaderBoxShowsAfterTheCacheIsFree) {
    ScopedXdgDirs xdg;
    // A file that is no profile: the reader shows its error.
    {
        FILE* f = std::fopen(ProfilePath("ServicesBroken").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The text stops inside its second tag, so it cannot parse as XML.
        std::fputs("<Profile><General", f);
        std::fclose(f);
    }
    int boxes = 0;
    bool cacheFreeDuringBox = false;
    MessageSink previous =
        ZeblinApp::SetMessageSink([&](MessageKind, wxWindow*, const wxString&, const wxString&) {
            ++boxes;
            // Another thread asks the cache; with the mutex still held it would block.
            std::promise<void> done;
            auto ready = done.get_future();
            std::thread([&done] {
                // Neither name is cached, so the call needs the cache but changes nothing in it.
                ZeblinApp::RenameProfile("ServicesNobody", "ServicesNobody2");
                done.set_value();
            }).detach();
            // The wait is bounded: a cache still locked gives false after 10 s instead of a
            // hanging test.
            cacheFreeDuringBox = ready.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        });
    auto p = ZeblinApp::GetProfile("ServicesBroken");
    // Restored before the assertions, because ASSERT_NE leaves the test at once and the sink
    // refers to this test's locals.
    ZeblinApp::SetMessageSink(previous);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, "ServicesBroken");
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(cacheFreeDuringBox);
}

TEST(RenameProfile, MovesTheCachedProfileToTheNewName) {
    ScopedXdgDirs xdg;
    auto held = ZeblinApp::GetProfile("ServicesOld");
    EXPECT_TRUE(ZeblinApp::RenameProfile("ServicesOld", "ServicesNew"));
    EXPECT_EQ(ZeblinApp::GetProfile("ServicesNew").get(), held.get());
    EXPECT_FALSE(ZeblinApp::RenameProfile("ServicesOld", "ServicesOther")) << "the old entry is gone";
    auto kept = ZeblinApp::GetProfile("ServicesKept");
    // The target name has a living profile, which stays; the rename still reports true.
    EXPECT_TRUE(ZeblinApp::RenameProfile("ServicesNew", "ServicesKept"));
    EXPECT_EQ(ZeblinApp::GetProfile("ServicesKept").get(), kept.get());
}
