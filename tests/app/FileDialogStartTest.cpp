// Where the file dialogs start: a proposed name that holds a folder is a caller's mistake, taken apart
// for the real dialog and failed in the prompts that tests install.
#include <gtest/gtest.h>

#include <wx/debug.h>

#include "base/FileDialogStart.h"

namespace {

int assertions = 0;

void CountAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++assertions;
}

}  // namespace

TEST(FileDialogStart, ANameWithAFolderIsTakenApartForTheDialogAndFailsInThePrompts) {
    const struct {
        const char *folder, *name, *startFolder, *startName;
        bool mistake;
    } cases[] = {{"/data/out", "wedge_Points.csv", "/data/out", "wedge_Points.csv", false},
                 {"/data/out", "", "/data/out", "", false},
                 {"/data/out", "/data/parts/wedge_Points.csv", "/data/parts", "wedge_Points.csv", true},
                 {"", "/data/parts/wedge_Points.csv", "/data/parts", "wedge_Points.csv", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxString folder = c.folder, name = c.name;
        SplitProposedFileName(folder, name);
        EXPECT_EQ(folder, c.startFolder);
        EXPECT_EQ(name, c.startName);

        assertions = 0;
        wxAssertHandler_t previous = wxSetAssertHandler(CountAssertion);
        CheckProposedFileName(c.name);
        wxSetAssertHandler(previous);
        EXPECT_EQ(assertions, c.mistake ? 1 : 0);
    }
}
