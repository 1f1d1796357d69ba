/*
 * Ties a dialog's life to this object: the destructor calls Destroy() on it and releases the
 * reference to the data.
 */
#include "scene/PartProperties.h"

#include <vtkPolyData.h>
#include <wx/dialog.h>

PartProperties::PartProperties(PickingKind kind, wxDialog* propertiesDialog,
                               vtkSmartPointer<vtkPolyData> subShapeData)
    : pickingKind(kind), dialog(propertiesDialog), data(std::move(subShapeData)) {}

PartProperties::~PartProperties() {
    if (dialog) dialog->Destroy();
    data = nullptr;
}
