// Files handed to the kernel's text mesh readers always end with a line feed: a file without one is
// read through a copy that has it, which goes when the read is over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "import/LineEndedFile.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

TEST(LineEndedFile, OnlyAFileWhoseLastLineIsOpenIsReadThroughACopyThatClosesIt) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        bool skipBinaryStl;
        bool copied;
    } cases[] = {
        {"closed last line", "v 0 0 0\nf 1 2 3\n", false, false},
        {"open last line", "v 0 0 0\nf 1 2", false, true},
        {"lines ended by carriage returns only", "v 0 0 0\rf 1 2 3\r", false, true},
        {"text STL with an open last line", "solid x\n facet normal 0 0 1\n  outer loop", true, true},
        {"binary STL ending anywhere",
         std::string(80, 'h') + std::string("\x01\0\0\0", 4) + std::string(50, '\xe7'), true, false},
        // The kernel reads a file as binary only for a byte above '~' among its first 134.
        {"STL without \"solid\" that the kernel reads as text",
         std::string(80, 'h') + std::string("\x01\0\0\0", 4) + std::string(50, '\x07'), true, true},
        {"empty file", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("mesh.obj", c.bytes);
        std::string handedOver;
        {
            const LineEndedFile file(path, c.skipBinaryStl);
            ASSERT_TRUE(file.IsReady());
            EXPECT_EQ(file.IsCopy(), c.copied);
            handedOver = file.Path();
            if (c.copied) {
                EXPECT_NE(handedOver, path);
                EXPECT_EQ(ReadFileBytes(handedOver), c.bytes + "\n");
            } else {
                EXPECT_EQ(handedOver, path);
            }
        }
        // The user's file is untouched and the copy is gone with its folder.
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
        if (c.copied) {
            EXPECT_FALSE(std::filesystem::exists(handedOver));
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(handedOver).parent_path()));
        }
    }
    // A missing file is the kernel's to report.
    const LineEndedFile missing(dir.File("missing.obj"));
    EXPECT_TRUE(missing.IsReady());
    EXPECT_EQ(missing.Path(), dir.File("missing.obj"));
}
