#pragma once

// Dialogs shown for real, as the user meets them: what a command opens is found among the toolkit's
// top-level windows once it is drawn, its window tree is walked and its layout checked, and it is
// closed by a real click on its Cancel button (the pointer and button of the X server, not an event
// sent to the button). The dialogs run their own code all the way: no prompt stands in for them.

#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

class wxDialog;
class wxWindow;

namespace zeblin::test {

// The layout faults of a shown window, one line each: every shown control of its window tree (the
// pages of a book only while shown) must be on screen, at least its best size (controls that scroll
// their content at least a few lines of it), inside the dialog and inside the panels and boxes that
// hold it, and must not overlap another control. Empty when the layout is sound.
std::vector<std::string> DialogLayoutFaults(wxWindow* dialog);

struct RealDialogRun {
    bool seen = false;       // a new dialog was shown
    bool cancelled = false;  // a click on its Cancel button (or the key) closed it
    bool accepted = false;   // the Enter key closed it with OK
    wxString title;
    std::vector<std::string> faults;  // layout faults, of every page of its books, and closing faults
};

// Runs open (a frame command, say) and handles the first dialog that comes up meanwhile, modal or not:
// waits until it is drawn and keeps its size, checks the layout of each page of each book in it,
// clicks the button labelled cancelLabel (mnemonics aside) and waits until the dialog is hidden. A
// dialog that keeps showing is closed all the same, so that a fault never hangs the test. With
// ZEBLIN_DIALOG_SHOTS naming a folder, a screenshot of the screen goes there, named after the title.
// inspect, when given, adds the faults of checks of the dialog's own (run once it is drawn).
// A cancelLabel of EscapeKey closes the dialog by a real press of the Escape key (the pointer over
// the dialog) instead of a click, and one of EnterKey by a real press of Enter, which must end it
// with wxID_OK (its default button); the key goes to the control that has the focus, which inspect
// may choose (with Enter it runs after the pages have been walked, just before the key).
using DialogInspection = std::function<void(wxDialog* dialog, std::vector<std::string>& faults)>;
extern const wxString EscapeKey;
extern const wxString EnterKey;
RealDialogRun ShowDialogForReal(const std::function<void()>& open, const wxString& cancelLabel = "Cancel",
                                const DialogInspection& inspect = nullptr, int timeoutMs = 15000);

}  // namespace zeblin::test
