#pragma once

#include <utility>
#include <vector>

#include <wx/string.h>

class ExportField;
class wxPGProperty;

// How a template field becomes a property of the export and part dialogs. Numbers in templates use
// "." whatever the user's language; the grid then shows them in the user's locale.

// The value text cut at every ";" and ":" (an empty token between two separators counts, nothing
// after a final separator does).
std::vector<wxString> SplitChoiceTokens(const wxString& value);

// The (label, number) pairs of a choice list "label;number;label;number": a pair whose number is not
// an integer as a whole is skipped, and so is a last label without a number.
std::vector<std::pair<wxString, int>> ParseChoiceList(const wxString& value);

// True with the number when the whole text (after leading blanks) is a base-10 integer of 32 bits.
bool ReadWholeInteger(const wxString& text, int& number);

// True with the number when the whole text (blanks around it aside) is a real number with ".".
bool ReadWholeReal(const wxString& text, double& number);

// The leading base-10 integer of the text after blanks ("42abc" is 42), 0 without digits; beyond 32
// bits it stops at the largest or smallest value.
int ReadLeadingInteger(const wxString& text);

// The leading real number of the text after blanks, with "."; 0 when there is none.
double ReadLeadingReal(const wxString& text);

class wxPropertyGrid;

// Appends the property to the grid. Names need not be unique (two fields of one name give two
// properties, of which a look-up finds one), so the toolkit's debugging check on them is held off.
void AppendFieldProperty(wxPropertyGrid* grid, wxPGProperty* property);

// A new property for the field under the name, with the field's label as caption, its initial value,
// its choices and its description as help text. The caller appends it to a grid.
wxPGProperty* CreateFieldProperty(const ExportField& field, const wxString& name);
