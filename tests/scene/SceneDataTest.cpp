/*
 * SceneData is tested here as the holder of a VTK data set and what is derived from it: bounds,
 * flatness, coordinate fields, array lookup, value ranges, empty arrays of a matching type, and
 * copies. InitFromPointSet comes first in most tests, because it stores the data set and builds
 * the field table that FindField searches. Most objects get a null scene, which these operations
 * do not need. The last two tests create real windows, for the link between new data and the
 * scene's part properties and for values read from a property grid.
 */
#include <gtest/gtest.h>

#include <clocale>

#include <stdexcept>

#include <vtkBitArray.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCharArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkIntArray.h>
#include <vtkLongArray.h>
#include <vtkLongLongArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkShortArray.h>
#include <vtkSignedCharArray.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnsignedIntArray.h>
#include <vtkUnsignedLongArray.h>
#include <vtkUnsignedLongLongArray.h>
#include <vtkUnsignedShortArray.h>

#include "scene/SceneData.h"
#include "support/TestSupport.h"

namespace {

// Points (i, 2i, 3i + zOffset) for i in 0..n-1, or all in the plane z = 2 when flat.
vtkSmartPointer<vtkPolyData> MakePoints(int n, bool flat = false) {
    vtkNew<vtkPoints> points;
    // The offset is 1, so point 4 is (4, 8, 13).
    for (int i = 0; i < n; ++i) points->InsertNextPoint(i, 2.0 * i, flat ? 2.0 : 3.0 * i + 1);
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(points);
    return data;
}

// Reads through variants, so one helper serves numeric arrays of whatever type; a tuple of several
// components is laid out flat.
std::vector<double> Values(vtkAbstractArray* array) {
    std::vector<double> out;
    for (vtkIdType i = 0; i < array->GetNumberOfValues(); ++i)
        out.push_back(array->GetVariantValue(i).ToDouble());
    return out;
}

TEST(SceneDataTest, InitFromPointSetGivesCoordinatesBoundsAndCount) {
    SceneData object(nullptr);
    EXPECT_EQ(object.units, "Unknown");
    auto data = MakePoints(5);
    object.InitFromPointSet(data);
    ASSERT_TRUE(object.fieldTable);
    ASSERT_EQ(object.fieldTable->size(), 3u);
    for (const char* axis : {"X", "Y", "Z"}) ASSERT_NE(object.FindField(axis), nullptr) << axis;
    // Lower case finds the entry registered as "X": the lookup ignores case.
    EXPECT_TRUE(object.FindField("x")->isX);
    EXPECT_EQ(object.FindField("z")->contentType, "Geometry");
    EXPECT_EQ(object.pointCount, 5);
    // The object keeps the data set it was given, not a copy, so later changes to that data reach
    // the object too.
    EXPECT_EQ(object.dataSet.Get(), data.Get());
    // Ordered as minimum and maximum per axis; the maxima are those of the last point, (4, 8, 13).
    const double want[6] = {0, 4, 0, 8, 1, 13};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(object.bounds[i], want[i]) << i;
    // Halfway between the z bounds: (1 + 13) / 2 = 7.
    EXPECT_EQ(object.center[2], 7);
    EXPECT_FALSE(object.isFlat);

    // Called again, it replaces the table rather than adding to it.
    object.InitFromPointSet(MakePoints(2));
    EXPECT_EQ(object.fieldTable->size(), 3u);
    EXPECT_EQ(object.pointCount, 2);
}

TEST(SceneDataTest, FlatObjects) {
    const struct {
        const char* what;
        vtkSmartPointer<vtkPolyData> data;
        bool flat;
    } cases[] = {{"plane z = 2", MakePoints(10, true), true},
                 {"single point", MakePoints(1), true},
                 {"diagonal line", MakePoints(10), false}};
    // Flat means no extent along at least one axis: the plane has none in z and the single point
    // none at all, while the diagonal line spans 9, 18 and 27.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneData object(nullptr);
        object.InitFromPointSet(c.data);
        EXPECT_EQ(object.isFlat, c.flat);
    }
}

TEST(SceneDataTest, ArrayLookupsThrowTheirTexts) {
    SceneData object(nullptr);
    object.InitFromPointSet(MakePoints(3));
    // A sound descriptor whose name matches no array, as opposed to no descriptor at all; the two
    // have different texts, and each text names the method called.
    FieldInfo missing("Velocity", "float", false, "", "");
    const struct {
        const char* what;
        FieldInfo* field;
        bool filtered;
        const char* text;
    } cases[] = {
        {"null, filtered", nullptr, true, "FieldInfo not available in SceneData::GetFilteredArray."},
        {"null, unfiltered", nullptr, false, "FieldInfo not available in SceneData::GetUnfilteredArray."},
        {"missing, filtered", &missing, true, "Array 'Velocity' not found in SceneData::GetFilteredArray."},
        {"missing, unfiltered", &missing, false,
         "Array 'Velocity' not found in SceneData::GetUnfilteredArray."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            if (c.filtered)
                object.GetFilteredArray(c.field);
            else
                object.GetUnfilteredArray(c.field);
            // Reached only if the lookup returned, so a missing exception cannot pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(SceneDataTest, CoordinateArraysFollowTheFilteredCopy) {
    SceneData object(nullptr);
    object.InitFromPointSet(MakePoints(100));
    // A filtered copy holding every tenth point, stored as doubles to cover both point types.
    auto filtered = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToDouble();
    // Ten points, for i = 0, 10 .. 90. The full set keeps its 100, so the length alone tells which
    // of the two an array was taken from.
    for (int i = 0; i < 100; i += 10) points->InsertNextPoint(i, 2.0 * i, 3.0 * i + 1);
    filtered->SetPoints(points);
    object.filteredDataSet = filtered;

    auto y = object.GetFilteredArray(object.FindField("Y"));
    ASSERT_EQ(y->GetNumberOfComponents(), 1);
    // y is 2i, so the steps of ten in i become steps of 20.
    const std::vector<double> wantY = {0, 20, 40, 60, 80, 100, 120, 140, 160, 180};
    EXPECT_EQ(Values(y), wantY);
    auto z = object.GetUnfilteredArray(object.FindField("Z"));
    ASSERT_EQ(z->GetNumberOfTuples(), 100);
    // The unfiltered lookup ignores the filtered copy: the last point has z = 3 * 99 + 1 = 298.
    EXPECT_EQ(z->GetVariantValue(99).ToDouble(), 298);
    EXPECT_EQ(object.GetUnfilteredArray(object.FindField("X"))->GetVariantValue(7).ToDouble(), 7);
}

TEST(SceneDataTest, NamedArraysComeFromPointDataThenCellDataShared) {
    auto data = MakePoints(4);
    vtkNew<vtkCellArray> verts;
    // One vertex cell per point, so the data set has the 4 cells that the Material values belong
    // to.
    for (vtkIdType i = 0; i < 4; ++i) verts->InsertNextCell(1, &i);
    data->SetVerts(verts);
    vtkNew<vtkFloatArray> pressure;
    pressure->SetName("Pressure");
    for (float v : {5.f, -1.f, 3.f, 2.f}) pressure->InsertNextValue(v);
    data->GetPointData()->AddArray(pressure);
    vtkNew<vtkIntArray> material;
    material->SetName("Material");
    for (int v : {7, 9, 8, 7}) material->InsertNextValue(v);
    data->GetCellData()->AddArray(material);

    SceneData object(nullptr);
    object.index = 2;
    object.InitFromPointSet(data);
    FieldInfo pressureField("Pressure", "float", false, "", "");
    FieldInfo materialField("Material", "int", true, "", "");
    // Pointer equality: the stored array itself is handed out, so writing to the result would
    // change the object's data.
    EXPECT_EQ(object.GetFilteredArray(&pressureField).Get(), static_cast<vtkAbstractArray*>(pressure));
    EXPECT_EQ(object.GetUnfilteredArray(&materialField).Get(), static_cast<vtkAbstractArray*>(material));

    zeblin::test::LogRecorder log;
    // Outside the values of both arrays, so a range left unwritten would be noticed.
    double range[2] = {-100, -100};
    EXPECT_TRUE(object.GetFieldRange(&materialField, range, true, false));
    EXPECT_EQ(range[0], 7);
    EXPECT_EQ(range[1], 9);
    // This call also made Material the active cell scalars, a side effect on the data set beyond
    // filling the range.
    EXPECT_STREQ(data->GetCellData()->GetScalars()->GetName(), "Material");
    EXPECT_TRUE(object.GetFieldRange(&pressureField, range, false, true));
    EXPECT_EQ(range[0], -1);
    EXPECT_EQ(range[1], 5);
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);  // the quiet call posts nothing
    // The number shown is index + 1, so index 2 appears as #3.
    EXPECT_EQ(lines[0].text, "#3 Material range is 7 to 9.");

    // Coordinates come from the bounds, report false and post nothing.
    EXPECT_FALSE(object.GetFieldRange(object.FindField("Y"), range, false, false));
    // Y is 2i for i = 0 .. 3, hence 0 to 6. The range is filled although the call returns false,
    // so false does not mean that range is unusable for coordinates.
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 6);
    FieldInfo absent("Nothing", "float", false, "", "");
    EXPECT_FALSE(object.GetFieldRange(&absent, range, false, false));
    EXPECT_FALSE(object.GetFieldRange(nullptr, range, false, false));
    // A field without an array and a null field both fail quietly: the count is still the one line
    // from Material.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(SceneDataTest, CreateArrayFromArrayKeepsWidthAndSign) {
    struct Case {
        vtkSmartPointer<vtkDataArray> given;
        const char* wantClass;
    };
    // Most types map to their own class. The exceptions are signed char, which becomes
    // vtkCharArray, and vtkIdTypeArray, which becomes vtkLongLongArray and so relies on 64-bit
    // ids.
    const Case cases[] = {
        {vtkSmartPointer<vtkCharArray>::New(), "vtkCharArray"},
        {vtkSmartPointer<vtkSignedCharArray>::New(), "vtkCharArray"},
        {vtkSmartPointer<vtkUnsignedCharArray>::New(), "vtkUnsignedCharArray"},
        {vtkSmartPointer<vtkShortArray>::New(), "vtkShortArray"},
        {vtkSmartPointer<vtkUnsignedShortArray>::New(), "vtkUnsignedShortArray"},
        {vtkSmartPointer<vtkIntArray>::New(), "vtkIntArray"},
        {vtkSmartPointer<vtkUnsignedIntArray>::New(), "vtkUnsignedIntArray"},
        {vtkSmartPointer<vtkLongArray>::New(), "vtkLongArray"},
        {vtkSmartPointer<vtkUnsignedLongArray>::New(), "vtkUnsignedLongArray"},
        {vtkSmartPointer<vtkFloatArray>::New(), "vtkFloatArray"},
        {vtkSmartPointer<vtkDoubleArray>::New(), "vtkDoubleArray"},
        {vtkSmartPointer<vtkIdTypeArray>::New(), "vtkLongLongArray"},
        {vtkSmartPointer<vtkLongLongArray>::New(), "vtkLongLongArray"},
        {vtkSmartPointer<vtkUnsignedLongLongArray>::New(), "vtkUnsignedLongLongArray"},
    };
    zeblin::test::LogRecorder log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wantClass);
        // Name, components and tuples are set so that the checks below show the name and the
        // contents are not carried over; the new array starts empty and the caller has to name it.
        c.given->SetName("source");
        c.given->SetNumberOfComponents(3);
        c.given->SetNumberOfTuples(4);
        auto made = SceneData::CreateArrayFromArray(c.given);
        ASSERT_TRUE(made);
        EXPECT_STREQ(made->GetClassName(), c.wantClass);
        EXPECT_EQ(made->GetNumberOfTuples(), 0);
        EXPECT_EQ(made->GetName(), nullptr);
    }
    EXPECT_TRUE(log.Lines().empty());
    // A 64-bit value survives a trip through the new long array.
    vtkNew<vtkLongArray> wide;
    auto copy = SceneData::CreateArrayFromArray(wide);
    // Creates the slot first, because SetValue writes to an existing index and does not grow the
    // array.
    copy->InsertNextTuple1(0);
    // Above 4294967295, the largest value of 32 bits, so a narrower array would lose it; this
    // needs a platform whose long has 64 bits.
    vtkLongArray::SafeDownCast(copy)->SetValue(0, 5000000000L);
    EXPECT_EQ(vtkLongArray::SafeDownCast(copy)->GetValue(0), 5000000000L);

    vtkNew<vtkBitArray> bits;
    // A type without a counterpart gives null and one log line instead of an exception, so callers
    // have to test the result.
    EXPECT_FALSE(SceneData::CreateArrayFromArray(bits));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Unhandled data type 1 in SceneData::CreateArrayFromArray");
}

TEST(SceneDataTest, CopySharesDataButNotTheFieldTable) {
    auto original = std::make_shared<SceneData>(nullptr);
    original->InitFromPointSet(MakePoints(3));
    original->partName = "Object1";
    original->color[3] = 0.5;
    original->index = 4;
    auto copy = std::make_shared<SceneData>(*original);
    EXPECT_EQ(copy->dataSet.Get(), original->dataSet.Get());
    EXPECT_EQ(copy->partName, "Object1");
    EXPECT_EQ(copy->color[3], 0.5);
    // bounds[3] is the upper y limit, 2 * 2 = 4: derived values are copied along and need no
    // recomputing.
    EXPECT_EQ(copy->bounds[3], 4);
    EXPECT_EQ(copy->pointCount, 3);
    // The copy has no field table at all, so it needs InitFromPointSet before its fields can be
    // looked up.
    EXPECT_FALSE(copy->fieldTable);
    // Frees the original while the copy lives on; the shared data set must survive that for the
    // next call to work.
    original.reset();  // deleting the original's descriptors leaves the copy sound
    copy->InitFromPointSet(copy->dataSet);
    EXPECT_EQ(copy->fieldTable->size(), 3u);
}

}  // namespace

#include <vtkContextView.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "export/EditPartPropertiesDialog.h"
#include "scene/PartProperties.h"
#include "scene/Scene3D.h"

namespace {

// SetDataSet also clears the scene's partPropertyItems, which describe sub-shapes of the old data,
// but only when the object has a properties dialog. The same object is given data twice, first
// without a dialog and then with one.
TEST(SceneDataTest, NewDataDropsTheOwnersSubShapePropertiesOnlyWithADialog) {
    ZEBLIN_REQUIRE_DISPLAY();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scene");
    {
        // The inner block ends the object, the scene and the view, in that order, before the frame
        // they were built with is destroyed.
        vtkNew<vtkContextView> view;
        Scene3D scene(frame, nullptr, view.Get());
        scene.partPropertyItems["a"] = std::make_unique<PartProperties>(
            PickingKind::PickFace, new wxDialog(frame, wxID_ANY, "a"), nullptr);
        SceneData object(&scene);
        object.SetDataSet(MakePoints(2));
        EXPECT_EQ(scene.partPropertyItems.size(), 1u);  // no dialog of its own: entries stay
        object.partPropertiesDialog =
            reinterpret_cast<EditPartPropertiesDialog*>(frame);  // only tested for null
        // The same call as before; only the dialog pointer differs, and now the entry goes while
        // the new 3 points are stored as usual.
        object.SetDataSet(MakePoints(3));
        EXPECT_TRUE(scene.partPropertyItems.empty());
        EXPECT_EQ(object.dataSet->GetNumberOfPoints(), 3);
    }
    frame->Destroy();
}

// GetPartPropertyValue turns a grid property into text for each kind of property. The grid is
// filled by hand, so the values do not depend on what the dialog adds by itself.
TEST(SceneDataTest, PartPropertyValuesAreReadFromThePartsDialog) {
    ZEBLIN_REQUIRE_DISPLAY();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scene");
    {
        auto part = std::make_shared<SceneData>(nullptr);
        // Asking is allowed before a dialog exists, so callers need not check for one first.
        EXPECT_EQ(part->GetPartPropertyValue("Wall"), "");  // never edited: no dialog

        auto* dialog = new EditPartPropertiesDialog(part, nullptr, frame, wxID_ANY, "Part");
        // The part finds its grid through this pointer; without it the calls below would be
        // answered as for a part never edited.
        part->partPropertiesDialog = dialog;
        wxPropertyGrid* grid = dialog->propertyGrid;
        grid->Append(new wxBoolProperty("Wall", wxPG_LABEL, true));
        grid->Append(new wxBoolProperty("Inlet", wxPG_LABEL, false));
        // A letter outside ASCII and an ampersand: the text must come back as UTF-8 bytes with the
        // ampersand untouched.
        grid->Append(new wxStringProperty("Patch", wxPG_LABEL, wxString::FromUTF8("W\xc3\xa4rme & 1")));
        grid->Append(new wxIntProperty("Level", wxPG_LABEL, -3));
        wxPGChoices kinds;
        kinds.Add("wall", 0);
        kinds.Add("patch", 1);
        // Choice 1 is selected, and the result is its label "patch", not the number 1. Booleans do
        // the opposite and give 1 or 0 instead of a word.
        grid->Append(new wxEnumProperty("Kind", wxPG_LABEL, kinds, 1));

        const struct {
            const char* name;
            std::string value;
        } cases[] = {
            {"Wall", "1"},   {"Inlet", "0"},    {"Patch", "W\xc3\xa4rme & 1"},
            {"Level", "-3"}, {"Kind", "patch"}, {"Outlet", ""},  // no such property
        };
        for (const auto& c : cases) EXPECT_EQ(part->GetPartPropertyValue(c.name), c.value) << c.name;

        grid->SetPropertyValue("Wall", false);
        EXPECT_EQ(part->GetPartPropertyValue("Wall"), "0");  // the grid's current value, not the first
        // A real reaches the writers with "." whatever the user's language.
        grid->Append(new wxFloatProperty("Speed", wxPG_LABEL, 2.5));
        // A null locale only queries the current one. The result is copied into a string because a
        // later setlocale call may overwrite the buffer it points to.
        const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
        // German writes 2,5, so text formatted by the C locale would show a comma. The locale has
        // to be installed, or the test ends here as failed.
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.utf8"), nullptr);
        EXPECT_EQ(part->GetPartPropertyValue("Speed"), "2.5");
        // The locale belongs to the whole process, so it is put back before other tests format
        // numbers.
        std::setlocale(LC_NUMERIC, numeric.c_str());
        EXPECT_EQ(part->GetPartPropertyValue("Speed"), "2.5");
        // Cleared before the dialog is destroyed, so the part does not keep a pointer to a window
        // that is gone.
        part->partPropertiesDialog = nullptr;
        dialog->Destroy();
    }
    frame->Destroy();
}

}  // namespace
