// Reading a USGS DEM of 1201 x 1201 points (a one-degree tile at 3 arc-seconds, as GDAL writes it with
// gdal_translate -of USGSDEM) with our reader, against GDAL's own read of the same file in the same
// run: the Python binding's Open and ReadAsArray, and gdal_translate -of AAIGrid; and the design's
// pipeline with VTK alone (VTK's DEM reader, surface filter and warp). Each side is timed
// and also run once in a process of its own for its peak resident memory: "peak_MiB" is the whole
// process, "added_MiB" what the read added to what the process held before it. Our reader runs as on
// the loader thread (no dialog) and, with a display, as on the GUI thread with its progress dialog.
//
// Needs Debian's gdal-bin and python3-gdal (not in deps.sh: the program does not use them); without
// them the GDAL benchmarks report "GDAL not available" and the file cannot be made. The file goes to
// /tmp/zeblin-bench-dem/ and is kept for the next run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include <vtkDEMReader.h>
#include <vtkDataSetSurfaceFilter.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkWarpScalar.h>

#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "ChildRun.h"
#include "PythonTiming.h"
#include "QuietReporter.h"
#include "WxBenchMain.h"

namespace fs = std::filesystem;

namespace {

bool wxStarted = false;

const char* const kFolder = "/tmp/zeblin-bench-dem";
const char* const kPython = "/usr/bin/python3";

// Rolling terrain of 0 to about 2600 m over a one-degree tile, written by GDAL as a USGS DEM.
std::string DemFile() {
    const std::string path = std::string(kFolder) + "/terrain-1201.dem";
    std::error_code ec;
    if (fs::file_size(path, ec) > 0 && !ec) return path;
    fs::create_directories(kFolder);
    const std::string script = std::string(kPython) + " - <<'PY'\n" +
                               "from osgeo import gdal, osr\n"
                               "import numpy as np\n"
                               "n = 1201\n"
                               "y, x = np.mgrid[0:n, 0:n] / (n - 1.0)\n"
                               "z = 1200 + 700 * np.sin(7.1 * x) * np.cos(5.3 * y) + 400 * np.sin(23 * x * y)\n"
                               "z += 150 * np.cos(41 * x + 13 * y)\n"
                               "ds = gdal.GetDriverByName('GTiff').Create('" +
                               std::string(kFolder) +
                               "/terrain.tif', n, n, 1, gdal.GDT_Int16)\n"
                               "a = 1.0 / 1200\n"
                               "ds.SetGeoTransform((9.0 - a / 2, a, 0, 48.0 + a / 2, 0, -a))\n"
                               "srs = osr.SpatialReference()\n"
                               "srs.ImportFromEPSG(4326)\n"
                               "ds.SetProjection(srs.ExportToWkt())\n"
                               "ds.GetRasterBand(1).WriteArray(np.round(z).astype(np.int16))\n"
                               "ds = None\n"
                               "PY\n";
    if (std::system(script.c_str()) != 0) return std::string();
    const std::string translate = "gdal_translate -q -of USGSDEM " + std::string(kFolder) + "/terrain.tif " +
                                  path + " && rm -f " + path + ".aux.xml";
    if (std::system(translate.c_str()) != 0) return std::string();
    return path;
}

// Our whole reader; the points of its terrain (0 when it failed).
size_t OurRead(const std::string& path, bool gui) {
    std::atomic<bool> abort{false};
    QuietReporter quiet;
    std::unique_ptr<StandardReaderReporter> standard;
    ReaderReporter* reporter = &quiet;
    if (gui) {
        standard = std::make_unique<StandardReaderReporter>();
        reporter = standard.get();
    }
    ReaderContext context(nullptr, !gui, abort, std::make_shared<Profile>(), *reporter);
    SceneDataList objects;
    if (!ReadDemFile(context, wxString::FromUTF8(path), objects) || objects.size() != 1) return 0;
    return static_cast<size_t>(objects.front()->pointCount);
}

// What the design's pipeline does with VTK alone: VTK's DEM reader, its surface filter and a warp by
// the heights, and the heights copied into "Elevation"; the points (0 when it failed).
size_t VtkPipelineRead(const std::string& path) {
    vtkNew<vtkDEMReader> reader;
    reader->SetFileName(path.c_str());
    reader->SetElevationReferenceToSeaLevel();
    vtkNew<vtkDataSetSurfaceFilter> surface;
    surface->SetInputConnection(reader->GetOutputPort());
    vtkNew<vtkWarpScalar> warp;
    warp->SetInputConnection(surface->GetOutputPort());
    warp->SetScaleFactor(1.0);
    warp->UseNormalOff();
    warp->Update();
    vtkSmartPointer<vtkPolyData> terrain = warp->GetPolyDataOutput();
    const vtkIdType count = terrain->GetNumberOfPoints();
    vtkNew<vtkFloatArray> elevation;
    elevation->SetName("Elevation");
    elevation->SetNumberOfTuples(count);
    for (vtkIdType i = 0; i < count; ++i) elevation->SetValue(i, float(terrain->GetPoint(i)[2]));
    terrain->GetPointData()->AddArray(elevation);
    return static_cast<size_t>(count);
}

long ResidentKb(const char* key) {
    FILE* status = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, key, std::strlen(key)) == 0) kb = std::atol(line + std::strlen(key));
    if (status) std::fclose(status);
    return kb;
}

// The child's side: "resident-before-KB peak-KB points".
int PeakChild(const char* path, bool vtk) {
    const long before = ResidentKb("VmRSS:");
    const size_t points = vtk ? VtkPipelineRead(path) : OurRead(path, false);
    std::printf("%ld %ld %zu\n", before, ResidentKb("VmHWM:"), points);
    return points > 0 ? 0 : 1;
}

double CpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a command line as a child; its CPU seconds and peak resident KB; false when it failed.
bool RunMeasured(const std::string& command, double& cpu, long& peakKb, std::string* output = nullptr) {
    std::string text;
    rusage usage{};
    if (!RunChildProgram("/bin/sh", {"sh", "-c", command}, text, usage)) return false;
    cpu = CpuSeconds(usage);
    peakKb = usage.ru_maxrss;
    if (output) *output = text;
    return true;
}

// peak_MiB and added_MiB of one read in this program started again.
void CountPeak(benchmark::State& state, const std::string& path, const char* mode) {
    double cpu = 0;
    long peak = 0, before = 0, childPeak = 0;
    std::string output;
    if (RunMeasured("/proc/" + std::to_string(getpid()) + "/exe " + mode + " " + path, cpu, peak, &output) &&
        std::sscanf(output.c_str(), "%ld %ld", &before, &childPeak) == 2) {
        state.counters["peak_MiB"] = double(childPeak) / 1024.0;
        state.counters["added_MiB"] = double(childPeak - before) / 1024.0;
    }
}

void BM_DemVtkPipeline(benchmark::State& state) {
    const std::string path = DemFile();
    if (path.empty()) return state.SkipWithError("GDAL not available to write the file");
    rusage start{}, end{};
    getrusage(RUSAGE_SELF, &start);
    for (auto _ : state) {
        if (VtkPipelineRead(path) != 1201u * 1201u) state.SkipWithError("read failed");
    }
    getrusage(RUSAGE_SELF, &end);
    state.counters["cpu_s"] = (CpuSeconds(end) - CpuSeconds(start)) / double(state.iterations());
    CountPeak(state, path, "--peak-vtk");
}

void BM_DemOurReader(benchmark::State& state) {
    const bool gui = state.range(0) != 0;
    const std::string path = DemFile();
    if (path.empty()) return state.SkipWithError("GDAL not available to write the file");
    if (gui && !wxStarted) return state.SkipWithError("no display for the progress dialog");
    rusage start{}, end{};
    getrusage(RUSAGE_SELF, &start);
    for (auto _ : state) {
        if (OurRead(path, gui) != 1201u * 1201u) state.SkipWithError("read failed");
    }
    getrusage(RUSAGE_SELF, &end);
    state.counters["cpu_s"] = (CpuSeconds(end) - CpuSeconds(start)) / double(state.iterations());
    if (!gui) CountPeak(state, path, "--peak");
}

// GDAL's Python binding: Open and ReadAsArray, timed inside Python; then once more in a process of
// its own for the memory: "before-KB peak-KB" around the timed part.
void BM_DemGdalReadAsArray(benchmark::State& state) {
    const std::string path = DemFile();
    if (path.empty()) return state.SkipWithError("GDAL not available");
    const std::string program = std::string(kPython) +
                                " -c \"import time, resource\n"
                                "from osgeo import gdal\n"
                                "gdal.UseExceptions()\n"
                                "before = open('/proc/self/status').read().split('VmRSS:')[1].split()[0]\n"
                                "t = time.perf_counter()\n"
                                "a = gdal.Open('" +
                                path +
                                "').ReadAsArray()\n"
                                "s = time.perf_counter() - t\n"
                                "peak = open('/proc/self/status').read().split('VmHWM:')[1].split()[0]\n"
                                "print(s, before, peak, a.shape[0] * a.shape[1])\"";
    if (!RunTimedPython(state, program, "GDAL not available")) return;
    double cpu = 0;
    long peak = 0;
    std::string output;
    double seconds = 0;
    long before = 0, childPeak = 0, cells = 0;
    if (RunMeasured(program, cpu, peak, &output) &&
        std::sscanf(output.c_str(), "%lf %ld %ld %ld", &seconds, &before, &childPeak, &cells) == 4) {
        state.counters["peak_MiB"] = double(childPeak) / 1024.0;
        state.counters["added_MiB"] = double(childPeak - before) / 1024.0;
        state.counters["cells"] = double(cells);
    }
}

// gdal_translate -of AAIGrid: GDAL's whole read and a text copy, as its own process.
void BM_DemGdalTranslate(benchmark::State& state) {
    const std::string path = DemFile();
    if (path.empty()) return state.SkipWithError("GDAL not available");
    const std::string out = std::string(kFolder) + "/terrain.asc";
    const std::string command = "gdal_translate -q -of AAIGrid " + path + " " + out;
    double cpu = 0, totalCpu = 0;
    long peak = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!RunMeasured(command, cpu, peak)) return state.SkipWithError("GDAL not available");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        totalCpu += cpu;
    }
    state.counters["cpu_s"] = totalCpu / double(state.iterations());
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}

}  // namespace

// One read per run: repeat runs (--benchmark_repetitions) for a median. Argument of our reader: 1 on
// the GUI thread with the progress dialog, 0 on the loader thread.
BENCHMARK(BM_DemVtkPipeline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DemOurReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DemGdalReadAsArray)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_DemGdalTranslate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return PeakChild(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--peak-vtk") == 0) return PeakChild(argv[2], true);
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
