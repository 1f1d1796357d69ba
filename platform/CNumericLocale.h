#pragma once

#include <locale.h>

#include <string>

namespace platform {

// While one lives, the C library's number conversions of the calling thread (printf, scanf, strtod and
// the VTK writers built on them) use "." whatever the process locale says; every other category of the
// thread's locale (the UTF-8 code set above all) stays as it was. Files must read back the same under
// every interface language. Scopes nest; the thread's previous locale comes back at the end of each.
// Some VTK writers set the process locale to "C" as they go; the process locale they found is put back
// at the end too, so that the interface keeps its language's numbers.
class CNumericLocale {
  public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

  private:
    std::string processLocale_;
    locale_t locale_ = static_cast<locale_t>(0);
    locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace platform
