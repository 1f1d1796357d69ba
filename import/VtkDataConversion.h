#pragma once

#include <string>
#include <vector>

#include <vtkSmartPointer.h>

class vtkAlgorithm;
class vtkDataObject;
class vtkFieldData;
class vtkObject;
class vtkPolyData;

// What the VTK-format readers make of the data objects VTK hands them, kept free of scene types so
// that it can be checked against plain VTK objects.

// The object as poly data: poly data itself, else the outer surface that vtkGeometryFilter extracts
// (composite data sets have the surfaces of all their blocks appended). Null when nothing of the
// object can be shown as a surface (tables, graphs, an empty composite set).
vtkSmartPointer<vtkPolyData> ToPolyData(vtkDataObject* data);

// True when the poly data holds at least one polygon cell.
bool HasPolygons(vtkPolyData* polyData);

// The name with its first character in upper case ("velocity" -> "Velocity").
std::string CapitalizeFirst(const std::string& name);

// The names of the named arrays of the attribute data, in array order. Taken before arrays are
// renamed, split or removed, so that the walk over them is not disturbed by those changes.
std::vector<std::string> NamedArrays(vtkFieldData* attributes);

// Collects the errors VTK reports while a reader runs on this thread, also those that VTK reports
// without setting an error code and those raised by the readers and parsers a generic reader creates
// inside itself (a truncated legacy or XML file, a text STL that does not parse). Errors of other
// threads are not collected. Watches nest; the innermost one collects.
class VtkErrorWatch {
  public:
    explicit VtkErrorWatch(vtkAlgorithm* algorithm = nullptr);
    ~VtkErrorWatch();
    VtkErrorWatch(const VtkErrorWatch&) = delete;
    VtkErrorWatch& operator=(const VtkErrorWatch&) = delete;

    bool HasError() const { return hasError_; }
    // The message of the first error without VTK's source-file line and object address.
    const std::string& FirstError() const { return firstError_; }

    // The first warning. VTK's legacy readers report data they could not read ("Error reading ascii
    // data...") only as warnings.
    const std::string& FirstWarning() const { return firstWarning_; }
    // True when an error, or a warning of data that could not be read, was reported.
    bool HasReadFailure() const;
    // The text of that error or warning.
    const std::string& ReadFailure() const;

    // Called for each error or warning VTK reports on this thread while the watch is the innermost.
    void Record(const char* text, bool isWarning = false);

  private:
    static void OnError(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);

    vtkAlgorithm* algorithm_;
    VtkErrorWatch* outer_;
    unsigned long errorTag_ = 0;
    bool hasError_ = false;
    std::string firstError_;
    std::string firstWarning_;
    std::string firstReadFailure_;
};

// The message of a VTK error text ("ERROR: In file, line n\nvtkClass (0x...): message\n\n").
std::string VtkErrorMessage(const std::string& text);

// Checks that a PLY file is complete before VTK reads it: VTK's PLY reader runs past the end of a
// truncated or corrupted file and brings the process down. Walks the header and the element data
// (ASCII or binary) without keeping them. False with a reason when the file cannot be opened, is not
// a PLY file or holds less data than its header declares.
bool CheckPlyFile(const std::string& path, std::string& reason);

// Checks that a binary STL file holds the triangles its header counts; VTK's reader silently returns
// the part before a cut. Text STL files and files that cannot be opened pass (VTK reports those).
bool CheckStlFile(const std::string& path, std::string& reason);
