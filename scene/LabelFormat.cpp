/*
 * Scans a printf format once from left to right, taking flags, width, precision, length and letter
 * in the order printf expects them. ParseSingleConversion drives the scan; the small helpers
 * before it read the numbers and say which lengths and letters suit each kind of value. Spec()
 * later puts the stored parts together again in the same order, with a length the caller picks.
 */
#include "scene/LabelFormat.h"

#include <cstring>

namespace {

constexpr int kLargestNumber = 99999;

// Reads digits at i into value; false when there are more than kLargestNumber.
bool ReadDigits(const std::string& format, size_t& i, int& value) {
    // No digit at all gives 0 and true, which is how "%.f" gets precision 0.
    value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        value = value * 10 + (format[i++] - '0');
        // Tested after each digit, so value reaches at most 99999 * 10 + 9 = 999999 and a long run
        // of digits cannot overflow the int.
        if (value > kLargestNumber) return false;
    }
    return true;
}

bool AcceptsLength(FormatValueKind kind, const std::string& length) {
    switch (kind) {
        case FormatValueKind::Double:
            return length.empty() || length == "l";
        case FormatValueKind::Int:
        case FormatValueKind::UInt64:
            return length.empty() || length == "l" || length == "ll" || length == "j" || length == "z" ||
                   length == "t";
        case FormatValueKind::Text:
            return length.empty();
    }
    return false;
}

const char* Conversions(FormatValueKind kind) {
    switch (kind) {
        case FormatValueKind::Double:
            return "eEfFgGaA";
        case FormatValueKind::Int:
        case FormatValueKind::UInt64:
            return "diouxX";
        case FormatValueKind::Text:
            return "s";
    }
    return "";
}

}  // namespace

// The parts of "%-8.2lf" with an empty modifier give "%-8.2f". The modifier must not be null, as
// it is appended as a C string.
std::string PrintfConversion::Spec(const char* lengthModifier) const {
    std::string spec = "%";
    if (left) spec += '-';
    if (plus) spec += '+';
    if (space) spec += ' ';
    if (alternate) spec += '#';
    if (zero) spec += '0';
    if (width >= 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    spec += lengthModifier;
    spec += conversion;
    return spec;
}

// For a Double, "T = %6.2f K%%" gives prefix "T = ", width 6, precision 2, conversion 'f' and
// suffix " K%".
bool ParseSingleConversion(const std::string& format, FormatValueKind kind, PrintfConversion* conversion) {
    PrintfConversion parsed;
    bool seen = false;
    for (size_t i = 0; i < format.size();) {
        std::string& literal = seen ? parsed.suffix : parsed.prefix;
        if (format[i] != '%') {
            literal += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            literal += '%';
            i += 2;
            continue;
        }
        if (seen) return false;
        seen = true;
        ++i;
        // The test for '\0' is needed because strchr also finds the terminator of its list.
        // Leading zeros are taken here as flags, so "%08d" has zero set and width 8.
        for (; i < format.size() && format[i] != '\0' && std::strchr("-+ #0", format[i]); ++i) {
            switch (format[i]) {
                case '-':
                    parsed.left = true;
                    break;
                case '+':
                    parsed.plus = true;
                    break;
                case ' ':
                    parsed.space = true;
                    break;
                case '#':
                    parsed.alternate = true;
                    break;
                default:
                    parsed.zero = true;
                    break;
            }
        }
        // A "*" would take its width from an argument nobody passes.
        if (i < format.size() && format[i] >= '0' && format[i] <= '9' && !ReadDigits(format, i, parsed.width))
            return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!ReadDigits(format, i, parsed.precision)) return false;
        }
        const size_t lengthStart = i;
        while (i < format.size() && format[i] != '\0' && std::strchr("hlLqjzt", format[i])) ++i;
        parsed.length = format.substr(lengthStart, i - lengthStart);
        if (!AcceptsLength(kind, parsed.length)) return false;
        // A format that ends inside its conversion, such as "%" or "%5", is refused here.
        if (i >= format.size() || format[i] == '\0' || !std::strchr(Conversions(kind), format[i]))
            return false;
        parsed.conversion = format[i++];
    }
    if (!seen) return false;
    if (kind == FormatValueKind::Text && (parsed.plus || parsed.space || parsed.alternate || parsed.zero))
        return false;
    // Written only on success, so a refused format leaves the caller's object as it was.
    if (conversion) *conversion = std::move(parsed);
    return true;
}

bool IsSingleNumberFormat(const std::string& format) {
    return ParseSingleConversion(format, FormatValueKind::Double);
}
