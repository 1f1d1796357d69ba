/*
 * Gathers the program's name, version, description and icon, builds the about box from them, and
 * shows it modally for the frame's about command.
 */
#include "app/ZeblinAboutBox.h"

#include <wx/icon.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"

wxAboutDialogInfo ZeblinAboutInfo() {
    wxAboutDialogInfo info;
    info.SetName(wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Zeblin"));
    info.SetVersion(_("3.0.0.0"));
    info.SetDescription(
        _("A high-performance, pre/post-processor and visualization tool for point cloud data."));
    // LoadImages makes appIcon even when no icon file loads, so the pointer alone does not prove a
    // usable icon.
    if (wxTheApp && wxGetApp().appIcon && wxGetApp().appIcon->IsOk()) info.SetIcon(*wxGetApp().appIcon);
    return info;
}

ZeblinAboutBox* CreateZeblinAboutBox(wxWindow* parent) {
    auto* box = new ZeblinAboutBox(ZeblinAboutInfo(), parent);
    box->SetTitle(_("About Zeblin"));
    box->Fit();
    return box;
}

void ZeblinFrame::OnAbout(wxCommandEvent&) {
    ZeblinAboutBox* box = CreateZeblinAboutBox(this);
    box->ShowModal();
    box->Destroy();
}
