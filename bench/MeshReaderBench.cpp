// Reading a 5-million-triangle binary STL and a 10-million-point ".vtp" file: VTK's reader alone,
// our whole reader, and our own code timed on its own (the STL check before VTK's reader runs and what
// the readers do with VTK's output once it has returned; the guards on their own), VTK's reader
// running untimed in between. The ".vtp" is also read in fresh processes, VTK's poly-data reader and
// our reader by turns, for the time of the read and the peak memory of the process.
// The files go to /tmp; the .vtp is written again on each run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkXMLPolyDataReader.h>
#include <vtkXMLPolyDataWriter.h>

#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "import/VtkDataReaders.h"
#include "import/VtkOutputChecks.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "ChildRun.h"
#include "QuietReporter.h"

namespace {

// A strip of triangles over a grid: binary STL written directly (84-byte header, 50 bytes each), kept
// for the next run when it has the right size.
const std::string& StlFile() {
    static const std::string path = [] {
        std::string p = "/tmp/zeblin-bench-5m.stl";
        const uint32_t triangles = 5000000;
        std::ifstream existing(p, std::ios::binary | std::ios::ate);
        if (existing && static_cast<uint64_t>(existing.tellg()) == 84 + 50ull * triangles) return p;
        std::ofstream out(p, std::ios::binary);
        std::string header(80, ' ');
        out.write(header.data(), 80);
        out.write(reinterpret_cast<const char*>(&triangles), 4);
        std::vector<char> record(50, 0);
        const uint32_t width = 2000;
        for (uint32_t t = 0; t < triangles; ++t) {
            float v[12] = {0, 0, 1};
            float x = static_cast<float>((t / 2) % width), y = static_cast<float>((t / 2) / width);
            float corners[2][9] = {{x, y, 0, x + 1, y, 0, x + 1, y + 1, 0},
                                   {x, y, 0, x + 1, y + 1, 0, x, y + 1, 0}};
            for (int k = 0; k < 9; ++k) v[3 + k] = corners[t % 2][k];
            std::memcpy(record.data(), v, 48);
            out.write(record.data(), 50);
        }
        return p;
    }();
    return path;
}

// 10 million vertices with a three-component velocity and a pressure, appended and compressed.
const std::string& VtpFile() {
    static const std::string path = [] {
        std::string p = "/tmp/zeblin-bench-10m.vtp";
        const vtkIdType n = 10000000;
        vtkNew<vtkPolyData> cloud;
        vtkNew<vtkPoints> points;
        points->SetDataTypeToFloat();
        points->SetNumberOfPoints(n);
        vtkNew<vtkFloatArray> velocity, pressure;
        velocity->SetName("velocity");
        velocity->SetNumberOfComponents(3);
        velocity->SetNumberOfTuples(n);
        pressure->SetName("pressure");
        pressure->SetNumberOfTuples(n);
        for (vtkIdType i = 0; i < n; ++i) {
            float x = static_cast<float>(i % 1000), y = static_cast<float>((i / 1000) % 1000),
                  z = static_cast<float>(i / 1000000);
            points->SetPoint(i, x, y, z);
            velocity->SetTuple3(i, x, y, z);
            pressure->SetValue(i, x + y);
        }
        cloud->SetPoints(points);
        cloud->GetPointData()->AddArray(velocity);
        cloud->GetPointData()->AddArray(pressure);
        vtkNew<vtkXMLPolyDataWriter> writer;
        writer->SetInputData(cloud);
        writer->SetFileName(p.c_str());
        writer->SetDataModeToAppended();
        writer->Write();
        return p;
    }();
    return path;
}

void BM_StlVtkReaderAlone(benchmark::State& state) {
    const std::string& path = StlFile();
    for (auto _ : state) {
        vtkNew<vtkSTLReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        benchmark::DoNotOptimize(reader->GetOutput()->GetNumberOfPoints());
    }
}

void BM_StlOurReader(benchmark::State& state) {
    const std::string& path = StlFile();
    QuietReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
    for (auto _ : state) {
        SceneDataList objects;
        if (!ReadStlFileAsMesh(context, wxString::FromUTF8(path), "", objects))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(objects.size());
    }
}

// Our code around VTK's STL reader: the check of the file before it, taking its output after it.
void BM_StlOurCodeOnly(benchmark::State& state) {
    const std::string& path = StlFile();
    for (auto _ : state) {
        std::string reason;
        if (!CheckStlFile(path, reason)) state.SkipWithError("check failed");
        state.PauseTiming();
        vtkNew<vtkSTLReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        state.ResumeTiming();
        SceneData object(nullptr);
        object.InitFromPointSet(reader->GetOutput());
        object.isShape = true;
        benchmark::DoNotOptimize(object.pointCount);
    }
}

// The guards alone: the file check before VTK's STL reader and the check of the cells it returns
// (every point id of 5 million triangles), VTK's reader running untimed in between.
void BM_StlGuardsOnly(benchmark::State& state) {
    const std::string& path = StlFile();
    for (auto _ : state) {
        std::string reason;
        if (!CheckStlFile(path, reason)) state.SkipWithError("check failed");
        state.PauseTiming();
        vtkNew<vtkSTLReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        state.ResumeTiming();
        if (!CheckCellPointIds(reader->GetOutput(), reason)) state.SkipWithError("cells refused");
    }
}

void BM_VtpVtkReaderAlone(benchmark::State& state) {
    const std::string& path = VtpFile();
    for (auto _ : state) {
        vtkNew<vtkXMLPolyDataReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        benchmark::DoNotOptimize(reader->GetOutputDataObject(0));
    }
}

void BM_VtpOurReader(benchmark::State& state) {
    const std::string& path = VtpFile();
    QuietReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
    for (auto _ : state) {
        SceneDataList objects;
        if (!ReadVtpFile(context, wxString::FromUTF8(path), "", false, objects))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(objects.size());
    }
}

// Our code after VTK's XML reader has returned: poly data, fields of the arrays (the velocity split).
void BM_VtpOurCodeAfterReader(benchmark::State& state) {
    const std::string& path = VtpFile();
    auto profile = std::make_shared<Profile>();
    size_t fields = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vtkSmartPointer<vtkPolyData> polyData;
        {
            vtkNew<vtkXMLPolyDataReader> reader;
            reader->SetFileName(path.c_str());
            reader->Update();
            polyData = ToPolyData(reader->GetOutputDataObject(0));
        }
        state.ResumeTiming();
        SceneData object(nullptr);
        AdoptVtkPolyData(object, profile, polyData);
        fields = object.fieldTable->size();
        benchmark::DoNotOptimize(object.pointCount);
    }
    state.counters["fields"] = static_cast<double>(fields);
}

// One read of the file in this process (a fresh one, started for it): VTK's poly-data reader alone or
// our whole reader; the milliseconds of the read, or a negative number when it failed.
double ReadOnce(const std::string& which, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (which == "vtk") {
        vtkNew<vtkXMLPolyDataReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        ok = reader->GetErrorCode() == 0 && reader->GetOutput()->GetNumberOfPoints() > 0;
    } else {
        QuietReporter reporter;
        std::atomic<bool> abort{false};
        ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
        SceneDataList objects;
        ok = ReadVtpFile(context, wxString::FromUTF8(path), "", false, objects) && objects.size() == 1;
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return ok ? elapsed.count() : -1;
}

struct ChildRun {
    double milliseconds = -1;
    double peakMiB = -1;
};

// Starts this program again to read the file once, and takes the time it reports and its peak memory.
ChildRun RunChild(const std::string& which, const std::string& path) {
    ChildRun run;
    std::string text;
    rusage usage{};
    if (!RunChildProgram("/proc/self/exe", {"bench_MeshReaderBench", "--read", which, path}, text, usage))
        return run;
    run.milliseconds = std::atof(text.c_str());
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// VTK's poly-data reader and our reader on the 10-million-point file, each read in a process of its
// own, by turns (which goes first changes from round to round), rounds given by the argument: the
// medians of the read times and of the processes' peak memory, and ours over VTK's.
void BM_VtpFreshProcessesOursAgainstVtk(benchmark::State& state) {
    const std::string& path = VtpFile();
    const int rounds = static_cast<int>(state.range(0));
    std::vector<double> vtkMs, ourMs, vtkPeak, ourPeak;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool ours = (round + turn) % 2 == 1;
                const ChildRun run = RunChild(ours ? "ours" : "vtk", path);
                if (run.milliseconds < 0) {
                    state.SkipWithError("a read failed");
                    return;
                }
                (ours ? ourMs : vtkMs).push_back(run.milliseconds);
                (ours ? ourPeak : vtkPeak).push_back(run.peakMiB);
            }
        }
    }
    state.counters["vtkMs"] = Median(vtkMs);
    state.counters["oursMs"] = Median(ourMs);
    state.counters["timeRatio"] = Median(ourMs) / Median(vtkMs);
    state.counters["vtkPeakMiB"] = Median(vtkPeak);
    state.counters["oursPeakMiB"] = Median(ourPeak);
    state.counters["peakRatio"] = Median(ourPeak) / Median(vtkPeak);
}

}  // namespace

// One read per run: repeat runs (--benchmark_repetitions) for a median.
BENCHMARK(BM_StlVtkReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StlOurReader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StlOurCodeOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StlGuardsOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_VtpVtkReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_VtpOurReader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_VtpOurCodeAfterReader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Twenty rounds: on a virtual machine the speed of one process may differ from the next by a third.
BENCHMARK(BM_VtpFreshProcessesOursAgainstVtk)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// "--read vtk|ours <file>": the child of BM_VtpFreshProcessesOursAgainstVtk, which prints the
// milliseconds of one read.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--read") == 0) {
        const double milliseconds = ReadOnce(argv[2], argv[3]);
        if (milliseconds < 0) return 1;
        std::printf("%.3f\n", milliseconds);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
