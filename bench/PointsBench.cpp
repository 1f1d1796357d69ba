// Remove Outliers and Points to Surface on large clouds, each against its alternatives in the same run.
//
// Outliers: 10 million points, 99 % on a wavy sheet with noise and 1 % uniform in its box, radius
// 0.001, at least 4 neighbours. Scene3D::RemoveOutliers on a time-series page against VTK's
// vtkRadiusOutlierRemoval (the kept sets must be identical), SciPy's cKDTree build plus
// query_ball_point(return_length=True) on all cores (the same kept set), Open3D's
// remove_radius_outlier on the same points (the same rule: at least 4 others within the radius; its
// kept set compared too) and an Open3D-style statistical removal with cKDTree.query on all cores (4
// neighbours, 2 sigma; another rule, timed only).
// Surface: Scene3D::PointsToSurface2D on 1 million random points, the binary STL write included,
// against scipy.spatial.Delaunay (Qhull) on the same points; and at 100,000 points the triangles of
// TriangulateXY against vtkDelaunay2D given the points in their input order.
// The SciPy runs need Debian's python3-scipy, the Open3D run python3-open3d; without them they report
// "scipy not available" or "open3d not available".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkDelaunay2D.h>
#include <vtkIdList.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRadiusOutlierRemoval.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "WxBenchMain.h"
#include "QuietReporter.h"
#include "modelling/PlanarTriangulation.h"
#include "modelling/RadiusOutliers.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

bool wxStarted = false;
constexpr double Radius = 0.001;
constexpr int MinNeighbors = 4;

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The cloud as float points with vertex cells (as a reader gives them) and as a file of doubles for
// Python.
struct Cloud {
    vtkSmartPointer<vtkPolyData> data;
    std::string file;
};

vtkSmartPointer<vtkCellArray> Vertices(vtkIdType count) {
    auto verts = vtkSmartPointer<vtkCellArray>::New();
    verts->AllocateExact(count, count);
    for (vtkIdType p = 0; p < count; ++p) verts->InsertNextCell(1, &p);
    return verts;
}

Cloud MakeCloud(const std::string& name, long count,
                const std::function<void(std::mt19937_64&, float*)>& point) {
    Cloud cloud;
    std::mt19937_64 random(2026);
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(count);
    std::vector<double> xyz(static_cast<size_t>(count) * 3);
    for (long p = 0; p < count; ++p) {
        float x[3];
        point(random, x);
        points->SetPoint(p, x[0], x[1], x[2]);
        std::copy(x, x + 3, &xyz[3 * p]);
    }
    cloud.data = vtkSmartPointer<vtkPolyData>::New();
    cloud.data->SetPoints(points);
    cloud.data->SetVerts(Vertices(count));
    cloud.file = "/tmp/zeblin-points-" + name + "-" + std::to_string(count) + ".f64";
    std::ofstream out(cloud.file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(xyz.data()),
              static_cast<std::streamsize>(xyz.size() * sizeof(double)));
    return cloud;
}

// A sheet over the unit square, z = 0.05 sin(6 pi x) cos(4 pi y) with noise of 0.0002, and 1 % of
// the points uniform in the box [0, 1] x [0, 1] x [-0.1, 0.1].
Cloud SheetCloud(long count) {
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.0002);
    return MakeCloud("sheet", count, [&](std::mt19937_64& random, float* x) {
        x[0] = static_cast<float>(uniform(random));
        x[1] = static_cast<float>(uniform(random));
        if (uniform(random) < 0.01) {
            x[2] = static_cast<float>(-0.1 + 0.2 * uniform(random));
        } else {
            x[2] = static_cast<float>(0.05 * std::sin(6 * M_PI * x[0]) * std::cos(4 * M_PI * x[1]) +
                                      noise(random));
        }
    });
}

Cloud RandomCloud(long count) {
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    return MakeCloud("random", count, [&](std::mt19937_64& random, float* x) {
        for (int a = 0; a < 3; ++a) x[a] = static_cast<float>(uniform(random));
    });
}

// Runs the Python text on the file with the arguments; it prints its own seconds. Negative when
// SciPy (or Python) is not there.
double PythonSeconds(const std::string& program, const std::string& arguments) {
    const std::string command = "/usr/bin/python3 -c \"" + program + "\" " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pipe) pclose(pipe);
    return seconds;
}

std::vector<uint8_t> ReadMask(const std::string& file, size_t count) {
    std::vector<uint8_t> mask(count, 0);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(mask.data()), static_cast<std::streamsize>(count));
    if (!in) mask.clear();
    std::remove(file.c_str());
    return mask;
}

// A page with one time step holding the cloud.
struct Page {
    wxFrame* frame = nullptr;
    std::unique_ptr<Scene3D> scene;
    std::shared_ptr<SceneData> step;
    explicit Page(vtkPolyData* data) {
        frame = new wxFrame(nullptr, wxID_ANY, "points bench");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
        scene->sceneKind = SceneKind::TimeSeries;
        step = std::make_shared<SceneData>(scene.get());
        step->InitFromPointSet(data);
        scene->objects.push_back(step);
        scene->currentIndex = 0;
    }
    ~Page() {
        scene.reset();
        frame->Destroy();
    }
};

void BM_RemoveOutliers(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    const Cloud cloud = SheetCloud(state.range(0));
    const vtkIdType count = cloud.data->GetNumberOfPoints();
    double ours = 0, vtk = 0, scipyRadius = -1, scipyStatistical = -1, open3d = -1;
    double vtkMismatches = 0, scipyMismatches = -1, open3dMismatches = -1, kept = 0;
    for (auto _ : state) {
        // VTK's filter, whose kept set is the reference.
        std::vector<uint8_t> reference(static_cast<size_t>(count), 0);
        vtk = SecondsOf([&] {
            vtkNew<vtkRadiusOutlierRemoval> removal;
            removal->SetInputData(cloud.data);
            removal->SetRadius(Radius);
            removal->SetNumberOfNeighbors(MinNeighbors);
            removal->Update();
            const vtkIdType* map = removal->GetPointMap();
            for (vtkIdType p = 0; p < count; ++p) reference[p] = map[p] >= 0;
        });

        // The command's operation on a page, from the step's points to its new data set.
        Page page(cloud.data);
        ours = SecondsOf([&] { page.scene->RemoveOutliers(true, MinNeighbors, Radius); });
        const std::vector<vtkIdType> ids =
            FindPointsWithNeighbors(cloud.data->GetPoints(), Radius, MinNeighbors);
        std::vector<uint8_t> mine(static_cast<size_t>(count), 0);
        for (vtkIdType id : ids) mine[id] = 1;
        kept = static_cast<double>(page.step->dataSet->GetNumberOfPoints());
        vtkMismatches = 0;
        for (vtkIdType p = 0; p < count; ++p) vtkMismatches += mine[p] != reference[p];
        if (static_cast<double>(ids.size()) != kept) vtkMismatches = -1;

        // SciPy on all cores: the same rule, counts through the tree; then the statistical rule.
        char radius[64];
        std::snprintf(radius, sizeof radius, "%.17g", Radius);
        const std::string maskFile = cloud.file + ".kept";
        const std::string ruleArguments =
            cloud.file + " " + radius + " " + std::to_string(MinNeighbors) + " " + maskFile;
        const auto mismatchesWith = [&](const std::vector<uint8_t>& theirs) {
            double differ = theirs.empty() ? -1 : 0;
            for (size_t p = 0; p < theirs.size(); ++p) differ += theirs[p] != mine[p];
            return differ;
        };
        scipyRadius = PythonSeconds(
            "import sys,time,numpy; from scipy.spatial import cKDTree; "
            "p=numpy.fromfile(sys.argv[1]).reshape(-1,3); t=time.perf_counter(); tree=cKDTree(p); "
            "n=tree.query_ball_point(p, float(sys.argv[2]), return_length=True, workers=-1); "
            "keep=(n-1)>=int(sys.argv[3]); "
            "print(time.perf_counter()-t); keep.astype(numpy.uint8).tofile(sys.argv[4])",
            ruleArguments);
        if (scipyRadius >= 0) {
            scipyMismatches = mismatchesWith(ReadMask(maskFile, static_cast<size_t>(count)));
            scipyStatistical = PythonSeconds(
                "import sys,time,numpy; from scipy.spatial import cKDTree; "
                "p=numpy.fromfile(sys.argv[1]).reshape(-1,3); t=time.perf_counter(); tree=cKDTree(p); "
                "d,i=tree.query(p, k=5, workers=-1); m=d[:,1:].mean(axis=1); keep=m<=m.mean()+2*m.std(); "
                "print(time.perf_counter()-t)",
                cloud.file);
        }
        // Open3D's radius outlier removal, whose nb_points counts the others within the radius, as
        // ours does; its cloud is made before the clock starts.
        open3d = PythonSeconds(
            "import sys,time,numpy,open3d; "
            "open3d.utility.set_verbosity_level(open3d.utility.VerbosityLevel.Error); "
            "p=numpy.fromfile(sys.argv[1]).reshape(-1,3); "
            "c=open3d.geometry.PointCloud(open3d.utility.Vector3dVector(p)); t=time.perf_counter(); "
            "kept,ids=c.remove_radius_outlier(nb_points=int(sys.argv[3]), radius=float(sys.argv[2])); "
            "print(time.perf_counter()-t); keep=numpy.zeros(len(p), numpy.uint8); "
            "keep[numpy.asarray(ids)]=1; keep.tofile(sys.argv[4])",
            ruleArguments);
        if (open3d >= 0) open3dMismatches = mismatchesWith(ReadMask(maskFile, static_cast<size_t>(count)));
        state.SetIterationTime(ours);
    }
    state.counters["zeblin_s"] = ours;
    state.counters["vtk_s"] = vtk;
    state.counters["kept"] = kept;
    state.counters["vtk_mismatches"] = vtkMismatches;
    state.counters["ratio_vtk"] = ours / vtk;
    if (open3d >= 0) {
        state.counters["open3d_radius_s"] = open3d;
        state.counters["open3d_mismatches"] = open3dMismatches;
        state.counters["ratio_open3d_radius"] = ours / open3d;
    }
    if (scipyRadius < 0 || open3d < 0)
        state.SetLabel(scipyRadius < 0 ? "scipy not available" : "open3d not available");
    if (scipyRadius < 0) return;
    state.counters["scipy_radius_s"] = scipyRadius;
    state.counters["scipy_mismatches"] = scipyMismatches;
    state.counters["scipy_statistical_s"] = scipyStatistical;
    state.counters["ratio_scipy_radius"] = ours / scipyRadius;
    state.counters["ratio_scipy_statistical"] = ours / scipyStatistical;
}

// Each triangle's ids turned so that the smallest comes first (its orientation kept), all sorted.
std::vector<std::array<vtkIdType, 3>> Triangles(vtkCellArray* cells) {
    std::vector<std::array<vtkIdType, 3>> all;
    vtkNew<vtkIdList> cell;
    for (vtkIdType c = 0; c < cells->GetNumberOfCells(); ++c) {
        cells->GetCellAtId(c, cell);
        if (cell->GetNumberOfIds() != 3) continue;
        std::array<vtkIdType, 3> t{cell->GetId(0), cell->GetId(1), cell->GetId(2)};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        all.push_back(t);
    }
    std::sort(all.begin(), all.end());
    return all;
}

void BM_SameTrianglesAsInputOrder(benchmark::State& state) {
    const Cloud cloud = RandomCloud(state.range(0));
    double inputOrder = 0, hilbert = 0, mismatches = 0, triangles = 0;
    for (auto _ : state) {
        vtkNew<vtkDelaunay2D> delaunay;
        delaunay->SetInputData(cloud.data);
        inputOrder = SecondsOf([&] { delaunay->Update(); });
        vtkSmartPointer<vtkPolyData> ours;
        hilbert = SecondsOf([&] { ours = TriangulateXY(cloud.data, 0, nullptr); });
        const auto theirs = Triangles(delaunay->GetOutput()->GetPolys());
        const auto mine = Triangles(ours->GetPolys());
        std::vector<std::array<vtkIdType, 3>> differ;
        std::set_symmetric_difference(theirs.begin(), theirs.end(), mine.begin(), mine.end(),
                                      std::back_inserter(differ));
        mismatches = static_cast<double>(differ.size());
        triangles = static_cast<double>(theirs.size());
        state.SetIterationTime(hilbert);
    }
    state.counters["vtk_input_order_s"] = inputOrder;
    state.counters["hilbert_order_s"] = hilbert;
    state.counters["triangles"] = triangles;
    state.counters["mismatched_triangles"] = mismatches;
}

void BM_PointsToSurface(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    const Cloud cloud = RandomCloud(state.range(0));
    const wxFileName mesh(wxString::FromUTF8(cloud.file + ".stl"));
    double ours = 0, scipy = -1;
    for (auto _ : state) {
        // No progress window: the operation runs as it would with one that is never cancelled.
        QuietReporter quiet;
        Page page(cloud.data);
        page.scene->reporter = &quiet;
        ours = SecondsOf([&] { page.scene->PointsToSurface2D(mesh, false, 0, 0, 0, 0); });
        scipy = PythonSeconds(
            "import sys,time,numpy; from scipy.spatial import Delaunay; "
            "p=numpy.fromfile(sys.argv[1]).reshape(-1,3); t=time.perf_counter(); d=Delaunay(p[:,:2]); "
            "print(time.perf_counter()-t)",
            cloud.file);
        state.SetIterationTime(ours);
    }
    state.counters["zeblin_write_included_s"] = ours;
    std::remove(mesh.GetFullPath().utf8_str());
    if (scipy < 0) {
        state.SetLabel("scipy not available");
        return;
    }
    state.counters["scipy_delaunay_s"] = scipy;
    state.counters["ratio_scipy"] = ours / scipy;
}

}  // namespace

BENCHMARK(BM_RemoveOutliers)->Arg(10000000)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(BM_SameTrianglesAsInputOrder)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime();
BENCHMARK(BM_PointsToSurface)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
