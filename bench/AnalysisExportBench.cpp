// The plain analysis data file of a 10-million-point cloud over 1000 parts (and over one part), one
// values line " %ld %15.7e %15.7e %15.7e" and a part int " %ld", against numpy's savetxt of the same
// five columns (Debian's python3-numpy; "numpy not available" without it) and a floor: the same bytes
// made with std::to_chars into a block and written with fwrite, with nothing else to do. Each writes a
// file in /tmp, removed afterwards. Needs a display for the part grids (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTypeUInt32Array.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "PythonTiming.h"
#include "QuietReporter.h"
#include "WxBenchMain.h"
#include "export/AnalysisDataFile.h"
#include "export/ExportTemplate.h"

namespace {

bool wxStarted = false;
constexpr vtkIdType Points = 10000000;
const char* const Path = "/tmp/zeblin-analysisexportbench.dat";

// Points on a grid as the voxel stage emits them; the parts lie interleaved along the cloud.
struct Cloud {
    vtkSmartPointer<vtkPolyData> poly;
    vtkTypeUInt32Array* labels = nullptr;
    const float* xyz = nullptr;
};

Cloud& TheCloud() {
    static Cloud cloud;
    if (cloud.poly) return cloud;
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(Points);
    auto* p = static_cast<float*>(points->GetData()->GetVoidPointer(0));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    for (vtkIdType i = 0; i < Points; ++i) {
        p[3 * i] = static_cast<float>(i % 250) * 0.25f + jitter(rng);
        p[3 * i + 1] = static_cast<float>((i / 250) % 200) * 0.25f - 20;
        p[3 * i + 2] = static_cast<float>(i / 50000) * 0.25f + jitter(rng);
    }
    vtkNew<vtkTypeUInt32Array> labels;
    labels->SetName("SceneIndex");
    labels->SetNumberOfTuples(Points);
    cloud.poly = vtkSmartPointer<vtkPolyData>::New();
    cloud.poly->SetPoints(points);
    cloud.poly->GetPointData()->AddArray(labels);
    cloud.labels = labels;
    cloud.xyz = p;
    return cloud;
}

// Labels for the part count: runs of 97 points, the parts taken in a scrambled order.
void LabelParts(Cloud& cloud, uint32_t parts) {
    for (vtkIdType i = 0; i < Points; ++i)
        cloud.labels->SetValue(i, (6u << 16) | static_cast<uint32_t>((i / 97 * 7919) % parts));
}

std::unique_ptr<ExportTemplate> MakeTemplate() {
    auto t = std::make_unique<ExportTemplate>();
    auto field = [](const char* name, const char* type, const char* format) {
        ExportField f;
        f.name = name;
        f.wideName = name;
        f.type = type;
        f.format = format;
        return f;
    };
    ExportModelSection section;
    section.valuesLines.push_back({field("ID", "int", " %ld"), field("X", "real", " %15.7e"),
                                   field("Y", "real", " %15.7e"), field("Z", "real", " %15.7e"),
                                   field("material", "int", " %ld")});
    t->modelSections.push_back(section);
    return t;
}

double FileBytes() {
    struct stat info;
    return ::stat(Path, &info) == 0 ? static_cast<double>(info.st_size) : 0;
}

void Ours(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("no display");
        return;
    }
    const auto parts = static_cast<uint32_t>(state.range(0));
    Cloud& cloud = TheCloud();
    LabelParts(cloud, parts);
    const std::unique_ptr<ExportTemplate> t = MakeTemplate();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grids");
    std::vector<wxPropertyGrid*> grids;
    for (uint32_t i = 0; i < parts; ++i) {
        auto* grid = new wxPropertyGrid(frame, wxID_ANY);
        grid->Append(new wxIntProperty("material", "material", static_cast<long>(i % 17)));
        grids.push_back(grid);
    }
    for (auto _ : state) {
        std::FILE* file = std::fopen(Path, "w");
        AnalysisOutput out(file);
        const AnalysisPoints points(cloud.poly, grids.size());
        QuietReporter quiet;
        const AnalysisWriteResult result = WriteAnalysisData(
            out, *t, nullptr, static_cast<int32_t>(parts), 1, points, grids,
            [](uint64_t, uint64_t) { return true; }, quiet);
        const bool flushed = out.Flush();
        std::fclose(file);
        if (result != AnalysisWriteResult::Written || !flushed) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["bytes"] = FileBytes();
    std::remove(Path);
    frame->Destroy();
}

char* Real(char* out, double value) {
    *out++ = ' ';
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 7).ptr;
    for (auto i = end - text; i < 15; ++i) *out++ = ' ';
    for (char* c = text; c < end; ++c) *out++ = *c;
    return out;
}

// The same bytes with nothing else to do: the points already in the order of their parts.
void Floor(benchmark::State& state) {
    Cloud& cloud = TheCloud();
    LabelParts(cloud, 1000);
    for (auto _ : state) {
        std::FILE* file = std::fopen(Path, "w");
        std::vector<char> block(size_t(1) << 20);
        char* out = block.data();
        for (vtkIdType i = 0; i < Points; ++i) {
            if (block.data() + block.size() - out < 256) {
                std::fwrite(block.data(), 1, out - block.data(), file);
                out = block.data();
            }
            *out++ = ' ';
            out = std::to_chars(out, out + 24, i + 1).ptr;
            out = Real(out, cloud.xyz[3 * i]);
            out = Real(out, cloud.xyz[3 * i + 1]);
            out = Real(out, cloud.xyz[3 * i + 2]);
            *out++ = ' ';
            out = std::to_chars(out, out + 24, (cloud.labels->GetValue(i) & 0xFFFF) % 17).ptr;
            *out++ = '\n';
        }
        std::fwrite(block.data(), 1, out - block.data(), file);
        std::fclose(file);
    }
    state.counters["bytes"] = FileBytes();
    std::remove(Path);
}

void NumpySavetxt(benchmark::State& state) {
    Cloud& cloud = TheCloud();
    LabelParts(cloud, 1000);
    // numpy gets the five columns in memory as doubles and times savetxt alone.
    const std::string input = "/tmp/zeblin-analysisexportbench.bin";
    if (std::FILE* out = std::fopen(input.c_str(), "wb")) {
        std::vector<double> row(5);
        for (vtkIdType i = 0; i < Points; ++i) {
            row = {static_cast<double>(i + 1), cloud.xyz[3 * i], cloud.xyz[3 * i + 1], cloud.xyz[3 * i + 2],
                   static_cast<double>((cloud.labels->GetValue(i) & 0xFFFF) % 17)};
            std::fwrite(row.data(), sizeof(double), 5, out);
        }
        std::fclose(out);
    }
    const std::string command =
        std::string(
            "/usr/bin/python3 -c \"import sys,time,numpy; a=numpy.fromfile(sys.argv[1]).reshape(-1,5); "
            "t=time.perf_counter(); numpy.savetxt(sys.argv[2], a, fmt=' %d %15.7e %15.7e %15.7e %d', "
            "delimiter=''); print(time.perf_counter()-t)\" ") +
        input + " " + Path + " 2>/dev/null";
    RunTimedPython(state, command, "numpy not available");
    state.counters["bytes"] = FileBytes();
    std::remove(input.c_str());
    std::remove(Path);
}

}  // namespace

BENCHMARK(Ours)->Arg(1000)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NumpySavetxt)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
