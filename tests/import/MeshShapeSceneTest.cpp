// Triangle meshes and finite-element models opened as CAD shapes on an assembly page, as File > Open
// does with "Use Extended Reader": their faces are picked like any CAD part's, and a wireframe page
// shows only their edges.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <vtkCamera.h>
#include <vtkCellData.h>
#include <vtkCoordinate.h>
#include <vtkDataArray.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "import/FileOptionsData.h"
#include "import/ReaderContext.h"
#include "scene/CadDisplayModeFilter.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

// Cells of the data by what they show.
int CellsOfType(vtkPointSet* data, CadMeshType type) {
    // Returns -1 when the array is missing, so a test that expects no cells of a type cannot pass
    // on data that carries no types at all.
    vtkDataArray* types = data->GetCellData()->GetArray(CadShapeSource::MeshTypeArrayName);
    if (!types) return -1;
    int count = 0;
    for (vtkIdType c = 0; c < types->GetNumberOfTuples(); ++c)
        count += types->GetTuple1(c) == static_cast<double>(type);
    return count;
}

// Builds a Scene3D in a real, shown frame. A fatal failure in SetUp keeps the test body from
// running, but TearDown still runs, so it has to cope with members that were not set yet.
class MeshShapeSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "mesh shapes", wxPoint(0, 0), wxSize(400, 400));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
        view = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        ASSERT_NE(view, nullptr);
        frame->Show();
        frame->Layout();
        // Picks at computed pixels need the view at its final size.
        auto settled = [&] {
            // The render window's size and the wx client size are compared because a resize
            // reaches VTK later than wx. The test on 100 rejects the tiny size a window can have
            // before its first layout.
            const int* size = view->GetRenderWindow()->GetSize();
            const wxSize client = view->GetClientSize();
            return view->IsGLReady() && client.x > 100 && size[0] == client.x && size[1] == client.y;
        };
        ASSERT_TRUE(PumpUntil(settled));
        PumpFor(50);
    }

    void TearDown() override {
        // The scene was built on the frame and its sizer, so it goes while both still exist.
        scene.reset();
        // The reads' progress dialogs go inside the event loop they were made in.
        if (wxTheApp) wxTheApp->ProcessIdle();
        // Destroy on a top-level window only queues it for deletion; the pumping below lets the
        // event loop carry that out before the next test.
        if (frame) frame->Destroy();
        PumpFor(20);
    }

    bool Open(const std::string& path) {
        FileOptionsData options;
        options.useExtendedReader = true;
        auto files = std::make_unique<wxArrayString>();
        files->Add(wxString::FromUTF8(path));
        return scene->OpenFiles(std::move(files), SceneKind::Assembly, options);
    }

    // A left click at the pixel of a world point, through the interactor's observers.
    void ClickAt(double x, double y, double z) {
        // The conversion goes through the renderer's active camera, so the camera must be in its
        // final place before a click. Display coordinates and event positions both count from the
        // lower left, so y is not flipped.
        vtkNew<vtkCoordinate> c;
        c->SetCoordinateSystemToWorld();
        c->SetValue(x, y, z);
        const double* d = c->GetComputedDoubleDisplayValue(scene->renderer);
        scene->interactor->SetEventInformation(static_cast<int>(std::lround(d[0])),
                                               static_cast<int>(std::lround(d[1])), 0, 0);
        // Press and release share one position, so this is a click and not a drag.
        scene->interactor->InvokeEvent(vtkCommand::LeftButtonPressEvent, nullptr);
        scene->interactor->InvokeEvent(vtkCommand::LeftButtonReleaseEvent, nullptr);
    }

    TempDir dir;
    wxFrame* frame = nullptr;
    std::unique_ptr<Scene3D> scene;
    wxVTKRenderWindowInteractor* view = nullptr;
};

}  // namespace

TEST_F(MeshShapeSceneTest, AFacePickOfAnStlShapeReturnsTheFaceUnderTheCursor) {
    MessageRecorder boxes;
    ASSERT_TRUE(Open(WriteCubeStl(dir.File("cube.stl"))));
    ASSERT_EQ(scene->objects.size(), 1u);
    const std::shared_ptr<SceneData> cube = scene->objects[0];
    EXPECT_EQ(cube->fileType, "stl");
    ASSERT_TRUE(cube->cadShape);
    EXPECT_NE(cube->cadShape->GetId(), 0);
    // A cube has six sides of two triangles each, and each triangle becomes a face of its own: 6 *
    // 2 = 12.
    EXPECT_EQ(CellsOfType(cube->dataSet, CadMeshType::Face), 12);
    EXPECT_TRUE(scene->hasShapes);

    vtkCamera* camera = scene->renderer->GetActiveCamera();
    // Seen from (1.5, 2, 4), the sides at x = 0.5 and z = 0.5 both face the camera. ResetCamera
    // changes the distance but keeps this direction.
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(1.5, 2, 4);
    camera->SetViewUp(0, 1, 0);
    scene->renderer->ResetCamera();
    view->GetRenderWindow()->Render();
    scene->SetPickingMode(PickingKind::PickFace, false, true);

    // Points inside one triangle of the top (z = 0.5) and the side (x = 0.5), away from the diagonals.
    const double points[][3] = {{-0.25, 0.1, 0.5}, {0.5, -0.1, 0.25}};
    for (const auto& p : points) {
        ClickAt(p[0], p[1], p[2]);
        const PickedFace& pick = scene->currentPick;
        ASSERT_TRUE(pick.valid);
        EXPECT_EQ(pick.object, cube);
        EXPECT_EQ(pick.shapeId, cube->cadShape->GetId());
        const TopoDS_Shape face = cube->cadShape->GetSubShape(pick.subShapeId);
        ASSERT_FALSE(face.IsNull());
        ASSERT_EQ(face.ShapeType(), TopAbs_FACE);
        // The box of the face is widened by its tolerance, so a flat triangle has a small
        // thickness; hence the limit of 1e-3 below and not zero.
        Bnd_Box box;
        BRepBndLib::Add(face, box);
        EXPECT_FALSE(box.IsOut(gp_Pnt(p[0], p[1], p[2])));
        // The picked face is a triangle flat in the clicked side, not one of the sides behind it.
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        // The clicked side decides which extent must be thin: z for the first point, x for the
        // second.
        EXPECT_LT(p[2] == 0.5 ? z1 - z0 : x1 - x0, 1e-3);
    }
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(MeshShapeSceneTest, WireframePagesShowOnlyTheEdgesOfMeshAndModelShapes) {
    const std::string stl = WriteCubeStl(dir.File("cube.stl"));
    const std::string fe = dir.Write("cube.fe",
                                     "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 1 0\nnode 4 1 1 0\nnode 5 0 0 1\n"
                                     "node 6 1 0 1\nnode 7 0 1 1\nnode 8 1 1 1\nhexa8 1 1 1 2 3 4 5 6 7 8\n");
    ASSERT_TRUE(Open(fe));
    ASSERT_EQ(scene->objects.size(), 1u);
    EXPECT_EQ(scene->objects[0]->fileType, "fe");
    ASSERT_TRUE(scene->objects[0]->cadShape);
    // The model has one hexahedron; its six sides are shown as two triangles each.
    EXPECT_EQ(CellsOfType(scene->objects[0]->dataSet, CadMeshType::Face), 12);

    // Set before the loads below, since the objects are expected to come out of LoadFile already
    // in this mode.
    scene->shapeDisplayMode = CadWireframe;
    FileOptionsData options;
    options.useExtendedReader = true;
    for (const std::string& path : {stl, fe}) {
        SCOPED_TRACE(path);
        std::atomic<bool> abort{false};
        SceneDataList objects;
        ASSERT_TRUE(scene->LoadFile(false, wxString::FromUTF8(path), options, abort, nullptr, objects));
        ASSERT_EQ(objects.size(), 1u);
        ASSERT_TRUE(objects[0]->cadShape);
        EXPECT_EQ(CellsOfType(objects[0]->dataSet, CadMeshType::Face), 0);
        // The STL's 12 triangles have three edges each, shared in pairs: 12 * 3 / 2 = 18, the
        // cube's 12 edges and 6 diagonals. The model's sides are whole quadrilaterals, so no
        // diagonals are added.
        EXPECT_EQ(CellsOfType(objects[0]->dataSet, CadMeshType::Edge), path == stl ? 18 : 12);
        EXPECT_EQ(static_cast<CadDisplayModeFilter*>(objects[0]->displayModeFilter.Get())->GetDisplayMode(),
                  CadWireframe);
    }
}
