#pragma once

// Stand-in for the notebook page until the scene-page class lands: the members the frame reads.
#include <memory>

#include <wx/filename.h>
#include <wx/panel.h>

class Profile;
class Scene3D;
class ZeblinFrame;
class wxStyledTextCtrl;

class ScenePanel : public wxPanel {
  public:
    ScenePanel(wxWindow* parent, int kind, std::shared_ptr<Profile> pageProfile)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
          pageKind(kind),
          profile(std::move(pageProfile)) {}

    int pageKind;
    std::shared_ptr<Profile> profile;
    Scene3D* scene = nullptr;
    wxStyledTextCtrl* textEditor = nullptr;
    wxFileName file;
    wxString statusText;
    bool firstSyncPending = true;
};
