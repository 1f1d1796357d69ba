// The check of VTK's XML files: every data array of every piece against the counts of its piece and
// the bytes that hold it, and the names of the arrays of each section as VTK's XML readers take them.
#include "import/VtkXmlFileCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include <vtkDataCompressor.h>
#include <vtkLZ4DataCompressor.h>
#include <vtkLZMADataCompressor.h>
#include <vtkSmartPointer.h>
#include <vtkZLibDataCompressor.h>

#include "import/VtkFileCheckSupport.h"
#include "import/VtkFileChecks.h"

using namespace vtkfilecheck;

namespace {

const char* const kArrayNamedTwice = "it names the same array twice in one section";
const char* const kDocumentType = "it holds a document type declaration, which VTK files do not have";
const char* const kUnknownCompressor = "its compressor is not one VTK knows";
const char* const kPointsNotThreeCoordinates = "its points do not have three coordinates each";
const char* const kNegativeCount = "it declares a count below zero";
const char* const kBlocksOfNoSize = "its compressed data has blocks of no size";

// The largest ratio of uncompressed to compressed size of each compressor VTK writes (deflate cannot
// do better than 1032:1, LZ4 than 255:1, xz about 6900:1 on a gigabyte of zeros); a block that claims
// more is damaged. The check itself uncompresses a block it reads a value from: the bound keeps that
// within a few thousand times the file's size.
uint64_t CompressionRatio(const std::string& compressor) {
    if (compressor == "vtkZLibDataCompressor") return 1032;
    if (compressor == "vtkLZ4DataCompressor") return 256;
    if (compressor == "vtkLZMADataCompressor") return 8192;
    return 0;
}

// The bytes of a value of each type VTK's XML readers know, matched exactly as they match it (-1 for
// bits, 0 for text).
const std::map<std::string, int>& XmlTypeSizes() {
    static const std::map<std::string, int> sizes = {
        {"Int8", 1},    {"UInt8", 1}, {"Int16", 2},  {"UInt16", 2},  {"Int32", 4}, {"UInt32", 4},
        {"Float32", 4}, {"Int64", 8}, {"UInt64", 8}, {"Float64", 8}, {"Bit", -1},  {"String", 0}};
    return sizes;
}

int XmlTypeSize(const std::string& type) {
    const auto found = XmlTypeSizes().find(type);
    return found == XmlTypeSizes().end() ? 0 : found->second;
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

// Decodes bytes of a base64 stream from the decoded offset on, found as VTK's base64 stream finds it:
// four characters for every three bytes before it.
bool DecodeBase64At(std::string_view text, uint64_t offset, size_t bytes, std::vector<unsigned char>& out) {
    const uint64_t start = offset / 3 * 4;
    const size_t skip = static_cast<size_t>(offset % 3);
    if (start >= text.size()) return false;
    if (!DecodeBase64(text.substr(static_cast<size_t>(start)), bytes + skip, out)) return false;
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(skip));
    return true;
}

vtkSmartPointer<vtkDataCompressor> NewCompressor(const std::string& compressor) {
    if (compressor == "vtkZLibDataCompressor") return vtkSmartPointer<vtkZLibDataCompressor>::New();
    if (compressor == "vtkLZ4DataCompressor") return vtkSmartPointer<vtkLZ4DataCompressor>::New();
    if (compressor == "vtkLZMADataCompressor") return vtkSmartPointer<vtkLZMADataCompressor>::New();
    return nullptr;
}

bool IsCellSection(const std::string& section) {
    return section == "Cells" || section == "Verts" || section == "Lines" || section == "Strips" ||
           section == "Polys";
}

// A code point as UTF-8, as the XML parser hands over a character reference.
void AppendUtf8(uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// An attribute's value as the XML parser hands it over: every line end ("\r\n", "\r" or "\n") and
// every tab a space, the five named entities and character references replaced by their character.
// Other references are left as they are (the parser refuses a file that uses one undeclared); a
// reference to a character XML does not allow makes the parser refuse the file, so whatever it gives
// here does not matter.
std::string AttributeValue(std::string_view raw) {
    std::string value;
    value.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            value += ' ';
            continue;
        }
        if (c == '\n' || c == '\t') {
            value += ' ';
            continue;
        }
        if (c != '&') {
            value += c;
            continue;
        }
        const size_t end = raw.find(';', i);
        if (end == std::string_view::npos) {
            value += c;
            continue;
        }
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        static const std::pair<std::string_view, char> named[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        bool replaced = false;
        for (const auto& [entity, character] : named)
            if (name == entity) {
                value += character;
                replaced = true;
            }
        if (!replaced && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t code = 0;
            bool valid = !digits.empty() && digits.size() <= 8;
            for (char d : digits) {
                const int v = d >= '0' && d <= '9'          ? d - '0'
                              : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                              : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                            : -1;
                if (v < 0) valid = false;
                code = code * (hex ? 16 : 10) + static_cast<uint32_t>(v < 0 ? 0 : v);
            }
            if (valid && code <= 0x10FFFF) {
                AppendUtf8(code, value);
                replaced = true;
            }
        }
        if (replaced)
            i = end;
        else
            value += c;
    }
    return value;
}

struct XmlTag {
    std::string name;
    std::map<std::string, std::string> attributes;
    bool closing = false;
    bool empty = false;      // <name ... />
    std::string_view after;  // the rest of the file after the tag
    // The text between the tag and the next one; looked for only where it is used, as the appended
    // data after the last tag may be most of the file.
    std::string_view Text() const { return after.substr(0, after.find('<')); }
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
            // A document type may declare entities and attribute defaults that change what VTK's
            // parser hands over for the attributes seen here; VTK's writers never write one.
            if (Starts("<!DOCTYPE")) documentType_ = true;
            if (Starts("<!--") || Starts("<?") || Starts("<!")) {
                const std::string_view end = Starts("<!--")        ? "-->"
                                             : Starts("<![CDATA[") ? "]]>"
                                             : Starts("<?")        ? "?>"
                                                                   : ">";
                const size_t close = text_.find(end, pos_);
                if (close == std::string_view::npos) return Cut();
                pos_ = close + end.size();
                continue;
            }
            tag = XmlTag();
            start_ = pos_;
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '/') {
                tag.closing = true;
                ++pos_;
            }
            const size_t nameStart = pos_;
            while (pos_ < text_.size() && !IsWhiteSpace(text_[pos_]) && text_[pos_] != '>' &&
                   text_[pos_] != '/')
                ++pos_;
            tag.name = std::string(text_.substr(nameStart, pos_ - nameStart));
            for (;;) {
                while (pos_ < text_.size() && IsWhiteSpace(text_[pos_])) ++pos_;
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
                while (pos_ < text_.size() && text_[pos_] != '=' && !IsWhiteSpace(text_[pos_]) &&
                       text_[pos_] != '>')
                    ++pos_;
                const std::string key(text_.substr(keyStart, pos_ - keyStart));
                while (pos_ < text_.size() && IsWhiteSpace(text_[pos_])) ++pos_;
                if (pos_ >= text_.size()) return Cut();
                if (text_[pos_] != '=') continue;  // malformed: the XML parser of VTK says so
                ++pos_;
                while (pos_ < text_.size() && IsWhiteSpace(text_[pos_])) ++pos_;
                if (pos_ >= text_.size()) return Cut();
                const char quote = text_[pos_];
                if (quote != '"' && quote != '\'') continue;
                const size_t close = text_.find(quote, pos_ + 1);
                if (close == std::string_view::npos) return Cut();
                tag.attributes[key] = AttributeValue(text_.substr(pos_ + 1, close - pos_ - 1));
                pos_ = close + 1;
            }
            tag.after = text_.substr(pos_);
            return true;
        }
    }
    bool truncated() const { return truncated_; }
    // True once a document type declaration was passed.
    bool documentType() const { return documentType_; }
    size_t position() const { return pos_; }
    // Where the last tag began.
    size_t start() const { return start_; }

  private:
    bool Starts(std::string_view prefix) const { return text_.substr(pos_, prefix.size()) == prefix; }
    bool Cut() {
        truncated_ = true;
        pos_ = text_.size();
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t start_ = 0;
    bool truncated_ = false;
    bool documentType_ = false;
};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The number of points along each axis of an extent "x0 x1 y0 y1 z0 z1"; false when it is malformed
// or its product passes kMaxCount.
bool ParseExtent(const std::string& text, uint64_t sizes[3]) {
    int64_t bounds[6];
    size_t start = 0;
    for (int i = 0; i < 6; ++i) {
        while (start < text.size() && IsWhiteSpace(text[start])) ++start;
        size_t end = start;
        while (end < text.size() && !IsWhiteSpace(text[end])) ++end;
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

// Maps the pages of the file ahead when the check will read all of it: a file whose data lie inline
// in its tags (no appended data in its first megabyte). A file with appended data is read at its tags
// and at the headers of its data blocks only.
void PrepareMapping(MappedFile& file) {
    if (file.Text().substr(0, size_t{1} << 20).find("<AppendedData") == std::string_view::npos)
        file.Populate();
}

class XmlWalk {
  public:
    XmlWalk(const std::string& path, std::string_view text, std::string& reason, int depth)
        : path_(path), text_(text), reason_(reason), depth_(depth) {}

    bool Run() {
        // The XML part ends where the appended data begins, at the tag AppendedData (found tag by tag:
        // a comment may hold the word); the data is reached through the offsets.
        size_t appended = std::string_view::npos;
        {
            XmlTags scan(text_);
            XmlTag tag;
            while (scan.Next(tag))
                if (!tag.closing && tag.name == "AppendedData") {
                    appended = scan.start();
                    appendedBase64_ = tag.Get("encoding") == "base64";
                    // VTK's parser takes the data to start after the first ">" of the tag, the blanks
                    // after it and one more character, the "_" its writers put there, whatever it is.
                    size_t start = text_.find('>', appended);
                    if (start == std::string_view::npos) return Truncated();
                    ++start;
                    while (start < text_.size() && IsWhiteSpace(text_[start])) ++start;
                    if (start >= text_.size()) return Truncated();
                    appendedStart_ = start + 1;
                    hasAppended_ = true;
                    break;
                }
        }
        XmlTags tags(appended == std::string_view::npos ? text_ : text_.substr(0, appended));

        XmlTag tag;
        int open = 0;
        bool seenRoot = false;
        std::vector<std::string> stack;
        while (tags.Next(tag)) {
            if (tag.closing) {
                if (!stack.empty() && IsCellSection(stack.back()) && !CellSectionFits()) return false;
                if (!stack.empty()) stack.pop_back();
                --open;
                continue;
            }
            if (tags.documentType()) return DocumentType();
            if (!seenRoot) {
                if (tag.name != "VTKFile") return true;  // VTK says what this file is not
                seenRoot = true;
                type_ = tag.Get("type");
                wordSize_ = tag.Get("header_type") == "UInt64" ? 8 : 4;
                bigEndian_ = tag.Get("byte_order") == "BigEndian";
                compressor_ = tag.Get("compressor");
                ratio_ = CompressionRatio(compressor_);
                // VTK refuses an unknown compressor only after it has read the file's field data
                // information, through arrays it may not have made.
                if (!compressor_.empty() && ratio_ == 0) {
                    reason_ = kUnknownCompressor;
                    return false;
                }
            }
            if (!Element(tag, stack)) return false;
            if (!tag.empty) {
                stack.push_back(tag.name);
                ++open;
            }
        }
        if (tags.documentType()) return DocumentType();
        if (tags.truncated()) return Truncated();
        // Without appended data the file ends with the closing tags of every element it opened.
        if (seenRoot && !hasAppended_ && open > 0) return Truncated();
        if (!seenRoot) return true;
        if (structured_ && !hasArrays_ && structuredPoints_ > text_.size()) return Truncated();
        // VTK allocates the whole extent and fills it from the pieces, which must cover it.
        if (structured_ && piecePoints_ < wholePoints_) return Truncated();
        return true;
    }

    // The type of the root element ("PolyData", "UnstructuredGrid", ...), once Run has seen it.
    const std::string& Type() const { return type_; }

  private:
    bool Truncated() {
        reason_ = kFileShorterThanHeader;
        return false;
    }
    bool DocumentType() {
        reason_ = kDocumentType;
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
            // Poly data has the cells of its four kinds, whatever else the piece says; a cell array is
            // checked against the larger count.
            if (!tag.Has("Extent")) cells_ = std::max(cells_, verts + lines + strips + polys);
            sectionCounts_ = {{"Verts", verts}, {"Lines", lines}, {"Strips", strips}, {"Polys", polys}};
            if (tag.Has("Source")) return Referenced(tag.Get("Source"));
        } else if (name == "Coordinates") {
            coordinate_ = 0;
        } else if (name == "Points") {
            pointsArrays_ = 0;
        } else if (IsCellSection(name)) {
            cellSection_ = CellSection();
        } else if (name == "DataSet" && tag.Has("file")) {
            return Referenced(tag.Get("file"));
        } else if (name == "PointData" || name == "CellData" || name == "PPointData" || name == "PCellData") {
            sectionNames_.clear();
        } else if (name == "DataArray" || name == "Array" || name == "PDataArray") {
            // VTK makes no array for a type it does not know and then, for the arrays of the data
            // set's own field data, uses the array it did not make.
            if (!XmlTypeSizes().count(tag.Get("type"))) {
                reason_ = kUnknownDataType;
                return false;
            }
            const std::string section = stack.empty() ? std::string() : stack.back();
            if (!NamedOnce(tag, section)) return false;
            if (name != "PDataArray") return DataArray(tag, section);
        }
        return true;
    }

    // VTK's XML readers make one array per array name of a point-data or cell-data section and read
    // the section's arrays into the arrays made, one after the other: a name that comes twice makes one
    // array fewer than the section has, and the arrays after it are read into the wrong one, or past the
    // last (names as the parser hands them over, see AttributeValue; compared case-sensitively as VTK
    // compares them).
    bool NamedOnce(const XmlTag& tag, const std::string& section) {
        if (section != "PointData" && section != "CellData" && section != "PPointData" &&
            section != "PCellData")
            return true;
        if (!tag.Has("Name") || sectionNames_.insert(tag.Get("Name")).second) return true;
        reason_ = kArrayNamedTwice;
        return false;
    }

    // A file that a multi-block or parallel file names, checked as a file of its own.
    bool Referenced(const std::string& file) {
        if (file.empty() || depth_ >= 4) return true;
        const size_t slash = path_.rfind('/');
        const std::string full =
            file[0] == '/' || slash == std::string::npos ? file : path_.substr(0, slash + 1) + file;
        MappedFile mapped(full);
        if (!mapped.IsReadable()) return true;
        PrepareMapping(mapped);
        XmlWalk walk(full, mapped.Text(), reason_, depth_ + 1);
        return walk.Run();
    }

    // The tuple count of an array of the data set's field data, as VTK's reader takes it from the
    // attribute: through a stream, so blanks and a sign may come first and what follows the digits is
    // not looked at, and text without digits is no count (no tuples). VTK sizes the array by it and
    // reads that many values, whatever its sign or size.
    bool FieldDataTuples(const XmlTag& tag, uint64_t& tuples) {
        tuples = 0;
        const std::string text = tag.Get("NumberOfTuples");
        size_t p = 0;
        while (p < text.size() && IsWhiteSpace(text[p])) ++p;
        const bool negative = p < text.size() && text[p] == '-';
        if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
        bool digits = false;
        for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
            digits = true;
            if (tuples <= kMaxCount) tuples = tuples * 10 + static_cast<uint64_t>(text[p] - '0');
        }
        if (!digits) tuples = 0;
        if (negative && tuples != 0) {
            reason_ = kNegativeCount;
            return false;
        }
        return tuples <= kMaxCount ? true : Truncated();
    }

    // The values a data array must hold by the counts of its piece.
    uint64_t ExpectedTuples(const XmlTag& tag, const std::string& section, uint64_t fieldTuples) {
        if (section == "FieldData") return fieldTuples;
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
        // VTK takes the first array of the points as their coordinates. The structured grid reader
        // goes on after it could not, and copies a piece that lies outside the whole extent from the
        // array it did not make.
        if (section == "Points" && pointsArrays_++ == 0 && components != 3) {
            reason_ = kPointsNotThreeCoordinates;
            return false;
        }
        uint64_t fieldTuples = 0;
        if (section == "FieldData" && !FieldDataTuples(tag, fieldTuples)) return false;
        const uint64_t tuples = ExpectedTuples(tag, section, fieldTuples);
        if (typeSize == 0) return true;  // strings: VTK's to read
        uint64_t values = 0, bytes = 0;
        if (!Multiply(tuples, components, values)) return Truncated();
        bytes = typeSize < 0 ? (values + 7) / 8 : values * static_cast<uint64_t>(typeSize);
        if (bytes > kMaxCount) return Truncated();

        // VTK goes by the offset, not by the format: an array with an offset is read from the appended
        // data whatever its format says, one without is binary only when it says so and else ASCII.
        block_ = Block();
        const std::string offsetAttribute = tag.Get("offset");
        const std::string_view offsetText = Trim(offsetAttribute);
        if (!offsetText.empty()) {
            uint64_t offset = 0;
            if (!hasAppended_ || !ParseCount(offsetText, offset)) return Truncated();
            if (offset > text_.size() - appendedStart_) return Truncated();
            const std::string_view data = text_.substr(appendedStart_ + static_cast<size_t>(offset));
            if (!(appendedBase64_ ? Base64Block(data, bytes) : RawBlock(data, bytes))) return false;
        } else if (tag.Get("format") == "binary") {
            if (!Base64Block(Trim(tag.Text()), bytes)) return false;
        } else {
            const std::string_view data = Trim(tag.Text());
            if (values != 0 && 2 * values - 1 > data.size()) return Truncated();
            block_.kind = Block::kAscii;
            block_.data = data;
            block_.capacity = (data.size() + 1) / 2;
        }
        if (IsCellSection(section) && components == 1) {
            block_.type = tag.Get("type");
            block_.typeSize = typeSize;
            if (block_.kind != Block::kAscii)
                block_.capacity = typeSize > 0 ? block_.capacity / static_cast<uint64_t>(typeSize)
                                               : std::min(block_.capacity, kMaxCount) * 8;
            return CellArray(tag.Get("Name"), tuples);
        }
        return true;
    }

    // Where the values of the data array checked last lie, so that single values can be read.
    struct Block {
        enum Kind { kNone, kAscii, kRaw, kBase64 } kind = kNone;
        std::string_view data;  // the text of ASCII values, else the block from its header on
        bool compressed = false;
        uint64_t dataStart = 0;  // raw: bytes before the data; base64: characters before it
        uint64_t blockSize = 0, lastSize = 0;
        std::vector<uint64_t> starts;  // where each compressed block starts in the compressed data
        uint64_t capacity = 0;         // bytes of data (values once the type is known)
        std::string type;
        int typeSize = 0;
    };

    // VTK reads a cell section's offsets first and makes its connectivity as long as the last offset
    // says (its polyhedron faces as long as the largest face offset) before it reads a value of it: a
    // count the connectivity cannot hold would have it allocate what the file never had. It then walks
    // the faces of one polyhedron after the other by the counts the faces give, without looking at
    // where they end. The first array of each name counts, as VTK finds it by name.
    struct CellSection {
        bool hasConnectivity = false, hasFaces = false;
        uint64_t connectivity = 0;  // the values the connectivity's data can hold
        double offsetsEnd = 0;
        bool hasOffsets = false, hasFaceOffsets = false;
        Block faces, faceOffsets;
    };

    bool CellArray(const std::string& name, uint64_t tuples) {
        CellSection& cells = cellSection_;
        // VTK allocates the connectivity and the faces before it reads them, whatever their format
        // (none it reads holds nothing), but reads the offsets first.
        if (name == "connectivity" && !cells.hasConnectivity) {
            cells.hasConnectivity = true;
            cells.connectivity = block_.capacity;
        } else if (name == "faces" && !cells.hasFaces) {
            cells.hasFaces = true;
            cells.faces = block_;
        } else if (name == "offsets" && !cells.hasOffsets && tuples > 0 && block_.kind != Block::kNone) {
            // VTK refuses offsets that decrease: the last is the largest.
            ValueReader offsets(*this, block_);
            cells.hasOffsets = offsets.Value(tuples - 1, cells.offsetsEnd);
        } else if (name == "faceoffsets" && !cells.hasFaceOffsets && block_.kind != Block::kNone) {
            cells.hasFaceOffsets = true;
            cells.faceOffsets = block_;
        }
        return true;
    }

    bool CellSectionFits() {
        const CellSection& cells = cellSection_;
        const bool fits = !(cells.hasConnectivity && cells.hasOffsets &&
                            cells.offsetsEnd > static_cast<double>(cells.connectivity)) &&
                          FacesFit();
        if (!fits) reason_ = kCellListsDamaged;
        return fits;
    }

    // The faces of the polyhedra: the largest face offset within the faces' data, and the face and
    // point counts of every polyhedron within the largest face offset. Where a value cannot be read,
    // VTK fails on its own before it walks them.
    bool FacesFit() {
        const CellSection& cells = cellSection_;
        if (!cells.hasFaces || !cells.hasFaceOffsets || cells_ == 0) return true;
        ValueReader offsets(*this, cells.faceOffsets);
        double end = -1;
        uint64_t polyhedra = 0;
        for (uint64_t i = 0; i < cells_; ++i) {
            double offset = 0;
            if (!offsets.Value(i, offset)) return true;
            if (offset == -1) continue;
            ++polyhedra;
            end = std::max(end, offset);
        }
        if (end > static_cast<double>(cells.faces.capacity)) return false;
        ValueReader faces(*this, cells.faces);
        double at = 0;
        for (uint64_t p = 0; p < polyhedra; ++p) {
            double count = 0;
            if (at >= end) return false;
            if (!faces.Value(static_cast<uint64_t>(at++), count)) return true;
            if (count < 0 || count > end - at) return false;
            for (double f = 0; f < count; ++f) {
                double points = 0;
                if (at >= end) return false;
                if (!faces.Value(static_cast<uint64_t>(at++), points)) return true;
                if (points < 0 || points > end - at) return false;
                at += points;
            }
        }
        return true;
    }

    // A value of the block's type from its bytes in the file's byte order.
    double Number(const Block& block, const unsigned char* bytes) const {
        const int size = block.typeSize;
        uint64_t bits = 0;
        for (int i = 0; i < size; ++i) bits = (bits << 8) | bytes[bigEndian_ ? i : size - 1 - i];
        if (block.type == "Float32") {
            const auto narrow = static_cast<uint32_t>(bits);
            float value;
            std::memcpy(&value, &narrow, sizeof value);
            return value;
        }
        if (block.type == "Float64") {
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        if (block.type[0] == 'I' && size < 8 && (bits >> (8 * size - 1)) != 0)
            bits |= ~uint64_t{0} << (8 * size);
        return block.type[0] == 'I' ? static_cast<double>(static_cast<int64_t>(bits))
                                    : static_cast<double>(bits);
    }

    // Reads single values of a block as VTK reads them: ASCII words one after the other (a word VTK
    // would read in part is taken whole), binary values at their place, compressed ones from their
    // block.
    class ValueReader {
      public:
        ValueReader(const XmlWalk& walk, const Block& block)
            : walk_(walk), block_(block), rest_(block.data) {}

        // False when the value cannot be read.
        bool Value(uint64_t index, double& value) {
            if (block_.kind == Block::kAscii) return Word(index, value);
            if (block_.kind == Block::kNone || block_.typeSize < 0) return false;
            const auto size = static_cast<uint64_t>(block_.typeSize);
            if (!Bytes(index * size, static_cast<size_t>(size))) return false;
            value = walk_.Number(block_, bytes_.data());
            return true;
        }

      private:
        bool Word(uint64_t index, double& value) {
            if (index < next_) {
                rest_ = block_.data;
                next_ = 0;
            }
            for (;;) {
                while (!rest_.empty() && IsWhiteSpace(rest_.front())) rest_.remove_prefix(1);
                size_t end = 0;
                while (end < rest_.size() && !IsWhiteSpace(rest_[end])) ++end;
                if (end == 0) return false;
                const std::string_view word = rest_.substr(0, end);
                rest_.remove_prefix(end);
                if (next_++ < index) continue;
                const std::string token(word.substr(0, 64));
                char* stop = nullptr;
                value = std::floor(std::strtod(token.c_str(), &stop));
                return stop != token.c_str();
            }
        }

        // The bytes of the block's data from offset on into bytes_; false where the file does not
        // hold them.
        bool Bytes(uint64_t offset, size_t count) {
            const Block& b = block_;
            if (!b.compressed) {
                const uint64_t at = static_cast<uint64_t>(walk_.wordSize_) + offset;
                if (b.kind == Block::kBase64) return DecodeBase64At(b.data, at, count, bytes_);
                if (at > b.data.size() || count > b.data.size() - at) return false;
                const auto* start = reinterpret_cast<const unsigned char*>(b.data.data()) + at;
                bytes_.assign(start, start + count);
                return true;
            }
            const uint64_t index = offset / b.blockSize, within = offset % b.blockSize;
            if (index + 1 >= b.starts.size()) return false;
            const uint64_t plain = index + 2 == b.starts.size() && b.lastSize != 0 ? b.lastSize : b.blockSize;
            if (within + count > plain) return false;
            if (index != plainIndex_ || plain_.empty()) {
                plain_.clear();
                const uint64_t compressedSize = b.starts[index + 1] - b.starts[index];
                std::vector<unsigned char> packed;
                if (b.kind == Block::kBase64) {
                    if (!DecodeBase64At(b.data.substr(static_cast<size_t>(b.dataStart)), b.starts[index],
                                        static_cast<size_t>(compressedSize), packed))
                        return false;
                } else {
                    const auto* start =
                        reinterpret_cast<const unsigned char*>(b.data.data()) + b.dataStart + b.starts[index];
                    packed.assign(start, start + compressedSize);
                }
                vtkSmartPointer<vtkDataCompressor> compressor = NewCompressor(walk_.compressor_);
                if (!compressor) return false;
                std::vector<unsigned char> unpacked(static_cast<size_t>(plain));
                if (compressor->Uncompress(packed.data(), packed.size(), unpacked.data(), unpacked.size()) !=
                    plain)
                    return false;
                plain_ = std::move(unpacked);
                plainIndex_ = index;
            }
            bytes_.assign(plain_.begin() + static_cast<std::ptrdiff_t>(within),
                          plain_.begin() + static_cast<std::ptrdiff_t>(within + count));
            return true;
        }

        const XmlWalk& walk_;
        const Block& block_;
        std::string_view rest_;  // ASCII: the words after word next_ - 1
        uint64_t next_ = 0;
        std::vector<unsigned char> bytes_;
        std::vector<unsigned char> plain_;  // the compressed block read last, uncompressed
        uint64_t plainIndex_ = 0;
    };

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
        block_.compressed = true;
        block_.blockSize = blockSize;
        block_.lastSize = lastSize;
        block_.starts.assign(1, 0);
        // VTK finds the block of an offset by dividing by the block size.
        if (blocks > 0 && blockSize == 0) {
            reason_ = kBlocksOfNoSize;
            return false;
        }
        for (uint64_t i = 0; i < blocks; ++i) {
            const uint64_t size = Word(sizes + i * static_cast<uint64_t>(wordSize_));
            const uint64_t plain = i + 1 == blocks && lastSize != 0 ? lastSize : blockSize;
            if (size > available || plain / ratio_ > size + 1) return Truncated();
            compressed += size;
            uncompressed += plain;
            if (compressed > available) return Truncated();
            block_.starts.push_back(compressed);
        }
        if (blockSize == 0) block_.kind = Block::kNone;
        block_.capacity = uncompressed;
        return uncompressed >= bytes ? true : Truncated();
    }

    bool RawBlock(std::string_view data, uint64_t bytes) {
        const uint64_t word = static_cast<uint64_t>(wordSize_);
        if (data.size() < word) return Truncated();
        const auto* start = reinterpret_cast<const unsigned char*>(data.data());
        block_.kind = Block::kRaw;
        block_.data = data;
        if (ratio_ == 0) {
            block_.capacity = std::min(Word(start), static_cast<uint64_t>(data.size()) - word);
            return data.size() - word >= bytes ? true : Truncated();
        }
        if (data.size() < 3 * word) return Truncated();
        std::vector<unsigned char> head(start, start + 3 * word);
        uint64_t blocks = 0, blockSize = 0, lastSize = 0;
        if (!CompressedSizes(head, blocks, blockSize, lastSize)) return Truncated();
        const uint64_t headerBytes = (3 + blocks) * word;
        if (headerBytes > data.size()) return Truncated();
        block_.dataStart = headerBytes;
        return CompressedBlock(start + 3 * word, blocks, blockSize, lastSize, data.size() - headerBytes,
                               bytes);
    }

    // Base64 data: the header is encoded on its own, the data after it.
    bool Base64Block(std::string_view data, uint64_t bytes) {
        const uint64_t word = static_cast<uint64_t>(wordSize_);
        std::vector<unsigned char> head;
        block_.kind = Block::kBase64;
        block_.data = data;
        if (ratio_ == 0) {
            if (!DecodeBase64(data, static_cast<size_t>(word), head)) return Truncated();
            const uint64_t available = data.size() / 4 * 3;
            block_.capacity = std::min(Word(head.data()), available >= word ? available - word : 0);
            return available >= word + bytes ? true : Truncated();
        }
        if (!DecodeBase64(data, static_cast<size_t>(3 * word), head)) return Truncated();
        uint64_t blocks = 0, blockSize = 0, lastSize = 0;
        if (!CompressedSizes(head, blocks, blockSize, lastSize)) return Truncated();
        const uint64_t headerBytes = (3 + blocks) * word;
        const uint64_t headerChars = (headerBytes + 2) / 3 * 4;
        if (headerChars > data.size()) return Truncated();
        if (!DecodeBase64(data, static_cast<size_t>(headerBytes), head)) return Truncated();
        block_.dataStart = headerChars;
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
    int pointsArrays_ = 0;  // of the current points section
    bool structured_ = false;
    bool hasArrays_ = false;
    uint64_t structuredPoints_ = 0;
    uint64_t wholePoints_ = 0, piecePoints_ = 0;
    std::set<std::string> sectionNames_;  // of the arrays of the current attribute section
    CellSection cellSection_;
    Block block_;
    std::string type_;
};

}  // namespace

bool CheckVtkXmlFile(const std::string& path, std::string& reason, std::string* type) {
    if (type) type->clear();
    MappedFile file(path);
    if (!file.IsReadable()) return true;
    PrepareMapping(file);
    XmlWalk walk(path, file.Text(), reason, 0);
    const bool passed = walk.Run();
    if (type) *type = walk.Type();
    return passed;
}
