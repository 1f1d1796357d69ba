#pragma once

#include <functional>

#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/string.h>

class wxCheckBox;
class wxStaticText;

// How many parts Save Assembly As would write: all of the page's, or the selected ones.
struct SaveAssemblyParts {
    size_t all = 0;
    size_t selected = 0;
};

// The three boxes that the Save Assembly As dialog shows below its file chooser, in one row: "Save as
// &Text", "Selected &Objects Only", "Save as &Faces", and under them a note that says which types write
// each part to a file of its own (and whether the parts to be written are several) and which types
// "Save as Text" applies to, from the writers' table. The file dialog creates the panel when it is
// shown (CreateOpenFileControls is its extra-control creator) and destroys it; every dialog starts
// with the boxes unchecked. The counts come from the dialog when it is a SaveAssemblyFileDialog.
class OpenFileControls : public wxPanel {
  public:
    explicit OpenFileControls(wxWindow* parent);
    ~OpenFileControls() override;

    wxCheckBox* facesCheckBox = nullptr;         // the faces flag of the STEP writer
    wxCheckBox* textCheckBox = nullptr;          // the text flag of the STL, VTK and VTP writers
    wxCheckBox* selectedOnlyCheckBox = nullptr;  // only the selected objects are written
    wxStaticText* note = nullptr;                // per-part files and "Save as Text", as they stand

    // The note for the parts that would be written.
    static wxString NoteText(size_t parts);

  private:
    void UpdateNote();

    SaveAssemblyParts parts_;
    int wrapWidth_ = 0;  // the note's lines are at most as wide as the row of boxes
};

// The Save Assembly As file dialog: it tells its extra controls how many parts there are.
class SaveAssemblyFileDialog : public wxFileDialog {
  public:
    SaveAssemblyFileDialog(wxWindow* parent, const wxString& title, const wxString& folder,
                           const wxString& name, const wxString& wildcard, SaveAssemblyParts parts);
    const SaveAssemblyParts parts;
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

// The question of Save Assembly As: a file dialog in save mode with the three boxes. It does not ask
// before it overwrites: the command asks about every file the write would replace, which for several
// parts are not the chosen one. Tests replace it, since GTK's file dialog cannot be driven from a test.
using SaveAssemblyPrompt =
    std::function<SaveAssemblyChoice(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                     const wxString& folder, const wxString& name)>;

// Asks through the installed prompt, else through the toolkit's file dialog (window name "filedlg").
SaveAssemblyChoice AskSaveAssemblyPath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                       const wxString& folder, const wxString& name,
                                       SaveAssemblyParts parts = SaveAssemblyParts());

// Replaces the prompt; an empty function restores the file dialog. Returns the previous prompt.
SaveAssemblyPrompt SetSaveAssemblyPrompt(SaveAssemblyPrompt prompt);
