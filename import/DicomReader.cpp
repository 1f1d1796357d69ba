// DICOM files as image-stack objects, read by vtk-dicom in the DICOM reader program (DicomProcess.h).
#include <exception>
#include <memory>
#include <mutex>

#include <vtkImageData.h>
#include <vtkImageViewer2.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "import/DicomProcess.h"
#include "import/ImageReaders.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "platform/KnownFolders.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// The slice axis of the scene's image viewer: 0 for YZ, 1 for XZ, 2 for XY, -1 for anything else. A
// scene without a viewer (not yet shown) slices XY, the viewer's default.
int SliceAxis(Scene3D* scene) {
    if (!scene) return vtkImageViewer2::SLICE_ORIENTATION_XY;
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    if (!scene->imageViewer) return vtkImageViewer2::SLICE_ORIENTATION_XY;
    const int orientation = scene->imageViewer->GetSliceOrientation();
    return orientation >= 0 && orientation <= 2 ? orientation : -1;
}

}  // namespace

bool ReadDicomFile(ReaderContext& context, bool, const wxString& fileName, const wxString& groupName, bool,
                   SceneDataList& objects) {
    objects.clear();
    ReaderReporter& reporter = context.reporter;
    reporter.Log(wxString::Format(_("Loading %s."), fileName));
    DicomProcessRead read;
    if (DicomReadInThisProcess()) {
        read.end = DicomProcessEnd::Replied;
        read.image = ReadDicomImageUnchecked(FileSystemPath(fileName));
    } else {
        std::vector<std::string> next;
        for (const wxString& file : context.nextFiles) next.push_back(FileSystemPath(file));
        read = ReadDicomImageInChild(FileSystemPath(fileName), platform::ProgramFolder(), next);
    }
    const std::string failure = DicomFailureReason(read);
    if (!read.image.ok) {
        if (failure.empty())
            reporter.Error(wxString::Format(_("Unable to read '%s': %s %lu."), fileName,
                                            wxString::FromUTF8(read.image.reason), read.image.errorCode));
        else
            reporter.Error(
                wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(failure)));
        return false;
    }
    try {
        vtkImageData* image = read.image.image;
        auto object = std::make_shared<SceneData>(context.scene);
        object->sourceFile = wxFileName(fileName);
        object->groupName = groupName;
        object->imageData = image;
        object->isFlat = true;
        int extent[6];
        image->GetExtent(extent);
        const int axis = SliceAxis(context.scene);
        object->sliceCount = axis < 0 ? 0 : extent[2 * axis + 1] - extent[2 * axis] + 1;
        object->fieldTable = AxisFieldTable();
        objects.push_back(object);
        return true;
    } catch (const std::bad_alloc&) {
        // After a good read only memory can run out, while the object is built.
        objects.clear();
        reporter.Error(ReadFailureMessage(fileName));
        return false;
    }
}
