// Opt-in check (ctest -L peer): a report of a time series, as the desktop's browser engine shows it.
// Built with wxWebView where Debian's libwxgtk-webview3.2-dev is installed (tests/install-peers.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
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
#include "views/ReportHooks.h"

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

// WebKitGTK loads the report with its three figures: every entry of document.images has finished
// loading and decoded to an image of some width.
TEST(WebKitReportPeer, EveryImageOfTheReportLoadsInTheBrowserEngine) {
    ZEBLIN_REQUIRE_DISPLAY();
#if !ZEBLIN_HAVE_WEBVIEW
    GTEST_SKIP() << "wxWebView is not installed (libwxgtk-webview3.2-dev)";
#else
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no wxWebView back end";
    TempDir dir;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "report peer");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    auto scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
    frame->SetClientSize(400, 300);
    frame->Show();
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(host);
    ASSERT_TRUE(
        PumpUntil([&] { return host->IsGLReady() && scene->GetViewRenderWindow()->GetSize()[0] > 0; }));
    scene->sceneKind = Scene3D::TimeSeries;
    scene->CreateWidgets();
    auto step = std::make_shared<SceneData>(scene.get());
    step->InitFromPointSet(BoxCorners());
    (*step->fieldTable)["P"] = new FieldInfo("P", "float", false, "", "Other");
    step->sourceFile = wxFileName(wxString::FromUTF8(dir.File("run_0001.csv")));
    scene->AddSceneData(step, false);
    scene->SelectStep(0, false, 0);

    ReportHooks quiet;
    quiet.update = [](int) { return true; };
    const ReportHooks previous = SetReportHooks(quiet);
    wxArrayString fields;
    fields.Add("P");
    const wxFileName report(wxString::FromUTF8(dir.File("run_0001.html")));
    const bool created =
        scene->CreateReport(report, "", false, ReportFront | ReportTop | ReportRight, fields, "PNG");
    SetReportHooks(previous);
    ASSERT_TRUE(created);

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
    scene.reset();
    frame->Destroy();
    PumpFor(100);
#endif
}

}  // namespace
