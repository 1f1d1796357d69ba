// File > Save Assembly As and File > Save Profile on real pages: the writer each extension picks with
// the dialog's boxes, what a success leaves behind, and where a saved profile takes its new name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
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
#include <vtkSphereSource.h>
#include <vtkXMLParser.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "FrameTestSupport.h"
#include "RealWindowInput.h"
#include "base/SavePathPrompt.h"
#include "export/MeshWriters.h"
#include "export/OpenFileControls.h"
#include "export/WriterFormats.h"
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
        auto* page = new ScenePanel(frame, SceneKind::Assembly, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, std::make_shared<Profile>());
        Scene3D* scene = page->scene.get();
        scene->sceneKind = SceneKind::Assembly;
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
        // One line for each file made, which exists.
        std::vector<wxString> lines, expected, notes;
        for (const RecordedLogLine& line : log.Lines()) {
            if (line.colour == "YELLOW") {
                notes.push_back(line.text);
                continue;
            }
            lines.push_back(line.text);
            EXPECT_TRUE(line.colour.empty());
        }
        // PLY is written binary here whatever the box says, and the log says so.
        const bool plyText = c.text && wxString(c.file).Lower().EndsWith(".ply");
        EXPECT_EQ(notes, plyText ? std::vector<wxString>{"\"Save as Text\" does not apply to PLY here: it is "
                                                         "written binary."}
                                 : std::vector<wxString>());
        for (const std::string& file : c.written)
            expected.push_back(
                wxString::Format("Created assembly file '%s'.", wxString::FromUTF8(out + "/" + file)));
        EXPECT_EQ(lines, expected);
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
        wxArrayString expected;
        for (const wxString& extension : WriterExtensions(kSaveAssembly)) expected.Add("*." + extension);
        EXPECT_EQ(patterns, expected) << "the writers' table's rows, in its order";
        EXPECT_EQ(fields[0], "Assembly Files (" + wxJoin(expected, ',', '\0') + ")");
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

// Files of the parts already in the folder are what a per-part write replaces, not the chosen name,
// which it never writes: every one that exists is asked about before anything is written, and No
// keeps them all. A write of one file asks about that file.
TEST_F(SaveAssemblyTest, EveryFileTheWriteWouldReplaceIsAskedAboutFirst) {
    AddAssembly();
    const std::string out = dir.File("out");
    struct Case {
        const char* chosen;
        std::vector<const char*> there;  // files in the folder before, each holding "keep"
        std::vector<const char*> asked;  // the files the question names
        bool yes;
    } cases[] = {
        {"model.stl", {"Box1.stl", "Pipe1.stl", "model.stl"}, {"Box1.stl", "Pipe1.stl"}, false},
        {"model.stl", {"Pipe1.stl"}, {"Pipe1.stl"}, true},
        {"model.ply", {"Box1.ply"}, {"Box1.ply"}, false},
        {"model.obj", {"model.obj"}, {}, true},  // not written, not asked about
        {"model.vtk", {"model_parts_Box1.vtk"}, {"model_parts_Box1.vtk"}, false},
        {"model.step", {"model.step"}, {"model.step"}, false},
        {"model.step", {"model.step"}, {"model.step"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " over " + c.there.front() + (c.yes ? " yes" : " no"));
        fs::remove_all(out);
        fs::create_directories(out);
        for (const char* name : c.there) dir.Write(std::string("out/") + name, "keep");
        std::vector<wxString> questions;
        const auto previous = AppBase::SetYesNoAnswerer([&](const wxString& message) {
            questions.push_back(message);
            return c.yes;
        });
        MessageRecorder boxes;
        {
            AssemblyAnswer answer(Choose(out + "/" + c.chosen));
            Command(frame, _("Save Assembl&y As..."));
        }
        AppBase::SetYesNoAnswerer(previous);
        if (c.asked.empty()) {
            EXPECT_TRUE(questions.empty());
        } else {
            ASSERT_EQ(questions.size(), 1u);
            for (const char* name : c.asked)
                EXPECT_NE(questions[0].Find(wxString::FromUTF8(out + "/" + name)), wxNOT_FOUND) << name;
            EXPECT_EQ(
                questions[0].Find(wxString::FromUTF8(out + "/" + c.chosen)) != wxNOT_FOUND,
                std::find_if(c.asked.begin(), c.asked.end(),
                             [&](const char* n) { return std::string(n) == c.chosen; }) != c.asked.end())
                << "the chosen name is asked about only when it is written";
        }
        for (const char* name : c.there) {
            const bool replaced = ReadFileBytes(out + "/" + name) != "keep";
            const bool asked = std::find_if(c.asked.begin(), c.asked.end(), [&](const char* n) {
                                   return std::string(n) == name;
                               }) != c.asked.end();
            EXPECT_EQ(replaced, asked && c.yes) << name;
        }
    }
}

// Three parts as OBJ, a file each, on a disk that fills up at the third: the error names the file and
// the cause, no file is logged as created, and every part file there before is as it was (the first
// two, which were complete, too), with nothing beside them.
TEST_F(SaveAssemblyTest, ADiskThatFillsUpAtTheThirdPartLeavesEveryPartFileAsItWas) {
    Scene3D* scene = AddAssembly();
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(200);
    sphere->SetPhiResolution(200);
    sphere->Update();
    auto ball = std::make_shared<SceneData>(scene);
    ball->InitFromPointSet(sphere->GetOutput());
    ball->partName = "Ball1";
    ball->sourceFile = scene->objects[0]->sourceFile;
    scene->objects.push_back(ball);
    ScopedSmallFileSystem disk(256 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no small file system (needs root)";
    const std::vector<std::string> parts{"Ball1.obj", "Box1.obj", "Pipe1.obj"};
    for (const std::string& part : parts) std::ofstream(disk.File(part)) << "keep " << part;

    const auto previous = AppBase::SetYesNoAnswerer([](const wxString&) { return true; });
    MessageRecorder boxes;
    LogRecorder log;
    {
        AssemblyAnswer answer(Choose(disk.File("model.obj")));
        Command(frame, _("Save Assembl&y As..."));
    }
    AppBase::SetYesNoAnswerer(previous);
    // The question whether to replace the three files, answered Yes, then the error.
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[1].caption, "Error");
    EXPECT_EQ(boxes.Messages()[1].text,
              wxString::Format("Unable to write '%s': 20007 (No space left on device).",
                               wxString::FromUTF8(disk.File("Ball1.obj"))));
    for (const RecordedLogLine& line : log.Lines())
        EXPECT_FALSE(line.text.StartsWith("Created assembly file")) << line.text;
    for (const std::string& part : parts) EXPECT_EQ(ReadFileBytes(disk.File(part)), "keep " + part);
    EXPECT_EQ(FolderEntries(disk.Path()), parts);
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
    ASSERT_EQ(scene->sceneKind, SceneKind::Assembly);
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

namespace {

// The file dialog that the command shows: GTK's own dialog is no top-level window of the toolkit's
// list, but it passes through the hook of modal dialogs, which lets it show.
class FileDialogSpy : public wxModalDialogHook {
  public:
    FileDialogSpy() { Register(); }
    ~FileDialogSpy() override { Unregister(); }
    wxFileDialog* shown = nullptr;

  protected:
    int Enter(wxDialog* dialog) override {
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) shown = file;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog == shown) shown = nullptr;
    }
};

// The note's text as one line: it is wrapped at the width of the boxes.
wxString NoteLabel(wxStaticText* note) {
    wxString text = note->GetLabel();
    text.Replace("\n", " ");
    return text;
}

std::string RectText(const wxRect& r) {
    return wxString::Format("%dx%d at %d,%d", r.width, r.height, r.x, r.y).utf8_string();
}

// How many pixels of the rectangle of the screenshot differ clearly from its first pixel (the
// background): the ink of a box's square and label.
int InkIn(const wxImage& screen, const wxRect& rect) {
    int ink = 0;
    const wxRect inside = rect.Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    for (int y = inside.y; y < inside.GetBottom(); ++y)
        for (int x = inside.x; x < inside.GetRight(); ++x)
            ink += std::abs(screen.GetRed(x, y) - screen.GetRed(inside.x, inside.y)) +
                       std::abs(screen.GetGreen(x, y) - screen.GetGreen(inside.x, inside.y)) +
                       std::abs(screen.GetBlue(x, y) - screen.GetBlue(inside.x, inside.y)) >
                   150;
    return ink;
}

}  // namespace

// File > Save Assembly As with GTK's own file chooser, not the prompt: the three boxes stand below it in
// one row, each shown whole with its label, at least its best size, inside the dialog and clear of the
// others, and each answers the mouse and its mnemonic; Cancel then writes nothing. Two more showings
// save: "Save as Text" and "Selected Objects Only" ticked by mouse give a text STL of the selected
// part, "Save as Faces" ticked by its mnemonic a STEP file of named faces.
TEST_F(SaveAssemblyTest, TheBoxesOfTheRealFileChooserAreShownLabelledAndReachableInTheRealWindow) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
    Scene3D* scene = AddAssembly();
    scene->objects[0]->isSelected = true;  // Box1; Pipe1 is not
    const std::string out = dir.File("out");
    fs::create_directories(out);
    scene->sceneFolder = wxFileName(wxString::FromUTF8(out + "/parts.step"));

    // Runs `inside` once the dialog is up with its boxes laid out, then lets the command go on. A
    // dialog that `inside` left open is cancelled, so that a failure cannot hang the test.
    int shown = 0;
    FileDialogSpy spy;
    auto withDialog = [&](const std::function<void(wxFileDialog*, OpenFileControls*)>& inside) {
        wxTheApp->CallAfter([&] {
            wxFileDialog* dialog = nullptr;
            OpenFileControls* controls = nullptr;
            const bool up = PumpUntil(
                [&] {
                    dialog = spy.shown;
                    controls = dialog ? dynamic_cast<OpenFileControls*>(dialog->GetExtraControl()) : nullptr;
                    return controls && controls->IsShownOnScreen();
                },
                20000);
            EXPECT_TRUE(up) << "no dialog with the boxes";
            if (up) {
                ++shown;
                PumpFor(500);  // the chooser settles its layout
                inside(dialog, controls);
            }
            if (spy.shown && !PumpUntil([&] { return !spy.shown || !spy.shown->IsShown(); }, 5000)) {
                ADD_FAILURE() << "the dialog stayed open";
                spy.shown->EndModal(wxID_CANCEL);
            }
        });
        Command(frame, _("Save Assembl&y As..."));
        RunPending();
    };
    const auto boxesOf = [](OpenFileControls* c) {
        return std::vector<wxCheckBox*>{c->textCheckBox, c->selectedOnlyCheckBox, c->facesCheckBox};
    };
    // A click in the middle of a box, as a user clicks it.
    const auto click = [](wxCheckBox* box) {
        const bool before = box->GetValue();
        EXPECT_TRUE(XdotoolHere("mousemove " + MiddleOf(box) + " click 1"));
        EXPECT_TRUE(PumpUntil([&] { return box->GetValue() != before; }, 3000)) << box->GetLabel();
    };
    // The box's mnemonic, with the dialog holding the keyboard.
    const auto mnemonic = [](wxFileDialog* dialog, wxCheckBox* box, const char* keys) {
        const bool before = box->GetValue();
        FocusTopLevel(dialog->GetMessage());
        EXPECT_TRUE(XdotoolHere(std::string("key --clearmodifiers ") + keys));
        EXPECT_TRUE(PumpUntil([&] { return box->GetValue() != before; }, 3000)) << keys;
    };
    // The path typed into the chooser's name field, and Return.
    const auto save = [&](wxFileDialog* dialog, const std::string& path) {
        FocusTopLevel(dialog->GetMessage());
        EXPECT_TRUE(XdotoolHere("key --clearmodifiers alt+n ctrl+a"));
        EXPECT_TRUE(XdotoolHere("type --delay 20 '" + path + "'"));
        EXPECT_TRUE(XdotoolHere("key --clearmodifiers Return"));
    };

    MessageRecorder boxes;
    LogRecorder log;
    withDialog([&](wxFileDialog* dialog, OpenFileControls* controls) {
        EXPECT_EQ(dialog->GetMessage(), "Save Assembly As");
        const wxRect whole = ScreenRectOfWindow(WindowTitled(dialog->GetMessage()));
        const wxRect panel = controls->GetScreenRect();
        EXPECT_TRUE(whole.Contains(panel))
            << "the panel " << RectText(panel) << " leaves the dialog " << RectText(whole);
        const wxImage screen = ScreenImage(dir.File("chooser.png"));
        if (const char* keep = std::getenv("ZEBLIN_KEEP_SCREENSHOT"))
            wxCopyFile(dir.File("chooser.png"), keep);
        const char* const labels[] = {"Save as Text", "Selected Objects Only", "Save as Faces"};
        std::vector<wxRect> placed;
        for (wxCheckBox* box : boxesOf(controls)) {
            SCOPED_TRACE(box->GetLabel().utf8_string());
            const size_t i = placed.size();
            EXPECT_EQ(box->GetLabelText(), labels[i]);
            EXPECT_FALSE(box->GetValue()) << "every box starts clear";
            EXPECT_TRUE(box->IsShownOnScreen());
            const wxSize size = box->GetSize(), best = box->GetBestSize();
            EXPECT_GE(size.x, best.x);
            EXPECT_GE(size.y, best.y);
            const wxRect rect = box->GetScreenRect();
            EXPECT_TRUE(panel.Contains(rect)) << "cut off by its panel: " << RectText(rect);
            for (const wxRect& other : placed) EXPECT_FALSE(rect.Intersects(other)) << "overlaps";
            if (!placed.empty()) {
                EXPECT_GT(rect.x, placed.back().GetRight()) << "not left to right";
            }
            // The label is drawn beside the square: ink all along the box, not in its first 20 pixels only.
            ASSERT_TRUE(screen.IsOk());
            EXPECT_GT(InkIn(screen, wxRect(rect.x + 22, rect.y, rect.width - 22, rect.height)), 30);
            placed.push_back(rect);
        }
        // The note under the boxes: both lines shown whole, inside the panel, below the boxes, and
        // counting the parts the write would take, all of them until "Selected Objects Only" is ticked.
        wxStaticText* note = controls->note;
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->IsShownOnScreen());
        EXPECT_EQ(NoteLabel(note), OpenFileControls::NoteText(2));
        const wxRect noteRect = note->GetScreenRect();
        EXPECT_TRUE(panel.Contains(noteRect)) << "cut off by its panel: " << RectText(noteRect);
        EXPECT_GE(noteRect.width, note->GetBestSize().x);
        EXPECT_GE(noteRect.height, note->GetBestSize().y);
        EXPECT_GT(noteRect.y, placed.back().GetBottom()) << "not under the boxes";
        EXPECT_GT(InkIn(screen, wxRect(noteRect.x, noteRect.y, noteRect.width, noteRect.height / 2)), 100);
        EXPECT_GT(InkIn(screen, wxRect(noteRect.x, noteRect.y + noteRect.height / 2, noteRect.width,
                                       noteRect.height / 2)),
                  100);
        for (wxCheckBox* box : boxesOf(controls)) {
            click(box);
            if (box == controls->selectedOnlyCheckBox) {
                EXPECT_EQ(NoteLabel(note), OpenFileControls::NoteText(1)) << "Box1 alone is selected";
            }
        }
        mnemonic(dialog, controls->textCheckBox, "alt+t");
        mnemonic(dialog, controls->selectedOnlyCheckBox, "alt+o");
        mnemonic(dialog, controls->facesCheckBox, "alt+f");
        for (wxCheckBox* box : boxesOf(controls)) EXPECT_FALSE(box->GetValue()) << box->GetLabel();
        EXPECT_TRUE(XdotoolHere("key --clearmodifiers Escape"));  // Cancel
    });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(FilesIn(out).empty());
    EXPECT_TRUE(log.Lines().empty());

    withDialog([&](wxFileDialog* dialog, OpenFileControls* controls) {
        for (wxCheckBox* box : boxesOf(controls)) EXPECT_FALSE(box->GetValue()) << "nothing is remembered";
        click(controls->textCheckBox);
        click(controls->selectedOnlyCheckBox);
        save(dialog, out + "/model.stl");
    });
    ASSERT_EQ(FilesIn(out), std::vector<std::string>{"model.stl"});
    EXPECT_EQ(Head(out + "/model.stl", 5), "solid");
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName((out + "/model.stl").c_str());
    reader->Update();
    double bounds[6];
    reader->GetOutput()->GetBounds(bounds);
    EXPECT_NEAR(bounds[1], 1, 1e-6) << "the box alone";
    EXPECT_NEAR(bounds[5], 3, 1e-6);

    withDialog([&](wxFileDialog* dialog, OpenFileControls* controls) {
        mnemonic(dialog, controls->facesCheckBox, "alt+f");
        save(dialog, out + "/model.step");
    });
    std::vector<std::string> faces;
    for (int i = 0; i < 6; ++i) faces.push_back("Box1_face_" + std::to_string(i));
    for (int i = 0; i < 3; ++i) faces.push_back("Pipe1_face_" + std::to_string(i));
    EXPECT_EQ(Names(ReadNamedStep(out + "/model.step")), faces);
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(boxes.Messages().empty());
}
