// Trimming an object to the inside or the outside of an axis-aligned box.
#include <stdexcept>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>
#include <vtkBox.h>
#include <vtkExtractGeometry.h>
#include <vtkExtractPolyDataGeometry.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkUnstructuredGrid.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "modelling/KernelWork.h"
#include "modelling/ShapeCreation.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Cells that the box surface crosses stay on either side; nothing is clipped.
vtkSmartPointer<vtkPointSet> ExtractCells(vtkPointSet* data, const double box[6], bool outside) {
    vtkNew<vtkBox> region;
    region->SetBounds(box);
    if (auto* poly = vtkPolyData::SafeDownCast(data)) {
        vtkNew<vtkExtractPolyDataGeometry> extract;
        extract->SetImplicitFunction(region);
        extract->SetInputData(poly);
        extract->ExtractBoundaryCellsOn();
        extract->SetExtractInside(!outside);
        extract->Update();
        auto result = vtkSmartPointer<vtkPolyData>::New();
        result->ShallowCopy(extract->GetOutput());
        return result;
    }
    // Other point sets (unstructured grids) would not pass the poly-data filter at all and come back
    // empty; the general extraction keeps their cells the same way.
    vtkNew<vtkExtractGeometry> extract;
    extract->SetImplicitFunction(region);
    extract->SetInputData(data);
    extract->ExtractBoundaryCellsOn();
    extract->SetExtractInside(!outside);
    extract->Update();
    vtkSmartPointer<vtkPointSet> result =
        vtkSmartPointer<vtkPointSet>::Take(extract->GetOutput()->NewInstance());
    result->ShallowCopy(extract->GetOutput());
    return result;
}

}  // namespace

bool SceneData::IntersectWithBoundingBox(const double box[6], bool outside) {
    std::string failure;
    bool done = false;
    try {
        if (shape.IsNull()) {
            if (!dataSet) throw std::runtime_error("No data");
            SetDataSet(ExtractCells(dataSet, box, outside));
            done = true;
        } else {
            const TopoDS_Shape solid =
                BRepPrimAPI_MakeBox(gp_Pnt(box[0], box[2], box[4]), gp_Pnt(box[1], box[3], box[5])).Shape();
            // A part of an assembly is cut in the dialog of its scene, beside the GUI thread; a step of a
            // time series (cut as the scene moves to it) where it is.
            ReaderReporter* reporter =
                owner && owner->sceneKind == SceneKind::Assembly ? owner->reporter : nullptr;
            const KernelResults cut =
                RunKernelWork(reporter, _("Volume Cut"), [&](const Message_ProgressRange& range) {
                    const TopoDS_Shape result = outside ? BRepAlgoAPI_Cut(shape, solid, range).Shape()
                                                        : BRepAlgoAPI_Common(shape, solid, range).Shape();
                    return std::vector<TopoDS_Shape>{result};
                });
            if (cut.cancelled) return false;
            if (!cut.shapes.empty() && cut.shapes.front()) {
                ReplaceCadShape(*this, cut.shapes.front());
                done = true;
            }
        }
    } catch (...) {
        failure = CurrentFailureText();
    }

    if (!done) {
        AppBase::ShowError(
            nullptr, wxString::Format(_("IntersectWithBoundingBox failed: %s."), wxString::FromUTF8(failure)),
            _("Error"));
        return false;
    }
    UpdateBounds();
    isModified = true;
    return true;
}
