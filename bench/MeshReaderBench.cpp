// Reading a 5-million-triangle binary STL and a 10-million-point ".vtp" file: VTK's reader alone,
// our whole reader (which reads in the VTK reader program, zeblin-vtk-read, beside this one), and our
// own code timed on its own (the STL check before VTK's reader runs and what the readers do with VTK's
// output once it has returned; the guards on their own), VTK's reader running untimed in between.
// Both files are also read in fresh processes, VTK's reader in that process and our reader through
// its program by turns, for the time of the read (the program's start included) and for the peak
// memory: that of the process alone, and that of the process and its reader program together, their
// proportional set sizes summed every two milliseconds (pages the two share, the memory files handed
// over, counted once).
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
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkAbstractPolyDataReader.h>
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

// One read of the file in this process (a fresh one, started for it): VTK's poly-data or STL reader
// alone, or our whole reader; the milliseconds of the read, or a negative number when it failed. The
// time ends when the data is read: what was read is released after it, on either side.
double ReadOnce(const std::string& which, const std::string& path) {
    vtkSmartPointer<vtkAbstractPolyDataReader> stl;
    vtkSmartPointer<vtkXMLPolyDataReader> xml;
    SceneDataList objects;
    QuietReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (which == "vtk") {
        xml = vtkSmartPointer<vtkXMLPolyDataReader>::New();
        xml->SetFileName(path.c_str());
        xml->Update();
        ok = xml->GetErrorCode() == 0 && xml->GetOutput()->GetNumberOfPoints() > 0;
    } else if (which == "stlvtk") {
        stl = vtkSmartPointer<vtkSTLReader>::New();
        stl->SetFileName(path.c_str());
        stl->Update();
        ok = stl->GetErrorCode() == 0 && stl->GetOutput()->GetNumberOfPoints() > 0;
    } else {
        const wxString name = wxString::FromUTF8(path);
        ok = (which == "stlours" ? ReadStlFileAsMesh(context, name, "", objects)
                                 : ReadVtpFile(context, name, "", false, objects)) &&
             objects.size() == 1 && objects[0]->pointCount > 0;
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return ok ? elapsed.count() : -1;
}

struct ChildRun {
    double milliseconds = -1;
    double peakMiB = -1;      // the process alone: its peak resident set
    double togetherMiB = -1;  // the process and its children: their proportional set sizes, summed
};

// Starts this program again to read the file once, and takes the time it reports and its peak memory;
// with `sample`, also the peak of the memory of it and its children together.
ChildRun RunChild(const std::string& which, const std::string& path, bool sample = false) {
    ChildRun run;
    int channel[2];
    if (pipe(channel) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(channel[1], STDOUT_FILENO);
        close(channel[0]);
        close(channel[1]);
        execl("/proc/self/exe", "bench_MeshReaderBench", "--read", which.c_str(), path.c_str(), nullptr);
        _exit(127);
    }
    close(channel[1]);
    std::atomic<bool> done{false};
    long peakKiB = 0;
    std::thread sampler;
    if (sample && pid > 0)
        sampler = std::thread([&] {
            while (!done) {
                peakKiB = std::max(peakKiB, TreePssKiB(pid));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
    close(channel[0]);
    int status = 0;
    rusage usage{};
    const bool exited =
        pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    done = true;
    if (sampler.joinable()) sampler.join();
    if (!exited) return run;
    run.milliseconds = std::atof(text.c_str());
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.togetherMiB = static_cast<double>(peakKiB) / 1024.0;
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

// VTK's STL reader and our reader on the 5-million-triangle file, each read in a process of its own,
// by turns, rounds given by the argument: the medians of the read times, and ours over VTK's.
void BM_StlFreshProcessesOursAgainstVtk(benchmark::State& state) {
    const std::string& path = StlFile();
    const int rounds = static_cast<int>(state.range(0));
    std::vector<double> vtkMs, ourMs;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool ours = (round + turn) % 2 == 1;
                const ChildRun run = RunChild(ours ? "stlours" : "stlvtk", path);
                if (run.milliseconds < 0) {
                    state.SkipWithError("a read failed");
                    return;
                }
                (ours ? ourMs : vtkMs).push_back(run.milliseconds);
            }
        }
    }
    state.counters["vtkMs"] = Median(vtkMs);
    state.counters["oursMs"] = Median(ourMs);
    state.counters["timeRatio"] = Median(ourMs) / Median(vtkMs);
}

// The peak memory of VTK's poly-data reader in its process against that of our reader's process and
// its reader program together, by turns as above (sampling slows a read a little, so these rounds
// give no times).
void BM_VtpPeakMemoryTogetherOursAgainstVtk(benchmark::State& state) {
    const std::string& path = VtpFile();
    const int rounds = static_cast<int>(state.range(0));
    std::vector<double> vtkPeak, ourPeak;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool ours = (round + turn) % 2 == 1;
                const ChildRun run = RunChild(ours ? "ours" : "vtk", path, true);
                if (run.milliseconds < 0) {
                    state.SkipWithError("a read failed");
                    return;
                }
                (ours ? ourPeak : vtkPeak).push_back(run.togetherMiB);
            }
        }
    }
    state.counters["vtkPeakMiB"] = Median(vtkPeak);
    state.counters["oursTogetherPeakMiB"] = Median(ourPeak);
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
BENCHMARK(BM_StlFreshProcessesOursAgainstVtk)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_VtpPeakMemoryTogetherOursAgainstVtk)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// "--read vtk|ours|stlvtk|stlours <file>": the child of the fresh-process benchmarks, which prints the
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
