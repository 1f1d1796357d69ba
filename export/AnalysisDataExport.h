#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <vtkSmartPointer.h>

#include "export/AnalysisDataFile.h"

class ExportTemplate;
class ReaderReporter;
class vtkPolyData;
class wxPropertyGrid;
class wxWindow;

// Makes the export's point cloud for the point size and fills the grid list, one part grid per part
// index; null when no cloud was made (it has said why where there was something to say).
using AnalysisCloudMaker =
    std::function<vtkSmartPointer<vtkPolyData>(double pointSize, std::vector<wxPropertyGrid*>& grids)>;

// One plain analysis data export: checks the template's formats, asks for the output path (the save
// prompt over the parent), makes the cloud, writes the file under the reporter's progress "Export
// Analysis Data", and after a complete write sets the export folder and logs "Created Analysis Input
// file '%s'.". Every failure is the reporter's error, its number followed by its cause in words; a
// cancel anywhere ends it without a message. The file replaces one of that name only once it is whole:
// after a failure, a cancel or an exception a file of that name is as it was, and no other is left.
void ExportAnalysisDataFile(ReaderReporter& reporter, wxWindow* parent, const ExportTemplate& exportTemplate,
                            wxPropertyGrid* exportGrid, int32_t objectCount,
                            const AnalysisCloudMaker& makeCloud);

// The progress dialog's value and message after written of total points: the whole percentage, at most
// 99, and "Wrote %s of %s points." with both counts in the user's digit grouping.
int AnalysisProgressValue(uint64_t written, uint64_t total);
wxString AnalysisProgressMessage(uint64_t written, uint64_t total);
