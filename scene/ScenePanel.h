#pragma once

#include <memory>

#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/treebase.h>

#include "scene/SceneKinds.h"

class Profile;
class Scene3D;
class SceneData;
class SceneHost;
class wxStyledTextCtrl;
class wxStyledTextEvent;

// A page of the main notebook: a scene of kind 0-3 or, as page kind 4, a text editor. It remembers the
// frame's controls that belong to it so the frame can put them back when the page becomes current.
class ScenePanel : public wxPanel {
  public:
    enum { TextPage = 4 };

    ScenePanel(wxWindow* parent, int kind, std::shared_ptr<Profile> pageProfile);
    // A page of a scene of the kind.
    ScenePanel(wxWindow* parent, SceneKind kind, std::shared_ptr<Profile> pageProfile)
        : ScenePanel(parent, static_cast<int>(kind), std::move(pageProfile)) {}
    ~ScenePanel() override;

    // Whether the page is one of a scene of the kind.
    bool IsKind(SceneKind kind) const { return pageKind == static_cast<int>(kind); }

    // Makes the editor of a text page (a child filling the page).
    wxStyledTextCtrl* CreateTextEditor();

    int pageKind = 0;
    SceneHost* frame = nullptr;  // the main frame (the parent), not owned
    std::shared_ptr<Profile> profile;
    std::unique_ptr<Scene3D> scene;
    wxStyledTextCtrl* textEditor = nullptr;
    wxFileName file;
    wxString pageName;
    wxTreeItemId treeItem;
    bool firstSyncPending = true;
    bool activated = false;
    wxString fieldName;
    wxString filterExpression;
    int pointSize = 5;
    int displayModeIndex = 0;
    int cameraView = 0;
    bool boundingBoxShown = false;
    wxString statusText;
    bool useBackgroundImage = false;

  protected:
    void OnSize(wxSizeEvent& event);
    void OnUpdateUI(wxStyledTextEvent& event);

  private:
    wxDECLARE_CLASS(ScenePanel);
    wxDECLARE_EVENT_TABLE();
};

// The data of a scene-tree item: its page and, for an object's item, the object.
class ZeblinTreeItemData : public wxTreeItemData {
  public:
    ZeblinTreeItemData(ScenePanel* itemPage, std::shared_ptr<SceneData> itemObject);
    ~ZeblinTreeItemData() override;

    ScenePanel* page = nullptr;         // not owned
    std::shared_ptr<SceneData> object;  // empty for a page's own item
};
