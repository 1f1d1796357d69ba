/*
 * Converts the text of a prompt field with the C library and writes the result only when the
 * conversion succeeds.
 */
#include "modelling/PromptNumbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace {

locale_t ClassicLocale() {
    // Created at the first call and kept for later ones. Plain strtod would follow the process
    // locale and stop at the "." of "0.5" under a comma locale.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

bool ParsePointNumber(const wxString& text, double* value) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    if (!begin || !*begin) return false;
    char* end = nullptr;
    // A successful conversion leaves errno alone, so an old ERANGE would otherwise refuse a good
    // number.
    errno = 0;
    const double parsed = strtod_l(begin, &end, ClassicLocale());
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

bool ParseWholeNumber(const wxString& text, int* value) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    if (!begin || !*begin) return false;
    char* end = nullptr;
    errno = 0;
    // Read wider than int, so that 3000000000 reaches the range check whole.
    const long long parsed = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || parsed < std::numeric_limits<int>::min() ||
        parsed > std::numeric_limits<int>::max())
        return false;
    *value = static_cast<int>(parsed);
    return true;
}
