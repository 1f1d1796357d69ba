// The two-colour table and the cell array that show which cells of a part are selected, and the keys
// of picked items.

#include <cstdint>
#include <string>

#include <vtkActor.h>
#include <vtkCellData.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkPointSet.h>
#include <vtkUnsignedCharArray.h>
#include <vtkVariant.h>
#include <wx/intl.h>

#include "scene/SceneData.h"

void SceneData::UpdateSelectionColors() {
    if (!dataSet) return;
    selectionLookupTable = vtkSmartPointer<vtkLookupTable>::New();
    selectionLookupTable->SetNumberOfTableValues(2);
    selectionLookupTable->IndexedLookupOn();
    selectionLookupTable->SetTableRange(0, 1);
    selectionLookupTable->ResetAnnotations();
    selectionLookupTable->SetAnnotation(vtkVariant("0"),
                                        vtkStdString(wxGetTranslation("Not Selected").utf8_string()));
    selectionLookupTable->SetAnnotation(vtkVariant("1"),
                                        vtkStdString(wxGetTranslation("Selected").utf8_string()));
    selectionLookupTable->Build();

    auto colorIndex = vtkSmartPointer<vtkUnsignedCharArray>::New();
    colorIndex->SetName("_ColorIndex");
    colorIndex->SetNumberOfTuples(dataSet->GetNumberOfCells());
    colorIndex->FillValue(0);
    vtkCellData* cells = dataSet->GetCellData();
    cells->RemoveArray("_ColorIndex");
    cells->AddArray(colorIndex);
    cells->SetActiveScalars("_ColorIndex");

    if (actor && actor->GetMapper()) {
        vtkMapper* mapper = actor->GetMapper();
        mapper->ScalarVisibilityOn();
        mapper->SetColorModeToMapScalars();
        // By default a mapper prefers point scalars; a mesh that brings active point scalars would
        // then be coloured by them through this two-entry table.
        mapper->SetScalarModeToUseCellData();
        mapper->SetScalarRange(0, 1);
        mapper->SetLookupTable(selectionLookupTable);
        mapper->Modified();
    }
}

std::string SceneData::MakePickKey(int kind, const std::string& kindName, int64_t shapeId,
                                   int64_t subShapeId) const {
    return std::to_string(kind) + "." + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "." +
           kindName + "." + std::to_string(shapeId) + "." + std::to_string(subShapeId);
}
