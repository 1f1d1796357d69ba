/*
 * Checks integer fields strictly and lists profile files for a choice control. ListProfileNames
 * returns at least "Default", so the 0 that ProfileEntryIndex falls back on is a valid position in
 * its list. CountValidator sends its field's text through ParseCountText and writes the bound
 * integer only when that succeeds.
 */
#include "import/OpenOptionsModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <wx/dir.h>
#include <wx/filename.h>

bool ParseCountText(const wxString& text, int32_t min, int32_t max, int32_t* value) {
    const std::string s = text.utf8_string();
    size_t first = 0;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) first = 1;
    // Refuses an empty text and a lone sign.
    if (first >= s.size()) return false;
    for (size_t i = first; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    // strtoll reports overflow through errno but never clears it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    const long long parsed = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < min || parsed > max) return false;
    *value = int32_t(parsed);
    return true;
}

std::vector<wxString> ListProfileNames(const wxString& folder) {
    std::vector<wxString> names;
    wxDir dir;
    if (wxDir::Exists(folder) && dir.Open(folder)) {
        wxString file;
        for (bool more = dir.GetFirst(&file, "*.profile", wxDIR_FILES); more; more = dir.GetNext(&file))
            names.push_back(wxFileName(file).GetName());
    }
    // Files "b" and "a" give "Default", "a", "b": capitals sort before small letters.
    if (std::find(names.begin(), names.end(), wxString("Default")) == names.end()) names.push_back("Default");
    std::sort(names.begin(), names.end(),
              [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    return names;
}

int ProfileEntryIndex(const std::vector<wxString>& names, const wxString& wanted) {
    auto it = std::find(names.begin(), names.end(), wanted);
    return it == names.end() ? 0 : int(it - names.begin());
}

CountValidator::CountValidator(int32_t* value, int32_t min, int32_t max)
    : wxIntegerValidator<int32_t>(value, min, max) {}

bool CountValidator::TransferFromWindow() {
    if (!m_value) return true;
    wxTextEntry* control = GetTextEntry();
    if (!control) return false;
    int32_t parsed = 0;
    if (!ParseCountText(control->GetValue(), GetMin(), GetMax(), &parsed)) return false;
    *m_value = parsed;
    return true;
}
