// View > Vectors and the vector question that it and the view's keys v, v ask.
#include <algorithm>
#include <memory>
#include <string>

#include <wx/arrstr.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "views/VectorSetupDialog.h"

namespace {

// The profile's definitions, separated by ";", in text order and without empty pieces.
wxArrayString SplitVectorDefinitions(const std::string& text) {
    wxArrayString definitions;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        if (end > start) definitions.Add(wxString::FromUTF8(text.substr(start, end - start)));
        start = end + 1;
    }
    return definitions;
}

}  // namespace

bool ZeblinFrame::SetupVectors(Scene3D* scene) {
    std::shared_ptr<Profile> profile = GetCurrentProfile();
    const wxArrayString definitions = SplitVectorDefinitions(profile ? profile->Vectors : std::string());
    if (definitions.empty()) {
        ZeblinApp::ShowError(this, _("There are no vectors defined in the profile."), _("Error"));
        return false;
    }

    VectorSetupDialog dialog;
    dialog.vectorDefinitions = &definitions;
    dialog.SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!dialog.Create(this, 10000, _("Vector Setup"), wxDefaultPosition, wxDefaultSize,
                       wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL, "dialog"))
        return false;
    dialog.CreateControls();
    dialog.GetSizer()->SetSizeHints(&dialog);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK || !scene) return false;
    return scene->DefineVectors(dialog.vectorChoice->GetStringSelection().utf8_string(), dialog.scaleFactor);
}

void ZeblinFrame::OnViewVectors(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (scene && SetupVectors(scene)) {
        SetDisplayMode(ID_VIEW_VECTORS, "Vectors");
        return;
    }
    // The click checked the item; nothing else of the menu changes.
    CheckViewMenuItem(ID_VIEW_VECTORS, false);
}
