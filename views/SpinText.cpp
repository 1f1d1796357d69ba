/*
 * Parses a spin control's raw text, trying the locale's number format before the C one.
 */
#include "views/SpinText.h"

#include <cmath>

#include <wx/spinctrl.h>

bool TypedSpinValue(const wxSpinCtrlDouble* spin, double* value) {
    if (!spin || !value) return false;
    wxString text = spin->GetTextValue();
    text.Trim(true).Trim(false);
    return !text.empty() && (text.ToDouble(value) || text.ToCDouble(value)) && !std::isnan(*value);
}
