#include <filesystem>
#include <system_error>

#include <vtkCommand.h>
#include <vtkErrorCode.h>
#include <vtkImageData.h>
#include <vtkImageResize.h>
#include <vtkJPEGWriter.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <wx/intl.h>

#include "base/LogMessages.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "views/AnimationNames.h"
#include "views/ViewCapture.h"

// The recorded animation frames of a scene live as JPEG files in its frame folder.
void Scene3D::ClearAnimationFrames(bool removeFolder) {
    namespace fs = std::filesystem;
    if (frameFolder.empty()) return;
    const fs::path folder(frameFolder.utf8_string());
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

namespace {

// The writer's complaints become its error code, which the caller logs once.
class QuietErrors : public vtkCommand {
  public:
    static QuietErrors* New() { return new QuietErrors; }
    void Execute(vtkObject*, unsigned long, void*) override {}
};

}  // namespace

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
    if (!path.empty() && std::filesystem::exists(std::filesystem::path(path.utf8_string()), ec)) return 0;

    unsigned long code = vtkErrorCode::NoError;
    vtkRenderWindow* window = interactor ? interactor->GetRenderWindow() : nullptr;
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(interactor);
    if (path.empty()) {
        code = vtkErrorCode::NoFileNameError;  // a series without a file has no frame folder
    } else if (!window || (host && !host->IsGLReady())) {
        code = vtkErrorCode::UnknownError;  // a page never shown has no pixels to record
    } else {
        vtkSmartPointer<vtkImageData> pixels = ReadViewPixels(window);
        vtkNew<vtkJPEGWriter> writer;
        vtkNew<QuietErrors> quiet;
        writer->AddObserver(vtkCommand::ErrorEvent, quiet);
        const int* dims = pixels->GetDimensions();
        // Movie encoders want even sizes: an odd width or height is resampled to the even size below.
        vtkNew<vtkImageResize> resize;
        if (dims[0] % 2 != 0 || dims[1] % 2 != 0) {
            resize->SetInputData(pixels);
            resize->SetResizeMethodToOutputDimensions();
            resize->SetOutputDimensions(dims[0] - dims[0] % 2, dims[1] - dims[1] % 2, 1);
            writer->SetInputConnection(resize->GetOutputPort());
        } else {
            writer->SetInputData(pixels);
        }
        const std::string file = path.utf8_string();
        writer->SetFileName(file.c_str());
        writer->Write();
        code = writer->GetErrorCode();
    }
    if (code != vtkErrorCode::NoError) {
        PostLogMessage(wxString::Format(_("Unable to write '%s': %lu."), path, code), "YELLOW");
        return code;
    }
    ++step.recordedFrameCount;
    return 0;
}
