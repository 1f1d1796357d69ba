/*
 * Measures element nesting in one forward pass with a counter instead of recursion, so the check
 * itself cannot exhaust the stack. Each '<' is classified by what follows it, and the scan resumes
 * behind that construct. Unterminated markup ends the scan with the depth found so far.
 */
#include "scene/XmlDepth.h"

#include <cstring>

namespace {

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Moves past the first occurrence of the terminator; false when the text ends first.
bool SkipPast(const char*& p, const char* terminator) {
    const char* found = std::strstr(p, terminator);
    if (!found) return false;
    p = found + std::strlen(terminator);
    return true;
}

}  // namespace

int XmlElementDepth(const char* p, int limit) {
    int depth = 0, deepest = 0;
    while ((p = std::strchr(p, '<'))) {
        ++p;
        if (*p == '?') {
            if (!SkipPast(p, "?>")) break;
        } else if (std::strncmp(p, "!--", 3) == 0) {
            if (!SkipPast(p, "-->")) break;
        } else if (std::strncmp(p, "![CDATA[", 8) == 0) {
            if (!SkipPast(p, "]]>")) break;
        } else if (std::strncmp(p, "!DOCTYPE", 8) == 0 && IsXmlSpace(p[8])) {
            // A '>' inside the bracketed subset belongs to a declaration there, so only one
            // outside the brackets ends the DOCTYPE.
            int brackets = 0;
            for (p += 9; *p && (*p != '>' || brackets > 0); ++p) {
                if (*p == '[') ++brackets;
                if (*p == ']' && brackets > 0) --brackets;
            }
            if (!*p) break;
        } else if (*p == '!') {
            if (!SkipPast(p, ">")) break;
        } else if (*p == '/') {
            if (depth == 0 || !SkipPast(p, ">")) break;
            --depth;
        } else {
            bool selfClosing = false;
            while (*p && *p != '>') {
                if (*p == '\'' || *p == '"') {
                    const char* close = std::strchr(p + 1, *p);
                    if (!close) return deepest;
                    p = close;
                }
                // Overwritten for each character, so at '>' it tells whether the last one before
                // it was '/'.
                selfClosing = *p == '/';
                ++p;
            }
            if (!*p) break;
            ++p;
            // Self-closing elements do not count: "<a><b/></a>" gives 1, "<a><b></b></a>" gives 2.
            if (!selfClosing && ++depth > deepest) deepest = depth;
            // Depth grows by one at a time, so a limit of 256 stops the scan at 257.
            if (deepest > limit) break;
        }
    }
    return deepest;
}
