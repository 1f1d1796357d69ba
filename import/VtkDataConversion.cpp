#include "import/VtkDataConversion.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <fast_float/fast_float.h>

#include <vtkAlgorithm.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkDataArray.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkCompositeDataGeometryFilter.h>
#include <vtkCompositeDataSet.h>
#include <vtkDataSet.h>
#include <vtkFieldData.h>
#include <vtkGeometryFilter.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolygon.h>

#include "import/VtkOutputChecks.h"

vtkSmartPointer<vtkPolyData> ToPolyData(vtkDataObject* data) {
    if (!data) return nullptr;
    if (auto* polyData = vtkPolyData::SafeDownCast(data)) return polyData;
    // The surface filter keeps only the points that cells use: a grid of points alone would come out
    // empty. Its points are the cloud.
    if (auto* pointSet = vtkPointSet::SafeDownCast(data);
        pointSet && pointSet->GetPoints() && pointSet->GetNumberOfCells() == 0) {
        auto cloud = vtkSmartPointer<vtkPolyData>::New();
        cloud->SetPoints(pointSet->GetPoints());
        cloud->GetPointData()->ShallowCopy(pointSet->GetPointData());
        cloud->GetFieldData()->ShallowCopy(pointSet->GetFieldData());
        return cloud;
    }
    if (vtkDataSet::SafeDownCast(data)) {
        vtkNew<vtkGeometryFilter> filter;
        filter->SetInputData(data);
        filter->Update();
        return filter->GetOutput();
    }
    if (auto* composite = vtkCompositeDataSet::SafeDownCast(data)) {
        // vtkGeometryFilter takes single data sets only; the composite filter extracts the surface
        // of every block and appends them.
        if (composite->GetNumberOfPoints() == 0) return nullptr;
        vtkNew<vtkCompositeDataGeometryFilter> filter;
        filter->SetInputData(composite);
        filter->Update();
        return filter->GetOutput();
    }
    return nullptr;
}

bool HasPolygons(vtkPolyData* polyData) {
    return polyData && polyData->GetNumberOfPolys() > 0;
}

std::string CapitalizeFirst(const std::string& name) {
    std::string result = name;
    if (!result.empty()) result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    return result;
}

std::vector<std::string> NamedArrays(vtkFieldData* attributes) {
    std::vector<std::string> names;
    if (!attributes) return names;
    for (int i = 0; i < attributes->GetNumberOfArrays(); ++i) {
        vtkAbstractArray* array = attributes->GetAbstractArray(i);
        const char* name = array ? array->GetName() : nullptr;
        if (name && *name) names.emplace_back(name);
    }
    return names;
}

namespace {

thread_local VtkErrorWatch* activeWatch = nullptr;

// Stands in front of whatever output window VTK had and passes every text on to it unchanged; error
// texts also reach the innermost watch of the thread that reports them.
class CapturingOutputWindow : public vtkOutputWindow {
  public:
    static CapturingOutputWindow* New();
    vtkTypeMacro(CapturingOutputWindow, vtkOutputWindow);

    void SetForward(vtkOutputWindow* window) { forward_ = window; }

    void DisplayText(const char* text) override {
        if (forward_) forward_->DisplayText(text);
    }
    void DisplayErrorText(const char* text) override {
        if (activeWatch) activeWatch->Record(text);
        if (forward_) forward_->DisplayErrorText(text);
    }
    void DisplayWarningText(const char* text) override {
        if (activeWatch) activeWatch->Record(text, true);
        if (forward_) forward_->DisplayWarningText(text);
    }
    void DisplayGenericWarningText(const char* text) override {
        if (activeWatch) activeWatch->Record(text, true);
        if (forward_) forward_->DisplayGenericWarningText(text);
    }
    void DisplayDebugText(const char* text) override {
        if (forward_) forward_->DisplayDebugText(text);
    }

  private:
    vtkSmartPointer<vtkOutputWindow> forward_;
};
vtkStandardNewMacro(CapturingOutputWindow);

std::mutex outputWindowMutex;

void InstallCapturingOutputWindow() {
    std::lock_guard<std::mutex> lock(outputWindowMutex);
    vtkOutputWindow* current = vtkOutputWindow::GetInstance();
    if (CapturingOutputWindow::SafeDownCast(current)) return;
    vtkNew<CapturingOutputWindow> window;
    window->SetForward(current);
    vtkOutputWindow::SetInstance(window);
}

}  // namespace

std::string VtkErrorMessage(const std::string& text) {
    std::string message = text;
    // Drop the "ERROR: In file, line n" line and the "vtkClass (0x...): " prefix.
    if (message.rfind("ERROR: In ", 0) == 0 || message.rfind("Warning: In ", 0) == 0 ||
        message.rfind("Generic Warning: In ", 0) == 0) {
        size_t lineEnd = message.find('\n');
        message = lineEnd == std::string::npos ? std::string() : message.substr(lineEnd + 1);
    }
    // The prefix names the class, VTK's own or one derived from it ("Name (0x...): ").
    size_t prefix = message.find("): ");
    const size_t address = message.find(" (0x");
    if (prefix != std::string::npos && address != std::string::npos && address < prefix &&
        message.find(' ') == address)
        message = message.substr(prefix + 3);
    size_t end = message.find_last_not_of(" \t\r\n");
    message = end == std::string::npos ? std::string() : message.substr(0, end + 1);
    size_t begin = message.find_first_not_of(" \t\r\n");
    if (begin != std::string::npos) message = message.substr(begin);
    if (message.empty()) message = text;
    return message;
}

VtkErrorWatch::VtkErrorWatch(vtkAlgorithm* algorithm) : algorithm_(algorithm), outer_(activeWatch) {
    InstallCapturingOutputWindow();
    activeWatch = this;
    if (algorithm_) {
        // An observer on the algorithm itself takes its errors away from the output window.
        vtkNew<vtkCallbackCommand> command;
        command->SetCallback(&VtkErrorWatch::OnError);
        command->SetClientData(this);
        errorTag_ = algorithm_->AddObserver(vtkCommand::ErrorEvent, command);
    }
}

VtkErrorWatch::~VtkErrorWatch() {
    if (algorithm_) algorithm_->RemoveObserver(errorTag_);
    activeWatch = outer_;
}

void VtkErrorWatch::Record(const char* text, bool isWarning) {
    if (isWarning) {
        std::string message = VtkErrorMessage(text ? text : "warning");
        if (firstWarning_.empty()) firstWarning_ = message;
        // The legacy readers' words for data they could not read; other warnings (an unusual file
        // version and the like) leave the data intact.
        for (const char* failure : {"Error reading", "Cannot read", "Unrecognized keyword", "Premature"}) {
            if (message.rfind(failure, 0) == 0 && firstReadFailure_.empty()) firstReadFailure_ = message;
        }
        return;
    }
    if (hasError_) return;
    hasError_ = true;
    firstError_ = VtkErrorMessage(text ? text : "");
}

const std::string& VtkErrorWatch::ReadFailure() const {
    return hasError_ ? firstError_ : firstReadFailure_;
}

bool VtkErrorWatch::HasReadFailure() const {
    return hasError_ || !firstReadFailure_.empty();
}

void VtkErrorWatch::OnError(vtkObject*, unsigned long, void* clientData, void* callData) {
    static_cast<VtkErrorWatch*>(clientData)->Record(static_cast<const char*>(callData));
}

namespace {

// Reads a file front to back in large blocks.
class ByteCursor {
  public:
    ByteCursor(std::istream& in, uint64_t start, uint64_t size) : in_(in), position_(start), size_(size) {
        in_.seekg(static_cast<std::streamoff>(start));
    }
    uint64_t Remaining() const { return size_ - position_; }
    bool Skip(uint64_t bytes) {
        if (bytes > Remaining()) return false;
        uint64_t buffered = buffer_.size() - offset_;
        if (bytes <= buffered) {
            offset_ += bytes;
        } else {
            buffer_.clear();
            offset_ = 0;
            in_.seekg(static_cast<std::streamoff>(position_ + bytes));
        }
        position_ += bytes;
        return true;
    }
    bool Read(unsigned char* out, size_t bytes) {
        if (bytes > Remaining()) return false;
        size_t done = 0;
        while (done < bytes) {
            if (offset_ == buffer_.size() && !Fill()) return false;
            size_t n = std::min(bytes - done, buffer_.size() - offset_);
            std::memcpy(out + done, buffer_.data() + offset_, n);
            offset_ += n;
            done += n;
        }
        position_ += bytes;
        return true;
    }

  private:
    bool Fill() {
        buffer_.resize(1 << 20);
        in_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(buffer_.size()));
        buffer_.resize(static_cast<size_t>(in_.gcount()));
        offset_ = 0;
        return !buffer_.empty();
    }

    std::istream& in_;
    uint64_t position_;
    uint64_t size_;
    std::vector<unsigned char> buffer_;
    size_t offset_ = 0;
};

struct PlyType {
    int size = 0;  // 0: unknown
    bool isSigned = false;
    bool isReal = false;
};

PlyType PlyTypeOf(const std::string& name) {
    static const std::map<std::string, PlyType> types = {
        {"char", {1, true, false}},    {"int8", {1, true, false}},    {"uchar", {1, false, false}},
        {"uint8", {1, false, false}},  {"short", {2, true, false}},   {"int16", {2, true, false}},
        {"ushort", {2, false, false}}, {"uint16", {2, false, false}}, {"int", {4, true, false}},
        {"int32", {4, true, false}},   {"uint", {4, false, false}},   {"uint32", {4, false, false}},
        {"float", {4, true, true}},    {"float32", {4, true, true}},  {"double", {8, true, true}},
        {"float64", {8, true, true}}};
    auto it = types.find(name);
    return it == types.end() ? PlyType() : it->second;
}

// A binary value as a number; false for a real that is not finite.
bool DecodePlyValue(const unsigned char* bytes, const PlyType& type, bool bigEndian, double& value) {
    unsigned char ordered[8];
    for (int b = 0; b < type.size; ++b) ordered[b] = bytes[bigEndian ? type.size - 1 - b : b];
    uint64_t raw = 0;
    for (int b = type.size - 1; b >= 0; --b) raw = raw << 8 | ordered[b];
    if (type.isReal) {
        if (type.size == 4) {
            float f;
            uint32_t r32 = static_cast<uint32_t>(raw);
            std::memcpy(&f, &r32, 4);
            value = f;
        } else {
            std::memcpy(&value, &raw, 8);
        }
        return std::isfinite(value);
    }
    const int bits = 8 * type.size;
    int64_t v = static_cast<int64_t>(raw);
    if (type.isSigned && (raw >> (bits - 1)) & 1u) v -= int64_t(1) << (bits - 1) << 1;
    value = static_cast<double>(v);
    return true;
}

struct PlyProperty {
    std::string name;
    bool isList = false;
    PlyType count;  // of a list
    PlyType item;   // of the value, or of each list item
};

struct PlyElement {
    std::string name;
    uint64_t count = 0;
    std::vector<PlyProperty> properties;
    int indexProperty = -1;  // of the face element: the list of vertex indices VTK reads
};

// VTK's PLY reader takes lines of at most this many bytes before the line feed; it misreads longer
// header lines and runs past its buffer on longer data lines.
constexpr size_t kPlyLineLimit = 4095;

enum class PlyLine { None, Fed, Unfed, TooLong, HasNul };

// Reads at most one byte more than the limit, so that a file without line feeds (another format's
// data) costs no more memory than a line may hold.
PlyLine ReadPlyLine(std::istream& in, std::string& line) {
    char buffer[kPlyLineLimit + 2];
    in.getline(buffer, sizeof buffer);
    const std::streamsize extracted = in.gcount();
    if (extracted == 0) return PlyLine::None;
    const bool fed = !in.eof() && !in.fail();
    if (in.fail() && !in.eof()) return PlyLine::TooLong;  // the buffer filled before a line feed came
    line.assign(buffer, static_cast<size_t>(fed ? extracted - 1 : extracted));
    if (line.size() > kPlyLineLimit) return PlyLine::TooLong;
    // VTK's reader walks a line up to its NUL but splits words up to the next blank, past the NUL.
    if (line.find('\0') != std::string::npos) return PlyLine::HasNul;
    return fed ? PlyLine::Fed : PlyLine::Unfed;
}

// The words of a line as VTK's PLY reader splits it: runs of blanks separate them, and only space,
// tab and carriage return are blanks (a vertical tab or form feed is part of a word there, so counting
// it as a separator would promise VTK values its line does not have).
void SplitPlyWords(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t p = 0;
    const char* blanks = " \t\r\n";
    while ((p = line.find_first_not_of(blanks, p)) != std::string::npos) {
        size_t e = line.find_first_of(blanks, p);
        if (e == std::string::npos) e = line.size();
        words.emplace_back(line, p, e - p);
        p = e;
    }
}

bool ParseCount(const std::string& word, int64_t& value) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE) return false;
    value = v;
    return true;
}

const char* const kPlyTruncated = "the file holds less data than its header declares";
const char* const kPlyBadValue = "the file holds a value that is not a number";

// The header's format and elements, or false with a reason; the stream stops after the header.
bool ReadPlyHeader(std::istream& in, std::string& format, std::vector<PlyElement>& elements,
                   std::string& reason) {
    std::string line;
    std::vector<std::string> words;
    bool first = true;
    for (;;) {
        const PlyLine got = ReadPlyLine(in, line);
        if (got == PlyLine::None) break;
        if (got == PlyLine::TooLong) {
            reason = first ? "this is not a PLY file" : "its header has a line longer than 4095 bytes";
            return false;
        }
        if (got == PlyLine::HasNul) {
            reason = first ? "this is not a PLY file" : "its header holds a NUL byte";
            return false;
        }
        SplitPlyWords(line, words);
        if (first) {
            if (words.empty() || words[0] != "ply") break;
            first = false;
            continue;
        }
        // VTK's reader misreads a header line without words: after one it reads the data of a binary
        // file by another layout than the header's, and the values of a text file through a null word.
        if (words.empty()) {
            reason = "its header has an empty line";
            return false;
        }
        const std::string& keyword = words[0];
        if (keyword == "end_header") return true;
        if (keyword == "format") {
            format = words.size() > 1 ? words[1] : std::string();
        } else if (keyword == "element") {
            int64_t count = -1;
            if (words.size() < 3 || !ParseCount(words[2], count) || count < 0 || count > INT32_MAX) {
                reason = "its header has a bad element line";
                return false;
            }
            PlyElement element;
            element.name = words[1];
            element.count = static_cast<uint64_t>(count);
            elements.push_back(element);
        } else if (keyword == "property") {
            if (elements.empty()) {
                reason = "its header has a property outside an element";
                return false;
            }
            PlyProperty property;
            bool known;
            if (words.size() > 1 && words[1] == "list") {
                property.isList = true;
                property.count = PlyTypeOf(words.size() > 2 ? words[2] : "");
                property.item = PlyTypeOf(words.size() > 3 ? words[3] : "");
                property.name = words.size() > 4 ? words[4] : "";
                known = property.count.size && !property.count.isReal && property.item.size;
            } else {
                property.item = PlyTypeOf(words.size() > 1 ? words[1] : "");
                property.name = words.size() > 2 ? words[2] : "";
                known = property.item.size != 0;
            }
            if (!known || property.name.empty()) {
                reason = "its header has a bad property line";
                return false;
            }
            // VTK's reader stores a property named twice in one place, from whichever comes last,
            // while the checks of its values look at the first.
            for (const PlyProperty& other : elements.back().properties) {
                if (other.name == property.name) {
                    reason = "its header names a property twice";
                    return false;
                }
            }
            elements.back().properties.push_back(property);
        }
        // comment and obj_info lines carry nothing to check
    }
    reason = first ? "this is not a PLY file" : "its header has no end";
    return false;
}

// VTK's reader faults on anything but vertices with x, y and z first, then, if there are faces, the
// faces with their list of vertex indices, then any other elements.
bool CheckPlyLayout(std::vector<PlyElement>& elements, std::string& reason) {
    auto scalar = [](const PlyElement& element, const char* name) {
        for (const PlyProperty& p : element.properties)
            if (p.name == name) return !p.isList;
        return false;
    };
    if (elements.empty() || elements[0].name != "vertex" || !scalar(elements[0], "x") ||
        !scalar(elements[0], "y") || !scalar(elements[0], "z")) {
        reason = "it has no vertices with x, y and z coordinates first";
        return false;
    }
    for (size_t e = 1; e < elements.size(); ++e) {
        PlyElement& element = elements[e];
        // VTK frees storage it never allocated when it closes a file with such an element.
        if (element.properties.empty()) {
            reason = "its header has an element without properties";
            return false;
        }
        if (element.name == "vertex" || (element.name == "face" && e != 1)) {
            reason = "its elements are not in the order vertex, face";
            return false;
        }
        if (element.name != "face") continue;
        for (size_t p = 0; p < element.properties.size(); ++p) {
            const PlyProperty& property = element.properties[p];
            if (property.name != "vertex_indices" && property.name != "vertex_index") continue;
            if (!property.isList) break;
            element.indexProperty = static_cast<int>(p);
        }
        if (element.indexProperty < 0) {
            reason = "its faces have no list of vertex indices";
            return false;
        }
    }
    return true;
}

// Every element instance needs at least this many bytes: in text a character and a separator per
// value, in binary its fixed values and list counts.
bool PlyCountsFit(const std::vector<PlyElement>& elements, bool text, uint64_t dataBytes) {
    unsigned __int128 needed = 0;
    for (const PlyElement& element : elements) {
        uint64_t least = 0;
        for (const PlyProperty& p : element.properties)
            least += text ? 2 : static_cast<uint64_t>(p.isList ? p.count.size : p.item.size);
        needed += static_cast<unsigned __int128>(least) * element.count;
    }
    return needed <= dataBytes;
}

// A value of a text PLY file: a number and nothing else. VTK's reader takes the number at the start
// of a word and ignores the rest, but some words that are not numbers ("vertex_index" among them) send
// it past its word list.
bool IsPlyNumber(const std::string& word) {
    const char* begin = word.c_str();
    const char* end = begin + word.size();
    double value;
    const auto parsed = fast_float::from_chars(begin + (begin != end && *begin == '+'), end, value);
    if (parsed.ec == std::errc() && parsed.ptr == end) return true;
    // Forms the fast parser leaves to the C library: hexadecimal, out of range.
    char* stop = nullptr;
    std::strtod(begin, &stop);
    return stop == end && stop != begin;
}

bool IndexInRange(double value, uint64_t vertices) {
    return value >= 0 && value < static_cast<double>(vertices);
}

bool CheckPlyText(std::istream& in, const std::vector<PlyElement>& elements, std::string& reason) {
    const uint64_t vertices = elements[0].count;
    std::string line;
    std::vector<std::string> words;
    const PlyElement* lastElement = nullptr;
    for (const PlyElement& element : elements)
        if (element.count) lastElement = &element;
    for (const PlyElement& element : elements) {
        for (uint64_t i = 0; i < element.count; ++i) {
            bool unfed = false;
            switch (ReadPlyLine(in, line)) {
                case PlyLine::None:
                    reason = kPlyTruncated;
                    return false;
                case PlyLine::TooLong:
                    reason = "a line of its data is longer than 4095 bytes";
                    return false;
                case PlyLine::HasNul:
                    reason = "a line of its data holds a NUL byte";
                    return false;
                case PlyLine::Unfed:
                    unfed = true;
                    break;
                case PlyLine::Fed:
                    break;
            }
            SplitPlyWords(line, words);
            size_t w = 0;
            for (size_t p = 0; p < element.properties.size(); ++p) {
                const PlyProperty& property = element.properties[p];
                if (w >= words.size()) {
                    reason = kPlyTruncated;
                    return false;
                }
                if (!property.isList) {
                    if (!IsPlyNumber(words[w++])) {
                        reason = kPlyBadValue;
                        return false;
                    }
                    continue;
                }
                int64_t items = -1;
                if (!ParseCount(words[w++], items) || items < 0) {
                    reason = "the file holds a bad list length";
                    return false;
                }
                if (static_cast<uint64_t>(items) > words.size() - w) {
                    reason = kPlyTruncated;
                    return false;
                }
                for (int64_t k = 0; k < items; ++k) {
                    if (!IsPlyNumber(words[w + static_cast<size_t>(k)])) {
                        reason = kPlyBadValue;
                        return false;
                    }
                }
                if (static_cast<int>(p) == element.indexProperty) {
                    for (int64_t k = 0; k < items; ++k) {
                        const double index = std::strtod(words[w + k].c_str(), nullptr);
                        if (!IndexInRange(index, vertices)) {
                            reason = kMissingPointReason;
                            return false;
                        }
                    }
                }
                w += static_cast<size_t>(items);
            }
            // VTK frees twice when the last line it reads has no line end; a line cut earlier is
            // reported as the missing data that follows it.
            if (unfed) {
                const bool last = &element == lastElement && i + 1 == element.count;
                reason = last ? "its last line has no line end" : kPlyTruncated;
                return false;
            }
        }
    }
    return true;
}

bool CheckPlyBinary(ByteCursor& cursor, const std::vector<PlyElement>& elements, bool bigEndian,
                    std::string& reason) {
    const uint64_t vertices = elements[0].count;
    for (const PlyElement& element : elements) {
        bool fixed = true;
        uint64_t fixedSize = 0;
        for (const PlyProperty& property : element.properties) {
            if (property.isList)
                fixed = false;
            else
                fixedSize += static_cast<uint64_t>(property.item.size);
        }
        if (fixed) {
            if (fixedSize && element.count > cursor.Remaining() / fixedSize) {
                reason = kPlyTruncated;
                return false;
            }
            cursor.Skip(fixedSize * element.count);
            continue;
        }
        std::vector<unsigned char> items;
        for (uint64_t i = 0; i < element.count; ++i) {
            for (size_t p = 0; p < element.properties.size(); ++p) {
                const PlyProperty& property = element.properties[p];
                if (!property.isList) {
                    if (!cursor.Skip(static_cast<uint64_t>(property.item.size))) {
                        reason = kPlyTruncated;
                        return false;
                    }
                    continue;
                }
                unsigned char bytes[8];
                double count = 0;
                if (!cursor.Read(bytes, static_cast<size_t>(property.count.size))) {
                    reason = kPlyTruncated;
                    return false;
                }
                DecodePlyValue(bytes, property.count, bigEndian, count);
                if (count < 0) {
                    reason = "the file holds a bad list length";
                    return false;
                }
                const uint64_t listBytes =
                    static_cast<uint64_t>(count) * static_cast<uint64_t>(property.item.size);
                if (static_cast<int>(p) != element.indexProperty) {
                    if (!cursor.Skip(listBytes)) {
                        reason = kPlyTruncated;
                        return false;
                    }
                    continue;
                }
                if (listBytes > cursor.Remaining()) {
                    reason = kPlyTruncated;
                    return false;
                }
                items.resize(static_cast<size_t>(listBytes));
                cursor.Read(items.data(), items.size());
                for (size_t k = 0; k < items.size(); k += static_cast<size_t>(property.item.size)) {
                    double index = 0;
                    if (!DecodePlyValue(items.data() + k, property.item, bigEndian, index) ||
                        !IndexInRange(index, vertices)) {
                        reason = kMissingPointReason;
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

}  // namespace

bool CheckPlyFile(const std::string& path, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "the file cannot be opened";
        return false;
    }
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);

    std::string format;
    std::vector<PlyElement> elements;
    if (!ReadPlyHeader(in, format, elements, reason)) return false;
    const bool text = format == "ascii";
    const bool bigEndian = format == "binary_big_endian";
    if (!text && !bigEndian && format != "binary_little_endian") {
        reason = "its header names an unknown format";
        return false;
    }
    if (!CheckPlyLayout(elements, reason)) return false;
    // A header ending in the last byte leaves the stream at its end.
    const uint64_t dataStart = in.eof() ? size : static_cast<uint64_t>(in.tellg());
    // Counts that the file's bytes cannot hold are refused before anything is read or allocated.
    if (!PlyCountsFit(elements, text, size - dataStart)) {
        reason = kPlyTruncated;
        return false;
    }
    if (text) return CheckPlyText(in, elements, reason);
    in.clear();
    ByteCursor cursor(in, dataStart, size);
    return CheckPlyBinary(cursor, elements, bigEndian, reason);
}

namespace {

// VTK's STL reader reads a file as binary when 5% or more of its first 256 bytes are neither
// printable ASCII (DEL included) nor tab, line feed or carriage return, else as text. "solid" at the
// start does not count: binary files often begin with it too.
bool StlLooksLikeText(const std::string& head) {
    size_t other = 0;
    for (unsigned char c : head)
        if (!(c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7F))) ++other;
    return !head.empty() && other * 100 < head.size() * 5;
}

}  // namespace

bool CheckStlFile(const std::string& path, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    std::string head(static_cast<size_t>(std::min<uint64_t>(size, 256)), '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    if (StlLooksLikeText(head)) return true;

    if (size < 84) {
        reason = "the file is too short for a binary STL file";
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    const uint64_t triangles = uint64_t(bytes[80]) | uint64_t(bytes[81]) << 8 | uint64_t(bytes[82]) << 16 |
                               uint64_t(bytes[83]) << 24;
    if (size < 84 + 50 * triangles) {
        reason = "the file holds fewer triangles than its header counts";
        return false;
    }
    return true;
}

namespace {

// The length from which VTK's OBJ reader cannot take a material name.
constexpr size_t kMaxObjMaterialName = 112;

// Where an OBJ index lands: positive indices count from the first line of their kind in the whole file
// (VTK resolves them once it has read everything), negative ones back from the last line read so far.
struct ObjIndexKind {
    int64_t seen = 0;         // lines of the kind read so far
    int64_t highestUsed = 0;  // highest positive index used
};

// One statement of an OBJ file: a line with its continuation lines (a backslash before the line end)
// joined, as VTK reads them.
bool NextObjStatement(std::istream& in, std::string& statement, std::string& line) {
    statement.clear();
    bool any = false;
    while (std::getline(in, line)) {
        any = true;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.back() == '\\') {
            line.back() = ' ';
            statement += line;
            continue;
        }
        statement += line;
        return true;
    }
    return any;
}

}  // namespace

bool CheckObjFile(const std::string& path, bool forVtkReader, std::string& reason,
                  bool* facesWithoutNormals) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;  // VTK reports a file it cannot open
    std::vector<char> buffer(1 << 20);
    in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    ObjIndexKind kinds[3];  // v, vt, vn
    // VTK's reader crashes on a face with texture coordinates in a file that names a material of
    // kMaxObjMaterialName bytes or more, wherever the material statement stands.
    size_t longestMaterial = 0;
    bool facesUseTextures = false, faceWithoutNormal = false;
    std::string statement, line;
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\0';
    };
    const char* blanks = " \t\r\v\f";
    while (NextObjStatement(in, statement, line)) {
        size_t p = statement.find_first_not_of(blanks);
        if (p == std::string::npos) continue;
        size_t e = statement.find_first_of(blanks, p);
        if (e == std::string::npos) e = statement.size();
        const char* keyword = statement.c_str() + p;
        const size_t length = e - p;
        auto is = [&](const char* word) {
            return std::strlen(word) == length && std::strncmp(keyword, word, length) == 0;
        };
        if (is("usemtl")) {
            const size_t name = statement.find_first_not_of(blanks, e);
            if (name != std::string::npos)
                longestMaterial =
                    std::max(longestMaterial,
                             std::min(statement.find_first_of(blanks, name), statement.size()) - name);
        } else if (is("v")) {
            ++kinds[0].seen;
        } else if (is("vt")) {
            ++kinds[1].seen;
        } else if (is("vn")) {
            ++kinds[2].seen;
        } else if (is("f") || is("l") || is("p")) {
            // Entries "v", "v/vt", "v//vn" or "v/vt/vn".
            const char* c = statement.c_str() + e;
            const char* end = statement.c_str() + statement.size();
            const bool face = is("f");
            while (c < end) {
                while (c < end && blank(*c)) ++c;
                if (c == end) break;
                int kind = 0;
                bool normal = false;
                while (c < end && !blank(*c)) {
                    if (*c == '/') {
                        ++kind;
                        ++c;
                        // "v/" names a texture coordinate without its number, which VTK's reader
                        // takes from an array that a file without "vt" lines does not have.
                        if (kind == 1 && (c == end || blank(*c))) {
                            reason = kMissingPointReason;
                            return false;
                        }
                        continue;
                    }
                    char* next = nullptr;
                    errno = 0;
                    const long long index = std::strtoll(c, &next, 10);
                    if (next == c) {
                        // Not a number: VTK reports the line itself.
                        while (c < end && !blank(*c) && *c != '/') ++c;
                        continue;
                    }
                    c = next;
                    if (kind > 2) continue;
                    ObjIndexKind& k = kinds[kind];
                    if (index == 0 || errno == ERANGE || (index < 0 && -index > k.seen)) {
                        reason = kMissingPointReason;
                        return false;
                    }
                    if (index > 0) k.highestUsed = std::max<int64_t>(k.highestUsed, index);
                    facesUseTextures = facesUseTextures || kind == 1;
                    normal = normal || kind == 2;
                }
                faceWithoutNormal = faceWithoutNormal || (face && !normal);
            }
        }
    }
    if (facesWithoutNormals) *facesWithoutNormals = faceWithoutNormal && kinds[2].seen > 0;
    for (const ObjIndexKind& k : kinds) {
        if (k.highestUsed > k.seen) {
            reason = kMissingPointReason;
            return false;
        }
    }
    if (forVtkReader && facesUseTextures && longestMaterial >= kMaxObjMaterialName) {
        reason = "a material name is longer than " + std::to_string(kMaxObjMaterialName - 1) + " characters";
        return false;
    }
    return true;
}

const char* const kObjFacesWithoutNormals = "faces without normals";

bool ObjWithEveryFaceNormal(const std::string& path, int& fd, std::string& copyPath) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> buffer(1 << 20);
    in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The normals are counted first: the one added is the last of them.
    int64_t normals = 0;
    std::string statement, line;
    const char* blanks = " \t\r\v\f";
    auto keyword = [&](const std::string& text, size_t& after) {
        const size_t p = text.find_first_not_of(blanks);
        if (p == std::string::npos) return std::string();
        after = std::min(text.find_first_of(blanks, p), text.size());
        return text.substr(p, after - p);
    };
    size_t after = 0;
    while (NextObjStatement(in, statement, line)) normals += keyword(statement, after) == "vn";
    const std::string filler = std::to_string(normals + 1);
    in.clear();
    in.seekg(0);

    fd = memfd_create("zeblin-obj-normals", MFD_CLOEXEC);
    if (fd < 0) return false;
    std::string out;
    auto flush = [&](bool all) {
        if (!all && out.size() < (size_t(1) << 20)) return true;
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            if (n <= 0) return false;
            done += size_t(n);
        }
        out.clear();
        return true;
    };
    while (NextObjStatement(in, statement, line)) {
        if (keyword(statement, after) != "f") {
            out += statement;
            out += '\n';
        } else {
            // Each entry "v", "v/vt", "v//vn" or "v/vt/vn"; the first two get the added normal.
            out.append(statement, 0, after);
            size_t c = after;
            while (c < statement.size()) {
                const size_t start = statement.find_first_not_of(blanks, c);
                if (start == std::string::npos) break;
                const size_t end = std::min(statement.find_first_of(blanks, start), statement.size());
                const std::string entry = statement.substr(start, end - start);
                out.append(statement, c, start - c);
                out += entry;
                const size_t slashes = size_t(std::count(entry.begin(), entry.end(), '/'));
                if (slashes == 0) out += "//" + filler;
                if (slashes == 1) out += "/" + filler;
                c = end;
            }
            out += '\n';
        }
        if (!flush(false)) return false;
    }
    out += "vn 0 0 0\n";
    if (!flush(true)) return false;
    copyPath = "/proc/self/fd/" + std::to_string(fd);
    return true;
}

void ObjFaceNormalsForZeroNormals(vtkPolyData* polyData) {
    vtkDataArray* normals = polyData ? polyData->GetPointData()->GetNormals() : nullptr;
    vtkCellArray* polys = polyData ? polyData->GetPolys() : nullptr;
    if (!normals || !polys || normals->GetNumberOfComponents() != 3) return;
    vtkIdType count = 0;
    const vtkIdType* ids = nullptr;
    auto iterator = vtk::TakeSmartPointer(polys->NewIterator());
    for (iterator->GoToFirstCell(); !iterator->IsDoneWithTraversal(); iterator->GoToNextCell()) {
        iterator->GetCurrentCell(count, ids);
        double faceNormal[3] = {0, 0, 0};
        bool computed = false;
        for (vtkIdType k = 0; k < count; ++k) {
            double n[3];
            normals->GetTuple(ids[k], n);
            if (n[0] != 0 || n[1] != 0 || n[2] != 0) continue;
            if (!computed) {
                vtkPolygon::ComputeNormal(polyData->GetPoints(), int(count), ids, faceNormal);
                computed = true;
            }
            normals->SetTuple(ids[k], faceNormal);
        }
    }
}
