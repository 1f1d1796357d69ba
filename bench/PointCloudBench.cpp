// The legacy point-cloud scan of a CAD solid: a 100³ box less a sphere (radius 60) at one corner, a
// through cylinder (radius 20) and a torus (35, 8) at the bottom, shown at the display deflection and
// voxelised on a 216³ grid. The whole file run (merge, voxelise, scan and write) against the kernel's
// point-in-solid classifier over the same voxel centres (timed on a fixed random sample and scaled),
// and against writing the same inside voxels with plain fprintf. Counters: the run, the classifier's
// time per point and for the grid, the speed-up, the run's merge and voxelisation alone, the fprintf
// writer, whether the files are the same bytes, and how the voxels agree with the classifier away
// from the surface; the voxelisation against the merged surface's stencil alone.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <BRepClass3d_SolidClassifier.hxx>
#include <gp_Pnt.hxx>
#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "PointCloudSolid.h"
#include "WxBenchMain.h"
#include "modelling/PointCloudGrid.h"
#include "modelling/SizeGroup.h"
#include "scene/CadObject.h"
#include "scene/CadShapeSource.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

bool wxStarted = false;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, got);
        std::fclose(f);
    }
    return bytes;
}

void BM_LegacyScan(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs a display");
        return;
    }
    const TopoDS_Shape shape = PointCloudSolid();
    auto part = std::make_shared<SceneData>(nullptr);
    MakeCadObject(*part, shape);
    const double deflection = CadShapeSource::DefaultLinearDeflection(shape);
    double bounds[6];
    part->dataSet->GetBounds(bounds);
    const double s = (bounds[1] - bounds[0]) / 214;  // 216 voxels with the one-voxel margins
    double gridBox[6];
    for (int a = 0; a < 3; ++a)
        gridBox[2 * a] = bounds[2 * a] - s, gridBox[2 * a + 1] = bounds[2 * a + 1] + s;
    int n[3];
    int64_t total = 0;
    CountPointCloudVoxels(gridBox, s, n, &total);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    auto scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
    scene->frame = nullptr;
    const std::string path = "/tmp/zeblin-bench-cloud.csv", reference = "/tmp/zeblin-bench-cloud-fprintf.csv";
    const int spacing[6] = {0, 0, 0, 0, 0, 0};
    double run = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene->CreatePointCloudFile(path, s, false, false, bounds, spacing, 0, 0, true, true, true, {part},
                                    {}, false, 0);
        run = Seconds(std::chrono::steady_clock::now() - start);
    }

    // The same voxels written line by line with fprintf.
    // The run's merge and voxelisation alone; the rest of the run is the scan and the write.
    auto start = std::chrono::steady_clock::now();
    bool extruded = false;
    vtkSmartPointer<vtkPolyData> surface = MergePointCloudParts({part}, s, &extruded);
    const double merge = Seconds(std::chrono::steady_clock::now() - start);
    start = std::chrono::steady_clock::now();
    VoxelGrid grid(n);
    PointCloudVoxeliser(nullptr, ClosedPointCloudParts({part}), gridBox, s, n).All(grid);
    const double voxelise = Seconds(std::chrono::steady_clock::now() - start);
    // The merged surface's stencil alone, as before closed parts were voxelised each on its own.
    start = std::chrono::steady_clock::now();
    VoxelGrid merged(n);
    PointCloudVoxeliser(surface, {}, gridBox, s, n).All(merged);
    const double voxeliseMerged = Seconds(std::chrono::steady_clock::now() - start);
    const unsigned char* voxels = grid.data();
    const auto at = [&n](int i, int j, int k) {
        return i + static_cast<size_t>(n[0]) * (j + static_cast<size_t>(n[1]) * k);
    };
    start = std::chrono::steady_clock::now();
    long long inside = 0;
    if (FILE* file = std::fopen(reference.c_str(), "w")) {
        std::fputs("X,Y,Z\n", file);
        for (int i = 0; i < n[0]; ++i)
            for (int j = 0; j < n[1]; ++j)
                for (int k = 0; k < n[2]; ++k)
                    if (voxels[at(i, j, k)] != 0) {
                        std::fprintf(file, "%g,%g,%g\n", gridBox[0] + i * s, gridBox[2] + j * s,
                                     gridBox[4] + k * s);
                        ++inside;
                    }
        std::fclose(file);
    }
    const double fprintfWrite = Seconds(std::chrono::steady_clock::now() - start);
    const bool identical = ReadAll(path) == ReadAll(reference);

    // The kernel's classifier at a fixed random sample of voxel centres.
    std::mt19937 engine(20000);
    std::uniform_int_distribution<int> pick[3] = {std::uniform_int_distribution<int>(0, n[0] - 1),
                                                  std::uniform_int_distribution<int>(0, n[1] - 1),
                                                  std::uniform_int_distribution<int>(0, n[2] - 1)};
    const int samples = 20000;
    std::vector<std::array<int, 3>> sample(samples);
    for (auto& v : sample) v = {pick[0](engine), pick[1](engine), pick[2](engine)};
    std::vector<char> classifiedInside(samples);
    BRepClass3d_SolidClassifier classifier(shape);
    start = std::chrono::steady_clock::now();
    for (int x = 0; x < samples; ++x) {
        const auto& v = sample[x];
        classifier.Perform(gp_Pnt(gridBox[0] + (v[0] + 0.5) * s, gridBox[2] + (v[1] + 0.5) * s,
                                  gridBox[4] + (v[2] + 0.5) * s),
                           1e-7);
        classifiedInside[x] = classifier.State() == TopAbs_IN;
    }
    const double perPoint = Seconds(std::chrono::steady_clock::now() - start) / samples;

    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(surface);
    locator->BuildLocator();
    vtkNew<vtkGenericCell> cell;
    int farDisagreements = 0, disagreements = 0;
    double farthest = 0;
    for (int x = 0; x < samples; ++x) {
        const auto& v = sample[x];
        if ((voxels[at(v[0], v[1], v[2])] != 0) == bool(classifiedInside[x])) continue;
        ++disagreements;
        double centre[3] = {gridBox[0] + (v[0] + 0.5) * s, gridBox[2] + (v[1] + 0.5) * s,
                            gridBox[4] + (v[2] + 0.5) * s};
        double closest[3], distance2 = 0;
        vtkIdType cellId = 0;
        int subId = 0;
        locator->FindClosestPoint(centre, closest, cell, cellId, subId, distance2);
        farthest = std::max(farthest, std::sqrt(distance2));
        if (std::sqrt(distance2) > deflection) ++farDisagreements;
    }

    scene.reset();
    frame->Destroy();
    const double classifierGrid = perPoint * static_cast<double>(total);
    state.counters["voxels"] = static_cast<double>(total);
    state.counters["inside"] = static_cast<double>(inside);
    state.counters["run_s"] = run;
    state.counters["classifier_us_per_point"] = perPoint * 1e6;
    state.counters["classifier_grid_s"] = classifierGrid;
    state.counters["classifier_over_run"] = classifierGrid / run;
    state.counters["merge_s"] = merge;
    state.counters["voxelise_s"] = voxelise;
    state.counters["voxelise_merged_only_s"] = voxeliseMerged;
    state.counters["voxelise_over_merged_only"] = voxelise / voxeliseMerged;
    state.counters["fprintf_write_s"] = fprintfWrite;
    state.counters["fprintf_over_run"] = fprintfWrite / run;
    state.counters["same_bytes"] = identical ? 1 : 0;
    state.counters["disagreements"] = disagreements;
    state.counters["disagreements_beyond_deflection"] = farDisagreements;
    state.counters["farthest_disagreement"] = farthest;
    state.counters["deflection"] = deflection;
}
BENCHMARK(BM_LegacyScan)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
