// The figures of an HTML report: ten steps of a million points, one field and three views (30 figures)
// through the page's CreateReport, against a bare VTK loop in the same window that per figure sets one
// clipping plane on the step's mapper, places the camera, renders and writes the PNG. The report also
// reverts, cuts and re-selects the step before every figure; the ratio of the two times is the figure
// to read. The progress benchmark makes the report of all six views (60 figures) with a reporter that
// notes every time the dialog is shown: how often it answers, the longest time it stays still, and how
// long a Cancel (pressed 5 s in) takes to end the report, over an old report and where there is none.
// Needs an X display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>
#include <wx/arrstr.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "views/ReportDocument.h"
#include "QuietReporter.h"
#include "WxBenchMain.h"

namespace fs = std::filesystem;

namespace {

bool wxStarted = false;
constexpr int Steps = 10;
constexpr vtkIdType Points = 1000000;
const int Views = ReportFront | ReportTop | ReportRight;

vtkSmartPointer<vtkPolyData> MakeStep(int step) {
    std::mt19937 rng(static_cast<unsigned>(step + 1));
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    vtkNew<vtkPoints> pts;
    pts->SetDataTypeToFloat();
    pts->SetNumberOfPoints(Points);
    vtkNew<vtkFloatArray> field;
    field->SetName("P");
    field->SetNumberOfTuples(Points);
    auto* p = static_cast<float*>(pts->GetData()->GetVoidPointer(0));
    for (vtkIdType i = 0; i < Points; ++i) {
        p[3 * i] = u(rng);
        p[3 * i + 1] = u(rng);
        p[3 * i + 2] = u(rng);
        field->SetValue(i, p[3 * i] + step);
    }
    vtkNew<vtkIdTypeArray> conn, offsets;
    conn->SetNumberOfTuples(Points);
    offsets->SetNumberOfTuples(Points + 1);
    for (vtkIdType i = 0; i < Points; ++i) conn->SetValue(i, i), offsets->SetValue(i, i);
    offsets->SetValue(Points, Points);
    vtkNew<vtkCellArray> verts;
    verts->SetData(offsets, conn);
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(pts);
    poly->SetVerts(verts);
    poly->GetPointData()->AddArray(field);
    return poly;
}

// A shown time-series page with the ten steps, and a folder for the images.
struct ReportPage {
    ReportPage() {
        folder = fs::temp_directory_path() / ("zeblin-report-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        frame = new wxFrame(nullptr, wxID_ANY, "report bench");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
        frame->SetClientSize(1024, 768);
        frame->Show();
        for (int i = 0; i < 200 && !Ready(); ++i) Pump();
        scene->sceneKind = SceneKind::TimeSeries;
        scene->CreateWidgets();
        for (int s = 0; s < Steps; ++s) {
            auto step = std::make_shared<SceneData>(scene.get());
            step->InitFromPointSet(MakeStep(s));
            (*step->fieldTable)["P"] = std::make_unique<FieldInfo>("P", "float", false, "", "Other");
            char name[32];
            std::snprintf(name, sizeof name, "run_%04d.csv", s + 1);
            step->sourceFile = wxFileName(wxString::FromUTF8((folder / name).string()));
            scene->AddSceneData(step, false);
        }
        scene->SelectStep(0, false, 0);
        scene->SetViewDirection(0, 0, 1, true);
    }
    ~ReportPage() {
        scene.reset();
        frame->Destroy();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    bool Ready() const {
        vtkRenderWindow* w = scene->GetViewRenderWindow();
        return w && w->GetSize()[0] > 0 && w->GetGenericWindowId();
    }
    static void Pump() {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop)
            while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(5);
    }
    // The report's images, not those of the bare loop.
    int ImageCount() const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            n +=
                entry.path().extension() == ".png" && entry.path().filename().string().rfind("bare-", 0) != 0;
        return n;
    }

    fs::path folder;
    wxFrame* frame = nullptr;
    std::unique_ptr<Scene3D> scene;
};

// Kept between the benchmarks, and let go of before the toolkit ends.
std::unique_ptr<ReportPage> sharedPage;

ReportPage* Page() {
    if (!sharedPage) sharedPage = std::make_unique<ReportPage>();
    return sharedPage.get();
}

void BM_ReportOfTenSteps(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    ReportPage* page = Page();
    QuietReporter quiet;  // no progress window over the page
    ReaderReporter* previous = page->scene->reporter;
    page->scene->reporter = &quiet;
    wxArrayString fields;
    fields.Add("P");
    const wxFileName report(wxString::FromUTF8((page->folder / "report.html").string()));
    for (auto _ : state) page->scene->CreateReport(report, "", true, Views, fields, "PNG");
    page->scene->reporter = previous;
    state.counters["figures"] = page->ImageCount();
}

// Notes when the report shows its progress, and plays the user who presses Cancel once cancelAfter
// has passed since the dialog opened.
class TimingReporter : public QuietReporter {
  public:
    using Clock = std::chrono::steady_clock;
    void StartProgress(const wxString&, const wxString&, int) override {
        opened = Clock::now();
        shown.clear();
        cancelled = Clock::time_point();
    }
    bool UpdateProgress(int, const wxString&) override {
        const Clock::time_point now = Clock::now();
        shown.push_back(now);
        if (cancelAfter == Clock::duration::zero() || now - opened < cancelAfter) return true;
        if (cancelled == Clock::time_point()) cancelled = now;
        return false;
    }
    void EndProgress() override { closed = Clock::now(); }

    // The longest time the dialog stayed still, from its opening to its closing.
    double LongestStillMs() const {
        Clock::time_point last = opened;
        Clock::duration longest{};
        for (Clock::time_point at : shown) longest = std::max(longest, at - last), last = at;
        longest = std::max(longest, closed - last);
        return std::chrono::duration<double, std::milli>(longest).count();
    }

    Clock::duration cancelAfter{};
    Clock::time_point opened, closed, cancelled;
    std::vector<Clock::time_point> shown;
};

// Arg 0: the whole report where there is none; 1: Cancel 5 s in, over the report of arg 0; 2: Cancel
// 5 s in where there is no report.
void BM_ReportProgress(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    ReportPage* page = Page();
    TimingReporter timing;
    if (state.range(0) != 0) timing.cancelAfter = std::chrono::seconds(5);
    ReaderReporter* previous = page->scene->reporter;
    page->scene->reporter = &timing;
    wxArrayString fields;
    fields.Add("P");
    const wxFileName report(wxString::FromUTF8((page->folder / "progress.html").string()));
    const int allViews = ReportBottom | ReportFront | ReportLeft | ReportBack | ReportRight | ReportTop;
    TimingReporter::Clock::time_point returned;
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0) != 1)
            for (const auto& entry : fs::directory_iterator(page->folder))
                if (entry.path().filename().string().rfind("bare-", 0) != 0 &&
                    (entry.path().extension() == ".png" || entry.path().extension() == ".html"))
                    fs::remove(entry.path());
        state.ResumeTiming();
        page->scene->CreateReport(report, "", true, allViews, fields, "PNG");
        returned = TimingReporter::Clock::now();
    }
    page->scene->reporter = previous;
    const double seconds = std::chrono::duration<double>(timing.closed - timing.opened).count();
    state.counters["figures"] = page->ImageCount();
    state.counters["shown"] = static_cast<double>(timing.shown.size());
    state.counters["shownPerSecond"] = static_cast<double>(timing.shown.size()) / seconds;
    state.counters["longestStillMs"] = timing.LongestStillMs();
    if (timing.cancelled != TimingReporter::Clock::time_point()) {
        state.counters["cancelToClosedMs"] =
            std::chrono::duration<double, std::milli>(timing.closed - timing.cancelled).count();
        state.counters["cancelToReturnMs"] =
            std::chrono::duration<double, std::milli>(returned - timing.cancelled).count();
    }
}

void BM_BareVtkFigures(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    ReportPage* page = Page();
    Scene3D& scene = *page->scene;
    vtkRenderWindow* window = scene.GetViewRenderWindow();
    vtkCamera* camera = scene.renderer->GetActiveCamera();
    int figures = 0;
    for (auto _ : state) {
        figures = 0;
        for (int s = 0; s < Steps; ++s) {
            SceneData& step = *scene.objects[s];
            scene.mainMapper->SetInputData(vtkPolyData::SafeDownCast(step.dataSet));
            for (const ReportViewSpec& view : ReportViews) {
                if (!(Views & view.bit)) continue;
                vtkNew<vtkPlane> plane;
                plane->SetOrigin(step.center);
                plane->SetNormal(view.normal[0], view.normal[1], view.normal[2]);
                scene.mainMapper->RemoveAllClippingPlanes();
                scene.mainMapper->AddClippingPlane(plane);
                camera->SetFocalPoint(step.center);
                camera->SetPosition(step.center[0] - view.normal[0], step.center[1] - view.normal[1],
                                    step.center[2] - view.normal[2]);
                // Seen from above or below, "up" is along z; otherwise along y.
                if (view.normal[1] != 0)
                    camera->SetViewUp(0, 0, view.normal[1]);
                else
                    camera->SetViewUp(0, 1, 0);
                scene.renderer->ResetCamera(step.bounds);
                window->Render();
                vtkNew<vtkWindowToImageFilter> capture;
                capture->SetInput(window);
                capture->ReadFrontBufferOff();
                capture->Update();
                vtkNew<vtkPNGWriter> writer;
                writer->SetInputConnection(capture->GetOutputPort());
                const std::string name =
                    (page->folder / ("bare-" + std::to_string(figures++) + ".png")).string();
                writer->SetFileName(name.c_str());
                writer->Write();
            }
        }
        scene.mainMapper->RemoveAllClippingPlanes();
    }
    state.counters["figures"] = figures;
}

}  // namespace

BENCHMARK(BM_BareVtkFigures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReportOfTenSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReportProgress)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted, [] { sharedPage.reset(); });
}
