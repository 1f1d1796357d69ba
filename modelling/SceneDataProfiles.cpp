// The extrusion and the revolution of an outline typed in the X-Y plane, built with Open CASCADE
// inside the common creation frame (modelling/ShapeCreation.h).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <Precision.hxx>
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

gp_Pnt Corner(const std::pair<double, double>& point) {
    return gp_Pnt(point.first, point.second, 0);
}

// The face bounded by the edges from each point to the next and from the last back to the first: users
// type an outline as its corners. A last point that repeats the first only closes it. Fewer than three
// corners bound nothing; an edge between two equal points in between makes the kernel throw.
TopoDS_Face OutlineFace(const Outline& points, const ProfileNames& names) {
    size_t corners = points.size();
    if (corners > 1 && Corner(points.front()).IsEqual(Corner(points.back()), Precision::Confusion()))
        --corners;
    if (corners < 3) Refuse(wxString::Format(_("Invalid parameters to %s."), names.wire));
    BRepBuilderAPI_MakeWire wire;
    for (size_t i = 0; i < corners; ++i)
        wire.Add(BRepBuilderAPI_MakeEdge(Corner(points[i]), Corner(points[(i + 1) % corners])).Edge());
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
    ShapeRecipe recipe{names.shape, "Object", [&](std::string&) {
                           TopoDS_Shape shape = sweep(OutlineFace(points, names));
                           // Crossing edges give a shape the kernel makes without complaint but
                           // that is no valid solid.
                           if (!shape.IsNull() && !BRepCheck_Analyzer(shape).IsValid())
                               Refuse(wxString::Format(_("Create Shape '%s' failed: %s."), names.shape,
                                                       _("The outline gives no valid solid")));
                           return shape;
                       }};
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
