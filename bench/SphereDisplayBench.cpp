// Sphere display of a point cloud sized by a field, as a time-series page shows it when the profile
// asks for sized spheres: one shared unit sphere drawn at every point by the scene's mapper.
// Needs an X display (run under xvfb-run); the figures are the first frame (upload of the cloud) and
// the time per frame while the camera turns.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkLODActor.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include "scene/ScenePolyDataMapper.h"

namespace {

// The generator has a fixed seed, so a given count yields the same cloud in both benchmarks and in
// every run with the same standard library.
vtkSmartPointer<vtkPolyData> MakeCloud(vtkIdType count) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.002f, 0.006f);
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(count);
    vtkNew<vtkFloatArray> diameter;
    diameter->SetName("Diameter");
    diameter->SetNumberOfTuples(count);
    vtkNew<vtkFloatArray> value;
    value->SetName("Value");
    value->SetNumberOfTuples(count);
    for (vtkIdType i = 0; i < count; ++i) {
        // Separate declarators draw x, y and z in that order; as arguments of one call, the order
        // of the draws would be unspecified.
        const float x = coord(random), y = coord(random), z = coord(random);
        points->SetPoint(i, x, y, z);
        diameter->SetValue(i, size(random));
        // Three coordinates between -1 and 1 sum to between -3 and 3, which is the scalar range
        // SphereScene sets on its mapper.
        value->SetValue(i, x + y + z);
    }
    vtkNew<vtkCellArray> vertices;
    // All points go into a single poly-vertex cell: room for one cell of count points, then the
    // cell's size, then its ids. InsertNextCell only announces the size, so exactly count
    // InsertCellPoint calls must follow.
    vertices->AllocateExact(1, count);
    vertices->InsertNextCell(count);
    for (vtkIdType i = 0; i < count; ++i) vertices->InsertCellPoint(i);
    auto cloud = vtkSmartPointer<vtkPolyData>::New();
    cloud->SetPoints(points);
    cloud->SetVerts(vertices);
    cloud->GetPointData()->AddArray(diameter);
    // Only "Value" becomes the active scalars; "Diameter" is added as a plain named array, so it
    // can be looked up without replacing them.
    cloud->GetPointData()->SetScalars(value);
    return cloud;
}

// Everything needed to draw one cloud, wired from sphere source and cloud through mapper and actor
// to an off-screen window. Nothing is drawn until the caller renders, so each benchmark decides
// whether the first upload is measured.
struct SphereScene {
    explicit SphereScene(vtkPolyData* cloud, int resolution) {
        sphere->SetRadius(1.0);
        // The resolution sets the cost of a sphere: 8 in both directions gives 96 triangles, 30
        // gives 1680.
        sphere->SetThetaResolution(resolution);
        sphere->SetPhiResolution(resolution);
        sphere->Update();
        mapper->SetInputData(cloud);
        mapper->SetScalarRange(-3.0, 3.0);
        // The name must match the array that MakeCloud adds to the cloud.
        mapper->SetSphereGlyphs(sphere, "Diameter", 0.5);
        actor->SetMapper(mapper);
        renderer->AddActor(actor);
        renderer->SetBackground(0.9, 0.9, 0.9);
        window->SetOffScreenRendering(1);
        window->SetSize(1024, 768);
        window->AddRenderer(renderer);
        // Comes after AddActor, because the camera is fitted to the bounds of what the renderer
        // already holds.
        renderer->ResetCamera();
    }
    vtkNew<vtkSphereSource> sphere;
    vtkNew<ScenePolyDataMapper> mapper;
    vtkNew<vtkLODActor> actor;
    vtkNew<vtkRenderer> renderer;
    vtkNew<vtkRenderWindow> window;
};

// Goes by DISPLAY being set. SkipWithError does not leave the benchmark function, so a caller must
// return at once when this gives false.
bool HaveDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("needs an X display");
    return false;
}

// Arguments: millions of points, sphere resolution.
void SphereFirstFrame(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    const vtkIdType count = state.range(0) * 1000000;
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(count);
    for (auto _ : state) {
        // A new scene for each iteration makes every frame a first one, with nothing uploaded yet.
        // Building and destroying the scene fall inside the measured time; making the cloud does
        // not.
        SphereScene scene(cloud, static_cast<int>(state.range(1)));
        scene.window->Render();
        // Render can return while the graphics card is still working; waiting puts the whole frame
        // into the measurement.
        scene.window->WaitForCompletion();
    }
    state.counters["points"] = static_cast<double>(count);
}

void SphereRotatingFrame(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    const vtkIdType count = state.range(0) * 1000000;
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(count);
    SphereScene scene(cloud, static_cast<int>(state.range(1)));
    scene.window->Render();  // uploads the cloud; not counted
    for (auto _ : state) {
        // Two degrees per frame give each frame a new view, with a full turn after 180 frames.
        scene.renderer->GetActiveCamera()->Azimuth(2.0);
        scene.window->Render();
        scene.window->WaitForCompletion();
    }
    state.counters["points"] = static_cast<double>(count);
    // A rate counter is divided by the elapsed time: 50 frames in 2 seconds show as 25.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(SphereFirstFrame)
    ->Args({1, 8})
    ->Args({1, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(SphereRotatingFrame)->Args({1, 8})->Args({1, 30})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
