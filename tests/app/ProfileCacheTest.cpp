#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/ProfileCache.h"
#include "base/ProfileRules.h"
#include "app/ZeblinApp.h"
#include "platform/KnownFolders.h"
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

    // A name whose object nobody holds any more takes the renamed one (a profile saved under the
    // name of one that was used and let go).
    cache.Get("D");
    auto e = cache.Get("E");
    const int reads = *loader.reads;
    EXPECT_TRUE(cache.Rename("E", "D"));
    EXPECT_EQ(cache.Get("D").get(), e.get());
    EXPECT_EQ(*loader.reads, reads);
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
    zeblin::test::LogRecorder log;
    const CompiledProfileRules compiled = CompileProfileRules(rules);
    for (const Case& c : cases) EXPECT_EQ(MatchProfileRule(compiled, c.path), c.profile) << c.path;
    EXPECT_EQ(MatchProfileRule(CompileProfileRules(ProfileRuleMap{{"(", "Broken"}}), "(.csv"), "");
    EXPECT_EQ(log.Lines().size(), 3u)
        << "one warning for each of \"(\" and \"[\", and one for the lone \"(\"";
}

// Stored rules are written in ECMAScript syntax; the constructs they use keep their meaning.
TEST(ProfileRules, StoredRuleSyntaxKeepsItsMeaning) {
    const struct {
        const char* expression;
        const char* name;
        bool matches;
    } cases[] = {
        {".*\\.csv", "Wing.CSV", true},
        {".*\\.csv", "wing.csv.bak", false},
        {"run[0-9]+\\.txt", "RUN12.txt", true},
        {"run[0-9]+\\.txt", "run.txt", false},
        {"\\d\\d_\\w+", "07_part_a", true},
        {"\\d\\d_\\w+", "7_part", false},
        {"(wing|body)\\..*", "Body.stl", true},
        {"(wing|body)\\..*", "tail.stl", false},
        {"x{2,3}", "XXX", true},
        {"x{2,3}", "xxxx", false},
        {"[^.]*", "noextension", true},
        {"[^.]*", "a.b", false},
        {"a.*", "a\xff\xfe", true},                // a name that is not UTF-8 still matches byte by byte
        {"\xc3\xa4.*", "\xc3\x84rger.csv", true},  // "ä" against "Ä": non-ASCII letters fold too
    };
    for (const auto& c : cases) {
        const CompiledProfileRules compiled = CompileProfileRules({{c.expression, "P"}});
        EXPECT_EQ(MatchProfileRule(compiled, std::string("/d/") + c.name), c.matches ? "P" : "")
            << c.expression << " on " << c.name;
    }
}

// A rule the engine cannot run in linear time, or cannot run at all, is left out with one log line;
// every other rule still matches, and a long name is answered at once.
TEST(ProfileRules, RulesBeyondTheEngineAreSkippedWithOneWarningEach) {
    zeblin::test::LogRecorder log;
    const char* const skipped[] = {
        "a{1000}{1000}",  // nested repeats: a million states
        "a{1001}",        // beyond the repeat limit
        "(a{100}){100}",  // repeats whose product is beyond it
        "(a)\\1.*",       // back-reference
        "(?=a).*",        // look-ahead
        "(?!b).*",        // negative look-ahead
        "(?<=a)b.*",      // look-behind
        "(",              // no expression at all
    };
    ProfileRuleMap rules;
    for (const char* s : skipped) rules[s] = "Skipped";
    // Classic catastrophic-backtracking shapes: linear in RE2, so they are kept and answer correctly.
    rules["(a+)+$"] = "Nested";
    rules["(a|aa)*b"] = "Alternation";
    rules["a{1000}.*"] = "Thousand";

    const CompiledProfileRules compiled = CompileProfileRules(rules);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), std::size(skipped));
    for (const char* s : skipped) {
        int mentioned = 0;
        for (const auto& line : lines)
            if (line.text.Contains(wxString::Format("'%s'", s))) ++mentioned;
        EXPECT_EQ(mentioned, 1) << s;
    }
    for (const auto& line : lines) EXPECT_EQ(line.colour, "YELLOW") << line.text;

    const std::string longName(4096, 'a');
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(MatchProfileRule(compiled, "/d/" + longName), "Nested");
        EXPECT_EQ(MatchProfileRule(compiled, "/d/" + longName + "c"), "Thousand");
        EXPECT_EQ(MatchProfileRule(compiled, "/d/" + longName.substr(0, 999) + "b"), "Alternation");
        EXPECT_EQ(MatchProfileRule(compiled, "/d/" + std::string(4096, 'x')), "");
    }
    EXPECT_EQ(log.Lines().size(), std::size(skipped)) << "matching adds no warnings";
}

// The application compiles the rules of "ProfileMap.dat" once: a bad rule is reported on the first
// request only, however many files are opened.
TEST(ProfileRules, TheApplicationWarnsOfABadRuleOnce) {
    zeblin::test::ScopedXdgDirs xdg;
    const std::string folder = platform::DataFolder();
    ASSERT_FALSE(folder.empty());
    FILE* file = std::fopen((folder + "/ProfileMap.dat").c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("(a|b)\\1 Broken\n.*\\.csv Cloud\n", file);
    std::fclose(file);
    ZeblinApp::ReadProfileMap();
    zeblin::test::LogRecorder log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ZeblinApp::ProfileForFile("/x/run.CSV"), "Cloud");
        EXPECT_EQ(ZeblinApp::ProfileForFile("/x/abb"), "");
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Lines()[0].text.Contains("(a|b)\\1"));
    EXPECT_EQ(log.Lines()[0].colour, "YELLOW");
    std::remove((folder + "/ProfileMap.dat").c_str());
    ZeblinApp::ReadProfileMap();
}
