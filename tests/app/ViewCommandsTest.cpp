// The View menu's and the toolbar's commands as a user meets them after opening data: colouring by a
// field, display modes, zoom, point size, lighting, scalar bar, steps, playing, synchronised pages,
// the window's size and the file browser pane.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkLODActor.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkScalarBarWidget.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>

#include "FrameTestSupport.h"
#include "app/FileBrowser.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"

using namespace zeblin::test;

namespace {

using Handler = void (ZeblinFrame::*)(wxCommandEvent&);

// n points in a row from x = -1 to x = 1 with "Temperature" running 0..1 from left to right and "A" = i.
vtkSmartPointer<vtkPolyData> Row(int n) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    vtkNew<vtkFloatArray> temperature, a;
    temperature->SetName("Temperature");
    a->SetName("A");
    for (int i = 0; i < n; ++i) {
        // Five points give u = 0, 0.25, 0.5, 0.75, 1 and so x = -1, -0.5, 0, 0.5, 1. A single
        // point would divide by zero, so it takes u = 0 and stands at x = -1.
        const double u = n > 1 ? double(i) / (n - 1) : 0;
        vtkIdType id = points->InsertNextPoint(-1 + 2 * u, 0, 0);
        // Each point gets a vertex cell of its own, because VTK draws the cells of a polydata and
        // not its bare points.
        verts->InsertNextCell(1, &id);
        temperature->InsertNextValue(float(u));
        a->InsertNextValue(float(i));
    }
    poly->SetPoints(points);
    poly->SetVerts(verts);
    poly->GetPointData()->AddArray(temperature);
    poly->GetPointData()->AddArray(a);
    return poly;
}

// A square mesh face from (x0, -1) to (x0 + 2, 1) in the plane z = 0.
vtkSmartPointer<vtkPolyData> FaceAt(double x0 = -1) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(x0, -1, 0);
    points->InsertNextPoint(x0 + 2, -1, 0);
    points->InsertNextPoint(x0 + 2, 1, 0);
    points->InsertNextPoint(x0, 1, 0);
    vtkNew<vtkCellArray> polys;
    // The corners run counter-clockwise seen from +z, so the face looks that way. The mesh is one
    // quad without point arrays, which is why AddPage enters no fields for it.
    const vtkIdType quad[4] = {0, 1, 2, 3};
    polys->InsertNextCell(4, quad);
    poly->SetPoints(points);
    poly->SetPolys(polys);
    return poly;
}

// Walks the ids from first to last, both included, and skips ids without a menu item. The result
// is in id order, so a test can compare it with a one-element list and thereby prove that nothing
// else in the range is checked.
std::vector<int> Checked(wxMenuBar* bar, int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        if (wxMenuItem* item = bar->FindItem(id); item && item->IsChecked()) ids.push_back(id);
    return ids;
}

// Exact comparison, for colours that must be identical or must differ. Rendered colours that may
// be off by a little are compared with a tolerance in the test that needs it.
bool SameColour(const Rgb& a, const Rgb& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Holds one frame per test. Tests add pages with AddPage or AddSeries, call the frame's command
// handlers directly through Run and let posted events arrive with RunPending before they look at
// the result.
class ViewCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        settings = std::make_unique<AppSettingsFixture>();
        // The flag belongs to the application object, which outlives the test, and the file
        // browser test changes it. It is read before the frame is made and written back in
        // TearDown.
        savedShowBrowser = wxGetApp().showFileBrowser;
        frame = MakeFrame();
    }
    void TearDown() override {
        if (frame) {
            // Animations are stopped on every page before the frame closes, so no page is still
            // playing while it is torn down. The cast gives null for pages of another kind, such
            // as the text page one test opens, and those are passed over.
            for (size_t i = 0; i < frame->notebook->GetPageCount(); ++i) {
                auto* page = dynamic_cast<ScenePanel*>(frame->notebook->GetPage(i));
                if (page && page->scene) page->scene->Animate(false, 0, 0, 0);
            }
            // The forced close cannot be vetoed. Pending events run right after it, while the
            // settings fixture still exists; that fixture is reset last for this reason.
            frame->Close(true);
            RunPending();
        }
        wxGetApp().showFileBrowser = savedShowBrowser;
        settings.reset();
    }

    // A page of the kind whose objects (steps or parts) enter as loaded ones do; the page is current
    // and its first synchronisation has run.
    ScenePanel* AddPage(SceneKind kind, std::shared_ptr<Profile> profile,
                        const std::vector<vtkSmartPointer<vtkPolyData>>& data) {
        auto* page = new ScenePanel(frame, kind, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        // The page owns the scene, while the page itself belongs to its wx parent; the raw
        // pointers handed to the tests stay valid only as long as the page does.
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        Scene3D* scene = page->scene.get();
        scene->sceneKind = kind;
        scene->CreateWidgets();
        // The label uses the count before the page is added, so the first is "page 0". The last
        // argument selects the new page, which makes it the one that the frame's commands act on.
        frame->notebook->AddPage(page, wxString::Format("page %zu", frame->notebook->GetPageCount()), true);
        for (const auto& poly : data) {
            auto object = std::make_shared<SceneData>(scene);
            object->InitFromPointSet(poly);
            // A field is entered only for an array the data really has: both for Row, none for
            // FaceAt.
            for (const char* name : {"Temperature", "A"})
                if (poly->GetPointData()->GetArray(name))
                    (*object->fieldTable)[name] =
                        std::make_unique<FieldInfo>(name, "float", false, "", "Other");
            // EXPECT and not ASSERT, here and below, because the fatal form returns without a
            // value and so does not compile in a function that returns a page.
            EXPECT_TRUE(scene->AddSceneData(object, false));
        }
        // The synchronisation is posted, not run at once. Delivering it here keeps it from
        // arriving in the middle of a test and changing what the test has just set; the flag
        // checked below shows that it ran.
        frame->PostSyncUI();
        RunPending();
        EXPECT_FALSE(page->firstSyncPending);
        return page;
    }
    // Every step holds the same five points with A = 0..4, so steps can be told apart by index
    // only. The default argument is evaluated at each call, so pages do not share a profile unless
    // the test passes one.
    ScenePanel* AddSeries(int steps, std::shared_ptr<Profile> profile = std::make_shared<Profile>()) {
        std::vector<vtkSmartPointer<vtkPolyData>> data;
        for (int i = 0; i < steps; ++i) data.push_back(Row(5));
        return AddPage(SceneKind::TimeSeries, profile, data);
    }

    // Calls the handler without going through the menu or the toolbar, so wx does not toggle the
    // item or tool first; a test that depends on that does it by hand. With checked left at -1 the
    // event keeps its default integer 0.
    void Run(Handler handler, int id = wxID_ANY, int checked = -1) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        if (checked >= 0) command.SetInt(checked);
        ZeblinFrame* target = frame;  // GCC's vptr check misreads member pointers on fixture members
        (target->*handler)(command);
    }

    // The user picks the entry of the toolbar's field choice; the colouring runs when the posted event
    // arrives.
    void ChooseField(const wxString& name) {
        // An empty name stands for entry 0, "(Default)". SetSelection sends no event, so the
        // choice event is built by hand and given to the control's handler, from where it travels
        // up to the parents as a real one does.
        wxChoice* choice = frame->fieldChoice;
        const int index = name.empty() ? 0 : choice->FindString(name);
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_NE(index, wxNOT_FOUND) << name;
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(index);
        choice->GetEventHandler()->ProcessEvent(event);
        RunPending();
    }

    // Pumps events until the view can draw, laying out the frame on each round so that the page
    // gets its size. A timeout is reported by the EXPECT; the result is null only if the
    // interactor is of another type, and the callers' ASSERT_TRUE catches that.
    wxVTKRenderWindowInteractor* ReadyView(Scene3D* scene) {
        auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        EXPECT_TRUE(view);
        EXPECT_TRUE(PumpUntil([&] {
            frame->Layout();
            return view && view->IsGLReady();
        }));
        return view;
    }

    // The pixel where the world point shows.
    static Rgb PixelOf(Scene3D* scene, vtkImageData* image, double x, double y) {
        // Projects with the renderer's present camera, so the image must have been captured with
        // the same camera and window size. Adding 0.5 before the cut to int picks the nearest
        // pixel: 99.7 becomes 100.
        scene->renderer->SetWorldPoint(x, y, 0, 1);
        scene->renderer->WorldToDisplay();
        const double* at = scene->renderer->GetDisplayPoint();
        return PixelAt(image, int(at[0] + 0.5), int(at[1] + 0.5));
    }

    // Compares only the start of the line, since the numbers after it depend on the window.
    static bool HasSizeLine(const LogRecorder& log) {
        for (const auto& line : log.Lines())
            if (line.text.StartsWith("Width=")) return true;
        return false;
    }

    // Declared before the frame pointer but released explicitly in TearDown, after the close. The
    // frame is a plain pointer because wx deletes its windows itself.
    std::unique_ptr<AppSettingsFixture> settings;
    ZeblinFrame* frame = nullptr;
    bool savedShowBrowser = false;
};

}  // namespace

// ---- Field choice -----------------------------------------------------------------------------------

TEST_F(ViewCommandsTest, ChoosingAFieldColoursTheCloudWithTheEndsOfTheTableAndDefaultTakesItOff) {
    // The black background makes a pixel without a point unmistakable, which the filtered part at
    // the end of this test relies on.
    auto profile = std::make_shared<Profile>();
    profile->BackgroundColor = {0, 0, 0, 1};
    profile->ViewType = "Points";
    ScenePanel* page = AddPage(SceneKind::TimeSeries, profile, {Row(3)});  // T = 0, 0.5, 1 at x = -1, 0, 1
    Scene3D* scene = page->scene.get();
    ASSERT_TRUE(ReadyView(scene));
    vtkRenderWindow* window = scene->interactor->GetRenderWindow();

    // Large flat points, through the point-size control and the Lighting item.
    frame->pointSizeControl->SetValue(30);
    Run(&ZeblinFrame::OnPointSize, ID_POINT_SIZE);
    // With lighting on, shading would alter the drawn colour, and the pixels could no longer be
    // compared with the entries of the colour table.
    Run(&ZeblinFrame::OnLighting, ID_LIGHTING, 0);
    vtkProperty* property = scene->partActors[0]->GetProperty();
    EXPECT_EQ(property->GetPointSize(), 30);
    EXPECT_FALSE(property->GetLighting());

    ChooseField("Temperature");
    EXPECT_EQ(scene->colorFieldName, "Temperature");
    EXPECT_TRUE(scene->scalarBarActor->GetVisibility());
    EXPECT_STREQ(scene->scalarBarActor->GetTitle(), "Temperature");
    // The bar off, so that it covers none of the cloud.
    Run(&ZeblinFrame::OnScalarBar, ID_SCALAR_BAR, 0);
    EXPECT_FALSE(scene->scalarBarActor->GetVisibility());
    // The reset fits the cloud into the view, and the factor 0.8 draws back a little so that the
    // large points at x = -1 and x = 1 lie wholly inside the picture.
    scene->renderer->ResetCamera();
    scene->renderer->GetActiveCamera()->Zoom(0.8);

    vtkLookupTable* table = profile->GetDefaultScalarColorTable();
    ASSERT_TRUE(table);
    // Turns the table's 0..1 components into 0..255, rounded to the nearest: 0.5 gives 127.5 + 0.5
    // = 128.
    auto tableColour = [&](vtkIdType index) {
        double rgba[4];
        table->GetTableValue(index, rgba);
        return Rgb{int(255 * rgba[0] + 0.5), int(255 * rgba[1] + 0.5), int(255 * rgba[2] + 0.5)};
    };
    // Temperature runs from 0 to 1 over the row, so the left point must take the first entry of
    // the table and the right point the last. If both entries were equal, a reversed or constant
    // colouring would pass unnoticed, hence the check that they differ.
    const Rgb low = tableColour(0), high = tableColour(table->GetNumberOfTableValues() - 1);
    ASSERT_FALSE(SameColour(low, high));
    // Allows 6 of 255 per channel, so that small differences from rendering do not fail the test.
    auto expectColour = [](const Rgb& seen, const Rgb& wanted, const char* what) {
        EXPECT_NEAR(seen.r, wanted.r, 6) << what;
        EXPECT_NEAR(seen.g, wanted.g, 6) << what;
        EXPECT_NEAR(seen.b, wanted.b, 6) << what;
    };
    auto image = CaptureWindow(window);
    expectColour(PixelOf(scene, image, -1, 0), low, "left end");
    expectColour(PixelOf(scene, image, 1, 0), high, "right end");

    // "(Default)": no field colouring and no bar, both ends in the profile's point colour.
    Run(&ZeblinFrame::OnScalarBar, ID_SCALAR_BAR, 1);
    // The bar was switched on just before, so finding it hidden now is the work of the default
    // choice and not left over from the earlier command.
    ChooseField("");
    EXPECT_TRUE(scene->colorFieldName.empty());
    EXPECT_FALSE(scene->scalarBarActor->GetVisibility());
    EXPECT_FALSE(scene->partActors[0]->GetMapper()->GetScalarVisibility());
    // Only green is read from the profile; red and blue are expected to be 0. A default point
    // colour with either of them would need this line changed.
    const Rgb plain{0, int(255 * profile->PointColor[1] + 0.5), 0};
    image = CaptureWindow(window);
    expectColour(PixelOf(scene, image, -1, 0), plain, "left plain");
    expectColour(PixelOf(scene, image, 1, 0), plain, "right plain");

    // Typed in the box, not entered: the field colours the filtered set, which is what the view shows,
    // over the range of what it keeps.
    frame->filterBox->ChangeValue("Temperature > 0.25");
    ChooseField("Temperature");
    ASSERT_TRUE(scene->objects[0]->filteredDataSet);
    // Of the temperatures 0, 0.5 and 1 the last two pass. The range is then 0.5 to 1, so the
    // middle point moves to the low end of the table, and at x = -1 only the background is left.
    EXPECT_EQ(scene->objects[0]->filteredDataSet->GetNumberOfPoints(), 2);
    image = CaptureWindow(window);
    expectColour(PixelOf(scene, image, -1, 0), Rgb{0, 0, 0}, "filtered out");
    expectColour(PixelOf(scene, image, 0, 0), low, "lowest kept");
    expectColour(PixelOf(scene, image, 1, 0), high, "highest kept");
}

TEST_F(ViewCommandsTest, TheFieldChoiceShowsItsLongestFieldWhole) {
    AddSeries(1);
    wxChoice* choice = frame->fieldChoice;
    ASSERT_NE(choice->FindString("Temperature"), wxNOT_FOUND);
    // Gives the toolbar time to lay itself out again before its sizes are measured.
    PumpFor(100);
    // As wide as its longest entry needs, and inside the toolbar that shows it.
    EXPECT_GE(choice->GetSize().x, choice->GetBestSize().x);
    // Both rectangles must be in screen coordinates for Contains to mean anything, so the bar's is
    // put together from its screen position and its client size.
    const wxRect bar(frame->toolBar->GetScreenPosition(), frame->toolBar->GetClientSize());
    EXPECT_TRUE(bar.Contains(choice->GetScreenRect()))
        << choice->GetScreenRect().x << "+" << choice->GetScreenRect().width << " in " << bar.width;
}

TEST_F(ViewCommandsTest, TheFilterBoxIsReadWhenItIsUsedAndEachPageKeepsItsOwnExpression) {
    ScenePanel* first = AddSeries(3);
    Scene3D* scene = first->scene.get();
    LogRecorder log;
    // Typed without Enter: the range of A is the filtered one.
    frame->filterBox->ChangeValue("A > 1");
    ChooseField("A");
    ASSERT_TRUE(scene->currentObject->filteredDataSet);
    // A is 0..4 on the five points, and "A > 1" keeps 2, 3 and 4. The colour range must therefore
    // be 2 to 4 and not 0 to 4, and the log line counts 3 of 5.
    EXPECT_EQ(scene->partActors[0]->GetMapper()->GetScalarRange()[0], 2);
    EXPECT_EQ(scene->partActors[0]->GetMapper()->GetScalarRange()[1], 4);
    std::vector<RecordedLogLine> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "#1 Filtered range for A is 2 to 4 with 3 items selected from 5 points.");
    EXPECT_TRUE(lines.back().colour.empty());

    // An expression that keeps nothing.
    log.Clear();
    frame->filterBox->ChangeValue("A > 100");
    ChooseField("A");
    lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "#1 Filtered range for A:  No points selected.");
    EXPECT_EQ(lines.back().colour, "YELLOW");

    // Entered on the first page, then a second page: each filters with its own expression.
    frame->filterBox->ChangeValue("A > 1");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_FILTER_BOX);
    // Entering stores the expression with the first page. Without this the text would only stand
    // in the box that all pages share when the second page is added.
    frame->OnFilterEnter(enter);
    ScenePanel* second = AddSeries(3);
    EXPECT_EQ(second->scene->FilterText(), "");
    EXPECT_EQ(scene->FilterText(), "A > 1");
    frame->toolBar->ToggleTool(ID_SYNCHRONIZE, true);
    Run(&ZeblinFrame::OnSynchronizeScenes, ID_SYNCHRONIZE, 1);
    // The second page is current, and the first follows it to step 1 because the pages are
    // synchronised. The first page's new step must be filtered with its own "A > 1", leaving 3
    // points, while the second, with an empty expression, has no filtered set.
    Run(&ZeblinFrame::OnNextFrame, ID_NEXT_FRAME);
    ASSERT_EQ(scene->currentIndex, 1);
    ASSERT_TRUE(scene->objects[1]->filteredDataSet);
    EXPECT_EQ(scene->objects[1]->filteredDataSet->GetNumberOfPoints(), 3);
    EXPECT_FALSE(second->scene->objects[1]->filteredDataSet);
}

// ---- Display modes, zoom, point size, lighting, scalar bar ---------------------------------------------

TEST_F(ViewCommandsTest, EachViewItemSetsItsModeOnEveryPartAndChecksOnlyItself) {
    // Points comes right before Spheres, so only the sphere flag changes between them. Solid
    // stands at both ends and is thus also reached from Wireframe, both as the page's first mode
    // and as the last one set.
    const struct {
        Handler handler;
        int id;
        int representation;
        bool spheres;
    } cases[] = {{&ZeblinFrame::OnViewSolid, ID_VIEW_SOLID, VTK_SURFACE, false},
                 {&ZeblinFrame::OnViewPoints, ID_VIEW_POINTS, VTK_POINTS, false},
                 {&ZeblinFrame::OnViewSpheres, ID_VIEW_SPHERES, VTK_POINTS, true},
                 {&ZeblinFrame::OnViewWireframe, ID_VIEW_WIREFRAME, VTK_WIREFRAME, false},
                 {&ZeblinFrame::OnViewSolid, ID_VIEW_SOLID, VTK_SURFACE, false}};
    wxMenuBar* bar = frame->GetMenuBar();
    // Without a page only the check marks change.
    for (const auto& c : cases) {
        Run(c.handler, c.id);
        EXPECT_EQ(Checked(bar, ID_VIEW_POINTS, ID_VIEW_WIREFRAME), std::vector<int>{c.id});
    }

    auto profile = std::make_shared<Profile>();
    profile->ViewType = "Wireframe";
    // The faces span x = -4..-2, 0..2 and 4..6, three separate parts, so a command that reached
    // only the first would be noticed.
    ScenePanel* page = AddPage(SceneKind::Assembly, profile, {FaceAt(-4), FaceAt(0), FaceAt(4)});
    Scene3D* scene = page->scene.get();
    bar = frame->GetMenuBar();
    ASSERT_EQ(scene->partActors.size(), 3u);
    // Makes sure that the first case, Solid, has something to change on each part.
    for (auto& actor : scene->partActors) ASSERT_EQ(actor->GetProperty()->GetRepresentation(), VTK_WIREFRAME);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Run(c.handler, c.id);
        for (auto& actor : scene->partActors) {
            EXPECT_EQ(actor->GetProperty()->GetRepresentation(), c.representation);
            // The sphere flag matters only while points are drawn, so it is not checked for
            // surfaces and wireframes.
            if (c.representation == VTK_POINTS) {
                EXPECT_EQ(bool(actor->GetProperty()->GetRenderPointsAsSpheres()), c.spheres);
            }
        }
        EXPECT_EQ(Checked(bar, ID_VIEW_POINTS, ID_VIEW_WIREFRAME), std::vector<int>{c.id});
    }
}

TEST_F(ViewCommandsTest, SolidOnAMeshShownAsWireframeShowsItsFace) {
    auto profile = std::make_shared<Profile>();
    profile->BackgroundColor = {0, 0, 0, 1};
    profile->ViewType = "Wireframe";
    ScenePanel* page = AddPage(SceneKind::TimeSeries, profile, {FaceAt()});
    Scene3D* scene = page->scene.get();
    ASSERT_TRUE(ReadyView(scene));
    scene->renderer->ResetCamera();
    scene->renderer->GetActiveCamera()->Zoom(0.8);
    vtkRenderWindow* window = scene->interactor->GetRenderWindow();
    // Inside the face, away from its edges.
    EXPECT_TRUE(SameColour(PixelOf(scene, CaptureWindow(window), 0.3, 0.2), Rgb{0, 0, 0}));
    Run(&ZeblinFrame::OnViewSolid, ID_VIEW_SOLID);
    const Rgb face = PixelOf(scene, CaptureWindow(window), 0.3, 0.2);
    // A threshold instead of an exact colour, since shading can darken the face. The same pixel
    // was black as wireframe, so clear green there means the surface is filled.
    EXPECT_GT(face.g, 40) << face.r << " " << face.g << " " << face.b;
    EXPECT_EQ(Checked(frame->GetMenuBar(), ID_VIEW_POINTS, ID_VIEW_WIREFRAME),
              std::vector<int>{ID_VIEW_SOLID});
}

TEST_F(ViewCommandsTest, ZoomInThenOutIsTheViewItWas) {
    Run(&ZeblinFrame::OnZoomIn, ID_ZOOM_IN);  // no page: nothing to zoom
    Scene3D* scene = AddSeries(1)->scene.get();
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    const double angle = camera->GetViewAngle();
    Run(&ZeblinFrame::OnZoomIn, ID_ZOOM_IN);
    // One step in multiplies by 1.1, and a step out has to divide by the same number. Multiplying
    // by 0.9 instead would give 1.1 * 0.9 = 0.99, and ten such pairs about 0.90, which the loops
    // below would show.
    EXPECT_NEAR(scene->zoomFactor, 1.1, 1e-12);
    EXPECT_LT(camera->GetViewAngle(), angle);
    EXPECT_TRUE(scene->viewChanged);
    Run(&ZeblinFrame::OnZoomOut, ID_ZOOM_OUT);
    EXPECT_NEAR(scene->zoomFactor, 1.0, 1e-12);
    EXPECT_NEAR(camera->GetViewAngle(), angle, 1e-9);
    for (int i = 0; i < 10; ++i) Run(&ZeblinFrame::OnZoomOut, ID_ZOOM_OUT);
    for (int i = 0; i < 10; ++i) Run(&ZeblinFrame::OnZoomIn, ID_ZOOM_IN);
    EXPECT_NEAR(scene->zoomFactor, 1.0, 1e-12);
}

TEST_F(ViewCommandsTest, PointSizeReachesEveryPartAndLightingTogglesAsTheKeyDoes) {
    Scene3D* scene =
        AddPage(SceneKind::Assembly, std::make_shared<Profile>(), {Row(3), Row(4), Row(5)})->scene.get();
    ASSERT_EQ(scene->partActors.size(), 3u);
    frame->pointSizeControl->SetValue(9);
    Run(&ZeblinFrame::OnPointSize, ID_POINT_SIZE);
    for (auto& actor : scene->partActors) EXPECT_EQ(actor->GetProperty()->GetPointSize(), 9);

    wxMenuItem* lighting = frame->GetMenuBar()->FindItem(ID_LIGHTING);
    ASSERT_TRUE(lighting);
    // The lighting must be on at the start, or switching it off would prove nothing.
    ASSERT_TRUE(scene->lightingOn);
    lighting->Check(false);  // the item toggles itself before its command runs
    Run(&ZeblinFrame::OnLighting, ID_LIGHTING, 0);
    EXPECT_FALSE(scene->lightingOn);
    for (auto& actor : scene->partActors) EXPECT_FALSE(actor->GetProperty()->GetLighting());
    EXPECT_FALSE(lighting->IsChecked());
    // The key does not pass through the menu, so the item is right afterwards only if the view's
    // change is carried back to the frame.
    scene->OnChar('l');  // the key of the view: the same state, and the item follows
    EXPECT_TRUE(scene->lightingOn);
    for (auto& actor : scene->partActors) EXPECT_TRUE(actor->GetProperty()->GetLighting());
    EXPECT_TRUE(lighting->IsChecked());
}

TEST_F(ViewCommandsTest, ScalarBarActsOnTimeSeriesOnly) {
    Scene3D* assembly = AddPage(SceneKind::Assembly, std::make_shared<Profile>(), {Row(3)})->scene.get();
    // Set by hand so that the command has something it could wrongly clear: with an assembly
    // current, a request to hide the bar must leave the flag true.
    assembly->showScalarBar = true;
    Run(&ZeblinFrame::OnScalarBar, ID_SCALAR_BAR, 0);
    EXPECT_TRUE(assembly->showScalarBar);

    Scene3D* series = AddSeries(2)->scene.get();
    ASSERT_TRUE(series->scalarBarWidget);
    // The item says what the page does: a new series shows its bar as soon as a field colours it.
    auto itemChecked = [this] {
        wxMenuItem* item = frame->GetMenuBar()->FindItem(ID_SCALAR_BAR);
        return item && item->IsChecked();
    };
    EXPECT_TRUE(itemChecked());
    // No field colours the series: the bar stays off whatever the item says.
    Run(&ZeblinFrame::OnScalarBar, ID_SCALAR_BAR, 1);
    // Two states are kept apart: showScalarBar is what the user asked for, and the widget is
    // enabled only if a field colours the series as well.
    EXPECT_TRUE(series->showScalarBar);
    EXPECT_FALSE(series->scalarBarWidget->GetEnabled());

    ChooseField("Temperature");
    Run(&ZeblinFrame::OnScalarBar, ID_SCALAR_BAR, 0);
    EXPECT_FALSE(series->showScalarBar);
    EXPECT_FALSE(series->scalarBarWidget->GetEnabled());
    EXPECT_FALSE(series->scalarBarActor->GetVisibility());
    // Each page's own state comes back with the page; an assembly has no bar.
    auto show = [this, &itemChecked](size_t page) {
        // Page 0 is the assembly and page 1 the series, in the order they were added. The menu is
        // brought up to date by posted events, so they must run before the item is read.
        frame->notebook->SetSelection(page);
        RunPending();
        return itemChecked();
    };
    EXPECT_FALSE(show(0));
    EXPECT_FALSE(show(1));
    // Written directly and not through the command, so the menu knows nothing of it. A checked
    // item after the return to page 1 can only come from the page's own state.
    series->showScalarBar = true;
    EXPECT_FALSE(show(0));
    EXPECT_TRUE(show(1));
    series->showScalarBar = false;
    // The flag was again changed behind the menu's back; this puts the item in line with it before
    // the next colouring.
    frame->CheckViewMenuItem(ID_SCALAR_BAR, false);
    // Colouring again keeps the bar hidden until the item is checked.
    ChooseField("A");
    EXPECT_FALSE(series->scalarBarActor->GetVisibility());
    Run(&ZeblinFrame::OnScalarBar, ID_SCALAR_BAR, 1);
    EXPECT_TRUE(series->showScalarBar);
    EXPECT_TRUE(series->scalarBarWidget->GetEnabled());
    EXPECT_TRUE(series->scalarBarActor->GetVisibility());
    EXPECT_TRUE(series->viewChanged);
}

// ---- Steps, playing and synchronised pages -------------------------------------------------------------

TEST_F(ViewCommandsTest, NextAndPreviousMoveOneStepWrapAndTheStatusBarShowsTheStepShown) {
    Scene3D* scene = AddSeries(5)->scene.get();
    ASSERT_EQ(scene->currentIndex, 0);
    // The indices go 1, 2, 1, 0, then back past the start to 4 and forward past the end to 0. The
    // status text counts from 1, so index 4 reads "File 5 / 5".
    const struct {
        Handler handler;
        int index;
    } steps[] = {{&ZeblinFrame::OnNextFrame, 1},     {&ZeblinFrame::OnNextFrame, 2},
                 {&ZeblinFrame::OnPreviousFrame, 1}, {&ZeblinFrame::OnPreviousFrame, 0},
                 {&ZeblinFrame::OnPreviousFrame, 4}, {&ZeblinFrame::OnNextFrame, 0}};
    for (const auto& s : steps) {
        Run(s.handler);
        EXPECT_EQ(scene->currentIndex, s.index);
        EXPECT_EQ(frame->statusBar->GetStatusText(1), wxString::Format("File %d / 5", s.index + 1));
    }
    // The keys of the view step the same way.
    scene->OnChar('n');
    scene->OnChar('n');
    EXPECT_EQ(scene->currentIndex, 2);
    EXPECT_EQ(frame->statusBar->GetStatusText(1), "File 3 / 5");
    // 'N' steps backwards: from 2 to 1, to 0, and round to 4.
    scene->OnChar('N');
    scene->OnChar('N');
    scene->OnChar('N');
    EXPECT_EQ(scene->currentIndex, 4);
    EXPECT_EQ(frame->statusBar->GetStatusText(1), "File 5 / 5");
}

TEST_F(ViewCommandsTest, PlayStartsTheAnimationTheSameToolStopsItAndResizingLogsOnlyWhenNotPlaying) {
    Scene3D* scene = AddSeries(5)->scene.get();
    ASSERT_TRUE(ReadyView(scene));
    wxAuiToolBarItem* play = frame->toolBar->FindTool(ID_PLAY);
    ASSERT_TRUE(play);
    EXPECT_EQ(play->GetLabel(), "Play Animation");
    LogRecorder log;

    Run(&ZeblinFrame::OnPlayAnimation, ID_PLAY);
    EXPECT_EQ(scene->interactionState, InteractionState::Animating);
    EXPECT_EQ(play->GetLabel(), "Stop Animation");
    EXPECT_EQ(play->GetShortHelp(), "Stop animation.");
    frame->SetSize(wxSize(1200, 700));
    ASSERT_TRUE(PumpUntil([&] { return frame->GetSize() == wxSize(1200, 700); }));
    // The size is already applied, but a log line could still be on its way; the wait gives it
    // time to appear, so that its absence says something.
    PumpFor(200);
    EXPECT_FALSE(HasSizeLine(log));

    Run(&ZeblinFrame::OnPlayAnimation, ID_PLAY);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(play->GetLabel(), "Play Animation");
    EXPECT_EQ(play->GetShortHelp(), "Play back a series of scenes.");
    EXPECT_EQ(scene->currentIndex, 0);
    EXPECT_EQ(frame->statusBar->GetStatusText(1), "File 1 / 5");

    // Not playing: a resize logs the notebook's size.
    log.Clear();
    frame->SetSize(wxSize(1300, 720));
    // The log was cleared before, so the size line found here belongs to this resize. Pumping a
    // little longer lets later size events finish, so that the last line matches the client size
    // read next.
    ASSERT_TRUE(PumpUntil([&] { return frame->GetSize() == wxSize(1300, 720) && HasSizeLine(log); }));
    PumpFor(100);
    const wxSize client = frame->notebook->GetClientSize();
    const wxString expected = wxString::Format("Width=%d, Height=%d, Aspect ratio=%g.", client.x, client.y,
                                               double(client.x) / client.y);
    EXPECT_EQ(log.Lines().back().text, expected);
    EXPECT_TRUE(log.Lines().back().colour.empty());

    // A single step cannot play: the tool stays Play.
    Scene3D* single = AddSeries(1)->scene.get();
    Run(&ZeblinFrame::OnPlayAnimation, ID_PLAY);
    EXPECT_EQ(single->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(play->GetLabel(), "Play Animation");
}

TEST_F(ViewCommandsTest, SynchronisedPagesStartTogetherAndFollowTheSteppedPageWhereTheyHaveTheStep) {
    ScenePanel* ten = AddSeries(10);
    ScenePanel* twenty = AddSeries(20);
    ScenePanel* five = AddSeries(5);
    ScenePanel* assembly = AddPage(SceneKind::Assembly, std::make_shared<Profile>(), {FaceAt(0), FaceAt(3)});
    Run(&ZeblinFrame::OnNewTextFile);  // a text page among them
    RunPending();
    // Puts two of the series on different steps, so that the common step 0 expected below is the
    // result of switching synchronisation on.
    twenty->scene->SelectStep(3, true, 0);
    five->scene->SelectStep(2, true, 0);
    // A value the scene commands must not touch: stepping the series may neither change the
    // assembly's chosen part nor select one.
    assembly->scene->selectedPart = 1;

    frame->toolBar->ToggleTool(ID_SYNCHRONIZE, true);
    Run(&ZeblinFrame::OnSynchronizeScenes, ID_SYNCHRONIZE, 1);
    EXPECT_TRUE(frame->synchronize);
    for (ScenePanel* page : {ten, twenty, five}) EXPECT_EQ(page->scene->currentIndex, 0);

    frame->notebook->SetSelection(size_t(frame->notebook->GetPageIndex(ten)));
    RunPending();
    ASSERT_EQ(frame->GetCurrentPage(), ten);
    // Starting at 0, the first step back wraps to 9. The others are given the index and not the
    // direction, so the series of twenty goes to 9 as well and not to its own last step, 19.
    for (int i = 0; i < 3; ++i) Run(&ZeblinFrame::OnPreviousFrame, ID_PREV_FRAME);  // 9, 8, 7
    EXPECT_EQ(ten->scene->currentIndex, 7);
    EXPECT_EQ(twenty->scene->currentIndex, 7);
    // This page is not the current one, so its text is read from the page and not from the status
    // bar.
    EXPECT_EQ(twenty->statusText, "File 8 / 20");
    EXPECT_EQ(five->scene->currentIndex, 0);  // it has no step 9, 8 or 7
    EXPECT_EQ(assembly->scene->selectedPart, 1);
    for (const auto& part : assembly->scene->objects) EXPECT_FALSE(part->isSelected);

    // Off again: the others stay.
    frame->toolBar->ToggleTool(ID_SYNCHRONIZE, false);
    Run(&ZeblinFrame::OnSynchronizeScenes, ID_SYNCHRONIZE, 0);
    EXPECT_FALSE(frame->synchronize);
    Run(&ZeblinFrame::OnNextFrame, ID_NEXT_FRAME);
    EXPECT_EQ(ten->scene->currentIndex, 8);
    EXPECT_EQ(twenty->scene->currentIndex, 7);
}

// ---- The window and its panes ----------------------------------------------------------------------

TEST_F(ViewCommandsTest, ResetWindowLayoutGivesTheDefaultSize) {
    // Differs from the default in both directions, so the reset has width and height to restore.
    frame->SetSize(wxSize(1100, 650));
    ASSERT_TRUE(PumpUntil([&] { return frame->GetSize() == wxSize(1100, 650); }));
    const wxPoint position = frame->GetPosition();
    Run(&ZeblinFrame::OnResetWindowLayout, ID_RESET_WINDOW_LAYOUT);
    EXPECT_TRUE(PumpUntil([&] { return frame->GetSize() == wxSize(1366, 768); }));
    EXPECT_EQ(frame->GetPosition(), position);
}

TEST_F(ViewCommandsTest, ShowFileBrowserMakesAndRemovesThePaneAndStoresTheChoice) {
    // Whether the pane exists at the start depends on the stored choice, so it is removed first to
    // begin from a known state.
    if (frame->fileBrowserPanel) {
        Run(&ZeblinFrame::OnShowFileBrowser, ID_SHOW_FILE_BROWSER, 0);
        RunPending();
    }
    ASSERT_FALSE(frame->fileBrowserPanel);
    EXPECT_FALSE(frame->GetAuiManager().GetPane("browser").IsOk());

    Run(&ZeblinFrame::OnShowFileBrowser, ID_SHOW_FILE_BROWSER, 1);
    ASSERT_TRUE(frame->fileBrowserPanel);
    EXPECT_TRUE(frame->fileBrowser);
    EXPECT_TRUE(frame->GetAuiManager().GetPane("browser").IsOk());
    EXPECT_TRUE(wxGetApp().showFileBrowser);

    Run(&ZeblinFrame::OnShowFileBrowser, ID_SHOW_FILE_BROWSER, 0);
    // Pending events run after each removal of the pane and before its absence is checked; after
    // showing it the checks follow at once.
    RunPending();
    EXPECT_FALSE(frame->fileBrowserPanel);
    EXPECT_FALSE(frame->fileBrowser);
    EXPECT_FALSE(frame->GetAuiManager().GetPane("browser").IsOk());
    EXPECT_FALSE(wxGetApp().showFileBrowser);
}

TEST_F(ViewCommandsTest, ANarrowWindowOffersTheToolsThatDoNotFitInTheOverflowMenuByName) {
    frame->SetSize(wxSize(600, 500));
    ASSERT_TRUE(PumpUntil([&] { return frame->GetSize() == wxSize(600, 500); }));
    PumpFor(200);
    wxAuiToolBar* bar = frame->toolBar;
    EXPECT_LE(bar->GetSize().x, frame->GetClientSize().x);
    EXPECT_TRUE(bar->GetOverflowVisible());
    int hidden = 0;
    for (int i = 0; i < int(bar->GetToolCount()); ++i) {
        wxAuiToolBarItem* item = bar->FindToolByIndex(i);
        // Only plain and check tools are examined; separators and embedded controls are passed
        // over and need no label here.
        if (item->GetKind() != wxITEM_NORMAL && item->GetKind() != wxITEM_CHECK) continue;
        if (bar->GetToolFitsByIndex(i)) continue;
        ++hidden;
        EXPECT_FALSE(item->GetLabel().empty()) << item->GetId();  // a menu item needs its text
    }
    // Without a single tool left out, the loop would have checked nothing and the test would pass
    // for no reason.
    EXPECT_GT(hidden, 0);
    EXPECT_EQ(bar->FindTool(ID_ZOOM_IN)->GetLabel(), "Zoom In");
}
