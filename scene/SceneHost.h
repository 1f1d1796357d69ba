#pragma once

#include <memory>
#include <string>

#include <vtkContextView.h>
#include <vtkSmartPointer.h>
#include <wx/string.h>
#include <wx/treebase.h>

class CutPlaneTool;
class Profile;
class CutVolumeTool;
class Scene3D;
class ScenePanel;
class wxTreeCtrl;
class wxWindow;

// What pages and scenes need of the main frame. The frame implements it; pages and scenes find it as
// the application's top window (FindSceneHost) or their parent, so this folder needs no frame header.
class SceneHost {
  public:
    virtual ~SceneHost() = default;

    // Any thread: posts the text for status-bar field 1 of the page.
    virtual void PostPageStatus(ScenePanel* page, const wxString& text) = 0;
    // GUI thread: shows the text in the given status-bar field while the page is current.
    virtual void SetPageStatusText(ScenePanel* page, const wxString& text, int field) = 0;
    // Any thread: posts the UI synchronisation of the current page.
    virtual void PostSyncUI() = 0;

    // GUI thread: the text of the frame's "Filter:" box (UTF-8) as the page's scene uses it when it
    // filters: what the box holds now for the current page, the expression the page kept when it was
    // left for any other page; empty where the host has no box.
    virtual std::string GetFilterText(ScenePanel* /*page*/) { return std::string(); }

    // ---- Cuts: the frame's cut tool dialogs as the scene uses them, made on the first call when
    // create is set, then the same ones; null where the frame has none.
    virtual CutPlaneTool* GetPlaneCutTool(bool create = true) {
        (void)create;
        return nullptr;
    }
    virtual CutVolumeTool* GetVolumeCutTool(bool create = true) {
        (void)create;
        return nullptr;
    }

    // ---- Objects and steps ----
    // GUI thread: the scene tree and its hidden root item; null when the host shows no tree.
    virtual wxTreeCtrl* GetSceneTree() { return nullptr; }
    virtual wxTreeItemId GetSceneTreeRoot() { return wxTreeItemId(); }
    // GUI thread: the page's tab text after its step or slice changed. The frame's own
    // UpdatePageTitle overrides this.
    virtual void UpdatePageTitle(ScenePanel* /*page*/) {}
    // GUI thread: brings the other pages to the source's step while they are synchronised. The
    // frame's own SynchronizeScenes overrides this.
    virtual void SynchronizeScenes(Scene3D* /*source*/) {}

    // ---- Charts: GUI thread. Adds and selects a chart page showing the view, its render window sized
    // width x height, titled with the text; the page, or null where the host makes no pages.
    virtual ScenePanel* CreateChartPage(vtkSmartPointer<vtkContextView> /*chartView*/,
                                        std::shared_ptr<Profile> /*profile*/, const wxString& /*title*/,
                                        int /*width*/, int /*height*/) {
        return nullptr;
    }

    // ---- picking: what the keys of the 3-D view ask of the frame (GUI thread; default: nothing)
    // Shows the play tool as playing (stop image) or not.
    virtual void SetAnimationButton(bool /*playing*/) {}
    // Asks which vector definition to show; true when one was set up.
    virtual bool SetupVectors(Scene3D* /*scene*/) { return false; }
    // Checks or unchecks a check item of the View menu (in every menu bar that has it).
    virtual void CheckViewMenuItem(int /*id*/, bool /*check*/) {}
    // Opens the scalar-bar range prompt of the scene once the current event is done.
    virtual void QueueScalarBarSettings(Scene3D* /*scene*/) {}

    // ---- Edit geometry: the scene's edit has ended; the dialog that edited it lets go of the scene
    // and its object.
    virtual void EditGeometryEnded(Scene3D* /*scene*/) {}
};

// The host behind a window (the window itself when it is one), else null.
SceneHost* AsSceneHost(wxWindow* window);
// The host of the application's top window, else null.
SceneHost* FindSceneHost();
