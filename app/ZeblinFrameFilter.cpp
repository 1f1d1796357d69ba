// The toolbar's field choice and filter box, with the filter history.
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "base/FilterHistory.h"
#include "base/FrameEvents.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "scene/FieldInfo.h"
#include "scene/Scene3D.h"
#include "scene/ScenePanel.h"

namespace {

Scene3D* CurrentScene(const ZeblinFrame& frame) {
    ScenePanel* page = frame.GetCurrentPage();
    return page && page->pageKind != ScenePanel::TextPage ? page->scene.get() : nullptr;
}

// The toolbar lays a control out at the size it had when it was added: a choice filled later is given
// the width its longest entry needs, and the toolbar and its pane follow.
void FitToolBarControl(wxAuiToolBar* bar, wxAuiManager& manager, wxControl* control) {
    if (!bar || !control) return;
    const wxSize best = control->GetBestSize();
    if (control->GetSize() == best) return;
    control->SetMinSize(best);
    control->SetSize(best);
    if (wxAuiToolBarItem* item = bar->FindTool(control->GetId())) item->SetMinSize(best);
    bar->Realize();
    wxAuiPaneInfo& pane = manager.GetPane(bar);
    if (pane.IsOk()) {
        pane.BestSize(bar->GetBestSize());
        manager.Update();
    }
}

// The box shows no entry and no text.
void ClearBox(wxComboBox& box) {
    box.SetSelection(wxNOT_FOUND);
    box.ChangeValue(wxString());
}

void SetBoxItems(wxComboBox& box, const wxArrayString& items, int selection) {
    box.Set(items);
    if (selection == wxNOT_FOUND)
        ClearBox(box);
    else
        box.SetSelection(selection);
}

void StoreHistory(const wxArrayString& items) {
    ZeblinApp::SetFilterHistory(std::vector<wxString>(items.begin(), items.end()));
}

// Drops the filtered copies and shows the current step again, filtered by the box's text.
void ReapplyFilter(Scene3D& scene) {
    scene.filterValid = true;
    scene.SelectStep(scene.currentIndex, false, 0);
    scene.Render();
    scene.viewChanged = true;
}

// Gives the keys back to the view after a toolbar control had them.
void FocusPage(ZeblinFrame& frame) {
    if (ScenePanel* page = frame.GetCurrentPage()) page->SetFocus();
}

}  // namespace

std::string ZeblinFrame::GetFilterText(ScenePanel* page) {
    if (!filterBox || !page) return std::string();
    // The box belongs to the current page; another page filters with what it kept when it was left.
    if (page == GetCurrentPage()) return filterBox->GetValue().utf8_string();
    return page->filterExpression.utf8_string();
}

void ZeblinFrame::FillFieldChoice(const FieldInfoMap& fields) {
    if (!fieldChoice) return;
    fieldChoice->Clear();
    // Entry 0 is the display without field colouring; coordinates are no colouring fields.
    fieldChoice->Append(_("(Default)"));
    for (const auto& [name, info] : fields)
        if (info && !info->isX && !info->isY && !info->isZ) fieldChoice->Append(wxString::FromUTF8(name));
    FitToolBarControl(toolBar, auiManager, fieldChoice);
}

void ZeblinFrame::SelectField(const wxString& name) {
    if (!fieldChoice) return;
    int index = name.empty() ? 0 : fieldChoice->FindString(name, false);
    if (index == wxNOT_FOUND) index = 0;
    if (size_t(index) < fieldChoice->GetCount()) fieldChoice->SetSelection(index);
    // As a choice made by the user: the colouring runs once the posted event is handled.
    Update();
    auto* event = new wxCommandEvent(EVT_FIELD_SELECTED, 0);
    event->SetExtraLong(fieldChoice->GetSelection());
    wxQueueEvent(this, event);
}

void ZeblinFrame::ResetFieldControls() {
    if (fieldChoice) {
        fieldChoice->Clear();
        fieldChoice->Append(_("(Default)"));
    }
    if (filterBox) ClearBox(*filterBox);
    SelectField(wxString());
}

void ZeblinFrame::OnFilterEnter(wxCommandEvent& event) {
    Scene3D* scene = CurrentScene(*this);
    if (scene && filterBox) {
        wxBusyCursor busy;
        const wxString text = filterBox->GetValue();
        if (text.empty()) {
            ReapplyFilter(*scene);  // no expression: the filter goes, the history stays
        } else {
            wxArrayString items = filterBox->GetStrings();
            const int known = FilterHistory::Find(items, text);
            if (known != wxNOT_FOUND) {
                if (items[known] == text) {
                    filterBox->SetSelection(known);
                } else {
                    FilterHistory::MoveFirst(items, known, text);  // the spelling typed last is kept
                    SetBoxItems(*filterBox, items, 0);
                }
                OnFilterSelected(event);
                return;
            }
            ReapplyFilter(*scene);
            // Spaces only parse to no clause: the scene's box says so, and they are no expression.
            const bool blank = text.find_first_not_of(" \t\r\n\f\v") == wxString::npos;
            if (!scene->filterValid || blank) {
                // The error box said why; an expression that does not parse is not remembered.
                ClearBox(*filterBox);
            } else {
                FilterHistory::AddFirst(items, text);
                SetBoxItems(*filterBox, items, 0);
                StoreHistory(items);
            }
        }
    }
    FocusPage(*this);
}

void ZeblinFrame::OnFilterSelected(wxCommandEvent&) {
    Scene3D* scene = CurrentScene(*this);
    if (scene && filterBox) {
        wxBusyCursor busy;
        const int chosen = filterBox->GetSelection();
        filterBox->Dismiss();
        ReapplyFilter(*scene);
        wxArrayString items = filterBox->GetStrings();
        if (scene->filterValid) {
            if (chosen >= 1) {
                FilterHistory::MoveFirst(items, chosen, filterBox->GetValue());
                SetBoxItems(*filterBox, items, 0);
            }
            StoreHistory(items);
        } else if (chosen != wxNOT_FOUND && size_t(chosen) < items.size()) {
            // An entry that no longer parses (a field went) leaves the list, also the stored one.
            items.RemoveAt(size_t(chosen));
            SetBoxItems(*filterBox, items, wxNOT_FOUND);
            StoreHistory(items);
        }
    }
    FocusPage(*this);
}

void ZeblinFrame::OnClearFilter(wxCommandEvent& event) {
    // Also without a scene the box is emptied.
    if (filterBox) ClearBox(*filterBox);
    OnFilterEnter(event);
}
