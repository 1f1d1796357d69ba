// The Boolean commands on parts picked as a user picks them: right-clicks (the second with Shift held)
// sent through X into the shown view of a box of 100 with a sphere of radius 60 at its centre, then the
// Tools menu's command. Which part cuts and which keeps the result follows the order of the clicks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <vtkRenderer.h>
#include <wx/aui/auibook.h>
#include <wx/testing.h>

#include "CreationDialogAnswer.h"
#include "FrameTestSupport.h"
#include "RealWindowInput.h"
#include "modelling/PrimitiveDialogs.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/wxVTKRenderWindowInteractor.h"

using namespace zeblin::test;

namespace {

constexpr double Pi = 3.141592653589793;
const double BoxVolume = 1e6;
const double SphereVolume = 4.0 / 3.0 * Pi * 60 * 60 * 60;
// The six caps of the sphere outside the box, each of height 10.
const double CapsVolume = 6 * Pi * 10 * 10 * (3 * 60 - 10) / 3.0;
const double CommonVolume = SphereVolume - CapsVolume;

double Volume(const SceneData& part) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(part.shape, props);
    return props.Mass();
}

class BooleansRealWindowTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        if (IsSkipped()) return;
        if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
    }

    // A new assembly with the box and the sphere, shown from the front; null when it did not come up.
    Scene3D* BoxAndSphere() {
        Scene3D* scene = NewAssembly();
        if (!scene) return nullptr;
        wxTEST_DIALOG(Command(ID_INSERT_BOX),
                      ExpectTyped<CreateBoxDialog>(
                          {{10001, "100"}, {10002, "100"}, {10003, "100"}, {10004, "0"}}, wxID_OK, 0));
        wxTEST_DIALOG(Command(ID_INSERT_SPHERE),
                      ExpectTyped<CreateSphereDialog>({{10001, "0"}, {10002, "60"}, {10003, "0"}}));
        if (scene->objects.size() != 2) return nullptr;
        view = ReadyView(scene);
        if (!view) return nullptr;
        Command(ID_CAMERA_FRONT);
        view->Render();
        PumpFor(200);
        return scene;
    }

    // The screen point where the view shows the world point.
    std::string ScreenPointOf(Scene3D* scene, double x, double y, double z) {
        scene->renderer->SetWorldPoint(x, y, z, 1);
        scene->renderer->WorldToDisplay();
        const double* display = scene->renderer->GetDisplayPoint();
        const wxRect rect = view->GetScreenRect();
        const int* size = scene->renderer->GetRenderWindow()->GetSize();
        const double scale = size[1] > 0 ? double(rect.height) / size[1] : 1.0;
        return std::to_string(rect.x + int(display[0] * scale)) + " " +
               std::to_string(rect.y + rect.height - 1 - int(display[1] * scale));
    }

    // A right-click at the screen point, with Shift held when asked.
    bool RightClick(const std::string& point, bool shift) {
        // No --sync: a move to where the pointer already is would never end.
        return XdotoolHere("mousemove " + point + " sleep 0.2" + (shift ? " keydown shift" : "") +
                           " click 3" + (shift ? " keyup shift" : ""));
    }

    wxVTKRenderWindowInteractor* view = nullptr;
};

}  // namespace

TEST_F(BooleansRealWindowTest, TheRightClickedOrderDecidesCutterAndResult) {
    enum Part { Box, Sphere };
    struct Case {
        const char* name;
        int command;
        Part first, last;         // the order of the clicks
        std::vector<Part> stays;  // the parts left, in list order
        Part result;              // the part that holds the result
        double volume;
    };
    const std::vector<Case> cases = {
        // The part picked last cuts every other.
        {"box, then sphere: Difference", ID_DIFFERENCE, Box, Sphere, {Box}, Box, BoxVolume - CommonVolume},
        {"sphere, then box: Difference", ID_DIFFERENCE, Sphere, Box, {Sphere}, Sphere, CapsVolume},
        {"box, then sphere: cut only",
         ID_DIFFERENCE_CUT_ONLY,
         Box,
         Sphere,
         {Box, Sphere},
         Box,
         BoxVolume - CommonVolume},
        // The part picked last receives the common part or the union.
        {"box, then sphere: Intersect", ID_INTERSECT, Box, Sphere, {Sphere}, Sphere, CommonVolume},
        {"sphere, then box: Union", ID_UNION, Sphere, Box, {Box}, Box, BoxVolume + CapsVolume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene3D* scene = BoxAndSphere();
        ASSERT_TRUE(scene);
        const std::shared_ptr<SceneData> parts[] = {scene->objects[0], scene->objects[1]};
        ASSERT_EQ(parts[Box]->shapeKind, "Box");
        // Seen from the front, a corner of the box's front face, and the sphere's cap in front of it.
        const std::string at[] = {ScreenPointOf(scene, 42, 42, 50), ScreenPointOf(scene, 0, 0, 60)};
        ASSERT_TRUE(RightClick(at[c.first], false));
        ASSERT_TRUE(RightClick(at[c.last], true));
        ASSERT_TRUE(parts[c.first]->isSelected && parts[c.last]->isSelected);
        ASSERT_LT(parts[c.first]->selectionOrder, parts[c.last]->selectionOrder);

        Command(c.command);
        std::vector<std::shared_ptr<SceneData>> stays;
        for (Part p : c.stays) stays.push_back(parts[p]);
        EXPECT_EQ(scene->objects, stays);
        EXPECT_NEAR(Volume(*parts[c.result]), c.volume, 0.01);
        // The kept cutter is whole.
        if (c.stays.size() == 2) {
            EXPECT_NEAR(Volume(*parts[c.last]), SphereVolume, 0.01);
        }
        frame->notebook->DeletePage(frame->notebook->GetSelection());
        RunPending();
    }
}
