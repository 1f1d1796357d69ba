/*
 * Checks how the text of a count is parsed and how a folder's profiles are listed. The first test
 * runs a table of texts, each with the range it must lie in. The second writes files into
 * temporary folders and compares the names found, their order and the entry chosen for a given
 * name.
 */
#include <gtest/gtest.h>

#include <limits>

#include <wx/filename.h>

#include "import/OpenOptionsModel.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

TEST(OpenOptionsModel, CountTextsWithinTheirRange) {
    const int32_t big = std::numeric_limits<int32_t>::max();
    const struct {
        const char* text;
        int32_t min, max;
        bool ok;
        int32_t value;
    } cases[] = {
        {"3", 1, big, true, 3},
        {"1", 1, big, true, 1},
        {"2147483647", 1, big, true, big},
        {"0", 1, big, false, 0},
        {"", 1, big, false, 0},
        {"x", 1, big, false, 0},
        {"3x", 1, big, false, 0},
        {" 3", 1, big, false, 0},
        {"-2", 1, big, false, 0},
        {"2147483648", 1, big, false, 0},
        {"99999999999999999999999", 1, big, false, 0},
        {"1000", 1, 1000, true, 1000},
        {"1001", 1, 1000, false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -7, so a refused text that still wrote a result, even 0, would show in
        // the second check.
        int32_t value = -7;
        EXPECT_EQ(ParseCountText(c.text, c.min, c.max, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -7) << c.text;
    }
}

TEST(OpenOptionsModel, ProfileNamesSortedWithDefaultAdded) {
    TempDir dir;
    for (const char* name : {"b.profile", "A.profile", "Default.profile", "default.profile",
                             ".hidden.profile", "notes.txt", "two.dots.profile"})
        dir.Write(name, "x");
    // A folder is no profile, even with the extension: "folder" is missing from the names expected
    // below.
    wxFileName::Mkdir(wxString::FromUTF8(dir.File("folder.profile")));
    const std::vector<wxString> names = ListProfileNames(wxString::FromUTF8(dir.Path()));
    // Capitals sort before small letters, names differing only in case both stay, and only the
    // last extension is cut off.
    const std::vector<wxString> expected = {"A", "Default", "b", "default", "two.dots"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ProfileEntryIndex(names, "a"), 0);  // no exact match: the first entry
    EXPECT_EQ(ProfileEntryIndex(names, "b"), 2);
    EXPECT_EQ(ProfileEntryIndex(names, "default"), 3);

    TempDir other;
    other.Write("b.profile", "x");
    other.Write("default.profile", "x");
    // "default" does not count as "Default", which is therefore still added.
    const std::vector<wxString> withAdded = {"Default", "b", "default"};
    EXPECT_EQ(ListProfileNames(wxString::FromUTF8(other.Path())), withAdded);
    const std::vector<wxString> alone = {"Default"};
    EXPECT_EQ(ListProfileNames(wxString::FromUTF8(other.File("missing"))), alone);
}
