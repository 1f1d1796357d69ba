#pragma once

#include "base/ModalChoiceDialog.h"

class wxFlexGridSizer;
class wxTextCtrl;
class wxUpdateUIEvent;
class wxValidator;

// What the small value prompts share: how they are made (blocked events, identifier and title from
// the caller, resizable, name "dialog", the layout's size, centred), their layout (the application's
// icon, a two-column grid of labelled fields, OK and Cancel centred below with OK the default) and how
// OK behaves: it is enabled only while every field transfers and the prompt's own rule holds, and
// pressing it checks once more, so the members hold exactly what the fields showed when it ended the
// dialog. Cancel, Escape and the close box end it with wxID_CANCEL.
class PromptDialog : public ModalChoiceDialog {
  public:
    PromptDialog() = default;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title);
    // Builds the fields and stores the start values.
    virtual void CreateControls() = 0;

    // Every field transfers and the rule holds; the members the rule fills are set.
    bool InputAccepted();

  protected:
    // The prompt's rule on its fields and members after a complete transfer; it may fill members.
    virtual bool ValuesAccepted() { return true; }

    // The icon, the vertical sizer and a grid of the given number of rows.
    wxFlexGridSizer* BeginLayout(int rows);
    // A label and a text field (name "text") with the start text and validator.
    wxTextCtrl* AddTextField(wxFlexGridSizer* grid, const wxString& label, wxWindowID id,
                             const wxString& startText, const wxValidator& validator);
    // A field bound to a double through the floating-point validator: nine decimals at most, no
    // trailing zeros, any finite value, read and shown in the user's locale.
    wxTextCtrl* AddNumberField(wxFlexGridSizer* grid, const wxString& label, wxWindowID id, double* value);
    // A field bound to a 32-bit integer through the integer validator (its whole range).
    wxTextCtrl* AddWholeNumberField(wxFlexGridSizer* grid, const wxString& label, wxWindowID id, int* value);
    void AddLabel(wxFlexGridSizer* grid, const wxString& label);
    // OK and Cancel below the grid.
    void EndLayout();

  private:
    void OnUpdateOK(wxUpdateUIEvent& event);
    void OnOK(wxCommandEvent& event);

    wxDECLARE_ABSTRACT_CLASS(PromptDialog);
    wxDECLARE_EVENT_TABLE();
};
