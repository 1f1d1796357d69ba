#include <gtest/gtest.h>

#include <map>
#include <set>

#include <wx/tokenzr.h>

#include "app/FileBrowser.h"
#include "app/OpenDataRules.h"
#include "export/SavePointDataDialog.h"
#include "import/ReaderFormats.h"
#include "modelling/PointsToSurfaceSettingsDialog.h"

namespace {

wxArrayString List(std::initializer_list<const char*> items) {
    wxArrayString list;
    for (const char* item : items) list.Add(wxString::FromUTF8(item));
    return list;
}

}  // namespace

TEST(OpenDataRules, FilterHasSixteenEntriesAndOutOfRangeIndexesFallToAllFiles) {
    const wxString filter = DataFileFilter();
    const wxArrayString parts = wxStringTokenize(filter, "|", wxTOKEN_RET_EMPTY_ALL);
    ASSERT_EQ(parts.size(), 32u);
    const char* labels[] = {"All CAD files",
                            "CSV Files (*.csv)",
                            "Plain Data Files (*.dat,*.txt)",
                            "DICOM Files (*.dcm)",
                            "GIS Files (*.dem)",
                            "IGES Files (*.igs,*.iges)",
                            "Image Files (*.bmp,*.jpeg,*.jpg,*.png,*.tif,*.tiff)",
                            "LS-DYNA Files (d3plot)",
                            "QUARN files (*.fe)",
                            "Polygon Files (*.ply)",
                            "STEP AP203/AP214 Files(*.step,*.stp)",
                            "Stereolithography Files (*.stl)",
                            "Visualization Toolkit Files (*.vtk,*.vtp)",
                            "VRML Files (*.wrl)",
                            "Wavefront Files (*.obj)",
                            "All files (*.*)"};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(parts[2 * i], labels[i]) << i;
    EXPECT_EQ(parts[1],
              "*.csv;*.dat;*.txt;d3plot;*.fe;*.iges;*.igs;*.obj;*.ply;*.stl;*.step;*.stp;*.vtk;*.vtp");
    EXPECT_EQ(parts[15], "d3plot");
    EXPECT_EQ(parts[31], "*.*");
    EXPECT_EQ(MaxFilterIndex(filter), 15);

    const struct { int stored, used; } cases[] = {{-1, 15}, {40, 15}, {16, 15}, {0, 0}, {7, 7}, {15, 15}};
    for (const auto& c : cases) EXPECT_EQ(ClampFilterIndex(c.stored, filter), c.used) << c.stored;
    EXPECT_EQ(ClampFilterIndex(3, "A|*.a|B|*.b"), 1);
}

// The filter keeps the text as it is spelt (and translated as one); each entry between the first and
// "All files" is a format of the readers' table, with its patterns, and every format is offered by
// the entry its row names; the first entry lists exactly the rows marked for it.
TEST(OpenDataRules, TheDataFileFilterOffersWhatTheReadersTableReads) {
    const wxArrayString parts = wxStringTokenize(DataFileFilter(), "|", wxTOKEN_RET_EMPTY_ALL);
    ASSERT_EQ(parts.size(), 32u);
    const auto patternsOf = [](const ReaderFormat& format) {
        std::set<wxString> patterns;
        for (const char* e : format.extensions) patterns.insert(wxString("*.") + e);
        if (format.namePrefix) patterns.insert(format.namePrefix);
        return patterns;
    };
    const auto split = [](const wxString& text) {
        std::set<wxString> patterns;
        for (const wxString& p : wxStringTokenize(text, ";")) patterns.insert(p);
        return patterns;
    };
    std::set<wxString> allData;
    std::map<wxString, std::set<wxString>> byEntry;  // an entry may offer several rows (VTK and VTP)
    for (const ReaderFormat& format : ReaderFormats()) {
        const std::set<wxString> own = patternsOf(format);
        if (format.inAllDataEntry) allData.insert(own.begin(), own.end());
        if (!format.filterLabel) {
            EXPECT_STREQ(format.key, "vrml") << "only \"*.vrml\" is read without an entry of its own";
            continue;
        }
        byEntry[format.filterLabel].insert(own.begin(), own.end());
    }
    EXPECT_EQ(byEntry.size(), 14u) << "every entry between the first and the last is a format of the table";
    for (const auto& [label, patterns] : byEntry) {
        int entry = -1;
        for (int i = 1; i < 15; ++i)
            if (parts[2 * i] == label) entry = i;
        ASSERT_GE(entry, 0) << "no entry " << label;
        EXPECT_EQ(split(parts[2 * entry + 1]), patterns) << label;
    }
    EXPECT_EQ(split(parts[1]), allData);
}

// Every file-type list the program shows (the Open dialog and the file browser, the point data and the
// Points to Surface pickers, the reader table that builds the Open list) names VTK's files as the
// toolkit spells its name.
TEST(OpenDataRules, EveryFileTypeListSpellsTheVisualizationToolkit) {
    const std::pair<const char*, wxString> lists[] = {
        {"open", DataFileFilter()},
        {"save point data", SavePointDataWildcard()},
        {"points to surface", PointsToSurfaceWildcard()},
    };
    for (const auto& [what, list] : lists) {
        SCOPED_TRACE(what);
        EXPECT_EQ(list.Find("Visualation"), wxNOT_FOUND) << list;
        EXPECT_NE(list.Find("|Visualization Toolkit Files (*.vtk,*.vtp)|*.vtk;*.vtp|"), wxNOT_FOUND) << list;
    }
    int vtkRows = 0;
    for (const ReaderFormat& format : ReaderFormats())
        if (format.key == std::string("vtk") || format.key == std::string("vtp")) {
            ++vtkRows;
            EXPECT_STREQ(format.filterLabel, "Visualization Toolkit Files (*.vtk,*.vtp)") << format.key;
        }
    EXPECT_EQ(vtkRows, 2);
}

TEST(OpenDataRules, OneMissingD3plotCsvLosesItsExtension) {
    const std::set<wxString> existing = {"/r/d3plot.csv", "/r/folder_d3plot.csv"};
    auto exists = [&](const wxString& p) { return existing.count(p) > 0; };
    const struct {
        std::vector<const char*> chosen, opened;
    } cases[] = {
        {{"/r/x/d3plot.csv"}, {"/r/x/d3plot"}},
        {{"/r/run2_d3plot.CSV"}, {"/r/run2_d3plot"}},
        {{"/r/d3plot.csv"}, {"/r/d3plot.csv"}},                // exists: opened as it is
        {{"/r/folder_d3plot.csv"}, {"/r/folder_d3plot.csv"}},  // anything of that name exists
        {{"/r/a/d3plot.csv", "/r/b/d3plot.csv"}, {"/r/a/d3plot.csv", "/r/b/d3plot.csv"}},
        {{"/r/plot.csv"}, {"/r/plot.csv"}},
    };
    for (const auto& c : cases) {
        wxArrayString paths;
        for (const char* p : c.chosen) paths.Add(p);
        FixD3plotSelection(paths, exists);
        ASSERT_EQ(paths.size(), c.opened.size());
        for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(paths[i], c.opened[i]) << c.chosen[0];
    }
}

TEST(OpenDataRules, ImageExtensionsInAnyCase) {
    for (const char* e : {"bmp", "jpg", "jpeg", "png", "tif", "tiff", "PNG", "JPG", "Tiff"})
        EXPECT_TRUE(IsImageExtension(e)) << e;
    for (const char* e : {"", "csv", "dcm", "pngx", "gif", "jp"}) EXPECT_FALSE(IsImageExtension(e)) << e;
    EXPECT_EQ(FileNameExtension("/a.b/photo.JPG"), "JPG");
    EXPECT_EQ(FileNameExtension("/a.b/d3plot"), "");
    EXPECT_EQ(FileNameExtension("/a/archive.tar.gz"), "gz");
}

TEST(OpenDataRules, TargetPageByRequestAndCurrentScene) {
    const struct {
        bool image;
        const char* ext;
        bool assembly, append;
        int current;  // kind of the current scene, -1 none
        int kind;
        bool appends;
    } cases[] = {
        {false, "csv", false, false, 0, 0, false},  // Load: a new time-series page
        {false, "csv", true, false, 0, 1, false},   // Load with the assembly view
        {false, "csv", false, true, 0, 0, true},    // Append to a time series
        {false, "stl", false, true, 1, 0, true},    // Append to an assembly whatever the view
        {false, "csv", false, true, 2, 0, false},   // a chart page takes nothing
        {false, "csv", true, true, -1, 1, false},   // no page: a new one
        {false, "dcm", false, true, 0, 3, false},   // DICOM: always a new image page
        {false, "DCM", true, true, 1, 3, false},
        {true, "png", false, false, 0, 3, false},  // an image object
        {true, "PNG", false, false, -1, 3, false},
        {true, "jpg", true, false, 0, 1, false},  // a lithophane: an assembly page
    };
    for (const auto& c : cases) {
        const OpenTarget t =
            ChooseOpenTarget(c.image, c.ext, c.assembly, c.append,
                             c.current < 0 ? std::nullopt : std::optional(static_cast<SceneKind>(c.current)));
        EXPECT_EQ(t.sceneKind, static_cast<SceneKind>(c.kind)) << c.ext << " current " << c.current;
        EXPECT_EQ(t.append, c.appends) << c.ext << " current " << c.current;
    }
}

// What the drop takes is what the readers' table reads: every extension of it (".wrl" too, refused
// with its message when it opens) and LS-DYNA's files by their name.
TEST(OpenDataRules, DropsAreTakenOnlyWhenEveryFileHasAReader) {
    const wxArrayString supported = ReaderExtensions();
    const struct {
        std::initializer_list<const char*> files;
        bool taken;
    } cases[] = {
        {{"/d/a.csv", "/d/b.STL"}, true},
        {{"/d/a.csv", "/d/notes.docx"}, false},
        {{"/d/photo.png", "/d/scan.TIFF", "/d/head.dcm", "/d/hill.dem", "/d/readme.txt"}, true},
        {{"/d/d3plot"}, true},       // LS-DYNA by its name, which has no extension
        {{"/d/D3PLOT01"}, true},     // a member of the family
        {{"/d/run.d3plot"}, false},  // no reader takes it: it would only be refused
        {{"/d/scene.wrl"}, true},    // refused when it opens, with its message
        {{"/d.csv/readme"}, false},  // the folder's dot is not the file's
        {{}, true},                  // nothing dropped: taken, nothing opens
    };
    for (const auto& c : cases) {
        const wxArrayString files = List(c.files);
        EXPECT_EQ(AcceptDroppedFiles(files, supported), c.taken) << (files.empty() ? "" : files[0]);
    }
}

TEST(OpenDataRules, BrowserRefreshWaitsForASecondAfterTheLastChange) {
    const wxDateTime last = wxDateTime::UNow();
    const struct {
        bool changed;
        long afterMs;
        bool due;
    } cases[] = {
        {true, 0, false}, {true, 999, false}, {true, 1000, true}, {true, 5000, true}, {false, 5000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(BrowserRefreshDue(c.changed, last, last + wxTimeSpan::Milliseconds(c.afterMs)), c.due)
            << c.afterMs;
    EXPECT_FALSE(BrowserRefreshDue(true, wxDateTime(), last));  // no change time yet
}
