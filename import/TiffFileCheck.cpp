#include "import/TiffFileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <tiffio.h>

namespace {

// Tags the structure depends on.
enum Tag : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kSampleFormat = 339,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfig = 284,
    kColorMap = 320,
    kTileWidth = 322,
    kTileLength = 323,
    kTileOffsets = 324,
    kTileByteCounts = 325,
};

constexpr uint16_t kPalette = 3;
constexpr uint16_t kUncompressed = 1;
constexpr uint16_t kPlanarSeparate = 2;
// More directories than this is no image file (every page is a directory).
constexpr size_t kMaxDirectories = 65536;
// Strip and tile tables larger than this many entries are damage: each entry needs a strip in the file.
constexpr uint64_t kMaxTableEntries = uint64_t(1) << 26;
// A tile may hold more bytes than its image when they are no more than this.
constexpr uint64_t kMaxTileBytes = uint64_t(16) << 20;

// Bytes of one value of a field type; 0 for a type the format does not know (libtiff skips those).
// The colour samples a photometric interpretation needs; 0 for one the readers do not know.
uint64_t ColourSamples(uint64_t photometric) {
    switch (photometric) {
        case 0:      // min-is-white
        case 1:      // min-is-black
        case 3:      // palette
        case 4:      // transparency mask
        case 32844:  // LogL
            return 1;
        case 2:  // RGB
        case 6:  // YCbCr
        case 8:  // CIE L*a*b*
        case 9:
        case 10:
        case 32845:  // LogLuv
            return 3;
        case 5:  // separated (CMYK)
            return 4;
        default:
            return 0;
    }
}

unsigned TypeSize(uint16_t type) {
    switch (type) {
        case 1:  // BYTE
        case 2:  // ASCII
        case 6:  // SBYTE
        case 7:  // UNDEFINED
            return 1;
        case 3:  // SHORT
        case 8:  // SSHORT
            return 2;
        case 4:   // LONG
        case 9:   // SLONG
        case 11:  // FLOAT
        case 13:  // IFD
            return 4;
        case 5:   // RATIONAL
        case 10:  // SRATIONAL
        case 12:  // DOUBLE
        case 16:  // LONG8
        case 17:  // SLONG8
        case 18:  // IFD8
            return 8;
        default:
            return 0;
    }
}

bool IsUnsignedType(uint16_t type) {
    return type == 1 || type == 3 || type == 4 || type == 13 || type == 16 || type == 18;
}

// What the decoder takes from the first page for every page of the file.
struct Layout {
    uint64_t width = 0, height = 0, samples = 0, bits = 0, format = 0, planar = 0, photometric = 0;
    bool operator!=(const Layout& o) const {
        return width != o.width || height != o.height || samples != o.samples || bits != o.bits ||
               format != o.format || planar != o.planar || photometric != o.photometric;
    }
};

struct Entry {
    uint16_t type = 0;
    uint64_t count = 0;
    uint64_t offset = 0;  // of the values: inside the entry when they fit there
};

class TiffStructure {
  public:
    explicit TiffStructure(int fd, uint64_t size) : fd_(fd), size_(size) {}
    std::string Check();

  private:
    bool ReadAt(uint64_t offset, void* to, size_t bytes) const;
    uint64_t Unsigned(const unsigned char* p, unsigned bytes) const;
    // The values of an unsigned integer entry, or false when the entry is of another type.
    bool Values(const Entry& entry, std::vector<uint64_t>& out) const;
    // One value of an unsigned integer entry that must hold exactly one; fallback when absent.
    std::string Single(const std::map<uint16_t, Entry>& entries, uint16_t tag, uint64_t fallback,
                       uint64_t& value) const;
    // A value given once or once per sample, the same for every sample; unchanged when absent.
    std::string PerSample(const std::map<uint16_t, Entry>& entries, uint16_t tag, uint64_t samples,
                          uint64_t& value) const;
    std::string CheckDirectory(uint64_t at, uint64_t& next, Layout& layout) const;
    std::string CheckImage(const std::map<uint16_t, Entry>& entries, Layout& layout) const;

    int fd_;
    uint64_t size_;
    bool bigEndian_ = false;
    bool bigTiff_ = false;
};

bool TiffStructure::ReadAt(uint64_t offset, void* to, size_t bytes) const {
    if (offset > size_ || bytes > size_ - offset) return false;
    auto* p = static_cast<char*>(to);
    while (bytes > 0) {
        const ssize_t n = ::pread(fd_, p, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += static_cast<uint64_t>(n);
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

uint64_t TiffStructure::Unsigned(const unsigned char* p, unsigned bytes) const {
    uint64_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        const unsigned shift = 8 * (bigEndian_ ? bytes - 1 - i : i);
        v |= uint64_t(p[i]) << shift;
    }
    return v;
}

bool TiffStructure::Values(const Entry& entry, std::vector<uint64_t>& out) const {
    out.clear();
    if (!IsUnsignedType(entry.type)) return false;
    const unsigned each = TypeSize(entry.type);
    // The directory check has placed every entry's values inside the file.
    std::vector<unsigned char> bytes(static_cast<size_t>(entry.count) * each);
    if (!ReadAt(entry.offset, bytes.data(), bytes.size())) return false;
    out.resize(static_cast<size_t>(entry.count));
    for (size_t i = 0; i < out.size(); ++i) out[i] = Unsigned(bytes.data() + i * each, each);
    return true;
}

std::string TiffStructure::Single(const std::map<uint16_t, Entry>& entries, uint16_t tag, uint64_t fallback,
                                  uint64_t& value) const {
    const auto found = entries.find(tag);
    if (found == entries.end()) {
        value = fallback;
        return std::string();
    }
    std::vector<uint64_t> values;
    if (found->second.count != 1 || !Values(found->second, values)) return "damaged image tags";
    value = values[0];
    return std::string();
}

std::string TiffStructure::PerSample(const std::map<uint16_t, Entry>& entries, uint16_t tag, uint64_t samples,
                                     uint64_t& value) const {
    const auto found = entries.find(tag);
    if (found == entries.end()) return std::string();
    std::vector<uint64_t> values;
    if (!Values(found->second, values) || (values.size() != 1 && values.size() != samples))
        return "damaged image tags";
    value = values[0];
    for (uint64_t v : values)
        if (v != value) return "samples of different formats are not supported";
    return std::string();
}

std::string TiffStructure::Check() {
    unsigned char header[16] = {};
    if (!ReadAt(0, header, 8)) return "not a TIFF file";
    if (header[0] == 'I' && header[1] == 'I')
        bigEndian_ = false;
    else if (header[0] == 'M' && header[1] == 'M')
        bigEndian_ = true;
    else
        return "not a TIFF file";
    const uint64_t version = Unsigned(header + 2, 2);
    uint64_t first = 0;
    if (version == 42) {
        first = Unsigned(header + 4, 4);
    } else if (version == 43) {
        bigTiff_ = true;
        if (!ReadAt(0, header, 16)) return "the file is cut short";
        if (Unsigned(header + 4, 2) != 8 || Unsigned(header + 6, 2) != 0) return "damaged header";
        first = Unsigned(header + 8, 8);
    } else {
        return "not a TIFF file";
    }
    if (first == 0) return "the file holds no image";
    std::set<uint64_t> seen;
    Layout firstLayout;
    for (uint64_t at = first; at != 0;) {
        if (!seen.insert(at).second) return "the image directories form a loop";
        if (seen.size() > kMaxDirectories) return "too many image directories";
        uint64_t next = 0;
        Layout layout;
        const std::string problem = CheckDirectory(at, next, layout);
        if (!problem.empty()) return problem;
        // Every page becomes a slice laid out like the first.
        if (seen.size() == 1)
            firstLayout = layout;
        else if (layout != firstLayout)
            return "the pages differ in size or pixel layout";
        at = next;
    }
    return std::string();
}

std::string TiffStructure::CheckDirectory(uint64_t at, uint64_t& next, Layout& layout) const {
    const unsigned countBytes = bigTiff_ ? 8 : 2, entryBytes = bigTiff_ ? 20 : 12,
                   linkBytes = bigTiff_ ? 8 : 4;
    const unsigned inlineBytes = bigTiff_ ? 8 : 4;
    unsigned char buffer[8] = {};
    if (!ReadAt(at, buffer, countBytes)) return "an image directory lies outside the file";
    const uint64_t entryCount = Unsigned(buffer, countBytes);
    if (entryCount == 0) return "an image directory is empty";
    if (entryCount > (size_ - at) / entryBytes) return "an image directory lies outside the file";
    std::vector<unsigned char> table(static_cast<size_t>(entryCount) * entryBytes + linkBytes);
    if (!ReadAt(at + countBytes, table.data(), table.size()))
        return "an image directory lies outside the file";

    std::map<uint16_t, Entry> entries;
    for (uint64_t i = 0; i < entryCount; ++i) {
        const unsigned char* p = table.data() + i * entryBytes;
        const auto tag = static_cast<uint16_t>(Unsigned(p, 2));
        Entry entry;
        entry.type = static_cast<uint16_t>(Unsigned(p + 2, 2));
        entry.count = Unsigned(p + 4, bigTiff_ ? 8 : 4);
        const unsigned char* value = p + (bigTiff_ ? 12 : 8);
        const unsigned each = TypeSize(entry.type);
        if (each == 0) continue;  // an unknown type: the tag is skipped by every reader
        // The 8-byte integer types exist in BigTIFF only; libtiff reads such a tag of a classic
        // file as absent, and VTK then divides by its missing value.
        if (!bigTiff_ && entry.type >= 16) return "damaged image tags";
        // Values that fit in the entry are at most 8; any others need as many bytes of the file.
        if (entry.count > size_) return "a tag's values lie outside the file";
        const uint64_t bytes = entry.count * each;
        if (bytes <= inlineBytes) {
            entry.offset = at + countBytes + i * entryBytes + (bigTiff_ ? 12 : 8);
        } else {
            entry.offset = Unsigned(value, inlineBytes);
            if (entry.offset > size_ || bytes > size_ - entry.offset)
                return "a tag's values lie outside the file";
        }
        entries.emplace(tag, entry);  // a repeated tag keeps its first entry, as libtiff does
    }
    next = Unsigned(table.data() + entryCount * entryBytes, linkBytes);
    return CheckImage(entries, layout);
}

std::string TiffStructure::CheckImage(const std::map<uint16_t, Entry>& entries, Layout& layout) const {
    if (!entries.count(kImageWidth) || !entries.count(kImageLength)) return "damaged image tags";
    uint64_t width = 0, height = 0, samples = 0, compression = 0, photometric = 0, planar = 0;
    for (const auto& [tag, fallback, value] :
         {std::tuple<uint16_t, uint64_t, uint64_t*>{kImageWidth, 0, &width},
          {kImageLength, 0, &height},
          {kSamplesPerPixel, 1, &samples},
          {kCompression, kUncompressed, &compression},
          {kPhotometric, 0, &photometric},
          {kPlanarConfig, 1, &planar}}) {
        const std::string problem = Single(entries, tag, fallback, *value);
        if (!problem.empty()) return problem;
    }
    if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return "damaged image tags";
    if (samples == 0 || samples > UINT16_MAX) return "damaged image tags";
    if (planar != 1 && planar != kPlanarSeparate) return "damaged image tags";
    // An image without as many samples as its colours (or without the tag that names them) cannot
    // be decoded into its colours.
    if (!entries.count(kPhotometric) || ColourSamples(photometric) == 0 ||
        samples < ColourSamples(photometric))
        return "unsupported photometric interpretation";
    if (compression > UINT16_MAX || !TIFFIsCODECConfigured(static_cast<uint16_t>(compression)))
        return "unsupported compression";

    uint64_t bits = 1, format = 1;
    for (const auto& [tag, value] :
         {std::pair<uint16_t, uint64_t*>{kBitsPerSample, &bits}, {kSampleFormat, &format}}) {
        const std::string problem = PerSample(entries, tag, samples, *value);
        if (!problem.empty()) return problem;
    }
    if (bits == 0 || bits > 64) return "unsupported bit depth";

    // A palette image looks every pixel up in a colour map of 2^bits entries per colour.
    if (photometric == kPalette) {
        const auto found = entries.find(kColorMap);
        if (samples != 1 || bits > 16 || found == entries.end() || found->second.type != 3 ||
            found->second.count != uint64_t(3) << bits)
            return "damaged colour map";
    }

    // The strips or tiles: as many as the image needs, each inside the file, uncompressed ones as
    // long as their rows.
    const uint64_t planes = planar == kPlanarSeparate ? samples : 1;
    const uint64_t samplesPerBlock = planar == kPlanarSeparate ? 1 : samples;
    const bool tiled = entries.count(kTileWidth) || entries.count(kTileLength) || entries.count(kTileOffsets);
    uint64_t blocks = 0, blockWidth = width, blockRows = height;
    uint16_t offsetsTag = kStripOffsets, countsTag = kStripByteCounts;
    if (tiled) {
        offsetsTag = kTileOffsets;
        countsTag = kTileByteCounts;
        if (!Single(entries, kTileWidth, 0, blockWidth).empty() ||
            !Single(entries, kTileLength, 0, blockRows).empty() || blockWidth == 0 || blockRows == 0 ||
            blockWidth > UINT32_MAX || blockRows > UINT32_MAX)
            return "damaged tile tags";
        // A tile is decoded whole before its pixels are placed: one far larger than the image (a
        // 65536 x 65536 tile on a 1 x 1 page) would make the decoder take gigabytes for nothing.
        // Writers round tiles up to multiples of 16 and may keep their usual size on a small image,
        // which stays far below this bound.
        using Wide = unsigned __int128;
        auto bytesOf = [&](uint64_t columns, uint64_t rows) {
            return Wide((columns * samplesPerBlock * bits + 7) / 8) * rows;
        };
        if (bytesOf(blockWidth, blockRows) > std::max<Wide>(kMaxTileBytes, bytesOf(width, height)))
            return "a tile is larger than the image";
        const uint64_t across = (width + blockWidth - 1) / blockWidth;
        const uint64_t down = (height + blockRows - 1) / blockRows;
        if (across > kMaxTableEntries || down > kMaxTableEntries / across) return "damaged tile tags";
        blocks = across * down;
    } else {
        uint64_t rowsPerStrip = 0;
        if (!Single(entries, kRowsPerStrip, UINT32_MAX, rowsPerStrip).empty() || rowsPerStrip == 0)
            return "damaged strip tags";
        blockRows = std::min(rowsPerStrip, height);
        blocks = (height + blockRows - 1) / blockRows;
    }
    if (blocks > kMaxTableEntries / planes) return "damaged strip tags";
    blocks *= planes;
    const auto offsetsEntry = entries.find(offsetsTag), countsEntry = entries.find(countsTag);
    if (offsetsEntry == entries.end() || countsEntry == entries.end()) return "damaged strip tags";
    std::vector<uint64_t> offsets, counts;
    if (!Values(offsetsEntry->second, offsets) || !Values(countsEntry->second, counts) ||
        offsets.size() != blocks || counts.size() != blocks)
        return "damaged strip tags";
    // Bytes of one uncompressed block: its rows of whole bytes.
    const uint64_t rowBytes = (blockWidth * samplesPerBlock * bits + 7) / 8;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (counts[i] == 0) return "damaged strip tags";
        if (offsets[i] > size_ || counts[i] > size_ - offsets[i]) return "the file is cut short";
        if (compression == kUncompressed) {
            // The last strip of each plane may hold fewer rows.
            uint64_t rows = blockRows;
            if (!tiled) {
                const uint64_t strip = i % (blocks / planes);
                rows = std::min(blockRows, height - strip * blockRows);
            }
            if (rowBytes > (size_ - offsets[i]) / rows) return "the file is cut short";
            if (counts[i] < rowBytes * rows) return "the file is cut short";
        }
    }
    layout = {width, height, samples, bits, format, planar, photometric};
    return std::string();
}

}  // namespace

std::string CheckTiffFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "the file cannot be opened";
    struct stat status {};
    std::string problem;
    if (::fstat(fd, &status) != 0 || status.st_size < 0)
        problem = "the file cannot be opened";
    else
        problem = TiffStructure(fd, static_cast<uint64_t>(status.st_size)).Check();
    ::close(fd);
    return problem;
}
