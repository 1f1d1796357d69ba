// The writers' table: which writer each command takes for an extension, with which flags, and the
// wildcards of the commands' dialogs, whose texts stay as they are spelt, against it.
#include <gtest/gtest.h>

#include <set>

#include <wx/tokenzr.h>

#include "export/SavePointDataDialog.h"
#include "export/WriterFormats.h"
#include "modelling/PointsToSurfaceSettingsDialog.h"

namespace {

// The patterns of a wildcard's first entry, as extensions.
std::set<wxString> FirstEntryExtensions(const wxString& wildcard) {
    const wxArrayString parts = wxStringTokenize(wildcard, "|", wxTOKEN_RET_EMPTY_ALL);
    std::set<wxString> extensions;
    if (parts.size() < 2) return extensions;
    for (const wxString& pattern : wxStringTokenize(parts[1], ";")) extensions.insert(pattern.Mid(2));
    return extensions;
}

std::set<wxString> TableExtensions(SaveCommand command) {
    const std::vector<wxString> list = WriterExtensions(command);
    return std::set<wxString>(list.begin(), list.end());
}

}  // namespace

TEST(WriterFormats, EachCommandTakesItsWriterAndFlagsByExtension) {
    const struct {
        SaveCommand command;
        const char* extension;
        const char* writer;  // empty: the command does not write it
        bool textWithBox, textWithoutBox;
        bool perPart;  // several objects go to files of their own
    } cases[] = {
        {kSaveAssembly, "STEP", "WriteStepFile", false, false, false},
        {kSaveAssembly, "stp", "WriteStepFile", false, false, false},
        {kSaveAssembly, "igs", "WriteIgesFile", false, false, false},
        {kSaveAssembly, "obj", "WriteObjFile", false, false, true},
        {kSaveAssembly, "ply", "WritePlyFile", false, false, true},  // always binary here
        {kSaveAssembly, "stl", "WriteStlFile", true, false, true},
        {kSaveAssembly, "vtk", "WriteVtkFile", true, false, false},
        {kSaveAssembly, "vtp", "WriteVtpFile", true, false, false},
        {kSaveAssembly, "x3d", "WriteX3dFile", true, true, false},
        {kSaveAssembly, "X3DB", "WriteX3dFile", false, false, false},
        {kSaveAssembly, "fe", "", false, false, false},
        {kSaveAssembly, "", "", false, false, false},
        {kSaveAssembly, "csv", "", false, false, false},
        {kSavePointData, "ply", "WritePlyFile", true, false, true},
        {kSavePointData, "stl", "WriteStlFile", true, false, true},
        {kSavePointData, "vtp", "WriteVtpFile", true, false, false},
        {kSavePointData, "csv", "WritePointTextFile", false, false, false},
        {kSavePointData, "xyz", "WritePointTextFile", false, false, false},  // anything else is point text
        {kSavePointData, "", "WritePointTextFile", false, false, false},
        {kSavePointData, "step", "WritePointTextFile", false, false, false},
        {kSavePointsToSurface, "PLY", "WritePlyFile", true, false, true},
        {kSavePointsToSurface, "obj", "WriteObjFile", false, false, true},
        {kSavePointsToSurface, "vtk", "WriteVtkFile", true, false, false},
        {kSavePointsToSurface, "csv", "", false, false, false},
        {kSavePointsToSurface, "x3d", "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " in command " + std::to_string(c.command));
        const WriterFormat* format = FindWriterFormat(c.extension, c.command);
        if (!*c.writer) {
            EXPECT_EQ(format, nullptr);
            continue;
        }
        ASSERT_NE(format, nullptr);
        EXPECT_STREQ(format->writerName, c.writer);
        EXPECT_EQ(WriterTextFlag(*format, c.command, true), c.textWithBox);
        EXPECT_EQ(WriterTextFlag(*format, c.command, false), c.textWithoutBox);
        EXPECT_EQ(format->perPartFiles, c.perPart);
    }
}

// Save Point Data offers what its rows write; Points to Surface's wildcard, as it is spelt, leaves out
// PLY, which the command writes all the same when the chosen name ends in ".ply", and nothing else.
TEST(WriterFormats, TheWildcardsOfSavePointDataAndPointsToSurfaceAgreeWithTheTable) {
    EXPECT_EQ(FirstEntryExtensions(SavePointDataWildcard()), TableExtensions(kSavePointData));
    std::set<wxString> offered = FirstEntryExtensions(PointsToSurfaceWildcard());
    std::set<wxString> written = TableExtensions(kSavePointsToSurface);
    EXPECT_EQ(written.erase("ply"), 1u);
    EXPECT_EQ(offered, written);
    EXPECT_TRUE(PointsToSurfaceWildcard().EndsWith("|All files (*.*)|*.*"));
}
