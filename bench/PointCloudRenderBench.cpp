// Frames of a rotating point cloud drawn as points, as a time-series page shows it in "Points" mode.
// Needs an X display (run under xvfb-run); the figure is the time per frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkLODActor.h>

#include "scene/ScenePolyDataMapper.h"

namespace {

// A cloud with one scalar field, coloured through the mapper like a coloured time step, with one vertex
// cell per point as the readers build it.
vtkSmartPointer<vtkPolyData> MakeCloud(vtkIdType count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(count);
    vtkNew<vtkFloatArray> field;
    field->SetName("Value");
    field->SetNumberOfTuples(count);
    for (vtkIdType i = 0; i < count; ++i) {
        const float x = coord(random), y = coord(random), z = coord(random);
        points->SetPoint(i, x, y, z);
        field->SetValue(i, x + y + z);
    }
    vtkNew<vtkIdTypeArray> offsets, connectivity;
    offsets->SetNumberOfValues(count + 1);
    connectivity->SetNumberOfValues(count);
    for (vtkIdType i = 0; i < count; ++i) offsets->SetValue(i, i), connectivity->SetValue(i, i);
    offsets->SetValue(count, count);
    vtkNew<vtkCellArray> vertices;
    vertices->SetData(offsets, connectivity);
    auto cloud = vtkSmartPointer<vtkPolyData>::New();
    cloud->SetPoints(points);
    cloud->SetVerts(vertices);
    cloud->GetPointData()->SetScalars(field);
    return cloud;
}

void RotatingCloudFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    const vtkIdType count = state.range(0) * 1000000;
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(count);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(cloud);
    mapper->SetScalarRange(-3.0, 3.0);
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetPointSize(5);
    vtkNew<vtkRenderer> renderer;
    renderer->AddActor(actor);
    renderer->SetBackground(0.9, 0.9, 0.9);
    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    window->SetSize(1024, 768);
    window->AddRenderer(renderer);
    renderer->ResetCamera();
    window->Render();  // the first frame uploads the cloud; not counted

    for (auto _ : state) {
        renderer->GetActiveCamera()->Azimuth(2.0);
        window->Render();
        window->WaitForCompletion();
    }
    state.counters["points"] = static_cast<double>(count);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same cloud through the actor and mapper a time-series page uses (a level-of-detail actor with
// the scene's mapper and fixed bounds), drawn as points (argument 1: 0) or as points shaded like
// spheres, the "Spheres" display mode (1). Argument 2: 0 draws every frame in full, as a still view
// does; 1 asks for the update rate the camera style sets while the user turns the view (15 frames a
// second), so the level-of-detail actor may draw a reduced cloud.
void SceneActorFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    const vtkIdType count = state.range(0) * 1000000;
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(count);
    vtkNew<ScenePolyDataMapper> mapper;
    mapper->SetInputData(cloud);
    mapper->SetScalarRange(-3.0, 3.0);
    double bounds[6];
    cloud->GetBounds(bounds);
    mapper->SetFixedBounds(bounds);
    vtkNew<vtkLODActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetPointSize(5);
    actor->GetProperty()->SetRepresentationToPoints();
    actor->GetProperty()->SetRenderPointsAsSpheres(state.range(1) != 0);
    vtkNew<vtkRenderer> renderer;
    renderer->AddActor(actor);
    renderer->SetBackground(0.9, 0.9, 0.9);
    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    window->SetSize(1024, 768);
    window->AddRenderer(renderer);
    renderer->ResetCamera();
    window->Render();  // the first frame uploads the cloud and builds the actor's lower levels; not counted
    const bool turning = state.range(2) != 0;
    if (turning) {
        window->SetDesiredUpdateRate(15.0);
        // The actor learns what each level costs from the frames it draws.
        for (int i = 0; i < 3; ++i) window->Render();
    }

    for (auto _ : state) {
        renderer->GetActiveCamera()->Azimuth(2.0);
        window->Render();
        window->WaitForCompletion();
    }
    state.counters["points"] = static_cast<double>(count);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(RotatingCloudFrame)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SceneActorFrame)
    ->Args({1, 0, 0})
    ->Args({5, 0, 0})
    ->Args({10, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 0, 1})
    ->Args({5, 0, 1})
    ->Args({10, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
