#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <wx/string.h>

class Scene3D;
class SceneData;
class Profile;
class FileOptionsData;
class SceneHost;

// How many files after the one being read a reader is told of.
constexpr size_t kReadAheadFiles = 2;

using SceneDataList = std::vector<std::shared_ptr<SceneData>>;

// How a reader talks to the user: error boxes, log lines, its progress dialog and the toolkit's yield.
// The standard form below picks the right route for the thread; tests pass a fake that records.
class ReaderReporter {
  public:
    virtual ~ReaderReporter() = default;

    // An error box captioned "Error"; on the loader thread the text goes to the frame as an event.
    virtual void Error(const wxString& message) = 0;
    // One message-log line without colour.
    virtual void Log(const wxString& text) = 0;
    // Opens the progress dialog (range 0..100, with Cancel). Ignored on the loader thread.
    virtual void StartProgress(const wxString& title, const wxString& message) = 0;
    // Moves the progress dialog; false when the user pressed Cancel.
    virtual bool UpdateProgress(int percent, const wxString& message) = 0;
    virtual void EndProgress() = 0;
    // Lets the GUI process pending events, only when needed. Never on the loader thread.
    virtual void Yield() = 0;
};

// The reporter of a real load: boxes via AppBase::ShowError on the GUI thread, EVT_ERROR_MESSAGE
// from the loader thread, a wxProgressDialog and a safe yield on the GUI thread only.
class StandardReaderReporter : public ReaderReporter {
  public:
    // host: the main frame that EVT_ERROR_MESSAGE goes to from the loader thread (null: the
    // application's default route).
    explicit StandardReaderReporter(bool inThread, SceneHost* host = nullptr);
    ~StandardReaderReporter() override;
    StandardReaderReporter(const StandardReaderReporter&) = delete;
    StandardReaderReporter& operator=(const StandardReaderReporter&) = delete;

    void Error(const wxString& message) override;
    void Log(const wxString& text) override;
    void StartProgress(const wxString& title, const wxString& message) override;
    bool UpdateProgress(int percent, const wxString& message) override;
    void EndProgress() override;
    void Yield() override;

  private:
    bool inThread_;
    SceneHost* host_;
    class wxProgressDialog* dialog_ = nullptr;
};

// Everything a reader gets besides its own arguments: the owning scene, whether it runs on the loader
// thread, the load's abort flag, the profile that types its fields and the reporter.
// The abort flag is only ever set by a reader (on Cancel), never cleared: its creator owns that.
struct ReaderContext {
    ReaderContext(Scene3D* scene, bool inThread, std::atomic<bool>& abortFlag,
                  std::shared_ptr<Profile> profile, ReaderReporter& reporter)
        : scene(scene),
          inThread(inThread),
          abortFlag(abortFlag),
          profile(std::move(profile)),
          reporter(reporter) {}

    bool Aborted() const { return abortFlag.load(std::memory_order_relaxed); }
    void Abort() { abortFlag.store(true); }

    Scene3D* scene;  // may be null where a reader is used without a page (tests, tools)
    bool inThread;
    std::atomic<bool>& abortFlag;
    std::shared_ptr<Profile> profile;
    ReaderReporter& reporter;
    // The files the load reads next with the same reader, in order (kReadAheadFiles at most): a reader
    // that reads in other processes may ask for them ahead, so that their reading overlaps this one's
    // and the hand-over of this file.
    std::vector<wxString> nextFiles;
};

// The uniform form of a reader in the dispatch table of Scene3D::LoadFile: the table's entry passes
// the subset of the options that its reader takes.
using ReaderFunction = bool (*)(ReaderContext& context, const wxString& fileName,
                                const FileOptionsData& options, SceneDataList& objects);
