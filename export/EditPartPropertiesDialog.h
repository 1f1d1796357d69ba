#pragma once

#include <memory>

#include <wx/dialog.h>

class SceneData;
class wxPropertyGrid;

// The property dialog of one part or one picked sub-shape: a property grid of the part's values for the
// analysis export. The dialog lives, hidden between showings, until the part properties are reset, so
// its grid holds the values the export reads.
class EditPartPropertiesDialog : public wxDialog {
  public:
    EditPartPropertiesDialog(std::shared_ptr<SceneData> part, wxWindow* parent, wxWindowID id,
                             const wxString& title);

    std::shared_ptr<SceneData> part;
    wxPropertyGrid* propertyGrid = nullptr;  // a child of the dialog
};
