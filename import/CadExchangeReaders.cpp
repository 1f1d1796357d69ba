// The readers of CAD exchange files: ReadIgesFile and ReadStepFile through the kernel's plain
// readers, ReadStepFileWithNames through an XCAF document, so that the file's part names reach the
// objects. Each object is a CAD object of one shape (MakeCadObject, display data uncleaned).
#include <memory>
#include <string>
#include <vector>

#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/CadExchangeFrame.h"
#include "import/Readers.h"
#include "import/XcafDocumentParts.h"
#include "scene/CadObject.h"
#include "scene/KernelConsole.h"
#include "scene/SceneData.h"

namespace {

enum class PlainFormat { Iges, Step };

// The file's first length unit, capitalised; empty when it declares none.
wxString FirstLengthUnit(STEPControl_Reader& reader) {
    TColStd_SequenceOfAsciiString lengths, angles, solidAngles;
    reader.FileUnits(lengths, angles, solidAngles);
    if (lengths.IsEmpty()) return wxString();
    wxString unit = wxString::FromUTF8(lengths.First().ToCString());
    if (unit.empty()) unit = wxString::From8BitData(lengths.First().ToCString());
    return unit.Capitalize();
}

// ReadIgesFile and ReadStepFile. False with error set after a failure, false with the abort flag
// set after a cancel.
bool ReadPlainFile(PlainFormat format, CadExchangeFrame& frame, bool singlePart, const wxString& fileName,
                   const wxString& groupName, SceneDataList& objects, std::string& error) {
    std::unique_ptr<XSControl_Reader> reader;
    std::vector<TopoDS_Shape> shapes;
    wxString units;
    {
        auto lock = LockKernelExchange();
        if (format == PlainFormat::Iges) {
            reader = std::make_unique<IGESControl_Reader>();
            // Entities marked invisible are read as well.
            Interface_Static::SetIVal("read.iges.onlyvisible", 0);
        } else {
            reader = std::make_unique<STEPControl_Reader>();
        }
        if (reader->ReadFile(KernelPath(fileName).c_str()) != IFSelect_RetDone) {
            reader->PrintCheckLoad(frame.KernelReport(), false, IFSelect_ItemsByEntity);
            error = "ReadFile failed";
            return false;
        }
        // Products are the roots of one part; each shape is its own root for individual objects.
        if (format == PlainFormat::Step)
            Interface_Static::SetIVal("read.step.product.mode", singlePart ? 1 : 0);
        const int roots = reader->TransferRoots();
        if (roots == 0) {
            reader->PrintCheckTransfer(frame.KernelReport(), false, IFSelect_ItemsByEntity);
            error = "ReadFile failed";
            return false;
        }
        // A file that declares no length unit keeps the object's "Unknown".
        if (format == PlainFormat::Step) units = FirstLengthUnit(static_cast<STEPControl_Reader&>(*reader));
        if (singlePart) {
            shapes.push_back(reader->OneShape());
        } else {
            // A root that transferred without a shape gives a null one, which fails below.
            for (int i = 1; i <= roots; ++i)
                shapes.push_back(i <= reader->NbShapes() ? reader->Shape(i) : TopoDS_Shape());
        }
    }

    const int count = static_cast<int>(shapes.size());
    frame.SetSteps(2 * count + 1);
    if (!frame.Step()) return false;  // the transfer
    for (int i = 1; i <= count; ++i) {
        std::shared_ptr<SceneData> object = frame.NewObject(groupName);
        if (!units.empty()) object->units = units;
        if (count > 1) object->partName = wxString::Format("Object%d", i);
        object->subItemIndex = i;
        const TopoDS_Shape& shape = shapes[static_cast<size_t>(i - 1)];
        if (shape.IsNull()) {
            auto lock = LockKernelExchange();
            reader->PrintCheckTransfer(frame.KernelReport(), true, IFSelect_ItemsByEntity);
            error = "ReadFile failed";
            return false;
        }
        if (!frame.Step()) return false;
        MakeCadObject(*object, shape);
        objects.push_back(object);
        frame.Log(wxString::Format(_("Loaded %s points, %s errors detected."),
                                   FormatCount(object->pointCount), FormatCount(0)));
        if (!frame.Step()) return false;
    }
    return true;
}

// The document of one read, closed in the XCAF application when the read ends: a document left there
// would keep the whole file's data for the rest of the session.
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

bool ReadNamedStepFile(CadExchangeFrame& frame, bool singlePart, const wxString& fileName,
                       const wxString& groupName, SceneDataList& objects, std::string& error) {
    std::vector<XcafPart> parts;
    std::vector<TopoDS_Shape> freeShapes;
    {
        // Held until the document is closed: the XCAF application is one per process.
        auto lock = LockKernelExchange();
        XcafDocument document;
        STEPCAFControl_Reader reader;
        reader.SetNameMode(true);
        if (reader.ReadFile(KernelPath(fileName).c_str()) != IFSelect_RetDone) {
            error = "ReadFile failed";
            return false;
        }
        // The kernel's default, which an extended read of individual objects turns off for the process.
        Interface_Static::SetIVal("read.step.product.mode", 1);
        if (!reader.Transfer(document.Get())) {
            error = "TransferDoc failed";
            return false;
        }
        const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(document.Get()->Main());
        if (singlePart)
            freeShapes = XcafFreeShapes(tool);
        else
            parts = XcafIndividualParts(tool);
    }

    if (singlePart) {
        frame.SetSteps(static_cast<int>(freeShapes.size()) + 1, 1);
        TopoDS_Compound compound;
        TopoDS_Builder builder;
        builder.MakeCompound(compound);
        for (const TopoDS_Shape& shape : freeShapes) {
            builder.Add(compound, shape);
            if (!frame.Step()) return false;
        }
        std::shared_ptr<SceneData> object = frame.NewObject(groupName);
        object->partName = object->sourceFile.GetName();
        MakeCadObject(*object, compound);
        objects.push_back(object);
        frame.Log(wxString::Format(_("Loaded %s, %s points, %s errors detected."), object->partName,
                                   FormatCount(object->pointCount), FormatCount(0)));
        return true;
    }

    frame.SetSteps(static_cast<int>(parts.size()) + 1, 1);
    for (const XcafPart& part : parts) {
        std::shared_ptr<SceneData> object = frame.NewObject(groupName);
        object->partName = wxString::FromUTF8(part.name);
        object->subItemIndex = part.subItem;
        MakeCadObject(*object, part.shape);
        // A part whose shape shows nothing (an empty one) is left out without a word.
        if (object->pointCount > 0) {
            objects.push_back(object);
            frame.Log(wxString::Format(_("Loaded %s, %s points, %s errors detected."), object->partName,
                                       FormatCount(object->pointCount), FormatCount(0)));
        }
        if (!frame.Step()) return false;
    }
    // A file whose parts all come out empty would otherwise open as nothing, without a word.
    if (objects.empty()) {
        error = "No shape in the file";
        return false;
    }
    return true;
}

}  // namespace

bool ReadIgesFile(ReaderContext& context, bool singlePart, const wxString& fileName,
                  const wxString& groupName, bool, SceneDataList& objects) {
    return RunCadExchangeRead(context, fileName, objects, [&](CadExchangeFrame& frame, std::string& error) {
        return ReadPlainFile(PlainFormat::Iges, frame, singlePart, fileName, groupName, objects, error);
    });
}

bool ReadStepFile(ReaderContext& context, bool singlePart, const wxString& fileName,
                  const wxString& groupName, bool, SceneDataList& objects) {
    return RunCadExchangeRead(context, fileName, objects, [&](CadExchangeFrame& frame, std::string& error) {
        return ReadPlainFile(PlainFormat::Step, frame, singlePart, fileName, groupName, objects, error);
    });
}

bool ReadStepFileWithNames(ReaderContext& context, bool singlePart, const wxString& fileName,
                           const wxString& groupName, bool, SceneDataList& objects) {
    return RunCadExchangeRead(context, fileName, objects, [&](CadExchangeFrame& frame, std::string& error) {
        return ReadNamedStepFile(frame, singlePart, fileName, groupName, objects, error);
    });
}
