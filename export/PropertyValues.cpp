/*
 * Keeps the values of a property grid between runs by turning each property into an escaped
 * "name=value" line and back. Saving walks the grid, converts every value to text, joins the lines
 * in memory and hands the whole text over for one replacement of the file. Loading decodes the
 * bytes, splits them into lines and then into parts, and sets each value by property name. Both
 * directions take the path from the same function and decide bool, real or other by the type of
 * the value the property holds at that moment. Template defaults take the same text route into the
 * grid, except for choices, which are set by position.
 */
#include "export/PropertyValues.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/propgrid/propgrid.h>
#include <wx/strconv.h>

#include "base/AppBase.h"
#include "base/PathText.h"
#include "export/ExportFieldProperty.h"
#include "platform/KnownFolders.h"
#include "base/WriteFailure.h"
#include "platform/ReplaceFile.h"
#include "scene/NumberText.h"

namespace {

// A name that becomes a file or folder name stays inside its folder.
wxString SafeFileName(wxString name) {
    // The order matters little, but both replacements are needed: "a/../b" becomes "a_.._b" and
    // then "a____b", so no part of it can climb out of the folder.
    name.Replace("/", "_");
    name.Replace("..", "__");
    // A single dot gets past the ".." replacement and, as a folder name, would mean the parent
    // folder itself.
    if (name.empty() || name == ".") name = "_";
    return name;
}

// Every byte of a regular file; false for anything else (a pipe would block) or a failed read.
bool ReadRegularFile(const std::string& path, std::string& bytes) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return false;
    // Reading can fail after a successful open, hence the check of the stream's bad state below.
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

// Text from a byte-order mark when there is one, else UTF-8, else single bytes.
wxString DecodeText(const std::string& bytes) {
    auto starts = [&](const char* mark, size_t n) {
        return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0;
    };
    if (starts("\xef\xbb\xbf", 3)) return wxString::FromUTF8(bytes.data() + 3, bytes.size() - 3);
    if (starts("\xff\xfe", 2)) return wxString(bytes.data() + 2, wxMBConvUTF16LE(), bytes.size() - 2);
    if (starts("\xfe\xff", 2)) return wxString(bytes.data() + 2, wxMBConvUTF16BE(), bytes.size() - 2);
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 gives an empty string for invalid input, so empty text from non-empty bytes means
    // the file is not UTF-8. ISO 8859-1 has a character for each byte value, so this second
    // attempt does not fail on them.
    if (text.empty() && !bytes.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

// CR, LF and CR LF each end a line. "a\r\n\r\nb" gives "a", "" and "b"; a last line without an
// ending is kept, and an ending at the very end adds no empty line.
std::vector<wxString> SplitLines(const wxString& text) {
    std::vector<wxString> lines;
    wxString current;
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r') {
                auto next = it;
                // Stepping onto the LF lets the loop's own increment pass it, so the pair counts
                // as one break.
                if (++next != text.end() && *next == '\n') it = next;
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

bool IsBoolProperty(const wxPGProperty* property) {
    return property->GetValue().GetType() == "bool";
}

bool IsRealProperty(const wxPGProperty* property) {
    return property->GetValue().GetType() == "double";
}

// Returns false in every case, so that a caller can report and fail in one statement.
bool ShowCreateError(const wxString& path, int error) {
    AppBase::ShowError(nullptr,
                       wxString::Format(_("Unable to create file: '%s': %s."), path,
                                        NumberAndCause(error, ErrnoText(error))),
                       _("Error"));
    return false;
}

}  // namespace

wxString PropertyValuesPath(bool part, const ExportTemplate& exportTemplate, const wxString& partName) {
    wxString folderName = wxString::FromUTF8(exportTemplate.templateName);
    // Searches from the right: "a.b.txt" gives "a.b". A name such as ".txt" is cut to nothing,
    // which is why the name is made safe only after the cut.
    const int dot = folderName.Find('.', true);
    if (dot != wxNOT_FOUND) folderName = folderName.Left(dot);
    folderName = SafeFileName(folderName);
    wxString folder = PathText(platform::DataFolder()) + "/" + folderName;
    if (!part) return folder + "/" + folderName + ".config";
    return folder + "/parts/" + SafeFileName(partName) + ".config";
}

// The inverse of EscapeSavedText: "a\=b=c" gives "a=b" and "c". A backslash before any other
// character, or at the end of the line, stays as an ordinary character.
std::vector<wxString> SplitSavedLine(const wxString& line) {
    std::vector<wxString> parts;
    if (line.empty()) return parts;
    wxString current;
    for (auto it = line.begin(); it != line.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\\') {
            auto next = it;
            if (++next != line.end() && (*next == '=' || *next == '\\')) {
                current += *next;
                it = next;
                continue;
            }
            current += c;
        } else if (c == '=') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Added even when empty, so "name=" still gives two parts and an empty value can be loaded.
    parts.push_back(current);
    return parts;
}

wxString EscapeSavedText(const wxString& text) {
    wxString escaped;
    for (wxUniChar c : text) {
        if (c == '\\' || c == '=') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

wxString PropertyValueText(const wxPGProperty* property) {
    if (IsBoolProperty(property)) return property->GetValue().GetBool() ? "1" : "0";
    if (IsRealProperty(property))
        return wxString::FromUTF8(FormatShortestNumber(property->GetValue().GetDouble()));
    return property->GetValueAsString(wxPG_FULL_VALUE);
}

// Without a grid the value is still set and only the redraw is left out. For a bool, any text
// other than "1" clears it and counts as accepted.
bool SetPropertyFromText(wxPropertyGrid* grid, wxPGProperty* property, const wxString& text) {
    if (IsBoolProperty(property)) {
        property->SetValue(wxVariant(text == "1"));
    } else if (IsRealProperty(property)) {
        double value = 0;
        // Parsed into a local first, so rejected text never reaches the property.
        if (!ReadWholeReal(text, value)) return false;
        property->SetValue(wxVariant(value));
    } else if (!property->SetValueFromString(text, wxPG_PROGRAMMATIC_VALUE)) {
        return false;
    }
    if (grid) grid->RefreshProperty(property);
    return true;
}

bool LoadPropertyValues(bool part, const ExportTemplate& exportTemplate, const wxString& partName,
                        wxPropertyGrid* grid) {
    std::string bytes;
    if (!grid || !ReadRegularFile(PathBytes(PropertyValuesPath(part, exportTemplate, partName)), bytes))
        return false;
    for (const wxString& line : SplitLines(DecodeText(bytes))) {
        const std::vector<wxString> parts = SplitSavedLine(line);
        // A line with a second bare "=", such as "a=b=c", gives three parts and is skipped, as are
        // empty lines.
        if (parts.size() != 2) continue;
        // Properties the file does not mention keep their present values, and when a name occurs
        // twice the later line is applied last.
        if (wxPGProperty* property = grid->GetPropertyByName(parts[0]))
            SetPropertyFromText(grid, property, parts[1]);
    }
    return true;
}

bool SavePropertyValues(bool part, const ExportTemplate& exportTemplate, const wxString& partName,
                        wxPropertyGrid* grid) {
    const wxString path = PropertyValuesPath(part, exportTemplate, partName);
    {
        wxLogNull quiet;  // a folder that cannot be made shows as the file that cannot be created
        // Creates missing parent folders too, such as "parts" below the template's folder. Its
        // result is ignored because the write below reports the failure.
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
    }
    std::string text;
    if (grid) {
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_DEFAULT); !it.AtEnd(); ++it) {
            const wxPGProperty* property = *it;
            // Name and value are escaped separately and joined by a bare "=", which leaves exactly
            // one unescaped "=" for SplitSavedLine to split at.
            text +=
                (EscapeSavedText(property->GetName()) + "=" + EscapeSavedText(PropertyValueText(property)))
                    .utf8_string();
            text += "\r\n";
        }
    }
    // The new values replace the old file only once they are complete.
    const platform::ReplaceFileResult result = platform::ReplaceFileContents(PathBytes(path), text);
    return result ? true : ShowCreateError(path, result.error);
}

bool ApplyTemplateDefaults(const ExportLines& lines, wxPropertyGrid* grid) {
    if (!grid) return true;
    for (const ExportLine& line : lines) {
        for (const ExportField& field : line) {
            wxPGProperty* property = grid->GetPropertyByName(field.wideName);
            if (!property) continue;
            if (field.type == "choice") {
                const std::vector<wxString> tokens = SplitChoiceTokens(field.value);
                int position = 0;
                // Positions count from 0, so a first token of "2" selects the third choice; a
                // token that is not a whole number selects the first.
                if (tokens.empty() || !ReadWholeInteger(tokens[0], position)) position = 0;
                const wxPGChoices& choices = property->GetChoices();
                // A position outside the list, or a property without choices, keeps its value.
                if (choices.IsOk() && position >= 0 && position < static_cast<int>(choices.GetCount()) &&
                    position != property->GetChoiceSelection()) {
                    property->SetChoiceSelection(position);
                    grid->RefreshProperty(property);
                }
            } else if (field.type == "bool") {
                // Lowercased first, so "TRUE" and "Yes" also count; any other word switches the
                // property off.
                wxString value = field.value.Lower();
                const bool on = value == "true" || value == "y" || value == "yes" || value == "1";
                SetPropertyFromText(grid, property, on ? "1" : "0");
            } else {
                // The result is ignored: a default that the property rejects leaves its value as
                // it was, and the remaining fields are still applied.
                SetPropertyFromText(grid, property, field.value);
            }
        }
    }
    return true;
}
