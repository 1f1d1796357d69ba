/*
 * Keeps six spin controls and the scene's box widget in step while a volume cut is being chosen.
 * Create builds the controls, and Setup, which needs them, binds a scene and an object and takes
 * the object's bounds as the start. An edited bound goes into bounds and on to the scene through
 * PlaceBox; SetBounds goes the other way and only refreshes the window. One index from 0 to 5
 * links a control's id, its place in Spin and its element of bounds, so all of them must keep the
 * same order. ReleaseScene ends the binding.
 */
#include "views/CutVolumeDialog.h"

#include <algorithm>

#include <vtkBoxRepresentation.h>
#include <vtkBoxWidget2.h>
#include <wx/button.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "base/AppBase.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "views/SpinText.h"

namespace {
constexpr int ID_XMIN = 10002;  // then x max, y min, y max, z min, z max
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CutVolumeDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CutVolumeDialog, wxDialog)
    EVT_SPINCTRLDOUBLE(ID_XMIN, CutVolumeDialog::OnBoundChanged)
    EVT_SPINCTRLDOUBLE(ID_XMIN + 1, CutVolumeDialog::OnBoundChanged)
    EVT_SPINCTRLDOUBLE(ID_XMIN + 2, CutVolumeDialog::OnBoundChanged)
    EVT_SPINCTRLDOUBLE(ID_XMIN + 3, CutVolumeDialog::OnBoundChanged)
    EVT_SPINCTRLDOUBLE(ID_XMIN + 4, CutVolumeDialog::OnBoundChanged)
    EVT_SPINCTRLDOUBLE(ID_XMIN + 5, CutVolumeDialog::OnBoundChanged)
    EVT_BUTTON(wxID_OK, CutVolumeDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, CutVolumeDialog::OnCancel)
    EVT_BUTTON(wxID_APPLY, CutVolumeDialog::OnInvert)
    EVT_BUTTON(wxID_HELP, CutVolumeDialog::OnReset)
wxEND_EVENT_TABLE();
// clang-format on

CutVolumeDialog::CutVolumeDialog(wxWindow* parent, wxWindowID id, const wxString& caption) {
    Create(parent, id, caption);
}

bool CutVolumeDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption) {
    // Keeps the command events of the controls inside this dialog; the OK, Cancel, Apply and Help
    // ids could otherwise also match handlers in a parent.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // No system menu and no close box: the cut ends only through OK or Cancel.
    if (!wxDialog::Create(parent, id, caption, wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog"))
        return false;
    // Controls first, since the size hints measure them, and centring last, since it depends on
    // the resulting size.
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CutVolumeDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* info = new wxFlexGridSizer(2, 1, 0, 0);
    info->AddGrowableCol(0, 1);
    top->Add(info, 0, wxEXPAND, 0);
    sizeText =
        new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    info->Add(sizeText, 0, wxALL, 5);

    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Bounds"));
    info->Add(box, 0, wxEXPAND, 0);
    auto* grid = new wxFlexGridSizer(6, 2, 0, 0);
    grid->AddGrowableCol(0, 1);
    box->Add(grid, 0, wxEXPAND, 0);
    const wxString labels[6] = {_("XMin:"), _("XMax:"), _("YMin:"), _("YMax:"), _("ZMin:"), _("ZMax:")};
    // Addresses of the member pointers, so the loop can create each control and store it in its
    // member. The order has to match the labels, the ids counted from ID_XMIN and the bounds
    // array.
    wxSpinCtrlDouble** spins[6] = {&xMinSpin, &xMaxSpin, &yMinSpin, &yMaxSpin, &zMinSpin, &zMaxSpin};
    for (int i = 0; i < 6; ++i) {
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, labels[i]), 0,
                  wxALL | wxALIGN_CENTER_VERTICAL, 5);
        *spins[i] = new wxSpinCtrlDouble(box->GetStaticBox(), ID_XMIN + i, wxEmptyString, wxDefaultPosition,
                                         wxSize(120, -1), wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 100, 0, 1,
                                         "wxSpinCtrlDouble");
        (*spins[i])->SetDigits(6);
        // GTK puts both spin buttons beside the text: the control grows to the width they need.
        (*spins[i])->SetMinSize(wxSize(std::max(120, (*spins[i])->GetBestSize().x), -1));
        grid->Add(*spins[i], 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        (*spins[i])->Bind(wxEVT_KEY_DOWN, &CutVolumeDialog::OnBoundKey, this);
    }

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    ok->SetDefault();
    buttons->AddButton(ok);
    // Invert and Reset use the Apply and Help ids because wxStdDialogButtonSizer does not lay out
    // buttons with ids of its caller's own.
    buttons->AddButton(new wxButton(this, wxID_APPLY, _("&Invert"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Reset"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->Realize();

    // Has no effect on first creation, as OnReset returns when there is no object.
    wxCommandEvent reset;
    OnReset(reset);
}

// Maps an index to its control and gives null for an index outside 0 to 5. OnBoundKey depends on
// that null to pass over a foreign id before it touches bounds.
wxSpinCtrlDouble* CutVolumeDialog::Spin(int index) const {
    wxSpinCtrlDouble* const spins[6] = {xMinSpin, xMaxSpin, yMinSpin, yMaxSpin, zMinSpin, zMaxSpin};
    return index >= 0 && index < 6 ? spins[index] : nullptr;
}

// Prepares the numbers only; the box in the scene is not placed here. Without an object all bounds
// are 0.
void CutVolumeDialog::Setup(Scene3D* cutScene, const std::shared_ptr<SceneData>& cutObject) {
    scene = cutScene;
    object = cutObject;
    SetTitle(
        wxString::Format(_("%s - %s"), _("Volume Cut"), object ? object->sourceFile.GetName() : wxString()));
    // The start is copied, so Reset returns to the values of this moment even if the object's
    // bounds change later.
    for (int i = 0; i < 6; ++i) startBounds[i] = object ? object->bounds[i] : 0;
    std::copy(startBounds, startBounds + 6, bounds);
    // Both spins of an axis span the whole axis, so a minimum can reach the maximum and back.
    for (int axis = 0; axis < 3; ++axis) {
        // Axis 1 takes elements 2 and 3. If they are -4 and 4, both y controls get that range and
        // a step of 0.08.
        const double low = startBounds[2 * axis], high = startBounds[2 * axis + 1];
        for (int i = 2 * axis; i <= 2 * axis + 1; ++i) {
            Spin(i)->SetRange(low, high);
            Spin(i)->SetIncrement((high - low) * 0.01);
        }
    }
    // Comes after the ranges, since a control limits its value to the range it has at that time.
    SetBounds(startBounds);
    Fit();
}

// Updates the stored bounds, the controls and the size line, but does not place the box, so a
// caller that wants the scene to follow must also call PlaceBox, as OnReset does.
void CutVolumeDialog::SetBounds(const double* b) {
    if (!b) return;
    // A caller may pass the member array itself, and std::copy does not allow the target to start
    // inside the source.
    if (b != bounds) std::copy(b, b + 6, bounds);
    for (int i = 0; i < 6; ++i) Spin(i)->SetValue(bounds[i]);  // a program change sends no event
    sizeText->SetLabel(wxString::Format(_("Size: %g x %g x %g."), bounds[1] - bounds[0],
                                        bounds[3] - bounds[2], bounds[5] - bounds[4]));
    Fit();
}

// Moves the scene's box to the six given bounds and draws the view. The widget and its
// representation are made on first use and then kept by the scene; this method does not switch the
// widget on.
void CutVolumeDialog::PlaceBox(const double* box) {
    if (!scene) return;
    if (!scene->boxWidget) scene->boxWidget = vtkSmartPointer<vtkBoxWidget2>::New();
    if (!scene->boxWidget->GetRepresentation()) scene->boxWidget->CreateDefaultRepresentation();
    if (auto* representation = vtkBoxRepresentation::SafeDownCast(scene->boxWidget->GetRepresentation())) {
        // PlaceWidget takes a pointer to non-const values, so it gets a copy and the caller's
        // array stays untouched.
        double placed[6];
        std::copy(box, box + 6, placed);
        representation->PlaceWidget(placed);
    }
    scene->Render();
}

// Changes just the one bound the event came from and places the whole box again with the other
// five as stored.
void CutVolumeDialog::OnBoundChanged(wxSpinDoubleEvent& event) {
    auto* spin = dynamic_cast<wxSpinCtrlDouble*>(event.GetEventObject());
    // The id gives the element: 10005 - 10002 = 3, which is y max. An id outside the six is
    // refused below, before it can index the array.
    const int index = event.GetId() - ID_XMIN;
    if (!spin || !spin->Validate() || index < 0 || index > 5) return;
    bounds[index] = spin->GetValue();
    PlaceBox(bounds);
}

void CutVolumeDialog::OnBoundKey(wxKeyEvent& event) {
    const int index = event.GetId() - ID_XMIN;
    wxSpinCtrlDouble* spin = Spin(index);
    const int key = event.GetKeyCode();
    double typed = 0;
    // Keys other than Enter are passed on, so normal editing and moving between controls still
    // work.
    if (!spin || (key != WXK_RETURN && key != WXK_NUMPAD_ENTER)) {
        // Tab leaves the control, which would take text that is no number as 0.
        if (spin && key == WXK_TAB && !TypedSpinValue(spin, &typed)) spin->SetValue(bounds[index]);
        event.Skip();
        return;
    }
    // Text that is no number changes neither the bound nor the box, and Enter is used up here.
    if (!TypedSpinValue(spin, &typed)) {
        spin->SetValue(bounds[index]);
        return;
    }
    spin->SetValue(typed);  // limited to the axis, as the arrows are
    // Compares the value after limiting. On an axis from 0 to 10 with a maximum of 8, typing 12
    // stores 10 and places the box, while typing 8 ends here without a redraw.
    if (spin->GetValue() == bounds[index]) return;
    bounds[index] = spin->GetValue();
    PlaceBox(bounds);
}

// Must be called while the scene still exists, because the pointer does not keep it alive. Other
// scenes are ignored. Afterwards PlaceBox and the button handlers find a null scene and leave it
// alone.
void CutVolumeDialog::ReleaseScene(Scene3D* goingScene) {
    if (!goingScene || goingScene != scene) return;
    if (IsShown()) Hide();
    scene = nullptr;
    object.reset();
}

// Hands the cut to the scene, which uses its own state: no bounds are passed from here. The event
// ends in this handler, so wxDialog does not process OK itself.
void CutVolumeDialog::OnOK(wxCommandEvent&) {
    if (!scene) return;
    scene->ApplyVolumeCut();
    scene->Render();
}

// Drops the cut by switching off the widget and clearing the interaction state, then redraws so
// the view shows it. With no scene bound, hiding the window is all that remains to do.
void CutVolumeDialog::OnCancel(wxCommandEvent&) {
    if (!scene) {
        Hide();
        return;
    }
    scene->EnableCutWidget(false, false);
    scene->interactionState = InteractionState::NoInteraction;
    scene->Render();
}

// Needs both the object and the scene; the six bounds do not change.
void CutVolumeDialog::OnInvert(wxCommandEvent&) {
    if (object && scene) scene->ToggleCutSide();
}

// Tests only the object, because PlaceBox checks the scene itself. The controls can therefore
// return to the start even when there is no box to move.
void CutVolumeDialog::OnReset(wxCommandEvent&) {
    if (!object) return;
    SetBounds(startBounds);
    TransferDataToWindow();
    // Changing the controls in SetBounds raises no event, so the box has to be placed explicitly.
    PlaceBox(startBounds);
}
