// Playing a time series of 100 steps of a million points coloured by a float field, in a 1280 x 720
// page under Xvfb: the live pass (step, colour, render), the recording pass (that plus capturing and
// writing each frame as JPEG) and the replay pass (the recorded JPEG shown instead of the scene). Each
// is timed beside a bare VTK loop in the same run and window: a vtkPolyDataMapper fed each step with
// the same lookup table; that plus vtkWindowToImageFilter and vtkJPEGWriter; vtkJPEGReader into a
// vtkImageMapper. The figures are the ratios of our frame time to the bare loop's (target: 1.3 at
// most), and checks that the steps' arrays reach the mapper as they are: resident memory after the
// three passes stays within one step's arrays of that after the first, and the arrays' pointers stay.
// The start of the recording (its pass over all steps) and its longest frame are timed too.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkImageMapper.h>
#include <vtkJPEGReader.h>
#include <vtkJPEGWriter.h>
#include <vtkLODActor.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "WxBenchMain.h"

namespace {

bool wxStarted = false;
constexpr int StepCount = 100;

// One step: its own points and field, with one vertex cell per point as the readers build it (the
// cell array is shared by the steps to keep the series in memory).
vtkSmartPointer<vtkPolyData> MakeStep(vtkIdType count, int step, vtkCellArray* vertices) {
    std::mt19937 random(step + 1);
    std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(count);
    vtkNew<vtkFloatArray> value;
    value->SetName("Value");
    value->SetNumberOfTuples(count);
    auto* p = static_cast<float*>(points->GetVoidPointer(0));
    for (vtkIdType i = 0; i < count; ++i) {
        const float x = coord(random), y = coord(random), z = coord(random);
        p[3 * i] = x, p[3 * i + 1] = y, p[3 * i + 2] = z;
        value->SetValue(i, x * y + z + 0.01f * step);
    }
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(points);
    poly->SetVerts(vertices);
    poly->GetPointData()->AddArray(value);
    return poly;
}

vtkSmartPointer<vtkCellArray> MakeVertices(vtkIdType count) {
    vtkNew<vtkIdTypeArray> offsets, connectivity;
    offsets->SetNumberOfValues(count + 1);
    connectivity->SetNumberOfValues(count);
    for (vtkIdType i = 0; i < count; ++i) offsets->SetValue(i, i), connectivity->SetValue(i, i);
    offsets->SetValue(count, count);
    auto vertices = vtkSmartPointer<vtkCellArray>::New();
    vertices->SetData(offsets, connectivity);
    return vertices;
}

double ResidentMB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double SecondsOf(const std::function<void()>& pass) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PumpEvents(int ms) {
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    wxEventLoop temporary;
    wxEventLoopActivator activator(active ? active : &temporary);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(1);
    }
}

void AnimationPasses(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    const vtkIdType count = state.range(0) * 1000000;
    char folderTemplate[] = "/tmp/zeblin-animation-bench-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "animation bench");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    auto profile = std::make_shared<Profile>();
    profile->AnimationTime = 1;
    profile->AnimationTitle = "Step %S";
    auto scene = std::make_unique<Scene3D>(frame, sizer, profile);
    frame->SetClientSize(1280, 720);
    frame->Show();
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    vtkRenderWindow* window = host->GetRenderWindow();
    for (int i = 0; i < 5000 && !(host->IsGLReady() && window->GetSize()[0] == 1280); ++i) {
        PumpEvents(2);
        host->Render();
    }

    vtkSmartPointer<vtkCellArray> vertices = MakeVertices(count);
    std::vector<vtkPolyData*> steps;
    std::vector<const void*> pointArrays, fieldArrays;
    for (int s = 0; s < StepCount; ++s) {
        auto object = std::make_shared<SceneData>(scene.get());
        object->InitFromPointSet(MakeStep(count, s, vertices));
        object->sourceFile = wxFileName(wxString::Format("%s/step_%03d.csv", folder, s));
        (*object->fieldTable)["Value"] = std::make_unique<FieldInfo>("Value", "float", false, "", "Other");
        scene->AddSceneData(object, false);
        auto* poly = vtkPolyData::SafeDownCast(object->dataSet);
        steps.push_back(poly);
        pointArrays.push_back(poly->GetPoints()->GetData()->GetVoidPointer(0));
        fieldArrays.push_back(poly->GetPointData()->GetArray("Value")->GetVoidPointer(0));
    }
    const double stepMB = (12.0 + 4.0) * static_cast<double>(count) / (1024.0 * 1024.0);
    scene->SelectStep(0, true, 0);
    scene->ColorByField("Value", false);
    scene->Render();

    auto tick = [&] {
        scene->lastFrameTime -= int64_t(1000) * 1000 * 1000 * 1000;
        scene->AnimationTick();
    };
    // Ours: the live pass steps and colours as the idle page does; the animation records and replays.
    const double live = SecondsOf([&] {
        for (int s = 1; s <= StepCount; ++s) {
            scene->SelectStep(s % StepCount, true, 0);
            scene->Render();
        }
    });
    const double residentAfterFirst = ResidentMB();
    scene->viewChanged = false;
    // The start's pass over every step (the colour range of all steps) and the longest recording tick
    // are what the page answers nothing during: a Cancel, an Escape or a signal waits for them.
    const double start = SecondsOf([&] { scene->Animate(true, 0, 0, 0); });
    double longestTick = 0;
    const double recording = SecondsOf([&] {
        for (int s = 0; s < StepCount; ++s) longestTick = std::max(longestTick, SecondsOf(tick));
    });
    const double replay = SecondsOf([&] {
        for (int s = 0; s < StepCount; ++s) tick();
    });
    int recorded = 0, replayedShown = scene->framesShown ? 1 : 0;
    for (int s = 0; s < StepCount; ++s) recorded += scene->objects[s]->recordedFrameCount;
    scene->Animate(false, 0, 0, 0);
    const double residentAfterThree = ResidentMB();
    bool pointersKept = true;
    for (int s = 0; s < StepCount; ++s) {
        pointersKept &= steps[s]->GetPoints()->GetData()->GetVoidPointer(0) == pointArrays[s];
        pointersKept &= steps[s]->GetPointData()->GetArray("Value")->GetVoidPointer(0) == fieldArrays[s];
    }
    vtkMapper* sceneMapper = scene->partActors.empty() ? nullptr : scene->partActors[0]->GetMapper();
    const bool mapperGetsStep = sceneMapper && sceneMapper->GetInput() == steps[0];

    // Bare VTK in the same window: the scene's renderer steps aside.
    vtkRenderer* sceneRenderer = scene->renderer;
    window->RemoveRenderer(sceneRenderer);
    vtkNew<vtkRenderer> bare;
    window->AddRenderer(bare);
    vtkNew<vtkLookupTable> table;
    table->SetHueRange(0.6667, 0.0);
    table->Build();
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetLookupTable(table);
    mapper->SetScalarModeToUsePointFieldData();
    mapper->SelectColorArray("Value");
    mapper->ScalarVisibilityOn();
    mapper->SetScalarRange(-2.0, 3.0);
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    bare->AddActor(actor);
    mapper->SetInputData(steps[0]);
    bare->ResetCamera();
    window->Render();
    auto bareStep = [&](int s) {
        mapper->SetInputData(steps[s]);
        window->Render();
    };
    const double bareLive = SecondsOf([&] {
        for (int s = 1; s <= StepCount; ++s) bareStep(s % StepCount);
    });
    const std::string bareFolder = folder + "/bare";
    wxMkdir(bareFolder);
    const double bareRecording = SecondsOf([&] {
        for (int s = 0; s < StepCount; ++s) {
            bareStep(s);
            vtkNew<vtkWindowToImageFilter> grab;
            grab->SetInput(window);
            grab->SetInputBufferTypeToRGB();
            grab->ReadFrontBufferOff();
            vtkNew<vtkJPEGWriter> writer;
            writer->SetInputConnection(grab->GetOutputPort());
            char name[64];
            std::snprintf(name, sizeof name, "/image%05d.jpg", s);
            writer->SetFileName((bareFolder + name).c_str());
            writer->Write();
        }
    });
    bare->RemoveActor(actor);
    vtkNew<vtkJPEGReader> reader;
    vtkNew<vtkImageMapper> imageMapper;
    imageMapper->SetColorWindow(255);
    imageMapper->SetColorLevel(127.5);
    imageMapper->SetInputConnection(reader->GetOutputPort());
    vtkNew<vtkActor2D> image;
    image->SetMapper(imageMapper);
    bare->AddActor(image);
    const double bareReplay = SecondsOf([&] {
        for (int s = 0; s < StepCount; ++s) {
            char name[64];
            std::snprintf(name, sizeof name, "/image%05d.jpg", s);
            reader->SetFileName((bareFolder + name).c_str());
            window->Render();
        }
    });
    window->RemoveRenderer(bare);
    window->AddRenderer(sceneRenderer);

    for (auto _ : state) {
    }
    state.counters["liveRatio"] = live / bareLive;
    state.counters["recordRatio"] = recording / bareRecording;
    state.counters["replayRatio"] = replay / bareReplay;
    state.counters["liveFps"] = StepCount / live;
    state.counters["recordFps"] = StepCount / recording;
    state.counters["replayFps"] = StepCount / replay;
    state.counters["bareLiveFps"] = StepCount / bareLive;
    state.counters["bareRecordFps"] = StepCount / bareRecording;
    state.counters["bareReplayFps"] = StepCount / bareReplay;
    state.counters["framesRecorded"] = recorded;
    state.counters["startMs"] = 1000 * start;
    state.counters["longestRecordTickMs"] = 1000 * longestTick;
    state.counters["replayShown"] = replayedShown;
    state.counters["residentGrowthMB"] = residentAfterThree - residentAfterFirst;
    state.counters["stepArraysMB"] = stepMB;
    state.counters["memoryWithinOneStep"] = residentAfterThree - residentAfterFirst <= stepMB ? 1 : 0;
    state.counters["pointersKept"] = pointersKept ? 1 : 0;
    state.counters["mapperGetsStep"] = mapperGetsStep ? 1 : 0;

    scene.reset();
    frame->Destroy();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace

BENCHMARK(AnimationPasses)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
