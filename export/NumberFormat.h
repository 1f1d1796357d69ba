#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Formats numbers for the delimited text writers the way printf does in the C locale, but without
// printf on the common forms: std::to_chars gives printf's bytes for a precision, and the width is
// added here. Writing millions of rows through printf costs several times more than the rest.

// The widest text one number can take here (a width or precision of up to kMaxNumberWidth, "%f" of
// the largest double) plus the literal text around it.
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
    std::string prefix_, suffix_;
    std::string printfFormat_ = "%g";  // the conversion alone, for the forms to_chars does not give
    bool direct_ = true;               // the conversion goes through to_chars
    bool left_ = false;
    int width_ = 0;
    int precision_ = 6;
    char conversion_ = 'g';
};

// The integer right-aligned in at least width characters ("%*lld"; width 0 or less: no padding, above
// kMaxNumberWidth: that many). out needs kMaxNumberWidth + 21 bytes free.
char* WriteInteger(char* out, long long value, int width);
char* WriteInteger(char* out, unsigned long long value, int width);
