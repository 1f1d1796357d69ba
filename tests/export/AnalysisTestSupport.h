/*
 * Builds labelled point clouds in memory, collects what a callback writes to an AnalysisOutput as
 * one string, and opens the export and part dialogs far enough to reach their property grids. A
 * test packs a kind and a part index into a label, puts it in a CloudPoint and lets MakeCloud
 * store it beside the point. The grids belong to their dialogs, so they are usable only while the
 * AnalysisDialogs that made them lives.
 */
#pragma once

// Clouds, templates and property grids for the tests of the plain analysis data file.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vtkDoubleArray.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTypeUInt32Array.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

#include "ExportTestSupport.h"
#include "PropertyTestSupport.h"
#include "export/AnalysisDataFile.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/ExportAnalysisDataDialog.h"
#include "support/TestSupport.h"

namespace zeblin::test::analysis {

struct CloudPoint {
    double x, y, z;
    uint32_t label;  // kind << 16 | part index
};

// A cloud as the point-cloud generation hands it over: points and their "SceneIndex" labels.
inline vtkSmartPointer<vtkPolyData> MakeCloud(const std::vector<CloudPoint>& cloudPoints,
                                              bool intLabels = false) {
    vtkNew<vtkPoints> points;
    vtkSmartPointer<vtkDataArray> labels;
    // The same labels in a signed array; kinds must then stay below 32768 to fit an int.
    if (intLabels)
        labels = vtkSmartPointer<vtkIntArray>::New();
    else
        labels = vtkSmartPointer<vtkTypeUInt32Array>::New();
    labels->SetName("SceneIndex");
    for (const CloudPoint& p : cloudPoints) {
        points->InsertNextPoint(p.x, p.y, p.z);
        // A double holds every 32-bit integer exactly, so the label survives the detour.
        labels->InsertNextTuple1(static_cast<double>(p.label));
    }
    auto cloud = vtkSmartPointer<vtkPolyData>::New();
    cloud->SetPoints(points);
    cloud->GetPointData()->AddArray(labels);
    return cloud;
}

// The part is not masked and must stay below 65536, or it spills into the kind: Label(2, 3) is
// 131075.
constexpr uint32_t Label(uint32_t kind, uint32_t part) {
    return kind << 16 | part;
}

// The bytes an output gets, through a temporary C stream.
inline std::string Captured(const std::function<void(AnalysisOutput&)>& write) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    // The expectation above does not stop the function, so a missing stream has to return here.
    if (!file) return std::string();
    {
        AnalysisOutput out(file);
        write(out);
        EXPECT_TRUE(out.Flush());
    }
    // C demands a repositioning between writing and reading one stream.
    std::rewind(file);
    std::string bytes;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// The export dialog of a template and part dialogs, as the export command makes them, under one frame.
class AnalysisDialogs {
  public:
    AnalysisDialogs() { frame = new wxFrame(nullptr, wxID_ANY, "analysis"); }
    ~AnalysisDialogs() {
        // The dialogs go before the frame that is their parent.
        for (wxDialog* dialog : dialogs) dialog->Destroy();
        frame->Destroy();
    }
    AnalysisDialogs(const AnalysisDialogs&) = delete;
    AnalysisDialogs& operator=(const AnalysisDialogs&) = delete;

    wxPropertyGrid* ExportGrid(const std::shared_ptr<ExportTemplate>& exportTemplate) {
        // The template goes in as a bare pointer, so the caller keeps its shared_ptr while using
        // the grid.
        auto* dialog =
            new ExportAnalysisDataDialog(frame, 10000, "Export Analysis Data", exportTemplate.get(), nullptr);
        dialogs.push_back(dialog);
        return dialog->propertyGrid;
    }
    wxPropertyGrid* PartGrid(const std::shared_ptr<ExportTemplate>& exportTemplate,
                             const std::string& part = "part") {
        auto* dialog =
            new EditPartPropertiesDialog(MakeObject(nullptr, part), exportTemplate, frame, wxID_ANY, "part");
        dialogs.push_back(dialog);
        return dialog->propertyGrid;
    }

    wxFrame* frame = nullptr;
    std::vector<wxDialog*> dialogs;
};

}  // namespace zeblin::test::analysis
