#include "export/EditPartPropertiesDialog.h"

#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

EditPartPropertiesDialog::EditPartPropertiesDialog(std::shared_ptr<SceneData> partObject, wxWindow* parent,
                                                   wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      part(std::move(partObject)) {
    propertyGrid = new wxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxSize(400, 300),
                                      wxPG_SPLITTER_AUTO_CENTER | wxPG_DEFAULT_STYLE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(propertyGrid, 1, wxEXPAND | wxALL, 5);
    sizer->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);
}
