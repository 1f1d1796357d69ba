#pragma once

#include <string>

// Text for an HTML document that a user's names and typing cannot break: the five characters that
// HTML gives a meaning (& < > " ') become character references, so element content and quoted
// attribute values alike show the text as typed.
std::string EscapeHtml(const std::string& text);

// A file name as the path of a relative URL: every byte other than the unreserved ASCII letters,
// digits and "-._~" is written as %XX (upper-case hex), so spaces, "#", "?", "%" and UTF-8 names
// all reach the file they name.
std::string PercentEncode(const std::string& name);
