/*
 * Turns the text of one column value into a number or string and writes it into the storage of a
 * VTK array. A type name gives a kind, the kind picks the array class, and the same kind later
 * picks the C type that is written, so these two choices must stay in step. The integer parsers
 * take an optional sign and digits, ignore what follows and saturate; StoreTextValue decides which
 * results count as errors. No array is sized here: the caller must have made room for the index.
 */
#include "import/TextValueConversions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkLongArray.h>
#include <vtkShortArray.h>
#include <vtkSignedCharArray.h>
#include <vtkStringArray.h>
#include <vtkUnsignedIntArray.h>
#include <vtkUnsignedLongArray.h>

#include "base/Helpers.h"

namespace textvalues {

namespace {

const char kTrimSet[] = "\t\n\v\f\r ";

// Adds the line feed to the blanks, which gives the white space strtoll skips in the "C" locale.
bool IsCSpace(char c) {
    return IsBlank(c) || c == '\n';
}

// The cast is unchecked: T must be the value type of the array that base points into.
template <class T>
void Put(void* base, size_t index, T v) {
    static_cast<T*>(base)[index] = v;
}

}  // namespace

// Made once, on first use, and kept for the life of the process.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

bool ParseRealBoth(const char* b, const char* e, double& d, float& f) {
    f = 0;
    if (!ParseReal(b, e, d)) return false;
    if (std::isfinite(d)) {
        f = static_cast<float>(d);
        if (std::isfinite(f)) {
            if (static_cast<double>(f) == d) return true;
            // The float on d's other side; their midpoint is exact in double precision.
            const float other = std::nextafter(f, d > static_cast<double>(f) ? HUGE_VALF : -HUGE_VALF);
            // On a tie the double has lost which side the text was on.
            // "1.000000059604644775390626" reads as exactly 1 + 2^-24, which the cast rounds to 1,
            // while the text itself is nearer to the float 1 + 2^-23.
            if (d != (static_cast<double>(f) + static_cast<double>(other)) / 2) return true;
        }
    }
    ParseReal(b, e, f);
    return true;
}

bool ParseSigned(const char* b, const char* e, int64_t& value) {
    const char* p = b;
    while (p < e && IsCSpace(*p)) ++p;
    bool negative = false;
    if (p < e && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    uint64_t v = 0;
    bool overflow = false;
    // The largest magnitude allowed: the negative range reaches one further than the positive.
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    while (p < e && *p >= '0' && *p <= '9') {
        unsigned d = *p++ - '0';
        // Tests v * 10 + d > limit without computing it. For a positive number with v =
        // 922337203685477580 and d = 8, the right side is 922337203685477579, so
        // 9223372036854775808 overflows. The remaining digits are still consumed.
        if (v > (limit - d) / 10) overflow = true;
        if (!overflow) v = v * 10 + d;
    }
    if (p == digits) {
        value = 0;
        return false;
    }
    if (overflow) v = limit;
    // Negated while unsigned, because a magnitude of 2^63 has no positive int64_t.
    value = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

bool ParseUnsigned(const char* b, const char* e, uint64_t& value, bool& negative) {
    const char* p = b;
    while (p < e && IsCSpace(*p)) ++p;
    negative = false;
    if (p < e && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    uint64_t v = 0;
    bool overflow = false;
    while (p < e && *p >= '0' && *p <= '9') {
        unsigned d = *p++ - '0';
        if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) overflow = true;
        if (!overflow) v = v * 10 + d;
    }
    if (p == digits) {
        value = 0;
        negative = false;
        return false;
    }
    if (overflow) {
        // Overflow gives this value after a minus sign too, and negative stays set.
        value = std::numeric_limits<uint64_t>::max();
        return true;
    }
    value = negative ? 0 - v : v;
    // "-0" is plain zero, so a "uint" column accepts it.
    if (v == 0) negative = false;
    return true;
}

FieldKind KindOfType(const wxString& type) {
    static const std::pair<const char*, FieldKind> table[] = {
        {"byte", FieldKind::Byte},     {"short", FieldKind::Short},  {"int", FieldKind::Int},
        {"long", FieldKind::Long},     {"uint", FieldKind::UInt},    {"ulong", FieldKind::ULong},
        {"double", FieldKind::Double}, {"string", FieldKind::String}};
    for (const auto& [name, kind] : table)
        if (type == name) return kind;
    // The names match case-sensitively, so "Int" ends up here as well.
    return FieldKind::Float;
}

// The element types must match those StoreTextValue writes through its untyped pointer.
vtkSmartPointer<vtkAbstractArray> NewArray(FieldKind k) {
    switch (k) {
        case FieldKind::Byte:
            return vtkSmartPointer<vtkSignedCharArray>::New();
        case FieldKind::Short:
            return vtkSmartPointer<vtkShortArray>::New();
        case FieldKind::Int:
            return vtkSmartPointer<vtkIntArray>::New();
        case FieldKind::Long:
            return vtkSmartPointer<vtkLongArray>::New();
        case FieldKind::UInt:
        case FieldKind::Id:
            return vtkSmartPointer<vtkUnsignedIntArray>::New();
        case FieldKind::ULong:
            return vtkSmartPointer<vtkUnsignedLongArray>::New();
        case FieldKind::Double:
            return vtkSmartPointer<vtkDoubleArray>::New();
        case FieldKind::String:
            return vtkSmartPointer<vtkStringArray>::New();
        default:
            return vtkSmartPointer<vtkFloatArray>::New();
    }
}

std::string FieldText(const char* b, const char* e, bool quoted) {
    if (!quoted) return StripQuotes(TrimChars(std::string(b, e), kTrimSet));
    std::string text;
    text.reserve(static_cast<size_t>(e - b));
    for (const char* p = b; p < e; ++p) {
        // A line break inside the quotes is a line feed, as in the lines of a text-mode read.
        if (*p == '\r' && p + 1 < e && p[1] == '\n') continue;
        text += *p;
        // Skips the second quote of a pair: a""b becomes a"b.
        if (*p == '"' && p + 1 < e && p[1] == '"') ++p;
    }
    return text;
}

bool StoreTextValue(FieldKind kind, const char* b, const char* e, void* out, vtkStringArray* strings,
                    size_t index, bool quoted) {
    switch (kind) {
        case FieldKind::Float:
        case FieldKind::X:
        case FieldKind::Y:
        case FieldKind::Z: {
            float v = 0;
            bool read = ParseReal(b, e, v);
            if (!read) v = 0;
            Put(out, index, v);
            // The text "inf" counts as an error too, since it reads as the value an overflow
            // gives.
            return !read || v == std::numeric_limits<float>::infinity();
        }
        case FieldKind::Double: {
            double v = 0;
            bool read = ParseReal(b, e, v);
            if (!read) v = 0;
            Put(out, index, v);
            return !read || v == std::numeric_limits<double>::infinity();
        }
        case FieldKind::Byte:
        case FieldKind::Short:
        case FieldKind::Int: {
            int64_t v = 0;
            ParseSigned(b, e, v);
            // The clamp fits int only; byte and short then keep the low bits. 300 is stored as 44
            // in a byte, and 5000000000 becomes 2147483647 and then -1. None of this is reported.
            int32_t i = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
            if (kind == FieldKind::Byte)
                Put(out, index, static_cast<signed char>(i));
            else if (kind == FieldKind::Short)
                Put(out, index, static_cast<short>(i));
            else
                Put(out, index, static_cast<int>(i));
            return false;
        }
        case FieldKind::Long: {
            int64_t v = 0;
            ParseSigned(b, e, v);
            Put(out, index, static_cast<long>(v));
            return false;
        }
        case FieldKind::UInt: {
            uint64_t v = 0;
            bool negative = false;
            bool read = ParseUnsigned(b, e, v, negative);
            // "uint" stays 32-bit: anything outside its range is an error, as is its largest value
            // (the overflow mark of a 32-bit conversion).
            bool error = !read || negative || v >= 0xFFFFFFFFull;
            // 5000000000 is stored as 4294967295, while a negative number keeps its low 32 bits:
            // "-5" gives 4294967291. Both are errors.
            unsigned int stored =
                (!negative && v > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<unsigned int>(v);
            Put(out, index, stored);
            return error;
        }
        case FieldKind::ULong: {
            uint64_t v = 0;
            bool negative = false;
            bool read = ParseUnsigned(b, e, v, negative);
            Put(out, index, static_cast<unsigned long>(v));
            // A minus sign alone is no error here: "-2" stores 2^64 - 2 unflagged, but "-1" equals
            // the overflow mark and is flagged.
            return !read || v == std::numeric_limits<uint64_t>::max();
        }
        // Writes through strings and leaves out unused, so strings must not be null for this kind.
        case FieldKind::String:
            *strings->GetPointer(index) = FieldText(b, e, quoted);
            return false;
        // Point numbers do not come from text, so nothing is written.
        case FieldKind::Id:
            return false;
    }
    return false;
}

}  // namespace textvalues
