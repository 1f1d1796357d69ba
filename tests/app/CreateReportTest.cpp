// File > Create Report on a real page: the settings dialog, the document and its figures, what the
// scene looks like afterwards, and the browser handed the report.
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "FrameTestSupport.h"
#include "support/ImageFiles.h"
#include "app/HelpDocuments.h"
#include "app/ProgramEnding.h"
#include "base/ReaderReporter.h"
#include "base/SavePathPrompt.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/FakeReaderReporter.h"
#include "views/CreateReportSettingsDialog.h"
#include "views/ProgressPulse.h"
#include "views/ReportDocument.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

// Sets how long the report's progress may stay still before a step shows it again.
class ScopedPulseInterval {
  public:
    explicit ScopedPulseInterval(std::chrono::steady_clock::duration interval) {
        ProgressPulse::interval = interval;
    }
    ~ScopedPulseInterval() { ProgressPulse::interval = previous_; }
    ScopedPulseInterval(const ScopedPulseInterval&) = delete;
    ScopedPulseInterval& operator=(const ScopedPulseInterval&) = delete;

  private:
    // Member initialisers run before the constructor's body, so this reads the old interval before
    // the body overwrites it.
    std::chrono::steady_clock::duration previous_ = ProgressPulse::interval;
};

constexpr std::time_t ReportTime = 1767225600;  // a fixed moment for the document's time stamp
// The view constants are bits, so any set of views fits into one argument.
const int FrontTopRight = ReportFront | ReportTop | ReportRight;

// Eight points on the corners of a box with the coordinate fields and the given value columns; row i
// gets the values of column c as values[c](i).
std::string PointFile(const std::vector<std::string>& names,
                      const std::vector<std::function<double(int)>>& values) {
    // Bit 0 of i picks x from 0 and 2, bit 1 picks y from 0 and 1, and bit 2 picks z from 0 and 3.
    // Row 5, binary 101, therefore starts with 2,0,3. The three lengths differ, so views along
    // different axes show different outlines.
    std::ostringstream text;
    text << "X,Y,Z";
    for (const std::string& n : names) text << "," << n;
    text << "\n";
    for (int i = 0; i < 8; ++i) {
        text << (i & 1) * 2 << "," << ((i >> 1) & 1) << "," << (i >> 2) * 3;
        for (const auto& v : values) text << "," << v(i);
        text << "\n";
    }
    return text.str();
}

// P rises from 0.5 in the first row to 0.5 + 0.25 * 7 = 2.25 in the last, the range that the tests
// look for in the tables.
std::string PFile() {
    return PointFile({"P"}, {[](int i) { return 0.5 + 0.25 * i; }});
}

// Returns the sources in document order and as written, still relative to the report's folder and
// with any escapes left in.
std::vector<std::string> ImageSources(const std::string& document) {
    std::vector<std::string> sources;
    const std::regex src("<img src='([^']*)'");
    for (std::sregex_iterator it(document.begin(), document.end(), src), end; it != end; ++it)
        sources.push_back((*it)[1]);
    return sources;
}

// Counts matches that do not overlap, since the search goes on behind each match. The part must
// not be empty, or the search would never advance.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The lines a shell command prints.
std::vector<std::string> CommandLines(const std::string& command) {
    // Returns an empty list if the command cannot be started. Error output appears only if the
    // command redirects it, and a line of more than 4095 characters comes back in several pieces.
    std::vector<std::string> lines;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, out)) {
            std::string line = buffer;
            while (!line.empty() && line.back() == '\n') line.pop_back();
            lines.push_back(line);
        }
        pclose(out);
    }
    return lines;
}

// Parses the report as a browser does (html5lib, strict: any parse error fails) and prints "ERR ..."
// lines, one "IMG <path>" per image resolved against the report's folder, and "TEXT <repr>" of the
// document's text.
const char* const BrowserCheck = R"(import os, sys, urllib.parse
import html5lib
path, allowed = sys.argv[1], set(sys.argv[2].split(','))
parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
try:
    with open(path, 'rb') as f:
        doc = parser.parse(f)
except Exception as e:
    print('ERR parse', repr(e))
    sys.exit(0)
for el in doc.iter():
    if isinstance(el.tag, str) and el.tag not in allowed:
        print('ERR element', el.tag)
for img in doc.iter('img'):
    print('IMG', os.path.join(os.path.dirname(path), urllib.parse.unquote(img.get('src'))))
print('TEXT', repr(''.join(doc.itertext())))
)";

// Runs the report on a page loaded from real point files in a temporary folder. Three things are
// replaced to make results repeatable: the clock behind the time stamp, the launcher that would
// open a browser, and the reporter that would show dialogs. Tests call Open first, then either
// CreateReport on the scene or the menu command, and finally read the files, the log and the
// recorded progress.
class CreateReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        app = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
        previousClock = SetReportClock([] { return ReportTime; });
        // The replacement records extension and path and returns true, as if a viewer had started.
        // It captures the fixture, so TearDown has to put the old launcher back before the fixture
        // dies.
        previousViewer =
            SetViewerLauncher([this](const wxString& extension, const wxString& path, std::function<void()>) {
                opened.push_back(extension + " " + path);
                return true;
            });
    }
    void TearDown() override {
        // Without a frame SetUp was skipped before the clock and the launcher were replaced, so
        // there is nothing to restore, and the saved values were never filled.
        if (!frame) return;
        SetReportClock(previousClock);
        SetViewerLauncher(previousViewer);
        frame->Destroy();
        // Destroy only schedules the deletion of a top-level window. Running the pending events
        // completes it while the settings still exist.
        RunPending();
        app.reset();
    }

    // Opens the files (name and content, written to the folder) as one time series page through
    // File > Open and waits for every step and a view that shows pixels.
    Scene3D* Open(const std::vector<std::pair<std::string, std::string>>& files) {
        wxArrayString paths;
        for (const auto& f : files) paths.Add(wxString::FromUTF8(dir.Write(f.first, f.second)));
        OpenThroughTheMenu(frame, paths);
        Scene3D* scene = frame->GetCurrentScene();
        if (!scene) return nullptr;
        // From here on progress and errors of this scene are recorded and no dialog opens. The
        // scene keeps a plain pointer, so a test that puts in a local reporter has to set this one
        // back before the local one dies.
        scene->reporter = &reporter;
        auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        // Both conditions matter: all the steps must have ended loading, and the window must have
        // its GL context, since the figures are drawn from it. After 20 seconds the wait gives up
        // and the caller gets a null pointer, which the tests turn into a failure.
        const bool ready =
            PumpUntil([&] { return LoadEnded(*scene, files.size()) && host && host->IsGLReady(); }, 20000);
        PumpFor(50);
        return ready ? scene : nullptr;
    }

    std::string Path(const std::string& name) const { return dir.File(name); }
    wxFileName ReportFile(const std::string& name) const {
        return wxFileName(wxString::FromUTF8(Path(name)));
    }

    wxArrayString Fields(std::initializer_list<const char*> names) {
        wxArrayString fields;
        for (const char* n : names) fields.Add(wxString::FromUTF8(n));
        return fields;
    }

    // Builds the text with ReportDocument itself, so a comparison with it tests what the scene
    // hands to the document and in which order, not the markup. It covers one step, one field, an
    // empty filter and PNG images.
    std::string ExpectedDocument(const std::string& title, const std::string& base, const std::string& field,
                                 const std::string& points, const std::vector<ReportRow>& rows,
                                 const std::vector<const char*>& views) {
        std::ostringstream out;
        ReportDocument document(out, [] { return ReportTime; });
        document.WriteHead(title);
        document.WriteTable(base + ": " + field, points, "", rows);
        for (const char* view : views) document.WriteFigure(view, ReportImageName(base, field, view, "png"));
        document.EndStep(true);
        document.End();
        return out.str();
    }

    std::unique_ptr<AppSettingsFixture> app;
    TempDir dir;
    ZeblinFrame* frame = nullptr;
    ReportClock previousClock;
    ViewerLauncher previousViewer;
    // The report's progress, read back as the values it reached after the 0 it opens at (a long step
    // shows its value again to keep the dialog answering: a value counts once).
    FakeReaderReporter reporter;
    // Updates of 0, 1, 1, 2 give {1, 2}: the start at 0 and repeats are dropped. A value that
    // falls back is kept as a change, so a comparison with a rising list also shows that progress
    // never went backwards.
    std::vector<int> Values() const {
        std::vector<int> values;
        int shown = 0;
        for (const auto& update : reporter.Updates()) {
            if (update.percent != shown) values.push_back(update.percent);
            shown = update.percent;
        }
        return values;
    }
    // One entry for each launch, the extension and the path with a blank between them.
    std::vector<wxString> opened;
};

}  // namespace

TEST_F(CreateReportTest, OneFieldCurrentStepThreeViewsGivesTheGoldenDocumentAndItsImages) {
    LogRecorder log;
    Scene3D* scene = Open({{"run_0001.csv", PFile()}});
    ASSERT_TRUE(scene);
    EXPECT_TRUE(
        scene->CreateReport(ReportFile("run_0001.html"), "", false, FrontTopRight, Fields({"P"}), "PNG"));

    const std::string document = ReadFileBytes(Path("run_0001.html"));
    // The row carries the field's smallest and largest value, 0.5 and 2.25, and the three figures
    // follow in the order Front, Top, Right.
    EXPECT_EQ(document, ExpectedDocument("run_0001", "run_0001", "P", "8", {{"P", false, true, 0.5, 2.25}},
                                         {"Front", "Top", "Right"}));
    // Line ends must be plain newlines, whatever the rest of the comparison says.
    EXPECT_EQ(document.find('\r'), std::string::npos);
    EXPECT_EQ(reporter.ProgressTitles(), std::vector<wxString>{"Creating Images"});
    EXPECT_EQ(reporter.Ends(), 1);
    // The maximum lies one above the last value reached. A wxProgressDialog counts as finished
    // once its value equals the maximum, so the bar stays below that until the report ends it.
    EXPECT_EQ(reporter.ProgressMaximums(), std::vector<int>{7});
    EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    const int* size = scene->GetViewRenderWindow()->GetSize();
    for (const char* view : {"Front", "Top", "Right"}) {
        SCOPED_TRACE(view);
        vtkSmartPointer<vtkImageData> image = ReadImageFile(Path(std::string("run_0001-P-") + view + ".png"));
        // A null image means that the file is missing or does not decode; stopping here keeps the
        // size checks from using it.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetDimensions()[0], size[0]);
        EXPECT_EQ(image->GetDimensions()[1], size[1]);
    }
    bool logged = false;
    // Other lines may be logged as well, so one match anywhere is enough.
    for (const RecordedLogLine& line : log.Lines())
        logged |= line.text == "Created report file '" + wxString::FromUTF8(Path("run_0001.html")) + "'.";
    EXPECT_TRUE(logged);
}

// Plays a progress dialog that uncovers the view each time it moves: the view gets a paint at once.
// Counts the renders of the view's window from the dialog's opening to its closing.
class UncoveringReporter : public FakeReaderReporter {
  public:
    explicit UncoveringReporter(wxVTKRenderWindowInteractor& view) : view_(view) {
        // The callback is a plain function pointer and cannot capture, so the counter's address
        // travels as client data. That address lies inside this object, which is why the
        // destructor removes the observer from the window, which lives longer.
        counter_->SetClientData(&renders_);
        counter_->SetCallback(
            [](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
        tag_ = view.GetRenderWindow()->AddObserver(vtkCommand::StartEvent, counter_);
    }
    ~UncoveringReporter() override { view_.GetRenderWindow()->RemoveObserver(tag_); }
    void Uncover() {
        // Refresh only marks the view as needing a paint; Update then delivers the paint at once
        // and does not wait for a later turn of the event loop.
        view_.Refresh();
        view_.Update();
    }
    void StartProgress(const wxString& title, const wxString& message, int maximum) override {
        FakeReaderReporter::StartProgress(title, message, maximum);
        // Remembers the count at the opening, so that renders before the report, such as the trial
        // one in the test, are not charged to it.
        opened_ = renders_;
    }
    bool UpdateProgress(int percent, const wxString& message) override {
        // The paint is forced before the update is passed on, in the middle of the report's work,
        // just where an extra drawing of the scene could slip in.
        Uncover();
        return FakeReaderReporter::UpdateProgress(percent, message);
    }
    void EndProgress() override {
        FakeReaderReporter::EndProgress();
        whileOpen = renders_ - opened_;
    }
    int Renders() const { return renders_; }

    // Stays -1 until a progress has ended, so a report that never closes its dialog cannot pass
    // for one without renders.
    int whileOpen = -1;

  private:
    wxVTKRenderWindowInteractor& view_;
    vtkNew<vtkCallbackCommand> counter_;
    unsigned long tag_ = 0;
    int renders_ = 0, opened_ = 0;
};

// The report draws the scene once per figure, whatever paints the dialog lets through meanwhile, and
// each figure is the drawing of its own view.
TEST_F(CreateReportTest, EachFigureDrawsTheSceneOnceAndItsOwnView) {
    Scene3D* scene = Open({{"run_0001.csv", PFile()}});
    ASSERT_TRUE(scene);
    auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(view);
    UncoveringReporter uncovering(*view);
    uncovering.Uncover();
    // A control for the count below: it shows that an uncovered view does render outside a report.
    // Without it, a paint that never arrives would pass for one that the report holds back.
    ASSERT_EQ(uncovering.Renders(), 1) << "an uncovered view is drawn at once";
    scene->reporter = &uncovering;
    // With a zero interval no pulse is held back for coming too early, which gives the view the
    // most chances to paint.
    ScopedPulseInterval everyPulse(std::chrono::seconds(0));
    EXPECT_TRUE(scene->CreateReport(ReportFile("once.html"), "", false, FrontTopRight, Fields({"P"}), "PNG"));
    // The local reporter dies with the test body, while the scene lives until TearDown, so the
    // scene must not keep pointing at it.
    scene->reporter = &reporter;
    EXPECT_EQ(uncovering.whileOpen, 3);
    std::vector<std::string> pixels;
    for (const char* name : {"Front", "Top", "Right"}) {
        vtkSmartPointer<vtkImageData> image = ReadImageFile(Path(std::string("run_0001-P-") + name + ".png"));
        ASSERT_TRUE(image) << name;
        // Copies the pixel values into a string so that whole images can be compared. The window
        // keeps its size, so unequal strings mean unequal drawings, not a figure saved again under
        // another name.
        const auto* first = static_cast<const char*>(image->GetScalarPointer());
        pixels.emplace_back(first, first + image->GetPointData()->GetScalars()->GetDataSize());
    }
    EXPECT_NE(pixels[0], pixels[1]);
    EXPECT_NE(pixels[1], pixels[2]);
    EXPECT_NE(pixels[0], pixels[2]);
}

TEST_F(CreateReportTest, TenStepsAndTwoFieldsGiveTwentyTablesFieldByFieldWithImagesBesideTheReport) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int s = 1; s <= 10; ++s) {
        char name[32];
        // Zero-padded numbers keep the order by name equal to the order of the steps: run_0010
        // sorts behind run_0009, where run_10 would sort before run_2.
        std::snprintf(name, sizeof name, "run_%04d.csv", s);
        files.push_back(
            {name, PointFile({"P", "T"}, {[s](int i) { return s + i; }, [](int i) { return -i; }})});
    }
    Scene3D* scene = Open(files);
    ASSERT_TRUE(scene);
    ASSERT_TRUE(
        scene->CreateReport(ReportFile("all.html"), "", true, ReportFront, Fields({"P", "T"}), "PNG"));

    const std::string document = ReadFileBytes(Path("all.html"));
    // Ten steps times two fields, each pair with its own table.
    EXPECT_EQ(Count(document, "<table"), 20u);
    std::vector<std::string> captions;
    const std::regex caption("<caption>([^<]*)</caption>");
    for (std::sregex_iterator it(document.begin(), document.end(), caption), end; it != end; ++it)
        captions.push_back((*it)[1]);
    ASSERT_EQ(captions.size(), 20u);
    EXPECT_EQ(captions[0], "run_0001: P");
    // All ten steps of P come first and then all ten of T, so index 9 is the last step of P and
    // index 10 the first step of T.
    EXPECT_EQ(captions[9], "run_0010: P");
    EXPECT_EQ(captions[10], "run_0001: T");
    EXPECT_EQ(captions[19], "run_0010: T");
    // One table in the three-view test ended at 6 and twenty tables end at 120, so each table
    // counts for six units however many views are chosen. The maximum is again one more than the
    // last value.
    EXPECT_EQ(reporter.ProgressMaximums(), std::vector<int>{121});
    ASSERT_FALSE(Values().empty());
    EXPECT_EQ(Values().back(), 120);

    const std::vector<std::string> sources = ImageSources(document);
    // One view was chosen, so there is one image for each table, in the same order as the
    // captions.
    ASSERT_EQ(sources.size(), 20u);
    EXPECT_EQ(sources[0], "run_0001-P-Front.png");
    EXPECT_EQ(sources[19], "run_0010-T-Front.png");
    const int* size = scene->GetViewRenderWindow()->GetSize();
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        // Resolving the source against the report's folder shows that the images lie beside the
        // report and that the links to them are relative.
        vtkSmartPointer<vtkImageData> image = ReadImageFile(Path(source));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetDimensions()[0], size[0]);
        EXPECT_EQ(image->GetDimensions()[1], size[1]);
    }
}

TEST_F(CreateReportTest, RowsNameTheFieldsTheFiguresShowAndShowIntegersRealsAndEmptyFilteredRanges) {
    std::shared_ptr<Profile> profile = ZeblinApp::GetProfile("Default");
    // The field has to be known as an integer for its range to be written without decimals. It is
    // added only if the profile does not have it yet.
    if (!profile->FindField("I")) profile->AddField("I", "int", false, "_defaultScalarColors", "Other");
    Scene3D* scene = Open({{"rows.csv", PointFile({"I", "P"}, {[](int i) { return 3 + i % 5; },
                                                               [](int i) { return 0.5 + 0.25 * i; }})}});
    ASSERT_TRUE(scene);
    // Each field's tables list that field alone: the figures are coloured by it, not by the others.
    ASSERT_TRUE(
        scene->CreateReport(ReportFile("rows.html"), "", false, ReportFront, Fields({"I", "P"}), "PNG"));
    std::string document = ReadFileBytes(Path("rows.html"));
    const size_t second = document.find("<caption>rows: P</caption>");
    ASSERT_NE(second, std::string::npos);
    // Cutting the document at the second field's caption lets each half be searched for rows that
    // belong to the other field.
    const std::string integers = document.substr(0, second), reals = document.substr(second);
    EXPECT_NE(integers.find("      <td>I</td>\n      <td>3</td>\n      <td>7</td>\n"), std::string::npos);
    EXPECT_EQ(integers.find("<td>P</td>"), std::string::npos);
    // Real numbers are padded to six characters: three blanks before 0.5 and two before 2.25.
    EXPECT_NE(reals.find("      <td>P</td>\n      <td>   0.5</td>\n      <td>  2.25</td>\n"),
              std::string::npos);
    EXPECT_EQ(reals.find("<td>I</td>"), std::string::npos);
    for (const char* coordinate : {"<td>X</td>", "<td>Y</td>", "<td>Z</td>", "Filter"})
        EXPECT_EQ(document.find(coordinate), std::string::npos) << coordinate;

    // A filter that no point passes: the filter row, and empty range cells.
    frame->filterBox->SetValue("P > 100");
    ASSERT_TRUE(scene->CreateReport(ReportFile("none.html"), "", false, ReportFront, Fields({"P"}), "PNG"));
    document = ReadFileBytes(Path("none.html"));
    EXPECT_NE(document.find("      <td>Filter</td>\n      <td colspan='2'>P &gt; 100</td>\n"),
              std::string::npos);
    EXPECT_NE(document.find("      <td>P</td>\n      <td></td>\n      <td></td>\n"), std::string::npos);
}

TEST_F(CreateReportTest, StepsOfOneFileGetTheirStepNumberInTheirImageNames) {
    Scene3D* scene = Open({{"a.csv", PFile()}, {"b.csv", PFile()}});
    ASSERT_TRUE(scene);
    // Makes both steps claim one source file, as steps read from a single results file do. Their
    // base names are then equal, and without a step number the second image would overwrite the
    // first.
    for (auto& step : scene->objects) step->sourceFile = wxFileName(wxString::FromUTF8(Path("run.d3plot")));
    ASSERT_TRUE(scene->CreateReport(ReportFile("steps.html"), "", true, ReportTop, Fields({"P"}), "PNG"));
    const std::string document = ReadFileBytes(Path("steps.html"));
    EXPECT_EQ(ImageSources(document), (std::vector<std::string>{"run-1-P-Top.png", "run-2-P-Top.png"}));
    // The number enters the image names only; both captions stay the same.
    EXPECT_EQ(Count(document, "<caption>run: P</caption>"), 2u);
    EXPECT_TRUE(ReadImageFile(Path("run-1-P-Top.png")));
    EXPECT_TRUE(ReadImageFile(Path("run-2-P-Top.png")));
}

TEST_F(CreateReportTest, UserTextIsEscapedAndTheReportParsesWithImagesThatDecode) {
    // The parser is a separate Python package, so the test is skipped where it is not installed.
    if (std::system("/usr/bin/python3 -c 'import html5lib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-html5lib missing";
    // Holds the characters that have a meaning in markup: both angle brackets, the ampersand and
    // both kinds of quote. It serves as a field name, so it reaches the captions, the table rows
    // and the image names.
    const std::string odd = "<b>&'\"";
    Scene3D* scene = Open({{"a&b.csv", "X,Y,Z,VX,VY," + odd + "\n0,0,0,1,2,3\n1,0,0,2,1,4\n0,1,1,0,5,5\n"}});
    ASSERT_TRUE(scene);
    // The VX values are 1, 2 and 0, so all three points pass; the filter is here for the < that
    // its row has to show.
    frame->filterBox->SetValue("VX<3");
    ASSERT_TRUE(scene->CreateReport(ReportFile("odd report.html"), "<script>x</script>", false, FrontTopRight,
                                    Fields({odd.c_str()}), "JPEG"));
    const std::string script = dir.Write("check.py", BrowserCheck);
    // The list names the elements a report may contain. script is not among them, so a description
    // written without escaping would give an ERR line. Error output joins the lines, and if Python
    // itself fails, the image count below comes out wrong.
    const std::vector<std::string> lines = CommandLines(
        "/usr/bin/python3 '" + script + "' '" + Path("odd report.html") +
        "' html,head,meta,title,style,body,div,hr,p,table,caption,tbody,tr,th,td,br,figure,figcaption,img "
        "2>&1");
    int images = 0;
    std::string text;
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("ERR", 0), 0u) << line;
        if (line.rfind("IMG ", 0) == 0) {
            ++images;
            // Skips the four characters of the prefix. The script has already undone the URL
            // escapes and added the folder, so the rest is a path that can be opened.
            EXPECT_TRUE(ReadImageFile(line.substr(4))) << line;
        }
        if (line.rfind("TEXT ", 0) == 0) text = line;
    }
    EXPECT_EQ(images, 3);
    // Python's repr shows the quote characters escaped or not depending on the text; look for the
    // parts that it leaves alone.
    for (const char* shown : {"<b>&", "VX<3", "<script>x</script>", "a&b: <b>&"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
}

TEST_F(CreateReportTest, CancelAfterTheFirstFigureClosesTheDocumentLogsItIncompleteAndRestoresTheScene) {
    LogRecorder log;
    Scene3D* scene = Open({{"run_0001.csv", PFile()}});
    ASSERT_TRUE(scene);
    ScopedPulseInterval noPulses(std::chrono::hours(1));  // the first update is the one after Front
    reporter.cancelAtUpdate = 1;
    // The report was not there before, so a cancelled one is kept as far as it got and the call
    // still returns true. Over an existing report the outcome is different, as a later test shows.
    EXPECT_TRUE(scene->CreateReport(ReportFile("cut.html"), "", false, FrontTopRight, Fields({"P"}), "PNG"));
    const std::string document = ReadFileBytes(Path("cut.html"));
    // The figure that was finished stays, and every element still open is closed behind it, so the
    // file remains a complete document.
    const std::string ending =
        "  <img src='run_0001-P-Front.png' alt='run_0001-P-Front.png' width='800'>\n"
        "</figure>\n</div>\n</body>\n</html>\n";
    // Without this stop, a shorter document would make the subtraction wrap round and substr
    // throw.
    ASSERT_GE(document.size(), ending.size());
    EXPECT_EQ(document.substr(document.size() - ending.size()), ending);
    EXPECT_EQ(Values(), std::vector<int>{1});
    // The view after the cancelled one must not have been started.
    EXPECT_FALSE(fs::exists(Path("run_0001-P-Top.png")));
    bool incomplete = false, created = false;
    for (const RecordedLogLine& line : log.Lines()) {
        incomplete |=
            line.text == "Report file '" + wxString::FromUTF8(Path("cut.html")) + "' is incomplete.";
        created |= line.text.StartsWith("Created report file");
    }
    EXPECT_TRUE(incomplete);
    EXPECT_FALSE(created);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
}

// The dialog answers between the steps of a figure (its cut, its drawing, its encoding), and a Cancel
// taken there leaves that figure out of the incomplete report.
TEST_F(CreateReportTest, ACancelWhileAFigureIsMadeLeavesThatFigureOut) {
    Scene3D* scene = Open({{"run_0001.csv", PFile()}});
    ASSERT_TRUE(scene);
    ScopedPulseInterval everyPulse(std::chrono::seconds(0));
    // The updates: the step's, then Front's after its cut and after its drawing, then its own.
    for (int cancelAt : {2, 3}) {
        SCOPED_TRACE(cancelAt);
        // A new reporter for each round, so that its updates are counted from the start again.
        ScopedFakeReporter<Scene3D> cancelling(*scene);
        cancelling.cancelAtUpdate = cancelAt;
        // Each round writes to a name of its own. A second report under the first name would count
        // as one over an old report.
        const std::string name = "cut-" + std::to_string(cancelAt) + ".html";
        EXPECT_TRUE(scene->CreateReport(ReportFile(name), "", false, FrontTopRight, Fields({"P"}), "PNG"));
        EXPECT_EQ(Count(ReadFileBytes(Path(name)), "<img"), 0u);
        // Looks at the whole folder, since an image could also have been left under a name that
        // the document does not mention.
        for (const std::string& entry : FolderEntries(dir.Path()))
            EXPECT_EQ(entry.find(".png"), std::string::npos) << entry;
        EXPECT_EQ(cancelling.Errors(), std::vector<wxString>{});
    }
    EXPECT_TRUE(scene->undoList.empty());
    // A figure is drawn with its view's cut in place. A cancel between the cut and the end of the
    // figure must still take the clipping planes off the mapper.
    EXPECT_EQ(scene->mainMapper->GetNumberOfClippingPlanes(), 0);
}

// A cancelled report replaces nothing: over an old report it leaves that and its images as they were,
// and the browser is not given it.
TEST_F(CreateReportTest, ACancelledReportOverAnOldOneLeavesItAndItsImagesAsTheyWere) {
    LogRecorder log;
    Scene3D* scene = Open({{"run_0001.csv", PFile()}});
    ASSERT_TRUE(scene);
    dir.Write("run_0001.html", "the old report");
    // Has the very name that the first figure gets, so a report that wrote its images straight to
    // their places would destroy it.
    dir.Write("run_0001-P-Front.png", "its front image");
    const std::vector<std::string> before = FolderEntries(dir.Path());
    reporter.cancelAtUpdate = 2;  // after the first figure is written
    auto previous = ZeblinFrame::SetReportSettingsPrompt([](wxDialog* d) {
        // Only a field has to be ticked. The dialog already proposes run_0001.html in this folder,
        // the path of the old report, and three views.
        dynamic_cast<CreateReportSettingsDialog*>(d)->fieldsList->Check(0);
        return int(wxID_OK);
    });
    wxCommandEvent command(wxEVT_MENU, ID_CREATE_REPORT);
    frame->ProcessWindowEvent(command);
    ZeblinFrame::SetReportSettingsPrompt(std::move(previous));

    // An unchanged folder would also be the result if no report had been started, so the test
    // first makes sure that the cancelling update was reached.
    ASSERT_GE(reporter.Updates().size(), 2u) << "the report was not made";
    // Comparing the names in the folder also catches temporary files left behind.
    EXPECT_EQ(FolderEntries(dir.Path()), before);
    EXPECT_EQ(ReadFileBytes(Path("run_0001.html")), "the old report");
    EXPECT_EQ(ReadFileBytes(Path("run_0001-P-Front.png")), "its front image");
    EXPECT_TRUE(opened.empty());
    std::vector<wxString> lines;
    for (const RecordedLogLine& line : log.Lines())
        if (line.text.Contains("report")) lines.push_back(line.text);
    // The whole list is compared, so neither the line for a created report nor the one for an
    // incomplete report may appear beside it.
    EXPECT_EQ(lines,
              std::vector<wxString>{"The report was cancelled: '" +
                                    wxString::FromUTF8(Path("run_0001.html")) + "' was left as it was."});
    EXPECT_TRUE(scene->undoList.empty());
}

// The program's ending on a signal cancels the report's progress dialog from the turns of a timer, as
// its watch does: the report ends soon after and leaves the old report as it was.
TEST_F(CreateReportTest, TheEndingOnASignalCancelsTheReportSoonAndLeavesTheOldOne) {
    std::vector<std::pair<std::string, std::string>> files;
    // Twenty steps with six views each make 120 figures, enough work for the timer to turn while
    // the report is still running.
    for (int s = 1; s <= 20; ++s)
        files.push_back({wxString::Format("run_%04d.csv", s).ToStdString(), PFile()});
    Scene3D* scene = Open(files);
    ASSERT_TRUE(scene);
    dir.Write("run_0001.html", "the old report");
    const std::vector<std::string> before = FolderEntries(dir.Path());
    // Real dialogs are needed here, because the timer's handler looks for a shown
    // wxGenericProgressDialog among the top-level windows.
    StandardReaderReporter dialogs(frame);
    scene->reporter = &dialogs;
    ProgramEnding ending;
    using Clock = std::chrono::steady_clock;
    Clock::time_point begun;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!ending.Ending()) {
            bool shown = false;
            // The ending begins on the first turn that finds the progress dialog on the screen;
            // earlier turns return without doing anything. Each turn from then on takes one more
            // step of the ending, the first one included.
            for (wxWindow* window : wxTopLevelWindows)
                shown |= dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown();
            if (!shown) return;
            ending.Begin();
            begun = Clock::now();
        }
        ending.Step();
    });
    watch.Start(200);
    const int allViews = ReportBottom | ReportFront | ReportLeft | ReportBack | ReportRight | ReportTop;
    const bool written =
        scene->CreateReport(ReportFile("run_0001.html"), "", true, allViews, Fields({"P"}), "PNG");
    // Read straight after the return, so that the checks below do not count towards the two
    // seconds.
    const Clock::time_point returned = Clock::now();
    watch.Stop();
    // The dialogs object is local, so the scene gets the fixture's reporter back before it goes.
    scene->reporter = &reporter;
    // A time point that still has its default value means that the ending never began; the time
    // limit below would then say nothing.
    ASSERT_NE(begun, Clock::time_point()) << "the timer never turned while the dialog was shown";
    EXPECT_FALSE(written);
    EXPECT_LT(returned - begun, std::chrono::seconds(2));
    EXPECT_EQ(FolderEntries(dir.Path()), before);
    EXPECT_EQ(ReadFileBytes(Path("run_0001.html")), "the old report");
}

TEST_F(CreateReportTest, AnUnwritableReportShowsTheSystemErrorAndTouchesNothing) {
    MessageRecorder boxes;
    Scene3D* scene = Open({{"run_0001.csv", PFile()}});
    ASSERT_TRUE(scene);
    // Gives the page one edit, so that a failed report can be seen to leave the edits alone.
    scene->StartPlaneCut(0, 0, -1);
    scene->ApplyPlaneCut();
    AppBase::SetYesNoAnswerer([](const wxString&) { return true; });
    // The folder named missing does not exist, so opening the file fails with error 2, the
    // system's code for a missing file or directory.
    const std::string path = Path("missing/r.html");
    EXPECT_FALSE(
        scene->CreateReport(ReportFile("missing/r.html"), "", false, FrontTopRight, Fields({"P"}), "PNG"));
    AppBase::SetYesNoAnswerer(nullptr);
    ASSERT_EQ(boxes.Messages().size(), 1u);  // the question about the edit
    EXPECT_EQ(reporter.Errors(), std::vector<wxString>{"Unable to create file: '" + wxString::FromUTF8(path) +
                                                       "': 2 (No such file or directory)."});
    EXPECT_EQ(reporter.Starts(), 0);
    // The user agreed to undo the edit, yet it is still there: the edits are undone only once the
    // file could be opened.
    EXPECT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()),
              1);  // the point file
}

TEST_F(CreateReportTest, EditsOfThePageAreUndoneOnlyAfterTheUserAgrees) {
    MessageRecorder boxes;
    Scene3D* scene = Open({{"run_0001.csv", PFile()}});
    ASSERT_TRUE(scene);
    scene->StartPlaneCut(0, 0, -1);
    scene->ApplyPlaneCut();
    // The order matters: No comes first and must leave the edit in place, so that the round with
    // Yes still has one edit to ask about and to undo.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        boxes.Clear();
        AppBase::SetYesNoAnswerer([yes](const wxString&) { return yes; });
        EXPECT_EQ(scene->CreateReport(ReportFile("edits.html"), "", false, ReportFront, Fields({"P"}), "PNG"),
                  yes);
        AppBase::SetYesNoAnswerer(nullptr);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Warning);
        EXPECT_EQ(boxes.Messages()[0].caption, "Warning");
        EXPECT_EQ(boxes.Messages()[0].text,
                  "Creating the report undoes the 1 edits of this page.  Continue?");
        // After No there is no file and the edit remains; after Yes there is a file and the undo
        // list is empty.
        EXPECT_EQ(fs::exists(Path("edits.html")), yes);
        EXPECT_EQ(scene->undoList.size(), yes ? 0u : 1u);
    }
}

TEST_F(CreateReportTest, AfterwardsTheFieldStepFiltersCameraAndZoomAreThoseFromBefore) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"s1.csv", "s2.csv", "s3.csv"})
        files.push_back(
            {name, PointFile({"P", "T"}, {[](int i) { return i; }, [](int i) { return 2 * i; }})});
    Scene3D* scene = Open(files);
    ASSERT_TRUE(scene);
    frame->filterBox->SetValue("P > 2");
    // The page is coloured by T, stands at step 1 and looks along z, while the report below shows
    // P, visits all the steps and uses the top and left views. Each of these settings is therefore
    // disturbed and has to be put back.
    scene->ColorByField("T", false);
    scene->SelectStep(1, false, 0);
    scene->SetViewDirection(0, 0, 1, true);
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    const double fittedAngle = camera->GetViewAngle();
    // The factor and the camera are changed together to keep them in agreement. In a perspective
    // view Zoom(2) halves the view angle, so putting back only one of them, or applying the factor
    // twice, shows in the checks at the end.
    scene->zoomFactor *= 2;
    camera->Zoom(2);

    ASSERT_TRUE(scene->CreateReport(ReportFile("after.html"), "", true, ReportTop | ReportLeft, Fields({"P"}),
                                    "PNG"));
    EXPECT_EQ(scene->colorFieldName, "T");
    EXPECT_EQ(scene->currentIndex, 1);
    EXPECT_EQ(scene->currentObject, scene->objects[1]);
    // The report went through all three steps, but only the current one, step 1, may hold filtered
    // data afterwards.
    EXPECT_FALSE(scene->objects[0]->filteredDataSet);
    EXPECT_TRUE(scene->objects[1]->filteredDataSet);
    EXPECT_FALSE(scene->objects[2]->filteredDataSet);
    double position[3], focal[3];
    camera->GetPosition(position);
    camera->GetFocalPoint(focal);
    // A camera placed straight along +z from its focal point has no offset in x or y and a
    // positive one in z. The report's own views must not shine through here.
    EXPECT_NEAR(position[0] - focal[0], 0, 1e-9);
    EXPECT_NEAR(position[1] - focal[1], 0, 1e-9);
    EXPECT_GT(position[2] - focal[2], 0);
    EXPECT_DOUBLE_EQ(scene->zoomFactor, 2.0);
    EXPECT_NEAR(camera->GetViewAngle(), fittedAngle / 2, 1e-9);  // zoomed by 2, not twice
    EXPECT_TRUE(scene->viewChanged);
    EXPECT_TRUE(scene->undoList.empty());
}

TEST_F(CreateReportTest, DialogStartsFromThePageAndKeepsEverythingButTheFieldsToTheNextUse) {
    Scene3D* scene =
        Open({{"run_0001.csv", PointFile({"P", "T"}, {[](int i) { return i; }, [](int i) { return i; }})}});
    ASSERT_TRUE(scene);
    const wxString folder = wxGetApp().currentFolder;
    ASSERT_FALSE(folder.empty());
    int uses = 0;
    CreateReportSettingsDialog* seen = nullptr;
    // Runs in place of showing the dialog and returns the button that would close it. The first
    // use checks the defaults, changes them and accepts; the second finds those changes and
    // cancels.
    auto previous = ZeblinFrame::SetReportSettingsPrompt([&](wxDialog* d) {
        auto* dialog = dynamic_cast<CreateReportSettingsDialog*>(d);
        EXPECT_TRUE(dialog);
        if (!dialog) return int(wxID_CANCEL);
        ++uses;
        EXPECT_TRUE(!seen || seen == dialog);  // one dialog for every use
        seen = dialog;
        EXPECT_EQ(dialog->GetTitle(), "Report Settings");
        EXPECT_EQ(dialog->fieldsList->GetCount(), 2u);  // P and T, never X, Y or Z
        EXPECT_EQ(dialog->fieldsList->GetString(0), "P");
        EXPECT_EQ(dialog->fieldsList->GetString(1), "T");
        for (unsigned i = 0; i < dialog->fieldsList->GetCount(); ++i)
            EXPECT_FALSE(dialog->fieldsList->IsChecked(i));
        auto okEnabled = [&] {
            // Update events normally come in idle time, which does not occur inside this function,
            // so they are sent now to bring the OK button up to date.
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            return dialog->FindWindow(wxID_OK)->IsEnabled();
        };
        if (uses == 1) {
            EXPECT_EQ(dialog->reportFilePicker->GetPath(), folder + "/run_0001.html");
            EXPECT_TRUE(dialog->topCheck->GetValue());
            EXPECT_TRUE(dialog->frontCheck->GetValue());
            EXPECT_TRUE(dialog->rightCheck->GetValue());
            for (wxCheckBox* box :
                 {dialog->bottomCheck, dialog->leftCheck, dialog->backCheck, dialog->allScenesCheck})
                EXPECT_FALSE(box->GetValue());
            EXPECT_EQ(dialog->imageTypeChoice->GetStringSelection(), "PNG");
            EXPECT_FALSE(okEnabled());
            // One ticked field is enough, because three views are ticked from the start.
            dialog->fieldsList->Check(1);
            EXPECT_TRUE(okEnabled());
            for (wxCheckBox* box : {dialog->topCheck, dialog->frontCheck, dialog->rightCheck})
                box->SetValue(false);
            dialog->allScenesCheck->SetValue(true);
            EXPECT_FALSE(okEnabled());  // All Scenes is no view
            dialog->leftCheck->SetValue(true);
            EXPECT_TRUE(okEnabled());
            // Neither folder nor extension is given. The second use and the file on disk show that
            // both were filled in, to folder/rep.html.
            dialog->reportFilePicker->SetPath("rep");
            dialog->descriptionText->SetValue("first");
            dialog->imageTypeChoice->SetStringSelection("BMP");
            return int(wxID_OK);
        }
        EXPECT_EQ(dialog->reportFilePicker->GetPath(), folder + "/rep.html");
        EXPECT_EQ(dialog->descriptionText->GetValue(), "first");
        EXPECT_EQ(dialog->imageTypeChoice->GetStringSelection(), "BMP");
        EXPECT_TRUE(dialog->leftCheck->GetValue());
        EXPECT_TRUE(dialog->allScenesCheck->GetValue());
        EXPECT_FALSE(dialog->topCheck->GetValue());
        return int(wxID_CANCEL);
    });
    wxCommandEvent command(wxEVT_MENU, ID_CREATE_REPORT);
    frame->ProcessWindowEvent(command);
    const std::string report = (folder + "/rep.html").utf8_string();
    EXPECT_TRUE(fs::exists(report));
    // The name combines the choices of the first use: field T at index 1, the left view and the
    // BMP type.
    EXPECT_NE(ReadFileBytes(report).find("<img src='run_0001-T-Left.bmp'"), std::string::npos);
    EXPECT_TRUE(fs::exists((folder + "/run_0001-T-Left.bmp").utf8_string()));
    EXPECT_EQ(opened, std::vector<wxString>{"html " + folder + "/rep.html"});
    // Emptied so that a launch after the cancelled second use could not hide behind the first one.
    opened.clear();
    frame->ProcessWindowEvent(command);  // Cancel: nothing happens
    ZeblinFrame::SetReportSettingsPrompt(std::move(previous));
    // Most checks sit inside the prompt, so this makes sure that it ran both times.
    EXPECT_EQ(uses, 2);
    EXPECT_TRUE(opened.empty());
}

TEST_F(CreateReportTest, TheBrowseButtonAsksThroughTheSavePrompt) {
    Scene3D* scene = Open({{"run_0001.csv", PFile()}});
    ASSERT_TRUE(scene);
    std::vector<wxString> asked;
    auto previousSave = SetSavePathPrompt([&](wxWindow*, const wxString& title, const wxString& wildcard,
                                              const wxString& folder, const wxString& name) {
        asked.push_back(title + "|" + folder + "|" + name);
        EXPECT_EQ(wildcard, "Report Files (*.html,*.htm)|*.html;*.htm|All files (*.*)|*.*");
        return wxString::FromUTF8(Path("chosen.html"));
    });
    auto previous = ZeblinFrame::SetReportSettingsPrompt([&](wxDialog* d) {
        auto* dialog = dynamic_cast<CreateReportSettingsDialog*>(d);
        // The picker is made of a text and a button. The event goes to the inner button, with the
        // id and the source it has on a real click.
        wxCommandEvent click(wxEVT_BUTTON, dialog->reportFilePicker->GetPickerCtrl()->GetId());
        click.SetEventObject(dialog->reportFilePicker->GetPickerCtrl());
        dialog->reportFilePicker->GetPickerCtrl()->ProcessWindowEvent(click);
        EXPECT_EQ(dialog->reportFilePicker->GetPath(), wxString::FromUTF8(Path("chosen.html")));
        // The chosen path has been seen in the picker, so no report is needed and the dialog is
        // cancelled.
        return int(wxID_CANCEL);
    });
    wxCommandEvent command(wxEVT_MENU, ID_CREATE_REPORT);
    frame->ProcessWindowEvent(command);
    ZeblinFrame::SetReportSettingsPrompt(std::move(previous));
    SetSavePathPrompt(std::move(previousSave));
    // One question only, opened at the folder and the name that the dialog proposes.
    EXPECT_EQ(asked,
              std::vector<wxString>{"Save Report As|" + wxString::FromUTF8(dir.Path()) + "|run_0001.html"});
}

TEST_F(CreateReportTest, AsAUserWouldTheDesktopsBrowserGetsTheReport) {
    // A desktop whose xdg-open only records what it was asked to open.
    TempDir bin;
    const std::string record = bin.File("opened.txt");
    bin.Write("xdg-mime", "#!/bin/sh\necho fake-browser.desktop\n");
    // Writes its first argument without a line end, so the recorded bytes can be compared directly
    // with the report's path.
    bin.Write("xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n");
    fs::permissions(bin.File("xdg-mime"), fs::perms::owner_all);
    fs::permissions(bin.File("xdg-open"), fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // In front of the old value, so that the two scripts are found before any installed programs
    // of the same names.
    setenv("PATH", (bin.Path() + ":" + oldPath).c_str(), 1);
    // Takes away the recording launcher from SetUp, so that the program's own way of opening a
    // document runs. TearDown later restores the launcher from before SetUp.
    SetViewerLauncher(nullptr);

    ASSERT_TRUE(Open({{"run_0001.csv", PFile()}}));
    auto previous = ZeblinFrame::SetReportSettingsPrompt([](wxDialog* d) {
        auto* dialog = dynamic_cast<CreateReportSettingsDialog*>(d);
        dialog->fieldsList->Check(0);
        EXPECT_TRUE(dialog->CanAccept());
        return int(wxID_OK);
    });
    wxCommandEvent command(wxEVT_MENU, ID_CREATE_REPORT);
    frame->ProcessWindowEvent(command);
    ZeblinFrame::SetReportSettingsPrompt(std::move(previous));
    // The opener is a process of its own and may finish after the command has returned. The shell
    // creates the file before printf fills it, so its mere existence is not enough.
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(record) && !ReadFileBytes(record).empty(); }, 10000));
    // The search path belongs to the whole test process, so later tests must find the old value
    // again.
    setenv("PATH", oldPath.c_str(), 1);

    EXPECT_EQ(ReadFileBytes(record), Path("run_0001.html"));
    EXPECT_TRUE(fs::exists(Path("run_0001.html")));
    for (const char* view : {"Front", "Top", "Right"})
        EXPECT_TRUE(ReadImageFile(Path(std::string("run_0001-P-") + view + ".png"))) << view;
}
