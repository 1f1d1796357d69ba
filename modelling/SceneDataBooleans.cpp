// Difference, intersection and union of assembly parts with Open CASCADE's Boolean algorithms, and
// the union of meshes with VTK.
#include <memory>
#include <string>
#include <vector>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <Message_ProgressRange.hxx>
#include <TopTools_ListOfShape.hxx>
#include <vtkAppendPolyData.h>
#include <vtkCleanPolyData.h>
#include <vtkDataSetSurfaceFilter.h>
#include <vtkNew.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "modelling/AlgoPrecision.h"
#include "modelling/ShapeCreation.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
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

// Every Boolean here: built empty, given its lists, run in parallel with the fuzzy value. The inputs
// stay untouched (non-destructive, with the same results), so that undo records can share them.
TopoDS_Shape RunBoolean(BRepAlgoAPI_BuilderAlgo& operation, const TopTools_ListOfShape& arguments,
                        const AlgoPrecision& precision) {
    operation.SetArguments(arguments);
    operation.SetRunParallel(true);
    operation.SetFuzzyValue(precision.fuzzyValue);
    operation.SetNonDestructive(true);
    operation.Build(Message_ProgressRange());
    return operation.Shape();
}

// A cut or common of the argument with the tools.
template <class Operation>
TopoDS_Shape RunWithTools(const TopoDS_Shape& argument, const TopTools_ListOfShape& tools,
                          const AlgoPrecision& precision) {
    TopTools_ListOfShape arguments;
    arguments.Append(argument);
    Operation operation;
    operation.SetTools(tools);
    return RunBoolean(operation, arguments, precision);
}

// A mesh read as an unstructured grid takes part by its surface.
vtkSmartPointer<vtkPolyData> AsSurface(vtkPointSet* data) {
    if (auto* poly = vtkPolyData::SafeDownCast(data)) return poly;
    vtkNew<vtkDataSetSurfaceFilter> surface;
    surface->SetInputData(data);
    surface->Update();
    return surface->GetOutput();
}

void Show(SceneData& object, const TopoDS_Shape& result) {
    ReplaceCadShape(object, std::make_shared<CadShape>(result));
}

bool Report(const wxString& format, const std::string& failure) {
    AppBase::ShowError(nullptr, wxString::Format(format, wxString::FromUTF8(failure)), _("Error"));
    return false;
}

}  // namespace

bool SceneData::Subtract(const ObjectList& targets, const ObjectList& cutters,
                         const AlgoPrecision& precision) {
    std::string failure;
    bool result = true;
    try {
        const bool cad = AllCad(targets) && AllCad(cutters);
        TopTools_ListOfShape tools;
        for (const auto& cutter : cutters)
            if (cutter) tools.Append(cutter->shape);
        for (const auto& target : targets) {
            if (!cad) {
                failure = NotCadText;
                result = false;
                break;
            }
            const TopoDS_Shape cut = RunWithTools<BRepAlgoAPI_Cut>(target->shape, tools, precision);
            if (cut.IsNull()) {
                failure = NullResultText;
                result = false;
                break;
            }
            Show(*target, cut);
        }
    } catch (...) {
        failure = CurrentFailureText();
        result = false;
    }
    return result || Report(_("Subtract failed: %s."), failure);
}

bool SceneData::Intersect(const ObjectList& objects, const AlgoPrecision& precision) {
    std::string failure;
    try {
        if (objects.empty() || !AllCad(objects)) {
            failure = NotCadText;
        } else {
            // One common after the other: a single common of the first with several tools would give
            // the first's common part with their union, not the part that all of them share.
            TopoDS_Shape common = objects.front()->shape;
            for (size_t i = 1; i < objects.size() && !common.IsNull(); ++i) {
                TopTools_ListOfShape tools;
                tools.Append(objects[i]->shape);
                common = RunWithTools<BRepAlgoAPI_Common>(common, tools, precision);
            }
            if (common.IsNull()) {
                failure = NullResultText;
            } else {
                Show(*objects.front(), common);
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
            TopTools_ListOfShape arguments;
            for (const auto& object : objects) arguments.Append(object->shape);
            BRepAlgoAPI_BuilderAlgo fuse;
            const TopoDS_Shape fused = RunBoolean(fuse, arguments, precision);
            if (fused.IsNull()) {
                failure = NullResultText;
            } else {
                Show(*objects.front(), fused);
                return true;
            }
        } else {
            vtkNew<vtkAppendPolyData> append;
            for (const auto& object : objects)
                if (object && object->dataSet) append->AddInputData(AsSurface(object->dataSet));
            append->Update();
            vtkNew<vtkCleanPolyData> clean;
            clean->SetInputData(append->GetOutput());
            clean->Update();
            SceneData& first = *objects.front();
            // The merged mesh is the part now: a CAD shape left under it would come back, without the
            // mesh, at the next transform, undo or CAD export.
            first.shape.Nullify();
            first.cadShape.reset();
            first.shapeSource = nullptr;
            first.displayModeFilter = nullptr;
            vtkSmartPointer<vtkPolyData> merged = clean->GetOutput();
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
