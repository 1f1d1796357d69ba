#include "export/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

char* Pad(char* out, char* start, int width, bool left) {
    const int length = static_cast<int>(out - start);
    if (length >= width) return out;
    const int fill = width - length;
    if (left) {
        std::memset(out, ' ', fill);
    } else {
        std::memmove(start + fill, start, length);
        std::memset(start, ' ', fill);
    }
    return out + fill;
}

template <class T>
char* WriteIntegerValue(char* out, T value, int width) {
    width = std::min(width, kMaxNumberWidth);
    char* end = std::to_chars(out, out + 24, value).ptr;
    return Pad(end, out, width, false);
}

}  // namespace

bool RealFormat::Parse(const char* format) {
    if (!format) format = "%g";
    std::string prefix, suffix, conversion;
    bool seen = false, left = false, direct = true;
    int width = 0, precision = -1;
    char kind = 0;
    for (const char* p = format; *p;) {
        std::string& literal = seen ? suffix : prefix;
        if (*p != '%') {
            literal += *p++;
            continue;
        }
        if (p[1] == '%') {
            literal += '%';
            p += 2;
            continue;
        }
        if (seen) return false;
        seen = true;
        const char* start = p++;
        for (; *p && std::strchr("-+ #0", *p); ++p) {
            if (*p == '-')
                left = true;
            else
                direct = false;
        }
        auto number = [&p](int& value) {
            const char* begin = p;
            value = 0;
            while (*p >= '0' && *p <= '9' && value <= kMaxNumberWidth) value = value * 10 + (*p++ - '0');
            return p > begin && value <= kMaxNumberWidth;
        };
        if (*p >= '0' && *p <= '9' && !number(width)) return false;
        if (*p == '.') {
            ++p;
            if (*p >= '0' && *p <= '9') {
                if (!number(precision)) return false;
            } else {
                precision = 0;
            }
        }
        if (*p == 'l') ++p;
        if (!*p || !std::strchr("eEfFgGaA", *p)) return false;
        kind = *p++;
        conversion.assign(start, p);
    }
    if (!seen) return false;
    if (kind == 'a' || kind == 'A') direct = false;
    prefix_ = prefix;
    suffix_ = suffix;
    printfFormat_ = conversion;
    direct_ = direct;
    left_ = left;
    width_ = width;
    precision_ = precision < 0 ? 6 : precision;
    conversion_ = kind;
    return true;
}

char* RealFormat::Write(char* out, double value) const {
    out = std::copy(prefix_.begin(), prefix_.end(), out);
    if (direct_) {
        char* start = out;
        const char lower = static_cast<char>(conversion_ | 0x20);
        const std::chars_format form = lower == 'e'   ? std::chars_format::scientific
                                       : lower == 'f' ? std::chars_format::fixed
                                                      : std::chars_format::general;
        out = std::to_chars(out, out + 2 * kMaxNumberWidth + 320, value, form, precision_).ptr;
        if (conversion_ != lower)
            for (char* c = start; c < out; ++c)
                if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 0x20);
        out = Pad(out, start, width_, left_);
    } else {
        const int length = std::snprintf(out, 2 * kMaxNumberWidth + 330, printfFormat_.c_str(), value);
        if (length > 0) out += length;
    }
    return std::copy(suffix_.begin(), suffix_.end(), out);
}

char* WriteInteger(char* out, long long value, int width) {
    return WriteIntegerValue(out, value, width);
}

char* WriteInteger(char* out, unsigned long long value, int width) {
    return WriteIntegerValue(out, value, width);
}
