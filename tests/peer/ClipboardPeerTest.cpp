// Opt-in checks (ctest -L peer) that read what we hand to other programs with those programs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkRenderWindow.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"
#include "views/ViewCapture.h"
#include "../scene/ViewTestSupport.h"

using namespace zeblin::test;

namespace {

bool HaveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Debian's xclip asks the X clipboard for a PNG while this process pumps its events, as the owner of
// the copy must, and the PNG it gets has the window's size.
TEST(ClipboardPeer, XclipReadsThePngOfTheCopiedView) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (!HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "peer");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    auto scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
    frame->SetClientSize(321, 203);
    frame->Layout();
    frame->Show();
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(host);
    ASSERT_TRUE(PumpUntil([&] {
        const int* size = scene->GetViewRenderWindow()->GetSize();
        return host->IsGLReady() && size[0] == 321 && size[1] == 203;
    }));
    CopyViewToClipboard(scene->GetViewRenderWindow());

    TempDir dir;
    const std::string png = dir.File("paste.png");
    std::atomic<bool> done{false};
    int rc = -1;
    std::thread reader([&] {
        // timeout ends xclip should the copy never answer.
        rc = std::system(
            ("timeout 20 xclip -selection clipboard -t image/png -o > '" + png + "' 2>/dev/null").c_str());
        done = true;
    });
    const bool finished = PumpUntil([&] { return done.load(); }, 30000);
    reader.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(rc, 0);
    vtkNew<vtkPNGReader> pngReader;
    ASSERT_TRUE(pngReader->CanReadFile(png.c_str()));
    pngReader->SetFileName(png.c_str());
    pngReader->Update();
    const int* dims = pngReader->GetOutput()->GetDimensions();
    EXPECT_EQ(dims[0], 321);
    EXPECT_EQ(dims[1], 203);

    scene.reset();
    frame->Destroy();
}

}  // namespace
