// How the two exports that run on the GUI thread keep their progress dialog answering on a large
// case. The plain analysis data file of a 10-million-point cloud over 1000 parts, whole from the save
// prompt to the file in place, with one values line a point (5 fields) and with eight. An OpenFOAM
// case of four parts of about a million triangles each (WriteCase: dictionaries, surfaces, field
// files, the case put in place), the parts consistently ordered and with every thousandth triangle
// turned round (which the orientation pass then mends). A reporter notes the time of every progress
// update. Counters: seconds (from the dialog's start to the export's return), updates, perSecond,
// maxGapMs (the longest time without an update, the start and the return included), beforeMs (from
// the call to the dialog's start); for the runs that press Cancel a second in, cancelMs (from the
// update that answered Cancel to the export's return) and oldKept (1: the file there before is as it
// was, with nothing beside it). Files go to /tmp and are removed (the eight-line file is 4.7 GB).
// Needs a display for the property grids (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>
#include <vtkTypeUInt32Array.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "WxBenchMain.h"
#include "base/ReaderReporter.h"
#include "base/SavePathPrompt.h"
#include "export/AnalysisDataExport.h"
#include "export/ExportTemplate.h"
#include "export/OpenFOAM.h"
#include "scene/SceneData.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool wxStarted = false;
const char* const Folder = "/tmp/zeblin-exportprogressbench";
const char* const OldBytes = "the file there before";

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Notes the time of every progress update; with cancelAfter it answers Cancel at the first update
// that many seconds after the dialog opened.
class TimingReporter : public ReaderReporter {
  public:
    explicit TimingReporter(double cancelAfter = -1) : called(Clock::now()), cancelAfter_(cancelAfter) {}
    void Error(const wxString& message) override { errors.push_back(message); }
    void Log(const wxString&) override {}
    bool AskToContinue(const wxString&, const wxString&) override { return true; }
    void StartProgress(const wxString&, const wxString&, int) override {
        const Clock::time_point now = Clock::now();
        if (!opened) started = now, opened = true;
        times.push_back(now);
    }
    bool UpdateProgress(int, const wxString&) override {
        const Clock::time_point now = Clock::now();
        times.push_back(now);
        if (cancelAfter_ >= 0 && !cancelled && Seconds(now - started) >= cancelAfter_) {
            cancelled = true;
            cancelledAt = now;
        }
        return !cancelled;
    }
    void EndProgress() override { times.push_back(Clock::now()); }
    void Yield() override {}

    // The counters of one run that returned at the given time.
    void Count(benchmark::State& state, Clock::time_point returned) const {
        if (!opened) {
            state.SkipWithError("no progress");
            return;
        }
        std::vector<Clock::time_point> all = times;
        all.push_back(returned);
        double gap = 0;
        for (size_t i = 1; i < all.size(); ++i) gap = std::max(gap, Seconds(all[i] - all[i - 1]));
        const double seconds = Seconds(returned - started);
        state.counters["seconds"] = seconds;
        state.counters["updates"] = benchmark::Counter(static_cast<double>(times.size()));
        state.counters["perSecond"] = static_cast<double>(times.size()) / seconds;
        state.counters["maxGapMs"] = gap * 1000;
        state.counters["beforeMs"] = Seconds(started - called) * 1000;
        if (cancelled) state.counters["cancelMs"] = Seconds(returned - cancelledAt) * 1000;
    }

    std::vector<wxString> errors;
    std::vector<Clock::time_point> times;
    Clock::time_point called, started, cancelledAt;
    bool opened = false, cancelled = false;

  private:
    double cancelAfter_;
};

// The old file is as it was: its bytes, and nothing beside it in its folder.
bool OldKept(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        entries += !entry.is_directory();
    return bytes == OldBytes && entries == 1;
}

void WriteOld(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << OldBytes;
}

// Ten million points on a grid in 1000 parts, as the voxel stage labels them.
vtkSmartPointer<vtkPolyData> Cloud() {
    static vtkSmartPointer<vtkPolyData> cloud;
    if (cloud) return cloud;
    constexpr vtkIdType count = 10000000;
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(count);
    auto* p = static_cast<float*>(points->GetData()->GetVoidPointer(0));
    vtkNew<vtkTypeUInt32Array> labels;
    labels->SetName("SceneIndex");
    labels->SetNumberOfTuples(count);
    for (vtkIdType i = 0; i < count; ++i) {
        p[3 * i] = static_cast<float>(i % 250) * 0.25f;
        p[3 * i + 1] = static_cast<float>((i / 250) % 200) * 0.25f;
        p[3 * i + 2] = static_cast<float>(i / 50000) * 0.25f;
        labels->SetValue(i, (6u << 16) | static_cast<uint32_t>((i / 97 * 7919) % 1000));
    }
    cloud = vtkSmartPointer<vtkPolyData>::New();
    cloud->SetPoints(points);
    cloud->GetPointData()->AddArray(labels);
    return cloud;
}

// A template of the given number of values lines a point, each " %ld %15.7e %15.7e %15.7e %ld".
std::unique_ptr<ExportTemplate> AnalysisTemplate(int lines) {
    std::string xml = "<ExportTemplate><Model><Section><Values>";
    for (int i = 0; i < lines; ++i)
        xml +=
            "<Line><Field name=\"ID\" type=\"int\" format=\" %ld\"/>"
            "<Field name=\"X\" type=\"real\" format=\" %15.7e\"/>"
            "<Field name=\"Y\" type=\"real\" format=\" %15.7e\"/>"
            "<Field name=\"Z\" type=\"real\" format=\" %15.7e\"/>"
            "<Field name=\"material\" type=\"int\" format=\" %ld\"/></Line>";
    xml += "</Values></Section></Model></ExportTemplate>";
    fs::create_directories(Folder);
    const std::string path = std::string(Folder) + "/t.export";
    std::ofstream(path) << xml;
    return ExportTemplate::CreateFromFile(wxString::FromUTF8(path));
}

void AnalysisDataFile(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("no display");
        return;
    }
    const double cancelAfter = state.range(0) ? 1.0 : -1;
    const std::string path = std::string(Folder) + "/analysis/out.dat";
    const std::unique_ptr<ExportTemplate> t = AnalysisTemplate(static_cast<int>(state.range(1)));
    if (!t) {
        state.SkipWithError("the template does not read");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grids");
    std::vector<wxPropertyGrid*> grids;
    for (int i = 0; i < 1000; ++i) {
        auto* grid = new wxPropertyGrid(frame, wxID_ANY);
        grid->Append(new wxIntProperty("material", "material", i % 17));
        grids.push_back(grid);
    }
    const vtkSmartPointer<vtkPolyData> cloud = Cloud();
    SavePathPrompt previous =
        SetSavePathPrompt([&path](wxWindow*, const wxString&, const wxString&, const wxString&,
                                  const wxString&) { return wxString::FromUTF8(path); });
    for (auto _ : state) {
        WriteOld(path);
        TimingReporter reporter(cancelAfter);
        ExportAnalysisDataFile(reporter, frame, *t, nullptr, 1000,
                               [&](double, std::vector<wxPropertyGrid*>& parts) {
                                   parts = grids;
                                   return cloud;
                               });
        reporter.Count(state, Clock::now());
        if (!reporter.errors.empty()) state.SkipWithError("the export failed");
        if (reporter.cancelled) state.counters["oldKept"] = OldKept(path);
        state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    }
    SetSavePathPrompt(std::move(previous));
    fs::remove_all(Folder);
    frame->Destroy();
}
BENCHMARK(AnalysisDataFile)
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->ArgNames({"cancel", "lines"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void OpenFOAMCase(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("no display");
        return;
    }
    const double cancelAfter = state.range(0) ? 1.0 : -1;
    const std::string folder = std::string(Folder) + "/case";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "case");
    auto* general = new wxPropertyGrid(frame, wxID_ANY);
    OpenFOAM::PartList parts;
    for (int i = 0; i < 4; ++i) {
        vtkNew<vtkSphereSource> sphere;
        sphere->SetThetaResolution(710);
        sphere->SetPhiResolution(710);
        sphere->SetCenter(2.0 * i, 0, 0);
        sphere->Update();
        vtkPolyData* surface = sphere->GetOutput();
        if (state.range(1)) {
            vtkIdType size = 0;
            const vtkIdType* ids = nullptr;
            vtkCellArray* polys = surface->GetPolys();
            for (vtkIdType c = 0; c < polys->GetNumberOfCells(); c += 1000) {
                polys->GetCellAtId(c, size, ids);
                const vtkIdType reversed[3] = {ids[2], ids[1], ids[0]};
                polys->ReplaceCellAtId(c, 3, reversed);
            }
        }
        auto part = std::make_shared<SceneData>(nullptr);
        part->InitFromPointSet(surface);
        part->partName = wxString::Format("part%d", i);
        parts.push_back(part);
    }
    const double bounds[6] = {-1, 8, -1, 1, -1, 1}, center[3] = {3.5, 0, 0};
    double triangles = 0;
    for (const auto& part : parts) triangles += static_cast<double>(part->dataSet->GetNumberOfCells());
    for (auto _ : state) {
        fs::remove_all(folder);
        const std::string old = folder + "/constant/triSurface/part3.stl";
        WriteOld(old);
        TimingReporter reporter(cancelAfter);
        OpenFOAM writer(reporter, wxFileName::DirName(wxString::FromUTF8(folder)), &parts, false);
        const bool written = writer.WriteCase(general, bounds, center);
        reporter.Count(state, Clock::now());
        if (!written && !reporter.cancelled) state.SkipWithError("the export failed");
        if (reporter.cancelled) state.counters["oldKept"] = OldKept(old);
    }
    state.counters["triangles"] = triangles;
    fs::remove_all(Folder);
    frame->Destroy();
}
BENCHMARK(OpenFOAMCase)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"cancel", "turned"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
