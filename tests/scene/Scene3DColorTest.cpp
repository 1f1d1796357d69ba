/*
 * Checks how a scene turns field values into colours, from the lookup table, range and labels to
 * the scalar bar, and how parts, profiles and text styles get theirs. The fixture assembles a
 * small scene by hand with one step of five points. A test edits the step's FieldInfo or the
 * profile, calls ColorByField, and reads the result back from the part's mapper, the main mapper
 * and the bar. Continuous fields give the bar a table of its own, while discrete fields share one
 * map between mapper and bar. Later tests cover filters, animation ranges, assembly parts and
 * applying a profile to live objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkDiscretizableColorTransferFunction.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkLODActor.h>
#include <vtkLookupTable.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkTextProperty.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "base/Helpers.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"

using zeblin::test::FilterBoxHost;
using zeblin::test::LogRecorder;
using zeblin::test::MessageRecorder;

namespace {

// Compares the first n components, so callers pass 3 to leave opacity out and 4 to include it. The
// text names the case in a failure message.
void ExpectColor(const double* actual, const double* expected, int n, const std::string& what,
                 double tolerance = 1e-6) {
    for (int i = 0; i < n; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
}

// Lookup tables keep their colours in bytes.
constexpr double kByteStep = 1.0 / 255;

// A time-series page with the shared part actor, the main mapper and the scalar bar set up as the
// scene's widgets make them, and one step with a float field "Temperature" and an int field
// "Material".
class Scene3DColorTest : public ::testing::Test {
  protected:
    // SetStep comes last because it uses the first part actor and the main mapper, which must
    // exist by then. The scene is given the address of the fixture's filter box, through which
    // tests set the filter text.
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "colours");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        profile = std::make_shared<Profile>();
        scene = std::make_unique<Scene3D>(frame, sizer, profile);
        scene->frame = &box;
        auto actor = vtkSmartPointer<vtkLODActor>::New();
        actor->SetMapper(vtkSmartPointer<vtkPolyDataMapper>::New());
        scene->partActors.push_back(actor);
        scene->mainMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        scene->scalarBarActor = vtkSmartPointer<vtkScalarBarActor>::New();
        SetStep({5, 10, 15, 20, 25}, {1, 2, 3, 4, 2});
    }
    // The step and the scene are released before the frame they were built on is destroyed.
    // Resetting an empty pointer does nothing, so this also works when SetUp stopped early.
    void TearDown() override {
        cloud.reset();
        scene.reset();
        if (frame) frame->Destroy();
    }

    // Replaces the step and everything that refers to it, including the temperature and material
    // pointers, so pointers copied from them before a call must not be used after it. Both vectors
    // need the same length, as materials is indexed by the positions of temperatures.
    void SetStep(const std::vector<float>& temperatures, const std::vector<int>& materials) {
        auto poly = vtkSmartPointer<vtkPolyData>::New();
        vtkNew<vtkPoints> pts;
        vtkNew<vtkCellArray> verts;
        vtkNew<vtkFloatArray> t;
        t->SetName("Temperature");
        vtkNew<vtkIntArray> m;
        m->SetName("Material");
        for (size_t i = 0; i < temperatures.size(); ++i) {
            vtkIdType id = pts->InsertNextPoint(static_cast<double>(i), 0, 0);
            // Each point gets its own vertex cell; a vtkPolyData with points but no cells would
            // draw nothing.
            verts->InsertNextCell(1, &id);
            t->InsertNextValue(temperatures[i]);
            m->InsertNextValue(materials[i]);
        }
        poly->SetPoints(pts);
        poly->SetVerts(verts);
        poly->GetPointData()->AddArray(t);
        poly->GetPointData()->AddArray(m);
        cloud = std::make_shared<SceneData>(scene.get());
        cloud->InitFromPointSet(poly);
        // The assignment yields the unique_ptr stored in the table, and get() borrows from it. The
        // field table stays the owner, so temperature is valid only as long as this step keeps
        // that entry.
        temperature = ((*cloud->fieldTable)["Temperature"] =
                           std::make_unique<FieldInfo>("Temperature", "float", false, "", "Other"))
                          .get();
        temperature->units = "K";
        material = ((*cloud->fieldTable)["Material"] = std::make_unique<FieldInfo>(
                        "Material", "int", true, "_defaultIndexedColors", "Other"))
                       .get();
        cloud->actor = scene->partActors[0];
        scene->objects = {cloud};
        scene->currentObject = cloud;
        scene->currentIndex = 0;
        // Both mappers get the same data, because the tests expect colouring to reach each of
        // them.
        PartMapper()->SetInputDataObject(poly);
        scene->mainMapper->SetInputData(poly);
    }

    vtkMapper* PartMapper() { return scene->partActors[0]->GetMapper(); }
    // The cast gives null when the mapper holds another kind of map, such as the transfer function
    // used for discrete float fields, so tests assert the result before they rely on it.
    vtkLookupTable* MapperTable() { return vtkLookupTable::SafeDownCast(PartMapper()->GetLookupTable()); }
    vtkLookupTable* BarTable() {
        return vtkLookupTable::SafeDownCast(scene->scalarBarActor->GetLookupTable());
    }

    wxFrame* frame = nullptr;
    FilterBoxHost box;  // the scene's "Filter:" box
    std::shared_ptr<Profile> profile;
    std::unique_ptr<Scene3D> scene;
    std::shared_ptr<SceneData> cloud;
    // Both are borrowed from the field table of cloud and change with each SetStep.
    FieldInfo* temperature = nullptr;
    FieldInfo* material = nullptr;
};

}  // namespace

// A bar range of 0 to 0 means that the data decides, which gives 5..25 for these values. A label
// count of 0 gives ten labels, or a single one when all values are equal. A field's own format is
// stored without its percent sign, so "7.3f" becomes "%7.3f", but an integer field ignores its
// format and uses "%.0f".
TEST_F(Scene3DColorTest, ContinuousFieldsTakeTheirRangeLabelsAndFormat) {
    const struct {
        const char* name;
        std::vector<float> values;
        const char* type;
        double barMin, barMax;
        int labelCount;
        const char* labelFormat;
        double range[2];
        int labels;
        const char* format;
    } cases[] = {
        {"fixed range", {5, 10, 15, 20, 25}, "float", 0, 100, 0, "", {0, 100}, 10, "%-6.5g"},
        {"data range", {5, 10, 15, 20, 25}, "float", 0, 0, 0, "", {5, 25}, 10, "%-6.5g"},
        {"one value", {5, 5, 5, 5, 5}, "float", 0, 0, 0, "", {5, 5}, 1, "%-6.5g"},
        {"own count and format", {5, 10, 15, 20, 25}, "float", 0, 0, 4, "7.3f", {5, 25}, 4, "%7.3f"},
        {"integer", {5, 10, 15, 20, 25}, "int", 0, 0, 0, "7.5f", {5, 25}, 10, "%.0f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetStep(c.values, {1, 1, 1, 1, 1});
        *temperature = FieldInfo("Temperature", c.type, false, "", "Other");
        // The assignment above replaced the whole FieldInfo in place, units included, so they are
        // set again for the title check "Temperature K".
        temperature->units = "K";
        temperature->scalarBarMin = c.barMin;
        temperature->scalarBarMax = c.barMax;
        temperature->scalarBarLabelCount = c.labelCount;
        temperature->scalarBarLabelFormat = c.labelFormat;
        vtkDataArray* values = cloud->dataSet->GetPointData()->GetArray("Temperature");
        // Cleared before the call so that the later check proves this colouring set it.
        scene->viewChanged = false;

        scene->ColorByField("Temperature", false);

        EXPECT_EQ(scene->colorFieldName, "Temperature");
        EXPECT_TRUE(scene->viewChanged);
        // The step's own array is coloured; nothing is copied.
        EXPECT_EQ(cloud->dataSet->GetPointData()->GetScalars(), values);
        EXPECT_EQ(cloud->dataSet->GetPointData()->GetArray("Temperature"), values);
        for (vtkMapper* mapper : {PartMapper(), static_cast<vtkMapper*>(scene->mainMapper)}) {
            EXPECT_EQ(mapper->GetColorMode(), VTK_COLOR_MODE_MAP_SCALARS);
            EXPECT_TRUE(mapper->GetScalarVisibility());
            EXPECT_STREQ(mapper->GetArrayName(), "Temperature");
            EXPECT_EQ(mapper->GetScalarRange()[0], c.range[0]);
            EXPECT_EQ(mapper->GetScalarRange()[1], c.range[1]);
            // The part's mapper and the main mapper must share one table, or the same value could
            // get two colours.
            EXPECT_EQ(mapper->GetLookupTable(), PartMapper()->GetLookupTable());
        }
        ASSERT_TRUE(MapperTable());
        ASSERT_TRUE(BarTable());
        // Private copies: neither is the profile's table, and the bar has its own.
        EXPECT_NE(MapperTable(), profile->GetDefaultScalarColorTable().Get());
        EXPECT_NE(BarTable(), MapperTable());
        EXPECT_EQ(BarTable()->GetTableRange()[0], c.range[0]);
        EXPECT_EQ(BarTable()->GetTableRange()[1], c.range[1]);
        EXPECT_EQ(MapperTable()->GetTableRange()[1], c.range[1]);
        EXPECT_EQ(scene->scalarBarActor->GetNumberOfLabels(), c.labels);
        EXPECT_STREQ(scene->scalarBarActor->GetLabelFormat(), c.format);
        EXPECT_TRUE(scene->scalarBarActor->GetVisibility());
        EXPECT_EQ(scene->scalarBarActor->GetTextPosition(), vtkScalarBarActor::SucceedScalarBar);
        EXPECT_STREQ(scene->scalarBarActor->GetTitle(), "Temperature K");
    }
}

TEST_F(Scene3DColorTest, ABadLabelFormatFromAProfileIsReportedAndReplaced) {
    LogRecorder log;
    // The format is applied to a number, so a string conversion such as "%s" cannot be accepted.
    // The default replaces it and the log says so.
    temperature->scalarBarLabelFormat = "s";
    scene->ColorByField("Temperature", false);
    EXPECT_STREQ(scene->scalarBarActor->GetLabelFormat(), "%-6.5g");
    ASSERT_EQ(log.Lines().size(), 2u);  // the range line, then the format
    EXPECT_EQ(log.Lines()[1].text,
              "Invalid scalar bar label format 's' of field Temperature; '-6.5g' is used.");

    // With the field's own format empty, the profile's is used. It begins with a valid conversion,
    // but a second one follows, and the whole text must be rejected for it.
    profile->ScalarBarLabelFormat = "6.2g%n";
    temperature->scalarBarLabelFormat.clear();
    scene->ColorByField("Temperature", false);
    EXPECT_STREQ(scene->scalarBarActor->GetLabelFormat(), "%-6.5g");
}

// An indexed lookup matches values exactly and gives out colours by position among the
// annotations, not by the value itself. With labels for 1 and 3 only, 3 is the second annotation
// and takes table entry 1. Without labels, the distinct values of {1, 2, 3, 4, 2} become the
// annotations, each with its number as text.
TEST_F(Scene3DColorTest, DiscreteIntegerFieldsAnnotateValuesAtIndexedColours) {
    vtkSmartPointer<vtkLookupTable> indexed = profile->GetDefaultIndexedColorTable();
    const struct {
        const char* name;
        std::map<double, wxString> labels;
        std::vector<std::string> annotations;
        std::vector<double> values;
    } cases[] = {
        {"no labels", {}, {"1", "2", "3", "4"}, {1, 2, 3, 4}},
        {"labels", {{3, wxString::FromUTF8("Wood \u00e9")}, {1, "Steel"}}, {"Steel", "Wood \u00e9"}, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        material->valueLabels = c.labels;
        // A second colouring by the same field builds the same map, not one with more annotations.
        for (int round = 0; round < 2; ++round) scene->ColorByField("Material", false);

        vtkLookupTable* table = MapperTable();
        ASSERT_TRUE(table);
        EXPECT_TRUE(table->GetIndexedLookup());
        ASSERT_EQ(table->GetNumberOfAnnotatedValues(), static_cast<vtkIdType>(c.annotations.size()));
        for (size_t i = 0; i < c.annotations.size(); ++i) {
            EXPECT_EQ(table->GetAnnotation(i), c.annotations[i]);
            EXPECT_EQ(table->GetAnnotatedValue(i).ToDouble(), c.values[i]);
            double expected[4], actual[3];
            // The position wraps round when there are more annotations than table entries.
            indexed->GetTableValue(static_cast<vtkIdType>(i) % indexed->GetNumberOfTableValues(), expected);
            table->GetColor(c.values[i], actual);
            ExpectColor(actual, expected, 3, c.annotations[i]);
        }
        double nan[4], actual[3];
        table->GetNanColor(nan);
        // No case annotates 7, so it must get the table's NaN colour.
        table->GetColor(7, actual);
        ExpectColor(actual, nan, 3, "value without annotation");
        // The annotations already name the colours, so the bar shows no numeric labels beside
        // them.
        EXPECT_EQ(scene->scalarBarActor->GetNumberOfLabels(), 0);
        EXPECT_EQ(scene->scalarBarActor->GetTextPosition(), vtkScalarBarActor::PrecedeScalarBar);
        EXPECT_EQ(scene->scalarBarActor->GetLookupTable(), table);
        // The range comes from the data, 1 to 4, even in the case where only 1 and 3 carry labels.
        EXPECT_EQ(PartMapper()->GetScalarRange()[0], 1);
        EXPECT_EQ(PartMapper()->GetScalarRange()[1], 4);
    }
}

TEST_F(Scene3DColorTest, DiscreteFloatFieldsColourEachLabelledValueByTheTable) {
    auto nine = vtkSmartPointer<vtkLookupTable>::New();
    nine->SetNumberOfTableValues(9);
    // Every entry differs in colour and opacity, so taking the wrong one shows up. Entry 0 is (0,
    // 1, 0.5) with opacity 0.1, and entry 1 is (0.125, 0.875, 0.5) with opacity 0.2.
    for (int i = 0; i < 9; ++i) nine->SetTableValue(i, i / 8.0, 1 - i / 8.0, 0.5, 0.1 * (i + 1));
    profile->AddColorTable("Nine", nine);
    *temperature = FieldInfo("Temperature", "float", true, "Nine", "Other");
    // The labels are written out of order on purpose: the map sorts by value, so 0.5 must come
    // first and take entry 0, and 1.5 must take entry 1.
    temperature->valueLabels = {{1.5, "Solid"}, {0.5, "Liquid"}};

    scene->ColorByField("Temperature", false);

    auto* transfer = vtkDiscretizableColorTransferFunction::SafeDownCast(PartMapper()->GetLookupTable());
    ASSERT_TRUE(transfer);
    EXPECT_TRUE(transfer->GetDiscretize());
    EXPECT_TRUE(transfer->GetEnableOpacityMapping());
    ASSERT_EQ(transfer->GetNumberOfAnnotatedValues(), 2);
    EXPECT_EQ(transfer->GetAnnotation(0), "Liquid");
    EXPECT_EQ(transfer->GetAnnotation(1), "Solid");
    for (int i = 0; i < 2; ++i) {
        const double value = 0.5 + i;
        double expected[4], node[6];
        // Read back from the table instead of computed again, since the table rounds colours to
        // bytes and the exact fractions would miss the tight tolerance.
        nine->GetTableValue(i, expected);
        // A node holds the value, then red, green and blue, then midpoint and sharpness, which is
        // why the colour starts at node + 1. The call returns 1 when the node exists.
        ASSERT_EQ(transfer->GetNodeValue(i, node), 1);
        EXPECT_EQ(node[0], value);
        ExpectColor(node + 1, expected, 3, "node colour");
        EXPECT_NEAR(transfer->GetScalarOpacityFunction()->GetValue(value), expected[3], 1e-9);
    }
    EXPECT_EQ(scene->scalarBarActor->GetLookupTable(), transfer);
    EXPECT_EQ(scene->scalarBarActor->GetTextPosition(), vtkScalarBarActor::PrecedeScalarBar);
}

TEST_F(Scene3DColorTest, AHandWrittenIndexedTableWithoutColoursGivesTheDefaultIndexedColours) {
    zeblin::test::TempDir dir;
    const std::string path =
        dir.Write("Hand.profile",
                  "<Profile><ColorTables><ColorTable name='Nothing' type='indexed'/></ColorTables>"
                  "<Fields><Field name='Material'><DataType>int</DataType><IsDiscrete>True</IsDiscrete>"
                  "<LookupTable>Nothing</LookupTable></Field></Fields></Profile>");
    std::shared_ptr<Profile> hand;
    {
        // The recorder lives only while the file is loaded, so the single message it counts
        // belongs to loading and not to the colouring below.
        MessageRecorder boxes;
        hand = Profile::CreateFromFile(wxString::FromUTF8(path));
        EXPECT_EQ(boxes.Messages().size(), 1u) << "the empty table is reported";
    }
    ASSERT_TRUE(hand);
    scene->profile = hand;
    // The profile is assigned directly, without ApplyProfile, so the step's field must be pointed
    // at the empty table by hand.
    material->lookupTableName = hand->FindField("Material")->lookupTableName;
    scene->ColorByField("Material", false);
    vtkLookupTable* table = MapperTable();
    ASSERT_TRUE(table);
    vtkSmartPointer<vtkLookupTable> indexed = hand->GetDefaultIndexedColorTable();
    ASSERT_EQ(table->GetNumberOfTableValues(), indexed->GetNumberOfTableValues());
    double expected[4], actual[3];
    // The value 2 is the second distinct material, so it takes entry 1 of the default indexed
    // table.
    indexed->GetTableValue(1, expected);
    table->GetColor(2, actual);
    ExpectColor(actual, expected, 3, "second category");
}

TEST_F(Scene3DColorTest, ProfileTableEditsShowOnlyWhenColouringIsBuiltAgain) {
    scene->ColorByField("Temperature", false);
    // Borrowed from the mapper, so it is used only until the rebuild near the end of the test puts
    // another table in its place.
    vtkLookupTable* first = MapperTable();
    double before[3];
    first->GetColor(5, before);

    vtkSmartPointer<vtkLookupTable> edited = profile->GetDefaultScalarColorTable();
    // Changes the profile's own table in place, which is what makes the rebuilt map magenta later.
    // The map already in use must keep its colours.
    for (vtkIdType i = 0; i < edited->GetNumberOfTableValues(); ++i) edited->SetTableValue(i, 1, 0, 1, 1);
    double unchanged[3];
    first->GetColor(5, unchanged);
    ExpectColor(unchanged, before, 3, "private copy");

    // Store-only records the name and leaves the map alone; the next step change colours by it.
    scene->ColorByField("Material", true);
    EXPECT_EQ(scene->colorFieldName, "Material");
    EXPECT_EQ(MapperTable(), first);
    EXPECT_STREQ(PartMapper()->GetArrayName(), "Temperature");

    scene->ColorByField("Temperature", false);
    double after[3];
    MapperTable()->GetColor(5, after);
    const double magenta[3] = {1, 0, 1};
    ExpectColor(after, magenta, 3, "rebuilt");
}

// Three ways for a field to be missing: no name at all, a name the step does not know, and
// "Ghost", which has a FieldInfo but no array in the data. Knowing the field is therefore not
// enough to colour by it.
TEST_F(Scene3DColorTest, NoFieldOrAFieldTheStepLacksSwitchesColouringOff) {
    (*cloud->fieldTable)["Ghost"] = std::make_unique<FieldInfo>("Ghost", "float", false, "", "Other");
    for (const char* name : {"", "Pressure", "Ghost"}) {
        SCOPED_TRACE(name);
        // Colouring is switched on afresh for each name, so the checks below see it being turned
        // off and not merely left off.
        scene->ColorByField("Temperature", false);
        ASSERT_TRUE(PartMapper()->GetScalarVisibility());
        scene->ColorByField(name, false);
        // The requested name is kept even though nothing can be coloured by it.
        EXPECT_EQ(scene->colorFieldName, name);
        for (vtkMapper* mapper : {PartMapper(), static_cast<vtkMapper*>(scene->mainMapper)}) {
            EXPECT_FALSE(mapper->GetScalarVisibility());
            EXPECT_EQ(mapper->GetColorMode(), VTK_COLOR_MODE_DEFAULT);
            EXPECT_EQ(mapper->GetScalarMode(), VTK_SCALAR_MODE_DEFAULT);
        }
        EXPECT_FALSE(scene->scalarBarActor->GetVisibility());
    }
}

TEST_F(Scene3DColorTest, OnlyTimeSeriesWithAValidFilterAndAStepAreColoured) {
    // On an assembly page the call is ignored entirely, down to the field name. On a time series
    // without a current step the name is stored, though no map is built.
    scene->sceneKind = SceneKind::Assembly;
    scene->ColorByField("Temperature", false);
    EXPECT_TRUE(scene->colorFieldName.empty());
    EXPECT_FALSE(scene->scalarBarActor->GetLookupTable());

    scene->sceneKind = SceneKind::TimeSeries;
    scene->currentObject.reset();
    scene->ColorByField("Temperature", false);
    EXPECT_EQ(scene->colorFieldName, "Temperature");
    EXPECT_FALSE(scene->scalarBarActor->GetLookupTable());
}

TEST_F(Scene3DColorTest, FiltersDecideTheColouringRange) {
    MessageRecorder boxes;
    // Of the values 5, 10, 15, 20 and 25 the filter keeps the last three, so the range becomes 15
    // to 25 where the whole step would give 5 to 25.
    box.text = "Temperature > 12";
    scene->ColorByField("Temperature", false);
    ASSERT_TRUE(cloud->filteredDataSet);
    EXPECT_EQ(PartMapper()->GetScalarRange()[0], 15);
    EXPECT_EQ(PartMapper()->GetScalarRange()[1], 25);
    // The address of the current table serves as a marker: while the mapper still returns it, no
    // new map was installed.
    vtkScalarsToColors* kept = PartMapper()->GetLookupTable();

    // A filter that selects nothing leaves the colouring as it was.
    box.text = "Temperature > 1000";
    scene->ColorByField("Temperature", false);
    EXPECT_TRUE(scene->filterValid);
    EXPECT_EQ(PartMapper()->GetLookupTable(), kept);
    EXPECT_EQ(PartMapper()->GetScalarRange()[1], 25);
    EXPECT_TRUE(boxes.Messages().empty());

    // Asked for a map without a range, the empty selection is reported.
    scene->BuildLookupTable(temperature, nullptr);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Info);
    EXPECT_EQ(boxes.Messages()[0].text, "No points selected according to your filter.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Zeblin");
    EXPECT_EQ(PartMapper()->GetLookupTable(), kept);

    // An expression that does not parse keeps the colouring and blocks colouring until reset.
    boxes.Clear();
    box.text = "Temperature >";
    scene->ColorByField("Material", false);
    EXPECT_FALSE(scene->filterValid);
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(PartMapper()->GetLookupTable(), kept);
    // The filter is already marked invalid, so this call must not try the expression again; the
    // message count stays at 1.
    scene->ColorByField("Material", false);
    EXPECT_EQ(boxes.Messages().size(), 1u);
}

// In useAnimationRange, entry 1 says whether the range over all steps is known and entry 0 is the
// switch for using it. As long as the range is unknown, the step's own 5 to 25 is used; once
// known, 0 to 1000 applies. Colouring during an animation leaves viewChanged alone.
TEST_F(Scene3DColorTest, AnAnimationColoursEveryStepAndTheBarOverTheWholeRange) {
    scene->interactionState = InteractionState::Animating;
    scene->animationColorRange[0] = 0;
    scene->animationColorRange[1] = 1000;
    const struct {
        bool rangeKnown;
        double range[2];
    } cases[] = {{false, {5, 25}}, {true, {0, 1000}}};
    for (const auto& c : cases) {
        scene->useAnimationRange[1] = c.rangeKnown;
        scene->viewChanged = false;
        scene->ColorByField("Temperature", false);
        EXPECT_FALSE(scene->viewChanged);
        EXPECT_EQ(BarTable()->GetTableRange()[1], c.range[1]);
        EXPECT_EQ(MapperTable()->GetTableRange()[1], c.range[1]);
        // The mappers must colour by the range the bar shows.
        EXPECT_EQ(PartMapper()->GetScalarRange()[0], c.range[0]);
        EXPECT_EQ(PartMapper()->GetScalarRange()[1], c.range[1]);
    }
    // The key switch turns the whole-range colouring off.
    scene->useAnimationRange[0] = false;
    scene->ColorByField("Temperature", false);
    EXPECT_EQ(BarTable()->GetTableRange()[1], 25);
}

// A part's unselected colour comes from its own colour if it has one, otherwise from the assembly
// table at its index modulo the table size, otherwise from the profile's point colour. Selection
// overrides all three.
TEST_F(Scene3DColorTest, AssemblyPartsTakeTheirOwnTheTablesOrTheSelectionColour) {
    scene->sceneKind = SceneKind::Assembly;
    scene->partActors.clear();
    scene->objects.clear();
    // Fourteen parts make 13 the highest valid index, which the wrapping case uses, and 14 the
    // first one out of range.
    for (int i = 0; i < 14; ++i) {
        auto part = std::make_shared<SceneData>(scene.get());
        auto poly = vtkSmartPointer<vtkPolyData>::New();
        part->InitFromPointSet(poly);
        part->actor = vtkSmartPointer<vtkLODActor>::New();
        part->actor->SetMapper(vtkSmartPointer<vtkPolyDataMapper>::New());
        part->UpdateSelectionColors();
        scene->objects.push_back(part);
    }
    const ProfileColor own = {0.1, 0.2, 0.3, 0.5};
    scene->objects[2]->color[0] = own[0];
    scene->objects[2]->color[1] = own[1];
    scene->objects[2]->color[2] = own[2];
    scene->objects[2]->color[3] = own[3];
    const ProfileColor selectedColor = profile->SelectedObjectColor;
    const ProfileColor pointColor = {0.3, 0.4, 0.5, 0.6};
    profile->PointColor = pointColor;

    auto three = vtkSmartPointer<vtkLookupTable>::New();
    three->SetNumberOfTableValues(3);
    // With three entries, part 4 takes entry 4 modulo 3, which is 1: (0.25, 0.5, 0.75).
    for (int i = 0; i < 3; ++i) three->SetTableValue(i, 0.25 * i, 0.5, 0.75, 1);
    const ProfileColor threeEntry1 = {0.25, 0.5, 0.75, 1};
    // A table without entries leaves no index to wrap to, so the point colour has to step in.
    auto empty = vtkSmartPointer<vtkLookupTable>::New();
    empty->SetNumberOfTableValues(0);

    const struct {
        const char* name;
        vtkLookupTable* assemblyTable;
        int index;
        bool selected;
        ProfileColor expected;
    } cases[] = {
        {"default table wraps", nullptr, 13, false, {0, 0.501961, 0, 1}},
        {"own colour", nullptr, 2, false, own},
        {"own colour selected", nullptr, 2, true, selectedColor},
        {"selected", nullptr, 0, true, selectedColor},
        {"profile table", three, 4, false, threeEntry1},
        {"empty table", empty, 4, false, pointColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the table of the previous case, so that a case with a null table really runs
        // with the default one.
        profile->colorTables.erase("Assembly");
        if (c.assemblyTable) profile->AddColorTable("Assembly", c.assemblyTable);
        SceneData& part = *scene->objects[c.index];
        const vtkMTimeType before = part.actor->GetMapper()->GetMTime();
        scene->SetPartColor(c.index, c.selected);
        double entry[4];
        // Entry 0 holds the colour to show now and entry 1 the selection colour, whatever the
        // state. Values pass through bytes, so 0.25 may read back as 64/255, about 0.251; hence
        // the wider tolerance.
        part.selectionLookupTable->GetTableValue(0, entry);
        ExpectColor(entry, c.expected.data(), 4, "entry 0", kByteStep);
        part.selectionLookupTable->GetTableValue(1, entry);
        ExpectColor(entry, selectedColor.data(), 4, "entry 1", kByteStep);
        // A changed table entry shows only if the mapper counts as modified, so its modification
        // time has to grow with each call.
        EXPECT_GT(part.actor->GetMapper()->GetMTime(), before);
    }
    // Out of range: nothing happens.
    scene->SetPartColor(14, false);
    scene->SetPartColor(-1, false);
}

// On a time-series page the selected flag makes no difference: the point colour goes to the
// actor's property, with its fourth component as the opacity.
TEST_F(Scene3DColorTest, OtherPagesShowThePointColour) {
    profile->PointColor = {0.3, 0.4, 0.5, 0.6};
    scene->SetPartColor(0, true);
    double rgb[3];
    cloud->actor->GetProperty()->GetColor(rgb);
    ExpectColor(rgb, profile->PointColor.data(), 3, "colour");
    EXPECT_DOUBLE_EQ(cloud->actor->GetProperty()->GetOpacity(), 0.6);
}

// Applying a profile must rewrite the existing FieldInfo objects and not replace them, because
// other holders keep raw pointers to them. The test therefore compares addresses as well as
// contents.
TEST_F(Scene3DColorTest, ApplyingAProfileRetypesTheLiveObjects) {
    FieldInfo* heat =
        ((*cloud->fieldTable)["Heat"] = std::make_unique<FieldInfo>("Heat", "double", true, "Hot", "Other"))
            .get();
    scene->objects.push_back(std::make_shared<SceneData>(*cloud));
    // The copied object gets a field table of its own with a different Material definition, so the
    // test shows that each object is updated and not just the current one.
    scene->objects[1]->fieldTable = std::make_unique<FieldInfoMap>();
    (*scene->objects[1]->fieldTable)["Material"] =
        std::make_unique<FieldInfo>("Material", "float", false, "", "Other");
    // Holders elsewhere: an undo record or a tree item keeps the object, the vector setup its fields.
    std::shared_ptr<SceneData> held = scene->objects[0];
    FieldInfo* heldMaterial = cloud->FindField("Material");
    scene->vectorComponents = {temperature};

    auto edited = std::make_shared<Profile>();
    edited->BackgroundColor = {0.1, 0.2, 0.3, 1};
    edited->PointSize = 9;
    edited->ViewType = "Points";
    // The lower-case name still has to match the "Material" of the objects. The new type "short"
    // must also set isInteger, which was false for the second object's float field.
    FieldInfo* definition = edited->AddField("material", "short", true, "Materials", "Other");
    definition->units = "id";
    scene->ApplyProfile(edited, false);

    EXPECT_EQ(scene->profile, edited);
    ASSERT_EQ(scene->objects.size(), 2u);
    EXPECT_EQ(scene->objects[0], held);
    EXPECT_EQ(scene->currentObject, held);
    EXPECT_EQ(cloud->FindField("Material"), heldMaterial);
    EXPECT_EQ(cloud->FindField("Temperature"), temperature);
    // The vector setup holds a raw pointer, which would dangle if the field had been created anew.
    EXPECT_EQ(scene->vectorComponents[0], temperature);
    for (const auto& object : scene->objects) {
        FieldInfo* m = object->FindField("Material");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->name, "Material");  // the arrays keep their names
        EXPECT_EQ(m->dataType, "short");
        EXPECT_TRUE(m->isDiscrete);
        EXPECT_TRUE(m->isInteger);
        EXPECT_EQ(m->lookupTableName, "Materials");
        EXPECT_EQ(m->units, "id");
    }
    // A field the profile does not define becomes a plain float field.
    EXPECT_EQ(cloud->FindField("Heat"), heat);
    EXPECT_EQ(heat->dataType, "float");
    EXPECT_FALSE(heat->isDiscrete);
    EXPECT_EQ(heat->lookupTableName, "_defaultScalarColors");
    EXPECT_EQ(heat->contentType, "Other");
    // The built-in definition of Temperature replaces the one the object had.
    EXPECT_EQ(temperature->contentType, "Temperature");
    // The "K" set by the fixture disappears because the definition is taken over whole, including
    // its empty units.
    EXPECT_TRUE(temperature->units.empty());
    // The new definitions must not cost the coordinate field its mark as X.
    EXPECT_TRUE(cloud->FindField("X")->isX);

    double background[3];
    scene->renderer->GetBackground(background);
    ExpectColor(background, edited->BackgroundColor.data(), 3, "background");
    EXPECT_FLOAT_EQ(scene->partActors[0]->GetProperty()->GetPointSize(), 9.0f);
    EXPECT_TRUE(scene->viewChanged);
}

TEST_F(Scene3DColorTest, TextStyleTakesTheProfileFontAndKeepsWhatItCannotFind) {
    // Puts a stand-alone lookup that knows a single face in place of the real one, so the outcome
    // does not depend on installed fonts. The former lookup is returned and put back at the end.
    FontFileLookup previous = SetFontFileLookup([](const std::string& face, std::string& path) {
        if (face != "Known Sans") return false;
        path = "/fonts/known-sans.ttf";
        return true;
    });
    auto* app = dynamic_cast<ZeblinApp*>(wxTheApp);
    ASSERT_TRUE(app);
    // The default font belongs to the application object, which other tests share, so it is
    // restored after the loop.
    const wxString oldDefault = app->defaultTextFont;
    const struct {
        const char* fontName;
        const char* defaultFont;
        int size;
        int family;
        int expectedSize;
    } cases[] = {
        {"Known Sans", "", 0, VTK_FONT_FILE, 21},
        {"Nowhere", "Known Sans", 14, VTK_COURIER, 14},
        {"", "Known Sans", 0, VTK_FONT_FILE, 21},
        {"", "", 16, VTK_COURIER, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontName);
        profile->FontName = c.fontName;
        app->defaultTextFont = c.defaultFont;
        vtkNew<vtkTextProperty> text;
        // These starting values differ from what the call should produce: Courier and 21 show what
        // is kept, while bold, italic and shadow must each be switched off.
        text->SetFontFamily(VTK_COURIER);
        text->SetFontSize(21);
        text->BoldOn();
        text->ItalicOn();
        text->ShadowOn();
        const double color[3] = {0.2, 0.4, 0.6};
        scene->ApplyTextStyle(text, color, c.size);
        EXPECT_EQ(text->GetFontFamily(), c.family);
        if (c.family == VTK_FONT_FILE) {
            EXPECT_STREQ(text->GetFontFile(), "/fonts/known-sans.ttf");
        }
        EXPECT_EQ(text->GetFontSize(), c.expectedSize);
        EXPECT_FALSE(text->GetBold());
        EXPECT_FALSE(text->GetItalic());
        EXPECT_FALSE(text->GetShadow());
        ExpectColor(text->GetColor(), color, 3, "colour");
    }
    app->defaultTextFont = oldDefault;
    SetFontFileLookup(std::move(previous));
}
