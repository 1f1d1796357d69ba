// The distribution chart's counting over a 10-million-point step with a float and an int field, 100
// bins: from the step's arrays (range, data items, values, bins) to the finished counts table, against
// numpy.histogram of the same values in the same run (Debian's python3-numpy; "numpy not available"
// without it). numpy gets the raw values in memory and finds the range itself, as ours does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTable.h>

#include "PythonTiming.h"
#include "VertexCloud.h"
#include "scene/FieldInfo.h"
#include "scene/SceneData.h"
#include "views/ChartData.h"
#include "views/DistributionBinning.h"

namespace {

constexpr vtkIdType Points = 10000000;
constexpr int Bins = 100;

// A cloud as the readers build it (one vertex per point in point order) with "F" (float, uniform in
// 0..600) and "I" (int, uniform in 0..99).
std::shared_ptr<SceneData> Step() {
    static std::shared_ptr<SceneData> step;
    if (step) return step;
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(Points);
    vtkNew<vtkFloatArray> f;
    f->SetName("F");
    f->SetNumberOfTuples(Points);
    vtkNew<vtkIntArray> n;
    n->SetName("I");
    n->SetNumberOfTuples(Points);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    std::uniform_int_distribution<int> k(0, 99);
    auto* p = static_cast<float*>(points->GetData()->GetVoidPointer(0));
    for (vtkIdType i = 0; i < Points; ++i) {
        p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = u(rng);
        f->SetValue(i, u(rng) * 600.f);
        n->SetValue(i, k(rng));
    }
    vtkSmartPointer<vtkCellArray> verts = PointOrderVertices(Points);
    poly->SetPoints(points);
    poly->SetVerts(verts);
    poly->GetPointData()->AddArray(f);
    poly->GetPointData()->AddArray(n);
    step = std::make_shared<SceneData>(nullptr);
    step->InitFromPointSet(poly);
    (*step->fieldTable)["F"] = std::make_unique<FieldInfo>("F", "float", false, "", "Other");
    (*step->fieldTable)["I"] = std::make_unique<FieldInfo>("I", "int", true, "", "Other");
    return step;
}

// Argument 0: the float field, 1: the int field.
void Ours(benchmark::State& state) {
    std::shared_ptr<SceneData> step = Step();
    FieldInfo* field = step->FindField(state.range(0) == 0 ? "F" : "I");
    long long total = 0;
    for (auto _ : state) {
        // The range is found again each time, as numpy finds it.
        state.PauseTiming();
        step->dataSet->GetPointData()->GetArray(field->name.c_str())->Modified();
        state.ResumeTiming();
        double range[2];
        step->GetFieldRange(field, range, true, true);
        const ChartItems items(ChartDataSet(*step));
        const ChartFieldValues values = ChartValuesOf(*step, field, items);
        DistributionSpec spec;
        spec.min = range[0];
        spec.max = range[1];
        spec.bins = Bins;
        spec.integer = field->isInteger;
        const DistributionBins bins =
            BinDistribution(vtkDataArray::SafeDownCast(values.array), values.at, values.count, spec);
        vtkSmartPointer<vtkTable> table = MakeDistributionTable(bins, field->name, field->name + " Values");
        total = bins.counted;
        benchmark::DoNotOptimize(table.Get());
    }
    state.counters["counted"] = static_cast<double>(total);
}

void Numpy(benchmark::State& state) {
    std::shared_ptr<SceneData> step = Step();
    const bool floats = state.range(0) == 0;
    vtkDataArray* array = step->dataSet->GetPointData()->GetArray(floats ? "F" : "I");
    const std::string path = std::string("/tmp/zeblin-chartbench-") + (floats ? "F" : "I") + ".bin";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(array->GetVoidPointer(0), 4, static_cast<size_t>(Points), out);
        std::fclose(out);
    }
    const std::string command =
        std::string(
            "/usr/bin/python3 -c \"import sys,time,numpy; a=numpy.fromfile(sys.argv[1], "
            "dtype=numpy.") +
        (floats ? "float32" : "int32") +
        "); t=time.perf_counter(); numpy.histogram(a, bins=" + std::to_string(Bins) +
        "); print(time.perf_counter()-t)\" " + path + " 2>/dev/null";
    RunTimedPython(state, command, "numpy not available");
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Numpy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

BENCHMARK_MAIN();
