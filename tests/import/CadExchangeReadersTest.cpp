// IGES and STEP files read as CAD objects: the plain readers (ReadIgesFile, ReadStepFile) and the
// reader that keeps the file's part names (ReadStepFileWithNames), with the frame they share.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <new>
#include <regex>
#include <sstream>
#include <thread>

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <XCAFApp_Application.hxx>
#include <gp_Trsf.hxx>
#include <vtkPolyDataAlgorithm.h>
#include <vtkTypeInt64Array.h>

#include "base/Helpers.h"
#include "import/CadExchangeFrame.h"
#include "import/CadKernelRead.h"
#include "import/LoadEvents.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/XcafDocumentParts.h"
#include "scene/CadShape.h"
#include "support/CadFixtures.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

// Three boxes side by side along X; box i starts at x = 3 (i - 1).
std::vector<TopoDS_Shape> ThreeBoxes() {
    return {Box(0, 0, 0, 1, 1, 1), Box(3, 0, 0, 1, 2, 1), Box(6, 0, 0, 2, 1, 1)};
}

std::vector<int> Percents(const FakeReaderReporter& reporter) {
    std::vector<int> values;
    for (const auto& message : reporter.ProgressStartMessages()) {
        EXPECT_EQ(message, "0% processed.");
        values.push_back(0);
    }
    for (const auto& update : reporter.Updates()) {
        EXPECT_EQ(update.message, wxString::Format("%d%% processed.", update.percent));
        values.push_back(update.percent);
    }
    return values;
}

std::vector<wxString> LoadedLines(const FakeReaderReporter& reporter) {
    std::vector<wxString> lines;
    for (const wxString& line : reporter.LogLines())
        if (line.StartsWith("Loaded ")) lines.push_back(line);
    return lines;
}

int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

std::string Text(const std::string& path) {
    return ReadFileBytes(path);
}

using Reader = bool (*)(ReaderContext&, bool, const wxString&, const wxString&, bool, SceneDataList&);

bool Read(Reader reader, ReaderHarness& h, const std::string& path, bool singlePart) {
    return reader(h.context, singlePart, wxString::FromUTF8(path), "group", true, h.objects);
}

class CadExchangeReaders : public ::testing::Test {
  protected:
    std::string Iges() {
        const std::string path = dir.File("three.igs");
        EXPECT_TRUE(WriteIges(path, ThreeBoxes()));
        return path;
    }
    std::string NamedStep(const std::vector<std::string>& names) {
        const std::vector<TopoDS_Shape> boxes = ThreeBoxes();
        std::vector<NamedShape> parts;
        for (size_t i = 0; i < names.size(); ++i) parts.push_back({boxes[i % 3], names[i]});
        const std::string path = dir.File("parts.step");
        EXPECT_TRUE(WriteNamedStep(path, parts));
        return path;
    }

    TempDir dir;
};

}  // namespace

TEST_F(CadExchangeReaders, IgesSolidsAsObjectsOrAsOnePart) {
    const std::string path = Iges();
    struct Case {
        bool singlePart;
        std::vector<wxString> names;
        std::vector<int> subItems;
        std::vector<int> percents;
    };
    const Case cases[] = {
        {false, {"Object1", "Object2", "Object3"}, {1, 2, 3}, {0, 14, 28, 42, 57, 71, 85, 99}},
        {true, {""}, {1}, {0, 33, 66, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.singlePart ? "single part" : "individual objects");
        ReaderHarness h(false);
        ASSERT_TRUE(Read(ReadIgesFile, h, path, c.singlePart));
        ASSERT_EQ(h.objects.size(), c.names.size());
        EXPECT_EQ(Percents(h.reporter), c.percents);
        EXPECT_EQ(h.reporter.ProgressTitles(), (std::vector<wxString>{"Reading three.igs"}));
        EXPECT_EQ(h.reporter.Ends(), 1);
        EXPECT_TRUE(h.reporter.Errors().empty());
        // A good read logs no kernel output: only its start and one line per object.
        std::vector<wxString> expected{wxString::Format("Loading %s.", wxString::FromUTF8(path))};
        for (size_t i = 0; i < h.objects.size(); ++i) {
            const SceneData& object = *h.objects[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(object.partName, c.names[i]);
            EXPECT_EQ(object.subItemIndex, c.subItems[i]);
            EXPECT_EQ(object.groupName, "group");
            EXPECT_EQ(object.sourceFile.GetFullPath(), wxString::FromUTF8(path));
            EXPECT_EQ(object.shapeKind, "Object");
            EXPECT_TRUE(object.isShape);
            EXPECT_EQ(object.units, "Unknown");
            ASSERT_TRUE(object.cadShape);
            EXPECT_TRUE(object.shapeSource && object.displayModeFilter);
            EXPECT_GT(object.pointCount, 0);
            // The profile and the point-id option change nothing: only the coordinates are fields.
            EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"X", "Y", "Z"}));
            EXPECT_EQ(CountOf(object.shape, TopAbs_SOLID), c.singlePart ? 3 : 1);
            if (!c.singlePart) {
                EXPECT_NEAR(object.bounds[0], 3.0 * double(i), 1e-6);
            }
            expected.push_back(wxString::Format("Loaded %s points, 0 errors detected.",
                                                wxString::FromUTF8(FormatCount(object.pointCount))));
        }
        EXPECT_EQ(h.reporter.LogLines(), expected);
    }
}

// IGES assemblies as FreeCAD writes them (tests/import/data/peers/make-iges.sh): a cylinder, a sphere and
// a cone exported together, as solids or as FreeCAD's default groups of faces. FreeCAD puts all of them
// in one group entity, the file's only root, so they come as one object whether or not individual
// objects are asked for: what the kernel transfers of that root, every solid or face where FreeCAD put
// it.
TEST_F(CadExchangeReaders, FreeCadAssemblyIsOneRootAndSoOneObject) {
    const struct {
        const char* name;
        int solids;
    } files[] = {{"freecad-solids.igs", 3}, {"freecad-faces.igs", 0}};
    for (const auto& file : files)
        for (bool singlePart : {false, true}) {
            SCOPED_TRACE(std::string(file.name) + (singlePart ? ", single part" : ", individual objects"));
            ReaderHarness h;
            ASSERT_TRUE(Read(ReadIgesFile, h, PeerFixture(std::string("iges/") + file.name), singlePart));
            ASSERT_EQ(h.objects.size(), 1u);
            const SceneData& object = *h.objects.front();
            EXPECT_EQ(object.partName, "");
            EXPECT_EQ(object.subItemIndex, 1);
            EXPECT_EQ(CountOf(object.shape, TopAbs_SOLID), file.solids);
            EXPECT_EQ(CountOf(object.shape, TopAbs_FACE), 7);  // 3 of the cylinder, 1, 3 of the cone
            // The cylinder (r 3, h 8) at the origin, the sphere (r 4) at x = 20, the cone (r 3, h 5) at
            // y = 20: the tessellation's points lie on the surfaces, within a deflection of the extremes.
            const double want[6] = {-3, 24, -4, 23, -4, 8};
            for (int i = 0; i < 6; ++i) EXPECT_NEAR(object.bounds[i], want[i], 0.1) << i;
            EXPECT_TRUE(h.reporter.Errors().empty());
        }
}

TEST_F(CadExchangeReaders, NamedStepPartsKeepTheirNamesInUtf8) {
    const std::string path = NamedStep({"Kühler", "Lüfter Ø 40", "Gehäuse"});
    ReaderHarness h(false);
    ASSERT_TRUE(Read(ReadStepFileWithNames, h, path, false));
    ASSERT_EQ(h.objects.size(), 3u);
    const char* names[] = {"Kühler", "Lüfter Ø 40", "Gehäuse"};
    for (int i = 0; i < 3; ++i) {
        const SceneData& object = *h.objects[size_t(i)];
        EXPECT_EQ(object.partName.utf8_string(), names[i]);
        EXPECT_EQ(object.subItemIndex, i + 1);
        EXPECT_EQ(object.units, "Unknown");  // only the plain STEP reader sets the unit
        EXPECT_EQ(CountOf(object.shape, TopAbs_SOLID), 1);
    }
    EXPECT_EQ(Percents(h.reporter), (std::vector<int>{0, 50, 75, 99}));
    const std::vector<wxString> loaded = LoadedLines(h.reporter);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0], wxString::Format(wxString::FromUTF8("Loaded Kühler, %s points, 0 errors detected."),
                                          wxString::FromUTF8(FormatCount(h.objects[0]->pointCount))));

    ReaderHarness single(false);
    ASSERT_TRUE(Read(ReadStepFileWithNames, single, path, true));
    ASSERT_EQ(single.objects.size(), 1u);
    EXPECT_EQ(single.objects[0]->partName, "parts");
    EXPECT_EQ(single.objects[0]->subItemIndex, 0);
    EXPECT_EQ(CountOf(single.objects[0]->shape, TopAbs_SOLID), 3);
    EXPECT_EQ(Percents(single.reporter), (std::vector<int>{0, 50, 75, 99}));
    EXPECT_EQ(LoadedLines(single.reporter).size(), 1u);
}

TEST_F(CadExchangeReaders, EqualNamesGiveTwoObjectsAndALabelWithoutANameIsUnnamed) {
    const std::string path = NamedStep({"Bolt", "Bolt"});
    ReaderHarness h;
    ASSERT_TRUE(Read(ReadStepFileWithNames, h, path, false));
    ASSERT_EQ(h.objects.size(), 2u);
    EXPECT_EQ(h.objects[0]->partName, "Bolt");
    EXPECT_EQ(h.objects[1]->partName, "Bolt");
    EXPECT_EQ(h.objects[1]->subItemIndex, 2);

    // The kernel names every part it writes, so the walk meets an unnamed label only in a document.
    FixtureDocument document;
    const bool autoNaming = XCAFDoc_ShapeTool::AutoNaming();
    XCAFDoc_ShapeTool::SetAutoNaming(false);
    document.tool->AddShape(Box(0, 0, 0, 1, 1, 1), false);
    document.AddPart(Box(2, 0, 0, 1, 1, 1), "");
    XCAFDoc_ShapeTool::SetAutoNaming(autoNaming);
    const std::vector<XcafPart> parts = XcafIndividualParts(document.tool);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "Unnamed");
    EXPECT_EQ(parts[1].name, "");  // an empty name stays empty: an assembly page fills it in
}

// A free assembly gives each placed instance once, placed, named after its part; nested placements
// compose. A part at its own origin (unplaced) and the assembly's compound are no objects.
TEST_F(CadExchangeReaders, AssembliesGiveEachPlacedInstanceOnce) {
    const std::string path = dir.File("assembly.stp");
    {
        FixtureDocument document;
        const TDF_Label bolt = document.AddPart(Box(0, 0, 0, 1, 1, 1), "Bolt");
        const TDF_Label plate = document.AddPart(Box(0, 0, 0, 4, 4, 0.5), "Plate");
        const TDF_Label sub = document.tool->NewShape();
        TDataStd_Name::Set(sub, "Bolted plate");
        gp_Trsf up, right, far;
        up.SetTranslation(gp_Vec(0, 0, 0.5));
        right.SetTranslation(gp_Vec(10, 0, 0));
        far.SetTranslation(gp_Vec(0, 20, 0));
        document.tool->AddComponent(sub, plate, TopLoc_Location());
        document.tool->AddComponent(sub, bolt, TopLoc_Location(up));
        const TDF_Label top = document.tool->NewShape();
        TDataStd_Name::Set(top, "Machine");
        document.tool->AddComponent(top, sub, TopLoc_Location());
        document.tool->AddComponent(top, sub, TopLoc_Location(right));
        document.tool->AddComponent(top, bolt, TopLoc_Location(far));
        document.tool->UpdateAssemblies();
        ASSERT_TRUE(document.Write(path));
    }
    ReaderHarness h;
    ASSERT_TRUE(Read(ReadStepFileWithNames, h, path, false));
    struct Expected {
        const char* name;
        double xmin, ymin, zmin;
    };
    const Expected expected[] = {{"Plate", 0, 0, 0},
                                 {"Bolt", 0, 0, 0.5},
                                 {"Plate", 10, 0, 0},
                                 {"Bolt", 10, 0, 0.5},
                                 {"Bolt", 0, 20, 0}};
    ASSERT_EQ(h.objects.size(), std::size(expected));
    for (size_t i = 0; i < h.objects.size(); ++i) {
        SCOPED_TRACE(i);
        const SceneData& object = *h.objects[i];
        EXPECT_EQ(object.partName, expected[i].name);
        EXPECT_EQ(object.subItemIndex, int(i) + 1);
        Bnd_Box box;
        BRepBndLib::Add(object.shape, box);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        EXPECT_NEAR(x0, expected[i].xmin, 1e-3);
        EXPECT_NEAR(y0, expected[i].ymin, 1e-3);
        EXPECT_NEAR(z0, expected[i].zmin, 1e-3);
    }

    ReaderHarness single;
    ASSERT_TRUE(Read(ReadStepFileWithNames, single, path, true));
    ASSERT_EQ(single.objects.size(), 1u);
    EXPECT_EQ(CountOf(single.objects[0]->shape, TopAbs_SOLID), 5);
}

TEST_F(CadExchangeReaders, PlainStepNamesObjectsByNumberAndTakesTheFileLengthUnit) {
    const std::string path = dir.File("plain.step");
    ASSERT_TRUE(WriteStep(path, ThreeBoxes()));
    ReaderHarness h;
    ASSERT_TRUE(Read(ReadStepFile, h, path, false));
    ASSERT_EQ(h.objects.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const SceneData& object = *h.objects[size_t(i)];
        EXPECT_EQ(object.partName, wxString::Format("Object%d", i + 1));
        EXPECT_EQ(object.subItemIndex, i + 1);
        EXPECT_TRUE(std::regex_match(object.units.utf8_string(), std::regex("[A-Z][a-z]+"))) << object.units;
        EXPECT_EQ(object.units, h.objects[0]->units);
    }
    // The kernel reads in a process of its own: this one's parameters stay as they were.
    EXPECT_EQ(Interface_Static::IVal("read.step.product.mode"), 1);
    ReaderHarness named;
    ASSERT_TRUE(Read(ReadStepFileWithNames, named, NamedStep({"A", "B", "C"}), false));
    ASSERT_EQ(named.objects.size(), 3u);
    EXPECT_EQ(named.objects[2]->partName, "C");
    // Where the kernel reads, individual objects leave the product mode off ...
    ASSERT_TRUE(ReadWithKernel({CadKernelFormat::Step, false, path}).ok);
    EXPECT_EQ(Interface_Static::IVal("read.step.product.mode"), 0);
    // ... and the read with names still gets the names: it turns the mode on for its own read.
    const CadKernelResult names =
        ReadWithKernel({CadKernelFormat::NamedStep, false, NamedStep({"A", "B", "C"})});
    ASSERT_EQ(names.shapes.size(), 3u);
    EXPECT_EQ(names.shapes[2].name, "C");
    EXPECT_EQ(Interface_Static::IVal("read.step.product.mode"), 1);

    // A file that declares no length unit keeps the default and loads.
    std::string text = Text(path);
    const std::regex units("GLOBAL_UNIT_ASSIGNED_CONTEXT\\s*\\(\\s*\\(#\\d+,");
    ASSERT_TRUE(std::regex_search(text, units));
    const std::string noUnit =
        dir.Write("nounit.step", std::regex_replace(text, units, "GLOBAL_UNIT_ASSIGNED_CONTEXT(("));
    ReaderHarness unknown;
    ASSERT_TRUE(Read(ReadStepFile, unknown, noUnit, true));
    ASSERT_EQ(unknown.objects.size(), 1u);
    EXPECT_EQ(unknown.objects[0]->units, "Unknown");
    EXPECT_TRUE(unknown.reporter.Errors().empty());
}

TEST_F(CadExchangeReaders, FilesTheKernelCannotReadFailWithItsReportAndNoObject) {
    const std::string step = NamedStep({"A", "B", "C"});
    const std::string iges = Iges();
    const std::string stepText = Text(step);
    const std::string cutStep = dir.Write("cut.step", stepText.substr(0, stepText.find("DATA;") + 200));
    const std::string cutIges = WriteFirstHalf(dir, iges, "cut.igs");
    const std::string garbage = "\x01\x02 this is not a CAD file\n#1 = ;\n";
    const std::string garbageStep = dir.Write("garbage.step", garbage);
    const std::string garbageIges = dir.Write("garbage.igs", garbage);
    struct Case {
        const char* what;
        Reader reader;
        std::string path;
        const char* error;
    };
    const Case cases[] = {
        {"garbage, plain STEP", ReadStepFile, garbageStep, "ReadFile failed"},
        {"garbage, named STEP", ReadStepFileWithNames, garbageStep, "ReadFile failed"},
        {"garbage, IGES", ReadIgesFile, garbageIges, "ReadFile failed"},
        {"STEP cut inside DATA, plain", ReadStepFile, cutStep, "ReadFile failed"},
        {"STEP cut inside DATA, named", ReadStepFileWithNames, cutStep, "ReadFile failed"},
        {"cut IGES", ReadIgesFile, cutIges, "ReadFile failed"},
        {"missing file", ReadStepFileWithNames, dir.File("missing.stp"), "ReadFile failed"},
    };
    const int documents = XCAFApp_Application::GetApplication()->NbDocuments();
    std::map<std::string, std::vector<wxString>> kernelLines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool singlePart : {false, true}) {
            ReaderHarness h(false);
            EXPECT_FALSE(Read(c.reader, h, c.path, singlePart));
            EXPECT_TRUE(h.objects.empty());
            EXPECT_EQ(h.reporter.Errors(),
                      (std::vector<wxString>{wxString::Format("Loading of '%s' failed: %s.",
                                                              wxString::FromUTF8(c.path), c.error)}));
            EXPECT_EQ(h.reporter.Ends(), 1);
            EXPECT_FALSE(h.abort.load());
            std::vector<wxString> lines = h.reporter.LogLines();
            ASSERT_FALSE(lines.empty());
            EXPECT_TRUE(lines[0].StartsWith("Loading "));
            lines.erase(lines.begin());
            kernelLines[c.what] = lines;
        }
    }
    // The plain readers add the kernel's check report to what it printed; the named reader logs only
    // what it printed (for a cut STEP file, its syntax error).
    const auto& plain = kernelLines["STEP cut inside DATA, plain"];
    const auto& named = kernelLines["STEP cut inside DATA, named"];
    EXPECT_FALSE(named.empty());
    EXPECT_GT(plain.size(), named.size());
    for (const wxString& line : named)
        EXPECT_NE(std::find(plain.begin(), plain.end(), line), plain.end()) << line;
    EXPECT_FALSE(kernelLines["garbage, IGES"].empty());
    EXPECT_FALSE(kernelLines["cut IGES"].empty());
    // No read leaves its document in the process-wide application.
    EXPECT_EQ(XCAFApp_Application::GetApplication()->NbDocuments(), documents);
}

TEST_F(CadExchangeReaders, NamedReaderTellsAFailedTransferAndAnEmptyFileFromAFailedLoad) {
    const std::string path = dir.File("one.step");
    ASSERT_TRUE(WriteStep(path, {Box(0, 0, 0, 1, 1, 1)}));
    // Without the link between the product and its shape nothing transfers into the document.
    const std::string orphan = dir.Write(
        "orphan.step",
        std::regex_replace(Text(path), std::regex("#\\d+ = SHAPE_DEFINITION_REPRESENTATION\\([^;]*;"), ""));
    ReaderHarness h;
    EXPECT_FALSE(Read(ReadStepFileWithNames, h, orphan, false));
    EXPECT_EQ(h.reporter.Errors(),
              (std::vector<wxString>{wxString::Format("Loading of '%s' failed: TransferDoc failed.",
                                                      wxString::FromUTF8(orphan))}));
    // The plain reader, whose roots are then the shapes themselves, still finds it.
    ReaderHarness plain;
    EXPECT_TRUE(Read(ReadStepFile, plain, orphan, false));
    EXPECT_EQ(plain.objects.size(), 1u);

    // Parts that all come out empty: the file fails rather than opening as nothing.
    const std::string empty = dir.File("empty.step");
    {
        FixtureDocument document;
        TopoDS_Compound nothing;
        TopoDS_Builder().MakeCompound(nothing);
        document.AddPart(nothing, "Nothing");
        ASSERT_TRUE(document.Write(empty));
    }
    ReaderHarness none;
    EXPECT_FALSE(Read(ReadStepFileWithNames, none, empty, false));
    EXPECT_TRUE(none.objects.empty());
    EXPECT_EQ(none.reporter.Errors(),
              (std::vector<wxString>{wxString::Format("Loading of '%s' failed: No shape in the file.",
                                                      wxString::FromUTF8(empty))}));
}

TEST_F(CadExchangeReaders, ExceptionsEndTheReadWithTheirTextOrAsException) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* error;
    };
    const Case cases[] = {
        {"standard", [] { throw std::runtime_error("disk gone"); },
         "Loading of '/data/part.step' failed: disk gone."},
        {"kernel", [] { throw Standard_Failure("BRep_API: command not done"); },
         "Loading of '/data/part.step' failed: Exception."},
        {"memory", [] { throw std::bad_alloc(); }, "Not enough memory to read '/data/part.step'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h(false);
        h.objects.resize(2);
        const bool ok = RunCadExchangeRead(h.context, "/data/part.step", h.objects,
                                           [&](CadExchangeFrame& frame, std::string&) {
                                               h.objects.push_back(frame.NewObject("g"));
                                               Message::SendFail("Kernel says no");
                                               c.fail();
                                               return true;
                                           });
        EXPECT_FALSE(ok);
        // What came before the failure stays for the caller, which drops it with the file.
        EXPECT_EQ(h.objects.size(), 1u);
        EXPECT_EQ(h.reporter.Errors(), (std::vector<wxString>{c.error}));
        EXPECT_EQ(h.reporter.LogLines(),
                  (std::vector<wxString>{"Loading /data/part.step.", "Kernel says no"}));
        EXPECT_EQ(h.reporter.Ends(), 1);
    }
}

TEST_F(CadExchangeReaders, CancelAfterTheFirstOfThreeObjectsStopsWithoutABox) {
    const std::string path = Iges();
    ReaderHarness h(false);
    h.reporter.cancelAtUpdate = 3;  // the transfer, the first object's two steps
    EXPECT_FALSE(Read(ReadIgesFile, h, path, false));
    EXPECT_TRUE(h.abort.load());
    EXPECT_TRUE(h.reporter.Errors().empty());
    EXPECT_EQ(h.reporter.Ends(), 1);
    EXPECT_EQ(h.objects.size(), 1u);  // the caller drops it with the file
    EXPECT_EQ(LoadedLines(h.reporter).size(), 1u);

    // Through the dispatch, as the scene reads: the file fails and nothing of it is kept.
    ReaderHarness dispatched(false);
    dispatched.reporter.cancelAtUpdate = 3;
    FileOptionsData options;
    options.loadIndividualObjects = true;
    const wxString name = wxString::FromUTF8(path);
    EXPECT_FALSE(RunReader(dispatched.context, ChooseReader(name, SceneKind::Assembly, options), name,
                           options, dispatched.objects, nullptr));
    EXPECT_TRUE(dispatched.reporter.Errors().empty());
}

TEST_F(CadExchangeReaders, OnTheLoaderThreadThereIsNoDialogAndTheBoxIsAnEvent) {
    const std::string iges = Iges();
    ReaderHarness h(true);
    ASSERT_TRUE(Read(ReadIgesFile, h, iges, false));
    EXPECT_EQ(h.reporter.Starts(), 0);
    EXPECT_TRUE(h.reporter.Updates().empty());
    EXPECT_EQ(h.objects.size(), 3u);

    MessageRecorder boxes;
    std::vector<wxString> events;
    std::mutex mutex;
    const LoadEventSink previous = SetLoadEventSink([&](LoadEvent e, const void*, const wxString& text) {
        std::lock_guard<std::mutex> lock(mutex);
        if (e == LoadEvent::ErrorMessage) events.push_back(text);
    });
    const std::string garbage = dir.Write("bad.stp", "not STEP\n");
    std::thread loader([&] {
        StandardReaderReporter reporter(true, LoadErrorRoute(nullptr));
        std::atomic<bool> abort{false};
        ReaderContext context(nullptr, true, abort, nullptr, reporter);
        SceneDataList objects;
        EXPECT_FALSE(ReadStepFileWithNames(context, false, wxString::FromUTF8(garbage), "", false, objects));
    });
    loader.join();
    SetLoadEventSink(previous);
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_EQ(events, (std::vector<wxString>{wxString::Format("Loading of '%s' failed: ReadFile failed.",
                                                              wxString::FromUTF8(garbage))}));
}

// Two reads on two threads, each of a file the kernel complains about, and a good read on a third:
// each log holds exactly what the same read logs alone, and std::cout neither changes its buffer nor
// receives anything.
TEST_F(CadExchangeReaders, ReadsOnTwoThreadsKeepTheirKernelOutputApart) {
    const std::string iges = Iges();
    const std::string cutIges = WriteFirstHalf(dir, iges, "cut.igs");
    const std::string stepText = Text(NamedStep({"A", "B", "C"}));
    const std::string cutStep = dir.Write("cut.step", stepText.substr(0, stepText.size() / 2));
    auto logOf = [](Reader reader, const std::string& path, bool good = false) {
        ReaderHarness h;
        EXPECT_EQ(Read(reader, h, path, false), good);
        return h.reporter.LogLines();
    };
    std::ostringstream console;
    std::streambuf* const original = std::cout.rdbuf(console.rdbuf());
    const std::vector<wxString> igesAlone = logOf(ReadIgesFile, cutIges);
    const std::vector<wxString> stepAlone = logOf(ReadStepFile, cutStep);
    ASSERT_GT(igesAlone.size(), 1u);
    ASSERT_GT(stepAlone.size(), 1u);
    EXPECT_NE(igesAlone, stepAlone);
    const std::vector<wxString> goodAlone = logOf(ReadIgesFile, iges, true);
    ASSERT_EQ(goodAlone.size(), 4u);  // "Loading ..." and one "Loaded ..." line per solid
    for (int round = 0; round < 4; ++round) {
        std::vector<wxString> igesLog, stepLog, goodLog;
        std::thread a([&] { igesLog = logOf(ReadIgesFile, cutIges); });
        std::thread b([&] { stepLog = logOf(ReadStepFile, cutStep); });
        std::thread c([&] { goodLog = logOf(ReadIgesFile, iges, true); });
        a.join();
        b.join();
        c.join();
        EXPECT_EQ(igesLog, igesAlone);
        EXPECT_EQ(stepLog, stepAlone);
        EXPECT_EQ(goodLog, goodAlone);
    }
    EXPECT_EQ(std::cout.rdbuf(), console.rdbuf());
    std::cout.rdbuf(original);
    EXPECT_EQ(console.str(), "");
}
