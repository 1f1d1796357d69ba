/*
 * Checks what surrounds a reader while it loads: the options it is given, the reporter that
 * carries its messages and the context that holds its cancel flag. Messages are caught by
 * recorders for boxes, log lines and load events, so a test can tell which way each one went. The
 * same reporter class is used on the main thread and on a second one, where an error must arrive
 * as an event and not as a box.
 */
#include <gtest/gtest.h>

#include <thread>

#include "import/FileOptionsData.h"
#include "import/LoadEvents.h"
#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using zeblin::test::FakeReaderReporter;
using zeblin::test::LogRecorder;
using zeblin::test::MessageRecorder;

namespace {

struct RecordedEvent {
    LoadEvent event;
    wxString text;
};

// Collects load events (from any thread) while it lives.
class LoadEventRecorder {
  public:
    LoadEventRecorder() {
        // The sink captures this object, so the one it replaces is kept and put back by the
        // destructor; a sink left in place would write into a recorder that is gone.
        previous_ = SetLoadEventSink([this](LoadEvent e, const void*, const wxString& t) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back({e, t});
        });
    }
    ~LoadEventRecorder() { SetLoadEventSink(previous_); }
    std::vector<RecordedEvent> Events() {
        // The copy is made under the lock because another thread may be adding an event.
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

  private:
    std::mutex mutex_;
    std::vector<RecordedEvent> events_;
    LoadEventSink previous_;
};

}  // namespace

TEST(FileOptionsData, DefaultsAndCopies) {
    FileOptionsData o;
    EXPECT_TRUE(o.profileName.empty());
    EXPECT_FALSE(o.append || o.generatePointIds || o.loadIndividualObjects || o.assemblyMode ||
                 o.useBackgroundImage || o.useExtendedReader || o.createLithophane || o.invertLithophane);
    EXPECT_EQ(o.everyNth, 1);
    EXPECT_DOUBLE_EQ(o.lithophaneScale, 100.0);
    o.groupName = "G";
    o.everyNth = 3;
    FileOptionsData copy = o;
    o.groupName = "changed";
    EXPECT_EQ(copy.groupName, "G");
    EXPECT_EQ(copy.everyNth, 3);
}

TEST(StandardReaderReporter, ErrorsBecomeBoxesOnTheGuiThreadAndEventsOnTheLoaderThread) {
    MessageRecorder boxes;
    LoadEventRecorder events;
    LogRecorder log;
    {
        StandardReaderReporter gui;
        gui.Error("Bad file.");
        gui.Log("Loading a.");
    }
    std::thread loader([] {
        StandardReaderReporter inThread(true, LoadErrorRoute(nullptr));
        inThread.Error("Bad file in thread.");
        // No box can ask there: the question is answered as Cancel would be, and nothing is shown.
        EXPECT_FALSE(inThread.AskToContinue("Go on?", "Warning"));
        inThread.StartProgress("Reading x", "Read 0 points.");  // must not create a window here
        EXPECT_TRUE(inThread.UpdateProgress(50, "Read 1 points."));
        inThread.Yield();
        inThread.EndProgress();
    });
    // Joined before the checks, so that all the thread reports has arrived.
    loader.join();

    // One box only: neither the thread's error nor its question added another.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Bad file.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    auto ev = events.Events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].event, LoadEvent::ErrorMessage);
    EXPECT_EQ(ev[0].text, "Bad file in thread.");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Loading a.");
}

TEST(FakeReaderReporter, CancelsAtTheChosenUpdateAndTheContextSetsButNeverClearsTheFlag) {
    FakeReaderReporter fake;
    fake.cancelAtUpdate = 2;
    EXPECT_TRUE(fake.UpdateProgress(10, "a"));
    EXPECT_FALSE(fake.UpdateProgress(20, "b"));
    // The flag starts clear and the context works on this very variable, so Abort() shows in both.
    std::atomic<bool> abort{false};
    ReaderContext ctx(nullptr, false, abort, nullptr, fake);
    EXPECT_FALSE(ctx.Aborted());
    ctx.Abort();
    EXPECT_TRUE(abort.load());
    EXPECT_TRUE(ctx.Aborted());
}

TEST(PendingReaders, RefuseTheirFileWithAClearMessage) {
    FakeReaderReporter fake;
    std::atomic<bool> abort{false};
    ReaderContext ctx(nullptr, false, abort, nullptr, fake);
    // Starts with two null entries, so the empty list below proves that a refusal clears what was
    // there.
    SceneDataList objects(2);
    EXPECT_FALSE(RefuseUnavailableReader(ctx, "/data/run.d3plot", objects));
    EXPECT_TRUE(objects.empty());
    ASSERT_EQ(fake.Errors().size(), 1u);
    EXPECT_TRUE(fake.Errors()[0].StartsWith("Unable to read '/data/run.d3plot': ")) << fake.Errors()[0];
    // A refusal is an error and not a cancel, so the flag stays clear.
    EXPECT_FALSE(abort.load());
}
