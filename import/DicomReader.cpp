// DICOM files as image-stack objects, through vtk-dicom.
#include <exception>
#include <memory>
#include <mutex>

#include <vtkDICOMApplyPalette.h>
#include <vtkDICOMCTRectifier.h>
#include <vtkDICOMMetaData.h>
#include <vtkDICOMReader.h>
#include <vtkDICOMTag.h>
#include <vtkDICOMValue.h>
#include <vtkImageData.h>
#include <vtkImageViewer2.h>
#include <vtkNew.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "import/ImageReaders.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

const vtkDICOMTag kPhotometricInterpretation(0x0028, 0x0004);
const vtkDICOMTag kPixelPresentation(0x0008, 0x9205);
const vtkDICOMTag kModality(0x0008, 0x0060);

bool Matches(vtkDICOMMetaData* metaData, const vtkDICOMTag& tag, const char* pattern) {
    const vtkDICOMValue& value = metaData->GetAttributeValue(tag);
    return value.IsValid() && value.Matches(vtkDICOMValue(vtkDICOMVR::CS, pattern));
}

bool IsColour(vtkDICOMMetaData* metaData) {
    if (!metaData) return false;
    if (Matches(metaData, kPhotometricInterpretation, "PALETTE?COLOR")) return true;
    for (const char* pattern : {"COLOR", "MIXED", "TRUE_COLOR"})
        if (Matches(metaData, kPixelPresentation, pattern)) return true;
    return false;
}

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
    unsigned long code = 0;
    wxString reason;
    bool read = false;
    try {
        vtkNew<vtkDICOMReader> reader;
        reader->SetFileName(FileSystemPath(fileName).c_str());
        reporter.Log(wxString::Format(_("Loading %s."), fileName));
        reader->UpdateInformation();
        const bool colour = IsColour(reader->GetMetaData());
        if (colour) reader->AutoRescaleOff();
        reader->Update();
        code = reader->GetErrorCode();
        if (code != 0) {
            reason = "ReadFile failed";
        } else {
            read = true;
            vtkSmartPointer<vtkImageData> image = reader->GetOutput();
            vtkAlgorithmOutput* port = reader->GetOutputPort(0);
            vtkNew<vtkDICOMApplyPalette> palette;
            if (colour) {
                palette->SetInputConnection(port);
                palette->Update();
                image = palette->GetOutput();
                port = palette->GetOutputPort(0);
            }
            vtkNew<vtkDICOMCTRectifier> rectifier;
            if (reader->GetMetaData() && Matches(reader->GetMetaData(), kModality, "CT")) {
                rectifier->SetVolumeMatrix(reader->GetPatientMatrix());
                rectifier->SetInputConnection(port);
                rectifier->Update();
                image = rectifier->GetOutput();
            }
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
        }
    } catch (const std::bad_alloc&) {
        // After a good read only memory can run out, while the object is built.
        reason = read ? _("Out of memory") : wxString("std::bad_alloc");
    } catch (const std::exception& e) {
        reason = wxString::FromUTF8(e.what());
    } catch (...) {
        reason = "Exception";
    }
    objects.clear();
    reporter.Error(wxString::Format(_("Unable to read '%s': %s %lu."), fileName, reason, code));
    return false;
}
