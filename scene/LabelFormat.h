#pragma once

#include <string>

// What a printf format from a user file receives: the one value its use passes. A format is checked
// against the kind before anything prints through it, since printf reads whatever the conversion
// names.
enum class FormatValueKind {
    Double,  // e E f F g G a A, with an optional "l"
    Int,     // a 32-bit int: d i u o x X, with no length modifier or one of l ll j z t
    UInt64,  // an unsigned 64-bit count: the conversions and lengths of Int
    Text,    // s, with "-" as the only flag
};

// The one conversion of a checked format and the literal text around it ("%%" already made "%").
struct PrintfConversion {
    std::string prefix, suffix;
    bool left = false;       // "-"
    bool plus = false;       // "+"
    bool space = false;      // " "
    bool alternate = false;  // "#"
    bool zero = false;       // "0"
    int width = -1;          // -1: none given
    int precision = -1;      // -1: none given; "." alone is 0
    std::string length;      // as written: "", "l", "ll", "j", "z" or "t"
    char conversion = 0;

    // The conversion alone as printf takes it, with the length replaced (empty: dropped).
    std::string Spec(const char* lengthModifier) const;
};

// True, with the parts in conversion when it is given, when the format holds exactly one conversion
// that reads a value of the kind, and otherwise only text and "%%". "*" widths, "%n", "%c" and length
// modifiers that read another type are refused. Widths and precisions above 99999 are refused too.
bool ParseSingleConversion(const std::string& format, FormatValueKind kind,
                           PrintfConversion* conversion = nullptr);

// True when the printf format holds exactly one conversion of a double ("%", flags, width, precision,
// an optional "l" and one of e, E, f, F, g, G, a, A) and otherwise only text and "%%". Formats that come from
// profile files are checked with it before VTK prints a number through them.
bool IsSingleNumberFormat(const std::string& format);
