/*
 * Checks that SceneData::Clone makes an offset copy that stands on its own, once for a CAD box and
 * once for a triangle mesh. The sources come from the fixture's Part and Mesh; Clone fills the
 * vector it is given, and each test takes its single entry as the copy. The tests then compare
 * position, fields and display state, and confirm that the copy does not share the objects behind
 * its source.
 */
#include <gtest/gtest.h>

#include <vtkDoubleArray.h>
#include <vtkPointData.h>

#include "CadPartFixture.h"
#include "scene/CadDisplayModeFilter.h"
#include "scene/FieldInfo.h"

using namespace zeblin::test;

namespace {

class CloneTest : public CadPartTest {};

}  // namespace

TEST_F(CloneTest, CadCopyLiesBesideItsSourceWithAShapeOfItsOwn) {
    scene->shapeDisplayMode = CadWireframe;
    auto box = Part(CentredBox(10, 20, 30));
    box->shapeKind = "Box";
    // The vector starts with an unrelated mesh, so the later size of 1 shows that Clone replaces
    // old contents instead of appending.
    std::vector<std::shared_ptr<SceneData>> copies = {Mesh()};
    MessageRecorder boxes;
    ASSERT_TRUE(SceneData::Clone(box, 10, 0, 0, copies));
    EXPECT_TRUE(boxes.Messages().empty());
    ASSERT_EQ(copies.size(), 1u);
    const std::shared_ptr<SceneData> copy = copies[0];
    EXPECT_EQ(copy->shapeKind, "Box");
    EXPECT_TRUE(copy->isShape);
    EXPECT_EQ(copy->owner, scene.get());
    // The centred box spans -5 to 5 in X; the offset of 10 moves that to 5 to 15, while Y and Z
    // keep their half sizes of 10 and 15.
    const double expected[6] = {5, 15, -10, 10, -15, 15};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(copy->bounds[i], expected[i], 1e-9) << i;
    EXPECT_NEAR(copy->center[0], 10, 1e-9);
    EXPECT_NEAR(Volume(copy->shape), 6000, 1e-6);
    ASSERT_TRUE(copy->fieldTable);
    EXPECT_EQ(copy->fieldTable->size(), 3u);
    auto* filter = CadDisplayModeFilter::SafeDownCast(copy->displayModeFilter);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->GetDisplayMode(), CadWireframe);
    EXPECT_NE(copy->displayModeFilter, box->displayModeFilter);
    EXPECT_NE(copy->cadShape, box->cadShape);
    EXPECT_TRUE(copy->partName.empty());

    // Moving the copy leaves its source where it was.
    copy->Translate(100, 0, 0);
    EXPECT_NEAR(copy->bounds[0], 105, 1e-9);
    EXPECT_NEAR(box->bounds[0], -5, 1e-9);
    // The kernel shape has a location of its own beside the bounds, so it is checked separately
    // for a shift leaking from the copy.
    EXPECT_NEAR(box->cadShape->GetShape().Location().Transformation().TranslationPart().X(), 0, 1e-12);
}

TEST_F(CloneTest, MeshCopyKeepsItsArraysAndTheirFields) {
    auto mesh = Mesh();
    vtkNew<vtkDoubleArray> temperature;
    temperature->SetName("Temperature");
    for (double t : {10.0, 20.0, 30.0}) temperature->InsertNextValue(t);
    mesh->dataSet->GetPointData()->AddArray(temperature);
    mesh->fieldTable->emplace("Temperature",
                              std::make_unique<FieldInfo>("Temperature", "double", false, "", "Other"));

    std::vector<std::shared_ptr<SceneData>> copies;
    ASSERT_TRUE(SceneData::Clone(mesh, 4, 1, 0, copies));
    ASSERT_EQ(copies.size(), 1u);
    const std::shared_ptr<SceneData> copy = copies[0];
    EXPECT_FALSE(copy->cadShape);
    EXPECT_TRUE(copy->shape.IsNull());
    EXPECT_FALSE(copy->isShape);
    EXPECT_EQ(copy->isFlat, mesh->isFlat);
    EXPECT_EQ(copy->pointCount, 3);
    EXPECT_NEAR(copy->bounds[0], 4, 1e-9);
    // Bound 3 is the Y maximum: 3 in the source plus the offset of 1.
    EXPECT_NEAR(copy->bounds[3], 4, 1e-9);
    auto* copied = vtkDoubleArray::SafeDownCast(copy->dataSet->GetPointData()->GetArray("Temperature"));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetValue(2), 30);
    // Its own arrays, not its source's, and descriptors of its own for every field.
    EXPECT_NE(copied, temperature.GetPointer());
    ASSERT_TRUE(copy->fieldTable);
    EXPECT_EQ(copy->fieldTable->size(), mesh->fieldTable->size());
    // The lower-case name finds the field, so the lookup does not depend on case.
    FieldInfo* field = copy->FindField("temperature");
    ASSERT_TRUE(field);
    EXPECT_NE(field, mesh->FindField("Temperature"));
    EXPECT_EQ(field->dataType, "double");
    double range[2];
    EXPECT_TRUE(copy->GetFieldRange(field, range, false, true));
    EXPECT_EQ(range[1], 30);
    // The source's points stay where they were.
    EXPECT_NEAR(mesh->bounds[0], 0, 1e-9);
}
