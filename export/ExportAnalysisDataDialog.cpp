/*
 * Asks for the values that belong to the whole export, and supplies the grid and OK-button helpers
 * that the part dialog shares. The constructor stores the template, scene and flags, then Create
 * makes the window and has CreateControls turn prompted fields into properties, grouped by
 * category. Closing copies nothing out: the values stay in the grid, to be found by property name.
 */
#include "export/ExportAnalysisDataDialog.h"

#include <wx/clntdata.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

#include "base/AppBase.h"
#include "export/ExportFieldProperty.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

wxIMPLEMENT_DYNAMIC_CLASS(ExportAnalysisDataDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ExportAnalysisDataDialog, wxDialog)
    EVT_BUTTON(wxID_OK, ExportAnalysisDataDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, ExportAnalysisDataDialog::OnCancel)
wxEND_EVENT_TABLE();
// clang-format on

void OnUpdateEnableOK(wxUpdateUIEvent& event) {
    // Runs on every UI update of the button, so an OK disabled elsewhere becomes enabled again at
    // the next one.
    event.Enable(true);
}

wxPropertyGrid* CreatePropertyDialogGrid(wxWindow* parent, wxSizer* sizer) {
    auto* grid = new wxPropertyGrid(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 400), wxPG_BOLD_MODIFIED,
                                    "wxPropertyGrid");
    grid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    // Proportion 1 gives the grid all extra height when the dialog is resized; the sizer only
    // places it, the parent window owns it.
    sizer->Add(grid, 1, wxEXPAND | wxALL, 5);
    return grid;
}

ExportAnalysisDataDialog::ExportAnalysisDataDialog() = default;

// The flags must be set before Create, which builds the controls from them. After the default
// constructor a caller sets the members first and then calls Create itself.
ExportAnalysisDataDialog::ExportAnalysisDataDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                   ExportTemplate* exportTemplate_, Scene3D* scene_)
    : exportTemplate(exportTemplate_), showParts(false), showGeneral(true), scene(scene_) {
    Create(parent, id, caption);
}

ExportAnalysisDataDialog::~ExportAnalysisDataDialog() = default;

bool ExportAnalysisDataDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // On failure no controls exist and propertyGrid is still null.
    if (!wxDialog::Create(parent, id, caption, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog"))
        return false;
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void ExportAnalysisDataDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    propertyGrid = CreatePropertyDialogGrid(this, sizer);

    if (exportTemplate) {
        const ExportTemplate& t = *exportTemplate;
        if (showGeneral) {
            // The title is only what the user sees. The properties take the fixed prefix
            // "General", so their names do not change with the template's title.
            const wxString title = wxString::FromUTF8(t.generalTitle);
            propertyGrid->Append(new wxPropertyCategory(title, title));
            for (const ExportField& field : t.generalFields)
                if (field.prompt) AddFieldProperty("General", field);
            if (!t.headerLines.empty())
                AddLinesCategory("Header", wxString::FromUTF8(t.headerTitle), t.headerLines);
        }
        if (showParts && scene) {
            // The number keeps parts with equal file names apart: two objects named "wing" become
            // "Part#1-wing" and "Part#2-wing", which serve as both prefix and caption.
            int n = 1;
            for (const auto& object : scene->objects) {
                const wxString caption = wxString::Format("Part#%d-%s", n++, object->sourceFile.GetName());
                for (const ExportModelSection& section : t.modelSections)
                    AddLinesCategory(caption, caption, section.valuesLines);
            }
        }
        if (showGeneral && !t.trailerLines.empty())
            AddLinesCategory("Trailer", wxString::FromUTF8(t.trailerTitle), t.trailerLines);
    }

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Puts the buttons in the platform's usual order, so it must come after the last AddButton.
    buttons->Realize();
    sizer->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 8);
    SetDefaultItem(FindWindow(wxID_OK));
    Bind(wxEVT_UPDATE_UI, &OnUpdateEnableOK, wxID_OK);
}

void ExportAnalysisDataDialog::AddLinesCategory(const wxString& prefix, const wxString& caption,
                                                const ExportLines& lines) {
    // The category appears even when none of the lines has a prompted field.
    propertyGrid->Append(new wxPropertyCategory(caption, caption));
    for (const ExportLine& line : lines)
        for (const ExportField& field : line)
            if (field.prompt) AddFieldProperty(prefix, field);
}

void ExportAnalysisDataDialog::AddFieldProperty(const wxString& prefix, const ExportField& field) {
    // Prefix "Header" and field "Title" give "Header.Title", so equal field names in different
    // categories stay distinct.
    wxPGProperty* property = CreateFieldProperty(field, wxString::Format("%s.%s", prefix, field.wideName));
    // The property takes ownership of the client object. Fields without extra text get none, so a
    // reader must expect null.
    if (!field.dataExtra.empty())
        property->SetClientObject(new wxStringClientData(wxString::FromUTF8(field.dataExtra)));
    AppendFieldProperty(propertyGrid, property);
}

void ExportAnalysisDataDialog::OnOK(wxCommandEvent&) {
    // Neither branch destroys the window, so the grid can still be read after closing.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

void ExportAnalysisDataDialog::OnCancel(wxCommandEvent&) {
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
