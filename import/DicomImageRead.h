#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include "import/ChildVtkMessages.h"

// vtk-dicom's part of reading a DICOM file: the file's image, in true colour for a palette or colour
// file and rectified for CT, as plain data that crosses a process boundary. The reader runs it in a
// process of its own (the program "zeblin-dicom-read", see DicomProcess.h): on some damaged files GDCM,
// which vtk-dicom hands compressed pixel data to, aborts on an assertion or reads past its buffers, and
// a lying frame count makes vtk-dicom's slice sorter run for minutes while it takes gigabytes.

// Why a file was refused before vtk-dicom read it.
enum class DicomRefusal {
    None,
    // The file declares more frames than its pixel data can hold (`declared` frames, room for
    // `available`).
    FramesPastData,
    // The image would take `declared` bytes, more than the `available` that one image may take.
    ImageTooLarge,
    // The header declares `declared` bytes of uncompressed pixels, far more than the `available` bytes
    // of pixel data the file holds.
    PixelDataShort,
    // An element of the file meta information claims `declared` bytes, more than the `available`
    // bytes the file holds after it.
    HeaderPastEnd,
    // The file has no pixel data: an object of no image (a structure set, a waveform, a report),
    // whose kind (the name of its SOP class, or its UID) is the reason.
    NoPixelData,
    // The file ends before its data does: in its pixel data (`available` of the `declared` bytes held)
    // or before it (both 0).
    CutShort,
    // A deflated file whose data set does not inflate.
    DeflatedDamaged,
};

// What a VTK object said while the image was read.
using DicomVtkMessage = ChildVtkMessage;

struct DicomImage {
    bool ok = false;
    // After a failure: vtk-dicom's error code, and "ReadFile failed" or an exception's text; or the
    // refusal and its numbers.
    unsigned long errorCode = 0;
    std::string reason;
    DicomRefusal refusal = DicomRefusal::None;
    uint64_t declared = 0;
    uint64_t available = 0;
    // The read failed for want of memory (std::bad_alloc).
    bool outOfMemory = false;
    // The child's VTK messages, to be shown where this process shows its own.
    std::vector<DicomVtkMessage> vtkMessages;
    vtkSmartPointer<vtkImageData> image;
};

// The most bytes one DICOM image may take: a quarter of the machine's memory. The page keeps the
// image and the viewer makes its slices from it, and a header that declares more would be allowed the
// memory only to fail later, or to take the machine's memory with it.
uint64_t DicomImageByteLimit();

class vtkDICOMApplyPalette;
class vtkDICOMCTRectifier;
class vtkDICOMReader;

// vtk-dicom's reader with its palette filter and CT rectifier, kept from one file to the next: building
// and tearing down the pipeline for each file took the reader program about a quarter of its time on a
// series of small slices. Each read starts afresh from its file (the reader's settings and outputs of
// the last read are set anew), and a failed read leaves nothing the next one takes over, since the
// program is ended after one anyway. The image of a read is the pipeline's output: it is the caller's
// until the next read or Release.
class DicomImageReader {
  public:
    DicomImageReader();
    ~DicomImageReader();
    DicomImageReader(const DicomImageReader&) = delete;
    DicomImageReader& operator=(const DicomImageReader&) = delete;

    // As ReadDicomImage.
    DicomImage Read(const std::string& path);
    // As ReadDicomImageUnchecked.
    DicomImage ReadUnchecked(const std::string& path);
    // Gives back the memory of the last image; the pipeline stays for the next file.
    void Release();

  private:
    enum class FrameOrder;
    DicomImage ReadInOrder(const std::string& path, FrameOrder order);

    vtkSmartPointer<vtkDICOMReader> reader_;
    vtkSmartPointer<vtkDICOMApplyPalette> palette_;   // made for the first colour file
    vtkSmartPointer<vtkDICOMCTRectifier> rectifier_;  // made for the first CT file
};

// Reads the file in this process: the frame count and image size checked against the file first
// (HeaderPastEnd, FramesPastData, PixelDataShort, ImageTooLarge), then vtk-dicom's reader, its palette filter
// for a colour file and its CT rectifier for a CT file. A multi-frame file gives one slice per frame; frames
// that have no place of their own (no per-frame positions, no frame increment pointer) are not handed
// to vtk-dicom's slice sorter, which takes time that grows with the square of their number.
DicomImage ReadDicomImage(const std::string& path);

// The same without the check of the frame count: the read as it was before the check was made.
DicomImage ReadDicomImageUnchecked(const std::string& path);
