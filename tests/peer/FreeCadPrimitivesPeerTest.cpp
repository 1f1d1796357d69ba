// The primitive shapes against FreeCAD's Part module built from the same parameters: volumes and
// bounding-box extents agree. Opt-in (ctest -L peer); skipped without freecadcmd.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>

#include "scene/SceneData.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// Each line: name, volume and the three extents of the optimal bounding box. The hollow forms are
// the outer solid cut by the inner one.
const char* const kScript = R"(import os
import FreeCAD as App
import Part
V = App.Vector
d = os.environ["ZEBLIN_PEER_DIR"]
def sector(r, angle):
    return Part.makeSphere(r, V(0, 0, 0), V(0, 0, 1), -90, 90, angle)
shapes = {
    "box": Part.makeBox(100, 100, 100).cut(Part.makeBox(96, 96, 98, V(2, 2, 2))),
    "box closed": Part.makeBox(100, 100, 100).cut(Part.makeBox(96, 96, 96, V(2, 2, 2))),
    "box solid": Part.makeBox(100, 100, 100),
    "plate": Part.makeBox(96, 96, 2),
    "wedge": Part.makeWedge(0, 0, 0, 20, 20, 100, 100, 100, 80, 80),
    "cone": Part.makeCone(50, 20, 100).cut(Part.makeCone(48, 18, 98)),
    "disk": Part.makeCylinder(48, 2),
    "pipe": Part.makeCylinder(50, 100).cut(Part.makeCylinder(48, 100)),
    "cylinder": Part.makeCylinder(50, 100),
    "torus": Part.makeTorus(45, 5).cut(Part.makeTorus(45, 3)),
    "torus solid": Part.makeTorus(45, 5),
    "sphere": sector(50, 180).cut(sector(48, 180)),
    "sphere solid": Part.makeSphere(50),
}
with open(os.path.join(d, "peer.txt"), "w") as out:
    for name, s in shapes.items():
        try:
            bb = s.optimalBoundingBox()
        except Exception:
            bb = s.BoundBox
        out.write("%s|%.12g %.12g %.12g %.12g\n" % (name, s.Volume, bb.XLength, bb.YLength, bb.ZLength))
)";

// Holds sizes only, not positions, so two equal shapes compare as equal wherever each side places
// them.
struct Measure {
    double volume = 0;
    double extent[3] = {0, 0, 0};
};

// The optimal box is taken with triangulation and shape tolerance both off. It then follows the
// exact surfaces, where a box widened by tolerances would miss the 1e-6 relative match below.
Measure MeasureShape(const TopoDS_Shape& shape) {
    Measure m;
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    // With no density given, the mass is the volume.
    m.volume = properties.Mass();
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, false, false);
    double low[3], high[3];
    box.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
    for (int k = 0; k < 3; ++k) m.extent[k] = high[k] - low[k];
    return m;
}

}  // namespace

TEST(FreeCadPeer, PrimitivesAgreeWithFreeCadsPartModule) {
    if (std::system("command -v freecadcmd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "freecadcmd is not installed";
    TempDir dir;
    const std::string script = dir.Write("primitives.py", kScript);
    // The script learns its folder only from the environment variable. Its output goes to a log,
    // which the assertion below prints when the command fails.
    const std::string command = "ZEBLIN_PEER_DIR='" + dir.Path() + "' freecadcmd '" + script + "' >'" +
                                dir.File("freecad.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(dir.File("freecad.log"));
    std::map<std::string, Measure> theirs;
    std::ifstream in(dir.File("peer.txt"));
    // Names such as "box closed" contain spaces, so the line is cut at the bar first and only the
    // rest is read as blank-separated numbers. The plate arrives as "plate|18432 96 96 2".
    for (std::string line; std::getline(in, line);) {
        const size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        Measure m;
        std::istringstream values(line.substr(bar + 1));
        values >> m.volume >> m.extent[0] >> m.extent[1] >> m.extent[2];
        theirs[line.substr(0, bar)] = m;
    }

    // The keys must equal the names in the script, since results are paired by name.
    const std::map<std::string, std::function<bool(SceneData&)>> ours = {
        {"box", [](SceneData& o) { return o.CreateBox(1, 100, 100, 100, 2); }},
        {"box closed", [](SceneData& o) { return o.CreateBox(0, 100, 100, 100, 2); }},
        {"box solid", [](SceneData& o) { return o.CreateBox(0, 100, 100, 100, 0); }},
        {"plate", [](SceneData& o) { return o.CreatePlate(96, 96, 2); }},
        {"wedge", [](SceneData& o) { return o.CreateWedge(100, 100, 100, 20, 20, 80, 80); }},
        {"cone", [](SceneData& o) { return o.CreateCone(50, 20, 100, 2); }},
        {"disk", [](SceneData& o) { return o.CreateDisk(48, 2); }},
        {"pipe", [](SceneData& o) { return o.CreatePipe(48, 50, 100, 0, 0); }},
        {"cylinder", [](SceneData& o) { return o.CreatePipe(0, 50, 100, 0, 0); }},
        {"torus", [](SceneData& o) { return o.CreateTorus(45, 3, 5, 0, 0, 0); }},
        {"torus solid", [](SceneData& o) { return o.CreateTorus(45, 0, 5, 0, 0, 0); }},
        {"sphere", [](SceneData& o) { return o.CreateSphere(48, 50, 180); }},
        {"sphere solid", [](SceneData& o) { return o.CreateSphere(0, 50, 0); }},
    };
    // Equal counts, together with the lookup of each name below, prove that both sides hold the
    // same set of shapes.
    ASSERT_EQ(theirs.size(), ours.size());
    for (const auto& [name, create] : ours) {
        SCOPED_TRACE(name);
        ASSERT_EQ(theirs.count(name), 1u);
        SceneData object(nullptr);
        ASSERT_TRUE(create(object));
        const Measure m = MeasureShape(object.shape);
        const Measure& t = theirs[name];
        // The tolerance is relative: about 0.1 for the open box's 96832. The script's 12
        // significant digits keep rounding far below that.
        EXPECT_NEAR(m.volume, t.volume, 1e-6 * t.volume);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.extent[k], t.extent[k], 1e-6 * t.extent[k]) << "axis " << k;
    }
}
