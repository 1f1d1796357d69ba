// VTK legacy and XML files read as one object whose arrays become fields.
#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>
#include <vtkStringArray.h>
#include <vtkStructuredGrid.h>
#include <vtkStructuredGridWriter.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>
#include <vtkXMLPolyDataWriter.h>

#include "export/PointTextWriter.h"
#include "import/Readers.h"
#include "import/VtkDataReaders.h"
#include "scene/FilterExpression.h"
#include "support/FakeReaderReporter.h"
#include "views/DistributionBinning.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

// Takes a new array of a concrete type and returns the same one filled, so a call can stand inside
// AddArray. The caller picks the number type; the values are set as doubles and converted by the
// array.
vtkSmartPointer<vtkDataArray> Array(vtkSmartPointer<vtkDataArray> array, const char* name, int components,
                                    vtkIdType tuples) {
    array->SetName(name);
    // The component count has to be set before the tuple count, because the storage is sized from
    // both.
    array->SetNumberOfComponents(components);
    array->SetNumberOfTuples(tuples);
    // Component c of tuple i becomes 10c + i, so a value tells where it came from: 15 is component
    // 1 of tuple 5. The tests below take their expected numbers from this rule. It is unambiguous
    // only while i stays below 10 or the component is known.
    for (vtkIdType i = 0; i < tuples; ++i)
        for (int c = 0; c < components; ++c) array->SetComponent(i, c, 10.0 * c + static_cast<double>(i));
    return array;
}

// Two hexahedra side by side with a vector, a tensor, a "z" point array and a pressure cell array.
std::string WriteTwoHexahedra(const TempDir& dir, bool binary) {
    vtkNew<vtkPoints> points;
    // The x index runs fastest, so id below finds point (i, j, k) at i + 3j + 6k. The tuple counts
    // passed to Array have to follow this grid: 12 for point arrays and 2 for cell arrays.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) points->InsertNextPoint(i, j, k);
    vtkNew<vtkUnstructuredGrid> grid;
    grid->SetPoints(points);
    auto id = [](int i, int j, int k) { return static_cast<vtkIdType>(i + 3 * j + 6 * k); };
    for (int c = 0; c < 2; ++c) {
        // The bottom quad goes around its edge, then the top quad does the same, as VTK_HEXAHEDRON
        // requires. The cells meet in points 1, 4, 7 and 10.
        vtkIdType hex[8] = {id(c, 0, 0), id(c + 1, 0, 0), id(c + 1, 1, 0), id(c, 1, 0),
                            id(c, 0, 1), id(c + 1, 0, 1), id(c + 1, 1, 1), id(c, 1, 1)};
        grid->InsertNextCell(VTK_HEXAHEDRON, 8, hex);
    }
    grid->GetPointData()->AddArray(Array(vtkSmartPointer<vtkFloatArray>::New(), "velocity", 3, 12));
    grid->GetPointData()->AddArray(Array(vtkSmartPointer<vtkDoubleArray>::New(), "stress", 9, 12));
    // The lower-case name would become Z when capitalized and so meet the field of the z
    // coordinate.
    grid->GetPointData()->AddArray(Array(vtkSmartPointer<vtkFloatArray>::New(), "z", 1, 12));
    grid->GetCellData()->AddArray(Array(vtkSmartPointer<vtkIntArray>::New(), "pressure", 1, 2));
    // The name depends on the encoding, so both variants can lie in one directory, as the test of
    // cut files needs.
    const std::string path = dir.File(binary ? "binary.vtk" : "grid.vtk");
    vtkNew<vtkUnstructuredGridWriter> writer;
    writer->SetInputData(grid);
    writer->SetFileName(path.c_str());
    if (binary) writer->SetFileTypeToBinary();
    writer->Write();
    return path;
}

std::string WriteVtp(const TempDir& dir, const std::string& name, vtkPolyData* data, bool compressed) {
    const std::string path = dir.File(name);
    vtkNew<vtkXMLPolyDataWriter> writer;
    writer->SetInputData(data);
    writer->SetFileName(path.c_str());
    writer->SetDataModeToAppended();
    // The compressor is set in both branches because VTK's XML writers compress with zlib by
    // default; leaving it out would not give an uncompressed file.
    if (compressed)
        writer->SetCompressorTypeToZLib();
    else
        writer->SetCompressorTypeToNone();
    writer->Write();
    return path;
}

// The default resolution is enough here. The source also makes point normals, which the reader is
// expected to split into fields.
vtkSmartPointer<vtkPolyData> Sphere() {
    vtkNew<vtkSphereSource> sphere;
    sphere->Update();
    return sphere->GetOutput();
}

}  // namespace

TEST(VtkDataReaders, UnstructuredGridGivesItsSurfaceAndFieldsFromItsArrays) {
    TempDir dir;
    // Both encodings have to give the same object, so one set of expectations serves both passes.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        // A new harness for each pass keeps the objects and errors of one pass out of the counts
        // of the next.
        ReaderHarness h;
        const wxString path = wxString::FromUTF8(WriteTwoHexahedra(dir, binary));
        ASSERT_TRUE(ReadVtkFile(h.context, path, "g", false, h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        const SceneData& object = *h.objects[0];
        auto* polyData = vtkPolyData::SafeDownCast(object.dataSet);
        ASSERT_TRUE(polyData);
        // All 12 grid points lie on the outside, so taking the surface drops none. The value
        // checks below also rely on the points keeping their numbers.
        EXPECT_EQ(polyData->GetNumberOfPoints(), 12);
        EXPECT_EQ(polyData->GetNumberOfPolys(), 10);  // the outer faces, not the shared one
        EXPECT_TRUE(object.isShape);
        EXPECT_EQ(object.shapeKind, "Object");
        EXPECT_EQ(object.groupName, "g");

        // Thirteen names: one from the pressure, six from the nine-component stress, three from
        // the velocity and three coordinates. The "z" array adds none, as Z is already the
        // coordinate.
        EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"Pressure", "StressX", "StressXY", "StressXZ",
                                                                "StressY", "StressYZ", "StressZ", "VelocityX",
                                                                "VelocityY", "VelocityZ", "X", "Y", "Z"}));
        vtkPointData* pointData = polyData->GetPointData();
        // The split replaces the source arrays: the vector and the tensor are gone under their old
        // names, so their values are not held twice.
        EXPECT_FALSE(pointData->GetAbstractArray("velocity"));
        EXPECT_FALSE(pointData->GetAbstractArray("stress"));
        ASSERT_TRUE(pointData->GetArray("VelocityY"));
        EXPECT_EQ(pointData->GetArray("VelocityY")->GetNumberOfComponents(), 1);
        // Component 1 of point 5 by the rule in Array: 10 * 1 + 5 = 15.
        EXPECT_DOUBLE_EQ(pointData->GetArray("VelocityY")->GetComponent(5, 0), 15.0);
        EXPECT_DOUBLE_EQ(pointData->GetArray("StressXZ")->GetComponent(2, 0), 52.0);
        EXPECT_TRUE(pointData->GetAbstractArray("z"));  // keeps its name, no field
        // Cell arrays are renamed where they are and stay cell data; they are not moved to the
        // points.
        EXPECT_TRUE(polyData->GetCellData()->GetAbstractArray("Pressure"));
        EXPECT_FALSE(polyData->GetCellData()->GetAbstractArray("pressure"));
        // The array was filled as integers, yet the field made for it has the type "float".
        EXPECT_EQ(object.fieldTable->at("Pressure")->dataType, "float");
        EXPECT_TRUE(h.reporter.Errors().empty());
    }
}

// VTK's legacy readers load only the first SCALARS section unless they are told to read all of
// them. With that default, density would be lost without an error.
TEST(VtkDataReaders, EveryScalarsSectionOfALegacyFileBecomesAField) {
    TempDir dir;
    // One triangle on three points. In "POLYGONS 1 4" the 1 is the number of polygons and the 4
    // counts the integers that follow: the size 3 and three point numbers.
    const std::string path =
        dir.Write("two.vtk",
                  "# vtk DataFile Version 3.0\ntwo scalars\nASCII\nDATASET POLYDATA\n"
                  "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nPOLYGONS 1 4\n3 0 1 2\n"
                  "POINT_DATA 3\nSCALARS temperature float 1\nLOOKUP_TABLE default\n1 2 3\n"
                  "SCALARS density float 1\nLOOKUP_TABLE default\n4 5 6\n");
    ReaderHarness h;
    ASSERT_TRUE(ReadVtkFile(h.context, wxString::FromUTF8(path), "", false, h.objects));
    EXPECT_EQ(FieldNames(*h.objects[0]), (std::vector<std::string>{"Density", "Temperature", "X", "Y", "Z"}));
}

// VTK's own structured grid reader takes any word that starts with "field" for field data while it
// looks for the extent, and crashes on one that starts none.
TEST(VtkDataReaders, StructuredGridsWithWordsThatStartWithFieldAreRead) {
    TempDir dir;
    vtkNew<vtkPoints> points;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) points->InsertNextPoint(i, j, 0);
    vtkNew<vtkStructuredGrid> grid;
    // The dimensions have to multiply to the number of points, 2 * 2 * 1 = 4, and the points have
    // to come with i running fastest as in the loop above.
    grid->SetDimensions(2, 2, 1);
    grid->SetPoints(points);
    // Puts a word into the file that starts with "field" but opens no field data. The array "run"
    // below adds real field data, so the reader meets both kinds.
    grid->GetPointData()->AddArray(Array(vtkSmartPointer<vtkFloatArray>::New(), "field_t", 1, 4));
    vtkNew<vtkIntArray> run;
    run->SetName("run");
    run->InsertNextValue(7);
    grid->GetFieldData()->AddArray(run);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        const std::string path = dir.File(binary ? "field-binary.vtk" : "field.vtk");
        vtkNew<vtkStructuredGridWriter> writer;
        writer->SetInputData(grid);
        writer->SetFileName(path.c_str());
        if (binary) writer->SetFileTypeToBinary();
        // Write returns 1 on success. Stopping here keeps a failed write from looking like a fault
        // of the reader.
        ASSERT_EQ(writer->Write(), 1);
        ReaderHarness h;
        ASSERT_TRUE(ReadVtkFile(h.context, wxString::FromUTF8(path), "", false, h.objects));
        EXPECT_EQ(h.objects[0]->pointCount, 4);
        // The array "run" belongs to the whole grid and not to its points, so it gives no field.
        // Of "field_t" only the first letter changes.
        EXPECT_EQ(FieldNames(*h.objects[0]), (std::vector<std::string>{"Field_t", "X", "Y", "Z"}));
        EXPECT_TRUE(h.reporter.Errors().empty());
    }
}

TEST(VtkDataReaders, XmlPolyDataInEveryEncodingAndTheSurfaceFlag) {
    TempDir dir;
    // Three points, each with a vertex cell of its own and no polygons: the input for which the
    // surface flag has to be false.
    vtkNew<vtkPolyData> vertices;
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    for (int i = 0; i < 3; ++i) {
        points->InsertNextPoint(i, 0, 0);
        verts->InsertNextCell(1);
        verts->InsertCellPoint(i);
    }
    vertices->SetPoints(points);
    vertices->SetVerts(verts);
    auto sphere = Sphere();
    struct Case {
        std::string path;
        // The expected isShape. It also tells which cases come from the sphere and so have
        // normals.
        bool surface;
        vtkIdType points;
    } cases[] = {
        {WriteVtp(dir, "compressed.vtp", sphere, true), true, sphere->GetNumberOfPoints()},
        {WriteVtp(dir, "appended.vtp", sphere, false), true, sphere->GetNumberOfPoints()},
        {WriteVtp(dir, "vertices.vtp", vertices, false), false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ReaderHarness h;
        ASSERT_TRUE(ReadVtpFile(h.context, wxString::FromUTF8(c.path), "", false, h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        EXPECT_EQ(h.objects[0]->isShape, c.surface);
        EXPECT_EQ(h.objects[0]->pointCount, c.points);
        // The sphere's normals become NormalsX/Y/Z.
        if (c.surface) {
            // Only the sphere cases are asked, since the vertices were written without any arrays.
            EXPECT_TRUE(h.objects[0]->FindField("NormalsZ"));
        }
    }
}

// String and unnamed arrays, and arrays of the coordinate names, stay in the data set without fields.
TEST(VtkDataReaders, ArraysWithoutFieldType) {
    vtkNew<vtkPolyData> polyData;
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(0, 0, 0);
    polyData->SetPoints(points);
    vtkNew<vtkStringArray> text;
    text->SetName("label");
    text->InsertNextValue("a");
    polyData->GetPointData()->AddArray(text);
    vtkNew<vtkFloatArray> unnamed;
    // The array gets a value but no name, so there is nothing to call a field by.
    unnamed->InsertNextValue(1);
    polyData->GetPointData()->AddArray(unnamed);
    polyData->GetPointData()->AddArray(Array(vtkSmartPointer<vtkFloatArray>::New(), "X", 1, 1));
    polyData->GetPointData()->AddArray(Array(vtkSmartPointer<vtkFloatArray>::New(), "heat", 1, 1));

    auto profile = std::make_shared<Profile>();
    // The field is defined as "int" before the float array "heat" arrives. The two meet only after
    // the array's name is capitalized, so this covers the renaming and the lookup in the profile
    // together.
    profile->AddField("Heat", "int", true, "", "");
    SceneData object(nullptr);
    // AddArrayFields works on an object that already has its point set, so this call comes first.
    object.InitFromPointSet(polyData);
    AddArrayFields(object, profile, polyData->GetPointData());
    // X is listed once although the points have an x coordinate and there is an array of that name
    // too.
    EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"Heat", "X", "Y", "Z"}));
    EXPECT_EQ(object.FindField("Heat")->dataType, "int");  // the profile's definition wins
    // All four are still there: label, the unnamed one, X and heat. None was dropped, and heat was
    // not copied to a second array.
    EXPECT_EQ(polyData->GetPointData()->GetNumberOfArrays(), 4);
    EXPECT_TRUE(polyData->GetPointData()->GetAbstractArray("label"));
    EXPECT_TRUE(polyData->GetPointData()->GetAbstractArray("X"));
}

TEST(VtkDataReaders, MissingCutAndForeignFilesGiveAMessageAndNoObject) {
    TempDir dir;
    const std::string legacy = WriteTwoHexahedra(dir, false), binary = WriteTwoHexahedra(dir, true);
    const std::string xml = WriteVtp(dir, "s.vtp", Sphere(), true);
    using Reader = bool (*)(ReaderContext&, const wxString&, const wxString&, bool, SceneDataList&);
    struct Case {
        const char* what;
        // Both readers have the same signature, so a plain function pointer is enough to put them
        // in one table.
        Reader read;
        std::string path;
        // A format for the start of the message, with %s for the path. Where it ends after
        // "failed: " the reason is left open, and the length check below makes sure there is one.
        std::string message;
    } cases[] = {
        {"missing legacy", ReadVtkFile, dir.File("none.vtk"), "Loading of '%s' failed: 20002."},
        {"cut legacy", ReadVtkFile, zeblin::test::WriteFirstHalf(dir, legacy, "cut.vtk"),
         "Unable to read '%s': the file holds less data than its header declares."},
        {"cut binary legacy", ReadVtkFile, zeblin::test::WriteFirstHalf(dir, binary, "cut-b.vtk"),
         "Unable to read '%s': the file holds less data than its header declares."},
        {"XML as legacy", ReadVtkFile, dir.Write("xml.vtk", ReadFileBytes(xml)),
         "Loading of '%s' failed: 20003."},
        {"missing XML", ReadVtpFile, dir.File("none.vtp"), "Loading of '%s' failed: "},
        {"cut XML", ReadVtpFile, zeblin::test::WriteFirstHalf(dir, xml, "cut.vtp"),
         "Unable to read '%s': the file holds less data than its header declares."},
        {"legacy as XML", ReadVtpFile, dir.Write("legacy.vtp", ReadFileBytes(legacy)),
         "Loading of '%s' failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        EXPECT_FALSE(c.read(h.context, wxString::FromUTF8(c.path), "", false, h.objects));
        // A failed read must not leave a partly filled object in the list, where a caller could
        // take it for a result.
        EXPECT_TRUE(h.objects.empty());
        const auto errors = h.reporter.Errors();
        // One failure gives one message, even if several VTK readers complain about the same file.
        // This is an ASSERT because errors[0] is used next.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(
            errors[0].StartsWith(wxString::Format(wxString::FromUTF8(c.message), wxString::FromUTF8(c.path))))
            << errors[0];
        // A reason follows, never an empty one.
        const wxString bare = wxString::Format(
            c.message.rfind("Loading", 0) == 0 ? "Loading of '%s' failed: ." : "Unable to read '%s': .",
            wxString::FromUTF8(c.path));
        // The bare text is what the message would be with an empty reason, for instance "Loading
        // of 'a.vtk' failed: .", so a longer message has to hold a reason.
        EXPECT_GT(errors[0].length(), bare.length());
        EXPECT_TRUE(errors[0].EndsWith("."));
    }
}

// Fields split from vectors of floats and of integers keep those types (no doubles twice the size),
// and the users of fields take them as they come: the filter, the distribution chart's counting and
// the point text export.
TEST(VtkDataReaders, FieldsSplitFromFloatAndIntegerVectorsServeTheirUsers) {
    TempDir dir;
    const vtkIdType n = 8;
    vtkNew<vtkPolyData> cloud;
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> vertices;
    for (vtkIdType i = 0; i < n; ++i) {
        // The three coordinates differ in their pattern, so mixed-up columns show in the export:
        // point 3 lies at (3, 1, 0).
        points->InsertNextPoint(static_cast<double>(i), static_cast<double>(i % 2),
                                static_cast<double>(i % 3));
        // Each point gets a vertex cell of its own; the call reads one point number through the
        // pointer.
        vertices->InsertNextCell(1, &i);
    }
    cloud->SetPoints(points);
    cloud->SetVerts(vertices);
    // Component c of point i holds 10 c + i.
    cloud->GetPointData()->AddArray(Array(vtkSmartPointer<vtkIntArray>::New(), "counts", 3, n));
    cloud->GetPointData()->AddArray(Array(vtkSmartPointer<vtkFloatArray>::New(), "velocity", 3, n));
    ReaderHarness h;
    ASSERT_TRUE(ReadVtpFile(h.context, wxString::FromUTF8(WriteVtp(dir, "typed.vtp", cloud, true)), "", false,
                            h.objects));
    SceneData& object = *h.objects[0];
    vtkPointData* pointData = object.dataSet->GetPointData();
    // The type is compared with that of the source vector. A split that went through doubles would
    // give the right values and still fail here.
    for (const char* name : {"CountsX", "CountsY", "CountsZ"})
        EXPECT_EQ(pointData->GetArray(name)->GetDataType(), VTK_INT) << name;
    for (const char* name : {"VelocityX", "VelocityY", "VelocityZ"})
        EXPECT_EQ(pointData->GetArray(name)->GetDataType(), VTK_FLOAT) << name;

    std::vector<std::string> tokens;
    // CountsX holds i, so the first clause keeps points 0 to 4. VelocityY holds 10 + i, so the
    // second keeps points 2 to 7. Both hold for 2, 3 and 4.
    TokenizeFilterExpression("CountsX < 5 and VelocityY >= 12", tokens);
    const FilterParseResult parsed =
        ParseFilterTokens(tokens, [&](const std::string& name) { return object.FindField(name) != nullptr; });
    ASSERT_EQ(parsed.error, FilterError::None);
    std::vector<FilterOperand> operands;
    // ApplyParsedFilter gets the clauses and the operands as two lists, so the operands are added
    // in clause order, one for each clause.
    for (const FilterClause& clause : parsed.filter.clauses) {
        FilterOperand operand;
        operand.array = pointData->GetArray(clause.field.c_str());
        operands.push_back(operand);
    }
    const vtkSmartPointer<vtkPolyData> kept = ApplyParsedFilter(object.dataSet, parsed.filter, operands);
    EXPECT_EQ(kept->GetNumberOfPoints(), 3);  // points 2, 3 and 4

    DistributionSpec integers;
    // CountsX holds the whole numbers 0 to 7. With both ends included that makes eight values for
    // eight bins, one in each.
    integers.min = 0;
    integers.max = 7;
    integers.bins = 8;
    integers.integer = true;
    EXPECT_EQ(BinDistribution(pointData->GetArray("CountsX"), nullptr, n, integers).counts,
              std::vector<long long>(8, 1));
    DistributionSpec reals;
    // VelocityZ holds 20 to 27. Four bins over 20 to 28 are 2 wide, so the first takes 20 and 21
    // and the last 26 and 27. No value lies on the upper limit.
    reals.min = 20;
    reals.max = 28;
    reals.bins = 4;
    EXPECT_EQ(BinDistribution(pointData->GetArray("VelocityZ"), nullptr, n, reals).counts,
              (std::vector<long long>{2, 2, 2, 2}));

    const std::string text = dir.File("points.csv");
    FakeReaderReporter writing;
    ASSERT_TRUE(WritePointTextFile(writing, &object, wxString::FromUTF8(text), ',', false, false, 0, "%g"));
    const std::string written = ReadFileBytes(text);
    // The row of point 3: its coordinates 3, 1, 0, then the counts 3, 13, 23 and the velocities 3,
    // 13, 23. With "%g" a float that is whole prints without decimals, so both types look alike.
    // Only this row is searched for, which leaves the heading open.
    EXPECT_NE(written.find("3,1,0,3,13,23,3,13,23\n"), std::string::npos) << written;
}
