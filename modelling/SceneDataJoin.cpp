// Joining faces: one CAD part is turned and moved so that its picked face meets another part's.
#include <memory>
#include <string>

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Quaternion.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>
#include <vtkPolyData.h>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/thread.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "modelling/ShapeCreation.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/CadSubShapeExtractor.h"
#include "scene/PickedFace.h"
#include "scene/SceneData.h"

namespace {

constexpr double Pi = 3.141592653589793;

bool HoldsCadShape(const PickedFace& pick) {
    return pick.object && pick.object->cadShape && !pick.object->shape.IsNull();
}

// Logs a candidate rotation and lets the log show it before the work goes on.
void LogRotation(const char* format, const gp_Quaternion& rotation) {
    gp_Vec axis;
    double angle = 0;
    rotation.GetVectorAndAngle(axis, angle);
    PostLogMessage(wxString::Format(format, angle * 180 / Pi, axis.X(), axis.Y(), axis.Z()));
    if (wxTheApp && wxThread::IsMain()) wxYieldIfNeeded();
}

// The centre of the bounds of the picked face on the object's present display data (the whole data
// for a pick without a sub-shape).
void MeasureFaceCentre(SceneData& object, int64_t subShapeId, double centre[3]) {
    object.shapeSource->Update();
    vtkSmartPointer<vtkPolyData> face = object.shapeSource->GetOutput();
    if (subShapeId >= 1) {
        vtkNew<CadSubShapeExtractor> extractor;
        extractor->SetInputData(face);
        extractor->SetShape(object.cadShape);
        extractor->SetData({subShapeId});
        extractor->Update();
        face = extractor->GetOutput();
    }
    double bounds[6];
    face->GetBounds(bounds);
    for (int i = 0; i < 3; ++i) centre[i] = (bounds[2 * i] + bounds[2 * i + 1]) / 2;
}

}  // namespace

bool SceneData::JoinFaces(bool largerRotation, PickedFace& moving, const PickedFace& target, double gap) {
    if (!moving.valid || !target.valid || moving.shapeId == target.shapeId) return false;
    if (!HoldsCadShape(moving) || !HoldsCadShape(target)) return false;

    std::shared_ptr<SceneData> object = moving.object;
    std::string failure;
    try {
        const gp_Vec n1(moving.normal[0], moving.normal[1], moving.normal[2]);
        const gp_Vec n2(target.normal[0], target.normal[1], target.normal[2]);
        gp_Quaternion same, facing;
        same.SetRotation(n1, n2);
        LogRotation("Rotation Angle1=%g, axis=%g %g %g.", same);
        facing.SetRotation(n1.Reversed(), n2);
        LogRotation("Rotation Angle2=%g, axis=%g %g %g.", facing);

        // The two angles add up to a half turn: the flag takes the turn of more than a quarter.
        const double a1 = same.GetRotationAngle(), a2 = facing.GetRotationAngle();
        const bool takeFacing = largerRotation ? a1 < a2 : a2 < a1;
        gp_Trsf turn;
        turn.SetRotation(takeFacing ? facing : same);
        BRepBuilderAPI_Transform turned(object->shape, turn, true);
        ReplaceCadShape(*object, std::make_shared<CadShape>(turned.Shape()));

        // The turn is about the origin; the shift puts the face in place wherever the turn took it.
        MeasureFaceCentre(*object, moving.subShapeId, moving.centre);
        double shift[3];
        for (int i = 0; i < 3; ++i) shift[i] = target.centre[i] - moving.centre[i];
        if (gap != 0.0)
            for (int i = 0; i < 3; ++i) shift[i] += gap * target.normal[i];
        object->Translate(shift[0], shift[1], shift[2]);
        return true;
    } catch (...) {
        failure = CurrentFailureText();
    }
    AppBase::ShowError(nullptr, wxString::Format(_("JoinFaces failed: %s."), wxString::FromUTF8(failure)),
                       _("Error"));
    return false;
}
