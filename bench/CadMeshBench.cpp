// Showing a CAD part: a plate with 200 cylinders through it (one Boolean), meshed with the kernel's
// parallel mesher, then its triangulation turned into VTK poly data. The conversion should cost less
// than the meshing.
// And 400 separate parts (a plate with a hole each) meshed side by side as the CAD reader program does
// (MeshCadShapes, on the kernel's own thread pool) against the same meshing of each part over
// OSD_Parallel::For, which runs on TBB here.
#include <benchmark/benchmark.h>

#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <OSD_Parallel.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>
#include <vtkNew.h>
#include <vtkPolyData.h>

#include "scene/CadDisplayModeFilter.h"
#include "scene/CadShape.h"
#include "scene/CadShapeMeshing.h"
#include "scene/CadShapeSource.h"

namespace {

const TopoDS_Shape& PlateWithCylinders() {
    static const TopoDS_Shape shape = [] {
        TopTools_ListOfShape arguments, tools;
        arguments.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 200.0, 100.0, 10.0).Shape());
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 10; ++j)
                tools.Append(BRepPrimAPI_MakeCylinder(
                                 gp_Ax2(gp_Pnt(5 + 10 * i, 5 + 10 * j, -5), gp_Dir(0, 0, 1)), 3.0, 20.0)
                                 .Shape());
        BRepAlgoAPI_Fuse fuse;
        fuse.SetArguments(arguments);
        fuse.SetTools(tools);
        fuse.SetRunParallel(true);
        fuse.Build();
        return fuse.Shape();
    }();
    return shape;
}

void BM_Mesh(benchmark::State& state) {
    const TopoDS_Shape& shape = PlateWithCylinders();
    const double deflection = CadShapeSource::DefaultLinearDeflection(shape);
    for (auto _ : state) {
        state.PauseTiming();
        BRepTools::Clean(shape);
        state.ResumeTiming();
        CadMeshReport report =
            CadShapeSource::Mesh(shape, deflection, CadShapeSource::DefaultAngularDeflection);
        benchmark::DoNotOptimize(report.faceCount);
    }
}
BENCHMARK(BM_Mesh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Convert(benchmark::State& state) {
    const TopoDS_Shape& shape = PlateWithCylinders();
    const double deflection = CadShapeSource::DefaultLinearDeflection(shape);
    BRepTools::Clean(shape);
    CadShapeSource::Mesh(shape, deflection, CadShapeSource::DefaultAngularDeflection);
    CadShape cad(shape, 1);
    vtkNew<vtkPolyData> output;
    for (auto _ : state) {
        CadShapeSource::Convert(cad, deflection, CadShapeSource::DefaultAngularDeflection, output);
        benchmark::DoNotOptimize(output->GetNumberOfCells());
    }
    state.counters["triangles"] = static_cast<double>(output->GetNumberOfPolys());
    state.counters["points"] = static_cast<double>(output->GetNumberOfPoints());
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole display pipeline on an already meshed shape: the mesher's check, conversion and the
// shaded display-mode filter.
void BM_SourceAndFilter(benchmark::State& state) {
    const TopoDS_Shape& shape = PlateWithCylinders();
    auto cad = std::make_shared<CadShape>(shape, 1);
    vtkNew<CadShapeSource> source;
    vtkNew<CadDisplayModeFilter> filter;
    filter->SetInputConnection(source->GetOutputPort());
    source->SetShape(cad);
    for (auto _ : state) {
        source->Modified();
        filter->Update();
        benchmark::DoNotOptimize(filter->GetOutput()->GetNumberOfCells());
    }
}
BENCHMARK(BM_SourceAndFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::vector<TopoDS_Shape>& SeparateParts() {
    static const std::vector<TopoDS_Shape> parts = [] {
        std::vector<TopoDS_Shape> shapes;
        for (int i = 0; i < 400; ++i) {
            const double x = 12.0 * (i % 20), y = 12.0 * (i / 20);
            const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0), 10.0, 10.0, 5.0).Shape();
            const TopoDS_Shape hole =
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x + 5, y + 5, -1), gp_Dir(0, 0, 1)), 3.0, 7.0).Shape();
            shapes.push_back(BRepAlgoAPI_Cut(plate, hole).Shape());
        }
        return shapes;
    }();
    return parts;
}

void CleanParts(const std::vector<TopoDS_Shape>& parts) {
    for (const TopoDS_Shape& part : parts) BRepTools::Clean(part);
}

void BM_MeshPartsOnTheKernelsPool(benchmark::State& state) {
    const std::vector<TopoDS_Shape>& parts = SeparateParts();
    for (auto _ : state) {
        state.PauseTiming();
        CleanParts(parts);
        state.ResumeTiming();
        MeshCadShapes(parts);
    }
}
BENCHMARK(BM_MeshPartsOnTheKernelsPool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeshPartsOverTbb(benchmark::State& state) {
    const std::vector<TopoDS_Shape>& parts = SeparateParts();
    for (auto _ : state) {
        state.PauseTiming();
        CleanParts(parts);
        state.ResumeTiming();
        // What MeshCadShapes did for each part before it took the kernel's pool.
        OSD_Parallel::For(0, static_cast<int>(parts.size()), [&](int i) {
            const TopoDS_Shape& part = parts[static_cast<size_t>(i)];
            const double deflection = CadDefaultLinearDeflection(part);
            if (!BRepTools::Triangulation(part, deflection, Standard_True))
                BRepMesh_IncrementalMesh mesher(part, deflection, Standard_False,
                                                kCadDefaultAngularDeflection, Standard_False);
        });
    }
}
BENCHMARK(BM_MeshPartsOverTbb)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
