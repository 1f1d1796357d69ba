#include "import/CadKernelRead.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <ostream>
#include <sstream>

#include <BinTools.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "import/XcafDocumentParts.h"
#include "scene/CadShapeMeshing.h"
#include "scene/KernelConsole.h"

namespace {

// ReadIgesFile and ReadStepFile: the roots, or one shape of them all for a single part.
void ReadPlain(const CadKernelRequest& request, std::ostream& report, CadKernelResult& result) {
    std::unique_ptr<XSControl_Reader> reader;
    if (request.format == CadKernelFormat::Iges) {
        reader = std::make_unique<IGESControl_Reader>();
        // Entities marked invisible are read as well.
        Interface_Static::SetIVal("read.iges.onlyvisible", 0);
    } else {
        reader = std::make_unique<STEPControl_Reader>();
    }
    if (reader->ReadFile(request.path.c_str()) != IFSelect_RetDone) {
        reader->PrintCheckLoad(report, false, IFSelect_ItemsByEntity);
        result.error = "ReadFile failed";
        return;
    }
    // Products are the roots of one part; each shape is its own root for individual objects.
    if (request.format == CadKernelFormat::Step)
        Interface_Static::SetIVal("read.step.product.mode", request.singlePart ? 1 : 0);
    const int roots = reader->TransferRoots();
    if (roots == 0) {
        reader->PrintCheckTransfer(report, false, IFSelect_ItemsByEntity);
        result.error = "ReadFile failed";
        return;
    }
    if (request.format == CadKernelFormat::Step) {
        TColStd_SequenceOfAsciiString lengths, angles, solidAngles;
        static_cast<STEPControl_Reader&>(*reader).FileUnits(lengths, angles, solidAngles);
        if (!lengths.IsEmpty()) result.lengthUnit = lengths.First().ToCString();
    }
    if (request.singlePart) {
        result.shapes.push_back({reader->OneShape(), std::string(), 0});
    } else {
        // A root that transferred without a shape gives a null one, which the reader reports.
        for (int i = 1; i <= roots; ++i)
            result.shapes.push_back(
                {i <= reader->NbShapes() ? reader->Shape(i) : TopoDS_Shape(), std::string(), 0});
    }
    for (const CadKernelShape& shape : result.shapes) {
        if (!shape.shape.IsNull()) continue;
        std::ostringstream check;
        reader->PrintCheckTransfer(check, true, IFSelect_ItemsByEntity);
        result.nullShapeCheck = check.str();
        break;
    }
    result.ok = true;
}

// The document of one read, closed in the XCAF application when the read ends: a document left there
// would keep the whole file's data for as long as the process runs.
class XcafDocument {
  public:
    XcafDocument() : application_(XCAFApp_Application::GetApplication()) {
        application_->NewDocument("MDTV-XCAF", document_);
    }
    ~XcafDocument() {
        if (!document_.IsNull() && document_->IsOpened()) application_->Close(document_);
    }
    XcafDocument(const XcafDocument&) = delete;
    XcafDocument& operator=(const XcafDocument&) = delete;

    Handle(TDocStd_Document) & Get() { return document_; }

  private:
    Handle(XCAFApp_Application) application_;
    Handle(TDocStd_Document) document_;
};

// ReadStepFileWithNames: the parts with their names through an XCAF document.
void ReadNamed(const CadKernelRequest& request, CadKernelResult& result) {
    XcafDocument document;
    STEPCAFControl_Reader reader;
    reader.SetNameMode(true);
    if (reader.ReadFile(request.path.c_str()) != IFSelect_RetDone) {
        result.error = "ReadFile failed";
        return;
    }
    // The kernel's default, which an extended read of individual objects turns off for the process.
    Interface_Static::SetIVal("read.step.product.mode", 1);
    if (!reader.Transfer(document.Get())) {
        result.error = "TransferDoc failed";
        return;
    }
    const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(document.Get()->Main());
    if (request.singlePart) {
        for (const TopoDS_Shape& shape : XcafFreeShapes(tool))
            result.shapes.push_back({shape, std::string(), 0});
    } else {
        for (XcafPart& part : XcafIndividualParts(tool))
            result.shapes.push_back({part.shape, std::move(part.name), part.subItem});
    }
    result.ok = true;
}

// The byte layout of a result: a mark, the fields in their order (strings and the shape data with a
// 64-bit length before them), a closing mark.
constexpr char kResultMark[8] = {'Z', 'C', 'A', 'D', 'R', 'E', 'S', '1'};
constexpr char kEndMark[4] = {'Z', 'E', 'N', 'D'};

void PutNumber(std::ostream& out, uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    out.write(bytes, 8);
}

void PutText(std::ostream& out, const std::string& text) {
    PutNumber(out, text.size());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Reads the fields back, every length checked against the bytes that are left.
class ResultBytes {
  public:
    explicit ResultBytes(const std::string& bytes) : bytes_(bytes) {}

    bool Mark(const char* mark, size_t size) {
        if (bytes_.size() - position_ < size || std::memcmp(bytes_.data() + position_, mark, size) != 0)
            return false;
        position_ += size;
        return true;
    }
    bool Number(uint64_t& value) {
        if (bytes_.size() - position_ < 8) return false;
        value = 0;
        for (int i = 0; i < 8; ++i)
            value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[position_ + i])) << (8 * i);
        position_ += 8;
        return true;
    }
    bool Text(std::string& text) {
        uint64_t size = 0;
        if (!Number(size) || size > bytes_.size() - position_) return false;
        text.assign(bytes_, position_, size);
        position_ += size;
        return true;
    }
    bool AtEnd() const { return position_ == bytes_.size(); }

  private:
    const std::string& bytes_;
    size_t position_ = 0;
};

const char* FormatName(CadKernelFormat format) {
    switch (format) {
        case CadKernelFormat::Iges:
            return "iges";
        case CadKernelFormat::Step:
            return "step";
        case CadKernelFormat::NamedStep:
            return "named-step";
    }
    return "";
}

}  // namespace

CadKernelResult ReadWithKernel(const CadKernelRequest& request) {
    CadKernelResult result;
    KernelConsoleCapture capture;
    try {
        auto lock = LockKernelExchange();
        if (request.format == CadKernelFormat::NamedStep)
            ReadNamed(request, result);
        else
            ReadPlain(request, capture.Stream(), result);
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = e.what();
    } catch (...) {
        // The kernel's own failures are no standard exceptions.
        result.ok = false;
        result.error = "Exception";
    }
    if (!result.ok) result.shapes.clear();
    result.console = capture.Text();
    return result;
}

void MeshCadKernelShapes(const CadKernelResult& result) {
    std::vector<TopoDS_Shape> shapes;
    shapes.reserve(result.shapes.size());
    for (const CadKernelShape& shape : result.shapes) shapes.push_back(shape.shape);
    MeshCadShapes(shapes);
}

std::vector<std::string> CadKernelArguments(const CadKernelRequest& request) {
    return {FormatName(request.format), request.singlePart ? "single" : "individual", request.path};
}

bool ParseCadKernelArguments(const std::vector<std::string>& arguments, CadKernelRequest& request) {
    if (arguments.size() != 3 || arguments[2].empty()) return false;
    bool known = false;
    for (CadKernelFormat format : {CadKernelFormat::Iges, CadKernelFormat::Step, CadKernelFormat::NamedStep})
        if (arguments[0] == FormatName(format)) {
            request.format = format;
            known = true;
        }
    if (!known || (arguments[1] != "single" && arguments[1] != "individual")) return false;
    request.singlePart = arguments[1] == "single";
    request.path = arguments[2];
    return true;
}

void WriteCadKernelResult(const CadKernelResult& result, std::ostream& out) {
    out.write(kResultMark, sizeof kResultMark);
    PutNumber(out, result.ok ? 1 : 0);
    PutText(out, result.error);
    PutText(out, result.console);
    PutText(out, result.lengthUnit);
    PutText(out, result.nullShapeCheck);
    PutNumber(out, result.shapes.size());
    // All shapes in one compound, so that what they share is written and read back once.
    TopoDS_Compound compound;
    TopoDS_Builder builder;
    builder.MakeCompound(compound);
    for (const CadKernelShape& shape : result.shapes) {
        PutNumber(out, shape.shape.IsNull() ? 0 : 1);
        PutText(out, shape.name);
        PutNumber(out, static_cast<uint64_t>(static_cast<int64_t>(shape.subItem)));
        if (!shape.shape.IsNull()) builder.Add(compound, shape.shape);
    }
    std::ostringstream shapes;
    BinTools::Write(compound, shapes, true, false, BinTools_FormatVersion_CURRENT);
    PutText(out, shapes.str());
    out.write(kEndMark, sizeof kEndMark);
}

bool ReadCadKernelResult(const std::string& bytes, CadKernelResult& result) {
    result = CadKernelResult();
    ResultBytes in(bytes);
    CadKernelResult read;
    uint64_t ok = 0, count = 0;
    if (!in.Mark(kResultMark, sizeof kResultMark) || !in.Number(ok) || ok > 1 || !in.Text(read.error) ||
        !in.Text(read.console) || !in.Text(read.lengthUnit) || !in.Text(read.nullShapeCheck) ||
        !in.Number(count) || count > bytes.size())
        return false;
    read.ok = ok == 1;
    std::vector<bool> present;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t hasShape = 0, subItem = 0;
        CadKernelShape shape;
        if (!in.Number(hasShape) || hasShape > 1 || !in.Text(shape.name) || !in.Number(subItem)) return false;
        shape.subItem = static_cast<int>(static_cast<int64_t>(subItem));
        present.push_back(hasShape == 1);
        read.shapes.push_back(std::move(shape));
    }
    std::string shapeBytes;
    if (!in.Text(shapeBytes) || !in.Mark(kEndMark, sizeof kEndMark) || !in.AtEnd()) return false;
    TopoDS_Shape compound;
    try {
        std::istringstream shapes(shapeBytes);
        BinTools::Read(compound, shapes);
    } catch (...) {
        return false;
    }
    if (compound.IsNull() || compound.ShapeType() != TopAbs_COMPOUND) return false;
    TopoDS_Iterator it(compound);
    for (size_t i = 0; i < read.shapes.size(); ++i) {
        if (!present[i]) continue;
        if (!it.More()) return false;
        read.shapes[i].shape = it.Value();
        it.Next();
    }
    if (it.More()) return false;
    result = std::move(read);
    return true;
}
