// LS-DYNA result databases: one object per state, fields from VTK's arrays, and damaged databases
// refused with one message before VTK's reader can trip over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <vtkCellData.h>
#include <vtkCompositeDataGeometryFilter.h>
#include <vtkDoubleArray.h>
#include <vtkFieldData.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkLSDynaReader.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStringArray.h>
#include <vtkUnstructuredGrid.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "import/LsDynaRead.h"
#include "import/LsDynaReader.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VtkOutputChecks.h"
#include "scene/Scene3D.h"
#include "support/D3plotWriter.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kFields = {
    "AX",       "AY",      "AZ", "EffPlastStrn", "Material", "StressX", "StressXY", "StressXZ", "StressY",
    "StressYZ", "StressZ", "VX", "VY",           "VZ",       "X",       "Y",        "Z"};

// Each variant of the layout that VTK's reader finds by itself.
struct Variant {
    const char* name;
    std::function<void(D3plotDatabase&)> change;
};
const Variant kVariants[] = {
    {"4-byte words", [](D3plotDatabase&) {}},
    {"8-byte words", [](D3plotDatabase& d) { d.wordSize = 8; }},
    {"swapped bytes", [](D3plotDatabase& d) { d.swapBytes = true; }},
    {"family of four members", [](D3plotDatabase& d) { d.statesPerMember = 3; }},
    {"family ending in the end-of-data word",
     [](D3plotDatabase& d) { d.statesPerMember = 3, d.endMarker = true; }},
    {"one file ending in the end-of-data word", [](D3plotDatabase& d) { d.endMarker = true; }},
};

std::string Write(const TempDir& dir, const D3plotDatabase& database, const std::string& sub = "db") {
    const std::string folder = dir.File(sub);
    fs::create_directories(folder);
    return WriteD3plot(database, folder)[0];
}

double PointX(const SceneData& object, vtkIdType id) {
    double p[3];
    object.dataSet->GetPoint(id, p);
    return p[0];
}

// A page of the given kind for the reader to read the kind of.
struct Page {
    explicit Page(SceneKind kind) {
        frame = new wxFrame(nullptr, wxID_ANY, "d3plot");
        sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
        scene->sceneKind = kind;
    }
    ~Page() {
        scene.reset();
        frame->Destroy();
    }
    wxFrame* frame;
    wxBoxSizer* sizer;
    std::unique_ptr<Scene3D> scene;
};

// A reporter that plays the loader thread's cancellation: it sets the abort flag when the point count
// of the first state is logged.
// Plays the user who presses Cancel once the dialog says `at`. The dialog is asked again while a state
// is read, as often as the machine is slow, so no count of its updates tells one state from another.
class CancelAtMessage : public FakeReaderReporter {
  public:
    explicit CancelAtMessage(const wxString& at) : at_(at) {}
    bool UpdateProgress(int percent, const wxString& message) override {
        cancelled_ = cancelled_ || message == at_;
        return FakeReaderReporter::UpdateProgress(percent, message) && !cancelled_;
    }

  private:
    wxString at_;
    bool cancelled_ = false;
};

// The dialog's updates that change what it shows: a repetition of the text before (its opening text
// at first) is left out.
std::vector<FakeReaderReporter::Progress> DistinctUpdates(const FakeReaderReporter& reporter) {
    std::vector<FakeReaderReporter::Progress> distinct;
    const std::vector<wxString> starts = reporter.ProgressStartMessages();
    wxString shown = starts.empty() ? wxString() : starts.back();
    for (const auto& update : reporter.Updates())
        if (update.message != shown || (!distinct.empty() && distinct.back().percent != update.percent)) {
            distinct.push_back(update);
            shown = update.message;
        }
    return distinct;
}

class CancelAfterFirstState : public FakeReaderReporter {
  public:
    explicit CancelAfterFirstState(std::atomic<bool>& flag) : flag_(flag) {}
    void Log(const wxString& text) override {
        FakeReaderReporter::Log(text);
        if (text.StartsWith("Loaded ")) flag_ = true;
    }

  private:
    std::atomic<bool>& flag_;
};

// One SPH particle at the node of the given material (the SPH material is 2), with a flag block of
// 150 words that counts no quantities.
void SphParticle(D3plotDatabase& d, int node, int material) {
    d.sphFlags.assign(150, 0);
    d.sphFlags[0] = 150;
    d.sphNodes = {node, material};
    d.sphMaterials = 1;
}

// The arbitrary numbering of HexBlockD3plot(1, 1, 1, n): the nodes numbered from 101, the solid 7,
// and with sort negative `materials` material numbers (their lists left out from 1000 on, so that
// the count runs past the file).
void Numbering(D3plotDatabase& d, int sort, int materials) {
    const int header = sort < 0 ? 16 : 10, nodes = d.NodeCount();
    d.numbering = {sort < 0 ? -(header + 1) : header + 1,
                   header + 1 + nodes,
                   header + 2 + nodes,
                   header + 2 + nodes,
                   header + 2 + nodes,
                   nodes,
                   1,
                   0,
                   0,
                   0};
    if (sort < 0) d.numbering.insert(d.numbering.end(), {header + 2 + nodes, 0, 0, 0, 0, materials});
    for (int i = 0; i < nodes; ++i) d.numbering.push_back(101 + i);
    d.numbering.push_back(7);
    if (sort < 0 && materials < 1000)
        for (int list = 0; list < 3; ++list)
            for (int m = 1; m <= materials; ++m) d.numbering.push_back(m);
}

}  // namespace

TEST(D3plotWriter, VtkReadsEveryVariantAsTenStatesOfOneHexahedron) {
    for (const Variant& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        TempDir dir;
        D3plotDatabase database = HexBlockD3plot(1, 1, 1, 10);
        variant.change(database);
        // VTK's reader cannot read a one-file database ending in the end-of-data word by itself; the
        // folder with an empty member beside it is how the reader reads it (checked below through
        // ReadLsDynaD3plot), so here it gets that folder.
        const std::string path = Write(dir, database);
        if (database.endMarker && database.statesPerMember == 0) std::ofstream(path + "01");
        vtkNew<vtkLSDynaReader> reader;
        reader->SetFileName(path.c_str());
        reader->SetDeformedMesh(1);
        reader->Update();
        ASSERT_EQ(reader->GetNumberOfTimeSteps(), 10);
        ASSERT_EQ(reader->GetNumberOfPartArrays(), 1);
        EXPECT_STREQ(reader->GetPartArrayName(0), "Part1");
        for (vtkIdType step : {0, 9}) {
            reader->SetTimeStep(step);
            reader->Update();
            EXPECT_EQ(reader->GetErrorCode(), 0u);
            auto* grid = vtkUnstructuredGrid::SafeDownCast(reader->GetOutput()->GetBlock(0));
            ASSERT_TRUE(grid);
            EXPECT_EQ(grid->GetNumberOfPoints(), 8);
            double p[3];
            grid->GetPoint(1, p);
            EXPECT_NEAR(p[0], 1.0 + 0.1 * step, 1e-6);
            for (const char* name : {"Deflected Coordinates", "Velocity", "Acceleration", "Deflection"})
                EXPECT_TRUE(grid->GetPointData()->GetArray(name)) << name;
            ASSERT_TRUE(grid->GetCellData()->GetArray("Stress"));
            EXPECT_EQ(grid->GetCellData()->GetArray("Stress")->GetNumberOfComponents(), 6);
            EXPECT_NEAR(grid->GetCellData()->GetArray("Stress")->GetComponent(0, 5), step + 5.0, 1e-6);
            ASSERT_TRUE(grid->GetCellData()->GetArray("EffPlastStrn"));
            EXPECT_EQ(grid->GetCellData()->GetArray("EffPlastStrn")->GetNumberOfComponents(), 1);
            EXPECT_TRUE(vtkStringArray::SafeDownCast(grid->GetFieldData()->GetAbstractArray("Name")));
            EXPECT_TRUE(grid->GetFieldData()->GetAbstractArray("Type"));
            auto* material = vtkIntArray::SafeDownCast(grid->GetFieldData()->GetAbstractArray("Material Id"));
            ASSERT_TRUE(material);
            EXPECT_EQ(material->GetValue(0), 1);
            vtkNew<vtkCompositeDataGeometryFilter> surface;
            surface->SetInputConnection(reader->GetOutputPort());
            surface->Update();
            EXPECT_EQ(surface->GetOutput()->GetNumberOfPoints(), 8);
            EXPECT_EQ(surface->GetOutput()->GetNumberOfPolys(), 6);
        }
    }
}

TEST(LsDynaReader, TimeSeriesGivesOneObjectPerStateInOrder) {
    TempDir dir;
    const wxString path = wxString::FromUTF8(Write(dir, HexBlockD3plot(1, 1, 1, 10)));
    ReaderHarness h(false);
    LogRecorder log;
    ASSERT_TRUE(ReadLsDynaD3plot(h.context, path, "run", false, h.objects))
        << (h.reporter.Errors().empty() ? std::string() : h.reporter.Errors()[0].utf8_string());
    ASSERT_EQ(h.objects.size(), 10u);
    for (size_t i = 0; i < h.objects.size(); ++i) {
        SCOPED_TRACE(i);
        const SceneData& object = *h.objects[i];
        ASSERT_EQ(object.pointCount, 8);
        // The points follow the deflected coordinates of their own state, also after later states.
        EXPECT_NEAR(object.bounds[0], 0.1 * i, 1e-6);
        EXPECT_NEAR(object.bounds[1], 1.0 + 0.1 * i, 1e-6);
        double smallestX = 1e9;
        for (vtkIdType p = 0; p < object.dataSet->GetNumberOfPoints(); ++p)
            smallestX = std::min(smallestX, PointX(object, p));
        EXPECT_NEAR(smallestX, 0.1 * i, 1e-6);  // the points themselves, not only the bounds taken then
        EXPECT_EQ(FieldNames(object), kFields);
        vtkPolyData* poly = vtkPolyData::SafeDownCast(object.dataSet);
        ASSERT_TRUE(poly);
        EXPECT_EQ(poly->GetNumberOfPolys(), 6);
        EXPECT_FALSE(poly->GetPointData()->GetArray("Deflected Coordinates"));
        EXPECT_FALSE(poly->GetPointData()->GetArray("Deflection"));
        EXPECT_FALSE(poly->GetPointData()->GetArray("Velocity"));
        vtkDataArray* material = poly->GetCellData()->GetArray("Material");
        ASSERT_TRUE(material);
        EXPECT_EQ(material->GetRange()[0], 1.0);
        EXPECT_EQ(material->GetRange()[1], 1.0);
        EXPECT_NEAR(poly->GetCellData()->GetArray("StressXZ")->GetComponent(0, 0), i + 5.0, 1e-6);
        EXPECT_NEAR(poly->GetCellData()->GetArray("EffPlastStrn")->GetComponent(0, 0), i / 10.0, 1e-6);
        // Colouring finds the per-cell fields.
        double range[2];
        EXPECT_TRUE(h.objects[i]->GetFieldRange(object.FindField("StressX"), range, false, true));
        EXPECT_NEAR(range[0], double(i), 1e-6);
        EXPECT_EQ(h.objects[i]->GetFilteredArray(object.FindField("Material"))->GetNumberOfTuples(), 6);
        EXPECT_TRUE(h.objects[i]->GetFieldRange(object.FindField("VZ"), range, false, true));
        EXPECT_GE(range[0], 3.0 * i);
        EXPECT_EQ(object.fieldTable->at("Material")->dataType, "int");
        EXPECT_EQ(object.fieldTable->at("EffPlastStrn")->dataType, "float");
        EXPECT_EQ(object.shapeKind, "");
        EXPECT_FALSE(object.isShape);
        EXPECT_EQ(object.groupName, "run");
        EXPECT_EQ(object.sourceFile.GetFullPath(), path);
    }
    EXPECT_TRUE(h.reporter.Errors().empty());
    EXPECT_EQ(h.reporter.LogLines(), (std::vector<wxString>{"Part #1 'Part1' Material ID=1, status=1.",
                                                            "Loaded 8 points, 0 errors detected."}));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(h.reporter.ProgressTitles(), (std::vector<wxString>{"Reading d3plot"}));
    const auto updates = DistinctUpdates(h.reporter);
    ASSERT_EQ(updates.size(), 11u);
    EXPECT_EQ(updates.front().message, "Read 0 of 10 steps.");
    EXPECT_EQ(updates.back().message, "Read 10 of 10 steps.");
    for (const auto& update : updates) EXPECT_LE(update.percent, 99);
    EXPECT_EQ(updates[5].percent, 50);
    EXPECT_EQ(h.reporter.Ends(), 1);
}

TEST(LsDynaReader, EveryLayoutVariantReadsWhole) {
    for (const Variant& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        TempDir dir;
        D3plotDatabase database = HexBlockD3plot(2, 1, 1, 10);
        variant.change(database);
        ReaderHarness h;
        ASSERT_TRUE(
            ReadLsDynaD3plot(h.context, wxString::FromUTF8(Write(dir, database)), "", false, h.objects));
        ASSERT_EQ(h.objects.size(), 10u);
        EXPECT_EQ(h.objects[9]->pointCount, 12);
        EXPECT_NEAR(PointX(*h.objects[9], 1), 1.9, 1e-6);
        EXPECT_EQ(FieldNames(*h.objects[9]), kFields);
        EXPECT_TRUE(h.reporter.Errors().empty());
        EXPECT_EQ(h.reporter.Starts(), 0);  // the loader thread shows no dialog
        EXPECT_TRUE(h.reporter.Updates().empty());
        // The reader's folder of links is gone again.
        EXPECT_EQ(fs::exists(dir.File("db/d3plot01")), database.statesPerMember > 0);
    }
}

TEST(LsDynaReader, WithoutAccelerationsThereAreNoAFields) {
    TempDir dir;
    D3plotDatabase database = HexBlockD3plot(1, 1, 1, 3);
    database.accelerations = false;
    ReaderHarness h;
    ASSERT_TRUE(ReadLsDynaD3plot(h.context, wxString::FromUTF8(Write(dir, database)), "", false, h.objects));
    ASSERT_EQ(h.objects.size(), 3u);
    for (const std::string& name : FieldNames(*h.objects[2])) EXPECT_NE(name[0], 'A') << name;
    EXPECT_TRUE(h.objects[2]->FindField("VX"));
}

TEST(LsDynaReader, AssemblyPageReadsTheFirstStateAsASurface) {
    ZEBLIN_REQUIRE_DISPLAY();
    TempDir dir;
    const wxString path = wxString::FromUTF8(Write(dir, HexBlockD3plot(1, 1, 1, 10)));
    for (SceneKind kind : {SceneKind::Assembly, SceneKind::TimeSeries}) {
        Page page(kind);
        FakeReaderReporter reporter;
        std::atomic<bool> abort{false};
        ReaderContext context(page.scene.get(), true, abort, std::make_shared<Profile>(), reporter);
        SceneDataList objects;
        ASSERT_TRUE(ReadLsDynaD3plot(context, path, "", false, objects));
        ASSERT_EQ(objects.size(), kind == SceneKind::Assembly ? 1u : 10u);
        EXPECT_EQ(objects[0]->isShape, kind == SceneKind::Assembly);
        EXPECT_EQ(objects[0]->owner, page.scene.get());
    }
    // A later state cut short does not keep the first one off an assembly page.
    D3plotDatabase family = HexBlockD3plot(1, 1, 1, 10);
    family.statesPerMember = 3;
    const std::vector<std::string> files = WriteD3plot(family, dir.File(""));
    fs::resize_file(files[2], 400);
    Page page(SceneKind::Assembly);
    FakeReaderReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(page.scene.get(), true, abort, std::make_shared<Profile>(), reporter);
    SceneDataList objects;
    EXPECT_TRUE(ReadLsDynaD3plot(context, wxString::FromUTF8(files[0]), "", false, objects));
    EXPECT_EQ(objects.size(), 1u);
    EXPECT_TRUE(reporter.Errors().empty());
}

TEST(LsDynaReader, CancelKeepsTheStatesReadAndSetsTheAbortFlag) {
    TempDir dir;
    const wxString path = wxString::FromUTF8(Write(dir, HexBlockD3plot(1, 1, 1, 10)));
    {
        std::atomic<bool> abort{false};
        CancelAtMessage reporter("Read 5 of 10 steps.");
        ReaderContext context(nullptr, false, abort, std::make_shared<Profile>(), reporter);
        SceneDataList objects;
        EXPECT_TRUE(ReadLsDynaD3plot(context, path, "", false, objects));
        EXPECT_EQ(objects.size(), 5u);
        EXPECT_TRUE(abort);
        EXPECT_TRUE(reporter.Errors().empty());
        EXPECT_EQ(reporter.Ends(), 1);
    }
    {
        // Scene3D::LoadFile counts the file only when RunReader succeeds.
        std::atomic<bool> abort{false};
        CancelAtMessage reporter("Read 5 of 10 steps.");
        ReaderContext context(nullptr, false, abort, std::make_shared<Profile>(), reporter);
        SceneDataList objects;
        EXPECT_FALSE(RunReader(context, ChooseReader(path, SceneKind::TimeSeries, FileOptionsData()), path,
                               FileOptionsData(), objects, nullptr));
        EXPECT_TRUE(abort);
        EXPECT_TRUE(reporter.Errors().empty());
    }
    {
        // On the loader thread only the load's own cancellation stops it, between two states.
        std::atomic<bool> abort{false};
        CancelAfterFirstState reporter(abort);
        ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
        SceneDataList objects;
        EXPECT_TRUE(ReadLsDynaD3plot(context, path, "", false, objects));
        EXPECT_EQ(objects.size(), 1u);
        EXPECT_EQ(reporter.Starts(), 0);
        EXPECT_TRUE(reporter.Errors().empty());
    }
}

TEST(LsDynaReader, DispatchReachesTheReaderByName) {
    TempDir dir;
    const std::string root = Write(dir, HexBlockD3plot(1, 1, 1, 2));
    const std::string upper = dir.File("db/D3PLOT01");
    fs::rename(root, upper);
    const wxString name = wxString::FromUTF8(upper);
    ReaderHarness h;
    const ReaderChoice choice = ChooseReader(name, SceneKind::TimeSeries, FileOptionsData());
    EXPECT_STREQ(choice.readerName, "ReadLsDynaD3plot");
    EXPECT_TRUE(RunReader(h.context, choice, name, FileOptionsData(), h.objects, nullptr));
    ASSERT_EQ(h.objects.size(), 2u);
    EXPECT_EQ(h.objects[0]->fileType, "");
}

// A run still being written: its last state is not complete yet.
TEST(LsDynaReader, IncompleteLastStateIsLeftOutWithAWarning) {
    for (int wordSize : {4, 8}) {
        SCOPED_TRACE(wordSize);
        TempDir dir;
        D3plotDatabase database = HexBlockD3plot(1, 1, 1, 10);
        database.wordSize = wordSize;
        const std::string path = Write(dir, database);
        fs::resize_file(path, fs::file_size(path) - 40 * wordSize);
        ReaderHarness h;
        LogRecorder log;
        const wxString name = wxString::FromUTF8(path);
        ASSERT_TRUE(ReadLsDynaD3plot(h.context, name, "", false, h.objects));
        EXPECT_EQ(h.objects.size(), 9u);
        EXPECT_TRUE(h.reporter.Errors().empty());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, "Incomplete last time step of '" + name + "' left out.");
        EXPECT_EQ(log.Lines()[0].colour, "YELLOW");
    }
}

TEST(LsDynaReader, DamagedDatabasesGiveWholeStatesOrOneMessage) {
    const int header = 64 * 4;
    const int geometry = header + 24 * 4;  // eight nodes
    const int statics = geometry + 9 * 4;  // one solid
    struct Case {
        const char* name;
        std::function<void(D3plotDatabase&)> change;
        long long cutTo;  // bytes of the file (or, with a family, of its second member) to keep; -1: all
        size_t objects;
        const char* message;  // part of the one error; empty: no error
    };
    const Case cases[] = {
        {"cut inside the control words", [](D3plotDatabase&) {}, 100, 0, "ends inside its control words"},
        {"cut at word 63", [](D3plotDatabase&) {}, header - 4, 0, "ends inside its control words"},
        {"8-byte words cut inside the control words", [](D3plotDatabase& d) { d.wordSize = 8; }, 300, 0,
         "ends inside its control words"},
        {"empty file", [](D3plotDatabase&) {}, 0, 0, "ends inside its control words"},
        {"cut inside the nodes", [](D3plotDatabase&) {}, header + 40, 0, "ends before its first time step"},
        {"cut inside the connectivity", [](D3plotDatabase&) {}, geometry + 12, 0,
         "ends before its first time step"},
        {"cut inside the first state", [](D3plotDatabase&) {}, statics + 40, 0,
         "ends inside its first time step"},
        {"cut inside a state of a family's second member", [](D3plotDatabase& d) { d.statesPerMember = 3; },
         400, 4, "Time step 5 is cut short"},
        {"node number beyond the nodes", [](D3plotDatabase& d) { d.solids[3] = 9; }, -1, 0,
         kMissingPointReason},
        {"node number 0", [](D3plotDatabase& d) { d.solids[0] = 0; }, -1, 0, kMissingPointReason},
        {"material 0", [](D3plotDatabase& d) { d.solids[8] = 0; }, -1, 0,
         "refers to a material that does not exist"},
        {"material beyond the materials", [](D3plotDatabase& d) { d.solids[8] = 2; }, -1, 0,
         "refers to a material that does not exist"},
        {"packed connectivity (NDIM 3)", [](D3plotDatabase& d) { d.ndim = 3; }, -1, 0,
         "Packed connectivity isn't supported yet."},
        {"no states", [](D3plotDatabase& d) { d.stateCount = 0; }, -1, 0, "No timestep data"},
        {"no version in control word 14", [](D3plotDatabase& d) { d.version = 0; }, -1, 0,
         "control word 14 holds no version"},
        {"one file ending in the end-of-data word", [](D3plotDatabase& d) { d.endMarker = true; }, -1, 10,
         ""},
        // Counts of the control words that VTK's reader allocates or reads by without a check.
        {"negative history variable count", [](D3plotDatabase& d) { d.controlWords[34] = -33554432; }, -1, 0,
         "negative or impossible count"},
        {"values per solid beyond any file", [](D3plotDatabase& d) { d.controlWords[27] = 268435463; }, -1, 0,
         "negative or impossible count"},
        {"values per solid beyond the files", [](D3plotDatabase& d) { d.controlWords[27] = 5000; }, -1, 0,
         "states larger than the files"},
        {"ALE materials beyond the file", [](D3plotDatabase& d) { d.controlWords[47] = 999; }, -1, 0,
         "ends before its first time step"},
        // VTK reads the ALE list of a packed layout too before it refuses the layout, and wrote before
        // its buffer for one that ran past the file (a fuzz finding).
        {"ALE materials beyond the file of packed connectivity (NDIM 2)",
         [](D3plotDatabase& d) {
             d.ndim = 2;
             d.controlWords[47] = 999;
         },
         -1, 0, "ends inside the material lists that follow its control words"},
        // The arbitrary numbering of eight nodes and one solid: the header, with material numbers
        // (NSORT negative) six more header words and three lists of NMMAT materials. VTK reads it by
        // those counts; a material count past the file made it write before its buffer (a fuzz finding).
        {"numbering of nodes and the solid", [](D3plotDatabase& d) { Numbering(d, 1, 0); }, -1, 10, ""},
        {"numbering with the solid's material", [](D3plotDatabase& d) { Numbering(d, -1, 1); }, -1, 10, ""},
        {"numbering with materials past the file", [](D3plotDatabase& d) { Numbering(d, -1, 100000); }, -1, 0,
         "ends inside its numbering of nodes, elements and materials"},
        {"output flag neither on nor off", [](D3plotDatabase& d) { d.controlWords[45] = 5; }, -1, 0,
         "output flag"},
        {"more materials than solids", [](D3plotDatabase& d) { d.controlWords[24] = 2; }, -1, 0,
         "more materials than elements"},
        {"adapted parent pairs beyond the file", [](D3plotDatabase& d) { d.controlWords[50] = 1024; }, -1, 0,
         "ends before its first time step"},
        {"SPH materials without SPH nodes", [](D3plotDatabase& d) { d.controlWords[38] = 29814; }, -1, 0,
         "more materials than elements"},
        // SPH nodes: the word VTK takes for the length of the SPH flags is the first node coordinate's
        // bits, here 0 and then 61952, which VTK reads on past the file (as in the fuzz finding).
        {"SPH nodes without SPH flags", [](D3plotDatabase& d) { d.controlWords[37] = 1; }, -1, 0,
         "SPH flags of the file are damaged"},
        {"SPH flags longer than the file",
         [](D3plotDatabase& d) {
             d.controlWords[37] = 4;
             const int32_t length = 61952;
             std::memcpy(&d.nodes[0], &length, sizeof length);
         },
         -1, 0, "SPH flags of the file are damaged"},
        {"fewer values per solid than stresses", [](D3plotDatabase& d) { d.controlWords[27] = 1; }, -1, 0,
         "fewer values per element"},
        // VTK sizes each state with seven values and the history variables a solid, and read the last
        // state past the file for more (a fuzz finding).
        {"more values per solid than stresses and history", [](D3plotDatabase& d) { d.solidValueCount = 23; },
         -1, 0, "more values per solid than the reader can read"},
        // SPH particles with a flag block of 150 words (one value per particle): VTK reads past its
        // buffers for a particle in the solid's material, a material 0 or beyond the materials.
        {"SPH particle in the solid's material", [](D3plotDatabase& d) { SphParticle(d, 1, 1); }, -1, 0,
         "both SPH particles and elements"},
        {"SPH particle of material 0", [](D3plotDatabase& d) { SphParticle(d, 1, 0); }, -1, 0,
         "SPH particle refers to a material that does not exist"},
        {"SPH particle beyond the materials", [](D3plotDatabase& d) { SphParticle(d, 1, 3); }, -1, 0,
         "SPH particle refers to a material that does not exist"},
        {"SPH particle at node 9 of 8", [](D3plotDatabase& d) { SphParticle(d, 9, 2); }, -1, 0,
         kMissingPointReason},
        {"cut inside the SPH particles",
         [](D3plotDatabase& d) {
             SphParticle(d, 1, 2);
             d.stateCount = 0;
         },
         64 * 4 + 150 * 4 + 24 * 4 + 9 * 4 + 4, 0, "ends before its first time step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        D3plotDatabase database = HexBlockD3plot(1, 1, 1, 10);
        c.change(database);
        const std::vector<std::string> files = WriteD3plot(database, dir.Path());
        if (c.cutTo >= 0) fs::resize_file(files[database.statesPerMember > 0 ? 2 : 0], c.cutTo);
        ReaderHarness h;
        const wxString name = wxString::FromUTF8(files[0]);
        const bool read = ReadLsDynaD3plot(h.context, name, "", false, h.objects);
        EXPECT_EQ(h.objects.size(), c.objects);
        for (const auto& object : h.objects) EXPECT_EQ(object->pointCount, 8);
        if (*c.message) {
            EXPECT_FALSE(read);
            ASSERT_EQ(h.reporter.Errors().size(), 1u);
            EXPECT_TRUE(h.reporter.Errors()[0].StartsWith("Loading of '" + name + "' failed: "))
                << h.reporter.Errors()[0];
            EXPECT_NE(h.reporter.Errors()[0].Find(c.message), wxNOT_FOUND) << h.reporter.Errors()[0];
        } else {
            EXPECT_TRUE(read);
            EXPECT_TRUE(h.reporter.Errors().empty());
        }
    }
    ReaderHarness h;
    EXPECT_FALSE(ReadLsDynaD3plot(h.context, "/nonexistent/d3plot", "", false, h.objects));
    ASSERT_EQ(h.reporter.Errors().size(), 1u);
    EXPECT_EQ(h.reporter.Errors()[0], "Loading of '/nonexistent/d3plot' failed: No such file or directory.");
}

// Particles in a material of their own: VTK cannot show them, so they are left out with a warning
// and the elements load.
TEST(LsDynaReader, SphParticlesAreLeftOutAndTheElementsLoad) {
    for (int flagWords : {150, 10}) {
        SCOPED_TRACE(flagWords);
        TempDir dir;
        D3plotDatabase database = HexBlockD3plot(1, 1, 1, 10);
        SphParticle(database, 1, 2);
        database.sphFlags.resize(static_cast<size_t>(flagWords));
        database.sphFlags[0] = flagWords;
        if (flagWords == 10) std::fill(database.sphFlags.begin() + 1, database.sphFlags.end(), 1);
        const std::string path = Write(dir, database);
        ReaderHarness h;
        LogRecorder log;
        const wxString name = wxString::FromUTF8(path);
        ASSERT_TRUE(ReadLsDynaD3plot(h.context, name, "", false, h.objects));
        EXPECT_TRUE(h.reporter.Errors().empty());
        ASSERT_EQ(h.objects.size(), 10u);
        for (size_t i = 0; i < h.objects.size(); ++i) {
            EXPECT_EQ(h.objects[i]->pointCount, 8);
            EXPECT_NEAR(PointX(*h.objects[i], 0), 0.1 * static_cast<double>(i), 1e-6);
        }
        EXPECT_EQ(FieldNames(*h.objects[0]), kFields);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, "SPH particles of '" + name + "' left out.");
        EXPECT_EQ(log.Lines()[0].colour, "YELLOW");
    }
}

// The field step over hand-built reader output: two-dimensional models, blocks without a material,
// cell arrays of every shape.
TEST(LsDynaReader, StateFieldsFollowTheDimensionalityAndTheCellArrays) {
    auto block = [](int materialId, bool withMaterial) {
        vtkNew<vtkPoints> points;
        for (int i = 0; i < 4; ++i) points->InsertNextPoint(i % 2, i / 2, 0);
        auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
        grid->SetPoints(points);
        const vtkIdType quad[4] = {0, 1, 3, 2};
        grid->InsertNextCell(VTK_QUAD, 4, quad);
        auto vector = [](const char* name, int components) {
            vtkNew<vtkFloatArray> array;
            array->SetName(name);
            array->SetNumberOfComponents(components);
            array->SetNumberOfTuples(4);
            for (int i = 0; i < 4 * components; ++i) array->SetValue(i, float(i));
            return vtkSmartPointer<vtkFloatArray>(array);
        };
        grid->GetPointData()->AddArray(vector("Acceleration", 3));
        grid->GetPointData()->AddArray(vector("Velocity", 2));  // fewer components than the model's
        grid->GetPointData()->AddArray(vector("Deflection", 3));
        vtkNew<vtkDoubleArray> stress;
        stress->SetName("stress");
        stress->SetNumberOfComponents(6);
        stress->InsertNextTuple6(1, 2, 3, 4, 5, 6);
        grid->GetCellData()->AddArray(stress);
        vtkNew<vtkDoubleArray> thickness;
        thickness->SetName("thickness");
        thickness->InsertNextValue(0.5);
        grid->GetCellData()->AddArray(thickness);
        vtkNew<vtkStringArray> label;
        label->SetName("label");
        label->InsertNextValue("a");
        grid->GetCellData()->AddArray(label);
        if (withMaterial) {
            vtkNew<vtkIntArray> id;
            id->SetName("Material Id");
            id->InsertNextValue(materialId);
            grid->GetFieldData()->AddArray(id);
        } else {
            vtkNew<vtkDoubleArray> id;  // of another type: no material
            id->SetName("Material Id");
            id->InsertNextValue(materialId);
            grid->GetFieldData()->AddArray(id);
        }
        return grid;
    };
    for (int dimensionality : {2, 3}) {
        SCOPED_TRACE(dimensionality);
        vtkNew<vtkMultiBlockDataSet> output;
        output->SetNumberOfBlocks(3);
        output->SetBlock(0, block(7, true));
        output->SetBlock(2, block(9, false));  // block 1 is absent
        EXPECT_EQ(LsDynaMaterialId(output->GetBlock(0)), 7);
        EXPECT_EQ(LsDynaMaterialId(output->GetBlock(2)), 0);
        const auto object =
            MakeLsDynaState(nullptr, MakeLsDynaSurface(output), dimensionality, std::make_shared<Profile>());
        std::vector<std::string> expected = {"AX", "AY"};
        if (dimensionality == 3) expected.push_back("AZ");
        for (const char* name : {"Material", "StressX", "StressXY", "StressXZ", "StressY", "StressYZ",
                                 "StressZ", "Thickness", "VX", "VY", "X", "Y", "Z"})
            expected.push_back(name);
        std::sort(expected.begin(), expected.end(),
                  [](const std::string& a, const std::string& b) { return FieldNameLess()(a, b); });
        EXPECT_EQ(FieldNames(*object), expected);
        vtkPolyData* poly = vtkPolyData::SafeDownCast(object->dataSet);
        ASSERT_TRUE(poly);
        EXPECT_EQ(object->pointCount, 8);
        vtkDataArray* material = poly->GetCellData()->GetArray("Material");
        ASSERT_TRUE(material);
        EXPECT_EQ(material->GetComponent(0, 0), 7);
        EXPECT_EQ(material->GetComponent(1, 0), 0);
        EXPECT_TRUE(poly->GetCellData()->GetArray("Thickness"));
        EXPECT_FALSE(poly->GetCellData()->GetAbstractArray("thickness"));
        EXPECT_EQ(object->fieldTable->at("Thickness")->dataType, "double");
        EXPECT_FALSE(poly->GetPointData()->GetArray("Deflection"));
        // The second components of the velocities 0, 1 ... 7 of both blocks.
        ASSERT_TRUE(poly->GetPointData()->GetArray("VY"));
        EXPECT_DOUBLE_EQ(poly->GetPointData()->GetArray("VY")->GetRange()[0], 1.0);
        EXPECT_DOUBLE_EQ(poly->GetPointData()->GetArray("VY")->GetRange()[1], 7.0);
        EXPECT_DOUBLE_EQ(poly->GetCellData()->GetArray("StressXZ")->GetComponent(1, 0), 6.0);
    }
}
