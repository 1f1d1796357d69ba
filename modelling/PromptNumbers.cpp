#include "modelling/PromptNumbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <locale.h>

namespace {

locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

bool ParsePointNumber(const wxString& text, double* value) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* begin = utf8.data();
    if (!begin || !*begin) return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod_l(begin, &end, ClassicLocale());
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}
