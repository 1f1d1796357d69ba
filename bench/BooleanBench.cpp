// Tools > Difference on two solids of 10,000 planar faces each: polyhedral tori (R 10, r 3, 100 x 100
// quads), the second turned 0.3 rad about X and moved by (3, 1, 0.5). Scene3D::Difference on a page
// holding them is timed beside the kernel work it cannot avoid, in the same run: the cut alone plus the
// display meshing of its result. The ratio of the two should stay at 1.10 or below: the undo records
// share the inputs' shapes instead of copying them (a copy of one input is timed for comparison).
// The tori are built once and kept as BREP files in /tmp (ZEBLIN_BENCH_DIR moves them).
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "WxBenchMain.h"
#include "modelling/AlgoPrecision.h"
#include "scene/CadObject.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/PolyhedralTorus.h"

namespace {

bool wxStarted = false;
constexpr int Quads = 100;

template <class F>
double SecondsOf(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string BenchFolder() {
    const char* folder = std::getenv("ZEBLIN_BENCH_DIR");
    return folder && *folder ? folder : "/tmp";
}

// The two tori, read from their BREP files, made and written first when missing.
void Inputs(TopoDS_Shape& first, TopoDS_Shape& second) {
    const std::string paths[2] = {BenchFolder() + "/zeblin-boolean-torus-1.brep",
                                  BenchFolder() + "/zeblin-boolean-torus-2.brep"};
    BRep_Builder builder;
    if (!wxFileExists(paths[0]) || !wxFileExists(paths[1])) {
        BRepTools::Write(zeblin::test::PolyhedralTorus(Quads), paths[0].c_str());
        BRepTools::Write(zeblin::test::PolyhedralTorus(Quads, 0.3, 3, 1, 0.5), paths[1].c_str());
    }
    BRepTools::Read(first, paths[0].c_str(), builder);
    BRepTools::Read(second, paths[1].c_str(), builder);
}

struct Page {
    wxFrame* frame = nullptr;
    std::unique_ptr<Scene3D> scene;
    Page() {
        frame = new wxFrame(nullptr, wxID_ANY, "boolean bench");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
        scene->sceneKind = SceneKind::Assembly;
        scene->CreateWidgets();
        frame->SetClientSize(640, 480);
        frame->Show();
    }
    ~Page() {
        scene.reset();
        frame->Destroy();
    }
    std::shared_ptr<SceneData> Add(const TopoDS_Shape& shape) {
        auto part = std::make_shared<SceneData>(scene.get());
        MakeCadObject(*part, shape);
        scene->AddSceneData(part, false);
        return part;
    }
};

void BM_DifferenceAgainstKernel(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    double cut = 0, mesh = 0, difference = 0, copy = 0;
    int faces = 0;
    for (auto _ : state) {
        // The kernel alone: the cut as the scene runs it, then the display data of its result. The
        // inputs are shown parts first, as on the page.
        {
            TopoDS_Shape a, b;
            Inputs(a, b);
            SceneData target(nullptr), cutter(nullptr), result(nullptr);
            MakeCadObject(target, a);
            MakeCadObject(cutter, b);
            copy += SecondsOf([&] { BRepBuilderAPI_Copy(a, true, false).Shape(); });
            TopoDS_Shape cutShape;
            cut += SecondsOf([&] {
                TopTools_ListOfShape arguments, tools;
                arguments.Append(a);
                tools.Append(b);
                BRepAlgoAPI_Cut operation;
                operation.SetArguments(arguments);
                operation.SetTools(tools);
                operation.SetRunParallel(true);
                operation.SetFuzzyValue(0);
                operation.SetNonDestructive(true);
                operation.Build();
                cutShape = operation.Shape();
            });
            mesh += SecondsOf([&] { MakeCadObject(result, cutShape); });
            faces = 0;
            for (TopExp_Explorer it(cutShape, TopAbs_FACE); it.More(); it.Next()) ++faces;
        }
        // The command on a page: the cutter selected first, then the target.
        {
            TopoDS_Shape a, b;
            Inputs(a, b);
            Page page;
            page.Add(a);
            page.Add(b);
            page.scene->SetPartSelected(1, 1, false);
            page.scene->SetPartSelected(0, 1, false);
            // The page has shown its parts before the command, as in a session.
            page.scene->Render();
            for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
            const AlgoPrecision precision;
            bool done = false;
            difference += SecondsOf([&] { done = page.scene->Difference(&precision, false); });
            if (!done || page.scene->objects.size() != 1) state.SkipWithError("the difference failed");
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["cut_s"] = cut / runs;
    state.counters["displayMesh_s"] = mesh / runs;
    state.counters["kernel_s"] = (cut + mesh) / runs;
    state.counters["difference_s"] = difference / runs;
    state.counters["inputCopy_s"] = copy / runs;
    state.counters["ratio"] = difference / (cut + mesh);
    state.counters["resultFaces"] = faces;
}

}  // namespace

BENCHMARK(BM_DifferenceAgainstKernel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
