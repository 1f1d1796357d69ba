// Splitting compounds into one object per solid, and dividing large faces and wide surfaces.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Message_ProgressRange.hxx>
#include <ShapeExtend_Status.hxx>
#include <ShapeFix.hxx>
#include <ShapeUpgrade_ShapeDivideAngle.hxx>
#include <ShapeUpgrade_ShapeDivideArea.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "modelling/ShapeCreation.h"
#include "scene/CadObject.h"
#include "scene/SceneData.h"

namespace {

constexpr double Pi = 3.141592653589793;

bool IsCadObject(const SceneData& object) {
    return object.cadShape && !object.shape.IsNull();
}

// The check of every input before anything is made: empty when all are compounds.
std::string RefusedInput(const std::vector<std::shared_ptr<SceneData>>& inputs) {
    for (const auto& input : inputs) {
        if (!input || !IsCadObject(*input)) return "Requested operation is not available on this data format";
        const TopAbs_ShapeEnum type = input->shape.ShapeType();
        if (type != TopAbs_COMPOUND && type != TopAbs_COMPSOLID)
            return "All shapes must be compounds or compound solids";
    }
    return std::string();
}

// Divides the CAD object's shape and shows the result; false with the failure text when the object
// has no CAD shape, divide reports no result, or the kernel raised. The shape changes only after a
// success.
bool Subdivide(SceneData& object, std::string& failure,
               const std::function<bool(const TopoDS_Shape& shape, TopoDS_Shape& result)>& divide) {
    try {
        if (!IsCadObject(object)) {
            failure = "Requested operation is not available on this data format.";
            return false;
        }
        TopoDS_Shape result;
        if (!divide(object.shape, result)) {
            failure = "Subdivision failed";
            return false;
        }
        ShowRebuiltShape(object, result);
        object.isModified = true;
        return true;
    } catch (...) {
        failure = CurrentFailureText();
    }
    return false;
}

}  // namespace

bool SceneData::SplitCompound(Scene3D* owner, const std::vector<std::shared_ptr<SceneData>>& inputs,
                              std::vector<std::shared_ptr<SceneData>>& outputs) {
    outputs.clear();
    std::string failure = RefusedInput(inputs);
    bool done = failure.empty();
    if (done) {
        try {
            for (const auto& input : inputs) {
                size_t before = outputs.size();
                // Solids inside nested compounds are found too, each with its accumulated location,
                // so that every one keeps its place.
                for (TopExp_Explorer solids(input->shape, TopAbs_SOLID); solids.More(); solids.Next()) {
                    auto part = std::make_shared<SceneData>(owner);
                    MakeCadObject(*part, solids.Current());  // surface flag and kind "Object"
                    part->UpdateBounds();
                    outputs.push_back(part);
                }
                if (outputs.size() == before) {
                    failure = "Compound contains no solids";
                    done = false;
                    break;
                }
            }
        } catch (...) {
            failure = CurrentFailureText();
            done = false;
        }
    }
    if (!done)
        AppBase::ShowError(nullptr,
                           wxString::Format(_("SplitCompound failed: %s."), wxString::FromUTF8(failure)),
                           _("Error"));
    return done;
}

bool SceneData::SplitFaces(double maxArea) {
    std::string failure;
    if (Subdivide(*this, failure, [maxArea](const TopoDS_Shape& shape, TopoDS_Shape& result) {
            ShapeUpgrade_ShapeDivideArea divider(shape);
            divider.MaxArea() = maxArea;
            divider.Perform(true);
            // A shape in which nothing had to be divided is a success.
            if (divider.Status(ShapeExtend_FAIL)) return false;
            result = divider.Result();
            ShapeFix::SameParameter(result, false, 0.0, Message_ProgressRange(), nullptr);
            return true;
        }))
        return true;
    AppBase::ShowError(
        nullptr, wxString::Format(_("SplitFaces failed: %s"), wxGetTranslation(wxString::FromUTF8(failure))),
        _("Error"));
    return false;
}

bool SceneData::SplitSurface(double maxAngle) {
    std::string failure;
    if (Subdivide(*this, failure, [maxAngle](const TopoDS_Shape& shape, TopoDS_Shape& result) {
            ShapeUpgrade_ShapeDivideAngle divider(maxAngle * Pi / 180);
            divider.Init(shape);
            // Perform is true only when something was divided: surfaces that all span less than
            // the angle are a failure.
            if (!divider.Perform(true)) return false;
            result = divider.Result();
            return true;
        }))
        return true;
    AppBase::ShowError(nullptr, wxString::Format(_("SplitSurface failed: %s"), wxString::FromUTF8(failure)),
                       _("Error"));
    return false;
}
