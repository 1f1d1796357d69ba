#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxDirDialog;
class wxFileDialog;

// What a file or folder dialog of the toolkit hands back once the user has chosen, every byte of each
// name kept. The toolkit's own GetPath and GetPaths give an empty text for a name that is not UTF-8
// (a folder "caf\xe9"), although the chooser has it: such a path is taken from the chooser, through
// the file-name conversion (PathText). A path that is no text even so stays empty, as when nothing was
// chosen.
wxString ChosenPath(const wxFileDialog& dialog);
wxArrayString ChosenPaths(const wxFileDialog& dialog);  // of a dialog that lets the user choose several
wxString ChosenPath(const wxDirDialog& dialog);
