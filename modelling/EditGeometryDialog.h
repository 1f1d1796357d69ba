#pragma once

#include <memory>

#include <wx/dialog.h>

class Scene3D;
class SceneData;
class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// The modeless dialog that centres, scales, turns and moves one object of a page while the page shows
// it. Each action changes the object at once; OK keeps every change as the one "Edit Geometry" undo
// record that SetObject pushed, Cancel (also the close box) puts the object back and takes the record
// away. The frame keeps one dialog and hides it between edits; the fields, the axis and the local
// origin box keep their state from one edit to the next.
class EditGeometryDialog : public wxDialog {
  public:
    EditGeometryDialog();
    // Init, Create and CreateControls; fitted, centred, then moved to (10, 10) on the screen.
    explicit EditGeometryDialog(wxWindow* parent);
    ~EditGeometryDialog() override;

    void Init();
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();

    // Starts an edit of the scene's object: titles the dialog for it, pushes the "Edit Geometry" record
    // and ends a running volume cut.
    void SetObject(Scene3D* scene, const std::shared_ptr<SceneData>& object);
    // The edit of that scene has ended elsewhere: the dialog no longer holds it or its object.
    void ReleaseObject(Scene3D* scene);
    void UpdateInfo();
    // Also notes whether the dialog is meant to be seen (see OnShow).
    bool Show(bool show = true) override;

    Scene3D* GetScene() const { return scene; }
    const std::shared_ptr<SceneData>& GetObject() const { return object; }

    wxStaticText* boundsLine = nullptr;
    wxStaticText* centerLine = nullptr;
    wxCheckBox* localOriginBox = nullptr;
    wxRadioButton* xButton = nullptr;
    wxRadioButton* yButton = nullptr;
    wxRadioButton* zButton = nullptr;
    double angle = 90.0;
    double ratio = 1.0;
    wxStaticText* sizeLine = nullptr;
    double translation[3] = {0, 0, 0};
    wxTextCtrl* angleField = nullptr;
    wxTextCtrl* ratioField = nullptr;
    wxTextCtrl* translationFields[3] = {nullptr, nullptr, nullptr};

  private:
    void OnCenter(wxCommandEvent& event);
    void OnRotate(wxCommandEvent& event);
    void OnScale(wxCommandEvent& event);
    void OnTranslate(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnRedraw(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnShow(wxShowEvent& event);

    // The fields as numbers (the user's locale); false, with nothing changed, when one is not.
    bool ReadFields();
    // The information lines and the page show the changed object.
    void Refresh();
    // The page shows the object as it now is.
    void ShowObject();
    // The edit ends: the scene leaves the edit state and the dialog hides.
    void EndEdit();

    Scene3D* scene = nullptr;  // not owned
    bool shownWanted = false;
    std::shared_ptr<SceneData> object;

    wxDECLARE_DYNAMIC_CLASS(EditGeometryDialog);
    wxDECLARE_EVENT_TABLE();
};
