/*
 * Drives ExportAnalysisDataFile from a template to the file on disk, with the user's side of it
 * faked. The fixture installs a save-path prompt that returns a prepared answer, hands over a
 * small cloud through the cloud-maker callback, and then looks at the file, the reporter, the log,
 * the message boxes and the remembered export folder. One test follows a successful export; a
 * table of cases follows those that stop early and must leave the disk as it was. The prompt and
 * the export folder are shared by the whole process, so SetUp sets both and TearDown restores the
 * prompt and resets the service state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "AnalysisTestSupport.h"
#include "base/AppBase.h"
#include "base/Helpers.h"
#include "base/SavePathPrompt.h"
#include "export/AnalysisDataExport.h"
#include "support/FakeReaderReporter.h"

using namespace zeblin::test;
using namespace zeblin::test::exporting;
using namespace zeblin::test::analysis;

namespace {

// The Header and Trailer fields carry no format, so they print with the default one, which begins
// with a space (" 3", " T"). The two Values fields name their formats, so a row starts at the
// margin: "1 0.5".
const char* kTemplate = R"(<ExportTemplate>
  <General><Field name="PointSize" type="real" value="0.25" prompt="y"/></General>
  <Header><Line><Field name="n" propvalue="NPoints" type="int"/></Line></Header>
  <Model><Section><Values><Line><Field name="ID" format="%d"/><Field name="X" type="real" format=" %g"/></Line>
  </Values></Section></Model>
  <Trailer><Line><Field value="T"/></Line></Trailer>
</ExportTemplate>)";

class AnalysisDataExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        // The prompt captures this, so it must not stay installed once the fixture is gone; the
        // one it replaces is kept for TearDown to put back.
        previousPrompt = SetSavePathPrompt([this](wxWindow*, const wxString& title, const wxString& wildcard,
                                                  const wxString& folder, const wxString& name) {
            asked.push_back(title + "|" + wildcard + "|" + folder + "|" + name);
            return answer;
        });
        // A recognisable starting value: a test can tell an untouched export folder from one moved
        // to the chosen file's folder.
        AppBase::LoadExportFolder("/before");
    }
    void TearDown() override {
        SetSavePathPrompt(std::move(previousPrompt));
        AppBase::ResetServiceState();
    }

    // One export of the template over a cloud of the points in one part; the cloud maker records the
    // point size it was asked for.
    // With limit, no file may grow past that many bytes while the export writes.
    void Export(const std::string& xml, const std::vector<CloudPoint>& cloudPoints, size_t gridCount = 1,
                bool noCloud = false, long long limit = 0) {
        const auto t = ReadTemplate(dir, "t.export", xml);
        ASSERT_TRUE(t);
        wxPropertyGrid* exportGrid = dialogs.ExportGrid(t);
        wxPropertyGrid* partGrid = dialogs.PartGrid(t);
        // The limit starts after the template has been read and ends when Export returns, so the
        // test's own reading and writing of files is not held to it.
        std::optional<ScopedFileSizeLimit> full;
        if (limit) full.emplace(limit);
        ExportAnalysisDataFile(
            *reporter, dialogs.frame, *t, exportGrid, 1,
            [&](double pointSize, std::vector<wxPropertyGrid*>& grids) -> vtkSmartPointer<vtkPolyData> {
                askedPointSize = pointSize;
                // The size is recorded before this return, so a maker that gives no cloud still
                // counts as asked. The export then has to end without any error.
                if (noCloud) return nullptr;
                // The same grid stands in for each part, so the case with 65537 parts does not
                // need 65537 real grids.
                grids.assign(gridCount, partGrid);
                return MakeCloud(cloudPoints);
            });
    }
    // What the export said as errors; no message box is shown besides.
    std::vector<wxString> Errors() const {
        EXPECT_TRUE(boxes.Messages().empty());
        return reporter->Errors();
    }
    // A reporter whose progress update fails as an out-of-memory would.
    class ThrowingReporter : public FakeReaderReporter {
      public:
        bool UpdateProgress(int percent, const wxString& message) override {
            // The base class records the update first, then the exception leaves through the
            // export, which must turn it into an ordinary error message.
            FakeReaderReporter::UpdateProgress(percent, message);
            throw std::runtime_error("no more memory");
        }
    };

    std::vector<wxString> LogLines() const {
        std::vector<wxString> lines;
        // A line logged without a colour therefore begins with a bare "|", as the expected text of
        // the successful export does.
        for (const RecordedLogLine& l : log.Lines()) lines.push_back(l.colour + "|" + l.text);
        return lines;
    }

    ScopedXdgDirs xdg;
    TempDir dir;
    AnalysisDialogs dialogs;
    // Held by pointer so that the table test can give each case a fresh reporter, or a throwing
    // one.
    std::unique_ptr<FakeReaderReporter> reporter = std::make_unique<FakeReaderReporter>();
    MessageRecorder boxes;
    LogRecorder log;
    SavePathPrompt previousPrompt;
    // One entry for each time the prompt was shown, which also lets a test prove that it was not
    // shown. The wildcard has bars of its own, so an entry is compared whole and not split.
    std::vector<wxString> asked;
    // Empty stands for Cancel in the save dialog.
    wxString answer;
    // Stays at -1, which is no valid size, until the cloud maker is called.
    double askedPointSize = -1;
};

const std::vector<CloudPoint> kThree{
    {0.5, 0, 0, Label(6, 0)}, {1.5, 0, 0, Label(6, 0)}, {2.5, 0, 0, Label(6, 0)}};

TEST_F(AnalysisDataExportTest, AWrittenFileIsLoggedAndRemembersItsFolder) {
    answer = wxString::FromUTF8(dir.File("out.dat"));
    Export(kTemplate, kThree);
    EXPECT_EQ(ReadFileBytes(dir.File("out.dat")), " 3\n1 0.5\n2 1.5\n3 2.5\n T\n");
    ASSERT_EQ(asked.size(), 1u);
    // Both the folder and the name at the end are empty, although the remembered folder is
    // "/before".
    EXPECT_EQ(asked[0],
              "Save Analysis Export Data|Plain Data Files (*.dat,*.txt)|*.dat;*.txt|All files (*.*)|*.*||");
    // The 0.25 comes from the template's PointSize field by way of the export grid.
    EXPECT_EQ(askedPointSize, 0.25);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(reporter->ProgressTitles(), std::vector<wxString>{"Export Analysis Data"});
    EXPECT_EQ(reporter->ProgressStartMessages(), std::vector<wxString>{"Wrote 0 of 3 points."});
    EXPECT_EQ(reporter->Ends(), 1);
    EXPECT_EQ(AppBase::GetExportFolder(), wxString::FromUTF8(dir.Path()));
    EXPECT_EQ(LogLines(), std::vector<wxString>{"|Created Analysis Input file '" + answer + "'."});
}

// Every way an export ends early: what it says, that it neither logs a created file nor moves the
// export folder, and that a file of the chosen name stays as it was, with no other beside it.
TEST_F(AnalysisDataExportTest, ExportsThatEndEarly) {
    // The defaults describe an export that would succeed, and each case spoils one thing. For the
    // full disk the limit is 12 bytes: the complete file would take 24, and " 3\n1 0.5\n" fills 9,
    // so writing breaks off inside the second row. 65537 parts is one more than the 16 bits of a
    // label's part index can tell apart.
    const struct Case {
        const char* what;
        std::string path;  // empty: Cancel in the save dialog
        std::string xml = kTemplate;
        std::vector<CloudPoint> points = kThree;
        size_t grids = 1;
        bool noCloud = false;
        int progress = 0;  // 1 cancel at the first update, 2 throw
        std::string box;
        long long limit = 0;  // the most a file may grow to: a disk that fills up part-way
    } cases[] = {
        {"Cancel in the save dialog", "", kTemplate, kThree, 1, false, 0, ""},
        {"no cloud", "out.dat", kTemplate, kThree, 1, true, 0, ""},
        {"an empty cloud", "out.dat", kTemplate, {}, 1, false, 0, "No points created."},
        {"more parts than labels tell apart", "out.dat", kTemplate, kThree, 65537, false, 0,
         "Too many parts for one analysis export (at most 65536)."},
        {"a folder that does not exist", "none/out.dat", kTemplate, kThree, 1, false, 0,
         "Unable to open '<dir>/none/out.dat': 2 (No such file or directory)."},
        {"a full disk", "out.dat", kTemplate, kThree, 1, false, 0,
         "Unable to write '<dir>/out.dat': 27 (File too large).", 12},
        {"Cancel in the progress", "out.dat", kTemplate, kThree, 1, false, 1, ""},
        {"an exception", "out.dat", kTemplate, kThree, 1, false, 2, "Export failed: no more memory."},
        {"a field without its value", "out.dat",
         "<ExportTemplate><Header><Line><Field name=\"n\" "
         "propvalue=\"NCells\"/></Line></Header></ExportTemplate>",
         kThree, 1, false, 0, "Unknown propvalue name 'NCells' in export template."},
        {"a bad format", "out.dat",
         "<ExportTemplate><Model><Section><Values><Line><Field name=\"X\" type=\"real\" "
         "format=\"%s\"/></Line>"
         "</Values></Section></Model></ExportTemplate>",
         kThree, 1, false, 0, "Invalid format '%s' for the field 'X' in export template."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so whatever is found in it afterwards was left by this case.
        TempDir out;
        std::string path = c.path;
        if (!path.empty()) path = out.File(path);
        // False for Cancel, which has no path, and for "none/out.dat", whose folder is missing;
        // there can be no earlier file to protect in those two.
        const bool good = !path.empty() && wxFileName(wxString::FromUTF8(path)).DirExists();
        if (good) out.Write(c.path, "the user's good file");
        answer = wxString::FromUTF8(path);
        asked.clear();
        boxes.Clear();
        log.Clear();
        AppBase::LoadExportFolder("/before");
        if (c.progress == 2)
            reporter = std::make_unique<ThrowingReporter>();
        else
            reporter = std::make_unique<FakeReaderReporter>();
        if (c.progress == 1) reporter->cancelAtUpdate = 1;
        Export(c.xml, c.points, c.grids, c.noCloud, c.limit);
        std::string box = c.box;
        // The folder's name is known only at run time, so the table writes "<dir>" and the five
        // characters are replaced here.
        if (const size_t at = box.find("<dir>"); at != std::string::npos) box.replace(at, 5, out.Path());
        EXPECT_EQ(Errors(),
                  box.empty() ? std::vector<wxString>{} : std::vector<wxString>{wxString::FromUTF8(box)});
        EXPECT_TRUE(LogLines().empty());
        EXPECT_EQ(AppBase::GetExportFolder(), "/before");
        if (good) {
            EXPECT_EQ(ReadFileBytes(path), "the user's good file");
            // Catches a temporary file left beside the target, which the comparison of contents
            // would miss.
            EXPECT_EQ(FolderEntries(out.Path()), std::vector<std::string>{"out.dat"});
        } else {
            EXPECT_TRUE(FolderEntries(out.Path()).empty());
        }
        // A bad format is refused before the output is even asked for.
        EXPECT_EQ(asked.size(), c.box.find("Invalid format") == std::string::npos ? 1u : 0u);
    }
}

// The percentage is rounded down and held at 99: 100000 of 250001 is 39.99 and gives 39, and the
// full count gives 99 rather than 100.
TEST(AnalysisProgress, ValueAndMessage) {
    EXPECT_EQ(AnalysisProgressValue(0, 250001), 0);
    EXPECT_EQ(AnalysisProgressValue(100000, 250001), 39);
    EXPECT_EQ(AnalysisProgressValue(250000, 250001), 99);
    EXPECT_EQ(AnalysisProgressValue(250001, 250001), 99);
    EXPECT_EQ(AnalysisProgressMessage(100000, 250001),
              wxString::FromUTF8("Wrote " + FormatCount(100000) + " of " + FormatCount(250001) + " points."));
}

}  // namespace
