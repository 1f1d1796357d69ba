// Shape repair: the kernel's general fix, then small edges and wire gaps, each fix in the log.
#include <stdexcept>
#include <string>

#include <Message_ProgressRange.hxx>
#include <ShapeExtend_Status.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Wireframe.hxx>
#include <TopoDS_Shape.hxx>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "modelling/AlgoPrecision.h"
#include "modelling/ShapeCreation.h"
#include "scene/SceneData.h"

namespace {

// Repairs an object's CAD shape in two stages and logs what was fixed. ShapeFix_Shape runs first
// and its status flags are matched against the table of log lines; ShapeFix_Wireframe then treats
// small edges and wire gaps on whatever the first stage left. The object gets a new shape only at
// the end and only if a stage changed something, so a failure in either stage leaves the old one
// in place.
struct FixLine {
    ShapeExtend_Status status;
    // Marked for translation here and translated only when logged.
    const char* text;
};

// Two blanks after "Repair:" in every line.
const FixLine kShapeFixLines[] = {
    {ShapeExtend_DONE1, wxTRANSLATE("Repair:  Free edges were fixed.")},
    {ShapeExtend_DONE2, wxTRANSLATE("Repair:  Free wires were fixed.")},
    {ShapeExtend_DONE3, wxTRANSLATE("Repair:  Free faces were fixed.")},
    {ShapeExtend_DONE4, wxTRANSLATE("Repair:  Free shells were fixed.")},
    {ShapeExtend_DONE5, wxTRANSLATE("Repair:  Free solids were fixed.")},
    {ShapeExtend_DONE6, wxTRANSLATE("Repair:  Shapes compound(s) were fixed.")},
};

}  // namespace

// Returns true also when nothing needed fixing. An object without a CAD shape gets a log line and
// false; a failure while repairing shows an error dialog as well as returning false.
bool SceneData::RepairShape(const AlgoPrecision& precision) {
    if (!cadShape || shape.IsNull()) {
        PostLogMessage(_("Requested operation is not available on this data format."));
        return false;
    }

    std::string failure;
    try {
        ShapeFix_Shape general(shape);
        general.SetPrecision(precision.precision);
        general.SetMaxTolerance(precision.maxTolerance);
        general.SetMinTolerance(precision.minTolerance);
        general.Perform(Message_ProgressRange());
        if (general.Status(ShapeExtend_FAIL)) throw std::runtime_error(_("Fix Shape Failed").utf8_string());

        // The general fix reports DONE for shells, solids and faces even when it hands back the very
        // shape it was given: only a different shape counts as a fix.
        bool changed = general.Status(ShapeExtend_DONE) && !general.Shape().IsSame(shape);
        // A status of DONE3 with the same shape handed back therefore logs nothing and leaves
        // changed false.
        if (changed)
            for (const FixLine& line : kShapeFixLines)
                if (general.Status(line.status)) PostLogMessage(wxGetTranslation(line.text));

        // Starting from the general result carries its fixes into wires.Shape(), the one shape
        // taken over below.
        ShapeFix_Wireframe wires(changed ? general.Shape() : shape);
        wires.SetPrecision(precision.precision);
        wires.SetMaxTolerance(precision.maxTolerance);
        wires.SetMinTolerance(precision.minTolerance);
        // The accessor returns a reference. The mode must be set before FixSmallEdges, which may
        // then remove small edges as well as merge them.
        wires.ModeDropSmallEdges() = Standard_True;
        wires.FixSmallEdges();
        wires.FixWireGaps();
        if (wires.StatusSmallEdges(ShapeExtend_FAIL))
            throw std::runtime_error(_("Fix Small Edges Failed").utf8_string());
        if (wires.StatusSmallEdges(ShapeExtend_DONE1)) {
            changed = true;
            PostLogMessage(_("Repair:  Small edges fixed."));
        }
        if (wires.StatusWireGaps(ShapeExtend_FAIL))
            throw std::runtime_error(_("Fix Wire Gaps Failed").utf8_string());
        if (wires.StatusWireGaps(ShapeExtend_DONE1) || wires.StatusWireGaps(ShapeExtend_DONE2)) {
            changed = true;
            PostLogMessage(_("Repair:  Wire gaps fixed."));
        }
        if (!changed) return true;

        const TopoDS_Shape result = wires.Shape();
        if (result.IsNull()) throw std::runtime_error("No output generated");
        ShowRebuiltShape(*this, result);
        return true;
    } catch (...) {
        failure = CurrentFailureText();
    }
    AppBase::ShowError(nullptr, wxString::Format(_("RepairShape failed: %s."), wxString::FromUTF8(failure)),
                       _("Error"));
    return false;
}
