// Coordinate access and field ranges over a 10-million-point object.
#include <benchmark/benchmark.h>

#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "scene/SceneData.h"

namespace {

constexpr vtkIdType kPoints = 10'000'000;

// Built on the first call and kept until the program ends, so both benchmarks share one object.
// Callers fetch it before their loop, which keeps the cost of filling it out of the measured time.
SceneData& Object() {
    static SceneData* object = [] {
        auto* o = new SceneData(nullptr);
        vtkNew<vtkPoints> points;
        points->SetNumberOfPoints(kPoints);
        vtkNew<vtkFloatArray> pressure;
        pressure->SetName("Pressure");
        pressure->SetNumberOfTuples(kPoints);
        // The cast yields an array only because vtkPoints stores floats by default; with double
        // points it would be null.
        float* xyz = vtkFloatArray::SafeDownCast(points->GetData())->GetPointer(0);
        for (vtkIdType i = 0; i < kPoints; ++i) {
            // Coordinates run like digits: point 2,345,678 gets x 678, y 345 and z 2.
            xyz[3 * i] = static_cast<float>(i % 1000);
            xyz[3 * i + 1] = static_cast<float>((i / 1000) % 1000);
            xyz[3 * i + 2] = static_cast<float>(i / 1000000);
            // The product reaches about 7.9e10, so it needs a 64-bit vtkIdType. The remainder
            // scatters the values over 0 to 100002: i = 13 gives 102947 % 100003 = 2944.
            pressure->SetValue(i, static_cast<float>((i * 7919) % 100003));
        }
        auto data = vtkSmartPointer<vtkPolyData>::New();
        data->SetPoints(points);
        data->GetPointData()->AddArray(pressure);
        o->InitFromPointSet(data);
        o->fieldTable->emplace("Pressure", std::make_unique<FieldInfo>("Pressure", "float", false, "", ""));
        return o;
    }();
    return *object;
}

void BM_CoordinateArray(benchmark::State& state) {
    SceneData& object = Object();
    FieldInfo* field = object.FindField(state.range(0) == 0 ? "X" : state.range(0) == 1 ? "Y" : "Z");
    for (auto _ : state) {
        auto array = object.GetUnfilteredArray(field);
        benchmark::DoNotOptimize(array.Get());
    }
    // Counting points rather than iterations makes the library print points per second.
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CoordinateArray)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FieldRange(benchmark::State& state) {
    SceneData& object = Object();
    FieldInfo* field = object.FindField("Pressure");
    double range[2];
    for (auto _ : state) {
        // A changed array forces VTK to compute the range again instead of using its cached one.
        object.dataSet->GetPointData()->GetArray("Pressure")->Modified();
        benchmark::DoNotOptimize(object.GetFieldRange(field, range, false, true));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FieldRange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
