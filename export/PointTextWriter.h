#pragma once

#include <wx/string.h>

class ReaderReporter;
class SceneData;

// Writes the points of the object with the values of its fields as delimited text: one line per point
// of the filtered copy when a filter is active (else of the data set), with pointNumbers first its
// "ID": the value of the object's field named "ID" where it has one (that field then appears only
// there), else its number from 1; the coordinates X, Y and Z (no Z for a flat object), then one column
// per field of the object's field table in its order (the coordinate fields left out). With header, a
// first line names the columns, the number column "ID". Integer-typed fields are written as whole numbers at
// least integerWidth wide (0 or less: no padding), every other field and the coordinates with realFormat, a
// printf conversion for one double ("%15.7e"; null means "%g"); a field of several components gives
// its component 0. Numbers use "." whatever the interface language.
//
// The file replaces one of that name only once it is whole. Failures are the reporter's errors and
// give false, the system's error number followed by its cause in words: "Unable to open '%s': 2 (No
// such file or directory)." when the file cannot be created, "Unable to write '%s': 28 (No space left
// on device)." when a write fails; a file of that name stays as it was, and no other is left.
bool WritePointTextFile(ReaderReporter& reporter, SceneData* object, const wxString& path, char separator,
                        bool header, bool pointNumbers, int integerWidth, const char* realFormat);
