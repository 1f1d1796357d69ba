#pragma once

#include <functional>

#include <wx/panel.h>
#include <wx/string.h>

class wxCheckBox;

// The three boxes that the Save Assembly As dialog shows below its file chooser, in one row: "Save as
// &Text", "Selected &Objects Only", "Save as &Faces". The file dialog creates the panel when it is
// shown (CreateOpenFileControls is its extra-control creator) and destroys it; every dialog starts
// with the boxes unchecked.
class OpenFileControls : public wxPanel {
  public:
    explicit OpenFileControls(wxWindow* parent);
    ~OpenFileControls() override;

    wxCheckBox* facesCheckBox = nullptr;         // the faces flag of the STEP writer
    wxCheckBox* textCheckBox = nullptr;          // the text flag of the STL, VTK and VTP writers
    wxCheckBox* selectedOnlyCheckBox = nullptr;  // only the selected objects are written
};

// The creator that wxFileDialog::SetExtraControlCreator takes.
wxWindow* CreateOpenFileControls(wxWindow* parent);

// What the Save Assembly As dialog answers: the path (empty for Cancel) and the three boxes.
struct SaveAssemblyChoice {
    wxString path;
    bool text = false;
    bool selectedOnly = false;
    bool faces = false;
};

// Reads the boxes of the dialog's extra control into choice; false (choice unchanged) when the control
// is not an OpenFileControls.
bool ReadOpenFileControls(wxWindow* control, SaveAssemblyChoice& choice);

// The question of Save Assembly As: a file dialog in save mode that asks before it overwrites, with the
// three boxes. Tests replace it, since GTK's file dialog cannot be driven from a test.
using SaveAssemblyPrompt =
    std::function<SaveAssemblyChoice(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                     const wxString& folder, const wxString& name)>;

// Asks through the installed prompt, else through the toolkit's file dialog (window name "filedlg").
SaveAssemblyChoice AskSaveAssemblyPath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                       const wxString& folder, const wxString& name);

// Replaces the prompt; an empty function restores the file dialog. Returns the previous prompt.
SaveAssemblyPrompt SetSaveAssemblyPrompt(SaveAssemblyPrompt prompt);
