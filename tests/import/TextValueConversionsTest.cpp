// The typed conversions shared by the text readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "import/TextValueConversions.h"

using namespace textvalues;

namespace {

uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

TEST(ParseRealBoth, GivesWhatSeparateParsesOfEachTypeGive) {
    struct Case {
        const char* text;
        bool roundsTwiceDifferently;  // the double lies on a midpoint between two floats
    } cases[] = {
        {"0.1", false},
        {"-2.5e3", false},
        {"16777217", false},  // 2^24 + 1: a midpoint met exactly, rounded once as a float too
        {"1.00000005960464477539062500001", true},  // just above 1 + 2^-24
        {"0.99999997019767761230468749999", true},  // just below 1 - 2^-25
        {"-1.00000005960464477539062500001", true},
        {"3.40282356779733661637539395458142568447e38", true},  // just below the float overflow midpoint
        {"3.4028235e38", false},
        {"1e40", false},
        {"1e-46", false},
        {"1e400", false},
        {"0x1.8p1", false},
        {"inf", false},
        {"-nan", false},
        {"7.5 and more", false},
        {"abc", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* b = c.text;
        const char* e = b + std::strlen(b);
        double d = -1, alone = -1;
        float f = -1, single = -1;
        const bool read = ParseRealBoth(b, e, d, f);
        const bool readAlone = ParseReal(b, e, alone);
        const bool readSingle = ParseReal(b, e, single);
        EXPECT_EQ(read, readAlone);
        EXPECT_EQ(read, readSingle);
        if (!read) {
            EXPECT_EQ(f, 0.0f);
            continue;
        }
        EXPECT_EQ(Bits(d), Bits(alone));
        EXPECT_EQ(Bits(f), Bits(single));
        // The cases that need the second parse are real: rounding the double would be wrong.
        if (c.roundsTwiceDifferently) {
            EXPECT_NE(Bits(static_cast<float>(d)), Bits(single));
        }
    }
}
