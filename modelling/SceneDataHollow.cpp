// Hollow solids: a CAD solid becomes a closed shell of walls of a given thickness, opened at a
// picked face and closed again by a slab grown from that face.
#include <cmath>
#include <memory>
#include <string>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Standard_TypeMismatch.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>
#include <gp_Vec.hxx>
#include <vtkTypeInt64Array.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "modelling/AlgoPrecision.h"
#include "modelling/HollowSolid.h"
#include "modelling/ShapeCreation.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/PickedFace.h"
#include "scene/SceneData.h"

namespace {

constexpr double ThickSolidTolerance = 0.001;

}  // namespace

double HollowWallOffset(const double normal[3], double thickness) {
    double deciding = normal[0];
    if (std::abs(normal[1]) > std::abs(deciding)) deciding = normal[1];
    if (std::abs(normal[2]) > std::abs(deciding)) deciding = normal[2];
    return std::copysign(thickness, -deciding);
}

bool SceneData::AddObjectOffset(const PickedFace& pick, double thickness) {
    std::string failure;
    bool done = false;
    try {
        if (!cadShape || shape.IsNull()) {
            failure = "Incompatible object(s)";
        } else if (!pick.valid) {
            failure = "A face is required";
        } else if (shape.ShapeType() != TopAbs_SOLID) {
            // A compound that holds one solid is refused too: the offset needs the solid itself.
            failure = "Cannot convert object to a solid";
        } else {
            // Sub-shapes are numbered from 1; a pick without one names the whole shape, which is
            // never a face of a solid.
            const TopoDS_Shape picked = pick.subShapeId >= 1 ? cadShape->GetSubShape(pick.subShapeId) : shape;
            if (picked.IsNull()) {
                failure = "A face is required";
            } else {
                if (picked.ShapeType() != TopAbs_FACE) throw Standard_TypeMismatch("TopoDS::Face");
                const TopoDS_Face face = TopoDS::Face(picked);

                TopTools_ListOfShape openings;
                openings.Append(face);
                BRepOffsetAPI_MakeThickSolid walls;
                walls.MakeThickSolidByJoin(shape, openings, HollowWallOffset(pick.normal, thickness),
                                           ThickSolidTolerance, BRepOffset_Skin, false, false, GeomAbs_Arc,
                                           false, Message_ProgressRange());
                const TopoDS_Shape hollow = walls.Shape();  // raises when the offset failed

                // The lid grows along the picked normal whichever side the walls took; a zero normal
                // raises in gp_Dir.
                const gp_Dir along(pick.normal[0], pick.normal[1], pick.normal[2]);
                BRepPrimAPI_MakePrism lid(face, gp_Vec(along) * thickness, false, true);

                TopTools_ListOfShape arguments;
                arguments.Append(hollow);
                arguments.Append(lid.Shape());
                BRepAlgoAPI_BuilderAlgo fuse;
                fuse.SetArguments(arguments);
                fuse.SetRunParallel(true);
                fuse.Build(Message_ProgressRange());
                const TopoDS_Shape result = fuse.Shape();
                if (result.IsNull()) {
                    failure = "MakeSolid operation failed";
                } else {
                    // Shown with its own bounds, so that the centring below uses the hollow solid's
                    // centre whether or not the repair replaces it.
                    ReplaceCadShape(*this, std::make_shared<CadShape>(result));
                    RepairShape(AlgoPrecision());  // a failed repair has said so; the shape stays usable
                    FinishNewShape();
                    done = true;
                }
            }
        }
    } catch (...) {
        failure = CurrentFailureText();
    }
    if (!done)
        AppBase::ShowError(nullptr,
                           wxString::Format(_("AddObjectOffset failed: %s."), wxString::FromUTF8(failure)),
                           _("Error"));
    return done;
}
