#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

// Names and numbers of recorded animation frames and the movies made of them.

// The conversion the caption's elapsed time uses when the profile's one is unusable.
extern const char* const DefaultElapsedTimeFormat;  // "-11.9f"

// True when format (a printf conversion without its "%", from a profile file) is exactly one
// floating-point conversion with flags, width and precision only, so that it can format one double
// and nothing else. Width and precision have at most three digits, which keeps the text bounded.
bool IsElapsedTimeFormat(const wxString& format);

// The frame folder of a start at time: parentFolder/<appName>_Animation_YYYYMMDD_HHMMSS.mmm.
wxString AnimationFolderPath(const wxString& parentFolder, const wxString& appName, const wxDateTime& time);

// The file name of frame number n: image00000.jpg and up.
wxString AnimationFrameFileName(int number);

// Frames per second of a movie made from frames recorded animationTime milliseconds apart (0 or less
// counts as 200 ms).
double MovieFrameRate(int animationTime);
