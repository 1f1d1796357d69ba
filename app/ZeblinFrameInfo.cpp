// The scene information commands: About This Scene, the mesh report and the point density.
#include <memory>
#include <mutex>
#include <vector>

#include <vtkCellArray.h>
#include <vtkPolyData.h>
#include <wx/utils.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "base/Helpers.h"
#include "modelling/PromptForRadiusDialog.h"
#include "scene/FieldInfo.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Counts the polygon cells of a vtkPolyData; vertices, lines and strips are held in other cell
// arrays and are not included. SafeDownCast gives null for any other kind of data set, or for
// none, and the count is then 0.
vtkIdType PolygonCount(const SceneData& object) {
    auto* poly = vtkPolyData::SafeDownCast(object.dataSet);
    return poly && poly->GetPolys() ? poly->GetPolys()->GetNumberOfCells() : 0;
}

wxString Count(long long value) {
    return wxString::FromUTF8(FormatCount(value));
}

// Appends a line: the first without a separator, every later one after a line break.
void AddLine(wxString& text, const wxString& line) {
    if (!text.empty()) text += "\n";
    text += line;
}

// Takes b as min and max pairs per axis, so b = {0, 2, -1, 1, 0, 5} gives a size of 2 x 2 x 5. The
// translated formats must keep three, six and three %g in this order, since the values are passed
// by position.
void AddBoxLines(wxString& text, const double b[6], const double c[3], const wxString& sizeFormat,
                 const wxString& boundsFormat, const wxString& centerFormat) {
    AddLine(text, wxString::Format(sizeFormat, b[1] - b[0], b[3] - b[2], b[5] - b[4]));
    AddLine(text, wxString::Format(boundsFormat, b[0], b[1], b[2], b[3], b[4], b[5]));
    AddLine(text, wxString::Format(centerFormat, c[0], c[1], c[2]));
}

wxString TimeStepSummary(SceneData& object) {
    wxString text;
    // The index counts from 0, the display from 1: index 0 reads "#1".
    AddLine(text, wxString::Format(_("Time Series #%d."), object.index + 1));
    AddLine(text, wxString::Format(_("File: %s."), object.sourceFile.GetFullPath()));
    AddLine(text, wxString::Format(_("Points: %s."), Count(object.pointCount)));
    // A step without polygons, such as a pure point set, gets no line instead of a zero.
    if (const vtkIdType polygons = PolygonCount(object))
        AddLine(text, wxString::Format(_("Polygons: %s."), Count(polygons)));
    AddBoxLines(text, object.bounds, object.center, _("Size: %g x %g x %g."),
                _("Bounds: X %g to %g, Y %g to %g, Z %g to %g."), _("Center: (%g, %g, %g)."));
    // The heading waits for the first field that is really listed, so a table holding only
    // coordinates leaves no empty "Fields:" line.
    bool first = true;
    if (object.fieldTable) {
        for (const auto& [name, field] : *object.fieldTable) {
            if (!field || field->isX || field->isY || field->isZ) continue;
            if (first) AddLine(text, _("Fields:"));
            first = false;
            double range[2] = {0, 0};
            object.GetFieldRange(field.get(), range, false, false);
            AddLine(text,
                    wxString::Format(_("   %s: %g to %g."), wxString::FromUTF8(name), range[0], range[1]));
        }
    }
    return text;
}

wxString AssemblySummary(const Scene3D& scene) {
    const auto& objects = scene.objects;
    // The range test comes first because selectedPart may be negative or past the end; the summary
    // then covers the whole assembly.
    const bool selectedOnly = scene.selectedPart >= 0 &&
                              scene.selectedPart < static_cast<int>(objects.size()) &&
                              objects[scene.selectedPart]->isSelected;
    double bounds[6] = {0, 0, 0, 0, 0, 0}, center[3] = {0, 0, 0};
    // Gets the same flag as the loop below, so that box and counts are asked for the same parts.
    ComputeSceneBounds(objects, selectedOnly, bounds, center);
    long long parts = 0, polygons = 0, points = 0;
    for (const auto& object : objects) {
        if (!object || (selectedOnly && !object->isSelected)) continue;
        ++parts;
        polygons += PolygonCount(*object);
        points += object->pointCount;
    }
    wxString text;
    AddLine(text, selectedOnly ? _("Assembly Scene (selected objects only).") : _("Assembly Scene."));
    AddLine(text, wxString::Format(_("Objects: %s."), Count(parts)));
    AddLine(text, wxString::Format(_("Polygons: %s."), Count(polygons)));
    AddLine(text, wxString::Format(_("Points: %s."), Count(points)));
    AddBoxLines(text, bounds, center, _("Composite Size: %g x %g x %g."),
                _("Composite Bounds: X %g to %g, Y %g to %g, Z %g to %g."),
                _("Composite Center: (%g, %g, %g)."));
    return text;
}

}  // namespace

// Builds the whole text under the application lock and shows it afterwards. Without an active
// object no box appears, whatever the scene kind.
void ZeblinFrame::OnAboutScene(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    wxString text;
    {
        std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
        // The shared pointer keeps the object alive while its summary is written.
        std::shared_ptr<SceneData> object = scene->GetActiveSceneData();
        if (!object) return;
        if (scene->sceneKind == SceneKind::TimeSeries)
            text = TimeStepSummary(*object);
        else if (scene->sceneKind == SceneKind::Assembly)
            text = AssemblySummary(*scene);
        else
            text = _("There is no special information for this view.");
    }
    // Outside the locked block, so that other threads needing the lock do not wait until the user
    // closes the box.
    ZeblinApp::ShowInfo(this, text, _("About This Scene"));
}

void ZeblinFrame::OnMeshInfo(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) scene->ReportObjectInfo();
}

void ZeblinFrame::OnPointDensity(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    PromptForRadiusDialog dialog(this, 10000, _("Search Radius"));
    double radius = 0;
    // The radius is read only after OK; a cancelled dialog or a failed read ends the command
    // before anything is counted.
    if (dialog.ShowModal() != wxID_OK || !dialog.ReadRadius(&radius)) return;
    wxBusyCursor busy;
    if (!scene->CountNeighbors(radius)) return;
    // Must come before SelectField, which looks the name up in the choice and falls back to entry
    // 0, "(Default)", when it is missing.
    if (!scene->objects.empty() && scene->objects.front()->fieldTable)
        FillFieldChoice(*scene->objects.front()->fieldTable);
    // Only posts the selection event: the colouring runs after this handler has returned.
    SelectField("Neighbors");
}
