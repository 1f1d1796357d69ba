#include "import/CadKernelRead.h"

#include <cmath>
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
#include <Poly_Triangulation.hxx>
#include <RWObj.hxx>
#include <RWStl.hxx>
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

#include "import/MeshShapeBytes.h"
#include "import/MeshShapes.h"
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

// ReadObjFileAsShape and ReadStlFileAsShape: the kernel's triangles; for STL made faces and sewn, the
// faces that stay one triangle carrying it as their mesh, so that only the others need the mesher.
void ReadMesh(const CadKernelRequest& request, CadKernelResult& result) {
    try {
        const bool stl = request.format == CadKernelFormat::StlMesh;
        if (stl && !CheckStlFileForKernel(request.path, result.error)) return;
        // Open CASCADE's default merge angle for the STL reader's nodes.
        const Handle(Poly_Triangulation) mesh =
            stl ? RWStl::ReadFile(request.path.c_str(), M_PI / 2) : RWObj::ReadFile(request.path.c_str());
        if (mesh.IsNull()) {
            result.error = "No mesh";
            return;
        }
        if (stl) {
            const TopoDS_Shape shape = SewTriangleFaces(MakeTriangleFaces(mesh, result.conversionErrors));
            MeshPlanarTriangleFaces(shape);
            result.shapes.push_back({shape, std::string(), 0});
        } else {
            result.meshNodes.reserve(3 * static_cast<size_t>(mesh->NbNodes()));
            for (int i = 1; i <= mesh->NbNodes(); ++i) {
                const gp_Pnt node = mesh->Node(i);
                result.meshNodes.insert(result.meshNodes.end(), {node.X(), node.Y(), node.Z()});
            }
            result.meshTriangles.reserve(3 * static_cast<size_t>(mesh->NbTriangles()));
            for (int i = 1; i <= mesh->NbTriangles(); ++i) {
                int a, b, c;
                mesh->Triangle(i).Get(a, b, c);
                result.meshTriangles.insert(result.meshTriangles.end(), {a, b, c});
            }
        }
        result.ok = true;
    } catch (const Standard_Failure& failure) {
        // The mesh readers report a kernel failure with its own message.
        result.error = failure.GetMessageString() ? failure.GetMessageString() : "";
    }
}

// The byte layout of a result: a mark, the fields in their order (strings and the shape data with a
// 64-bit length before them), a closing mark.
constexpr char kResultMark[8] = {'Z', 'C', 'A', 'D', 'R', 'E', 'S', '2'};
constexpr char kEndMark[4] = {'Z', 'E', 'N', 'D'};
// How the shapes are written: in the kernel's binary format, or a mesh file's one shape in its own.
constexpr uint64_t kKernelShapeBytes = 0, kMeshShapeBytes = 1;

void PutNumber(std::ostream& out, uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    out.write(bytes, 8);
}

void PutText(std::ostream& out, const std::string& text) {
    PutNumber(out, text.size());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// An array of numbers as their bytes (both ends of the channel run on this machine), its byte count
// before them.
template <typename T>
void PutArray(std::ostream& out, const std::vector<T>& values) {
    PutNumber(out, values.size() * sizeof(T));
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(T)));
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
    template <typename T>
    bool Array(std::vector<T>& values) {
        uint64_t size = 0;
        if (!Number(size) || size > bytes_.size() - position_ || size % sizeof(T) != 0) return false;
        values.resize(size / sizeof(T));
        if (size > 0) std::memcpy(values.data(), bytes_.data() + position_, size);
        position_ += size;
        return true;
    }
    bool AtEnd() const { return position_ == bytes_.size(); }
    size_t Position() const { return position_; }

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
        case CadKernelFormat::ObjMesh:
            return "obj";
        case CadKernelFormat::StlMesh:
            return "stl";
    }
    return "";
}

}  // namespace

CadKernelResult ReadWithKernel(const CadKernelRequest& request) {
    CadKernelResult result;
    KernelConsoleCapture capture;
    try {
        if (request.format == CadKernelFormat::ObjMesh || request.format == CadKernelFormat::StlMesh) {
            // The mesh readers use none of the process-wide exchange parameters.
            ReadMesh(request, result);
        } else {
            auto lock = LockKernelExchange();
            if (request.format == CadKernelFormat::NamedStep)
                ReadNamed(request, result);
            else
                ReadPlain(request, capture.Stream(), result);
        }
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
    for (CadKernelFormat format : {CadKernelFormat::Iges, CadKernelFormat::Step, CadKernelFormat::NamedStep,
                                   CadKernelFormat::ObjMesh, CadKernelFormat::StlMesh})
        if (arguments[0] == FormatName(format)) {
            request.format = format;
            known = true;
        }
    if (!known || (arguments[1] != "single" && arguments[1] != "individual")) return false;
    request.singlePart = arguments[1] == "single";
    request.path = arguments[2];
    return true;
}

void WriteCadKernelResult(const CadKernelResult& result, std::ostream& out, CadKernelFormat format) {
    out.write(kResultMark, sizeof kResultMark);
    PutNumber(out, result.ok ? 1 : 0);
    PutText(out, result.error);
    PutText(out, result.console);
    PutText(out, result.lengthUnit);
    PutText(out, result.nullShapeCheck);
    PutNumber(out, static_cast<uint64_t>(static_cast<int64_t>(result.conversionErrors)));
    PutArray(out, result.meshNodes);
    PutArray(out, result.meshTriangles);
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
    // The one shape of a mesh file in its own form where it fits that (it ends where it says), else
    // the kernel's, its length before it.
    MeshShapeWriter meshShape;
    const bool mesh = (format == CadKernelFormat::ObjMesh || format == CadKernelFormat::StlMesh) &&
                      result.shapes.size() == 1 && !result.shapes[0].shape.IsNull() &&
                      meshShape.Prepare(result.shapes[0].shape);
    PutNumber(out, mesh ? kMeshShapeBytes : kKernelShapeBytes);
    if (mesh) {
        meshShape.Write(out);
    } else {
        std::ostringstream shapes;
        BinTools::Write(compound, shapes, true, false, BinTools_FormatVersion_CURRENT);
        PutText(out, shapes.str());
    }
    out.write(kEndMark, sizeof kEndMark);
}

bool ReadCadKernelResult(const std::string& bytes, CadKernelResult& result) {
    result = CadKernelResult();
    ResultBytes in(bytes);
    CadKernelResult read;
    uint64_t ok = 0, conversionErrors = 0, count = 0;
    if (!in.Mark(kResultMark, sizeof kResultMark) || !in.Number(ok) || ok > 1 || !in.Text(read.error) ||
        !in.Text(read.console) || !in.Text(read.lengthUnit) || !in.Text(read.nullShapeCheck) ||
        !in.Number(conversionErrors) || conversionErrors > INT32_MAX || !in.Array(read.meshNodes) ||
        !in.Array(read.meshTriangles) || !in.Number(count) || count > bytes.size())
        return false;
    read.ok = ok == 1;
    read.conversionErrors = static_cast<int>(conversionErrors);
    std::vector<bool> present;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t hasShape = 0, subItem = 0;
        CadKernelShape shape;
        if (!in.Number(hasShape) || hasShape > 1 || !in.Text(shape.name) || !in.Number(subItem)) return false;
        shape.subItem = static_cast<int>(static_cast<int64_t>(subItem));
        present.push_back(hasShape == 1);
        read.shapes.push_back(std::move(shape));
    }
    uint64_t form = 0;
    if (!in.Number(form) || (form != kKernelShapeBytes && form != kMeshShapeBytes)) return false;
    if (form == kMeshShapeBytes) {
        // The shape's bytes run to the closing mark, read where they are.
        const size_t at = in.Position();
        if (read.shapes.size() != 1 || !present[0] || bytes.size() - at < sizeof kEndMark ||
            std::memcmp(bytes.data() + bytes.size() - sizeof kEndMark, kEndMark, sizeof kEndMark) != 0 ||
            !ReadMeshShapeBytes(bytes, at, bytes.size() - at - sizeof kEndMark, read.shapes[0].shape))
            return false;
        result = std::move(read);
        return true;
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

Handle(Poly_Triangulation) CadKernelMesh(const CadKernelResult& result) {
    const size_t nodes = result.meshNodes.size() / 3, triangles = result.meshTriangles.size() / 3;
    if (nodes == 0 || triangles == 0 || result.meshNodes.size() % 3 != 0 ||
        result.meshTriangles.size() % 3 != 0 || nodes > INT32_MAX || triangles > INT32_MAX)
        return Handle(Poly_Triangulation)();
    Handle(Poly_Triangulation) mesh =
        new Poly_Triangulation(static_cast<int>(nodes), static_cast<int>(triangles), /*UV nodes*/ false);
    for (size_t i = 0; i < nodes; ++i)
        mesh->SetNode(static_cast<int>(i) + 1, gp_Pnt(result.meshNodes[3 * i], result.meshNodes[3 * i + 1],
                                                      result.meshNodes[3 * i + 2]));
    for (size_t i = 0; i < triangles; ++i)
        mesh->SetTriangle(static_cast<int>(i) + 1,
                          Poly_Triangle(result.meshTriangles[3 * i], result.meshTriangles[3 * i + 1],
                                        result.meshTriangles[3 * i + 2]));
    return mesh;
}
