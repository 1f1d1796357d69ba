// Opening data files: the Open File command, the open request with its option dialogs, and dropped
// files.
#include <memory>

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "app/FileBrowser.h"
#include "app/OpenDataRules.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "base/DialogPaths.h"
#include "import/FileOptionsData.h"
#include "import/OpenFileOptionsDialog.h"
#include "import/OpenImageFileOptionsDialog.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/ScenePanel.h"

namespace {

// Turns file names, chosen in a dialog or dropped on the frame, into scene content. OnOpenDataFile
// and OnOpenDroppedFiles both end in OpenDataFiles, which owns the list, lets AskOpenOptions fill
// the options, and then either appends to the current scene or builds a new notebook page. The
// file dialog and the option dialogs each pass through a replaceable prompt held in a static slot;
// while a slot is empty, the real dialog is shown. The option dialogs are built on first use and
// kept by the frame, so their controls carry state from one request to the next.
ZeblinFrame::OpenFilePrompt& CurrentFilePrompt() {
    static ZeblinFrame::OpenFilePrompt prompt;
    return prompt;
}

// A function-local static, so the slot exists from its first use on. RunOptionsDialog calls what
// is stored here in place of ShowModal.
ZeblinFrame::OptionsPrompt& CurrentOptionsPrompt() {
    static ZeblinFrame::OptionsPrompt prompt;
    return prompt;
}

// filterIndex goes both ways: it preselects the file type and receives the one the user ended on.
// When the dialog is cancelled, neither it nor paths is touched, so the caller's values still
// stand.
bool AskOpenFiles(wxWindow* parent, const wxString& folder, const wxString& filter, int* filterIndex,
                  wxArrayString* paths) {
    if (CurrentFilePrompt()) return CurrentFilePrompt()(parent, folder, filter, filterIndex, paths);
    wxFileDialog dialog(parent, _("Open File"), folder, wxString(), filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    dialog.SetFilterIndex(*filterIndex);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) return false;
    *paths = ChosenPaths(dialog);
    *filterIndex = dialog.GetFilterIndex();
    return true;
}

// Returns the id that ended the dialog. A stored prompt receives the dialog already built and
// filled, so it can set the controls and answer with an id just as a user would.
int RunOptionsDialog(wxDialog* dialog) {
    if (CurrentOptionsPrompt()) return CurrentOptionsPrompt()(dialog);
    return dialog->ShowModal();
}

// Folders count as well as files. Passed to FixD3plotSelection as its test for existence.
bool PathExists(const wxString& path) {
    return wxFileExists(path) || wxDirExists(path);
}

}  // namespace

// Hands back the prompt that was in place, so a caller can install its own for a while and then
// restore the old one.
ZeblinFrame::OpenFilePrompt ZeblinFrame::SetOpenFilePrompt(OpenFilePrompt prompt) {
    OpenFilePrompt previous = std::move(CurrentFilePrompt());
    CurrentFilePrompt() = std::move(prompt);
    return previous;
}

// Gives code outside this file the same question, including the replaceable prompt, since
// AskOpenFiles itself is local to the file.
bool ZeblinFrame::PromptForFiles(wxWindow* parent, const wxString& folder, const wxString& filter,
                                 int* filterIndex, wxArrayString* paths) {
    return AskOpenFiles(parent, folder, filter, filterIndex, paths);
}

ZeblinFrame::OptionsPrompt ZeblinFrame::SetOptionsPrompt(OptionsPrompt prompt) {
    OptionsPrompt previous = std::move(CurrentOptionsPrompt());
    CurrentOptionsPrompt() = std::move(prompt);
    return previous;
}

void ZeblinFrame::ApplyBrowserFilter(int index) {
    if (!fileBrowser) return;
    fileBrowser->SetFilterIndex(index);
    // The list control is set only when it shows another entry, so it and the browser agree on the
    // index.
    if (wxDirFilterListCtrl* list = fileBrowser->GetFilterListCtrl())
        if (list->GetSelection() != index) list->SetSelection(index);
    // Read while the selection still stands: the relisting after UnselectAll needs to know where
    // the user was.
    const wxString path = fileBrowser->GetPath();
    fileBrowser->UnselectAll();
    fileBrowser->RelistAt(path);
}

void ZeblinFrame::OnOpenDataFile(wxCommandEvent&) {
    ZeblinApp& app = wxGetApp();
    const wxString filter = DataFileFilter();
    // The index kept in the application is brought within the entries of the current filter before
    // the dialog uses it.
    app.openFileFilterIndex = ClampFilterIndex(app.openFileFilterIndex, filter);
    const int offered = app.openFileFilterIndex;
    int index = offered;
    // Held by the unique_ptr so that a cancelled dialog frees it; release() below passes it to
    // OpenDataFiles, which takes ownership.
    auto files = std::make_unique<wxArrayString>();
    if (!AskOpenFiles(this, ZeblinApp::GetMostRecentFolder(), filter, &index, files.get())) return;
    FixD3plotSelection(*files, PathExists);
    app.openFileFilterIndex = index;
    // The browser follows a file type the user chose in the dialog, not the entry the dialog only
    // started on (Open text file starts it on the first one).
    if (fileBrowser && index != offered && fileBrowser->GetFilterIndex() != index) ApplyBrowserFilter(index);
    OpenDataFiles(files.release(), true);
}

// The event's client data must be a heap-allocated list that nobody else deletes, because
// OpenDataFiles takes it over. A null list is freed of any work there.
void ZeblinFrame::OnOpenDroppedFiles(wxCommandEvent& event) {
    OpenDataFiles(static_cast<wxArrayString*>(event.GetClientData()), true);
}

// Returns false when the user drops the request. The options start from defaults each time, and
// only the first file's name and extension decide the profile and which dialog is shown.
bool ZeblinFrame::AskOpenOptions(const wxString& first, FileOptionsData& options) {
    options = FileOptionsData();
    options.profileName = GetActiveProfileName();

    const wxString fullName = wxFileName(first).GetFullName();
    const bool imageRequest = IsImageExtension(FileNameExtension(first));

    // A profile ruled for this file name goes before the active one; an empty answer leaves the
    // active profile as the proposal.
    const std::string ruled = ZeblinApp::ProfileForFile(fullName.utf8_string());
    if (!ruled.empty()) options.profileName = wxString::FromUTF8(ruled);

    if (imageRequest) {
        if (!openImageOptionsDialog) {
            auto* made = new OpenImageFileOptionsDialog;
            made->Build(this);
            openImageOptionsDialog = made;
        }
        auto* dialog = static_cast<OpenImageFileOptionsDialog*>(openImageOptionsDialog);
        dialog->FillProfileChoice(options.profileName);
        dialog->Centre(wxBOTH);
        dialog->okButton->SetFocus();
        dialog->Fit();
        // Fit may have changed the size, so the dialog is centred once more.
        dialog->Centre(wxBOTH);
        if (RunOptionsDialog(dialog) != wxID_OK) return false;
        options.profileName = dialog->profileChoice->GetStringSelection();
        options.createLithophane = dialog->lithophaneCheck->GetValue();
        options.lithophaneScale = double(dialog->lithophaneScaleValue);
        options.invertLithophane = dialog->invertLithophaneCheck->GetValue();
        // A lithophane is opened in assembly mode, whatever else was chosen; ChooseOpenTarget gets
        // this flag later.
        if (options.createLithophane) options.assemblyMode = true;
    } else {
        OpenFileOptionsDialog* dialog = static_cast<OpenFileOptionsDialog*>(openFileOptionsDialog);
        if (!dialog) {
            dialog = new OpenFileOptionsDialog;
            dialog->Build(this);
            openFileOptionsDialog = dialog;
            // On first use the stored setting picks the mode: only the exact text "Assembly" gives
            // assembly mode, and without settings it is a time series. Later requests take the
            // mode from the radio button as it was left.
            wxString view = "Time Series";
            if (wxGetApp().settings) wxGetApp().settings->Read("/Activity/OpenView", &view, "Time Series");
            options.assemblyMode = view == "Assembly";
        } else {
            options.assemblyMode = dialog->assemblyRadio->GetValue();
        }
        // Unlike the mode, this choice is not carried over: each request starts with it off.
        dialog->extendedReaderCheck->SetValue(false);
        if (options.assemblyMode)
            dialog->assemblyRadio->SetValue(true);
        else
            dialog->timeSeriesRadio->SetValue(true);
        dialog->FillProfileChoice(options.profileName);
        dialog->Centre(wxBOTH);
        dialog->loadButton->SetFocus();
        dialog->Fit();
        dialog->Centre(wxBOTH);
        const int answer = RunOptionsDialog(dialog);
        // Only Load and Append go on; Cancel, Escape, the close button and anything else drop it.
        if (answer != wxID_OK && answer != wxID_APPLY) return false;
        dialog->GetOptions(options);
        // The button decides: wxID_APPLY appends, wxID_OK does not.
        options.append = answer == wxID_APPLY;
    }

    return true;
}

void ZeblinFrame::OpenDataFiles(wxArrayString* list, bool followInBrowser) {
    // Owned from the first line on, so each early return below frees the list.
    std::unique_ptr<wxArrayString> files(list);
    if (!files || files->empty()) return;

    // Noted before the modal dialog, so the request is aimed at the page the user started from.
    ScenePanel* page = GetCurrentPage();
    EndSceneInteraction();

    const wxString first = (*files)[0];
    const wxString extension = FileNameExtension(first);
    const bool imageRequest = IsImageExtension(extension);
    FileOptionsData options;
    if (!AskOpenOptions(first, options)) return;

    std::shared_ptr<Profile> profile = ZeblinApp::GetProfile(options.profileName.utf8_string());

    if (!options.append && setupDialog) {
        // The next Settings command builds its dialog for the new page's profile.
        setupDialog->Destroy();
        setupDialog = nullptr;
    }

    const wxString folder = wxFileName(first).GetPath(wxPATH_GET_VOLUME);
    ZeblinApp::AddRecentFolder(folder);
    wxGetApp().currentFolder = folder;
    // The browser moves only when asked to follow and when it is elsewhere.
    if (followInBrowser && fileBrowser && fileBrowser->GetPath() != folder) fileBrowser->SetPath(folder);

    wxBusyCursor busy;

    // The page noted before the dialog may have gone while it was shown.
    if (page && notebook->GetPageIndex(page) == wxNOT_FOUND) page = nullptr;
    Scene3D* scene = page ? page->scene.get() : nullptr;
    // The user's append wish is only an input: the target's own append flag replaces it.
    // AppendFiles below uses the scene without a null test, so append may be answered only when a
    // scene kind was passed in.
    const OpenTarget target =
        ChooseOpenTarget(imageRequest, extension, options.assemblyMode, options.append,
                         scene ? std::optional<SceneKind>(scene->sceneKind) : std::nullopt);
    options.append = target.append;

    if (options.append) {
        scene->AppendFiles(std::move(files), options, profile);
        return;
    }

    // Made inside the notebook and hidden, so that its view is not drawn before it is a page.
    auto* panel = new ScenePanel(notebook, target.sceneKind, profile);
    panel->Hide();
    panel->frame = this;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    // The scene is given the panel and its sizer, so both are made first.
    panel->scene = std::make_unique<Scene3D>(panel, sizer, profile);
    panel->Layout();
    panel->useBackgroundImage = options.useBackgroundImage;
    // The panel becomes a page only after its files have opened; on failure it is still a loose
    // hidden window and is destroyed here.
    if (panel->scene->OpenFiles(std::move(files), target.sceneKind, options)) {
        if (notebook->AddPage(panel, wxFileName(first).GetName(), true)) panel->SetFocus();
    } else {
        panel->Destroy();
    }
    if (wxGetApp().settings) wxGetApp().settings->Write("/Activity/Profile", options.profileName);
}
