// The part properties of an assembly page: one dialog per part, one per picked sub-shape, all made
// from the page's export template and kept, hidden, until the part properties are reset.
#include <memory>

#include <vtkPolyData.h>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/treectrl.h>

#include "base/LogMessages.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/ExportTemplate.h"
#include "export/ExportTemplatePrompt.h"
#include "export/PropertyValues.h"
#include "scene/PartProperties.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

const char* PickingKindName(PickingKind kind) {
    static const char* const names[] = {"None", "Vertex", "Edge", "Wire", "Face", "Shell", "Object", "Point"};
    const int index = static_cast<int>(kind);
    return index >= 0 && index <= 7 ? names[index] : "None";
}

wxString PartDialogTitle(const SceneData& part) {
    return wxString::Format(_("Edit Part Properties: %s (Subitem %d)"), part.partName, part.subItemIndex);
}

// The property dialogs are children of the main frame, which closes them with it.
wxWindow* MainFrame(const Scene3D& scene) {
    if (wxWindow* window = scene.DialogParent()) return window;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

}  // namespace

void Scene3D::EditPartProperties(bool useSelection) {
    if (sceneKind != SceneKind::Assembly || objects.empty()) return;
    wxWindow* parent = MainFrame(*this);
    if (!exportTemplate) {
        std::unique_ptr<ExportTemplate> read = AskForExportTemplate(parent);
        if (!read) return;
        exportTemplate = std::move(read);
    }

    // The part: the latest selected one, or the one whose sub-shapes are picked. A highlighted object
    // that has left the scene counts as none, so no other part's dialog opens in its place.
    int index = -1;
    if (useSelection) {
        index = GetFirstSelectedIndex();
    } else if (highlightedObject) {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == highlightedObject) index = static_cast<int>(i);
    }
    const bool picked = !useSelection && index >= 0;
    if (index < 0) {
        index = 0;
        SetPartSelected(0, 1, true);
    }
    const std::shared_ptr<SceneData> part = objects[index];
    if (part->partPropertiesDialog) part->partPropertiesDialog->SetTitle(PartDialogTitle(*part));
    for (const auto& object : objects)
        if (!object->partPropertiesDialog)
            object->partPropertiesDialog =
                new EditPartPropertiesDialog(object, exportTemplate, parent, 10000, PartDialogTitle(*object));
    EditPartPropertiesDialog* partDialog = part->partPropertiesDialog;

    EditPartPropertiesDialog* shown = partDialog;
    if (picked) {
        for (const auto& [key, data] : pickedCells) {
            if (partPropertyItems.count(key)) continue;
            auto copy = vtkSmartPointer<vtkPolyData>::New();
            if (data) copy->DeepCopy(data);
            auto* dialog = new EditPartPropertiesDialog(
                partDialog->part, partDialog->exportTemplate, partDialog->GetParent(), wxID_ANY,
                wxString::Format("%s (%s)", partDialog->GetTitle(), PickingKindName(pickingKind)));
            partPropertyItems[key] = std::make_unique<PartProperties>(pickingKind, dialog, copy);
        }
        auto entry = pickedName.empty() ? partPropertyItems.begin() : partPropertyItems.find(pickedName);
        // Nothing picked and no entry yet: the part's own dialog.
        if (entry != partPropertyItems.end())
            shown = static_cast<EditPartPropertiesDialog*>(entry->second->dialog);
    } else if (useSelection && exportTemplate->autoLoad) {
        for (const auto& object : objects) {
            EditPartPropertiesDialog* dialog = object->partPropertiesDialog;
            if (dialog->loaded) continue;
            LoadPropertyValues(true, *exportTemplate, object->partName, dialog->propertyGrid);
            dialog->loaded = true;
        }
    }

    const wxVariant before = shown->propertyGrid->GetPropertyValues();
    const std::weak_ptr<Scene3D*> alive = LivenessToken();
    const int answer = shown->ShowModal();
    if (alive.expired()) return;  // the page went while the dialog was up
    if (answer == wxID_OK) {
        const wxVariant values = shown->propertyGrid->GetPropertyValues();
        if (!picked) {
            // The values live on into the next run: the edited part's file and those of the parts that
            // took them over are written now.
            for (const auto& object : objects) {
                if (object != part && !object->isSelected) continue;
                wxPropertyGrid* grid = object->partPropertiesDialog->propertyGrid;
                if (object != part) grid->SetPropertyValues(values);
                SavePropertyValues(true, *exportTemplate, object->partName, grid);
            }
        } else {
            for (const auto& item : pickedCells) {
                if (item.first == pickedName) continue;
                auto entry = partPropertyItems.find(item.first);
                if (entry == partPropertyItems.end() || entry->second->dialog == shown) continue;
                static_cast<EditPartPropertiesDialog*>(entry->second->dialog)
                    ->propertyGrid->SetPropertyValues(values);
            }
        }
        return;
    }
    shown->propertyGrid->SetPropertyValues(before);
    if (frame && part->treeItem.IsOk())
        if (wxTreeCtrl* tree = frame->GetSceneTree()) {
            tree->SetItemTextColour(part->treeItem, *wxBLACK);
            tree->SetItemBackgroundColour(part->treeItem, *wxWHITE);
        }
}

bool Scene3D::ResetPartProperties() {
    if (sceneKind != SceneKind::Assembly) return false;
    bool destroyed = false;
    for (const auto& object : objects) {
        if (!object->partPropertiesDialog) continue;
        object->partPropertiesDialog->Destroy();
        object->partPropertiesDialog = nullptr;
        destroyed = true;
    }
    partPropertyItems.clear();
    SetPickingMode(PickingKind::PickOff, false, true);
    exportTemplate.reset();
    bool deselected = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->isSelected) continue;
        SetPartSelected(static_cast<int>(i), 0, false);
        deselected = true;
    }
    if (deselected) Render();
    if (destroyed) PostLogMessage(_("Part properties have been reset."));
    return true;
}
