#pragma once

// Answers a creation dialog as a user would: types the given texts into its fields (by identifier),
// lets the idle update judge them and presses OK only when it is enabled (else Cancel).

#include <utility>
#include <vector>

#include <wx/radiobox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "modelling/PrimitiveDialogs.h"
#include "modelling/ProfileDialogs.h"

namespace zeblin::test {

template <class Dialog>
class ExpectTyped : public wxExpectModalBase<Dialog, ExpectTyped<Dialog>> {
  public:
    explicit ExpectTyped(std::vector<std::pair<int, wxString>> texts, int answer = wxID_OK,
                         int radioItem = -1)
        : texts_(std::move(texts)), answer_(answer), radioItem_(radioItem) {}

  protected:
    int OnInvoked(Dialog* dialog) const override {
        for (const auto& [id, text] : texts_)
            if (auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id))) field->ChangeValue(text);
        if (radioItem_ >= 0)
            for (wxWindow* child : dialog->GetChildren())
                if (auto* radio = dynamic_cast<wxRadioBox*>(child)) radio->SetSelection(radioItem_);
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        ok->UpdateWindowUI();
        const bool accepted = answer_ == wxID_OK && ok->IsEnabled();
        // These dialogs read their radio box when OK is pressed.
        if (auto* profile = dynamic_cast<ProfileShapeDialog*>(dialog); profile && accepted)
            profile->TakeAxisChoice();
        if (auto* box = dynamic_cast<CreateBoxDialog*>(dialog); box && accepted)
            box->openFaces = box->openFacesBox->GetSelection();
        return accepted ? wxID_OK : wxID_CANCEL;
    }

  private:
    std::vector<std::pair<int, wxString>> texts_;
    int answer_;
    int radioItem_;  // the item chosen in the dialog's radio box, or -1 to leave it
};

}  // namespace zeblin::test
