// Frames of a rotating point cloud drawn as points, as a time-series page shows it in "Points" mode.
// Needs an X display (run under xvfb-run); the figure is the time per frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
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

// A cloud with one scalar field, coloured through the mapper like a coloured time step.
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
    vtkNew<vtkCellArray> vertices;
    vertices->AllocateExact(1, count);
    vertices->InsertNextCell(count);
    for (vtkIdType i = 0; i < count; ++i) vertices->InsertCellPoint(i);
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
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same cloud through the actor and mapper a time-series page uses (a level-of-detail actor with
// the scene's mapper and fixed bounds), drawn as points (argument 1: 0) or as points shaded like
// spheres, the "Spheres" display mode (1).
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
BENCHMARK(SceneActorFrame)->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
