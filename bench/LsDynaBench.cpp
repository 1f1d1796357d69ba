// Reading an LS-DYNA database of n x n x n hexahedra with 10 states (n = 100: 1,030,301 nodes, about
// 0.7 GB): VTK's reader and its surface filter over every state alone, against our whole reader (VTK's
// reader in the VTK reader program, the states handed back) in the same run, each also in a child
// process for its peak memory: that of the process alone, and that of it and its reader program
// together. The checks before VTK's reader runs are timed on their own. The database goes to
// /tmp/zeblin-bench-d3plot-<n>/ and is kept for the next run; delete it afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vtkCompositeDataGeometryFilter.h>
#include <vtkLSDynaReader.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkNew.h>
#include <vtkPolyData.h>

#include "import/LsDynaRead.h"
#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "support/D3plotWriter.h"
#include "ChildRun.h"
#include "QuietReporter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStates = 10;

std::string Database(int n) {
    const std::string folder = "/tmp/zeblin-bench-d3plot-" + std::to_string(n);
    const std::string path = folder + "/d3plot";
    const zeblin::test::D3plotDatabase database = zeblin::test::HexBlockD3plot(n, n, n, kStates);
    const uintmax_t nodes = database.nodes.size(), solids = database.solids.size() / 9;
    const uintmax_t expected = 4 * (64 + nodes + solids * 9 + kStates * (1 + 3 * nodes + 7 * solids));
    std::error_code ec;
    if (fs::file_size(path, ec) == expected) return path;
    fs::create_directories(folder);
    zeblin::test::WriteD3plot(database, folder);
    return path;
}

// VTK's reader and surface filter over every state: what the reader cannot do with less. The filter
// is connected to the reader's output port, or given its output as data.
size_t VtkAlone(const std::string& path, bool connected) {
    vtkNew<vtkLSDynaReader> reader;
    reader->SetFileName(path.c_str());
    reader->SetDeformedMesh(1);
    reader->Update();
    size_t points = 0;
    std::vector<vtkSmartPointer<vtkPolyData>> surfaces;
    for (vtkIdType i = 0; i < reader->GetNumberOfTimeSteps(); ++i) {
        if (i > 0) {
            reader->SetTimeStep(i);
            reader->Update();
        }
        vtkNew<vtkCompositeDataGeometryFilter> surface;
        if (connected)
            surface->SetInputConnection(reader->GetOutputPort());
        else
            surface->SetInputData(reader->GetOutput());  // as our reader gives it
        surface->Update();
        surfaces.push_back(surface->GetOutput());
        points += static_cast<size_t>(surface->GetOutput()->GetNumberOfPoints());
    }
    return points;
}

size_t OurReader(const std::string& path) {
    QuietReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
    SceneDataList objects;
    if (!ReadLsDynaD3plot(context, wxString::FromUTF8(path), "", false, objects)) return 0;
    size_t points = 0;
    for (const auto& object : objects) points += static_cast<size_t>(object->pointCount);
    return objects.size() == kStates ? points : 0;
}

struct Peaks {
    double alone = -1;     // the process's peak resident set, MiB
    double together = -1;  // the process and its reader program: their proportional set sizes, MiB
};

// The peak memory of the work run in a child process.
Peaks ChildPeaks(const std::function<size_t()>& work) {
    Peaks peaks;
    const pid_t pid = fork();
    if (pid == 0) _exit(work() > 0 ? 0 : 1);
    std::atomic<bool> done{false};
    long togetherKiB = 0;
    std::thread sampler([&] {
        while (pid > 0 && !done) {
            togetherKiB = std::max(togetherKiB, TreePssKiB(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int status = 0;
    rusage usage{};
    const bool exited =
        pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    done = true;
    sampler.join();
    if (!exited) return peaks;
    peaks.alone = static_cast<double>(usage.ru_maxrss) / 1024.0;
    peaks.together = static_cast<double>(togetherKiB) / 1024.0;
    return peaks;
}

void BM_D3plotVtkReaderAndSurfaces(benchmark::State& state) {
    const std::string path = Database(static_cast<int>(state.range(0)));
    const bool connected = state.range(1) != 0;
    for (auto _ : state) {
        if (VtkAlone(path, connected) == 0) state.SkipWithError("no surfaces");
    }
    const Peaks peaks = ChildPeaks([&] { return VtkAlone(path, connected); });
    state.counters["peakMiB"] = peaks.alone;
    state.counters["togetherMiB"] = peaks.together;
}

void BM_D3plotOurReader(benchmark::State& state) {
    const std::string path = Database(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (OurReader(path) == 0) state.SkipWithError("read failed");
    }
    const Peaks peaks = ChildPeaks([&] { return OurReader(path); });
    state.counters["peakMiB"] = peaks.alone;
    state.counters["togetherMiB"] = peaks.together;
}

// The checks that guard VTK's reader: the control words, and the element connectivity read once.
// (The state sizes come from what VTK's reader already found, at no cost.)
void BM_D3plotControlWordCheck(benchmark::State& state) {
    const std::string path = Database(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LsDynaWordLayout layout;
        std::string reason;
        if (!CheckLsDynaControlWords(path, layout, reason)) state.SkipWithError("refused");
    }
}

}  // namespace

// One read per run: repeat runs (--benchmark_repetitions) for a median.
// Second argument: 1 when the surface filter is connected to the reader's port, 0 when it gets the data.
BENCHMARK(BM_D3plotVtkReaderAndSurfaces)
    ->ArgsProduct({{50, 100}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_D3plotOurReader)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_D3plotControlWordCheck)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
