// File > Open with images and DICOM files, and Tools > Background Mesh on a time series.
#include <gtest/gtest.h>

#include <cmath>

#include <vtkCamera.h>
#include <vtkDICOMSCGenerator.h>
#include <vtkDICOMWriter.h>
#include <vtkImageData.h>
#include <vtkLODActor.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>

#include "FrameTestSupport.h"
#include "base/AppBase.h"
#include "import/OpenFileOptionsDialog.h"
#include "import/OpenImageFileOptionsDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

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
            std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
            return scene && scene->loaderThread;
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

std::string WritePng(const TempDir& dir, const std::string& name) {
    vtkNew<vtkImageData> image;
    image->SetExtent(0, 5, 0, 3, 0, 0);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    for (vtkIdType i = 0; i < 6 * 4 * 3; ++i) static_cast<unsigned char*>(image->GetScalarPointer())[i] = 200;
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

}  // namespace

TEST(ImageOpen, PagesForImagesLithophanesAndDicomFiles) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    FrameFixture f;
    const std::string png = WritePng(f.dir, "picture.png");

    f.Open({png});
    Scene3D* image = f.frame->GetCurrentScene();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->sceneKind, Scene3D::ImageStack);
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
    EXPECT_EQ(relief->sceneKind, Scene3D::Assembly);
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
    EXPECT_EQ(volume->sceneKind, Scene3D::ImageStack);
    ASSERT_EQ(volume->objects.size(), 1u);
    EXPECT_EQ(volume->objects[0]->sliceCount, 1);
    EXPECT_TRUE(boxes.Messages().empty());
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
