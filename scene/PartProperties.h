#pragma once

#include <vtkSmartPointer.h>

#include "scene/SceneKinds.h"

class vtkPolyData;
class wxDialog;
class wxPropertyGrid;

// The property entry of one picked sub-shape: the picking kind it was opened with, its own property
// dialog (an EditPartPropertiesDialog) and a copy of the sub-shape's data.
class PartProperties {
  public:
    PartProperties() = default;
    PartProperties(PickingKind kind, wxDialog* propertiesDialog, vtkSmartPointer<vtkPolyData> subShapeData);
    PartProperties(const PartProperties&) = delete;
    PartProperties& operator=(const PartProperties&) = delete;
    // Destroys the dialog through the toolkit (it may have pending events) and releases the data.
    virtual ~PartProperties();

    // The property grid of the dialog; null without a dialog (defined beside the dialog, in export/).
    wxPropertyGrid* GetPropertyGrid() const;

    PickingKind pickingKind = PickingKind::PickOff;
    wxDialog* dialog = nullptr;  // owned
    vtkSmartPointer<vtkPolyData> data;
};
