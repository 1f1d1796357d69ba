#pragma once

#include <memory>

#include <wx/string.h>

#include "import/ReaderContext.h"

// Every reader of the dispatch table in Scene3D::LoadFile. Each keeps the reader contract: it empties
// objects first, reports its own failure through context.reporter and returns false, and returns true
// only with its new objects in the list. The context carries the scene, the thread flag, the abort
// flag and the profile; the remaining arguments are the reader's own, in a fixed order.

// Delimited text: csvMode turns header detection on ("csv"); "dat" and "txt" take the profile's fields.
bool ReadDelimitedTextFile(ReaderContext& context, bool csvMode, const wxString& fileName,
                           const wxString& groupName, bool generatePointIds, int everyNth,
                           SceneDataList& objects);

// Nodal results of a finite-element model (the ".out" companion of a ".fe" file).
bool ReadNodalResultsFile(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                          SceneDataList& objects, const std::shared_ptr<SceneData>& feMesh);

bool ReadImageAsLithophane(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                           bool invertLithophane, double lithophaneScale, SceneDataList& objects);
bool ReadImageAsImageStack(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                           SceneDataList& objects);
bool ReadLsDynaD3plot(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                      bool generatePointIds, SceneDataList& objects);
bool ReadFeFileAsShapes(ReaderContext& context, bool singlePart, const wxString& fileName,
                        const wxString& groupName, SceneDataList& objects);
bool ReadFeFileAsMesh(ReaderContext& context, bool singlePart, const wxString& fileName,
                      const wxString& groupName, SceneDataList& objects);
bool ReadIgesFile(ReaderContext& context, bool singlePart, const wxString& fileName,
                  const wxString& groupName, bool generatePointIds, SceneDataList& objects);
bool ReadStepFile(ReaderContext& context, bool singlePart, const wxString& fileName,
                  const wxString& groupName, bool generatePointIds, SceneDataList& objects);
bool ReadStepFileWithNames(ReaderContext& context, bool singlePart, const wxString& fileName,
                           const wxString& groupName, bool generatePointIds, SceneDataList& objects);
bool ReadObjFileAsMesh(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                       SceneDataList& objects);
bool ReadObjFileAsShape(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                        bool generatePointIds, SceneDataList& objects);
bool ReadPlyFile(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                 SceneDataList& objects);
bool ReadStlFileAsMesh(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                       SceneDataList& objects);
bool ReadStlFileAsShape(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                        bool generatePointIds, SceneDataList& objects);
bool ReadVtkFile(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                 bool generatePointIds, SceneDataList& objects);
bool ReadVtpFile(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                 bool generatePointIds, SceneDataList& objects);
bool ReadDicomFile(ReaderContext& context, bool singlePart, const wxString& fileName,
                   const wxString& groupName, bool generatePointIds, SceneDataList& objects);
bool ReadDemFile(ReaderContext& context, const wxString& fileName, SceneDataList& objects);

// The refusal of a reader that this build does not have yet: "Unable to read '%s': %s." with a reason.
bool RefuseUnavailableReader(ReaderContext& context, const wxString& fileName, SceneDataList& objects);
