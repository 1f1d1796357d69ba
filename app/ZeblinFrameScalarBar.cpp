// The scalar-bar range prompt and the frame services the keys of the 3-D view use.
#include <memory>

#include <wx/menu.h>

#include "app/ZeblinFrame.h"
#include "modelling/PromptForScalarBarSettingsDialog.h"
#include "scene/FieldInfo.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

void ZeblinFrame::EditScalarBarSettings(Scene3D* scene) {
    if (!scene) return;
    std::shared_ptr<SceneData> active = scene->GetActiveSceneData();
    FieldInfo* field = active ? active->FindField(scene->colorFieldName) : nullptr;
    if (!field) return;
    const std::string name = field->name;

    PromptForScalarBarSettingsDialog dialog(
        this, wxID_ANY, wxString::Format(_("Scalar Bar Settings: %s"), wxString::FromUTF8(name)));
    dialog.SetValues(field->scalarBarMin, field->scalarBarMax);
    if (dialog.ShowModal() != wxID_OK) return;
    double minimum, maximum;
    if (!dialog.ReadValues(&minimum, &maximum)) return;

    for (const auto& object : scene->objects) {
        if (FieldInfo* own = object->FindField(name)) {
            own->scalarBarMin = minimum;
            own->scalarBarMax = maximum;
        }
    }
    scene->SelectStep(scene->currentIndex, true, 0);
    scene->Render();
    scene->viewChanged = true;
}

void ZeblinFrame::QueueScalarBarSettings(Scene3D* scene) {
    if (!scene) return;
    // The page may be closed before the call runs: the call finds its scene only while the page lives.
    std::weak_ptr<Scene3D*> token = scene->LivenessToken();
    CallAfter([this, token]() {
        // The scene lives exactly as long as its page.
        std::shared_ptr<Scene3D*> alive = token.lock();
        if (alive) EditScalarBarSettings(*alive);
    });
}

void ZeblinFrame::CheckViewMenuItem(int id, bool check) {
    for (wxMenuBar* bar : {sceneMenuBar, assemblyMenuBar, textMenuBar}) {
        if (!bar) continue;
        wxMenuItem* item = bar->FindItem(id);
        if (item && item->IsCheckable()) item->Check(check);
    }
}
