/*
 * Turns the texts of a template field into a typed property and puts it into a wxPropertyGrid.
 * CreateFieldProperty picks the property class from the field's type and takes its initial value
 * from the parsers here. The parsers come in two strictnesses: the ReadWhole pair refuses text
 * with anything left over and then leaves its output untouched, while the ReadLeading pair takes a
 * numeric prefix and returns a number for whatever it is given.
 */
#include "export/ExportFieldProperty.h"

#include <climits>
#include <cstdint>

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "export/ExportTemplate.h"
#include "scene/NumberText.h"

std::vector<wxString> SplitChoiceTokens(const wxString& value) {
    std::vector<wxString> tokens;
    wxString current;
    for (wxUniChar c : value) {
        if (c == ';' || c == ':') {
            tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) tokens.push_back(current);
    return tokens;
}

bool ReadWholeInteger(const wxString& text, int& number) {
    const std::string bytes = text.utf8_string();
    size_t i = 0;
    while (i < bytes.size() && IsBlankChar(bytes[i])) ++i;
    int value = 0;
    // from_chars ignores the user's locale. It takes a "-" but no "+", so "-5" is read and "+5" is
    // refused.
    const auto r = std::from_chars(bytes.data() + i, bytes.data() + bytes.size(), value, 10);
    // The pointer test catches leftovers: "12a" and "12 " both stop after the 2 and fail. Empty
    // text and numbers beyond 32 bits fail through the error code.
    if (r.ec != std::errc() || r.ptr != bytes.data() + bytes.size()) return false;
    number = value;
    return true;
}

bool ReadWholeReal(const wxString& text, double& number) {
    const std::string bytes = text.utf8_string();
    size_t begin = 0, end = bytes.size();
    while (begin < end && IsBlankChar(bytes[begin])) ++begin;
    while (end > begin && IsBlankChar(bytes[end - 1])) --end;
    // from_chars knows no leading plus sign, so it is stepped over here.
    if (begin < end && bytes[begin] == '+') ++begin;
    double value = 0;
    const auto r =
        std::from_chars(bytes.data() + begin, bytes.data() + end, value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != bytes.data() + end) return false;
    number = value;
    return true;
}

std::vector<std::pair<wxString, int>> ParseChoiceList(const wxString& value) {
    std::vector<std::pair<wxString, int>> choices;
    const std::vector<wxString> tokens = SplitChoiceTokens(value);
    // The bound i + 1 drops a last label without a number. "A;1;B;x;C" gives only (A, 1): "x" is
    // no integer and C has no partner.
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        int number = 0;
        if (ReadWholeInteger(tokens[i + 1], number)) choices.emplace_back(tokens[i], number);
    }
    return choices;
}

int ReadLeadingInteger(const wxString& text) {
    const std::string bytes = text.utf8_string();
    int64_t value = 0;
    bool outOfRange = false;
    if (!ParseNumberPrefix<int64_t>(bytes, value, outOfRange)) return 0;
    if (outOfRange) {
        // The sign is taken from the text itself, so "-99999999999999999999", too large even for
        // 64 bits, still ends at INT_MIN.
        const size_t sign = bytes.find_first_not_of(" \t\n\r\f\v");
        return sign != std::string::npos && bytes[sign] == '-' ? INT_MIN : INT_MAX;
    }
    // Numbers that fit 64 bits but not 32 are limited here: "3000000000" gives 2147483647.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double ReadLeadingReal(const wxString& text) {
    double value = 0;
    bool outOfRange = false;
    // Unlike the integer reader, a real out of range gives 0, not the nearest limit.
    if (!ParseNumberPrefix<double>(text.utf8_string(), value, outOfRange) || outOfRange) return 0;
    return value;
}

void AppendFieldProperty(wxPropertyGrid* grid, wxPGProperty* property) {
    if (!grid->GetPropertyByName(property->GetName())) {
        grid->Append(property);
        return;
    }
    // The assert handler is global to the program, so the previous one must go back right after
    // this single call.
    wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
    grid->Append(property);
    wxSetAssertHandler(previous);
}

wxPGProperty* CreateFieldProperty(const ExportField& field, const wxString& name) {
    wxPGProperty* property = nullptr;
    if (field.type == "choice") {
        wxPGChoices choices;
        for (const auto& [label, number] : ParseChoiceList(field.value)) choices.Add(label, number);
        // The first choice starts selected; the count is checked because an empty list has no
        // value to read.
        const int first = choices.GetCount() > 0 ? choices.GetValue(0) : 0;
        property = new wxEnumProperty(field.label, name, choices, first);
    } else if (field.type == "bool") {
        property = new wxBoolProperty(field.label, name, ReadLeadingInteger(field.value) != 0);
        property->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    } else if (field.type == "file") {
        property = new wxFileProperty(field.label, name, field.value);
    } else if (field.type == "int") {
        property = new wxIntProperty(field.label, name, ReadLeadingInteger(field.value));
    } else if (field.type == "real") {
        property = new wxFloatProperty(field.label, name, ReadLeadingReal(field.value));
    } else {
        property = new wxStringProperty(field.label, name, field.value);
    }
    if (!field.description.empty()) property->SetHelpString(field.description);
    return property;
}
