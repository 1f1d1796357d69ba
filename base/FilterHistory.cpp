/*
 * Find tells whether a text calls for AddFirst or MoveFirst, which do not look for duplicates
 * themselves.
 */
#include "base/FilterHistory.h"

namespace FilterHistory {

int Find(const wxArrayString& list, const wxString& text) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].IsSameAs(text, false)) return int(i);
    return wxNOT_FOUND;
}

void AddFirst(wxArrayString& list, const wxString& text) {
    // Leaves 19 entries before the insertion: of 23, the 4 from position 19 on go.
    if (list.size() >= kMaxEntries) list.RemoveAt(kMaxEntries - 1, list.size() - (kMaxEntries - 1));
    list.Insert(text, 0);
}

void MoveFirst(wxArrayString& list, int at, const wxString& text) {
    if (at >= 0 && size_t(at) < list.size()) list.RemoveAt(size_t(at));
    list.Insert(text, 0);
}

}  // namespace FilterHistory
