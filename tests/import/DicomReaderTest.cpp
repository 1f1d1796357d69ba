// DICOM files written by vtk-dicom's writer, and by pydicom and dcmtk (tests/import/data/peers/dicom,
// written by make-dicom.sh beside it), read back as image-stack objects.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <vtkDICOMCTGenerator.h>
#include <vtkDICOMCTRectifier.h>
#include <vtkDICOMCompiler.h>
#include <vtkDICOMItem.h>
#include <vtkDICOMMRGenerator.h>
#include <vtkDICOMMetaData.h>
#include <vtkDICOMReader.h>
#include <vtkDICOMSCGenerator.h>
#include <vtkDICOMSequence.h>
#include <vtkDICOMTag.h>
#include <vtkDICOMValue.h>
#include <vtkDICOMWriter.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "import/DicomImageRead.h"
#include "import/Readers.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"
#include "support/TestDataDir.h"

using namespace zeblin::test;

namespace {

enum class Modality { CT, MR, SC, Palette };

vtkSmartPointer<vtkImageData> Volume(int slices, int type = VTK_SHORT) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(0, 15, 0, 11, 0, slices - 1);
    image->AllocateScalars(type, 1);
    for (int z = 0; z < slices; ++z)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                image->SetScalarComponentFromDouble(x, y, z, 0, (x * 7 + y * 3 + z * 11) % 5);
    return image;
}

// One file; slices above 1 are frames of one multi-frame file (vtk-dicom writes those for secondary
// captures only).
std::string WriteDicom(const TempDir& dir, const std::string& name, Modality modality, int slices) {
    vtkNew<vtkDICOMWriter> writer;
    vtkNew<vtkDICOMCTGenerator> ct;
    vtkNew<vtkDICOMMRGenerator> mr;
    vtkNew<vtkDICOMSCGenerator> sc;
    vtkNew<vtkDICOMMetaData> meta;
    vtkDICOMGenerator* generator = modality == Modality::CT   ? static_cast<vtkDICOMGenerator*>(ct)
                                   : modality == Modality::MR ? static_cast<vtkDICOMGenerator*>(mr)
                                                              : static_cast<vtkDICOMGenerator*>(sc);
    writer->SetGenerator(generator);
    if (modality == Modality::Palette) {
        // A five-entry palette over 8-bit indices.
        meta->SetAttributeValue(DC::PhotometricInterpretation, "PALETTE COLOR");
        const unsigned short descriptor[3] = {5, 0, 16};
        unsigned short red[5], green[5], blue[5];
        for (int i = 0; i < 5; ++i) {
            red[i] = static_cast<unsigned short>(i * 10000);
            green[i] = static_cast<unsigned short>(65535 - i * 10000);
            blue[i] = static_cast<unsigned short>(3000);
        }
        for (auto [tag, data] : {std::pair{DC::RedPaletteColorLookupTableDescriptor, descriptor},
                                 {DC::GreenPaletteColorLookupTableDescriptor, descriptor},
                                 {DC::BluePaletteColorLookupTableDescriptor, descriptor}})
            meta->SetAttributeValue(tag, vtkDICOMValue(vtkDICOMVR::US, data, 3));
        meta->SetAttributeValue(DC::RedPaletteColorLookupTableData, vtkDICOMValue(vtkDICOMVR::OW, red, 5));
        meta->SetAttributeValue(DC::GreenPaletteColorLookupTableData,
                                vtkDICOMValue(vtkDICOMVR::OW, green, 5));
        meta->SetAttributeValue(DC::BluePaletteColorLookupTableData, vtkDICOMValue(vtkDICOMVR::OW, blue, 5));
        writer->SetMetaData(meta);
    }
    if (slices > 1) {
        generator->MultiFrameOn();
        writer->SetFileDimensionality(3);
    }
    vtkNew<vtkMatrix4x4> matrix;
    matrix->SetElement(0, 3, 5);
    matrix->SetElement(1, 3, -7);
    writer->SetPatientMatrix(matrix);
    writer->SetInputData(Volume(slices, modality == Modality::Palette ? VTK_UNSIGNED_CHAR : VTK_SHORT));
    writer->SetFileName(dir.File(name).c_str());
    writer->Write();
    return dir.File(name);
}

// A volume of six frames in one file whose slices move 0.5 along y per slice, as a gantry tilt of about
// 27 degrees leaves them. vtk-dicom's writer keeps several frames in one file for secondary captures only
// and writes no per-frame positions, so the capture's header gets the modality and the positions of each
// frame and is written again with the same pixels.
std::string WriteTiltedVolume(const TempDir& dir, const std::string& name, const char* modality) {
    const std::string capture = dir.File("capture-" + name);
    {
        vtkNew<vtkDICOMWriter> writer;
        vtkNew<vtkDICOMSCGenerator> generator;
        vtkNew<vtkDICOMMetaData> meta;
        meta->SetAttributeValue(DC::Modality, modality);
        generator->MultiFrameOn();
        writer->SetGenerator(generator);
        writer->SetFileDimensionality(3);
        writer->SetMetaData(meta);
        writer->SetInputData(Volume(6));
        writer->SetFileName(capture.c_str());
        writer->Write();
    }
    vtkNew<vtkDICOMReader> reader;
    reader->SetFileName(capture.c_str());
    reader->SetMemoryRowOrderToFileNative();
    reader->AutoRescaleOff();
    reader->Update();
    vtkNew<vtkDICOMMetaData> meta;
    meta->DeepCopy(reader->GetMetaData());
    vtkDICOMSequence frames;
    for (int f = 0; f < 6; ++f) {
        const double position[3] = {0, 0.5 * f, double(f)};
        vtkDICOMItem plane;
        plane.SetAttributeValue(DC::ImagePositionPatient, vtkDICOMValue(vtkDICOMVR::DS, position, 3));
        vtkDICOMItem frame;
        frame.SetAttributeValue(DC::PlanePositionSequence, vtkDICOMSequence(plane));
        frames.AddItem(frame);
    }
    meta->SetAttributeValue(DC::PerFrameFunctionalGroupsSequence, frames);
    const double orientation[6] = {1, 0, 0, 0, 1, 0};
    vtkDICOMItem plane;
    plane.SetAttributeValue(DC::ImageOrientationPatient, vtkDICOMValue(vtkDICOMVR::DS, orientation, 6));
    vtkDICOMItem shared;
    shared.SetAttributeValue(DC::PlaneOrientationSequence, vtkDICOMSequence(plane));
    meta->SetAttributeValue(DC::SharedFunctionalGroupsSequence, vtkDICOMSequence(shared));
    vtkImageData* pixels = reader->GetOutput();
    vtkNew<vtkDICOMCompiler> compiler;
    const std::string path = dir.File(name);
    compiler->SetFileName(path.c_str());
    compiler->SetMetaData(meta);
    compiler->WriteHeader();
    compiler->WritePixelData(static_cast<const unsigned char*>(pixels->GetScalarPointer()),
                             pixels->GetNumberOfPoints() * pixels->GetScalarSize());
    compiler->Close();
    EXPECT_EQ(compiler->GetErrorCode(), 0ul);
    return path;
}

vtkSmartPointer<vtkImageData> RawImage(const std::string& path) {
    vtkNew<vtkDICOMReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    return reader->GetOutput();
}

// The same pixels on the same grid.
bool SameScalars(vtkImageData* a, vtkImageData* b) {
    if (a->GetNumberOfPoints() != b->GetNumberOfPoints() || a->GetScalarType() != b->GetScalarType() ||
        a->GetNumberOfScalarComponents() != b->GetNumberOfScalarComponents())
        return false;
    for (int k = 0; k < 6; ++k)
        if (a->GetExtent()[k] != b->GetExtent()[k]) return false;
    for (int k = 0; k < 3; ++k)
        if (a->GetOrigin()[k] != b->GetOrigin()[k] || a->GetSpacing()[k] != b->GetSpacing()[k]) return false;
    const size_t bytes =
        size_t(a->GetNumberOfPoints()) * a->GetNumberOfScalarComponents() * a->GetScalarSize();
    return std::memcmp(a->GetScalarPointer(), b->GetScalarPointer(), bytes) == 0;
}

// vtk-dicom's image with its slices the other way round: it stacks sorted frames from the highest
// position down, the reader from the lowest up.
vtkSmartPointer<vtkImageData> TurnedOver(vtkImageData* image) {
    auto turned = vtkSmartPointer<vtkImageData>::New();
    turned->DeepCopy(image);
    int extent[6];
    image->GetExtent(extent);
    const int slices = extent[5] - extent[4] + 1;
    const size_t sliceBytes = size_t(image->GetNumberOfPoints() / slices) *
                              size_t(image->GetNumberOfScalarComponents()) * size_t(image->GetScalarSize());
    const auto* from = static_cast<const unsigned char*>(image->GetScalarPointer());
    auto* to = static_cast<unsigned char*>(turned->GetScalarPointer());
    for (int k = 0; k < slices; ++k)
        std::memcpy(to + size_t(k) * sliceBytes, from + size_t(slices - 1 - k) * sliceBytes, sliceBytes);
    return turned;
}

std::string PeerFile(const std::string& name) {
    return std::string(TestDataDir()) + "/peers/dicom/" + name;
}

// The one object ReadDicomFile makes of the file, or a failure naming the reported error.
std::shared_ptr<SceneData> ReadOne(const std::string& path) {
    ReaderHarness h;
    const bool read = ReadDicomFile(h.context, true, wxString::FromUTF8(path), "", false, h.objects);
    EXPECT_TRUE(read) << path << ": " << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
    EXPECT_TRUE(h.reporter.Errors().empty());
    if (!read || h.objects.size() != 1 || !h.objects.front()->imageData) {
        ADD_FAILURE() << path << " gave no image object";
        return nullptr;
    }
    return h.objects.front();
}

}  // namespace

// An untilted CT slice keeps its pixels through the rectifier; every file keeps vtk-dicom's values,
// its frames from the lowest position up.
TEST(DicomReader, PixelsAndSliceCounts) {
    TempDir dir;
    struct Case {
        const char* what;
        Modality modality;
        int slices;
    };
    const Case cases[] = {
        {"CT slice", Modality::CT, 1},
        {"MR slice", Modality::MR, 1},
        {"six frames", Modality::SC, 6},
    };
    for (const Case& c : cases) {
        const std::string path = WriteDicom(dir, std::string(c.what) + ".dcm", c.modality, c.slices);
        ReaderHarness h;
        ASSERT_TRUE(ReadDicomFile(h.context, true, wxString::FromUTF8(path), "grp", false, h.objects))
            << c.what << " " << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
        ASSERT_EQ(h.objects.size(), 1u);
        const SceneData& object = *h.objects.front();
        ASSERT_TRUE(object.imageData) << c.what;
        EXPECT_FALSE(object.dataSet);
        EXPECT_TRUE(object.isFlat);
        EXPECT_EQ(object.groupName, "grp");
        EXPECT_EQ(object.sliceCount, c.slices) << c.what;
        EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"X", "Y", "Z"}));
        EXPECT_TRUE(SameScalars(object.imageData, TurnedOver(RawImage(path)))) << c.what;
        EXPECT_EQ(h.reporter.LogLines(), std::vector<wxString>{wxString::Format("Loading %s.", path)});
        EXPECT_TRUE(h.reporter.Errors().empty());
    }
}

// The rectifier resamples only where the slices are sheared, which takes several frames in the file.
TEST(DicomReader, ATiltedCtVolumeIsRectifiedAndAnMrVolumeIsNot) {
    TempDir dir;
    for (const char* modality : {"CT", "MR"}) {
        const std::string path = WriteTiltedVolume(dir, std::string(modality) + ".dcm", modality);
        vtkNew<vtkDICOMReader> raw;
        raw->SetFileName(path.c_str());
        raw->Update();
        ASSERT_GT(vtkDICOMCTRectifier::GetGantryDetectorTilt(raw->GetPatientMatrix()), 20) << modality;
        vtkNew<vtkDICOMCTRectifier> rectifier;
        rectifier->SetVolumeMatrix(raw->GetPatientMatrix());
        rectifier->SetInputConnection(raw->GetOutputPort());
        rectifier->Update();
        ASSERT_FALSE(SameScalars(raw->GetOutput(), rectifier->GetOutput()));

        ReaderHarness h;
        ASSERT_TRUE(ReadDicomFile(h.context, true, wxString::FromUTF8(path), "", false, h.objects))
            << modality;
        vtkImageData* image = h.objects.front()->imageData;
        EXPECT_EQ(h.objects.front()->sliceCount, 6);
        const bool ct = std::string(modality) == "CT";
        EXPECT_TRUE(SameScalars(image, TurnedOver(ct ? rectifier->GetOutput() : raw->GetOutput())))
            << modality;
    }
}

TEST(DicomReader, PaletteFileComesOutRgb) {
    TempDir dir;
    const std::string path = WriteDicom(dir, "palette.dcm", Modality::Palette, 1);
    ReaderHarness h;
    ASSERT_TRUE(ReadDicomFile(h.context, true, wxString::FromUTF8(path), "", false, h.objects));
    vtkImageData* image = h.objects.front()->imageData;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetNumberOfScalarComponents(), 3);
    // Index 2 is (20000, 45535, 3000) in the palette: red below green, blue lowest.
    double r = 0, g = 0, b = 0;
    for (int px = 0; px < 16; ++px)
        if ((px * 7) % 5 == 2) {
            r = image->GetScalarComponentAsDouble(px, 0, 0, 0);
            g = image->GetScalarComponentAsDouble(px, 0, 0, 1);
            b = image->GetScalarComponentAsDouble(px, 0, 0, 2);
            break;
        }
    EXPECT_LT(b, r);
    EXPECT_LT(r, g);
}

// A missing file keeps vtk-dicom's failure and its number; a file of no image (pydicom's RT structure
// set and ECG), one cut short (in its header or its pixel data, deflated or not) and one whose deflated
// data is damaged say so in words, where vtk-dicom gave only "ReadFile failed 20005." or "20008.".
TEST(DicomReader, MissingCutAndImagelessFilesSayWhy) {
    TempDir dir;
    const std::string good = WriteDicom(dir, "good.dcm", Modality::SC, 3);
    const std::string goodBytes = ReadFileBytes(good),
                      deflated = ReadFileBytes(PeerFile("pydicom-deflated.dcm"));
    std::string damaged = deflated;
    // Inside the deflated data set, well after the file meta information.
    for (size_t i = deflated.size() / 2; i < deflated.size() / 2 + 24; ++i) damaged[i] = char(0xff);
    vtkNew<vtkDICOMReader> reader;
    reader->SetFileName(dir.File("none.dcm").c_str());
    reader->Update();
    const std::string cutShort = "Unable to read '%s': The file is cut short: it holds ";
    struct Case {
        const char* what;
        std::string path;
        std::string message;  // the start of the one error box, '%s' standing for the path
    } cases[] = {
        {"missing", dir.File("none.dcm"),
         wxString::Format("Unable to read '%%s': ReadFile failed %lu.", reader->GetErrorCode())
             .utf8_string()},
        {"cut in its pixel data", WriteFirstHalf(dir, good, "cut.dcm"), cutShort},
        {"cut in its last pixel", dir.Write("last.dcm", goodBytes.substr(0, goodBytes.size() - 1)), cutShort},
        {"cut in its header", dir.Write("head.dcm", goodBytes.substr(0, 200)),
         "Unable to read '%s': The file is cut short before its pixel data."},
        {"deflated, cut", dir.Write("deflated-cut.dcm", deflated.substr(0, deflated.size() - 30)),
         "Unable to read '%s': The file is cut short before its pixel data."},
        {"deflated, damaged", dir.Write("deflated-damaged.dcm", damaged),
         "Unable to read '%s': The file's deflated data is damaged."},
        {"an RT structure set", PeerFile("pydicom-rtstruct.dcm"),
         "Unable to read '%s': The file holds no image, only data of another kind (RT Structure Set "
         "Storage)."},
        {"an ECG", PeerFile("pydicom-ecg.dcm"),
         "Unable to read '%s': The file holds no image, only data of another kind (12-lead ECG Waveform "
         "Storage)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        EXPECT_FALSE(ReadDicomFile(h.context, true, wxString::FromUTF8(c.path), "", false, h.objects));
        EXPECT_TRUE(h.objects.empty());
        ASSERT_EQ(h.reporter.Errors().size(), 1u);
        const wxString expected = wxString::Format(wxString::FromUTF8(c.message), wxString::FromUTF8(c.path));
        EXPECT_TRUE(h.reporter.Errors()[0].StartsWith(expected)) << h.reporter.Errors()[0];
    }
}

// A multi-frame file of pydicom whose frames have no place of their own: every frame is a slice, not a
// scalar component of a single slice.
TEST(DicomReader, APydicomMultiFrameFileGivesOneSlicePerFrame) {
    const std::shared_ptr<SceneData> object = ReadOne(PeerFile("pydicom-multiframe.dcm"));
    ASSERT_TRUE(object);
    vtkImageData* image = object->imageData;
    EXPECT_EQ(object->sliceCount, 4);
    ASSERT_EQ(image->GetNumberOfScalarComponents(), 1);
    int extent[6];
    image->GetExtent(extent);
    ASSERT_EQ(extent[1] - extent[0] + 1, 6);
    ASSERT_EQ(extent[3] - extent[2] + 1, 5);
    ASSERT_EQ(extent[5] - extent[4] + 1, 4);
    EXPECT_DOUBLE_EQ(image->GetSpacing()[0], 0.6);
    EXPECT_DOUBLE_EQ(image->GetSpacing()[1], 0.9);
    // The file's first row is the top of the picture.
    for (int f = 0; f < 4; ++f)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c)
                ASSERT_EQ(image->GetScalarComponentAsDouble(extent[0] + c, extent[3] - r, extent[4] + f, 0),
                          1000 * f + 10 * r + c)
                    << "frame " << f << " row " << r << " column " << c;
}

// Slice files as pydicom and dcmtk write them, and a compressed one GDCM decodes: every pixel where the
// writer put it (the first row at the top), in the writer's units, on the grid of the file's pixel
// spacing (rows, then columns), one object of one slice each.
TEST(DicomReader, SliceFilesOfPydicomAndDcmtkReadAsTheirWritersMeantThem) {
    using Value = std::function<double(int r, int c, int component)>;
    struct Case {
        const char* file;
        int rows, columns, components, scalarType;
        double columnSpacing, rowSpacing;
        Value value;
    };
    auto ct = [](int s) { return [s](int r, int c, int) { return 100.0 * s + 10 * r + c; }; };
    auto mr = [](int s) { return [s](int r, int c, int) { return 50.0 * s + 10 * r + c - 30; }; };
    auto mask = [](int r, int c, int) { return r >= 2 && r <= 5 && c >= 4 && c <= 11 ? 1.0 : 0.0; };
    const Case cases[] = {
        {"pydicom-ct-series/slice-1.dcm", 6, 8, 1, VTK_SHORT, 0.8, 0.5, ct(0)},
        {"pydicom-ct-series/slice-2.dcm", 6, 8, 1, VTK_SHORT, 0.8, 0.5, ct(1)},
        {"pydicom-ct-series/slice-3.dcm", 6, 8, 1, VTK_SHORT, 0.8, 0.5, ct(2)},
        {"dcmtk-ct-jpeg-lossless.dcm", 6, 8, 1, VTK_SHORT, 0.8, 0.5, ct(0)},
        {"dcmtk-mr-series/mr-1.dcm", 4, 7, 1, VTK_SHORT, 0.75, 1.25, mr(0)},
        {"dcmtk-mr-series/mr-2.dcm", 4, 7, 1, VTK_SHORT, 0.75, 1.25, mr(1)},
        {"dcmtk-rgb.dcm", 3, 5, 3, VTK_UNSIGNED_CHAR, 1, 1,
         [](int r, int c, int component) {
             return component == 0 ? 40.0 * c : component == 1 ? 80.0 * r : 200;
         }},
        // Deflated after the file meta information: inflated before vtk-dicom reads it.
        {"pydicom-deflated.dcm", 5, 6, 1, VTK_UNSIGNED_SHORT, 1, 1,
         [](int r, int c, int) { return 100.0 + 10 * r + c; }},
        // A mask of one bit a pixel, and of 8-bit samples of 0 and 1.
        {"pydicom-seg-1bit.dcm", 8, 16, 1, VTK_UNSIGNED_CHAR, 1, 1, mask},
        {"pydicom-mask-8bit.dcm", 8, 16, 1, VTK_UNSIGNED_CHAR, 1, 1, mask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::shared_ptr<SceneData> object = ReadOne(PeerFile(c.file));
        ASSERT_TRUE(object);
        vtkImageData* image = object->imageData;
        EXPECT_EQ(object->sliceCount, 1);
        EXPECT_EQ(FieldNames(*object), (std::vector<std::string>{"X", "Y", "Z"}));
        ASSERT_EQ(image->GetNumberOfScalarComponents(), c.components);
        EXPECT_EQ(image->GetScalarType(), c.scalarType);
        int extent[6];
        image->GetExtent(extent);
        ASSERT_EQ(extent[1] - extent[0] + 1, c.columns);
        ASSERT_EQ(extent[3] - extent[2] + 1, c.rows);
        EXPECT_DOUBLE_EQ(image->GetSpacing()[0], c.columnSpacing);
        EXPECT_DOUBLE_EQ(image->GetSpacing()[1], c.rowSpacing);
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col)
                for (int k = 0; k < c.components; ++k)
                    ASSERT_EQ(image->GetScalarComponentAsDouble(extent[0] + col, extent[3] - r, extent[4], k),
                              c.value(r, col, k))
                        << "row " << r << " column " << col << " component " << k;
    }
}

// An enhanced CT of pydicom, its frames at rising positions: the volume starts at the first frame and
// its slices follow the frames' positions, each frame with its first row at the top.
TEST(DicomReader, AnEnhancedPydicomCtStartsAtItsFirstFrame) {
    const std::shared_ptr<SceneData> object = ReadOne(PeerFile("pydicom-ct-enhanced.dcm"));
    ASSERT_TRUE(object);
    vtkImageData* image = object->imageData;
    EXPECT_EQ(object->sliceCount, 5);
    int extent[6];
    image->GetExtent(extent);
    ASSERT_EQ(extent[1] - extent[0] + 1, 4);
    ASSERT_EQ(extent[3] - extent[2] + 1, 3);
    ASSERT_EQ(extent[5] - extent[4] + 1, 5);
    for (int f = 0; f < 5; ++f)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(image->GetScalarComponentAsDouble(extent[0] + c, extent[3] - r, extent[4] + f, 0),
                          100 * f + 10 * r + c)
                    << "slice " << f << " row " << r << " column " << c;
}

// An enhanced CT of pydicom with sheared frames is resampled onto a regular grid.
TEST(DicomReader, ATiltedPydicomCtIsRectified) {
    const std::string path = PeerFile("pydicom-ct-tilted.dcm");
    vtkNew<vtkDICOMReader> raw;
    raw->SetFileName(path.c_str());
    raw->Update();
    ASSERT_NEAR(vtkDICOMCTRectifier::GetGantryDetectorTilt(raw->GetPatientMatrix()), 26.57, 0.01);
    vtkNew<vtkDICOMCTRectifier> rectifier;
    rectifier->SetVolumeMatrix(raw->GetPatientMatrix());
    rectifier->SetInputConnection(raw->GetOutputPort());
    rectifier->Update();
    ASSERT_FALSE(SameScalars(raw->GetOutput(), rectifier->GetOutput()));
    const std::shared_ptr<SceneData> object = ReadOne(path);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->sliceCount, 6);
    EXPECT_TRUE(SameScalars(object->imageData, TurnedOver(rectifier->GetOutput())));
}

// Untilted CT files, a slice of a series and a JPEG-lossless one, come out exactly as vtk-dicom's
// rectifier makes them, which there has nothing to resample.
TEST(DicomReader, AnUntiltedCtIsWhatTheRectifierMakesOfIt) {
    for (const char* name : {"pydicom-ct-series/slice-2.dcm", "dcmtk-ct-jpeg-lossless.dcm"}) {
        SCOPED_TRACE(name);
        vtkNew<vtkDICOMReader> raw;
        raw->SetFileName(PeerFile(name).c_str());
        raw->Update();
        ASSERT_EQ(vtkDICOMCTRectifier::GetGantryDetectorTilt(raw->GetPatientMatrix()), 0);
        vtkNew<vtkDICOMCTRectifier> rectifier;
        rectifier->SetVolumeMatrix(raw->GetPatientMatrix());
        rectifier->SetInputConnection(raw->GetOutputPort());
        rectifier->Update();
        const std::shared_ptr<SceneData> object = ReadOne(PeerFile(name));
        ASSERT_TRUE(object);
        EXPECT_TRUE(SameScalars(object->imageData, rectifier->GetOutput()));
    }
}

// The reader program keeps one pipeline for all its files: each file reads as it does in a pipeline of
// its own, whatever the file before it was (colour, tilted, multi-frame, another modality), also when
// the same file comes twice in a row (its frames are turned over in place) or when another file has
// taken its name meanwhile.
TEST(DicomReader, OnePipelineReadsEachFileAsAFreshOne) {
    TempDir dir;
    const std::string palette = WriteDicom(dir, "palette.dcm", Modality::Palette, 1);
    const std::string tilted = WriteTiltedVolume(dir, "tilted.dcm", "CT");
    const std::string mr = WriteDicom(dir, "mr.dcm", Modality::MR, 1);
    const std::string frames = WriteDicom(dir, "frames.dcm", Modality::SC, 6);
    const std::string ct = WriteDicom(dir, "ct.dcm", Modality::CT, 1);
    const std::string renamed = WriteDicom(dir, "renamed.dcm", Modality::Palette, 1);
    const std::vector<std::string> series = {
        palette,
        tilted,
        mr,
        frames,
        frames,
        PeerFile("pydicom-multiframe.dcm"),
        PeerFile("dcmtk-rgb.dcm"),
        PeerFile("dcmtk-ct-jpeg-lossless.dcm"),
        PeerFile("pydicom-ct-tilted.dcm"),
        PeerFile("pydicom-ct-enhanced.dcm"),
        ct,
    };
    DicomImageReader reader;
    for (const std::string& path : series) {
        SCOPED_TRACE(path);
        const DicomImage fresh = ReadDicomImage(path);
        ASSERT_TRUE(fresh.ok) << fresh.reason;
        const DicomImage kept = reader.Read(path);
        ASSERT_TRUE(kept.ok) << kept.reason;
        EXPECT_TRUE(SameScalars(kept.image, fresh.image));
    }
    // Another file under the name just read: the image of the file as it is now.
    ASSERT_TRUE(reader.Read(renamed).ok);
    std::filesystem::copy_file(mr, renamed, std::filesystem::copy_options::overwrite_existing);
    const DicomImage now = reader.Read(renamed);
    ASSERT_TRUE(now.ok) << now.reason;
    EXPECT_TRUE(SameScalars(now.image, ReadDicomImage(mr).image));
    // What is given back leaves the pipeline ready for the next file.
    reader.Release();
    const DicomImage again = reader.Read(frames);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(SameScalars(again.image, ReadDicomImage(frames).image));
}
