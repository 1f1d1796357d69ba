// File > Export > Selected Point Data on a page: the dialog it shows and the writer its answer picks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "FrameTestSupport.h"
#include "export/SavePointDataDialog.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

// Plays the user of the Save Point Data dialog: records what it proposes, changes its controls and
// answers.
class PointDataAnswer : public wxModalDialogHook {
  public:
    // The hook is active from here until destruction, so an instance must be in scope before the
    // command runs. The edit callback runs inside Enter, while the dialog exists but is not on
    // screen.
    PointDataAnswer(std::function<void(SavePointDataDialog&)> edit, int answer)
        : edit_(std::move(edit)), answer_(answer) {
        Register();
    }
    ~PointDataAnswer() override { Unregister(); }
    // wxWidgets calls this at the start of ShowModal. A result other than wxID_NONE becomes
    // ShowModal's result and the dialog never appears, so the test cannot block on input.
    int Enter(wxDialog* dialog) override {
        auto* save = dynamic_cast<SavePointDataDialog*>(dialog);
        // Counted before the type check, so an unexpected dialog, such as a message box, is
        // cancelled below and also makes the tests' check for exactly one dialog fail.
        ++shown;
        if (!save) return wxID_CANCEL;
        // Title and path are read before edit_ runs, because the edit may replace the path in the
        // picker.
        title = save->GetTitle();
        proposed = save->GetPath();
        edit_(*save);
        return answer_;
    }
    void Exit(wxDialog*) override {}

    int shown = 0;
    wxString title, proposed;

  private:
    std::function<void(SavePointDataDialog&)> edit_;
    int answer_;
};

// Gives each test a frame whose selected page holds one scene with a single three-point object,
// the current one.
class SavePointDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        app = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
        auto* page = new ScenePanel(frame, SceneKind::TimeSeries, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, std::make_shared<Profile>());
        page->scene->sceneKind = SceneKind::TimeSeries;
        vtkNew<vtkPoints> points;
        points->InsertNextPoint(0.5, 1, 0);
        points->InsertNextPoint(1.5, 1, 0);
        points->InsertNextPoint(1, 2, 0);
        vtkNew<vtkPolyData> poly;
        poly->SetPoints(points);
        // A triangle: the mesh formats (VTK's PLY writer writes no file of points alone) get it too.
        vtkNew<vtkCellArray> polys;
        const vtkIdType triangle[] = {0, 1, 2};
        polys->InsertNextCell(3, triangle);
        poly->SetPolys(polys);
        vtkNew<vtkFloatArray> t;
        t->SetName("T");
        // These values have exact float representations, so the expected text can say 20.5 without
        // rounding noise.
        t->InsertNextValue(20.5f);
        t->InsertNextValue(21.f);
        t->InsertNextValue(22.f);
        poly->GetPointData()->AddArray(t);
        auto object = std::make_shared<SceneData>(page->scene.get());
        object->InitFromPointSet(poly);
        object->isFlat = false;  // flat along Z by its bounds, written as three-dimensional here
        (*object->fieldTable)["T"] = std::make_unique<FieldInfo>("T", "float", false, "", "Other");
        // Only the name is set and cloud.csv is never created. The proposed cloud_PointCloud.csv
        // derives from it, and the directory stays empty until an export writes there.
        object->sourceFile = wxFileName(wxString::FromUTF8(dir.File("cloud.csv")));
        page->scene->objects.push_back(object);
        page->scene->currentObject = object;
        page->scene->currentIndex = 0;
        frame->notebook->AddPage(page, "page", true);
        RunPending();
    }
    void TearDown() override {
        // The frame is still null if SetUp ended before creating it.
        if (!frame) return;
        frame->Destroy();
        // Destroying a top-level window is deferred, so pending work is run before the settings
        // fixture goes away.
        RunPending();
        app.reset();
    }
    void Run() {
        wxCommandEvent command(wxEVT_MENU, wxID_ANY);
        frame->OnSaveSelectedPointData(command);
    }

    std::unique_ptr<AppSettingsFixture> app;
    TempDir dir;
    ZeblinFrame* frame = nullptr;
};

}  // namespace

TEST_F(SavePointDataTest, ProposesTheSourceNameAndWritesByExtension) {
    // One row at width 15 with 7 decimals: 0.5 gives 13 characters, 5.0000000e-01, padded with two
    // spaces.
    const std::string e1 = [] {
        char line[128];
        std::snprintf(line, sizeof line, "%15.7e,%15.7e,%15.7e,%15.7e", 0.5, 1.0, 0.0, 20.5);
        return std::string(line);
    }();
    struct Case {
        const char* name;  // of the file chosen; empty: the one proposed
        std::function<void(SavePointDataDialog&)> edit;
        const char* file;    // the file that must be there afterwards
        std::string begins;  // its first bytes
    } cases[] = {
        {"", [](SavePointDataDialog&) {}, "cloud_PointCloud.csv", "X,Y,Z,T\n" + e1 + "\n"},
        {"tab.txt",
         [](SavePointDataDialog& d) {
             // Selection 2 is the tab. Width 0 drops padding and exponents, so 1.0 is written as
             // 1.
             d.separatorChoice->SetSelection(2);
             d.realWidthText->ChangeValue("0");
         },
         "tab.txt", "X\tY\tZ\tT\n0.5\t1\t0\t20.5\n"},
        {"space.dat",
         [](SavePointDataDialog& d) {
             // With a space separator and width 12, the ten characters of 5.0000e-01 get two of
             // padding, hence three spaces after the id. Ids start at 1.
             d.separatorChoice->SetSelection(1);
             d.realWidthText->ChangeValue("12");
             d.realPrecisionText->ChangeValue("4");
             d.headerCheck->SetValue(false);
             d.pointIdsCheck->SetValue(true);
         },
         "space.dat", "1   5.0000e-01   1.0000e+00   0.0000e+00   2.0500e+01\n"},
        {"x.xyz", [](SavePointDataDialog& d) { d.realWidthText->ChangeValue("0"); }, "x.xyz",
         "X,Y,Z,T\n0.5,1,0,20.5\n"},
        {"noext", [](SavePointDataDialog& d) { d.realWidthText->ChangeValue("0"); }, "noext",
         "X,Y,Z,T\n0.5,1,0,20.5\n"},
        {"x.PLY", [](SavePointDataDialog&) {}, "x.PLY", "ply\nformat ascii 1.0\n"},
        {"b.ply", [](SavePointDataDialog& d) { d.textCheck->SetValue(false); }, "b.ply",
         "ply\nformat binary_"},
        {"m.vtk", [](SavePointDataDialog&) {}, "m.vtk",
         "# vtk DataFile Version 5.1\nZeblin 3.0.0.0\nASCII\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string chosen = dir.File(c.name);
        // A new hook per case starts shown at zero and unregisters before the next case.
        PointDataAnswer answer(
            [&](SavePointDataDialog& d) {
                if (*c.name) d.filePicker->SetPath(wxString::FromUTF8(chosen));
                c.edit(d);
                // Since the dialog is never really shown, no OK button copies the controls into
                // its data, so that is done by hand. A failed assertion leaves only this lambda,
                // and the hook still answers OK.
                ASSERT_TRUE(d.TransferDataFromWindow());
            },
            wxID_OK);
        Run();
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.title, "Save Point Data");
        EXPECT_EQ(answer.proposed, wxString::FromUTF8(dir.File("cloud_PointCloud.csv")));
        const std::string bytes = ReadFileBytes(dir.File(c.file));
        // Only the beginning is compared, so binary PLY passes with either byte order after
        // binary_.
        EXPECT_EQ(bytes.substr(0, c.begins.size()), c.begins);
    }
}

TEST_F(SavePointDataTest, CancelWritesNothing) {
    PointDataAnswer answer([](SavePointDataDialog&) {}, wxID_CANCEL);
    Run();
    EXPECT_EQ(answer.shown, 1);
    // Even the proposed file must not have been created.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}
