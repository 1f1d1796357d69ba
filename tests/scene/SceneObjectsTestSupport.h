#pragma once

// A main window with a scene tree for tests of objects entering scenes and of their display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkJPEGWriter.h>
#include <vtkLODActor.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "base/FrameEvents.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/ScenePanel.h"
#include "scene/ScenePolyDataMapper.h"
#include "support/TestSupport.h"
#include "ViewTestSupport.h"

// Names of their own: other scene fixtures have helpers of the same names.
namespace zeblin::test::objects {

// A main window with a scene tree that records what scenes ask of it.
class TreeFrame : public wxFrame, public SceneHost {
  public:
    TreeFrame() : wxFrame(nullptr, wxID_ANY, "objects", wxPoint(0, 0), wxSize(400, 300)) {
        tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(100, 300),
                              wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_EDIT_LABELS);
        root = tree->AddRoot("Scenes");
        Bind(EVT_REDRAW_SCENE, [this](wxCommandEvent&) { ++redraws; });
    }
    // The pages go while the tree and the records they call into still live, as with the main frame.
    ~TreeFrame() override { DestroyChildren(); }
    void PostPageStatus(ScenePanel*, const wxString& text) override { statuses.push_back(text); }
    void SetPageStatusText(ScenePanel*, const wxString&, int) override {}
    void PostSyncUI() override { ++syncs; }
    wxTreeCtrl* GetSceneTree() override { return tree; }
    wxTreeItemId GetSceneTreeRoot() override { return root; }
    void UpdatePageTitle(ScenePanel* page) override { titled.push_back(page); }
    void SynchronizeScenes(Scene3D* source) override { synchronized.push_back(source); }
    std::string GetFilterText(ScenePanel*) override { return filterText; }

    wxTreeCtrl* tree = nullptr;
    wxTreeItemId root;
    int syncs = 0;
    int redraws = 0;
    std::vector<ScenePanel*> titled;
    std::vector<Scene3D*> synchronized;
    std::string filterText;          // the "Filter:" box
    std::vector<wxString> statuses;  // posted page status texts
};

// n points on a line from (x0, 0, 0) with spacing 1 and a field "T" = i.
inline vtkSmartPointer<vtkPolyData> MakeLine(int n, double x0 = 0) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> vertices;
    vtkNew<vtkFloatArray> t;
    t->SetName("T");
    for (int i = 0; i < n; ++i) {
        vtkIdType id = points->InsertNextPoint(x0 + i, 0, 0);
        vertices->InsertNextCell(1, &id);
        t->InsertNextValue(static_cast<float>(i));
    }
    poly->SetPoints(points);
    poly->SetVerts(vertices);
    poly->GetPointData()->AddArray(t);
    return poly;
}

// A frame with a scene tree, and pages with scenes of any kind on it.
class SceneObjectsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new TreeFrame;
        wxTheApp->SetTopWindow(frame);
        sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(frame->tree, 0, wxEXPAND);
        frame->SetSizer(sizer);
        profile = std::make_shared<Profile>();
    }
    void TearDown() override {
        if (frame) {
            wxTheApp->SetTopWindow(nullptr);
            frame->Destroy();
            PumpFor(20);
            // The frame goes now, not in whichever later test next runs the idle work.
            wxTheApp->ProcessIdle();
        }
    }

    Scene3D* MakeScene(SceneKind kind) {
        page = new ScenePanel(frame, kind, profile);
        auto* pageSizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(pageSizer);
        page->scene = std::make_unique<Scene3D>(page, pageSizer, profile);
        sizer->Add(page, 1, wxEXPAND);
        frame->Layout();
        Scene3D* scene = page->scene.get();
        scene->sceneKind = kind;
        scene->CreateWidgets();
        return scene;
    }

    std::shared_ptr<SceneData> MakeObject(Scene3D* scene, const std::string& file, vtkPolyData* data) {
        auto object = std::make_shared<SceneData>(scene);
        object->InitFromPointSet(data);
        object->sourceFile = wxFileName("/data/" + file);
        (*object->fieldTable)["T"] = std::make_unique<FieldInfo>("T", "float", false, "", "Other");
        return object;
    }

    std::vector<wxString> ChildTexts(wxTreeItemId parent) {
        std::vector<wxString> texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = frame->tree->GetFirstChild(parent, cookie); c.IsOk();
             c = frame->tree->GetNextChild(parent, cookie))
            texts.push_back(frame->tree->GetItemText(c));
        return texts;
    }

    TreeFrame* frame = nullptr;
    wxBoxSizer* sizer = nullptr;
    ScenePanel* page = nullptr;
    std::shared_ptr<Profile> profile;
};

}  // namespace zeblin::test::objects
