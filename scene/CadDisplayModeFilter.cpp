/*
 * Translates the mesh type of each cell into a keep flag for the current display mode and lets
 * CadCopyCells build the output from the flags, without compacting, so that the points stay
 * shared. A change of mode marks the filter modified, which makes the next update run it again.
 */
#include "scene/CadDisplayModeFilter.h"

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>

#include "scene/CadCellCopy.h"
#include "scene/CadShapeSource.h"

vtkStandardNewMacro(CadDisplayModeFilter);

void CadDisplayModeFilter::SetDisplayMode(int mode) {
    // Normalised before the comparison, so that an unknown value given while shaded causes no new
    // run.
    if (mode != CadWireframe) mode = CadShaded;
    if (mode == mode_) return;
    mode_ = mode;
    Modified();
}

int CadDisplayModeFilter::RequestData(vtkInformation*, vtkInformationVector** inputs,
                                      vtkInformationVector* outputs) {
    vtkPolyData* input = vtkPolyData::GetData(inputs[0], 0);
    vtkPolyData* output = vtkPolyData::GetData(outputs, 0);
    if (!input) {
        output->Initialize();
        return 1;
    }
    vtkDataArray* types = input->GetCellData()->GetArray(CadShapeSource::MeshTypeArrayName);
    if (!types) {
        output->ShallowCopy(input);
        return 1;
    }
    const vtkIdType cellCount = input->GetNumberOfCells();
    // Flags start at 0, so a cell beyond the end of the type array, or whose type matches no case
    // below, is dropped.
    std::vector<char> keep(cellCount, 0);
    for (vtkIdType i = 0; i < cellCount && i < types->GetNumberOfTuples(); ++i) {
        auto type = static_cast<CadMeshType>(static_cast<int>(types->GetComponent(i, 0)));
        switch (type) {
            case CadMeshType::Face:
                keep[i] = mode_ == CadShaded;
                break;
            case CadMeshType::Edge:
            case CadMeshType::FreeEdge:
            case CadMeshType::FreeVertex:
                keep[i] = 1;
                break;
            case CadMeshType::Vertex:
                keep[i] = 0;
                break;
        }
    }
    CadCopyCells(input, keep, false, output);
    return 1;
}
