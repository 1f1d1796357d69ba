#pragma once

#include <wx/string.h>

class ReaderReporter;
class vtkRenderWindow;

// Exports the whole scene of the render window, whatever is selected, as one X3D file: the XML
// encoding when text is set, else the binary encoding. Shows the reporter's "Writing Data" progress
// while it runs. The file replaces one of that name only once it is whole. A missing render window or
// nothing exported is reported as "Unable to write '%s': Write failed.", a file that cannot be made or
// written with the cause in words ("Write failed (No space left on device)"); both give false.
bool WriteX3dFile(ReaderReporter& reporter, const wxString& path, bool text, vtkRenderWindow* window);
