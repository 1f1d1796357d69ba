#pragma once

// A scene page with the cut widgets and mappers the cut and undo operations work on, and a frame
// stand-in that records what the scene asks of its cut tool dialogs.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkBoxRepresentation.h>
#include <vtkBoxWidget2.h>
#include <vtkCellArray.h>
#include <vtkImplicitPlaneWidget.h>
#include <vtkLODActor.h>
#include <vtkPlaneCollection.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "scene/CutTools.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "support/TestSupport.h"

namespace zeblin::test {

struct FakePlaneTool : CutPlaneTool {
    void Setup(Scene3D* s, const std::shared_ptr<SceneData>& o, int a, double p) override {
        scene = s;
        object = o;
        axis = a;
        setupPosition = p;
        ++setups;
    }
    int GetCutAxis() const override { return axis; }
    void ShowCutPosition(double p) override { shownPositions.push_back(p); }
    void ShowTool(bool show) override { shown = show; }
    bool IsToolShown() const override { return shown; }
    void ReleaseScene(Scene3D* s) override { released.push_back(s); }

    Scene3D* scene = nullptr;
    std::shared_ptr<SceneData> object;
    int axis = -1, setups = 0;
    double setupPosition = 0;
    std::vector<double> shownPositions;
    std::vector<Scene3D*> released;
    bool shown = false;
};

struct FakeVolumeTool : CutVolumeTool {
    void Setup(Scene3D*, const std::shared_ptr<SceneData>& o) override {
        object = o;
        ++setups;
    }
    void SetBounds(const double b[6]) override { bounds.assign(b, b + 6); }
    void ShowTool(bool show) override { shown = show; }
    bool IsToolShown() const override { return shown; }
    void ReleaseScene(Scene3D* s) override { released.push_back(s); }

    std::shared_ptr<SceneData> object;
    std::vector<double> bounds;
    std::vector<Scene3D*> released;
    int setups = 0;
    bool shown = false;
};

struct FakeCutHost : SceneHost {
    void PostPageStatus(ScenePanel*, const wxString&) override {}
    void SetPageStatusText(ScenePanel*, const wxString&, int) override {}
    void PostSyncUI() override {}
    CutPlaneTool* GetPlaneCutTool(bool create) override {
        planeMade |= create;
        return planeMade ? &plane : nullptr;
    }
    CutVolumeTool* GetVolumeCutTool(bool create) override {
        volumeMade |= create;
        return volumeMade ? &volume : nullptr;
    }
    FakePlaneTool plane;
    FakeVolumeTool volume;
    bool planeMade = false, volumeMade = false;
};

// Points on a line along x at x = 0, 1, ..., n - 1 (y = z = 0), one vertex cell each.
inline vtkSmartPointer<vtkPolyData> MakeLine(int n, double y = 0) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    vtkNew<vtkCellArray> verts;
    for (int i = 0; i < n; ++i) {
        vtkIdType id = pts->InsertNextPoint(i, y, 0);
        verts->InsertNextCell(1, &id);
    }
    poly->SetPoints(pts);
    poly->SetVerts(verts);
    return poly;
}

inline int PlaneCount(vtkMapper* mapper) {
    return mapper && mapper->GetClippingPlanes() ? mapper->GetClippingPlanes()->GetNumberOfItems() : 0;
}

class CutSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        window = new wxFrame(nullptr, wxID_ANY, "cuts");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        window->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(window, sizer, std::make_shared<Profile>());
        scene->frame = &host;
        MakeWidgets();
    }
    void TearDown() override {
        scene.reset();
        if (window) window->Destroy();
    }

    // What the scene's widget set-up gives a time series: the two cut widgets on the scene's
    // interactor, the main mapper and actor, and the one actor the steps share.
    void MakeWidgets() {
        scene->boxWidget = vtkSmartPointer<vtkBoxWidget2>::New();
        scene->boxWidget->SetInteractor(scene->interactor);
        scene->boxWidget->KeyPressActivationOff();
        auto rep = vtkSmartPointer<vtkBoxRepresentation>::New();
        rep->SetPlaceFactor(1.05);
        scene->boxWidget->SetRepresentation(rep);
        scene->planeWidget = vtkSmartPointer<vtkImplicitPlaneWidget>::New();
        scene->planeWidget->SetInteractor(scene->interactor);
        scene->planeWidget->KeyPressActivationOff();
        scene->planeWidget->SetPlaceFactor(1.05);
        scene->planeWidget->OutsideBoundsOn();
        scene->planeWidget->OutlineTranslationOff();
        scene->planeWidget->OriginTranslationOff();
        scene->mainMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        scene->mainActor = vtkSmartPointer<vtkLODActor>::New();
        scene->mainActor->SetMapper(scene->mainMapper);
        scene->mainActor->VisibilityOff();
        auto stepActor = vtkSmartPointer<vtkLODActor>::New();
        stepActor->SetMapper(vtkSmartPointer<vtkPolyDataMapper>::New());
        scene->partActors.push_back(stepActor);
    }

    // Adds a step (or part) holding the poly data and makes the first one current.
    std::shared_ptr<SceneData> AddObject(vtkPolyData* poly) {
        auto object = std::make_shared<SceneData>(scene.get());
        object->InitFromPointSet(poly);
        object->index = static_cast<int>(scene->objects.size());
        scene->objects.push_back(object);
        if (!scene->currentObject) Show(0);
        return object;
    }

    // Makes a step current the way showing it does for the cuts: its pending cuts are applied.
    void Show(int index) {
        scene->currentIndex = index;
        scene->currentObject = scene->objects[index];
        scene->ApplyPendingVolumeCuts();
        scene->planeWidget->PlaceWidget(scene->currentObject->bounds);
    }

    // Moves the volume-cut box as a drag of its handles would.
    void PlaceBox(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
        auto* rep = vtkBoxRepresentation::SafeDownCast(scene->boxWidget->GetRepresentation());
        const double b[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
        rep->SetPlaceFactor(1.0);
        rep->PlaceWidget(const_cast<double*>(b));
        rep->SetPlaceFactor(1.05);
    }

    vtkMapper* StepMapper() { return scene->partActors[0]->GetMapper(); }

    wxFrame* window = nullptr;
    FakeCutHost host;
    std::unique_ptr<Scene3D> scene;
};

}  // namespace zeblin::test
