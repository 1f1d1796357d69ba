/*
 * Checks that numbers print and parse with a decimal point while a CNumericLocale exists and with
 * the German comma again afterwards, collecting all results before comparing them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <langinfo.h>

#include "platform/CNumericLocale.h"

namespace {

std::string Printed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

TEST(CNumericLocale, PrintsAndReadsAPointForItsLifetimeOnly) {
    // Copied into strings because a later setlocale call may overwrite the text its returned
    // pointer refers to.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr),
                      ctype = std::setlocale(LC_CTYPE, nullptr);
    // A failed setlocale changes nothing, so skipping here leaves no locale to put back.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const std::string german = Printed(0.5);
    std::string inside, nested, afterNested, codeSet;
    double read = 0;
    {
        platform::CNumericLocale numbers;
        inside = Printed(0.5);
        read = std::strtod("2.25", nullptr);
        codeSet = nl_langinfo(CODESET);  // the other categories stay
        {
            platform::CNumericLocale again;
            nested = Printed(1.5);
        }
        // The inner object's end must not bring the comma back while the outer one lives: 2.5
        // still prints as "2.5".
        afterNested = Printed(2.5);
    }
    const std::string after = Printed(0.5);
    {
        // As some VTK writers do: the process locale set to "C" inside the scope.
        platform::CNumericLocale numbers;
        std::setlocale(LC_ALL, "C");
    }
    const std::string restored = Printed(0.5);
    std::setlocale(LC_NUMERIC, numeric.c_str());
    std::setlocale(LC_CTYPE, ctype.c_str());
    EXPECT_EQ(german, "0,5");
    EXPECT_EQ(inside, "0.5");
    EXPECT_EQ(read, 2.25);
    EXPECT_EQ(codeSet, "UTF-8");
    EXPECT_EQ(nested, "1.5");
    EXPECT_EQ(afterNested, "2.5");
    EXPECT_EQ(after, "0,5");
    EXPECT_EQ(restored, "0,5");
}
