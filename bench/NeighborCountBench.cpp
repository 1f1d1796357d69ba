// Neighbour counts of random points (the Point Density command): our count over the grid that the
// outlier removal counts on (NeighborGrid) against SciPy's cKDTree.query_ball_point(...,
// return_length=True) on the same points in the same run, with one and with all workers (Debian's
// python3-scipy; without it "scipy not available"), and against the way the command counted before:
// VTK's static point locator queried in parallel, each point's neighbour list built only to be
// counted. Every time includes building the search structure. The SciPy and locator runs also count
// the points whose counts differ from ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <vtkDoubleArray.h>
#include <vtkIdList.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkNew.h>
#include <vtkSMPTools.h>
#include <vtkSMPThreadLocalObject.h>
#include <vtkSmartPointer.h>
#include <vtkStaticPointLocator.h>

#include "scene/NeighborCount.h"

namespace {

constexpr double Neighbours = 30;

// Points uniform in the unit cube, the same for every run.
struct Cloud {
    std::vector<double> xyz;
    vtkSmartPointer<vtkPolyData> data;
    double radius = 0;
    std::string file;
};

const Cloud& CloudOf(long count) {
    static std::vector<std::pair<long, Cloud>> clouds;
    for (auto& [n, cloud] : clouds)
        if (n == count) return cloud;
    Cloud cloud;
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    cloud.xyz.resize(static_cast<size_t>(count) * 3);
    for (double& v : cloud.xyz) v = uniform(random);
    auto coordinates = vtkSmartPointer<vtkDoubleArray>::New();
    coordinates->SetNumberOfComponents(3);
    coordinates->SetArray(cloud.xyz.data(), static_cast<vtkIdType>(cloud.xyz.size()), 1);
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetData(coordinates);
    cloud.data = vtkSmartPointer<vtkPolyData>::New();
    cloud.data->SetPoints(points);
    // A sphere of this radius holds about 30 points inside the cube.
    cloud.radius = std::cbrt(Neighbours * 3.0 / (4.0 * M_PI * static_cast<double>(count)));
    cloud.file = "/tmp/zeblin-neighbors-" + std::to_string(count) + ".f64";
    std::ofstream out(cloud.file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(cloud.xyz.data()),
              static_cast<std::streamsize>(cloud.xyz.size() * sizeof(double)));
    clouds.emplace_back(count, std::move(cloud));
    return clouds.back().second;
}

std::vector<int> OurCounts(const Cloud& cloud) {
    std::vector<int> counts(static_cast<size_t>(cloud.data->GetNumberOfPoints()), 0);
    const NeighborGrid grid(cloud.data->GetPoints(), cloud.radius);
    grid.Count(0, grid.GridPointCount(), INT_MAX, counts.data());
    return counts;
}

// The count as the command made it before: a static point locator, each point's neighbours listed
// by FindPointsWithinRadius in parallel and the list's length taken.
struct LocatorCounts {
    vtkPolyData* points;
    vtkStaticPointLocator* locator;
    double radius;
    int* counts;
    vtkSMPThreadLocalObject<vtkIdList> found;

    void Initialize() {}
    void operator()(vtkIdType begin, vtkIdType end) {
        vtkIdList* list = found.Local();
        double x[3];
        for (vtkIdType k = begin; k < end; ++k) {
            points->GetPoint(k, x);
            locator->FindPointsWithinRadius(radius, x, list);
            counts[k] = static_cast<int>(list->GetNumberOfIds());
        }
    }
    void Reduce() {}
};

long Mismatches(const std::vector<int>& theirs, const std::vector<int>& ours) {
    long mismatches = 0;
    for (size_t i = 0; i < ours.size(); ++i) mismatches += ours[i] != theirs[i];
    return mismatches;
}

void Zeblin(benchmark::State& state) {
    const Cloud& cloud = CloudOf(state.range(0));
    double mean = 0;
    for (auto _ : state) {
        std::vector<int> counts = OurCounts(cloud);
        benchmark::DoNotOptimize(counts.data());
        mean = 0;
        for (int c : counts) mean += c;
        mean /= static_cast<double>(counts.size());
    }
    state.counters["threads"] = vtkSMPTools::GetEstimatedNumberOfThreads();
    state.counters["mean_neighbours"] = mean;
}

void VtkStaticLocator(benchmark::State& state) {
    const Cloud& cloud = CloudOf(state.range(0));
    std::vector<int> counts(static_cast<size_t>(cloud.data->GetNumberOfPoints()));
    for (auto _ : state) {
        vtkNew<vtkStaticPointLocator> locator;
        locator->SetDataSet(cloud.data);
        locator->BuildLocator();
        LocatorCounts count{cloud.data, locator, cloud.radius, counts.data(), {}};
        vtkSMPTools::For(0, cloud.data->GetNumberOfPoints(), count);
        benchmark::DoNotOptimize(counts.data());
    }
    state.counters["mismatches"] = static_cast<double>(Mismatches(counts, OurCounts(cloud)));
}

// workers: SciPy's own parallel queries (1 is its default, -1 all cores).
void SciPy(benchmark::State& state) {
    const Cloud& cloud = CloudOf(state.range(0));
    const long workers = state.range(1);
    const std::string countsFile = cloud.file + ".counts";
    char radius[64];
    std::snprintf(radius, sizeof radius, "%.17g", cloud.radius);
    const std::string command =
        "/usr/bin/python3 -c \"import sys,time,numpy; from scipy.spatial import cKDTree; "
        "p=numpy.fromfile(sys.argv[1]).reshape(-1,3); t=time.perf_counter(); tree=cKDTree(p); "
        "n=tree.query_ball_point(p, float(sys.argv[2]), return_length=True, workers=int(sys.argv[3])); "
        "print(time.perf_counter()-t); n.astype(numpy.int32).tofile(sys.argv[4])\" " +
        cloud.file + " " + radius + " " + std::to_string(workers) + " " + countsFile + " 2>/dev/null";
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = -1;
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
        if (pipe) pclose(pipe);
        if (seconds < 0) {
            state.SkipWithError("scipy not available");
            return;
        }
        state.SetIterationTime(seconds);
    }
    // Every count must be SciPy's.
    std::vector<int> theirs(static_cast<size_t>(state.range(0)));
    std::ifstream in(countsFile, std::ios::binary);
    in.read(reinterpret_cast<char*>(theirs.data()),
            static_cast<std::streamsize>(theirs.size() * sizeof(int)));
    state.counters["mismatches"] = in ? static_cast<double>(Mismatches(theirs, OurCounts(cloud))) : -1;
    std::remove(countsFile.c_str());
}

}  // namespace

BENCHMARK(Zeblin)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(VtkStaticLocator)
    ->Arg(1000000)
    ->Arg(5000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(SciPy)
    ->Args({1000000, 1})
    ->Args({1000000, -1})
    ->Args({5000000, 1})
    ->Args({5000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

BENCHMARK_MAIN();
