#include <filesystem>
#include <system_error>

#include <vtkErrorCode.h>
#include <vtkImageData.h>
#include <vtkImageResize.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <wx/intl.h>

#include "base/LogMessages.h"
#include "base/PathText.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "views/AnimationNames.h"
#include "views/ImageFileWriter.h"
#include "views/ViewCapture.h"

// The recorded animation frames of a scene live as JPEG files in its frame folder.
void Scene3D::ClearAnimationFrames(bool removeFolder) {
    namespace fs = std::filesystem;
    if (frameFolder.empty()) return;
    const fs::path folder(PathBytes(frameFolder));
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& p = entry.path();
        if (entry.is_regular_file(ec) && p.extension() == ".jpg") fs::remove(p, ec);
    }
    if (removeFolder) {
        fs::remove(folder, ec);  // only when empty: files the user put there stay
        frameFolder.clear();
    }
}

unsigned long Scene3D::SaveAnimationFrame() {
    if (!currentObject) return 0;
    SceneData& step = *currentObject;
    const int k = step.recordedFrameIndex;
    if (static_cast<int>(step.recordedFrames.size()) <= k) step.recordedFrames.resize(k + 1);
    // A name once given stays, so that a later pass writes the same file again.
    if (step.recordedFrames[k].empty() && !frameFolder.empty())
        step.recordedFrames[k] = frameFolder + "/" + AnimationFrameFileName(k + currentIndex);
    const wxString& path = step.recordedFrames[k];
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(std::filesystem::path(PathBytes(path)), ec)) return 0;

    ImageWriteResult written;
    vtkRenderWindow* window = interactor ? interactor->GetRenderWindow() : nullptr;
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(interactor);
    if (path.empty()) {
        written.code = vtkErrorCode::NoFileNameError;  // a series without a file has no frame folder
    } else if (!window || (host && !host->IsGLReady())) {
        written.code = vtkErrorCode::UnknownError;  // a page never shown has no pixels to record
    } else {
        vtkSmartPointer<vtkImageData> pixels = ReadViewPixels(window);
        const int* dims = pixels->GetDimensions();
        // Movie encoders want even sizes: an odd width or height is resampled to the even size below.
        if (dims[0] % 2 != 0 || dims[1] % 2 != 0) {
            vtkNew<vtkImageResize> resize;
            resize->SetInputData(pixels);
            resize->SetResizeMethodToOutputDimensions();
            resize->SetOutputDimensions(dims[0] - dims[0] % 2, dims[1] - dims[1] % 2, 1);
            resize->Update();
            pixels = resize->GetOutput();
        }
        // Whole or not at all: a frame cut short by a full disk would be taken for a recorded one
        // by a later pass and by the movie script.
        written = WriteImageFile(pixels, path);
    }
    if (!written) {
        PostLogMessage(ImageWriteFailureText(path, written), "YELLOW");
        return written.code;
    }
    ++step.recordedFrameCount;
    return 0;
}
