// The Tools commands that ask for values before they change parts: Edit Geometry, Create Hollow
// Solid, Repair Shape and the three subdivisions, driven through the frame as the menu runs them.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Pnt.hxx>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkImageData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/stopwatch.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "FrameTestSupport.h"
#include "modelling/EditGeometryDialog.h"
#include "modelling/PrimitiveDialogs.h"
#include "modelling/PromptForAngleDialog.h"
#include "modelling/PromptForAreaDialog.h"
#include "modelling/PromptForProfileDialog.h"
#include "modelling/PromptForThicknessDialog.h"
#include "modelling/PromptForTolerancesDialog.h"
#include "modelling/SubdivideTrianglesSettingsDialog.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/EditAction.h"
#include "scene/PickedFace.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

// Answers a prompt as a user would: types into its fields, lets the idle update judge them and
// presses OK only while it is enabled (else Cancel).
template <class Dialog>
class ExpectPrompt : public wxExpectModalBase<Dialog, ExpectPrompt<Dialog>> {
  public:
    // Either `type` or `titles` may be empty: an empty function leaves the dialog's defaults, a
    // null vector records no title. The vector is borrowed, so it must outlive the modal call.
    ExpectPrompt(std::function<void(Dialog*)> type, int answer, std::vector<wxString>* titles)
        : type_(std::move(type)), answer_(answer), titles_(titles) {}

  protected:
    // Runs in place of the modal loop, and its return value becomes what ShowModal() gives the
    // command. The title is recorded before anything is typed.
    int OnInvoked(Dialog* dialog) const override {
        if (titles_) titles_->push_back(dialog->GetTitle());
        if (type_) type_(dialog);
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        // No event loop runs between the typing and the answer, so the update handler is called by
        // hand here; without it IsEnabled() would report the state from before the text was typed.
        ok->UpdateWindowUI();
        // Asking for OK on a disabled button yields Cancel, so a case such as "0" with wxID_OK
        // ends as a cancelled command when the prompt rejects the value.
        return answer_ == wxID_OK && ok->IsEnabled() ? wxID_OK : wxID_CANCEL;
    }

  private:
    std::function<void(Dialog*)> type_;
    int answer_;
    std::vector<wxString>* titles_;
};

// Counts visits, not distinct sub-shapes: an edge shared by two faces is met once under each, so a
// plain box gives 6 faces but 24 edges. For the edges of a single face or the faces of a single
// solid the two counts agree.
int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
    int count = 0;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next()) ++count;
    return count;
}

// With the default density of 1 the mass is the volume. It carries a sign: a solid turned inside
// out gives a negative value, which is why a test can usefully ask for more than 0.
double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// A 10 x 10 square face whose corner (10, 10) is cut by an edge 1e-6 long.
TopoDS_Shape SquareWithTinyEdge() {
    // The third and fourth points differ only by 1e-6 in y. That is above the kernel's usual 1e-7
    // confusion distance, so they stay separate vertices and the short edge survives construction.
    const gp_Pnt corners[] = {gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10 - 1e-6, 0), gp_Pnt(10, 10, 0),
                              gp_Pnt(0, 10, 0)};
    BRepBuilderAPI_MakeWire wire;
    // The modulo closes the loop: for i = 4 the edge runs from (0, 10, 0) back to corner 0. Edges
    // are added in order round the outline because each new one must touch the wire built so far.
    for (int i = 0; i < 5; ++i) wire.Add(BRepBuilderAPI_MakeEdge(corners[i], corners[(i + 1) % 5]).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
}

class ShapeToolCommandsTest : public ShownFrameTest {
  protected:
    // Adds a finished CAD part to the scene and lets pending events settle, so that callers can
    // use its tree item and index at once.
    std::shared_ptr<SceneData> AddPart(Scene3D* scene, const TopoDS_Shape& shape, const char* name) {
        auto part = std::make_shared<SceneData>(scene);
        MakeCadObject(*part, shape);
        // The shape must exist before it can take an id, hence the order. The counter is
        // incremented first, giving each part added to this scene here its own number, which
        // FacePick() later copies into the pick.
        part->cadShape->SetId(++scene->shapeIdCounter);
        part->partName = name;
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns the part.
        EXPECT_TRUE(scene->AddSceneData(part, false));
        RunPending();
        return part;
    }
    // Builds a 10 x 10 square of two triangles as a mesh part without a CAD shape. Its sides are
    // 10 and its diagonal about 14.1 long, well above the edge limit of 3 that the subdivision
    // test types.
    std::shared_ptr<SceneData> AddMesh(Scene3D* scene) {
        vtkNew<vtkPoints> points;
        const double corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        for (const auto& c : corners) points->InsertNextPoint(c[0], c[1], 0);
        vtkNew<vtkCellArray> triangles;
        // Both triangles use the diagonal from point 0 to point 2 and run counter-clockwise seen
        // from +z, so they share an edge and face the same way.
        const vtkIdType a[3] = {0, 1, 2}, b[3] = {0, 2, 3};
        triangles->InsertNextCell(3, a);
        triangles->InsertNextCell(3, b);
        auto poly = vtkSmartPointer<vtkPolyData>::New();
        poly->SetPoints(points);
        poly->SetPolys(triangles);
        auto mesh = std::make_shared<SceneData>(scene);
        mesh->InitFromPointSet(poly);
        mesh->sourceFile = wxFileName("/data/square.stl");
        EXPECT_TRUE(scene->AddSceneData(mesh, false));
        RunPending();
        return mesh;
    }
    // The pick of the box part's face whose centre is at (x, y, z), with its outward normal.
    static PickedFace FacePick(const std::shared_ptr<SceneData>& part, double x, double y, double z,
                               const double normal[3]) {
        PickedFace pick;
        // Searches by centre of area, so the caller must give the exact face centre: (0, 0, 5) for
        // the top of a box from -5 to 5. If no face matches, subShapeId keeps its initial value
        // while the pick is still marked valid.
        for (int64_t id : part->cadShape->GetIdsOfType(TopAbs_FACE)) {
            GProp_GProps props;
            BRepGProp::SurfaceProperties(part->cadShape->GetSubShape(id), props);
            if (props.CentreOfMass().Distance(gp_Pnt(x, y, z)) < 1e-6) pick.subShapeId = id;
        }
        pick.object = part;
        pick.shapeId = part->cadShape->GetId();
        // The normal is taken from the caller as it is and not compared with the face, so it has
        // to fit the centre that was given.
        for (int i = 0; i < 3; ++i) pick.normal[i] = normal[i];
        pick.centre[0] = x, pick.centre[1] = y, pick.centre[2] = z;
        pick.valid = true;
        return pick;
    }

    // Sends the menu command and answers the one modal prompt it must open, adding that prompt's
    // title to `titles`. The event is processed synchronously, so the command has finished, prompt
    // included, before the pending events are run. The expectation also fails the test if no such
    // dialog appears.
    template <class Dialog>
    void Run(int command, std::function<void(Dialog*)> type, int answer = wxID_OK) {
        wxCommandEvent event(wxEVT_MENU, command);
        wxTEST_DIALOG(frame->ProcessWindowEvent(event),
                      ExpectPrompt<Dialog>(std::move(type), answer, &titles));
        RunPending();
    }
    // For commands that open no modal prompt. No answer is arranged here; a test that expects a
    // message box keeps a MessageRecorder alive around the call.
    void RunWithoutPrompt(int command) {
        wxCommandEvent event(wxEVT_MENU, command);
        frame->ProcessWindowEvent(event);
        RunPending();
    }
    // Lets the toolkit handle what the display sent meanwhile (a window's map comes some time after
    // its Show()).
    static void RunToolkitEvents() {
        // Keeps dispatching for at least 400 ms instead of once, because window system messages
        // arrive on their own schedule; the short sleep stops the loop from using a whole core.
        for (wxStopWatch watch; watch.Time() < 400;) {
            wxYield();
            wxMilliSleep(10);
        }
    }
    // Whether the display maps a window of this process with that title; -1 without xdotool.
    static int MappedOnScreen(const std::string& title) {
        // The shell's exit status is non-zero when the tool is not found. Callers compare the
        // result with 0, so a machine without it passes that check instead of failing.
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return -1;
        // `--all` demands that process id and name both match, and the timeout keeps a stuck
        // search from hanging the test. The title is a regular expression inside single quotes:
        // anchor it for an exact match and keep single quotes out of it.
        const std::string command = "timeout -s KILL 10 xdotool search --all --onlyvisible --pid " +
                                    std::to_string(getpid()) + " --name '" + title + "' 2>/dev/null";
        // One line of output is enough, since a match prints a window id. No output leaves the
        // buffer empty and gives 0, as does a pipe that cannot be opened.
        char line[64] = "";
        if (FILE* out = popen(command.c_str(), "r")) {
            if (!fgets(line, sizeof line, out)) line[0] = 0;
            pclose(out);
        }
        return line[0] != 0;
    }
    // Names in the order of the undo list. Comparing the whole vector also catches an extra
    // record, which a look at the last one would miss.
    static std::vector<wxString> RecordNames(Scene3D* scene) {
        std::vector<wxString> names;
        for (const EditAction& a : scene->undoList) names.push_back(a.name);
        return names;
    }

    // Titles of the prompts answered through Run(), oldest first, so back() is the latest. Each
    // test has its own fixture object and starts with an empty list.
    std::vector<wxString> titles;
};

}  // namespace

TEST_F(ShapeToolCommandsTest, HollowSolidNeedsAPickedFaceAndAThicknessOtherThanZero) {
    Scene3D* scene = NewAssembly();
    auto box = AddPart(scene, BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, -5), 10, 10, 10).Shape(), "Box1");
    // The full box is 1000. Walls of 1.5 with the top open leave 583.5 if they grow inwards and
    // 943.5 if they grow outwards with sharp corners, so both directions fit the bounds checked at
    // the end.
    const double volume = Volume(box->shape);
    const double up[3] = {0, 0, 1};

    // Without a face: a warning, no prompt, and the view stays where it was.
    scene->renderer->GetActiveCamera()->SetPosition(40, 30, 20);
    {
        // The recorder lives only in this block, so it is gone before the prompts below are
        // answered by their own expectation.
        MessageRecorder boxes;
        RunWithoutPrompt(ID_HOLLOW_SOLID);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "No face selected.");
        EXPECT_EQ(boxes.Messages()[0].caption, "Warning");
    }
    // Exact comparison is right here: the camera returns the doubles it was given unless something
    // moves it, and fitting the view to the part would do so.
    double position[3];
    scene->renderer->GetActiveCamera()->GetPosition(position);
    EXPECT_EQ(position[0], 40);
    EXPECT_EQ(position[1], 30);
    EXPECT_EQ(position[2], 20);

    // Cancel, and a thickness the prompt refuses, leave the part and its face.
    struct Case {
        const char* text;
        int answer;
    } const refused[] = {{"2", wxID_CANCEL}, {"0", wxID_OK}, {"-1", wxID_OK}};
    // "2" is a usable thickness dropped by Cancel, while "0" and "-1" press OK and depend on the
    // prompt having disabled it.
    for (const Case& c : refused) {
        // The pick is set anew for every case, so one that wrongly used it up cannot make the
        // following cases fail as well.
        scene->currentPick = FacePick(box, 0, 0, 5, up);
        Run<PromptForThicknessDialog>(
            ID_HOLLOW_SOLID, [&](PromptForThicknessDialog* d) { d->thicknessText->ChangeValue(c.text); },
            c.answer);
        EXPECT_NEAR(Volume(box->shape), volume, 1e-9) << c.text;
        EXPECT_TRUE(scene->currentPick.valid) << c.text;
    }
    EXPECT_EQ(titles.back(), "Create Hollow Solid");

    // A thickness typed with "." makes the walls and uses the face up.
    Run<PromptForThicknessDialog>(ID_HOLLOW_SOLID,
                                  [](PromptForThicknessDialog* d) { d->thicknessText->ChangeValue("1.5"); });
    EXPECT_LT(Volume(box->shape), volume);
    EXPECT_GT(Volume(box->shape), 0);
    // The picked face belongs to the shape that has just been replaced, so both the pick and its
    // reference to the part must be gone.
    EXPECT_FALSE(scene->currentPick.valid);
    EXPECT_FALSE(scene->currentPick.object);
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
}

TEST_F(ShapeToolCommandsTest, AfterAnUndoTheTreeHighlightsWhatIsSelectedAndTheToolsFollow) {
    Scene3D* scene = NewAssembly();
    auto kept = AddPart(scene, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape(), "Kept");
    auto deleted = AddPart(scene, BRepPrimAPI_MakeBox(gp_Pnt(3, 0, 0), 1, 1, 1).Shape(), "Deleted");
    wxTreeCtrl* tree = frame->sceneTree;
    // Calls the update handler directly with a fresh event. GetEnabled() is false until a handler
    // enables the command, so true means that the handler really said so.
    auto toolsEnabled = [this] {
        wxUpdateUIEvent update(ID_EDIT_GEOMETRY);
        frame->OnUpdateSelectionCommand(update);
        return update.GetEnabled();
    };
    // Reads the part from the highlighted tree item. No selection, or an item that carries no
    // part, gives null, so null can be compared directly.
    auto highlighted = [tree]() -> std::shared_ptr<SceneData> {
        const wxTreeItemId item = tree->GetSelection();
        auto* data = item.IsOk() ? dynamic_cast<ZeblinTreeItemData*>(tree->GetItemData(item)) : nullptr;
        return data ? data->object : nullptr;
    };

    tree->SelectItem(deleted->treeItem);  // a click on the part's item
    RunPending();
    ASSERT_TRUE(deleted->isSelected);
    Command(ID_DELETE);
    ASSERT_EQ(scene->objects.size(), 1u);
    // The kept part is clicked in the tree (which ends any picking); then faces are picked and a
    // pick in the view selects the part again, its item still highlighted.
    tree->SelectItem(kept->treeItem);
    RunPending();
    // Picking has to be on before the undo, since the undo's ending of it is what clears the
    // selection. The part is then selected through the scene, as a pick in the view would, not
    // through the tree.
    scene->SetPickingMode(PickingKind::PickFace, false, false);
    scene->SetPartSelected(kept->index, 1, false);
    ASSERT_TRUE(kept->isSelected);
    ASSERT_EQ(highlighted(), kept);
    ASSERT_TRUE(toolsEnabled());

    // The undo brings the part back and ends the picking, which takes the selection with it: the
    // tree no longer highlights a part, and the Tools commands say so too.
    Command(ID_UNDO);
    ASSERT_EQ(scene->objects.size(), 2u);
    EXPECT_FALSE(kept->isSelected);
    EXPECT_EQ(highlighted(), nullptr);
    EXPECT_FALSE(toolsEnabled());

    // A part selected when the undo runs stays highlighted.
    tree->SelectItem(kept->treeItem);
    RunPending();
    ASSERT_TRUE(kept->isSelected);
    // Removed through the scene because ID_DELETE acts on the selected part, which is now the one
    // that must stay selected.
    scene->RemovePart({scene->objects[1]}, true, false);
    Command(ID_UNDO);
    EXPECT_EQ(highlighted(), kept);
    EXPECT_TRUE(kept->isSelected);
    EXPECT_TRUE(toolsEnabled());
}

TEST_F(ShapeToolCommandsTest, RepairHandsThePromptsTolerancesToTheRepair) {
    Scene3D* scene = NewAssembly();
    auto part = AddPart(scene, SquareWithTinyEdge(), "Face1");
    // The face has a single wire, so every edge is visited once: four sides plus the short one.
    ASSERT_EQ(CountOf(part->shape, TopAbs_EDGE), 5);
    auto typeTolerances = [](PromptForTolerancesDialog* d) {
        // The precision is ten times the short edge's length of 1e-6, which makes that edge count
        // as tiny. Removing it takes the count from 5 to 4.
        d->precisionText->ChangeValue("1e-5");
        d->maxToleranceText->ChangeValue("1.0e-3");
        d->minToleranceText->ChangeValue("1.0e-3");
    };
    scene->SetPartSelected(0, 1, false);
    Run<PromptForTolerancesDialog>(ID_REPAIR_SHAPE, typeTolerances, wxID_CANCEL);
    EXPECT_EQ(CountOf(part->shape, TopAbs_EDGE), 5);
    // Also shows that AddPart() leaves no undo record, so the list compared at the end holds the
    // repair alone.
    EXPECT_TRUE(scene->undoList.empty());

    // A precision the kernel's tiny-edge fix sees only when the prompt's value reaches it.
    scene->SetPartSelected(0, 1, false);
    Run<PromptForTolerancesDialog>(ID_REPAIR_SHAPE, typeTolerances);
    EXPECT_EQ(titles.back(), "Tolerances");
    EXPECT_EQ(CountOf(part->shape, TopAbs_EDGE), 4);
    EXPECT_EQ(RecordNames(scene), std::vector<wxString>{"Repair"});
}

TEST_F(ShapeToolCommandsTest, SubdivisionsOfFacesAndSurfacesRunOnlyForAValueOtherThanZero) {
    Scene3D* scene = NewAssembly();
    auto box = AddPart(scene, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape(), "Box1");
    const int faces = CountOf(box->shape, TopAbs_FACE);
    auto area = [](const char* text) {
        return [text](PromptForAreaDialog* d) { d->areaText->ChangeValue(text); };
    };
    // The first element spells out the pair type, from which the list's type is deduced; the other
    // braces are converted to it.
    for (auto [text, answer] :
         {std::pair<const char*, int>{"10", wxID_CANCEL}, {"0", wxID_OK}, {"", wxID_OK}}) {
        scene->SetPartSelected(0, 1, false);
        Run<PromptForAreaDialog>(ID_SUBDIVIDE_FACES, area(text), answer);
        EXPECT_EQ(CountOf(box->shape, TopAbs_FACE), faces) << text;
        EXPECT_TRUE(scene->undoList.empty()) << text;
    }
    scene->SetPartSelected(0, 1, false);
    Run<PromptForAreaDialog>(ID_SUBDIVIDE_FACES, area("10"));
    EXPECT_EQ(titles.back(), "Subdivide Faces");
    // Each side of the box has an area of 100, ten times the limit typed, so the faces have to be
    // split.
    EXPECT_GT(CountOf(box->shape, TopAbs_FACE), faces);
    EXPECT_EQ(RecordNames(scene), std::vector<wxString>{"Split Faces"});

    // Surfaces: a cylinder's side spans a full turn; the box has nothing to divide.
    scene->undoList.clear();
    // The box is deselected, a 0 as second argument doing so, and the cylinder that follows takes
    // index 1. The command then has only the cylinder to work on.
    scene->SetPartSelected(0, 0, false);
    AddPart(scene, BRepPrimAPI_MakeCylinder(2, 5).Shape(), "Cylinder1");
    auto angle = [](const char* text) {
        return [text](PromptForAngleDialog* d) { d->angleText->ChangeValue(text); };
    };
    for (auto [text, answer] : {std::pair<const char*, int>{"10", wxID_CANCEL}, {"0", wxID_OK}}) {
        scene->SetPartSelected(1, 1, false);
        Run<PromptForAngleDialog>(ID_SUBDIVIDE_SURFACES, angle(text), answer);
        EXPECT_TRUE(scene->undoList.empty()) << text;
    }
    scene->SetPartSelected(1, 1, false);
    // The side's 360 degrees exceed the limit of 90, so there is something to split and a record
    // is made.
    Run<PromptForAngleDialog>(ID_SUBDIVIDE_SURFACES, angle("90"));
    EXPECT_EQ(titles.back(), "Subdivide Surfaces");
    EXPECT_EQ(RecordNames(scene), std::vector<wxString>{"Split Surfaces"});
}

TEST_F(ShapeToolCommandsTest, SubdivideTrianglesNeedsASelectionAndResetsTheFieldControls) {
    Scene3D* scene = NewAssembly();
    auto mesh = AddMesh(scene);
    // With one part only, that part counts as selected; with two, nothing is.
    AddPart(scene, BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), 10, 10, 10).Shape(), "Box1");
    // Two triangles; any real subdivision gives more.
    const vtkIdType cells = mesh->dataSet->GetNumberOfCells();
    {
        MessageRecorder boxes;
        RunWithoutPrompt(ID_SUBDIVIDE_TRIANGLES);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "No objects selected.");
        EXPECT_EQ(boxes.Messages()[0].caption, "Warning");
    }
    EXPECT_TRUE(titles.empty());

    auto limits = [](const char* edge) {
        return [edge](SubdivideTrianglesSettingsDialog* d) {
            d->edgeLengthText->ChangeValue(edge);
            d->iterationsText->ChangeValue("2");
        };
    };
    // A second entry stands in for a field left from earlier use. Cancel must keep both entries,
    // and a finished subdivision must leave only the default one.
    frame->fieldChoice->Append("T");
    scene->SetPartSelected(0, 1, false);
    Run<SubdivideTrianglesSettingsDialog>(ID_SUBDIVIDE_TRIANGLES, limits("3"), wxID_CANCEL);
    EXPECT_EQ(mesh->dataSet->GetNumberOfCells(), cells);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(frame->fieldChoice->GetCount(), 2u);

    scene->SetPartSelected(0, 1, false);
    Run<SubdivideTrianglesSettingsDialog>(ID_SUBDIVIDE_TRIANGLES, limits("3"));
    EXPECT_EQ(titles.back(), "Triangle Subdivision Settings");
    EXPECT_GT(mesh->dataSet->GetNumberOfCells(), cells);
    EXPECT_EQ(RecordNames(scene), std::vector<wxString>{"Subdivide Triangles"});
    // An ASSERT, because reading entry 0 below needs the list to be non-empty.
    ASSERT_EQ(frame->fieldChoice->GetCount(), 1u);
    EXPECT_EQ(frame->fieldChoice->GetString(0), "(Default)");
}

TEST_F(ShapeToolCommandsTest, EditGeometryEditsTheActivePartUntilThePageIsLeft) {
    // The order fixes the page numbers used below: `other` is page 0 and `scene` page 1. The page
    // made last is the current one, so the command acts on `scene`.
    Scene3D* other = NewAssembly();
    Scene3D* scene = NewAssembly();
    auto box = AddPart(scene, BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, -50), 100, 100, 100).Shape(), "Box1");
    // The temporary array lives until the end of this statement, which is enough because
    // FacePick() copies the three numbers.
    scene->previousPick = FacePick(box, 0, 0, 50, std::array<double, 3>{0, 0, 1}.data());
    scene->currentPick = scene->previousPick;
    // Nothing was selected explicitly: as the scene's only part the box counts as selected, and
    // isSelected is checked below. The dialog is not modal, so the call returns while it is still
    // open.
    RunWithoutPrompt(ID_EDIT_GEOMETRY);

    auto* dialog = dynamic_cast<EditGeometryDialog*>(frame->editGeometryDialog);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Edit Geometry - Box1");
    EXPECT_EQ(dialog->GetParent(), frame);
    EXPECT_EQ(dialog->GetObject(), box);
    EXPECT_EQ(scene->interactionState, InteractionState::EditingGeometry);
    EXPECT_TRUE(box->isSelected);
    EXPECT_FALSE(scene->previousPick.valid);
    EXPECT_FALSE(scene->currentPick.valid);
    EXPECT_EQ(RecordNames(scene), std::vector<wxString>{"Edit Geometry"});

    // The dialog's own Center, then the other page: the edit ends, its changes stay, its record goes.
    auto center = [dialog] {
        // A button press without a mouse: the event enters at the button and, as a command event,
        // travels up to the dialog's handler.
        wxCommandEvent click(wxEVT_BUTTON, 10002);
        click.SetEventObject(dialog->FindWindow(10002));
        dialog->FindWindow(10002)->GetEventHandler()->ProcessEvent(click);
    };
    // Moves the box's centre to x = 5, so that the later check for 0 proves that Center worked and
    // that leaving the page did not revert it.
    box->Translate(5, 0, 0);
    center();
    frame->notebook->SetSelection(0);
    RunPending();
    EXPECT_EQ(frame->GetCurrentScene(), other);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    // The dialog was hidden before the display had mapped it: the late map leaves it hidden.
    RunToolkitEvents();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(dialog->GetObject());
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_NEAR(box->center[0], 0, 1e-9);

    // A new page made during an edit ends it too, keeping its record.
    frame->notebook->SetSelection(1);
    RunPending();
    RunWithoutPrompt(ID_EDIT_GEOMETRY);
    ASSERT_TRUE(dialog->IsShown());
    RunToolkitEvents();
    // Only 0 fails; -1 means that the screen could not be asked.
    EXPECT_NE(MappedOnScreen("^Edit Geometry - Box1$"), 0) << "the dialog is not on the screen";
    NewAssembly();
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(dialog->GetObject());
    EXPECT_EQ(RecordNames(scene), std::vector<wxString>{"Edit Geometry"});

    // Back on the part's page, a second edit reuses the dialog; closing the page ends it too.
    frame->notebook->SetSelection(1);
    RunPending();
    RunWithoutPrompt(ID_EDIT_GEOMETRY);
    // Pointer equality: the same dialog object is shown again, so the pointer taken at the start
    // of the test stays good throughout.
    EXPECT_EQ(frame->editGeometryDialog, dialog);
    ASSERT_TRUE(dialog->IsShown());
    // Sending the close event by hand runs the frame's handler without removing the page. That
    // allows the dialog to be checked while the scene still exists; the page is deleted as a
    // separate step afterwards.
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, frame->notebook->GetId());
    close.SetSelection(1);
    close.SetEventObject(frame->notebook);
    frame->notebook->GetEventHandler()->ProcessEvent(close);
    ASSERT_TRUE(close.IsAllowed());
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(dialog->GetObject());
    // The dialog outlives the page, so it must let go of the scene before DeletePage() below.
    EXPECT_EQ(dialog->GetScene(), nullptr);
    frame->notebook->DeletePage(1);
    RunPending();
}

TEST_F(ShapeToolCommandsTest, AUserScalesAndMovesAnInsertedBoxAndUndoesItInOneStep) {
    Scene3D* scene = NewAssembly();
    {
        wxCommandEvent insert(wxEVT_MENU, ID_INSERT_BOX);
        // No typing function and no title list: the dialog is accepted with its defaults, which
        // make a box of 100 centred on the origin.
        wxTEST_DIALOG(frame->ProcessWindowEvent(insert),
                      ExpectPrompt<CreateBoxDialog>(nullptr, wxID_OK, nullptr));
        RunPending();
    }
    ASSERT_EQ(scene->objects.size(), 1u);
    std::shared_ptr<SceneData> box = scene->objects[0];
    // Bounds come as min and max for x, y and z in turn. The y and z ranges share one pair because
    // only x is ever moved.
    auto spans = [&box](double x0, double x1, double low, double high) {
        const double expected[6] = {x0, x1, low, high, low, high};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(box->bounds[i], expected[i], 1e-6) << i;
    };
    spans(-50, 50, -50, 50);

    RunWithoutPrompt(ID_EDIT_GEOMETRY);
    auto* dialog = dynamic_cast<EditGeometryDialog*>(frame->editGeometryDialog);
    ASSERT_TRUE(dialog && dialog->IsShown());
    // Unlike the other test's Center click, each press also runs the pending events, so its effect
    // on the part is complete before the next field is filled.
    auto press = [dialog](int id) {
        wxWindow* button = dialog->FindWindow(id);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        RunPending();
    };
    // Scaling by 2 turns -50..50 into -100..100 on every axis; the move by 10 then shifts x alone
    // to -90..110.
    dialog->ratioField->SetValue("2");
    press(10004);
    dialog->translationFields[0]->SetValue("10");
    press(10005);
    press(wxID_OK);
    spans(-90, 110, -100, 100);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);

    // The view shows the part.
    scene->Render();
    // Captured after the explicit Render(), so that the image shows the edited part.
    vtkSmartPointer<vtkImageData> image = CaptureWindow(scene->renderer->GetRenderWindow());
    int dims[3];
    image->GetDimensions(dims);
    // The corner pixel serves as background, which requires that neither the part nor anything
    // else is drawn there.
    const Rgb background = PixelAt(image, 0, 0);
    int lit = 0;
    // Every fourth pixel in both directions, about one in sixteen, is enough to tell a drawn part
    // from an empty view. Each sample that differs in any channel adds 1.
    for (int y = 0; y < dims[1]; y += 4)
        for (int x = 0; x < dims[0]; x += 4) {
            const Rgb p = PixelAt(image, x, y);
            lit += p.r != background.r || p.g != background.g || p.b != background.b;
        }
    EXPECT_GT(lit, 20);

    // A single undo must revert both the scaling and the move, so the whole edit has to be one
    // record.
    RunWithoutPrompt(ID_UNDO);
    spans(-50, 50, -50, 50);
    // Testing for an empty list first protects back(). Another record, such as one for the
    // insertion, may remain, but not the edit's.
    EXPECT_TRUE(scene->undoList.empty() || scene->undoList.back().name != "Edit Geometry");
}
