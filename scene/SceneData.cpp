/*
 * Holds the basic data handling of a scene object: taking over a point set, caching its bounds,
 * and finding, measuring and extracting its fields. InitFromPointSet is the usual way in: it
 * stores the set, then computes the bounds, then starts the field table, and the later queries
 * read that state. X, Y and Z are fields without a stored array, so their range comes from the
 * cached bounds and their values are gathered from the points on request. Other fields are looked
 * up by name in the data set or in its filtered copy.
 */
#include "scene/SceneData.h"

#include <algorithm>
#include <stdexcept>

#include <vtkActor.h>
#include <vtkCellData.h>
#include <vtkCharArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkLongArray.h>
#include <vtkLongLongArray.h>
#include <vtkLookupTable.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataAlgorithm.h>
#include <vtkShortArray.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnsignedIntArray.h>
#include <vtkUnsignedLongArray.h>
#include <vtkUnsignedLongLongArray.h>
#include <vtkUnsignedShortArray.h>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/thread.h>

#include "base/LogMessages.h"
#include "scene/FieldArrays.h"
#include "scene/PartProperties.h"
#include "scene/Scene3D.h"

namespace {

// Lets a posted log line show at once; only on the GUI thread and only when events are waiting.
void YieldForLog() {
    // The yield dispatches waiting events, so other handlers can run before it returns. Callers
    // log and yield only once their own result is settled.
    if (wxTheApp && wxThread::IsMain()) wxYieldIfNeeded();
}

// One coordinate of every point in one pass over the point array. Float points give a float array
// (every value converts exactly to the same double) at half the memory of doubles.
template <typename ArrayT>
vtkSmartPointer<vtkDataArray> CopyAxis(ArrayT* points, vtkIdType n, int axis) {
    auto out = vtkSmartPointer<ArrayT>::New();
    out->SetNumberOfComponents(1);
    out->SetNumberOfTuples(n);
    auto* dst = out->GetPointer(0);
    // Points lie as x y z x y z, so starting at the axis and stepping by three stays on one
    // coordinate: for axis 1, i = 2 reads value 7, the y of the third point.
    const auto* src = points->GetPointer(0) + axis;
    for (vtkIdType i = 0; i < n; ++i) dst[i] = src[3 * i];
    return out;
}

// Picks the typed copy for float or double points and a slower generic loop for the rest. A null
// source or one without points gives n = 0 and so an empty double array, not null.
vtkSmartPointer<vtkDataArray> CoordinateArray(vtkPointSet* source, int axis) {
    vtkPoints* points = source ? source->GetPoints() : nullptr;
    const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
    vtkDataArray* data = points ? points->GetData() : nullptr;
    if (auto* f = vtkFloatArray::FastDownCast(data); f && f->GetNumberOfComponents() == 3)
        return CopyAxis(f, n, axis);
    if (auto* d = vtkDoubleArray::FastDownCast(data); d && d->GetNumberOfComponents() == 3)
        return CopyAxis(d, n, axis);
    // Other element types go through GetComponent, which converts each value to double.
    auto out = vtkSmartPointer<vtkDoubleArray>::New();
    out->SetNumberOfComponents(1);
    out->SetNumberOfTuples(n);
    for (vtkIdType i = 0; i < n; ++i) out->SetValue(i, data->GetComponent(i, axis));
    return out;
}

}  // namespace

SceneData::SceneData(Scene3D* owner) : owner(owner), units(wxGetTranslation("Unknown")) {}

// The list is written out by hand because fieldTable is a unique_ptr and cannot be copied. A
// member added to the class must be added here too, or copies silently get its default value. The
// plain arrays are copied in the body.
SceneData::SceneData(const SceneData& other)
    : actor(other.actor),
      backgroundMesh(other.backgroundMesh),
      recordedFrameCount(other.recordedFrameCount),
      recordedFrameIndex(other.recordedFrameIndex),
      recordedFrames(other.recordedFrames),
      selectionLookupTable(other.selectionLookupTable),
      thresholdAssociation(other.thresholdAssociation),
      sourceFile(other.sourceFile),
      fileType(other.fileType),
      filteredDataSet(other.filteredDataSet),
      glyphsBuilt(other.glyphsBuilt),
      glyphSizeField(other.glyphSizeField),
      glyphSizeOnCells(other.glyphSizeOnCells),
      glyphScale(other.glyphScale),
      glyphResolution(other.glyphResolution),
      imageData(other.imageData),
      isFlat(other.isFlat),
      isSelected(other.isSelected),
      isShape(other.isShape),
      isModified(other.isModified),
      shapeSource(other.shapeSource),
      displayModeFilter(other.displayModeFilter),
      shape(other.shape),
      cadShape(other.cadShape),
      groupName(other.groupName),
      partName(other.partName),
      shapeKind(other.shapeKind),
      partPropertiesDialog(other.partPropertiesDialog),
      pointCount(other.pointCount),
      dataSet(other.dataSet),
      owner(other.owner),
      index(other.index),
      sliceCount(other.sliceCount),
      subItemIndex(other.subItemIndex),
      selectionOrder(other.selectionOrder),
      treeItem(other.treeItem),
      units(other.units) {
    std::copy(std::begin(other.bounds), std::end(other.bounds), bounds);
    std::copy(std::begin(other.center), std::end(other.center), center);
    std::copy(std::begin(other.color), std::end(other.color), color);
}

SceneData::~SceneData() = default;

// The smart pointer takes a reference to the new set and releases the old one, which may destroy
// it. filteredDataSet is left alone, so GetFilteredArray goes on reading an existing filtered
// copy.
void SceneData::SetDataSet(vtkPointSet* set) {
    // Sub-shape property entries describe the old geometry; deleting an entry destroys its dialog.
    if (partPropertiesDialog && owner) {
        owner->partPropertyItems.clear();
    }
    dataSet = set;
}

// SetDataSet must come before UpdateBounds, which reads dataSet. With a null set the bounds keep
// their earlier values, but the field table is still started afresh.
void SceneData::InitFromPointSet(vtkPointSet* set) {
    if (set) set->Squeeze();
    SetDataSet(set);
    UpdateBounds();
    fieldTable = std::make_unique<FieldInfoMap>();
    for (const char* axis : {"X", "Y", "Z"})
        fieldTable->emplace(
            axis, std::make_unique<FieldInfo>(axis, "float", false, "_defaultScalarColors", "Other"));
}

void SceneData::UpdateBounds() {
    if (!dataSet) return;
    dataSet->GetBounds(bounds);
    dataSet->GetCenter(center);
    // Flat means that the extent along at least one axis is exactly zero: bounds 0, 10, 0, 5, 2, 2
    // are flat because of z. The comparison has no tolerance, so a very thin object does not
    // count.
    isFlat = bounds[0] == bounds[1] || bounds[2] == bounds[3] || bounds[4] == bounds[5];
    pointCount = dataSet->GetNumberOfPoints();
}

// The table keeps ownership of the result, so the pointer is valid only until its entry or the
// whole table goes, as in InitFromPointSet. An object fresh from either constructor has no table
// yet.
FieldInfo* SceneData::FindField(const std::string& fieldName) const {
    if (!fieldTable) return nullptr;
    const auto it = fieldTable->find(fieldName);
    return it == fieldTable->end() ? nullptr : it->second.get();
}

// A false result has two meanings: for X, Y and Z the range is filled, in the other cases it is
// left untouched.
bool SceneData::GetFieldRange(FieldInfo* field, double range[2], bool makeActive, bool quiet) {
    if (!field) return false;
    const int axis = field->isX ? 0 : field->isY ? 1 : field->isZ ? 2 : -1;
    if (axis >= 0) {
        // Bounds are stored as min, max pairs, so axis 2 reads entries 4 and 5, as they were at
        // the last UpdateBounds.
        range[0] = bounds[2 * axis];
        range[1] = bounds[2 * axis + 1];
        return false;
    }
    if (!dataSet) return false;
    vtkDataArray* array = nullptr;
    if (field->name.empty()) {
        // The active scalars, of the points or else of the cells.
        array = dataSet->GetPointData()->GetScalars();
        if (!array) array = dataSet->GetCellData()->GetScalars();
    } else {
        const FieldArray found = FindFieldArray(dataSet, field->name);
        // An array that is not numeric, such as one of strings, becomes null here and ends in
        // false below.
        array = vtkDataArray::SafeDownCast(found.array);
        if (array && makeActive) found.where->SetActiveScalars(array->GetName());
    }
    if (!array) return false;
    array->GetRange(range, 0);
    if (!quiet) {
        // index counts from 0 but the log counts from 1, so index 0 is shown as #1.
        PostLogMessage(wxString::Format(wxGetTranslation("#%d %s range is %g to %g."), index + 1,
                                        wxString::FromUTF8(field->name), range[0], range[1]));
        YieldForLog();
    }
    return true;
}

// A named field gives the data set's own array, so writing to it changes the data set, while X, Y
// and Z give a fresh copy. caller only completes the exception text.
vtkSmartPointer<vtkAbstractArray> SceneData::GetArray(vtkPointSet* source, FieldInfo* field,
                                                      const char* caller) {
    if (!field)
        throw std::runtime_error(std::string("FieldInfo not available in SceneData::") + caller + ".");
    const int axis = field->isX ? 0 : field->isY ? 1 : field->isZ ? 2 : -1;
    if (axis >= 0) return CoordinateArray(source, axis);
    vtkAbstractArray* array = FindFieldArray(source, field->name).array;
    if (!array)
        throw std::runtime_error("Array '" + field->name + "' not found in SceneData::" + caller + ".");
    return array;
}

vtkSmartPointer<vtkAbstractArray> SceneData::GetFilteredArray(FieldInfo* field) {
    vtkPointSet* source = filteredDataSet ? static_cast<vtkPointSet*>(filteredDataSet) : dataSet.Get();
    return GetArray(source, field, "GetFilteredArray");
}

vtkSmartPointer<vtkAbstractArray> SceneData::GetUnfilteredArray(FieldInfo* field) {
    return GetArray(dataSet, field, "GetUnfilteredArray");
}

// A null array is treated as VTK_VOID and so takes the default branch: a log line, then null.
// Name, component count and size are left for the caller to set, as SplitAttributes does.
vtkSmartPointer<vtkDataArray> SceneData::CreateArrayFromArray(vtkDataArray* array) {
    const int type = array ? array->GetDataType() : VTK_VOID;
    switch (type) {
        case VTK_CHAR:
        case VTK_SIGNED_CHAR:
            return vtkSmartPointer<vtkCharArray>::New();
        case VTK_UNSIGNED_CHAR:
            return vtkSmartPointer<vtkUnsignedCharArray>::New();
        case VTK_SHORT:
            return vtkSmartPointer<vtkShortArray>::New();
        // Unsigned 16-bit data keeps its sign and long its 64 bits: narrowing would change values.
        case VTK_UNSIGNED_SHORT:
            return vtkSmartPointer<vtkUnsignedShortArray>::New();
        case VTK_INT:
            return vtkSmartPointer<vtkIntArray>::New();
        case VTK_LONG:
            return vtkSmartPointer<vtkLongArray>::New();
        case VTK_UNSIGNED_INT:
            return vtkSmartPointer<vtkUnsignedIntArray>::New();
        case VTK_UNSIGNED_LONG:
            return vtkSmartPointer<vtkUnsignedLongArray>::New();
        case VTK_FLOAT:
            return vtkSmartPointer<vtkFloatArray>::New();
        case VTK_DOUBLE:
            return vtkSmartPointer<vtkDoubleArray>::New();
        // vtkIdType has 32 or 64 bits depending on how VTK was built, and long long holds either
        // without loss.
        case VTK_ID_TYPE:
        case VTK_LONG_LONG:
            return vtkSmartPointer<vtkLongLongArray>::New();
        case VTK_UNSIGNED_LONG_LONG:
            return vtkSmartPointer<vtkUnsignedLongLongArray>::New();
        default:
            PostLogMessage(
                wxString::Format("Unhandled data type %d in SceneData::CreateArrayFromArray", type));
            YieldForLog();
            return nullptr;
    }
}
