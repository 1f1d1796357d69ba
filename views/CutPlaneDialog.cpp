/*
 * Passes the user's choices for a plane cut to the scene and shows where the plane stands. Create
 * builds the controls, and Setup then binds the window to a scene, an object and an axis; it needs
 * those controls to exist. Arrow clicks and typed text both end in SetCutPlanePosition, while
 * ShowCutPosition brings a position the other way, into the window. The member position holds the
 * last accepted value, which replaces unreadable text and tells whether typed text changes
 * anything. ReleaseScene undoes the binding, after which the handlers find no scene to act on.
 */
#include "views/CutPlaneDialog.h"

#include <algorithm>
#include <cmath>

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
constexpr int ID_POSITION = 10002;
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CutPlaneDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CutPlaneDialog, wxDialog)
    EVT_SPINCTRLDOUBLE(ID_POSITION, CutPlaneDialog::OnPositionChanged)
    EVT_TEXT_ENTER(ID_POSITION, CutPlaneDialog::OnPositionEnter)
    EVT_BUTTON(wxID_OK, CutPlaneDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, CutPlaneDialog::OnCancel)
    EVT_BUTTON(wxID_APPLY, CutPlaneDialog::OnInvert)
    EVT_BUTTON(wxID_HELP, CutPlaneDialog::OnReset)
wxEND_EVENT_TABLE();
// clang-format on

CutPlaneDialog::CutPlaneDialog(wxWindow* parent, wxWindowID id, const wxString& caption) {
    Create(parent, id, caption);
}

bool CutPlaneDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption) {
    // Command events from the controls stop at this dialog, so a parent with handlers for the same
    // stock ids does not receive them.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // No system menu and no close box: the cut ends only through OK or Cancel.
    if (!wxDialog::Create(parent, id, caption, wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog"))
        return false;
    // The order matters: the size hints are computed from the controls, and centring needs the
    // final size.
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CutPlaneDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* info = new wxFlexGridSizer(3, 1, 0, 0);
    info->AddGrowableCol(0, 1);
    top->Add(info, 0, wxEXPAND, 0);
    sizeText =
        new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    info->Add(sizeText, 0, wxALL, 5);
    rangeText =
        new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    info->Add(rangeText, 0, wxALL, 5);

    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Plane Position"));
    info->Add(box, 0, wxEXPAND | wxALL, 5);
    auto* row = new wxFlexGridSizer(1, 2, 0, 0);
    row->AddGrowableCol(0, 1);
    box->Add(row, 0, wxEXPAND, 0);
    axisLabel = new wxStaticText(box->GetStaticBox(), wxID_STATIC, wxEmptyString);
    row->Add(axisLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The range of 0 to 100 is only a start; Setup replaces it with the object's extent. Without
    // wxTE_PROCESS_ENTER the control would not send the event that OnPositionEnter handles.
    positionSpin = new wxSpinCtrlDouble(box->GetStaticBox(), ID_POSITION, wxEmptyString, wxDefaultPosition,
                                        wxSize(120, -1), wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 100, 0, 1,
                                        "wxSpinCtrlDouble");
    positionSpin->SetDigits(6);
    // GTK puts both spin buttons beside the text: the control grows to the width they need.
    positionSpin->SetMinSize(wxSize(std::max(120, positionSpin->GetBestSize().x), -1));
    row->Add(positionSpin, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    positionSpin->Bind(wxEVT_KEY_DOWN, &CutPlaneDialog::OnPositionKey, this);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    ok->SetDefault();
    buttons->AddButton(ok);
    // wxStdDialogButtonSizer places only buttons with ids it knows, so Invert and Reset borrow the
    // Apply and Help ids; the event table maps those ids to OnInvert and OnReset.
    buttons->AddButton(new wxButton(this, wxID_APPLY, _("&Invert"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Reset"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->Realize();

    // On first creation there is no scene or object yet, so this call returns at once.
    wxCommandEvent reset;
    OnReset(reset);
}

// Fills the window but does not move the scene's plane; the first call to the scene comes from a
// user action. A null object gives a range of 0 to 0 and leaves the information lines as they
// were.
void CutPlaneDialog::Setup(Scene3D* cutScene, const std::shared_ptr<SceneData>& cutObject, int cutAxis,
                           double start) {
    scene = cutScene;
    object = cutObject;
    axis = cutAxis;
    position = startPosition = start;
    // The bounds hold a minimum and a maximum for each axis, so axis 1 reads elements 2 and 3.
    // Only this index falls back to x; the member axis keeps the value it was given.
    const int a = axis >= 0 && axis <= 2 ? axis : 0;
    rangeMin = object ? object->bounds[2 * a] : 0;
    rangeMax = object ? object->bounds[2 * a + 1] : 0;

    SetTitle(wxString::Format("%s - %s", _("Plane Cut"), object ? object->sourceFile.GetName() : wxString()));
    axisLabel->SetLabel(axis == 1 ? "Y:" : axis == 2 ? "Z:" : "X:");
    // The range has to come before the value, or the range of the previous cut would limit the new
    // start.
    positionSpin->SetRange(rangeMin, rangeMax);
    // One arrow click moves a hundredth of the extent: a range from -50 to 150 gives a step of 2.
    positionSpin->SetIncrement((rangeMax - rangeMin) * 0.01);
    positionSpin->SetValue(start);  // a program change sends no event
    UpdateInfo(object ? object->bounds : nullptr);
    Fit();
}

// Uses the member axis to pick the second line, so axis must be set first. Bounds of 0, 10, -2, 2,
// 1, 4 with axis 1 give the size 10 x 4 x 3 and a Y range of -2 to 2.
void CutPlaneDialog::UpdateInfo(const double* b) {
    if (!b) return;
    sizeText->SetLabel(wxString::Format(_("Size: %g x %g x %g."), b[1] - b[0], b[3] - b[2], b[5] - b[4]));
    static const char* const names[] = {"X Range", "Y Range", "Z Range"};
    const int a = axis >= 0 && axis <= 2 ? axis : 0;
    rangeText->SetLabel(wxString::Format(_("%s: %g to %g."), names[a], b[2 * a], b[2 * a + 1]));
    // The new labels may be wider than the old ones, so the window is sized again.
    Fit();
}

// Does not call the scene, so a position reported by it is not sent back.
void CutPlaneDialog::ShowCutPosition(double value) {
    position = value;
    positionSpin->SetValue(value);
}

void CutPlaneDialog::OnPositionChanged(wxSpinDoubleEvent& event) {
    if (Validate() && scene) {
        position = positionSpin->GetValue();
        scene->SetCutPlanePosition(position, axis);
    }
    // Skipping lets other handlers of the same event run as well.
    event.Skip();
}

// Where Enter arrives as a text event too, a second call does no harm: the value then equals
// position and the scene is not called.
void CutPlaneDialog::OnPositionEnter(wxCommandEvent&) {
    MoveToTypedPosition();
}

void CutPlaneDialog::OnPositionKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        MoveToTypedPosition();
        return;
    }
    // Tab leaves the control, which would take text that is no number as 0.
    double typed = 0;
    // The last accepted position goes back into the control before the focus leaves; the event is
    // still skipped, so Tab moves on as usual.
    if (key == WXK_TAB && !TypedSpinValue(positionSpin, &typed)) positionSpin->SetValue(position);
    event.Skip();
}

void CutPlaneDialog::MoveToTypedPosition() {
    if (!Validate()) return;
    double typed = 0;
    if (!TypedSpinValue(positionSpin, &typed)) {
        // Text that is no number moves nothing; the control shows where the plane is.
        positionSpin->SetValue(position);
        return;
    }
    positionSpin->SetValue(typed);  // limited to the range, as the control limits its arrows
    // Reads the value back because the control may have limited it. With a range of 0 to 10 and
    // the plane at 4, typing 25 moves it to 10, and typing 4 leaves the scene alone.
    const double value = positionSpin->GetValue();
    if (value != position || std::isnan(value) || std::isnan(position)) {
        position = value;
        if (scene) scene->SetCutPlanePosition(position, axis);
    }
}

// The scene pointer is not owned, so this has to be called before that scene is destroyed. A call
// for another scene changes nothing; for the bound one it also gives up this window's share of the
// object.
void CutPlaneDialog::ReleaseScene(Scene3D* goingScene) {
    if (!goingScene || goingScene != scene) return;
    if (IsShown()) Hide();
    scene = nullptr;
    object.reset();
}

// The event is not skipped, so wxDialog's own OK handling does not run, and nothing in this method
// hides the window.
void CutPlaneDialog::OnOK(wxCommandEvent&) {
    if (!scene) return;
    scene->ApplyPlaneCut();
    scene->Render();
}

// With a scene, the cut widget is switched off and the interaction state cleared before the view
// is drawn again. Without one there is nothing to drop, and the window just hides.
void CutPlaneDialog::OnCancel(wxCommandEvent&) {
    if (!scene) {
        Hide();
        return;
    }
    scene->EnableCutWidget(false, false);
    scene->interactionState = InteractionState::NoInteraction;
    scene->Render();
}

// The plane's position and the spin control stay as they are.
void CutPlaneDialog::OnInvert(wxCommandEvent&) {
    if (object && scene) scene->ToggleCutSide();
}

void CutPlaneDialog::OnReset(wxCommandEvent&) {
    if (!object || !scene) return;
    position = startPosition;
    positionSpin->SetValue(startPosition);
    // Setting the spin control raises no event, so the scene must be told of the start position
    // directly.
    scene->SetCutPlanePosition(position, axis);
}
