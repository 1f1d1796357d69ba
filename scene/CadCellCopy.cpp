/*
 * Copies the flagged cells of one poly data into another, taking verts, lines, polys and strips in
 * turn, so that one running cell number indexes both the keep flags and the cell data. Points are
 * either shared with the input or, when compacting, copied at their first use through a map from
 * old to new ids. The new arrays are filled aside and attached to the output at the end.
 */
#include "scene/CadCellCopy.h"

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellData.h>
#include <vtkFieldData.h>
#include <vtkIdList.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

void CadCopyCells(vtkPolyData* input, const std::vector<char>& keep, bool compact, vtkPolyData* output) {
    // Output must be a different object from input, which would otherwise be emptied here before
    // it is read.
    output->Initialize();
    vtkCellArray* inputCells[4] = {input->GetVerts(), input->GetLines(), input->GetPolys(),
                                   input->GetStrips()};
    vtkNew<vtkCellArray> outputCells[4];
    vtkCellData* inCells = input->GetCellData();
    vtkCellData* outCells = output->GetCellData();
    vtkIdType kept = 0;
    for (char k : keep) kept += k ? 1 : 0;
    outCells->CopyAllocate(inCells, kept);

    vtkPointData* inPoints = input->GetPointData();
    vtkPointData* outPoints = output->GetPointData();
    std::vector<vtkIdType> pointMap;
    vtkNew<vtkPoints> points;
    if (compact) {
        pointMap.assign(input->GetNumberOfPoints(), -1);
        outPoints->CopyAllocate(inPoints);
        // New vtkPoints hold floats by default, so double coordinates would be rounded without
        // this.
        if (input->GetPoints()) points->SetDataType(input->GetPoints()->GetDataType());
    }

    vtkIdType cellId = 0, outId = 0;
    std::vector<vtkIdType> ids;
    for (int kind = 0; kind < 4; ++kind) {
        // An iterator of its own, not the array's traversal: a poly data without cells of a kind
        // hands out one empty array shared by every poly data, which filters on other threads walk
        // at the same time.
        vtkCellArray* cells = inputCells[kind];
        if (!cells || cells->GetNumberOfCells() == 0) continue;
        vtkIdType npts;
        const vtkIdType* pts;
        const auto cell = vtk::TakeSmartPointer(cells->NewIterator());
        // The cell number advances in the loop header, so skipped cells count too: after 2 verts
        // and 3 lines the first poly is cell 5, whatever was kept.
        for (cell->GoToFirstCell(); !cell->IsDoneWithTraversal(); cell->GoToNextCell(), ++cellId) {
            cell->GetCurrentCell(npts, pts);
            if (cellId >= static_cast<vtkIdType>(keep.size()) || !keep[cellId]) continue;
            ids.assign(pts, pts + npts);
            if (compact) {
                for (vtkIdType& id : ids) {
                    // -1 marks a point not copied yet: if the first kept cell uses points 7, 9, 7,
                    // they become 0, 1, 0, and point 7 is copied once.
                    if (pointMap[id] < 0) {
                        pointMap[id] = points->InsertNextPoint(input->GetPoint(id));
                        outPoints->CopyData(inPoints, id, pointMap[id]);
                    }
                    id = pointMap[id];
                }
            }
            outputCells[kind]->InsertNextCell(npts, ids.data());
            outCells->CopyData(inCells, cellId, outId++);
        }
    }

    if (compact) {
        output->SetPoints(points);
    } else {
        output->SetPoints(input->GetPoints());
        outPoints->ShallowCopy(inPoints);
    }
    output->SetVerts(outputCells[0]);
    output->SetLines(outputCells[1]);
    output->SetPolys(outputCells[2]);
    output->SetStrips(outputCells[3]);
    output->GetFieldData()->PassData(input->GetFieldData());
}
