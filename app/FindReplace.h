#pragma once

#include <wx/fdrepdlg.h>
#include <wx/gdicmn.h>

class wxStyledTextCtrl;

// Where a find/replace dialog goes when it is first shown: its right edge 20 pixels in from the
// owner's right edge and its top 20 pixels below the owner's top, in screen coordinates.
wxPoint FindDialogPosition(const wxRect& ownerScreenRect, const wxSize& dialogSize);

// The toolkit's find/replace dialog, placed at its owner's top right corner on its first showing.
class ZeblinFindReplaceDialog : public wxFindReplaceDialog {
  public:
    ZeblinFindReplaceDialog(wxWindow* owner, wxFindReplaceData* data, const wxString& title, int style = 0);
    bool Show(bool show = true) override;

  private:
    bool placed_ = false;
};

// Find, Find Next, Find Previous, Replace and the dialogs' events of text pages. It works on state
// that the frame keeps (the find and replace data and the one open dialog), so that the texts live
// as long as the frame while the dialogs come and go.
class FindReplaceCommands {
  public:
    FindReplaceCommands(wxWindow* owner, wxFindReplaceData& findData, wxFindReplaceDialog*& findDialog,
                        wxFindReplaceData& replaceData, wxFindReplaceDialog*& replaceDialog);

    void Find();
    void Replace();
    // Without an open Find dialog these show it; otherwise they search the editor (if any) with the
    // Find dialog's text forwards or backwards.
    void FindNext(wxStyledTextCtrl* editor);
    void FindPrevious(wxStyledTextCtrl* editor);

    // Handles wxEVT_FIND, wxEVT_FIND_NEXT, wxEVT_FIND_REPLACE, wxEVT_FIND_REPLACE_ALL and
    // wxEVT_FIND_CLOSE for the editor of the current page (null when there is none).
    void OnDialogEvent(wxFindDialogEvent& event, wxStyledTextCtrl* editor);

  private:
    void ShowDialog(bool replace);
    void SearchStep(wxStyledTextCtrl* editor, const wxFindReplaceData& data);

    wxWindow* owner_;
    wxFindReplaceData& findData_;
    wxFindReplaceDialog*& findDialog_;
    wxFindReplaceData& replaceData_;
    wxFindReplaceDialog*& replaceDialog_;
};
