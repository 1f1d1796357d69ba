/*
 * Provides the case-blind order of field names, the constructor that fills in and checks a field's
 * description, and the helpers around it. GetVtkTypeName yields names from the same set the
 * constructor accepts, so a VTK array's type can be passed on to it once null has been ruled out.
 */
#include "scene/FieldInfo.h"

#include <algorithm>
#include <stdexcept>

#include <vtkType.h>
#include <wx/intl.h>

namespace {

// Changes only A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// unchanged.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Plain char may be signed, which would sort bytes from 0x80 up before the ASCII letters.
        const auto ca = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto cb = static_cast<unsigned char>(FoldAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // A prefix sorts first: "Temp" against "temperature" agrees on four characters, then 4 < 11
    // gives -1.
    return a.size() < b.size() ? -1 : 1;
}

bool FieldNameLess::operator()(const std::string& a, const std::string& b) const {
    return CompareNoCase(a, b) < 0;
}

FieldInfo::FieldInfo(const std::string& name, const std::string& dataTypeName, bool isDiscrete,
                     const std::string& lookupTableName, const std::string& contentType)
    : name(name),
      contentType(contentType),
      dataType(dataTypeName),
      isDiscrete(isDiscrete),
      lookupTableName(lookupTableName) {
    if (name == "X" || name == "x") isX = true;
    if (name == "Y" || name == "y") isY = true;
    if (name == "Z" || name == "z") isZ = true;
    // The parameter hides the member of the same name, so the field is reached through this->.
    if (isX || isY || isZ) this->contentType = "Geometry";
    // The argument decides, after the coordinate rule: a coordinate built without a content type
    // ends up "Other".
    if (contentType.empty()) this->contentType = "Other";
    // Filled in before the table search, so an empty type name becomes "float" with code 3 instead
    // of throwing.
    if (dataType.empty()) dataType = "float";
    if (this->lookupTableName.empty()) this->lookupTableName = "_defaultScalarColors";

    static const struct {
        const char* name;
        int code;
        bool integer;
    } kTypes[] = {{"byte", 1, true},    {"double", 2, false}, {"float", 3, false},
                  {"int", 4, true},     {"long", 5, true},    {"short", 6, true},
                  {"string", 7, false}, {"uint", 8, true},    {"ulong", 9, true}};
    for (const auto& t : kTypes) {
        if (dataType == t.name) {
            dataTypeCode = t.code;
            isInteger = t.integer;
            return;
        }
    }
    // The type match is case-sensitive: "Float" ends here, as does any name outside the table.
    throw std::runtime_error("Invalid dataType in FieldInfo().");
}

std::string FieldInfo::GetDisplayName() const {
    // A display name that was set is returned as it is; only the field name goes through
    // translation.
    if (!displayName.empty()) return displayName;
    const wxString translated = wxGetTranslation(wxString::FromUTF8(name));
    return std::string(translated.utf8_str());
}

// Signedness is kept only from 32 bits up; the 8-bit and 16-bit types share one name each.
const char* GetVtkTypeName(int vtkDataType) {
    switch (vtkDataType) {
        case VTK_CHAR:
        case VTK_UNSIGNED_CHAR:
        case VTK_SIGNED_CHAR:
            return "byte";
        case VTK_SHORT:
        case VTK_UNSIGNED_SHORT:
            return "short";
        case VTK_INT:
            return "int";
        case VTK_UNSIGNED_INT:
            return "uint";
        // long is 64 bits wide here, so it takes the 64-bit names.
        case VTK_LONG:
        case VTK_ID_TYPE:
        case VTK_LONG_LONG:
            return "long";
        case VTK_UNSIGNED_LONG:
        case VTK_UNSIGNED_LONG_LONG:
            return "ulong";
        case VTK_FLOAT:
            return "float";
        case VTK_DOUBLE:
            return "double";
        default:
            // Test for null before making a std::string of the result.
            return nullptr;
    }
}

// The table owns its fields through unique pointers, so each one is cloned. Null entries are
// dropped, which can leave the copy smaller.
FieldInfoMap CopyFieldInfoMap(const FieldInfoMap& table) {
    FieldInfoMap copy;
    for (const auto& [name, field] : table)
        if (field) copy.emplace(name, std::make_unique<FieldInfo>(*field));
    return copy;
}
