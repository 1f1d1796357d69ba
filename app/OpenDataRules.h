#pragma once

#include <functional>
#include <optional>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "scene/SceneKinds.h"

// The rules of an open request that need no window: the data-file filter, the name fix-ups, which
// dialog a file gets, which page the files go to, and which drops are taken.

// The wildcard text of data files (label|patterns, 16 entries), translated. The Open File dialog and
// the file browser pane show the same entries in the same order.
wxString DataFileFilter();

// The highest valid entry index of a wildcard text: the number of "|" divided by two.
int MaxFilterIndex(const wxString& filter);

// The index itself when it names an entry of the filter, else the last entry ("All files").
int ClampFilterIndex(int index, const wxString& filter);

// One chosen file named "...d3plot.csv" that does not exist stands for the LS-DYNA file of the same
// name without the extension (file dialogs append the filter's extension to what was typed).
void FixD3plotSelection(wxArrayString& paths, const std::function<bool(const wxString&)>& exists);

// A 2-D image by its extension (an image row of the readers' table), in any letter case.
bool IsImageExtension(const wxString& extension);

// Where the files of a request go.
struct OpenTarget {
    SceneKind sceneKind = SceneKind::TimeSeries;  // a time series, an assembly or an image stack
    bool append = false;  // into the current page's scene
};

// currentSceneKind is the kind of the current page's scene, none without one. Appending needs a
// scene that is not a chart page; a 2-D image without lithophane and a DICOM file always get an image
// page, a DICOM file a new one.
OpenTarget ChooseOpenTarget(bool imageRequest, const wxString& extension, bool assemblyMode, bool append,
                            std::optional<SceneKind> currentSceneKind);

// The extension of a path's file name (after its last dot; empty without one).
wxString FileNameExtension(const wxString& path);

// A drop is taken when every file's extension, in lower case, is one of the supported ones (the
// readers' table's, filled at start-up) or the readers' table takes the file by its name (LS-DYNA's
// "d3plot", "d3plot01"); an empty drop is taken too (and opens nothing).
bool AcceptDroppedFiles(const wxArrayString& files, const wxArrayString& supportedExtensions);
