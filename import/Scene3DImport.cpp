// Opening and appending files: the first file of a request on the GUI thread, the others on the
// scene's loader thread, whose objects reach the scene on the GUI thread one file at a time.
#include "import/Scene3DImport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/window.h>

#include <vtkImageData.h>
#include <vtkPointSet.h>

#include "base/LogMessages.h"
#include "base/AppBase.h"
#include "base/ReaderReporter.h"
#include "import/LoadEvents.h"
#include "import/ReaderContext.h"
#include "import/ReaderDispatch.h"
#include "import/ReaderFormats.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

using Lock = std::unique_lock<std::recursive_mutex>;

// Takes the application lock for the loader thread, unless its load is cancelled first. Whoever
// cancels may then wait for this thread with the lock held (a command run from a reader's yield on the
// GUI thread, say), so a cancelled loader must never block on the lock.
bool LockUnlessCancelled(Lock& lock, const std::atomic<bool>& cancel) {
    while (!lock.try_lock()) {
        if (cancel.load()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The GUI thread simply waits for the lock; the loader thread gives up when cancelled.
bool LockFor(bool inThread, Lock& lock, const std::atomic<bool>& cancel) {
    if (!inThread) {
        lock.lock();
        return true;
    }
    return LockUnlessCancelled(lock, cancel);
}

void RaiseLoaderPriority() {
    if (std::thread::hardware_concurrency() <= 4) return;
    // One step above the process's niceness. Without the privilege the call fails and the thread keeps
    // normal priority, which is all that is lost.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice - 1);
}

// The files after each file of a load that its reader may start on while that one is handed over:
// as many as its programs read at once, up to the first file of another reader. Each file's reader is
// found once for the load, not once for every file before it.
class NextFiles {
  public:
    NextFiles(const wxArrayString& files, SceneKind kind, const FileOptionsData& options)
        : files_(files), kind_(kind), options_(options), ahead_(ReadAheadFiles()), formats_(files.size()) {}

    std::vector<wxString> After(int index) {
        std::vector<wxString> next;
        const size_t first = size_t(index) + 1;
        for (size_t i = first; i < files_.size() && i <= size_t(index) + ahead_; ++i) {
            if (Format(i) != Format(size_t(index))) break;
            next.push_back(files_[i]);
        }
        return next;
    }

  private:
    const ReaderFormat* Format(size_t i) {
        if (!formats_[i]) formats_[i] = FindReaderFormat(files_[i], kind_, options_);
        return *formats_[i];
    }

    const wxArrayString& files_;
    const SceneKind kind_;
    const FileOptionsData& options_;
    const size_t ahead_;
    std::vector<std::optional<const ReaderFormat*>> formats_;
};

wxString FileCountText(int loaded, int total) {
    return wxString::Format(_("File %d / %d"), loaded, total);
}

// What a hand-over tells the loader thread that waits for it.
struct HandOverState {
    std::mutex mutex;
    std::condition_variable ran;
    bool finished = false;
    bool stop = false;  // the load ends: a field mismatch, or the hand-over was dropped

    void Finish(bool stopLoad) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = stopLoad;
            finished = true;
        }
        ran.notify_all();
    }
};

// The time-series field check of a new step against the first step, with the merge of extra fields
// into a lone first step. GUI thread, application lock held.
bool FieldsMatch(Scene3D& scene, const std::shared_ptr<SceneData>& object) {
    if (scene.sceneKind != SceneKind::TimeSeries || scene.objects.empty()) return true;
    const std::shared_ptr<SceneData>& first = scene.objects.front();
    auto count = [](const SceneData& o) { return o.fieldTable ? o.fieldTable->size() : size_t(0); };
    bool firstInNew = true;
    if (first->fieldTable)
        for (const auto& entry : *first->fieldTable)
            firstInNew = firstInNew && object->FindField(entry.first);

    if (scene.objects.size() == 1 && count(*first) != count(*object) && firstInNew && object->fieldTable) {
        // The first step gets the new step's extra fields, zero-filled, so that both can be compared
        // and coloured alike.
        for (const auto& entry : *object->fieldTable)
            if (!first->FindField(entry.first))
                first->AddMatchingField(object, entry.first, entry.second.get());
        PostLoadEvent(LoadEvent::SyncUI, scene.panel, wxString(), scene.frame);
    }
    return firstInNew && count(*first) == count(*object);
}

// One file's objects reach the scene: GUI thread. `loaded` is the scene's file count with this file,
// for the page's status: the loader may have counted files after it already. Dropped without a word when the
// page is gone, a newer load runs or this load was cancelled. Returns whether the load must stop.
bool RunHandOver(const std::weak_ptr<Scene3D*>& liveness, int generation, const std::atomic<bool>& cancel,
                 const SceneDataList& objects, bool selectNewPart, bool useExtendedReader, int loaded,
                 int total) {
    Scene3D* scene = Scene3D::AcceptHandOver(liveness, generation);
    if (!scene || cancel.load()) return true;
    {
        Lock lock(AppBase::AppLock());
        scene->filterValid = true;
        scene->useExtendedReader = useExtendedReader;
    }

    wxString errorText;
    bool select = selectNewPart;
    for (const std::shared_ptr<SceneData>& object : objects) {
        // A cancel while objects are handed over ends the load, without a mismatch message.
        if (cancel.load()) return true;
        if (!object) continue;
        Lock lock(AppBase::AppLock());
        if (!FieldsMatch(*scene, object)) {
            --scene->loadedFileCount;  // this file no longer counts
            const wxFileName& firstFile = scene->objects.front()->sourceFile;
            lock.unlock();
            const wxString text =
                wxString::Format(_("Different fields in '%s' and '%s'.  Stopping file load."),
                                 firstFile.GetFullName(), object->sourceFile.GetFullName());
            // A numbered series is one data set: a break in it deserves a box. Unrelated files only
            // get a line in the log.
            if (SameNameIgnoringDigits(firstFile, object->sourceFile))
                errorText = text;
            else
                PostLogMessage(text);
            if (!errorText.empty())
                PostLoadEvent(LoadEvent::ErrorMessage, scene->panel, errorText, scene->frame);
            return true;
        }
        lock.unlock();
        // Refused objects (no points) are skipped; the load goes on.
        scene->AddSceneData(object, select);
        select = false;
    }
    PostLoadEvent(LoadEvent::PageStatus, scene->panel, FileCountText(loaded, total), scene->frame);
    return false;
}

// One file's objects, as the loader read them.
struct FileObjects {
    SceneDataList objects;
    bool selectNewPart = false;
    int loaded = 0;  // the scene's file count with this file
};

// What the objects of a file hold in memory, as VTK counts it.
uint64_t ObjectBytes(const SceneDataList& objects) {
    uint64_t kibibytes = 0;
    for (const std::shared_ptr<SceneData>& object : objects) {
        if (!object) continue;
        if (object->imageData) kibibytes += object->imageData->GetActualMemorySize();
        if (object->dataSet) kibibytes += object->dataSet->GetActualMemorySize();
    }
    return kibibytes * 1024;
}

// Queues the hand-over of the files' objects, one file after the other, to the GUI thread. The state
// says when it has run and whether the load must stop; null when there is no application to run it.
std::shared_ptr<HandOverState> PostHandOver(const std::weak_ptr<Scene3D*>& liveness, int generation,
                                            const std::shared_ptr<std::atomic<bool>>& cancelFlag,
                                            std::vector<FileObjects> files, bool useExtendedReader,
                                            int total) {
    if (!wxTheApp) return nullptr;
    auto state = std::make_shared<HandOverState>();
    // The objects travel with the call: a dropped hand-over releases them on the GUI thread.
    wxTheApp->CallAfter(
        [liveness, generation, cancelFlag, files = std::move(files), useExtendedReader, total, state] {
            bool stop = false;
            for (size_t i = 0; i < files.size() && !stop; ++i) {
                stop = RunHandOver(liveness, generation, *cancelFlag, files[i].objects,
                                   files[i].selectNewPart, useExtendedReader, files[i].loaded, total);
                // The files after the one that stopped the load were read and counted, and go nowhere.
                if (stop && i + 1 < files.size()) {
                    Scene3D* scene = Scene3D::AcceptHandOver(liveness, generation);
                    Lock lock(AppBase::AppLock());
                    if (scene && !cancelFlag->load()) scene->loadedFileCount -= int(files.size() - i - 1);
                }
            }
            state->Finish(stop);
        });
    return state;
}

// Waits until the hand-over has run or the load is cancelled. True when the load goes on.
bool WaitForHandOver(HandOverState& state, const std::atomic<bool>& cancel) {
    std::unique_lock<std::mutex> lock(state.mutex);
    // A cancel does not notify: it is seen within one wait.
    while (!state.finished && !cancel.load()) state.ran.wait_for(lock, std::chrono::milliseconds(20));
    return state.finished && !state.stop;
}

bool HandOverRan(HandOverState& state) {
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.finished;
}

// The files read while the page takes the previous ones wait for it at most this many, or this much
// memory: a series of small slices goes over in a few calls instead of one round trip between the
// threads per file, and large steps are not held twice over.
constexpr size_t kMostWaitingFiles = 64;
constexpr uint64_t kMostWaitingBytes = uint64_t(256) << 20;

void StartLoader(Scene3D* scene, int startIndex, std::unique_ptr<wxArrayString> files,
                 const FileOptionsData& options, std::shared_ptr<Profile> profile) {
    std::shared_ptr<const wxArrayString> list(std::move(files));
    std::weak_ptr<Scene3D*> liveness = scene->LivenessToken();
    scene->StartLoaderThread([startIndex, list, scene, options, profile, liveness](
                                 std::shared_ptr<std::atomic<bool>> cancel, int generation) {
        FileLoaderThread(startIndex, list, generation, scene, options, std::move(cancel), profile, liveness);
    });
}

}  // namespace

bool SameNameIgnoringDigits(const wxFileName& a, const wxFileName& b) {
    auto cut = [](const wxString& name) {
        size_t i = 0;
        while (i < name.length() && !(name[i] >= '0' && name[i] <= '9')) ++i;
        return name.Left(i);
    };
    return cut(a.GetName()) == cut(b.GetName());
}

bool Scene3D::LoadFile(bool inThread, const wxString& fileName, const FileOptionsData& options,
                       std::atomic<bool>& abortFlag, std::shared_ptr<Profile> requestProfile,
                       SceneDataList& objects, const std::vector<wxString>& nextFiles) {
    objects.clear();
    SceneKind kind;
    std::shared_ptr<Profile> sceneProfile;
    std::shared_ptr<SceneData> mesh;
    {
        Lock lock(AppBase::AppLock(), std::defer_lock);
        if (!LockFor(inThread, lock, abortFlag)) return false;
        // The filter is tried again on the new objects. On the loader thread the hand-over does
        // this on the GUI thread, which also reads and writes these marks.
        if (!inThread) {
            filterValid = true;
            useExtendedReader = options.useExtendedReader;
        }
        kind = sceneKind;
        sceneProfile = profile;
        mesh = feModel;
    }

    const ReaderChoice choice = ChooseReader(fileName, kind, options);
    StandardReaderReporter reporter(inThread, LoadErrorRoute(frame));
    // The delimited-text readers are typed by the request's profile (files appended with another
    // profile), and so are the nodal results beside a finite-element model; every other reader by the
    // scene's.
    std::shared_ptr<Profile> readerProfile =
        choice.usesRequestProfile && requestProfile ? requestProfile : sceneProfile;
    if (inThread && choice.typesFields) {
        // The settings pages write into the live profiles on the GUI thread meanwhile: the reader
        // types this file by copies taken under their edit locks. A reader that builds its own fields
        // never reads them, and the copy would cost as much as a small slice's read.
        const bool same = requestProfile == readerProfile;
        if (readerProfile) readerProfile = readerProfile->Snapshot();
        if (requestProfile) requestProfile = same ? readerProfile : requestProfile->Snapshot();
    }
    ReaderContext context(this, inThread, abortFlag, readerProfile, reporter);
    context.nextFiles = nextFiles;
    // The reader runs without the lock: the GUI thread keeps rendering and handing over meanwhile.
    const bool ok = RunReader(context, choice, fileName, options, objects,
                              choice.feWithResults ? &mesh : nullptr, requestProfile);

    Lock lock(AppBase::AppLock(), std::defer_lock);
    if (!LockFor(inThread, lock, abortFlag)) return false;
    if (choice.feWithResults) feModel = mesh;
    if (ok) ++loadedFileCount;
    return ok;
}

bool Scene3D::OpenFiles(std::unique_ptr<wxArrayString> files, SceneKind kind,
                        const FileOptionsData& options) {
    // The running load ends before anything is reset: cancel it, then wait for its thread.
    CancelFileLoad(loadGeneration);
    JoinLoaderThreads();
    {
        Lock lock(AppBase::AppLock());
        sceneKind = kind;
        generatePointIds = options.generatePointIds;
    }
    NextLoadGeneration();

    zoomFactor = 1.0;
    ResetRenderer();
    CreateWidgets();
    PostLoadEvent(LoadEvent::PageStatus, panel, wxString(), frame);

    if (!files || files->empty()) return true;  // an empty scene, such as a new assembly

    std::atomic<bool> abort{false};
    SceneDataList objects;
    const int count = int(files->size());
    if (!LoadFile(false, (*files)[0], options, abort, nullptr, objects,
                  NextFiles(*files, kind, options).After(0)))
        return false;
    PostLoadEvent(LoadEvent::PageStatus, panel, FileCountText(1, count), frame);
    for (const std::shared_ptr<SceneData>& object : objects)
        if (!AddSceneData(object, false)) return false;
    if (count == 1) return true;

    ClearAnimationFrames(false);
    StartLoader(this, 1, std::move(files), options, nullptr);
    return true;
}

bool Scene3D::AppendFiles(std::unique_ptr<wxArrayString> files, const FileOptionsData& options,
                          std::shared_ptr<Profile> appendProfile) {
    if (!files || files->empty()) return false;
    bool loading;
    int loaded;
    {
        Lock lock(AppBase::AppLock());
        loading = loaderThread != nullptr;
        loaded = loadedFileCount;
    }
    if (loading) {
        reporter->Error(_("Files are still loading.  Please wait."));
        return false;
    }
    PostLoadEvent(LoadEvent::PageStatus, panel, FileCountText(loaded, loaded + int(files->size())), frame);
    StartLoader(this, 0, std::move(files), options, std::move(appendProfile));
    return true;
}

void FileLoaderThread(int startIndex, std::shared_ptr<const wxArrayString> files, int generation,
                      Scene3D* scene, FileOptionsData options, std::shared_ptr<std::atomic<bool>> cancelFlag,
                      std::shared_ptr<Profile> profile, std::weak_ptr<Scene3D*> liveness) {
    RaiseLoaderPriority();
    std::atomic<bool>& cancel = *cancelFlag;
    const int count = int(files->size());

    // Page and frame are fixed when the scene is made.
    ScenePanel* const page = scene->panel;
    SceneHost* const host = scene->frame;
    int loadedAtStart = 0;
    SceneKind kind = SceneKind::TimeSeries;
    {
        Lock lock(AppBase::AppLock(), std::defer_lock);
        if (LockUnlessCancelled(lock, cancel)) {
            loadedAtStart = scene->loadedFileCount;
            kind = scene->sceneKind;
        }
    }
    const int total = loadedAtStart - startIndex + count;

    // The load stops itself (a failed file, a field mismatch) through this flag, not the shared one: a
    // set shared flag means someone else cancelled and may be waiting for this thread.
    // The page takes one hand-over at a time, in list order. While it runs, the loader reads on; the
    // files it reads meanwhile go over together once the page has taken the previous ones.
    bool stopped = false;
    NextFiles next(*files, kind, options);
    std::shared_ptr<HandOverState> running;
    std::vector<FileObjects> waiting;
    uint64_t waitingBytes = 0;
    auto handOverWaiting = [&] {
        if (running && !WaitForHandOver(*running, cancel)) {
            stopped = true;
            return;
        }
        running = PostHandOver(liveness, generation, cancelFlag, std::move(waiting),
                               options.useExtendedReader, total);
        waiting.clear();
        waitingBytes = 0;
        stopped = !running;
    };
    for (int index = startIndex; index < count && !stopped && !cancel.load(); ++index) {
        FileObjects file;
        if (!scene->LoadFile(true, (*files)[index], options, cancel, profile, file.objects,
                             next.After(index)))
            break;
        file.selectNewPart = kind == SceneKind::Assembly && count == 1 && file.objects.size() == 1;
        // Only this thread changes the count while it loads: one more for each file read.
        file.loaded = loadedAtStart + (index - startIndex + 1);
        waitingBytes += ObjectBytes(file.objects);
        waiting.push_back(std::move(file));
        if (!running || HandOverRan(*running) || waiting.size() >= kMostWaitingFiles ||
            waitingBytes >= kMostWaitingBytes)
            handOverWaiting();
    }
    // The files read before the load ended (its last file, or one that failed) go over too.
    if (!stopped && !cancel.load() && !waiting.empty()) handOverWaiting();
    if (!stopped && running) stopped = !WaitForHandOver(*running, cancel);
    if (stopped && !waiting.empty()) {
        // Read, counted, and never handed over: the load stopped at an earlier file.
        Lock lock(AppBase::AppLock(), std::defer_lock);
        if (LockUnlessCancelled(lock, cancel)) scene->loadedFileCount -= int(waiting.size());
    }

    // Once the files are in, a series names the step it shows (the first, unless the user stepped
    // meanwhile) among all its steps; other pages keep the count of files loaded.
    int loaded = -1;
    wxString status;
    {
        Lock lock(AppBase::AppLock(), std::defer_lock);
        if (LockUnlessCancelled(lock, cancel)) {
            loaded = scene->loadedFileCount;
            status = scene->StepStatusText();
        }
    }
    if (status.empty() && loaded >= 0 && loaded != total) status = FileCountText(loaded, loaded);
    if (!status.empty()) PostLoadEvent(LoadEvent::PageStatus, page, status, host);
    PostLoadEvent(LoadEvent::LoadFinished, page, wxString(), host);

    Lock lock(AppBase::AppLock(), std::defer_lock);
    if (!LockUnlessCancelled(lock, cancel)) return;  // the canceller has made the scene idle already
    if (generation != 0 && scene->loaderThread &&
        scene->loaderThread->get_id() == std::this_thread::get_id() && generation == scene->loadGeneration) {
        cancel.store(true);
        scene->ForgetLoaderThread();
    }
}
