// Read-back of IGES and STEP files that FreeCAD wrote: the parts keep FreeCAD's labels, volumes and
// bounding boxes. Opt-in (ctest -L peer); skipped without freecadcmd
// (Debian package freecad-python3).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>

#include "import/Readers.h"
#include "support/TestSupport.h"
#include "import/ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

// Two labelled boxes and a labelled cylinder, exported as STEP and IGES, and the same solids inside a
// part container (an assembly of three placed components in the file). Each solid's label, volume and bounding box go to peer.txt.
const char* const kScript = R"(import os
import FreeCAD as App
import Part, Import
d = os.environ["ZEBLIN_PEER_DIR"]
doc = App.newDocument("peer")
a = doc.addObject("Part::Box", "BoxA"); a.Label = "Box A"
a.Length = 10; a.Width = 20; a.Height = 5
b = doc.addObject("Part::Box", "BoxB"); b.Label = "Box B"
b.Placement.Base = App.Vector(30, 0, 0)
c = doc.addObject("Part::Cylinder", "Roller"); c.Label = "Roller"
c.Radius = 4; c.Height = 12; c.Placement.Base = App.Vector(0, 40, 0)
doc.recompute()
solids = [a, b, c]
Import.export(solids, os.path.join(d, "parts.step"))
Part.export(solids, os.path.join(d, "parts.igs"))
with open(os.path.join(d, "peer.txt"), "w") as out:
    for o in solids:
        bb = o.Shape.BoundBox
        out.write("%s|%.9g %.9g %.9g %.9g %.9g %.9g %.9g\n" % (o.Label, o.Shape.Volume, bb.XMin, bb.YMin, bb.ZMin, bb.XMax, bb.YMax, bb.ZMax))
part = doc.addObject("App::Part", "Assembly"); part.Label = "Assembly"
for o in solids:
    part.addObject(o)
part.Placement.Base = App.Vector(100, 0, 0)
doc.recompute()
Import.export([part], os.path.join(d, "assembly.step"))
)";

struct Solid {
    double volume = 0;
    double box[6] = {0, 0, 0, 0, 0, 0};  // xmin ymin zmin xmax ymax zmax
};

Solid Measure(const TopoDS_Shape& shape) {
    Solid solid;
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    solid.volume = properties.Mass();
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, false, false);
    box.Get(solid.box[0], solid.box[1], solid.box[2], solid.box[3], solid.box[4], solid.box[5]);
    return solid;
}

void ExpectSame(const Solid& ours, const Solid& theirs, double shiftX = 0) {
    EXPECT_NEAR(ours.volume, theirs.volume, 1e-4 * theirs.volume);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(ours.box[k], theirs.box[k] + (k % 3 == 0 ? shiftX : 0), 1e-3) << k;
}

}  // namespace

TEST(FreeCadPeer, PartsWrittenByFreeCadKeepTheirLabelsVolumesAndPlaces) {
    if (std::system("command -v freecadcmd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "freecadcmd is not installed";
    TempDir dir;
    const std::string script = dir.Write("export.py", kScript);
    const std::string command = "ZEBLIN_PEER_DIR='" + dir.Path() + "' freecadcmd '" + script + "' >'" +
                                dir.File("freecad.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(dir.File("freecad.log"));

    std::map<std::string, Solid> theirs;
    Solid total;
    total.box[0] = total.box[1] = total.box[2] = 1e300;
    total.box[3] = total.box[4] = total.box[5] = -1e300;
    std::ifstream in(dir.File("peer.txt"));
    for (std::string line; std::getline(in, line);) {
        const size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        Solid solid;
        std::istringstream values(line.substr(bar + 1));
        values >> solid.volume;
        for (double& v : solid.box) values >> v;
        theirs[line.substr(0, bar)] = solid;
        total.volume += solid.volume;
        for (int k = 0; k < 3; ++k) {
            total.box[k] = std::min(total.box[k], solid.box[k]);
            total.box[k + 3] = std::max(total.box[k + 3], solid.box[k + 3]);
        }
    }
    ASSERT_EQ(theirs.size(), 3u);

    auto read = [](auto reader, const std::string& path) {
        ReaderHarness h;
        EXPECT_TRUE(reader(h.context, false, wxString::FromUTF8(path), "", false, h.objects))
            << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
        return h.objects;
    };

    // Named: one object per solid with FreeCAD's label; the plain reader gives the same solids.
    const SceneDataList named = read(ReadStepFileWithNames, dir.File("parts.step"));
    ASSERT_EQ(named.size(), 3u);
    for (const auto& object : named) {
        SCOPED_TRACE(object->partName.utf8_string());
        ASSERT_EQ(theirs.count(object->partName.utf8_string()), 1u);
        ExpectSame(Measure(object->shape), theirs[object->partName.utf8_string()]);
    }
    // The plain STEP reader and the IGES reader give the file's root shapes (one compound or one
    // object per solid, as the writer grouped them): together they make FreeCAD's solids.
    auto together = [](const SceneDataList& objects) {
        Solid all;
        all.box[0] = all.box[1] = all.box[2] = 1e300;
        all.box[3] = all.box[4] = all.box[5] = -1e300;
        for (const auto& object : objects) {
            const Solid s = Measure(object->shape);
            all.volume += std::abs(s.volume);
            for (int k = 0; k < 3; ++k) {
                all.box[k] = std::min(all.box[k], s.box[k]);
                all.box[k + 3] = std::max(all.box[k + 3], s.box[k + 3]);
            }
        }
        return all;
    };
    const SceneDataList plain = read(ReadStepFile, dir.File("parts.step"));
    ASSERT_FALSE(plain.empty());
    ExpectSame(together(plain), total);
    const SceneDataList iges = read(ReadIgesFile, dir.File("parts.igs"));
    ASSERT_FALSE(iges.empty());
    ExpectSame(together(iges), total);

    // Inside a part container: each solid once, at its place in the container. FreeCAD writes the
    // container as the file's root product, which STEP gives no placement: its own shift is not in
    // the file, so the solids come where they are in the container.
    const SceneDataList assembly = read(ReadStepFileWithNames, dir.File("assembly.step"));
    ASSERT_EQ(assembly.size(), 3u);
    for (const auto& object : assembly) {
        SCOPED_TRACE(object->partName.utf8_string());
        ASSERT_EQ(theirs.count(object->partName.utf8_string()), 1u);
        ExpectSame(Measure(object->shape), theirs[object->partName.utf8_string()]);
    }
}
