#include "import/VtkFileChecks.h"

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCompositeDataIterator.h>
#include <vtkCompositeDataSet.h>
#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkRectilinearGrid.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>

const char* const kFileShorterThanHeader = "the file holds less data than its header declares";
const char* const kCellListsDamaged = "its cell lists are damaged";
const char* const kUnsupportedStructure = "Unsupported VTK structure.";
const char* const kArraysLongerThanData =
    "its point or cell data hold more values than it has points or cells";

namespace {

// Offsets of a cell array: one more than its cells, from 0, never decreasing, ending at the size of
// its connectivity. A filter that walks cells trusts all of this.
template <class Offsets>
bool OffsetsFit(Offsets* offsets, vtkIdType connectivitySize) {
    const vtkIdType count = offsets->GetNumberOfValues();
    if (count == 0) return connectivitySize == 0;
    const auto* values = offsets->GetPointer(0);
    if (values[0] != 0 || values[count - 1] != connectivitySize) return false;
    for (vtkIdType i = 1; i < count; ++i)
        if (values[i] < values[i - 1]) return false;
    return true;
}

bool CellArrayFits(vtkCellArray* cells) {
    if (!cells) return true;
    if (cells->IsStorage64Bit())
        return OffsetsFit(cells->GetOffsetsArray64(), cells->GetConnectivityArray64()->GetNumberOfValues());
    return OffsetsFit(cells->GetOffsetsArray32(), cells->GetConnectivityArray32()->GetNumberOfValues());
}

// Null when every array of the attributes has exactly `tuples` tuples, else the reason: an array
// shorter than its points or cells is read past its end, a longer one holds values of nothing, and the
// fields made of it would count more points than the object has.
const char* AttributesMisfit(vtkFieldData* attributes, vtkIdType tuples) {
    for (int i = 0; attributes && i < attributes->GetNumberOfArrays(); ++i) {
        vtkAbstractArray* array = attributes->GetAbstractArray(i);
        if (!array) continue;
        if (array->GetNumberOfTuples() < tuples) return kFileShorterThanHeader;
        if (array->GetNumberOfTuples() > tuples) return kArraysLongerThanData;
    }
    return nullptr;
}

// Null when the data set fits its arrays, else the reason.
const char* DataSetMisfit(vtkDataSet* data) {
    if (auto* grid = vtkRectilinearGrid::SafeDownCast(data)) {
        int dims[3];
        grid->GetDimensions(dims);
        vtkDataArray* coordinates[3] = {grid->GetXCoordinates(), grid->GetYCoordinates(),
                                        grid->GetZCoordinates()};
        for (int axis = 0; axis < 3; ++axis)
            if (dims[axis] > 0 && (!coordinates[axis] || coordinates[axis]->GetNumberOfTuples() < dims[axis]))
                return kFileShorterThanHeader;
    } else if (auto* grid = vtkStructuredGrid::SafeDownCast(data)) {
        int dims[3];
        grid->GetDimensions(dims);
        const vtkIdType expected = static_cast<vtkIdType>(dims[0]) * dims[1] * dims[2];
        if (expected > 0 && (!grid->GetPoints() || grid->GetPoints()->GetNumberOfPoints() < expected))
            return kFileShorterThanHeader;
    } else if (auto* polyData = vtkPolyData::SafeDownCast(data)) {
        for (vtkCellArray* cells :
             {polyData->GetVerts(), polyData->GetLines(), polyData->GetPolys(), polyData->GetStrips()})
            if (!CellArrayFits(cells)) return kFileShorterThanHeader;
    } else if (auto* grid = vtkUnstructuredGrid::SafeDownCast(data)) {
        vtkCellArray* cells = grid->GetCells();
        if (!CellArrayFits(cells)) return kFileShorterThanHeader;
        const vtkIdType count = cells ? cells->GetNumberOfCells() : 0;
        vtkUnsignedCharArray* types = grid->GetCellTypesArray();
        if (count > 0 && (!types || types->GetNumberOfValues() < count)) return kFileShorterThanHeader;
    }
    if (const char* misfit = AttributesMisfit(data->GetPointData(), data->GetNumberOfPoints())) return misfit;
    return AttributesMisfit(data->GetCellData(), data->GetNumberOfCells());
}

}  // namespace

bool CheckVtkDataObject(vtkDataObject* data, std::string& reason) {
    const char* misfit = nullptr;
    if (auto* composite = vtkCompositeDataSet::SafeDownCast(data)) {
        vtkSmartPointer<vtkCompositeDataIterator> block;
        block.TakeReference(composite->NewIterator());
        for (block->InitTraversal(); !misfit && !block->IsDoneWithTraversal(); block->GoToNextItem())
            if (auto* dataSet = vtkDataSet::SafeDownCast(block->GetCurrentDataObject()))
                misfit = DataSetMisfit(dataSet);
    } else if (auto* dataSet = vtkDataSet::SafeDownCast(data)) {
        misfit = DataSetMisfit(dataSet);
    }
    if (misfit) reason = misfit;
    return !misfit;
}
