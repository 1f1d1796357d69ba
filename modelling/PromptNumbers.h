#pragma once

#include <wx/string.h>

// The number rule of the value prompts that ask for lengths and tolerances: the whole text is one
// finite floating-point number with "." as the decimal separator whatever the locale ("1.0e-7" is
// one); nothing converted, characters left over or an overflow fail, and so do "inf" and "nan".
bool ParsePointNumber(const wxString& text, double* value);

// The count rule of the value prompts: the whole text is one base-10 signed 32-bit integer; nothing
// converted, characters left over (a fraction or an exponent) or a value out of range fail.
bool ParseWholeNumber(const wxString& text, int* value);
