#pragma once

#include <functional>
#include <string>

// Small helpers shared by the readers, writers and frame commands.

// A count with the digit grouping of the user's regional settings (the locale the environment names,
// not the interface language). An unknown or missing locale falls back to plain digits.
std::string FormatCount(int value);
std::string FormatCount(long value);
std::string FormatCount(long long value);
std::string FormatCount(unsigned int value);
std::string FormatCount(unsigned long value);
std::string FormatCount(unsigned long long value);

// Removes every character of `set` from the end, then from the start of `text`.
std::string TrimChars(const std::string& text, const std::string& set);

// Removes one pair of matching double or single quotes around `text`.
std::string StripQuotes(const std::string& text);

// True when the name parts (no folder, no extension) of two file paths are equal once each is cut at its
// first decimal digit: "run12.csv" and "run7.csv" are the same series.
bool SameNameIgnoringDigits(const std::string& a, const std::string& b);

// The font file of a face name, for VTK text in that face. Remembers its last successful lookup.
// The path is written only on success. GUI thread only.
bool FindFontFile(const std::string& face, std::string& path);

// Where FindFontFile asks when its memory does not know the face; replacing it forgets the memory.
// An empty function restores the fontconfig lookup. Returns the previous one.
using FontFileLookup = std::function<bool(const std::string& face, std::string& path)>;
FontFileLookup SetFontFileLookup(FontFileLookup lookup);

class wxChoice;
class wxArrayString;
class wxString;
class wxWindow;

// Gives a control the width it was laid out with, or its best width in the user's font and language
// when that is more: a label, box or field narrower than its text cuts the text.
void SetWidthAtLeastBest(wxWindow* window, int width);

// Refills a choice from names. A name not yet in names (compared with or without case) is added and
// names sorted; returns the index of name in names, or -1 for an empty name.
int RefillChoice(wxChoice* choice, wxArrayString& names, const wxString& name, bool caseSensitive);
