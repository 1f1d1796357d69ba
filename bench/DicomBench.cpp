// A CT series of 512 × 512 slices, one file per slice: VTK's own DICOM reader on the folder against
// our DICOM reader on every file in turn (vtk-dicom's reader and the CT rectifier per file, without the
// hand-overs to a page), and against File > Open of every file on an image page through
// Scene3D::OpenFiles (the first file on the GUI thread, the rest on the loader thread, each handed over
// to the page; needs an X display). Our reader runs in both ways in the same run: in the DICOM reader
// program (mode 1, what the program does) and in this process (mode 0, as it read before it had the
// program). The first argument is the number of slices (500 is the target's size, 100 runs quickly);
// the files go to /tmp/zeblin-bench-ct-<n>/ and are kept for the next run. The target's figure is
// BM_OpenOnImagePageAgainstVtkDicomReader: the page's open through the reader program against
// vtk-dicom's vtkDICOMReader over the sorted files in this process, by turns, as the ratio of medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <vtkDICOMCTGenerator.h>
#include <vtkDICOMCTRectifier.h>
#include <vtkDICOMReader.h>
#include <vtkDICOMImageReader.h>
#include <vtkDICOMWriter.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkStringArray.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "base/AppBase.h"
#include "import/DicomProcess.h"
#include "import/FileOptionsData.h"
#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "QuietReporter.h"
#include "WxBenchMain.h"

namespace {

bool wxStarted = false;

std::vector<std::string> Series(int slices) {
    const std::string folder = "/tmp/zeblin-bench-ct-" + std::to_string(slices);
    std::vector<std::string> files;
    if (!std::filesystem::is_directory(folder)) {
        std::filesystem::create_directories(folder);
        vtkNew<vtkImageData> volume;
        volume->SetExtent(0, 511, 0, 511, 0, slices - 1);
        volume->AllocateScalars(VTK_SHORT, 1);
        auto* p = static_cast<short*>(volume->GetScalarPointer());
        for (vtkIdType i = 0; i < volume->GetNumberOfPoints(); ++i)
            p[i] = static_cast<short>((i * 7) % 2000 - 1000);
        vtkNew<vtkDICOMCTGenerator> generator;
        vtkNew<vtkDICOMWriter> writer;
        writer->SetGenerator(generator);
        writer->SetInputData(volume);
        writer->SetFilePrefix(folder.c_str());
        writer->SetFilePattern("%s/slice%04d.dcm");
        writer->Write();
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

void BM_VtkDicomImageReaderOnTheFolder(benchmark::State& state) {
    const std::vector<std::string> files = Series(int(state.range(0)));
    const std::string folder = std::filesystem::path(files.front()).parent_path().string();
    for (auto _ : state) {
        vtkNew<vtkDICOMImageReader> reader;
        reader->SetDirectoryName(folder.c_str());
        reader->Update();
        benchmark::DoNotOptimize(reader->GetOutput()->GetScalarPointer());
    }
}

// Mode 0 reads in this process, mode 1 in the DICOM reader program.
void SetMode(benchmark::State& state) {
    SetDicomReadInThisProcess(state.range(1) == 0);
    state.SetLabel(state.range(1) == 0 ? "in this process" : "in the reader program");
}

void BM_OurReaderPerFile(benchmark::State& state) {
    const std::vector<std::string> files = Series(int(state.range(0)));
    SetMode(state);
    QuietReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
    for (auto _ : state) {
        // The objects stay, as they do in a scene: the comparison holds the whole volume at the end too.
        SceneDataList kept;
        for (const std::string& file : files) {
            SceneDataList objects;
            if (ReadDicomFile(context, true, wxString::FromUTF8(file), "", false, objects))
                kept.insert(kept.end(), objects.begin(), objects.end());
        }
        if (kept.size() != files.size()) state.SkipWithError("a file failed");
        state.PauseTiming();
        kept.clear();
        state.ResumeTiming();
    }
}

// Runs the toolkit's events (the loader's hand-overs) until the scene's loader has ended. Like the
// program's own event loop it sleeps until the next event arrives: the loader waits for each hand-over,
// and a timer between them would be measured as reading time.
void RunUntilLoaded(Scene3D& scene) {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
            if (!scene.loaderThread) break;
        }
        wxTheApp->ProcessPendingEvents();
        loop.DispatchTimeout(10);
    }
    scene.JoinLoaderThreads();
}

void BM_OpenFilesOnImagePage(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    const std::vector<std::string> files = Series(int(state.range(0)));
    SetMode(state);
    size_t objects = 0;
    for (auto _ : state) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "dicom bench");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        {
            Scene3D scene(frame, sizer, std::make_shared<Profile>());
            auto list = std::make_unique<wxArrayString>();
            for (const std::string& file : files) list->Add(wxString::FromUTF8(file));
            if (!scene.OpenFiles(std::move(list), SceneKind::ImageStack, FileOptionsData())) {
                state.SkipWithError("the open failed");
                frame->Destroy();
                return;
            }
            RunUntilLoaded(scene);
            objects = scene.objects.size();
            state.PauseTiming();
        }
        frame->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    if (objects != files.size()) state.SkipWithError("not every file reached the page");
    state.counters["objects"] = static_cast<double>(objects);
}

// vtk-dicom's reader as its users read a series: one reader over the sorted list of its files, in this
// process; with `rectified` also vtk-dicom's CT rectifier, which our reader applies to CT files and
// which resamples the whole volume even when it is not tilted.
double ReadWithVtkDicomReader(const std::vector<std::string>& files, bool rectified) {
    const auto start = std::chrono::steady_clock::now();
    vtkNew<vtkStringArray> names;
    for (const std::string& file : files) names->InsertNextValue(file);
    vtkNew<vtkDICOMReader> reader;
    reader->SetFileNames(names);
    reader->Update();
    vtkImageData* image = reader->GetOutput();
    vtkNew<vtkDICOMCTRectifier> rectifier;
    if (rectified) {
        rectifier->SetVolumeMatrix(reader->GetPatientMatrix());
        rectifier->SetInputConnection(reader->GetOutputPort());
        rectifier->Update();
        image = rectifier->GetOutput();
    }
    benchmark::DoNotOptimize(image->GetScalarPointer());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// File > Open of every file on an image page, read in the DICOM reader program, as the program does;
// negative when not every file reached the page.
double OpenOnImagePage(const std::vector<std::string>& files) {
    const auto start = std::chrono::steady_clock::now();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "dicom bench");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    double seconds = -1;
    {
        Scene3D scene(frame, sizer, std::make_shared<Profile>());
        auto list = std::make_unique<wxArrayString>();
        for (const std::string& file : files) list->Add(wxString::FromUTF8(file));
        if (scene.OpenFiles(std::move(list), SceneKind::ImageStack, FileOptionsData())) {
            RunUntilLoaded(scene);
            if (scene.objects.size() == files.size())
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The target's figure: the page's open through the reader program against vtk-dicom's reader on the
// sorted files, alone and with its CT rectifier, by turns in the same run so that all three meet the
// same load. The second argument is the number of rounds. Counters: the medians (ms) and the ratios of
// ours to each.
void BM_OpenOnImagePageAgainstVtkDicomReader(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    const std::vector<std::string> files = Series(int(state.range(0)));
    SetDicomReadInThisProcess(false);
    std::vector<double> vtk, vtkRectified, ours;
    for (auto _ : state) {
        for (int round = 0; round < state.range(1); ++round) {
            vtk.push_back(ReadWithVtkDicomReader(files, false));
            vtkRectified.push_back(ReadWithVtkDicomReader(files, true));
            ours.push_back(OpenOnImagePage(files));
            if (ours.back() < 0) {
                state.SkipWithError("not every file reached the page");
                return;
            }
        }
        state.SetIterationTime(Median(ours));
    }
    state.counters["vtkDicomMs"] = 1000 * Median(vtk);
    state.counters["vtkDicomRectifiedMs"] = 1000 * Median(vtkRectified);
    state.counters["oursMs"] = 1000 * Median(ours);
    state.counters["ratio"] = Median(ours) / Median(vtk);
    state.counters["ratioRectified"] = Median(ours) / Median(vtkRectified);
}

}  // namespace

BENCHMARK(BM_OpenOnImagePageAgainstVtkDicomReader)
    ->Args({500, 9})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_VtkDicomImageReaderOnTheFolder)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The two modes one after the other for each size, so that both meet the same load.
BENCHMARK(BM_OurReaderPerFile)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OpenFilesOnImagePage)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
