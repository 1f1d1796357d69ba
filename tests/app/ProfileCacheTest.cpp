#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/ProfileCache.h"
#include "base/ProfileRules.h"
#include "support/TestSupport.h"

namespace {

struct FakeProfile {
    std::string name;
    int serial;
};

// A loader that counts its reads and names its profiles after the request, like a profile file would.
struct CountingLoader {
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    WeakCache<FakeProfile>::Loader Fn() {
        auto r = reads;
        return [r](const std::string& name) {
            return std::make_shared<FakeProfile>(FakeProfile{name, ++*r});
        };
    }
};

}  // namespace

TEST(ProfileCache, HandsOutTheLivingProfileAndReadsAgainAfterRelease) {
    CountingLoader loader;
    WeakCache<FakeProfile> cache(loader.Fn());
    auto first = cache.Get("Cloud");
    auto second = cache.Get("Cloud");
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(*loader.reads, 1);

    auto other = cache.Get("Mesh");
    EXPECT_NE(other.get(), first.get());
    EXPECT_EQ(*loader.reads, 2);

    first.reset();
    EXPECT_EQ(cache.Get("Cloud").get(), second.get()) << "still held by one holder";
    second.reset();
    EXPECT_EQ(cache.Peek("Cloud"), nullptr) << "the cache must not keep profiles alive";
    EXPECT_TRUE(cache.HasEntry("Cloud")) << "the entry stays, empty";
    auto again = cache.Get("Cloud");
    EXPECT_EQ(*loader.reads, 3);
    EXPECT_EQ(again->serial, 3);
}

TEST(ProfileCache, RenameMovesTheEntryUnlessTheNewNameIsCached) {
    CountingLoader loader;
    WeakCache<FakeProfile> cache(loader.Fn());
    EXPECT_FALSE(cache.Rename("Nothing", "Else"));

    auto a = cache.Get("A");
    EXPECT_TRUE(cache.Rename("A", "B"));
    EXPECT_FALSE(cache.HasEntry("A"));
    EXPECT_EQ(cache.Get("B").get(), a.get()) << "the renamed entry hands out the same object";
    EXPECT_EQ(*loader.reads, 1);

    auto c = cache.Get("C");
    EXPECT_TRUE(cache.Rename("B", "C"));
    EXPECT_FALSE(cache.HasEntry("B"));
    EXPECT_EQ(cache.Get("C").get(), c.get()) << "an existing entry under the new name stays as it was";
}

TEST(ProfileCache, ConcurrentRequestsForOneNameReadItOnce) {
    CountingLoader loader;
    WeakCache<FakeProfile> cache(loader.Fn());
    std::vector<std::shared_ptr<FakeProfile>> got(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = cache.Get("Shared"); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(*loader.reads, 1);
    for (const auto& p : got) EXPECT_EQ(p.get(), got[0].get());
}

TEST(ProfileCache, ProfileFileNamesCannotLeaveTheDataFolder) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Default", "/d/Default.profile"},
        {"my profile", "/d/my profile.profile"},
        {"a..b", "/d/a..b.profile"},
        {"../etc/passwd", ""},
        {"sub/name", ""},
        {"..\\x", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"/abs", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ProfileFilePath("/d", c.name), c.expected) << c.name;
}

TEST(ProfileRules, ReadsRulesAsTheFileStatesThem) {
    zeblin::test::TempDir dir;
    std::string longExpression(1023, 'a');
    std::string fitting(1000, 'b');
    std::string path = dir.Write("ProfileMap.dat",
                                 "# comment line\n"
                                 "#.*\\.csv Commented\n"
                                 "lonely\n"
                                 "\n"
                                 "   \t  \n"
                                 ".*\\.csv\tCloud extra words\n"
                                 "run.*\\.dat  First\n"
                                 "run.*\\.dat  Second\n"
                                 "\t  indented.*   Indented\r\n" +
                                     longExpression + " Cut\n" + fitting + " Fits\n");
    ProfileRuleMap rules = ReadProfileRules(path);
    ProfileRuleMap expected{
        {".*\\.csv", "Cloud"}, {"run.*\\.dat", "Second"}, {"indented.*", "Indented"}, {fitting, "Fits"}};
    EXPECT_EQ(rules, expected);
    EXPECT_TRUE(ReadProfileRules(dir.File("missing.dat")).empty());
}

TEST(ProfileRules, FirstRuleInExpressionOrderMatchingTheWholeNameWins) {
    ProfileRuleMap rules{{"z.*", "Zed"},          {"(", "Broken"},
                         {".*\\.STL", "Mesh"},    {"part[0-9]+\\.csv", "Parts"},
                         {"x.*|part.*", "Later"}, {"[", "AlsoBroken"}};
    struct Case {
        const char* path;
        const char* profile;
    } cases[] = {
        {"/data/part12.csv", "Parts"},  // both match; "part[" orders before "x.*"
        {"/data/PART7.CSV", "Parts"},   // case-insensitive
        {"/data/partial.txt", "Later"}, {"/data/model.stl", "Mesh"},
        {"/data/apart1.csv", ""},  // the whole name must match
        {"/zone/file.csv", ""},    // the folder takes no part
        {"/data/zap", "Zed"},           {"noslash.stl", "Mesh"},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchProfileRule(rules, c.path), c.profile) << c.path;
    EXPECT_EQ(MatchProfileRule(ProfileRuleMap{{"(", "Broken"}}, "(.csv"), "");
}
