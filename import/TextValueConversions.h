#pragma once

// The typed conversions of values in data text files and the arrays that hold them, shared by the
// readers whose columns are typed by the display profile (delimited text, nodal results). Numbers in
// files always use "." whatever the user's language, so no conversion consults the process locale.

#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#include <fast_float/fast_float.h>
#include <vtkSmartPointer.h>
#include <wx/string.h>

class vtkAbstractArray;
class vtkStringArray;

namespace textvalues {

// Blank, tab, vertical tab, form feed and carriage return: white space inside a line.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The "C" locale, for the fallbacks of the standard library that take one.
locale_t CLocale();

// strtof/strtod semantics over [b, e) (prefix parse, no check of what follows, hexadecimal, "inf" and
// "nan" through the library); returns whether anything was read.
template <class T>
bool ParseReal(const char* b, const char* e, T& value) {
    const char* p = b;
    bool fast = p < e && ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-');
    if (fast) {
        const char* q = (*p == '-') ? p + 1 : p;
        if (q + 1 < e && q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) fast = false;
    }
    if (fast) {
        auto r = fast_float::from_chars(b, e, value);
        if (r.ec == std::errc()) return true;
    }
    std::string text(b, e);
    char* end = nullptr;
    if constexpr (std::is_same_v<T, float>)
        value = strtof_l(text.c_str(), &end, CLocale());
    else
        value = strtod_l(text.c_str(), &end, CLocale());
    return end != text.c_str();
}

// One parse of a value needed both as a double and as a float (a displacement that is also a float
// field): each is what ParseReal of its type gives. The float is rounded from the double unless the
// double lies exactly halfway between two floats, where rounding twice could differ from rounding
// once; such text, and text that is not a finite number, is read again as a float.
bool ParseRealBoth(const char* b, const char* e, double& d, float& f);

// strtoll semantics, base 10, saturating; false (value 0) when no digit was read.
bool ParseSigned(const char* b, const char* e, int64_t& value);

// strtoull semantics, base 10: overflow gives the largest value, a minus sign negates modulo 2^64.
// False (value 0) when no digit was read.
bool ParseUnsigned(const char* b, const char* e, uint64_t& value, bool& negative);

// What a column holds. X, Y and Z are the coordinates (no array); Id is a generated point number.
enum class FieldKind { X, Y, Z, Byte, Short, Int, Long, UInt, ULong, Float, Double, String, Id };

// The kind of a profile type name; "float" for anything unknown.
FieldKind KindOfType(const wxString& type);

// A new, empty array for values of that kind (Id and UInt: 32-bit unsigned).
vtkSmartPointer<vtkAbstractArray> NewArray(FieldKind kind);

// The text of a field: one in double quotes ([b, e) the text between them) with each doubled quote
// made one and each CR LF inside made a line feed; any other trimmed of white space and stripped of
// one pair of matching quotes.
std::string FieldText(const char* b, const char* e, bool quoted);

// Converts the text [b, e) by the kind's rules and stores it at index of the array's values (out:
// the array's first value; strings: the array for String). True when the value counts as an error:
// a real that could not be read or overflowed, a "uint" outside 32 bits (its largest value
// included), a "ulong" that could not be read or overflowed. The value is stored either way.
// quoted: [b, e) is the text between the double quotes of a quoted field.
bool StoreTextValue(FieldKind kind, const char* b, const char* e, void* out, vtkStringArray* strings,
                    size_t index, bool quoted = false);

}  // namespace textvalues
