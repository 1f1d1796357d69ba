#include "import/VtkDataConversion.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkCompositeDataGeometryFilter.h>
#include <vtkCompositeDataSet.h>
#include <vtkDataSet.h>
#include <vtkFieldData.h>
#include <vtkGeometryFilter.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>
#include <vtkPolyData.h>

vtkSmartPointer<vtkPolyData> ToPolyData(vtkDataObject* data) {
    if (!data) return nullptr;
    if (auto* polyData = vtkPolyData::SafeDownCast(data)) return polyData;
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
    size_t prefix = message.find("): ");
    if (prefix != std::string::npos && message.rfind("vtk", 0) == 0) message = message.substr(prefix + 3);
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
    explicit ByteCursor(std::ifstream& in, uint64_t start, uint64_t size)
        : in_(in), position_(start), size_(size) {
        in_.seekg(static_cast<std::streamoff>(start));
    }
    uint64_t Remaining() const { return size_ - position_; }
    bool Skip(uint64_t bytes) {
        if (bytes > Remaining()) return false;
        uint64_t buffered = buffer_.size() - offset_;
        if (bytes <= buffered) {
            offset_ += bytes;
        } else {
            uint64_t after = position_ + bytes;
            buffer_.clear();
            offset_ = 0;
            in_.seekg(static_cast<std::streamoff>(after));
        }
        position_ += bytes;
        return true;
    }
    bool Read(unsigned char* out, size_t bytes) {
        if (bytes > Remaining()) return false;
        for (size_t i = 0; i < bytes; ++i) {
            if (offset_ == buffer_.size() && !Fill()) return false;
            out[i] = buffer_[offset_++];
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

    std::ifstream& in_;
    uint64_t position_;
    uint64_t size_;
    std::vector<unsigned char> buffer_;
    size_t offset_ = 0;
};

int PlyTypeSize(const std::string& type) {
    static const std::map<std::string, int> sizes = {
        {"char", 1},   {"int8", 1},    {"uchar", 1},  {"uint8", 1},  {"short", 2}, {"int16", 2},
        {"ushort", 2}, {"uint16", 2},  {"int", 4},    {"int32", 4},  {"uint", 4},  {"uint32", 4},
        {"float", 4},  {"float32", 4}, {"double", 8}, {"float64", 8}};
    auto it = sizes.find(type);
    return it == sizes.end() ? 0 : it->second;
}

bool IsSignedPlyType(const std::string& type) {
    return type == "char" || type == "int8" || type == "short" || type == "int16" || type == "int" ||
           type == "int32";
}

struct PlyProperty {
    bool isList = false;
    std::string countType;
    int countSize = 0;
    int itemSize = 0;  // of the value, or of each list item
};

struct PlyElement {
    std::string name;
    uint64_t count = 0;
    std::vector<PlyProperty> properties;
};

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

    // Header: text lines up to "end_header".
    std::string line;
    std::string format;
    std::vector<PlyElement> elements;
    bool first = true, ended = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (first) {
            if (keyword != "ply") {
                reason = "this is not a PLY file";
                return false;
            }
            first = false;
            continue;
        }
        if (keyword == "end_header") {
            ended = true;
            break;
        }
        if (keyword == "format") {
            words >> format;
        } else if (keyword == "element") {
            PlyElement element;
            long long count = -1;
            words >> element.name >> count;
            if (!words || count < 0) {
                reason = "its header has a bad element line";
                return false;
            }
            element.count = static_cast<uint64_t>(count);
            elements.push_back(element);
        } else if (keyword == "property") {
            if (elements.empty()) {
                reason = "its header has a property outside an element";
                return false;
            }
            PlyProperty property;
            std::string type;
            words >> type;
            if (type == "list") {
                std::string itemType;
                words >> property.countType >> itemType;
                property.isList = true;
                property.countSize = PlyTypeSize(property.countType);
                property.itemSize = PlyTypeSize(itemType);
                if (!property.countSize || !property.itemSize || property.countSize == 8) {
                    reason = "its header has an unknown property type";
                    return false;
                }
            } else {
                property.itemSize = PlyTypeSize(type);
                if (!property.itemSize) {
                    reason = "its header has an unknown property type";
                    return false;
                }
            }
            elements.back().properties.push_back(property);
        }
        // comment and obj_info lines carry nothing to check
    }
    if (first) {
        reason = "this is not a PLY file";
        return false;
    }
    if (!ended) {
        reason = "its header has no end";
        return false;
    }
    const uint64_t dataStart = static_cast<uint64_t>(in.tellg());
    const std::string truncated = "the file holds less data than its header declares";

    if (format == "ascii") {
        // One line per element instance, with at least the values its properties need.
        for (const PlyElement& element : elements) {
            for (uint64_t i = 0; i < element.count; ++i) {
                if (!std::getline(in, line)) {
                    reason = truncated;
                    return false;
                }
                std::istringstream values(line);
                for (const PlyProperty& property : element.properties) {
                    std::string value;
                    if (!(values >> value)) {
                        reason = truncated;
                        return false;
                    }
                    if (!property.isList) continue;
                    char* end = nullptr;
                    long long items = std::strtoll(value.c_str(), &end, 10);
                    if (*end != '\0' || items < 0) {
                        reason = "the file holds a bad list length";
                        return false;
                    }
                    for (long long k = 0; k < items; ++k) {
                        if (!(values >> value)) {
                            reason = truncated;
                            return false;
                        }
                    }
                }
            }
        }
        return true;
    }
    const bool bigEndian = format == "binary_big_endian";
    if (!bigEndian && format != "binary_little_endian") {
        reason = "its header names an unknown format";
        return false;
    }
    in.clear();
    ByteCursor cursor(in, dataStart, size);
    for (const PlyElement& element : elements) {
        bool fixed = true;
        uint64_t fixedSize = 0;
        for (const PlyProperty& property : element.properties) {
            if (property.isList)
                fixed = false;
            else
                fixedSize += static_cast<uint64_t>(property.itemSize);
        }
        if (fixed) {
            if (fixedSize && element.count > cursor.Remaining() / fixedSize) {
                reason = truncated;
                return false;
            }
            cursor.Skip(fixedSize * element.count);
            continue;
        }
        for (uint64_t i = 0; i < element.count; ++i) {
            for (const PlyProperty& property : element.properties) {
                if (!property.isList) {
                    if (!cursor.Skip(static_cast<uint64_t>(property.itemSize))) {
                        reason = truncated;
                        return false;
                    }
                    continue;
                }
                unsigned char bytes[4] = {0, 0, 0, 0};
                if (!cursor.Read(bytes, static_cast<size_t>(property.countSize))) {
                    reason = truncated;
                    return false;
                }
                uint32_t raw = 0;
                for (int b = 0; b < property.countSize; ++b) {
                    int shift = bigEndian ? 8 * (property.countSize - 1 - b) : 8 * b;
                    raw |= static_cast<uint32_t>(bytes[b]) << shift;
                }
                int64_t items = raw;
                if (IsSignedPlyType(property.countType)) {
                    int bits = 8 * property.countSize;
                    if (bits < 32 && (raw >> (bits - 1)) & 1u) items -= int64_t(1) << bits;
                    if (bits == 32) items = static_cast<int32_t>(raw);
                }
                if (items < 0) {
                    reason = "the file holds a bad list length";
                    return false;
                }
                if (!cursor.Skip(static_cast<uint64_t>(items) * static_cast<uint64_t>(property.itemSize))) {
                    reason = truncated;
                    return false;
                }
            }
        }
    }
    return true;
}

bool CheckStlFile(const std::string& path, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    std::string head(static_cast<size_t>(std::min<uint64_t>(size, 256)), '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));

    // A text STL starts with "solid" and holds only text; anything else is read as binary.
    size_t start = head.find_first_not_of(" \t\r\n");
    bool text = start != std::string::npos && head.compare(start, 5, "solid") == 0;
    for (unsigned char c : head)
        if (c == 0 || c > 127) text = false;
    if (text) return true;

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
