// Colouring a 10-million-point time step by a float field: the range, the colour table and scalar
// bar (ColorByField), and that plus mapping every value to a colour as the mapper does before drawing.
// Needs an X display (run under xvfb-run): a scene lives in a window. Counters report whether the
// step's data were copied: "arrayKept" is 1 while the step keeps its own value array as the coloured
// scalars, "pointsKept" and "valuesKept" are 1 while the coordinates and the values stay in the same
// memory as before colouring, "dataSetKept" is 1 while the step and the mapper still hold the same data
// set, and "bytesAdded" is the growth of the step's memory in bytes (0 when colouring copies nothing).
// "stepMB" is the step's size, "coloursMB" the mapper's colour array (4 bytes a point, the only new
// buffer colouring needs).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkLODActor.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkScalarBarActor.h>
#include <vtkUnsignedCharArray.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include "base/LogMessages.h"
#include "app/ZeblinApp.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "WxBenchMain.h"

namespace {

bool wxStarted = false;

vtkSmartPointer<vtkPolyData> MakeStep(vtkIdType count) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(count);
    vtkNew<vtkFloatArray> value;
    value->SetName("Value");
    value->SetNumberOfTuples(count);
    for (vtkIdType i = 0; i < count; ++i) {
        const float x = coord(random), y = coord(random), z = coord(random);
        points->SetPoint(i, x, y, z);
        value->SetValue(i, x * y + z);
    }
    vtkNew<vtkCellArray> vertices;
    vertices->AllocateExact(1, count);
    vertices->InsertNextCell(count);
    for (vtkIdType i = 0; i < count; ++i) vertices->InsertCellPoint(i);
    auto step = vtkSmartPointer<vtkPolyData>::New();
    step->SetPoints(points);
    step->SetVerts(vertices);
    step->GetPointData()->AddArray(value);
    return step;
}

// A time-series page with its shared actor, main mapper and scalar bar, showing one step.
struct ColourPage {
    explicit ColourPage(vtkIdType count) {
        frame = new wxFrame(nullptr, wxID_ANY, "colour bench");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, std::make_shared<Profile>());
        auto actor = vtkSmartPointer<vtkLODActor>::New();
        actor->SetMapper(vtkSmartPointer<vtkPolyDataMapper>::New());
        scene->partActors.push_back(actor);
        scene->mainMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        scene->scalarBarActor = vtkSmartPointer<vtkScalarBarActor>::New();
        step = std::make_shared<SceneData>(scene.get());
        step->InitFromPointSet(MakeStep(count));
        (*step->fieldTable)["Value"] = std::make_unique<FieldInfo>("Value", "float", false, "", "Other");
        step->actor = actor;
        actor->GetMapper()->SetInputDataObject(step->dataSet);
        scene->mainMapper->SetInputData(vtkPolyData::SafeDownCast(step->dataSet));
        scene->objects = {step};
        scene->currentObject = step;
        scene->currentIndex = 0;
    }
    ~ColourPage() {
        step.reset();
        scene.reset();
        frame->Destroy();
    }
    wxFrame* frame;
    std::unique_ptr<Scene3D> scene;
    std::shared_ptr<SceneData> step;
};

void Colour(benchmark::State& state, bool mapColours) {
    if (!wxStarted) {
        state.SkipWithError("needs an X display");
        return;
    }
    ColourPage page(state.range(0) * 1000000);
    vtkDataArray* values = page.step->dataSet->GetPointData()->GetArray("Value");
    vtkDataSet* dataSet = page.step->dataSet;
    const unsigned long before = dataSet->GetActualMemorySize();
    const void* pointsBefore = page.step->dataSet->GetPoints()->GetData()->GetVoidPointer(0);
    const void* valuesBefore = values->GetVoidPointer(0);
    vtkMapper* mapper = page.scene->partActors[0]->GetMapper();
    vtkUnsignedCharArray* colours = nullptr;
    for (auto _ : state) {
        // A new step: its range is not cached yet.
        values->Modified();
        page.scene->ColorByField("Value", false);
        if (mapColours) {
            colours = mapper->MapScalars(1.0);
            benchmark::DoNotOptimize(colours);
        }
    }
    vtkPointSet* after = page.step->dataSet;
    state.counters["arrayKept"] = after->GetPointData()->GetScalars() == values ? 1 : 0;
    state.counters["pointsKept"] = after->GetPoints()->GetData()->GetVoidPointer(0) == pointsBefore ? 1 : 0;
    state.counters["valuesKept"] =
        after->GetPointData()->GetArray("Value") == values && values->GetVoidPointer(0) == valuesBefore ? 1
                                                                                                        : 0;
    state.counters["dataSetKept"] = after == dataSet && mapper->GetInput() == dataSet ? 1 : 0;
    state.counters["bytesAdded"] =
        1024.0 * (static_cast<double>(after->GetActualMemorySize()) - static_cast<double>(before));
    state.counters["stepMB"] = static_cast<double>(before) / 1024.0;
    state.counters["coloursMB"] =
        colours ? static_cast<double>(colours->GetActualMemorySize()) / 1024.0 : 0.0;
    state.SetItemsProcessed(state.iterations() * state.range(0) * 1000000);
}

void ColourByFloatField(benchmark::State& state) {
    Colour(state, false);
}

void ColourByFloatFieldAndMap(benchmark::State& state) {
    Colour(state, true);
}

}  // namespace

BENCHMARK(ColourByFloatField)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ColourByFloatFieldAndMap)->Arg(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarksWithToolkit(argc, argv, wxStarted);
}
