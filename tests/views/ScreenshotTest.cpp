// Screenshots and clipboard copies of what a page's render window shows.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <vtkChartXY.h>
#include <vtkContextScene.h>
#include <vtkContextView.h>
#include <vtkErrorCode.h>
#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/ImageFiles.h"
#include "support/TestSupport.h"
#include "views/ImageFileWriter.h"
#include "views/ViewCapture.h"
#include "../scene/ViewTestSupport.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

constexpr int Width = 801, Height = 601;  // odd on purpose: screenshots keep the window's size
// Each channel is a multiple of 51, so dividing by 255 gives 0.2, 0.4 and 0.6, and an exact format
// should give the same bytes back.
const Rgb Background = {51, 102, 153};

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception. The order of entries is unspecified, so callers expect at most one name.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    return names;
}

// A shown top-level window whose only child is a page view of 801 x 601 pixels: a 3-D page, or a chart
// page when chart is set.
class ScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        // The current folder is shared by the whole application, so it is kept here and put back
        // in TearDown.
        savedFolder = AppBase::CurrentFolder();
        AppBase::SetCurrentFolder("/start/folder");
    }
    void TearDown() override {
        scene.reset();
        if (frame) frame->Destroy();
        RunPending();
        AppBase::SetCurrentFolder(savedFolder);
    }

    // Builds the page and, unless show is false, returns once its window has a GL context and its
    // full size. An ASSERT that fails in here leaves only this helper, not the test that called
    // it.
    void MakePage(bool chart, bool show = true) {
        frame = new wxFrame(nullptr, wxID_ANY, "shots");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        auto profile = std::make_shared<Profile>();
        profile->BackgroundColor = {Background.r / 255.0, Background.g / 255.0, Background.b / 255.0, 1};
        if (chart) {
            auto view = vtkSmartPointer<vtkContextView>::New();
            // The chart page takes a ready-made view and no sizer. Its colour is set on the view's
            // renderer, so both kinds of page can be checked against the same corner colour.
            view->GetScene()->AddItem(vtkNew<vtkChartXY>());
            view->GetRenderer()->SetBackground(Background.r / 255.0, Background.g / 255.0,
                                               Background.b / 255.0);
            scene = std::make_unique<Scene3D>(frame, profile, view);
        } else {
            scene = std::make_unique<Scene3D>(frame, sizer, profile);
        }
        frame->SetClientSize(Width, Height);
        frame->Layout();
        if (!show) return;
        frame->Show();
        auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
        ASSERT_TRUE(host);
        // Showing and sizing a window finish only as events are handled, so events are pumped
        // until both have happened. Without the wait a test could capture a view that has no
        // context or still has an earlier size.
        ASSERT_TRUE(PumpUntil([&] {
            const int* size = scene->GetViewRenderWindow()->GetSize();
            return host->IsGLReady() && size[0] == Width && size[1] == Height;
        }));
    }

    static void RunPending() {
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<Scene3D> scene;
    wxString savedFolder;
};

// typed is the name handed to SaveScreenshot and written is the one expected on disk. Only the
// extension changes case: "Shot.PNG" becomes "Shot.png".
struct ShotCase {
    const char* typed;
    const char* written;
    bool exactPixels;  // false for JPEG, which is lossy
};

TEST_F(ScreenshotTest, WritesByTheExtensionUnderItsLowerCaseAtTheWindowsSize) {
    const ShotCase cases[] = {{"Shot.PNG", "Shot.png", true},
                              {"Shot.JPEG", "Shot.jpeg", false},
                              {"view.Bmp", "view.bmp", true},
                              {"a.jpg", "a.jpg", false}};
    for (bool chart : {false, true}) {
        MakePage(chart);
        for (const ShotCase& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (chart ? " (chart page)" : " (3-D page)"));
            TempDir dir;
            LogRecorder log;
            MessageRecorder boxes;
            // The save before this one moved the current folder to its own directory, so it is set
            // back for the check at the end of the case.
            AppBase::SetCurrentFolder("/start/folder");
            scene->SaveScreenshot(wxString::FromUTF8(dir.File(c.typed)));
            EXPECT_TRUE(boxes.Messages().empty());
            // Comparing the whole listing also proves that no second file, such as one under the
            // typed name, was left.
            EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{c.written});
            vtkSmartPointer<vtkImageData> image = ReadImageFile(dir.File(c.written));
            ASSERT_TRUE(image);
            const int* dims = image->GetDimensions();
            EXPECT_EQ(dims[0], Width);
            EXPECT_EQ(dims[1], Height);
            if (c.exactPixels) {
                const Rgb corner = PixelAt(image, 2, 2);
                EXPECT_EQ(corner.r, Background.r);
                EXPECT_EQ(corner.g, Background.g);
                EXPECT_EQ(corner.b, Background.b);
            }
            const auto lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text, "Created screenshot '" + wxString::FromUTF8(dir.File(c.written)) + "'.");
            EXPECT_TRUE(lines[0].colour.empty());
            EXPECT_EQ(AppBase::CurrentFolder(), wxString::FromUTF8(dir.Path()));
        }
        // MakePage overwrites both members, so the first page is taken down here, scene before
        // frame. Clearing the pointer keeps TearDown from destroying the same frame again.
        scene.reset();
        frame->Destroy();
        frame = nullptr;
    }
}

TEST_F(ScreenshotTest, OtherExtensionsAreRefusedAndWriteNothing) {
    MakePage(false);
    // The message names the extension in lower case, and a name without one gives empty quotes.
    const std::pair<const char*, const char*> cases[] = {{"x.tif", "tif"}, {"x.TIFF", "tiff"}, {"x", ""}};
    for (const auto& [typed, extension] : cases) {
        SCOPED_TRACE(typed);
        TempDir dir;
        LogRecorder log;
        MessageRecorder boxes;
        scene->SaveScreenshot(wxString::FromUTF8(dir.File(typed)));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Error);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_EQ(boxes.Messages()[0].text, wxString::Format("Unsupported file type '%s'.", extension));
        EXPECT_TRUE(FilesIn(dir.Path()).empty());
        EXPECT_TRUE(log.Lines().empty());
        // The refusal comes before the current folder is moved, unlike a save that fails while
        // writing.
        EXPECT_EQ(AppBase::CurrentFolder(), "/start/folder");
    }
}

TEST_F(ScreenshotTest, AMissingFolderIsSaidInWordsForEachTypeAndStillMovesTheCurrentFolder) {
    MakePage(false);
    TempDir dir;
    // This folder is never created, and the last check of each pass makes sure that saving does
    // not create it either.
    const std::string missing = dir.File("gone");
    // VTK 9.1's own writers told a missing folder apart by type (the PNG writer called it a full disk);
    // the file is now made here, and its failure has one number and its cause for every type.
    for (const char* name : {"a.png", "a.jpg", "a.bmp"}) {
        SCOPED_TRACE(name);
        MessageRecorder boxes;
        LogRecorder log;
        // Each pass moves the current folder even though its save fails, so it has to start from a
        // known one again.
        AppBase::SetCurrentFolder("/start/folder");
        const wxString path = wxString::FromUTF8(missing + "/" + name);
        scene->SaveScreenshot(path);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_EQ(boxes.Messages()[0].text.utf8_string(),
                  wxString::Format("Unable to write '%s': %lu (No such file or directory).", path,
                                   static_cast<unsigned long>(vtkErrorCode::FileNotFoundError))
                      .utf8_string());
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(AppBase::CurrentFolder(), wxString::FromUTF8(missing));
        EXPECT_FALSE(fs::exists(missing));
    }
}

// The clipboard as a later paste sees it: one bitmap, or none.
wxBitmap ClipboardBitmap() {
    // An invalid bitmap is the answer when the clipboard cannot be opened, holds no bitmap or
    // fails to hand it over.
    wxBitmap bitmap;
    if (!wxTheClipboard->Open()) return bitmap;
    if (wxTheClipboard->IsSupported(wxDF_BITMAP)) {
        wxBitmapDataObject data;
        if (wxTheClipboard->GetData(data)) bitmap = data.GetBitmap();
    }
    wxTheClipboard->Close();
    return bitmap;
}

void PutTextOnClipboard(const wxString& text) {
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it must not be deleted here. SetData
    // also replaces whatever was there before.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

// Sets TMPDIR to a fresh folder while it lives.
class ScopedTempFolder {
  public:
    ScopedTempFolder() {
        const char* old = std::getenv("TMPDIR");
        // Tells a variable that was unset from one that was empty, so the destructor can restore
        // either state. The value is copied because setenv may invalidate the pointer from getenv.
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TMPDIR", dir.Path().c_str(), 1);
    }
    ~ScopedTempFolder() {
        if (had_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Members are destroyed after the destructor's body, so TMPDIR points back to its old value
    // before this folder goes.
    TempDir dir;

  private:
    bool had_ = false;
    std::string old_;
};

TEST_F(ScreenshotTest, CopyPutsOneBitmapOfTheWindowTopRowFirstAndNoFile) {
    MakePage(false);
    // The upper half of the window in red: VTK's first row is the bottom one, the clipboard's the top.
    vtkNew<vtkRenderer> upper;
    // Viewport heights run from 0 at the bottom to 1 at the top, so 0.5 to 1 is the upper half.
    upper->SetViewport(0, 0.5, 1, 1);
    upper->SetBackground(1, 0, 0);
    scene->GetViewRenderWindow()->AddRenderer(upper);
    // Set before the copy, so a temporary file left behind in TMPDIR would show up in the listing.
    ScopedTempFolder temp;
    CopyViewToClipboard(scene->GetViewRenderWindow());
    EXPECT_TRUE(FilesIn(temp.dir.Path()).empty());
    const wxBitmap bitmap = ClipboardBitmap();
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), Width);
    EXPECT_EQ(bitmap.GetHeight(), Height);
    const wxImage image = bitmap.ConvertToImage();
    // Row 3 from the top must be red and row 601 - 3 = 598 must show the background. A picture
    // turned upside down would swap the two.
    EXPECT_EQ(image.GetRed(3, 3), 255);
    EXPECT_EQ(image.GetBlue(3, 3), 0);
    EXPECT_EQ(image.GetRed(3, Height - 3), Background.r);
    EXPECT_EQ(image.GetBlue(3, Height - 3), Background.b);
    scene->GetViewRenderWindow()->RemoveRenderer(upper);
}

TEST_F(ScreenshotTest, AWindowWithoutPixelsCopiesNothing) {
    MakePage(false, false);  // never shown: the view has no GL context yet
    // The text goes in first so that a copy of nothing can be told from one that empties the
    // clipboard: the text must still be there afterwards.
    PutTextOnClipboard("before");
    CopyViewToClipboard(scene->GetViewRenderWindow());
    CopyViewToClipboard(nullptr);
    EXPECT_FALSE(ClipboardBitmap().IsOk());
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_UNICODETEXT));
    wxTheClipboard->Close();

    // Saving from it says so instead of writing an empty image.
    TempDir dir;
    MessageRecorder boxes;
    const wxString path = wxString::FromUTF8(dir.File("a.png"));
    scene->SaveScreenshot(path);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Unable to write '" + path + "': the view shows no image yet.");
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(ScreenshotFile, AWriteKilledPartWayLeavesTheOldFileWholeAndNothingBeside) {
    // A screenshot of a large window in noise: its PNG takes seconds to make, so the kill comes while
    // the new file is being made.
    vtkNew<vtkImageData> image;
    image->SetDimensions(6000, 6000, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    // A fixed seed gives the same noise on every run, and noise hardly compresses, which keeps the
    // PNG writer busy.
    std::mt19937 random(7);
    auto* bytes = static_cast<uint32_t*>(image->GetScalarPointer());
    // The image has 6000 * 6000 * 3 = 108,000,000 bytes, filled four at a time by 27,000,000 words
    // with nothing left over.
    for (size_t i = 0; i < size_t(6000) * 6000 * 3 / 4; ++i) bytes[i] = random();
    TempDir dir;
    const std::string path = dir.Write("view.png", "the user's good screenshot");
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child works on its own copy of the image and must leave through _exit. An ordinary
    // return would run the rest of the test in a second process, including the removal of the
    // shared folder.
    if (child == 0) {
        ::write(pipeEnds[1], "s", 1);  // started
        const bool written = bool(WriteImageFile(image, wxString::FromUTF8(path)));
        ::write(pipeEnds[1], written ? "w" : "f", 1);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its own write end by now. Otherwise the last read would wait for ever
    // instead of seeing the end of the pipe once the child is dead.
    char said = 0;
    // Blocks until the child reports its start, so the 300 ms count from there and not from the
    // fork.
    ASSERT_EQ(::read(pipeEnds[0], &said, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Zero means the pipe ended with no second byte, so the kill came during the write. A result
    // of 1 means the child had already finished, and the test would prove nothing.
    const ssize_t more = ::read(pipeEnds[0], &said, 1);
    ::close(pipeEnds[0]);
    ASSERT_EQ(more, 0) << "the write ended before the kill: the image is too small for this machine";
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not the bytes of a
    // whole image.
    EXPECT_TRUE(ReadFileBytes(path) == "the user's good screenshot") << "the old file changed";
    // A partly written new file must not remain in the folder under any other name.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"view.png"});
}

TEST(ViewImageToWxImage, TurnsVtkRowsTopFirstAndRefusesEmptyImages) {
    vtkNew<vtkImageData> image;
    image->SetDimensions(2, 3, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
    // Pixel i lies in VTK row i / 2 and column i % 2, stored in red and green. Pixel 5 is row 2,
    // column 1, and so must come out at x = 1, y = 0.
    for (int i = 0; i < 2 * 3; ++i) {
        p[4 * i] = static_cast<unsigned char>(i / 2);  // red = VTK row, bottom row 0
        p[4 * i + 1] = static_cast<unsigned char>(i % 2);
        p[4 * i + 2] = 7;
        p[4 * i + 3] = 255;
    }
    const wxImage out = ViewImageToWxImage(image);
    ASSERT_TRUE(out.IsOk());
    EXPECT_EQ(out.GetWidth(), 2);
    EXPECT_EQ(out.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            // Three rows are turned over, so output row 0 holds VTK row 2 and output row 2 holds
            // VTK row 0.
            EXPECT_EQ(out.GetRed(x, y), 2 - y);
            EXPECT_EQ(out.GetGreen(x, y), x);
            EXPECT_EQ(out.GetBlue(x, y), 7);
        }
    EXPECT_FALSE(ViewImageToWxImage(nullptr).IsOk());
    // No dimensions are set and no scalars allocated, so there are no pixels to convert. The
    // result must be an invalid image, as for null.
    vtkNew<vtkImageData> empty;
    EXPECT_FALSE(ViewImageToWxImage(empty).IsOk());
}

}  // namespace
