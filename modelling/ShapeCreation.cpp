#include "modelling/ShapeCreation.h"

#include <exception>
#include <memory>
#include <vector>

#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <vtkPolyDataAlgorithm.h>
#include <vtkTypeInt64Array.h>
#include <wx/app.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/KernelConsole.h"
#include "scene/SceneData.h"

std::string CurrentFailureText() {
    try {
        throw;
    } catch (const Standard_Failure& failure) {
        return failure.GetMessageString() ? failure.GetMessageString() : "";
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Exception";
    }
}

void ShowRebuiltShape(SceneData& object, const TopoDS_Shape& shape) {
    auto cadShape = std::make_shared<CadShape>(shape);
    object.displayModeFilter = nullptr;
    ReplaceCadShape(object, cadShape);
}

namespace {

// The guarded part of a creation: false with the reason when the shape could not be made.
bool BuildShape(SceneData& object, const ShapeRecipe& recipe, std::string& reason, std::string& ownMessage) {
    bool done = false;
    try {
        TopoDS_Shape shape = recipe.build(reason);
        if (!shape.IsNull()) {
            // An empty compound or shell is not null, but the scene cannot show a part without a face.
            if (!TopExp_Explorer(shape, TopAbs_FACE).More()) {
                reason = "Operation failed";
            } else {
                MakeCadObject(object, shape);
                if (!(recipe.flatKeepsPlace && object.isFlat)) object.FinishNewShape();
                object.shapeKind = recipe.kind;
                done = true;
            }
        }
    } catch (const ShapeArgumentError& refused) {
        ownMessage = refused.message;
    } catch (...) {
        reason = CurrentFailureText();
    }
    return done;
}

}  // namespace

bool CreateShape(SceneData& object, const ShapeRecipe& recipe) {
    std::string reason, ownMessage;
    bool done = false;
    std::vector<std::string> kernelLines;
    if (recipe.captureKernelOutput) {
        // Only this thread's kernel messages, and only while the shape is made.
        KernelConsoleCapture capture;
        done = BuildShape(object, recipe, reason, ownMessage);
        if (!done) kernelLines = capture.Lines(true);
    } else {
        done = BuildShape(object, recipe, reason, ownMessage);
    }
    if (done) return true;
    if (!ownMessage.empty()) {
        AppBase::ShowError(nullptr, wxString::FromUTF8(ownMessage), _("Error"));
        return false;
    }

    // The kernel's lines reach the log before the box that explains them.
    for (const std::string& line : kernelLines) {
        PostLogMessage(wxString::FromUTF8(line));
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
    }
    AppBase::ShowError(
        nullptr,
        wxString::Format(_("Create Shape '%s' failed: %s."), recipe.messageName, wxString::FromUTF8(reason)),
        _("Error"));
    return false;
}
