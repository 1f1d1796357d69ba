/*
 * Widens the requested ids to a set of face, edge and vertex ids, marks the input cells whose id
 * is in that set, and copies the marked cells to the output. The shape serves only the widening;
 * the match itself runs on the input's id cell array. Both setters call Modified(), so the next
 * pipeline update runs the filter again.
 */
#include "scene/CadSubShapeExtractor.h"

#include <algorithm>
#include <unordered_set>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>

#include "scene/CadCellCopy.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"

vtkStandardNewMacro(CadSubShapeExtractor);

void CadSubShapeExtractor::SetData(const std::vector<int64_t>& subShapeIds) {
    ids_ = subShapeIds;
    Modified();
}

void CadSubShapeExtractor::SetShape(const std::shared_ptr<CadShape>& shape) {
    shape_ = shape;
    Modified();
}

int CadSubShapeExtractor::RequestData(vtkInformation*, vtkInformationVector** inputs,
                                      vtkInformationVector* outputs) {
    vtkPolyData* input = vtkPolyData::GetData(inputs[0], 0);
    vtkPolyData* output = vtkPolyData::GetData(outputs, 0);
    vtkDataArray* subIds =
        input ? input->GetCellData()->GetArray(CadShapeSource::SubShapeIdArrayName) : nullptr;
    if (!subIds) {
        output->Initialize();
        return 1;
    }
    std::unordered_set<int64_t> wanted;
    for (int64_t id : ids_) {
        // The id goes in before the shape is asked, so it still selects by plain match when there
        // is no shape or no such sub-shape.
        wanted.insert(id);
        if (!shape_) continue;
        TopoDS_Shape sub = shape_->GetSubShape(id);
        if (sub.IsNull()) continue;
        TopAbs_ShapeEnum type = sub.ShapeType();
        if (type == TopAbs_FACE || type == TopAbs_EDGE || type == TopAbs_VERTEX) continue;
        // Cells carry no wire, shell or solid ids, so the faces and edges inside must be added.
        // Vertices are not, so a wire's vertex cells stay out.
        for (TopAbs_ShapeEnum part : {TopAbs_FACE, TopAbs_EDGE})
            for (int64_t inner : shape_->GetSubIds(id, part)) wanted.insert(inner);
    }
    const vtkIdType cellCount = input->GetNumberOfCells();
    std::vector<char> keep(cellCount, 0);
    // Cells beyond the end of the id array keep their 0 and are dropped.
    for (vtkIdType i = 0; i < cellCount && i < subIds->GetNumberOfTuples(); ++i)
        keep[i] = wanted.count(static_cast<int64_t>(subIds->GetComponent(i, 0))) ? 1 : 0;
    CadCopyCells(input, keep, true, output);
    return 1;
}
