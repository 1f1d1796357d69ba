// Filter expressions on the steps of a time series.
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/AppBase.h"
#include "base/ReaderReporter.h"
#include "scene/FieldArrays.h"
#include "scene/FieldInfo.h"
#include "scene/FilterExpression.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/SceneServices.h"

namespace {

// Finds where the values of a field come from, trying a coordinate axis first, then the point
// data, then the cell data. If none of them has the field, the operand keeps its default
// coordinate and a null array.
FilterOperand OperandOf(SceneData& object, FieldInfo* field) {
    FilterOperand operand;
    // Coordinates are fields to the user; they are not point arrays of the object.
    if (field->isX)
        operand.coordinate = 0;
    else if (field->isY)
        operand.coordinate = 1;
    else if (field->isZ)
        operand.coordinate = 2;
    else
        operand.array =
            vtkDataArray::SafeDownCast(FindFieldArray(object.dataSet->GetPointData(), field->name));
    // Readers keep results per element in the cell data: the cell's own value decides there.
    if (operand.coordinate < 0 && !operand.array) {
        operand.array =
            vtkDataArray::SafeDownCast(FindFieldArray(object.dataSet->GetCellData(), field->name));
        operand.cells = operand.array != nullptr;
    }
    return operand;
}

}  // namespace

std::string Scene3D::FilterText() const {
    return frame ? frame->GetFilterText(panel) : std::string();
}

// False means that the expression cannot be used: filterValid is off, or parsing failed here.
// Every other path returns true, even when no filtered data came out, so true does not promise a
// new filteredDataSet.
bool Scene3D::ApplyFilterExpression(std::shared_ptr<SceneData> object, std::string expression) {
    if (sceneKind != SceneKind::TimeSeries) return true;
    if (!filterValid) return false;
    if (!object) return true;
    if (expression.empty()) {
        object->filteredDataSet = nullptr;
        return true;
    }
    if (!object->dataSet || !object->fieldTable) return true;

    // Entries are keyed by address, and an address can be reused by a later object; comparing the
    // locked pointer catches that. The modification time catches data changed in place. A new
    // entry is empty and so never matches.
    FilterCacheEntry& cached = filterCache[object.get()];
    if (cached.object.lock() == object && cached.data == object->dataSet.Get() &&
        cached.dataTime == object->dataSet->GetMTime() && cached.expression == expression && cached.result) {
        object->filteredDataSet = cached.result;
        // The colour field is not part of the cache test and may have changed since the result was
        // made, so it is activated on a hit as well.
        ActivateFieldScalars(cached.result->GetPointData(), colorFieldName);
        return true;
    }

    std::vector<std::string> tokens;
    TokenizeFilterExpression(expression, tokens);
    FilterParseResult parsed = ParseFilterTokens(
        tokens, [&](const std::string& name) { return object->FindField(name) != nullptr; });
    if (parsed.error != FilterError::None) {
        // The animation would meet the same expression on its next step.
        if (interactionState == InteractionState::Animating)
            SceneServices::Current().Animate(*this, false, 0, 0, 0);
        reporter->Error(wxString::Format(wxGetTranslation(FilterErrorFormat(parsed.error)),
                                         wxString::FromUTF8(expression), wxString::FromUTF8(parsed.token)));
        return false;
    }
    if (parsed.filter.clauses.empty()) {
        reporter->Error(_("Thresholder output not found."));
        return true;
    }
    std::vector<FilterOperand> operands;
    // The operands run parallel to the clauses: operand i belongs to clause i.
    for (const FilterClause& clause : parsed.filter.clauses)
        operands.push_back(OperandOf(*object, object->FindField(clause.field)));

    vtkSmartPointer<vtkPolyData> result = ApplyParsedFilter(object->dataSet, parsed.filter, operands);
    if (!result) {
        reporter->Error(_("Thresholder output not found."));
        return true;
    }
    ActivateFieldScalars(result->GetPointData(), colorFieldName);
    object->filteredDataSet = result;
    // The entry is filled only after a success, so a failed attempt is not remembered and the next
    // call tries again.
    cached.object = object;
    cached.data = object->dataSet.Get();
    cached.dataTime = object->dataSet->GetMTime();
    cached.expression = expression;
    cached.result = result;
    return true;
}

// Gives the range of a field over the points that the filter kept. Without filtered data or
// without a filter text, the object's own range is used. On a false return from the filtered path,
// range is left as it was.
bool Scene3D::ApplyRangeFilter(std::shared_ptr<SceneData> object, FieldInfo* field, double range[2],
                               bool quiet) {
    if (!object->filteredDataSet || FilterText().empty())
        return object->GetFieldRange(field, range, true, quiet);
    if (field->isX || field->isY || field->isZ) {
        const int axis = field->isX ? 0 : field->isY ? 1 : 2;
        // Bounds are stored as a minimum and maximum for each axis, so y, axis 1, reads entries 2
        // and 3. These are the bounds of the whole object, not of the filtered points.
        range[0] = object->bounds[2 * axis];
        range[1] = object->bounds[2 * axis + 1];
        return true;
    }
    vtkPolyData* filtered = object->filteredDataSet;
    auto* array = vtkDataArray::SafeDownCast(FindFieldArray(filtered, field->name).array);
    if (!array || filtered->GetNumberOfPoints() == 0) {
        if (!quiet)
            PostLogMessage(wxString::Format(_("#%d Filtered range for %s:  No points selected."),
                                            object->index + 1, wxString::FromUTF8(field->name)),
                           "YELLOW");
        return false;
    }
    // Component 0 is measured: for an array with several components this is the range of the
    // first, not of the magnitude.
    array->GetRange(range, 0);
    if (!quiet)
        PostLogMessage(wxString::Format(
            _("#%d Filtered range for %s is %g to %g with %s items selected from %s points."),
            object->index + 1, wxString::FromUTF8(field->name), range[0], range[1],
            wxString::FromUTF8(FormatCount(static_cast<long long>(filtered->GetNumberOfPoints()))),
            wxString::FromUTF8(FormatCount(static_cast<long long>(object->dataSet->GetNumberOfPoints())))));
    return true;
}

void Scene3D::ResetFilters() {
    // Only the results in use are dropped. The cache keeps its entries, so applying the same
    // expression to unchanged data needs no new filtering.
    for (auto& object : objects) object->filteredDataSet = nullptr;
}
