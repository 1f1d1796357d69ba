#pragma once

// Numbers as the program's files write them: always with ".", whatever the user's language, and in
// the shortest form that reads back to the same value.

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

inline bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Parses a number at the start of the text (after white space), as the C conversions do but always
// with ".". Returns false when no number is there; sets outOfRange for values beyond the type.
template <typename T>
bool ParseNumberPrefix(std::string_view text, T& value, bool& outOfRange) {
    size_t i = 0;
    while (i < text.size() && IsBlankChar(text[i])) ++i;
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-') ++i;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    std::from_chars_result r;
    if constexpr (std::is_integral_v<T>)
        r = std::from_chars(first, last, value, 10);
    else
        r = std::from_chars(first, last, value, std::chars_format::general);
    outOfRange = r.ec == std::errc::result_out_of_range;
    return r.ec == std::errc() || outOfRange;
}

template <typename T>
std::string FormatShortestNumber(T value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}
