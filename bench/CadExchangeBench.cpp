// Reading a STEP file of many named parts (a box with a round hole each, written by the kernel's XCAF
// writer): the kernel's own read, transfer and parallel meshing of the parts, against
// ReadStepFileWithNames, which does the same and adds the console capture, the hand-over from the
// reader's own process, the conversion to VTK and the objects; the kernel's part of the reader in
// this process and in the process of its own the reader runs it in; and the open of the file on an
// assembly page through Scene3D::OpenFiles.
// The argument is the number of parts. Files go to /tmp and are kept for the next run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include "app/ZeblinApp.h"
#include "base/LogMessages.h"
#include "import/CadKernelProcess.h"
#include "import/CadKernelRead.h"
#include "import/FileOptionsData.h"
#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "platform/KnownFolders.h"
#include "scene/CadShapeSource.h"
#include "scene/KernelConsole.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "tests/support/CadFixtures.h"
#include "QuietReporter.h"
#include "WxBenchMain.h"

namespace {

bool wxStarted = false;

// Part i sits at (12 i mod 400, 12 (i / 40), 0) so that the file holds as many distinct placements.
std::string PartsFile(int count) {
    const std::string path = "/tmp/zeblin-bench-" + std::to_string(count) + "-parts.step";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    zeblin::test::FixtureDocument document;
    for (int i = 0; i < count; ++i) {
        const double x = 12.0 * (i % 40), y = 12.0 * (i / 40);
        const TopoDS_Shape box = zeblin::test::Box(x, y, 0, 10, 10, 5);
        const TopoDS_Shape hole =
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x + 5, y + 5, -1), gp_Dir(0, 0, 1)), 3, 7).Shape();
        document.AddPart(BRepAlgoAPI_Cut(box, hole).Shape(), "Part " + std::to_string(i + 1));
    }
    if (!document.Write(path)) std::fprintf(stderr, "could not write %s\n", path.c_str());
    return path;
}

double FileMegabytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1e6 : 0.0;
}

// The kernel alone: read, transfer into a document, mesh every free part in parallel with the
// deflections the program uses, close the document.
void KernelReadTransferMesh(benchmark::State& state) {
    const std::string path = PartsFile(static_cast<int>(state.range(0)));
    size_t parts = 0;
    for (auto _ : state) {
        KernelConsoleCapture quiet;
        Handle(TDocStd_Document) document;
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
        STEPCAFControl_Reader reader;
        reader.SetNameMode(true);
        Interface_Static::SetIVal("read.step.product.mode", 1);
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || !reader.Transfer(document)) {
            state.SkipWithError("the kernel could not read the file");
            return;
        }
        TDF_LabelSequence free;
        XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(free);
        parts = static_cast<size_t>(free.Length());
        for (int i = 1; i <= free.Length(); ++i) {
            const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(free.Value(i));
            BRepMesh_IncrementalMesh mesher(shape, CadShapeSource::DefaultLinearDeflection(shape), false,
                                            CadShapeSource::DefaultAngularDeflection, true);
        }
        XCAFApp_Application::GetApplication()->Close(document);
    }
    state.counters["parts"] = static_cast<double>(parts);
    state.counters["fileMB"] = FileMegabytes(path);
}

// The part of the reader the kernel does (read, transfer, the parts with their names, their meshes)
// in this process, and in the process of its own the reader runs it in: the difference is the child's
// cost (its start, the shapes and their meshes written and read back).
void KernelPartsInThisProcess(benchmark::State& state) {
    const CadKernelRequest request{CadKernelFormat::NamedStep, false,
                                   PartsFile(static_cast<int>(state.range(0)))};
    size_t parts = 0;
    for (auto _ : state) {
        const CadKernelResult result = ReadWithKernel(request);
        if (!result.ok) {
            state.SkipWithError("the kernel could not read the file");
            return;
        }
        MeshCadKernelShapes(result);
        parts = result.shapes.size();
    }
    state.counters["parts"] = static_cast<double>(parts);
}

void KernelPartsInOwnProcess(benchmark::State& state) {
    const CadKernelRequest request{CadKernelFormat::NamedStep, false,
                                   PartsFile(static_cast<int>(state.range(0)))};
    size_t parts = 0;
    for (auto _ : state) {
        CadKernelResult result;
        std::string error;
        if (!ReadInKernelProcess(request, platform::ProgramFolder(), 3600, {}, result, error) || !result.ok) {
            state.SkipWithError(error.empty() ? "the kernel could not read the file" : error.c_str());
            return;
        }
        parts = result.shapes.size();
    }
    state.counters["parts"] = static_cast<double>(parts);
}

void ReadStepFileWithNamesAsParts(benchmark::State& state) {
    const std::string path = PartsFile(static_cast<int>(state.range(0)));
    size_t objects = 0;
    int64_t points = 0;
    for (auto _ : state) {
        QuietReporter reporter;
        std::atomic<bool> abort{false};
        ReaderContext context(nullptr, true, abort, nullptr, reporter);
        SceneDataList list;
        if (!ReadStepFileWithNames(context, false, wxString::FromUTF8(path), "", false, list)) {
            state.SkipWithError("the reader failed");
            return;
        }
        objects = list.size();
        points = 0;
        for (const auto& object : list) points += object->pointCount;
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["points"] = static_cast<double>(points);
}

// File > Open on an assembly page: the read on the GUI thread, then every part into the scene.
void OpenOnAssemblyPage(benchmark::State& state) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    const std::string path = PartsFile(static_cast<int>(state.range(0)));
    size_t objects = 0;
    for (auto _ : state) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "cad bench");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        {
            Scene3D scene(frame, sizer, std::make_shared<Profile>());
            FileOptionsData options;
            options.loadIndividualObjects = true;
            auto files = std::make_unique<wxArrayString>();
            files->Add(wxString::FromUTF8(path));
            if (!scene.OpenFiles(std::move(files), SceneKind::Assembly, options)) {
                state.SkipWithError("the open failed");
                frame->Destroy();
                return;
            }
            objects = scene.objects.size();
            state.PauseTiming();
        }
        frame->Destroy();
        // The read's progress dialog and the frame go now, inside the event loop the dialog made:
        // without a running main loop they would outlive it.
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}

}  // namespace

// One iteration each: a thousand parts take several seconds per run.
BENCHMARK(KernelReadTransferMesh)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(KernelPartsInThisProcess)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(KernelPartsInOwnProcess)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ReadStepFileWithNamesAsParts)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(OpenOnAssemblyPage)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    InstallKernelConsole();
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
