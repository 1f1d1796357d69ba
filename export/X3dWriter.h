#pragma once

#include <wx/string.h>

class vtkRenderWindow;

// Exports the whole scene of the render window, whatever is selected, as one X3D file: the XML
// encoding when text is set, else the binary encoding. Shows the "Writing Data" dialog while it runs.
// A missing render window or a file that was not made (or is empty) is shown as "Unable to write
// '%s': %s." and gives false.
bool WriteX3dFile(const wxString& path, bool text, vtkRenderWindow* window);
