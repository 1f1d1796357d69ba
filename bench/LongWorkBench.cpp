// How the long operations of the GUI thread answer while they run: Model as Point Cloud (legacy scan,
// surface scan, interior points), the analysis point cloud, Remove Outliers, Points to Surface (2-D and
// 3-D), Difference of two large solids and the union of two large meshes, each on a case that runs for
// seconds. A reporter that times every look at the dialog (an update or a yield, where the toolkit takes
// its events, a request to end the program among them) at the program's own pace (10 a second) gives,
// over a run to the end: the seconds, the looks per second and the longest time without one. A second
// run answers Cancel at the first look after 40 % of the first run's time and gives the time from that
// answer to the operation's return (ZEBLIN_BENCH_CANCEL_AT, a fraction, moves the Cancel). Needs an X
// display (pages).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "PointCloudSolid.h"
#include "WxBenchMain.h"
#include "base/ReaderReporter.h"
#include "modelling/AlgoPrecision.h"
#include "modelling/SizeGroup.h"
#include "scene/CadObject.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/PolyhedralTorus.h"

namespace {

bool wxStarted = false;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Times every look at the dialog; answers Cancel at the first update once cancelAfter seconds have
// passed since the call began (never when negative).
class TimingReporter : public ReaderReporter {
  public:
    explicit TimingReporter(double cancelAfter) : cancelAfter_(cancelAfter) {}
    void Error(const wxString& message) override {
        std::fprintf(stderr, "error: %s\n", message.utf8_str().data());
    }
    void Log(const wxString&) override {}
    bool AskToContinue(const wxString&, const wxString&) override { return true; }
    void StartProgress(const wxString& title, const wxString& message, int) override {
        Look(title + ": " + message);
    }
    bool UpdateProgress(int percent, const wxString& message) override {
        Look(wxString::Format("%d %s", percent, message));
        if (cancelAfter_ >= 0 && !cancelled_ && Seconds(looks_.back() - start_) >= cancelAfter_) {
            cancelled_ = true;
            cancelledAt_ = looks_.back();
        }
        return !cancelled_;
    }
    void EndProgress() override { Look("end"); }
    void Yield() override { Look("yield"); }

    void Begin() { start_ = Clock::now(); }
    // After the call: its seconds, the looks per second, the longest time without one (the start and
    // the return count as looks) and the seconds from the Cancel to the return (-1 without one).
    void End(double& seconds, double& perSecond, double& longestGap, double& cancelLatency) const {
        const Clock::time_point end = Clock::now();
        seconds = Seconds(end - start_);
        perSecond = looks_.size() / std::max(seconds, 1e-9);
        Clock::time_point last = start_;
        longestGap = 0;
        std::string before = "start";
        for (size_t l = 0; l < looks_.size(); ++l) {
            const double gap = Seconds(looks_[l] - last);
            longestGap = std::max(longestGap, gap);
            // Where the dialog stood still for longer than its pace allows, with what it said around.
            if (gap > 0.2)
                std::fprintf(stderr, "  %.3f s without a look at %.3f s: after \"%s\", before \"%s\"\n", gap,
                             Seconds(last - start_), before.c_str(), what_[l].c_str());
            last = looks_[l];
            before = what_[l];
        }
        if (Seconds(end - last) > 0.2)
            std::fprintf(stderr, "  %.3f s without a look at %.3f s: after \"%s\", before the return\n",
                         Seconds(end - last), Seconds(last - start_), before.c_str());
        longestGap = std::max(longestGap, Seconds(end - last));
        cancelLatency = cancelled_ ? Seconds(end - cancelledAt_) : -1;
    }

  private:
    void Look(const wxString& what) {
        looks_.push_back(Clock::now());
        what_.push_back(what.utf8_string());
    }

    double cancelAfter_;
    Clock::time_point start_, cancelledAt_;
    std::vector<Clock::time_point> looks_;
    std::vector<std::string> what_;
    bool cancelled_ = false;
};

// A page of the kind with the reporter; the objects are the benchmark's.
struct Page {
    wxFrame* frame = nullptr;
    std::unique_ptr<Scene3D> scene;
    explicit Page(SceneKind kind) {
        frame = new wxFrame(nullptr, wxID_ANY, "long work bench");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
        scene->frame = nullptr;
        scene->sceneKind = kind;
    }
    ~Page() {
        scene.reset();
        frame->Destroy();
    }
};

// Runs the operation to its end and again with a Cancel at 40 % of that time; the counters.
void Measure(benchmark::State& state, Scene3D& scene, const std::function<void()>& operation,
             const std::function<void()>& between = {}) {
    double seconds = 0, perSecond = 0, gap = 0, latency = 0;
    for (auto _ : state) {
        TimingReporter whole(-1);
        scene.reporter = &whole;
        whole.Begin();
        operation();
        whole.End(seconds, perSecond, gap, latency);
    }
    if (between) between();
    const char* at = std::getenv("ZEBLIN_BENCH_CANCEL_AT");
    TimingReporter cancelling((at && *at ? std::atof(at) : 0.4) * seconds);
    scene.reporter = &cancelling;
    cancelling.Begin();
    operation();
    double cancelledSeconds = 0, cancelledRate = 0, cancelledGap = 0;
    cancelling.End(cancelledSeconds, cancelledRate, cancelledGap, latency);
    scene.reporter = nullptr;
    state.counters["seconds"] = seconds;
    state.counters["looks_per_s"] = perSecond;
    state.counters["longest_gap_ms"] = 1000 * std::max(gap, cancelledGap);
    state.counters["cancel_latency_ms"] = 1000 * latency;
}

#define REQUIRE_DISPLAY()                          \
    if (!wxStarted) {                              \
        state.SkipWithError("needs an X display"); \
        return;                                    \
    }

// Model as Point Cloud of the solid at the point size (range(0) in hundredths): 0 the legacy scan,
// 1 the surface scan, 2 the legacy scan with interior points.
void BM_ModelAsPointCloud(benchmark::State& state) {
    REQUIRE_DISPLAY();
    Page page(SceneKind::Assembly);
    auto part = std::make_shared<SceneData>(page.scene.get());
    MakeCadObject(*part, PointCloudSolid());
    double bounds[6];
    part->dataSet->GetBounds(bounds);
    const double pointSize = state.range(0) / 100.0;
    const bool surface = state.range(1) == 1, interior = state.range(1) == 2;
    const int spacing[6] = {0, 0, 0, 0, 0, 0};
    const std::string path = "/tmp/zeblin-bench-long-cloud.csv";
    Measure(state, *page.scene, [&] {
        page.scene->CreatePointCloudFile(path, pointSize, surface, interior, bounds, spacing, 0, 0, true,
                                         true, true, {part}, {}, false, 0);
    });
    std::remove(path.c_str());
}
BENCHMARK(BM_ModelAsPointCloud)
    ->ArgNames({"size_x100", "kind"})
    ->Args({15, 0})
    ->Args({30, 1})
    ->Args({15, 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The analysis point cloud of the solid at the spacing (range(0) in hundredths).
void BM_AnalysisPointCloud(benchmark::State& state) {
    REQUIRE_DISPLAY();
    Page page(SceneKind::Assembly);
    auto part = std::make_shared<SceneData>(page.scene.get());
    MakeCadObject(*part, PointCloudSolid());
    page.scene->objects = {part};
    const double bounds[6] = {0, 100, 0, 100, 0, 100};
    std::vector<wxPropertyGrid*> grids;
    // The cloud is let go of after the timing: the export that asked for it writes it first.
    vtkSmartPointer<vtkPolyData> cloud;
    Measure(
        state, *page.scene,
        [&] { page.scene->CreateAnalysisPointCloud(cloud, state.range(0) / 100.0, bounds, grids); },
        [&] { cloud = nullptr; });
}
BENCHMARK(BM_AnalysisPointCloud)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// range(0) million random points in the unit cube as one step of a time series, with vertex cells.
vtkSmartPointer<vtkPolyData> RandomPoints(long long count, double zScale) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    vtkNew<vtkPoints> points;
    points->SetNumberOfPoints(count);
    for (vtkIdType p = 0; p < count; ++p)
        points->SetPoint(p, unit(random), unit(random), zScale * unit(random));
    vtkNew<vtkCellArray> verts;
    verts->AllocateExact(count, count);
    for (vtkIdType p = 0; p < count; ++p) verts->InsertNextCell(1, &p);
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(points);
    poly->SetVerts(verts);
    return poly;
}

// Remove Outliers on range(0) million random points: radius 0.005, at least 8 neighbours (about 10
// within the radius on average at 20 million, so that a good part goes). Each run on a fresh copy.
void BM_RemoveOutliers(benchmark::State& state) {
    REQUIRE_DISPLAY();
    const vtkSmartPointer<vtkPolyData> cloud = RandomPoints(state.range(0) * 1000000LL, 1);
    Page page(SceneKind::TimeSeries);
    const auto fresh = [&] {
        auto step = std::make_shared<SceneData>(page.scene.get());
        step->InitFromPointSet(cloud);
        page.scene->objects = {step};
        page.scene->currentIndex = 0;
    };
    fresh();
    Measure(
        state, *page.scene, [&] { page.scene->RemoveOutliers(false, 8, 0.005); }, fresh);
}
BENCHMARK(BM_RemoveOutliers)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Points to Surface of range(0) thousand random points: 2-D (range(1) 0, a binary STL of the
// triangulation) or 3-D (1, alpha 0.02 in the unit cube, a binary STL of the surface).
void BM_PointsToSurface(benchmark::State& state) {
    REQUIRE_DISPLAY();
    const bool volume = state.range(1) == 1;
    const vtkSmartPointer<vtkPolyData> cloud = RandomPoints(state.range(0) * 1000LL, volume ? 1 : 0.01);
    Page page(SceneKind::TimeSeries);
    auto step = std::make_shared<SceneData>(page.scene.get());
    step->InitFromPointSet(cloud);
    page.scene->objects = {step};
    page.scene->currentIndex = 0;
    const wxFileName mesh("/tmp/zeblin-bench-long-surface.stl");
    Measure(state, *page.scene, [&] {
        if (volume)
            page.scene->PointsToSurface3D(mesh, false, false, 0, 0.02, 0, 0);
        else
            page.scene->PointsToSurface2D(mesh, false, 0, 0, 0, 0);
    });
    wxRemoveFile(mesh.GetFullPath());
}
BENCHMARK(BM_PointsToSurface)
    ->ArgNames({"kpoints", "volume"})
    ->Args({2000, 0})
    ->Args({200, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Difference of two polyhedral tori of range(0)² faces each, parts of an assembly page; each run on
// fresh parts.
void BM_Difference(benchmark::State& state) {
    REQUIRE_DISPLAY();
    const int q = static_cast<int>(state.range(0));
    const TopoDS_Shape ring = zeblin::test::PolyhedralTorus(q),
                       crossing = zeblin::test::PolyhedralTorus(q, 0.3, 3, 1, 0.5);
    Page page(SceneKind::Assembly);
    std::shared_ptr<SceneData> target, cutter;
    const auto fresh = [&] {
        target = std::make_shared<SceneData>(page.scene.get());
        MakeCadObject(*target, ring);
        cutter = std::make_shared<SceneData>(page.scene.get());
        MakeCadObject(*cutter, crossing);
    };
    fresh();
    const AlgoPrecision precision;
    Measure(
        state, *page.scene, [&] { SceneData::Subtract({target}, {cutter}, precision); }, fresh);
}
BENCHMARK(BM_Difference)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Union of two sphere meshes of range(0)² quads' triangles each that overlap; each run on fresh parts.
void BM_MeshUnion(benchmark::State& state) {
    REQUIRE_DISPLAY();
    Page page(SceneKind::Assembly);
    std::vector<std::shared_ptr<SceneData>> parts;
    const auto fresh = [&] {
        parts.clear();
        for (double x : {0.0, 0.5}) {
            vtkNew<vtkSphereSource> sphere;
            sphere->SetCenter(x, 0, 0);
            sphere->SetThetaResolution(static_cast<int>(state.range(0)));
            sphere->SetPhiResolution(static_cast<int>(state.range(0)));
            sphere->Update();
            parts.push_back(std::make_shared<SceneData>(page.scene.get()));
            parts.back()->InitFromPointSet(sphere->GetOutput());
        }
    };
    fresh();
    const AlgoPrecision precision;
    Measure(
        state, *page.scene, [&] { SceneData::Union(parts, precision); }, fresh);
}
BENCHMARK(BM_MeshUnion)->Arg(400)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
