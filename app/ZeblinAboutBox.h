#pragma once

#include <wx/aboutdlg.h>
#include <wx/generic/aboutdlgg.h>

// The program's about box: the toolkit's generic about dialog, adding nothing.
class ZeblinAboutBox : public wxGenericAboutDialog {
  public:
    ZeblinAboutBox(const wxAboutDialogInfo& info, wxWindow* parent) : wxGenericAboutDialog(info, parent) {}
};

// What the about box shows: name, version, description and icon.
wxAboutDialogInfo ZeblinAboutInfo();
// The about box, made on the parent with its title set and fitted; the caller shows and destroys it.
ZeblinAboutBox* CreateZeblinAboutBox(wxWindow* parent);
