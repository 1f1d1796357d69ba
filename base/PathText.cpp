#include "base/PathText.h"

#include <wx/strconv.h>

std::string PathBytes(const wxString& path) {
    if (path.empty()) return std::string();
    const wxCharBuffer bytes = path.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

wxString PathText(const std::string& bytes) {
    if (bytes.empty()) return wxString();
    const wxString text(bytes.data(), *wxConvFileName, bytes.size());
    // A conversion that replaced or dropped a byte would lead to another file than the one named.
    return PathBytes(text) == bytes ? text : wxString();
}

void InstallPathConversion() {
    static wxMBConvUTF8 everyByte(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxConvFileName = &everyByte;
}
