/*
 * Builds primitives through the creation methods of SceneData and compares the resulting geometry
 * with values worked out by hand: volumes, areas, face counts, shape types and bounds. The table
 * tests hold a creator function per row, run it on a fresh object that belongs to the fixture's
 * scene, and then measure the shape with the kernel's own property and explorer classes. The scene
 * also holds the identifier counter, which successful creations advance and failed ones must leave
 * alone. For failures, recorders set up before the creation collect the message boxes and log
 * lines it causes.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "CadPartFixture.h"
#include "modelling/ShapeCreation.h"
#include "scene/CadShape.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"

using zeblin::test::LogRecorder;
using zeblin::test::MessageRecorder;

namespace {

constexpr double Pi = 3.141592653589793;

using Creator = std::function<bool(SceneData&)>;

// With the kernel's default density of 1 the mass is the volume. The properties object starts
// empty on each call because the kernel adds to what it already holds.
double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// Works for open shells and single faces too, where a volume would mean nothing.
double Area(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

// The explorer also finds the shape itself when it has the wanted type, so a lone face counts as
// 1. A part reached through two parents is counted twice.
int Count(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
    int n = 0;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next()) ++n;
    return n;
}

// Faces whose centre of mass lies on the plane z = level.
int FacesAtZ(const TopoDS_Shape& shape, double level) {
    int n = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(it.Current(), props);
        // A box's side walls have their centres at z = 0, so at half the depth this finds just the
        // end faces. A ring's centre lies in its plane as well, although not on its material.
        if (std::abs(props.CentreOfMass().Z() - level) < 1e-6) ++n;
    }
    return n;
}

class PrimitiveShapesTest : public zeblin::test::CadPartTest {
  protected:
    std::shared_ptr<SceneData> Make(const Creator& create) {
        auto object = std::make_shared<SceneData>(scene.get());
        // A function that returns a value cannot use ASSERT, so a failed creation still hands back
        // its object. The table tests therefore check for a null shape before they measure it.
        EXPECT_TRUE(create(*object));
        return object;
    }
};

TEST_F(PrimitiveShapesTest, VolumesAndBoundsOfTheDefaultsAndTheirVariants) {
    struct Case {
        const char* name;
        Creator create;
        // Worked from the sizes. The box open at one end loses a room of 96 * 96 * 98, as one wall
        // closes the other end: 1000000 - 903168 = 96832. The cone is 130000 Pi outside, less an
        // inner frustum of radii 48 and 18 and height 98, which is 114072 Pi. The torus is 2 Pi *
        // Pi * 45 * (25 - 9), and a quarter of that for 90 degrees.
        double volume;
        // In the order x, y, z. A wedge of 100, 50, 200 gives 50, 100, 25, so its second size runs
        // along z and its third along y. A front cap of 5 on a length of 100 gives 105 / 2 = 52.5,
        // which shows that the pipe is centred again with its cap.
        double half[3];  // expected half extents of the data set's bounds (0: not checked)
        const char* kind;
    } cases[] = {
        {"box defaults",
         [](SceneData& o) { return o.CreateBox(1, 100, 100, 100, 2); },
         96832,
         {50, 50, 50},
         "Box"},
        {"plate defaults",
         [](SceneData& o) { return o.CreatePlate(96, 96, 2); },
         18432,
         {48, 48, 1},
         "Plate"},
        {"wedge defaults",
         [](SceneData& o) { return o.CreateWedge(100, 100, 100, 20, 20, 80, 80); },
         653333.3333333333,
         {50, 50, 50},
         "Wedge"},
        {"wedge to an apex",
         [](SceneData& o) { return o.CreateWedge(100, 100, 100, 50, 50, 50, 50); },
         333333.3333333333,
         {50, 50, 50},
         "Wedge"},
        {"wedge height and depth apart",
         [](SceneData& o) { return o.CreateWedge(100, 50, 200, 0, 0, 100, 50); },
         100.0 * 50 * 200,
         {50, 100, 25},
         "Wedge"},
        {"cone defaults",
         [](SceneData& o) { return o.CreateCone(50, 20, 100, 2); },
         15928 * Pi,
         {0, 0, 50},
         "Cone"},
        {"disk defaults", [](SceneData& o) { return o.CreateDisk(48, 2); }, 2304 * 2 * Pi, {0, 0, 1}, "Disk"},
        {"pipe defaults",
         [](SceneData& o) { return o.CreatePipe(48, 50, 100, 0, 0); },
         19600 * Pi,
         {0, 0, 50},
         "Pipe"},
        {"pipe with caps",
         [](SceneData& o) { return o.CreatePipe(48, 50, 100, 5, 5); },
         (19600 + 2 * 5 * 2500) * Pi,
         {0, 0, 55},
         "Pipe"},
        {"solid pipe with a front cap",
         [](SceneData& o) { return o.CreatePipe(0, 50, 100, 5, 0); },
         105 * 2500 * Pi,
         {0, 0, 52.5},
         "Pipe"},
        {"torus defaults",
         [](SceneData& o) { return o.CreateTorus(45, 3, 5, 0, 0, 0); },
         1440 * Pi * Pi,
         {0, 0, 0},
         "Torus"},
        {"torus quarter",
         [](SceneData& o) { return o.CreateTorus(45, 3, 5, 90, 0, 0); },
         360 * Pi * Pi,
         {0, 0, 0},
         "Torus"},
        {"torus full turn through the angle",
         [](SceneData& o) { return o.CreateTorus(45, 0, 5, 360, 0, 0); },
         2 * Pi * Pi * 45 * 25,
         {0, 0, 0},
         "Torus"},
        {"sphere defaults",
         [](SceneData& o) { return o.CreateSphere(48, 50, 180); },
         (4.0 / 3 * (125000 - 110592) / 2) * Pi,
         {0, 0, 50},
         "Sphere"},
        {"sphere angle 0",
         [](SceneData& o) { return o.CreateSphere(48, 50, 0); },
         (4.0 / 3 * (125000 - 110592)) * Pi,
         {0, 0, 50},
         "Sphere"},
        {"solid sphere",
         [](SceneData& o) { return o.CreateSphere(0, 50, 360); },
         4.0 / 3 * 125000 * Pi,
         {0, 0, 50},
         "Sphere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = Make(c.create);
        ASSERT_FALSE(object->shape.IsNull());
        // The tolerance is relative, since the volumes differ widely in size: for the default box
        // it is about 0.097.
        EXPECT_NEAR(Volume(object->shape), c.volume, 1e-6 * c.volume);
        EXPECT_EQ(object->shapeKind, c.kind);
        EXPECT_TRUE(object->isShape);
        // Stops the test here, before the point count, fields and bounds of the display data are
        // looked at.
        ASSERT_TRUE(object->dataSet);
        EXPECT_GT(object->pointCount, 0);
        EXPECT_TRUE(object->FindField("X") && object->FindField("Y") && object->FindField("Z"));
        for (int axis = 0; axis < 3; ++axis) {
            // The bounds hold minimum and maximum in turn for x, y and z, so index 2 * axis is the
            // lower end and the next one the upper.
            const double* b = object->bounds;
            // Centred: the bounds of the display data are symmetric about the origin.
            EXPECT_NEAR(b[2 * axis] + b[2 * axis + 1], 0, 1e-6) << "axis " << axis;
            EXPECT_NEAR(object->center[axis], 0, 1e-6) << "axis " << axis;
            if (c.half[axis] > 0) {
                // Checking the upper end is enough, because the symmetry test above ties the lower
                // one to it.
                EXPECT_NEAR(b[2 * axis + 1], c.half[axis], 1e-6) << "axis " << axis;
            }
        }
    }
}

TEST_F(PrimitiveShapesTest, FormsOfTheOpenThinAndFlatVariants) {
    struct Case {
        const char* name;
        Creator create;
        // Tells the forms apart: an uncut closed body is a SOLID, the cones without a wall and the
        // open tube are a SHELL, and a body hollowed by a wall is a COMPOUND around its solid.
        TopAbs_ShapeEnum type;  // the shape's own type
        // The square tube has 4 outer walls, 4 inner walls and 2 end rings, which makes 10; the
        // closed hollow box has 6 outside and 6 inside, which makes 12. An open frustum keeps its
        // side and its top, and one that ends in a point has just the side.
        int faces;
        // True where a size of 0 leaves one plane face. The open tube has no wall thickness
        // either, but its face is curved, so it is not flat.
        bool flat;
        // May be null for rows that need no further check.
        std::function<void(const SceneData&)> check;
    } cases[] = {
        {"box solid", [](SceneData& o) { return o.CreateBox(0, 100, 100, 100, 0); }, TopAbs_SOLID, 6, false,
         [](const SceneData& o) { EXPECT_NEAR(Volume(o.shape), 1e6, 1e-3); }},
        {"box faces open at the front", [](SceneData& o) { return o.CreateBox(1, 100, 100, 100, 0); },
         TopAbs_COMPOUND, 5, false,
         [](const SceneData& o) {
             // The front is the +z side: the depth of 100 puts the two ends at 50 and -50, and
             // value 1 leaves out the first.
             EXPECT_EQ(FacesAtZ(o.shape, 50), 0);
             EXPECT_EQ(FacesAtZ(o.shape, -50), 1);
         }},
        {"box faces open at the back", [](SceneData& o) { return o.CreateBox(2, 100, 100, 100, 0); },
         TopAbs_COMPOUND, 5, false,
         [](const SceneData& o) {
             // Value 2 is the mirror case, with the front kept and the back left out.
             EXPECT_EQ(FacesAtZ(o.shape, 50), 1);
             EXPECT_EQ(FacesAtZ(o.shape, -50), 0);
         }},
        {"box faces open at both ends", [](SceneData& o) { return o.CreateBox(3, 100, 100, 100, 0); },
         TopAbs_COMPOUND, 4, false,
         [](const SceneData& o) {
             // Value 3 drops both ends, so the four side walls remain.
             EXPECT_EQ(FacesAtZ(o.shape, 50), 0);
             EXPECT_EQ(FacesAtZ(o.shape, -50), 0);
         }},
        {"box tube along Z", [](SceneData& o) { return o.CreateBox(3, 100, 100, 100, 2); }, TopAbs_COMPOUND,
         10, false,
         [](const SceneData& o) {
             // The inner room runs through: the whole length is removed.
             EXPECT_NEAR(Volume(o.shape), 1e6 - 96.0 * 96 * 100, 1e-2);
             // The compound must wrap a single solid, not separate walls.
             EXPECT_EQ(Count(o.shape, TopAbs_SOLID), 1);
         }},
        {"box closed hollow", [](SceneData& o) { return o.CreateBox(0, 100, 100, 100, 2); }, TopAbs_COMPOUND,
         12, false, [](const SceneData& o) { EXPECT_NEAR(Volume(o.shape), 1e6 - 96.0 * 96 * 96, 1e-2); }},
        {"cone open frustum", [](SceneData& o) { return o.CreateCone(50, 20, 100, 0); }, TopAbs_SHELL, 2,
         false, [](const SceneData& o) { EXPECT_EQ(FacesAtZ(o.shape, -50), 0); }},
        {"cone negative thickness", [](SceneData& o) { return o.CreateCone(50, 20, 100, -1); }, TopAbs_SHELL,
         2, false, nullptr},
        {"cone to a point", [](SceneData& o) { return o.CreateCone(50, 0, 100, 0); }, TopAbs_SHELL, 1, false,
         nullptr},
        {"cone on a point keeps every face", [](SceneData& o) { return o.CreateCone(0, 50, 100, 0); },
         TopAbs_SHELL, 2, false, [](const SceneData& o) { EXPECT_EQ(FacesAtZ(o.shape, 50), 1); }},
        {"cone wall whose inner top shrinks to 0", [](SceneData& o) { return o.CreateCone(50, 1, 100, 2); },
         TopAbs_COMPOUND, 4, false, nullptr},
        {"pipe open tube", [](SceneData& o) { return o.CreatePipe(50, 50, 100, 0, 0); }, TopAbs_SHELL, 1,
         false, [](const SceneData& o) { EXPECT_NEAR(Area(o.shape), 2 * Pi * 50 * 100, 1e-3); }},
        {"pipe solid cylinder", [](SceneData& o) { return o.CreatePipe(0, 50, 100, 0, 0); }, TopAbs_SOLID, 3,
         false, nullptr},
        {"pipe flat circle", [](SceneData& o) { return o.CreatePipe(0, 50, 0, 5, 5); }, TopAbs_FACE, 1, true,
         [](const SceneData& o) { EXPECT_NEAR(Area(o.shape), 2500 * Pi, 1e-3); }},
        {"pipe flat ring", [](SceneData& o) { return o.CreatePipe(20, 50, 0, 0, 0); }, TopAbs_COMPOUND, 1,
         true, [](const SceneData& o) { EXPECT_NEAR(Area(o.shape), 2100 * Pi, 1e-3); }},
        {"disk flat circle", [](SceneData& o) { return o.CreateDisk(48, 0); }, TopAbs_FACE, 1, true,
         [](const SceneData& o) {
             EXPECT_NEAR(Area(o.shape), 2304 * Pi, 1e-3);
             // Exact equality is meant: a flat object has the same lowest and highest z, not
             // merely close ones.
             EXPECT_EQ(o.bounds[4], o.bounds[5]);
         }},
        {"plate flat in z", [](SceneData& o) { return o.CreatePlate(96, 80, 0); }, TopAbs_FACE, 1, true,
         [](const SceneData& o) {
             EXPECT_NEAR(Area(o.shape), 96 * 80, 1e-6);
             EXPECT_EQ(o.bounds[4], o.bounds[5]);
             // The plate is centred in its plane: 96 / 2 is the upper x and -80 / 2 the lower y.
             EXPECT_DOUBLE_EQ(o.bounds[1], 48);
             EXPECT_DOUBLE_EQ(o.bounds[2], -40);
         }},
        {"plate flat in x", [](SceneData& o) { return o.CreatePlate(0, 80, 10); }, TopAbs_FACE, 1, true,
         [](const SceneData& o) {
             // With no x size the plate stands upright: y reaches 80 / 2 = 40 and z starts at -10
             // / 2 = -5.
             EXPECT_EQ(o.bounds[0], o.bounds[1]);
             EXPECT_DOUBLE_EQ(o.bounds[3], 40);
             EXPECT_DOUBLE_EQ(o.bounds[4], -5);
         }},
        {"plate flat in y", [](SceneData& o) { return o.CreatePlate(96, 0, 10); }, TopAbs_FACE, 1, true,
         [](const SceneData& o) {
             // Here y is the collapsed direction, while x and z keep their halves of 96 and 10.
             EXPECT_EQ(o.bounds[2], o.bounds[3]);
             EXPECT_DOUBLE_EQ(o.bounds[0], -48);
             EXPECT_DOUBLE_EQ(o.bounds[5], 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = Make(c.create);
        ASSERT_FALSE(object->shape.IsNull());
        EXPECT_EQ(object->shape.ShapeType(), c.type);
        EXPECT_EQ(Count(object->shape, TopAbs_FACE), c.faces);
        EXPECT_EQ(object->isFlat, c.flat);
        // Calling an empty std::function throws, so rows without a check are skipped.
        if (c.check) c.check(*object);
    }
}

TEST_F(PrimitiveShapesTest, ConsecutiveCreationsTakeConsecutiveIdsAndAFlatPlateNone) {
    // The counter is raised before it is used, so starting from 7 the next two shapes get 8 and 9.
    scene->shapeIdCounter = 7;
    auto first = Make([](SceneData& o) { return o.CreateSphere(0, 10, 0); });
    auto second = Make([](SceneData& o) { return o.CreateBox(0, 10, 20, 30, 0); });
    EXPECT_EQ(first->cadShape->GetId(), 8);
    EXPECT_EQ(second->cadShape->GetId(), 9);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(second->center[axis], 0, 1e-9);

    auto flat = Make([](SceneData& o) { return o.CreatePlate(10, 20, 0); });
    // The flat plate keeps identifier 0 and leaves the counter at 9, so the solid plate made after
    // it gets 10.
    EXPECT_EQ(flat->cadShape->GetId(), 0);
    EXPECT_EQ(scene->shapeIdCounter, 9);
    // A plate with three sizes is centred and numbered like every primitive.
    auto plate = Make([](SceneData& o) { return o.CreatePlate(10, 20, 4); });
    EXPECT_EQ(plate->cadShape->GetId(), 10);
    EXPECT_NEAR(plate->bounds[5], 2, 1e-9);
}

TEST_F(PrimitiveShapesTest, AKernelFailureLogsItsLinesThenOneBox) {
    // Both recorders must exist before the creation starts and last until the checks below.
    MessageRecorder boxes;
    LogRecorder log;
    SceneData object(scene.get());
    const bool done = CreateShape(
        object, {"Box", "Box", [](std::string&) -> TopoDS_Shape {
                     // The default messenger is shared by the whole process, so a message sent
                     // from another thread reaches the same place and has to be told apart by its
                     // thread.
                     const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
                     // Another thread's message during the creation is not ours.
                     std::thread other([&messenger] { messenger->Send("other thread", Message_Warning); });
                     // Joining first makes sure that the foreign message is sent while the
                     // creation is still running, and before the three that count.
                     other.join();
                     messenger->Send("first", Message_Warning);
                     messenger->Send("", Message_Warning);
                     // The terminal colour codes around the word are expected to be gone from the
                     // log, and a failure message is logged just like the warnings.
                     messenger->Send("\x1b[31mcoloured\x1b[0m", Message_Fail);
                     throw Standard_Failure("");
                 }});
    EXPECT_FALSE(done);
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text.utf8_string());
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "coloured"}));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Error);
    // The box names the shape in quotes and does not repeat the logged lines.
    EXPECT_EQ(boxes.Messages()[0].text, "Create Shape 'Box' failed: .");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
}

TEST_F(PrimitiveShapesTest, ASuccessLogsNothingEvenWhenTheKernelPrinted) {
    MessageRecorder boxes;
    LogRecorder log;
    SceneData object(scene.get());
    EXPECT_TRUE(CreateShape(object, {"Box", "Box", [](std::string&) -> TopoDS_Shape {
                                         // The same kind of message is logged when the creation
                                         // fails, so messages must be held back until the result
                                         // is known and dropped on success.
                                         Message::DefaultMessenger()->Send("noise", Message_Warning);
                                         return BRepPrimAPI_MakeBox(1, 2, 3).Shape();
                                     }}));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(PrimitiveShapesTest, FailuresNameTheShapeOfTheirBoxAndAnEmptyResultFails) {
    struct Case {
        const char* name;
        Creator create;
        // Just the start is compared, because in several rows the rest is the kernel's own
        // wording. The name in it is that of the underlying body: a plate reports 'Box' and a pipe
        // 'Cylinder'.
        std::string message;  // expected start of the box's text
    } cases[] = {
        {"plate of coincident corners", [](SceneData& o) { return o.CreatePlate(0, 0, 5); },
         "Create Shape 'Box' failed: "},
        {"pipe of a negative radius", [](SceneData& o) { return o.CreatePipe(0, -1, 10, 0, 0); },
         "Create Shape 'Cylinder' failed: "},
        {"open tube of length 0", [](SceneData& o) { return o.CreatePipe(50, 50, 0, 0, 0); },
         "Create Shape 'Cylinder' failed: Operation failed."},
        {"disk of a negative radius", [](SceneData& o) { return o.CreateDisk(-1, 0); },
         "Create Shape 'Disk' failed: gp_Circ() - radius should be positive number."},
        {"box without a width", [](SceneData& o) { return o.CreateBox(0, 0, 1, 1, 0); },
         "Create Shape 'Box' failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each row, so that exactly one box can be expected.
        MessageRecorder boxes;
        // Remembered to show that a failed creation uses up no identifier.
        const int64_t ids = scene->shapeIdCounter;
        SceneData object(scene.get());
        EXPECT_FALSE(c.create(object));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        // A text shorter than the expected start is taken whole by substr and simply compares
        // unequal.
        EXPECT_EQ(boxes.Messages()[0].text.utf8_string().substr(0, c.message.size()), c.message);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_EQ(scene->shapeIdCounter, ids);
    }
}

TEST_F(PrimitiveShapesTest, AConeOfEqualOrNegativeRadiiFailsSilently) {
    MessageRecorder boxes;
    LogRecorder log;
    // Covers equal radii and a negative value in either place. Unlike the failures above, these
    // return false without a box or a log line, so the return value is the caller's one sign of
    // failure.
    for (auto radii : {std::pair<double, double>{20, 20}, {-1, 5}, {5, -1}}) {
        // A new object for each pair, so that the null shape checked below cannot be left over
        // from the pair before.
        SceneData object(scene.get());
        EXPECT_FALSE(object.CreateCone(radii.first, radii.second, 100, 0));
        EXPECT_TRUE(object.shape.IsNull());
    }
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
