// Pages of the central notebook and the scene tree: new assembly and chart pages, tab titles,
// closing, leaving and entering pages, renaming and selecting through the tree.
#include <wx/busyinfo.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/event.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <vtkContextView.h>
#include <vtkRenderWindow.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "import/FileOptionsData.h"
#include "modelling/PromptForProfileDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

// Keeps three things in step: the notebook's pages, the items of the scene tree, and the controls
// shared by all pages. A page knows its tree item, and the item's ZeblinTreeItemData points back
// to the page and, for a part or step, to its object; a null object marks the item of the page
// itself. OnPageChanging stores the state of the shared controls in the page being left, and
// OnPageChanged asks for a sync for the new one. Tree handlers first check that the event is the
// scene tree's own, then act on the page or object behind the item.
void ZeblinFrame::OnNewAssembly(wxCommandEvent&) {
    // Done before the modal dialog opens, so no interaction is left running in the current scene
    // behind it.
    EndSceneInteraction();
    wxString name = GetActiveProfileName();
    PromptForProfileDialog dialog(this, ID_FRAME, _("Select Profile"));
    dialog.SetProfileChoices(name);
    if (dialog.ShowModal() != wxID_OK) return;

    name = dialog.GetProfileName();
    std::shared_ptr<Profile> profile = ZeblinApp::GetProfile(name.utf8_string());
    FileOptionsData options;
    // The next Settings command builds its dialog for the profile then current.
    if (setupDialog) {
        // Destroy deletes the window, so the pointer is cleared at once; the next use then sees
        // that there is no dialog.
        setupDialog->Destroy();
        setupDialog = nullptr;
    }

    wxBusyCursor busy;
    auto* panel = new ScenePanel(this, SceneKind::Assembly, profile);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    panel->scene = std::make_unique<Scene3D>(panel, sizer, profile);
    panel->Layout();

    ++assemblyCounter;
    const wxString title = wxString::Format("Assembly%d", assemblyCounter);
    // No file list is passed: the scene starts as an empty assembly. The panel becomes a page only
    // if this succeeds, otherwise it is destroyed.
    if (panel->scene->OpenFiles(nullptr, SceneKind::Assembly, options)) {
        notebook->AddPage(panel, title, true);
        SetMenuBar(assemblyMenuBar);
        panel->SetFocus();
        if (wxGetApp().settings) wxGetApp().settings->Write("/Activity/Profile", name);
    } else {
        panel->Destroy();
    }
}

// Wraps a chart view in a page of its own and adds its tree item. A null view is accepted: sizing
// and the renderer are then skipped, and the page is still made.
ScenePanel* ZeblinFrame::CreateChartPage(vtkSmartPointer<vtkContextView> chartView,
                                         std::shared_ptr<Profile> profile, const wxString& title, int width,
                                         int height) {
    if (chartView && chartView->GetRenderWindow()) chartView->GetRenderWindow()->SetSize(width, height);
    auto* panel = new ScenePanel(this, SceneKind::ChartPage, profile);
    panel->scene = std::make_unique<Scene3D>(panel, profile, chartView);
    if (chartView) panel->scene->renderer = chartView->GetRenderer();
    panel->Layout();
    notebook->AddPage(panel, title, true);

    // The null object makes this the page's item, so renaming it sets the page name. The tree owns
    // the data and deletes it with the item.
    const wxTreeItemId item =
        sceneTree->AppendItem(sceneTreeRoot, title, -1, -1, new ZeblinTreeItemData(panel, nullptr));
    // Kept so that OnPageClose can remove the item together with the page.
    panel->treeItem = item;
    sceneTree->SetItemImage(item, 2);
    sceneTree->EnsureVisible(item);
    return panel;
}

// Builds the tab text from the scene's present state, with counting from 1 for the user. An empty
// string means there is nothing to name yet, such as a page without objects.
wxString ZeblinFrame::GetPageTitle(ScenePanel* page) {
    if (!page || !page->scene) return wxString();
    Scene3D* scene = page->scene.get();
    auto baseName = [](const std::shared_ptr<SceneData>& object) { return object->sourceFile.GetName(); };
    switch (scene->sceneKind) {
        case SceneKind::ChartPage:
            return page->pageName.empty() ? wxString("Chart") : page->pageName;
        case SceneKind::ImageStack: {
            if (scene->objects.empty()) return wxString();
            const std::shared_ptr<SceneData>& first = scene->objects.front();
            const int n = scene->currentIndex + 1;
            // With currentIndex 2, currentSlice 4 and a file named scan.tif, a stack of several
            // slices gives "#3.5 scan"; with a single slice it is "#3 scan". The page name plays
            // no part for image stacks.
            if (first->sliceCount > 1)
                return wxString::Format("#%d.%d %s", n, scene->currentSlice + 1, baseName(first));
            return wxString::Format("#%d %s", n, baseName(first));
        }
        case SceneKind::Assembly:
            if (scene->objects.empty()) return wxString();
            return page->pageName.empty() ? baseName(scene->objects.front()) : page->pageName;
        // The number is that of the active step, so the title goes stale when the step changes
        // until UpdatePageTitle runs. Step index 4 on a page named Run gives "#5 Run"; without a
        // page name the step's own file name is used.
        case SceneKind::TimeSeries: {
            std::shared_ptr<SceneData> step = scene->GetActiveSceneData();
            if (!step) return wxString();
            return wxString::Format("#%d %s", step->index + 1,
                                    page->pageName.empty() ? baseName(step) : page->pageName);
        }
    }
    return wxString();
}

// A panel that is not yet, or no longer, in the notebook is passed over, so this can be called at
// any stage of a page's life.
void ZeblinFrame::UpdatePageTitle(ScenePanel* page) {
    if (!notebook || !page) return;
    const int index = notebook->GetPageIndex(page);
    if (index == wxNOT_FOUND) return;
    notebook->SetPageText(index, GetPageTitle(page));
}

void ZeblinFrame::OnPageClose(wxAuiNotebookEvent& event) {
    if (closing) return;
    const int selection = event.GetSelection();
    if (selection < 0 || size_t(selection) >= notebook->GetPageCount()) return;
    auto* page = dynamic_cast<ScenePanel*>(notebook->GetPage(selection));
    if (!page) return;

    if (page->treeItem.IsOk()) {
        sceneTree->Delete(page->treeItem);
        page->treeItem = wxTreeItemId();
    }

    // Answering No goes on and closes the page without saving. Only a modified text page is asked
    // about.
    if (page->pageKind == ScenePanel::TextPage && page->textEditor && page->textEditor->IsModified()) {
        const wxString name = page->file.GetFullPath().empty() ? _("Untitled") : page->file.GetFullName();
        const int answer = AskSaveChanges(
            wxString::Format(_("File '%s' has been modified.  Do you want to save the changes?"), name),
            _("File Changed"));
        // A save that fails or whose file dialog is cancelled keeps the page, so its text is not lost.
        if (answer == wxCANCEL || (answer == wxYES && !SaveTextFile(page, false))) {
            event.Veto();
            return;
        }
    }

    if (page->scene && page->scene->interactionState == InteractionState::EditingGeometry) {
        page->scene->EndEditGeometry(true);
        if (editGeometryDialog) editGeometryDialog->Hide();
    }

    // The event comes before the page is removed, so a count of 1 means that the last page is
    // going and the frame returns to its scene menu bar.
    if (notebook->GetPageCount() == 1) {
        SetMenuBar(sceneMenuBar);
        if (statusBar) statusBar->SetStatusText(wxString(), 1);
    }
}

namespace {

// Position of the first checked item of a menu, or -1.
int FirstCheckedIndex(wxMenu* menu) {
    if (!menu) return -1;
    const wxMenuItemList& items = menu->GetMenuItems();
    // Each item counts, separators too: after two plain items and a separator, a checked item is
    // at position 3.
    int i = 0;
    for (wxMenuItem* item : items) {
        if (item->IsCheckable() && item->IsChecked()) return i;
        ++i;
    }
    return -1;
}

}  // namespace

void ZeblinFrame::OnPageChanging(wxAuiNotebookEvent& event) {
    if (closing) return;
    const int old = event.GetOldSelection();
    // There is no old page when the first one is entered, so there is nothing to store.
    if (old == wxNOT_FOUND) return;
    auto* page =
        size_t(old) < notebook->GetPageCount() ? dynamic_cast<ScenePanel*>(notebook->GetPage(old)) : nullptr;
    // Leaving the page ends its geometry edit without the edit's record (the changes stay), before
    // the general end of the page's interaction, which would keep the record.
    if (page && page->scene && page->scene->interactionState == InteractionState::EditingGeometry) {
        page->scene->EndEditGeometry(true);
        if (editGeometryDialog) editGeometryDialog->Hide();
    }
    EndSceneInteraction();
    if (!page || !page->scene) return;

    wxMenuBar* bar = GetMenuBar();
    // Menus are found by position: menu 3 gives cameraView here and menu 2 gives displayModeIndex
    // below. Moving menus in the bar, or items within these two, changes what is stored. With no
    // item checked, the page keeps its earlier value.
    if (bar && bar->GetMenuCount() > 3) {
        const int camera = FirstCheckedIndex(bar->GetMenu(3));
        if (camera >= 0) page->cameraView = camera;
    }
    if (bar) {
        wxMenuItem* box = bar->FindItem(ID_BOUNDING_BOX);
        page->boundingBoxShown = box && box->IsChecked();
    }
    // The remaining shared controls may not exist; a missing field choice or filter box stores an
    // empty string, while a missing point size control leaves the page's value alone.
    page->fieldName = fieldChoice ? fieldChoice->GetStringSelection() : wxString();
    page->filterExpression =
        filterBox && filterBox->GetSelection() != wxNOT_FOUND ? filterBox->GetStringSelection() : wxString();
    if (pointSizeControl) page->pointSize = pointSizeControl->GetValue();
    if (bar && bar->GetMenuCount() > 2) {
        const int mode = FirstCheckedIndex(bar->GetMenu(2));
        if (mode >= 0) page->displayModeIndex = mode;
    }
    page->statusText = statusBar ? statusBar->GetStatusText(1) : wxString();
}

void ZeblinFrame::OnPageChanged(wxAuiNotebookEvent&) {
    if (closing) return;
    ScenePanel* page = GetCurrentPage();
    if (!page) return;
    // Only page kinds 0 to 4 ask for the controls to be synchronised.
    if (page->pageKind >= 0 && page->pageKind <= 4) PostSyncUI();
    page->activated = true;
}

// Tree events of the file browser's own tree reach the frame too; only the scene tree's are ours (an item
// of another tree is no item of the scene tree, and its selection must not end a running interaction).
bool ZeblinFrame::IsSceneTreeEvent(wxTreeEvent& event) {
    if (sceneTree && event.GetEventObject() == sceneTree) return true;
    // Skip passes the event on, so the control it belongs to can still handle it.
    event.Skip();
    return false;
}

void ZeblinFrame::OnTreeEndLabelEdit(wxTreeEvent& event) {
    if (!IsSceneTreeEvent(event)) return;
    if (event.IsEditCancelled() || !event.GetItem().IsOk()) return;
    wxString label = event.GetLabel();
    // Only trailing blanks go; a label of nothing but blanks becomes empty and is refused, which
    // keeps the old text in the tree.
    label.Trim(true);
    if (label.empty()) {
        event.Veto();
        return;
    }
    auto* data = dynamic_cast<ZeblinTreeItemData*>(sceneTree->GetItemData(event.GetItem()));
    if (!data || !data->page) return;
    ScenePanel* page = data->page;
    // Without an object the item stands for the page, and its tab follows the new name at once.
    // Parts take a new name in an assembly only; for the objects of other scene kinds nothing is
    // stored.
    if (!data->object) {
        page->pageName = label;
        UpdatePageTitle(page);
    } else if (page->IsKind(SceneKind::Assembly) && data->object->partName != label) {
        data->object->partName = label;
    }
}

// Makes the part at index the selected one and, unless keepOthers is set, deselects the rest. The
// lock covers the whole change, so other holders of the lock never see it half done; being
// recursive, it may be taken again on this thread.
void ZeblinFrame::SelectPartFromTree(Scene3D* scene, int index, bool keepOthers) {
    std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
    scene->selectedPart = index;
    if (!keepOthers)
        for (size_t j = 0; j < scene->objects.size(); ++j)
            if (int(j) != index) scene->SetPartSelected(int(j), 0, false);
    scene->SetPartSelected(index, -1, true);
}

void ZeblinFrame::ShowSelectionInTree(Scene3D* scene) {
    if (!sceneTree || !scene || scene->sceneKind != SceneKind::Assembly) return;
    // The part with the highest selectionOrder wins: of selected parts with orders 3, 7 and 5, the
    // one with 7 is highlighted. With nothing selected, last stays null and the tree's selection
    // is cleared.
    std::shared_ptr<SceneData> last;
    for (const auto& object : scene->objects)
        if (object && object->isSelected && (!last || object->selectionOrder > last->selectionOrder))
            last = object;
    // Only the highlight follows: a selection event here would toggle the part again.
    wxEventBlocker quiet(sceneTree, wxEVT_TREE_SEL_CHANGED);
    if (last && last->treeItem.IsOk())
        sceneTree->SelectItem(last->treeItem);
    else
        sceneTree->Unselect();  // UnselectAll would leave the item current, still the tree's selection
}

void ZeblinFrame::OnTreeSelChanged(wxTreeEvent& event) {
    if (!IsSceneTreeEvent(event)) return;
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk()) return;
    EndSceneInteraction();
    auto* data = dynamic_cast<ZeblinTreeItemData*>(sceneTree->GetItemData(item));
    if (!data) return;

    // The item's page may be gone: it is looked for among the pages before it is used.
    const int index = notebook->GetPageIndex(data->page);
    if (index == wxNOT_FOUND) return;
    // The item's page is brought to the front first, so the steps below act on the scene the user
    // then sees.
    if (data->page != GetCurrentPage()) notebook->SetSelection(index);

    Scene3D* scene = data->page->scene.get();
    if (!scene) return;
    if (data->object) {
        SceneData& object = *data->object;
        if (scene->sceneKind != SceneKind::ImageStack && object.actor && !object.actor->GetVisibility()) {
            // Shown again after the view's hide key, as the key itself shows it.
            if (scene->sceneKind == SceneKind::Assembly) {
                scene->SetPartShown(object.index, true);
            } else {
                object.actor->VisibilityOn();
                object.actor->PickableOn();
            }
        }
        if (scene->sceneKind == SceneKind::Assembly) {
            // Shift held down adds the part to the selection instead of replacing it.
            SelectPartFromTree(scene, object.index, wxGetKeyState(WXK_SHIFT));
            return;
        }
        // For the other scene kinds an object is a step: it is shown from its first slice, index
        // 0.
        scene->SelectStep(object.index, true, 0);
        scene->ShowStepStatus();
        scene->Render();
    } else if (scene->sceneKind == SceneKind::Assembly) {
        // The page's own item was chosen in an assembly, which clears the part selection. The view
        // is drawn again only if some part was in fact selected.
        int deselected = 0;
        for (size_t j = 0; j < scene->objects.size(); ++j) {
            if (!scene->objects[j]->isSelected) continue;
            scene->SetPartSelected(int(j), 0, false);
            ++deselected;
        }
        if (deselected > 0) scene->Render();
    }
}
