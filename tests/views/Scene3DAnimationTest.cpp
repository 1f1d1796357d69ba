#include <gtest/gtest.h>

#include <cmath>

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"
#include "../scene/ViewTestSupport.h"

using zeblin::test::MessageRecorder;

namespace {

class Scene3DAnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "animation");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        profile = std::make_shared<Profile>();
        profile->AnimationTime = 20;
        scene = std::make_unique<Scene3D>(frame, sizer, profile);
        frame->Show();
    }
    void TearDown() override {
        scene.reset();
        if (frame) frame->Destroy();
    }

    // Steps whose field T runs from first to first + 1 over two points.
    void AddSteps(int count) {
        for (int s = 0; s < count; ++s) {
            auto poly = vtkSmartPointer<vtkPolyData>::New();
            vtkNew<vtkPoints> points;
            vtkNew<vtkCellArray> verts;
            vtkNew<vtkFloatArray> t;
            t->SetName("T");
            for (int i = 0; i < 2; ++i) {
                vtkIdType id = points->InsertNextPoint(i, s, 0);
                verts->InsertNextCell(1, &id);
                t->InsertNextValue(float(4 * s + i));
            }
            poly->SetPoints(points);
            poly->SetVerts(verts);
            poly->GetPointData()->AddArray(t);
            auto object = std::make_shared<SceneData>(scene.get());
            object->InitFromPointSet(poly);
            object->index = s;
            (*object->fieldTable)["T"] = new FieldInfo("T", "float", false, "", "Other");
            scene->objects.push_back(object);
        }
        scene->SelectStep(0, true, 0);
    }

    // The next tick finds the frame interval passed.
    void Tick() {
        scene->lastFrameTime -= int64_t(1000) * 1000 * 1000 * 1000;
        scene->AnimationTick();
    }

    wxFrame* frame = nullptr;
    std::shared_ptr<Profile> profile;
    std::unique_ptr<Scene3D> scene;
};

}  // namespace

TEST_F(Scene3DAnimationTest, StartNeedsASeriesOfTwoStepsAndAValidFilter) {
    MessageRecorder boxes;
    AddSteps(1);
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, Scene3D::NoInteraction);

    AddSteps(1);
    scene->sceneKind = Scene3D::Assembly;
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, Scene3D::NoInteraction);
    scene->sceneKind = Scene3D::TimeSeries;

    scene->filterValid = false;
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, Scene3D::NoInteraction);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Invalid filter.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");

    scene->Animate(false, 0, 0, 0);  // a stop while idle does nothing
    EXPECT_EQ(scene->interactionState, Scene3D::NoInteraction);
}

TEST_F(Scene3DAnimationTest, StepsAdvanceAfterTheIntervalWrapAndStopAtTheFirstStep) {
    AddSteps(3);
    scene->SelectStep(2, true, 0);
    scene->Animate(true, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, Scene3D::Animating);
    EXPECT_EQ(scene->currentIndex, 0);  // it plays from the first step
    EXPECT_NE(scene->animationTimerId, 0);
    EXPECT_EQ(scene->frameInterval, 20);

    scene->frameInterval = 60000;
    scene->AnimationTick();  // the interval has not passed
    EXPECT_EQ(scene->currentIndex, 0);
    scene->frameInterval = 20;
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        Tick();
        shown.push_back(scene->currentIndex);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0}));

    // The view's own timer drives it too.
    EXPECT_TRUE(zeblin::test::PumpUntil([&] { return scene->currentIndex != 0; }));

    scene->captionActor = vtkSmartPointer<vtkTextActor>::New();
    scene->Animate(false, 0, 0, 0);
    EXPECT_EQ(scene->interactionState, Scene3D::NoInteraction);
    EXPECT_EQ(scene->currentIndex, 0);
    EXPECT_EQ(scene->animationTimerId, 0);
    EXPECT_FALSE(scene->captionActor->GetVisibility());
    const int stopped = scene->currentIndex;
    zeblin::test::PumpFor(100);
    EXPECT_EQ(scene->currentIndex, stopped);  // no tick after the stop
}

TEST_F(Scene3DAnimationTest, ShowcaseTurnOnTheLastStepUntilTheTotalIsReached) {
    AddSteps(2);
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    camera->SetPosition(0, 0, 10);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetViewUp(0, 1, 0);
    scene->Animate(true, 2, 30, 90);  // about the view-up axis
    Tick();
    ASSERT_EQ(scene->currentIndex, 1);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_DOUBLE_EQ(scene->rotationDone, 90);
    EXPECT_EQ(scene->currentIndex, 1);
    EXPECT_NEAR(std::abs(camera->GetPosition()[0]), 10, 1e-9);  // a quarter turn
    EXPECT_NEAR(camera->GetPosition()[2], 0, 1e-9);
    Tick();
    EXPECT_EQ(scene->currentIndex, 0);

    scene->Animate(false, 0, 0, 0);
    scene->Animate(true, 1, 10, 20);  // about the horizontal axis, the other way
    EXPECT_DOUBLE_EQ(scene->rotationStep, -10);
    EXPECT_DOUBLE_EQ(scene->rotationTotal, -20);
    EXPECT_DOUBLE_EQ(scene->rotationDone, 0);
}

TEST_F(Scene3DAnimationTest, ColourRangeSpansEveryStep) {
    AddSteps(3);
    scene->colorFieldName = "T";
    scene->Animate(true, 0, 0, 0);
    EXPECT_TRUE(scene->useAnimationRange[1]);
    EXPECT_DOUBLE_EQ(scene->animationColorRange[0], 0);
    EXPECT_DOUBLE_EQ(scene->animationColorRange[1], 9);

    scene->Animate(false, 0, 0, 0);
    scene->colorFieldName = "Pressure";  // not a field: no common range
    scene->Animate(true, 0, 0, 0);
    EXPECT_FALSE(scene->useAnimationRange[1]);
}

TEST_F(Scene3DAnimationTest, ABadExpressionAndClosingThePageStopIt) {
    AddSteps(2);
    scene->Animate(true, 0, 0, 0);
    Tick();
    MessageRecorder boxes;
    EXPECT_FALSE(scene->ApplyFilterExpression(scene->objects[0], "Pressure > 1"));
    EXPECT_EQ(scene->interactionState, Scene3D::NoInteraction);
    EXPECT_EQ(scene->currentIndex, 0);
    EXPECT_EQ(boxes.Messages().size(), 1u);

    scene->Animate(true, 0, 0, 0);
    auto caption = vtkSmartPointer<vtkTextActor>::New();
    scene->captionActor = caption;
    scene.reset();  // the page goes while it plays
    EXPECT_FALSE(caption->GetVisibility());
    zeblin::test::PumpFor(50);  // no tick reaches the scene that went
}
