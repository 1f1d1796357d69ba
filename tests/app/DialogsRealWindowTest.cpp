// Every dialog of the program as the user meets it: opened by its command in the running frame, drawn
// by the toolkit, its controls walked and checked (shown, at least their best size, inside the dialog,
// not on top of each other), then closed by a real click on its Cancel button. No prompt stands in for
// the dialog itself; prompts answer only the toolkit's file choosers that lead to some of them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/colour.h>
#include <wx/menu.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "FrameTestSupport.h"
#include "base/OpenPathPrompt.h"
#include "modelling/PrimitiveDialogs.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "settings/SelectPresetColorsDialog.h"
#include "settings/SettingsPrompts.h"
#include "support/CadFixtures.h"
#include "support/RealDialogs.h"
#include "views/TimelineChartSetupDialog.h"

using namespace zeblin::test;

namespace {

struct DialogCase {
    const char* name;
    std::function<void()> open;          // what the user does to open it
    wxString cancel = "Cancel";          // the button that closes it
    DialogInspection inspect = nullptr;  // checks of this dialog's own
};

// The rectangle of a window on the screen is clear of the dialog.
void ExpectClearOf(wxDialog* dialog, wxWindow* window, const char* what, std::vector<std::string>& faults) {
    if (!window) return;
    const wxRect common = dialog->GetScreenRect().Intersect(window->GetScreenRect());
    if (common.width > 0 && common.height > 0)
        faults.push_back(std::string("covers the main window's ") + what);
}

// Gives the focus to the first shown control of the type in the dialog.
template <class Control>
void FocusOn(wxDialog* dialog, std::vector<std::string>& faults) {
    std::function<Control*(wxWindow*)> find = [&](wxWindow* parent) -> Control* {
        for (wxWindow* child : parent->GetChildren()) {
            if (auto* control = dynamic_cast<Control*>(child); control && control->IsShownOnScreen())
                return control;
            if (Control* inner = find(child)) return inner;
        }
        return nullptr;
    };
    Control* control = find(dialog);
    if (!control) {
        faults.push_back("no control to give the focus to");
        return;
    }
    control->SetFocus();
    PumpFor(200);
    if (wxWindow::FindFocus() != control &&
        (!wxWindow::FindFocus() || wxWindow::FindFocus()->GetParent() != control))
        faults.push_back("the control did not take the focus");
}

// Starts typing into the part's "speed" property as the user would: the grid's editor opens on the
// property and the keys go to it.
void TypeSpeed(wxDialog* dialog, std::vector<std::string>& faults) {
    wxPropertyGrid* grid = nullptr;
    for (wxWindow* child : dialog->GetChildren())
        if ((grid = dynamic_cast<wxPropertyGrid*>(child))) break;
    wxPGProperty* speed = grid ? grid->GetPropertyByName("speed") : nullptr;
    if (!speed) {
        faults.push_back("no property 'speed'");
        return;
    }
    grid->SelectProperty(speed, true);
    PumpFor(200);
    auto* editor = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    if (!editor) {
        faults.push_back("no text editor on 'speed'");
        return;
    }
    editor->SetFocus();
    editor->SelectAll();
    wxUIActionSimulator keys;
    keys.Text("12.5");
    PumpFor(300);
}

// Every statistic box of field i stands on line i of the field list.
void ExpectBoxesOnTheirRows(wxDialog* dialog, std::vector<std::string>& faults) {
    auto* d = dynamic_cast<TimelineChartSetupDialog*>(dialog);
    if (!d) {
        faults.push_back("not the timeline setup dialog");
        return;
    }
    wxCheckListBox* list = d->fieldsList;
    for (int field = 0; field < int(list->GetCount()); ++field) {
        for (int statistic = 0; statistic < 4; ++statistic) {
            wxCheckBox* box = d->StatisticCheck(field, statistic);
            if (!box) continue;
            const wxRect r = box->GetScreenRect();
            const wxPoint centre = list->ScreenToClient(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
            const int line = list->HitTest(wxPoint(list->GetClientSize().x / 2, centre.y));
            if (line != field)
                faults.push_back("statistic box " + std::to_string(statistic) + " of field " +
                                 std::to_string(field) + " stands on line " + std::to_string(line));
        }
    }
}

std::string WritePng(const TempDir& dir, const std::string& name) {
    vtkNew<vtkImageData> image;
    image->SetExtent(0, 5, 0, 3, 0, 0);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
    for (int i = 0; i < 6 * 4 * 3; ++i) p[i] = 200;
    vtkNew<vtkPNGWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(dir.File(name).c_str());
    writer->Write();
    return dir.File(name);
}

class DialogsRealWindowTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        if (!frame) return;
        // At the top-left corner of the screen, as a maximised window stands: a tool window placed
        // there would cover the menu bar.
        frame->Move(0, 0);
        RunPending();
    }

    void Menu(const wxString& menu, const wxString& item) {
        const int id = frame->GetMenuBar()->FindMenuItem(menu, item);
        ASSERT_NE(id, wxNOT_FOUND) << item.utf8_string();
        Command(id);
    }

    // File > Open of the files, the file chooser answered; the options dialog as the user sees it
    // unless answer is given.
    void OpenFiles(const wxArrayString& files) {
        auto previous = ZeblinFrame::SetOpenFilePrompt(
            [files](wxWindow*, const wxString&, const wxString&, int*, wxArrayString* paths) {
                *paths = files;
                return true;
            });
        Command(ID_OPEN_FILE);
        ZeblinFrame::SetOpenFilePrompt(std::move(previous));
    }

    // A time series of two steps with the fields T and P, coloured by T, whose profile defines a vector.
    Scene3D* OpenSeries() {
        wxArrayString files;
        for (int step = 1; step <= 2; ++step) {
            std::string text = "X,Y,Z,T,P\n";
            for (int i = 0; i < 30; ++i)
                text += std::to_string(i % 5) + "," + std::to_string(i / 5) + ",0," +
                        std::to_string(i * step) + "," + std::to_string(1000 + i) + "\n";
            files.Add(wxString::FromUTF8(dir.Write("run_000" + std::to_string(step) + ".csv", text)));
        }
        OpenThroughTheMenu(frame, files);
        Scene3D* scene = frame->GetCurrentScene();
        if (!scene || !PumpUntil([&] {
                RunPending();
                return LoadEnded(*scene, 2);
            }))
            return nullptr;
        scene->profile->Vectors = "X,Y,Z";
        ChooseFieldInToolbar(frame, scene, "T");
        return scene;
    }

    // An assembly with one box part, selected.
    Scene3D* AssemblyWithABox() {
        Scene3D* scene = NewAssembly();
        if (!scene) return nullptr;
        auto part = std::make_shared<SceneData>(scene);
        MakeCadObject(*part, Box(0, 0, 0, 10, 20, 5));
        part->cadShape->SetId(++scene->shapeIdCounter);
        part->partName = "Box1";
        part->sourceFile = wxFileName("/data/Box1");
        if (!scene->AddSceneData(part, false)) return nullptr;
        RunPending();
        scene->SetPartSelected(0, 1, true);
        return scene;
    }

    void ExpectEachShownWhole(const std::vector<DialogCase>& cases) {
        for (const DialogCase& c : cases) {
            SCOPED_TRACE(c.name);
            const RealDialogRun run = ShowDialogForReal(c.open, c.cancel, c.inspect);
            EXPECT_TRUE(run.seen) << "no dialog came up";
            if (c.cancel == EnterKey)
                EXPECT_TRUE(run.accepted) << "Enter did not take its default button";
            else
                EXPECT_TRUE(run.cancelled) << "not closed by its " << c.cancel.utf8_string();
            for (const std::string& fault : run.faults)
                ADD_FAILURE() << run.title.utf8_string() << ": " << fault;
            RunPending();
        }
    }

    TempDir dir;
};

TEST_F(DialogsRealWindowTest, TheDialogsOfATimeSeriesShowEveryControlWhole) {
    Scene3D* scene = OpenSeries();
    ASSERT_TRUE(scene);
    const wxString csv = wxString::FromUTF8(dir.File("run_0001.csv"));
    const wxString png = wxString::FromUTF8(WritePng(dir, "picture.png"));
    auto clearOfTheBars = [this](wxDialog* dialog, std::vector<std::string>& faults) {
        ExpectClearOf(dialog, frame->GetMenuBar(), "menu bar", faults);
        ExpectClearOf(dialog, frame->toolBar, "toolbar", faults);
    };
    ExpectEachShownWhole({
        {"file options", [&] { OpenFiles(wxArrayString(1, &csv)); }},
        {"image options", [&] { OpenFiles(wxArrayString(1, &png)); }},
        {"distribution chart", [&] { Menu(_("Charts"), _("Distribution Chart...")); }},
        {"line chart", [&] { Menu(_("Charts"), _("Line Chart...")); }},
        {"particle history", [&] { Menu(_("Charts"), _("Particle History...")); }},
        {"timeline chart", [&] { Menu(_("Charts"), _("Timeline Chart...")); }, "Cancel",
         ExpectBoxesOnTheirRows},
        {"vectors", [&] { Command(ID_VIEW_VECTORS); }},
        {"report", [&] { Command(ID_CREATE_REPORT); }},
        {"plane cut", [&] { Command(ID_CUT_X); }, "Cancel", clearOfTheBars},
        {"volume cut", [&] { scene->StartVolumeCut(); }, "Cancel", clearOfTheBars},
        {"remove outliers", [&] { Command(ID_REMOVE_OUTLIERS); }},
        {"points to surface", [&] { Command(ID_POINTS_TO_SURFACE); }},
        {"point density", [&] { Command(ID_POINT_DENSITY); }},
        {"scalar bar range", [&] { frame->EditScalarBarSettings(scene); }},
        {"save point data", [&] { Command(ID_SAVE_SELECTED_POINT_DATA); }},
        {"settings", [&] { Command(ID_SETTINGS); }},
        // Escape in a page's control cancels, as the button does.
        {"settings, Escape", [&] { Command(ID_SETTINGS); }, EscapeKey},
        // Enter takes OK from where the dialog puts the focus, from a drop-down list of a page (GTK
        // would open it) and from the tabs.
        {"settings, Enter", [&] { Command(ID_SETTINGS); }, EnterKey},
        {"settings, Enter in a drop-down", [&] { Command(ID_SETTINGS); }, EnterKey, FocusOn<wxChoice>},
        {"settings, Enter on the tabs", [&] { Command(ID_SETTINGS); }, EnterKey, FocusOn<wxNotebook>},
        {"colour scheme",
         [&] {
             std::vector<wxColour> colours;
             AskPresetColours(frame, colours);
         }},
        {"name",
         [&] {
             wxString name;
             AskName(frame, _("Name:"), _("New Color Table"), name);
         }},
    });
}

TEST_F(DialogsRealWindowTest, ACutToolIsNotLeftPressedUnderTheCutDialogs) {
    Scene3D* scene = OpenSeries();
    ASSERT_TRUE(scene);
    // The user clicks Cut X on the toolbar, then moves on to the view: the tool is drawn as any other.
    const wxRect tool = frame->toolBar->GetToolRect(ID_CUT_X);
    const wxPoint at =
        frame->toolBar->ClientToScreen(tool.GetPosition() + wxPoint(tool.width / 2, tool.height / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    PumpFor(200);
    mouse.MouseClick();
    ASSERT_TRUE(
        PumpUntil([&] { return scene->interactionState == InteractionState::CutWidgetActive; }, 5000));
    const wxRect page = frame->GetCurrentPage()->GetScreenRect();
    mouse.MouseMove(page.x + page.width / 2, page.y + page.height / 2);
    PumpFor(300);
    auto state = [this] { return frame->toolBar->FindTool(ID_CUT_X)->GetState(); };
    EXPECT_EQ(state() & (wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_PRESSED), 0);
    // So after a volume cut that follows the plane cut (ended as its Cancel ends it).
    scene->EnableCutWidget(false, false);
    scene->interactionState = InteractionState::NoInteraction;
    scene->StartVolumeCut();
    PumpFor(300);
    mouse.MouseMove(page.x + page.width / 3, page.y + page.height / 3);
    PumpFor(300);
    EXPECT_EQ(state() & (wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_PRESSED), 0);
    scene->EnableCutWidget(false, true);
    scene->interactionState = InteractionState::NoInteraction;
}

TEST_F(DialogsRealWindowTest, TheDialogsOfAnAssemblyShowEveryControlWhole) {
    Scene3D* scene = AssemblyWithABox();
    ASSERT_TRUE(scene);
    std::shared_ptr<SceneData> box = scene->objects.front();
    const wxString templatePath = wxString::FromUTF8(dir.Write(
        "Case.export",
        "<ExportTemplate autoLoad=\"no\"><General><Field name=\"PointSize\" type=\"real\" value=\"0.25\" "
        "prompt=\"y\"/></General><Model><Section><Values><Line>"
        "<Field name=\"bc\" type=\"choice\" value=\"wall;0;inlet;1\" prompt=\"y\"/>"
        "<Field name=\"speed\" type=\"real\" value=\"0\" prompt=\"y\"/></Line></Values></Section></Model>"
        "</ExportTemplate>"));
    auto previousTemplate = SetOpenPathPrompt(
        [&](wxWindow*, const wxString&, const wxString&, const wxString&) { return templatePath; });
    ExpectEachShownWhole({
        {"new assembly", [&] { Command(ID_NEW_ASSEMBLY); }},
        {"box", [&] { Command(ID_INSERT_BOX); }},
        {"cone", [&] { Command(ID_INSERT_CONE); }},
        {"pipe", [&] { Command(ID_INSERT_PIPE); }},
        {"solid plate", [&] { Command(ID_INSERT_SOLID_PLATE); }},
        {"solid disk", [&] { Command(ID_INSERT_SOLID_DISK); }},
        {"sphere", [&] { Command(ID_INSERT_SPHERE); }},
        {"torus", [&] { Command(ID_INSERT_TORUS); }},
        {"wedge", [&] { Command(ID_INSERT_WEDGE); }},
        {"extrusion", [&] { Command(ID_INSERT_EXTRUSION); }},
        {"revolution", [&] { Command(ID_INSERT_REVOLUTION); }},
        {"edit geometry",
         [&] {
             scene->SetPartSelected(0, 1, false);
             Command(ID_EDIT_GEOMETRY);
         }},
        {"repair", [&] { Command(ID_REPAIR_SHAPE); }},
        {"subdivide faces", [&] { Command(ID_SUBDIVIDE_FACES); }},
        {"subdivide surfaces", [&] { Command(ID_SUBDIVIDE_SURFACES); }},
        {"subdivide triangles",
         [&] {
             scene->SetPartSelected(0, 1, false);
             Command(ID_SUBDIVIDE_TRIANGLES);
         }},
        {"hollow solid",
         [&] {
             scene->currentPick.object = box;
             scene->currentPick.valid = true;
             Command(ID_HOLLOW_SOLID);
         }},
        {"point cloud", [&] { Menu(_("File"), _("Model as Point Cloud...")); }},
        {"part properties",
         [&] {
             scene->SetPartSelected(0, 1, false);
             Command(ID_EDIT_PART_PROPERTIES);
         }},
        {"analysis data", [&] { Menu(_("File"), _("Analysis Data...")); }},
        // From the property grid, and from a value being typed, which OK then keeps.
        {"part properties, Enter",
         [&] {
             scene->SetPartSelected(0, 1, false);
             Command(ID_EDIT_PART_PROPERTIES);
         },
         EnterKey, FocusOn<wxPropertyGrid>},
        {"part properties, Enter while typing",
         [&] {
             scene->SetPartSelected(0, 1, false);
             Command(ID_EDIT_PART_PROPERTIES);
         },
         EnterKey, TypeSpeed},
        // The profile's drop-down list has the focus: Enter takes OK and makes an assembly.
        {"new assembly, Enter", [&] { Command(ID_NEW_ASSEMBLY); }, EnterKey, FocusOn<wxChoice>},
    });
    // The typed value was taken by OK.
    EXPECT_EQ(box->GetPartPropertyValue("speed"), "12.5");
    EXPECT_EQ(frame->notebook->GetPageCount(), 2u) << "Enter in the profile prompt made an assembly";
    SetOpenPathPrompt(std::move(previousTemplate));
}

TEST_F(DialogsRealWindowTest, TheDialogsOfATextPageAndTheAboutBoxShowEveryControlWhole) {
    Command(ID_NEW_TEXT_FILE);
    ASSERT_EQ(frame->notebook->GetPageCount(), 1u);
    ExpectEachShownWhole({
        {"find", [&] { Command(ID_FIND); }},
        {"replace", [&] { Command(ID_REPLACE); }},
        {"go to line", [&] { Command(ID_GO_TO_LINE); }},
        {"about", [&] { Command(wxID_ABOUT); }, "OK"},
    });
}

}  // namespace
