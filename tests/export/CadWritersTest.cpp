// The STEP and IGES writers: part and face names read back by the kernel's XCAF reader, BRep
// entities in every IGES file, and the failures with the kernel's captured lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include "ExportTestSupport.h"
#include "base/ReaderReporter.h"
#include "export/CadWriters.h"
#include "scene/CadObject.h"
#include "support/CadReadBack.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace zeblin::test;

namespace {

// The object starts without a mesh, so the shape is all the geometry given to it.
std::shared_ptr<SceneData> Part(const TopoDS_Shape& shape, const std::string& name) {
    auto part = MakeObject(nullptr, name);
    MakeCadObject(*part, shape);
    return part;
}

// Two cylinders side by side in one compound: a part of several solids.
TopoDS_Shape TwoCylinders() {
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    // Radius 1 around x = 5 and x = 8 gives the ranges 4 to 6 and 7 to 9, so the solids never
    // touch and share no face. Each has a side and two caps, six faces in all.
    builder.Add(compound, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 0, 0), gp::DZ()), 1, 4).Shape());
    builder.Add(compound, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(8, 0, 0), gp::DZ()), 1, 4).Shape());
    return compound;
}

// A single 2 by 2 face at z = 7 without a solid around it, which makes a part of exactly one face.
TopoDS_Shape Square() {
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 7), gp::DZ()), 0, 2, 0, 2).Shape();
}

// An explorer returns a shared face once for each solid that uses it, so this list may hold
// duplicates. For a single box it holds each of the six faces once.
std::vector<TopoDS_Shape> Faces(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) faces.push_back(it.Current());
    return faces;
}

// Compares by distance, since coordinates that went through a file need not come back bit for bit.
// A failure prints the first point.
void ExpectSamePlace(const gp_Pnt& a, const gp_Pnt& b) {
    EXPECT_NEAR(a.Distance(b), 0, 1e-6) << a.X() << " " << a.Y() << " " << a.Z();
}

// GoogleTest builds a new fixture for each test, so neither files nor recorded errors carry over
// from one test to the next.
class CadWritersTest : public ::testing::Test {
  protected:
    TempDir dir;
    FakeReaderReporter reporter;
};

}  // namespace

TEST_F(CadWritersTest, StepCarriesThePartNamesOrTheFaceNamesInExplorerOrder) {
    const TopoDS_Shape box = Box(0, 0, 0, 1, 2, 3);
    const TopoDS_Shape pipes = TwoCylinders();
    const TopoDS_Shape square = Square();
    std::vector<std::string> boxFaces;
    // Face numbers count from 0: Box1_face_0 to Box1_face_5.
    for (int i = 0; i < 6; ++i) boxFaces.push_back("Box1_face_" + std::to_string(i));
    struct Case {
        const char* name;
        bool faces;
        std::vector<TopoDS_Shape> shapes;  // with the names below; a null shape is a mesh
        std::vector<std::string> partNames;
        std::vector<std::string> expected;
        std::vector<TopoDS_Shape> expectedShapes;  // what each named shape must be, in order
    } cases[] = {
        {"parts", false, {box, pipes}, {"Box1", "Pipe1"}, {"Box1", "Pipe1"}, {box, pipes}},
        {"faces", true, {box}, {"Box1"}, boxFaces, Faces(box)},
        {"a face part keeps its name", true, {square, box}, {"Sheet", "Box1"}, {}, {}},
        {"a mesh is passed over", false, {TopoDS_Shape(), box}, {"Mesh", "Box1"}, {"Box1"}, {box}},
        {"names in UTF-8", false, {box}, {"Würfel №1"}, {"Würfel №1"}, {box}},
    };
    // A part of one face goes by its bare part name even when faces are asked for, while the box
    // is split. That makes seven names: Sheet, then the six of the box, in the order of the parts.
    cases[2].expected = {"Sheet"};
    cases[2].expected.insert(cases[2].expected.end(), boxFaces.begin(), boxFaces.end());
    cases[2].expectedShapes = {square};
    for (const TopoDS_Shape& face : Faces(box)) cases[2].expectedShapes.push_back(face);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObjectList objects;
        // A null shape in the table becomes a triangle mesh, which the writer has to skip without
        // an error and without a name in the file.
        for (size_t i = 0; i < c.shapes.size(); ++i)
            objects.push_back(c.shapes[i].IsNull() ? MakeObject(TwoTriangles(), c.partNames[i])
                                                   : Part(c.shapes[i], c.partNames[i]));
        const std::string path = dir.File(std::string(c.name) + ".step");
        // Remembered to prove below that std::cout has its own buffer again once the write is
        // over.
        std::streambuf* console = std::cout.rdbuf();
        ASSERT_TRUE(WriteStepFile(reporter, c.faces, wxString::FromUTF8(path), objects));
        EXPECT_TRUE(reporter.Errors().empty());
        EXPECT_TRUE(reporter.LogLines().empty()) << "a success logs nothing";
        EXPECT_EQ(std::cout.rdbuf(), console);

        const std::vector<NamedShape> back = ReadNamedStep(path);
        // Has to stop the test on a mismatch, because the loop below indexes expectedShapes by the
        // position in the list read back.
        ASSERT_EQ(Names(back), c.expected);
        for (size_t i = 0; i < back.size(); ++i) {
            SCOPED_TRACE(back[i].name);
            // Right names on the wrong shapes would pass the check above. The face count and the
            // centre of the surface tie each name to its geometry.
            EXPECT_EQ(CountFaces(back[i].shape), CountFaces(c.expectedShapes[i]));
            ExpectSamePlace(SurfaceCentre(back[i].shape), SurfaceCentre(c.expectedShapes[i]));
        }
    }
}

TEST_F(CadWritersTest, StepNamesEveryFaceOfAPartWhoseSolidsShareAFace) {
    // A pipe with a front cap, made as the program makes it: after the general fuse the tube and the
    // cap are two solids that share the face between them, which an explorer meets twice.
    auto pipe = MakeObject(nullptr, "Pipe1");
    ASSERT_TRUE(pipe->CreatePipe(48, 50, 100, 5, 0));
    pipe->partName = "Pipe1";
    TopTools_IndexedMapOfShape faces;
    // The map keeps a shared face once, at the place where it was first met, which is the
    // numbering the face names must follow.
    TopExp::MapShapes(pipe->shape, TopAbs_FACE, faces);
    // Guards the premise: if the explorer met no face twice, the test would pass without trying
    // the shared case.
    ASSERT_LT(faces.Extent(), CountFaces(pipe->shape)) << "no face is shared";

    const std::string path = dir.File("pipe.step");
    ASSERT_TRUE(WriteStepFile(reporter, true, wxString::FromUTF8(path), {pipe}));
    const std::vector<NamedShape> back = ReadNamedStep(path);
    std::vector<std::string> expected;
    for (int i = 0; i < faces.Extent(); ++i) expected.push_back("Pipe1_face_" + std::to_string(i));
    ASSERT_EQ(Names(back), expected);
    // Each name on its face, in the order the explorer first meets the faces.
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(back[i].name);
        EXPECT_EQ(CountFaces(back[i].shape), 1);
        // The map counts from 1 and the names from 0, so Pipe1_face_0 belongs to faces(1).
        ExpectSamePlace(SurfaceCentre(back[i].shape), SurfaceCentre(faces(int(i) + 1)));
    }
}

TEST_F(CadWritersTest, IgesHoldsBrepEntitiesThatReadBackAsTheFaces) {
    const std::string path = dir.File("parts.igs");
    // The cloud between the two CAD parts has no shape to write. It must neither fail the export
    // nor keep the part after it from being written.
    ASSERT_TRUE(WriteIgesFile(reporter, wxString::FromUTF8(path),
                              {Part(Box(0, 0, 0, 1, 2, 3), "Box1"), MakeObject(PointCloud(3), "Cloud"),
                               Part(TwoCylinders(), "Pipe1")}));
    EXPECT_TRUE(reporter.Errors().empty());
    EXPECT_TRUE(reporter.LogLines().empty());

    const std::set<int> types = IgesEntityTypes(path);
    // In IGES, 186 is a manifold solid, 514 a shell and 510 a face. All three have to be there for
    // the solids to have gone out as solids.
    for (int type : {186, 514, 510}) EXPECT_EQ(types.count(type), 1u) << type;
    EXPECT_EQ(types.count(144), 0u) << "trimmed surfaces: the shapes went as loose faces";
    int faces = 0;
    for (const TopoDS_Shape& shape : ReadIges(path)) faces += CountFaces(shape);
    // The box gives 6 faces and each of the two cylinders 3, so 12 are expected; the cloud adds
    // none.
    EXPECT_EQ(faces, 6 + 2 * 3);
}

TEST(CadWritersFreshProcess, TheFirstIgesFileOfAProcessHoldsBrepEntitiesToo) {
    // The writer must make the exchange settings exist before it sets one: a process that has never
    // written IGES has none of them. The child runs in a process of its own, started afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells what went wrong: 3 means the settings already existed, 4 that the write
    // failed, 5 that the file lacks solids or holds trimmed surfaces. Only 0 passes.
    EXPECT_EXIT(
        {
            if (Interface_Static::IsPresent("write.iges.brep.mode")) std::_Exit(3);  // not fresh
            TempDir child;
            FakeReaderReporter reporter;
            const std::string path = child.File("first.igs");
            const bool written =
                WriteIgesFile(reporter, wxString::FromUTF8(path), {Part(Box(0, 0, 0, 1, 1, 1), "B")});
            const std::set<int> types = IgesEntityTypes(path);
            std::_Exit(!written ? 4 : types.count(186) == 0 || types.count(144) != 0 ? 5 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CadWritersTest, FailuresAreShownWithTheReasonAndWriteNoFile) {
    using Write = bool (*)(ReaderReporter&, const wxString&, const SceneObjectList&);
    // The face flag is an extra parameter of the STEP writer, so a lambda fixes it and both
    // writers fit one function pointer type.
    const Write step = [](ReaderReporter& reporter, const wxString& path, const SceneObjectList& objects) {
        return WriteStepFile(reporter, true, path, objects);
    };
    const Write iges = WriteIgesFile;
    struct Case {
        const char* name;
        Write write;
        SceneObjectList objects;
    } cases[] = {
        {"step, empty", step, {}},
        {"iges, empty", iges, {}},
        {"step, meshes and points", step, {MakeObject(TwoTriangles(), "M"), MakeObject(PointCloud(4), "P")}},
        {"iges, meshes and points", iges, {MakeObject(TwoTriangles(), "M"), MakeObject(PointCloud(4), "P")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".out");
        // A reporter for each case, so that the comparison below sees exactly one error and none
        // from the case before.
        FakeReaderReporter failing;
        std::streambuf* console = std::cout.rdbuf();
        EXPECT_FALSE(c.write(failing, wxString::FromUTF8(path), c.objects));
        EXPECT_EQ(failing.Errors(),
                  std::vector<wxString>{wxString::Format("Unable to write '%s': Incompatible object(s).",
                                                         wxString::FromUTF8(path))});
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(std::cout.rdbuf(), console);
    }
}

namespace {

// The log lines and the boxes in the order they came, from the standard reporter.
class EventRecorder {
  public:
    // Both sinks append to one list, which is what makes the order between a log line and a box
    // visible. The sinks that were installed before are kept for the destructor.
    EventRecorder()
        : log_(SetLogSink(
              [this](const wxString& text, const wxString&) { events.push_back("log: " + text); })),
          boxes_(AppBase::SetMessageSink(
              [this](MessageKind, wxWindow*, const wxString& text, const wxString& caption) {
                  events.push_back(caption + ": " + text);
              })) {}
    // The sinks hold a pointer to this object, so they must be replaced before it goes.
    ~EventRecorder() {
        SetLogSink(std::move(log_));
        AppBase::SetMessageSink(std::move(boxes_));
    }
    // Declared before the saved sinks, so the list already exists when the constructor installs
    // the new ones.
    std::vector<wxString> events;

  private:
    LogSink log_;
    MessageSink boxes_;
};

}  // namespace

TEST_F(CadWritersTest, KernelLinesReachTheLogBeforeTheBoxAndKernelFailuresAreCaught) {
    using Write = bool (*)(ReaderReporter&, const wxString&, const SceneObjectList&);
    const Write step = [](ReaderReporter& reporter, const wxString& path, const SceneObjectList& objects) {
        return WriteStepFile(reporter, false, path, objects);
    };
    const Write iges = WriteIgesFile;
    const std::string missing = dir.File("no/such/folder/model.out");
    const std::string file = dir.File("model.out");
    struct Case {
        const char* name;
        Write write;
        std::string path;
        // Empty text is not the same as null: it still raises a failure, and the box then has to
        // name the exception type, as in the last case.
        const char* raise;   // a kernel failure with this text; null: none
        const char* reason;  // in the box
    } cases[] = {
        {"step, missing folder", step, missing, nullptr, "Write failed (No such file or directory)"},
        {"iges, missing folder", iges, missing, nullptr, "Write failed (No such file or directory)"},
        {"step, kernel failure", step, file, "Shape is not valid", "Shape is not valid"},
        {"iges, kernel failure", iges, file, "Shape is not valid", "Shape is not valid"},
        {"step, failure without text", step, file, "", "Standard_Failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kernel says something while the write runs: that line belongs to this write.
        CadWriteSeam previous = SetCadWriteSeam([&c] {
            Message::SendFail("kernel line of this write");
            if (c.raise) throw Standard_Failure(c.raise);
        });
        std::streambuf* console = std::cout.rdbuf();
        EventRecorder events;
        StandardReaderReporter standard;
        // An outer capture sees the kernel's lines again once the writer's capture has ended.
        KernelConsoleCapture outer;
        EXPECT_FALSE(c.write(standard, wxString::FromUTF8(c.path), {Part(Box(0, 0, 0, 1, 1, 1), "B")}));
        // Put back before any assertion can leave the test, because the lambda refers to the
        // current case.
        SetCadWriteSeam(std::move(previous));
        Message::SendFail("after the write");

        // At least one log line and the box; this also keeps back() and the range below valid.
        ASSERT_GE(events.events.size(), 2u);
        EXPECT_EQ(events.events.back(),
                  wxString::Format("Error: Unable to write '%s': %s.", wxString::FromUTF8(c.path), c.reason));
        // Everything before the final box must be log lines, so a second box or a line logged too
        // late fails here.
        const std::vector<wxString> logged(events.events.begin(), events.events.end() - 1);
        EXPECT_NE(std::find(logged.begin(), logged.end(), "log: kernel line of this write"), logged.end());
        for (const wxString& line : logged) EXPECT_TRUE(line.StartsWith("log: ")) << line;
        // The line sent during the write must be missing here, since the writer's own capture took
        // it. The later line shows that the outer capture is in force again.
        EXPECT_EQ(outer.Lines(), std::vector<std::string>{"after the write"});
        EXPECT_EQ(std::cout.rdbuf(), console);
        if (c.raise) {
            EXPECT_FALSE(fs::exists(c.path)) << "the failure came before the file was written";
        }
    }
    // Neither the capture nor the kernel's exchange lock outlived a failure.
    const std::string path = dir.File("after.step");
    // A valid part written after all the failures shows that they left nothing behind that stops
    // the next export.
    EXPECT_TRUE(WriteStepFile(reporter, false, wxString::FromUTF8(path), {Part(Box(0, 0, 0, 1, 1, 1), "B")}));
    EXPECT_EQ(Names(ReadNamedStep(path)), std::vector<std::string>{"B"});
}
