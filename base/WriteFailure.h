#pragma once

#include <wx/string.h>

// The words that follow a failure's number in the messages of the writers, so that the user reads
// what went wrong ("28 (No space left on device)") and not a number alone.

// The system's own text for an errno value ("Permission denied").
wxString ErrnoText(int error);

// A message's number followed by its cause in words: "20007 (No space left on device)"; the number
// alone when there are no words.
wxString NumberAndCause(long long number, const wxString& cause);

// VTK's error code named in words ("out of disk space" for 20007); empty for no error.
wxString VtkErrorCodeText(unsigned long code);

// The VTK error code that a write failing with errno stands for (out of disk space for a full disk
// or a file-size limit, cannot open file for a refused folder), so that the writers' messages keep
// the number VTK would give.
unsigned long VtkErrorCodeOf(int error);

// "<code> (<cause>)" for a VTK writer's failure: the errno's text where one is known, else the
// code's own words.
wxString VtkFailureText(unsigned long code, int error);
