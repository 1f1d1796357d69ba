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

// Checks a PLY file before VTK reads it: VTK's PLY reader runs past the end of a truncated or
// corrupted file, past its buffers on misshapen headers and data, and past its point arrays on face
// indices out of range, and brings the process down. Splits lines and words as VTK does and walks the
// header and the element data (ASCII or binary) without keeping them. Refuses, with a reason: a file
// that cannot be opened or is not a PLY file; lines longer than VTK's 4095 bytes; a header without
// vertices with x, y and z first, with faces anywhere but second or without their list of vertex
// indices; counts that the file's bytes cannot hold (before anything is read); data shorter than the
// header declares; a text file whose last line has no line end; a face index outside the vertices.
bool CheckPlyFile(const std::string& path, std::string& reason);

// Checks that a binary STL file holds the triangles its header counts; VTK's reader silently returns
// the part before a cut. Text versus binary is decided as VTK decides it, from the share of non-text
// bytes in the first 256. Text STL files and files that cannot be opened pass (VTK reports those).
bool CheckStlFile(const std::string& path, std::string& reason);

// Checks the indices of an OBJ file's faces, lines and points before VTK reads it: VTK's OBJ reader
// reads its vertex, texture-coordinate and normal arrays at whatever index a face names. Positive
// indices must lie within the lines of their kind in the file, negative ones within those read so far;
// 0 is no index. For VTK's reader (forVtkReader), which crashes on them, a file whose faces use
// texture coordinates must also name no material of 112 bytes or more. Files that cannot be opened
// pass (VTK reports those). facesWithoutNormals, when given, tells whether the file has normals and
// a face that names none: VTK's reader leaves out such faces once any normal index differs from its
// vertex's (see ObjWithEveryFaceNormal).
bool CheckObjFile(const std::string& path, bool forVtkReader, std::string& reason,
                  bool* facesWithoutNormals = nullptr);

// The request's data kind for an OBJ file whose faces need ObjWithEveryFaceNormal.
extern const char* const kObjFacesWithoutNormals;

// A copy of an OBJ file in which every face names a normal, for VTK's reader: a face without one
// names a zero normal added at the end of the file, which ObjFaceNormalsForZeroNormals then replaces.
// Continued lines are joined; nothing else changes. The copy is a memory file, its name a path of
// /proc/self/fd; fd is its descriptor, the caller's to close. False when the file cannot be read.
bool ObjWithEveryFaceNormal(const std::string& path, int& fd, std::string& copyPath);

class vtkPolyData;
// Points of a polygon whose normal is zero (no normal of their own) get the polygon's normal.
void ObjFaceNormalsForZeroNormals(vtkPolyData* polyData);
