/*
 * Runs an in-place edit of one scene object from a panel of number fields and action buttons.
 * SetObject must come first: it stores the scene and the object and pushes the undo record, and
 * without an object the action handlers do nothing. Scale, Rotate and Translate read the fields
 * into the members, change the object and go through Refresh, which rewrites the information lines
 * and redraws the page; Center does the same without reading the fields. OK and Cancel both finish
 * in EndEdit, which drops the scene and the object and hides the window for the next edit.
 */
#include "modelling/EditGeometryDialog.h"

#include <mutex>

#include <vtkBoxWidget2.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valnum.h>

#include "base/AppBase.h"
#include "scene/CutTools.h"
#include "scene/EditAction.h"
#include "scene/ObjectScaling.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

constexpr int kCenterButton = 10002;
constexpr int kRotateButton = 10003;
constexpr int kScaleButton = 10004;
constexpr int kTranslateButton = 10005;

// Names the undo record and is compared again in OnCancel to recognise it. It is left
// untranslated, so the comparison does not depend on the language.
const wxString kEditGeometry = "Edit Geometry";

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(EditGeometryDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(EditGeometryDialog, wxDialog)
    EVT_BUTTON(kCenterButton, EditGeometryDialog::OnCenter)
    EVT_BUTTON(kRotateButton, EditGeometryDialog::OnRotate)
    EVT_BUTTON(kScaleButton, EditGeometryDialog::OnScale)
    EVT_BUTTON(kTranslateButton, EditGeometryDialog::OnTranslate)
    EVT_BUTTON(wxID_OK, EditGeometryDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, EditGeometryDialog::OnCancel)
    EVT_BUTTON(wxID_HELP, EditGeometryDialog::OnRedraw)
    EVT_BUTTON(wxID_APPLY, EditGeometryDialog::OnReset)
    EVT_CLOSE(EditGeometryDialog::OnClose)
wxEND_EVENT_TABLE();
// clang-format on

EditGeometryDialog::EditGeometryDialog() {
    Init();
}

EditGeometryDialog::EditGeometryDialog(wxWindow* parent) {
    Init();
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // No close box: the edit ends through OK or Cancel.
    Create(parent, 10000, _("Edit Geometry"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    Centre(wxBOTH);
    Move(10, 10);
}

EditGeometryDialog::~EditGeometryDialog() = default;

void EditGeometryDialog::Init() {
    // Bound before the window is created, so OnShow can run while the controls are still null. A
    // second call would bind the handler twice.
    Bind(wxEVT_SHOW, &EditGeometryDialog::OnShow, this);
}

bool EditGeometryDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, title, pos, size, style, "dialog")) return false;
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    return true;
}

void EditGeometryDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // Six rows for the size line, the bounds line and the four boxes. Both dimensions are fixed,
    // so a further row needs a larger count here.
    auto* rows = new wxFlexGridSizer(6, 1, 0, 0);
    rows->AddGrowableCol(0);
    top->Add(rows, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    const int buttonFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;
    // Each validator holds a pointer to a member of the dialog, and transfers run between that
    // member and the text in both directions. The member must therefore live as long as the field.
    auto numberField = [this](double* value) {
        return new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_PROCESS_ENTER,
                              wxFloatingPointValidator<double>(9, value, wxNUM_VAL_NO_TRAILING_ZEROES));
    };
    // A titled box of the outer grid holding a grid of the given shape.
    auto box = [this, rows](const wxString& title, int gridRows, int gridColumns, int growable) {
        auto* boxSizer = new wxStaticBoxSizer(wxHORIZONTAL, this, title);
        rows->Add(boxSizer, 0, wxEXPAND, 0);
        auto* grid = new wxFlexGridSizer(gridRows, gridColumns, 0, 0);
        grid->AddGrowableCol(growable);
        boxSizer->Add(grid, 1, wxEXPAND, 0);
        return grid;
    };
    auto label = [this](wxFlexGridSizer* grid, const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALL, 5);
    };

    sizeLine = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    rows->Add(sizeLine, 0, wxALL, 5);
    boundsLine = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    rows->Add(boundsLine, 0, wxALL, 5);

    wxFlexGridSizer* center = box(_("Center"), 1, 2, 0);
    centerLine = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    center->Add(centerLine, 0, wxALL, 5);
    center->Add(new wxButton(this, kCenterButton, _("&Center")), 0, buttonFlags, 5);

    wxFlexGridSizer* scaling = box(_("Scaling"), 1, 3, 1);
    label(scaling, _("Rat&io:"));
    ratioField = numberField(&ratio);
    ratioField->ChangeValue("1.0");
    scaling->Add(ratioField, 0, wxALL, 5);
    scaling->Add(new wxButton(this, kScaleButton, _("&Scale")), 0, buttonFlags, 5);

    wxFlexGridSizer* rotation = box(_("Rotation"), 3, 3, 1);
    label(rotation, _("&Direction:"));
    auto* axes = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP opens a group that the two following buttons join, so choosing one axis clears
    // the others. A control with that style put between them would split the group.
    xButton = new wxRadioButton(this, wxID_ANY, "X", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    yButton = new wxRadioButton(this, wxID_ANY, "Y");
    zButton = new wxRadioButton(this, wxID_ANY, "Z");
    for (wxRadioButton* b : {xButton, yButton, zButton}) axes->Add(b);
    rotation->Add(axes, 0, wxALL, 5);
    rotation->Add(new wxButton(this, kRotateButton, _("&Rotate")), 0, buttonFlags, 5);
    label(rotation, _("&Angle (degrees):"));
    angleField = numberField(&angle);
    angleField->ChangeValue("0.0");
    rotation->Add(angleField, 0, wxALL, 5);
    // The grid fills cell by cell, so empty cells need spacers. This one ends the angle row and
    // lets the check box start the third row; the two after the box complete it.
    rotation->AddSpacer(0);
    localOriginBox = new wxCheckBox(this, wxID_ANY, _("Use &Local Origin"));
    localOriginBox->SetToolTip(
        _("If checked rotate about the object origin, otherwise about the scene origin."));
    rotation->Add(localOriginBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rotation->AddSpacer(0);
    rotation->AddSpacer(0);

    wxFlexGridSizer* moving = box(_("Translation"), 3, 3, 1);
    const wxString axisLabels[3] = {_("&X:"), _("&Y:"), _("&Z:")};
    for (int i = 0; i < 3; ++i) {
        label(moving, axisLabels[i]);
        translationFields[i] = numberField(&translation[i]);
        translationFields[i]->ChangeValue("0.0");
        moving->Add(translationFields[i], 0, wxALL, 5);
        // The button stands only in the X row but applies all three values; the other rows get a
        // spacer to keep the three columns aligned.
        if (i == 0)
            moving->Add(new wxButton(this, kTranslateButton, _("&Translate")), 0, buttonFlags, 5);
        else
            moving->AddSpacer(0);
    }

    // This sizer places buttons by their standard identifiers and would not lay out custom ones.
    // Reset therefore borrows wxID_APPLY and Redraw wxID_HELP, and the event table maps those
    // identifiers to OnReset and OnRedraw.
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_APPLY, _("&Reset")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("Redra&w")));
    buttons->Realize();
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 8);

    // The transfer overwrites the texts set while the fields were made: the angle field ends up
    // showing 90, not 0.0.
    angle = 90.0;
    ratio = 1.0;
    translation[0] = translation[1] = translation[2] = 0.0;
    TransferDataToWindow();
}

void EditGeometryDialog::SetObject(Scene3D* editedScene, const std::shared_ptr<SceneData>& editedObject) {
    scene = editedScene;
    object = editedObject;
    // Half a pair is treated as none, so the other methods never meet an object without its scene.
    // The title and the fields stay as they were.
    if (!scene || !object) {
        scene = nullptr;
        object.reset();
        return;
    }
    // The name the scene tree shows for the object.
    wxString name = object->partName.empty() ? object->sourceFile.GetName() : object->partName;
    if (name.empty()) name = _("Unknown");
    SetTitle(wxString::Format(_("Edit Geometry - %s"), name));
    // OnCancel reads this flag to decide whether the object has to be restored, so it must be
    // clear before the first action.
    object->isModified = false;
    {
        // The lock covers the undo list here and in OnCancel. The record has to be pushed before
        // any action changes the object, because Cancel goes back to it.
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        scene->undoList.emplace_back(kEditGeometry, object, nullptr);
    }
    // A volume cut cannot run on beside the edit.
    if (scene->boxWidget) scene->boxWidget->Off();
    if (scene->interactionState == InteractionState::CutWidgetActive) {
        // The frame or its cut tool may be missing; the interaction state is reset either way.
        if (CutVolumeTool* tool = scene->frame ? scene->frame->GetVolumeCutTool(false) : nullptr)
            tool->ShowTool(false);
        scene->interactionState = InteractionState::NoInteraction;
    }
    UpdateInfo();
    // Text typed in the last edit but never read is replaced by the members' values, so an
    // unreadable entry does not carry over into this edit.
    TransferDataToWindow();
    Fit();
}

void EditGeometryDialog::ReleaseObject(Scene3D* endedScene) {
    // The end of another scene leaves the current edit alone. For the matching scene the dialog
    // gives up its references but does not hide itself.
    if (endedScene != scene) return;
    scene = nullptr;
    object.reset();
}

void EditGeometryDialog::UpdateInfo() {
    if (!object) return;
    // The bounds come as minimum and maximum per axis, x first: with b[0] = -10 and b[1] = 30 the
    // X size is 40.
    const double* b = object->bounds;
    const double* c = object->center;
    sizeLine->SetLabel(wxString::Format(_("Size: %g x %g x %g."), b[1] - b[0], b[3] - b[2], b[5] - b[4]));
    boundsLine->SetLabel(wxString::Format(_("Bounds: X %g to %g, Y %g to %g, Z %g to %g."), b[0], b[1], b[2],
                                          b[3], b[4], b[5]));
    centerLine->SetLabel(wxString::Format(_("Center: (%g, %g, %g)."), c[0], c[1], c[2]));
    // The numbers change the width of the labels, so the window is fitted again after each update.
    Fit();
}

bool EditGeometryDialog::ReadFields() {
    // wx's number validators never fail Validate() here; the transfer is what refuses a text that is
    // no number (or not finite), and it stops at that field, so the members are put back.
    const double kept[5] = {angle, ratio, translation[0], translation[1], translation[2]};
    if (Validate() && TransferDataFromWindow()) return true;
    // All five fields are read whichever button was pressed, so a bad angle also blocks a
    // translation. If the ratio went from 1 to 2 and the angle reads "abc", the ratio member is
    // already 2 when the transfer stops, and this puts back 1.
    angle = kept[0];
    ratio = kept[1];
    translation[0] = kept[2];
    translation[1] = kept[3];
    translation[2] = kept[4];
    return false;
}

// Hides wxWindow::Refresh inside this class: a plain Refresh() call updates the edit's display and
// does not ask for a repaint of the dialog.
void EditGeometryDialog::Refresh() {
    if (!scene || !object) return;
    UpdateInfo();
    ShowObject();
}

void EditGeometryDialog::ShowObject() {
    // Needs a scene and an object; both callers check them first. Rendering comes last so that the
    // picture includes the updated mapper.
    scene->RefreshPart(object);
    // An assembly shows each part through its own mapper; a time series through the shared one.
    int index = scene->currentIndex;
    // In an assembly the index is the object's place in the list; if it is not found there, the
    // current index stays.
    if (scene->sceneKind == SceneKind::Assembly) {
        for (size_t i = 0; i < scene->objects.size(); ++i)
            if (scene->objects[i] == object) index = static_cast<int>(i);
    }
    scene->UpdatePartMapper(index, object->dataSet);
    scene->Render();
}

void EditGeometryDialog::OnCenter(wxCommandEvent&) {
    if (!object) return;
    wxBusyCursor busy;
    // Moving by the negated centre brings the centre to the scene origin: (12, -3, 4) gives the
    // shift (-12, 3, -4). No field is read, so unreadable text does not block this action.
    object->Translate(-object->center[0], -object->center[1], -object->center[2]);
    Refresh();
}

void EditGeometryDialog::OnScale(wxCommandEvent&) {
    // Zero and negative ratios end the action silently. Written as a negated comparison, the test
    // also refuses a NaN.
    if (!object || !ReadFields() || !(ratio > 0)) return;
    wxBusyCursor busy;
    ScaleObject(*object, ratio);
    Refresh();
}

void EditGeometryDialog::OnRotate(wxCommandEvent&) {
    if (!object || !ReadFields()) return;
    wxBusyCursor busy;
    const bool x = xButton->GetValue();
    const bool y = !x && yButton->GetValue();
    // Exactly one axis component is 1. X is asked first, then Y, and Z serves when neither is set,
    // so the axis is never the zero vector.
    object->Rotate(x ? 1 : 0, y ? 1 : 0, x || y ? 0 : 1, localOriginBox->GetValue(), angle);
    Refresh();
}

void EditGeometryDialog::OnTranslate(wxCommandEvent&) {
    if (!object || !ReadFields()) return;
    wxBusyCursor busy;
    // The fields keep their values, so a second press applies the same offset again.
    object->Translate(translation[0], translation[1], translation[2]);
    Refresh();
}

void EditGeometryDialog::OnReset(wxCommandEvent&) {
    // Only the numbers go back to their defaults. The object, the chosen axis and the local origin
    // box are left alone.
    angle = 90.0;
    ratio = 1.0;
    translation[0] = translation[1] = translation[2] = 0.0;
    TransferDataToWindow();
}

void EditGeometryDialog::OnRedraw(wxCommandEvent&) {
    if (!scene) return;
    // Resets the view only; the object and the fields are not touched.
    scene->zoomFactor = 1.0;
    scene->SetViewDirection(0, 0, 1, true);
}

void EditGeometryDialog::OnOK(wxCommandEvent&) {
    // Stores the typed numbers for the next edit without applying them to the object. The result
    // is ignored, so an unreadable field does not keep the dialog open.
    TransferDataFromWindow();
    EndEdit();
}

void EditGeometryDialog::OnCancel(wxCommandEvent&) {
    if (scene) {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        // Only the record this edit pushed is taken back; it holds the object as the edit found it.
        if (!scene->undoList.empty() && scene->undoList.back().name == kEditGeometry) {
            // An untouched object needs no restoring, and then the record is simply dropped. The
            // lock is recursive, so code called from here may take it again on this thread.
            if (object && object->isModified) {
                EditAction record = scene->undoList.back();
                record.Restore();
                ShowObject();
            }
            scene->undoList.pop_back();
        }
    }
    EndEdit();
}

void EditGeometryDialog::EndEdit() {
    if (scene) scene->EndEditGeometry(false);
    // Also when the scene's host is not the dialog's parent (or there is none): the edit is over.
    scene = nullptr;
    // The dialog outlives the edit, and a reference kept here would keep the object alive with it.
    object.reset();
    Hide();
}

void EditGeometryDialog::OnClose(wxCloseEvent&) {
    // GTK may give the window a close button although it asks for none: closing cancels the edit.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    // The event is neither skipped nor answered with Destroy, so the window survives hidden and
    // can serve the next edit.
    OnCancel(cancel);
}

bool EditGeometryDialog::Show(bool show) {
    // Set before the base call, because the show event may arrive during it and OnShow reads the
    // flag. Hide() comes through here as Show(false), so it clears the flag as well.
    shownWanted = show;
    return wxDialog::Show(show);
}

void EditGeometryDialog::OnShow(wxShowEvent& event) {
    // GTK maps a window a while after it is shown, and wx marks the window shown whenever the map
    // arrives. A hide in between (an edit ended by a page change at once) leaves the window unmapped
    // but marked shown, and the next Show() would then do nothing: the mark is put right here.
    if (event.IsShown() && !shownWanted) {
        Hide();
        return;
    }
    // The field is null when the window is shown without CreateControls having run.
    if (event.IsShown() && ratioField) ratioField->SetFocus();
    event.Skip();
}
