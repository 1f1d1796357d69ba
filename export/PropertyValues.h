#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "export/ExportTemplate.h"

class wxPGProperty;
class wxPropertyGrid;

// The values of the export dialog and of each part's dialog live on between runs in small files of
// the data folder: <data>/T/T.config for the template's own properties and <data>/T/parts/<part
// name>.config for a part's, T being the template's name before its last dot. One "name=value" line
// a property, UTF-8 without byte-order mark, CR LF; "\" and "=" inside names and values are written
// "\\" and "\=". Numbers use "." whatever the user's language.

// The file of the template's values (part false) or of the part's.
wxString PropertyValuesPath(bool part, const ExportTemplate& exportTemplate, const wxString& partName);

// Sets the saved values into the grid's properties of the same names. False when there is no file or
// it cannot be read; lines of another form, unknown names and rejected texts are skipped.
bool LoadPropertyValues(bool part, const ExportTemplate& exportTemplate, const wxString& partName,
                        wxPropertyGrid* grid);

// Writes every property of the grid (hidden ones included, categories not). The old file stays until
// the new one is complete. False after "Unable to create file: '%s': %d.".
bool SavePropertyValues(bool part, const ExportTemplate& exportTemplate, const wxString& partName,
                        wxPropertyGrid* grid);

// Puts the template's own values of the lines' fields back into the properties of the same bare
// names. A choice goes to the position its first token names (a label: the first choice); a bool is
// set for "true", "y", "yes" or "1". Always true.
bool ApplyTemplateDefaults(const ExportLines& lines, wxPropertyGrid* grid);

// The property's value as the files keep it: "1" or "0" for a bool, a real with ".", otherwise the text
// the grid shows (a choice's label).
wxString PropertyValueText(const wxPGProperty* property);

// Gives the property the text as if typed: a bool is set exactly for "1", a real is read with ".",
// anything else through the property's own conversion. False, the value unchanged, when it is rejected.
bool SetPropertyFromText(wxPropertyGrid* grid, wxPGProperty* property, const wxString& text);

// The parts of a saved line split at each "=" that no backslash escapes, with "\=" and "\\" read as
// the second character; an empty line gives none.
std::vector<wxString> SplitSavedLine(const wxString& line);
// The text with "\" and "=" escaped for a saved line.
wxString EscapeSavedText(const wxString& text);
