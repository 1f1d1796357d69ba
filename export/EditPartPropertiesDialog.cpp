#include "export/EditPartPropertiesDialog.h"

#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/variant.h>

#include "scene/SceneData.h"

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

// The value the analysis export reads: the grid's current one, kept while the dialog is hidden.
std::string SceneData::GetPartPropertyValue(const wxString& name) const {
    if (!partPropertiesDialog || !partPropertiesDialog->propertyGrid) return std::string();
    const wxPGProperty* property = partPropertiesDialog->propertyGrid->GetPropertyByName(name);
    if (!property) return std::string();
    const wxVariant value = property->GetValue();
    if (value.GetType() == "bool") return value.GetBool() ? "1" : "0";
    // Text is UTF-8 throughout, so no displayed value is lost on the way to the writers.
    return property->GetValueAsString().utf8_string();
}
