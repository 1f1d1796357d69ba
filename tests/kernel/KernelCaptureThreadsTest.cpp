// The kernel's reads with nothing of the program around them: what each read captures of the kernel's
// console while other threads use the kernel at the same time. Built from the kernel reader's own
// sources alone, so that it also builds quickly with ThreadSanitizer (.ci/sanitize).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <Message.hxx>

#include "import/CadKernelRead.h"
#include "scene/KernelConsole.h"
#include "support/CadFixtures.h"

namespace fs = std::filesystem;
using namespace zeblin::test;

namespace {

class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zeblin-kernel-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A good IGES read and a failing STEP read on two threads, while a third thread prints through the
// kernel's messenger into its own capture without the exchange lock (as meshing for the display
// does): each read's console is what the same read captures alone, the third capture holds only its
// own lines, and std::cout keeps its buffer and receives nothing.
TEST(KernelCaptureThreads, ReadsOnTwoThreadsKeepTheirConsolesApart) {
    InstallKernelConsole();
    Folder folder;
    const std::string iges = folder.File("boxes.igs");
    ASSERT_TRUE(WriteIges(iges, {Box(0, 0, 0, 1, 1, 1), Box(3, 0, 0, 1, 2, 1), Box(6, 0, 0, 2, 1, 1)}));
    const std::string step = folder.File("parts.step");
    ASSERT_TRUE(WriteNamedStep(step, {{Box(0, 0, 0, 1, 1, 1), "A"}, {Box(3, 0, 0, 1, 2, 1), "B"}}));
    const std::string text = Bytes(step);
    const std::string cut = folder.File("cut.step");
    std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() / 2);

    std::ostringstream console;
    std::streambuf* const original = std::cout.rdbuf(console.rdbuf());
    const CadKernelRequest good{CadKernelFormat::Iges, false, iges};
    const CadKernelRequest failing{CadKernelFormat::Step, false, cut};
    const CadKernelResult goodAlone = ReadWithKernel(good);
    const CadKernelResult failingAlone = ReadWithKernel(failing);
    ASSERT_TRUE(goodAlone.ok);
    ASSERT_EQ(goodAlone.shapes.size(), 3u);
    ASSERT_FALSE(failingAlone.ok);
    EXPECT_EQ(failingAlone.error, "ReadFile failed");
    ASSERT_NE(failingAlone.console, "");
    EXPECT_NE(goodAlone.console, failingAlone.console);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CadKernelResult goodResult, failingResult;
        std::vector<std::string> ownLines;
        std::thread a([&] { goodResult = ReadWithKernel(good); });
        std::thread b([&] { failingResult = ReadWithKernel(failing); });
        std::thread c([&] {
            KernelConsoleCapture own;
            for (int i = 0; i < 200; ++i) Message::SendFail(("line " + std::to_string(i)).c_str());
            ownLines = own.Lines();
        });
        a.join();
        b.join();
        c.join();
        EXPECT_TRUE(goodResult.ok);
        EXPECT_EQ(goodResult.shapes.size(), 3u);
        EXPECT_EQ(goodResult.console, goodAlone.console);
        EXPECT_FALSE(failingResult.ok);
        EXPECT_EQ(failingResult.error, "ReadFile failed");
        EXPECT_EQ(failingResult.console, failingAlone.console);
        ASSERT_EQ(ownLines.size(), 200u);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(ownLines[static_cast<size_t>(i)], "line " + std::to_string(i));
    }
    EXPECT_EQ(std::cout.rdbuf(), console.rdbuf());
    std::cout.rdbuf(original);
    EXPECT_EQ(console.str(), "");
}
