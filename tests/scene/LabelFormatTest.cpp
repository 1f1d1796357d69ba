#include <gtest/gtest.h>

#include "scene/LabelFormat.h"

TEST(LabelFormat, OnlyOneNumberConversionPasses) {
    const struct {
        const char* format;
        bool valid;
    } cases[] = {
        {"%-6.5g", true},   {"%.0f", true}, {"%7.3f", true},  {"%+e", true},    {"x = %g %%", true},
        {"%#010.3A", true}, {"", false},    {"%", false},     {"%s", false},    {"%d", false},
        {"%ld", false},     {"%lf", true},  {"%Lf", false},   {"%g %g", false}, {"%*g", false},
        {"%.*f", false},    {"%n", false},  {"%-6.5", false}, {"6.5g", false},  {"%g%n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSingleNumberFormat(c.format), c.valid) << c.format;
}
