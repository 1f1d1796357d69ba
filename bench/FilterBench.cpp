// A filter expression over a large point cloud: our cell filter against VTK's threshold on the same
// data and condition (threshold alone, and threshold plus the surface filter that turns its grid into
// the poly data a step shows), then the page's filter with its per-object cache: a changed step is
// filtered, the same expression on unchanged data again only looks the result up.
// The page needs an X display (run under xvfb-run); the other benchmarks run anywhere.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkGeometryFilter.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkThreshold.h>
#include <vtkUnstructuredGrid.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include "base/LogMessages.h"
#include "app/ZeblinApp.h"
#include "scene/FieldInfo.h"
#include "scene/FilterExpression.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "WxBenchMain.h"

namespace {

vtkSmartPointer<vtkPolyData> MakeCloud(vtkIdType n) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    pts->SetDataTypeToFloat();
    pts->SetNumberOfPoints(n);
    vtkNew<vtkFloatArray> t;
    t->SetName("Temperature");
    t->SetNumberOfTuples(n);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    auto* p = static_cast<float*>(pts->GetData()->GetVoidPointer(0));
    for (vtkIdType i = 0; i < n; ++i) {
        p[3 * i] = u(rng);
        p[3 * i + 1] = u(rng);
        p[3 * i + 2] = u(rng);
        t->SetValue(i, u(rng) * 600.f);
    }
    vtkNew<vtkIdTypeArray> conn;
    conn->SetNumberOfTuples(n);
    vtkNew<vtkIdTypeArray> offsets;
    offsets->SetNumberOfTuples(n + 1);
    for (vtkIdType i = 0; i < n; ++i) {
        conn->SetValue(i, i);
        offsets->SetValue(i, i);
    }
    offsets->SetValue(n, n);
    vtkNew<vtkCellArray> verts;
    verts->SetData(offsets, conn);
    poly->SetPoints(pts);
    poly->SetVerts(verts);
    poly->GetPointData()->AddArray(t);
    poly->GetPointData()->SetActiveScalars("Temperature");
    return poly;
}

vtkPolyData* Cloud(vtkIdType n) {
    static std::map<vtkIdType, vtkSmartPointer<vtkPolyData>> cache;
    auto& c = cache[n];
    if (!c) c = MakeCloud(n);
    return c;
}

void BM_FilterExpression(benchmark::State& state) {
    vtkPolyData* cloud = Cloud(state.range(0));
    std::vector<std::string> tokens;
    TokenizeFilterExpression("Temperature > 300", tokens);
    auto parsed = ParseFilterTokens(tokens, [](const std::string&) { return true; });
    std::vector<FilterOperand> ops(1);
    ops[0].array = cloud->GetPointData()->GetArray("Temperature");
    vtkIdType kept = 0;
    for (auto _ : state) {
        auto out = ApplyParsedFilter(cloud, parsed.filter, ops);
        kept = out->GetNumberOfPoints();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The plain form of the same clause, as an array language does it ("mask = t > 300; pts[mask]"): one
// pass for a fresh mask, one to gather the passing points into a fresh array. No cells, no point data:
// the floor the filter expression is held against.
void BM_MaskAndGather(benchmark::State& state) {
    vtkPolyData* cloud = Cloud(state.range(0));
    const vtkIdType n = cloud->GetNumberOfPoints();
    const auto* t =
        static_cast<const float*>(cloud->GetPointData()->GetArray("Temperature")->GetVoidPointer(0));
    const auto* p = static_cast<const float*>(cloud->GetPoints()->GetData()->GetVoidPointer(0));
    vtkIdType kept = 0;
    for (auto _ : state) {
        std::vector<unsigned char> mask(static_cast<size_t>(n));
        kept = 0;
        for (vtkIdType i = 0; i < n; ++i) kept += mask[i] = t[i] > 300.f;
        std::vector<float> out(static_cast<size_t>(3 * kept));
        float* o = out.data();
        for (vtkIdType i = 0; i < n; ++i)
            if (mask[i]) {
                o[0] = p[3 * i];
                o[1] = p[3 * i + 1];
                o[2] = p[3 * i + 2];
                o += 3;
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VtkThreshold(benchmark::State& state) {
    vtkPolyData* cloud = Cloud(state.range(0));
    const bool surface = state.range(1) != 0;
    vtkIdType kept = 0;
    for (auto _ : state) {
        vtkNew<vtkThreshold> threshold;
        threshold->SetInputData(cloud);
        threshold->SetInputArrayToProcess(0, 0, 0, vtkDataObject::FIELD_ASSOCIATION_POINTS, "Temperature");
        threshold->SetLowerThreshold(300);
        threshold->SetUpperThreshold(VTK_DOUBLE_MAX);
        threshold->SetThresholdFunction(vtkThreshold::THRESHOLD_BETWEEN);
        if (surface) {
            vtkNew<vtkGeometryFilter> geometry;
            geometry->SetInputConnection(threshold->GetOutputPort());
            geometry->Update();
            kept = geometry->GetOutput()->GetNumberOfPoints();
        } else {
            threshold->Update();
            kept = threshold->GetOutput()->GetNumberOfPoints();
        }
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

bool wxStarted = false;

// A time-series page holding the cloud as its one step.
struct FilterPage {
    explicit FilterPage(vtkPolyData* cloud) {
        frame = new wxFrame(nullptr, wxID_ANY, "filter bench");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, nullptr);
        step = std::make_shared<SceneData>(scene.get());
        step->InitFromPointSet(cloud);
        (*step->fieldTable)["Temperature"] =
            std::make_unique<FieldInfo>("Temperature", "float", false, "", "Other");
        scene->objects = {step};
    }
    ~FilterPage() {
        step.reset();
        scene.reset();
        frame->Destroy();
    }
    wxFrame* frame;
    std::unique_ptr<Scene3D> scene;
    std::shared_ptr<SceneData> step;
};

// Argument 1: 0 filters a changed step every time, 1 applies the same expression to unchanged data.
void BM_PageFilter(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    const bool cached = state.range(1) != 0;
    FilterPage page(Cloud(state.range(0)));
    const std::string expression = "Temperature > 300";
    if (!page.scene->ApplyFilterExpression(page.step, expression)) state.SkipWithError("filter failed");
    // Held, so that a new result cannot take the first one's address.
    vtkSmartPointer<vtkPolyData> first = page.step->filteredDataSet;
    for (auto _ : state) {
        if (!cached) page.step->dataSet->Modified();
        page.scene->ApplyFilterExpression(page.step, expression);
        benchmark::DoNotOptimize(page.step->filteredDataSet.Get());
    }
    // 1 when the last apply handed back the first result instead of filtering again.
    state.counters["reused"] = page.step->filteredDataSet.Get() == first ? 1 : 0;
    state.counters["kept"] =
        page.step->filteredDataSet ? static_cast<double>(page.step->filteredDataSet->GetNumberOfPoints()) : 0;
}

}  // namespace

BENCHMARK(BM_FilterExpression)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskAndGather)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VtkThreshold)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({10000000, 0})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PageFilter)
    ->Args({10000000, 0})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
