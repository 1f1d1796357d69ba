/*
 * Drives file loading into a Scene3D from small files written to a temporary directory, plus a few
 * stored fixtures, and checks the result through the scene's public fields. Where several files
 * are opened, the first is read inside OpenFiles and the rest arrive from a loader thread by way
 * of the GUI's event queue. A test therefore pumps events until LoadFinished is recorded, lets the
 * scene settle, and then compares object names, counts and status texts. Recorders of load events,
 * log lines and message boxes stand in for the user interface. They are cleared between loads,
 * since an end left over from an earlier load would satisfy the next wait at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkLODActor.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkScalarBarActor.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>
#include <vtkXMLPolyDataReader.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "ReaderTestSupport.h"
#include "export/MeshWriters.h"
#include "import/FileOptionsData.h"
#include "import/LoadEvents.h"
#include "import/ReaderContext.h"
#include "import/Scene3DImport.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ViewTestSupport.h"
#include "support/TestSupport.h"
#include "support/FakeReaderReporter.h"
#include "support/TestDataDir.h"
#include "views/ChartData.h"

using zeblin::test::FilterBoxHost;
using zeblin::test::LogRecorder;
using zeblin::test::MessageRecorder;
using zeblin::test::PumpFor;
using zeblin::test::PumpUntil;
using zeblin::test::TempDir;

namespace {

// Collects load events (from any thread) while it lives.
class LoadEventRecorder {
  public:
    // Replaces the current sink and keeps it for the destructor. Events are not passed on to the
    // old sink meanwhile. The callback holds this object's address and may run on the loader
    // thread, so it locks before it appends.
    LoadEventRecorder() {
        previous_ = SetLoadEventSink([this](LoadEvent e, const void*, const wxString& t) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back({e, t});
        });
    }
    // Puts back the sink found at construction, so nested recorders have to end in reverse order
    // of their creation.
    ~LoadEventRecorder() { SetLoadEventSink(previous_); }
    // Returns a copy in order of arrival, made under the lock, so that a caller can walk through
    // it while a loader still adds events.
    std::vector<wxString> Texts(LoadEvent kind) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<wxString> texts;
        for (const auto& e : events_)
            if (e.first == kind) texts.push_back(e.second);
        return texts;
    }
    // Takes the lock through Texts; the mutex is not recursive, so this must not be called with it
    // held.
    int Count(LoadEvent kind) const { return int(Texts(kind).size()); }
    // The marker text keeps "no status at all" apart from an empty status, which an open does
    // send.
    wxString LastStatus() const {
        std::vector<wxString> s = Texts(LoadEvent::PageStatus);
        return s.empty() ? wxString("<none>") : s.back();
    }
    // Needed before a second load in the same test: WaitForEnd looks at everything recorded since
    // the last call of this.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

  private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::vector<std::pair<LoadEvent, wxString>> events_;
    LoadEventSink previous_;
};

// Builds the list that OpenFiles and AppendFiles take over by unique_ptr, which is why a new one
// is made for each call. Paths are decoded as UTF-8.
std::unique_ptr<wxArrayString> Files(const std::vector<std::string>& paths) {
    auto list = std::make_unique<wxArrayString>();
    for (const auto& p : paths) list->Add(wxString::FromUTF8(p));
    return list;
}

// Gives the names without their directory, in scene order, so that expectations do not depend on
// where the temporary directory lies.
std::vector<wxString> ObjectNames(const Scene3D& scene) {
    std::vector<wxString> names;
    for (const auto& o : scene.objects) names.push_back(o->sourceFile.GetFullName());
    return names;
}

// Waits, without running the GUI's events, until the loader has queued something for the GUI thread.
bool WaitForQueuedHandOver() {
    // The deadline turns a loader that hands nothing over into a failed test instead of one that
    // hangs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!wxTheApp->HasPendingEvents() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked again after the loop, because the loop also ends at the deadline; a timeout with an
    // empty queue gives false.
    return wxTheApp->HasPendingEvents();
}

// Supplies a frame, a sizer, a profile and one page, together with the recorders. Tests that close
// a page or need several make more of them with NewScene in the same frame.
class Scene3DImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "import");
        sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        profile = std::make_shared<Profile>();
        scene = NewScene();
    }
    // The scene goes first because it was built on the raw frame and sizer pointers. Destroying a
    // wxFrame only schedules its deletion, so the event loop gets a turn afterwards.
    void TearDown() override {
        scene.reset();
        // GoogleTest runs TearDown even when SetUp stopped early, and then there may be no frame
        // yet.
        if (frame) frame->Destroy();
        PumpFor(0);
    }

    std::unique_ptr<Scene3D> NewScene() { return std::make_unique<Scene3D>(frame, sizer, profile); }

    // A small cloud: header then three rows; each field's value is its column number plus the row.
    std::string Cloud(const std::string& name, const std::string& header) {
        // One more than the commas: "X,Y,Z,P" has three, so four columns. The rows then read
        // "1,2,3,4", "2,3,4,5" and "3,4,5,6", which makes P run from 4 to 6.
        int columns = 1 + int(std::count(header.begin(), header.end(), ','));
        std::string text = header + "\n";
        for (int row = 0; row < 3; ++row) {
            for (int c = 0; c < columns; ++c) text += (c ? "," : "") + std::to_string(c + row + 1);
            text += "\n";
        }
        return dir.Write(name, text);
    }

    // Writes count files with the same four fields, so that the field check finds nothing to
    // object to. Numbers are padded to two digits: stem "a" and count 5 give a01.csv to a05.csv.
    std::vector<std::string> Series(const std::string& stem, int count) {
        std::vector<std::string> paths;
        char name[64];
        for (int i = 1; i <= count; ++i) {
            snprintf(name, sizeof name, "%s%02d.csv", stem.c_str(), i);
            paths.push_back(Cloud(name, "X,Y,Z,P"));
        }
        return paths;
    }

    // Runs the GUI's events until a load has ended, which the hand-overs from the loader need in
    // order to arrive. It returns true at once if an end is already recorded.
    bool WaitForEnd() {
        return PumpUntil([this] { return events.Count(LoadEvent::LoadFinished) > 0; }, 60000);
    }

    // After the end of a load: its thread is gone and nothing more arrives.
    void Settle(Scene3D& s) {
        // The order matters: once the thread is joined it can queue nothing more, so the pumping
        // that follows meets whatever was left in the queue.
        s.JoinLoaderThreads();
        PumpFor(30);
    }

    // Members are destroyed in reverse order, so the directory and the recorders declared here
    // outlive the scene declared last.
    TempDir dir;
    LoadEventRecorder events;
    LogRecorder log;
    wxFrame* frame = nullptr;
    wxBoxSizer* sizer = nullptr;
    std::shared_ptr<Profile> profile;
    std::unique_ptr<Scene3D> scene;
};

}  // namespace

// The names are compared up to their first digit, with regard to case and without the directory:
// run12 and run7 both give "run". A name that begins with a digit leaves nothing to compare, so
// 1a.csv and 2b.txt count as the same although their extensions differ.
TEST(SameNameIgnoringDigits, CutsAtTheFirstDigit) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"/d/run12.csv", "/e/run7.csv", true},
        {"/d/Run1.csv", "/d/run1.csv", false},
        {"/d/1a.csv", "/d/2b.txt", true},
        {"/d/step1.csv", "/d/step3.csv", true},
        {"/d/pressure01.csv", "/d/velocity01.csv", false},
        {"/d/run.csv", "/d/run.csv", true},
        {"/d/run.csv", "/d/runs1.csv", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameNameIgnoringDigits(wxFileName(c.a), wxFileName(c.b)), c.same) << c.a << " " << c.b;
}

// An open with nothing to load succeeds and empties the scene, and a single file is read within
// the call itself, so none of the three needs a loader thread.
TEST_F(Scene3DImportTest, NoListEmptyListAndOneFileStartNoThread) {
    FileOptionsData options;
    EXPECT_TRUE(scene->OpenFiles(nullptr, SceneKind::Assembly, options));
    EXPECT_EQ(scene->sceneKind, SceneKind::Assembly);
    EXPECT_TRUE(scene->objects.empty());
    const int generation = scene->loadGeneration;
    EXPECT_NE(generation, 0);

    // An open without files still takes a new generation, just as one with files does.
    EXPECT_TRUE(scene->OpenFiles(std::make_unique<wxArrayString>(), SceneKind::TimeSeries, options));
    EXPECT_EQ(scene->loadGeneration, generation + 1);

    options.generatePointIds = true;
    options.useExtendedReader = true;
    // The upper-case extension checks that the file type is stored in lower case.
    ASSERT_TRUE(scene->OpenFiles(Files({Cloud("one.CSV", "X,Y,Z,P")}), SceneKind::TimeSeries, options));
    ASSERT_EQ(scene->objects.size(), 1u);
    EXPECT_EQ(scene->objects[0]->fileType, "csv");
    EXPECT_EQ(scene->objects[0]->pointCount, 3);
    EXPECT_TRUE(scene->generatePointIds);
    EXPECT_TRUE(scene->useExtendedReader);
    EXPECT_EQ(scene->loadedFileCount, 1);
    EXPECT_FALSE(scene->loaderThread);
    // Three opens each send an empty status first; the last one adds the count of its single file.
    EXPECT_EQ(events.Texts(LoadEvent::PageStatus), (std::vector<wxString>{"", "", "", "File 1 / 1"}));
    // Gives a stray end event the time to arrive before its absence is checked. A one-file open
    // sends no LoadFinished, so a caller must not wait for one.
    PumpFor(20);
    EXPECT_EQ(events.Count(LoadEvent::LoadFinished), 0);
}

// INT_MAX must not be incremented, as signed overflow is undefined, and it starts again at 1. From
// -1 the next value would be 0, which is skipped, so that gives 1 as well.
TEST_F(Scene3DImportTest, GenerationSkipsZeroAfterTheLargestValue) {
    scene->loadGeneration = INT_MAX;
    EXPECT_EQ(scene->NextLoadGeneration(), 1);
    scene->loadGeneration = -1;
    EXPECT_EQ(scene->NextLoadGeneration(), 1);
}

// The first file is read before OpenFiles returns, so its failure can be shown in a box and
// returned as false. The readable second file is not tried, and the scene stays empty.
TEST_F(Scene3DImportTest, FirstFileThatCannotBeReadFailsTheOpen) {
    MessageRecorder boxes;
    EXPECT_FALSE(scene->OpenFiles(Files({dir.File("missing.csv"), Cloud("b.csv", "X,Y,Z")}),
                                  SceneKind::TimeSeries, FileOptionsData()));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    EXPECT_TRUE(scene->objects.empty());
    EXPECT_EQ(scene->loadedFileCount, 0);
    EXPECT_FALSE(scene->loaderThread);
}

TEST_F(Scene3DImportTest, LoadFileCountsStampsTypesAndNeverClearsTheFlag) {
    const std::string path = Cloud("typed.txt", "X,Y,Z,P");
    // This profile types P as "int" while the scene's own does not, so the type found on the
    // loaded object tells which of the two was used.
    auto request = std::make_shared<Profile>();
    request->DefaultFieldList = "X,Y,Z,P";
    request->AddField("P", "int", false, "", "");
    FileOptionsData options;
    std::atomic<bool> flag{false};
    SceneDataList objects;
    // Set to false beforehand, so that finding it true later proves that LoadFile set it.
    scene->filterValid = false;
    ASSERT_TRUE(scene->LoadFile(false, wxString::FromUTF8(path), options, flag, request, objects));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->fileType, "txt");
    ASSERT_NE(objects[0]->FindField("P"), nullptr);
    EXPECT_EQ(objects[0]->FindField("P")->dataType, "int");  // the request's profile, not the scene's
    EXPECT_EQ(scene->loadedFileCount, 1);
    EXPECT_TRUE(scene->filterValid);

    flag = true;  // a cancel that came just before the file
    // The flag belongs to the caller. Were LoadFile to reset it on entry, a cancel that fell
    // between two files would be lost; here the file is refused, the flag stays set and the count
    // stays at 1.
    EXPECT_FALSE(scene->LoadFile(true, wxString::FromUTF8(path), options, flag, request, objects));
    EXPECT_TRUE(flag.load());
    EXPECT_EQ(scene->loadedFileCount, 1);
}

TEST_F(Scene3DImportTest, FiveFilesWhoseThirdIsBroken) {
    std::vector<std::string> files = Series("a", 5);
    // This path is never written, so the loader fails on it after a01 and a02 have been read.
    files[2] = dir.File("a03-missing.csv");
    ASSERT_TRUE(scene->OpenFiles(Files(files), SceneKind::TimeSeries, FileOptionsData()));
    ASSERT_TRUE(WaitForEnd());
    Settle(*scene);

    // The load keeps what came before the failure and does not go on to a04 and a05.
    EXPECT_EQ(ObjectNames(*scene), (std::vector<wxString>{"a01.csv", "a02.csv"}));
    EXPECT_EQ(scene->loadedFileCount, 2);
    EXPECT_EQ(events.Count(LoadEvent::LoadFinished), 1);
    // The total shrinks from the five requested to the two kept, so the page does not look as if
    // it still waited for files.
    EXPECT_EQ(events.LastStatus(), "File 2 / 2");
    // The reader's failure went to the frame as an event; no box was raised off the GUI thread.
    std::vector<wxString> errors = events.Texts(LoadEvent::ErrorMessage);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].Find("a03-missing.csv"), wxNOT_FOUND);
    // The failed file leaves the page idle: a further append is taken and loads.
    events.Clear();
    // An append goes through the loader even for a single file, so it does end with LoadFinished,
    // unlike an open of one file.
    ASSERT_TRUE(scene->AppendFiles(Files({Cloud("a06.csv", "X,Y,Z,P")}), FileOptionsData(), nullptr));
    ASSERT_TRUE(WaitForEnd());
    Settle(*scene);
    EXPECT_EQ(ObjectNames(*scene), (std::vector<wxString>{"a01.csv", "a02.csv", "a06.csv"}));
}

// Runs one page through several series whose headers differ, reopening it for each case. A field
// that is new in the second step is merged into the first; other differences end the load and keep
// the steps before them.
TEST_F(Scene3DImportTest, FieldCheckBetweenSteps) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;  // name, header
        std::vector<wxString> kept;
        // Whether the first step ends up with a field T that its own file does not have.
        bool firstGetsT;
        const char* error;   // the error box's text, or empty
        const char* logged;  // the log line, or empty
        const char* status;
    };
    // Names the first step and the offending one, not two neighbours: in the first case step3
    // lacks the T that step1 has just gained from step2.
    const char* series = "Different fields in 'step1.csv' and 'step3.csv'.  Stopping file load.";
    // The stop is an error message where the names before the digits agree, as with step1 and
    // step3. It is a log line where they differ, as with pressure01 and velocity01, since such
    // files need not be one series.
    const Case cases[] = {
        {"extra field merged, missing field stops",
         {{"step1.csv", "X,Y,Z,P"}, {"step2.csv", "X,Y,Z,P,T"}, {"step3.csv", "X,Y,Z,P"}},
         {"step1.csv", "step2.csv"},
         true,
         series,
         "",
         "File 2 / 2"},
        {"merge only while one step is held",
         {{"step1.csv", "X,Y,Z,P"}, {"step2.csv", "X,Y,Z,P"}, {"step3.csv", "X,Y,Z,P,T"}},
         {"step1.csv", "step2.csv"},
         false,
         series,
         "",
         "File 2 / 2"},
        {"unrelated names only log",
         {{"pressure01.csv", "X,Y,Z,P"}, {"velocity01.csv", "X,Y,Z,V"}},
         {"pressure01.csv"},
         false,
         "",
         "Different fields in 'pressure01.csv' and 'velocity01.csv'.  Stopping file load.",
         "File 1 / 1"},
        {"case of names ignored",
         {{"c1.csv", "x,y,z,P"}, {"c2.csv", "X,Y,Z,p"}},
         {"c1.csv", "c2.csv"},
         false,
         "",
         "",
         "File 2 / 2"},
        // The loader reads on while the page checks a step: what it read after the step that stops
        // the load is dropped, and uncounted, with it.
        {"files read after the stop are dropped",
         {{"run1.csv", "X,Y,Z,P"},
          {"run2.csv", "X,Y,Z,V"},
          {"run3.csv", "X,Y,Z,V"},
          {"run4.csv", "X,Y,Z,V"},
          {"run5.csv", "X,Y,Z,V"},
          {"run6.csv", "X,Y,Z,V"}},
         {"run1.csv"},
         false,
         "Different fields in 'run1.csv' and 'run2.csv'.  Stopping file load.",
         "",
         "File 1 / 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.Clear();
        log.Clear();
        std::vector<std::string> paths;
        for (const auto& f : c.files) paths.push_back(Cloud(f.first, f.second));
        ASSERT_TRUE(scene->OpenFiles(Files(paths), SceneKind::TimeSeries, FileOptionsData()));
        ASSERT_TRUE(WaitForEnd());
        Settle(*scene);

        EXPECT_EQ(ObjectNames(*scene), c.kept);
        // The count has to follow the objects kept, not the files read, because the loader may be
        // ahead of the page when the load stops.
        EXPECT_EQ(scene->loadedFileCount, int(c.kept.size()));
        EXPECT_EQ(events.LastStatus(), c.status);
        std::vector<wxString> errors = events.Texts(LoadEvent::ErrorMessage);
        EXPECT_EQ(errors.size(), std::string(c.error).empty() ? 0u : 1u);
        if (!errors.empty()) {
            EXPECT_EQ(errors[0], c.error);
        }
        // Other lines may be logged around it, so the expected text is looked for among all of
        // them.
        bool logged = false;
        for (const auto& line : log.Lines()) logged = logged || line.text == c.logged;
        EXPECT_EQ(logged, !std::string(c.logged).empty());

        const SceneData& first = *scene->objects.front();
        // The array in the data set and the entry in the field table are checked separately, as a
        // merge has to add both.
        vtkDataArray* t = first.dataSet->GetPointData()->GetArray("T");
        EXPECT_EQ(t != nullptr, c.firstGetsT);
        EXPECT_EQ(first.FindField("T") != nullptr, c.firstGetsT);
        if (t) {
            // The merged field holds one value per point, here three, and all are zero because the
            // file had none to give.
            ASSERT_EQ(t->GetNumberOfTuples(), first.pointCount);
            for (vtkIdType i = 0; i < t->GetNumberOfTuples(); ++i) EXPECT_EQ(t->GetTuple1(i), 0.0);
        }
    }
}

// While the GUI thread is busy the loader reads on: the files it read meanwhile reach the page
// together, in order, and when one of them stops the load, those after it in the same hand-over are
// dropped and uncounted.
TEST_F(Scene3DImportTest, FilesReadWhileThePageIsBusyGoOverTogetherAndAStopAmongThemUncountsTheRest) {
    // run1 and run2 share their fields, while run3 to run6 carry V in place of P. So run3 is the
    // step that stops the load.
    std::vector<std::string> paths = {Cloud("run1.csv", "X,Y,Z,P"), Cloud("run2.csv", "X,Y,Z,P")};
    for (const char* name : {"run3.csv", "run4.csv", "run5.csv", "run6.csv"})
        paths.push_back(Cloud(name, "X,Y,Z,V"));
    ASSERT_TRUE(scene->OpenFiles(Files(paths), SceneKind::TimeSeries, FileOptionsData()));
    // No events run meanwhile: run2 waits for the page, run3 to run6 are read behind it.
    ASSERT_TRUE(WaitForQueuedHandOver());
    // The loader gets time to read further files while this thread runs no events; they pile up
    // behind the hand-over of run2.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(WaitForEnd());
    Settle(*scene);

    EXPECT_EQ(ObjectNames(*scene), (std::vector<wxString>{"run1.csv", "run2.csv"}));
    EXPECT_EQ(scene->loadedFileCount, 2);
    // There is no "File 3 / 6": run3 is rejected before it is announced, and the last status
    // corrects the total to the two files kept.
    EXPECT_EQ(events.Texts(LoadEvent::PageStatus),
              (std::vector<wxString>{"", "File 1 / 6", "File 2 / 6", "File 2 / 2"}));
    EXPECT_EQ(events.Texts(LoadEvent::ErrorMessage),
              (std::vector<wxString>{"Different fields in 'run1.csv' and 'run3.csv'.  Stopping file load."}));
}

TEST_F(Scene3DImportTest, AppendAddsToTheSceneWithItsProfileAndIsRefusedWhileLoading) {
    FileOptionsData options;
    // Unlike OpenFiles, which accepts a missing or empty list and clears the page, an append with
    // nothing to add returns false.
    EXPECT_FALSE(scene->AppendFiles(nullptr, options, nullptr));  // no box either
    EXPECT_FALSE(scene->AppendFiles(std::make_unique<wxArrayString>(), options, nullptr));

    ASSERT_TRUE(scene->OpenFiles(Files({Cloud("b1.csv", "X,Y,Z,P")}), SceneKind::TimeSeries, options));
    // Types P as "double", so that the appended steps can be told from b1, which the page's own
    // profile typed.
    auto appendProfile = std::make_shared<Profile>();
    appendProfile->AddField("P", "double", false, "", "");
    events.Clear();
    ASSERT_TRUE(scene->AppendFiles(Files({Cloud("b2.csv", "X,Y,Z,P"), Cloud("b3.csv", "X,Y,Z,P")}), options,
                                   appendProfile));
    ASSERT_TRUE(WaitForEnd());
    Settle(*scene);
    EXPECT_EQ(ObjectNames(*scene), (std::vector<wxString>{"b1.csv", "b2.csv", "b3.csv"}));
    // The counts cover the whole scene: the step already there is number 1 of 3, and the two
    // appended ones follow.
    EXPECT_EQ(events.Texts(LoadEvent::PageStatus),
              (std::vector<wxString>{"File 1 / 3", "File 2 / 3", "File 3 / 3"}));
    EXPECT_EQ(scene->objects[0]->FindField("P")->dataType, "float");
    EXPECT_EQ(scene->objects[2]->FindField("P")->dataType, "double");

    // While a series still loads (its hand-over waits for the GUI), a further append is refused.
    ASSERT_TRUE(scene->OpenFiles(Files(Series("s", 5)), SceneKind::TimeSeries, options));
    // Created only now, so the one message it holds must come from the refused append.
    MessageRecorder boxes;
    // No events run between the open and this call, so the series cannot have ended. It is left
    // unfinished, and TearDown closes the page under it.
    EXPECT_FALSE(scene->AppendFiles(Files({Cloud("late.csv", "X,Y,Z,P")}), options, nullptr));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Files are still loading.  Please wait.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
}

// A 50-file series is loading, its next hand-over already queued for the GUI thread, when the load
// is cancelled, replaced or its page closed; some of these happen while the GUI thread holds the
// application lock (a command run from a reader's yield). Nothing of the old load may reach a scene,
// the loader must end (no deadlock), and the load ends exactly once.
TEST_F(Scene3DImportTest, CancelReopenOrCloseWhileASeriesLoads) {
    enum Action { Cancel, Reopen, ReopenHoldingLock, Close, CloseHoldingLock };
    const std::vector<std::string> series = Series("long", 50);
    const std::string other = Cloud("other.csv", "X,Y,Z,P");
    for (Action action : {Cancel, Reopen, ReopenHoldingLock, Close, CloseHoldingLock}) {
        SCOPED_TRACE(int(action));
        // A page for each action, since two of them destroy it.
        std::unique_ptr<Scene3D> s = NewScene();
        PumpFor(5);  // so that what is queued next is the loader's
        events.Clear();
        ASSERT_TRUE(s->OpenFiles(Files(series), SceneKind::TimeSeries, FileOptionsData()));
        ASSERT_TRUE(WaitForQueuedHandOver());

        switch (action) {
            case Cancel:
                // The load to cancel is named by its generation. The thread has to be gone when
                // the call returns, as the next check shows.
                s->CancelFileLoad(s->loadGeneration);
                EXPECT_FALSE(s->loaderThread);
                break;
            case Reopen:
                // A one-file open sends no LoadFinished of its own, so the single end counted
                // below belongs to the series it replaced.
                ASSERT_TRUE(s->OpenFiles(Files({other}), SceneKind::TimeSeries, FileOptionsData()));
                break;
            case ReopenHoldingLock: {
                // The GUI thread holds the lock while the call has to get rid of the loader. If
                // the loader needed this lock to end and the call simply waited for it, neither
                // would go on.
                std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
                ASSERT_TRUE(s->OpenFiles(Files({other}), SceneKind::TimeSeries, FileOptionsData()));
                break;
            }
            case Close:
                // Destroying the page has to end its loader as well; the end event still reaches
                // the recorder, which does not depend on the page.
                s.reset();
                break;
            case CloseHoldingLock: {
                std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
                s.reset();
                break;
            }
        }
        ASSERT_TRUE(WaitForEnd());
        // The page is null after the two closing actions, and then there is nothing left to join.
        if (s) Settle(*s);
        PumpFor(30);  // the queued hand-over runs now and must be dropped

        EXPECT_EQ(events.Count(LoadEvent::LoadFinished), 1);
        if (action == Cancel) {
            // long01 was read inside OpenFiles and stays. The hand-over that was queued before the
            // cancel must add nothing to it.
            EXPECT_EQ(ObjectNames(*s), (std::vector<wxString>{"long01.csv"}));
        } else if (action == Reopen || action == ReopenHoldingLock) {
            EXPECT_EQ(ObjectNames(*s), (std::vector<wxString>{"other.csv"}));
        }
    }
}

TEST_F(Scene3DImportTest, FiltersOnACellFieldOfALegacyGridKeepTheCellsWhoseValuePasses) {
    // Three quads in a row along x, with the cell field "Stress" and the point field "T" = x.
    vtkNew<vtkUnstructuredGrid> grid;
    vtkNew<vtkPoints> points;
    vtkNew<vtkFloatArray> t;
    t->SetName("T");
    // Point 2 * i + j lies at x = i, y = j, which gives eight points in two rows of four.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            points->InsertNextPoint(i, j, 0);
            t->InsertNextValue(static_cast<float>(i));
        }
    grid->SetPoints(points);
    vtkNew<vtkFloatArray> stress;
    stress->SetName("Stress");
    for (int i = 0; i < 3; ++i) {
        // The corners go round the outline: for i = 1 they are points 2, 4, 5 and 3, at (1,0),
        // (2,0), (2,1) and (1,1). In plain numerical order the quad would cross itself.
        const vtkIdType quad[4] = {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1};
        grid->InsertNextCell(VTK_QUAD, 4, quad);
        stress->InsertNextValue(100.f + 150.f * i);  // 100, 250, 400
    }
    grid->GetCellData()->AddArray(stress);
    grid->GetPointData()->AddArray(t);
    const std::string path = dir.File("plate.vtk");
    vtkNew<vtkUnstructuredGridWriter> writer;
    writer->SetFileName(path.c_str());
    writer->SetInputData(grid);
    ASSERT_EQ(writer->Write(), 1);

    FileOptionsData options;
    ASSERT_TRUE(scene->OpenFiles(Files({path}), SceneKind::TimeSeries, options));
    ASSERT_EQ(scene->objects.size(), 1u);
    std::shared_ptr<SceneData> plate = scene->objects[0];
    ASSERT_TRUE(plate->FindField("Stress"));
    FilterBoxHost box;
    // Lets the scene take its filter text from this box. The box is local to the test and the
    // scene is not, so the pointer is cleared at the end.
    scene->frame = &box;
    scene->SelectStep(0, true, 0);

    MessageRecorder boxes;
    // The third text spells the field in lower case. In the last one, Stress leaves the quads 250
    // and 400; the first of these has points at x = 1 and x = 2 and is kept although only those at
    // x = 1 pass, while the other starts at x = 2 and goes.
    const struct {
        const char* text;
        std::vector<double> kept;
    } cases[] = {
        {"Stress > -1", {100, 250, 400}},
        {"Stress > 300", {400}},
        {"stress <= 250", {100, 250}},
        {"Stress > 200 and T < 1.5", {250}},  // the middle quad has points at x = 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        box.text = c.text;
        // Set again for each text, so that the state one case leaves behind cannot decide the
        // next.
        scene->filterValid = true;
        scene->SelectStep(0, false, 0);  // filtered again from the box's text
        ASSERT_TRUE(plate->filteredDataSet);
        vtkDataArray* kept = plate->filteredDataSet->GetCellData()->GetArray("Stress");
        ASSERT_TRUE(kept);
        std::vector<double> values;
        for (vtkIdType i = 0; i < kept->GetNumberOfTuples(); ++i) values.push_back(kept->GetTuple1(i));
        std::sort(values.begin(), values.end());  // the surface filter may order the cells its own way
        EXPECT_EQ(values, c.kept);
        // One polygon per value kept: the quads must come through whole, not split into triangles.
        EXPECT_EQ(plate->filteredDataSet->GetNumberOfPolys(), static_cast<vtkIdType>(c.kept.size()));
    }
    EXPECT_TRUE(boxes.Messages().empty());

    // Coloured by the cell field, the cells show their own values.
    box.text = "Stress > 200";
    scene->ColorByField("Stress", false);
    auto* mapper = vtkPolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    ASSERT_TRUE(mapper);
    EXPECT_EQ(mapper->GetScalarMode(), VTK_SCALAR_MODE_USE_CELL_FIELD_DATA);
    // The range is that of the two cells left by the filter; with the cell of 100 still in, it
    // would start there.
    EXPECT_EQ(mapper->GetScalarRange()[0], 250);
    EXPECT_EQ(mapper->GetScalarRange()[1], 400);
    // The box is about to go out of scope, while the scene lives on until TearDown.
    scene->frame = nullptr;
}

// A DEM that GDAL wrote (tests/import/data/peers/dem/heights.dem, heights 100 to 150 m) opens on a
// time-series page at its true height, and colouring it by "Elevation" takes the reader's label format
// without a warning about it.
TEST_F(Scene3DImportTest, GdalTerrainColouredByElevation) {
    FileOptionsData options;
    const std::string path = std::string(TestDataDir()) + "/peers/dem/heights.dem";
    ASSERT_TRUE(scene->OpenFiles(Files({path}), SceneKind::TimeSeries, options));
    ASSERT_EQ(scene->objects.size(), 1u);
    const SceneData& terrain = *scene->objects[0];
    // VTK orders bounds as x, y, z with minimum before maximum, so entries 4 and 5 are the lowest
    // and the highest height.
    EXPECT_EQ(terrain.bounds[4], 100);
    EXPECT_EQ(terrain.bounds[5], 150);
    scene->SelectStep(0, true, 0);
    // Drops what opening and selecting logged, so that the check below concerns the colouring
    // alone.
    log.Clear();
    scene->ColorByField("Elevation", false);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.Find("label format"), wxNOT_FOUND) << line.text;
    EXPECT_STREQ(scene->scalarBarActor->GetLabelFormat(), "%-7.1f");
    auto* mapper = vtkPolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    ASSERT_TRUE(mapper);
    EXPECT_STREQ(mapper->GetArrayName(), "Elevation");
    EXPECT_EQ(mapper->GetScalarRange()[0], 100);
    EXPECT_EQ(mapper->GetScalarRange()[1], 150);
}

TEST_F(Scene3DImportTest, FiniteElementModelBecomesItsResultStepsOnATimeSeriesPage) {
    // Four nodes in the plane y = 0 and one quad over them: the smallest model that still has a
    // mesh to show.
    const wxString model = wxString::FromUTF8(
        dir.Write("model.fe", "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 0 1\nnode 4 1 0 1\nquad4 1 1 1 2 3 4\n"));
    FileOptionsData options;
    std::atomic<bool> flag{false};
    SceneDataList objects;
    ASSERT_EQ(scene->sceneKind, SceneKind::TimeSeries);

    // Without results the model is the mesh.
    ASSERT_TRUE(scene->LoadFile(false, model, options, flag, nullptr, objects));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->fileType, "fe");
    // The scene and the list share one object here, since without results the mesh is itself the
    // step.
    EXPECT_EQ(scene->feModel, objects[0]);

    // With results, appended with another profile: the steps, typed by that profile.
    dir.Write("model.out",
              "results\n\nnode_result, dispx, stress\ntime/step 1\n1, 1, 5\n\ntime/step 2\n2, 1, 6\n");
    auto request = std::make_shared<Profile>();
    request->AddField("stress", "int", false, "", "");
    // The same path as before, but now model.out lies beside it and its two time steps are loaded.
    // They replace the mesh in the list: adding to it would give three objects.
    ASSERT_TRUE(scene->LoadFile(false, model, options, flag, request, objects));
    ASSERT_EQ(objects.size(), 2u);
    for (const auto& step : objects) {
        EXPECT_EQ(step->fileType, "fe");
        // The steps name the results file as their source but keep the type of the model.
        EXPECT_EQ(step->sourceFile.GetFullName(), "model.out");
        ASSERT_NE(step->FindField("stress"), nullptr);
        EXPECT_EQ(step->FindField("stress")->dataType, "int");
    }
    // The mesh is no longer in the list, yet the scene still holds it, with the four nodes of the
    // model file.
    ASSERT_TRUE(scene->feModel);
    EXPECT_EQ(scene->feModel->sourceFile.GetFullName(), "model.fe");
    EXPECT_EQ(scene->feModel->pointCount, 4);

    // Broken results fail the file and clear the model.
    dir.Write("model.out", "results\n\nnode, dispx\ntime/step\n");
    MessageRecorder boxes;
    EXPECT_FALSE(scene->LoadFile(false, model, options, flag, nullptr, objects));
    // A failure leaves neither the two steps of the previous load nor the old model behind, so no
    // stale results remain under the file's name.
    EXPECT_TRUE(objects.empty());
    EXPECT_FALSE(scene->feModel);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Expected field 'node_result' not found.");
}

namespace {

// What a page does with each field of its step, in words that leave out how the names are spelled:
// the colouring (mapper range and scalar-bar title), the filter "temperature > 22", the chart values
// of the filtered step and the arrays that a VTP file of it holds.
std::vector<std::string> FieldUse(Scene3D& scene, FilterBoxHost& box, const std::string& vtp) {
    // Each use becomes a line of text, so two pages can be compared as plain lists. The order of
    // the colour lines follows the field table and thus has to agree as well.
    std::vector<std::string> use;
    std::shared_ptr<SceneData> step = scene.objects.at(0);
    scene.frame = &box;
    for (const auto& [key, field] : *step->fieldTable) {
        if (field->isX || field->isY || field->isZ) continue;
        // Lower case removes the one difference between the pages that is intended, the spelling
        // of the names.
        const std::string name = wxString::FromUTF8(key).Lower().utf8_string();
        // An empty filter text before each field, so that the colour range covers the whole step.
        box.text.clear();
        scene.filterValid = true;
        scene.SelectStep(0, false, 0);
        scene.ColorByField(key, false);
        auto* mapper = vtkPolyDataMapper::SafeDownCast(scene.partActors.at(0)->GetMapper());
        use.push_back(wxString::Format("colour %s: %s %g to %g, bar '%s'", name,
                                       mapper->GetScalarVisibility() ? "on" : "off",
                                       mapper->GetScalarRange()[0], mapper->GetScalarRange()[1],
                                       scene.scalarBarActor->GetTitle())
                          .utf8_string());
    }
    box.text = "temperature > 22";
    scene.filterValid = true;
    scene.SelectStep(0, false, 0);
    // A step without a filtered data set reads as -1 points, which keeps it apart from a filter
    // that let nothing through.
    use.push_back(
        "filter: " +
        std::to_string(step->filteredDataSet ? step->filteredDataSet->GetNumberOfPoints() : vtkIdType(-1)) +
        " points");
    FieldInfo* temperature = step->FindField("temperature");
    if (temperature) {
        // An exception becomes a line of the result, so that a chart failing on one page shows up
        // as a difference instead of ending the test.
        try {
            const ChartItems items(ChartDataSet(*step));
            vtkSmartPointer<vtkDataArray> column =
                MakeChartColumn(ChartValuesOf(*step, temperature, items), false, "T");
            // Starts above the temperatures expected here, so the first value replaces it; an
            // empty column would report it unchanged.
            double low = 1e9;
            for (vtkIdType i = 0; i < column->GetNumberOfTuples(); ++i)
                low = std::min(low, column->GetTuple1(i));
            use.push_back(wxString::Format("chart: %lld values from %g", column->GetNumberOfTuples(), low)
                              .utf8_string());
        } catch (const std::exception& e) {
            use.push_back(std::string("chart: ") + e.what());
        }
    }
    zeblin::test::FakeReaderReporter reporter;
    // Read back from disk instead of trusting the call's result. If writing fails there is no
    // export line, and the caller notices because the last line then starts differently.
    if (WriteVtpFile(reporter, wxString::FromUTF8(vtp), true, {step})) {
        vtkNew<vtkXMLPolyDataReader> reader;
        reader->SetFileName(vtp.c_str());
        reader->Update();
        vtkPointData* written = reader->GetOutput()->GetPointData();
        std::string arrays = "export:";
        for (int i = 0; i < written->GetNumberOfArrays(); ++i)
            arrays += wxString::Format(" %s[%lld]", wxString::FromUTF8(written->GetArrayName(i)).Lower(),
                                       written->GetAbstractArray(i)->GetNumberOfTuples())
                          .utf8_string();
        use.push_back(arrays);
    }
    // The box belongs to the caller and may end before the scene does.
    scene.frame = nullptr;
    return use;
}

}  // namespace

// A logger's table as pandas writes it (tests/import/data/peers/make-pandas.sh), its names in lower
// case where the profile spells "Temperature", "Pressure" and "Density", beside the same rows under
// the profile's spellings on a page of their own: every field colours, filters, charts and exports
// alike on both pages, and "temperature > 22" keeps the 61 rows that pandas counts.
TEST_F(Scene3DImportTest, FieldsInAnyLetterCaseWorkAsTheProfileSpellsThem) {
    const std::string bytes =
        zeblin::test::ReadFileBytes(zeblin::test::PeerFixture("text/pandas-logger.csv"));
    const size_t headerEnd = bytes.find('\n');
    // Guards the replacement of the header below: the columns must be these, in this order, for
    // the new names to fit the same rows.
    ASSERT_EQ(bytes.substr(0, headerEnd), "time,x,y,z,temperature,pressure,density");
    const std::string lower = dir.Write("lower.csv", bytes);
    // The rest is taken from the line break onwards, so the new header keeps its line end and the
    // rows stay byte for byte the same.
    const std::string profiled =
        dir.Write("profiled.csv", "time,X,Y,Z,Temperature,Pressure,Density" + bytes.substr(headerEnd));

    std::vector<std::string> uses[2];
    const std::string paths[2] = {lower, profiled};
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(paths[page]);
        std::unique_ptr<Scene3D> opened = NewScene();
        FileOptionsData options;
        ASSERT_TRUE(opened->OpenFiles(Files({paths[page]}), SceneKind::TimeSeries, options));
        ASSERT_EQ(opened->objects.size(), 1u);
        FilterBoxHost box;
        uses[page] = FieldUse(*opened, box, dir.File("page" + std::to_string(page) + ".vtp"));
    }
    EXPECT_EQ(uses[0], uses[1]);
    const std::vector<std::string>& use = uses[1];
    // Equal lists could also be equally wrong, so the filter and the chart are compared with fixed
    // numbers too.
    EXPECT_NE(std::find(use.begin(), use.end(), "filter: 61 points"), use.end());
    EXPECT_NE(std::find(use.begin(), use.end(), "chart: 61 values from 22.02"), use.end());
    for (const char* name : {"temperature", "pressure", "density"}) {
        SCOPED_TRACE(name);
        const std::string colour = std::string("colour ") + name + ": on";
        // A match at position 0 means that the line starts with this text. Exactly one line per
        // field shows that the colouring was switched on and that the field is not listed twice
        // under two spellings.
        EXPECT_EQ(std::count_if(uses[0].begin(), uses[0].end(),
                                [&](const std::string& line) { return line.rfind(colour, 0) == 0; }),
                  1);
    }
    // The calls of back() below are undefined on an empty vector, so the test has to stop here in
    // that case.
    ASSERT_FALSE(uses[0].empty());
    EXPECT_EQ(uses[0].back().rfind("export:", 0), 0u);
    // The export holds all 120 rows although the filter in force keeps 61. The leading blank makes
    // the whole array name count, not just its end.
    for (const char* array : {" temperature[120]", " pressure[120]", " density[120]"})
        EXPECT_NE(uses[0].back().find(array), std::string::npos) << uses[0].back();
}
