// Opt-in check (ctest -L peer): a report of a time series, as the desktop's browser engine shows it.
// Built with wxWebView where Debian's libwxgtk-webview3.2-dev is installed (tests/install-peers.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <memory>
#include <string>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#if ZEBLIN_HAVE_WEBVIEW
#include <wx/webview.h>
#endif

#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"
#include "../scene/ViewTestSupport.h"
#include "views/ReportDocument.h"
#include "support/FakeReaderReporter.h"

using namespace zeblin::test;

namespace {

// Eight points on the corners of a box, with a field "P".
vtkSmartPointer<vtkPolyData> BoxCorners() {
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    vtkNew<vtkFloatArray> field;
    field->SetName("P");
    for (int i = 0; i < 8; ++i) {
        vtkIdType id = points->InsertNextPoint((i & 1) * 2.0, ((i >> 1) & 1) * 1.0, (i >> 2) * 3.0);
        verts->InsertNextCell(1, &id);
        field->InsertNextValue(0.5f + 0.25f * i);
    }
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(points);
    poly->SetVerts(verts);
    poly->GetPointData()->AddArray(field);
    return poly;
}

// A time-series page of BoxCorners and its report with the figures Front, Top and Right.
struct ReportPage {
    wxFrame* frame = nullptr;
    std::unique_ptr<Scene3D> scene;

    ~ReportPage() {
        scene.reset();
        if (frame) frame->Destroy();
        PumpFor(100);
    }

    // The report's file, or a file name that is not OK when it was not written.
    wxFileName Write(TempDir& dir) {
        frame = new wxFrame(nullptr, wxID_ANY, "report peer");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
        frame->SetClientSize(400, 300);
        frame->Show();
        auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        if (!host ||
            !PumpUntil([&] { return host->IsGLReady() && scene->GetViewRenderWindow()->GetSize()[0] > 0; }))
            return wxFileName();
        scene->sceneKind = SceneKind::TimeSeries;
        scene->CreateWidgets();
        auto step = std::make_shared<SceneData>(scene.get());
        step->InitFromPointSet(BoxCorners());
        (*step->fieldTable)["P"] = std::make_unique<FieldInfo>("P", "float", false, "", "Other");
        step->sourceFile = wxFileName(wxString::FromUTF8(dir.File("run_0001.csv")));
        scene->AddSceneData(step, false);
        scene->SelectStep(0, false, 0);

        ScopedFakeReporter quiet(*scene);  // no progress window over the page
        wxArrayString fields;
        fields.Add("P");
        const wxFileName report(wxString::FromUTF8(dir.File("run_0001.html")));
        const bool created =
            scene->CreateReport(report, "", false, ReportFront | ReportTop | ReportRight, fields, "PNG");
        return created ? report : wxFileName();
    }
};

// WebKitGTK loads the report with its three figures: every entry of document.images has finished
// loading and decoded to an image of some width.
TEST(WebKitReportPeer, EveryImageOfTheReportLoadsInTheBrowserEngine) {
    ZEBLIN_REQUIRE_DISPLAY();
#if !ZEBLIN_HAVE_WEBVIEW
    GTEST_SKIP() << "wxWebView is not installed (libwxgtk-webview3.2-dev)";
#else
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no wxWebView back end";
    TempDir dir;
    ReportPage page;
    const wxFileName report = page.Write(dir);
    ASSERT_TRUE(report.IsOk());

    auto* browserFrame = new wxFrame(nullptr, wxID_ANY, "browser");
    bool loaded = false;
    wxWebView* view = wxWebView::New(browserFrame, wxID_ANY, wxWebViewDefaultURLStr);
    view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent&) { loaded = true; });
    browserFrame->SetClientSize(800, 600);
    browserFrame->Show();
    view->LoadURL(wxFileName::FileNameToURL(report));
    EXPECT_TRUE(PumpUntil([&] { return loaded; }, 60000)) << "the page never finished loading";
    wxString answer;
    const wxString script =
        "(function() { var n = 0; for (var i = 0; i < document.images.length; ++i) {"
        " var image = document.images[i]; if (image.complete && image.naturalWidth > 0) ++n; }"
        " return n + '/' + document.images.length; })()";
    EXPECT_TRUE(PumpUntil(
        [&] {
            answer.clear();
            return view->RunScript(script, &answer) && answer == "3/3";
        },
        30000))
        << answer;
    browserFrame->Destroy();
#endif
}

// Chromium, headless, draws the report 1280 pixels wide as it is written: every figure (its black
// frame) stands inside the page's width, which the grey title box spans, so nothing scrolls sideways.
TEST(ChromiumReportPeer, EveryFigureFitsThePageWidth) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
    TempDir dir;
    ReportPage page;
    const wxFileName report = page.Write(dir);
    ASSERT_TRUE(report.IsOk());
    const std::string shot = dir.File("shot.png");
    const std::string command =
        "timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --hide-scrollbars --user-data-dir='" +
        dir.File("profile") + "'" + (geteuid() == 0 ? " --no-sandbox" : "") +
        " --window-size=1280,3000 --screenshot='" + shot + "' '" +
        wxFileName::FileNameToURL(report).utf8_string() + "' >'" + dir.File("chromium.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(dir.File("chromium.log"));
    vtkNew<vtkPNGReader> reader;
    reader->SetFileName(shot.c_str());
    reader->Update();
    vtkImageData* image = reader->GetOutput();
    int dims[3];
    image->GetDimensions(dims);
    ASSERT_EQ(dims[0], 1280);
    const int components = image->GetNumberOfScalarComponents();
    int titleLeft = dims[0], titleRight = -1, inkLeft = dims[0], inkRight = -1;
    for (int y = 0; y < dims[1]; ++y)
        for (int x = 0; x < dims[0]; ++x) {
            auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
            if (components >= 3 && p[0] == 0xe0 && p[1] == 0xe0 && p[2] == 0xe0) {
                titleLeft = std::min(titleLeft, x);
                titleRight = std::max(titleRight, x);
            }
            if (components >= 3 && p[0] < 40 && p[1] < 40 && p[2] < 40) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    ASSERT_GE(titleRight, 0) << "no title box";
    ASSERT_GE(inkRight, 0) << "no figure frame";
    EXPECT_GE(inkLeft, titleLeft);
    EXPECT_LE(inkRight, titleRight) << "a figure reaches past the page";
}

}  // namespace
