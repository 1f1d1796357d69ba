// Read-back of our STEP and IGES files by FreeCAD: valid shapes, the faces we wrote and, in STEP, the
// part and face names as FreeCAD's labels. Opt-in (ctest -L peer); skipped without freecadcmd
// (Debian package freecad-python3).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include "export/CadWriters.h"
#include "export/ExportTestSupport.h"
#include "scene/CadObject.h"
#include "support/CadFixtures.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// For each file: whether Part.read gives a valid shape, its face count and, for STEP, the labels of
// the shapes that Import.insert and Import.open make of it, one line
// "file|valid|faces|insert labels|open labels" (labels sorted, ";"-separated).
//
// FreeCAD's STEP import merges every top-level shape of a file into one compound by default
// ("hSTEP/ReadShapeCompoundMode"), which keeps no label of ours, and in 0.20.2's console that merge
// crashes on any file with more than one top-level shape, whoever wrote it. The labels show only with
// it off, as a user who wants them sets it; the test's own user settings (freecadcmd -u) hold that.
// Each file's name is printed before its import, so the log of a crash names the file.
const char* const kScript = R"(import os
import FreeCAD as App
import Part, Import
App.ParamGet("User parameter:BaseApp/Preferences/Mod/Import/hSTEP").SetBool("ReadShapeCompoundMode", False)
d = os.environ["ZEBLIN_PEER_DIR"]
# The labels of the top shapes: a compound of ours may come as one holding its solids under FreeCAD's
# own names.
def labels(doc):
    shapes = [o for o in doc.Objects if o.isDerivedFrom("Part::Feature") and len(o.Shape.Faces) > 0]
    return ";".join(sorted(o.Label for o in shapes
                           if not any(p.isDerivedFrom("Part::Feature") for p in o.InList)))
with open(os.path.join(d, "peer.txt"), "w") as out:
    for name in sorted(os.listdir(d)):
        if not (name.endswith(".step") or name.endswith(".igs")):
            continue
        print("reading", name, flush=True)
        path = os.path.join(d, name)
        shape = Part.read(path)
        inserted = opened = ""
        if name.endswith(".step"):
            doc = App.newDocument("insert")
            Import.insert(path, doc.Name)
            inserted = labels(doc)
            App.closeDocument(doc.Name)
            Import.open(path)
            opened = labels(App.ActiveDocument)
            App.closeDocument(App.ActiveDocument.Name)
        out.write("%s|%d|%d|%s|%s\n" % (name, 1 if shape.isValid() else 0, len(shape.Faces), inserted, opened))
)";
std::shared_ptr<SceneData> Part(const TopoDS_Shape& shape, const std::string& name) {
    auto part = MakeObject(nullptr, name);
    MakeCadObject(*part, shape);
    return part;
}

TopoDS_Shape TwoCylinders() {
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 0, 0), gp::DZ()), 1, 4).Shape());
    builder.Add(compound, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(8, 0, 0), gp::DZ()), 1, 4).Shape());
    return compound;
}

}  // namespace

TEST(CadWritersPeer, FreeCadReadsOurStepAndIgesFilesWithTheirFacesAndNames) {
    if (std::system("command -v freecadcmd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "freecadcmd is not installed";
    TempDir dir;
    const TopoDS_Shape square =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 7), gp::DZ()), 0, 2, 0, 2).Shape();
    std::string boxFaces;
    for (int i = 0; i < 6; ++i) boxFaces += ";Box1_face_" + std::to_string(i);
    struct Case {
        const char* file;
        bool faces;
        SceneObjectList objects;
        int faceCount;
        std::string labels;  // sorted, ";"-separated (STEP only)
    } cases[] = {
        {"parts.step",
         false,
         {Part(Box(0, 0, 0, 1, 2, 3), "Box1"), Part(TwoCylinders(), "Pipe1")},
         12,
         "Box1;Pipe1"},
        {"faces.step", true, {Part(Box(0, 0, 0, 1, 2, 3), "Box1")}, 6, boxFaces.substr(1)},
        {"sheet.step", true, {Part(square, "Sheet"), MakeObject(TwoTriangles(), "Mesh")}, 1, "Sheet"},
        {"parts.igs", false, {Part(Box(0, 0, 0, 1, 2, 3), "Box1"), Part(TwoCylinders(), "Pipe1")}, 12, ""},
    };
    {
        FakeReaderReporter reporter;
        for (const Case& c : cases) {
            const wxString path = wxString::FromUTF8(dir.File(c.file));
            const bool iges = std::string(c.file).find(".igs") != std::string::npos;
            ASSERT_TRUE(iges ? WriteIgesFile(reporter, path, c.objects)
                             : WriteStepFile(reporter, c.faces, path, c.objects))
                << c.file;
        }
        EXPECT_TRUE(reporter.Errors().empty());
    }

    const std::string script = dir.Write("read.py", kScript);
    const std::string command = "ZEBLIN_PEER_DIR='" + dir.Path() + "' freecadcmd -u '" +
                                dir.File("user.cfg") + "' '" + script + "' >'" + dir.File("freecad.log") +
                                "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(dir.File("freecad.log"));
    std::map<std::string, std::vector<std::string>> theirs;
    std::ifstream in(dir.File("peer.txt"));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
        if (line.back() == '|') fields.push_back("");
        ASSERT_EQ(fields.size(), 5u) << line;
        theirs[fields[0]] = fields;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(theirs.count(c.file), 1u) << ReadFileBytes(dir.File("freecad.log"));
        const std::vector<std::string>& fields = theirs[c.file];
        EXPECT_EQ(fields[1], "1") << "a valid shape";
        EXPECT_EQ(fields[2], std::to_string(c.faceCount));
        EXPECT_EQ(fields[3], c.labels) << "Import.insert";
        EXPECT_EQ(fields[4], c.labels) << "Import.open";
    }
}
