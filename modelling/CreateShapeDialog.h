#pragma once

#include <vector>

#include "base/ModalChoiceDialog.h"

class wxFlexGridSizer;
class wxTextCtrl;
class wxUpdateUIEvent;

// The frame of the primitives' parameter dialogs: labelled number fields bound to double members by
// floating-point validators (nine decimals at most, no trailing zeros, any value), OK and Cancel. OK
// is enabled only while every field converts to a number and the primitive's rule holds on the
// values; the caller reads the members after ShowModal gave wxID_OK (the values of the last check).
class CreateShapeDialog : public ModalChoiceDialog {
  public:
    // Blocks events, makes the window (identifier 10000, resizable, name "dialog"), builds the
    // controls with the defaults, fits the layout and centres the dialog.
    bool Create(wxWindow* parent, const wxString& title);
    // Stores the defaults in the members and shows them.
    virtual void CreateControls() = 0;

  protected:
    // The primitive's rule on the members after a complete transfer.
    virtual bool ValuesAccepted() const = 0;

    // The icon, the vertical sizer and the two-column grid added with gridFlags and border 5.
    wxFlexGridSizer* BeginLayout(int gridFlags);
    wxTextCtrl* AddNumberField(wxFlexGridSizer* grid, const wxString& label, wxWindowID id, double* value);
    // OK and Cancel, then the members' values into the fields.
    void EndLayout();

    void OnUpdateOK(wxUpdateUIEvent& event);

    wxDECLARE_EVENT_TABLE();
};
