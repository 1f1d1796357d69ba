// Colouring of a page: time steps by a field through the profile's colour tables, assembly parts by
// their own or the assembly table's colours, the profile applied again, and the style of VTK texts.

#include <cmath>
#include <mutex>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkDiscretizableColorTransferFunction.h>
#include <vtkLODActor.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkTextProperty.h>
#include <vtkVariant.h>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/AppBase.h"
#include "scene/FieldArrays.h"
#include "scene/FieldInfo.h"
#include "scene/LabelFormat.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A discrete field is labelled value by value; a range wider than this (an id field marked discrete)
// would make one annotation string per value and exhaust memory. Values past it stay unlabelled.
constexpr long long kMaxValueAnnotations = 65536;

const char* const kFallbackLabelFormat = "%-6.5g";

// The mappers that colouring drives: the shared actor's and the main mapper.
std::vector<vtkMapper*> ColoredMappers(Scene3D& scene) {
    std::vector<vtkMapper*> mappers;
    if (!scene.partActors.empty() && scene.partActors[0])
        if (vtkMapper* mapper = scene.partActors[0]->GetMapper()) mappers.push_back(mapper);
    if (scene.mainMapper) mappers.push_back(scene.mainMapper);
    return mappers;
}

// The scalar-bar label format: "%.0f" for integers, else the field's conversion or the profile's.
// A conversion from a profile file that is not one number format is reported and replaced.
std::string LabelFormatFor(const FieldInfo& field, const Profile& profile, bool quiet) {
    if (field.isInteger) return "%.0f";
    const std::string stored =
        field.scalarBarLabelFormat.empty() ? profile.ScalarBarLabelFormat : field.scalarBarLabelFormat;
    const std::string format = "%" + stored;
    if (IsSingleNumberFormat(format)) return format;
    std::string fallback = "%" + profile.ScalarBarLabelFormat;
    if (!IsSingleNumberFormat(fallback)) fallback = kFallbackLabelFormat;
    if (!quiet)
        PostLogMessage(wxString::Format(_("Invalid scalar bar label format '%s' of field %s; '%s' is used."),
                                        wxString::FromUTF8(stored), wxString::FromUTF8(field.name),
                                        wxString::FromUTF8(fallback.substr(1))),
                       "YELLOW");
    return fallback;
}

}  // namespace

void Scene3D::ColorByField(const std::string& fieldName, bool storeOnly) {
    if (sceneKind != SceneKind::TimeSeries) return;
    colorFieldName = fieldName;
    if (storeOnly || !filterValid || !currentObject) return;
    filterValid = ApplyFilterExpression(currentObject, FilterText());
    if (!filterValid) return;

    const bool animating = interactionState == InteractionState::Animating;
    FieldInfo* field = fieldName.empty() ? nullptr : currentObject->FindField(fieldName);
    vtkPointSet* shown = currentObject->filteredDataSet
                             ? static_cast<vtkPointSet*>(currentObject->filteredDataSet)
                             : currentObject->dataSet.GetPointer();
    // The array of the field: under the name asked for, else the descriptor's spelling of it. VTK is
    // told the array's own name.
    vtkDataSetAttributes* where = nullptr;
    std::string arrayName;
    if (field && shown) {
        for (const std::string& name : {fieldName, field->name}) {
            const FieldArray found = FindFieldArray(shown, name);
            if (vtkDataArray::SafeDownCast(found.array)) {
                where = found.where;
                arrayName = found.array->GetName();
                break;
            }
        }
    }

    if (where) {
        double range[2] = {field->scalarBarMin, field->scalarBarMax};
        if (field->scalarBarMin == 0 && field->scalarBarMax == 0 &&
            !ApplyRangeFilter(currentObject, field, range, animating)) {
            // No values to colour (a filter that selects nothing): the colouring stays as it was.
            return;
        }
        where->SetActiveScalars(arrayName.c_str());
        if (scalarBarActor) scalarBarActor->VisibilityOff();
        BuildLookupTable(field, range);
        // The scalar range stays what the colour map was handed: during an animation that is the range
        // over all steps, and the mappers must colour by the same range as the bar shows.
        // Values per cell colour by the cell's array even where the points carry active scalars too.
        const bool onCells = shown && where == shown->GetCellData();
        for (vtkMapper* mapper : ColoredMappers(*this)) {
            mapper->SetColorModeToMapScalars();
            if (onCells)
                mapper->SetScalarModeToUseCellFieldData();
            else
                mapper->SetScalarModeToDefault();
            mapper->SelectColorArray(arrayName.c_str());
            mapper->ScalarVisibilityOn();
        }
        if (scalarBarActor) {
            std::string title = field->GetDisplayName();
            if (!field->units.empty()) title += " " + field->units;
            scalarBarActor->SetTitle(title.c_str());
        }
    } else {
        for (vtkMapper* mapper : ColoredMappers(*this)) {
            mapper->SetColorModeToDefault();
            mapper->ScalarVisibilityOff();
            mapper->SetScalarModeToDefault();
        }
        if (scalarBarActor) scalarBarActor->VisibilityOff();
    }
    if (!animating) viewChanged = true;
}

void Scene3D::BuildLookupTable(FieldInfo* field, const double range[2]) {
    if (sceneKind != SceneKind::TimeSeries || !field || !profile) return;
    const bool animating = interactionState == InteractionState::Animating;
    const bool animationRange = animating && useAnimationRange[0] && useAnimationRange[1];

    double given[2];
    if (range) {
        given[0] = range[0];
        given[1] = range[1];
    } else if (!currentObject || !ApplyRangeFilter(currentObject, field, given, animating)) {
        AppBase::ShowInfo(DialogParent(), _("No points selected according to your filter."), _("Zeblin"));
        return;
    }

    vtkSmartPointer<vtkLookupTable> source = profile->GetColorTable(field->lookupTableName);
    if (!source)
        source = field->isDiscrete ? profile->GetDefaultIndexedColorTable()
                                   : profile->GetDefaultScalarColorTable();
    // The mappers and the bar get private copies, so profile edits show only when colouring is rebuilt.
    auto working = vtkSmartPointer<vtkLookupTable>::New();
    if (source) working->DeepCopy(source);

    const std::string labelFormat = LabelFormatFor(*field, *profile, animating);
    if (scalarBarActor) scalarBarActor->SetLabelFormat(labelFormat.c_str());

    if (!field->isDiscrete) {
        if (scalarBarActor) scalarBarActor->SetTextPositionToSucceedScalarBar();
        const double colorRange[2] = {animationRange ? animationColorRange[0] : given[0],
                                      animationRange ? animationColorRange[1] : given[1]};
        auto barTable = vtkSmartPointer<vtkLookupTable>::New();
        barTable->DeepCopy(working);
        for (vtkLookupTable* table : {working.GetPointer(), barTable.GetPointer()}) {
            table->SetTableRange(colorRange[0], colorRange[1]);
            table->Build();
        }
        int labelCount =
            field->scalarBarLabelCount > 0 ? field->scalarBarLabelCount : profile->ScalarBarLabelCount;
        if (colorRange[0] == colorRange[1]) labelCount = 1;
        ApplyColorMap(labelCount, colorRange, barTable, working);
        return;
    }

    if (scalarBarActor) scalarBarActor->SetTextPositionToPrecedeScalarBar();
    if (field->isInteger) {
        working->ResetAnnotations();
        if (!field->valueLabels.empty()) {
            for (const auto& [value, label] : field->valueLabels)
                working->SetAnnotation(vtkVariant(value), label.utf8_string());
        } else {
            const double lo = animationRange ? animationColorRange[0] : given[0];
            const double hi = animationRange ? animationColorRange[1] : given[1];
            if (std::isfinite(lo) && std::isfinite(hi) && hi >= lo) {
                const long long first = static_cast<long long>(lo);
                long long count = static_cast<long long>(hi - lo) + 1;
                if (count > kMaxValueAnnotations) count = kMaxValueAnnotations;
                for (long long k = 0; k < count; ++k)
                    working->SetAnnotation(vtkVariant(static_cast<double>(first + k)),
                                           std::to_string(first + k));
            }
        }
        ApplyColorMap(0, given, nullptr, working);
        return;
    }

    auto transfer = vtkSmartPointer<vtkDiscretizableColorTransferFunction>::New();
    transfer->DiscretizeOn();
    auto opacity = vtkSmartPointer<vtkPiecewiseFunction>::New();
    transfer->SetScalarOpacityFunction(opacity);
    transfer->EnableOpacityMappingOn();
    const vtkIdType colors = working->GetNumberOfTableValues();
    vtkIdType i = 0;
    for (const auto& [value, label] : field->valueLabels) {
        double rgba[4];
        // A table without colours gives every labelled value the table's NaN colour.
        if (colors > 0)
            working->GetTableValue(i % colors, rgba);
        else
            working->GetNanColor(rgba);
        transfer->AddRGBPoint(value, rgba[0], rgba[1], rgba[2]);
        opacity->AddPoint(value, rgba[3]);
        transfer->SetAnnotation(vtkVariant(value), label.utf8_string());
        ++i;
    }
    ApplyColorMap(0, given, nullptr, transfer);
}

void Scene3D::ApplyColorMap(int labelCount, const double range[2], vtkScalarsToColors* barMap,
                            vtkScalarsToColors* map) {
    if (!map) return;
    map->Build();
    if (scalarBarActor) {
        scalarBarActor->SetNumberOfLabels(range[0] == range[1] ? 1 : labelCount);
        scalarBarActor->SetLookupTable(barMap ? barMap : map);
        scalarBarActor->SetVisibility(showScalarBar);
    }
    for (vtkMapper* mapper : ColoredMappers(*this)) {
        mapper->SetLookupTable(map);
        mapper->SetScalarRange(range[0], range[1]);
    }
}

void Scene3D::SetPartColor(int index, bool selected) {
    if (index < 0 || index >= static_cast<int>(objects.size()) || !profile) return;
    SceneData& object = *objects[index];
    if (sceneKind == SceneKind::Assembly) {
        ProfileColor color;
        const ProfileColor& selectedColor = profile->SelectedObjectColor;
        if (object.color[3] != 0) {
            color = selected
                        ? selectedColor
                        : ProfileColor{object.color[0], object.color[1], object.color[2], object.color[3]};
        } else if (selected) {
            color = selectedColor;
        } else {
            vtkSmartPointer<vtkLookupTable> table = profile->GetColorTable("Assembly");
            if (!table) table = profile->GetColorTable("_defaultAssemblyColors");
            const vtkIdType n = table ? table->GetNumberOfTableValues() : 0;
            if (n > 0)
                table->GetTableValue(index % n, color.data());
            else
                color = profile->PointColor;
        }
        if (object.selectionLookupTable) {
            object.selectionLookupTable->SetTableValue(0, color.data());
            object.selectionLookupTable->SetTableValue(1, selectedColor.data());
        }
    } else if (object.actor) {
        const ProfileColor& c = profile->PointColor;
        object.actor->GetProperty()->SetColor(c[0], c[1], c[2]);
        object.actor->GetProperty()->SetOpacity(c[3]);
    }
    if (object.actor && object.actor->GetMapper()) object.actor->GetMapper()->Modified();
}

void Scene3D::ApplyProfile(std::shared_ptr<Profile> newProfile, bool render) {
    if (!newProfile) return;
    {
        Lock lock(AppBase::AppLock());
        // The fields are typed again in place: undo records, tree items, picks, dialogs and the vector
        // definition hold these very objects and descriptors, and must go on seeing the live ones.
        for (auto& object : objects) {
            if (!object || !object->fieldTable) continue;
            for (auto& [name, info] : *object->fieldTable) {
                std::unique_ptr<FieldInfo> fresh(newProfile->CreateFieldInfo(name, "float"));
                // The object's own spelling names its arrays.
                const std::string arrayName = info->name.empty() ? name : info->name;
                *info = *fresh;
                info->name = arrayName;
            }
        }
        profile = newProfile;
        if (renderer) {
            const auto& c = profile->BackgroundColor;
            renderer->SetBackground(c[0], c[1], c[2]);
        }
        for (size_t i = 0; i < partActors.size(); ++i) {
            const int part = static_cast<int>(i);
            // Selected parts stay shown as selected.
            SetPartColor(part, part < static_cast<int>(objects.size()) && objects[i]->isSelected);
            if (partActors[i]) partActors[i]->GetProperty()->SetPointSize(profile->PointSize);
            viewChanged = true;
            const bool shape = !objects.empty() && objects[0]->isShape;
            SetDisplayMode(part, shape ? std::string("Solid") : profile->ViewType, false, false);
        }
    }
    SelectStep(0, false, 0);
    if (render) Render();
}

void Scene3D::ApplyTextStyle(vtkTextProperty* property, const double color[3], int fontSize) {
    if (!property) return;
    std::string face = profile ? std::string(profile->FontName.utf8_str()) : std::string();
    if (face.empty()) face = AppBase::DefaultTextFont().utf8_string();
    if (!face.empty()) {
        std::string path;
        if (FindFontFile(face, path)) {
            property->SetFontFamily(VTK_FONT_FILE);
            property->SetFontFile(path.c_str());
        }
    }
    if (fontSize != 0) property->SetFontSize(fontSize);
    property->BoldOff();
    property->ItalicOff();
    property->ShadowOff();
    if (color) property->SetColor(color[0], color[1], color[2]);
}
