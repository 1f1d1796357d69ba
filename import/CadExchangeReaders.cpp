// The readers of CAD exchange files: ReadIgesFile and ReadStepFile through the kernel's plain
// readers, ReadStepFileWithNames through an XCAF document, so that the file's part names reach the
// objects. The kernel reads and transfers each file in a process of its own (CadKernelProcess.h);
// here each shape it gives back becomes a CAD object (MakeCadObject, display data uncleaned).
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/CadExchangeFrame.h"
#include "import/CadKernelProcess.h"
#include "import/CadKernelRead.h"
#include "import/Readers.h"
#include "platform/KnownFolders.h"
#include "scene/CadObject.h"
#include "scene/SceneData.h"

namespace {

// The file's first length unit as the kernel names it, capitalised; empty when it declares none.
wxString LengthUnit(const std::string& kernelName) {
    if (kernelName.empty()) return wxString();
    wxString unit = wxString::FromUTF8(kernelName);
    if (unit.empty()) unit = wxString::From8BitData(kernelName.c_str());
    return unit.Capitalize();
}

// The kernel's read and transfer, run in a process of its own: the kernel crashes on some damaged
// files. What it printed joins the frame's kernel lines. False with error set after a failure, or with
// the abort flag set when the read was cancelled meanwhile.
bool ReadThroughKernel(ReaderContext& context, CadExchangeFrame& frame, CadKernelFormat format,
                       bool singlePart, const wxString& fileName, CadKernelResult& result,
                       std::string& error) {
    CadKernelRequest request;
    request.format = format;
    request.singlePart = singlePart;
    request.path = KernelPath(fileName);
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(request.path, ec);
    // A cancel that comes while the kernel reads ends its process; one from before is not this read's.
    const bool abortedBefore = context.Aborted();
    if (!ReadInKernelProcess(
            request, platform::ProgramFolder(), CadKernelTimeLimit(ec ? 0 : size),
            [&] { return abortedBefore || !context.Aborted(); }, result, error))
        return false;
    frame.KernelReport() << result.console;
    if (!result.ok) {
        error = result.error;
        return false;
    }
    return true;
}

// ReadIgesFile and ReadStepFile. False with error set after a failure, false with the abort flag
// set after a cancel.
bool ReadPlainFile(ReaderContext& context, CadKernelFormat format, CadExchangeFrame& frame, bool singlePart,
                   const wxString& fileName, const wxString& groupName, SceneDataList& objects,
                   std::string& error) {
    CadKernelResult result;
    if (!ReadThroughKernel(context, frame, format, singlePart, fileName, result, error)) return false;
    // A file that declares no length unit keeps the object's "Unknown".
    const wxString units = LengthUnit(result.lengthUnit);

    const int count = static_cast<int>(result.shapes.size());
    frame.SetSteps(2 * count + 1);
    if (!frame.Step()) return false;  // the transfer
    for (int i = 1; i <= count; ++i) {
        std::shared_ptr<SceneData> object = frame.NewObject(groupName);
        if (!units.empty()) object->units = units;
        if (count > 1) object->partName = wxString::Format("Object%d", i);
        object->subItemIndex = i;
        const TopoDS_Shape& shape = result.shapes[static_cast<size_t>(i - 1)].shape;
        if (shape.IsNull()) {
            frame.KernelReport() << result.nullShapeCheck;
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

bool ReadNamedStepFile(ReaderContext& context, CadExchangeFrame& frame, bool singlePart,
                       const wxString& fileName, const wxString& groupName, SceneDataList& objects,
                       std::string& error) {
    CadKernelResult result;
    if (!ReadThroughKernel(context, frame, CadKernelFormat::NamedStep, singlePart, fileName, result, error))
        return false;

    if (singlePart) {
        frame.SetSteps(static_cast<int>(result.shapes.size()) + 1, 1);
        TopoDS_Compound compound;
        TopoDS_Builder builder;
        builder.MakeCompound(compound);
        for (const CadKernelShape& shape : result.shapes) {
            builder.Add(compound, shape.shape);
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

    frame.SetSteps(static_cast<int>(result.shapes.size()) + 1, 1);
    for (const CadKernelShape& part : result.shapes) {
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
        return ReadPlainFile(context, CadKernelFormat::Iges, frame, singlePart, fileName, groupName, objects,
                             error);
    });
}

bool ReadStepFile(ReaderContext& context, bool singlePart, const wxString& fileName,
                  const wxString& groupName, bool, SceneDataList& objects) {
    return RunCadExchangeRead(context, fileName, objects, [&](CadExchangeFrame& frame, std::string& error) {
        return ReadPlainFile(context, CadKernelFormat::Step, frame, singlePart, fileName, groupName, objects,
                             error);
    });
}

bool ReadStepFileWithNames(ReaderContext& context, bool singlePart, const wxString& fileName,
                           const wxString& groupName, bool, SceneDataList& objects) {
    return RunCadExchangeRead(context, fileName, objects, [&](CadExchangeFrame& frame, std::string& error) {
        return ReadNamedStepFile(context, frame, singlePart, fileName, groupName, objects, error);
    });
}
