// Tools > Remove Outliers and Tools > Points to Surface as a user runs them: a CSV cloud opened
// through File > Open, the real prompts answered once they are up.
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "FrameTestSupport.h"
#include "modelling/PointsToSurfaceSettingsDialog.h"
#include "modelling/PromptForRemoveOutliersDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"

using namespace zeblin::test;

namespace {

class PointsCommandsTest : public ShownFrameTest {
  protected:
    // Runs the command; once its modal dialog of type T is up, answer fills it and OK is pressed.
    template <typename T>
    int CommandThroughDialog(int id, std::function<void(T&)> answer) {
        // The answer is queued first because Command does not return while a modal dialog is open;
        // the queued call then runs inside the dialog's own event loop. The count is 0 when no
        // such dialog came up, which lets a test check that as well.
        int shown = 0;
        wxTheApp->CallAfter([&] {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<T*>(window);
                // Other top-level windows, the frame among them, are passed over, and so is a
                // dialog of the type that is not running modally.
                if (!dialog || !dialog->IsModal()) continue;
                ++shown;
                answer(*dialog);
                // Brings the enabled state of the controls up to date with the values just filled
                // in before OK is pressed.
                dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
                dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(press);
            }
        });
        Command(id);
        return shown;
    }
    // A 5 x 5 grid of points one apart in the plane z = 1 and one point far from it, opened as a
    // time series.
    Scene3D* OpenCloud() {
        // Gives 25 grid points with T = i + j, from 0 to 8, and the far point (40, 40, 1): 26 in
        // all. The open command itself is the real one; just the file and options prompts are
        // replaced, and they are put back at once because the first one refers to the local file
        // name.
        std::string csv = "X,Y,Z,T\n";
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
                csv += std::to_string(i) + "," + std::to_string(j) + ",1," + std::to_string(i + j) + "\n";
        csv += "40,40,1,0\n";
        const std::string file = dir.Write("cloud.csv", csv);
        auto previousFiles = ZeblinFrame::SetOpenFilePrompt(
            [&](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
                paths->Add(wxString::FromUTF8(file));
                return true;
            });
        auto previousOptions = ZeblinFrame::SetOptionsPrompt([](wxDialog*) { return int(wxID_OK); });
        Command(ID_OPEN_FILE);
        ZeblinFrame::SetOpenFilePrompt(std::move(previousFiles));
        ZeblinFrame::SetOptionsPrompt(std::move(previousOptions));
        return frame->GetCurrentScene();
    }
    // Filters by the start of the line, so that other messages in the log cannot upset a
    // comparison of the whole list.
    std::vector<wxString> Lines(const LogRecorder& log, const wxString& start) const {
        std::vector<wxString> lines;
        for (const auto& line : log.Lines())
            if (line.text.StartsWith(start)) lines.push_back(line.text);
        return lines;
    }

    // Lives as long as the test, since the files opened and the meshes written are needed after
    // the helpers have returned.
    TempDir dir;
};

TEST_F(PointsCommandsTest, AnOpenedCloudLosesItsIsolatedPointAndBecomesAReadableStl) {
    MessageRecorder boxes;
    LogRecorder log;
    Scene3D* scene = OpenCloud();
    ASSERT_TRUE(scene && scene->currentObject);
    ASSERT_EQ(scene->sceneKind, SceneKind::TimeSeries);
    ASSERT_EQ(scene->currentObject->pointCount, 26);
    // Set away from 1 so that the check after the command shows the zoom being reset.
    scene->zoomFactor = 3;

    wxString title;
    EXPECT_EQ(CommandThroughDialog<PromptForRemoveOutliersDialog>(ID_REMOVE_OUTLIERS,
                                                                  [&](PromptForRemoveOutliersDialog& prompt) {
                                                                      title = prompt.GetTitle();
                                                                      // The grid points have their nearest neighbours one
                                                                      // apart, while the far point is about 51 away from
                                                                      // the closest corner (4, 4), so it alone goes.
                                                                      prompt.neighborsText->SetValue("2");
                                                                  }),
              1);
    EXPECT_EQ(title, "Remove Outliers");
    EXPECT_EQ(Lines(log, "#1:"), std::vector<wxString>{"#1: 1 points removed."});
    EXPECT_EQ(scene->currentObject->pointCount, 25);
    EXPECT_EQ(scene->currentObject->dataSet->GetNumberOfPoints(), 25);
    EXPECT_EQ(scene->zoomFactor, 1.0);
    // Entry 1 is the largest x: it was 40 with the far point and is 4 for the grid alone.
    EXPECT_EQ(scene->sceneBounds[1], 4.0);

    // Points to Surface proposes "<name>_Mesh.stl" beside the source; a name without extension
    // gets ".stl".
    wxString proposed;
    const std::string mesh = dir.File("surface");
    {
        ScopedFakeReporter progress(*scene);
        EXPECT_EQ(CommandThroughDialog<PointsToSurfaceSettingsDialog>(
                      ID_POINTS_TO_SURFACE,
                      [&](PointsToSurfaceSettingsDialog& settings) {
                          title = settings.GetTitle();
                          proposed = settings.filePicker->GetPath();
                          settings.filePicker->SetPath(wxString::FromUTF8(mesh));
                      }),
                  1);
        EXPECT_TRUE(progress.Errors().empty());
        EXPECT_EQ(progress.ProgressTitles(), std::vector<wxString>{"Creating Mesh"});
    }
    EXPECT_EQ(title, "Points to Surface Settings");
    EXPECT_EQ(proposed, wxString::FromUTF8(dir.File("cloud_Mesh.stl")));
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_EQ(Lines(log, "Created mesh file"),
              std::vector<wxString>{wxString::Format("Created mesh file '%s'.  Alpha=0, MaxHole=0.",
                                                     wxString::FromUTF8(mesh + ".stl"))});
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName((mesh + ".stl").c_str());
    reader->Update();
    // The grid has 4 x 4 squares of two triangles each, which makes 32.
    EXPECT_EQ(reader->GetOutput()->GetNumberOfPolys(), 32);
}

TEST_F(PointsCommandsTest, PointsToSurfaceTakesTheStepShownAndAnAssemblyNeedsAPart) {
    MessageRecorder boxes;
    LogRecorder log;
    Scene3D* scene = OpenCloud();
    ASSERT_TRUE(scene && scene->currentObject);
    // A second step of three points only, shown: its mesh is one triangle.
    auto step = std::make_shared<SceneData>(scene);
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(0, 0, 0);
    points->InsertNextPoint(1, 0, 0);
    points->InsertNextPoint(0, 1, 0);
    vtkNew<vtkPolyData> poly;
    poly->SetPoints(points);
    step->InitFromPointSet(poly);
    // The copy keeps the folder and extension of cloud.csv and changes just the name, so the
    // proposed file must be second_Mesh.stl; cloud_Mesh.stl would mean that the first step was
    // taken.
    step->sourceFile = scene->currentObject->sourceFile;
    step->sourceFile.SetName("second");
    scene->objects.push_back(step);
    scene->SelectStep(1, true, 0);
    ASSERT_EQ(scene->currentIndex, 1);

    const std::string mesh = dir.File("step.stl");
    wxString proposed;
    {
        ScopedFakeReporter progress(*scene);
        CommandThroughDialog<PointsToSurfaceSettingsDialog>(
            ID_POINTS_TO_SURFACE, [&](PointsToSurfaceSettingsDialog& settings) {
                proposed = settings.filePicker->GetPath();
                settings.filePicker->SetPath(wxString::FromUTF8(mesh));
            });
        EXPECT_TRUE(progress.Errors().empty());
    }
    EXPECT_EQ(proposed, wxString::FromUTF8(dir.File("second_Mesh.stl")));
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(mesh.c_str());
    reader->Update();
    EXPECT_EQ(reader->GetOutput()->GetNumberOfPolys(), 1);
    EXPECT_TRUE(boxes.Messages().empty());

    // An assembly page without parts: the warning, and no dialog.
    scene->sceneKind = SceneKind::Assembly;
    scene->objects.clear();
    // Cleared together with the list, as it would otherwise still hold a step that the list no
    // longer has.
    scene->currentObject = nullptr;
    // No dialog may come up, so the count is 0 and the message below is all the user gets.
    EXPECT_EQ(CommandThroughDialog<PointsToSurfaceSettingsDialog>(ID_POINTS_TO_SURFACE,
                                                                  [](PointsToSurfaceSettingsDialog&) {}),
              0);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "No objects selected.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Warning");
}

}  // namespace
