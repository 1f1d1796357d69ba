#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <wx/choice.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/stdpaths.h>
#include <wx/testing.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "import/OpenFileOptionsDialog.h"
#include "modelling/PromptForProfileDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"

namespace zeblin::test {

// Answers the frame's save prompts from a list and records what was asked.
class SavePromptScript {
  public:
    explicit SavePromptScript(std::vector<int> answers) : answers_(std::move(answers)) {
        previous_ = ZeblinFrame::SetSavePrompt([this](const wxString& message, const wxString& caption) {
            asked.push_back(message);
            captions.push_back(caption);
            if (answers_.empty()) {
                ADD_FAILURE() << "unexpected prompt " << message.utf8_string();
                return int(wxCANCEL);
            }
            const int a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        });
    }
    ~SavePromptScript() { ZeblinFrame::SetSavePrompt(std::move(previous_)); }
    std::vector<wxString> asked, captions;

  private:
    std::vector<int> answers_;
    ZeblinFrame::SavePrompt previous_;
};

// The built program's folder (Images beside the binaries).
inline std::string ProgramDir() {
    if (const char* dir = std::getenv("ZEBLIN_PROGRAM_DIR")) return dir;
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().utf8_string();
}

// The application's names, program folder and a settings file under temporary XDG folders, as
// start-up leaves them; the settings object goes with the fixture.
class AppSettingsFixture {
  public:
    AppSettingsFixture() {
        ZeblinApp& app = wxGetApp();
        app.exeFolder = wxString::FromUTF8(ProgramDir());
        app.SetNames();
        app.userConfigFolder = wxString::FromUTF8(xdg.ConfigHome()) + "/Zeblin";
        wxFileName::Mkdir(app.userConfigFolder, 0777, wxPATH_MKDIR_FULL);
        app.OpenSettings();
    }
    ~AppSettingsFixture() {
        ZeblinApp& app = wxGetApp();
        // Members that commands change, back to their start-up values.
        app.openFileFilterIndex = -1;
        app.fileBrowserWidth = 240;
        app.currentFolder.clear();
        delete app.settings;
        app.settings = nullptr;
        ZeblinApp::ResetServiceState();
    }
    wxFileConfig& Settings() { return *wxGetApp().settings; }
    std::string SettingsPath() const { return xdg.ConfigHome() + "/Zeblin/Zeblin.config"; }

    ScopedXdgDirs xdg;
};

// A created and shown main frame.
inline ZeblinFrame* MakeFrame() {
    auto* frame = new ZeblinFrame;
    frame->Create("Zeblin", wxSize(1366, 768));
    frame->Show();
    return frame;
}

// Runs the queued events and deletes windows whose destruction was requested.
inline void RunPending() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

// Tests of the frame's commands: a shown frame that is the top window, over the settings of a
// temporary home; the frame is closed after each test.
class ShownFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        fixture = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
        wxTheApp->SetTopWindow(frame);
    }
    void TearDown() override {
        if (frame) {
            frame->Close(true);
            wxTheApp->SetTopWindow(nullptr);
            RunPending();
        }
        fixture.reset();
    }
    // A menu command of the frame, and the events it queued.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
        RunPending();
    }
    // File > New Assembly with the profile prompt answered; the new page's scene (null when none).
    Scene3D* NewAssembly(int answer = wxID_OK) {
        wxTEST_DIALOG(Command(ID_NEW_ASSEMBLY), wxExpectDismissableModal<PromptForProfileDialog>(answer));
        return frame->GetCurrentScene();
    }

    std::unique_ptr<AppSettingsFixture> fixture;
    ZeblinFrame* frame = nullptr;
};

// File > Open, the file dialog answered with the files and the options dialog with OK.
inline void OpenThroughTheMenu(ZeblinFrame* frame, const wxArrayString& files) {
    auto previousFiles = ZeblinFrame::SetOpenFilePrompt(
        [&](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
            *paths = files;
            return true;
        });
    auto previousOptions = ZeblinFrame::SetOptionsPrompt([](wxDialog*) { return int(wxID_OK); });
    wxCommandEvent open(wxEVT_MENU, ID_OPEN_FILE);
    frame->ProcessWindowEvent(open);
    ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles));
    ZeblinFrame::SetOptionsPrompt(std::move(previousOptions));
}

// Opens the files as one assembly page of the frame through File > Open and waits for their objects
// (one per file unless `objects` says how many); the page's scene (null when none came up).
inline Scene3D* OpenAssemblyFiles(ZeblinFrame* frame, const wxArrayString& files, size_t objects = 0) {
    auto previousFiles = ZeblinFrame::SetOpenFilePrompt(
        [&](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
            *paths = files;
            return true;
        });
    auto previousOptions = ZeblinFrame::SetOptionsPrompt([](wxDialog* dialog) {
        if (auto* options = dynamic_cast<OpenFileOptionsDialog*>(dialog))
            options->assemblyRadio->SetValue(true);
        return int(wxID_OK);
    });
    wxCommandEvent open(wxEVT_MENU, ID_OPEN_FILE);
    frame->ProcessWindowEvent(open);
    ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles));
    ZeblinFrame::SetOptionsPrompt(std::move(previousOptions));
    Scene3D* scene = nullptr;
    for (int i = 0; i < 500; ++i) {
        RunPending();
        scene = frame->GetCurrentScene();
        if (scene && LoadEnded(*scene, objects ? objects : files.size())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return scene;
}

// The same on a new frame, which becomes the top window.
inline ZeblinFrame* OpenAssembly(const wxArrayString& files) {
    ZeblinFrame* frame = MakeFrame();
    wxTheApp->SetTopWindow(frame);
    OpenAssemblyFiles(frame, files);
    return frame;
}

// The page's view once it can draw (null when it has none or never gets ready).
inline wxVTKRenderWindowInteractor* ReadyView(Scene3D* scene) {
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    if (!host || !PumpUntil([&] {
            host->Render();
            return host->IsGLReady();
        }))
        return nullptr;
    return host;
}

// Previous frame from the first step of a just loaded series, which wraps to its last step. The end of
// the load selects the first step through the event queue: that passes first.
inline void StepBackToTheLast(ZeblinFrame* frame) {
    PumpFor(500);
    RunPending();
    wxCommandEvent previous(wxEVT_MENU, ID_PREV_FRAME);
    frame->ProcessWindowEvent(previous);
    RunPending();
}

// Chooses the field in the toolbar's field choice as a user does and waits until the page colours by
// it; the scalars the current step then shows (null when the field is not offered or not shown).
inline vtkDataArray* ChooseFieldInToolbar(ZeblinFrame* frame, Scene3D* scene, const wxString& name) {
    const int index = frame->fieldChoice ? frame->fieldChoice->FindString(name, true) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) return nullptr;
    frame->fieldChoice->SetSelection(index);
    wxCommandEvent choice(wxEVT_CHOICE, frame->fieldChoice->GetId());
    choice.SetEventObject(frame->fieldChoice);
    choice.SetInt(index);
    frame->fieldChoice->ProcessWindowEvent(choice);
    if (!PumpUntil([&] { return scene->colorFieldName == name; }) || !scene->currentObject) return nullptr;
    vtkPointSet* shown = scene->currentObject->filteredDataSet
                             ? static_cast<vtkPointSet*>(scene->currentObject->filteredDataSet)
                             : scene->currentObject->dataSet.GetPointer();
    return shown ? shown->GetPointData()->GetScalars() : nullptr;
}

// Writes a captured view as a PNG file, as a screenshot to look at; its size in bytes.
inline uintmax_t WriteScreenshot(vtkImageData* image, const std::string& path) {
    vtkNew<vtkPNGWriter> writer;
    writer->SetFileName(path.c_str());
    writer->SetInputData(image);
    writer->Write();
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace zeblin::test
