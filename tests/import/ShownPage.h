#pragma once

#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "import/FileOptionsData.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"

namespace zeblin::test {

// A page in a shown frame of 400 x 400 pixels whose view is ready to draw, as the user sees one.
class ShownPage {
  public:
    explicit ShownPage(std::shared_ptr<Profile> profile = std::make_shared<Profile>()) {
        frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(0, 0), wxSize(400, 400));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::move(profile));
        view = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        frame->Show();
        frame->Layout();
        ready = view && PumpUntil([&] { return view->IsGLReady() && view->GetClientSize().x > 100; });
    }
    ~ShownPage() {
        scene.reset();
        frame->Destroy();
        PumpFor(20);
    }
    ShownPage(const ShownPage&) = delete;
    ShownPage& operator=(const ShownPage&) = delete;

    // Opens the one file on the page as File > Open does, with the default options.
    bool Open(const std::string& path, SceneKind kind) {
        auto files = std::make_unique<wxArrayString>();
        files->Add(wxString::FromUTF8(path));
        return scene->OpenFiles(std::move(files), kind, FileOptionsData());
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<Scene3D> scene;
    wxVTKRenderWindowInteractor* view = nullptr;
    bool ready = false;
};

}  // namespace zeblin::test
