#pragma once

#include <memory>

#include "settings/ColorTablePage.h"

class wxMouseEvent;
class wxSpinCtrl;
class wxStaticTextBase;
class wxTextCtrl;

// The "Scalar Colors" page: gradient tables, each a hue range from the colour of the lowest value to
// the colour of the highest and a number of colours. With "(Default)" it also edits the profile's
// scalar-bar label count and format.
class EditScalarColorTables : public ColorTablePage {
  public:
    EditScalarColorTables() = default;
    explicit EditScalarColorTables(std::shared_ptr<Profile> profile) : ColorTablePage(std::move(profile)) {}

    // Blue for the minimum, red for the maximum, 64 colours; the page is then not modified.
    void SetDefaultGradient();
    void OnColorSampleDClick(wxMouseEvent& event);
    void OnUpdateAddTable(wxUpdateUIEvent& event);

    // Generic static texts, so that GTK gives them a background and the double-click.
    wxStaticTextBase* maximumSample = nullptr;
    wxStaticTextBase* minimumSample = nullptr;
    wxSpinCtrl* colorCountSpin = nullptr;
    wxSpinCtrl* labelCountSpin = nullptr;
    wxTextCtrl* labelFormatText = nullptr;

  protected:
    void CreateControls() override;
    bool IsIndexedPage() const override { return false; }
    std::string DefaultTableName() const override { return "_defaultScalarColors"; }
    void ShowTable(vtkLookupTable* table, int selection) override;
    void PrepareNewTable() override { SetDefaultGradient(); }
    vtkSmartPointer<vtkLookupTable> MakeTable() const override;
    void WriteDefaultExtras() override;

  private:
    wxDECLARE_DYNAMIC_CLASS(EditScalarColorTables);
    wxDECLARE_EVENT_TABLE();
};

// The hue of a colour, 0 to 1 around the colour circle.
double HueOf(const wxColour& colour);
// The fully saturated, full-value colour of a hue.
wxColour ColourOfHue(double hue);
