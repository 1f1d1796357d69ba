/*
 * Reads numbers from text typed by the user. ParseUserNumber and ParseDigitsInt32 want the whole
 * text to be a number and leave the value untouched on failure, while LeadingNumber takes what it
 * can and falls back to 0.
 */
#include "settings/SettingsNumbers.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <locale.h>

namespace {

locale_t ClassicNumbers() {
    // Created once and kept for the life of the program.
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The whole of text as a finite number, read by `read`.
template <typename Read>
bool ReadWhole(const char* text, double& value, Read read) {
    char* end = nullptr;
    errno = 0;
    const double parsed = read(text, &end);
    // Rejects text without a number, trailing characters such as the % in 50%, out-of-range values
    // such as 1e999, and infinity or NaN.
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace

bool ParseUserNumber(const wxString& text, double& value) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    // strtod would skip leading blanks; a field that starts with one holds no number.
    if (!begin || !*begin || *begin == ' ' || *begin == '\t') return false;
    // The current locale goes first, then the C locale: where the comma is the decimal sign, 0,5
    // passes here and 0.5 on the second try.
    if (ReadWhole(begin, value, [](const char* s, char** end) { return std::strtod(s, end); })) return true;
    return ReadWhole(begin, value,
                     [](const char* s, char** end) { return strtod_l(s, end, ClassicNumbers()); });
}

bool ParseDigitsInt32(const wxString& text, int& value) {
    // Ten digits always fit in a long long, so only the INT_MAX check is needed: 2147483647
    // passes, 2147483648 does not.
    if (text.empty() || text.length() > 10) return false;
    long long parsed = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') return false;
        parsed = parsed * 10 + (c.GetValue() - '0');
    }
    if (parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Ignores what follows the number: 12 px gives 12, abc gives 0.
double LeadingNumber(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    if (!begin) return 0;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(value)) return 0;
    return value;
}
