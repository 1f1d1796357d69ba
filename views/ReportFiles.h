#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <wx/string.h>

#include "views/ImageFileWriter.h"

class vtkImageData;

namespace platform {
class FileReplacement;
}

// The files of one HTML report, the document and the images of its figures, each written whole into a
// new file beside its name and all put in place together at the end: a report that fails, is cancelled
// over an old one, or is killed leaves the old report and its images as they were, and nothing beside.
// Until then each new file is open without a name (or under a hidden one where the file system has no
// such files), so the process may need more open files than a desktop allows it by default: the
// allowance is raised towards the system's ceiling while a report needs it, and put back afterwards.
class ReportFiles {
  public:
    // images: how many figure images the report will add, for the allowance of open files.
    explicit ReportFiles(size_t images);
    ~ReportFiles();  // drops whatever was not put in place
    ReportFiles(const ReportFiles&) = delete;
    ReportFiles& operator=(const ReportFiles&) = delete;

    // Starts the document's new file: 0, or the errno of the failure.
    int BeginDocument(const wxString& path);
    // What goes into the document; never fails towards its writer (DocumentError tells).
    std::ostream& Document();
    // The first failure of the document's writes so far (errno), 0 while none.
    int DocumentError() const;

    // Writes a figure's image (the type of its lower-case extension) into a new file for path, kept
    // until Commit; a second image for one path takes the first one's place. The failure, if any.
    ImageWriteResult AddImage(const wxString& path, vtkImageData* image);

    // Whether a file of the document's or an image's name is there now.
    bool AnyExists() const;

    // Where putting the files in place stopped: the path and the errno; empty path once all are there.
    struct Failure {
        wxString path;
        int error = 0;
    };
    // Puts the images in place, then the document (so a document that is there has its images). With
    // onlyNew no file is replaced: a name in use stops it, and what it had put in place goes again.
    // step is called after each file (for the progress the report shows).
    Failure Commit(bool onlyNew, const std::function<void()>& step = {});

    // How many files Commit puts in place.
    size_t Count() const { return images_.size() + (document_.file ? 1 : 0); }

  private:
    struct Entry {
        wxString path;
        std::unique_ptr<platform::FileReplacement> file;
    };
    Entry document_;
    std::vector<Entry> images_;
    bool raisedLimit_ = false;
    unsigned long long savedLimit_ = 0;
};
