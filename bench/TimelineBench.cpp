// The timeline chart's statistics over 100 steps of 1 million points with a float field: the data
// items, the field's values and the average, maximum, minimum and standard deviation of every step,
// against numpy's mean, max, min and std over the same arrays in the same run (Debian's python3-numpy;
// "numpy not available" without it). numpy gets the arrays in memory, one row per step. The particle
// history of 5 ids over the same steps reads 500 values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "VertexCloud.h"
#include "scene/FieldInfo.h"
#include "scene/SceneData.h"
#include "views/ChartData.h"
#include "views/TimelineStatistics.h"

namespace {

constexpr vtkIdType Points = 1000000;
constexpr int Steps = 100;

// Clouds as the readers build them (one vertex per point in point order), sharing their points and
// cells, each with its own "F" (float, normal around the step number).
const std::vector<std::shared_ptr<SceneData>>& Series() {
    static std::vector<std::shared_ptr<SceneData>> steps;
    if (!steps.empty()) return steps;
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(Points);
    auto* p = static_cast<float*>(points->GetData()->GetVoidPointer(0));
    for (vtkIdType i = 0; i < 3 * Points; ++i) p[i] = float(i % 1000);
    vtkSmartPointer<vtkCellArray> verts = PointOrderVertices(Points);
    std::mt19937 rng(7);
    for (int s = 0; s < Steps; ++s) {
        std::normal_distribution<float> value(float(s), 3.f);
        vtkNew<vtkFloatArray> f;
        f->SetName("F");
        f->SetNumberOfTuples(Points);
        float* out = f->GetPointer(0);
        for (vtkIdType i = 0; i < Points; ++i) out[i] = value(rng);
        vtkNew<vtkPolyData> poly;
        poly->SetPoints(points);
        poly->SetVerts(verts);
        poly->GetPointData()->AddArray(f);
        auto step = std::make_shared<SceneData>(nullptr);
        step->InitFromPointSet(poly);
        (*step->fieldTable)["F"] = std::make_unique<FieldInfo>("F", "float", false, "", "Other");
        steps.push_back(step);
    }
    return steps;
}

// What the timeline command computes per step for one field with all four statistics chosen.
void Ours(benchmark::State& state) {
    const auto& steps = Series();
    FieldInfo* field = steps.front()->FindField("F");
    double checksum = 0;
    for (auto _ : state) {
        checksum = 0;
        for (const auto& step : steps) {
            const ChartItems items(ChartDataSet(*step));
            const StepStatistics s = ComputeStepStatistics(ChartValuesOf(*step, field, items), true);
            checksum += s.value[TimelineAverage] + s.value[TimelineMaximum] + s.value[TimelineMinimum] +
                        s.value[TimelineStdDev];
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["checksum"] = checksum;
}

void Numpy(benchmark::State& state) {
    const auto& steps = Series();
    const std::string path = "/tmp/zeblin-timelinebench.bin";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        for (const auto& step : steps) {
            vtkDataArray* array = step->dataSet->GetPointData()->GetArray("F");
            std::fwrite(array->GetVoidPointer(0), 4, static_cast<size_t>(Points), out);
        }
        std::fclose(out);
    }
    const std::string command =
        "/usr/bin/python3 -c \"import sys,time,numpy; a=numpy.fromfile(sys.argv[1], "
        "dtype=numpy.float32).reshape(" +
        std::to_string(Steps) +
        ", -1); t=time.perf_counter(); c=0.0\n"
        "for r in a: c += float(r.mean()) + float(r.max()) + float(r.min()) + float(r.std())\n"
        "print(time.perf_counter()-t, c)\" " +
        path + " 2>/dev/null";
    double checksum = 0;
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        double seconds = -1;
        if (!p || std::fscanf(p, "%lf %lf", &seconds, &checksum) != 2) seconds = -1;
        if (p) pclose(p);
        if (seconds < 0) {
            state.SkipWithError("numpy not available");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["checksum"] = checksum;
    std::remove(path.c_str());
}

// The particle history's reads: 5 ids through every step, from each step's array.
void History(benchmark::State& state) {
    const auto& steps = Series();
    FieldInfo* field = steps.front()->FindField("F");
    const vtkIdType ids[] = {1, 1000, 250000, 500000, 999999};
    double checksum = 0;
    for (auto _ : state) {
        checksum = 0;
        for (vtkIdType id : ids)
            for (const auto& step : steps) checksum += ChartValueAt(step->GetFilteredArray(field), id - 1);
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["values"] = 5.0 * Steps;
}

}  // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Numpy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(History)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
