/*
 * Checks text helpers against tables of inputs and expected results: digit grouping by locale,
 * trimming a set of characters, stripping quotes and comparing file names up to their first digit.
 * A failed row does not stop its loop, and the inputs streamed after the check name it. The
 * grouping tests hold a ScopedLcAll while they call FormatCount, because its result depends on the
 * locale in force.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/Helpers.h"
#include "support/TestSupport.h"

using zeblin::test::ScopedLcAll;

TEST(FormatCount, GroupsDigitsAsTheUserLocaleDoes) {
    struct Case {
        const char* locale;
        long long value;
        const char* expected;
    } cases[] = {
        {"en_US.UTF-8", 1234567, "1,234,567"},
        {"en_US.UTF-8", 0, "0"},
        {"en_US.UTF-8", -1234567, "-1,234,567"},
        {"en_US.UTF-8", 999, "999"},
        {"de_DE.UTF-8", 1234567, "1.234.567"},
        {"de_DE.UTF-8", -1000, "-1.000"},
        {"de_DE.UTF-8", 0, "0"},
        {"C", 1234567, "1234567"},
    };
    for (const Case& c : cases) {
        // The guard ends with each pass, before the next locale is set. Without de_DE installed
        // the digits would come out ungrouped and its rows fail.
        ScopedLcAll lc(c.locale);
        EXPECT_EQ(FormatCount(c.value), c.expected) << c.locale << " " << c.value;
    }
}

TEST(FormatCount, EveryIntegerWidthGroupsTheSameWay) {
    ScopedLcAll lc("en_US.UTF-8");
    EXPECT_EQ(FormatCount(1234567), "1,234,567");
    EXPECT_EQ(FormatCount(1234567L), "1,234,567");
    EXPECT_EQ(FormatCount(1234567u), "1,234,567");
    EXPECT_EQ(FormatCount(static_cast<unsigned long>(1234567)), "1,234,567");
    EXPECT_EQ(FormatCount(9223372036854775807LL), "9,223,372,036,854,775,807");
    // The literal 2147483648 does not fit an int, so the smallest int is written as a difference
    // to keep its type.
    EXPECT_EQ(FormatCount(-2147483647 - 1), "-2,147,483,648");
}

TEST(FormatCount, UninstalledLocaleFallsBackToPlainDigits) {
    ScopedLcAll lc("xx_NOPE.UTF-8");
    EXPECT_EQ(FormatCount(1234567), "1234567");
}

TEST(TrimChars, RemovesTheSetFromBothEnds) {
    struct Case {
        const char* text;
        const char* set;
        const char* expected;
    } cases[] = {
        {"  abc  ", " ", "abc"}, {"\t\r x y \n", " \t\r\n", "x y"},
        {"", " ", ""},           {"    ", " ", ""},
        {"abc", "", "abc"},      {"xxaxx", "x", "a"},
        {"a b", " ", "a b"},     {"\"q\"", "\"", "q"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimChars(c.text, c.set), c.expected) << "[" << c.text << "]";
}

TEST(StripQuotes, RemovesOneMatchingPair) {
    // A lone quote is both first and last character but no pair, so it stays.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\"abc\"", "abc"},   {"'abc'", "abc"}, {"\"\"", ""},           {"\"", "\""}, {"'", "'"},
        {"\"abc'", "\"abc'"}, {"abc", "abc"},   {"\"\"x\"\"", "\"x\""}, {"", ""},     {"x\"", "x\""},
    };
    for (const Case& c : cases) EXPECT_EQ(StripQuotes(c.text), c.expected) << "[" << c.text << "]";
}

TEST(SameNameIgnoringDigits, ComparesNamesCutAtTheirFirstDigit) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"run12.csv", "run7.csv", true},      {"/data/a/run12.csv", "/other/run7.dat", true},
        {"Run1.csv", "run1.csv", false},      {"1a.csv", "2b.csv", true},
        {"run1.csv", "runs1.csv", false},     {"step_001.vtk", "step_999.vtk", true},
        {"plain.csv", "plain.csv", true},     {"/dir1/name.csv", "/dir2/name.csv", true},
        {"/dir.x/name", "/dir.y/name", true},
    };
    for (const Case& c : cases) EXPECT_EQ(SameNameIgnoringDigits(c.a, c.b), c.same) << c.a << " vs " << c.b;
}
