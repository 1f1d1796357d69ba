#pragma once

#include <array>
#include <memory>

#include "settings/SetupDialogPanel.h"

class wxButton;
class wxChoice;
class wxMouseEvent;
class wxSpinCtrl;
class wxStaticTextBase;
class wxTextCtrl;

// The "General" page: the four display colours, the background image, the font of the views' texts,
// the unselected opacity, the view type, the point size and quality, the default fields, the size
// field, the vectors and the part-name filter.
class EditGeneralSettings : public SetupDialogPanel {
  public:
    EditGeneralSettings() = default;
    explicit EditGeneralSettings(std::shared_ptr<Profile> profile) : SetupDialogPanel(std::move(profile)) {}

    void OnColorSampleDClick(wxMouseEvent& event);
    void OnFontDClick(wxMouseEvent& event);
    void OnBrowseImage(wxCommandEvent& event);

    // The colour samples are generic static texts: a GTK label has no window of its own, so it would
    // get neither the double-click nor a background colour.
    wxStaticTextBase* backgroundSample = nullptr;
    wxTextCtrl* backgroundImageText = nullptr;
    wxButton* browseButton = nullptr;
    wxTextCtrl* defaultFieldText = nullptr;
    wxTextCtrl* defaultFieldListText = nullptr;
    wxStaticTextBase* fontSample = nullptr;
    wxTextCtrl* nameFilterText = nullptr;
    wxStaticTextBase* pointSample = nullptr;
    wxSpinCtrl* pointSizeSpin = nullptr;
    wxSpinCtrl* pointQualitySpin = nullptr;
    wxStaticTextBase* selectedSample = nullptr;
    wxTextCtrl* sizeFieldText = nullptr;
    wxStaticTextBase* textSample = nullptr;
    wxTextCtrl* vectorsText = nullptr;
    // The unselected opacity between building and applying.
    double opacityValue = 0.2;
    wxTextCtrl* opacityText = nullptr;
    wxChoice* viewTypeChoice = nullptr;

  protected:
    void CreateControls() override;
    void WriteToProfile() override;

  private:
    // The text, background, point and selected samples.
    std::array<wxWindow*, 4> ColourSamples() const;

    wxDECLARE_DYNAMIC_CLASS(EditGeneralSettings);
    wxDECLARE_EVENT_TABLE();
};
