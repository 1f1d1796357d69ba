#pragma once

#include <wx/arrstr.h>

// The list of the frame's filter box: the most recently used valid expressions first, at most 20,
// no two of them equal without regard to case.
namespace FilterHistory {

constexpr size_t kMaxEntries = 20;

// Position of the expression in the list, compared without regard to case; wxNOT_FOUND when absent.
int Find(const wxArrayString& list, const wxString& text);

// Puts a new expression first; when the list already holds 20 or more, the entry at position 19 goes.
void AddFirst(wxArrayString& list, const wxString& text);

// Takes entry `at` out and puts `text` (the entry as it is now spelled) first.
void MoveFirst(wxArrayString& list, int at, const wxString& text);

}  // namespace FilterHistory
