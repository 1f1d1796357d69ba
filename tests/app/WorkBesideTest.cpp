#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/WorkBeside.h"
#include "support/FakeReaderReporter.h"

using zeblin::test::FakeReaderReporter;

// The GUI thread keeps the dialog moving with the work's fraction between the two percentages while
// the work runs beside it; Cancel there asks the work to stop, and the call returns once it has.
TEST(RunBeside, MovesTheDialogWhileTheWorkRunsAndCancelAsksItToStop) {
    FakeReaderReporter reporter;
    reporter.progressInterval = std::chrono::milliseconds(0);
    reporter.cancelWhen = [](const FakeReaderReporter::Progress& u) { return u.percent >= 40; };
    std::atomic<bool> sawStop{false};
    std::thread::id workThread;
    const bool done = RunBeside(
        reporter,
        [&](WorkBeside& work) {
            workThread = std::this_thread::get_id();
            // Moves on by one percent of its range every millisecond until asked to stop.
            for (int step = 0; step <= 100 && !work.StopAsked(); ++step) {
                work.SetFraction(step / 100.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            sawStop = work.StopAsked();
        },
        [](int percent) { return wxString::Format("%d%% done.", percent); }, 20, 60);
    EXPECT_FALSE(done);
    EXPECT_TRUE(sawStop);
    EXPECT_NE(workThread, std::this_thread::get_id());
    const auto updates = reporter.Updates();
    ASSERT_GE(updates.size(), 2u);
    for (const auto& update : updates) {
        EXPECT_GE(update.percent, 20);
        EXPECT_LE(update.percent, 60);
        EXPECT_EQ(update.message, wxString::Format("%d%% done.", update.percent));
    }
    // Nothing is updated after the Cancel: the toolkit's events are still taken, by yields.
    EXPECT_GE(updates.back().percent, 40);
    EXPECT_LT(updates[updates.size() - 2].percent, 40);
}

TEST(RunBeside, AnExceptionOfTheWorkComesBackOutOfTheCall) {
    FakeReaderReporter reporter;
    EXPECT_THROW(RunBeside(
                     reporter, [](WorkBeside&) { throw std::runtime_error("kernel failure"); },
                     [](int) { return wxString(); }),
                 std::runtime_error);
    EXPECT_TRUE(RunBeside(
        reporter, [](WorkBeside&) {}, [](int) { return wxString(); }));
}

// Work that ends within one pace of the reporter shows no dialog at all; one that lasts opens its own,
// which is closed when the work ends, also by an exception of the work.
TEST(RunBesideInDialog, OpensItsDialogOnlyOnceTheWorkLasts) {
    const auto message = [](int percent) { return wxString::Format("%d%% processed.", percent); };
    struct Case {
        const char* what;
        std::chrono::milliseconds pace;
        bool throws;
        int starts;
    } cases[] = {
        {"quick", std::chrono::hours(24), false, 0},
        {"lasting", std::chrono::milliseconds(0), false, 1},
        {"lasting, then failing", std::chrono::milliseconds(0), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeReaderReporter reporter;
        reporter.progressInterval = c.pace;
        const auto work = [&](WorkBeside& beside) {
            beside.SetFraction(0.5);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (c.throws) throw std::runtime_error("kernel failure");
        };
        if (c.throws)
            EXPECT_THROW(RunBesideInDialog(reporter, "Union", work, message), std::runtime_error);
        else
            EXPECT_TRUE(RunBesideInDialog(reporter, "Union", work, message));
        EXPECT_EQ(reporter.Starts(), c.starts);
        EXPECT_EQ(reporter.Ends(), c.starts);
        if (c.starts == 0) continue;
        EXPECT_EQ(reporter.ProgressTitles(), std::vector<wxString>{"Union"});
        EXPECT_FALSE(reporter.Updates().empty());
    }
}
