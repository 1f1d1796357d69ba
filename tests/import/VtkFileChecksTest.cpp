// Damaged VTK legacy and XML files: cut at any byte, lying counts and extents, headers and names read
// otherwise than VTK reads them, kinds of data set the program does not read, and data sets whose
// arrays do not match their points and cells. Good files are written by VTK's writers here and
// damaged from there, and some were written by VTK's writers elsewhere (tests/import/data/peers/vtk).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <vtkAppendFilter.h>
#include <vtkCellArray.h>
#include <vtkCallbackCommand.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkFieldData.h>
#include <vtkFloatArray.h>
#include <vtkGenericDataObjectReader.h>
#include <vtkGenericDataObjectWriter.h>
#include <vtkIdTypeArray.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkRectilinearGrid.h>
#include <vtkSphereSource.h>
#include <vtkStringArray.h>
#include <vtkStructuredGrid.h>
#include <vtkUnstructuredGrid.h>
#include <vtkXMLImageDataWriter.h>
#include <vtkXMLMultiBlockDataWriter.h>
#include <vtkXMLPolyDataWriter.h>
#include <vtkXMLRectilinearGridWriter.h>
#include <vtkXMLStructuredGridWriter.h>
#include <vtkXMLUnstructuredGridWriter.h>
#include <vtkXMLGenericDataObjectReader.h>
#include <vtkXMLWriter.h>

#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "import/VtkFileChecks.h"
#include "import/VtkLegacyFileCheck.h"
#include "import/VtkXmlFileCheck.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"
#include "support/TestDataDir.h"

using namespace zeblin::test;

namespace {

const std::string kShorter = "the file holds less data than its header declares";

// A point vector, a cell scalar, a scalars section and a field-data array on any data set.
void AddArrays(vtkDataSet* data) {
    vtkNew<vtkFloatArray> velocity;
    velocity->SetName("velocity");
    velocity->SetNumberOfComponents(3);
    velocity->SetNumberOfTuples(data->GetNumberOfPoints());
    for (vtkIdType i = 0; i < velocity->GetNumberOfValues(); ++i) velocity->SetValue(i, 0.5f * i);
    data->GetPointData()->AddArray(velocity);
    vtkNew<vtkFloatArray> temperature;
    temperature->SetName("temperature");
    temperature->SetNumberOfTuples(data->GetNumberOfPoints());
    for (vtkIdType i = 0; i < temperature->GetNumberOfValues(); ++i) temperature->SetValue(i, 20.0f + i);
    data->GetPointData()->SetScalars(temperature);
    vtkNew<vtkDoubleArray> pressure;
    pressure->SetName("pressure");
    pressure->SetNumberOfTuples(data->GetNumberOfCells());
    for (vtkIdType i = 0; i < pressure->GetNumberOfValues(); ++i) pressure->SetValue(i, 1.0 + i);
    data->GetCellData()->AddArray(pressure);
    vtkNew<vtkIntArray> run;
    run->SetName("run");
    run->SetNumberOfTuples(2);
    run->SetValue(0, 7);
    run->SetValue(1, 8);
    data->GetFieldData()->AddArray(run);
}

enum class Kind { PolyData, UnstructuredGrid, RectilinearGrid, StructuredGrid, ImageData };

vtkSmartPointer<vtkDataSet> Make(Kind kind) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(5);
    sphere->SetPhiResolution(4);
    sphere->Update();
    vtkSmartPointer<vtkDataSet> data;
    switch (kind) {
        case Kind::PolyData:
            data = sphere->GetOutput();
            break;
        case Kind::UnstructuredGrid: {
            vtkNew<vtkAppendFilter> append;
            append->AddInputData(sphere->GetOutput());
            append->Update();
            data = append->GetOutput();
            break;
        }
        case Kind::RectilinearGrid: {
            auto grid = vtkSmartPointer<vtkRectilinearGrid>::New();
            grid->SetDimensions(3, 2, 2);
            vtkNew<vtkDoubleArray> x, y, z;
            for (double v : {0.0, 1.0, 2.5}) x->InsertNextValue(v);
            for (double v : {0.0, 1.0}) y->InsertNextValue(v), z->InsertNextValue(v);
            grid->SetXCoordinates(x);
            grid->SetYCoordinates(y);
            grid->SetZCoordinates(z);
            data = grid;
            break;
        }
        case Kind::StructuredGrid: {
            auto grid = vtkSmartPointer<vtkStructuredGrid>::New();
            grid->SetDimensions(3, 2, 2);
            vtkNew<vtkPoints> points;
            for (int k = 0; k < 2; ++k)
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 3; ++i) points->InsertNextPoint(i, j + 0.1 * i, k);
            grid->SetPoints(points);
            data = grid;
            break;
        }
        case Kind::ImageData: {
            auto image = vtkSmartPointer<vtkImageData>::New();
            image->SetDimensions(3, 2, 2);
            data = image;
            break;
        }
    }
    AddArrays(data);
    return data;
}

const char* KindName(Kind kind) {
    const char* names[] = {"poly", "ugrid", "rect", "sgrid", "image"};
    return names[static_cast<int>(kind)];
}

std::string WriteLegacy(const TempDir& dir, Kind kind, bool binary) {
    const std::string path = dir.File(std::string(KindName(kind)) + (binary ? "-binary" : "-ascii") + ".vtk");
    vtkNew<vtkGenericDataObjectWriter> writer;
    writer->SetInputData(Make(kind));
    writer->SetFileName(path.c_str());
    if (binary) writer->SetFileTypeToBinary();
    EXPECT_EQ(writer->Write(), 1);
    return path;
}

enum class XmlMode { Ascii, Base64, Base64Compressed, Raw, RawCompressed, AppendedBase64 };

vtkSmartPointer<vtkXMLWriter> XmlWriter(Kind kind) {
    switch (kind) {
        case Kind::PolyData:
            return vtkSmartPointer<vtkXMLPolyDataWriter>::New();
        case Kind::UnstructuredGrid:
            return vtkSmartPointer<vtkXMLUnstructuredGridWriter>::New();
        case Kind::RectilinearGrid:
            return vtkSmartPointer<vtkXMLRectilinearGridWriter>::New();
        case Kind::StructuredGrid:
            return vtkSmartPointer<vtkXMLStructuredGridWriter>::New();
        case Kind::ImageData:
            break;
    }
    return vtkSmartPointer<vtkXMLImageDataWriter>::New();
}

void SetMode(vtkXMLWriter* writer, XmlMode mode) {
    const bool compressed = mode == XmlMode::Base64Compressed || mode == XmlMode::RawCompressed;
    if (compressed)
        writer->SetCompressorTypeToZLib();
    else
        writer->SetCompressorTypeToNone();
    if (mode == XmlMode::Ascii) writer->SetDataModeToAscii();
    if (mode == XmlMode::Base64 || mode == XmlMode::Base64Compressed) writer->SetDataModeToBinary();
    if (mode == XmlMode::Raw || mode == XmlMode::RawCompressed || mode == XmlMode::AppendedBase64) {
        writer->SetDataModeToAppended();
        writer->SetEncodeAppendedData(mode == XmlMode::AppendedBase64);
    }
}

// Written with the extension ".vtp" whatever it holds: the XML reader goes by the file's type.
std::string WriteXml(const TempDir& dir, Kind kind, XmlMode mode) {
    const std::string path =
        dir.File(std::string(KindName(kind)) + "-" + std::to_string(static_cast<int>(mode)) + ".vtp");
    auto writer = XmlWriter(kind);
    writer->SetInputDataObject(Make(kind));
    writer->SetFileName(path.c_str());
    SetMode(writer, mode);
    EXPECT_EQ(writer->Write(), 1);
    return path;
}

struct GoodFile {
    std::string path;
    bool legacy;
    bool dataSet = true;  // false: field data alone, which the reader refuses as no VTK structure it shows
};

std::vector<GoodFile> GoodFiles(const TempDir& dir) {
    std::vector<GoodFile> files;
    for (Kind kind : {Kind::PolyData, Kind::UnstructuredGrid, Kind::RectilinearGrid, Kind::StructuredGrid,
                      Kind::ImageData}) {
        for (bool binary : {false, true}) files.push_back({WriteLegacy(dir, kind, binary), true});
        for (XmlMode mode : {XmlMode::Ascii, XmlMode::Base64, XmlMode::Base64Compressed, XmlMode::Raw,
                             XmlMode::RawCompressed, XmlMode::AppendedBase64})
            files.push_back({WriteXml(dir, kind, mode), false});
    }
    // A string array (point labels) among the numeric ones.
    auto labelled = Make(Kind::PolyData);
    vtkNew<vtkStringArray> labels;
    labels->SetName("label");
    for (vtkIdType i = 0; i < labelled->GetNumberOfPoints(); ++i)
        labels->InsertNextValue("point " + std::to_string(i));
    labelled->GetPointData()->AddArray(labels);
    for (bool binary : {false, true}) {
        const std::string path = dir.File(binary ? "labels-binary.vtk" : "labels-ascii.vtk");
        vtkNew<vtkGenericDataObjectWriter> writer;
        writer->SetInputData(labelled);
        writer->SetFileName(path.c_str());
        if (binary) writer->SetFileTypeToBinary();
        EXPECT_EQ(writer->Write(), 1);
        files.push_back({path, true});
    }
    const std::string labelsXml = dir.File("labels.vtp");
    vtkNew<vtkXMLPolyDataWriter> xmlWriter;
    xmlWriter->SetInputData(labelled);
    xmlWriter->SetFileName(labelsXml.c_str());
    EXPECT_EQ(xmlWriter->Write(), 1);
    files.push_back({labelsXml, false});
    // A legacy file of field data alone.
    files.push_back({dir.Write("field.vtk",
                               "# vtk DataFile Version 3.0\nfield data\nASCII\n"
                               "FIELD run 2\nspeed 1 3 float\n1 2 3\nload 2 1 double\n4 5\n"),
                     true, false});
    return files;
}

bool Check(const GoodFile& file, std::string& reason) {
    return file.legacy ? CheckVtkLegacyFile(file.path, reason) : CheckVtkXmlFile(file.path, reason);
}

struct ReadResult {
    bool ok = false;
    vtkIdType points = 0;
    vtkIdType cells = 0;
    size_t fields = 0;
    std::vector<wxString> errors;
    size_t objects = 0;
};

ReadResult Read(const std::string& path, bool legacy) {
    ReaderHarness h;
    ReadResult result;
    const wxString name = wxString::FromUTF8(path);
    result.ok = legacy ? ReadVtkFile(h.context, name, "", false, h.objects)
                       : ReadVtpFile(h.context, name, "", false, h.objects);
    result.errors = h.reporter.Errors();
    result.objects = h.objects.size();
    if (!h.objects.empty()) {
        result.points = h.objects[0]->pointCount;
        result.cells = h.objects[0]->dataSet->GetNumberOfCells();
        result.fields = FieldNames(*h.objects[0]).size();
    }
    return result;
}

// A refusal: false, no object, one error box that names the file.
void ExpectRefused(const ReadResult& result, const std::string& path) {
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.objects, 0u);
    ASSERT_EQ(result.errors.size(), 1u);
    const wxString name = wxString::FromUTF8(path);
    EXPECT_TRUE(result.errors[0].StartsWith("Unable to read '" + name + "': ") ||
                result.errors[0].StartsWith("Loading of '" + name + "' failed: "))
        << result.errors[0];
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(VtkFileChecks, GoodFilesOfEveryKindAndEncodingPassAndRead) {
    TempDir dir;
    for (const GoodFile& file : GoodFiles(dir)) {
        SCOPED_TRACE(file.path);
        std::string reason;
        EXPECT_TRUE(Check(file, reason)) << reason;
        if (!file.dataSet) continue;
        const ReadResult result = Read(file.path, file.legacy);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? wxString() : result.errors[0]);
        EXPECT_GT(result.points, 0);
    }
}

// Every cut of every file: refused with one message and no object, or read without a word. An XML file
// is then read in full (the cut fell into its closing tags); a legacy file has no end mark, and one cut
// between two sections reads as a file of the sections before the cut. Never a crash, never an array
// short of its points or cells (the reader checks what VTK returns).
TEST(VtkFileChecks, FilesCutAtAnyByteAreRefusedOrReadInFull) {
    TempDir dir;
    for (const GoodFile& file : GoodFiles(dir)) {
        SCOPED_TRACE(file.path);
        if (!file.dataSet) continue;
        const ReadResult whole = Read(file.path, file.legacy);
        ASSERT_TRUE(whole.ok);
        const std::string bytes = ReadFileBytes(file.path);
        const std::string cutPath = dir.File(file.legacy ? "cut.vtk" : "cut.vtp");
        // Every byte of the first part (header, first keywords), every seventh byte after it.
        size_t refused = 0, cuts = 0;
        for (size_t cut = 0; cut < bytes.size(); cut += cut < 120 ? 1 : 7) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            dir.Write(file.legacy ? "cut.vtk" : "cut.vtp", bytes.substr(0, cut));
            ++cuts;
            // A file the check refuses never reaches VTK, and the reader gives the check's reason (the
            // lying-count test follows such files through the reader); the others go through it all.
            std::string reason;
            if (!Check({cutPath, file.legacy}, reason)) {
                EXPECT_EQ(reason, kShorter);
                ++refused;
                continue;
            }
            const ReadResult result = Read(cutPath, file.legacy);
            if (result.ok && file.legacy) {
                EXPECT_LE(result.points, whole.points);
                EXPECT_LE(result.cells, whole.cells);
                EXPECT_LE(result.fields, whole.fields);
                EXPECT_TRUE(result.errors.empty());
            } else if (result.ok) {
                EXPECT_EQ(result.points, whole.points);
                EXPECT_EQ(result.cells, whole.cells);
                EXPECT_EQ(result.fields, whole.fields);
                EXPECT_TRUE(result.errors.empty());
            } else {
                ++refused;
                ExpectRefused(result, cutPath);
            }
        }
        // Only cuts near the end leave a complete file.
        EXPECT_GT(refused, cuts * 3 / 4);
    }
}

// Positions inside the data blocks of a file: a few bytes into the first block of values, and the
// middle of the appended data of an XML file.
std::vector<size_t> CutsInsideData(const std::string& bytes, bool legacy) {
    std::vector<size_t> cuts;
    if (legacy) {
        for (const char* keyword : {"\nPOINTS ", "\nX_COORDINATES ", "\nSCALARS ", "\nspeed "}) {
            const size_t at = bytes.find(keyword);
            if (at != std::string::npos) cuts.push_back(bytes.find('\n', at + 1) + 5);
        }
        return cuts;
    }
    const size_t appended = bytes.find("<AppendedData");
    if (appended == std::string::npos) {
        cuts.push_back(bytes.find('>', bytes.find("<DataArray")) + 6);
    } else {
        const size_t start = bytes.find('_', appended) + 1;
        cuts.push_back(start + 6);
        cuts.push_back(start + (bytes.size() - start) / 2);
    }
    return cuts;
}

// Cuts inside the data are the pre-check's to find, before VTK reads past the end.
TEST(VtkFileChecks, CutsInsideTheDataAreFoundBeforeVtkReads) {
    TempDir dir;
    for (const GoodFile& file : GoodFiles(dir)) {
        SCOPED_TRACE(file.path);
        const std::string bytes = ReadFileBytes(file.path);
        const std::vector<size_t> cuts = CutsInsideData(bytes, file.legacy);
        EXPECT_FALSE(cuts.empty());
        for (size_t cut : cuts) {
            const std::string path = dir.Write(file.legacy ? "part.vtk" : "part.vtp", bytes.substr(0, cut));
            std::string reason;
            EXPECT_FALSE(Check({path, file.legacy}, reason)) << cut;
            EXPECT_EQ(reason, kShorter);
        }
    }
}

// Counts, dimensions and extents that the file cannot hold are refused by the pre-check, before VTK
// allocates them, and by the reader with the one message.
TEST(VtkFileChecks, LyingCountsAreRefusedBeforeVtkAllocates) {
    TempDir dir;
    const std::string head = "# vtk DataFile Version 3.0\nlies\nASCII\n";
    const std::string poly = head + "DATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n";
    struct Case {
        const char* what;
        std::string text;
    } legacy[] = {
        {"points", head + "DATASET POLYDATA\nPOINTS 2147483648 float\n0 0 0 1 0 0 0 1 0\n"},
        {"points beyond 64 bits", head + "DATASET POLYDATA\nPOINTS 99999999999999999999 float\n0 0 0\n"},
        {"polygons", poly + "POLYGONS 1 2147483647\n3 0 1 2\n"},
        {"cells",
         head +
             "DATASET UNSTRUCTURED_GRID\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\nCELLS 1 1000000000\n3 0 1 2\n"},
        {"cell types",
         head + "DATASET UNSTRUCTURED_GRID\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\nCELLS 1 4\n3 0 1 2\n"
                "CELL_TYPES 500000000\n5\n"},
        {"point data", poly + "POINT_DATA 3000000000\nSCALARS t float 1\nLOOKUP_TABLE default\n1 2 3\n"},
        {"cell data",
         poly + "POLYGONS 1 4\n3 0 1 2\nCELL_DATA 1\nSCALARS t float 1000\nLOOKUP_TABLE default\n1\n"},
        {"lookup table", poly + "POINT_DATA 3\nLOOKUP_TABLE t 100000000\n0 0 0 1\n"},
        {"field array", poly + "FIELD f 1\nheat 1 1000000000 float\n1 2 3\n"},
        {"dimension product overflows", head + "DATASET STRUCTURED_POINTS\nDIMENSIONS 65536 65536 65536\n"
                                               "SPACING 1 1 1\nORIGIN 0 0 0\nPOINT_DATA 8\nSCALARS t float\n"
                                               "LOOKUP_TABLE default\n1 2 3 4 5 6 7 8\n"},
        {"dimensions without data", head + "DATASET STRUCTURED_POINTS\nDIMENSIONS 100000 100000 1\n"
                                           "SPACING 1 1 1\nORIGIN 0 0 0\n"},
        {"coordinates",
         head + "DATASET RECTILINEAR_GRID\nDIMENSIONS 2 1 1\nX_COORDINATES 2000000000 float\n0 1\n"},
        {"coordinates fewer than the dimensions",
         head + "DATASET RECTILINEAR_GRID\nDIMENSIONS 3 2 1\nX_COORDINATES 2 float\n0 1\n"
                "Y_COORDINATES 2 float\n0 1\nZ_COORDINATES 1 float\n0\n"},
        {"binary points",
         "# vtk DataFile Version 3.0\nlies\nBINARY\nDATASET POLYDATA\nPOINTS 2147483648 double\n" +
             std::string(36, '\0') + "\n"},
    };
    for (const Case& c : legacy) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("lie.vtk", c.text);
        std::string reason;
        EXPECT_FALSE(CheckVtkLegacyFile(path, reason));
        EXPECT_EQ(reason, kShorter);
        const ReadResult result = Read(path, true);
        ExpectRefused(result, path);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0],
                  wxString::Format("Unable to read '%s': %s.", wxString::FromUTF8(path), kShorter));
    }

    // XML headers, each lie put into a good file.
    const std::string polyRaw = ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::Raw));
    const std::string polyAscii = ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::Ascii));
    const std::string polyZip = ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::RawCompressed));
    const std::string polyBase64Zip = ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::Base64Compressed));
    const std::string image = ReadFileBytes(WriteXml(dir, Kind::ImageData, XmlMode::Raw));
    const std::string grid = ReadFileBytes(WriteXml(dir, Kind::UnstructuredGrid, XmlMode::Base64));
    auto raiseBlockSize = [](std::string text) {
        // The first compressed header (block count, block size, last block size, compressed sizes):
        // its one block claims 2 GB once decompressed.
        const size_t start = text.find('_', text.find("<AppendedData")) + 1;
        const uint32_t huge = 0x7fffffff;
        std::memcpy(&text[start + 4], &huge, 4);
        std::memcpy(&text[start + 8], &huge, 4);
        return text;
    };
    // VTK's LZMA poly data (tests/import/data/peers/vtk): its first block, of 56 bytes, claiming
    // `ratio` times as many once uncompressed, more than xz gives.
    auto lzmaClaims = [](uint32_t ratio) {
        std::string text =
            ReadFileBytes(std::string(TestDataDir()) + "/peers/vtk/polydata-appended-lzma.vtp");
        const size_t start = text.find('_', text.find("<AppendedData")) + 1;
        uint32_t compressed = 0;
        std::memcpy(&compressed, &text[start + 12], 4);
        EXPECT_EQ(compressed, 56u);
        const uint32_t claimed = compressed * ratio;
        std::memcpy(&text[start + 4], &claimed, 4);
        std::memcpy(&text[start + 8], &claimed, 4);
        return text;
    };
    const Case xml[] = {
        {"points", Replace(polyRaw, "NumberOfPoints=\"12\"", "NumberOfPoints=\"2147483648\"")},
        {"points in ASCII", Replace(polyAscii, "NumberOfPoints=\"12\"", "NumberOfPoints=\"2147483648\"")},
        {"points compressed", Replace(polyZip, "NumberOfPoints=\"12\"", "NumberOfPoints=\"2147483648\"")},
        {"points compressed in base64",
         Replace(polyBase64Zip, "NumberOfPoints=\"12\"", "NumberOfPoints=\"2147483648\"")},
        {"polygons", Replace(polyRaw, "NumberOfPolys=\"20\"", "NumberOfPolys=\"4000000000\"")},
        {"components", Replace(polyRaw, "NumberOfComponents=\"3\"", "NumberOfComponents=\"100000000\"")},
        {"cells", Replace(grid, "NumberOfCells=\"20\"", "NumberOfCells=\"1000000000\"")},
        {"image extent",
         Replace(Replace(image, "WholeExtent=\"0 2 0 1 0 1\"", "WholeExtent=\"0 2 0 1 0 1000000000\""),
                 "Extent=\"0 2 0 1 0 1\"", "Extent=\"0 2 0 1 0 1000000000\"")},
        {"whole extent beyond its pieces",
         Replace(image, "WholeExtent=\"0 2 0 1 0 1\"", "WholeExtent=\"0 2 0 1 0 1000000000\"")},
        {"extent product overflows",
         Replace(image, "Extent=\"0 2 0 1 0 1\"", "Extent=\"0 2000000000 0 2000000000 0 2000000000\"")},
        {"block size", raiseBlockSize(polyZip)},
        {"an LZMA block of 10000 times its compressed size", lzmaClaims(10000)},
    };
    for (const Case& c : xml) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("lie.vtp", c.text);
        std::string reason;
        EXPECT_FALSE(CheckVtkXmlFile(path, reason));
        EXPECT_EQ(reason, kShorter);
        const ReadResult result = Read(path, false);
        ExpectRefused(result, path);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0],
                  wxString::Format("Unable to read '%s': %s.", wxString::FromUTF8(path), kShorter));
    }

    // What LZMA packs tightest, 16 MB of zeros in one block, passes.
    vtkNew<vtkPolyData> zeros;
    zeros->SetPoints(vtkNew<vtkPoints>());
    zeros->GetPoints()->SetNumberOfPoints(1 << 20);
    zeros->GetPoints()->GetData()->Fill(0);
    vtkNew<vtkXMLPolyDataWriter> writer;
    writer->SetInputData(zeros);
    writer->SetFileName(dir.File("zeros.vtp").c_str());
    writer->SetCompressorTypeToLZMA();
    writer->SetBlockSize(16 << 20);
    writer->SetDataModeToAppended();
    writer->EncodeAppendedDataOff();
    ASSERT_EQ(writer->Write(), 1);
    EXPECT_LT(std::filesystem::file_size(dir.File("zeros.vtp")), 8000u);
    std::string reason;
    EXPECT_TRUE(CheckVtkXmlFile(dir.File("zeros.vtp"), reason)) << reason;
}

// ASCII values are counted a block of bytes at a time: whatever the separators and wherever a value
// falls against the blocks, the walk ends right after the last value, so the section after it is found
// and one value too few is refused.
TEST(VtkFileChecks, AsciiValuesAreCountedExactlyAcrossBlocks) {
    TempDir dir;
    const std::string head = "# vtk DataFile Version 3.0\nvalues\nASCII\nDATASET POLYDATA\n";
    const std::vector<std::string> separators = {" ", "\t", "\r\n", "\v", "\f", "   ", " \n\t "};
    for (int points : {1, 7, 21, 22, 43, 64, 100}) {
        for (size_t s = 0; s < separators.size(); ++s) {
            SCOPED_TRACE(testing::Message() << points << " points, separator " << s);
            // Values of changing width, so that block edges fall inside values and separators alike.
            std::string values;
            for (int i = 0; i < 3 * points; ++i)
                values += (i ? separators[(s + i) % separators.size()] : "") + std::to_string(i * 37 % 1001);
            const std::string vertices = "\nVERTICES 1 2\n1 0\n";
            std::string reason;
            EXPECT_TRUE(CheckVtkLegacyFile(dir.Write("v.vtk", head + "POINTS " + std::to_string(points) +
                                                                  " float\n" + values + vertices),
                                           reason))
                << reason;
            // The same values under a count of one point more: the walk must not run on into the section.
            EXPECT_FALSE(CheckVtkLegacyFile(
                dir.Write("v.vtk", head + "POINTS " + std::to_string(points + 1) + " float\n" + values),
                reason));
            EXPECT_EQ(reason, kShorter);
        }
    }
}

// Cell lists that VTK's reader walks by the counts inside them: a count past the list, a value that is
// no whole number, offsets or connectivity under a wrong name or type, a polyhedron whose face stream
// runs out of its cell, and points of an unknown type. Each is refused before VTK reads it; the same
// lists in order still read.
TEST(VtkFileChecks, DamagedCellListsAreRefusedBeforeVtkWalksThem) {
    TempDir dir;
    auto head = [](const char* version, const char* format) {
        return std::string("# vtk DataFile Version ") + version + "\ncells\n" + format + "\n";
    };
    const std::string triangle = "POINTS 3 float\n0 0 0 1 0 0 0 1 0\n";
    const std::string tetra = "POINTS 4 float\n0 0 0 1 0 0 0 1 0 0 0 1\n";
    auto bigEndian = [](std::vector<int32_t> values) {
        std::string bytes;
        for (int32_t v : values)
            for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xff);
        return bytes;
    };
    const std::string binaryTriangle = std::string("POINTS 3 float\n") + std::string(36, '\0') + "\n";
    // A tetrahedron as a polyhedron: four faces of three points each.
    const std::string faces = "4 3 0 1 2 3 0 1 3 3 1 2 3 3 0 2 3";
    const std::string overrunFaces = "9 3 0 1 2 3 0 1 3 3 1 2 3 3 0 2 3";
    auto oldPolyhedron = [&](const std::string& stream) {
        return head("3.0", "ASCII") + "DATASET UNSTRUCTURED_GRID\n" + tetra + "CELLS 1 18\n17 " + stream +
               "\nCELL_TYPES 1\n42\n";
    };
    auto newPolyhedron = [&](const std::string& stream) {
        return head("5.1", "ASCII") + "DATASET UNSTRUCTURED_GRID\n" + tetra +
               "CELLS 2 17\nOFFSETS vtktypeint64\n0 17\nCONNECTIVITY vtktypeint64\n" + stream +
               "\nCELL_TYPES 1\n42\n";
    };
    const std::string damaged = "its cell lists are damaged";
    const struct Case {
        const char* what;
        std::string text;
        std::string reason;
    } cases[] = {
        {"a point count past the list",
         head("3.0", "ASCII") + "DATASET POLYDATA\n" + triangle + "POLYGONS 1 4\n5 0 1 2\n", damaged},
        {"a negative point count",
         head("3.0", "ASCII") + "DATASET POLYDATA\n" + triangle + "POLYGONS 2 5\n-1 0\n2 1 2\n", damaged},
        {"a word inside the list",
         head("3.0", "ASCII") + "DATASET POLYDATA\n" + triangle + "LINES 1 5\n4 0 1 2ERTICES 2 4\n1 0\n",
         damaged},
        {"a binary point count past the list",
         head("3.0", "BINARY") + "DATASET POLYDATA\n" + binaryTriangle + "POLYGONS 1 4\n" +
             bigEndian({7, 0, 1, 2}) + "\n",
         damaged},
        {"offsets of an unknown type",
         head("5.1", "ASCII") + "DATASET POLYDATA\n" + triangle +
             "POLYGONS 2 3\nOFFSETS vtkty#peint64\n0 3\n"
             "CONNECTIVITY vtktypeint64\n0 1 2\n",
         damaged},
        {"connectivity before offsets",
         head("5.1", "ASCII") + "DATASET POLYDATA\n" + triangle +
             "POLYGONS 2 3\nCONNECTIVITY vtktypeint64\n0 1 2\n"
             "OFFSETS vtktypeint64\n0 3\n",
         damaged},
        {"a polyhedron whose faces run out of its cell", oldPolyhedron(overrunFaces), damaged},
        {"a polyhedron of a newer file whose faces run out of its cell", newPolyhedron(overrunFaces),
         damaged},
        {"points of an unknown type",
         head("5.1", "ASCII") + "DATASET POLYDATA\nPOINTS 3 floFIELD\n"
                                "0 0 0 1 0 0 0 1 0\n",
         "an array of the file has an unknown data type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("cells.vtk", c.text);
        std::string reason;
        EXPECT_FALSE(CheckVtkLegacyFile(path, reason));
        EXPECT_EQ(reason, c.reason);
        const ReadResult result = Read(path, true);
        ExpectRefused(result, path);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(
            result.errors[0].utf8_string(),
            wxString::Format("Unable to read '%s': %s.", wxString::FromUTF8(path), c.reason).utf8_string());
    }

    const std::string good[] = {
        head("3.0", "ASCII") + "DATASET POLYDATA\n" + triangle + "POLYGONS 1 4\n3 0 1 2\n",
        head("3.0", "BINARY") + "DATASET POLYDATA\n" + binaryTriangle + "POLYGONS 1 4\n" +
            bigEndian({3, 0, 1, 2}) + "\n",
        oldPolyhedron(faces),
        newPolyhedron(faces),
    };
    for (const std::string& text : good) {
        SCOPED_TRACE(text);
        const std::string path = dir.Write("cells.vtk", text);
        std::string reason;
        EXPECT_TRUE(CheckVtkLegacyFile(path, reason)) << reason;
        const ReadResult result = Read(path, true);
        EXPECT_TRUE(result.ok);
        EXPECT_GT(result.cells, 0);
    }
}

// VTK's reader reads a value word by word with its stream and takes keywords by their first letters:
// a word it would read in part or not at all moves its reading away from this check's, after which it
// reads on from a file it has closed. Such files are refused; keywords with letters after them read.
TEST(VtkFileChecks, WordsAreTakenAsVtkTakesThem) {
    TempDir dir;
    const std::string head = "# vtk DataFile Version 3.0\nwords\nASCII\nDATASET POLYDATA\n";
    const std::string notANumber = "the file holds a value that is not a number";
    const struct Case {
        const char* what;
        std::string text;
        std::string reason;
    } cases[] = {
        {"two points in one word", head + "POINTS 2 float\n0 0 0..5 1 0 0\n", notANumber},
        {"a letter after a value", head + "POINTS 2 float\n0 0 0 1x 0 0\n", notANumber},
        {"an exponent without digits", head + "POINTS 2 float\n0 0 0 1e 0 0\n", notANumber},
        {"a point in an integer array",
         head + "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nPOINT_DATA 3\nSCALARS n int 1\nLOOKUP_TABLE default\n1 "
                "2.5 3\n",
         notANumber},
        {"a count run into a word", head + "POINTS 1 float\n0 0 0\nVERTICES 1 2Neighbors\n1 0\n", notANumber},
        {"a section VTK files do not have", head + "POINTS 1 float\n0 0 0\nNEIGHBORS 1\n",
         "it holds a section that VTK files do not have"},
        {"a polyhedron by the low byte of its type",
         "# vtk DataFile Version 3.0\nw\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 1 float\n0 0 0\n"
         "CELLS 1 3\n2 9 0\nCELL_TYPES 1\n298\n",
         "its cell lists are damaged"},
        // The version ends at a NUL byte for VTK, which then reads the older cell layout.
        {"a version after a NUL byte",
         std::string("# vtk DataFile Version\0 5.1\nw\nASCII\nDATASET POLYDATA\nPOINTS 1 float\n0 0 0\n",
                     74) +
             "VERTICES 2 1\nOFFSETS vtktypeint64\n0 1\nCONNECTIVITY vtktypeint64\n0\n",
         "its cell lists are damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("words.vtk", c.text);
        std::string reason;
        EXPECT_FALSE(CheckVtkLegacyFile(path, reason));
        EXPECT_EQ(reason, c.reason);
        ExpectRefused(Read(path, true), path);
    }

    for (const std::string& text : {head + "POINTS 2 float\n-1.5e+3 .5 5. +2 -0 1E-7\nVERTICES 1 2\n1 1\n",
                                    head + "POINTSXYZ 2 float\n0 0 0 1 0 0\nVERTICES_OF_IT 1 2\n1 1\n"}) {
        SCOPED_TRACE(text);
        const std::string path = dir.Write("words.vtk", text);
        std::string reason;
        EXPECT_TRUE(CheckVtkLegacyFile(path, reason)) << reason;
        const ReadResult result = Read(path, true);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.points, 2);
    }
}

// A multi-block file passes only when every file it names does.
TEST(VtkFileChecks, MultiBlockFilesAreCheckedWithTheFilesTheyName) {
    TempDir dir;
    vtkNew<vtkMultiBlockDataSet> blocks;
    blocks->SetNumberOfBlocks(2);
    blocks->SetBlock(0, Make(Kind::PolyData));
    blocks->SetBlock(1, Make(Kind::UnstructuredGrid));
    const std::string path = dir.File("blocks.vtm");
    vtkNew<vtkXMLMultiBlockDataWriter> writer;
    writer->SetInputData(blocks);
    writer->SetFileName(path.c_str());
    writer->SetDataModeToAppended();
    ASSERT_EQ(writer->Write(), 1);
    std::string reason;
    EXPECT_TRUE(CheckVtkXmlFile(path, reason)) << reason;
    const std::string block = dir.File("blocks/blocks_1.vtu");
    const std::string bytes = ReadFileBytes(block);
    ASSERT_FALSE(bytes.empty());
    dir.Write("blocks/blocks_1.vtu", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(CheckVtkXmlFile(path, reason));
    EXPECT_EQ(reason, kShorter);
}

// What VTK hands back is checked before any filter walks it: arrays shorter than their points or
// cells are read past, longer ones would count points that are not there.
TEST(VtkFileChecks, DataSetsWithShortOrLongArraysAreRefused) {
    const std::string longer = kArraysLongerThanData;
    struct Case {
        const char* what;
        std::function<vtkSmartPointer<vtkDataObject>()> make;
        std::string reason;  // empty: it fits
    };
    auto sphere = [] {
        return vtkSmartPointer<vtkPolyData>(vtkPolyData::SafeDownCast(Make(Kind::PolyData)));
    };
    const Case cases[] = {
        {"good poly data", [&] { return vtkSmartPointer<vtkDataObject>(sphere()); }, ""},
        {"good grids",
         [] {
             auto blocks = vtkSmartPointer<vtkMultiBlockDataSet>::New();
             int i = 0;
             for (Kind kind :
                  {Kind::UnstructuredGrid, Kind::RectilinearGrid, Kind::StructuredGrid, Kind::ImageData})
                 blocks->SetBlock(i++, Make(kind));
             return vtkSmartPointer<vtkDataObject>(blocks);
         },
         ""},
        {"short point array",
         [&] {
             auto data = sphere();
             data->GetPointData()->GetArray("velocity")->SetNumberOfTuples(3);
             return vtkSmartPointer<vtkDataObject>(data);
         },
         kShorter},
        {"long point array",
         [&] {
             auto data = sphere();
             data->GetPointData()->GetArray("velocity")->InsertNextTuple3(1, 2, 3);
             return vtkSmartPointer<vtkDataObject>(data);
         },
         longer},
        {"long cell array",
         [&] {
             auto data = sphere();
             data->GetCellData()->GetArray("pressure")->InsertNextTuple1(1);
             return vtkSmartPointer<vtkDataObject>(data);
         },
         longer},
        {"short cell array",
         [&] {
             auto data = sphere();
             data->GetCellData()->GetArray("pressure")->SetNumberOfTuples(1);
             return vtkSmartPointer<vtkDataObject>(data);
         },
         kShorter},
        {"offsets past the connectivity",
         [&] {
             auto data = sphere();
             vtkNew<vtkCellArray> polys;
             vtkNew<vtkIdTypeArray> offsets, connectivity;
             for (vtkIdType v : {0, 3, 9}) offsets->InsertNextValue(v);
             for (vtkIdType v : {0, 1, 2, 3, 4}) connectivity->InsertNextValue(v);
             polys->SetData(offsets, connectivity);
             data->SetPolys(polys);
             data->GetCellData()->Initialize();
             return vtkSmartPointer<vtkDataObject>(data);
         },
         kShorter},
        {"short coordinates",
         [] {
             auto data = Make(Kind::RectilinearGrid);
             vtkRectilinearGrid::SafeDownCast(data)->GetXCoordinates()->SetNumberOfTuples(2);
             return vtkSmartPointer<vtkDataObject>(data);
         },
         kShorter},
        {"structured grid short of points",
         [] {
             auto data = Make(Kind::StructuredGrid);
             vtkStructuredGrid::SafeDownCast(data)->GetPoints()->SetNumberOfPoints(5);
             return vtkSmartPointer<vtkDataObject>(data);
         },
         kShorter},
        {"a bad block among good ones",
         [&] {
             auto blocks = vtkSmartPointer<vtkMultiBlockDataSet>::New();
             blocks->SetBlock(0, sphere());
             auto grid = Make(Kind::RectilinearGrid);
             vtkRectilinearGrid::SafeDownCast(grid)->GetZCoordinates()->SetNumberOfTuples(1);
             blocks->SetBlock(1, grid);
             return vtkSmartPointer<vtkDataObject>(blocks);
         },
         kShorter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto data = c.make();
        std::string reason;
        EXPECT_EQ(CheckVtkDataObject(data, reason), c.reason.empty());
        EXPECT_EQ(reason, c.reason);
    }
}

// VTK takes the version from the first line by scanf's "%d.%d" right after "# vtk DataFile Version",
// and reads the cell lists of a file of version 5 or later as offsets and connectivity, of an older
// one as counts and ids. The check reads the version as VTK does (VTK's own reader tells which it is
// here): cells laid out for the other version are refused before VTK reads them, cells laid out for
// the file's own version read.
TEST(VtkFileChecks, TheVersionIsReadAsVtkReadsIt) {
    TempDir dir;
    const std::string body = "\nversions\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n";
    const std::string newer = "POLYGONS 2 3\nOFFSETS vtktypeint64\n0 3\nCONNECTIVITY vtktypeint64\n0 1 2\n";
    const std::string older = "POLYGONS 1 4\n3 0 1 2\n";
    const std::string prefix = "# vtk DataFile Version";
    const std::string lines[] = {
        prefix + " 5.1", prefix + "x 5.1", prefix + "5.1", prefix + "  +5.1", prefix + " -5.1",
        prefix + " 5. 1", prefix + " 5 .1", prefix + " 5.x", prefix + " 4294967301.1",
        prefix + " 99999999999999999999.1", prefix + " 4.2", prefix + " 6.0",
        prefix + std::string("\0 5.1", 5),
        // VTK keeps 255 bytes of the line: the minor version is cut off, and with it the version.
        prefix + std::string(229, ' ') + "5.1", prefix + std::string(228, ' ') + "5.1"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const std::string probe = dir.Write("probe.vtk", line + body);
        vtkNew<vtkPolyDataReader> vtkReader;
        vtkReader->SetFileName(probe.c_str());
        // VTK warns on a version it cannot scan or does not know.
        bool warned = false;
        vtkNew<vtkCallbackCommand> onWarning;
        onWarning->SetClientData(&warned);
        onWarning->SetCallback([](vtkObject*, unsigned long, void* warnedFlag, void*) {
            *static_cast<bool*>(warnedFlag) = true;
        });
        vtkReader->AddObserver(vtkCommand::WarningEvent, onWarning);
        ASSERT_EQ(vtkReader->OpenVTKFile(), 1);
        ASSERT_EQ(vtkReader->ReadHeader(), 1);
        vtkReader->CloseVTKFile();
        const bool newerLayout = vtkReader->GetFileMajorVersion() >= 5;
        for (bool laidOutAsNewer : {false, true}) {
            const std::string path = dir.Write("version.vtk", line + body + (laidOutAsNewer ? newer : older));
            std::string reason;
            if (laidOutAsNewer == newerLayout) {
                EXPECT_TRUE(CheckVtkLegacyFile(path, reason)) << reason;
                const ReadResult result = Read(path, true);
                // Where VTK warns, the read may fail on the warning: then with a message.
                if (warned && !result.ok) {
                    ExpectRefused(result, path);
                } else {
                    EXPECT_TRUE(result.ok);
                    EXPECT_EQ(result.cells, 1);
                }
            } else {
                EXPECT_FALSE(CheckVtkLegacyFile(path, reason));
                EXPECT_EQ(reason, kCellListsDamaged);
                ExpectRefused(Read(path, true), path);
            }
        }
    }
}

// Tables, graphs, trees and molecules have no surface to show; VTK's readers of some of them fault on
// a file that only starts like one (a table cut after "FIELD"). They are refused before VTK reads
// them, with the reason the reader gives for any data object it cannot show.
TEST(VtkFileChecks, KindsOfDataSetTheProgramDoesNotShowAreRefusedUnread) {
    TempDir dir;
    const std::string head = "# vtk DataFile Version 3.0\nkinds\nASCII\n";
    for (const char* kind : {"TABLE", "TREE", "DIRECTED_GRAPH", "UNDIRECTED_GRAPH", "MOLECULE", "POLY"}) {
        SCOPED_TRACE(kind);
        const std::string path = dir.Write("kind.vtk", head + "DATASET " + kind + "\nFIELD");
        std::string reason;
        EXPECT_FALSE(CheckVtkLegacyFile(path, reason));
        EXPECT_EQ(reason, kUnsupportedStructure);
        const ReadResult result = Read(path, true);
        ExpectRefused(result, path);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0], wxString::Format("Unable to read '%s': Unsupported VTK structure..",
                                                     wxString::FromUTF8(path)));
    }
    // A kind cut by the end of the file may be the start of one the program reads.
    std::string reason;
    EXPECT_FALSE(CheckVtkLegacyFile(dir.Write("kind.vtk", head + "DATASET POLY"), reason));
    EXPECT_EQ(reason, kShorter);
}

// VTK's reader takes at most 255 bytes of a word, and the rest of a longer word is its next word: the
// check splits words where VTK does, so that it looks at the same sections.
TEST(VtkFileChecks, LongWordsAreSplitWhereVtkSplitsThem) {
    TempDir dir;
    const std::string head = "# vtk DataFile Version 3.0\nwords\nASCII\nDATASET POLYDATA";
    const std::string points = "POINTS 3 float\n0 0 0 1 0 0 0 1 0\n";
    // "POLYDATA" and 247 letters fill the first 255 bytes; POINTS starts the next word.
    std::string path = dir.Write("long.vtk", head + std::string(247, 'x') + points);
    std::string reason;
    EXPECT_TRUE(CheckVtkLegacyFile(path, reason)) << reason;
    ReadResult result = Read(path, true);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.points, 3);
    // One letter more and VTK's next word is "xPOINTS", which starts no section.
    path = dir.Write("long.vtk", head + std::string(248, 'x') + points);
    EXPECT_FALSE(CheckVtkLegacyFile(path, reason));
    EXPECT_EQ(reason, "it holds a section that VTK files do not have");
    ExpectRefused(Read(path, true), path);
}

namespace {

// The file with a copy of the data array named `name`, renamed `copyName`, put right after it.
std::string WithArrayCopy(const std::string& text, const std::string& name, const std::string& copyName) {
    const size_t named = text.find("Name=\"" + name + "\"");
    EXPECT_NE(named, std::string::npos) << name;
    if (named == std::string::npos) return text;
    const size_t start = text.rfind("<DataArray", named);
    const size_t end = text.find("</DataArray>", named) + std::strlen("</DataArray>");
    std::string copy = text.substr(start, end - start);
    copy.replace(copy.find("Name=\"" + name + "\""), name.size() + 7, "Name=\"" + copyName + "\"");
    return text.substr(0, end) + "\n" + copy + text.substr(end);
}

}  // namespace

// VTK's XML readers make one array per array name of a point-data or cell-data section, then read the
// section's arrays into the arrays made, one after the other: with a name given twice the arrays after
// it go into the wrong array or past the last one (VTK's readers fault there). Names are compared as
// the XML parser hands them over, entities replaced and line ends and tabs made spaces; such files
// are refused before VTK reads them. Names that only look alike read.
TEST(VtkFileChecks, ArraysNamedTwiceInASectionAreRefusedBeforeVtkReadsThem) {
    TempDir dir;
    const std::string poly = ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::Ascii));
    const std::string grid = ReadFileBytes(WriteXml(dir, Kind::UnstructuredGrid, XmlMode::Ascii));
    const std::string named = "it names the same array twice in one section";
    const struct Case {
        const char* what;
        std::string text;
        bool refused;
    } cases[] = {
        {"cell data of poly data", WithArrayCopy(poly, "pressure", "pressure"), true},
        {"cell data of an unstructured grid", WithArrayCopy(grid, "pressure", "pressure"), true},
        {"point data", WithArrayCopy(poly, "temperature", "temperature"), true},
        {"a character reference", WithArrayCopy(poly, "pressure", "&#112;ressure"), true},
        {"a named entity", WithArrayCopy(WithArrayCopy(poly, "pressure", "p&amp;q"), "pressure", "p&#38;q"),
         true},
        {"a tab and a space", WithArrayCopy(WithArrayCopy(poly, "pressure", "p q"), "pressure", "p\tq"),
         true},
        {"a line end and a space",
         WithArrayCopy(WithArrayCopy(poly, "pressure", "p q"), "pressure", "p\r\nq"), true},
        {"a text array of a number array's name",
         Replace(
             poly, "</CellData>",
             "<DataArray type=\"String\" Name=\"pressure\" format=\"ascii\">61 00</DataArray>\n</CellData>"),
         true},
        {"behind a comment that holds the appended data's tag",
         Replace(WithArrayCopy(poly, "pressure", "pressure"), "<VTKFile",
                 "<!-- <AppendedData encoding=\"raw\">_ -->\n<VTKFile"),
         true},
        {"names that differ in case", WithArrayCopy(poly, "pressure", "Pressure"), false},
        {"a tab by reference and a space",
         WithArrayCopy(WithArrayCopy(poly, "pressure", "p q"), "pressure", "p&#9;q"), false},
        {"one name in point data and cell data", WithArrayCopy(poly, "pressure", "temperature"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("named.vtp", c.text);
        std::string reason;
        const ReadResult result = Read(path, false);
        if (c.refused) {
            EXPECT_FALSE(CheckVtkXmlFile(path, reason));
            EXPECT_EQ(reason, named);
            ExpectRefused(result, path);
        } else {
            EXPECT_TRUE(CheckVtkXmlFile(path, reason)) << reason;
            EXPECT_TRUE(result.ok);
            EXPECT_TRUE(result.errors.empty());
        }
    }

    // A document type may declare entities and default attributes that change the names VTK gets.
    const std::string declared =
        Replace(poly, "<VTKFile", "<!DOCTYPE VTKFile [<!ENTITY p \"pressure\">]>\n<VTKFile");
    const std::string path = dir.Write("declared.vtp", declared);
    std::string reason;
    EXPECT_FALSE(CheckVtkXmlFile(path, reason));
    EXPECT_EQ(reason, "it holds a document type declaration, which VTK files do not have");
    ExpectRefused(Read(path, false), path);
}

namespace {

// A triangle and a quad whose list ends at the given offset: 7 for the ids they have, more for a list
// that ends past them.
vtkSmartPointer<vtkCellArray> TriangleAndQuad(vtkIdType end) {
    vtkNew<vtkIdTypeArray> offsets, connectivity;
    for (vtkIdType v : {vtkIdType{0}, vtkIdType{3}, end}) offsets->InsertNextValue(v);
    for (vtkIdType v : {0, 1, 2, 0, 2, 3, 1}) connectivity->InsertNextValue(v);
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    cells->SetData(offsets, connectivity);
    return cells;
}

vtkSmartPointer<vtkPoints> FourPoints() {
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (int i = 0; i < 4; ++i) points->InsertNextPoint(i & 1, i >> 1, i == 3 ? 1 : 0);
    return points;
}

std::string WriteCells(const TempDir& dir, const std::string& name, vtkDataObject* data, XmlMode mode,
                       int compressor = 0) {
    const std::string path = dir.File(name);
    vtkSmartPointer<vtkXMLWriter> writer;
    if (vtkPolyData::SafeDownCast(data))
        writer = vtkSmartPointer<vtkXMLPolyDataWriter>::New();
    else
        writer = vtkSmartPointer<vtkXMLUnstructuredGridWriter>::New();
    writer->SetInputDataObject(data);
    writer->SetFileName(path.c_str());
    SetMode(writer, mode);
    if (compressor == 1) writer->SetCompressorTypeToLZ4();
    if (compressor == 2) writer->SetCompressorTypeToLZMA();
    EXPECT_EQ(writer->Write(), 1);
    return path;
}

// A tetrahedron as a polyhedron of four faces.
vtkSmartPointer<vtkUnstructuredGrid> Polyhedron() {
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(FourPoints());
    const vtkIdType ids[] = {0, 1, 2, 3};
    const vtkIdType faces[] = {3, 0, 1, 2, 3, 0, 1, 3, 3, 1, 2, 3, 3, 0, 2, 3};
    grid->InsertNextCell(VTK_POLYHEDRON, 4, ids, 4, faces);
    return grid;
}

}  // namespace

// What an XML file says and VTK trusts before it reads the data: the data set's own field data is
// read by a type VTK must know (it uses the array it could not make), the appended data's headers are
// read from where VTK's parser takes the data to start, the last offset of a cell
// section, or the largest polyhedron face offset, sizes the list VTK allocates, and the face and point
// counts of the polyhedra lead VTK's walk through their faces. Such files are refused before VTK reads
// them, in every encoding and with every compressor; good cell lists read.
TEST(VtkFileChecks, XmlFieldTypesAndCellOffsetsVtkTrustsAreCheckedBeforeVtkReads) {
    TempDir dir;
    const std::string poly = ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::Ascii));
    const std::string polyRaw = ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::Raw));
    const std::string unknownType = "an array of the file has an unknown data type";
    const std::string damaged = "its cell lists are damaged";
    struct Case {
        std::string what;
        std::string text;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"field data of an unknown type",
         Replace(poly, "type=\"Int32\" Name=\"run\"", "type=\"Int39\" Name=\"run\""), unknownType},
        {"field data without a type",
         Replace(poly, "type=\"Int32\" Name=\"run\"", "tyep=\"Int32\" Name=\"run\""), unknownType},
        {"field data of a type in other letters",
         Replace(polyRaw, "type=\"Int32\" Name=\"run\"", "type=\"int32\" Name=\"run\""), unknownType},
        // VTK takes the data to start one character after the blanks that follow the tag.
        {"appended data after a character that is not a blank",
         Replace(ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::RawCompressed)), ">\n   _",
                 ">\x02   _"),
         kShorter},
        {"point data of an unknown type",
         Replace(poly, "type=\"Float32\" Name=\"temperature\"", "type=\"Char\" Name=\"temperature\""),
         unknownType},
        // The structured grid reader copies the piece from the points it did not make.
        {"points of one coordinate in a piece outside the whole extent",
         Replace(Replace(ReadFileBytes(WriteXml(dir, Kind::StructuredGrid, XmlMode::Ascii)),
                         "WholeExtent=\"0 2 0 1 0 1\"", "WholeExtent=\"1 2 0 1 0 1\""),
                 "Name=\"Points\" NumberOfComponents=\"3\"", "Name=\"Points\" NumberOfComponents=\"1\""),
         "its points do not have three coordinates each"},
        {"points of two coordinates",
         Replace(polyRaw, "Name=\"Points\" NumberOfComponents=\"3\"",
                 "Name=\"Points\" NumberOfComponents=\"2\""),
         "its points do not have three coordinates each"},
        // VTK reads the field data information before it refuses the compressor.
        {"field data of an unknown type under an unknown compressor",
         Replace(Replace(ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::RawCompressed)),
                         "vtkZLibDataCompressor", "vtkZLibDatNumberOfaCompressor"),
                 "type=\"Int32\" Name=\"run\"", "type=\"Int31\" Name=\"run\""),
         "its compressor is not one VTK knows"},
    };
    const struct Encoding {
        const char* what;
        XmlMode mode;
        int compressor;
    } encodings[] = {{"ASCII", XmlMode::Ascii, 0},
                     {"base64", XmlMode::Base64, 0},
                     {"base64 compressed", XmlMode::Base64Compressed, 0},
                     {"raw", XmlMode::Raw, 0},
                     {"raw compressed", XmlMode::RawCompressed, 0},
                     {"raw compressed by LZ4", XmlMode::RawCompressed, 1},
                     {"raw compressed by LZMA", XmlMode::RawCompressed, 2},
                     {"appended base64", XmlMode::AppendedBase64, 0}};
    std::string lyingAscii;
    for (const Encoding& e : encodings) {
        vtkNew<vtkPolyData> lying;
        lying->SetPoints(FourPoints());
        lying->SetPolys(TriangleAndQuad(400000000));
        const std::string text = ReadFileBytes(WriteCells(dir, "lying.vtp", lying, e.mode, e.compressor));
        if (e.mode == XmlMode::Ascii) lyingAscii = text;
        cases.push_back({std::string("polygons ending past their ids, ") + e.what, text, damaged});
    }
    // VTK allocates the connectivity before it finds it cannot read it.
    cases.push_back({"polygons ending past a connectivity of no format",
                     Replace(lyingAscii, "Name=\"connectivity\" format=\"ascii\"", "Name=\"connectivity\""),
                     damaged});
    vtkNew<vtkUnstructuredGrid> grid;
    grid->SetPoints(FourPoints());
    int types[] = {VTK_TRIANGLE, VTK_QUAD};
    grid->SetCells(types, TriangleAndQuad(400000000));
    for (XmlMode mode : {XmlMode::Ascii, XmlMode::RawCompressed})
        cases.push_back({"grid cells ending past their ids",
                         ReadFileBytes(WriteCells(dir, "lying.vtu", grid, mode)), damaged});
    // VTK reads an array with an offset from the appended data, whatever its format says.
    const std::string lyingRaw = ReadFileBytes(WriteCells(dir, "lying.vtu", grid, XmlMode::Raw));
    for (const char* format : {"format=\"apponded\" ", "formaPt=\"appended\" ", ""})
        cases.push_back({std::string("appended offsets of the format '") + format + "'",
                         Replace(lyingRaw, "Name=\"offsets\" format=\"appended\" ",
                                 std::string("Name=\"offsets\" ") + format),
                         damaged});
    // The face offsets of the ASCII file: 16, the end of the one polyhedron's faces.
    const std::string polyhedron =
        ReadFileBytes(WriteCells(dir, "polyhedron.vtu", Polyhedron(), XmlMode::Ascii));
    const size_t faceOffsets = polyhedron.find('>', polyhedron.find("Name=\"faceoffsets\"")) + 1;
    std::string pastFaces = polyhedron;
    pastFaces.replace(faceOffsets, polyhedron.find('<', faceOffsets) - faceOffsets, "\n300000000\n");
    cases.push_back({"a polyhedron whose face offset passes its faces", pastFaces, damaged});
    // Its faces: the face count, then each face's point count and points. VTK walks them by the
    // counts, whatever the offsets say.
    const size_t faces = polyhedron.find('>', polyhedron.find("Name=\"faces\"")) + 1;
    const size_t firstCount = polyhedron.find_first_not_of(" \n", faces);
    for (const char* count : {"40", "-4"}) {
        std::string lyingCount = polyhedron;
        lyingCount.replace(firstCount, 1, count);
        cases.push_back({std::string("a polyhedron of ") + count + " faces", lyingCount, damaged});
    }
    std::string lyingPoints = polyhedron;
    lyingPoints.replace(polyhedron.find_first_not_of(" \n", firstCount + 1), 1, "30");
    cases.push_back({"a polyhedron face of 30 points", lyingPoints, damaged});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("vtkTrusts.vtu", c.text);
        std::string reason;
        EXPECT_FALSE(CheckVtkXmlFile(path, reason));
        EXPECT_EQ(reason, c.reason);
        const ReadResult result = Read(path, false);
        ExpectRefused(result, path);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(
            result.errors[0].utf8_string(),
            wxString::Format("Unable to read '%s': %s.", wxString::FromUTF8(path), c.reason).utf8_string());
    }

    // The same lists ending at their last id, and the polyhedron, read in every encoding.
    for (const Encoding& e : encodings) {
        SCOPED_TRACE(e.what);
        vtkNew<vtkPolyData> good;
        good->SetPoints(FourPoints());
        good->SetPolys(TriangleAndQuad(7));
        for (const std::string& path : {WriteCells(dir, "good.vtp", good, e.mode, e.compressor),
                                        WriteCells(dir, "good.vtu", Polyhedron(), e.mode, e.compressor)}) {
            std::string reason;
            EXPECT_TRUE(CheckVtkXmlFile(path, reason)) << reason;
            const ReadResult result = Read(path, false);
            EXPECT_TRUE(result.ok);
            // The polyhedron is shown by its four faces.
            EXPECT_EQ(result.cells, path == dir.File("good.vtp") ? 2 : 4);
        }
    }
}

// Files written by VTK's own writers (tests/import/data/peers/vtk, written by make-vtk.sh there): a
// legacy file of every kind of data set the readers take in the older and the newer cell layout,
// ASCII and binary, and XML poly data and unstructured grids in every encoding and compressor. The
// checks pass each, and the readers give the points VTK's own reader gives and a field per component.
TEST(VtkFileChecks, FilesWrittenByVtkItselfPassAndRead) {
    const std::filesystem::path folder = std::filesystem::path(TestDataDir()) / "peers" / "vtk";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() != ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    EXPECT_GE(files.size(), 38u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string path = file.string();
        const bool legacy = file.extension() == ".vtk";
        std::string reason;
        EXPECT_TRUE(legacy ? CheckVtkLegacyFile(path, reason) : CheckVtkXmlFile(path, reason)) << reason;

        vtkSmartPointer<vtkAlgorithm> vtkReader;
        if (legacy) {
            auto reader = vtkSmartPointer<vtkGenericDataObjectReader>::New();
            reader->SetFileName(path.c_str());
            vtkReader = reader;
        } else {
            auto reader = vtkSmartPointer<vtkXMLGenericDataObjectReader>::New();
            reader->SetFileName(path.c_str());
            vtkReader = reader;
        }
        vtkReader->Update();
        const vtkSmartPointer<vtkPolyData> surface = ToPolyData(vtkReader->GetOutputDataObject(0));
        ASSERT_TRUE(surface);

        ReaderHarness h;
        const wxString name = wxString::FromUTF8(path);
        ASSERT_TRUE(legacy ? ReadVtkFile(h.context, name, "", false, h.objects)
                           : ReadVtpFile(h.context, name, "", false, h.objects))
            << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
        ASSERT_EQ(h.objects.size(), 1u);
        EXPECT_EQ(h.objects[0]->pointCount, surface->GetNumberOfPoints());
        EXPECT_EQ(h.objects[0]->dataSet->GetNumberOfCells(), surface->GetNumberOfCells());
        const std::vector<std::string> fields = FieldNames(*h.objects[0]);
        for (const char* field : {"VelocityX", "VelocityY", "VelocityZ", "Temperature", "Count", "Pressure"})
            EXPECT_NE(std::find(fields.begin(), fields.end(), field), fields.end()) << field;
    }
}

// A legacy file whose attributes count more points than it has: the arrays would be longer than the
// points. The check leaves it to VTK, whose poly-data reader refuses it with its own message.
TEST(VtkFileChecks, AttributesOfMorePointsThanTheFileHasAreRefused) {
    TempDir dir;
    const std::string path = dir.Write(
        "more.vtk",
        "# vtk DataFile Version 3.0\nmore\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
        "POINT_DATA 4\nSCALARS t float 1\nLOOKUP_TABLE default\n1 2 3 4\n");
    std::string reason;
    EXPECT_TRUE(CheckVtkLegacyFile(path, reason)) << reason;
    ExpectRefused(Read(path, true), path);
}

// Counts that VTK's XML readers take from the file and use unchecked: the tuple count of a field-data
// array (VTK sizes the array by it and reads that many values, below zero or past any file alike) and
// the block size of a compressed header that has blocks (VTK divides by it).
TEST(VtkFileChecks, XmlCountsVtkUsesUncheckedAreRefusedInEveryEncoding) {
    TempDir dir;
    const std::string negative = "it declares a count below zero";
    const std::string noBlockSize = "its compressed data has blocks of no size";
    struct Case {
        std::string what;
        std::string text;
        std::string reason;
    };
    std::vector<Case> cases;
    for (XmlMode mode : {XmlMode::Ascii, XmlMode::Base64, XmlMode::Base64Compressed, XmlMode::Raw,
                         XmlMode::RawCompressed, XmlMode::AppendedBase64}) {
        const std::string good = ReadFileBytes(WriteXml(dir, Kind::PolyData, mode));
        const std::string encoding = std::to_string(static_cast<int>(mode));
        for (const char* count : {"-1", "-2", "-1000000", " -7"})
            cases.push_back(
                {std::string("tuples ") + count + " in encoding " + encoding,
                 Replace(good, "NumberOfTuples=\"2\"", std::string("NumberOfTuples=\"") + count + "\""),
                 negative});
        for (const char* count : {"9223372036854775807", "99999999999999999999"})
            cases.push_back(
                {std::string("tuples ") + count + " in encoding " + encoding,
                 Replace(good, "NumberOfTuples=\"2\"", std::string("NumberOfTuples=\"") + count + "\""),
                 kShorter});
    }
    // The first compressed header of the appended data (block count, block size, last block size):
    // its block keeps its data and last size but its size is 0.
    std::string zip = ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::RawCompressed));
    const size_t header = zip.find('_', zip.find("<AppendedData")) + 1;
    uint32_t blocks = 0;
    std::memcpy(&blocks, &zip[header], 4);
    ASSERT_GE(blocks, 1u);
    std::memset(&zip[header + 4], 0, 4);
    cases.push_back({"compressed blocks of size 0", zip, noBlockSize});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("count.vtp", c.text);
        std::string reason;
        EXPECT_FALSE(CheckVtkXmlFile(path, reason));
        EXPECT_EQ(reason, c.reason);
        const ReadResult result = Read(path, false);
        ExpectRefused(result, path);
    }
    // A count VTK reads as what its digits say stays a count: what follows them is not looked at, as
    // VTK does not.
    const std::string good = ReadFileBytes(WriteXml(dir, Kind::PolyData, XmlMode::Raw));
    for (const char* count : {"+2", " 2", "2 "}) {
        SCOPED_TRACE(count);
        const std::string path =
            dir.Write("count.vtp",
                      Replace(good, "NumberOfTuples=\"2\"", std::string("NumberOfTuples=\"") + count + "\""));
        std::string reason;
        EXPECT_TRUE(CheckVtkXmlFile(path, reason)) << reason;
        EXPECT_TRUE(Read(path, false).ok);
    }
}

// What VTK's legacy readers take from the file unchecked: an integer of an old-layout cell list that
// does not fit the int VTK reads it into (VTK's stream fails and its next read of a word runs off, or
// the grid comes out empty without a word), and blanks after the values of an array, which VTK's look
// for the array's information on the lines that follow never gets past.
TEST(VtkFileChecks, LegacyWordsVtkCannotReadAreRefused) {
    TempDir dir;
    const std::string points = "POINTS 3 float\n0 0 0 1 0 0 0 1 0\n";
    struct Case {
        std::string what;
        std::string text;
        std::string reason;
    };
    std::vector<Case> cases;
    for (const char* version : {"3.0", "4.2"}) {
        const std::string head = std::string("# vtk DataFile Version ") + version + "\nids\nASCII\n";
        const std::string poly = head + "DATASET POLYDATA\n" + points;
        const std::string grid = head + "DATASET UNSTRUCTURED_GRID\n" + points;
        for (const char* id : {"2147483648", "4294967296", "-2147483649"}) {
            const std::string v = std::string(" in ") + version + " " + id;
            cases.push_back({"polygon" + v, poly + "POLYGONS 1 4\n3 0 1 " + id + "\n", kCellListsDamaged});
            cases.push_back({"line" + v, poly + "LINES 1 3\n2 0 " + id + "\n", kCellListsDamaged});
            cases.push_back({"grid cell" + v, grid + "CELLS 1 4\n3 0 1 " + id + "\nCELL_TYPES 1\n5\n",
                             kCellListsDamaged});
        }
    }
    // Blanks after the values of every kind of array VTK reads as one, ASCII and binary, on the line
    // where the values end or on a later one.
    const std::string endless =
        "its values are followed by a line of blanks that VTK's reader never gets past";
    const std::string blanks(256, ' ');
    const std::string binary =
        "# vtk DataFile Version 3.0\nblanks\nBINARY\nDATASET POLYDATA\nPOINTS 3 float\n" +
        std::string(36, '\0');
    const std::string ascii = "# vtk DataFile Version 3.0\nblanks\nASCII\nDATASET POLYDATA\n" + points;
    const std::string modern =
        "# vtk DataFile Version 5.1\nblanks\nBINARY\nDATASET POLYDATA\nPOINTS 3 float\n" +
        std::string(36, '\0') + "\nVERTICES 2 1\nOFFSETS vtktypeint64\n" + std::string(15, '\0') +
        "\1\nCONNECTIVITY vtktypeint64\n" + std::string(8, '\0');
    const std::pair<std::string, std::string> stretches[] = {
        {"binary points", binary + blanks + "\n"},
        {"binary points, many lines on", binary + "\n\r\n" + std::string(40, '\n') + blanks},
        {"binary points, the file ending", binary + blanks},
        {"spaces and carriage returns", binary + std::string(200, ' ') + std::string(56, '\r') + "x\n"},
        {"ASCII points", ascii.substr(0, ascii.size() - 1) + blanks + "\n"},
        {"ASCII points, a line on", ascii + blanks + "x\n"},
        {"scalars", ascii + "POINT_DATA 3\nSCALARS t float 1\nLOOKUP_TABLE default\n1 2 3" + blanks},
        {"normals", ascii + "POINT_DATA 3\nNORMALS n float\n1 0 0 1 0 0 1 0 0\n" + blanks},
        {"a field array", ascii + "FIELD f 1\na 1 3 float\n1 2 3\n" + blanks},
        {"the connectivity of a newer cell list", modern + blanks + "\n"},
    };
    for (const auto& [what, text] : stretches) cases.push_back({what, text, endless});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("ids.vtk", c.text);
        std::string reason;
        EXPECT_FALSE(CheckVtkLegacyFile(path, reason));
        EXPECT_EQ(reason, c.reason);
        ExpectRefused(Read(path, true), path);
    }
    // Blanks VTK passes: shorter lines of them, a tab first, and blanks after a list VTK does
    // not read as one array (old cell lists, cell types, a lookup table).
    const std::string grid =
        "# vtk DataFile Version 3.0\nblanks\nASCII\nDATASET UNSTRUCTURED_GRID\n" + points;
    const std::pair<std::string, std::string> passed[] = {
        {"255 blanks", binary + std::string(255, ' ') + "\n"},
        {"lines of 200 blanks", binary + std::string(200, ' ') + "\n" + std::string(200, ' ') + "\n"},
        {"a tab first", binary + "\t" + blanks + "\n"},
        {"after a polygon", ascii + "POLYGONS 1 4\n3 0 1 2" + blanks + "\n"},
        {"after cell types", grid + "CELLS 1 4\n3 0 1 2\nCELL_TYPES 1\n5" + blanks + "\n"},
        {"after a lookup table",
         ascii + "POINT_DATA 3\nSCALARS t float 1\nLOOKUP_TABLE l\n1 2 3\nLOOKUP_TABLE l 1\n1 0 0 1" +
             blanks},
    };
    for (const auto& [what, text] : passed) {
        SCOPED_TRACE(what);
        const std::string path = dir.Write("blanks.vtk", text);
        std::string reason;
        EXPECT_TRUE(CheckVtkLegacyFile(path, reason)) << reason;
        EXPECT_TRUE(Read(path, true).ok);
    }
}
