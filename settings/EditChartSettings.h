#pragma once

#include <memory>

#include "settings/SetupDialogPanel.h"

class wxGrid;
class wxGridEvent;
class wxMouseEvent;
class wxSpinCtrl;
class wxStaticTextBase;

// The "Charts" page: the charts' text and background colours, their pen width and the ordered list of
// series colours (one grid row each, the colour as the cell's background).
class EditChartSettings : public SetupDialogPanel {
  public:
    EditChartSettings() = default;
    explicit EditChartSettings(std::shared_ptr<Profile> profile) : SetupDialogPanel(std::move(profile)) {}

    void OnColorSampleDClick(wxMouseEvent& event);
    // The colour dialog for a row, or -1 for a new row at the end.
    void EditRowColor(int row);
    void OnAddColor(wxCommandEvent& event);
    void OnDeleteColor(wxCommandEvent& event);
    void OnPresets(wxCommandEvent& event);
    void OnGridCellDClick(wxGridEvent& event);
    void OnGridSelectCell(wxGridEvent& event);
    void OnUpdateDeleteColor(wxUpdateUIEvent& event);
    void OnUpdateAddColor(wxUpdateUIEvent& event);

    // Generic static texts, so that GTK gives them a background and the double-click.
    wxStaticTextBase* textSample = nullptr;
    wxStaticTextBase* backgroundSample = nullptr;
    wxSpinCtrl* penWidthSpin = nullptr;
    wxGrid* colorGrid = nullptr;

  protected:
    void CreateControls() override;
    void WriteToProfile() override;
    // An empty list would read back from the file as the default colours.
    bool CanApply() override;

  private:
    void InsertRow(int row, const wxColour& colour);

    wxDECLARE_DYNAMIC_CLASS(EditChartSettings);
    wxDECLARE_EVENT_TABLE();
};
