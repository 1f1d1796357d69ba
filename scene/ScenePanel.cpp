/*
 * Gives a notebook page its content, a text editor or a 3-D scene, and links it to the main frame.
 * The constructor looks the frame up once from the parent, and the pointer stays null when the
 * parent is no SceneHost. Size events go to whichever content the page holds, while caret moves in
 * the editor travel through the frame to its status bar.
 */
#include "scene/ScenePanel.h"

#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <wx/stc/stc.h>

#include "scene/Scene3D.h"
#include "scene/SceneHost.h"

wxIMPLEMENT_CLASS(ScenePanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(ScenePanel, wxPanel)
    EVT_SIZE(ScenePanel::OnSize)
    EVT_STC_UPDATEUI(wxID_ANY, ScenePanel::OnUpdateUI)
wxEND_EVENT_TABLE();
// clang-format on

ScenePanel::ScenePanel(wxWindow* parent, int kind, std::shared_ptr<Profile> pageProfile)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              wxT("panel")),
      pageKind(kind),
      frame(AsSceneHost(parent)),
      profile(std::move(pageProfile)) {}

ScenePanel::~ScenePanel() {
    // Before the toolkit destroys the children: the scene takes its view window with it.
    scene.reset();
}

wxStyledTextCtrl* ScenePanel::CreateTextEditor() {
    textEditor = new wxStyledTextCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxT("stcwindow"));
    textEditor->SetIMEInteraction(wxSTC_IME_INLINE);
    textEditor->SetUseTabs(false);
    textEditor->SetTabWidth(4);
    return textEditor;
}

void ScenePanel::OnSize(wxSizeEvent& event) {
    const wxSize size = GetClientSize();
    if (pageKind == TextPage && textEditor) {
        textEditor->SetSize(size);
    } else if (scene && scene->interactor) {
        // The view window follows through the sizer (or here when the page has none); the render
        // window takes the size at once.
        if (auto* view = dynamic_cast<wxWindow*>(scene->interactor)) {
            if (!GetSizer()) view->SetSize(0, 0, size.x, size.y);
        }
        if (vtkRenderWindow* window = scene->interactor->GetRenderWindow()) window->SetSize(size.x, size.y);
    } else {
        return;  // neither: consumed
    }
    // Passed on so that the panel's own size handling still runs after this handler.
    event.Skip();
}

void ScenePanel::OnUpdateUI(wxStyledTextEvent&) {
    if (pageKind != TextPage || !textEditor || !frame) return;
    const int pos = textEditor->GetCurrentPos();
    const int line = textEditor->LineFromPosition(pos);
    const int column = textEditor->GetColumn(pos);
    frame->SetPageStatusText(this, wxString::Format(_("Line %d, Col %d"), line + 1, column + 1), 1);
}

// Shares ownership, so the object lives at least as long as its tree item.
ZeblinTreeItemData::ZeblinTreeItemData(ScenePanel* itemPage, std::shared_ptr<SceneData> itemObject)
    : page(itemPage), object(std::move(itemObject)) {}

ZeblinTreeItemData::~ZeblinTreeItemData() = default;

// ---- The frame behind pages and scenes ---------------------------------------------------------------

SceneHost* AsSceneHost(wxWindow* window) {
    return dynamic_cast<SceneHost*>(window);
}

SceneHost* FindSceneHost() {
    return wxTheApp ? AsSceneHost(wxTheApp->GetTopWindow()) : nullptr;
}
