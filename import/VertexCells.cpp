#include "import/VertexCells.h"

#include <cstdint>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSMPTools.h>
#include <vtkTypeInt32Array.h>
#include <vtkTypeInt64Array.h>

#include "platform/LargeArrays.h"
#include "platform/MachineMemory.h"

namespace {

template <class Array>
void SetVertexCells(vtkIdType count, vtkCellArray* cells) {
    vtkNew<Array> offsets, connectivity;
    if (!platform::ShareLargeValues(offsets, count + 1, connectivity, count))
        throw platform::OutOfMemory(uint64_t(2 * count + 1) * sizeof(typename Array::ValueType));
    using Id = typename Array::ValueType;
    Id* offset = offsets->GetPointer(0);
    vtkSMPTools::For(0, count + 1, vtkIdType(1) << 20, [offset](vtkIdType begin, vtkIdType end) {
        for (vtkIdType k = begin; k < end; ++k) offset[k] = static_cast<Id>(k);
    });
    cells->SetData(offsets, connectivity);
}

}  // namespace

void SetOneVertexPerPoint(vtkIdType count, vtkCellArray* cells) {
    if (count < vtkIdType(INT32_MAX))
        SetVertexCells<vtkTypeInt32Array>(count, cells);
    else
        SetVertexCells<vtkTypeInt64Array>(count, cells);
}

bool GiveBarePointsVertices(vtkPolyData* polyData) {
    if (!polyData || polyData->GetNumberOfPoints() == 0 || polyData->GetNumberOfCells() != 0) return false;
    vtkNew<vtkCellArray> cells;
    SetOneVertexPerPoint(polyData->GetNumberOfPoints(), cells);
    polyData->SetVerts(cells);
    // Arrays the file kept for cells it had not (an OBJ reader's groups and materials, a cut file's
    // cell values) hold no value for these vertices and would be read past their end.
    polyData->GetCellData()->Initialize();
    return true;
}
