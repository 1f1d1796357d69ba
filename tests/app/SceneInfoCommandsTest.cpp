// The frame's scene information commands (About This Scene, Mesh, Point Density) and its screenshot
// commands (Save Screenshot, Copy Screenshot).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkContextView.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <wx/bitmap.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filefn.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "FrameTestSupport.h"
#include "base/SavePathPrompt.h"
#include "modelling/PromptForRadiusDialog.h"
#include "scene/NeighborCount.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

// Points (x, 0, 0) for x = 0 .. count - 1 as vertices, with the named float fields (value = index), or
// one quad per four points when mesh is set.
vtkSmartPointer<vtkPolyData> Cloud(vtkIdType count, const std::vector<std::string>& fields,
                                   bool mesh = false) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetNumberOfPoints(count);
    // The y value alternates between 0 and 1, so a cloud of two or more points is 1 high and 0
    // deep. The expected sizes "x 1 x 0" and the centre's 0.5 come from this.
    for (vtkIdType i = 0; i < count; ++i) points->SetPoint(i, double(i), double(i % 2), 0);
    poly->SetPoints(points);
    vtkNew<vtkCellArray> cells;
    if (mesh) {
        // The bound i + 3 < count drops an incomplete last group. Eight points give quads starting
        // at 0 and 4, which is the "Polygons: 2" expected below; ten points would give two as
        // well.
        for (vtkIdType i = 0; i + 3 < count; i += 4) {
            const vtkIdType quad[4] = {i, i + 1, i + 2, i + 3};
            cells->InsertNextCell(4, quad);
        }
        poly->SetPolys(cells);
    } else {
        for (vtkIdType i = 0; i < count; ++i) cells->InsertNextCell(1, &i);
        poly->SetVerts(cells);
    }
    for (const std::string& name : fields) {
        vtkNew<vtkFloatArray> values;
        values->SetName(name.c_str());
        values->SetNumberOfValues(count);
        // Values equal to the index make the range known in advance: 0 to count - 1, so 0 to 7 for
        // eight points.
        for (vtkIdType i = 0; i < count; ++i) values->SetValue(i, float(i));
        poly->GetPointData()->AddArray(values);
    }
    return poly;
}

// Answers the radius prompt with a text and a button, and records what it showed.
class RadiusAnswer : public wxModalDialogHook {
  public:
    RadiusAnswer(wxString text, int answer) : text_(std::move(text)), answer_(answer) { Register(); }
    ~RadiusAnswer() override { Unregister(); }
    // Runs inside ShowModal, and the returned button id ends it before the dialog appears. Dialogs
    // of another type are counted too, but cancelled, so a test that expects one radius prompt
    // notices them.
    int Enter(wxDialog* dialog) override {
        auto* prompt = dynamic_cast<PromptForRadiusDialog*>(dialog);
        ++shown;
        if (!prompt) return wxID_CANCEL;
        title = prompt->GetTitle();
        prompt->radiusText->SetValue(text_);
        return answer_;
    }
    void Exit(wxDialog*) override {}
    int shown = 0;
    wxString title;

  private:
    wxString text_;
    int answer_;
};

// Starts each test with a frame that has no scene page. Tests add the pages they need with AddPage
// and fill them with AddObject.
class SceneInfoCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        settings = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
    }
    void TearDown() override {
        // A test may install a prompt that refers to its own local variables. Clearing it here
        // also covers a test that an ASSERT ended early, so no later test can call into variables
        // that are gone.
        SetSavePathPrompt(SavePathPrompt());
        if (frame) frame->Close(true);
        RunPending();
        settings.reset();
    }

    // The page is added as the selected one, so the frame's commands act on the page added last.
    // The kind is given to the panel and also set on the scene, where AddObject reads it.
    ScenePanel* AddPage(SceneKind kind) {
        auto profile = std::make_shared<Profile>();
        auto* page = new ScenePanel(frame, kind, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        page->scene->sceneKind = kind;
        frame->notebook->AddPage(page, "scene", true);
        return page;
    }

    // Takes the index from the list size before the object is added, so objects are numbered from
    // 0. A field record is made for each point array, since the data alone does not fill the table
    // here. In a time series the first object becomes the current one; other kinds of scene get no
    // current object.
    std::shared_ptr<SceneData> AddObject(Scene3D* scene, vtkPolyData* data, const std::string& file) {
        auto object = std::make_shared<SceneData>(scene);
        object->InitFromPointSet(data);
        object->sourceFile = wxFileName(wxString::FromUTF8(file));
        object->index = static_cast<int>(scene->objects.size());
        vtkPointData* pd = data->GetPointData();
        for (int a = 0; a < pd->GetNumberOfArrays(); ++a)
            (*object->fieldTable)[pd->GetArrayName(a)] =
                std::make_unique<FieldInfo>(pd->GetArrayName(a), "float", false, "", "Other");
        scene->objects.push_back(object);
        if (scene->sceneKind == SceneKind::TimeSeries && !scene->currentObject) {
            scene->currentObject = object;
            scene->currentIndex = object->index;
        }
        return object;
    }

    // The About This Scene box as the message sink saw it; empty when none was shown.
    wxString AboutText() {
        // A new recorder for each call keeps earlier boxes out of the count. The checks are EXPECT
        // and not ASSERT because ASSERT cannot be used in a function that returns a value.
        MessageRecorder boxes;
        wxCommandEvent event(wxEVT_MENU);
        frame->OnAboutScene(event);
        if (boxes.Messages().empty()) return wxString();
        EXPECT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Info);
        EXPECT_EQ(boxes.Messages()[0].caption, "About This Scene");
        return boxes.Messages()[0].text;
    }

    std::unique_ptr<AppSettingsFixture> settings;
    ZeblinFrame* frame = nullptr;
    wxCommandEvent densityCommand{wxEVT_MENU, ID_POINT_DENSITY};
};

TEST_F(SceneInfoCommandsTest, AboutATimeStep) {
    // The locale decides the grouping in "1,234,567", so it is fixed for the whole test and does
    // not depend on the machine.
    ScopedLcAll english("en_US.UTF-8");
    struct Case {
        const char* name;
        vtkIdType points;
        std::vector<std::string> fields;
        bool mesh;
        wxString expected;
        std::vector<wxString> logLines;
    };
    // In the large cloud x runs from 0 to 1234566, which six significant digits print as
    // 1.23457e+06, and half of it gives the centre 617283. In the mesh, density is expected before
    // Pressure although it was added second: the order ignores case, whereas plain character order
    // would put the capital P first.
    const Case cases[] = {
        {"large cloud",
         1234567,
         {},
         false,
         "Time Series #1.\nFile: /data/big.csv.\nPoints: 1,234,567.\nSize: 1.23457e+06 x 1 x 0.\n"
         "Bounds: X 0 to 1.23457e+06, Y 0 to 1, Z 0 to 0.\nCenter: (617283, 0.5, 0).",
         {}},
        {"mesh with fields",
         8,
         {"Pressure", "density"},
         true,
         "Time Series #1.\nFile: /data/big.csv.\nPoints: 8.\nPolygons: 2.\nSize: 7 x 1 x 0.\n"
         "Bounds: X 0 to 7, Y 0 to 1, Z 0 to 0.\nCenter: (3.5, 0.5, 0).\nFields:\n   density: 0 to 7.\n"
         "   Pressure: 0 to 7.",
         {"#1 density range is 0 to 7.", "#1 Pressure range is 0 to 7."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pages pile up in the same frame, but each new one is selected and has its own scene, so
        // both cases describe step "#1".
        ScenePanel* page = AddPage(SceneKind::TimeSeries);
        AddObject(page->scene.get(), Cloud(c.points, c.fields, c.mesh), "/data/big.csv");
        LogRecorder log;
        EXPECT_EQ(AboutText(), c.expected);
        std::vector<wxString> lines;
        for (const auto& line : log.Lines()) lines.push_back(line.text);
        EXPECT_EQ(lines, c.logLines);
    }
}

TEST_F(SceneInfoCommandsTest, AboutAnAssemblyCoversTheSelectedPartsWhenTheSelectedPartIsOne) {
    ScenePanel* page = AddPage(SceneKind::Assembly);
    Scene3D* scene = page->scene.get();
    // The parts have 2, 3 and 4 points. Parts 1 and 2 together give 7 points, all three give 9.
    // The bounds are those of the largest part either way, so only the counts and the heading tell
    // the two results apart.
    for (int i = 0; i < 3; ++i) AddObject(scene, Cloud(2 + i, {}), "/data/part.csv");
    scene->objects[1]->isSelected = true;
    scene->objects[2]->isSelected = true;
    scene->selectedPart = 2;
    EXPECT_EQ(AboutText(),
              "Assembly Scene (selected objects only).\nObjects: 2.\nPolygons: 0.\nPoints: 7.\n"
              "Composite Size: 3 x 1 x 0.\nComposite Bounds: X 0 to 3, Y 0 to 1, Z 0 to 0.\n"
              "Composite Center: (1.5, 0.5, 0).");
    scene->selectedPart = 0;  // not selected itself: every part counts
    EXPECT_EQ(AboutText(),
              "Assembly Scene.\nObjects: 3.\nPolygons: 0.\nPoints: 9.\nComposite Size: 3 x 1 x 0.\n"
              "Composite Bounds: X 0 to 3, Y 0 to 1, Z 0 to 0.\nComposite Center: (1.5, 0.5, 0).");
}

TEST_F(SceneInfoCommandsTest, AboutOtherPagesSaysLittleOrNothing) {
    EXPECT_EQ(AboutText(), "");  // no page
    ScenePanel* image = AddPage(SceneKind::ImageStack);
    AddObject(image->scene.get(), Cloud(4, {}), "/data/a.png");
    EXPECT_EQ(AboutText(), "There is no special information for this view.");
    ScenePanel* empty = AddPage(SceneKind::TimeSeries);
    (void)empty;
    EXPECT_EQ(AboutText(), "");
    // A chart's scene stands on a vtkContextView, and it has neither a profile nor a sizer. The
    // command has to cope with that and show no box.
    auto* chart = new ScenePanel(frame, SceneKind::ChartPage, nullptr);
    chart->SetSizer(new wxBoxSizer(wxVERTICAL));
    chart->scene = std::make_unique<Scene3D>(chart, nullptr, vtkSmartPointer<vtkContextView>::New());
    frame->notebook->AddPage(chart, "chart", true);
    EXPECT_EQ(AboutText(), "");
}

TEST_F(SceneInfoCommandsTest, MeshCommandReportsTheCurrentStep) {
    ScenePanel* page = AddPage(SceneKind::TimeSeries);
    AddObject(page->scene.get(), Cloud(3, {}), "/data/step.csv");
    LogRecorder log;
    wxCommandEvent event(wxEVT_MENU, ID_MESH_INFO);
    // The answer goes to the log, not to a message box. The name 'step' is the source file's name
    // without folder and extension.
    frame->OnMeshInfo(event);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Object 'step': 3 points, no polygons.");
}

TEST_F(SceneInfoCommandsTest, PointDensityAddsNeighborsToEveryStepAndColoursByIt) {
    ScenePanel* page = AddPage(SceneKind::TimeSeries);
    Scene3D* scene = page->scene.get();
    // Neighbouring points lie 1 apart in x and 1 in y, a distance of about 1.41. A radius of 0.5
    // therefore finds no other point, and the expected count of 1 is the point itself.
    for (int s = 0; s < 2; ++s) AddObject(scene, Cloud(5, {"T"}), "/data/run.csv");
    scene->CreateWidgets();
    scene->SelectStep(0, false, 0);
    RunPending();
    {
        // The hook lives in its own block so that it is unregistered before the one answering OK
        // is made. A valid radius is typed here too, so it is the button alone that keeps the
        // field from being added.
        RadiusAnswer cancel("0.5", wxID_CANCEL);
        frame->OnPointDensity(densityCommand);
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_EQ(cancel.title, "Search Radius");
        EXPECT_FALSE(scene->objects[0]->FindField("Neighbors"));
    }
    RadiusAnswer answer("0.5", wxID_OK);
    frame->OnPointDensity(densityCommand);
    RunPending();
    for (const auto& step : scene->objects) {
        // Step 0 is the one selected, yet the counts must be present in both steps, so that moving
        // to another step keeps the colouring usable.
        auto* counts = step->dataSet->GetPointData()->GetArray("Neighbors");
        ASSERT_TRUE(counts);
        for (vtkIdType k = 0; k < counts->GetNumberOfTuples(); ++k) EXPECT_EQ(counts->GetTuple1(k), 1);
    }
    EXPECT_EQ(frame->fieldChoice->GetStringSelection(), "Neighbors");
    EXPECT_NE(frame->fieldChoice->FindString("T"), wxNOT_FOUND);
    EXPECT_EQ(scene->colorFieldName, "Neighbors");
}

TEST_F(SceneInfoCommandsTest, PointDensityOnAnAssemblyChangesNothing) {
    ScenePanel* page = AddPage(SceneKind::Assembly);
    AddObject(page->scene.get(), Cloud(5, {}), "/data/part.csv");
    frame->fieldChoice->SetSelection(0);
    // The answer is OK with a usable radius, so if the prompt does open, the missing field cannot
    // be put down to a cancel.
    RadiusAnswer answer("0.5", wxID_OK);
    frame->OnPointDensity(densityCommand);
    RunPending();
    EXPECT_FALSE(page->scene->objects[0]->FindField("Neighbors"));
    EXPECT_EQ(frame->fieldChoice->FindString("Neighbors"), wxNOT_FOUND);
}

// The save-path prompt's answer, with what it was asked.
struct SaveAnswer {
    // Stays empty for the first save, which the prompt's caller takes as Cancel, and is filled in
    // before the second.
    wxString path;
    int asked = 0;
    wxString title, wildcard, folder, name;
};

TEST_F(SceneInfoCommandsTest, SaveScreenshotAsksThroughTheSavePromptAndWritesThere) {
    ScenePanel* page = AddPage(SceneKind::TimeSeries);
    AddObject(page->scene.get(), Cloud(5, {}), "/data/run.csv");
    frame->Layout();
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(page->scene->interactor);
    // The picture can only be read once the window has a working OpenGL context, so events are
    // pumped until it reports one.
    ASSERT_TRUE(PumpUntil([&] { return host->IsGLReady(); }));
    TempDir dir;
    wxGetApp().currentFolder = "/start/folder";
    SaveAnswer answer;
    // The prompt reads the answer by reference each time it is called, so one installation serves
    // the cancelled save and the real one.
    SetSavePathPrompt([&](wxWindow* parent, const wxString& title, const wxString& wildcard,
                          const wxString& folder, const wxString& name) {
        EXPECT_EQ(parent, frame);
        ++answer.asked;
        answer.title = title;
        answer.wildcard = wildcard;
        answer.folder = folder;
        answer.name = name;
        return answer.path;
    });
    // Saving moves the process's working directory to the chosen folder. The old one is kept and
    // put back before the checks that can end the test, so the tests after this one start where
    // they expect to.
    const wxString cwd = wxGetCwd();
    wxCommandEvent event(wxEVT_MENU);
    frame->OnSaveScreenshot(event);  // Cancel
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(answer.title, "Save Screenshot As");
    EXPECT_EQ(answer.wildcard,
              "All Image files|*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff|JPEG Files (*.jpg, *.jpeg)|*.jpg;*.jpeg|"
              "Portable Network Graphics Files (*.png)|*.png|Bitmap Files (*.bmp)|*.bmp|TIFF Files (*.tif, "
              "*.tiff)|*.tif;*.tiff|All files (*.*)|*.*");
    EXPECT_EQ(answer.folder, "/start/folder");
    EXPECT_EQ(answer.name, "");
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    // The extension is typed in capitals, while the file and the log line are expected with
    // ".png": the command changes its case. The file must also decode as a PNG of the render
    // window's size.
    answer.path = wxString::FromUTF8(dir.File("view.PNG"));
    LogRecorder log;
    frame->OnSaveScreenshot(event);
    const bool cwdFollowed = wxGetCwd() == wxString::FromUTF8(dir.Path());
    wxSetWorkingDirectory(cwd);
    EXPECT_TRUE(cwdFollowed);
    ASSERT_TRUE(fs::exists(dir.File("view.png")));
    vtkNew<vtkPNGReader> reader;
    reader->SetFileName(dir.File("view.png").c_str());
    reader->Update();
    const int* size = page->scene->GetViewRenderWindow()->GetSize();
    EXPECT_EQ(reader->GetOutput()->GetDimensions()[0], size[0]);
    EXPECT_EQ(reader->GetOutput()->GetDimensions()[1], size[1]);
    EXPECT_EQ(wxGetApp().currentFolder, wxString::FromUTF8(dir.Path()));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Created screenshot '" + wxString::FromUTF8(dir.File("view.png")) + "'.");
}

TEST_F(SceneInfoCommandsTest, CopyScreenshotPutsTheViewOnTheClipboard) {
    ScenePanel* page = AddPage(SceneKind::TimeSeries);
    AddObject(page->scene.get(), Cloud(5, {}), "/data/run.csv");
    frame->Layout();
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(page->scene->interactor);
    ASSERT_TRUE(PumpUntil([&] { return host->IsGLReady(); }));
    wxCommandEvent event(wxEVT_MENU, ID_COPY_SCREENSHOT);
    frame->OnCopyScreenshot(event);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    // The result is kept in a variable so that the clipboard is closed before the ASSERT below can
    // leave the test. Left open, it would be blocked for later users.
    const bool got = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    const int* size = page->scene->GetViewRenderWindow()->GetSize();
    EXPECT_EQ(data.GetBitmap().GetWidth(), size[0]);
    EXPECT_EQ(data.GetBitmap().GetHeight(), size[1]);
}

}  // namespace
