// Linked against the platform, base and scene folders alone: the scene model must stand without the
// readers, the views, the writers and the application above it.
#include <gtest/gtest.h>

#include <vector>

#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "scene/FieldInfo.h"
#include "scene/FilterExpression.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

namespace {

// Ten points along x with Temperature = 10 * x.
vtkSmartPointer<vtkPolyData> TemperatureLine() {
    vtkNew<vtkPoints> points;
    vtkNew<vtkFloatArray> temperature;
    temperature->SetName("Temperature");
    for (int i = 0; i < 10; ++i) {
        points->InsertNextPoint(i, 0, 0);
        temperature->InsertNextValue(10.0f * i);
    }
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(points);
    data->GetPointData()->AddArray(temperature);
    return data;
}

}  // namespace

TEST(SceneLayer, BuildsFiltersAndReadsASceneObjectWithoutTheLayersAbove) {
    std::vector<wxString> log;
    LogSink previousLog = SetLogSink([&](const wxString& text, const wxString&) { log.push_back(text); });

    auto object = std::make_shared<SceneData>(nullptr);
    object->InitFromPointSet(TemperatureLine());
    EXPECT_EQ(object->pointCount, 10);
    EXPECT_DOUBLE_EQ(object->bounds[1], 9.0);

    Profile profile;
    FieldInfo* temperature =
        object->fieldTable->emplace("Temperature", profile.CreateFieldInfo("Temperature", "float"))
            .first->second.get();
    ASSERT_EQ(object->FindField("temperature"), temperature);

    std::vector<std::string> tokens;
    TokenizeFilterExpression("Temperature >= 50 and X < 8", tokens);
    FilterParseResult parsed = ParseFilterTokens(
        tokens, [&](const std::string& name) { return object->FindField(name) != nullptr; });
    ASSERT_EQ(parsed.error, FilterError::None);
    std::vector<FilterOperand> operands(2);
    operands[0].array = vtkDataArray::SafeDownCast(object->GetUnfilteredArray(temperature));
    operands[1].coordinate = 0;
    object->filteredDataSet = ApplyParsedFilter(object->dataSet, parsed.filter, operands);
    ASSERT_TRUE(object->filteredDataSet);

    auto filtered = vtkDataArray::SafeDownCast(object->GetFilteredArray(temperature));
    ASSERT_TRUE(filtered);
    std::vector<double> values;
    for (vtkIdType i = 0; i < filtered->GetNumberOfTuples(); ++i) values.push_back(filtered->GetTuple1(i));
    EXPECT_EQ(values, (std::vector<double>{50, 60, 70}));

    double range[2];
    EXPECT_TRUE(object->GetFieldRange(temperature, range, false, false));
    EXPECT_DOUBLE_EQ(range[0], 0);  // the range of the whole object, not of its filtered copy
    EXPECT_DOUBLE_EQ(range[1], 90);
    EXPECT_FALSE(log.empty());  // the range reached the message-log route of the base layer
    SetLogSink(previousLog);
}

TEST(SceneLayer, MessageBoxesOfTheSceneReachTheBaseLayersSink) {
    std::vector<wxString> boxes;
    MessageSink previous = AppBase::SetMessageSink(
        [&](MessageKind, wxWindow*, const wxString& message, const wxString&) { boxes.push_back(message); });
    AppBase::ShowError(nullptr, "scene message");
    AppBase::SetMessageSink(previous);
    EXPECT_EQ(boxes, std::vector<wxString>{"scene message"});
}
