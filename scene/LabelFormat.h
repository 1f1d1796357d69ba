#pragma once

#include <string>

// True when the printf format holds exactly one conversion of a double ("%", flags, width, precision,
// an optional "l" and one of e, E, f, F, g, G, a, A) and otherwise only text and "%%". Formats that come from
// profile files are checked with it before VTK prints a number through them.
bool IsSingleNumberFormat(const std::string& format);
