// Difference, intersection and union of assembly parts with Open CASCADE's Boolean algorithms, and
// the union of meshes with VTK.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <Message_ProgressRange.hxx>
#include <Message_ProgressScope.hxx>
#include <TopTools_ListOfShape.hxx>
#include <vtkAppendPolyData.h>
#include <vtkCleanPolyData.h>
#include <vtkDataSetSurfaceFilter.h>
#include <vtkNew.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "base/WorkBeside.h"
#include "modelling/AlgoPrecision.h"
#include "modelling/KernelWork.h"
#include "modelling/ShapeCreation.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

using ObjectList = std::vector<std::shared_ptr<SceneData>>;

const char* const NotCadText = "Requested operation is not available on this data format.";
const char* const NullResultText = "Operation failed";

bool AllCad(const ObjectList& objects) {
    for (const auto& object : objects)
        if (!object || object->shape.IsNull() || !object->cadShape) return false;
    return true;
}

// The reporter of the scene the parts belong to (parts of no scene have none): a Boolean of large
// parts runs in its dialog, beside the GUI thread. Only an assembly's commands do: steps of a time
// series are cut while the scene moves from one to the next, where no dialog may yield.
ReaderReporter* ReporterOf(const ObjectList& objects) {
    for (const auto& object : objects)
        if (object && object->owner)
            return object->owner->sceneKind == SceneKind::Assembly ? object->owner->reporter : nullptr;
    return nullptr;
}

// Every Boolean here: built empty, given its lists, run in parallel with the fuzzy value. The inputs
// stay untouched (non-destructive, with the same results), so that undo records can share them.
TopoDS_Shape RunBoolean(BRepAlgoAPI_BuilderAlgo& operation, const TopTools_ListOfShape& arguments,
                        const AlgoPrecision& precision, const Message_ProgressRange& range) {
    operation.SetArguments(arguments);
    operation.SetRunParallel(true);
    operation.SetFuzzyValue(precision.fuzzyValue);
    operation.SetNonDestructive(true);
    operation.Build(range);
    return operation.Shape();
}

// A cut or common of the argument with the tools.
template <class Operation>
TopoDS_Shape RunWithTools(const TopoDS_Shape& argument, const TopTools_ListOfShape& tools,
                          const AlgoPrecision& precision, const Message_ProgressRange& range) {
    TopTools_ListOfShape arguments;
    arguments.Append(argument);
    Operation operation;
    operation.SetTools(tools);
    return RunBoolean(operation, arguments, precision, range);
}

// A mesh read as an unstructured grid takes part by its surface.
vtkSmartPointer<vtkPolyData> AsSurface(vtkPointSet* data, WorkBeside& work, double first, double last) {
    if (auto* poly = vtkPolyData::SafeDownCast(data)) return poly;
    vtkNew<vtkDataSetSurfaceFilter> surface;
    surface->SetInputData(data);
    VtkWorkObserver observer(work, surface, first, last);
    surface->Update();
    return surface->GetOutput();
}

// The parts' meshes appended and their common points merged, beside the GUI thread when there is a
// reporter; null after Cancel. Each part's data set is given to the work as a copy of its own (the
// surface filter builds links on its input).
vtkSmartPointer<vtkPolyData> MergedMeshes(const ObjectList& objects, ReaderReporter* reporter) {
    std::vector<vtkSmartPointer<vtkPointSet>> inputs;
    for (const auto& object : objects) {
        if (!object || !object->dataSet) continue;
        vtkSmartPointer<vtkPointSet> own;
        own.TakeReference(object->dataSet->NewInstance());
        own->ShallowCopy(object->dataSet);
        inputs.push_back(own);
    }
    vtkSmartPointer<vtkPolyData> merged;
    const auto merge = [&](WorkBeside& work) {
        vtkNew<vtkAppendPolyData> append;
        // The surfaces of grids take a fifth of the progress, the merge of the points the most.
        const double share = 0.2 / std::max<double>(inputs.size(), 1);
        for (size_t i = 0; i < inputs.size(); ++i) {
            if (work.StopAsked()) return;
            append->AddInputData(AsSurface(inputs[i], work, i * share, (i + 1) * share));
        }
        {
            VtkWorkObserver observer(work, append, 0.2, 0.3);
            append->Update();
        }
        if (work.StopAsked()) return;
        vtkNew<vtkCleanPolyData> clean;
        clean->SetInputData(append->GetOutput());
        VtkWorkObserver observer(work, clean, 0.3, 1);
        clean->Update();
        if (!work.StopAsked()) merged = clean->GetOutput();
    };
    if (!reporter) {
        WorkBeside work;
        merge(work);
    } else if (!RunBesideInDialog(*reporter, _("Union"), merge, [](int percent) {
                   return wxString::Format(_("%d%% processed."), percent);
               })) {
        return nullptr;
    }
    return merged;
}

bool Report(const wxString& format, const std::string& failure) {
    AppBase::ShowError(nullptr, wxString::Format(format, wxString::FromUTF8(failure)), _("Error"));
    return false;
}

}  // namespace

bool SceneData::Subtract(const ObjectList& targets, const ObjectList& cutters,
                         const AlgoPrecision& precision) {
    std::string failure;
    try {
        if (targets.empty()) return true;
        if (!AllCad(targets) || !AllCad(cutters)) {
            failure = NotCadText;
        } else {
            TopTools_ListOfShape tools;
            for (const auto& cutter : cutters) tools.Append(cutter->shape);
            // Every target cut before any is shown: a target that fails leaves them all as they were.
            const KernelResults cut =
                RunKernelWork(ReporterOf(targets), _("Difference"), [&](const Message_ProgressRange& range) {
                    std::vector<TopoDS_Shape> shapes;
                    Message_ProgressScope scope(range, nullptr, static_cast<double>(targets.size()));
                    for (size_t t = 0; t < targets.size() && scope.More(); ++t) {
                        shapes.push_back(
                            RunWithTools<BRepAlgoAPI_Cut>(targets[t]->shape, tools, precision, scope.Next()));
                        if (shapes.back().IsNull()) break;
                    }
                    return shapes;
                });
            if (cut.cancelled) return false;
            if (cut.shapes.size() < targets.size() ||
                std::find(cut.shapes.begin(), cut.shapes.end(), nullptr) != cut.shapes.end()) {
                failure = NullResultText;
            } else {
                for (size_t t = 0; t < targets.size(); ++t) ReplaceCadShape(*targets[t], cut.shapes[t]);
                return true;
            }
        }
    } catch (...) {
        failure = CurrentFailureText();
    }
    return Report(_("Subtract failed: %s."), failure);
}

bool SceneData::Intersect(const ObjectList& objects, const AlgoPrecision& precision) {
    std::string failure;
    try {
        if (objects.empty() || !AllCad(objects)) {
            failure = NotCadText;
        } else {
            const KernelResults common =
                RunKernelWork(ReporterOf(objects), _("Intersect"), [&](const Message_ProgressRange& range) {
                    // One common after the other: a single common of the first with several tools
                    // would give the first's common part with their union, not the part that all of
                    // them share.
                    TopoDS_Shape shared = objects.front()->shape;
                    Message_ProgressScope scope(range, nullptr, std::max<double>(objects.size() - 1, 1));
                    for (size_t i = 1; i < objects.size() && !shared.IsNull() && scope.More(); ++i) {
                        TopTools_ListOfShape tools;
                        tools.Append(objects[i]->shape);
                        shared = RunWithTools<BRepAlgoAPI_Common>(shared, tools, precision, scope.Next());
                    }
                    return std::vector<TopoDS_Shape>{shared};
                });
            if (common.cancelled) return false;
            if (common.shapes.empty() || !common.shapes.front()) {
                failure = NullResultText;
            } else {
                ReplaceCadShape(*objects.front(), common.shapes.front());
                return true;
            }
        }
    } catch (...) {
        failure = CurrentFailureText();
    }
    return Report(_("Intersect failed: %s."), failure);
}

bool SceneData::Union(const ObjectList& objects, const AlgoPrecision& precision) {
    if (objects.empty() || !objects.front()) return true;
    std::string failure;
    try {
        if (AllCad(objects)) {
            const KernelResults fused =
                RunKernelWork(ReporterOf(objects), _("Union"), [&](const Message_ProgressRange& range) {
                    TopTools_ListOfShape arguments;
                    for (const auto& object : objects) arguments.Append(object->shape);
                    BRepAlgoAPI_BuilderAlgo fuse;
                    return std::vector<TopoDS_Shape>{RunBoolean(fuse, arguments, precision, range)};
                });
            if (fused.cancelled) return false;
            if (fused.shapes.empty() || !fused.shapes.front()) {
                failure = NullResultText;
            } else {
                ReplaceCadShape(*objects.front(), fused.shapes.front());
                return true;
            }
        } else {
            vtkSmartPointer<vtkPolyData> merged = MergedMeshes(objects, ReporterOf(objects));
            if (!merged) return false;
            SceneData& first = *objects.front();
            // The merged mesh is the part now: a CAD shape left under it would come back, without the
            // mesh, at the next transform, undo or CAD export.
            first.shape.Nullify();
            first.cadShape.reset();
            first.shapeSource = nullptr;
            first.displayModeFilter = nullptr;
            first.SetDataSet(merged);
            first.UpdateBounds();
            merged->Modified();
            return true;
        }
    } catch (...) {
        failure = CurrentFailureText();
    }
    return Report(_("Union failed: %s."), failure);
}
