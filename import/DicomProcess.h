#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "import/DicomImageRead.h"
#include "import/ReaderProgram.h"

// The name of the program that reads DICOM files for the reader; it sits beside the running program.
constexpr const char* kDicomReaderProgram = "zeblin-dicom-read";

// What a read of one file in the DICOM reader program may take, and how it went besides what the
// image says: those of every reader program (import/ReaderProgram.h).
using DicomReadLimits = ReaderProgramLimits;
using DicomProcessEnd = ReaderProgramEnd;

struct DicomProcessRead {
    DicomProcessEnd end = DicomProcessEnd::NotStarted;
    int signal = 0;
    std::string program;     // the program's path
    DicomReadLimits limits;  // those the read had
    DicomImage image;        // failed unless the program replied with an image
};

// Reads the file with ReadDicomImage in the DICOM reader program of `programFolder`, so that a library
// crashing, hanging or running out of memory on a damaged file ends only that process. The program
// serves one file after another and is kept for the next read after a good one; after a failed read
// it is ended, since a damaged file may have left its libraries' memory damaged too. The VTK messages
// of the read are shown where this process shows its own. Safe to call on several threads at once:
// each read has a program of its own.
// The files of `nextPaths` that no program reads yet are asked for at once: the first of this read's
// program, which reads it after this one, the others of programs of their own, one program for each.
// The read of such a file, unchanged since, takes the reply of the program asked, so that the files
// of a series are read as many at once and while the caller hands each image on. Each program reads one
// file after the other, each within its own limits, so a failure still tells its file.
DicomProcessRead ReadDicomImageInChild(const std::string& path, const std::string& programFolder,
                                       const std::vector<std::string>& nextPaths = {});

// Where ReadDicomFile reads: in the DICOM reader program (the default), or, set here, in this process
// with ReadDicomImageUnchecked, as the reader read before it had the program: the benchmark measures
// the one against the other.
void SetDicomReadInThisProcess(bool inThisProcess);
bool DicomReadInThisProcess();

// The reason a failed read gives in "Unable to read '%s': %s." (translated), for every end but a reply
// of vtk-dicom's own failure, which keeps its reason and error code. Empty for that case.
std::string DicomFailureReason(const DicomProcessRead& read);
