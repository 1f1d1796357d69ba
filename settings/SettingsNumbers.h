#pragma once

#include <wx/string.h>

// Numbers typed into the settings pages. They are shown with "%g", which follows the process locale
// (the user's language); they are read back in the same locale, with "." accepted as well, so that a
// value shown under one language and typed under another is never lost. The whole text must be one
// finite number.
bool ParseUserNumber(const wxString& text, double& value);

// A whole decimal count of digits only that fits a 32-bit signed integer; false for anything else
// (empty, a sign, other characters, too large).
bool ParseDigitsInt32(const wxString& text, int& value);

// The number at the start of a text, read in the process locale (the user's); 0 when the text does not
// start with one or the number is out of range.
double LeadingNumber(const wxString& text);
