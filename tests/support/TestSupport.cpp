/*
 * Gives tests scoped control over process-wide state, plus helpers that write, read and render
 * test data. The recorders and guards follow one pattern: the constructor keeps the old sink,
 * variable, limit or signal handler and installs its own, and the destructor puts the old one
 * back. Two objects that change the same state must therefore end in the reverse order of their
 * creation. Temporary folders come from one shared helper and are removed with their owner.
 */
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/mount.h>
#include <sys/resource.h>

#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>
#include <vtkPointData.h>
#include <vtkNew.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>
#include <vtkWindowToImageFilter.h>

#include "scene/Scene3D.h"

namespace fs = std::filesystem;

namespace zeblin::test {

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    // A DISPLAY that is set but empty counts as no display.
    return d && *d;
}

MessageRecorder::MessageRecorder() {
    previous_ = ZeblinApp::SetMessageSink(
        [this](MessageKind kind, wxWindow*, const wxString& text, const wxString& caption) {
            messages_.push_back({kind, caption, text});
        });
}

MessageRecorder::~MessageRecorder() {
    ZeblinApp::SetMessageSink(previous_);
}

LogRecorder::LogRecorder() {
    previous_ = SetLogSink([this](const wxString& text, const wxString& colour) {
        // Lines may arrive from any thread, so the sink, Lines() and Clear() all take this mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({text, colour});
    });
}

LogRecorder::~LogRecorder() {
    SetLogSink(previous_);
}

std::vector<RecordedLogLine> LogRecorder::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returned as a copy made under the lock, so a caller can walk it while further lines arrive.
    return lines_;
}

void LogRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

namespace {

std::string MakeTempDir(const char* prefix) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / (std::string(prefix) + std::to_string(rd()));
        std::error_code ec;
        // False without an error means the name is already taken, so the next attempt draws
        // another number; a real error also just uses up attempts until the throw.
        if (fs::create_directory(p, ec)) return p.string();
    }
    throw std::runtime_error("cannot create a temporary folder");
}

void SaveEnv(const char* name, std::string& value, bool& had) {
    const char* v = std::getenv(name);
    // Tells an unset variable from an empty one, so that the restore unsets the first and sets the
    // second to "".
    had = v != nullptr;
    if (v) value = v;
}

void RestoreEnv(const char* name, const std::string& value, bool had) {
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace

ScopedLcAll::ScopedLcAll(const char* value) {
    const char* old = std::getenv("LC_ALL");
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (had_) old_ = old;
    setenv("LC_ALL", value, 1);
}

ScopedLcAll::~ScopedLcAll() {
    if (had_)
        setenv("LC_ALL", old_.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

ScopedXdgDirs::ScopedXdgDirs() : root_(MakeTempDir("zeblin-xdg-")) {
    SaveEnv("XDG_DATA_HOME", oldData_, hadData_);
    SaveEnv("XDG_CONFIG_HOME", oldConfig_, hadConfig_);
    // Only the root exists by now; the data and config folders below it are named here, not
    // created.
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
}

ScopedXdgDirs::~ScopedXdgDirs() {
    RestoreEnv("XDG_DATA_HOME", oldData_, hadData_);
    RestoreEnv("XDG_CONFIG_HOME", oldConfig_, hadConfig_);
    // With an error_code a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

TempDir::TempDir() : path_(MakeTempDir("zeblin-test-")) {}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::string p = File(name);
    // The name may hold subfolders: "a/b.txt" creates "a" first.
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

LoadProgress LoadProgressOf(const Scene3D& scene) {
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    return {scene.objects.size(), scene.loaderThread != nullptr};
}

ScopedFileSizeLimit::ScopedFileSizeLimit(long long bytes) {
    struct rlimit limit {};
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    savedCurrent_ = limit.rlim_cur;
    // Ignored before the limit drops, since the signal's default action ends the process; the
    // destructor undoes the two in the opposite order.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered: the hard one stays, so the destructor may raise it again
    // without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(savedCurrent_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler_);
}

// dir_ is declared before path_, so the folder exists when the path is formed and is removed only
// after the destructor's unmount.
ScopedSmallFileSystem::ScopedSmallFileSystem(long long bytes) : path_(dir_.File("fs")) {
    std::filesystem::create_directory(path_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

ScopedSmallFileSystem::~ScopedSmallFileSystem() {
    // Detaching succeeds even while a file on it is still open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

bool ScopedSmallFileSystem::MakeReadOnly() {
    return mounted_ && ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                               nullptr) == 0;
}

// Call this only when Mounted() is true, as otherwise the loop writes to the ordinary temporary
// disk until that is full.
void ScopedSmallFileSystem::Fill() {
    std::ofstream out(File(".filler"), std::ios::binary);
    const std::string block(1 << 16, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    // The failed block left the stream in an error state, in which put would write nothing.
    out.clear();
    // Fills the rest, smaller than one block, byte by byte; flushing each one makes a full disk
    // show at once instead of hiding in the buffer.
    for (int i = 0; i < (1 << 16) && out.put('f'); ++i) out.flush();
}

std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string WriteFirstHalf(const TempDir& dir, const std::string& path, const std::string& name) {
    const std::string bytes = ReadFileBytes(path);
    // Rounds down: of 7 bytes 3 are kept.
    return dir.Write(name, bytes.substr(0, bytes.size() / 2));
}

vtkSmartPointer<vtkImageData> CaptureWindow(vtkRenderWindow* window) {
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->SetInputBufferTypeToRGB();
    grab->ReadFrontBufferOff();
    grab->Update();
    vtkSmartPointer<vtkImageData> image = vtkSmartPointer<vtkImageData>::New();
    // A deep copy, independent of the filter's output.
    image->DeepCopy(grab->GetOutput());
    return image;
}

// Needs a point inside the image and at least three unsigned char channels per pixel, as
// CaptureWindow delivers.
Rgb PixelAt(vtkImageData* image, int x, int y) {
    auto* px = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
    return {px[0], px[1], px[2]};
}

int ColouredPixels(vtkImageData* image) {
    const int w = image->GetDimensions()[0], h = image->GetDimensions()[1];
    int coloured = 0;
    // For a 200x100 image this covers x 50 to 149 and y 25 to 74.
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            const Rgb p = PixelAt(image, x, y);
            // Adds 1 when the comparison holds: (200, 170, 160) differs by exactly 40 and is not
            // counted, (201, 170, 160) is.
            coloured += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 40;
        }
    return coloured;
}

std::string WriteSphereStl(const std::string& path, int resolution, double x) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetCenter(x, 0, 0);
    sphere->SetThetaResolution(resolution);
    sphere->SetPhiResolution(resolution);
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(sphere->GetOutputPort());
    writer->SetFileName(path.c_str());
    writer->Write();
    return path;
}

}  // namespace zeblin::test
