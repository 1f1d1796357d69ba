#pragma once

#include <memory>

#include "settings/SetupDialogPanel.h"

class wxChoice;
class wxTextCtrl;

// The "Animation" page: the time each frame is shown, the caption template, the elapsed time's scale
// and format, and the camera rotation ("showcase") with its step and limit.
class EditAnimationSettings : public SetupDialogPanel {
  public:
    EditAnimationSettings() = default;
    explicit EditAnimationSettings(std::shared_ptr<Profile> profile) : SetupDialogPanel(std::move(profile)) {}

    wxTextCtrl* timeText = nullptr;
    wxTextCtrl* titleText = nullptr;
    wxTextCtrl* scaleText = nullptr;
    wxTextCtrl* formatText = nullptr;
    wxChoice* showcaseChoice = nullptr;
    wxTextCtrl* incrementText = nullptr;
    wxTextCtrl* maximumText = nullptr;

  protected:
    void CreateControls() override;
    void WriteToProfile() override;

  private:
    wxDECLARE_DYNAMIC_CLASS(EditAnimationSettings);
    wxDECLARE_EVENT_TABLE();
};
