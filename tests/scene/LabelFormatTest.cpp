/*
 * Checks which printf formats are accepted for a label. A format has to hold exactly one
 * conversion that suits the kind of value it will print, since a mismatched conversion makes
 * printf undefined. The last test takes an accepted format apart and puts it together again with
 * another length modifier.
 */
#include <gtest/gtest.h>

#include "scene/LabelFormat.h"

// "%%" prints a percent sign and doesn't count as a conversion. A "*" is refused because it would
// read a further argument.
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

// Each kind of value accepts only the conversions that read it; the value is passed to nothing else.
TEST(LabelFormat, ConversionMustReadItsKindOfValue) {
    using K = FormatValueKind;
    // Width and precision have a limit: 99999 passes, 100000 doesn't. Text takes neither "0" nor
    // "+", and integers accept "l", "ll", "z", "j" and "t" but not "h" or "L".
    const struct {
        const char* format;
        K kind;
        bool valid;
    } cases[] = {
        {" %ld", K::Int, true},       {"%d", K::Int, true},        {"%-+08.3i", K::Int, true},
        {"%#x", K::Int, true},        {"%lu", K::Int, true},       {"%zu", K::Int, true},
        {"%jd", K::Int, true},        {"%td", K::Int, true},       {"%lld", K::UInt64, true},
        {"%o", K::UInt64, true},      {"[%X]%%", K::UInt64, true}, {"%hd", K::Int, false},
        {"%hhd", K::Int, false},      {"%Ld", K::Int, false},      {"%qd", K::Int, false},
        {"%s", K::Int, false},        {"%f", K::Int, false},       {"%c", K::Int, false},
        {"%n", K::Int, false},        {"%d %d", K::Int, false},    {"%*d", K::Int, false},
        {"%.*d", K::Int, false},      {"%", K::Int, false},        {"%l", K::Int, false},
        {"text", K::Int, false},      {"", K::Int, false},         {"%d%n", K::Int, false},
        {"%100000d", K::Int, false},  {"%99999d", K::Int, true},   {"%.100000d", K::Int, false},
        {" %15.7e", K::Double, true}, {"%lf", K::Double, true},    {"%d", K::Double, false},
        {"%Lf", K::Double, false},    {" %s", K::Text, true},      {"%-20.5s|", K::Text, true},
        {"%ls", K::Text, false},      {"%05s", K::Text, false},    {"%+s", K::Text, false},
        {"%d", K::Text, false},       {"%s %s", K::Text, false},   {"%d", K::UInt64, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSingleConversion(c.format, c.kind), c.valid) << c.format << " kind " << int(c.kind);
    // A zero byte ends no format early: what follows it is still checked.
    EXPECT_FALSE(ParseSingleConversion(std::string("%d\0%n", 5), FormatValueKind::Int));
    // The explicit length 3 keeps the zero byte in the string; built from the literal alone it
    // would end after "%".
    EXPECT_FALSE(ParseSingleConversion(std::string("%\0d", 3), FormatValueKind::Int));
}

TEST(LabelFormat, ConversionKeepsItsParts) {
    PrintfConversion c;
    ASSERT_TRUE(ParseSingleConversion("a%%b%-+ #012.5lxc%%", FormatValueKind::Int, &c));
    EXPECT_EQ(c.prefix, "a%b");
    EXPECT_EQ(c.suffix, "c%");
    EXPECT_TRUE(c.left && c.plus && c.space && c.alternate && c.zero);
    EXPECT_EQ(c.width, 12);
    EXPECT_EQ(c.precision, 5);
    EXPECT_EQ(c.length, "l");
    EXPECT_EQ(c.conversion, 'x');
    // Spec puts the given length in place of the stored one, so "l" becomes "ll" while flags,
    // width and precision stay.
    EXPECT_EQ(c.Spec("ll"), "%-+ #012.5llx");
    ASSERT_TRUE(ParseSingleConversion("%.e", FormatValueKind::Double, &c));
    // A width of -1 means that none was given. A bare "." counts as precision 0 and is written out
    // as ".0".
    EXPECT_EQ(c.width, -1);
    EXPECT_EQ(c.precision, 0);
    EXPECT_EQ(c.Spec(""), "%.0e");
}
