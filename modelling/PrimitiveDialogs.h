#pragma once

#include "modelling/CreateShapeDialog.h"

class wxRadioBox;
class wxTextCtrl;

// The parameter dialogs of Object > Insert Object. Each is built afresh for every use, so every use
// starts from the defaults; the members hold the values the caller reads after OK.

// A box, its faces with the front (largest Z) or back left out, or its walls of a given thickness.
class CreateBoxDialog : public CreateShapeDialog {
  public:
    void CreateControls() override;

    wxRadioBox* openFacesBox = nullptr;
    wxTextCtrl *depthText = nullptr, *heightText = nullptr, *wallThicknessText = nullptr,
               *widthText = nullptr;
    double depth = 100, height = 100;
    int openFaces = 1;  // 0 none, 1 front, 2 back, 3 front and back; taken from the radio box on OK
    double wallThickness = 2, width = 100;

  protected:
    bool ValuesAccepted() const override;

  private:
    void OnOK(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CreateBoxDialog);
    wxDECLARE_EVENT_TABLE();
};

// A solid plate; one size 0 makes it a flat rectangle.
class CreateSolidBoxDialog : public CreateShapeDialog {
  public:
    void CreateControls() override;

    wxTextCtrl *depthText = nullptr, *heightText = nullptr, *widthText = nullptr;
    double depth = 2, height = 96, width = 96;

  protected:
    bool ValuesAccepted() const override;

  private:
    wxDECLARE_DYNAMIC_CLASS(CreateSolidBoxDialog);
};

// A rectangular base (width along X, height along Z) and the X and Z limits of the top face, depth
// above it along Y.
class CreateWedgeDialog : public CreateShapeDialog {
  public:
    void CreateControls() override;

    wxTextCtrl *depthText = nullptr, *heightText = nullptr, *widthText = nullptr, *xMaxText = nullptr,
               *xMinText = nullptr, *zMaxText = nullptr, *zMinText = nullptr;
    double depth = 100, height = 100, width = 100, xMax = 80, xMin = 20, zMax = 80, zMin = 20;

  protected:
    bool ValuesAccepted() const override;

  private:
    wxDECLARE_DYNAMIC_CLASS(CreateWedgeDialog);
};

class CreateConeDialog : public CreateShapeDialog {
  public:
    void CreateControls() override;

    wxTextCtrl *heightText = nullptr, *baseRadiusText = nullptr, *topRadiusText = nullptr,
               *thicknessText = nullptr;
    double baseRadius = 50, height = 100, topRadius = 20, thickness = 2;

  protected:
    bool ValuesAccepted() const override;

  private:
    wxDECLARE_DYNAMIC_CLASS(CreateConeDialog);
};

class CreateSolidDiskDialog : public CreateShapeDialog {
  public:
    void CreateControls() override;

    wxTextCtrl *radiusText = nullptr, *depthText = nullptr;
    double radius = 48, depth = 2;

  protected:
    bool ValuesAccepted() const override;

  private:
    wxDECLARE_DYNAMIC_CLASS(CreateSolidDiskDialog);
};

class CreatePipeDialog : public CreateShapeDialog {
  public:
    void CreateControls() override;

    wxTextCtrl *lengthText = nullptr, *frontCapText = nullptr, *innerRadiusText = nullptr,
               *outerRadiusText = nullptr, *rearCapText = nullptr;
    double length = 100, innerRadius = 48, frontCapThickness = 0, outerRadius = 50, rearCapThickness = 0;

  protected:
    bool ValuesAccepted() const override;

  private:
    wxDECLARE_DYNAMIC_CLASS(CreatePipeDialog);
};

class CreateTorusDialog : public CreateShapeDialog {
  public:
    void CreateControls() override;

    wxTextCtrl *angleText = nullptr, *torusRadiusText = nullptr, *tubeInnerRadiusText = nullptr,
               *tubeOuterRadiusText = nullptr;
    // The tube's cross-section angles have no field: they stay 0.
    double tubeAngle1 = 0, tubeAngle2 = 0;
    double angle = 0, torusRadius = 45, tubeInnerRadius = 3, tubeOuterRadius = 5;

  protected:
    bool ValuesAccepted() const override;

  private:
    wxDECLARE_DYNAMIC_CLASS(CreateTorusDialog);
};

class CreateSphereDialog : public CreateShapeDialog {
  public:
    void CreateControls() override;

    wxTextCtrl *innerRadiusText = nullptr, *outerRadiusText = nullptr, *angleText = nullptr;
    double innerRadius = 48, outerRadius = 50, angle = 180;

  protected:
    bool ValuesAccepted() const override;

  private:
    wxDECLARE_DYNAMIC_CLASS(CreateSphereDialog);
};
