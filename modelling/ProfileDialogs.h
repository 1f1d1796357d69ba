#pragma once

#include <utility>
#include <vector>

#include "modelling/CreateShapeDialog.h"

class wxRadioBox;
class wxTextCtrl;

// The dialogs of the extrusion and the revolution: a number, an X-Y outline typed one point a line
// (modelling/ProfileCoordinates.h) and an axis X, Y or Z. The frame keeps each one once made, so a
// later use shows the user's last text, choice and value again.
class ProfileShapeDialog : public CreateShapeDialog {
  public:
    wxRadioBox* axisBox = nullptr;
    wxTextCtrl* valueText = nullptr;
    wxTextCtrl* coordinatesText = nullptr;
    // The outline the last OK rule read.
    std::vector<std::pair<double, double>> points;

    // What OK does before it ends the dialog: the unit vector of the chosen axis.
    void TakeAxisChoice();

  protected:
    // The value field (bound to value, which starts at initialValue), the coordinate text and the
    // radio box titled axisTitle with the choice initialAxis (0 X, 1 Y, 2 Z).
    void BuildControls(const wxString& valueLabel, double* value, double initialValue,
                       const wxString& axisTitle, int initialAxis);
    // The unit vector of the axis chosen on OK.
    virtual double* AxisVector() = 0;
    bool ValuesAccepted() const override { return true; }

  private:
    // The OK rule: a complete transfer, the value's own rule, then the coordinate text.
    void OnUpdateProfileOK(wxUpdateUIEvent& event);
    void OnOK(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The outline swept along X, Y or Z (Z at first) by a length greater than 0 (100 at first).
class CreateExtrusionDialog : public ProfileShapeDialog {
  public:
    void CreateControls() override;

    double length = 100.0;
    double direction[3] = {0, 0, 0};

  protected:
    double* AxisVector() override { return direction; }
    bool ValuesAccepted() const override { return length > 0; }

  private:
    wxDECLARE_DYNAMIC_CLASS(CreateExtrusionDialog);
};

// The outline turned about X, Y or Z (Y at first) by any angle in degrees (0, a full turn, at first).
class CreateRevolutionDialog : public ProfileShapeDialog {
  public:
    void CreateControls() override;

    double angle = 0.0;
    double axis[3] = {0, 0, 0};

  protected:
    double* AxisVector() override { return axis; }

  private:
    wxDECLARE_DYNAMIC_CLASS(CreateRevolutionDialog);
};
