// File > Save Assembly As and File > Save Profile on real pages: the writer each extension picks with
// the dialog's boxes, what a success leaves behind, and where a saved profile takes its new name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <vtkActor.h>
#include <vtkPLYReader.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkXMLParser.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "FrameTestSupport.h"
#include "base/SavePathPrompt.h"
#include "export/MeshWriters.h"
#include "export/OpenFileControls.h"
#include "platform/KnownFolders.h"
#include "scene/CadObject.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "settings/SetupDialog.h"
#include "support/CadReadBack.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

// Answers Save Assembly As in the user's place and records what the dialog proposed.
class AssemblyAnswer {
  public:
    explicit AssemblyAnswer(SaveAssemblyChoice answer) {
        previous_ =
            SetSaveAssemblyPrompt([this, answer](wxWindow*, const wxString& title, const wxString& wildcard,
                                                 const wxString& folder, const wxString& name) {
                ++asked;
                this->title = title;
                this->wildcard = wildcard;
                this->folder = folder;
                this->name = name;
                return answer;
            });
    }
    ~AssemblyAnswer() { SetSaveAssemblyPrompt(std::move(previous_)); }
    int asked = 0;
    wxString title, wildcard, folder, name;

  private:
    SaveAssemblyPrompt previous_;
};

SaveAssemblyChoice Choose(const std::string& path, bool text = false, bool selectedOnly = false,
                          bool faces = false) {
    SaveAssemblyChoice choice;
    choice.path = wxString::FromUTF8(path);
    choice.text = text;
    choice.selectedOnly = selectedOnly;
    choice.faces = faces;
    return choice;
}

// The first bytes of a file.
std::string Head(const std::string& path, size_t size = 300) {
    return ReadFileBytes(path).substr(0, size);
}

bool WellFormedXml(const std::string& path) {
    vtkNew<vtkXMLParser> parser;
    parser->SetFileName(path.c_str());
    return parser->Parse() == 1;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Command(ZeblinFrame* frame, const wxString& label) {
    const int id = frame->GetMenuBar()->FindMenuItem(_("&File"), label);
    ASSERT_NE(id, wxNOT_FOUND) << label;
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
}

class SaveAssemblyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        app = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
    }
    void TearDown() override {
        if (!frame) return;
        frame->Destroy();
        RunPending();
        app.reset();
    }

    // An assembly page of two CAD parts, Box1 and Pipe1, from "/data/parts.step".
    Scene3D* AddAssembly() {
        auto* page = new ScenePanel(frame, Scene3D::Assembly, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = new Scene3D(page, sizer, std::make_shared<Profile>());
        Scene3D* scene = page->scene;
        scene->sceneKind = Scene3D::Assembly;
        const TopoDS_Shape shapes[] = {
            Box(0, 0, 0, 1, 2, 3), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 0, 0), gp::DZ()), 1, 4).Shape()};
        const char* const names[] = {"Box1", "Pipe1"};
        for (int i = 0; i < 2; ++i) {
            auto part = std::make_shared<SceneData>(scene);
            MakeCadObject(*part, shapes[i]);
            part->partName = names[i];
            part->sourceFile = wxFileName(wxString::FromUTF8(dir.File("parts.step")));
            scene->objects.push_back(part);
        }
        // The view shows the box, so that an X3D export has something to write.
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(vtkPolyData::SafeDownCast(scene->objects[0]->dataSet));
        vtkNew<vtkActor> actor;
        actor->SetMapper(mapper);
        scene->renderer->AddActor(actor);
        scene->currentObject = scene->objects[0];
        scene->sceneFolder = scene->objects[0]->sourceFile;
        frame->notebook->AddPage(page, "parts", true);
        RunPending();
        return scene;
    }

    std::unique_ptr<AppSettingsFixture> app;
    ZeblinFrame* frame = nullptr;
    TempDir dir;
};

}  // namespace

TEST_F(SaveAssemblyTest, TheExtensionPicksTheWriterAndTheBoxesItsFlags) {
    Scene3D* scene = AddAssembly();
    const std::string out = dir.Path() + "/out";
    std::vector<std::string> series;  // VTK of more than one object: one file each, named by the writer
    for (const wxString& file : SeriesFilePaths(wxString::FromUTF8(out + "/model.vtk"), scene->objects))
        series.push_back(wxFileName(file).GetFullName().utf8_string());
    std::sort(series.begin(), series.end());
    const auto names = [](const std::string& path) { return Names(ReadNamedStep(path)); };
    std::vector<std::string> boxFaces;
    for (int i = 0; i < 6; ++i) boxFaces.push_back("Box1_face_" + std::to_string(i));
    const auto isIges = [](const std::string& path) {
        const std::set<int> types = IgesEntityTypes(path);
        return types.count(186) == 1 && types.count(144) == 0;
    };
    struct Case {
        const char* file;
        bool text, selectedOnly, faces;
        bool selectBox;                    // Box1 selected, Pipe1 not
        std::vector<std::string> written;  // the files made in the output folder
        std::function<void()> check;       // what they hold
        const char* error;                 // the box shown instead, or null
    } cases[] = {
        {"model.STEP",
         false,
         false,
         true,
         false,
         {"model.STEP"},
         [&] {
             std::vector<std::string> expected = boxFaces;
             for (int i = 0; i < 3; ++i) expected.push_back("Pipe1_face_" + std::to_string(i));
             EXPECT_EQ(names(out + "/model.STEP"), expected);
         },
         nullptr},
        {"model.stp",
         true,
         false,
         false,
         false,
         {"model.stp"},
         [&] {
             EXPECT_EQ(names(out + "/model.stp"), (std::vector<std::string>{"Box1", "Pipe1"}));
         },
         nullptr},
        {"model.stp",
         false,
         true,
         false,
         true,
         {"model.stp"},
         [&] { EXPECT_EQ(names(out + "/model.stp"), std::vector<std::string>{"Box1"}); },
         nullptr},
        {"model.igs",
         false,
         false,
         false,
         false,
         {"model.igs"},
         [&] { EXPECT_TRUE(isIges(out + "/model.igs")); },
         nullptr},
        {"model.iges",
         false,
         false,
         false,
         false,
         {"model.iges"},
         [&] { EXPECT_TRUE(isIges(out + "/model.iges")); },
         nullptr},
        // More than one object: one file per part.
        {"model.obj", false, false, false, false, {"Box1.obj", "Pipe1.obj"}, [] {}, nullptr},
        {"model.obj", false, true, false, true, {"model.obj"}, [] {}, nullptr},
        {"model.ply",
         true,
         false,
         false,
         false,
         {"Box1.ply", "Pipe1.ply"},
         [&] { EXPECT_NE(Head(out + "/Box1.ply").find("format binary"), std::string::npos) << "never text"; },
         nullptr},
        {"model.stl",
         true,
         false,
         false,
         false,
         {"Box1.stl", "Pipe1.stl"},
         [&] { EXPECT_EQ(Head(out + "/Pipe1.stl", 5), "solid"); },
         nullptr},
        {"model.stl",
         false,
         true,
         false,
         true,
         {"model.stl"},
         [&] { EXPECT_NE(Head(out + "/model.stl", 5), "solid"); },
         nullptr},
        {"model.vtk", true, false, false, false, series,
         [&] { EXPECT_NE(Head(out + "/" + series[0]).find("\nASCII\n"), std::string::npos); }, nullptr},
        {"model.vtk",
         false,
         true,
         false,
         true,
         {"model.vtk"},
         [&] { EXPECT_NE(Head(out + "/model.vtk").find("\nBINARY\n"), std::string::npos); },
         nullptr},
        {"model.vtp",
         true,
         true,
         false,
         true,
         {"model.vtp"},
         [&] { EXPECT_NE(Head(out + "/model.vtp", 2000).find("format=\"ascii\""), std::string::npos); },
         nullptr},
        {"model.vtp",
         false,
         true,
         false,
         true,
         {"model.vtp"},
         [&] { EXPECT_NE(Head(out + "/model.vtp", 2000).find("format=\"binary\""), std::string::npos); },
         nullptr},
        {"model.x3d",
         false,
         false,
         false,
         false,
         {"model.x3d"},
         [&] { EXPECT_TRUE(WellFormedXml(out + "/model.x3d")); },
         nullptr},
        {"model.x3db",
         true,
         false,
         false,
         false,
         {"model.x3db"},
         [&] { EXPECT_NE(Head(out + "/model.x3db", 5), "<?xml"); },
         nullptr},
        {"model.fe", false, false, false, false, {}, [] {}, "Save Assembly as type 'fe' is not supported."},
        {"model", false, false, false, false, {}, [] {}, "Save Assembly as type '' is not supported."},
        {"model.stl", false, true, false, false, {}, [] {}, "No objects selected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.text ? " text" : "") + (c.selectedOnly ? " selected" : "") +
                     (c.faces ? " faces" : ""));
        fs::remove_all(out);
        fs::create_directories(out);
        scene->objects[0]->isSelected = c.selectBox;
        scene->objects[1]->isSelected = false;
        const std::string path = out + "/" + c.file;
        AssemblyAnswer answer(Choose(path, c.text, c.selectedOnly, c.faces));
        MessageRecorder boxes;
        LogRecorder log;
        Command(frame, _("Save Assembl&y As..."));
        ASSERT_EQ(answer.asked, 1);
        EXPECT_EQ(FilesIn(out), c.written);
        if (c.error) {
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].text, c.error);
            EXPECT_EQ(boxes.Messages()[0].caption, "Error");
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        EXPECT_TRUE(boxes.Messages().empty());
        c.check();
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text,
                  wxString::Format("Created assembly file '%s'.", wxString::FromUTF8(path)));
        EXPECT_TRUE(log.Lines()[0].colour.empty());
        EXPECT_EQ(ZeblinApp::GetMostRecentFolder(), wxString::FromUTF8(out));
        EXPECT_EQ(wxGetApp().currentFolder, wxString::FromUTF8(out));
    }
}

TEST_F(SaveAssemblyTest, TheDialogOffersWhatIsWrittenAndProposesTheLastChoiceAgain) {
    Scene3D* scene = AddAssembly();
    const std::string first = dir.File("saved/first.step");
    fs::create_directories(dir.File("saved"));
    {
        AssemblyAnswer answer(Choose(first));
        LogRecorder log;
        Command(frame, _("Save Assembl&y As..."));
        EXPECT_EQ(answer.title, "Save Assembly As");
        EXPECT_EQ(answer.folder, wxString::FromUTF8(dir.Path()));
        EXPECT_EQ(answer.name, "parts.step");
        // Every type it writes, and none it refuses.
        const wxArrayString fields = wxSplit(answer.wildcard, '|', '\0');
        ASSERT_EQ(fields.size(), 4u);
        wxArrayString patterns = wxSplit(fields[1], ';', '\0');
        patterns.Sort();
        wxArrayString expected =
            wxSplit("*.iges;*.igs;*.obj;*.ply;*.step;*.stl;*.stp;*.vtk;*.vtp;*.x3d;*.x3db", ';', '\0');
        expected.Sort();
        EXPECT_EQ(patterns, expected);
        EXPECT_EQ(fields[3], "*.*");
        ASSERT_EQ(log.Lines().size(), 1u);
    }
    {
        AssemblyAnswer answer(Choose(dir.File("no/such/folder/second.step")));
        MessageRecorder boxes;
        LogRecorder log;
        Command(frame, _("Save Assembl&y As..."));
        EXPECT_EQ(answer.folder, wxString::FromUTF8(dir.File("saved")));
        EXPECT_EQ(answer.name, "first.step");
        ASSERT_EQ(boxes.Messages().size(), 1u) << "the writer's own message";
        for (const RecordedLogLine& line : log.Lines())
            EXPECT_FALSE(line.text.StartsWith("Created assembly file")) << "a failed write is no success";
    }
    EXPECT_EQ(scene->sceneFolder.GetFullPath(), wxString::FromUTF8(dir.File("no/such/folder/second.step")));
    EXPECT_EQ(wxGetApp().currentFolder, wxString::FromUTF8(dir.File("saved")));

    // Cancel ends the command without a trace.
    AssemblyAnswer cancel{SaveAssemblyChoice()};
    MessageRecorder boxes;
    LogRecorder log;
    Command(frame, _("Save Assembl&y As..."));
    EXPECT_EQ(cancel.asked, 1);
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(SaveAssemblyAsUser, OneSelectedPartOfTwoStlFilesAsTextStlThenTheViewAsX3d) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture app;
    TempDir dir;
    wxArrayString files;
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("wing.stl"), 8)));
    files.Add(wxString::FromUTF8(WriteSphereStl(dir.File("body.stl"), 8, 3)));
    ZeblinFrame* frame = OpenAssembly(files);
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->sceneKind, Scene3D::Assembly);
    ASSERT_EQ(scene->objects.size(), 2u);
    const int body = scene->objects[0]->sourceFile.GetName() == "body" ? 0 : 1;
    scene->SetPartSelected(body, 1, true);

    const std::string out = dir.File("out");
    fs::create_directories(out);
    LogRecorder log;
    {
        AssemblyAnswer answer(Choose(out + "/model.stl", true, true));
        Command(frame, _("Save Assembl&y As..."));
        ASSERT_EQ(answer.asked, 1);
    }
    ASSERT_EQ(FilesIn(out), std::vector<std::string>{"model.stl"});
    EXPECT_EQ(Head(out + "/model.stl", 5), "solid");
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName((out + "/model.stl").c_str());
    reader->Update();
    double bounds[6];
    reader->GetOutput()->GetBounds(bounds);
    EXPECT_NEAR((bounds[0] + bounds[1]) / 2, 3, 1e-3) << "the body sphere, centred at x = 3";
    EXPECT_GT(reader->GetOutput()->GetNumberOfCells(), 0);

    {
        AssemblyAnswer answer(Choose(out + "/model.x3d"));
        Command(frame, _("Save Assembl&y As..."));
        EXPECT_EQ(answer.folder, wxString::FromUTF8(out));
        EXPECT_EQ(answer.name, "model.stl");
    }
    EXPECT_TRUE(WellFormedXml(out + "/model.x3d"));
    const std::vector<RecordedLogLine> lines = log.Lines();
    std::vector<wxString> created;
    for (const RecordedLogLine& line : lines)
        if (line.text.StartsWith("Created assembly file")) created.push_back(line.text);
    EXPECT_EQ(created,
              (std::vector<wxString>{
                  wxString::Format("Created assembly file '%s'.", wxString::FromUTF8(out + "/model.stl")),
                  wxString::Format("Created assembly file '%s'.", wxString::FromUTF8(out + "/model.x3d"))}));
    frame->Close(true);
    wxTheApp->SetTopWindow(nullptr);
    RunPending();
}
