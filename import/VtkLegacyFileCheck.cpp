// The check of VTK's legacy ".vtk" files: the header and every section's counts against the bytes
// that follow, read word by word as VTK's legacy readers read them.
#include "import/VtkLegacyFileCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "import/VtkFileCheckSupport.h"
#include "import/VtkFileChecks.h"

using namespace vtkfilecheck;

namespace {

const char* const kEndlessBlanks =
    "its values are followed by a line of blanks that VTK's reader never gets past";

// Where a legacy section check stands: the walk goes on, the file is refused, or the rest of the file
// is left to VTK (a section whose layout this check does not know).
enum class Walk { Continue, Refuse, Stop };

// Reads the tokens of a legacy file as VTK's reader does (whitespace-separated, keywords in any case)
// and skips data blocks by their size.
class LegacyScanner {
  public:
    explicit LegacyScanner(FileWindow& file) : file_(file) {}

    bool AtEnd() {
        SkipSpace();
        return pos_ >= file_.Size();
    }
    uint64_t Remaining() const { return pos_ < file_.Size() ? file_.Size() - pos_ : 0; }

    // The rest of the line (its first 4096 bytes), without its end; false at the end of the file.
    bool Line(std::string_view& line) {
        if (pos_ >= file_.Size()) return false;
        const uint64_t end = file_.Find('\n', pos_);
        const size_t length = static_cast<size_t>(std::min<uint64_t>(end - pos_, kLongestLine));
        line = file_.At(pos_, length).substr(0, length);
        if (!line.empty() && line.back() == '\r' && length == end - pos_) line.remove_suffix(1);
        pos_ = end == file_.Size() ? end : end + 1;
        return true;
    }

    // The next word; false at the end of the file. VTK's reader takes words of at most 255 bytes
    // (its stream stops there), and the rest of a longer word is its next word: so is it here.
    bool Token(std::string_view& token) {
        SkipSpace();
        if (pos_ >= file_.Size()) return false;
        const uint64_t start = pos_;
        for (int c = file_.Byte(pos_);
             c >= 0 && !IsWhiteSpace(static_cast<char>(c)) && pos_ - start < kLongestWord;
             c = file_.Byte(pos_))
            ++pos_;
        const size_t length = static_cast<size_t>(pos_ - start);
        token = file_.At(start, length).substr(0, length);
        lastTokenAtEnd_ = pos_ == file_.Size();
        return true;
    }
    uint64_t Position() const { return pos_; }
    void SetPosition(uint64_t position) { pos_ = position; }
    FileWindow& File() { return file_; }
    // Where the values that follow start: binary data after the end of the line that declares it.
    uint64_t DataStart(bool binary) {
        if (!binary) return pos_;
        const uint64_t end = file_.Find('\n', pos_);
        return end == file_.Size() ? end : end + 1;
    }

    // True when the last token read runs to the end of the file: a keyword or type name there may be
    // the start of a longer one.
    bool LastTokenAtEnd() const { return lastTokenAtEnd_; }
    bool Keyword(std::string& keyword) {
        std::string_view token;
        if (!Token(token)) return false;
        keyword = Lower(token);
        return true;
    }
    bool PeekKeyword(std::string& keyword) {
        const uint64_t saved = pos_;
        const bool found = Keyword(keyword);
        pos_ = saved;
        return found;
    }

    // VTK's reader looks for an array's information on the lines after its values, from right after
    // the last one: it passes lines of spaces and carriage returns, but runs without end on a line
    // whose first 256 bytes are all such.
    bool EndlessBlankLine() {
        uint64_t p = pos_;
        for (;;) {
            int c = file_.Byte(p);
            for (uint64_t blanks = 0; c == ' ' || c == '\r'; c = file_.Byte(++p))
                if (++blanks >= 256) return true;
            if (c != '\n') return false;
            ++p;
        }
    }

    // Binary data starts after the end of the line that declares it.
    bool SkipBytes(uint64_t bytes) {
        pos_ = DataStart(true);
        if (bytes > Remaining()) return false;
        pos_ += bytes;
        return true;
    }
    // How a run of ASCII values ends: all there, the file ending first, or a word that VTK's reader
    // would not take for a number of the array's type.
    enum class Values { Read, Short, NotANumber };

    // ASCII values, each a whole number as VTK's stream reads it: a word it reads only in part (a
    // value followed by more characters, or two values run together) moves VTK's reading elsewhere
    // than this walk's, and VTK goes on to read its sections from a file it has closed on the error.
    // Each value needs a character and a separator, which bounds a lying count at once.
    Values SkipValues(uint64_t values, bool integers) {
        if (values == 0) return Values::Read;
        if (values > Remaining() / 2 + 1) return Values::Short;
        enum : uint8_t { kOther, kSpace, kDigit, kSign, kDot, kExponent };
        static const auto kinds = [] {
            std::array<uint8_t, 256> table{};
            for (char c : {' ', '\t', '\n', '\r', '\v', '\f'}) table[static_cast<unsigned char>(c)] = kSpace;
            for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = kDigit;
            table['+'] = table['-'] = kSign;
            table['.'] = kDot;
            table['e'] = table['E'] = kExponent;
            return table;
        }();
        uint64_t p = pos_;
        while (values > 0) {
#if defined(__SSE2__)
            // Whole blocks of well-formed values are passed 64 bytes at a time; the block where the
            // values end, or one with a word that is not a number, is walked a value at a time.
            const std::string_view span = file_.At(p, size_t{1} << 16);
            size_t q = 0;
            uint64_t count = 0, length = 0;
            while (span.size() - q > 64 && NumberBlock(span.data() + q, integers, count, length) &&
                   count < values) {
                values -= count;
                q += static_cast<size_t>(length);
            }
            p += q;
#endif
            int c = file_.Byte(p);
            auto advance = [&] { c = file_.Byte(++p); };
            auto digits = [&] {
                const uint64_t start = p;
                while (c >= 0 && kinds[c] == kDigit) advance();
                return p > start;
            };
            while (c >= 0 && kinds[c] == kSpace) advance();
            if (c < 0) return Values::Short;
            if (kinds[c] == kSign) advance();
            bool number = digits();
            if (!integers && c == '.') {
                advance();
                number = digits() || number;
            }
            if (number && !integers && c >= 0 && kinds[c] == kExponent) {
                advance();
                if (c >= 0 && kinds[c] == kSign) advance();
                number = digits();
            }
            // A word cut by the end of the file is a cut file.
            if (c < 0 && !number) return Values::Short;
            if (c >= 0 && (!number || kinds[c] != kSpace)) return Values::NotANumber;
            --values;
        }
        pos_ = p;
        return Values::Read;
    }

  private:
#if defined(__SSE2__)
    // The 64 bytes at p, which follow a separator or start the values: true when every word that ends
    // inside them is one whole number (float grammar, or integers), with their count and the length up
    // to the start of the last word that may run on past them. Only ever too strict: a block it refuses
    // is walked byte by byte.
    static bool NumberBlock(const char* p, bool integers, uint64_t& count, uint64_t& length) {
        uint64_t space = 0, digit = 0, sign = 0, dot = 0, exponent = 0;
        const __m128i tab = _mm_set1_epi8('\t'), four = _mm_set1_epi8(4), zero = _mm_set1_epi8('0'),
                      nine = _mm_set1_epi8(9), blank = _mm_set1_epi8(' '), plus = _mm_set1_epi8('+'),
                      minus = _mm_set1_epi8('-'), point = _mm_set1_epi8('.'), lower = _mm_set1_epi8(0x20),
                      e = _mm_set1_epi8('e');
        auto bits = [](__m128i mask, int i) {
            return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(mask))) << (16 * i);
        };
        for (int i = 0; i < 4; ++i) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            // '\t' to '\r' are five consecutive bytes, '0' to '9' ten: unsigned differences.
            const __m128i fromTab = _mm_sub_epi8(b, tab), fromZero = _mm_sub_epi8(b, zero);
            space |= bits(
                _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(fromTab, four), fromTab), _mm_cmpeq_epi8(b, blank)),
                i);
            digit |= bits(_mm_cmpeq_epi8(_mm_min_epu8(fromZero, nine), fromZero), i);
            sign |= bits(_mm_or_si128(_mm_cmpeq_epi8(b, plus), _mm_cmpeq_epi8(b, minus)), i);
            dot |= bits(_mm_cmpeq_epi8(b, point), i);
            exponent |= bits(_mm_cmpeq_epi8(_mm_or_si128(b, lower), e), i);
        }
        const uint64_t word = ~space;
        if (word == ~uint64_t{0}) return false;
        // Up to the last separator: a word running on past it is left to the next block.
        const int lastSpace = 63 - __builtin_clzll(space);
        const uint64_t inside = lastSpace == 63 ? ~uint64_t{0} : (uint64_t{1} << (lastSpace + 1)) - 1;
        if ((word & ~(digit | sign | dot | exponent)) & inside) return false;
        const uint64_t starts = word & ~(word << 1);
        const uint64_t lasts = word & ~(word >> 1);
        uint64_t bad = 0;
        if (integers) {
            bad = dot | exponent | (sign & ~starts) | (sign & ~(digit >> 1)) | (lasts & ~digit);
        } else {
            // Everything after a mark in the same word: words are runs of set bits in `word`.
            auto after = [word](uint64_t marks) {
                uint64_t run = word, reach = marks;
                for (int shift = 1; shift < 64; shift *= 2) {
                    reach |= (reach << shift) & run;
                    run &= run << shift;
                }
                return (reach << 1) & word;
            };
            bad = (sign & ~(starts | (exponent << 1))) |                       // a sign only first or after e
                  (sign & starts & ~((digit | dot) >> 1)) |                    // "-" then a digit or point
                  (sign & (exponent << 1) & ~(digit >> 1)) |                   // "e-" then a digit
                  (exponent & ~((digit | dot) << 1)) |                         // a mantissa before e
                  (exponent & ~((digit | sign) >> 1)) |                        // an exponent after it
                  (dot & ~((digit << 1) | (digit >> 1))) |                     // a digit beside the point
                  (after(exponent) & (dot | exponent)) | (after(dot) & dot) |  // one point, one e, in order
                  (lasts & ~(digit | dot));
        }
        if (bad & inside) return false;
        count = static_cast<uint64_t>(__builtin_popcountll(starts & inside));
        length = static_cast<uint64_t>(lastSpace) + 1;
        return true;
    }
#endif

    void SkipSpace() {
        for (int c = file_.Byte(pos_); c >= 0 && IsWhiteSpace(static_cast<char>(c)); c = file_.Byte(pos_))
            ++pos_;
    }

    // The longest word VTK's reader takes in one piece, and the longest line looked at.
    static constexpr size_t kLongestWord = 255;
    static constexpr size_t kLongestLine = 4096;

    FileWindow& file_;
    uint64_t pos_ = 0;
    bool lastTokenAtEnd_ = false;
};

// The integers of a cell section as VTK's reader takes them: whitespace-separated decimal tokens in
// ASCII files, big-endian words of 4 or 8 bytes in binary ones.
class LegacyIntegers {
  public:
    LegacyIntegers(FileWindow& file, uint64_t position, bool binary, int width)
        : file_(file), pos_(position), binary_(binary), width_(width) {}

    // False at the end of the file and, in ASCII, for a token that is not a whole integer.
    bool Next(int64_t& value) {
        if (binary_) {
            const std::string_view bytes = file_.At(pos_, static_cast<size_t>(width_));
            if (pos_ > file_.Size() || bytes.size() < static_cast<size_t>(width_)) return !(ended_ = true);
            uint64_t word = 0;
            for (int i = 0; i < width_; ++i)
                word = word << 8 | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
            pos_ += static_cast<uint64_t>(width_);
            value =
                width_ == 8 ? static_cast<int64_t>(word) : static_cast<int32_t>(static_cast<uint32_t>(word));
            return true;
        }
        int c = file_.Byte(pos_);
        while (c >= 0 && IsWhiteSpace(static_cast<char>(c))) c = file_.Byte(++pos_);
        // No integer of 64 bits is longer; a longer word is refused.
        char word[32];
        size_t length = 0;
        bool tooLong = false;
        for (; c >= 0 && !IsWhiteSpace(static_cast<char>(c)); c = file_.Byte(++pos_)) {
            if (length < sizeof word)
                word[length++] = static_cast<char>(c);
            else
                tooLong = true;
        }
        ended_ = length == 0;
        if (tooLong) return false;
        std::string_view token(word, length);
        if (!token.empty() && token[0] == '+') token.remove_prefix(1);
        if (token.empty() || (token[0] == '-' && (token.size() == 1 || token[1] == '+'))) return false;
        const auto [last, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        return error == std::errc() && last == token.data() + token.size();
    }
    uint64_t Position() const { return pos_; }
    void SetPosition(uint64_t position) { pos_ = position; }
    // After a false Next: whether the file ended, rather than a token not being an integer.
    bool Ended() const { return ended_; }

  private:
    FileWindow& file_;
    uint64_t pos_;
    bool binary_;
    int width_;
    bool ended_ = false;
};

bool FitsInt(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// A polyhedron's face stream as VTK's unstructured grid decomposes it: the face count, then per face
// its point count and ids, all inside the cell's own values.
bool PolyhedronStreamFits(const int64_t* values, int64_t size) {
    if (size < 1 || values[0] < 0) return false;
    int64_t p = 1;
    for (int64_t face = 0; face < values[0]; ++face) {
        if (p >= size) return false;
        const int64_t points = values[p++];
        if (points < 0 || points > size - p) return false;
        p += points;
    }
    return true;
}

// Bytes per value of a legacy type name in binary files; 0 for types whose binary layout this check
// does not follow (strings, variants) and -1 for bit arrays.
int LegacyTypeSize(const std::string& type, bool* known = nullptr) {
    static const std::map<std::string, int> sizes = {
        {"bit", -1},          {"char", 1},           {"signed_char", 1},   {"unsigned_char", 1},
        {"short", 2},         {"unsigned_short", 2}, {"int", 4},           {"unsigned_int", 4},
        {"float", 4},         {"double", 8},         {"vtkidtype", 4},     {"vtktypeint64", 8},
        {"vtktypeuint64", 8}, {"long", 0},           {"unsigned_long", 0}, {"string", 0},
        {"utf8_string", 0},   {"variant", 0}};
    const auto found = sizes.find(type);
    if (known) *known = found != sizes.end();
    return found == sizes.end() ? 0 : found->second;
}

// One number as scanf's "%d" reads it: blanks first, a sign, decimal digits; a number beyond a long
// is the long's limit, and the int it is stored in keeps the low 32 bits of that. False without a
// digit.
bool ScanInt(std::string_view text, size_t& p, int& value) {
    while (p < text.size() && IsWhiteSpace(text[p])) ++p;
    const bool negative = p < text.size() && text[p] == '-';
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
    const size_t digits = p;
    // Kept as the magnitude of a long, clamped to its limit as strtol clamps.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        const auto digit = static_cast<uint64_t>(text[p] - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (p == digits) return false;
    const uint64_t word = negative ? ~magnitude + 1 : magnitude;
    value = static_cast<int32_t>(static_cast<uint32_t>(word));
    return true;
}

// The file's major version as VTK's reader takes it from the first line, or none when that line
// makes VTK refuse the file. VTK keeps the first 255 bytes of the line, up to a NUL byte; the line
// must begin with "# vtk DataFile Version" exactly, and "%d.%d" is scanned right after those words
// (so "Version5.1" is 5 and "Versionx 5.1" no version at all). A version that does not scan is 0,
// the oldest layout; files of major version 5 and later hold their cells as offsets and
// connectivity.
std::optional<int> LegacyMajorVersion(std::string_view line) {
    constexpr std::string_view kPrefix = "# vtk DataFile Version";
    line = line.substr(0, 255);
    line = line.substr(0, line.find('\0'));
    if (line.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const std::string_view rest = line.substr(kPrefix.size());
    size_t p = 0;
    int major = 0, minor = 0;
    if (!ScanInt(rest, p, major) || p >= rest.size() || rest[p] != '.' || !ScanInt(rest, ++p, minor))
        return 0;
    return major;
}

// Types an array of numbers may have; LegacyTypeSize gives no binary size for some of them.
bool IsKnownNumberType(const std::string& type) {
    return type == "long" || type == "unsigned_long";
}

// VTK's reader takes a keyword by its first letters ("POINTS_OF_X" is POINTS): the word of the list the
// token starts with, or the token.
std::string KnownKeyword(const std::string& token, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (token.compare(0, std::strlen(word), word) == 0) return word;
    return token;
}

const std::initializer_list<const char*> kDataSetKeywords = {
    "field",         "points",        "vertices",      "lines",      "polygons",     "triangle_strips",
    "cells",         "cell_types",    "dimensions",    "spacing",    "aspect_ratio", "origin",
    "x_coordinates", "y_coordinates", "z_coordinates", "point_data", "cell_data",    "metadata"};
const std::initializer_list<const char*> kAttributeKeywords = {
    "scalars", "color_scalars",       "lookup_table", "vectors",    "normals",      "tensors6",
    "tensors", "texture_coordinates", "field",        "global_ids", "pedigree_ids", "edge_flags",
    "metadata"};

// Where the values of a cell list start: one list of counts and ids in older files, an offsets and a
// connectivity array in newer ones (width 0 when the binary size of their type is unknown).
struct CellSection {
    bool modern = false;
    uint64_t count = 0, size = 0;
    uint64_t start[2] = {0, 0};
    int width[2] = {0, 0};
};

class LegacyWalk {
  public:
    LegacyWalk(FileWindow& file, std::string& reason) : in_(file), reason_(reason), fileSize_(file.Size()) {}

    bool Run() {
        std::string_view line;
        if (!in_.Line(line)) return true;
        const std::optional<int> version = LegacyMajorVersion(line);
        if (!version) return true;  // VTK says what this file is not
        majorVersion_ = *version;
        if (!in_.Line(line)) return Truncated();  // the title
        std::string format;
        if (!in_.Keyword(format)) return Truncated();
        format = KnownKeyword(format, {"ascii", "binary"});
        if (format == "binary")
            binary_ = true;
        else if (format != "ascii")
            return Stopped();

        std::string keyword;
        if (!in_.Keyword(keyword)) return Truncated();
        Walk walk = Walk::Continue;
        keyword = KnownKeyword(keyword, {"field", "dataset"});
        if (keyword == "field") {
            walk = FieldData();
        } else if (keyword == "dataset") {
            std::string type;
            if (!in_.Keyword(type)) return Truncated();
            type = KnownKeyword(type, {"structured_points", "structured_grid", "rectilinear_grid", "polydata",
                                       "unstructured_grid"});
            dataSetType_ = type;
            structured_ =
                type == "structured_points" || type == "structured_grid" || type == "rectilinear_grid";
            // Tables, graphs, trees and molecules have no surface to show, and VTK's readers of some
            // of them fault on files that only start like one: they are refused unread.
            if (type != "polydata" && type != "unstructured_grid" && !structured_) {
                if (in_.LastTokenAtEnd()) return Truncated();
                reason_ = kUnsupportedStructure;
                return false;
            }
            walk = DataSet();
        } else {
            return Stopped();
        }
        if (walk == Walk::Refuse) return false;
        if (walk == Walk::Stop) return Stopped();
        // An image with no data of its own declares points that no byte of the file holds: its surface
        // would be made of them.
        if (walk == Walk::Continue && structured_ && !hasAttributes_ && !hasPoints_ &&
            structuredPoints_ > fileSize_)
            return Truncated();
        return true;
    }

    // The DATASET line's kind, once the walk has read it.
    const std::string& DataSetType() const { return dataSetType_; }

  private:
    bool Truncated() {
        reason_ = kFileShorterThanHeader;
        return false;
    }
    Walk Refuse() {
        reason_ = kFileShorterThanHeader;
        return Walk::Refuse;
    }
    Walk Values(LegacyScanner::Values values) {
        if (values == LegacyScanner::Values::Read) return Walk::Continue;
        if (values == LegacyScanner::Values::Short) return Refuse();
        reason_ = kNotANumber;
        return Walk::Refuse;
    }
    Walk Damaged() {
        reason_ = kCellListsDamaged;
        return Walk::Refuse;
    }
    // The rest of the file is left to VTK, unless what stopped the walk is a word cut by the end of
    // the file.
    bool Stopped() { return in_.LastTokenAtEnd() ? Truncated() : true; }

    // A count that follows a keyword: missing at the end of the file means a cut file; a token that is
    // no count is left to VTK, which says so.
    Walk ReadCount(uint64_t& value) {
        std::string_view token;
        if (!in_.Token(token)) return Refuse();
        if (ParseCount(token, value)) return Walk::Continue;
        // Digits beyond any count a file can hold are a lie, and so is a count cut by the end of the
        // file. Anything else VTK reads in part or not at all, and then goes on reading a file it has
        // closed on the error.
        if (IsDigits(token) || in_.LastTokenAtEnd()) return Refuse();
        reason_ = kNotANumber;
        return Walk::Refuse;
    }
    Walk ReadToken(std::string& keyword) { return in_.Keyword(keyword) ? Walk::Continue : Refuse(); }

    // values of the type, ASCII or binary.
    Walk SkipArray(const std::string& type, uint64_t values) {
        // VTK's reader makes no array of a type it does not know, and then uses the array it did not make.
        bool known = false;
        LegacyTypeSize(type, &known);
        if (!known) {
            if (in_.LastTokenAtEnd()) return Refuse();
            reason_ = kUnknownDataType;
            return Walk::Refuse;
        }
        const bool text = type == "string" || type == "utf8_string" || type == "variant";
        // Strings are one per line and may hold spaces: their values are VTK's to count, but each
        // needs at least a byte.
        if (text) return in_.Remaining() >= values ? Walk::Stop : Refuse();
        if (!binary_) return Values(in_.SkipValues(values, type != "float" && type != "double"));
        const int size = LegacyTypeSize(type);
        if (size == 0) return in_.Remaining() >= values ? Walk::Stop : Refuse();
        const uint64_t bytes = size < 0 ? (values + 7) / 8 : values * static_cast<uint64_t>(size);
        return in_.SkipBytes(bytes) ? Walk::Continue : Refuse();
    }

    // What follows the values of an array that VTK reads as one (points, coordinates, attributes, field
    // arrays, the arrays of newer cell lists): blanks it can pass, then the array's metadata.
    Walk AfterArray() {
        if (in_.EndlessBlankLine()) {
            reason_ = kEndlessBlanks;
            return Walk::Refuse;
        }
        return SkipMetadata();
    }

    // Metadata of an array (component names, information keys) ends at an empty line.
    Walk SkipMetadata() {
        std::string next;
        if (!in_.PeekKeyword(next) || KnownKeyword(next, {"metadata"}) != "metadata") return Walk::Continue;
        in_.Keyword(next);
        std::string_view line;
        in_.Line(line);
        while (in_.Line(line))
            if (line.empty()) return Walk::Continue;
        return Walk::Continue;
    }

    Walk DataSet() {
        std::string keyword;
        while (in_.Keyword(keyword)) {
            keyword = KnownKeyword(keyword, kDataSetKeywords);
            Walk walk = Walk::Stop;
            if (keyword == "field") {
                walk = FieldData();
            } else if (keyword == "points") {
                walk = Points();
            } else if (keyword == "vertices" || keyword == "lines" || keyword == "polygons" ||
                       keyword == "triangle_strips" || keyword == "cells") {
                walk = Cells();
            } else if (keyword == "cell_types") {
                uint64_t count = 0;
                walk = ReadCount(count);
                if (walk == Walk::Continue) walk = CellTypes(count);
            } else if (keyword == "dimensions") {
                walk = Dimensions();
            } else if (keyword == "spacing" || keyword == "aspect_ratio" || keyword == "origin") {
                walk = Values(in_.SkipValues(3, false));
            } else if (keyword == "x_coordinates" || keyword == "y_coordinates" ||
                       keyword == "z_coordinates") {
                uint64_t count = 0;
                std::string type;
                walk = ReadCount(count);
                // Fewer coordinates than the dimensions declare leave the grid's cells without corners.
                if (walk == Walk::Continue && hasDimensions_ && count < dimensions_[keyword[0] - 'x'])
                    walk = Refuse();
                if (walk == Walk::Continue) walk = ReadToken(type);
                if (walk == Walk::Continue) walk = SkipArray(type, count);
                if (walk == Walk::Continue) walk = AfterArray();
            } else if (keyword == "point_data" || keyword == "cell_data") {
                walk = Attributes(keyword == "point_data");
            } else if (keyword == "metadata") {
                walk = Walk::Stop;
            } else if (in_.LastTokenAtEnd()) {
                walk = Refuse();
            } else if (keyword != "extent" && keyword != "blanking" && keyword != "faces" &&
                       keyword != "faceoffsets") {
                // VTK's readers stop at a word that starts no section of theirs, some of them only
                // after reading on from a file they have closed.
                reason_ = kUnknownSection;
                walk = Walk::Refuse;
            }
            if (walk != Walk::Continue) return walk;
        }
        return Walk::Continue;
    }

    Walk Points() {
        uint64_t count = 0, values = 0;
        std::string type;
        Walk walk = ReadCount(count);
        if (walk == Walk::Continue) walk = ReadToken(type);
        if (walk != Walk::Continue) return walk;
        hasPoints_ = true;
        points_ = count;
        pointsKnown_ = true;
        if (!Multiply(count, 3, values)) return Refuse();
        walk = SkipArray(type, values);
        return walk == Walk::Continue ? AfterArray() : walk;
    }

    // "VERTICES n size" and its kin. Files of version 5 and later hold an OFFSETS and a CONNECTIVITY
    // array of n and size values; older ones size integers (each cell's point count, then its ids).
    Walk Cells() {
        uint64_t count = 0, size = 0;
        Walk walk = ReadCount(count);
        if (walk == Walk::Continue) walk = ReadCount(size);
        if (walk != Walk::Continue) return walk;
        cells_ += majorVersion_ < 5 ? count : count > 0 ? count - 1 : 0;
        cellsKnown_ = true;
        CellSection section;
        section.count = count;
        section.size = size;
        if (majorVersion_ < 5) {
            walk = OldCellList(section);
            if (walk == Walk::Continue) SetCellSection(section);
            return walk;
        }
        section.modern = true;
        for (int array = 0; array < 2; ++array) {
            std::string name, type;
            walk = ReadToken(name);
            // A word cut by the end of the file is a cut file, not a damaged list.
            if (walk == Walk::Continue && name != (array == 0 ? "offsets" : "connectivity"))
                return in_.LastTokenAtEnd() ? Refuse() : Damaged();
            if (walk == Walk::Continue) walk = ReadToken(type);
            // VTK's reader takes an unknown type name for an array it never made, and uses it anyway.
            const int width = LegacyTypeSize(type);
            if (walk == Walk::Continue && width <= 0 && !IsKnownNumberType(type))
                return in_.LastTokenAtEnd() ? Refuse() : Damaged();
            section.start[array] = in_.DataStart(binary_);
            section.width[array] = width;
            if (walk == Walk::Continue) walk = SkipArray(type, array == 0 ? count : size);
            if (walk == Walk::Continue) walk = AfterArray();
            if (walk != Walk::Continue) return walk;
        }
        SetCellSection(section);
        return Walk::Continue;
    }
    void SetCellSection(const CellSection& section) {
        cellSection_ = section;
        hasCellSection_ = true;
    }

    // VTK copies an old cell list into its cell array by the point counts it holds, trusting each to
    // stay inside the list: every count must, and every value must be a whole number that fits the
    // int VTK reads it into (its stream fails on one that does not, and it reads on from there).
    Walk OldCellList(CellSection& section) {
        if (binary_ ? section.size > in_.Remaining() / 4 : section.size > in_.Remaining() / 2 + 1)
            return Refuse();
        section.start[0] = in_.DataStart(binary_);
        section.width[0] = 4;
        LegacyIntegers values(in_.File(), section.start[0], binary_, 4);
        uint64_t used = 0;
        int64_t value = 0;
        while (used < section.size) {
            if (!values.Next(value)) return values.Ended() ? Refuse() : Damaged();
            if (value < 0 || static_cast<uint64_t>(value) > section.size - used - 1) return Damaged();
            const int64_t points = value;
            if (binary_) {
                values.SetPosition(values.Position() + 4 * static_cast<size_t>(points));
            } else {
                for (int64_t i = 0; i < points; ++i) {
                    if (!values.Next(value)) return values.Ended() ? Refuse() : Damaged();
                    if (!FitsInt(value)) return Damaged();
                }
            }
            used += static_cast<uint64_t>(points) + 1;
        }
        if (values.Position() > in_.File().Size()) return Refuse();
        in_.SetPosition(values.Position());
        return SkipMetadata();
    }

    // The cell types of an unstructured grid. A polyhedron (type 42) holds a face stream in its cell,
    // which VTK walks by the counts inside it as soon as it builds the grid: those counts must stay
    // inside the cell.
    Walk CellTypes(uint64_t count) {
        if (!hasCellSection_) return SkipArray("int", count);
        if (binary_ ? count > in_.Remaining() / 4 : count > in_.Remaining() / 2 + 1) return Refuse();
        LegacyIntegers types(in_.File(), in_.DataStart(binary_), binary_, 4);
        std::vector<uint64_t> polyhedra;
        int64_t type = 0;
        for (uint64_t i = 0; i < count; ++i) {
            if (!types.Next(type)) return types.Ended() ? Refuse() : Damaged();
            // The grid keeps a type as one byte: 298 is a polyhedron too.
            if (static_cast<uint8_t>(type) == 42) polyhedra.push_back(i);
        }
        in_.SetPosition(types.Position());
        if (!polyhedra.empty() && !PolyhedraFit(polyhedra)) return Damaged();
        return Walk::Continue;
    }

    bool PolyhedraFit(const std::vector<uint64_t>& polyhedra) {
        const CellSection& cells = cellSection_;
        std::vector<int64_t> stream;
        int64_t value = 0;
        if (!cells.modern) {
            LegacyIntegers values(in_.File(), cells.start[0], binary_, 4);
            auto next = polyhedra.begin();
            for (uint64_t cell = 0; next != polyhedra.end() && values.Next(value); ++cell) {
                stream.resize(static_cast<size_t>(value));
                for (int64_t& v : stream)
                    if (!values.Next(v)) return false;
                if (cell == *next) {
                    if (!PolyhedronStreamFits(stream.data(), value)) return false;
                    ++next;
                }
            }
            return true;
        }
        // Without cells there is nothing to decompose; binary arrays of a type without a known size
        // stopped the walk before the types.
        if (cells.count == 0 || (binary_ && (cells.width[0] <= 0 || cells.width[1] <= 0))) return true;
        // Offsets from 0, never decreasing, ending at the connectivity's size, as VTK's cell array
        // assumes when it hands out a cell.
        std::vector<int64_t> offsets(static_cast<size_t>(cells.count));
        LegacyIntegers offsetValues(in_.File(), cells.start[0], binary_, cells.width[0]);
        for (int64_t& offset : offsets)
            if (!offsetValues.Next(offset)) return false;
        if (offsets.front() != 0 || offsets.back() != static_cast<int64_t>(cells.size)) return false;
        for (size_t i = 1; i < offsets.size(); ++i)
            if (offsets[i] < offsets[i - 1]) return false;
        std::vector<int64_t> connectivity(static_cast<size_t>(cells.size));
        LegacyIntegers connectivityValues(in_.File(), cells.start[1], binary_, cells.width[1]);
        for (int64_t& id : connectivity)
            if (!connectivityValues.Next(id)) return false;
        for (uint64_t cell : polyhedra) {
            if (cell + 1 >= offsets.size()) break;
            const int64_t begin = offsets[cell], end = offsets[cell + 1];
            if (!PolyhedronStreamFits(connectivity.data() + begin, end - begin)) return false;
        }
        return true;
    }

    Walk Dimensions() {
        uint64_t product = 1, cells = 1;
        for (int axis = 0; axis < 3; ++axis) {
            uint64_t size = 0;
            Walk walk = ReadCount(size);
            if (walk != Walk::Continue) return walk;
            if (size > std::numeric_limits<int32_t>::max() || !Multiply(product, size, product))
                return Refuse();
            cells = size == 0 ? 0 : size > 1 ? cells * (size - 1) : cells;
            dimensions_[axis] = size;
        }
        hasDimensions_ = true;
        structuredPoints_ = points_ = product;
        cells_ = cells;
        pointsKnown_ = cellsKnown_ = true;
        return Walk::Continue;
    }

    // POINT_DATA n or CELL_DATA n and the attribute sections that follow it, up to the next keyword
    // that is not an attribute.
    Walk Attributes(bool pointData) {
        uint64_t count = 0;
        Walk walk = ReadCount(count);
        if (walk != Walk::Continue) return walk;
        hasAttributes_ = true;
        // Attributes of fewer points or cells than the data set has would be read past their end.
        if (pointData ? pointsKnown_ && count < points_ : cellsKnown_ && count < cells_) return Refuse();
        std::string keyword;
        while (in_.PeekKeyword(keyword)) {
            keyword = KnownKeyword(keyword, kAttributeKeywords);
            uint64_t components = 0;
            std::string name, type;
            if (keyword == "scalars") {
                in_.Keyword(keyword);
                walk = ReadToken(name);
                if (walk == Walk::Continue) walk = ReadToken(type);
                std::string next;
                if (walk == Walk::Continue) walk = ReadToken(next);
                components = 1;
                next = KnownKeyword(next, {"lookup_table"});
                if (walk == Walk::Continue && next != "lookup_table") {
                    if (!ParseCount(next, components) || components == 0) return Walk::Stop;
                    walk = ReadToken(next);
                    next = KnownKeyword(next, {"lookup_table"});
                }
                if (walk == Walk::Continue && next != "lookup_table") return Walk::Stop;
                if (walk == Walk::Continue) walk = ReadToken(name);  // the table's name
            } else if (keyword == "color_scalars") {
                in_.Keyword(keyword);
                walk = ReadToken(name);
                if (walk == Walk::Continue) walk = ReadCount(components);
                type = binary_ ? "unsigned_char" : "float";
            } else if (keyword == "lookup_table") {
                in_.Keyword(keyword);
                uint64_t entries = 0;
                walk = ReadToken(name);
                if (walk == Walk::Continue) walk = ReadCount(entries);
                if (walk == Walk::Continue)
                    walk = SkipArray(binary_ ? "unsigned_char" : "float", entries * 4);
                if (walk != Walk::Continue) return walk;
                continue;
            } else if (keyword == "vectors" || keyword == "normals" || keyword == "tensors" ||
                       keyword == "tensors6" || keyword == "global_ids" || keyword == "pedigree_ids" ||
                       keyword == "edge_flags") {
                in_.Keyword(keyword);
                components = keyword == "vectors" || keyword == "normals" ? 3
                             : keyword == "tensors"                       ? 9
                             : keyword == "tensors6"                      ? 6
                                                                          : 1;
                walk = ReadToken(name);
                if (walk == Walk::Continue) walk = ReadToken(type);
            } else if (keyword == "texture_coordinates") {
                in_.Keyword(keyword);
                walk = ReadToken(name);
                if (walk == Walk::Continue) walk = ReadCount(components);
                if (walk == Walk::Continue) walk = ReadToken(type);
            } else if (keyword == "field") {
                in_.Keyword(keyword);
                walk = FieldData();
                if (walk != Walk::Continue) return walk;
                continue;
            } else {
                return Walk::Continue;  // the next section of the data set
            }
            uint64_t values = 0;
            if (walk == Walk::Continue && (components > 16 || !Multiply(count, components, values)))
                return Refuse();
            if (walk == Walk::Continue) walk = SkipArray(type, values);
            if (walk == Walk::Continue) walk = AfterArray();
            if (walk != Walk::Continue) return walk;
        }
        return Walk::Continue;
    }

    // "FIELD name n" and its n arrays "name components tuples type" with their values.
    Walk FieldData() {
        std::string name;
        uint64_t arrays = 0;
        Walk walk = ReadToken(name);
        if (walk == Walk::Continue) walk = ReadCount(arrays);
        for (uint64_t i = 0; walk == Walk::Continue && i < arrays; ++i) {
            std::string_view arrayName;
            if (!in_.Token(arrayName)) return Refuse();
            if (arrayName == "NULL_ARRAY") continue;
            uint64_t components = 0, tuples = 0, values = 0;
            std::string type;
            walk = ReadCount(components);
            if (walk == Walk::Continue) walk = ReadCount(tuples);
            if (walk == Walk::Continue) walk = ReadToken(type);
            if (walk == Walk::Continue && !Multiply(components, tuples, values)) return Refuse();
            if (walk == Walk::Continue) walk = SkipArray(type, values);
            if (walk == Walk::Continue) walk = AfterArray();
        }
        return walk;
    }

    LegacyScanner in_;
    std::string& reason_;
    std::string dataSetType_;
    uint64_t fileSize_;
    int majorVersion_ = 0;
    bool binary_ = false;
    bool structured_ = false;
    bool hasAttributes_ = false;
    bool hasPoints_ = false;
    uint64_t structuredPoints_ = 0;
    uint64_t points_ = 0, cells_ = 0;
    bool pointsKnown_ = false, cellsKnown_ = false;
    uint64_t dimensions_[3] = {0, 0, 0};
    bool hasDimensions_ = false;
    CellSection cellSection_;  // the last cell list, for the face streams of polyhedra
    bool hasCellSection_ = false;
};

}  // namespace

bool CheckVtkLegacyFile(const std::string& path, std::string& reason, std::string* dataSetType) {
    if (dataSetType) dataSetType->clear();
    FileWindow file(path);
    if (!file.IsReadable()) return true;
    LegacyWalk walk(file, reason);
    const bool passed = walk.Run();
    if (dataSetType) *dataSetType = walk.DataSetType();
    return passed;
}
