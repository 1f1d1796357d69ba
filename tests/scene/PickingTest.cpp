/*
 * Drives the 3D scene the way a user does and checks what it records, logs and draws. The fixture
 * opens a real window, waits for its final size and adds objects with their own actors; its
 * helpers turn world points into pixels and send clicks through the interactor's observers, while
 * keys go straight to the scene's key handler. The tests cover cell, vertex, face and point picks,
 * selection queries, key sequences, measuring, camera directions and what happens when the scene
 * is destroyed. Pixel positions depend on the camera, so a test sets the view before it clicks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>
#include <vtkBalloonRepresentation.h>
#include <vtkBalloonWidget.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkDistanceWidget.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkLODActor.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkStringArray.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "base/Helpers.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"
#include "ViewTestSupport.h"

using namespace zeblin::test;

namespace {

// A main window that records what the view's keys ask of it.
class RecordingHost : public wxFrame, public SceneHost {
  public:
    RecordingHost() : wxFrame(nullptr, wxID_ANY, "picking", wxPoint(0, 0), wxSize(400, 400)) {}
    // The pages go while the records they call into still live, as with the main frame.
    ~RecordingHost() override { DestroyChildren(); }
    // These requests are dropped, while the three below are recorded in order of arrival so that a
    // test can compare them.
    void PostPageStatus(ScenePanel*, const wxString&) override {}
    void SetPageStatusText(ScenePanel*, const wxString&, int) override {}
    void PostSyncUI() override {}
    void SetAnimationButton(bool playing) override { animationButton.push_back(playing); }
    void CheckViewMenuItem(int id, bool check) override { checks.push_back({id, check}); }
    void QueueScalarBarSettings(Scene3D* scene) override { queued.push_back(scene); }

    std::vector<bool> animationButton;
    std::vector<std::pair<int, bool>> checks;
    std::vector<Scene3D*> queued;
};

// A shown 400 x 400 view with a scene whose objects the tests add.
class PickingTest : public ::testing::Test {
  protected:
    // The window must be shown and laid out before the size can settle. A fatal failure in here
    // skips the test body, but TearDown still runs.
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        host = new RecordingHost;
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        host->SetSizer(sizer);
        profile = std::make_shared<Profile>();
        scene = new Scene3D(host, sizer, profile);
        scene->frame = host;
        // The tests need the wx interactor itself for its client size and GL state, so any other
        // kind of interactor ends the setup.
        view = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        ASSERT_NE(view, nullptr);
        host->Show();
        host->Layout();
        // Picks at computed pixels need the view at its final size.
        auto settled = [&] {
            const int* size = view->GetRenderWindow()->GetSize();
            const wxSize client = view->GetClientSize();
            // The size check rules out a window that is not laid out yet, and the render window
            // must have followed the client area; otherwise computed pixels would miss their
            // targets.
            return view->IsGLReady() && client.x > 100 && size[0] == client.x && size[1] == client.y;
        };
        ASSERT_TRUE(PumpUntil(settled));
        // A resize can still arrive after the sizes first agree, so events run a little longer and
        // the condition is checked again.
        PumpFor(50);
        ASSERT_TRUE(settled());
    }
    void TearDown() override {
        // The scene goes first because it refers to the host. Deleting null is harmless, which is
        // why tests that delete the scene themselves set the pointer to null.
        delete scene;
        if (host) host->Destroy();
        // Destroying a frame is deferred by wxWidgets until events are processed, so the loop runs
        // briefly before the next test opens its window.
        PumpFor(20);
    }

    // Puts an object with its own actor into the scene, as the object list and actor list hold them.
    std::shared_ptr<SceneData> AddObject(vtkPolyData* data, const std::string& name = "") {
        auto object = std::make_shared<SceneData>(scene);
        object->InitFromPointSet(data);
        object->partName = wxString::FromUTF8(name);
        auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        mapper->SetInputData(data);
        // Without scalar colours and lighting the object is drawn in plain blue, which the pixel
        // checks of the cell picks rely on.
        mapper->ScalarVisibilityOff();
        auto actor = vtkSmartPointer<vtkLODActor>::New();
        actor->SetMapper(mapper);
        actor->GetProperty()->SetColor(0, 0, 1);
        actor->GetProperty()->LightingOff();
        object->actor = actor;
        scene->renderer->AddActor(actor);
        // Objects and actors are appended together, so an object and its actor share one index,
        // and object->index holds it. FindSceneDataOfActor is checked against this pairing.
        scene->objects.push_back(object);
        scene->partActors.push_back(actor);
        object->index = static_cast<int>(scene->objects.size()) - 1;
        return object;
    }

    // A CAD box 0..1 x 0..2 x 0..3 with shape id 7.
    std::shared_ptr<SceneData> AddBox() {
        // The id 7 comes back in the expected log lines and pick keys of the CAD tests.
        auto shape = std::make_shared<CadShape>(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), 7);
        auto source = vtkSmartPointer<CadShapeSource>::New();
        source->SetShape(shape);
        // The source has to run before its output is handed to AddObject, which reads the mesh at
        // once.
        source->Update();
        std::shared_ptr<SceneData> object = AddObject(source->GetOutput(), "Box1");
        // AddObject has made a plain mesh object; these fields turn it into a CAD object whose
        // faces and edges can be picked by shape.
        object->cadShape = shape;
        object->shape = shape->GetShape();
        object->shapeSource = source;
        object->isShape = true;
        scene->hasShapes = true;
        return object;
    }

    // A square grid of quads in the plane z, cells numbered row by row from (0, 0).
    static vtkSmartPointer<vtkPolyData> Grid(int n, double z = 0, double x0 = 0) {
        // Point 1 lies along x and point 2 along y, so cell numbers grow along x first. In a 4 x 4
        // grid the cell over (1..2, 1..2) is number 1 * 4 + 1 = 5.
        vtkNew<vtkPlaneSource> plane;
        plane->SetOrigin(x0, 0, z);
        plane->SetPoint1(x0 + n, 0, z);
        plane->SetPoint2(x0, n, z);
        plane->SetResolution(n, n);
        plane->Update();
        auto grid = vtkSmartPointer<vtkPolyData>::New();
        // The deep copy is independent of the plane source, so a test may change its points.
        grid->DeepCopy(plane->GetOutput());
        // Drops the normals and texture coordinates that the plane source adds, leaving no point
        // arrays beyond those a test puts in.
        grid->GetPointData()->Initialize();
        return grid;
    }

    // Looks from the position at the focal point; with fit, moves back until the scene fills the view.
    void LookAt(double fx, double fy, double fz, double px, double py, double pz, double ux, double uy,
                double uz, bool fit = true) {
        // ResetCamera keeps the viewing direction but moves the focal point to the centre of the
        // visible objects. Without fit the position stays as given and just the clipping range is
        // adapted.
        vtkCamera* camera = scene->renderer->GetActiveCamera();
        camera->SetFocalPoint(fx, fy, fz);
        camera->SetPosition(px, py, pz);
        camera->SetViewUp(ux, uy, uz);
        if (fit)
            scene->renderer->ResetCamera();
        else
            scene->renderer->ResetCameraClippingRange();
        view->GetRenderWindow()->Render();
    }

    // Expected texts are built from the position that the scene recorded, not from the point aimed
    // at, because a click is rounded to a whole pixel.
    wxString Position() const {
        return wxString::Format("(%g, %g, %g)", scene->pickedPosition[0], scene->pickedPosition[1],
                                scene->pickedPosition[2]);
    }

    std::pair<int, int> PixelOf(double x, double y, double z) {
        vtkNew<vtkCoordinate> c;
        c->SetCoordinateSystemToWorld();
        c->SetValue(x, y, z);
        // The returned array belongs to the coordinate object, so it is read before that object
        // goes out of scope. Rounding can shift the point by up to half a pixel in each direction,
        // which is why clicks on cells aim at their middles.
        const double* d = c->GetComputedDoubleDisplayValue(scene->renderer);
        return {static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1]))};
    }

    // A left click at the pixel of a world point, through the interactor's observers.
    void ClickAt(double x, double y, double z, bool shift = false, bool ctrl = false) {
        auto [px, py] = PixelOf(x, y, z);
        // Position and modifiers must be set before the events, since observers read them from the
        // interactor. Note the order: Ctrl comes before Shift here, the reverse of this method's
        // own parameters.
        scene->interactor->SetEventInformation(px, py, ctrl, shift);
        scene->interactor->InvokeEvent(vtkCommand::LeftButtonPressEvent, nullptr);
        scene->interactor->InvokeEvent(vtkCommand::LeftButtonReleaseEvent, nullptr);
    }

    // Calls the key handler directly, so no window focus is needed.
    void Key(char key) { scene->OnChar(key); }

    static std::vector<std::string> Texts(const LogRecorder& log) {
        std::vector<std::string> texts;
        for (const auto& line : log.Lines()) texts.push_back(line.text.utf8_string());
        return texts;
    }

    // The pointers start as null so that TearDown copes with a setup that stopped early.
    RecordingHost* host = nullptr;
    Scene3D* scene = nullptr;
    wxVTKRenderWindowInteractor* view = nullptr;
    std::shared_ptr<Profile> profile;
};

// ---- Picking kinds -------------------------------------------------------------------------------

TEST_F(PickingTest, ChoosingAKindPostsItsStateOnce) {
    LogRecorder log;
    scene->SetPickingMode(PickingKind::PickFace, false, false);  // no objects: nothing at all
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    // From here on a request has an effect, because the scene holds an object.
    AddObject(Grid(2));

    struct Step {
        PickingKind kind;
        bool quiet;
        std::vector<std::string> lines;
    };
    // A line is posted when the kind really changes. Asking for face picking twice gives one line,
    // and the quiet change to vertex picking gives none although the kind is switched.
    const Step steps[] = {
        {PickingKind::PickFace, false, {"Face Picking is On."}},
        {PickingKind::PickFace, false, {}},
        {PickingKind::PickEdge, false, {"Edge Picking is On."}},
        {PickingKind::PickPoint, false, {"Point Picking is On."}},
        {PickingKind::PickVertex, true, {}},
        {PickingKind::PickOff, false, {"Picking is off."}},
        {PickingKind::PickOff, false, {}},
    };
    for (const Step& step : steps) {
        log.Clear();
        scene->SetPickingMode(step.kind, false, step.quiet);
        EXPECT_EQ(scene->pickingKind, step.kind);
        EXPECT_EQ(Texts(log), step.lines) << "kind " << static_cast<int>(step.kind);
        for (const auto& line : log.Lines()) EXPECT_TRUE(line.colour.empty());
    }
    // Kinds with a highlight have one; turning picking off drops it.
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    ASSERT_TRUE(scene->highlightActor);
    // The highlight lies on the picked cells; if it were pickable, the next click could hit it
    // instead of the object.
    EXPECT_FALSE(scene->highlightActor->GetPickable());
    EXPECT_EQ(scene->interactor->GetPicker(), scene->cellPicker.GetPointer());
    scene->SetPickingMode(PickingKind::PickPoint, false, true);
    EXPECT_FALSE(scene->highlightActor);
    ASSERT_TRUE(scene->pointPicker);
    // VTK measures this tolerance as a fraction of the window's diagonal: in a window of 400 x 400
    // pixels 0.005 is just under 3 pixels.
    EXPECT_EQ(scene->pointPicker->GetTolerance(), 0.005);
}

TEST_F(PickingTest, SwitchingKindsDeselectsAndCadKindsClearTheFaceRecords) {
    std::shared_ptr<SceneData> box = AddBox();
    // An assembly holding CAD shapes takes the shape picker for edges, where a plain mesh takes
    // the cell picker.
    scene->sceneKind = SceneKind::Assembly;
    box->isSelected = true;
    box->selectionOrder = 1;
    // Both records are filled by hand, so the checks below can tell that they were cleared and not
    // merely never set.
    scene->currentPick.valid = true;
    scene->currentPick.object = box;
    scene->previousPick.valid = true;

    scene->SetPickingMode(PickingKind::PickEdge, false, true);
    EXPECT_FALSE(box->isSelected);
    EXPECT_FALSE(scene->currentPick.valid);
    EXPECT_FALSE(scene->currentPick.object);
    EXPECT_FALSE(scene->previousPick.valid);
    ASSERT_TRUE(scene->shapePicker);
    EXPECT_EQ(scene->interactor->GetPicker(), scene->shapePicker.GetPointer());
    // The shape is activated for edges alone, so faces can't answer a pick in this mode.
    EXPECT_EQ(scene->shapePicker->GetSelectionModes(box->cadShape),
              std::vector<CadSelectionMode>{CadSelectionMode::Edge});
    EXPECT_TRUE(scene->highlightActor->GetProperty()->GetEdgeVisibility());

    // Vertex picking takes the cell picker even in a CAD scene.
    scene->SetPickingMode(PickingKind::PickVertex, false, true);
    EXPECT_EQ(scene->interactor->GetPicker(), scene->cellPicker.GetPointer());
    EXPECT_TRUE(scene->highlightActor->GetProperty()->GetVertexVisibility());
}

// ---- Cell picks ----------------------------------------------------------------------------------

TEST_F(PickingTest, CellPicksOfAMeshWithoutShape) {
    AddObject(Grid(4));  // 16 cells, cell 5 covers (1..2, 1..2)
    LookAt(2, 2, 0, 2, 2, 10, 0, 1, 0);
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    LogRecorder log;

    ClickAt(1.5, 1.5, 0);
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Picked Cell 5."});
    ASSERT_EQ(scene->pickedCells.size(), 1u);
    // Picked cells are kept in a map under their pick key, and pickedName is the key of the latest
    // pick.
    EXPECT_EQ(scene->pickedName, scene->pickedCells.begin()->first);
    EXPECT_EQ(scene->pickedCells.begin()->second->GetNumberOfCells(), 1);
    EXPECT_TRUE(scene->highlightActor->GetVisibility());
    // The highlight shows in the selection colour over the picked cell only.
    auto image = CaptureWindow(view->GetRenderWindow());
    auto [px, py] = PixelOf(1.5, 1.5, 0);
    auto [qx, qy] = PixelOf(3.5, 3.5, 0);
    // Blue is the object's own colour. The picked cell has turned red, while the far one proves
    // that the highlight doesn't spread over the grid.
    const Rgb picked = PixelAt(image, px, py), other = PixelAt(image, qx, qy);
    EXPECT_GT(picked.r, 200);
    EXPECT_LT(picked.b, 60);
    EXPECT_LT(other.r, 60);
    EXPECT_GT(other.b, 200);

    // Shift adds, a click without it replaces, a second click on a picked cell unpicks it.
    ClickAt(2.5, 0.5, 0, true);
    EXPECT_EQ(scene->pickedCells.size(), 2u);
    ClickAt(3.5, 3.5, 0);
    EXPECT_EQ(scene->pickedCells.size(), 1u);
    ClickAt(3.5, 3.5, 0);
    EXPECT_TRUE(scene->pickedCells.empty());
    EXPECT_TRUE(scene->pickedName.empty());
    EXPECT_FALSE(scene->highlightActor->GetVisibility());

    // Ctrl takes the whole object.
    log.Clear();
    ClickAt(0.5, 0.5, 0, false, true);
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Picked All Cells 0."});
    ASSERT_EQ(scene->pickedCells.size(), 1u);
    // The whole object counts as one entry that holds all 16 cells, not as 16 entries.
    EXPECT_EQ(scene->pickedCells.begin()->second->GetNumberOfCells(), 16);

    // A click beside the object picks nothing and keeps the highlight.
    log.Clear();
    ClickAt(9, 9, 0);
    EXPECT_TRUE(Texts(log).empty());
    EXPECT_EQ(scene->pickedCells.size(), 1u);
}

TEST_F(PickingTest, CellPickOfASeriesTakesTheShownStep) {
    // Steps entering as loaded ones do share one actor; the pick belongs to the step it shows.
    scene->CreateWidgets();
    std::vector<std::shared_ptr<SceneData>> steps;
    // The steps differ in their cells, so the number of the picked cell tells which step was
    // asked.
    for (int n : {4, 2}) {
        steps.push_back(std::make_shared<SceneData>(scene));
        steps.back()->InitFromPointSet(Grid(n));
        ASSERT_TRUE(scene->AddSceneData(steps.back(), false));
    }
    // Both steps share this actor, so the actor alone can't tell which step a pick belongs to.
    ASSERT_EQ(scene->partActors.size(), 1u);
    scene->SetDisplayMode(-1, "Solid", false, false);
    // Shows the second step, which has index 1.
    scene->SelectStep(1, false, 0);
    LookAt(2, 2, 0, 2, 2, 10, 0, 1, 0);
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    LogRecorder log;
    ClickAt(1.5, 1.5, 0);  // cell 3 of the 2 x 2 grid; cell 5 of the first step's 4 x 4 grid
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Picked Cell 3."});
    EXPECT_EQ(scene->highlightedObject, steps[1]);
    ASSERT_EQ(scene->pickedCells.size(), 1u);
    const double* b = scene->pickedCells.begin()->second->GetBounds();
    // b[0] and b[2] are the lowest x and y. Cell 3 of the 2 x 2 grid starts at (1, 1).
    EXPECT_DOUBLE_EQ(b[0], 1);
    EXPECT_DOUBLE_EQ(b[2], 1);
}

TEST_F(PickingTest, VertexPickHighlightsOnePointOfTheShownData) {
    std::shared_ptr<SceneData> grid = AddObject(Grid(2));
    LookAt(1, 1, 0, 1, 1, 10, 0, 1, 0);
    scene->SetPickingMode(PickingKind::PickVertex, false, true);
    LogRecorder log;
    ClickAt(1.0, 1.0, 0);  // the middle point, id 4, corner of all four cells
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Lines()[0].text.StartsWith("Picked Vertex ")) << log.Lines()[0].text;
    // The cell part of the text is left open, since any of the four cells around the point may be
    // the one that is hit. The point id 4 is the same for each of them.
    EXPECT_TRUE(log.Lines()[0].text.EndsWith(".4.")) << log.Lines()[0].text;
    ASSERT_EQ(scene->pickedCells.size(), 1u);
    // The key names the vertex kind, the object and the picked cell.
    const std::string vertexKey =
        "0." + std::to_string(reinterpret_cast<std::uintptr_t>(grid.get())) + ".Vert.";
    // Searching backwards from position 0 can match at the start only, so this is a test for a
    // prefix.
    EXPECT_EQ(scene->pickedName.rfind(vertexKey, 0), 0u) << scene->pickedName;
    vtkPolyData* point = scene->pickedCells.begin()->second;
    ASSERT_EQ(point->GetNumberOfPoints(), 1);
    EXPECT_DOUBLE_EQ(point->GetPoint(0)[0], 1.0);
    EXPECT_DOUBLE_EQ(point->GetPoint(0)[1], 1.0);
}

// ---- CAD picks -----------------------------------------------------------------------------------

TEST(PickKey, KindObjectShapeAndSubShapeJoinedByFullStops) {
    auto object = std::make_shared<SceneData>(nullptr);
    const std::string address = std::to_string(reinterpret_cast<std::uintptr_t>(object.get()));
    // The ids are signed and wider than 32 bits: 1 << 40 must appear in full, and a sub-shape of
    // -1 is written as it is.
    struct Case {
        int kind;
        const char* name;
        int64_t shape, sub;
        std::string key;
    } cases[] = {
        {2, "Face", 12, 7, "2." + address + ".Face.12.7"},
        {0, "Vert", 3, -1, "0." + address + ".Vert.3.-1"},
        {4, "Shape", -5, 0, "4." + address + ".Shape.-5.0"},
        {3, "Shell", 1LL << 40, 2, "3." + address + ".Shell.1099511627776.2"},
    };
    for (const Case& c : cases) EXPECT_EQ(object->MakePickKey(c.kind, c.name, c.shape, c.sub), c.key);
    // Another object, another key.
    SceneData other(nullptr);
    // Both objects are alive at the same time, so their addresses differ, and equal ids still give
    // different keys.
    EXPECT_NE(other.MakePickKey(2, "Face", 12, 7), object->MakePickKey(2, "Face", 12, 7));
}

TEST_F(PickingTest, FacePicksOfACadBoxKeepThePreviousAndCurrentFace) {
    std::shared_ptr<SceneData> box = AddBox();
    scene->sceneKind = SceneKind::Assembly;
    // The camera looks at the middle of the box along (8, 10, 12), from the positive side of all
    // three axes. The faces x = 1, y = 2 and z = 3 are therefore the ones in view.
    LookAt(0.5, 1.0, 1.5, 8.5, 11, 13.5, 0, 0, 1);
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    LogRecorder log;

    struct FaceCase {
        double x, y, z;
        double normal[3];
    };
    const FaceCase faces[] = {
        {1.0, 1.0, 1.5, {1, 0, 0}}, {0.5, 2.0, 1.5, {0, 1, 0}}, {0.5, 1.0, 3.0, {0, 0, 1}}};
    // Starts invalid, because before the first click there is no previous pick to find.
    PickedFace before;
    for (const FaceCase& f : faces) {
        log.Clear();
        ClickAt(f.x, f.y, f.z);
        const std::vector<std::string> lines = Texts(log);
        ASSERT_EQ(lines.size(), 2u);
        // The face in front and the one behind it are under the cursor: the front one is taken.
        EXPECT_EQ(lines[0].rfind("Picked Face subshape 7.", 0), 0u) << lines[0];
        char normal[64];
        std::snprintf(normal, sizeof normal, "Normal=%g %g %g", f.normal[0], f.normal[1], f.normal[2]);
        EXPECT_EQ(lines[1], normal);

        const PickedFace& face = scene->currentPick;
        ASSERT_TRUE(face.valid);
        EXPECT_EQ(scene->pickedName, box->MakePickKey(2, "Face", 7, face.subShapeId));
        EXPECT_EQ(face.object, box);
        EXPECT_EQ(face.shapeId, 7);
        // The number of a face is set by the kernel, so the expected text takes it from the record
        // instead of fixing it here.
        EXPECT_EQ(lines[0], "Picked Face subshape 7." + std::to_string(face.subShapeId) + ".");
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(face.normal[i], f.normal[i], 1e-9);
        // A face lies at 1 on its own axis or at the box's middle otherwise: the centre's x is 1
        // for the face x = 1 and 0.5 for the other two. The same holds for z with 3 and 1.5.
        EXPECT_NEAR(face.centre[0], f.x == 1.0 ? 1.0 : 0.5, 1e-6);
        EXPECT_NEAR(face.centre[2], f.z == 3.0 ? 3.0 : 1.5, 1e-6);
        // The pick before moved into the previous record.
        EXPECT_EQ(scene->previousPick.valid, before.valid);
        if (before.valid) {
            EXPECT_EQ(scene->previousPick.subShapeId, before.subShapeId);
        }
        // Takes a copy. The reference above points at the scene's live record, which the next
        // click overwrites.
        before = face;
    }

    // The digit keys choose the face behind: the ray through the middle of x = 1 leaves through y = 0.
    Key('1');
    // Going inward from (1, 1, 1.5), the ray reaches y = 0 while x and z are still above 0, so y =
    // 0 is the second face it crosses.
    ClickAt(1.0, 1.0, 1.5);
    ASSERT_TRUE(scene->currentPick.valid);
    // The normal points out of the box, so on the face y = 0 it is (0, -1, 0).
    EXPECT_NEAR(scene->currentPick.normal[1], -1.0, 1e-9);
}

TEST_F(PickingTest, CtrlShapePickTakesEveryFaceOfThePickedShape) {
    AddBox();
    scene->sceneKind = SceneKind::Assembly;
    LookAt(0.5, 1.0, 1.5, 8.5, 11, 13.5, 0, 0, 1);
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    ClickAt(1.0, 1.0, 1.5);
    ASSERT_EQ(scene->pickedCells.size(), 1u);
    ClickAt(1.0, 1.0, 1.5, false, true);
    // Here each of the box's six faces is an entry of its own, unlike the single entry for a plain
    // mesh. No one face is the latest pick then, so pickedName is empty.
    EXPECT_EQ(scene->pickedCells.size(), 6u);
    EXPECT_TRUE(scene->pickedName.empty());
    EXPECT_TRUE(scene->highlightActor->GetVisibility());
    // What is listed is what is shown: the highlight holds exactly those faces.
    vtkIdType cells = 0;
    for (const auto& entry : scene->pickedCells) cells += entry.second->GetNumberOfCells();
    EXPECT_EQ(scene->highlightData->GetOutput()->GetNumberOfCells(), cells);
}

// ---- Point picks ---------------------------------------------------------------------------------

TEST_F(PickingTest, PointPickTitleFieldsAndHistory) {
    // 1300 points so that ids above 1000 are reachable; point i at (i, 0, 0).
    auto line = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    vtkNew<vtkFloatArray> temperature;
    temperature->SetName("Temperature");
    vtkNew<vtkIntArray> count;
    count->SetName("Count");
    vtkNew<vtkStringArray> label;
    label->SetName("Label");
    for (int i = 0; i < 1300; ++i) {
        vtkIdType id = points->InsertNextPoint(i, 0, 0);
        verts->InsertNextCell(1, &id);
        temperature->InsertNextValue(0.5f * i);
        count->InsertNextValue(-i);
        // Even points have an empty label. Such a field is left out of the text, as the expected
        // string below shows.
        label->InsertNextValue(i % 2 ? "odd" : "");
    }
    line->SetPoints(points);
    line->SetVerts(verts);
    line->GetPointData()->AddArray(temperature);
    line->GetPointData()->AddArray(count);
    line->GetPointData()->AddArray(label);
    std::shared_ptr<SceneData> step = AddObject(line);
    // Entries are listed in the table's order, not in the order in which they are added here.
    auto& table = *step->fieldTable;
    table["Temperature"] = std::make_unique<FieldInfo>("Temperature", "float", false, "", "Other");
    table["Count"] = std::make_unique<FieldInfo>("Count", "int", false, "", "Other");
    table["Label"] = std::make_unique<FieldInfo>("Label", "string", false, "", "Other");
    // In the table but not in this step's data: the field is left out, the pick goes on.
    table["Missing"] = std::make_unique<FieldInfo>("Missing", "float", false, "", "Other");
    // The point pick takes its fields from the current step, so the fixture's object is made
    // current by hand.
    scene->currentIndex = 0;
    scene->currentObject = step;
    scene->SetPickingMode(PickingKind::PickPoint, false, true);

    // A balloon over the part, as the part's actor comes with one.
    scene->balloonRepresentations.push_back(vtkSmartPointer<vtkBalloonRepresentation>::New());
    scene->balloonWidgets.push_back(vtkSmartPointer<vtkBalloonWidget>::New());
    scene->balloonWidgets[0]->SetInteractor(scene->interactor);
    scene->balloonWidgets[0]->SetRepresentation(scene->balloonRepresentations[0]);

    LogRecorder log;
    // Six picks for a history of five: the first one, 1234, has to drop out.
    const int picks[] = {1234, 1, 2, 3, 4, 5};
    for (int id : picks) {
        // The view is not fitted: 1300 points across a window of about 400 pixels would put some
        // three points on each pixel. From 5 units away a single point can be hit.
        LookAt(id, 0, 0, id, 0, 5, 0, 1, 0, false);
        log.Clear();
        ClickAt(id, 0, 0);
        ASSERT_EQ(scene->lastPickedPointId, id);
        EXPECT_NEAR(scene->pickedPosition[0], id, 0.01);
        // Table order: Count, Label, Missing, Temperature, X, Y, Z; the last entry (Z) ends it.
        const std::string title =
            "Point #" + FormatCount(static_cast<long long>(id) + 1) + " at " + Position().utf8_string();
        const std::string label = id % 2 ? ", Label=odd" : "";
        // For id 1 this is "Count=-1, Label=odd, Temperature=0.5." and for id 2 "Count=-2,
        // Temperature=1.", without a label.
        const std::string values = "Count=" + std::to_string(-id) + label +
                                   wxString::Format(", Temperature=%g.", 0.5 * id).utf8_string();
        ASSERT_EQ(Texts(log), std::vector<std::string>{title + ", " + values});
        // Balloon and log must carry the same text.
        EXPECT_EQ(scene->balloonRepresentations[0]->GetBalloonText(), title + ", " + values);
        EXPECT_EQ(scene->activeBalloon, 0);
        EXPECT_TRUE(scene->balloonWidgets[0]->GetEnabled());
    }
    // Five ids at most, the oldest gone.
    EXPECT_EQ(scene->pointHistory, (std::vector<int64_t>{1, 2, 3, 4, 5}));

    // Another kind hides the balloon.
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    // An index of -1 means that no balloon is shown.
    EXPECT_EQ(scene->activeBalloon, -1);
    EXPECT_FALSE(scene->balloonRepresentations[0]->GetVisibility());

    // "p", "c" empties the history.
    log.Clear();
    Key('p');
    Key('c');
    EXPECT_TRUE(scene->pointHistory.empty());
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Point History cleared."});
}

TEST_F(PickingTest, LongFieldTablesSplitIntoContinuationLines) {
    auto cloud = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    vtkIdType id = points->InsertNextPoint(0, 0, 0);
    verts->InsertNextCell(1, &id);
    cloud->SetPoints(points);
    cloud->SetVerts(verts);
    for (int f = 0; f < 20; ++f) {
        vtkNew<vtkFloatArray> a;
        a->SetName(wxString::Format("LongFieldName%02d", f).c_str());
        // Values of this size with a quarter are exact in a float, so the text ends in ".25"
        // without rounding noise.
        a->InsertNextValue(1000.25f + f);
        cloud->GetPointData()->AddArray(a);
    }
    std::shared_ptr<SceneData> part = AddObject(cloud, "Bracket");
    // In an assembly the title starts with the part's name instead of the point's number.
    scene->sceneKind = SceneKind::Assembly;
    for (int f = 0; f < 20; ++f) {
        const std::string name = wxString::Format("LongFieldName%02d", f).utf8_string();
        (*part->fieldTable)[name] = std::make_unique<FieldInfo>(name, "float", false, "", "Other");
    }
    LookAt(0, 0, 0, 0, 0, 5, 0, 1, 0);
    scene->SetPickingMode(PickingKind::PickPoint, false, true);
    LogRecorder log;
    ClickAt(0, 0, 0);

    const std::vector<std::string> lines = Texts(log);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Bracket at " + Position().utf8_string() + ", LongFieldName00=1000.25", 0), 0u)
        << lines[0];
    std::string joined = lines[0];
    // Continuation lines start with three blanks. Cutting them off and putting ", " back restores
    // the list as one line for the checks below.
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("   LongFieldName", 0), 0u) << lines[i];
        joined += ", " + lines[i].substr(3);
    }
    // A line may pass 120 characters by the field that fills it: ", LongFieldName00=1000.25" is 25
    // characters long.
    for (const std::string& l : lines) EXPECT_LE(l.size(), 120u + 25u) << l;
    // Nothing lost or doubled, and one full stop at the end.
    for (int f = 0; f < 20; ++f)
        EXPECT_NE(joined.find(wxString::Format("LongFieldName%02d=%g", f, 1000.25 + f).utf8_string()),
                  std::string::npos);
    EXPECT_EQ(joined.back(), '.');
    // The last field's name and "=" take 16 characters and "1019" four more, so its decimal point
    // is at offset 20. Searching from offset 21 must find the closing full stop, and that has to
    // be the last character.
    EXPECT_EQ(joined.find('.', joined.find("LongFieldName19=") + 21), joined.size() - 1);
}

// ---- Selection queries ---------------------------------------------------------------------------

TEST_F(PickingTest, SelectionQueries) {
    scene->sceneKind = SceneKind::Assembly;
    std::vector<int> indices;
    EXPECT_FALSE(scene->GetActiveSceneData());
    for (int i = 0; i < 6; ++i) AddObject(Grid(1, i));
    // Without a selection the index is -1.
    EXPECT_EQ(scene->GetFirstSelectedIndex(), -1);
    scene->GetSelectedIndicesInSelectionOrder(indices, true);  // two or more objects: nothing selected
    EXPECT_TRUE(indices.empty());

    // Selected 2, then 5, then 1 with a repeated number: the latest first, one index per number.
    const std::pair<int, int> selections[] = {{2, 3}, {5, 4}, {1, 4}};
    for (auto [index, order] : selections) {
        scene->objects[index]->isSelected = true;
        scene->objects[index]->selectionOrder = order;
    }
    scene->GetSelectedIndicesInSelectionOrder(indices, false);
    // The highest number comes first, and of the two objects with number 4 just the one with the
    // lower index is returned. Object 5 comes back once object 1 is deselected.
    EXPECT_EQ(indices, (std::vector<int>{1, 2}));
    scene->objects[1]->isSelected = false;
    scene->GetSelectedIndicesInSelectionOrder(indices, false);
    EXPECT_EQ(indices, (std::vector<int>{5, 2}));
    // "First" means the latest selection, here object 5 with number 4, and not the lowest index,
    // which would be 2.
    EXPECT_EQ(scene->GetFirstSelectedIndex(), 5);
    scene->GetSelectedIndices(indices);
    // This query goes by index and ignores the selection numbers.
    EXPECT_EQ(indices, (std::vector<int>{2, 5}));

    // In an assembly selectedPart names the active object, whatever is selected. The image stack
    // below gives object 0 although selectedPart is still 4, and a chart page gives none.
    scene->selectedPart = 4;
    EXPECT_EQ(scene->GetActiveSceneData(), scene->objects[4]);
    EXPECT_EQ(scene->FindSceneDataOfActor(scene->partActors[3]), scene->objects[3]);
    EXPECT_FALSE(scene->FindSceneDataOfActor(nullptr));
    EXPECT_FALSE(scene->FindSceneDataOfShape(7));
    scene->sceneKind = SceneKind::ImageStack;
    EXPECT_EQ(scene->GetActiveSceneData(), scene->objects[0]);
    scene->sceneKind = SceneKind::ChartPage;
    EXPECT_FALSE(scene->GetActiveSceneData());
}

TEST_F(PickingTest, SelectIfSingleSelectsTheOnlyObject) {
    scene->sceneKind = SceneKind::Assembly;
    std::shared_ptr<SceneData> only = AddObject(Grid(1));
    // The old contents must be replaced, not added to.
    std::vector<int> indices{9, 9};
    scene->GetSelectedIndicesInSelectionOrder(indices, true);
    EXPECT_EQ(indices, std::vector<int>{0});
    // The query changes the scene: with the flag set it selects a lone object as well as returning
    // it.
    EXPECT_TRUE(only->isSelected);
    EXPECT_EQ(scene->GetFirstSelectedIndex(), 0);
}

// ---- Keys ----------------------------------------------------------------------------------------

TEST_F(PickingTest, ZoomDigitsPickingAndScalarBarKeys) {
    AddObject(Grid(2));
    scene->currentIndex = 0;
    scene->currentObject = scene->objects[0];
    LogRecorder log;
    // Zooming narrows the view angle and doesn't move the camera, so the starting angle is needed
    // for the comparison.
    const double angle = scene->renderer->GetActiveCamera()->GetViewAngle();
    for (int i = 0; i < 10; ++i) Key('+');
    double expected = 1.0;
    // Multiplying step by step repeats the scene's own rounding. Ten steps give about 2.594, so
    // the angle shrinks to some 39 percent.
    for (int i = 0; i < 10; ++i) expected *= 1.1;
    EXPECT_DOUBLE_EQ(scene->zoomFactor, expected);
    EXPECT_NEAR(scene->renderer->GetActiveCamera()->GetViewAngle(), angle / expected, 1e-9);
    EXPECT_TRUE(scene->viewChanged);
    Key('-');
    EXPECT_DOUBLE_EQ(scene->zoomFactor, expected / 1.1);

    Key('3');
    EXPECT_EQ(scene->subShapeChoice, 3);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Pick Face offset is 3.");
    EXPECT_EQ(log.Lines()[0].colour, "YELLOW");

    // "p" then "w": no such kind, nothing happens.
    log.Clear();
    // "p" merely waits for a second key. Whatever follows uses it up, even a letter that names no
    // kind.
    Key('p');
    EXPECT_EQ(scene->pendingKey, 'p');
    Key('w');
    EXPECT_EQ(scene->pendingKey, 0);
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    EXPECT_TRUE(log.Lines().empty());
    Key('p');
    Key('f');
    EXPECT_EQ(scene->pickingKind, PickingKind::PickFace);
    // Choosing a kind by key puts the face offset back from 3 to 0, so a new kind starts with the
    // front face.
    EXPECT_EQ(scene->subShapeChoice, 0);
    // Escape turns picking off and leaves a pending key pending.
    Key('c');
    log.Clear();
    Key(27);
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    EXPECT_EQ(scene->pendingKey, 'c');
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Picking is off."});
    // Uses up the pending "c"; otherwise the "s" that follows would be taken as its second key.
    Key('q');

    log.Clear();
    // "s" also waits for a second key here: "a" switches the aggregate range and logs it, the
    // second "s" hides the scalar bar and reports to the host's menu instead, and "e" queues the
    // settings.
    Key('s');
    Key('a');
    EXPECT_FALSE(scene->useAnimationRange[0]);
    Key('s');
    Key('s');
    EXPECT_FALSE(scene->showScalarBar);
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Aggregate Scalar Bar Range is Off"});
    EXPECT_EQ(host->checks, (std::vector<std::pair<int, bool>>{{10082, false}}));
    Key('s');
    Key('e');
    EXPECT_EQ(host->queued, std::vector<Scene3D*>{scene});
}

TEST_F(PickingTest, MeasuringKeysAndCancel) {
    AddObject(Grid(2));
    scene->currentIndex = 0;
    scene->currentObject = scene->objects[0];
    scene->SetPickingMode(PickingKind::PickPoint, false, true);
    LogRecorder log;
    Key('m');
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    ASSERT_TRUE(scene->measureWidget);
    EXPECT_TRUE(scene->measureWidget->GetEnabled());
    EXPECT_EQ(scene->interactionState, InteractionState::Measuring);
    // Measuring and picking exclude each other, so picking is ended first and both lines appear in
    // this order.
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"Picking is off.", "Measuring is On"}));

    // A second "m" while measuring starts a new pair of points.
    scene->measureWidget->SetWidgetStateToManipulate();
    Key('m');
    ASSERT_TRUE(scene->measureWidget);
    EXPECT_EQ(scene->measureWidget->GetWidgetState(), vtkDistanceWidget::Start);
    // While measuring other keys do nothing; Escape ends it.
    Key('p');
    EXPECT_EQ(scene->pendingKey, 0);
    log.Clear();
    Key(27);
    EXPECT_FALSE(scene->measureWidget);
    // Measuring has a point picker of its own to snap with, and it goes together with the widget.
    EXPECT_FALSE(scene->pointPicker);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Measuring is Off"});

    // Cancelling ends measuring and picking alike.
    Key('m');
    // Unlike Escape this is no key press, and it has to work in either state.
    scene->CancelInteraction();
    EXPECT_FALSE(scene->measureWidget);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    scene->CancelInteraction();
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
}

TEST_F(PickingTest, MeasuredEndsSnapToDataPoints) {
    AddObject(Grid(4));
    scene->currentIndex = 0;
    scene->currentObject = scene->objects[0];
    LookAt(2, 2, 0, 2, 2, 10, 0, 1, 0);
    scene->SetMeasuring(true);
    // Place the first end near the grid point (1, 1) and report it as placed.
    auto [px, py] = PixelOf(1.1, 0.9, 0);
    double display[3] = {double(px), double(py), 0};
    scene->measureRepresentation->SetPoint1DisplayPosition(display);
    // Handle 0 is the first end. The widget passes the number by pointer as the event's data, so
    // the test does the same.
    int handle = 0;
    scene->OnMeasureInteraction(vtkCommand::PlacePointEvent, &handle);
    double world[3];
    scene->measureRepresentation->GetPoint1WorldPosition(world);
    EXPECT_NEAR(world[0], 1.0, 1e-9);
    EXPECT_NEAR(world[1], 1.0, 1e-9);
    // Labels are hidden while an end is dragged.
    scene->OnMeasureInteraction(vtkCommand::StartInteractionEvent, nullptr);
    // An empty format makes the label vanish without removing it; "%g" brings it back once the
    // drag ends.
    EXPECT_STREQ(scene->measureRepresentation->GetLabelFormat(), "");
    scene->OnMeasureInteraction(vtkCommand::EndInteractionEvent, nullptr);
    EXPECT_STREQ(scene->measureRepresentation->GetLabelFormat(), "%g");
    // Handles other than the two ends are ignored.
    int other = 2;
    scene->OnMeasureInteraction(vtkCommand::PlacePointEvent, &other);
    // Ends measuring here so that teardown finds an ordinary scene.
    scene->SetMeasuring(false);
}

TEST_F(PickingTest, PartKeysOfAnAssembly) {
    scene->sceneKind = SceneKind::Assembly;
    // The parts cover x = 0..1, 2..3 and 4..5 at heights 0, 1 and 2. The gaps between them give
    // the test places to click beside a part.
    for (int i = 0; i < 3; ++i) AddObject(Grid(1, i, 2 * i));  // side by side along x
    auto selected = [&] {
        std::vector<int> indices;
        scene->GetSelectedIndices(indices);
        return indices;
    };
    scene->selectedPart = 2;
    scene->objects[2]->isSelected = true;
    Key('n');
    // "n" goes forward and wraps from the last part to the first; "N" goes back and wraps the
    // other way.
    EXPECT_EQ(scene->selectedPart, 0);
    EXPECT_EQ(selected(), std::vector<int>{0});
    Key('N');
    EXPECT_EQ(scene->selectedPart, 2);
    EXPECT_EQ(selected(), std::vector<int>{2});

    // "s" selects every part, or deselects all when the first is selected.
    Key('s');
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    Key('s');
    EXPECT_TRUE(selected().empty());

    // A right click selects the part under the cursor alone, Shift keeps the others; a click beside
    // the parts changes nothing.
    LookAt(2.5, 0.5, 0, 2.5, 0.5, 10, 0, 1, 0);
    // Picking is switched on so that the first right click can be seen to end it.
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    auto rightClick = [&](double x, double y, double z, bool shift) {
        auto [px, py] = PixelOf(x, y, z);
        scene->interactor->SetEventInformation(px, py, 0, shift);
        scene->interactor->InvokeEvent(vtkCommand::RightButtonPressEvent, nullptr);
        scene->interactor->InvokeEvent(vtkCommand::RightButtonReleaseEvent, nullptr);
    };
    // Hits the third part, which lies at height 2.
    rightClick(4.5, 0.5, 2, false);
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    EXPECT_EQ(scene->selectedPart, 2);
    EXPECT_EQ(selected(), std::vector<int>{2});
    rightClick(0.5, 0.5, 0, true);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
    // x = 1.5 lies in the gap between the first two parts, so neither the selection nor
    // selectedPart changes.
    rightClick(1.5, 0.5, 0, false);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
    EXPECT_EQ(scene->selectedPart, 0);
    // Part 0 is selected at this point, so the key deselects all.
    Key('s');
    EXPECT_TRUE(selected().empty());
    // Nothing is selected any more, so the two key presses below show that "h" goes by
    // selectedPart alone.
    scene->selectedPart = 2;

    // "h" hides and shows the part at selectedPart; hidden parts are not pickable.
    Key('h');
    EXPECT_FALSE(scene->partActors[2]->GetVisibility());
    EXPECT_FALSE(scene->partActors[2]->GetPickable());
    Key('h');
    EXPECT_TRUE(scene->partActors[2]->GetVisibility());
}

TEST_F(PickingTest, EndingAGeometryEditDropsOnlyACancelledEditsRecord) {
    AddObject(Grid(1));
    struct Case {
        InteractionState state;
        bool cancelled;
        const char* lastRecord;
        size_t recordsAfter;
    };
    // The last record goes when three things hold together: a geometry edit is running, it was
    // cancelled, and the record is named "Edit Geometry". Each later case breaks one of them, so
    // both records stay.
    const Case cases[] = {
        {InteractionState::EditingGeometry, true, "Edit Geometry", 1},
        {InteractionState::EditingGeometry, false, "Edit Geometry", 2},
        {InteractionState::EditingGeometry, true, "Delete", 2},
        {InteractionState::Measuring, true, "Edit Geometry", 2},
    };
    for (const Case& c : cases) {
        scene->undoList.clear();
        scene->undoList.emplace_back("Cut Plane", nullptr, nullptr);
        scene->undoList.emplace_back(c.lastRecord, nullptr, nullptr);
        scene->interactionState = c.state;
        scene->EndEditGeometry(c.cancelled);
        EXPECT_EQ(scene->undoList.size(), c.recordsAfter) << c.lastRecord << " " << c.cancelled;
        // Only a geometry edit is ended by this call; another state such as measuring is left as
        // it is.
        EXPECT_EQ(scene->interactionState,
                  c.state == InteractionState::EditingGeometry ? InteractionState::NoInteraction : c.state);
    }
    // The last case leaves the state at Measuring without a widget behind it, so it is cleared
    // before the scene is destroyed.
    scene->interactionState = InteractionState::NoInteraction;
}

// ---- Camera --------------------------------------------------------------------------------------

TEST_F(PickingTest, ViewDirectionsOfFlatAndSolidObjects) {
    struct Case {
        const char* what;
        double z;  // height of the object
        bool flat;
        double d[3];
    };
    const Case cases[] = {
        {"flat above z = 1", 5.0, true, {0, 0, 1}},     {"flat, negative dz", 5.0, true, {0, 0, -1}},
        {"flat at the origin", 0.0, true, {0, -1, 0}},  {"solid", 5.0, false, {0, 0, -1}},
        {"solid from the side", 5.0, false, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Empties the three places that AddObject fills, so the new object gets index 0 again and
        // nothing else is in view.
        scene->objects.clear();
        scene->partActors.clear();
        scene->renderer->RemoveAllViewProps();
        vtkSmartPointer<vtkPolyData> data = Grid(2, c.z);
        if (!c.flat) {
            vtkNew<vtkPoints> raised;
            raised->DeepCopy(data->GetPoints());
            // Lifting one corner by 2 gives the object a height, so it no longer counts as flat.
            raised->SetPoint(0, 0, 0, c.z + 2);
            data->SetPoints(raised);
        }
        std::shared_ptr<SceneData> object = AddObject(data);
        ASSERT_EQ(object->isFlat, c.flat) << c.what;
        scene->currentIndex = 0;
        scene->currentObject = object;
        // The scene's extent is filled in by hand, because AddObject sets up the object alone.
        std::copy(object->bounds, object->bounds + 6, scene->sceneBounds);
        std::copy(object->center, object->center + 3, scene->sceneCenter);
        scene->viewChanged = false;

        scene->SetViewDirection(c.d[0], c.d[1], c.d[2], true);
        vtkCamera* camera = scene->renderer->GetActiveCamera();
        EXPECT_TRUE(scene->viewChanged) << c.what;
        // The direction is recorded as requested, even where the camera of a flat object ends up
        // elsewhere.
        EXPECT_EQ(scene->viewDirection[2], c.d[2]) << c.what;
        const double* p = camera->GetPosition();
        const double* f = camera->GetFocalPoint();
        if (c.flat) {
            // Always above the object's own plane, looking down on its upper side.
            EXPECT_GT(p[2], c.z + 1e-6) << c.what;
        } else {
            // The unit vector from focal point to camera must be the requested direction, so (0,
            // 0, -1) looks from below.
            double dir[3] = {p[0] - f[0], p[1] - f[1], p[2] - f[2]};
            const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(dir[i] / len, c.d[i], 1e-9) << c.what;
        }
        const double* up = camera->GetViewUp();
        if (c.d[1] != 0) {
            // Looking along y, the up vector can't be y. It is z with the opposite sign of dy: for
            // (0, -1, 0) up is (0, 0, 1).
            EXPECT_NEAR(up[2], -c.d[1], 1e-9) << c.what;
        } else {
            EXPECT_NEAR(up[1], 1.0, 1e-9) << c.what;
        }
    }

    // Rotations turn the camera about the focal point; "x" is an elevation by -10 degrees.
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    for (char key : {'x', 'X', 'y', 'Y'}) {
        // Each key starts from the same view, so the turns don't add up.
        scene->SetViewDirection(1, 0, 0, false);
        double before[3];
        camera->GetDirectionOfProjection(before);
        Key(key);
        // This form returns a pointer into the camera, so the earlier direction was copied into an
        // array; two such pointers would show the same values.
        const double* after = camera->GetDirectionOfProjection();
        const double cosine = before[0] * after[0] + before[1] * after[1] + before[2] * after[2];
        // Rounding can lift the cosine a little above 1, where acos gives NaN. The angle has no
        // sign, so this checks the size of the turn and not its sense.
        EXPECT_NEAR(std::acos(std::min(1.0, cosine)) * 180 / M_PI, 10.0, 1e-6) << key;
    }
}

// ---- Lifetime ------------------------------------------------------------------------------------

TEST_F(PickingTest, ClosingTheSceneEndsPickingAndMeasuring) {
    AddObject(Grid(1));
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    LogRecorder log;
    // The destructor has to end picking itself and log it, although the mode was switched on
    // quietly.
    delete scene;
    scene = nullptr;
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Picking is off."});

    auto* sizer = static_cast<wxBoxSizer*>(host->GetSizer());
    // The second scene is built on the same host and sizer. The view pointer still belongs to the
    // first scene, so LookAt can't be used from here on.
    scene = new Scene3D(host, sizer, profile);
    AddObject(Grid(1));
    scene->SetMeasuring(true);
    // Removes the lines logged so far, leaving just what the destructor posts.
    log.Clear();
    delete scene;
    scene = nullptr;
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Measuring is Off"});
}

}  // namespace
