#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scene/LabelFormat.h"

// Formats values for the text writers the way printf does in the C locale, but without printf on the
// common forms: std::to_chars gives printf's digits for a precision, and signs, widths and padding are
// added here. Writing millions of rows through printf costs several times more than the rest. The
// rare forms ("#", "%a", infinities and NaNs) go through snprintf, which the writer runs under a C
// numeric locale.

// The widest width or precision a format may ask for.
constexpr int kMaxNumberWidth = 100;

// One printf conversion for one double, with optional literal text around it ("%%" for a percent
// sign): flags "-+ #0", a width and a precision of at most kMaxNumberWidth, an optional "l" and one of
// e E f F g G a A. Anything else (a second conversion, "*", a string or integer conversion) is refused:
// printf would read arguments that are not there.
class RealFormat {
  public:
    // False, keeping the previous format, for text that is not such a format; null means "%g".
    bool Parse(const char* format);
    // The most bytes Write can put down for any value.
    size_t MaxLength() const { return prefix_.size() + suffix_.size() + 2 * kMaxNumberWidth + 330; }
    // Writes the value at out (at least MaxLength bytes free) and returns the end; no terminating 0.
    char* Write(char* out, double value) const;

  private:
    PrintfConversion conversion_ = DefaultConversion();
    std::string prefix_, suffix_;
    std::string printfFormat_ = "%g";  // the conversion alone, for the forms to_chars does not give
    bool direct_ = true;               // finite values go through to_chars
    int precision_ = 6;

    static PrintfConversion DefaultConversion();
};

// One printf integer conversion (d i u o x X, flags "-+ #0", width and precision of at most
// kMaxNumberWidth, no length modifier or one of l ll j z t) with literal text around it.
class IntegerFormat {
  public:
    // False, keeping the previous format, unless the format holds one such conversion.
    bool Parse(const std::string& format);
    size_t MaxLength() const { return prefix_.size() + suffix_.size() + 2 * kMaxNumberWidth + 30; }
    // A 32-bit int as the conversion reads it once widened to the conversion's type: "%u" shows -3 as
    // 4294967293, "%lu" as 18446744073709551613, "%ld" and "%d" both as -3.
    char* WriteInt(char* out, int32_t value) const;
    // A count at its full value whatever the length modifier says (a count never wraps).
    char* WriteCount(char* out, uint64_t value) const;

  private:
    char* WriteValue(char* out, bool negative, uint64_t magnitude) const;

    PrintfConversion conversion_;
    std::string prefix_, suffix_;
    std::string printfFormat_;  // with "ll", for the "#" forms
    bool signedConversion_ = true;
    bool wide_ = false;  // the conversion reads a 64-bit value
    int base_ = 10;
};

// One printf "%s" conversion ("-", a width and a precision of at most kMaxNumberWidth) with literal
// text around it.
class TextFormat {
  public:
    bool Parse(const std::string& format);
    size_t MaxLength(size_t textLength) const {
        return prefix_.size() + suffix_.size() + textLength + kMaxNumberWidth;
    }
    char* Write(char* out, std::string_view text) const;

  private:
    PrintfConversion conversion_;
    std::string prefix_, suffix_;
};

// The integer right-aligned in at least width characters ("%*lld"; width 0 or less: no padding, above
// kMaxNumberWidth: that many). out needs kMaxNumberWidth + 21 bytes free.
char* WriteInteger(char* out, long long value, int width);
char* WriteInteger(char* out, unsigned long long value, int width);
