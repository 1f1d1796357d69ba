#include "base/PathText.h"

#include <wx/strconv.h>

std::string PathBytes(const wxString& path) {
    if (path.empty()) return std::string();
    const wxCharBuffer bytes = path.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

wxString PathText(const std::string& bytes) {
    if (bytes.empty()) return wxString();
    return wxString(bytes.data(), *wxConvFileName, bytes.size());
}
