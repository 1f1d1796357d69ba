#include <gtest/gtest.h>

#include <set>

#include <wx/tokenzr.h>

#include "app/FileBrowser.h"
#include "app/OpenDataRules.h"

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
                            "Visualation Toolkit Files (*.vtk,*.vtp)",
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
        const OpenTarget t = ChooseOpenTarget(c.image, c.ext, c.assembly, c.append, c.current);
        EXPECT_EQ(t.sceneKind, c.kind) << c.ext << " current " << c.current;
        EXPECT_EQ(t.append, c.appends) << c.ext << " current " << c.current;
    }
}

TEST(OpenDataRules, DropsAreTakenOnlyWhenEveryExtensionIsSupported) {
    const wxArrayString supported = List({"csv", "dat", "d3plot", "fe", "iges", "igs", "obj", "ply", "step",
                                          "stp", "stl", "vtk", "vtp", "wrl"});
    const struct {
        std::initializer_list<const char*> files;
        bool taken;
    } cases[] = {
        {{"/d/a.csv", "/d/b.STL"}, true}, {{"/d/a.csv", "/d/notes.docx"}, false},
        {{"/d/d3plot"}, false},  // no extension
        {{"/d/run.d3plot"}, true},        {{"/d/scene.wrl"}, true},
        {{"/d.csv/readme"}, false},                    // the folder's dot is not the file's
        {{"/d/photo.png"}, false},        {{}, true},  // nothing dropped: taken, nothing opens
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
