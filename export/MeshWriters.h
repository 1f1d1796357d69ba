#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <vtkSmartPointer.h>
#include <wx/string.h>

#include "export/SaveFiles.h"

class ReaderReporter;
class SceneData;
class vtkDataSet;
class vtkUnstructuredGrid;

// The writers of scene objects and generated meshes as mesh files, through VTK's writers (STL through
// our own, which writes what VTK's STL writer writes). Each takes the reporter, the path the user
// chose, its flags and the objects; it reports its own failure as the reporter's error, returns true
// only when everything was written, and leaves every file it would replace as it was otherwise: the
// files of one save are put in place together once all of them are complete (SaveFiles), so a
// failure or Cancel on the third part leaves the first two as they were as well. A failure's message
// gives VTK's number with its cause in words ("Unable to write '/x/a.stl': 20007 (No space left on
// device)."). Numbers are written with "." whatever the interface language. The VTK, VTP and mesh
// writers show the reporter's "Writing Data" progress; Cancel there stops the save, and nothing of it
// is put in place.
//
// File names: folder and extension always stay those of the chosen path. With the per-part flag the
// OBJ, PLY and STL writers name each file after the object's part name; without it every object goes
// to the chosen path (callers then pass one). VTK and VTP of more than one object name each file
// "<chosen name>_<source base name>"; when objects share a source base name (the parts of one
// assembly file) the part name is added, then a number, so that no file overwrites another. Empty
// names add nothing, not even their separator.

using SceneObjectList = std::vector<std::shared_ptr<SceneData>>;

// The value the writing progress shows after element k (from 0) of n has been written: the integer
// part of 100 (k + 1) / n, at most 99, so the dialog never reads 100 while the writer runs.
int WritingProgressValue(size_t k, size_t n);

// True when no two objects have part names that are equal ignoring case (also for an empty list).
bool CheckUniquePartNames(const SceneObjectList& objects);

// The file each object is written to, in list order.
std::vector<wxString> PartFilePaths(const wxString& path, bool perPart, const SceneObjectList& objects);
std::vector<wxString> SeriesFilePaths(const wxString& path, const SceneObjectList& objects);
// The files WriteStlFile writes: those of the surface objects only.
std::vector<wxString> StlFilePaths(const wxString& path, bool perPart, const SceneObjectList& objects);

// The writers of scene objects add the files they put in place to `written` when it is given, each
// once, in the order written; none after a failure.

// Wavefront OBJ; refuses part names that are not unique, with or without the per-part flag.
bool WriteObjFile(ReaderReporter& reporter, const wxString& path, bool perPart,
                  const SceneObjectList& objects, std::vector<wxString>* written = nullptr);
// PLY, ASCII when text, else binary; no colour properties.
bool WritePlyFile(ReaderReporter& reporter, const wxString& path, bool perPart, bool text,
                  const SceneObjectList& objects, std::vector<wxString>* written = nullptr);
// STL of the surface objects of the list (a CAD part from the faces of its triangulation, whatever its
// display mode; another object when one of its cells is a triangle or more), with the polygons ordered
// consistently and their orientation kept, and polygons of more than three corners triangulated. No
// surface object at all is a failure.
bool WriteStlFile(ReaderReporter& reporter, const wxString& path, bool perPart, bool text,
                  const SceneObjectList& objects, std::vector<wxString>* written = nullptr);
// The same for one file of a larger save (an OpenFOAM case), which puts it in place with the others;
// answering is asked every few thousand triangles while the file is made, and lets the progress
// answer when that is due (false: Cancel, which says nothing).
SaveFiles::Outcome WriteStlFileInto(ReaderReporter& reporter, SaveFiles& save, const wxString& path,
                                    bool text, const SceneObjectList& objects,
                                    const std::function<bool()>& answering);
// The VTK and VTP files of objects hold their geometry and the fields of their field tables, none of
// the program's own arrays; a CAD part gives the faces of its triangulation.
// VTK legacy file, second line "Zeblin 3.0.0.0": an unstructured grid of vertices, lines, polygons
// (poly-vertices, poly-lines and strips split into those), as every reader of legacy files takes.
bool WriteVtkFile(ReaderReporter& reporter, const wxString& path, bool text, const SceneObjectList& objects,
                  std::vector<wxString>* written = nullptr);
// VTK XML poly data, ASCII or binary (inline, not appended).
bool WriteVtpFile(ReaderReporter& reporter, const wxString& path, bool text, const SceneObjectList& objects,
                  std::vector<wxString>* written = nullptr);
// Generated meshes that are no scene objects, each to the chosen path (callers pass one).
bool WriteVtkMeshFile(ReaderReporter& reporter, const wxString& path, bool text,
                      const std::vector<vtkSmartPointer<vtkUnstructuredGrid>>& grids);
// Poly data as they are; any other data set (a 3-D triangulation, for one) as its outer surface.
bool WriteVtpMeshFile(ReaderReporter& reporter, const wxString& path, bool text,
                      const std::vector<vtkSmartPointer<vtkDataSet>>& meshes);
