#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "platform/ReplaceFile.h"

struct SizeGroup;
class ProgressPace;
class ProgressScope;

// The files of a point-cloud run, each written through a platform::FileReplacement: the point-cloud
// file and the random-material files of its size groups.

// A replacement of the file at path, begun; null after show(...) got "Unable to open '%s': %s." with
// the failure's number and its cause in words (a path the file system cannot be given fails so too).
std::unique_ptr<platform::FileReplacement> BeginPointCloudFile(
    const wxString& path, const std::function<void(const wxString&)>& show);

// The random-material files of one point-cloud file, written beside it but not yet in place, with
// the log lines that tell of them, which are posted once the files are there.
struct RandomMaterialFiles {
    struct File {
        wxString path;
        std::unique_ptr<platform::FileReplacement> replacement;
    };
    std::vector<File> files;
    std::vector<wxString> lines;
    // False once a group's file could not be made: the box has been shown, the later groups and the
    // volume lines are left out.
    bool complete = true;

    // Puts the files in place in group order, each whole or not at all (platform::FileReplacement::Commit),
    // up to the first that fails (its write or its commit); safe off the GUI thread. Then Report on the
    // GUI thread: the box for the file that failed (false, and none of the lines), else the lines.
    void Commit();
    bool Report();

  private:
    std::vector<platform::ReplaceFileResult> results_;
};

// The reporting of a point-cloud run that the particles take part in: its progress at a fixed value,
// updated at the pace with the message left as it is; null for none.
struct RandomMaterialProgress {
    ProgressScope& progress;
    ProgressPace& pace;
    int value;
};

// Places the size groups' particles in the free voxels of the grid (nx * ny * nz bytes, x fastest),
// changing it, and writes one file per group into files (Scene3D::WriteRandomMaterialPointCloud tells
// how). A file that cannot be made gets its box and ends the writing. False when the progress answered
// Cancel (nothing is in place then).
bool WriteRandomMaterialFiles(const wxString& path, double pointSize, const double gridBox[6], const int n[3],
                              uint8_t* grid, const std::vector<SizeGroup>& groups, bool singleParticle,
                              uint32_t seed, const RandomMaterialProgress* progress,
                              RandomMaterialFiles& files);
