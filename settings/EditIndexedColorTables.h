#pragma once

#include <memory>

#include "settings/ColorTablePage.h"
#include "settings/SetupDialogPanel.h"

class wxGrid;
class wxGridEvent;

// The "Discrete Colors" page: indexed tables, one colour with its opacity per category, edited as the
// rows of a grid (the colour as the background of column 0, the opacity as text in column 1).
class EditIndexedColorTables : public ColorTablePage {
  public:
    EditIndexedColorTables() = default;
    explicit EditIndexedColorTables(std::shared_ptr<Profile> profile) : ColorTablePage(std::move(profile)) {}

    // A row at `row` of the colour (components 0 to 1, alpha the opacity).
    void InsertColorRow(int row, const ProfileColor& colour);
    void InsertOpaqueColorRow(int row, const wxColour& colour);
    // The colour dialog for a row, or -1 for a new row at the end.
    void EditRowColor(int row);

    void OnAddColor(wxCommandEvent& event);
    void OnDeleteColor(wxCommandEvent& event);
    void OnPresets(wxCommandEvent& event);
    void OnGridCellDClick(wxGridEvent& event);
    void OnGridSelectCell(wxGridEvent& event);
    void OnGridCellChanged(wxGridEvent& event);
    void OnUpdateDeleteColor(wxUpdateUIEvent& event);

    wxButton* addColorButton = nullptr;
    wxGrid* colorGrid = nullptr;
    wxButton* deleteColorButton = nullptr;
    wxButton* presetsButton = nullptr;

  protected:
    void CreateControls() override;
    bool IsIndexedPage() const override { return true; }
    std::string DefaultTableName() const override { return "_defaultIndexedColors"; }
    void ShowTable(vtkLookupTable* table, int selection) override;
    void PrepareNewTable() override;
    void NewTableShown() override { MarkModified(); }
    vtkSmartPointer<vtkLookupTable> MakeTable() const override;
    // A table without colours would leave the scenes nothing to map a category to.
    bool CanApply() override;

  private:
    wxDECLARE_DYNAMIC_CLASS(EditIndexedColorTables);
    wxDECLARE_EVENT_TABLE();
};
