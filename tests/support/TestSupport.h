#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <vtkSmartPointer.h>
#include <wx/string.h>

#include "base/LogMessages.h"
#include "app/ZeblinApp.h"
#include "scene/SceneHost.h"

class Scene3D;
class vtkImageData;
class vtkRenderWindow;

namespace zeblin::test {

// True when an X display is there; everything that renders needs one.
bool HasDisplay();

#define ZEBLIN_REQUIRE_DISPLAY()                                         \
    do {                                                                 \
        if (!::zeblin::test::HasDisplay()) GTEST_SKIP() << "no DISPLAY"; \
    } while (0)

struct RecordedMessage {
    MessageKind kind;
    wxString caption;
    wxString text;
};

// Records every ShowError/ShowWarning/ShowInfo while it lives (the test main installs one that fails
// the test on any unexpected box; this one collects them for assertions).
class MessageRecorder {
  public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<RecordedMessage>& Messages() const { return messages_; }
    void Clear() { messages_.clear(); }

  private:
    std::vector<RecordedMessage> messages_;
    MessageSink previous_;
};

struct RecordedLogLine {
    wxString text;
    wxString colour;
};

// Records every message-log line (PostLogMessage, from any thread) while it lives.
class LogRecorder {
  public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<RecordedLogLine> Lines() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<RecordedLogLine> lines_;
    LogSink previous_;
};

// A fresh temporary folder that XDG_DATA_HOME and XDG_CONFIG_HOME point into while it lives.
class ScopedXdgDirs {
  public:
    ScopedXdgDirs();
    ~ScopedXdgDirs();
    ScopedXdgDirs(const ScopedXdgDirs&) = delete;
    ScopedXdgDirs& operator=(const ScopedXdgDirs&) = delete;

    const std::string& Root() const { return root_; }
    std::string DataHome() const { return root_ + "/data"; }
    std::string ConfigHome() const { return root_ + "/config"; }

  private:
    std::string root_;
    std::string oldData_, oldConfig_;
    bool hadData_ = false, hadConfig_ = false;
};

// Points LC_ALL at a locale for the lifetime of the object; the process locale itself is never changed.
class ScopedLcAll {
  public:
    explicit ScopedLcAll(const char* value);
    ~ScopedLcAll();
    ScopedLcAll(const ScopedLcAll&) = delete;
    ScopedLcAll& operator=(const ScopedLcAll&) = delete;

  private:
    bool had_ = false;
    std::string old_;
};

// A temporary folder removed with its content at the end of its life.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

std::string ReadFileBytes(const std::string& path);

// While it lives, no file of this process may grow past the given size (RLIMIT_FSIZE), and a write
// past it fails with EFBIG instead of ending the process: a disk that fills up part-way through a
// save, without root.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(long long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    unsigned long long savedCurrent_ = 0;
    void (*savedHandler_)(int) = nullptr;
};

// A small file system of its own (tmpfs) in a fresh folder, on which the disk really fills up, or that
// can be made read-only. It needs the right to mount (root, as the test command runs): without it
// Mounted() is false and the test skips.
class ScopedSmallFileSystem {
  public:
    explicit ScopedSmallFileSystem(long long bytes);
    ~ScopedSmallFileSystem();
    ScopedSmallFileSystem(const ScopedSmallFileSystem&) = delete;
    ScopedSmallFileSystem& operator=(const ScopedSmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // From now on nothing on it can be written (a remount); false when that failed.
    bool MakeReadOnly();
    // Fills what is left of it with one file, so that the next write fails for want of space.
    void Fill();

  private:
    TempDir dir_;
    std::string path_;
    bool mounted_ = false;
};

// The names in a folder, sorted (hidden ones included): what a save left there.
std::vector<std::string> FolderEntries(const std::string& path);

// Writes the first half of the file at path into the folder under name (a cut file for reader tests)
// and returns its path.
std::string WriteFirstHalf(const TempDir& dir, const std::string& path, const std::string& name);

// Writes a unit-diameter sphere of the given resolution, centred at (x, 0, 0), as a binary STL file;
// returns its path.
std::string WriteSphereStl(const std::string& path, int resolution, double x = 0);

// A host of scenes that has only a "Filter:" box: its text is what the scenes filter with.
class FilterBoxHost : public SceneHost {
  public:
    void PostPageStatus(ScenePanel*, const wxString&) override {}
    void SetPageStatusText(ScenePanel*, const wxString&, int) override {}
    void PostSyncUI() override {}
    std::string GetFilterText(ScenePanel*) override { return text; }

    std::string text;
};

// How far the load of a scene has come: its objects and whether a loader thread of it still runs.
// Read under the application lock, under which the loader hands its objects over and, at its end,
// forgets its own thread: a test that watches a load from the GUI thread reads them only so.
struct LoadProgress {
    size_t objects = 0;
    bool loading = false;
};
LoadProgress LoadProgressOf(const Scene3D& scene);

// Whether the scene holds `objects` objects and its loader has ended.
inline bool LoadEnded(const Scene3D& scene, size_t objects) {
    const LoadProgress now = LoadProgressOf(scene);
    return !now.loading && now.objects == objects;
}

// Renders the window (off screen when it is not shown) and returns its RGB pixels.
vtkSmartPointer<vtkImageData> CaptureWindow(vtkRenderWindow* window);

struct Rgb {
    int r, g, b;
};
// Pixel at (x, y) of a captured image, y counted from the bottom as VTK does.
Rgb PixelAt(vtkImageData* image, int x, int y);
// Pixels of the middle half of a captured image whose colour is not a grey (channels more than 40
// apart): how much of a view a colour map paints.
int ColouredPixels(vtkImageData* image);

}  // namespace zeblin::test
