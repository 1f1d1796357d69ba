/*
 * Runs printf conversions through the integer, real and text formats and compares the bytes with
 * snprintf's, or with literal text where snprintf cannot take the value. A format is parsed first;
 * its MaxLength then sizes the buffer for the write call, so the length bound is tested along with
 * the text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "export/NumberFormat.h"

// The integer, real and text forms of the analysis export give printf's bytes for the value as the
// conversion reads it.

namespace {

// Gives write a buffer of exactly room bytes and keeps as many as it reports. No terminating zero
// is needed, and output longer than MaxLength would run past the vector's end.
template <class Format, class Write>
std::string Written(const Format& format, size_t room, Write write) {
    std::vector<char> out(room);
    return std::string(out.data(), write(format, out.data()));
}

}  // namespace

TEST(FieldFormat, IntegersMatchPrintfOfTheWidenedValue) {
    // For the value 0, "%.0d" gives no digits, "%+.0d" only the sign and "%#.0o" a single 0.
    const char* formats[] = {"%d",     " %ld",     "%5d",    "%-5d|", "%05d",   "%+d",   "% d",   "%.3d",
                             "%8.3d",  "%-+8.3d|", "%.0d",   "%u",    "%lu",    "%x",    "%X",    "%#x",
                             "%#o",    "%o",       "%08X",   "%lld",  "%i",     "%zu",   "%jd",   "%td",
                             "[%d]%%", "%+05d",    "%- 6d|", "%#.0o", "%#08lx", "%+.0d", "% 05i", "%-05d|"};
    // -1 shows the widening: "%u" gives 4294967295, "%lu" gives 18446744073709551615. INT_MIN has
    // no positive counterpart in an int.
    const int values[] = {0, 1, -1, -3, 42, INT_MAX, INT_MIN, 255, -256, 100000};
    for (const char* format : formats) {
        IntegerFormat integer;
        ASSERT_TRUE(integer.Parse(format)) << format;
        // A length modifier makes the conversion read a 64-bit value: the int is widened first.
        const bool wide = std::string(format).find_first_of("ljzt") != std::string::npos;
        for (int value : values) {
            char expected[256];
            if (wide)
                std::snprintf(expected, sizeof expected, format, static_cast<long>(value));
            else
                std::snprintf(expected, sizeof expected, format, value);
            const std::string actual = Written(
                integer, integer.MaxLength(), [value](auto& f, char* out) { return f.WriteInt(out, value); });
            EXPECT_EQ(actual, expected) << format << " of " << value;
        }
    }
    // Parse takes exactly one integer conversion: other types, the h length, a width from an
    // argument, a lone percent sign, and a width or precision of 101 are refused.
    for (const char* bad : {"%s", "%f", "%hd", "%d%d", "%*d", "%n", "%", "%101d", "%.101d", "x"}) {
        IntegerFormat integer;
        EXPECT_FALSE(integer.Parse(bad)) << bad;
    }
}

TEST(FieldFormat, CountsKeepTheirFullValue) {
    // The expected text is spelled out because "%d" makes snprintf read an int, while WriteCount
    // prints the whole 64-bit value: 4294967296 is not cut to 0.
    const struct {
        const char* format;
        uint64_t value;
        const char* text;
    } cases[] = {
        {" %ld", 1, " 1"},
        {"%d", 4294967296ull, "4294967296"},
        {"%d", 2147483648ull, "2147483648"},
        {"%05u", 7, "00007"},
        {"%x", 255, "ff"},
        {"%#X", 255, "0XFF"},
        {"%lu", 18446744073709551615ull, "18446744073709551615"},
        {"%+d", 12, "+12"},
        {"%-8d|", 10000000, "10000000|"},
        {"%.0d", 0, ""},
    };
    for (const auto& c : cases) {
        IntegerFormat integer;
        ASSERT_TRUE(integer.Parse(c.format)) << c.format;
        EXPECT_EQ(Written(integer, integer.MaxLength(),
                          [&c](auto& f, char* out) { return f.WriteCount(out, c.value); }),
                  c.text)
            << c.format << " of " << c.value;
    }
}

TEST(FieldFormat, RealFlagsMatchPrintf) {
    const char* formats[] = {"%+e",    "% f",        "%010.3f", "%-+12.4e|", "%+015.7e", "%0g",
                             "% G",    "%+.0f",      "%08.3E",  "%-08.2f|",  " %15.7e",  "%+g",
                             "% 012g", "%-+ 10.1f|", "%015.3G", "%+#.2e",    "%0F",      "%+F"};
    // 99999.95 rounds up into a new digit: "%-+12.4e|" gives +1.0000e+05 and one space before the
    // bar. Infinity and NaN are padded with spaces even under the 0 flag.
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             -3,
                             1.0 / 3,
                             123456789.0,
                             -1.25e-7,
                             1.7e308,
                             99999.95,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan(""),
                             -std::nan("")};
    for (const char* format : formats) {
        RealFormat real;
        ASSERT_TRUE(real.Parse(format)) << format;
        for (double value : values) {
            // 1.7e308 under "%010.3f" takes 309 digits, the point and three decimals, 313
            // characters.
            char expected[1024];
            std::snprintf(expected, sizeof expected, format, value);
            EXPECT_EQ(
                Written(real, real.MaxLength(), [value](auto& f, char* out) { return f.Write(out, value); }),
                expected)
                << format << " of " << value;
        }
    }
}

TEST(FieldFormat, TextMatchesPrintf) {
    const char* formats[] = {"%s", " %s", "%10s|", "%-10s|", "%.2s", "%5.1s|", "[%s]%%", "%-.3s|", "%.0s"};
    // The literal is split after \x9f because the e would be read as part of the hex escape.
    // Precision counts bytes: "%-.3s|" keeps G, r and the first byte of the two-byte ü.
    const char* texts[] = {"", "abc",
                           "Gr\xc3\xbc\xc3\x9f"
                           "e",
                           "a longer text than ten"};
    for (const char* format : formats) {
        TextFormat text;
        ASSERT_TRUE(text.Parse(format)) << format;
        for (const char* value : texts) {
            char expected[256];
            std::snprintf(expected, sizeof expected, format, value);
            const std::string actual = Written(text, text.MaxLength(std::string(value).size()),
                                               [value](auto& f, char* out) { return f.Write(out, value); });
            EXPECT_EQ(actual, expected) << format << " of " << value;
        }
    }
    for (const char* bad : {"%d", "%ls", "%05s", "%s%s", "%*s", "none"}) {
        TextFormat text;
        EXPECT_FALSE(text.Parse(bad)) << bad;
    }
}
