#include "import/VtkFileChecks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCompositeDataIterator.h>
#include <vtkCompositeDataSet.h>
#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkRectilinearGrid.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>

const char* const kFileShorterThanHeader = "the file holds less data than its header declares";
const char* const kCellListsDamaged = "its cell lists are damaged";
const char* const kUnknownDataType = "an array of the file has an unknown data type";
const char* const kNotANumber = "the file holds a value that is not a number";
const char* const kUnknownSection = "it holds a section that VTK files do not have";

namespace {

// Counts beyond this are refused: no file holds them, and their products stay clear of overflow.
constexpr uint64_t kMaxCount = uint64_t{1} << 48;

// The file mapped read-only, so that the checks can look ahead and skip blocks without reading them.
// Special files (FIFOs, devices, folders) are not mapped: opening them must not block here.
class MappedFile {
  public:
    explicit MappedFile(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return;
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
        size_ = static_cast<size_t>(info.st_size);
        regular_ = true;
        if (size_ == 0) return;
        void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
        if (map == MAP_FAILED) {
            regular_ = false;
            return;
        }
        data_ = static_cast<const char*>(map);
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<char*>(data_), size_);
        if (fd_ >= 0) ::close(fd_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False for files that cannot be opened or mapped and for special files: VTK reports those.
    bool IsReadable() const { return regular_; }
    std::string_view Text() const { return data_ ? std::string_view(data_, size_) : std::string_view(); }

  private:
    int fd_ = -1;
    bool regular_ = false;
    const char* data_ = nullptr;
    size_t size_ = 0;
};

// A regular file read through one buffer that moves along it: checking a file of many megabytes
// costs one copy of what is looked at, where mapping it would cost a page fault for every page, and
// binary blocks that are skipped are never read.
class FileWindow {
  public:
    explicit FileWindow(const std::string& path) : buffer_(kSize) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return;
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
        size_ = static_cast<uint64_t>(info.st_size);
        regular_ = true;
    }
    ~FileWindow() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    // False for files that cannot be opened and for special files: VTK reports those.
    bool IsReadable() const { return regular_; }
    uint64_t Size() const { return size_; }

    // The byte at offset, or -1 past the end of the file (or where it cannot be read).
    int Byte(uint64_t offset) {
        if (offset - start_ < filled_) return static_cast<unsigned char>(buffer_[offset - start_]);
        if (offset >= size_) return -1;
        Fill(offset);
        return filled_ ? static_cast<unsigned char>(buffer_[0]) : -1;
    }
    // The file from offset on, at least want bytes of it where the file has them (want at most half
    // the buffer).
    std::string_view At(uint64_t offset, size_t want) {
        if (offset >= size_) return {};
        want = static_cast<size_t>(std::min<uint64_t>(want, size_ - offset));
        if (offset < start_ || offset + want > start_ + filled_) Fill(offset);
        if (offset < start_ || offset - start_ >= filled_) return {};
        return std::string_view(buffer_.data() + (offset - start_),
                                static_cast<size_t>(start_ + filled_ - offset));
    }
    // The offset of the next c from offset on, or the size of the file.
    uint64_t Find(char c, uint64_t offset) {
        while (offset < size_) {
            const std::string_view view = At(offset, kSize / 2);
            if (view.empty()) return size_;
            const void* found = std::memchr(view.data(), c, view.size());
            if (found) return offset + static_cast<uint64_t>(static_cast<const char*>(found) - view.data());
            offset += view.size();
        }
        return size_;
    }

  private:
    static constexpr size_t kSize = size_t{1} << 20;

    void Fill(uint64_t offset) {
        start_ = offset;
        filled_ = 0;
        while (filled_ < kSize && start_ + filled_ < size_) {
            const ssize_t got =
                ::pread(fd_, buffer_.data() + filled_, kSize - filled_, static_cast<off_t>(start_ + filled_));
            if (got <= 0) break;
            filled_ += static_cast<size_t>(got);
        }
    }

    int fd_ = -1;
    bool regular_ = false;
    uint64_t size_ = 0;
    std::vector<char> buffer_;
    uint64_t start_ = 0;
    size_t filled_ = 0;
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A count as VTK reads it: decimal digits only, no sign; false for anything else or beyond kMaxCount.
bool ParseCount(std::string_view text, uint64_t& value) {
    if (!IsDigits(text) || text.size() > 15) return false;
    value = 0;
    for (char c : text) value = value * 10 + static_cast<uint64_t>(c - '0');
    return value <= kMaxCount;
}

bool ParseInteger(std::string_view text, int64_t& value) {
    bool negative = !text.empty() && (text[0] == '-' || text[0] == '+');
    uint64_t magnitude = 0;
    if (!ParseCount(negative ? text.substr(1) : text, magnitude)) return false;
    value = text[0] == '-' ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// a * b, false when the product passes kMaxCount.
bool Multiply(uint64_t a, uint64_t b, uint64_t& product) {
    if (a != 0 && b > kMaxCount / a) return false;
    product = a * b;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Legacy files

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
        const size_t length = static_cast<size_t>(std::min<uint64_t>(end - pos_, kLongestWord));
        line = file_.At(pos_, length).substr(0, length);
        if (!line.empty() && line.back() == '\r' && length == end - pos_) line.remove_suffix(1);
        pos_ = end == file_.Size() ? end : end + 1;
        return true;
    }

    // The next word (its first 4096 bytes); false at the end of the file.
    bool Token(std::string_view& token) {
        SkipSpace();
        if (pos_ >= file_.Size()) return false;
        const uint64_t start = pos_;
        for (int c = file_.Byte(pos_); c >= 0 && !IsSpace(static_cast<char>(c)); c = file_.Byte(pos_)) ++pos_;
        const size_t length = static_cast<size_t>(std::min<uint64_t>(pos_ - start, kLongestWord));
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
        for (int c = file_.Byte(pos_); c >= 0 && IsSpace(static_cast<char>(c)); c = file_.Byte(pos_)) ++pos_;
    }

    // Keywords and counts are never longer; a longer word is looked at no further.
    static constexpr size_t kLongestWord = 4096;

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
        while (c >= 0 && IsSpace(static_cast<char>(c))) c = file_.Byte(++pos_);
        // No integer of 64 bits is longer; a longer word is refused.
        char word[32];
        size_t length = 0;
        bool tooLong = false;
        for (; c >= 0 && !IsSpace(static_cast<char>(c)); c = file_.Byte(++pos_)) {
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

// The file's major version as VTK's reader takes it from the first line: the number before the point
// in the fifth word, the line ending at a NUL byte; 0 (the oldest layout) when there is none.
int LegacyMajorVersion(std::string_view line) {
    line = line.substr(0, line.find('\0'));
    size_t p = 0;
    for (int word = 0; word < 4; ++word) {
        while (p < line.size() && IsSpace(line[p])) ++p;
        if (p == line.size()) return 0;
        while (p < line.size() && !IsSpace(line[p])) ++p;
    }
    while (p < line.size() && IsSpace(line[p])) ++p;
    int major = 0;
    const auto [last, error] = std::from_chars(line.data() + p, line.data() + line.size(), major);
    if (error != std::errc() || last == line.data() + line.size() || *last != '.') return 0;
    int minor = 0;
    if (std::from_chars(last + 1, line.data() + line.size(), minor).ec != std::errc()) return 0;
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
        if (!in_.Line(line) || line.substr(0, 2) != "# ") return true;  // VTK says what this file is not
        majorVersion_ = LegacyMajorVersion(line);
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
            structured_ =
                type == "structured_points" || type == "structured_grid" || type == "rectilinear_grid";
            if (type != "polydata" && type != "unstructured_grid" && !structured_) return Stopped();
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
                if (walk == Walk::Continue) walk = SkipMetadata();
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
        return walk == Walk::Continue ? SkipMetadata() : walk;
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
            if (walk == Walk::Continue) walk = SkipMetadata();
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
    // stay inside the list: every count must, and every value must be a whole number.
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
                for (int64_t i = 0; i < points; ++i)
                    if (!values.Next(value)) return values.Ended() ? Refuse() : Damaged();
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
            std::string_view token;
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
            if (walk == Walk::Continue) walk = SkipMetadata();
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
            if (walk == Walk::Continue) walk = SkipMetadata();
        }
        return walk;
    }

    LegacyScanner in_;
    std::string& reason_;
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

// ---------------------------------------------------------------------------------------------------
// XML files

// The largest ratio of uncompressed to compressed size of each compressor VTK writes (deflate cannot
// do better than 1032:1, LZ4 than 255:1); a block that claims more is damaged.
uint64_t CompressionRatio(const std::string& compressor) {
    if (compressor == "vtkZLibDataCompressor") return 1032;
    if (compressor == "vtkLZ4DataCompressor") return 256;
    if (compressor == "vtkLZMADataCompressor") return 1u << 16;
    return 0;
}

int XmlTypeSize(const std::string& type) {
    static const std::map<std::string, int> sizes = {
        {"Int8", 1},   {"UInt8", 1},   {"Char", 1},  {"Int16", 2},  {"UInt16", 2},  {"Int32", 4},
        {"UInt32", 4}, {"Float32", 4}, {"Int64", 8}, {"UInt64", 8}, {"Float64", 8}, {"Bit", -1}};
    const auto found = sizes.find(type);
    return found == sizes.end() ? 0 : found->second;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes the first bytes of a base64 text (what a block header needs); false when the text ends or
// holds no base64 before then.
bool DecodeBase64(std::string_view text, size_t bytes, std::vector<unsigned char>& out) {
    out.clear();
    uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        if (out.size() >= bytes) break;
        const int value = Base64Value(c);
        if (value < 0) {
            if (c == '=') break;
            continue;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<unsigned char>((bits >> held) & 0xff));
        }
    }
    return out.size() >= bytes;
}

struct XmlTag {
    std::string name;
    std::map<std::string, std::string> attributes;
    bool closing = false;
    bool empty = false;     // <name ... />
    std::string_view text;  // the text between the tag and the next one
    bool Has(const std::string& key) const { return attributes.count(key) != 0; }
    std::string Get(const std::string& key) const {
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::string() : found->second;
    }
};

// Walks the tags of the XML part of the file (up to the appended data) as VTK's files write them.
class XmlTags {
  public:
    explicit XmlTags(std::string_view text) : text_(text) {}

    // The next tag; false at the end of the text, with truncated() set when the text ends inside one.
    bool Next(XmlTag& tag) {
        for (;;) {
            const size_t open = text_.find('<', pos_);
            if (open == std::string_view::npos) return false;
            pos_ = open;
            if (Starts("<!--") || Starts("<?") || Starts("<!")) {
                const std::string_view end = Starts("<!--") ? "-->" : Starts("<?") ? "?>" : ">";
                const size_t close = text_.find(end, pos_);
                if (close == std::string_view::npos) return Cut();
                pos_ = close + end.size();
                continue;
            }
            tag = XmlTag();
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '/') {
                tag.closing = true;
                ++pos_;
            }
            const size_t nameStart = pos_;
            while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != '>' && text_[pos_] != '/')
                ++pos_;
            tag.name = std::string(text_.substr(nameStart, pos_ - nameStart));
            for (;;) {
                while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
                if (pos_ >= text_.size()) return Cut();
                if (text_[pos_] == '>') {
                    ++pos_;
                    break;
                }
                if (text_[pos_] == '/') {
                    tag.empty = true;
                    ++pos_;
                    continue;
                }
                const size_t keyStart = pos_;
                while (pos_ < text_.size() && text_[pos_] != '=' && !IsSpace(text_[pos_]) &&
                       text_[pos_] != '>')
                    ++pos_;
                const std::string key(text_.substr(keyStart, pos_ - keyStart));
                while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
                if (pos_ >= text_.size()) return Cut();
                if (text_[pos_] != '=') continue;  // malformed: the XML parser of VTK says so
                ++pos_;
                while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
                if (pos_ >= text_.size()) return Cut();
                const char quote = text_[pos_];
                if (quote != '"' && quote != '\'') continue;
                const size_t close = text_.find(quote, pos_ + 1);
                if (close == std::string_view::npos) return Cut();
                tag.attributes[key] = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
                pos_ = close + 1;
            }
            const size_t next = text_.find('<', pos_);
            tag.text = text_.substr(pos_, (next == std::string_view::npos ? text_.size() : next) - pos_);
            return true;
        }
    }
    bool truncated() const { return truncated_; }
    size_t position() const { return pos_; }

  private:
    bool Starts(std::string_view prefix) const { return text_.substr(pos_, prefix.size()) == prefix; }
    bool Cut() {
        truncated_ = true;
        pos_ = text_.size();
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
    bool truncated_ = false;
};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The number of points along each axis of an extent "x0 x1 y0 y1 z0 z1"; false when it is malformed
// or its product passes kMaxCount.
bool ParseExtent(const std::string& text, uint64_t sizes[3]) {
    int64_t bounds[6];
    size_t start = 0;
    for (int i = 0; i < 6; ++i) {
        while (start < text.size() && IsSpace(text[start])) ++start;
        size_t end = start;
        while (end < text.size() && !IsSpace(text[end])) ++end;
        if (!ParseInteger(std::string_view(text).substr(start, end - start), bounds[i])) return false;
        start = end;
    }
    uint64_t product = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const int64_t size = bounds[2 * axis + 1] - bounds[2 * axis] + 1;
        sizes[axis] = size > 0 ? static_cast<uint64_t>(size) : 0;
        if (sizes[axis] > std::numeric_limits<int32_t>::max() || !Multiply(product, sizes[axis], product))
            return false;
    }
    return true;
}

uint64_t ExtentCells(const uint64_t sizes[3]) {
    uint64_t cells = 1;
    for (int axis = 0; axis < 3; ++axis) {
        if (sizes[axis] == 0) return 0;
        if (sizes[axis] > 1) cells *= sizes[axis] - 1;
    }
    return cells;
}

class XmlWalk {
  public:
    XmlWalk(const std::string& path, std::string_view text, std::string& reason, int depth)
        : path_(path), text_(text), reason_(reason), depth_(depth) {}

    bool Run() {
        // The XML part ends where the appended data begins; the data is reached through the offsets.
        const size_t appended = text_.find("<AppendedData");
        XmlTags tags(appended == std::string_view::npos ? text_ : text_.substr(0, appended));
        if (appended != std::string_view::npos) {
            XmlTags appendedTag(text_.substr(appended));
            XmlTag tag;
            if (!appendedTag.Next(tag)) return Truncated();
            appendedBase64_ = tag.Get("encoding") == "base64";
            const size_t underscore = text_.find('_', appended + appendedTag.position());
            if (underscore == std::string_view::npos) return Truncated();
            appendedStart_ = underscore + 1;
            hasAppended_ = true;
        }

        XmlTag tag;
        int open = 0;
        bool seenRoot = false;
        std::vector<std::string> stack;
        while (tags.Next(tag)) {
            if (tag.closing) {
                if (!stack.empty()) stack.pop_back();
                --open;
                continue;
            }
            if (!seenRoot) {
                if (tag.name != "VTKFile") return true;  // VTK says what this file is not
                seenRoot = true;
                wordSize_ = tag.Get("header_type") == "UInt64" ? 8 : 4;
                bigEndian_ = tag.Get("byte_order") == "BigEndian";
                compressor_ = tag.Get("compressor");
                ratio_ = CompressionRatio(compressor_);
                if (!compressor_.empty() && ratio_ == 0) return true;  // VTK refuses unknown compressors
            }
            if (!Element(tag, stack)) return false;
            if (!tag.empty) {
                stack.push_back(tag.name);
                ++open;
            }
        }
        if (tags.truncated()) return Truncated();
        // Without appended data the file ends with the closing tags of every element it opened.
        if (seenRoot && !hasAppended_ && open > 0) return Truncated();
        if (!seenRoot) return true;
        if (structured_ && !hasArrays_ && structuredPoints_ > text_.size()) return Truncated();
        // VTK allocates the whole extent and fills it from the pieces, which must cover it.
        if (structured_ && piecePoints_ < wholePoints_) return Truncated();
        return true;
    }

  private:
    bool Truncated() {
        reason_ = kFileShorterThanHeader;
        return false;
    }

    bool Count(const XmlTag& tag, const char* key, uint64_t& value) {
        value = 0;
        if (!tag.Has(key)) return true;
        if (!ParseCount(Trim(tag.Get(key)), value)) return Truncated();
        return true;
    }

    bool Element(const XmlTag& tag, const std::vector<std::string>& stack) {
        const std::string& name = tag.name;
        if (name == "ImageData" || name == "RectilinearGrid" || name == "StructuredGrid") {
            structured_ = true;
            uint64_t sizes[3];
            if (tag.Has("WholeExtent")) {
                if (!ParseExtent(tag.Get("WholeExtent"), sizes)) return Truncated();
                wholePoints_ = sizes[0] * sizes[1] * sizes[2];
            }
        } else if (name == "Piece") {
            uint64_t verts = 0, lines = 0, strips = 0, polys = 0;
            if (!Count(tag, "NumberOfPoints", points_) || !Count(tag, "NumberOfCells", cells_) ||
                !Count(tag, "NumberOfVerts", verts) || !Count(tag, "NumberOfLines", lines) ||
                !Count(tag, "NumberOfStrips", strips) || !Count(tag, "NumberOfPolys", polys))
                return false;
            if (tag.Has("Extent")) {
                uint64_t sizes[3];
                if (!ParseExtent(tag.Get("Extent"), sizes)) return Truncated();
                points_ = sizes[0] * sizes[1] * sizes[2];
                cells_ = ExtentCells(sizes);
                structuredPoints_ = std::max(structuredPoints_, points_);
                piecePoints_ += points_;
                std::copy(sizes, sizes + 3, extent_);
            }
            if (!tag.Has("NumberOfCells") && !tag.Has("Extent")) cells_ = verts + lines + strips + polys;
            sectionCounts_ = {{"Verts", verts}, {"Lines", lines}, {"Strips", strips}, {"Polys", polys}};
            if (tag.Has("Source")) return Referenced(tag.Get("Source"));
        } else if (name == "Coordinates") {
            coordinate_ = 0;
        } else if (name == "DataSet" && tag.Has("file")) {
            return Referenced(tag.Get("file"));
        } else if (name == "DataArray" || name == "Array") {
            return DataArray(tag, stack.empty() ? std::string() : stack.back());
        }
        return true;
    }

    // A file that a multi-block or parallel file names, checked as a file of its own.
    bool Referenced(const std::string& file) {
        if (file.empty() || depth_ >= 4) return true;
        const size_t slash = path_.rfind('/');
        const std::string full =
            file[0] == '/' || slash == std::string::npos ? file : path_.substr(0, slash + 1) + file;
        MappedFile mapped(full);
        if (!mapped.IsReadable()) return true;
        XmlWalk walk(full, mapped.Text(), reason_, depth_ + 1);
        return walk.Run();
    }

    // The values a data array must hold by the counts of its piece.
    uint64_t ExpectedTuples(const XmlTag& tag, const std::string& section) {
        uint64_t declared = 0;
        ParseCount(Trim(tag.Get("NumberOfTuples")), declared);
        const std::string arrayName = tag.Get("Name");
        if (section == "PointData" || section == "Points") return points_;
        if (section == "CellData") return cells_;
        if (section == "Coordinates") return coordinate_ < 3 ? extent_[coordinate_++] : declared;
        if (section == "Cells" && (arrayName == "offsets" || arrayName == "types")) return cells_;
        const auto counted = sectionCounts_.find(section);
        if (counted != sectionCounts_.end() && arrayName == "offsets") return counted->second;
        return declared;
    }

    bool DataArray(const XmlTag& tag, const std::string& section) {
        if (section == "PointData" || section == "CellData" || section == "Points" ||
            section == "Coordinates")
            hasArrays_ = true;
        const int typeSize = XmlTypeSize(tag.Get("type"));
        uint64_t components = 1;
        if (tag.Has("NumberOfComponents") && !ParseCount(Trim(tag.Get("NumberOfComponents")), components))
            return Truncated();
        const uint64_t tuples = ExpectedTuples(tag, section);
        if (typeSize == 0) return true;  // strings and unknown types: VTK's to read
        uint64_t values = 0, bytes = 0;
        if (!Multiply(tuples, components, values)) return Truncated();
        bytes = typeSize < 0 ? (values + 7) / 8 : values * static_cast<uint64_t>(typeSize);
        if (bytes > kMaxCount) return Truncated();

        const std::string format = tag.Get("format");
        if (format == "ascii") {
            const std::string_view data = Trim(tag.text);
            return values == 0 || 2 * values - 1 <= data.size() ? true : Truncated();
        }
        if (format == "binary") return Base64Block(Trim(tag.text), bytes);
        if (format == "appended") {
            uint64_t offset = 0;
            if (!hasAppended_ || !ParseCount(Trim(tag.Get("offset")), offset)) return Truncated();
            if (offset > text_.size() - appendedStart_) return Truncated();
            const std::string_view data = text_.substr(appendedStart_ + static_cast<size_t>(offset));
            return appendedBase64_ ? Base64Block(data, bytes) : RawBlock(data, bytes);
        }
        return true;
    }

    uint64_t Word(const unsigned char* bytes) const {
        uint64_t value = 0;
        for (int i = 0; i < wordSize_; ++i) {
            const int index = bigEndian_ ? i : wordSize_ - 1 - i;
            value = (value << 8) | bytes[index];
        }
        return value;
    }

    // The sizes of a compressed block's header: its block count, block size, last block size and the
    // compressed size of each block. False when the header cannot hold its own count.
    bool CompressedSizes(const std::vector<unsigned char>& head, uint64_t& blocks, uint64_t& blockSize,
                         uint64_t& lastSize) const {
        blocks = Word(head.data());
        blockSize = Word(head.data() + wordSize_);
        lastSize = Word(head.data() + 2 * wordSize_);
        return blocks <= kMaxCount / static_cast<uint64_t>(wordSize_);
    }

    // Checks the sizes of a compressed data block against the bytes that hold its compressed data and
    // against what the uncompressed data must hold.
    bool CompressedBlock(const unsigned char* sizes, uint64_t blocks, uint64_t blockSize, uint64_t lastSize,
                         uint64_t available, uint64_t bytes) {
        uint64_t compressed = 0, uncompressed = 0;
        for (uint64_t i = 0; i < blocks; ++i) {
            const uint64_t size = Word(sizes + i * static_cast<uint64_t>(wordSize_));
            const uint64_t plain = i + 1 == blocks && lastSize != 0 ? lastSize : blockSize;
            if (size > available || plain / ratio_ > size + 1) return Truncated();
            compressed += size;
            uncompressed += plain;
            if (compressed > available) return Truncated();
        }
        return uncompressed >= bytes ? true : Truncated();
    }

    bool RawBlock(std::string_view data, uint64_t bytes) {
        const uint64_t word = static_cast<uint64_t>(wordSize_);
        if (data.size() < word) return Truncated();
        const auto* start = reinterpret_cast<const unsigned char*>(data.data());
        if (ratio_ == 0) return data.size() - word >= bytes ? true : Truncated();
        if (data.size() < 3 * word) return Truncated();
        std::vector<unsigned char> head(start, start + 3 * word);
        uint64_t blocks = 0, blockSize = 0, lastSize = 0;
        if (!CompressedSizes(head, blocks, blockSize, lastSize)) return Truncated();
        const uint64_t headerBytes = (3 + blocks) * word;
        if (headerBytes > data.size()) return Truncated();
        return CompressedBlock(start + 3 * word, blocks, blockSize, lastSize, data.size() - headerBytes,
                               bytes);
    }

    // Base64 data: the header is encoded on its own, the data after it.
    bool Base64Block(std::string_view data, uint64_t bytes) {
        const uint64_t word = static_cast<uint64_t>(wordSize_);
        std::vector<unsigned char> head;
        if (ratio_ == 0) {
            if (!DecodeBase64(data, static_cast<size_t>(word), head)) return Truncated();
            return data.size() / 4 * 3 >= word + bytes ? true : Truncated();
        }
        if (!DecodeBase64(data, static_cast<size_t>(3 * word), head)) return Truncated();
        uint64_t blocks = 0, blockSize = 0, lastSize = 0;
        if (!CompressedSizes(head, blocks, blockSize, lastSize)) return Truncated();
        const uint64_t headerBytes = (3 + blocks) * word;
        const uint64_t headerChars = (headerBytes + 2) / 3 * 4;
        if (headerChars > data.size()) return Truncated();
        if (!DecodeBase64(data, static_cast<size_t>(headerBytes), head)) return Truncated();
        return CompressedBlock(head.data() + 3 * word, blocks, blockSize, lastSize,
                               (data.size() - headerChars) / 4 * 3, bytes);
    }

    const std::string& path_;
    std::string_view text_;
    std::string& reason_;
    int depth_;
    int wordSize_ = 4;
    bool bigEndian_ = false;
    std::string compressor_;
    uint64_t ratio_ = 0;
    bool hasAppended_ = false;
    bool appendedBase64_ = false;
    size_t appendedStart_ = 0;
    uint64_t points_ = 0, cells_ = 0;
    std::map<std::string, uint64_t> sectionCounts_;
    uint64_t extent_[3] = {0, 0, 0};
    int coordinate_ = 0;
    bool structured_ = false;
    bool hasArrays_ = false;
    uint64_t structuredPoints_ = 0;
    uint64_t wholePoints_ = 0, piecePoints_ = 0;
};

}  // namespace

bool CheckVtkLegacyFile(const std::string& path, std::string& reason) {
    FileWindow file(path);
    if (!file.IsReadable()) return true;
    LegacyWalk walk(file, reason);
    return walk.Run();
}

bool CheckVtkXmlFile(const std::string& path, std::string& reason) {
    MappedFile file(path);
    if (!file.IsReadable()) return true;
    XmlWalk walk(path, file.Text(), reason, 0);
    return walk.Run();
}

namespace {

// Offsets of a cell array: one more than its cells, from 0, never decreasing, ending at the size of
// its connectivity. A filter that walks cells trusts all of this.
template <class Offsets>
bool OffsetsFit(Offsets* offsets, vtkIdType connectivitySize) {
    const vtkIdType count = offsets->GetNumberOfValues();
    if (count == 0) return connectivitySize == 0;
    const auto* values = offsets->GetPointer(0);
    if (values[0] != 0 || values[count - 1] != connectivitySize) return false;
    for (vtkIdType i = 1; i < count; ++i)
        if (values[i] < values[i - 1]) return false;
    return true;
}

bool CellArrayFits(vtkCellArray* cells) {
    if (!cells) return true;
    if (cells->IsStorage64Bit())
        return OffsetsFit(cells->GetOffsetsArray64(), cells->GetConnectivityArray64()->GetNumberOfValues());
    return OffsetsFit(cells->GetOffsetsArray32(), cells->GetConnectivityArray32()->GetNumberOfValues());
}

bool AttributesFit(vtkFieldData* attributes, vtkIdType tuples) {
    for (int i = 0; attributes && i < attributes->GetNumberOfArrays(); ++i) {
        vtkAbstractArray* array = attributes->GetAbstractArray(i);
        if (array && array->GetNumberOfTuples() < tuples) return false;
    }
    return true;
}

bool DataSetFits(vtkDataSet* data) {
    if (auto* grid = vtkRectilinearGrid::SafeDownCast(data)) {
        int dims[3];
        grid->GetDimensions(dims);
        vtkDataArray* coordinates[3] = {grid->GetXCoordinates(), grid->GetYCoordinates(),
                                        grid->GetZCoordinates()};
        for (int axis = 0; axis < 3; ++axis)
            if (dims[axis] > 0 && (!coordinates[axis] || coordinates[axis]->GetNumberOfTuples() < dims[axis]))
                return false;
    } else if (auto* grid = vtkStructuredGrid::SafeDownCast(data)) {
        int dims[3];
        grid->GetDimensions(dims);
        const vtkIdType expected = static_cast<vtkIdType>(dims[0]) * dims[1] * dims[2];
        if (expected > 0 && (!grid->GetPoints() || grid->GetPoints()->GetNumberOfPoints() < expected))
            return false;
    } else if (auto* polyData = vtkPolyData::SafeDownCast(data)) {
        for (vtkCellArray* cells :
             {polyData->GetVerts(), polyData->GetLines(), polyData->GetPolys(), polyData->GetStrips()})
            if (!CellArrayFits(cells)) return false;
    } else if (auto* grid = vtkUnstructuredGrid::SafeDownCast(data)) {
        vtkCellArray* cells = grid->GetCells();
        if (!CellArrayFits(cells)) return false;
        const vtkIdType count = cells ? cells->GetNumberOfCells() : 0;
        vtkUnsignedCharArray* types = grid->GetCellTypesArray();
        if (count > 0 && (!types || types->GetNumberOfValues() < count)) return false;
    }
    return AttributesFit(data->GetPointData(), data->GetNumberOfPoints()) &&
           AttributesFit(data->GetCellData(), data->GetNumberOfCells());
}

}  // namespace

bool CheckVtkDataObject(vtkDataObject* data, std::string& reason) {
    bool fits = true;
    if (auto* composite = vtkCompositeDataSet::SafeDownCast(data)) {
        vtkSmartPointer<vtkCompositeDataIterator> block;
        block.TakeReference(composite->NewIterator());
        for (block->InitTraversal(); fits && !block->IsDoneWithTraversal(); block->GoToNextItem())
            if (auto* dataSet = vtkDataSet::SafeDownCast(block->GetCurrentDataObject()))
                fits = DataSetFits(dataSet);
    } else if (auto* dataSet = vtkDataSet::SafeDownCast(data)) {
        fits = DataSetFits(dataSet);
    }
    if (!fits) reason = kFileShorterThanHeader;
    return fits;
}
