#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>
#include <wx/valnum.h>

// What the two open-option dialogs decide without their windows: the numbers their fields accept and
// the profiles their "Display Profile:" choices offer.

// The whole text is a decimal integer (an optional sign, then digits only) within min..max.
bool ParseCountText(const wxString& text, int32_t min, int32_t max, int32_t* value);

// The base names of the "*.profile" files directly in the folder (no sub-folders, no hidden files),
// with "Default" added unless a file has exactly that name, sorted by their exact characters.
std::vector<wxString> ListProfileNames(const wxString& folder);

// The position of the exactly equal name, else 0.
int ProfileEntryIndex(const std::vector<wxString>& names, const wxString& wanted);

// An integer field's validator: typing is filtered like any integer field's, and a transfer takes only
// a text that ParseCountText accepts within the validator's range.
class CountValidator : public wxIntegerValidator<int32_t> {
  public:
    CountValidator(int32_t* value, int32_t min, int32_t max);
    wxObject* Clone() const override { return new CountValidator(*this); }
    bool TransferFromWindow() override;
};
