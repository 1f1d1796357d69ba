/*
 * Catches Enter in the dialog's char hook, before the focused control sees it, and turns it into a
 * click event on the default button. Each key press looks up the focus and the button afresh, then
 * either skips the event, so that the key goes its usual way, or consumes it.
 */
#include "base/DialogKeys.h"

#include <wx/anybutton.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

namespace {

wxButton* DefaultButton(wxDialog& dialog) {
    if (auto* button = dynamic_cast<wxButton*>(dialog.GetDefaultItem())) return button;
    return dynamic_cast<wxButton*>(dialog.FindWindow(dialog.GetAffirmativeId()));
}

bool KeepsEnter(wxWindow* focus, wxDialog& dialog) {
    if (dynamic_cast<wxAnyButton*>(focus)) return true;
    if (auto* text = dynamic_cast<wxTextCtrl*>(focus); text && text->IsMultiLine()) return true;
    // The focus may be in a child window of the grid, such as a cell editor, so the parents are
    // searched up to the dialog.
    for (wxWindow* w = focus; w && w != &dialog; w = w->GetParent())
        if (dynamic_cast<wxGrid*>(w)) return true;
    return false;
}

}  // namespace

void LetEnterPressTheDefaultButton(wxDialog& dialog) {
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        wxWindow* focus = wxWindow::FindFocus();
        wxButton* button = DefaultButton(dialog);
        if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.HasAnyModifiers() || !button ||
            KeepsEnter(focus, dialog)) {
            event.Skip();
            return;
        }
        // Returning without Skip consumes the key, so the focused control does not get it either.
        if (!button->IsEnabled() || !button->IsShownOnScreen()) return;
        for (wxWindow* w = focus; w && w != &dialog; w = w->GetParent()) {
            if (auto* grid = dynamic_cast<wxPropertyGrid*>(w)) {
                // A refused value returns before the click is sent, which leaves the editor open
                // with its text.
                if (grid->IsEditorFocused() && !grid->CommitChangesFromEditor()) return;
                break;
            }
        }
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    });
}
