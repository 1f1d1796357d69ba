/*
 * Tests how a 3D scene shows its data: display modes, sphere glyphs, vector lines, colouring,
 * selection, lighting, background image and hover balloons. Helpers build small data sets with
 * known values, and the tests drive a scene through its public calls and then read the VTK
 * properties, mappers and cameras it leaves behind. Where properties can't prove the picture, a
 * test shows the frame, waits for a ready graphics context, captures the window and checks single
 * pixels. Profile values are set before the calls that use them, and a time step is added first
 * and selected next, because the spheres and vector lines belong to a selected step.
 */
#include <vtkBalloonRepresentation.h>
#include <vtkBalloonWidget.h>
#include <vtkCamera.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkGlyph3DMapper.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkMapperCollection.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>
#include <vtkPNGWriter.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkScalarBarActor.h>
#include <vtkSphereSource.h>

#include "SceneObjectsTestSupport.h"
#include "scene/SceneLODActor.h"
#include "scene/wxVTKRenderWindowInteractor.h"

using namespace zeblin::test;
using namespace zeblin::test::objects;

namespace {

// Keeps every text VTK writes while it is the output window, and puts the previous one back.
class RecordingOutputWindow : public vtkOutputWindow {
  public:
    static RecordingOutputWindow* New();
    vtkTypeMacro(RecordingOutputWindow, vtkOutputWindow);
    // A null text is kept as an empty string, since building a std::string from a null pointer is
    // undefined.
    void DisplayText(const char* text) override { texts.emplace_back(text ? text : ""); }
    std::vector<std::string> texts;
};
// Defines the New() declared in the class; vtkNew needs it to create the window.
vtkStandardNewMacro(RecordingOutputWindow);

// Builders and pixel checks shared by the tests below. The steps they make keep simple numbers,
// such as x equal to the point index, so that expected values can be worked out by hand.
class SceneDisplayTest : public SceneObjectsFixture {
  protected:
    // An assembly of n parts along x.
    Scene3D* MakeAssembly(int n) {
        Scene3D* scene = MakeScene(SceneKind::Assembly);
        // EXPECT rather than ASSERT, because a googletest ASSERT can only be used in a function
        // that returns void. A part that fails to load is therefore reported while the building
        // goes on.
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(scene->AddSceneData(MakeObject(scene, "p.stl", MakeLine(2, 3 * i)), false));
        return scene;
    }
    // A time step with the fields VX, VY, VZ (1, 0, 0 at every point) besides T.
    std::shared_ptr<SceneData> MakeVectorStep(Scene3D* scene, int n) {
        vtkSmartPointer<vtkPolyData> data = MakeLine(n);
        // Point i lies at (i, i, i), so with two or more points the data extends along all three
        // axes and a three-component vector definition fits it. The diagonal also makes the X
        // coordinate equal to the point index, which the test of the coloured vector lines relies
        // on.
        for (int i = 0; i < n; ++i) data->GetPoints()->SetPoint(i, i, i, i);  // not flat
        for (const char* name : {"VX", "VY", "VZ"}) {
            vtkNew<vtkDoubleArray> values;
            values->SetName(name);
            // The second letter of the name picks the axis: VX gets 1 at each point, VY and VZ get
            // 0.
            for (int i = 0; i < n; ++i) values->InsertNextValue(name[1] == 'X' ? 1.0 : 0.0);
            data->GetPointData()->AddArray(values);
        }
        auto step = MakeObject(scene, "v.csv", data);
        for (const char* name : {"VX", "VY", "VZ"})
            (*step->fieldTable)[name] = std::make_unique<FieldInfo>(name, "double", false, "", "Other");
        return step;
    }
    // A time step of three points along x with the diameters 2, 4 and 6 in the array `name`, which the
    // field table lists as the field "D".
    std::shared_ptr<SceneData> MakeSizedStep(Scene3D* scene, const char* name) {
        vtkSmartPointer<vtkPolyData> data = MakeLine(3);
        vtkNew<vtkFloatArray> d;
        d->SetName(name);
        for (float v : {2.0f, 4.0f, 6.0f}) d->InsertNextValue(v);
        data->GetPointData()->AddArray(d);
        // The given name is used both for the array and as the key in the field table, while the
        // FieldInfo holds "D". Passing "d" therefore gives a step whose array and field differ in
        // letter case only.
        auto step = MakeObject(scene, "s.csv", data);
        (*step->fieldTable)[name] = std::make_unique<FieldInfo>("D", "float", false, "", "Geometry");
        return step;
    }
    // The scene's render window once the frame shows it with a ready context, else null.
    vtkRenderWindow* ShownWindow(Scene3D* scene) {
        // The frame has to be shown and laid out before the wait, as the context becomes ready
        // while events are pumped. A wrong interactor type or a wait that runs out gives null, so
        // callers assert the result before they use it.
        frame->Show();
        frame->Layout();
        auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        if (!host || !PumpUntil([&] { return host->IsGLReady(); })) return nullptr;
        return host->GetRenderWindow();
    }
    // One point with a sphere of radius 1, sized by D on the point or, as a reader of meshes stores
    // fields, on its vertex cell: the red sphere fills the view around the point, the background the
    // corners.
    void ExpectASphereAroundThePoint(bool sizeOnCells) {
        // The profile is filled before the step is selected, so that the spheres are built with
        // this size field and quality.
        profile->PointQuality = 16;
        profile->SizeField = "D";
        profile->BackgroundColor = {0, 0, 1, 1};
        profile->ViewType = "Solid";  // the spheres' surfaces; "Points" would draw their vertices
        Scene3D* scene = MakeScene(SceneKind::TimeSeries);
        vtkSmartPointer<vtkPolyData> data = MakeLine(1);
        vtkNew<vtkFloatArray> d;
        d->SetName("D");
        d->InsertNextValue(1.0f);
        if (sizeOnCells)
            data->GetCellData()->AddArray(d);
        else
            data->GetPointData()->AddArray(d);
        auto step = MakeObject(scene, "s.csv", data);
        (*step->fieldTable)["D"] = std::make_unique<FieldInfo>("D", "float", false, "", "Other");
        ASSERT_TRUE(scene->AddSceneData(step, false));
        scene->SelectStep(0, true, 0);
        ASSERT_TRUE(step->glyphsBuilt);
        EXPECT_EQ(step->glyphSizeOnCells, sizeOnCells);
        // Plain red without lighting gives the sphere one flat colour, so fixed pixel limits hold
        // right across it. Point size 1 makes sure a fallback to a bare point could not pass: it
        // would cover about one pixel and miss the two samples beside the centre.
        scene->partActors[0]->GetProperty()->SetColor(1, 0, 0);
        scene->partActors[0]->GetProperty()->SetPointSize(1);
        scene->partActors[0]->GetProperty()->LightingOff();

        frame->Show();
        frame->Layout();
        auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        ASSERT_TRUE(host);
        ASSERT_TRUE(PumpUntil([&] { return host->IsGLReady(); }));
        // The view spans the sphere of radius 1 (bounds of the shown spheres) rather than one point.
        scene->renderer->ResetCamera();
        auto image = CaptureWindow(scene->interactor->GetRenderWindow());
        // The samples are the centre and two places h/8 away, a quarter of half the view's height.
        // ResetCamera fits the sphere enclosing the bounds, so a sphere of radius 1 in a cube of
        // half side 1 reaches about 1/√3, or 0.58, of that half height in a view at least as wide
        // as tall. The samples thus fall on the sphere and the corner does not.
        int w = image->GetDimensions()[0], h = image->GetDimensions()[1];
        for (auto [x, y] :
             {std::pair{w / 2, h / 2}, std::pair{w / 2 + h / 8, h / 2}, std::pair{w / 2, h / 2 - h / 8}}) {
            const Rgb px = PixelAt(image, x, y);
            EXPECT_GT(px.r, 200) << x << "," << y;
            EXPECT_LT(px.b, 50) << x << "," << y;
        }
        const Rgb corner = PixelAt(image, 2, 2);
        EXPECT_LT(corner.r, 50);
        EXPECT_GT(corner.b, 200);
    }
    // The values come in the order of the part actors, so entry i belongs to part i.
    static std::vector<double> Opacities(Scene3D* scene) {
        std::vector<double> values;
        for (auto& actor : scene->partActors) values.push_back(actor->GetProperty()->GetOpacity());
        return values;
    }
};

}  // namespace

// Each kind of scene creates its own set of widgets and leaves the other pointers null. The
// negative checks join the pointers with ||, so one unexpected widget is enough to fail them. The
// ASSERTs guard the pointers that the following lines dereference.
TEST_F(SceneDisplayTest, WidgetsFollowTheSceneKind) {
    Scene3D* series = MakeScene(SceneKind::TimeSeries);
    EXPECT_TRUE(series->boxWidget && series->axesWidget && series->propPicker);
    ASSERT_TRUE(series->mainActor && series->mainMapper && series->planeWidget && series->hedgeHog);
    EXPECT_FALSE(series->mainActor->GetVisibility());
    EXPECT_FALSE(series->mainActor->GetPickable());
    ASSERT_TRUE(series->scalarBarActor && series->scalarBarWidget);
    EXPECT_FALSE(series->scalarBarActor->GetVisibility());
    EXPECT_EQ(series->scalarBarActor->GetMaximumWidthInPixels(), 60);
    EXPECT_STREQ(series->scalarBarActor->GetAboveRangeAnnotation(), "Over");
    EXPECT_STREQ(series->scalarBarActor->GetBelowRangeAnnotation(), "Under");
    EXPECT_STREQ(series->scalarBarActor->GetNanAnnotation(), "NaN");
    EXPECT_TRUE(series->renderer->HasViewProp(series->scalarBarActor));
    ASSERT_TRUE(series->captionActor && series->frameImageActor);
    EXPECT_FALSE(series->captionActor->GetVisibility());
    EXPECT_FALSE(series->imageViewer);

    Scene3D* assembly = MakeScene(SceneKind::Assembly);
    EXPECT_TRUE(assembly->boxWidget && assembly->axesWidget && assembly->propPicker);
    EXPECT_FALSE(assembly->mainActor || assembly->planeWidget || assembly->scalarBarActor ||
                 assembly->captionActor || assembly->hedgeHog || assembly->frameImageActor);

    Scene3D* images = MakeScene(SceneKind::ImageStack);
    EXPECT_TRUE(images->imageViewer);
    EXPECT_FALSE(images->boxWidget || images->axesWidget || images->propPicker);
}

TEST_F(SceneDisplayTest, DisplayModesSetRepresentationSpheresAndLineWidth) {
    struct Case {
        const char* mode;
        int representation;
        int spheres;  // -1: left as it was
        float lineWidth;
    };
    // No two neighbouring rows share a mode. That matters because asking for the current mode
    // again for all parts changes nothing, so a repeated row would find the preset values
    // untouched.
    const Case cases[] = {
        {"Solid", VTK_SURFACE, -1, 4},     {"Spheres", VTK_POINTS, 1, 4},       {"Points", VTK_POINTS, 0, 4},
        {"Vectors", VTK_WIREFRAME, -1, 1}, {"Wireframe", VTK_WIREFRAME, -1, 4}, {"Other", VTK_POINTS, -1, 4},
    };
    Scene3D* scene = MakeAssembly(2);
    // The test puts in a background mesh actor itself, so that the loop can check that it follows
    // the mode too.
    scene->backgroundMeshActor = vtkSmartPointer<vtkLODActor>::New();
    for (const Case& c : cases) {
        for (auto& actor : scene->partActors) {
            actor->GetProperty()->SetLineWidth(4);
            // The sphere flag starts as the opposite of what the row expects: false where 1 is
            // wanted and true where 0 is wanted. A mode that forgot to set it would fail. The line
            // width starts at 4 for the same reason, as "Vectors" has to bring it down to 1.
            actor->GetProperty()->SetRenderPointsAsSpheres(c.spheres == 1 ? false : true);
        }
        scene->viewChanged = false;
        scene->SetDisplayMode(-1, c.mode, false, false);
        EXPECT_EQ(scene->displayMode, c.mode);
        EXPECT_TRUE(scene->viewChanged);
        for (auto& actor : scene->partActors) {
            vtkProperty* p = actor->GetProperty();
            EXPECT_EQ(p->GetRepresentation(), c.representation) << c.mode;
            if (c.spheres >= 0) {
                EXPECT_EQ(p->GetRenderPointsAsSpheres(), c.spheres == 1) << c.mode;
            }
            EXPECT_FLOAT_EQ(p->GetLineWidth(), c.lineWidth) << c.mode;
        }
        // The background mesh follows the parts only into wireframe and is a surface otherwise. In
        // "Points", for example, the parts are drawn as points while the mesh stays a surface.
        const bool wire = c.representation == VTK_WIREFRAME;
        EXPECT_EQ(scene->backgroundMeshActor->GetProperty()->GetRepresentation(),
                  wire ? VTK_WIREFRAME : VTK_SURFACE)
            << c.mode;
    }
}

TEST_F(SceneDisplayTest, TheCurrentModeAgainChangesOnlyOnePartAsked) {
    Scene3D* scene = MakeAssembly(2);
    scene->SetDisplayMode(-1, "Solid", false, false);
    // Points serve as a marker here: a part that is still in points afterwards was not touched by
    // the call, and one back in surface was.
    for (auto& actor : scene->partActors) actor->GetProperty()->SetRepresentationToPoints();
    scene->SetDisplayMode(-1, "Solid", false, false);
    EXPECT_EQ(scene->partActors[0]->GetProperty()->GetRepresentation(), VTK_POINTS);
    // Naming a part applies the mode to it even though the scene already has that mode; part 0
    // keeps the marker.
    scene->SetDisplayMode(1, "Solid", false, false);
    EXPECT_EQ(scene->partActors[0]->GetProperty()->GetRepresentation(), VTK_POINTS);
    EXPECT_EQ(scene->partActors[1]->GetProperty()->GetRepresentation(), VTK_SURFACE);

    Scene3D* empty = MakeScene(SceneKind::Assembly);
    empty->SetDisplayMode(-1, "Wireframe", false, false);
    EXPECT_EQ(empty->displayMode, "");
}

TEST_F(SceneDisplayTest, VectorsShowLinesAndLeavingThemShowsThePointsAgain) {
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(scene->AddSceneData(MakeVectorStep(scene, 4), false));
    scene->SelectStep(0, true, 0);
    // The vectors have to be defined before the mode is switched, as the switch builds the lines
    // from them.
    ASSERT_TRUE(scene->DefineVectors("VX,VY,VZ", 2.0));
    scene->SetDisplayMode(-1, "Vectors", false, true);
    auto* mapper = vtkPolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    ASSERT_TRUE(mapper->GetInput());
    EXPECT_EQ(mapper->GetInput()->GetNumberOfPoints(), 8);  // one line of two points per point
    EXPECT_EQ(mapper->GetInput()->GetNumberOfLines(), 4);
    // While the lines are shown the step's own data has active vectors. Leaving the mode has to
    // clear them and hand the mapper this very data set again, not a copy, which the last check
    // compares by address.
    vtkDataSet* step = scene->objects[0]->dataSet;
    ASSERT_TRUE(step->GetPointData()->GetVectors());

    scene->SetDisplayMode(-1, "Points", false, true);
    EXPECT_FALSE(step->GetPointData()->GetVectors());
    EXPECT_EQ(mapper->GetInput(), step);
}

TEST_F(SceneDisplayTest, VectorLinesCarryTheColouringFieldAtBothEnds) {
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(scene->AddSceneData(MakeVectorStep(scene, 3), false));
    scene->SelectStep(0, true, 0);
    ASSERT_TRUE(scene->DefineVectors("VX,VY,VZ", 1.0));
    // The field is set before the switch to "Vectors", so that the lines are built with their
    // colouring values.
    scene->colorFieldName = "X";  // a coordinate: no array of the data to copy
    scene->SetDisplayMode(-1, "Vectors", false, true);
    vtkPolyData* lines = vtkPolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper())->GetInput();
    ASSERT_TRUE(lines);
    vtkDataArray* x = lines->GetPointData()->GetArray("X");
    ASSERT_TRUE(x);
    ASSERT_EQ(x->GetNumberOfTuples(), lines->GetNumberOfPoints());
    EXPECT_EQ(lines->GetPointData()->GetScalars(), x);
    // The line of point i uses the points 2i and 2i + 1, and both must carry that point's x, which
    // equals i. For point 2 these are the tuples 4 and 5, each holding 2. Different values at the
    // two ends would colour the line with a gradient.
    for (vtkIdType i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(x->GetTuple1(2 * i), i);
        EXPECT_DOUBLE_EQ(x->GetTuple1(2 * i + 1), i);
    }
}

// The size field and the colouring field name their arrays in any letter case: the profile's "D"
// sizes the spheres by the array "d", and vector lines coloured by "vx" show the array "VX"; VTK is
// told the arrays' own names.
TEST_F(SceneDisplayTest, SizeAndColouringFieldsFindTheirArraysInAnyLetterCase) {
    profile->PointQuality = 12;
    profile->SizeField = "D";
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    auto step = MakeSizedStep(scene, "d");
    ASSERT_TRUE(scene->AddSceneData(step, false));
    scene->SelectStep(0, true, 0);
    EXPECT_TRUE(step->glyphsBuilt);
    // The step remembers the name of the array it found, not the spelling in the profile. VTK
    // looks arrays up by exact name, so passing "D" on would find nothing.
    EXPECT_EQ(step->glyphSizeField, "d");
    auto* mapper = ScenePolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    ASSERT_TRUE(mapper && mapper->ShowsSphereGlyphs());
    EXPECT_STREQ(mapper->GetGlyphMapper()
                     ->GetInputArrayInformation(vtkGlyph3DMapper::SCALE)
                     ->Get(vtkDataObject::FIELD_NAME()),
                 "d");

    Scene3D* vectors = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(vectors->AddSceneData(MakeVectorStep(vectors, 3), false));
    vectors->SelectStep(0, true, 0);
    // The components are given in lower case as well, so defining the vectors and copying the
    // colouring values both have to find the upper-case arrays.
    ASSERT_TRUE(vectors->DefineVectors("vx,vy,vz", 1.0));
    vectors->colorFieldName = "vx";
    vectors->SetDisplayMode(-1, "Vectors", false, true);
    vtkPolyData* lines = vtkPolyDataMapper::SafeDownCast(vectors->partActors[0]->GetMapper())->GetInput();
    ASSERT_TRUE(lines);
    vtkDataArray* scalars = lines->GetPointData()->GetScalars();
    ASSERT_TRUE(scalars);
    EXPECT_STREQ(scalars->GetName(), "VX");
    EXPECT_EQ(scalars->GetNumberOfTuples(), lines->GetNumberOfPoints());
}

TEST_F(SceneDisplayTest, SelectingPartsDimsTheOthersAndTheLastDeselectRestoresThem) {
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    // The table has alpha 1 and 0.5 for the first two parts, and the third part's expected values
    // fit the first entry again. A selected part shows its alpha and an unselected one its alpha
    // times UnselectedOpacity, so part 1 goes from 0.5 * 0.2 = 0.1 to 0.5 once it is selected.
    table->SetNumberOfTableValues(2);
    table->SetTableValue(0, 1, 0, 0, 1);
    table->SetTableValue(1, 0, 1, 0, 0.5);
    profile->AddColorTable("Assembly", table);
    profile->UnselectedOpacity = 0.2;
    Scene3D* scene = MakeAssembly(3);

    // The modes are 1 to select, 0 to deselect and -1 to toggle. The steps build on one another,
    // so their order is part of the test.
    struct Step {
        int index, mode;
        std::vector<double> opacities;
    };
    const Step steps[] = {
        {0, 1, {1, 0.1, 0.2}},    // part 1 has the table's alpha 0.5
        {1, -1, {1, 0.5, 0.2}},   // toggles on
        {0, 0, {0.2, 0.5, 0.2}},  // one still selected
        {0, 0, {0.2, 0.5, 0.2}},  // already off: nothing changes
        {1, 0, {1, 1, 1}},        // the last one off: all opaque
    };
    for (const Step& s : steps) {
        scene->SetPartSelected(s.index, s.mode, false);
        const std::vector<double> got = Opacities(scene);
        ASSERT_EQ(got.size(), 3u);
        // The tolerance covers the table's storage in bytes: 0.5 is kept as 128 / 255, about
        // 0.502.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], s.opacities[i], 0.005) << s.index << " " << s.mode << " " << i;
    }
    // A deselected part has order 0 again. Selecting part 2 before part 0 then shows that the
    // order follows the time of selection and not the index.
    EXPECT_EQ(scene->objects[1]->selectionOrder, 0);
    scene->SetPartSelected(2, 1, false);
    scene->SetPartSelected(0, 1, false);
    EXPECT_GT(scene->objects[0]->selectionOrder, scene->objects[2]->selectionOrder);
}

TEST_F(SceneDisplayTest, SelectionWithoutColourTablesUsesThePointColourAlpha) {
    // With no tables left, the alpha of PointColor takes their place: 0.8 for the selected part
    // and 0.8 * 0.2 = 0.16 for the other. No byte table is involved, so the tolerance can be tiny.
    profile->colorTables.clear();
    profile->PointColor = {0, 0.5, 0, 0.8};
    Scene3D* scene = MakeAssembly(2);
    scene->SetPartSelected(1, 1, false);
    const std::vector<double> got = Opacities(scene);
    EXPECT_NEAR(got[0], 0.8 * 0.2, 1e-9);
    EXPECT_NEAR(got[1], 0.8, 1e-9);
}

TEST_F(SceneDisplayTest, SelectPartKeepsOrDropsTheOthers) {
    Scene3D* scene = MakeAssembly(3);
    // The second argument selects the part and the third keeps the earlier selection. The first
    // two calls leave parts 0 and 2 selected; the third call, without keeping, leaves part 1
    // alone.
    scene->SelectPart(0, true, false, false);
    scene->SelectPart(2, true, true, false);
    EXPECT_TRUE(scene->objects[0]->isSelected);
    EXPECT_TRUE(scene->objects[2]->isSelected);
    EXPECT_EQ(scene->selectedPart, 2);
    scene->SelectPart(1, true, false, false);
    EXPECT_FALSE(scene->objects[0]->isSelected);
    EXPECT_TRUE(scene->objects[1]->isSelected);
    EXPECT_FALSE(scene->objects[2]->isSelected);
    scene->SelectPart(1, false, false, false);  // only makes it the current part
    EXPECT_TRUE(scene->objects[1]->isSelected);
}

TEST_F(SceneDisplayTest, VectorDefinitionsNeedKnownFieldsOfTheRightCount) {
    struct Case {
        const char* definition;
        bool flat;
        const char* error;  // null: accepted
    };
    // Blanks around names and empty entries between commas are ignored, so "VX, VY ,,VZ" counts as
    // three components. The row with 'Speed' has the right count, so the unknown name alone is
    // what gets it refused.
    const Case cases[] = {
        {"VX,VY,VZ", false, nullptr},
        {"VX, VY ,,VZ", false, nullptr},
        {"VX,VY", true, nullptr},
        {"VX,VY,VZ", true, "Vector definition is not 2-dimensional."},
        {"VX,VY", false, "Vector definition is not 3-dimensional."},
        {"", false, "Vector definition is not 3-dimensional."},
        {"VX,Speed,VZ", false, "Unknown field 'Speed' in vector definition."},
    };
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(scene->AddSceneData(MakeVectorStep(scene, 2), false));
    scene->SelectStep(0, true, 0);
    for (const Case& c : cases) {
        MessageRecorder boxes;
        // The flag decides how many components are needed, whatever the points look like: two when
        // flat, otherwise three. It lives on the current object, which exists because the step was
        // selected above.
        scene->currentObject->isFlat = c.flat;
        // Starting from 1 tells the outcomes apart: an accepted definition takes over 3.5, a
        // refused one leaves 1.
        scene->vectorScale = 1;
        const bool ok = scene->DefineVectors(c.definition, 3.5);
        EXPECT_EQ(ok, c.error == nullptr) << c.definition;
        if (c.error) {
            ASSERT_EQ(boxes.Messages().size(), 1u) << c.definition;
            EXPECT_EQ(boxes.Messages()[0].text, c.error);
            EXPECT_EQ(boxes.Messages()[0].caption, "Error");
            // A refusal also drops the components of an earlier accepted definition. The third row
            // leaves two of them, and the fourth row must leave none.
            EXPECT_TRUE(scene->vectorComponents.empty());
            EXPECT_EQ(scene->vectorScale, 1);
        } else {
            EXPECT_TRUE(boxes.Messages().empty());
            EXPECT_EQ(scene->vectorComponents.size(), c.flat ? 2u : 3u);
            EXPECT_EQ(scene->vectorScale, 3.5);
        }
    }
    // A scene that is not a time series refuses vectors without a message, unlike a wrong
    // definition in a series.
    Scene3D* assembly = MakeAssembly(1);
    MessageRecorder boxes;
    EXPECT_FALSE(assembly->DefineVectors("VX,VY,VZ", 1));
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(SceneDisplayTest, SizedSpheresKeepTheUsersPointsAndShareOneSphere) {
    profile->PointQuality = 12;
    profile->SizeField = "D";
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    auto step = MakeSizedStep(scene, "D");
    (*step->fieldTable)["D"]->contentDetail = "Diameter";
    vtkSmartPointer<vtkDataSet> data = step->dataSet;
    ASSERT_TRUE(scene->AddSceneData(step, false));
    scene->SelectStep(0, true, 0);

    // The spheres are drawn by the mapper from one shared source, so the step keeps its own data
    // set and its three points. Replacing the data by sphere meshes would change the point count
    // and the point numbers the user sees.
    EXPECT_EQ(step->dataSet.GetPointer(), data.GetPointer());
    EXPECT_EQ(step->dataSet->GetNumberOfPoints(), 3);
    EXPECT_EQ(step->pointCount, 3);
    EXPECT_TRUE(step->glyphsBuilt);
    ASSERT_TRUE(scene->sphereSource);
    EXPECT_EQ(scene->sphereSource->GetThetaResolution(), 12);
    // The shared sphere has radius 1, so the scale factor alone turns field values into radii: the
    // diameters 2, 4 and 6 times 0.5 give 1, 2 and 3.
    EXPECT_DOUBLE_EQ(scene->sphereSource->GetRadius(), 1.0);

    auto* mapper = ScenePolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    ASSERT_TRUE(mapper && mapper->ShowsSphereGlyphs());
    EXPECT_EQ(mapper->GetInput(), data.GetPointer());
    vtkGlyph3DMapper* glyphs = mapper->GetGlyphMapper();
    EXPECT_DOUBLE_EQ(glyphs->GetScaleFactor(), 0.5);  // diameters
    EXPECT_STREQ(glyphs->GetInputArrayInformation(vtkGlyph3DMapper::SCALE)->Get(vtkDataObject::FIELD_NAME()),
                 "D");
    // The bounds take in the spheres (radius 1, 2, 3 at x 0, 1, 2), fixed bounds or not.
    for (bool fixed : {true, false}) {
        // The fixed bounds are checked first, because clearing them lasts for the rest of the
        // test. In both rounds x runs from 0 - 1 = -1 to 2 + 3 = 5, and z reaches the largest
        // radius, 3.
        if (!fixed) mapper->ClearFixedBounds();
        double b[6];
        mapper->GetBounds(b);
        EXPECT_LE(b[0], -1 + 0.05) << fixed;  // the sphere is a polygon mesh
        EXPECT_GE(b[1], 5 - 0.05) << fixed;
        EXPECT_GE(b[5], 3 - 0.05) << fixed;
    }

    // Built once: a second call leaves everything as it is.
    EXPECT_EQ(scene->CreateSphereGlyphs(step, "D", 7, 5).GetPointer(), data.GetPointer());
    // The call above asked for other scales, 7 and 5, and the first one must still stand.
    EXPECT_EQ(step->glyphScale, 0.5);
}

TEST_F(SceneDisplayTest, SpheresNeedAValueOfTheSizeFieldForEveryPoint) {
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    // The size field on the cells serves when it has a value for every point: value i sizes the
    // sphere of point i. With fewer values, or no such array, the step shows as it is.
    struct Case {
        int cellValues;
        bool spheres;
    } cases[] = {{3, true}, {4, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellValues);
        auto step = MakeObject(scene, "s.csv", MakeLine(3));
        vtkNew<vtkFloatArray> d;
        d->SetName("D");
        for (int i = 0; i < c.cellValues; ++i) d->InsertNextValue(1.0f + i);
        step->dataSet->GetCellData()->AddArray(d);
        // The step's data set comes back whether or not spheres were built, so the two flags are
        // what tells the cases apart.
        EXPECT_EQ(scene->CreateSphereGlyphs(step, "D", 1, 0).GetPointer(), step->dataSet.GetPointer());
        EXPECT_EQ(step->glyphsBuilt, c.spheres);
        EXPECT_EQ(step->glyphSizeOnCells, c.spheres);
    }
    // The cases above have made the shared sphere. Dropping it lets the next checks show that a
    // missing array does not create one.
    scene->sphereSource = nullptr;

    auto step = MakeObject(scene, "s.csv", MakeLine(3));
    EXPECT_EQ(scene->CreateSphereGlyphs(step, "Missing", 1, 0).GetPointer(), step->dataSet.GetPointer());
    EXPECT_FALSE(step->glyphsBuilt);
    EXPECT_FALSE(scene->sphereSource);

    ASSERT_TRUE(scene->AddSceneData(step, false));
    scene->SelectStep(0, true, 0);
    auto* mapper = ScenePolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    EXPECT_FALSE(mapper->ShowsSphereGlyphs());
}

TEST_F(SceneDisplayTest, LightingOnlyForSeriesAndAssemblies) {
    Scene3D* series = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(series->AddSceneData(MakeObject(series, "s.csv", MakeLine(2)), false));
    // Cleared first, so that the check below proves that this call, and not the loading of the
    // step, marked the view as changed.
    series->viewChanged = false;
    series->SetLighting(false, false);
    EXPECT_FALSE(series->lightingOn);
    EXPECT_FALSE(series->partActors[0]->GetProperty()->GetLighting());
    EXPECT_TRUE(series->viewChanged);

    Scene3D* images = MakeScene(SceneKind::ImageStack);
    // An image stack ignores the request, so the flag stays on.
    images->SetLighting(false, true);
    EXPECT_TRUE(images->lightingOn);
}

TEST_F(SceneDisplayTest, BackgroundImageGetsAParallelCameraOnItsOwnLayer) {
    TempDir dir;
    vtkNew<vtkImageData> pixels;
    // The checks depend only on the image's size. Pixel centres run from 0 to 39 and from 0 to 19,
    // which puts the middle at (19.5, 9.5), and half of the 20 rows gives the parallel scale of
    // 10.
    pixels->SetDimensions(40, 20, 1);
    pixels->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    vtkNew<vtkPNGWriter> writer;
    writer->SetInputData(pixels);
    writer->SetFileName(dir.File("back.png").c_str());
    writer->Write();

    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    vtkRenderWindow* window = scene->interactor->GetRenderWindow();
    scene->SetBackgroundImage(wxString::FromUTF8(dir.File("back.png")));
    ASSERT_TRUE(scene->backgroundRenderer);
    // VTK draws the layers from 0 upwards, so the image has to be on layer 0 with the scene above
    // it. The background renderer is not interactive, which keeps the mouse on the scene's own
    // camera.
    EXPECT_EQ(window->GetNumberOfLayers(), 2);
    EXPECT_EQ(scene->backgroundRenderer->GetLayer(), 0);
    EXPECT_FALSE(scene->backgroundRenderer->GetInteractive());
    EXPECT_EQ(scene->renderer->GetLayer(), 1);
    EXPECT_TRUE(window->HasRenderer(scene->backgroundRenderer));
    vtkCamera* camera = scene->backgroundRenderer->GetActiveCamera();
    EXPECT_TRUE(camera->GetParallelProjection());
    // Centre (19.5, 9.5), half height 10.
    EXPECT_DOUBLE_EQ(camera->GetParallelScale(), 10);
    EXPECT_DOUBLE_EQ(camera->GetFocalPoint()[0], 19.5);
    EXPECT_DOUBLE_EQ(camera->GetFocalPoint()[1], 9.5);
    EXPECT_DOUBLE_EQ(camera->GetPosition()[0], 19.5);
    EXPECT_DOUBLE_EQ(camera->GetPosition()[1], 9.5);

    vtkRenderer* previous = scene->backgroundRenderer;
    // No path shows nothing and says nothing; a file that does not read says why, once.
    const std::pair<std::string, const char*> cases[] = {
        {std::string(), nullptr},
        {dir.File("missing.png"), "Loading of '%s' failed: File not found."},
        {dir.Write("bad.png", "not a png"), "Loading of '%s' failed: not a PNG file."}};
    for (const auto& [path, message] : cases) {
        MessageRecorder boxes;
        scene->SetBackgroundImage(wxString::FromUTF8(path));
        EXPECT_FALSE(scene->backgroundRenderer) << path;
        EXPECT_FALSE(window->HasRenderer(previous));
        // Once the image is gone the scene moves back to the bottom layer. The first case removes
        // the image that was loaded; the others check that a file that fails to load leaves the
        // same state.
        EXPECT_EQ(scene->renderer->GetLayer(), 0);
        ASSERT_EQ(boxes.Messages().size(), message ? 1u : 0u) << path;
        if (message) {
            EXPECT_EQ(boxes.Messages()[0].text, wxString::Format(message, wxString::FromUTF8(path)));
        }
    }
}

TEST_F(SceneDisplayTest, HoverBalloonsHideWhenTheInteractionEnds) {
    Scene3D* scene = MakeAssembly(1);
    ASSERT_EQ(scene->balloonWidgets.size(), 1u);
    vtkBalloonWidget* widget = scene->balloonWidgets[0];
    vtkBalloonRepresentation* representation = scene->balloonRepresentations[0];
    EXPECT_EQ(widget->GetRepresentation(), representation);
    EXPECT_FALSE(widget->GetEnabled());
    // The profile's text colour (black by default) on a light field of its own; no frame over it.
    EXPECT_GT(representation->GetTextProperty()->GetBackgroundColor()[0], 0.8);
    EXPECT_EQ(representation->GetTextProperty()->GetBackgroundOpacity(), 1);
    EXPECT_EQ(representation->GetFrameProperty()->GetOpacity(), 0);
    EXPECT_EQ(representation->GetTextProperty()->GetColor()[0], profile->TextColor[0]);
    // The widget and its balloon are switched on by hand, so that the end of an interaction, sent
    // here directly as an event, has something to hide.
    widget->EnabledOn();
    representation->VisibilityOn();
    widget->InvokeEvent(vtkCommand::EndInteractionEvent);
    EXPECT_FALSE(widget->GetEnabled());
    EXPECT_FALSE(representation->GetVisibility());
}

TEST_F(SceneDisplayTest, SizedSpheresCoverTheViewAroundTheirPoint) {
    ExpectASphereAroundThePoint(false);
}

TEST_F(SceneDisplayTest, SpheresSizedByAFieldOnTheCellsTakeTheCellValues) {
    ExpectASphereAroundThePoint(true);
}

TEST_F(SceneDisplayTest, AFieldColoursThePointsWithTheEndsOfTheDefaultTable) {
    profile->BackgroundColor = {0, 0, 0, 1};
    profile->ViewType = "Points";
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    // Two points with T = 0 and T = 1: the lowest and the highest value of the field.
    auto step = MakeObject(scene, "c.csv", MakeLine(2));
    ASSERT_TRUE(scene->AddSceneData(step, false));
    scene->SelectStep(0, true, 0);
    scene->ColorByField("T", false);
    vtkProperty* property = scene->partActors[0]->GetProperty();
    // Squares of 30 pixels without sphere shading or lighting show the table's colour unchanged,
    // and they are large enough that a small rounding error in the projected position still lands
    // inside.
    property->SetPointSize(30);
    property->SetRenderPointsAsSpheres(false);
    property->LightingOff();
    // The scalar bar is hidden so that it cannot cover the sampled pixels.
    scene->scalarBarActor->VisibilityOff();

    frame->Show();
    frame->Layout();
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(host);
    ASSERT_TRUE(PumpUntil([&] { return host->IsGLReady(); }));
    scene->renderer->ResetCamera();
    scene->renderer->GetActiveCamera()->Zoom(0.8);  // both points well inside the view
    auto image = CaptureWindow(scene->interactor->GetRenderWindow());

    vtkLookupTable* table = profile->GetDefaultScalarColorTable();
    ASSERT_TRUE(table);
    // The field runs from 0 to 1, so its lowest value takes the first entry of the table and its
    // highest the last.
    const vtkIdType ends[2] = {0, table->GetNumberOfTableValues() - 1};
    for (int i = 0; i < 2; ++i) {
        scene->renderer->SetWorldPoint(i, 0, 0, 1);
        scene->renderer->WorldToDisplay();
        // The pointer leads to storage inside the renderer that the next conversion overwrites, so
        // the position is used before another point is projected. Adding 0.5 before the cast
        // rounds to the nearest pixel.
        const double* at = scene->renderer->GetDisplayPoint();
        double rgba[4];
        table->GetTableValue(ends[i], rgba);
        const Rgb px = PixelAt(image, int(at[0] + 0.5), int(at[1] + 0.5));
        EXPECT_NEAR(px.r, 255 * rgba[0], 6) << "point " << i;
        EXPECT_NEAR(px.g, 255 * rgba[1], 6) << "point " << i;
        EXPECT_NEAR(px.b, 255 * rgba[2], 6) << "point " << i;
    }
    // Between the points nothing is drawn.
    scene->renderer->SetWorldPoint(0.5, 0, 0, 1);
    scene->renderer->WorldToDisplay();
    const double* middle = scene->renderer->GetDisplayPoint();
    const Rgb gap = PixelAt(image, int(middle[0] + 0.5), int(middle[1] + 0.5));
    EXPECT_LT(gap.r + gap.g + gap.b, 20);
}

TEST_F(SceneDisplayTest, RecolouringAndMovingTheViewWriteNoDeprecationWarnings) {
    // Held in a smart pointer, because SetInstance releases the window it replaces and this one is
    // needed again at the end.
    vtkSmartPointer<vtkOutputWindow> previous = vtkOutputWindow::GetInstance();
    vtkNew<RecordingOutputWindow> recorder;
    // Installed before the scene is made, so that warnings from building and loading are recorded
    // too.
    vtkOutputWindow::SetInstance(recorder);

    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    auto step = MakeObject(scene, "c.csv", MakeLine(50));
    ASSERT_TRUE(scene->AddSceneData(step, false));
    scene->SelectStep(0, true, 0);
    vtkRenderWindow* window = ShownWindow(scene);
    ASSERT_TRUE(window);
    for (int i = 0; i < 4; ++i) {
        // Changing the field in each round makes the colouring be set anew before the view is
        // drawn at both rates.
        scene->ColorByField(i % 2 ? "" : "T", false);
        // A moving view draws the lower levels of detail, made from the mapper's settings.
        window->SetDesiredUpdateRate(1000);
        scene->Render();
        window->SetDesiredUpdateRate(0.0001);
        scene->Render();
    }
    // Put back before the checks that follow, so that an ASSERT failing there does not leave the
    // recorder in place for later tests.
    vtkOutputWindow::SetInstance(previous);

    auto* actor = vtkLODActor::SafeDownCast(scene->partActors[0]);
    ASSERT_TRUE(SceneLODActor::SafeDownCast(actor));
    vtkMapperCollection* levels = actor->GetLODMappers();
    ASSERT_EQ(levels->GetNumberOfItems(), 2);
    // GetNextItem continues from the collection's current position, so the traversal has to be
    // started first; the loop ends at the null after the last level.
    levels->InitTraversal();
    while (vtkMapper* level = levels->GetNextItem()) {
        EXPECT_TRUE(SceneLODMapper::SafeDownCast(level));
        // The levels colour as the step's own mapper does.
        EXPECT_EQ(level->GetLookupTable(), actor->GetMapper()->GetLookupTable());
    }
    for (const std::string& text : recorder->texts) {
        EXPECT_EQ(text.find("deprecated"), std::string::npos) << text;
        EXPECT_EQ(text.find("ShaderCode"), std::string::npos) << text;
    }
}

TEST_F(SceneDisplayTest, ABalloonShowsItsTextOnALightFieldInsideTheView) {
    profile->BackgroundColor = {0, 0, 1, 1};
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "c.csv", MakeLine(3)), false));
    scene->SelectStep(0, true, 0);
    ASSERT_EQ(scene->balloonWidgets.size(), 1u);
    scene->partActors[0]->VisibilityOff();  // only the balloon on the background
    vtkRenderWindow* window = ShownWindow(scene);
    ASSERT_TRUE(window);
    vtkBalloonRepresentation* balloon = scene->balloonRepresentations[0];
    scene->balloonWidgets[0]->On();

    // The field's pixels, and the text-coloured ones among them, with the balloon shown at a place.
    struct Seen {
        int field = 0, text = 0;
    };
    auto showAt = [&](double x, double y) {
        balloon->SetBalloonText("Point #2 at (1, 0, 0), T=1.");
        double at[2] = {x, y};
        // Places the balloon as if the mouse hovered at this position; only then is it made
        // visible and captured.
        balloon->StartWidgetInteraction(at);
        balloon->VisibilityOn();
        auto image = CaptureWindow(window);
        const int w = image->GetDimensions()[0], h = image->GetDimensions()[1];
        Seen seen;
        // The box starts inside out, so the first field pixel sets all four sides. If there is no
        // such pixel, y0 stays h and y1 stays -1, the second pass does not run and the text count
        // is 0.
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                const Rgb p = PixelAt(image, px, py);
                // The background is pure blue with hardly any red or green, so high red and green
                // together mark the balloon's light field.
                if (p.r > 200 && p.g > 200) {
                    ++seen.field;
                    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py),
                    y1 = std::max(y1, py);
                }
            }
        // A second pass is needed because the box is known only after the whole image has been
        // scanned. Counting only inside it keeps dark pixels elsewhere out of the text count.
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                const Rgb p = PixelAt(image, px, py);
                seen.text += p.r < 90 && p.g < 90 && p.b < 90;  // black text, not the blue background
            }
        return seen;
    };
    const int w = window->GetSize()[0], h = window->GetSize()[1];
    const Seen middle = showAt(w / 2.0, h / 2.0);
    EXPECT_GT(middle.field, 200);
    EXPECT_GT(middle.text, 20) << "no text on the balloon";
    // At the view's top right corner the whole balloon is still shown.
    const Seen corner = showAt(w - 3, h - 3);
    // A balloon cut off by the edge of the view would lose pixels, so both counts must stay above
    // nine tenths of those in the middle. The product is taken first, as 9 / 10 alone is 0 in
    // integers: 50 text pixels give a limit of 45.
    EXPECT_GT(corner.text, middle.text * 9 / 10);
    EXPECT_GT(corner.field, middle.field * 9 / 10);

    // Escape ends picking and takes the balloon away.
    scene->SetPickingMode(PickingKind::PickPoint, false, true);
    // The balloon was shown directly and not by hovering, so the scene is told by hand which one
    // is active before the key arrives.
    scene->activeBalloon = 0;
    scene->OnChar(27);
    EXPECT_FALSE(balloon->GetVisibility());
}
