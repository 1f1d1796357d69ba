/*
 * Shows the grid of values asked for one part and keeps it, after closing, as the store the export
 * reads. CreateControls makes one property for each prompted field of the template's values lines,
 * then adds the buttons. OK passes through CheckValues before the dialog closes, while Load and
 * Reset work on the grid and leave the dialog open. The getters at the end read that same grid
 * through the dialog held by a part or sub-shape, so they see its current contents, not a copy
 * taken at OK.
 */
#include "export/EditPartPropertiesDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/variant.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "export/ExportAnalysisDataDialog.h"
#include "export/ExportFieldProperty.h"
#include "export/ExportTemplate.h"
#include "export/OpenFOAM.h"
#include "export/PropertyValues.h"
#include "scene/PartProperties.h"
#include "scene/SceneData.h"
#include "base/DialogKeys.h"

wxIMPLEMENT_DYNAMIC_CLASS(EditPartPropertiesDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(EditPartPropertiesDialog, wxDialog)
    EVT_BUTTON(wxID_OK, EditPartPropertiesDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, EditPartPropertiesDialog::OnCancel)
    EVT_BUTTON(wxID_APPLY, EditPartPropertiesDialog::OnLoad)
    EVT_BUTTON(EditPartPropertiesDialog::ID_RESET, EditPartPropertiesDialog::OnReset)
wxEND_EVENT_TABLE();
// clang-format on

EditPartPropertiesDialog::EditPartPropertiesDialog() = default;

// The members are filled before the body runs because CreateControls reads exportTemplate to
// decide which properties to add.
EditPartPropertiesDialog::EditPartPropertiesDialog(std::shared_ptr<SceneData> partObject,
                                                   std::shared_ptr<ExportTemplate> shownTemplate,
                                                   wxWindow* parent, wxWindowID id, const wxString& caption)
    : exportTemplate(std::move(shownTemplate)), part(std::move(partObject)) {
    // Keeps command events of the dialog's controls from travelling on to the handlers of the
    // parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog");
    CreateControls();
    // Takes the smallest window size from the sizer, so it must follow CreateControls, which
    // installs it; centring comes last because it needs the final size.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

EditPartPropertiesDialog::~EditPartPropertiesDialog() = default;

void EditPartPropertiesDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    propertyGrid = CreatePropertyDialogGrid(this, sizer);
    // Without a template the grid stays empty, but the buttons are still made. Header and trailer
    // lines of a section get no property here.
    if (exportTemplate)
        for (const ExportModelSection& section : exportTemplate->modelSections)
            for (const ExportLine& line : section.valuesLines)
                for (const ExportField& field : line)
                    if (field.prompt) AddFieldProperty(field);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 8);
    // Load borrows the stock Apply id, which is why the event table sends wxID_APPLY to OnLoad.
    // The labels are plain literals, translated only when each button is made.
    const struct {
        int id;
        const char* label;
    } kinds[] = {{wxID_OK, "&OK"}, {wxID_CANCEL, "&Cancel"}, {wxID_APPLY, "&Load"}, {ID_RESET, "&Reset"}};
    for (const auto& kind : kinds)
        buttons->Add(new wxButton(this, kind.id, wxGetTranslation(kind.label)), 0, wxALL, 5);
    SetDefaultItem(FindWindow(wxID_OK));
    // The grid keeps Enter for its editors: without this it would never reach OK.
    LetEnterPressTheDefaultButton(*this);
    Bind(wxEVT_UPDATE_UI, &OnUpdateEnableOK, wxID_OK);
    // Up and Down move between properties even while an editor has the focus.
    propertyGrid->DedicateKey(WXK_UP);
    propertyGrid->DedicateKey(WXK_DOWN);
}

// The bare name is the key that GetPartPropertyValue looks up, so a category prefix here would
// make that lookup miss.
void EditPartPropertiesDialog::AddFieldProperty(const ExportField& field) {
    AppendFieldProperty(propertyGrid, CreateFieldProperty(field, field.wideName));
}

// EndModal is valid only during a modal showing. Otherwise the code is stored and the window
// merely hidden, which keeps the grid readable.
void EditPartPropertiesDialog::Finish(int code) {
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

bool EditPartPropertiesDialog::CheckValues() {
    if (!exportTemplate || exportTemplate->format != ExportFormat::OpenFOAM || !propertyGrid) return true;
    // Text still being typed sits in the editor, not in the property; without this commit the loop
    // would check the previous value.
    propertyGrid->CommitChangesFromEditor();
    for (wxPropertyGridIterator it = propertyGrid->GetIterator(); !it.AtEnd(); ++it) {
        wxPGProperty* property = *it;
        const wxString error =
            OpenFOAM::RefinementLevelsError(property->GetName(), PropertyValueText(property).utf8_string());
        // An empty message means the value is accepted; the first other one ends the loop, so one
        // error is shown per attempt.
        if (error.empty()) continue;
        propertyGrid->SelectProperty(property, true);
        AppBase::ShowError(this, error, _("Error"));
        return false;
    }
    return true;
}

void EditPartPropertiesDialog::OnOK(wxCommandEvent&) {
    if (!CheckValues()) return;
    // Reached only after the check passed; a refused value leaves the dialog open and this flag as
    // it was. Cancel does not clear it.
    okPressed = true;
    Finish(wxID_OK);
}

void EditPartPropertiesDialog::OnCancel(wxCommandEvent&) {
    Finish(wxID_CANCEL);
}

void EditPartPropertiesDialog::OnLoad(wxCommandEvent&) {
    // The part is needed as well as the template, because its name is passed along to find the
    // saved values.
    if (!exportTemplate || !part) return;
    if (!LoadPropertyValues(true, *exportTemplate, part->partName, propertyGrid)) {
        PostLogMessage(_("No properties loaded."));
        // Handles pending events so that the message can appear at once; does nothing if a yield
        // is already running.
        if (wxTheApp) wxYieldIfNeeded();
    }
}

void EditPartPropertiesDialog::OnReset(wxCommandEvent&) {
    if (!exportTemplate) return;
    for (const ExportModelSection& section : exportTemplate->modelSections) {
        ApplyTemplateDefaults(section.headerLines, propertyGrid);
        ApplyTemplateDefaults(section.valuesLines, propertyGrid);
        ApplyTemplateDefaults(section.trailerLines, propertyGrid);
    }
}

// The value the analysis export reads: the grid's current one, kept while the dialog is hidden. Reals
// use "." whatever the user's language, as every file the writers make does.
std::string SceneData::GetPartPropertyValue(const wxString& name) const {
    // An empty string stands for no dialog, no grid or no property of that name, and also for an
    // empty value, so a caller cannot tell these apart.
    if (!partPropertiesDialog || !partPropertiesDialog->propertyGrid) return std::string();
    const wxPGProperty* property = partPropertiesDialog->propertyGrid->GetPropertyByName(name);
    if (!property) return std::string();
    return PropertyValueText(property).utf8_string();
}

// The grid is a child window of the dialog, so the pointer must not be kept beyond the dialog's
// life.
wxPropertyGrid* SceneData::GetPartPropertyGrid() const {
    return partPropertiesDialog ? partPropertiesDialog->propertyGrid : nullptr;
}

// A sub-shape's dialog is always a part property dialog; it is kept as a plain dialog so that the
// scene model needs no window classes of the export.
wxPropertyGrid* PartProperties::GetPropertyGrid() const {
    // The cast gives null for a null dialog as well as for one of another class, so one test
    // covers both.
    const auto* properties = dynamic_cast<const EditPartPropertiesDialog*>(dialog);
    return properties ? properties->propertyGrid : nullptr;
}
