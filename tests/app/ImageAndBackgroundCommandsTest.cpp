// File > Open with images and DICOM files, and Tools > Background Mesh on a time series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <vtkCamera.h>
#include <vtkDICOMSCGenerator.h>
#include <vtkDICOMWriter.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkLODActor.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkPNGWriter.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/notebook.h>

#include "FrameTestSupport.h"
#include "import/ReaderFormats.h"
#include "base/AppBase.h"
#include "base/SavePathPrompt.h"
#include "import/OpenFileOptionsDialog.h"
#include "import/OpenImageFileOptionsDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestDataDir.h"

using namespace zeblin::test;

namespace {

class FrameFixture {
  public:
    FrameFixture() {
        frame = MakeFrame();
        previousOptions_ = ZeblinFrame::SetOptionsPrompt([this](wxDialog* dialog) { return answer(dialog); });
        previousFiles_ = ZeblinFrame::SetOpenFilePrompt(
            [this](wxWindow*, const wxString&, const wxString& filter, int*, wxArrayString* paths) {
                ++filePrompts;
                filters.push_back(filter);
                if (chosen.empty()) return false;
                for (const std::string& p : chosen) paths->Add(wxString::FromUTF8(p));
                return true;
            });
    }
    ~FrameFixture() {
        ZeblinFrame::SetOptionsPrompt(std::move(previousOptions_));
        ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles_));
        frame->Destroy();
        RunPending();
    }

    void Open(const std::vector<std::string>& paths) {
        auto* files = new wxArrayString;
        for (const std::string& p : paths) files->Add(wxString::FromUTF8(p));
        frame->OpenDataFiles(files, false);
        // The loader's hand-overs run as queued calls on this thread.
        auto loading = [&] {
            Scene3D* scene = frame->GetCurrentScene();
            return scene && LoadProgressOf(*scene).loading;
        };
        for (int waited = 0; loading() && waited < 60000; ++waited) {
            RunPending();
            wxMilliSleep(1);
        }
        EXPECT_FALSE(loading());
        RunPending();
    }

    void Command(int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }

    std::string Sphere(const std::string& name, double x, int resolution) {
        return WriteSphereStl(dir.File(name), resolution, x);
    }

    AppSettingsFixture app;
    TempDir dir;
    ZeblinFrame* frame = nullptr;
    std::function<int(wxDialog*)> answer = [](wxDialog*) { return int(wxID_OK); };
    std::vector<std::string> chosen;
    std::vector<wxString> filters;
    int filePrompts = 0;

  private:
    ZeblinFrame::OptionsPrompt previousOptions_;
    ZeblinFrame::OpenFilePrompt previousFiles_;
};

// A grey PNG of width x height pixels: all of value 200, or with ramp a grey rising along x.
std::string WritePng(const TempDir& dir, const std::string& name, int width = 6, int height = 4,
                     bool ramp = false) {
    vtkNew<vtkImageData> image;
    image->SetExtent(0, width - 1, 0, height - 1, 0, 0);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3)
            p[0] = p[1] = p[2] = static_cast<unsigned char>(ramp ? (4 * x) % 256 : 200);
    vtkNew<vtkPNGWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(dir.File(name).c_str());
    writer->Write();
    return dir.File(name);
}

struct CameraPose {
    double position[3], focal[3];
};

CameraPose Pose(Scene3D& scene) {
    CameraPose pose;
    scene.renderer->GetActiveCamera()->GetPosition(pose.position);
    scene.renderer->GetActiveCamera()->GetFocalPoint(pose.focal);
    return pose;
}

bool SamePose(const CameraPose& a, const CameraPose& b) {
    for (int i = 0; i < 3; ++i)
        if (a.position[i] != b.position[i] || a.focal[i] != b.focal[i]) return false;
    return true;
}

// File > Save Screenshot of the current page into path, as a user picks the file; the PNG read back
// (empty when none was written).
vtkSmartPointer<vtkImageData> SaveScreenshot(ZeblinFrame* frame, const std::string& path) {
    Scene3D* scene = frame->GetCurrentScene();
    auto* host = scene ? dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor) : nullptr;
    EXPECT_TRUE(host && PumpUntil([&] { return host->IsGLReady(); }));
    SavePathPrompt previous =
        SetSavePathPrompt([&](wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&) {
            return wxString::FromUTF8(path);
        });
    const wxString cwd = wxGetCwd();
    const int id = frame->GetMenuBar()->FindMenuItem(_("&File"), _("&Save Screenshot..."));
    EXPECT_NE(id, wxNOT_FOUND);
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
    SetSavePathPrompt(std::move(previous));
    wxSetWorkingDirectory(cwd);  // the command moves it to the screenshot's folder
    if (!std::ifstream(path).good()) return nullptr;
    vtkNew<vtkPNGReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    return reader->GetOutput();
}

// The pixels of a screenshot whose colour is not that of its corner, the view's background.
int DrawnPixels(vtkImageData* shot) {
    if (!shot || shot->GetNumberOfPoints() == 0) return 0;
    const int components = shot->GetNumberOfScalarComponents();
    const auto* pixels = static_cast<const unsigned char*>(shot->GetScalarPointer());
    int drawn = 0;
    for (vtkIdType i = 1; i < shot->GetNumberOfPoints(); ++i)
        drawn += std::memcmp(pixels + i * components, pixels, size_t(std::min(components, 3))) != 0;
    return drawn;
}

}  // namespace

TEST(ImageOpen, PagesForImagesLithophanesAndDicomFiles) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    FrameFixture f;
    const std::string png = WritePng(f.dir, "picture.png");

    f.Open({png});
    Scene3D* image = f.frame->GetCurrentScene();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->sceneKind, SceneKind::ImageStack);
    ASSERT_EQ(image->objects.size(), 1u);
    EXPECT_TRUE(image->objects[0]->imageData);
    EXPECT_EQ(image->objects[0]->pointCount, 0);

    f.answer = [](wxDialog* dialog) {
        dynamic_cast<OpenImageFileOptionsDialog*>(dialog)->lithophaneCheck->SetValue(true);
        return int(wxID_OK);
    };
    f.Open({png});
    Scene3D* relief = f.frame->GetCurrentScene();
    ASSERT_TRUE(relief && relief != image);
    EXPECT_EQ(relief->sceneKind, SceneKind::Assembly);
    ASSERT_EQ(relief->objects.size(), 1u);
    EXPECT_EQ(relief->objects[0]->pointCount, 24);

    // A DICOM file gets a new image page even when Append is chosen over a page that could take it.
    vtkNew<vtkImageData> slice;
    slice->SetExtent(0, 7, 0, 5, 0, 0);
    slice->AllocateScalars(VTK_SHORT, 1);
    vtkNew<vtkDICOMWriter> writer;
    vtkNew<vtkDICOMSCGenerator> generator;
    writer->SetGenerator(generator);
    writer->SetInputData(slice);
    writer->SetFileName(f.dir.File("scan.dcm").c_str());
    writer->Write();
    const size_t pages = f.frame->notebook->GetPageCount();
    f.answer = [](wxDialog* dialog) {
        if (dynamic_cast<OpenFileOptionsDialog*>(dialog)) return 5102;  // Append
        return int(wxID_OK);
    };
    f.Open({f.dir.File("scan.dcm")});
    EXPECT_EQ(f.frame->notebook->GetPageCount(), pages + 1);
    Scene3D* volume = f.frame->GetCurrentScene();
    ASSERT_TRUE(volume && volume != relief);
    EXPECT_EQ(volume->sceneKind, SceneKind::ImageStack);
    ASSERT_EQ(volume->objects.size(), 1u);
    EXPECT_EQ(volume->objects[0]->sliceCount, 1);
    EXPECT_TRUE(boxes.Messages().empty());
}

// A series of DICOM slice files, one object per file on one image page, as pydicom writes them: the
// step tools page through the objects and the status bar names the one shown, and Play shows one
// after the other until the same tool stops it; a multi-frame file is one object of its frames.
TEST(ImageOpen, TheStepToolsPageThroughTheFilesOfADicomSeries) {
    ZEBLIN_REQUIRE_DISPLAY();
    FrameFixture f;
    // The DICOM files pydicom wrote for the reader's tests (this folder has no data folder of its own).
    const std::string data = TestDataDir();
    const std::string peers = data.substr(0, data.rfind("/app/")) + "/import/data/peers/dicom/";
    std::vector<std::string> slices;
    for (int s = 1; s <= 3; ++s)
        slices.push_back(peers + "pydicom-ct-series/slice-" + std::to_string(s) + ".dcm");
    f.Open(slices);
    Scene3D* scene = f.frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->sceneKind, SceneKind::ImageStack);
    ASSERT_EQ(scene->objects.size(), 3u);
    auto enabled = [&](int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(f.frame);
        f.frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    };
    for (int id : {int(ID_NEXT_FRAME), int(ID_PLAY), int(ID_PREV_FRAME)}) EXPECT_TRUE(enabled(id)) << id;
    auto shown = [&] {
        RunPending();
        EXPECT_EQ(scene->imageViewer->GetInput(),
                  scene->objects[size_t(scene->currentIndex)]->imageData.Get());
        return std::make_pair(scene->currentIndex, f.frame->statusBar->GetStatusText(1));
    };
    f.Command(ID_NEXT_FRAME);
    EXPECT_EQ(shown(), std::make_pair(1, wxString("File 2 / 3")));
    f.Command(ID_NEXT_FRAME);
    f.Command(ID_NEXT_FRAME);
    EXPECT_EQ(shown(), std::make_pair(0, wxString("File 1 / 3")));
    f.Command(ID_PREV_FRAME);  // before the first: the last
    EXPECT_EQ(shown(), std::make_pair(2, wxString("File 3 / 3")));

    f.Command(ID_PLAY);
    EXPECT_EQ(scene->interactionState, InteractionState::Animating);
    EXPECT_EQ(shown(), std::make_pair(0, wxString("File 1 / 3")));
    std::vector<int> played;
    for (int i = 0; i < 3; ++i) {
        scene->lastFrameTime -= int64_t(1000) * 1000 * 1000 * 1000;
        scene->AnimationTick();
        played.push_back(shown().first);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 0}));
    f.Command(ID_PLAY);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(shown(), std::make_pair(0, wxString("File 1 / 3")));

    f.Open({peers + "pydicom-multiframe.dcm"});
    Scene3D* frames = f.frame->GetCurrentScene();
    ASSERT_TRUE(frames && frames != scene);
    ASSERT_EQ(frames->objects.size(), 1u);
    EXPECT_EQ(frames->objects[0]->sliceCount, 4);
    EXPECT_FALSE(enabled(ID_PLAY));

    // An enhanced CT opens on its first frame, and the step tools go through the frames in the order
    // of their positions (each frame's first pixel is 100 times its number).
    f.Open({peers + "pydicom-ct-enhanced.dcm"});
    Scene3D* ct = f.frame->GetCurrentScene();
    ASSERT_TRUE(ct && ct != frames && ct->objects.size() == 1u);
    vtkImageData* volume = ct->objects[0]->imageData;
    vtkCamera* camera = ct->imageViewer->GetRenderer()->GetActiveCamera();
    double distance = 0;  // from the camera to the slice shown, as it opened
    auto shownFrame = [&] {
        RunPending();
        ct->Render();
        // The slice lies where the camera sees it, as far away as the first.
        double bounds[6], clipping[2];
        ct->imageViewer->GetImageActor()->GetBounds(bounds);
        camera->GetClippingRange(clipping);
        const double away = camera->GetPosition()[2] - bounds[4];
        if (distance == 0) distance = away;
        EXPECT_NEAR(away, distance, 1e-9);
        EXPECT_GT(clipping[0], 0);
        EXPECT_LT(clipping[0], away);
        EXPECT_GT(clipping[1], away);
        int extent[6];
        volume->GetExtent(extent);
        return volume->GetScalarComponentAsDouble(extent[0], extent[3],
                                                  extent[4] + ct->imageViewer->GetSlice(), 0) /
               100;
    };
    EXPECT_EQ(shownFrame(), 0);
    f.Command(ID_NEXT_FRAME);
    EXPECT_EQ(shownFrame(), 1);
    f.Command(ID_NEXT_FRAME);
    EXPECT_EQ(shownFrame(), 2);
    f.Command(ID_PREV_FRAME);
    f.Command(ID_PREV_FRAME);
    f.Command(ID_PREV_FRAME);  // before the first: the last
    EXPECT_EQ(shownFrame(), 4);
}

TEST(BackgroundMeshCommands, AddReplaceCancelFailureAndRemove) {
    ZEBLIN_REQUIRE_DISPLAY();
    FrameFixture f;
    std::vector<std::string> steps;
    for (int i = 1; i <= 3; ++i)
        steps.push_back(f.dir.Write("run" + std::to_string(i) + ".csv",
                                    "X,Y,Z\n0,0,0\n1,0,0\n0,1," + std::to_string(i) + "\n"));
    f.Open(steps);
    Scene3D* scene = f.frame->GetCurrentScene();
    ASSERT_TRUE(scene && scene->objects.size() == 3u);
    scene->SelectStep(1, true, 0);
    scene->viewDirection[0] = 0;
    scene->viewDirection[1] = -1;
    scene->viewDirection[2] = 0;
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    auto moveCamera = [&] {
        camera->SetPosition(40, 50, 60);
        camera->SetFocalPoint(1, 2, 3);
    };
    moveCamera();
    const CameraPose moved = Pose(*scene);

    // Cancel: nothing read, step and camera kept.
    f.Command(ID_BACKGROUND_MESH_ADD);
    EXPECT_EQ(f.filePrompts, 1);
    ASSERT_EQ(f.filters.size(), 1u);
    EXPECT_TRUE(f.filters[0].StartsWith("Assembly Files (*.step,*.stp,*.fe,*.iges,*.igs,*.stl,*.vtk,*.vtp)"));
    EXPECT_FALSE(f.filters[0].Contains("x3d"));
    // Each type it offers has a row in the readers' table.
    for (const wxString& pattern : wxSplit(wxSplit(f.filters[0], '|', '\0')[1], ';', '\0'))
        EXPECT_TRUE(HasReaderFormat("mesh" + pattern.Mid(1))) << pattern;
    EXPECT_FALSE(scene->backgroundMeshActor);
    EXPECT_EQ(scene->currentIndex, 1);
    EXPECT_TRUE(SamePose(Pose(*scene), moved));

    // A file that cannot be read: the same, after the reader's message.
    {
        MessageRecorder boxes;
        f.chosen = {f.dir.Write("broken.stl", "solid x\nfacet")};
        f.Command(ID_BACKGROUND_MESH_ADD);
        RunPending();
        EXPECT_EQ(boxes.Messages().size(), 1u);
        for (const auto& step : scene->objects) EXPECT_FALSE(step->backgroundMesh);
        EXPECT_EQ(scene->currentIndex, 1);
        EXPECT_TRUE(SamePose(Pose(*scene), moved));
    }

    const std::string small = f.Sphere("small.stl", 0, 5), large = f.Sphere("large.stl", 0, 9);
    const vtkIdType smallPoints = 2 + 5 * 3, largePoints = 2 + 9 * 7;
    auto stepMeshPoints = [&](size_t i) {
        vtkPolyData* mesh = scene->objects[i]->backgroundMesh;
        return mesh ? mesh->GetNumberOfPoints() : -1;
    };
    struct Step {
        int command;
        std::string file;
        vtkIdType points;
    };
    const Step script[] = {
        {ID_BACKGROUND_MESH_ADD, small, smallPoints},
        {ID_BACKGROUND_MESH_ADD, large, smallPoints + largePoints},  // Add keeps what was there
        {ID_BACKGROUND_MESH_REPLACE, large, largePoints},            // Replace drops it
    };
    for (const Step& s : script) {
        moveCamera();
        f.chosen = {s.file};
        f.Command(s.command);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(stepMeshPoints(i), s.points) << s.command;
        EXPECT_EQ(scene->currentIndex, 1);
        // The actor shows the current step's mesh, and the camera looks along the stored direction.
        ASSERT_TRUE(scene->backgroundMeshActor);
        auto* mapper = vtkPolyDataMapper::SafeDownCast(scene->backgroundMeshActor->GetMapper());
        ASSERT_TRUE(mapper);
        EXPECT_EQ(mapper->GetInput(), scene->objects[1]->backgroundMesh.Get());
        double direction[3];
        camera->GetDirectionOfProjection(direction);
        EXPECT_NEAR(direction[0], 0, 1e-9);
        EXPECT_NEAR(direction[1], 1, 1e-9);
        EXPECT_NEAR(direction[2], 0, 1e-9);
    }

    moveCamera();
    f.Command(ID_REMOVE_BACKGROUND_MESH);
    EXPECT_FALSE(scene->backgroundMeshActor);
    for (const auto& step : scene->objects) EXPECT_FALSE(step->backgroundMesh);
    EXPECT_FALSE(SamePose(Pose(*scene), moved));
}

// As a user goes: a series of twenty CSV files opened through File > Open, an STL mesh put behind it
// with Tools > Background Mesh > Add, a few steps forward, a screenshot; then a PNG opened as a
// lithophane and its screenshot.
TEST(BackgroundMeshAndLithophaneAsUser, SeriesWithAMeshSteppedThenAReliefOnScreen) {
    ZEBLIN_REQUIRE_DISPLAY();
    FrameFixture f;
    std::vector<std::string> steps;
    char name[32];
    for (int i = 1; i <= 20; ++i) {
        std::snprintf(name, sizeof name, "run%02d.csv", i);
        steps.push_back(f.dir.Write(name, "X,Y,Z\n0,0,0\n1,0,0\n0,1," + std::to_string(0.05 * i) + "\n"));
    }
    f.Open(steps);
    Scene3D* series = f.frame->GetCurrentScene();
    ASSERT_TRUE(series);
    ASSERT_EQ(series->sceneKind, SceneKind::TimeSeries);
    ASSERT_EQ(series->objects.size(), 20u);
    const int pointsOnly = DrawnPixels(SaveScreenshot(f.frame, f.dir.File("points.png")));

    f.chosen = {f.Sphere("fixture.stl", 0.5, 24)};
    f.Command(ID_BACKGROUND_MESH_ADD);
    ASSERT_TRUE(series->backgroundMeshActor);
    for (int i = 0; i < 3; ++i) f.Command(ID_NEXT_FRAME);
    RunPending();
    EXPECT_EQ(series->currentIndex, 3);
    auto* mapper = vtkPolyDataMapper::SafeDownCast(series->backgroundMeshActor->GetMapper());
    ASSERT_TRUE(mapper);
    EXPECT_EQ(mapper->GetInput(), series->objects[3]->backgroundMesh.Get());
    EXPECT_EQ(series->objects[3]->backgroundMesh.Get(), series->objects[0]->backgroundMesh.Get());
    vtkSmartPointer<vtkImageData> withMesh = SaveScreenshot(f.frame, f.dir.File("mesh.png"));
    ASSERT_TRUE(withMesh);
    // The sphere fills much of the view where three points drew a few pixels.
    EXPECT_GT(DrawnPixels(withMesh), pointsOnly + 2000);

    const std::string png = WritePng(f.dir, "relief.png", 64, 48, true);
    f.answer = [](wxDialog* dialog) {
        if (auto* image = dynamic_cast<OpenImageFileOptionsDialog*>(dialog))
            image->lithophaneCheck->SetValue(true);
        return int(wxID_OK);
    };
    f.Open({png});
    Scene3D* relief = f.frame->GetCurrentScene();
    ASSERT_TRUE(relief && relief != series);
    EXPECT_EQ(relief->sceneKind, SceneKind::Assembly);
    ASSERT_EQ(relief->objects.size(), 1u);
    EXPECT_EQ(relief->objects[0]->pointCount, 64 * 48);
    EXPECT_GT(DrawnPixels(SaveScreenshot(f.frame, f.dir.File("relief-view.png"))), 2000);
}
