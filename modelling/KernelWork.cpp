#include "modelling/KernelWork.h"

#include <algorithm>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <Standard_Failure.hxx>
#include <wx/intl.h>

#include "base/ReaderReporter.h"
#include "base/WorkBeside.h"
#include "scene/CadShape.h"
#include "scene/CadShapeMeshing.h"

namespace {

// The kernel's progress as the work's fraction, and Cancel as its user break. The kernel calls both
// from the threads of a parallel run, Show under a lock of the indicator's own.
class WorkIndicator : public Message_ProgressIndicator {
  public:
    explicit WorkIndicator(WorkBeside& work) : work_(work) {}
    Standard_Boolean UserBreak() override { return work_.StopAsked(); }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {
        work_.SetFraction(std::clamp(GetPosition(), 0.0, 1.0));
    }

  private:
    WorkBeside& work_;
};

// The display's meshing (CadShapeSource: the default deflections, in parallel, nothing done where the
// faces already carry a fine enough mesh), here with a range: the display then finds it done.
void MeshAsTheDisplayDoes(const TopoDS_Shape& shape, const Message_ProgressRange& range) {
    if (shape.IsNull()) return;
    try {
        IMeshTools_Parameters parameters;
        parameters.Deflection = CadDefaultLinearDeflection(shape);
        parameters.Angle = kCadDefaultAngularDeflection;
        parameters.Relative = Standard_False;
        parameters.InParallel = Standard_True;
        if (!BRepTools::Triangulation(shape, parameters.Deflection, Standard_True))
            BRepMesh_IncrementalMesh mesher(shape, parameters, range);
    } catch (const Standard_Failure&) {
        // Left to the display, which meshes the shape again and tells what failed.
    }
}

void Work(WorkBeside& work, const KernelBuild& build, KernelResults& results) {
    Handle(WorkIndicator) indicator = new WorkIndicator(work);
    // The Boolean takes most of the time; the meshing of its result the rest.
    Message_ProgressScope scope(indicator->Start(), nullptr, 10);
    const std::vector<TopoDS_Shape> shapes = build(scope.Next(8));
    if (work.StopAsked()) return;
    Message_ProgressScope meshing(scope.Next(2), nullptr, std::max<double>(shapes.size(), 1));
    for (const TopoDS_Shape& shape : shapes) {
        MeshAsTheDisplayDoes(shape, meshing.Next());
        if (work.StopAsked()) return;
        results.shapes.push_back(shape.IsNull() ? nullptr : std::make_shared<CadShape>(shape));
    }
}

}  // namespace

KernelResults RunKernelWork(ReaderReporter* reporter, const wxString& title, const KernelBuild& build) {
    KernelResults results;
    if (!reporter) {
        WorkBeside work;
        Work(work, build, results);
        return results;
    }
    results.cancelled = !RunBesideInDialog(
        *reporter, title, [&](WorkBeside& work) { Work(work, build, results); },
        [](int percent) { return wxString::Format(_("%d%% processed."), percent); });
    if (results.cancelled) results.shapes.clear();
    return results;
}
