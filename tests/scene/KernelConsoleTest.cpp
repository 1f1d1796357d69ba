// The capture of what the CAD kernel prints: per thread, nested, never through std::cout.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <thread>

#include <Message.hxx>
#include <Message_Messenger.hxx>

#include "scene/KernelConsole.h"

TEST(KernelConsole, EachThreadCollectsItsOwnMessagesAndTheInnermostCaptureTakesThem) {
    std::ostringstream console;
    // Pointing std::cout at a local buffer lets the last check show that nothing passed through it
    // while captures were active.
    std::streambuf* const original = std::cout.rdbuf(console.rdbuf());
    KernelConsoleCapture outer;
    Message::SendFail("outer one");
    Message::SendTrace("below the console's level");
    {
        KernelConsoleCapture inner;
        // The carriage return and the blank lines disappear from Lines(), which leaves two lines
        // from this message.
        Message::SendWarning("inner\r\n\n  \nsecond line");
        inner.Stream() << "a check report\n";
        EXPECT_EQ(inner.Lines(), (std::vector<std::string>{"inner", "second line", "a check report"}));
    }
    std::string other;
    std::thread thread([&] {
        KernelConsoleCapture own;
        Message::SendInfo("from the other thread");
        other = own.Text();
    });
    // Joining first makes it valid to read what the thread wrote to the string.
    thread.join();
    Message::SendAlarm("outer two");
    EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"outer one", "outer two"}));
    EXPECT_EQ(other, "from the other thread\n");
    EXPECT_EQ(std::cout.rdbuf(), console.rdbuf());
    // std::cout must get its own buffer back before the local stream is destroyed, or it would
    // write into freed memory.
    std::cout.rdbuf(original);
    EXPECT_EQ(console.str(), "");
}

TEST(KernelConsole, WithoutACaptureMessagesReachTheConsolePrinters) {
    // No capture exists here, so the message has to arrive at std::cout as redirected above it.
    InstallKernelConsole();
    std::ostringstream console;
    std::streambuf* const original = std::cout.rdbuf(console.rdbuf());
    Message::SendFail("nobody captures this");
    std::cout.rdbuf(original);
    EXPECT_NE(console.str().find("nobody captures this"), std::string::npos) << console.str();
}
