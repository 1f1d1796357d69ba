#include "platform/CNumericLocale.h"

namespace platform {

CNumericLocale::CNumericLocale() {
    if (const char* process = setlocale(LC_ALL, nullptr)) processLocale_ = process;
    previous_ = uselocale(static_cast<locale_t>(0));
    // The copy keeps the thread's other categories; newlocale takes it over (or leaves it on failure).
    locale_t base = duplocale(previous_);
    if (base == static_cast<locale_t>(0)) return;
    locale_ = newlocale(LC_NUMERIC_MASK, "C", base);
    if (locale_ == static_cast<locale_t>(0)) {
        freelocale(base);
        return;
    }
    uselocale(locale_);
}

CNumericLocale::~CNumericLocale() {
    if (locale_ != static_cast<locale_t>(0)) {
        uselocale(previous_);
        freelocale(locale_);
    }
    const char* process = setlocale(LC_ALL, nullptr);
    if (!processLocale_.empty() && (!process || processLocale_ != process))
        setlocale(LC_ALL, processLocale_.c_str());
}

}  // namespace platform
