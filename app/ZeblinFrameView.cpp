// View and animation commands of the menus and the toolbar: field colouring, display modes, zoom,
// steps, playing, synchronised pages, point size, lighting, scalar bar and the window itself.
#include <mutex>

#include <vtkCamera.h>
#include <vtkLODActor.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkScalarBarWidget.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

#include "base/LogMessages.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

namespace {

constexpr double kZoomStep = 1.1;

// Gives the keys back to the view after a toolbar control or a menu had them.
void FocusPage(ZeblinFrame& frame) {
    if (ScenePanel* page = frame.GetCurrentPage()) page->SetFocus();
}

void ZoomScene(ZeblinFrame& frame, double factor) {
    if (Scene3D* scene = frame.GetCurrentScene()) {
        scene->zoomFactor *= factor;
        if (scene->renderer) scene->renderer->GetActiveCamera()->Zoom(factor);
        scene->Render();
        scene->viewChanged = true;
    }
    FocusPage(frame);
}

// Pages whose scenes have steps to show: time series and image stacks.
bool HasSteps(const Scene3D& scene) {
    return scene.sceneKind == SceneKind::TimeSeries || scene.sceneKind == SceneKind::ImageStack;
}

// Shows the step on the scene's page and renders it.
void ShowStep(Scene3D& scene, int index) {
    scene.SelectStep(index, true, 0);
    scene.ShowStepStatus();
    scene.Render();
}

}  // namespace

// ---- Field choice ----------------------------------------------------------------------------------

void ZeblinFrame::OnFieldSelected(wxCommandEvent& event) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    wxBusyCursor busy;
    const long index = event.GetExtraLong();
    std::string name;  // entry 0: the display without field colouring
    if (fieldChoice && index > 0 && index < long(fieldChoice->GetCount()))
        name = fieldChoice->GetString(unsigned(index)).utf8_string();
    scene->ColorByField(name, false);
    // Only a series shows its step through part 0; an assembly's part 0 is a part of its own.
    if (scene->sceneKind == SceneKind::TimeSeries) {
        if (std::shared_ptr<SceneData> active = scene->GetActiveSceneData()) {
            vtkPointSet* shown = active->filteredDataSet ? static_cast<vtkPointSet*>(active->filteredDataSet)
                                                         : active->dataSet.GetPointer();
            scene->UpdatePartMapper(0, shown);
        }
    }
    scene->Render();
    FocusPage(*this);
}

// ---- Display modes -------------------------------------------------------------------------------

void ZeblinFrame::OnViewPoints(wxCommandEvent&) {
    SetDisplayMode(ID_VIEW_POINTS, "Points");
}

void ZeblinFrame::OnViewSpheres(wxCommandEvent&) {
    SetDisplayMode(ID_VIEW_SPHERES, "Spheres");
}

void ZeblinFrame::OnViewSolid(wxCommandEvent&) {
    SetDisplayMode(ID_VIEW_SOLID, "Solid");
}

void ZeblinFrame::OnViewWireframe(wxCommandEvent&) {
    SetDisplayMode(ID_VIEW_WIREFRAME, "Wireframe");
}

// ---- Zoom ------------------------------------------------------------------------------------------

void ZeblinFrame::OnZoomIn(wxCommandEvent&) {
    ZoomScene(*this, kZoomStep);
}

void ZeblinFrame::OnZoomOut(wxCommandEvent&) {
    // The exact inverse, so that in and out again is the view it was.
    ZoomScene(*this, 1.0 / kZoomStep);
}

// ---- Steps, playing and synchronised pages -----------------------------------------------------------

void ZeblinFrame::OnNextFrame(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) scene->NextStep();
}

void ZeblinFrame::OnPreviousFrame(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) scene->PreviousStep();
}

void ZeblinFrame::OnPlayAnimation(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    if (scene->interactionState == InteractionState::NoInteraction) {
        std::shared_ptr<Profile> profile = GetCurrentProfile();
        Profile defaults;
        const Profile& p = profile ? *profile : defaults;
        scene->Animate(true, int(ZeblinApp::GetAnimationModeIndex(p.ShowcaseMode)), p.ShowcaseAngleIncr,
                       p.ShowcaseAngleMax);
        // A series that cannot play (one step, a filter that does not parse) keeps its Play tool.
        SetAnimationButton(scene->interactionState == InteractionState::Animating);
    } else if (scene->interactionState == InteractionState::Animating) {
        scene->Animate(false, 0, 0, 0);
        SetAnimationButton(false);
    }
}

void ZeblinFrame::OnSynchronizeScenes(wxCommandEvent& event) {
    synchronize = toolBar && synchronizeTool ? toolBar->GetToolToggled(ID_SYNCHRONIZE) : event.IsChecked();
    if (toolBar && synchronizeTool) {
        if (const wxBitmap* bitmap = synchronize ? lockOnBitmap : lockBitmap)
            toolBar->SetToolBitmap(ID_SYNCHRONIZE, *bitmap);
        toolBar->Refresh();
    }
    if (!synchronize || !notebook) return;
    // Synchronised pages start together at their first step.
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        auto* page = dynamic_cast<ScenePanel*>(notebook->GetPage(i));
        Scene3D* scene = page && page->pageKind != ScenePanel::TextPage ? page->scene.get() : nullptr;
        if (scene && HasSteps(*scene) && scene->currentIndex != 0) ShowStep(*scene, 0);
    }
}

void ZeblinFrame::SynchronizeScenes(Scene3D* source) {
    if (!synchronize || !source || !notebook) return;
    const int step = source->currentIndex;
    if (step < 0) return;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        auto* page = dynamic_cast<ScenePanel*>(notebook->GetPage(i));
        // Text pages have no scene; assemblies and charts have no steps to follow.
        Scene3D* scene = page && page->pageKind != ScenePanel::TextPage ? page->scene.get() : nullptr;
        if (!scene || scene == source || !HasSteps(*scene)) continue;
        size_t steps = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
            steps = scene->objects.size();
        }
        // A page with fewer steps stays where it is.
        if (steps > size_t(step)) ShowStep(*scene, step);
    }
}

// ---- Point size, lighting, scalar bar ------------------------------------------------------------------

void ZeblinFrame::OnPointSize(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (scene && pointSizeControl) {
        const int size = pointSizeControl->GetValue();
        bool any = false;
        {
            std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
            for (auto& actor : scene->partActors) {
                if (!actor) continue;
                actor->GetProperty()->SetPointSize(float(size));
                any = true;
            }
        }
        if (any) {
            scene->Render();
            scene->viewChanged = true;
        }
    }
    FocusPage(*this);
}

void ZeblinFrame::OnLighting(wxCommandEvent& event) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    wxBusyCursor busy;
    // The menu item has toggled itself.
    scene->SetLighting(event.IsChecked(), false);
}

void ZeblinFrame::OnScalarBar(wxCommandEvent& event) {
    Scene3D* scene = GetCurrentScene();
    if (!scene || scene->sceneKind != SceneKind::TimeSeries) return;
    wxBusyCursor busy;
    scene->showScalarBar = event.IsChecked();
    // A bar only means something while a field colours the scene.
    const bool shown = scene->showScalarBar && !scene->colorFieldName.empty();
    if (scene->scalarBarWidget) scene->scalarBarWidget->SetEnabled(shown);
    if (scene->scalarBarActor && scene->scalarBarActor->GetLookupTable())
        scene->scalarBarActor->SetVisibility(shown);
    scene->Render();
    scene->viewChanged = true;
}

// ---- The window and its panes ------------------------------------------------------------------------

void ZeblinFrame::OnResetWindowLayout(wxCommandEvent&) {
    // A maximised window would keep the screen's size.
    if (IsMaximized()) Maximize(false);
    SetSize(wxSize(1366, 768));
}

void ZeblinFrame::OnSize(wxSizeEvent& event) {
    // The docking layout and the toolkit see the event in every case.
    event.Skip();
    if (closing || IsBeingDeleted() || !notebook) return;
    Scene3D* scene = GetCurrentScene();
    // Frames recorded while playing all have the size the animation started with.
    if (scene && scene->interactionState == InteractionState::Animating) return;
    if (notebook->GetPageCount() > 0) {
        const wxSize size = notebook->GetClientSize();
        // A window without height (minimised, not yet shown) has no aspect ratio.
        if (size.y > 0)
            PostLogMessage(wxString::Format(_("Width=%d, Height=%d, Aspect ratio=%g."), size.x, size.y,
                                            double(size.x) / double(size.y)));
    }
    Layout();
}

void ZeblinFrame::OnShowFileBrowser(wxCommandEvent& event) {
    const bool show = event.IsChecked();
    if (show) {
        CreateFileBrowser();
    } else {
        DestroyFileBrowser();
        auiManager.Update();
    }
    wxGetApp().showFileBrowser = show;
}
