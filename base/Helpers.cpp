/*
 * Formats counts, trims and compares names, finds font files and sizes controls; the groups work
 * independently. Two of them keep state between calls: the locale is held per thread and needs no
 * lock, while the font memory is one unguarded object for the process.
 */
#include "base/Helpers.h"

#include <algorithm>
#include <cstdlib>
#include <ios>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include <wx/arrstr.h>
#include <wx/choice.h>
#include <wx/intl.h>

#include "platform/FontLookup.h"

namespace {

// The user's regional settings as the environment names them. Making the locale reads its data in
// again every time (about a millisecond, more than the log line it serves), so each thread keeps the
// one it made for as long as the environment names the same.
const std::locale& UserLocale() {
    // Each key built below ends in a newline, so this start value matches none and a thread's
    // first call loads the locale.
    thread_local std::string named = std::string(1, '\1');  // no environment names this
    thread_local std::locale locale = std::locale::classic();
    std::string names;
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        names += value ? value : "";
        // The newline keeps the variables apart: "de" in LC_ALL gives "de\n\n\n", in LANG
        // "\n\nde\n". Unset and empty count as the same.
        names += '\n';
    }
    if (names != named) {
        // Noted before the attempt, so that a locale that cannot be made is not tried again on
        // every call.
        named = names;
        try {
            locale = std::locale("");
        } catch (const std::runtime_error&) {
            locale = std::locale::classic();
        }
    }
    return locale;
}

template <typename T>
std::string FormatWithLocale(T value, const std::locale& locale) {
    std::ostringstream out;
    out.imbue(locale);
    out << std::fixed << value;
    return out.str();
}

// The name part of a path: after the last '/', before the last '.' of that.
std::string NamePart(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string::size_type dot = name.find_last_of('.');
    // A dot in first place is no extension: ".profile" stays whole, while "run.tar.gz" becomes
    // "run.tar".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

std::string FormatCount(int value) {
    return FormatWithLocale(value, UserLocale());
}
std::string FormatCount(long value) {
    return FormatWithLocale(value, UserLocale());
}
std::string FormatCount(long long value) {
    return FormatWithLocale(value, UserLocale());
}
std::string FormatCount(unsigned int value) {
    return FormatWithLocale(value, UserLocale());
}
std::string FormatCount(unsigned long value) {
    return FormatWithLocale(value, UserLocale());
}
std::string FormatCount(unsigned long long value) {
    return FormatWithLocale(value, UserLocale());
}

std::string TrimChars(const std::string& text, const std::string& set) {
    std::string::size_type end = text.find_last_not_of(set);
    // Text made up only of characters of the set, or empty text, ends here, so the search for the
    // start below always finds one. For "  ab " and a space, end is 3 and begin 2, which gives 2
    // characters.
    if (end == std::string::npos) return std::string();
    std::string::size_type begin = text.find_first_not_of(set);
    return text.substr(begin, end - begin + 1);
}

std::string StripQuotes(const std::string& text) {
    // The length check keeps a lone quote from counting as both ends of a pair; two quotes alone
    // give an empty text.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// A name that starts with a digit is cut to nothing, so "1.csv" and "2b.csv" count as the same.
bool SameNameIgnoringDigits(const std::string& a, const std::string& b) {
    auto cut = [](std::string name) {
        std::string::size_type digit = name.find_first_of("0123456789");
        if (digit != std::string::npos) name.erase(digit);
        return name;
    };
    return cut(NamePart(a)) == cut(NamePart(b));
}

namespace {

// An empty lookup means the platform's own; an empty face means that nothing is remembered.
struct FontMemory {
    FontFileLookup lookup;
    std::string face;
    std::string path;
};

FontMemory& Fonts() {
    static FontMemory memory;
    return memory;
}

}  // namespace

FontFileLookup SetFontFileLookup(FontFileLookup lookup) {
    FontMemory& m = Fonts();
    FontFileLookup previous = std::move(m.lookup);
    m.lookup = std::move(lookup);
    m.face.clear();
    m.path.clear();
    return previous;
}

bool FindFontFile(const std::string& face, std::string& path) {
    FontMemory& m = Fonts();
    if (!m.face.empty() && face == m.face) {
        path = m.path;
        return true;
    }
    // The lookup writes to a local, so a failed one changes neither the caller's path nor the
    // remembered face.
    std::string found;
    bool ok = m.lookup ? m.lookup(face, found) : platform::LookUpFontFile(face, found);
    if (!ok) return false;
    m.face = face;
    m.path = found;
    path = found;
    return true;
}

int RefillChoice(wxChoice* choice, wxArrayString& names, const wxString& name, bool caseSensitive) {
    choice->Clear();
    // The caller's list is extended and sorted before the choice is filled, so the returned index
    // refers to the list as shown. Adding "b" to "a", "c" returns 1.
    if (!name.empty() && names.Index(name, caseSensitive) == wxNOT_FOUND) {
        names.Add(name);
        names.Sort();
    }
    if (!names.empty()) choice->Append(names);
    return name.empty() ? -1 : names.Index(name, caseSensitive);
}

void SetWidthAtLeastBest(wxWindow* window, int width) {
    if (!window) return;
    // Only the minimum width changes; the minimum height is kept. A width of 80 with a best width
    // of 95 gives 95.
    window->SetMinSize(wxSize(std::max(width, window->GetBestSize().x), window->GetMinSize().y));
}
