/*
 * Checks how scene objects move, turn and combine scalar fields into vectors. The helpers build
 * either a bare triangle mesh, which needs no owning scene, or a CAD box that carries its shape,
 * its display pipeline and the resulting data set together. The transform tests compare bounds and
 * centres before and after a move, and for CAD parts also follow the id counter kept by the scene.
 * The vector tests look at the returned array, the point data it lands in and the messages raised
 * on refusal.
 */
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <vtkCellArray.h>
#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "scene/CadDisplayModeFilter.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"

namespace {

// A small triangle mesh away from the origin, with fields A and B.
std::shared_ptr<SceneData> MakeMesh(Scene3D* owner = nullptr) {
    // These corners give bounds of x 10..12 and y 10..14, so the centre is (11, 12, 0). The
    // unequal extents, 2 and 4, make a quarter turn visible, and the offset tells a turn about the
    // centre from one about the origin.
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    pts->InsertNextPoint(10, 10, 0);
    pts->InsertNextPoint(12, 10, 0);
    pts->InsertNextPoint(10, 14, 0);
    vtkNew<vtkCellArray> tri;
    vtkIdType ids[3] = {0, 1, 2};
    tri->InsertNextCell(3, ids);
    poly->SetPoints(pts);
    poly->SetPolys(tri);
    auto object = std::make_shared<SceneData>(owner);
    object->InitFromPointSet(poly);
    return object;
}

// Fills both places where a field lives: the point array with the numbers and the field table
// record that FindField returns. Pass one value per mesh point, three here. The object must
// already have been through InitFromPointSet.
void AddField(SceneData& object, const std::string& name, std::vector<float> values) {
    vtkNew<vtkFloatArray> a;
    a->SetName(name.c_str());
    for (float v : values) a->InsertNextValue(v);
    object.dataSet->GetPointData()->AddArray(a);
    (*object.fieldTable)[name] = std::make_unique<FieldInfo>(name, "float", false, "", "Other");
}

// Builds a box spanning x 4..6, y 0..4 and z 0..6, with its centre at (5, 2, 3). It needs a real
// owner, because the test using it reads new shape ids from that scene's counter.
std::shared_ptr<SceneData> MakeBoxPart(Scene3D* owner) {
    auto object = std::make_shared<SceneData>(owner);
    TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(4, 0, 0), 2, 4, 6).Shape();
    object->shape = box;
    object->cadShape = std::make_shared<CadShape>(box);
    auto source = vtkSmartPointer<CadShapeSource>::New();
    source->SetShape(object->cadShape);
    auto filter = vtkSmartPointer<CadDisplayModeFilter>::New();
    filter->SetInputConnection(source->GetOutputPort());
    // The filter has to run before its output is copied below; until then the output holds no
    // geometry.
    filter->Update();
    object->shapeSource = source;
    object->displayModeFilter = filter;
    auto data = vtkSmartPointer<vtkPolyData>::New();
    // The object gets a poly data of its own that shares the arrays, not the filter's output
    // object itself.
    data->ShallowCopy(filter->GetOutput());
    object->InitFromPointSet(data);
    object->isShape = true;
    return object;
}

void ExpectCenter(const SceneData& o, double x, double y, double z, double tol) {
    EXPECT_NEAR(o.center[0], x, tol);
    EXPECT_NEAR(o.center[1], y, tol);
    EXPECT_NEAR(o.center[2], z, tol);
}

}  // namespace

TEST(SceneDataTransform, TranslateMovesPointsAndBoundsAndMarksModified) {
    auto mesh = MakeMesh();
    mesh->Translate(1, 0, 0);
    EXPECT_TRUE(mesh->isModified);
    EXPECT_DOUBLE_EQ(mesh->bounds[0], 11);
    EXPECT_DOUBLE_EQ(mesh->bounds[1], 13);
    double p[3];
    mesh->dataSet->GetPoint(2, p);
    EXPECT_DOUBLE_EQ(p[0], 11);
    EXPECT_DOUBLE_EQ(p[1], 14);
    EXPECT_EQ(mesh->dataSet->GetNumberOfCells(), 1);
}

TEST(SceneDataTransform, MeshesAndCloudsTurnAboutTheirCentreWhenAsked) {
    auto mesh = MakeMesh();
    const double cx = mesh->center[0], cy = mesh->center[1];
    mesh->Rotate(0, 0, 1, true, 90);
    ExpectCenter(*mesh, cx, cy, 0, 1e-9);
    // The box turned a quarter: its x extent is now the old y extent.
    EXPECT_NEAR(mesh->bounds[1] - mesh->bounds[0], 4, 1e-9);

    auto aboutOrigin = MakeMesh();
    aboutOrigin->Rotate(0, 0, 1, false, 90);
    // A quarter turn about the origin takes (x, y) to (-y, x), so the centre (11, 12) goes to
    // (-12, 11).
    ExpectCenter(*aboutOrigin, -cy, cx, 0, 1e-9);
}

TEST(SceneDataTransform, CadPartsMoveAndTurnWithNewShapeIds) {
    ZEBLIN_REQUIRE_DISPLAY();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "transform");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    auto sceneOwner = std::make_unique<Scene3D>(frame, sizer, nullptr);
    Scene3D& scene = *sceneOwner;
    auto box = MakeBoxPart(&scene);
    const int64_t before = scene.shapeIdCounter;
    box->Translate(0, 0, 10);
    // One transform uses up exactly one id, and the moved part carries the newest one.
    EXPECT_EQ(scene.shapeIdCounter, before + 1);
    EXPECT_EQ(box->cadShape->GetId(), scene.shapeIdCounter);
    EXPECT_NEAR(box->bounds[4], 10, 1e-6);
    Bnd_Box shapeBox;
    // The exact shape has to move along with the displayed mesh. The bounding box is widened by
    // the shape's own tolerance, so z0 lies slightly below 10 and is compared with a margin.
    BRepBndLib::Add(box->shape, shapeBox);
    double x0, y0, z0, x1, y1, z1;
    shapeBox.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR(z0, 10, 1e-6);

    const double cx = box->center[0], cy = box->center[1], cz = box->center[2];
    box->Rotate(0, 0, 1, true, 90);
    EXPECT_EQ(scene.shapeIdCounter, before + 2);
    ExpectCenter(*box, cx, cy, cz, 1e-9);
    EXPECT_NEAR(box->bounds[1] - box->bounds[0], 4, 1e-6);
    EXPECT_TRUE(box->isModified);
    // The part holds a plain pointer to its scene and the scene sits on the frame, so they go in
    // that order.
    box.reset();
    sceneOwner.reset();
    frame->Destroy();
}

TEST(SceneDataDefineVector, NormalisesByTheLongestTupleAndLeavesZerosAlone) {
    auto mesh = MakeMesh();
    AddField(*mesh, "U", {3, 0, 0});
    // The tuples are (3, 4), (0, 0) and (0, 1.5), with lengths 5, 0 and 1.5. Dividing all of them
    // by the longest gives (0.6, 0.8), (0, 0) and (0, 0.3).
    AddField(*mesh, "V", {4, 0, 1.5f});
    vtkDataArray* v = mesh->DefineVector({mesh->FindField("U"), mesh->FindField("V")}, "Flow");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetNumberOfComponents(), 2);
    EXPECT_DOUBLE_EQ(v->GetComponent(0, 0), 0.6);
    EXPECT_DOUBLE_EQ(v->GetComponent(0, 1), 0.8);
    EXPECT_DOUBLE_EQ(v->GetComponent(1, 0), 0);
    EXPECT_DOUBLE_EQ(v->GetComponent(1, 1), 0);
    EXPECT_DOUBLE_EQ(v->GetComponent(2, 1), 0.3);
    EXPECT_EQ(mesh->dataSet->GetPointData()->GetArray("Flow"), v);
    // The vector is added to the point data but gets no record in the field table.
    EXPECT_EQ(mesh->FindField("Flow"), nullptr);

    auto zeros = MakeMesh();
    AddField(*zeros, "U", {0, 0, 0});
    AddField(*zeros, "V", {0, 0, 0});
    FieldInfo* u = zeros->FindField("U");
    // The longest tuple has length 0 here, so there is nothing to divide by and the values stay 0.
    // The same field may also serve as more than one component.
    vtkDataArray* z = zeros->DefineVector({u, zeros->FindField("V"), u}, "Still");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->GetRange(0)[1], 0);
    EXPECT_EQ(zeros->dataSet->GetPointData()->GetVectors(), z);  // three components: the active vectors
}

TEST(SceneDataDefineVector, RefusesWrongCountsSilentlyAndExistingNamesWithABox) {
    zeblin::test::MessageRecorder boxes;
    auto mesh = MakeMesh();
    AddField(*mesh, "U", {1, 2, 3});
    FieldInfo* u = mesh->FindField("U");
    EXPECT_EQ(mesh->DefineVector({u}, "One"), nullptr);
    EXPECT_EQ(mesh->DefineVector({u, u, u, u, u}, "Five"), nullptr);
    EXPECT_TRUE(boxes.Messages().empty());
    // The name differs from field "U" in case alone and is still refused, this time with a
    // message.
    EXPECT_EQ(mesh->DefineVector({u, u}, "u"), nullptr);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Vector 'u' is already defined.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
}
