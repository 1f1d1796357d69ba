#include "views/HtmlText.h"

#include "scene/Profile.h"

std::string EscapeHtml(const std::string& text) {
    // The profile writer's escaping covers the same five characters; "&apos;" is a character
    // reference of HTML as well.
    return EscapeXml(text);
}

std::string PercentEncode(const std::string& name) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}
