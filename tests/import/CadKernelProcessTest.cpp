// The kernel's read of a CAD exchange file in a process of its own: the result's bytes, the program
// that makes them, and what the readers make of a child that crashes, hangs or answers nonsense.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BinTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Trsf.hxx>

#include "import/CadKernelProcess.h"
#include "import/CadKernelRead.h"
#include "import/MeshShapes.h"
#include "import/Readers.h"
#include "platform/KnownFolders.h"
#include "scene/CadShapeMeshing.h"
#include "support/CadFixtures.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"
#include "support/TestDataDir.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

// The properties object starts with a density of one, so the mass that VolumeProperties integrates
// is the volume. A cylinder of radius 1 and height 2 gives about 6.283.
double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// Returns the three minima first and then the three maxima, so entry i and entry i + 3 belong to
// one axis. The shape must hold some geometry, because Bnd_Box::Get throws on a void box.
std::vector<double> Bounds(const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return {x0, y0, z0, x1, y1, z1};
}

// Compares volume and extent, not the topology; KernelBytes below is the strict comparison. The
// null check comes first because the measurements need a shape. An ASSERT in a helper leaves only
// the helper, so the calling test goes on after a null shape.
void ExpectSameShape(const TopoDS_Shape& read, const TopoDS_Shape& original) {
    ASSERT_FALSE(read.IsNull());
    EXPECT_NEAR(Volume(read), Volume(original), 1e-9);
    const std::vector<double> a = Bounds(read), b = Bounds(original);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6);
}

// Puts a shell script in the place of the reader program, under the name kCadKernelProgram. It
// returns the folder and not the script's path, because ReadInKernelProcess takes a folder and
// finds the program in it by that name. The mode 0755 is needed for the script to be started as a
// program.
std::string WriteProgram(const TempDir& dir, const std::string& script) {
    const std::string path = dir.Write(kCadKernelProgram, "#!/bin/sh\n" + script + "\n");
    chmod(path.c_str(), 0755);
    return dir.Path();
}

// The inputs on which the kernel of this platform crashes inside its own read or transfer.
std::vector<std::string> KernelCrashInputs(const std::string& target) {
    std::vector<std::string> files;
    // The corpus lies two levels above the test data folder. parent_path works on the text alone,
    // so a trailing separator on TestDataDir() would use up one of the two steps.
    const fs::path folder =
        fs::path(TestDataDir()).parent_path().parent_path() / "fuzz" / "corpus" / target;
    // A missing folder makes directory_iterator throw, so the test fails instead of passing
    // without input. The rfind calls with position 0 are prefix tests.
    for (const auto& entry : fs::directory_iterator(folder))
        // crash-b7e004... is an older finding of the reader's own, which the kernel reads.
        if (entry.path().filename().string().rfind("crash-", 0) == 0 &&
            entry.path().filename().string().rfind("crash-b7e004", 0) != 0)
            files.push_back(entry.path().string());
    // The iterator's order is unspecified; sorting keeps the order of the runs the same on every
    // machine.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Writes a result with every kind of content to bytes, reads it back and compares field by field,
// then damages the same bytes in several ways and expects each to be refused.
TEST(CadKernelResult, BytesGiveBackEveryFieldAndTheShapesWithWhatTheyShare) {
    CadKernelResult result;
    result.ok = true;
    result.error = "none";
    result.console = "line one\nline two\n";
    result.lengthUnit = "millimetre";
    result.nullShapeCheck = "check\n";
    result.conversionErrors = 7;
    // The value -2e300 lies far outside the range of a float, so the exact comparison below fails
    // if the nodes are ever stored in single precision.
    result.meshNodes = {0, 0, 0, 1, 0.5, -2e300};
    // The indices include a repeated one and a negative one. They must come back unchanged: the
    // byte format carries the triangles and does not judge them.
    result.meshTriangles = {1, 2, 2, -7, 0, 1};
    const TopoDS_Shape box = Box(0, 0, 0, 1, 2, 3);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(10, 0, 0));
    // Moved keeps the underlying geometry of the box and changes only the location, which gives a
    // pair that shares its geometry but differs in place.
    const TopoDS_Shape moved = box.Moved(TopLoc_Location(shift));
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1, 2).Shape();
    // The list covers a name outside ASCII that occurs twice, a null shape between real ones,
    // empty names, and sub-item numbers of zero and below.
    result.shapes = {{box, "Kühler", 1}, {moved, "Kühler", 2}, {TopoDS_Shape(), "", 0}, {cylinder, "", -1}};

    std::ostringstream out;
    WriteCadKernelResult(result, out);
    const std::string bytes = out.str();
    CadKernelResult read;
    ASSERT_TRUE(ReadCadKernelResult(bytes, read));
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.error, "none");
    EXPECT_EQ(read.console, result.console);
    EXPECT_EQ(read.lengthUnit, "millimetre");
    EXPECT_EQ(read.nullShapeCheck, "check\n");
    EXPECT_EQ(read.conversionErrors, 7);
    EXPECT_EQ(read.meshNodes, result.meshNodes);
    EXPECT_EQ(read.meshTriangles, result.meshTriangles);
    ASSERT_EQ(read.shapes.size(), 4u);
    // The third entry is the null shape. It takes its own branch because ExpectSameShape refuses a
    // null shape at once.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.shapes[i].name, result.shapes[i].name);
        EXPECT_EQ(read.shapes[i].subItem, result.shapes[i].subItem);
        if (i == 2)
            EXPECT_TRUE(read.shapes[i].shape.IsNull());
        else
            ExpectSameShape(read.shapes[i].shape, result.shapes[i].shape);
    }
    // The placed copy still shares the first one's geometry, so it is meshed once.
    EXPECT_TRUE(read.shapes[0].shape.IsPartner(read.shapes[1].shape));
    // IsSame also compares the location, so this holds only if the shift by 10 along X survived
    // beside the shared geometry.
    EXPECT_FALSE(read.shapes[0].shape.IsSame(read.shapes[1].shape));

    // Anything but the whole result is refused, and leaves a failed, empty result.
    std::string wrongMark = bytes;
    // The bytes open with an eight-character mark, so a change to its first character must be
    // enough for a refusal.
    wrongMark[0] = 'X';
    std::string badFlag = bytes;
    // Byte 8 is the first one after the mark and holds a flag; 2 is neither false nor true.
    badFlag[8] = 2;
    // The cuts fall inside the mark, shortly after it, in the middle and one byte before the end.
    // The longer string shows that bytes left over after a complete result are refused too.
    const std::string broken[] = {"",
                                  bytes.substr(0, 7),
                                  bytes.substr(0, 16),
                                  bytes.substr(0, bytes.size() / 2),
                                  bytes.substr(0, bytes.size() - 1),
                                  bytes + "x",
                                  wrongMark,
                                  badFlag};
    for (const std::string& b : broken) {
        SCOPED_TRACE(b.size());
        // Each round starts from a copy of the good result. With a fresh object the three checks
        // for emptiness would hold even if the function never cleared its output.
        CadKernelResult refused = read;
        EXPECT_FALSE(ReadCadKernelResult(b, refused));
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.shapes.empty());
        EXPECT_TRUE(refused.console.empty());
    }
}

// Sends each format, with both part settings, through the argument list and back. The path holds a
// blank and a dash, and must stay one argument with its text unchanged.
TEST(CadKernelResult, RequestsCrossAsArgumentsAndNothingElseIsOne) {
    for (CadKernelFormat format : {CadKernelFormat::Iges, CadKernelFormat::Step, CadKernelFormat::NamedStep,
                                   CadKernelFormat::ObjMesh, CadKernelFormat::StlMesh})
        for (bool single : {false, true}) {
            const CadKernelRequest request{format, single, "/data/-odd name.step"};
            CadKernelRequest parsed;
            ASSERT_TRUE(ParseCadKernelArguments(CadKernelArguments(request), parsed));
            EXPECT_EQ(parsed.format, format);
            EXPECT_EQ(parsed.singlePart, single);
            EXPECT_EQ(parsed.path, request.path);
        }
    // In turn: no arguments, a missing path, an unknown format, an unknown part setting, an empty
    // path, and one argument too many.
    const std::vector<std::vector<std::string>> refused = {{},
                                                           {"step", "single"},
                                                           {"ply", "single", "a"},
                                                           {"step", "both", "a"},
                                                           {"step", "single", ""},
                                                           {"step", "single", "a", "b"}};
    for (const auto& arguments : refused) {
        CadKernelRequest parsed;
        EXPECT_FALSE(ParseCadKernelArguments(arguments, parsed)) << arguments.size();
    }
}

// The program gives what the same read gives in this process, its shapes meshed for the display.
TEST(CadKernelProcess, TheProgramReadsWhatTheKernelReadsHere) {
    TempDir dir;
    const std::string path = dir.File("parts.step");
    ASSERT_TRUE(WriteNamedStep(path, {{Box(0, 0, 0, 1, 1, 1), "A"}, {Box(3, 0, 0, 1, 2, 1), "Kühler"}}));
    for (bool single : {false, true}) {
        SCOPED_TRACE(single);
        // The read in this process is the reference and is not meshed here, so the triangulation
        // checked further down must come from the program.
        const CadKernelRequest request{CadKernelFormat::NamedStep, single, path};
        const CadKernelResult here = ReadWithKernel(request);
        ASSERT_TRUE(here.ok);
        CadKernelResult there;
        std::string error;
        // The return value tells whether the child gave back a readable result, while there.ok is
        // the kernel's own verdict on the file. Both have to be checked.
        ASSERT_TRUE(ReadInKernelProcess(request, platform::ProgramFolder(), 60, {}, there, error)) << error;
        EXPECT_EQ(error, "");
        EXPECT_TRUE(there.ok);
        EXPECT_EQ(there.console, here.console);
        ASSERT_EQ(there.shapes.size(), here.shapes.size());
        for (size_t i = 0; i < here.shapes.size(); ++i) {
            EXPECT_EQ(there.shapes[i].name, here.shapes[i].name);
            EXPECT_EQ(there.shapes[i].subItem, here.shapes[i].subItem);
            ExpectSameShape(there.shapes[i].shape, here.shapes[i].shape);
            const TopoDS_Shape& shape = there.shapes[i].shape;
            // This is true only if every face has a triangulation at least as fine as the
            // display's default deflection. The last argument extends the check to the free edges.
            EXPECT_TRUE(BRepTools::Triangulation(shape, CadDefaultLinearDeflection(shape), Standard_True));
        }
    }
    // A failed read comes back as the kernel's failure, with what it printed.
    const std::string garbage = dir.Write("garbage.igs", "not IGES\n");
    CadKernelResult failed;
    std::string error;
    // The call succeeds although the read failed: the child ran to its end and delivered a proper
    // result, and that result says that the kernel could not read the file.
    ASSERT_TRUE(ReadInKernelProcess({CadKernelFormat::Iges, false, garbage}, platform::ProgramFolder(), 60,
                                    {}, failed, error));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, "ReadFile failed");
    EXPECT_NE(failed.console, "");
    EXPECT_TRUE(failed.shapes.empty());
}

// The kernel's bytes of a shape: equal for shapes that are the same in every part.
std::string KernelBytes(const TopoDS_Shape& shape) {
    std::ostringstream bytes;
    // The two flags include the triangulation and leave out the normals, so equal bytes mean equal
    // meshes as well as equal geometry.
    BinTools::Write(shape, bytes, true, false, BinTools_FormatVersion_CURRENT);
    return bytes.str();
}

// Triangle meshes read by the program: the sewn STL shape is the same as the same read makes here, in
// every part, and comes meshed, each triangle its own mesh; the OBJ triangles are those the kernel
// reads here, the shell of them the same; what the kernel printed and the triangles left out too.
TEST(CadKernelProcess, TheProgramMakesMeshFilesTheShapesTheKernelMakesHere) {
    TempDir dir;
    const std::string cube = WriteCubeStl(dir.File("cube.stl"));
    const std::string sphere = WriteSphereStl(dir.File("sphere.stl"), 24);
    // The third face has two corners in one place: no face of it.
    const std::string obj =
        dir.Write("square.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\nv 0 1 0\nf 3 5 1\n");
    const std::string broken = dir.Write("broken.stl", "solid x\n facet normal 0 0 1\n  junk\n");
    struct Case {
        CadKernelFormat format;
        std::string path;
        bool ok;
        int faces, conversionErrors;
    } cases[] = {{CadKernelFormat::StlMesh, cube, true, 12, 0},
                 {CadKernelFormat::StlMesh, sphere, true, 2 * 24 * 22, 0},
                 {CadKernelFormat::ObjMesh, obj, true, 2, 1},
                 {CadKernelFormat::StlMesh, broken, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CadKernelRequest request{c.format, false, c.path};
        const CadKernelResult here = ReadWithKernel(request);
        // The program hands back shapes that are already meshed. The local ones have to be meshed
        // as well, or the byte comparison below would differ by the triangulation.
        if (here.ok) MeshCadKernelShapes(here);
        CadKernelResult there;
        std::string error;
        ASSERT_TRUE(ReadInKernelProcess(request, platform::ProgramFolder(), 60, {}, there, error)) << error;
        EXPECT_EQ(there.ok, c.ok);
        EXPECT_EQ(here.ok, c.ok);
        EXPECT_EQ(there.error, here.error);
        EXPECT_EQ(there.console, here.console);
        EXPECT_EQ(there.conversionErrors, here.conversionErrors);
        EXPECT_EQ(there.meshNodes, here.meshNodes);
        EXPECT_EQ(there.meshTriangles, here.meshTriangles);
        if (!c.ok) {
            // A failed mesh read carries only its message and no shape, so the checks of faces
            // below do not apply to it.
            EXPECT_EQ(there.error, "No mesh");
            EXPECT_TRUE(there.shapes.empty());
            continue;
        }
        TopoDS_Shape shape;
        int conversionErrors = there.conversionErrors;
        if (c.format == CadKernelFormat::ObjMesh) {
            EXPECT_TRUE(there.shapes.empty());
            EXPECT_EQ(there.meshTriangles.size(), 9u);
            // An OBJ file comes back as bare triangles and the shell is made from them here. The
            // nine indices are three triangles, the degenerate one included; it yields no face, so
            // two faces and a conversion error count of one remain.
            shape = MakeUnsewnShell(CadKernelMesh(there), conversionErrors);
        } else {
            ASSERT_EQ(there.shapes.size(), 1u);
            ASSERT_EQ(here.shapes.size(), 1u);
            shape = there.shapes[0].shape;
            EXPECT_EQ(KernelBytes(shape), KernelBytes(here.shapes[0].shape));
        }
        EXPECT_EQ(conversionErrors, c.conversionErrors);
        // The indexed map holds each face once even if several parents refer to it. Its indices
        // start at 1, and so does the loop below.
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        EXPECT_EQ(faces.Extent(), c.faces);
        for (int i = 1; i <= faces.Extent(); ++i) {
            TopLoc_Location location;
            const Handle(Poly_Triangulation) mesh =
                BRep_Tool::Triangulation(TopoDS::Face(faces(i)), location);
            ASSERT_FALSE(mesh.IsNull());
            EXPECT_EQ(mesh->NbTriangles(), 1);
        }
    }
}

// Replaces the reader program with small shell scripts that fail in different ways. Each must give
// a false return with a fixed message and an empty result, and the calling process must live on.
TEST(CadKernelProcess, AChildThatCrashesHangsOrAnswersNonsenseIsAFailedRead) {
    struct Case {
        const char* what;
        std::string script;  // empty: no program at all
        double seconds;
        std::string error;
    };
    // The crash script sends the signal to its own shell. The hang runs into a limit of 1.5
    // seconds, which the message gives as 2. The nonsense goes to descriptor 3 and begins with the
    // right mark, so the mark alone must not be enough. An exit without output gives the same
    // message whether its status is 0 or 3.
    const Case cases[] = {
        {"crash", "kill -SEGV $$", 20, "The CAD kernel crashed on the file (signal 11)"},
        {"hang", "sleep 30", 1.5, "The CAD kernel did not finish reading the file within 2 seconds"},
        {"nonsense", "printf 'ZCADRES1 and then nothing' >&3", 20,
         "The CAD kernel gave back no readable result"},
        {"nothing", "exit 0", 20, "The CAD kernel gave back no readable result"},
        {"exit status", "exit 3", 20, "The CAD kernel gave back no readable result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        CadKernelResult result;
        // Set beforehand so that the check for false below proves that the call reset it.
        result.ok = true;
        std::string error;
        EXPECT_FALSE(ReadInKernelProcess({CadKernelFormat::Step, false, "/data/part.step"},
                                         WriteProgram(dir, c.script), c.seconds, {}, result, error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.shapes.empty());
    }
    // A folder without any program tests the start itself; the message must name the full path
    // that was tried.
    TempDir empty;
    std::string error;
    CadKernelResult result;
    EXPECT_FALSE(ReadInKernelProcess({CadKernelFormat::Step, false, "/data/part.step"}, empty.Path(), 20, {},
                                     result, error));
    EXPECT_EQ(error, "The CAD reader program '" + empty.File(kCadKernelProgram) + "' could not be started");
    // A cancel ends the child without a message of its own.
    TempDir slow;
    // The child would sleep for 30 seconds and the limit is 20. Ending in under 10 seconds
    // therefore shows that the callback's false stopped the child, not the limit. The error string
    // still holds the message of the failed start, so finding it empty shows that it was cleared.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadInKernelProcess(
        {CadKernelFormat::Step, false, "/data/part.step"}, WriteProgram(slow, "sleep 30"), 20,
        [] { return false; }, result, error));
    EXPECT_EQ(error, "");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 10.0);
}

// The two values fit a base of 60 seconds plus 20 for each million of size: 60 + 21 * 20 = 480.
TEST(CadKernelProcess, TheLimitGrowsWithTheFile) {
    EXPECT_EQ(CadKernelTimeLimit(0), 60.0);
    EXPECT_EQ(CadKernelTimeLimit(21000000), 480.0);
}

// Files on which the kernel itself crashes: each reader reports the file as unreadable and gives no
// object, and the program goes on.
TEST(CadKernelProcess, FilesTheKernelCrashesOnFailWithAMessageAndNoObject) {
    using Reader = bool (*)(ReaderContext&, bool, const wxString&, const wxString&, bool, SceneDataList&);
    struct Case {
        const char* target;
        std::vector<Reader> readers;
    };
    // STEP files go through two readers and IGES files through one, so the number of crashes
    // counted for a file depends on its kind.
    const Case cases[] = {{"iges", {ReadIgesFile}}, {"step", {ReadStepFileWithNames, ReadStepFile}}};
    int files = 0;
    for (const Case& c : cases) {
        for (const std::string& path : KernelCrashInputs(c.target)) {
            SCOPED_TRACE(path);
            ++files;
            int crashes = 0;
            for (Reader reader : c.readers) {
                // A new harness for each reader keeps the error and end counts below those of a
                // single read.
                ReaderHarness h(false);
                if (reader(h.context, false, wxString::FromUTF8(path), "group", true, h.objects)) {
                    // Only some of the readers meet what the kernel crashes on.
                    EXPECT_TRUE(h.reporter.Errors().empty());
                    continue;
                }
                EXPECT_TRUE(h.objects.empty());
                ASSERT_EQ(h.reporter.Errors().size(), 1u);
                const wxString prefix =
                    wxString::Format("Loading of '%s' failed: ", wxString::FromUTF8(path));
                EXPECT_TRUE(h.reporter.Errors()[0].StartsWith(prefix)) << h.reporter.Errors()[0];
                // A sanitizer build's child ends with its report instead of the signal.
                if (h.reporter.Errors()[0].StartsWith(prefix + "The CAD kernel crashed on the file") ||
                    h.reporter.Errors()[0] == prefix + "The CAD kernel gave back no readable result.")
                    ++crashes;
                // The progress display must be closed exactly once on the failure path too.
                EXPECT_EQ(h.reporter.Ends(), 1);
            }
            // One of the readers has to meet the crash. A corpus file that the kernel has learned
            // to read fails here and no longer belongs among the crash inputs.
            EXPECT_GE(crashes, 1);
        }
    }
    // A lower bound on the number of files, so that an emptied or renamed corpus cannot pass
    // unnoticed.
    EXPECT_GE(files, 12);
}
