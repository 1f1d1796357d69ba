/*
 * Parses single-conversion printf formats once and then writes values with them into buffers
 * supplied by the caller. Each Parse fills a local conversion and touches the members only after
 * the checks have passed, so a refused format leaves the old one working. The writers put down the
 * prefix, the value padded to the width and the suffix, then return the new end without a
 * terminating zero. The caller must have reserved MaxLength bytes for them, since the room is not
 * checked on the way.
 */
#include "export/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Widens the text between start and out in place and returns its new end, so width bytes must be
// free from start. "42" at width 5 becomes "   42", or "42   " with left set. Text already as wide
// as asked is never cut.
char* Pad(char* out, char* start, int width, bool left) {
    const int length = static_cast<int>(out - start);
    if (length >= width) return out;
    const int fill = width - length;
    if (left) {
        std::memset(out, ' ', fill);
    } else {
        // The old and new places can overlap, hence memmove, and the blanks may only go in once
        // the text has moved out of their way.
        std::memmove(start + fill, start, length);
        std::memset(start, ' ', fill);
    }
    return out + fill;
}

// Pads the signed text from start to out to the width: on the right for "-", with zeros after the
// sign for "0", else with blanks on the left.
char* PadNumber(char* out, char* start, int width, bool left, bool zero, bool hasSign) {
    const int length = static_cast<int>(out - start);
    if (length >= width) return out;
    if (left || !zero) return Pad(out, start, width, left);
    const int fill = width - length;
    char* digits = start + (hasSign ? 1 : 0);
    // The zeros go between the sign and the digits: "-42" at width 6 has a fill of 3, so "42"
    // moves three places on and the result is "-00042".
    std::memmove(digits + fill, digits, out - digits);
    std::memset(digits, '0', fill);
    return out + fill;
}

template <class T>
char* WriteIntegerValue(char* out, T value, int width) {
    width = std::min(width, kMaxNumberWidth);
    // A 64-bit integer takes at most 20 characters with its sign, so to_chars cannot run out of
    // room here and its error code needs no check.
    char* end = std::to_chars(out, out + 24, value).ptr;
    return Pad(end, out, width, false);
}

// The buffer sizes in MaxLength and in the writers rest on this bound. A precision that was not
// given is negative and passes.
bool WithinLimits(const PrintfConversion& c) {
    return c.width <= kMaxNumberWidth && c.precision <= kMaxNumberWidth;
}

}  // namespace

// Matches the initial printfFormat_ and precision_, so an object that was never given a format
// writes as "%g" does.
PrintfConversion RealFormat::DefaultConversion() {
    PrintfConversion c;
    c.conversion = 'g';
    return c;
}

bool RealFormat::Parse(const char* format) {
    PrintfConversion parsed;
    if (!ParseSingleConversion(format ? format : "%g", FormatValueKind::Double, &parsed) ||
        !WithinLimits(parsed))
        return false;
    const char kind = parsed.conversion;
    // to_chars has no counterpart to the "#" flag and writes hexadecimal without the "0x" that
    // "%a" gives, so these go to snprintf.
    direct_ = !parsed.alternate && kind != 'a' && kind != 'A';
    printfFormat_ = parsed.Spec("");
    // printf takes a missing precision as 6, while to_chars without a precision would write the
    // shortest text that reads back the same.
    precision_ = parsed.precision < 0 ? 6 : parsed.precision;
    prefix_ = parsed.prefix;
    suffix_ = parsed.suffix;
    // Moved last, because the lines above still read from parsed.
    conversion_ = std::move(parsed);
    return true;
}

char* RealFormat::Write(char* out, double value) const {
    out = std::copy(prefix_.begin(), prefix_.end(), out);
    if (direct_ && std::isfinite(value)) {
        const PrintfConversion& c = conversion_;
        char* start = out;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "E" and "e" choose the
        // same form.
        const char lower = static_cast<char>(c.conversion | 0x20);
        const std::chars_format form = lower == 'e'   ? std::chars_format::scientific
                                       : lower == 'f' ? std::chars_format::fixed
                                                      : std::chars_format::general;
        // The longest case fits: the largest double in fixed form has a sign, 309 digits, a point
        // and up to 100 decimals, 411 characters against the 520 allowed.
        char* end = std::to_chars(start, start + 2 * kMaxNumberWidth + 320, value, form, precision_).ptr;
        if (c.conversion == 'E' || c.conversion == 'G')
            for (char* p = start; p < end; ++p)
                if (*p == 'e') *p = 'E';
        // Looking at the text rather than comparing the value with 0 also catches negative zero,
        // which is written as "-0".
        bool hasSign = *start == '-';
        if (!hasSign && (c.plus || c.space)) {
            std::memmove(start + 1, start, end - start);
            *start = c.plus ? '+' : ' ';
            ++end;
            hasSign = true;
        }
        // Unlike for integers, a precision leaves the "0" flag on. With "%+08.2f", 3.14159 gives
        // "3.14", then "+3.14", and three zeros after the sign make "+0003.14".
        out = PadNumber(end, start, c.width, c.left, c.zero, hasSign);
    } else {
        const int length = std::snprintf(out, 2 * kMaxNumberWidth + 330, printfFormat_.c_str(), value);
        if (length > 0) out += length;
    }
    return std::copy(suffix_.begin(), suffix_.end(), out);
}

bool IntegerFormat::Parse(const std::string& format) {
    PrintfConversion parsed;
    if (!ParseSingleConversion(format, FormatValueKind::Int, &parsed) || !WithinLimits(parsed)) return false;
    const char kind = parsed.conversion;
    signedConversion_ = kind == 'd' || kind == 'i';
    wide_ = !parsed.length.empty();
    base_ = kind == 'o' ? 8 : (kind == 'x' || kind == 'X') ? 16 : 10;
    // WriteValue hands snprintf a long long or its unsigned twin, so the length must be "ll"
    // whatever the user wrote.
    printfFormat_ = parsed.Spec("ll");
    prefix_ = parsed.prefix;
    suffix_ = parsed.suffix;
    conversion_ = std::move(parsed);
    return true;
}

char* IntegerFormat::WriteInt(char* out, int32_t value) const {
    if (signedConversion_) {
        const int64_t wide = value;
        // The magnitude is formed in unsigned arithmetic, where wrapping is defined: for -3, 0
        // minus the wrapped value gives 3.
        return WriteValue(out, wide < 0, wide < 0 ? uint64_t(0) - uint64_t(wide) : uint64_t(wide));
    }
    // An unsigned conversion shows the bits of a negative int at the width it reads: -1 is
    // ffffffff with "%x" and ffffffffffffffff with "%lx".
    return WriteValue(out, false, wide_ ? uint64_t(int64_t(value)) : uint64_t(uint32_t(value)));
}

char* IntegerFormat::WriteCount(char* out, uint64_t value) const {
    return WriteValue(out, false, value);
}

char* IntegerFormat::WriteValue(char* out, bool negative, uint64_t magnitude) const {
    const PrintfConversion& c = conversion_;
    out = std::copy(prefix_.begin(), prefix_.end(), out);
    if (c.alternate) {
        int length = 0;
        // The negative value is rebuilt as -(magnitude - 1) - 1 because a magnitude of 2^63 does
        // not fit a long long, although its negative does.
        if (signedConversion_)
            length = std::snprintf(
                out, 2 * kMaxNumberWidth + 30, printfFormat_.c_str(),
                negative ? -static_cast<long long>(magnitude - 1) - 1 : static_cast<long long>(magnitude));
        else
            length = std::snprintf(out, 2 * kMaxNumberWidth + 30, printfFormat_.c_str(),
                                   static_cast<unsigned long long>(magnitude));
        if (length > 0) out += length;
        return std::copy(suffix_.begin(), suffix_.end(), out);
    }
    char* start = out;
    bool hasSign = false;
    if (signedConversion_ && (negative || c.plus || c.space)) {
        *out++ = negative ? '-' : c.plus ? '+' : ' ';
        hasSign = true;
    }
    // The longest text is a 64-bit value in octal, 22 digits.
    char digits[24];
    char* end = digits;
    // printf writes no digit for a zero of precision 0.
    if (!(magnitude == 0 && c.precision == 0))
        end = std::to_chars(digits, digits + sizeof digits, magnitude, base_).ptr;
    if (c.conversion == 'X')
        for (char* p = digits; p < end; ++p)
            if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 0x20);
    const int count = static_cast<int>(end - digits);
    // The precision is a least number of digits, not counting the sign: "%.5d" writes -42 as
    // "-00042".
    for (int i = count; i < c.precision; ++i) *out++ = '0';
    out = std::copy(digits, end, out);
    // A precision turns the "0" flag off.
    out = PadNumber(out, start, c.width, c.left, c.zero && c.precision < 0, hasSign);
    return std::copy(suffix_.begin(), suffix_.end(), out);
}

bool TextFormat::Parse(const std::string& format) {
    PrintfConversion parsed;
    if (!ParseSingleConversion(format, FormatValueKind::Text, &parsed) || !WithinLimits(parsed)) return false;
    prefix_ = parsed.prefix;
    suffix_ = parsed.suffix;
    conversion_ = std::move(parsed);
    return true;
}

char* TextFormat::Write(char* out, std::string_view text) const {
    out = std::copy(prefix_.begin(), prefix_.end(), out);
    // The precision is a limit in bytes, as in printf, and a negative one means no limit.
    if (conversion_.precision >= 0 && text.size() > size_t(conversion_.precision))
        text = text.substr(0, conversion_.precision);
    // printf stops a text at its first zero byte.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    char* start = out;
    out = std::copy(text.begin(), text.end(), out);
    out = Pad(out, start, conversion_.width, conversion_.left);
    return std::copy(suffix_.begin(), suffix_.end(), out);
}

char* WriteInteger(char* out, long long value, int width) {
    return WriteIntegerValue(out, value, width);
}

char* WriteInteger(char* out, unsigned long long value, int width) {
    return WriteIntegerValue(out, value, width);
}
