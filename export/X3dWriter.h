#pragma once

#include <wx/string.h>

class ReaderReporter;
class vtkRenderWindow;

// Exports the whole scene of the render window, whatever is selected, as one X3D file: the XML
// encoding when text is set, else the binary encoding. Shows the reporter's "Writing Data" progress
// while it runs. A missing render window or a file that was not made (or is empty) is reported as
// "Unable to write '%s': %s." and gives false.
bool WriteX3dFile(ReaderReporter& reporter, const wxString& path, bool text, vtkRenderWindow* window);
