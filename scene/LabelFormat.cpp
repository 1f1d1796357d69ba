#include "scene/LabelFormat.h"

#include <cstring>

bool IsSingleNumberFormat(const std::string& format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]) && format[i] != '\0') ++i;
        // A "*" would take its width from an argument VTK never passes.
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        // "l" is allowed and ignored before a double conversion; other length modifiers are not.
        if (i < format.size() && format[i] == 'l') ++i;
        if (i >= format.size() || !std::strchr("eEfFgGaA", format[i]) || format[i] == '\0') return false;
        ++conversions;
    }
    return conversions == 1;
}
