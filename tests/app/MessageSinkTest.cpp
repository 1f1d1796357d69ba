/*
 * Checks that message boxes and log lines end up in the recorders used by other tests. A recorder
 * catches messages from its construction until it goes out of scope, so the tests provoke a
 * message while one is alive and then read what it kept.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/ZeblinApp.h"
#include "support/TestSupport.h"

using zeblin::test::MessageRecorder;

TEST(MessageSink, BoxesReachTheRecorderWithTheirDefaultCaptions) {
    MessageRecorder rec;
    ZeblinApp::ShowError(nullptr, "Bad thing.");
    ZeblinApp::ShowWarning(nullptr, "Careful.");
    ZeblinApp::ShowInfo(nullptr, "Done.", "Result");
    ZeblinApp::ShowError(nullptr, "Other.", "Custom");
    ASSERT_EQ(rec.Messages().size(), 4u);
    EXPECT_EQ(rec.Messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(rec.Messages()[0].caption, "Error");
    EXPECT_EQ(rec.Messages()[0].text, "Bad thing.");
    EXPECT_EQ(rec.Messages()[1].kind, MessageKind::Warning);
    EXPECT_EQ(rec.Messages()[1].caption, "Warning");
    EXPECT_EQ(rec.Messages()[2].kind, MessageKind::Info);
    EXPECT_EQ(rec.Messages()[2].caption, "Result");
    EXPECT_EQ(rec.Messages()[3].caption, "Custom");
}

TEST(MessageSink, RecordersNestAndRestoreThePreviousSink) {
    MessageRecorder outer;
    {
        MessageRecorder inner;
        ZeblinApp::ShowError(nullptr, "inner");
        EXPECT_EQ(inner.Messages().size(), 1u);
    }
    // The inner recorder is gone by now, so the outer one must receive again. Its count of one
    // also shows that the inner message was not passed on to it.
    ZeblinApp::ShowError(nullptr, "outer");
    ASSERT_EQ(outer.Messages().size(), 1u);
    EXPECT_EQ(outer.Messages()[0].text, "outer");
}

TEST(LogSink, LinesFromAnotherThreadReachTheRecorderInOrder) {
    zeblin::test::LogRecorder rec;
    std::thread t([] {
        PostLogMessage("first");
        PostLogMessage("second", "YELLOW");
    });
    // Joining first ensures that both lines were posted before they are read.
    t.join();
    auto lines = rec.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "first");
    EXPECT_TRUE(lines[0].colour.empty());
    EXPECT_EQ(lines[1].text, "second");
    EXPECT_EQ(lines[1].colour, "YELLOW");
}
