// Triangle meshes and a finite-element model read as CAD shapes. A 50,000-triangle sphere as binary
// STL and as OBJ:
// - the kernel's own STL-to-shape reader (StlAPI_Reader::Read: a face per triangle, sewn once) against
//   the kernel half of ReadStlFileAsShape (the same file read, its faces made and sewn);
// - the display half of that read on the sewn shape: the triangles' own meshes on the faces that are
//   still one (the rest meshed), conversion to poly data, merging its points;
// - ReadObjFileAsShape on the same triangles, whole (no sewing);
// - both readers whole as they run, the kernel's part in the reader program (zeblin-cad-read: its
//   start, and the shape handed back), against the same readers with that part run here, as they ran
//   before the program took it over.
// And a 100 × 10 × 10 hexahedron model (10,000 solids) through ReadFeFileAsShapes, with its parts
// apart: making the faces alone, CreateShape (faces and one sewing per solid), and the display.
// The files go to /tmp and are kept for the next run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <BRepTools.hxx>
#include <RWStl.hxx>
#include <StlAPI_Reader.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <vtkNew.h>
#include <vtkOBJWriter.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>
#include <vtkTriangleFilter.h>

#include "import/CadKernelProcess.h"
#include "import/CadKernelRead.h"
#include "import/MeshShapes.h"
#include "import/QRNReader.h"
#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "scene/CadObject.h"
#include "scene/KernelConsole.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "QuietReporter.h"

namespace {

bool Exists(const std::string& path) {
    std::ifstream in(path);
    return bool(in);
}

// 159 × 159 gives 2 · 159 · 158 = 50,244 triangles.
constexpr int kSphereResolution = 159;

const std::string& StlFile() {
    static const std::string path = [] {
        const std::string file = "/tmp/zeblin-bench-sphere-50k.stl";
        if (!Exists(file)) {
            vtkNew<vtkSphereSource> sphere;
            sphere->SetThetaResolution(kSphereResolution);
            sphere->SetPhiResolution(kSphereResolution);
            sphere->SetRadius(50);
            vtkNew<vtkSTLWriter> writer;
            writer->SetInputConnection(sphere->GetOutputPort());
            writer->SetFileName(file.c_str());
            writer->SetFileTypeToBinary();
            writer->Write();
        }
        return file;
    }();
    return path;
}

const std::string& ObjFile() {
    static const std::string path = [] {
        const std::string file = "/tmp/zeblin-bench-sphere-50k.obj";
        if (!Exists(file)) {
            vtkNew<vtkSphereSource> sphere;
            sphere->SetThetaResolution(kSphereResolution);
            sphere->SetPhiResolution(kSphereResolution);
            sphere->SetRadius(50);
            vtkNew<vtkTriangleFilter> triangles;
            triangles->SetInputConnection(sphere->GetOutputPort());
            vtkNew<vtkOBJWriter> writer;
            writer->SetInputConnection(triangles->GetOutputPort());
            writer->SetFileName(file.c_str());
            writer->Write();
        }
        return file;
    }();
    return path;
}

constexpr int kHexaX = 100, kHexaY = 10, kHexaZ = 10;

const std::string& FeFile() {
    static const std::string path = [] {
        const std::string file = "/tmp/zeblin-bench-hexa-10k.fe";
        if (!Exists(file)) {
            std::ofstream out(file);
            auto id = [](int i, int j, int k) { return 1 + i + (kHexaX + 1) * (j + (kHexaY + 1) * k); };
            int number = 0;
            for (int k = 0; k <= kHexaZ; ++k)
                for (int j = 0; j <= kHexaY; ++j)
                    for (int i = 0; i <= kHexaX; ++i)
                        out << "node " << ++number << " " << i << " " << j << " " << k << "\n";
            int element = 0;
            for (int k = 0; k < kHexaZ; ++k)
                for (int j = 0; j < kHexaY; ++j)
                    for (int i = 0; i < kHexaX; ++i) {
                        out << "hexa8 " << ++element << " 1";
                        for (int dk = 0; dk < 2; ++dk)
                            for (int dj = 0; dj < 2; ++dj)
                                for (int di = 0; di < 2; ++di) out << " " << id(i + di, j + dj, k + dk);
                        out << "\n";
                    }
        }
        return file;
    }();
    return path;
}

struct QuietRead {
    QuietReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context{nullptr, true, abort, std::make_shared<Profile>(), reporter};
    SceneDataList objects;
};

// The kernel's faces and sewing of the STL file, as ReadStlFileAsShape makes them.
TopoDS_Shape StlKernelShape() {
    int skipped = 0;
    const TopoDS_Shape faces = MakeTriangleFaces(RWStl::ReadFile(StlFile().c_str(), M_PI / 2), skipped);
    return SewTriangleFaces(faces);
}

void BM_StlApiReader(benchmark::State& state) {
    KernelConsoleCapture quiet;
    for (auto _ : state) {
        TopoDS_Shape shape;
        if (!StlAPI_Reader().Read(shape, StlFile().c_str())) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(shape);
    }
}
BENCHMARK(BM_StlApiReader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_StlShapeKernel(benchmark::State& state) {
    KernelConsoleCapture quiet;
    for (auto _ : state) {
        const TopoDS_Shape shape = StlKernelShape();
        if (shape.IsNull()) state.SkipWithError("sewing failed");
    }
}
BENCHMARK(BM_StlShapeKernel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_StlShapeDisplay(benchmark::State& state) {
    KernelConsoleCapture quiet;
    static const TopoDS_Shape shape = StlKernelShape();
    for (auto _ : state) {
        state.PauseTiming();
        BRepTools::Clean(shape);
        SceneData object(nullptr);
        state.ResumeTiming();
        MeshPlanarTriangleFaces(shape);
        MakeCadObject(object, shape, CadObjectCleaning::MergePoints);
        state.counters["points"] = static_cast<double>(object.pointCount);
    }
}
BENCHMARK(BM_StlShapeDisplay)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// While it lives, the mesh shape readers run the kernel's part in this process, without the bytes the
// program hands back.
struct KernelHere {
    CadKernelRunner previous;
    KernelHere()
        : previous(
              SetMeshKernelRunner([](const CadKernelRequest& request, double, const std::function<bool()>&,
                                     CadKernelResult& result, std::string&) {
                  result = ReadWithKernel(request);
                  if (result.ok) MeshCadKernelShapes(result);
                  return true;
              })) {}
    ~KernelHere() { SetMeshKernelRunner(std::move(previous)); }
};

using ShapeReader = bool (*)(ReaderContext&, const wxString&, const wxString&, bool, SceneDataList&);

// range(0): 1 with the kernel's part in this process.
template <ShapeReader Read>
void BM_WholeShapeReader(benchmark::State& state, const std::string& (*file)()) {
    std::optional<KernelHere> here;
    if (state.range(0)) here.emplace();
    for (auto _ : state) {
        QuietRead q;
        if (!Read(q.context, wxString::FromUTF8(file()), "", false, q.objects))
            state.SkipWithError("read failed");
        state.counters["points"] = q.objects.empty() ? 0 : static_cast<double>(q.objects[0]->pointCount);
    }
}

void BM_ReadStlFileAsShape(benchmark::State& state) {
    BM_WholeShapeReader<ReadStlFileAsShape>(state, StlFile);
}
void BM_ReadObjFileAsShape(benchmark::State& state) {
    BM_WholeShapeReader<ReadObjFileAsShape>(state, ObjFile);
}
BENCHMARK(BM_ReadStlFileAsShape)
    ->ArgName("here")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_ReadObjFileAsShape)
    ->ArgName("here")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_FeReadFeFileAsShapes(benchmark::State& state) {
    for (auto _ : state) {
        QuietRead q;
        if (!ReadFeFileAsShapes(q.context, true, wxString::FromUTF8(FeFile()), "", q.objects))
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_FeReadFeFileAsShapes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The six faces of every hexahedron, made as CreateShape makes them, but not sewn.
void BM_FeFacesAlone(benchmark::State& state) {
    QRNReader reader;
    if (reader.Read(FeFile()) != 0) state.SkipWithError("read failed");
    const int order[6][4] = {{3, 4, 8, 7}, {1, 2, 6, 5}, {3, 4, 2, 1},
                             {5, 6, 8, 7}, {3, 1, 5, 7}, {2, 4, 8, 6}};
    for (auto _ : state) {
        int made = 0;
        for (const QRNElement& element : reader.elements)
            for (const auto& face : order) {
                TopoDS_Face f;
                made += reader.MakeQuadFace(
                    reader.NodePosition(element, face[0]), reader.NodePosition(element, face[1]),
                    reader.NodePosition(element, face[2]), reader.NodePosition(element, face[3]), f);
            }
        state.counters["faces"] = made;
    }
}
BENCHMARK(BM_FeFacesAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FeCreateShape(benchmark::State& state) {
    QRNReader reader;
    if (reader.Read(FeFile()) != 0) state.SkipWithError("read failed");
    for (auto _ : state) benchmark::DoNotOptimize(reader.CreateShape());
}
BENCHMARK(BM_FeCreateShape)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FeShapeDisplay(benchmark::State& state) {
    QRNReader reader;
    if (reader.Read(FeFile()) != 0) state.SkipWithError("read failed");
    const TopoDS_Shape shape = reader.CreateShape();
    for (auto _ : state) {
        SceneData object(nullptr);
        MakeCadObject(object, shape, CadObjectCleaning::MergePoints);
        state.counters["points"] = static_cast<double>(object.pointCount);
    }
}
BENCHMARK(BM_FeShapeDisplay)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
