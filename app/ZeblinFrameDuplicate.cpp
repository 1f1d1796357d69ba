// Object > Duplicate and Tools > Split Compounds: parts that come from other parts, named after
// their kind and the scene's counter for it and kept in the temporary folder until saved.
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/utils.h>

#include "app/ZeblinFrame.h"
#include "base/AppBase.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// The counter of the scene for a kind of part. Kinds without a counter of their own, disks among
// them, count as objects; kind is then set to "Object".
int& CounterOfKind(Scene3D& scene, wxString& kind) {
    struct Entry {
        const char* kind;
        int Scene3D::*counter;
    };
    static const Entry entries[] = {
        {"Box", &Scene3D::boxCounter},       {"Cone", &Scene3D::coneCounter},
        {"Pipe", &Scene3D::pipeCounter},     {"Plate", &Scene3D::plateCounter},
        {"Sphere", &Scene3D::sphereCounter}, {"Torus", &Scene3D::torusCounter},
        {"Wedge", &Scene3D::wedgeCounter},
    };
    for (const Entry& entry : entries)
        if (kind == entry.kind) return scene.*entry.counter;
    kind = "Object";
    return scene.objectCounter;
}

// Names the new part "%s%d" from its kind and counter and adds it to the scene unselected.
void AddDerivedPart(Scene3D& scene, const std::shared_ptr<SceneData>& part, wxString kind) {
    int& counter = CounterOfKind(scene, kind);
    part->sourceFile.AssignDir(wxFileName::GetTempDir());
    part->sourceFile.SetName(wxString::Format("%s%d", kind, ++counter));
    scene.AddSceneData(part, false);
}

}  // namespace

void ZeblinFrame::OnDuplicate(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene || scene->sceneKind != SceneKind::Assembly) return;
    std::vector<int> indices;
    scene->GetSelectedIndicesInSelectionOrder(indices, true);
    if (indices.empty()) {
        AppBase::ShowWarning(this, _("No objects selected."), _("Warning"));
        return;
    }
    for (int index : indices) scene->SetPartSelected(index, 0, false);
    {
        wxBusyCursor busy;
        const std::vector<std::shared_ptr<SceneData>> sources = scene->objects;
        for (int index : indices) {
            if (index < 0 || index >= static_cast<int>(sources.size())) continue;
            const std::shared_ptr<SceneData>& part = sources[index];
            // Moved by its own width, so that the copy touches its source.
            std::vector<std::shared_ptr<SceneData>> copies;
            if (!SceneData::Clone(part, part->bounds[1] - part->bounds[0], 0, 0, copies)) continue;
            for (const auto& copy : copies) AddDerivedPart(*scene, copy, part->shapeKind);
        }
    }
    scene->SetViewDirection(scene->viewDirection[0], scene->viewDirection[1], scene->viewDirection[2], true);
}

void ZeblinFrame::OnSplitCompounds(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene || scene->sceneKind != SceneKind::Assembly) return;
    std::vector<int> indices;
    scene->GetSelectedIndices(indices);
    if (indices.empty()) {
        AppBase::ShowWarning(this, _("No objects selected."), _("Warning"));
        return;
    }
    for (int index : indices) scene->SetPartSelected(index, 0, false);
    {
        wxBusyCursor busy;
        std::vector<std::shared_ptr<SceneData>> inputs, solids;
        for (int index : indices) inputs.push_back(scene->objects[index]);
        if (SceneData::SplitCompound(scene, inputs, solids)) {
            // From the last to the first, so that the indices still to come stay valid.
            for (auto it = indices.rbegin(); it != indices.rend(); ++it) scene->DeletePart(*it, false);
            for (const auto& solid : solids) AddDerivedPart(*scene, solid, "Object");
        }
    }
    scene->SetViewDirection(scene->viewDirection[0], scene->viewDirection[1], scene->viewDirection[2], true);
}
