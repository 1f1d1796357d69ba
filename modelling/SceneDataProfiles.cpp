// The extrusion and the revolution of an outline typed in the X-Y plane, built with Open CASCADE
// inside the common creation frame (modelling/ShapeCreation.h).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "modelling/ShapeCreation.h"
#include "scene/SceneData.h"

namespace {

using Outline = std::vector<std::pair<double, double>>;

// The names a profile solid's messages use.
struct ProfileNames {
    const char* creator;  // "Invalid parameters to %s." for an empty outline
    const char* wire;     // the same for an outline that gives no wire
    const char* face;     // "Create Shape '%s' failed: CreateFace." when the wire bounds no face
    const char* shape;    // "Create Shape '%s' failed: %s." for the kernel's failures
};

const ProfileNames ExtrusionNames{"CreateExtrusion", "CreateExtrusion", "Extrusion2", "Extrusion"};
const ProfileNames RevolutionNames{"CreateRevolution", "CreateRevolution2", "Revolution", "Revolution"};

[[noreturn]] void Refuse(const wxString& message) {
    throw ShapeArgumentError{message.utf8_string()};
}

// The face bounded by the edges from each point to the next; the outline is closed only when its last
// point repeats the first. An edge between two equal points makes the kernel throw.
TopoDS_Face OutlineFace(const Outline& points, const ProfileNames& names) {
    BRepBuilderAPI_MakeWire wire;
    for (size_t i = 1; i < points.size(); ++i) {
        const gp_Pnt from(points[i - 1].first, points[i - 1].second, 0);
        const gp_Pnt to(points[i].first, points[i].second, 0);
        wire.Add(BRepBuilderAPI_MakeEdge(from, to).Edge());
    }
    // A builder that is not done has no wire (or face) to give: asking would throw.
    if (!wire.IsDone()) Refuse(wxString::Format(_("Invalid parameters to %s."), names.wire));
    BRepBuilderAPI_MakeFace face(wire.Wire(), false);
    if (!face.IsDone())
        Refuse(wxString::Format(_("Create Shape '%s' failed: %s."), names.face, "CreateFace"));
    return face.Face();
}

bool CreateProfileSolid(SceneData& object, const Outline& points, const ProfileNames& names,
                        std::function<TopoDS_Shape(const TopoDS_Face&)> sweep) {
    if (points.empty()) {
        AppBase::ShowError(nullptr, wxString::Format(_("Invalid parameters to %s."), names.creator),
                           _("Error"));
        return false;
    }
    ShapeRecipe recipe{names.shape, "Object",
                       [&](std::string&) { return sweep(OutlineFace(points, names)); }};
    recipe.captureKernelOutput = false;
    return CreateShape(object, recipe);
}

}  // namespace

bool SceneData::CreateExtrusion(const Outline& points, const double direction[3], double length) {
    const gp_Vec sweep(direction[0] * length, direction[1] * length, direction[2] * length);
    return CreateProfileSolid(*this, points, ExtrusionNames, [&](const TopoDS_Face& face) {
        return BRepPrimAPI_MakePrism(face, sweep, false, true).Shape();
    });
}

bool SceneData::CreateRevolution(const Outline& points, const double axis[3], double angle) {
    return CreateProfileSolid(*this, points, RevolutionNames, [&](const TopoDS_Face& face) {
        // A zero axis makes the kernel throw here.
        const gp_Ax1 turnAxis(gp_Pnt(0, 0, 0), gp_Dir(axis[0], axis[1], axis[2]));
        const double degrees = angle == 0 ? 360 : angle;
        return BRepPrimAPI_MakeRevol(face, turnAxis, degrees * 3.141592653589793 / 180, false).Shape();
    });
}
