#pragma once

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
