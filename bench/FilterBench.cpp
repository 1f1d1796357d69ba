// A filter expression over a large point cloud: our cell filter against VTK's threshold on the same
// data and condition.
#include <benchmark/benchmark.h>

#include <random>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkGeometryFilter.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkThreshold.h>

#include "scene/FilterExpression.h"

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
    for (auto _ : state) {
        auto out = ApplyParsedFilter(cloud, parsed.filter, ops);
        benchmark::DoNotOptimize(out->GetNumberOfPoints());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VtkThreshold(benchmark::State& state) {
    vtkPolyData* cloud = Cloud(state.range(0));
    for (auto _ : state) {
        vtkNew<vtkThreshold> threshold;
        threshold->SetInputData(cloud);
        threshold->SetInputArrayToProcess(0, 0, 0, vtkDataObject::FIELD_ASSOCIATION_POINTS, "Temperature");
        threshold->SetLowerThreshold(300);
        threshold->SetUpperThreshold(VTK_DOUBLE_MAX);
        threshold->SetThresholdFunction(vtkThreshold::THRESHOLD_BETWEEN);
        vtkNew<vtkGeometryFilter> surface;
        surface->SetInputConnection(threshold->GetOutputPort());
        surface->Update();
        benchmark::DoNotOptimize(surface->GetOutput()->GetNumberOfPoints());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_FilterExpression)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VtkThreshold)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
