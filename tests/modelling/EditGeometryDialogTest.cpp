// The edit-geometry dialog on a CAD part and on a mesh of an assembly page: what each action does to
// the object and its information lines, and what OK, Cancel and an edit ended elsewhere leave.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkPointSet.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CadPartFixture.h"
#include "modelling/EditGeometryDialog.h"
#include "scene/CadObject.h"
#include "scene/EditAction.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

// The main window as far as the edit needs it: it hands the end of an edit to its dialog.
class EditFrame : public wxFrame, public SceneHost {
  public:
    EditFrame() : wxFrame(nullptr, wxID_ANY, "edit", wxPoint(0, 0), wxSize(500, 400)) {}
    // Children go while the frame is still an EditFrame. Left to the wxFrame destructor, the page
    // and the dialog would be destroyed after the SceneHost part and the members are gone, and a
    // late call to the host would reach a dead object.
    ~EditFrame() override { DestroyChildren(); }
    void PostPageStatus(ScenePanel*, const wxString&) override {}
    void SetPageStatusText(ScenePanel*, const wxString&, int) override {}
    void PostSyncUI() override {}
    // The scene reports here when an edit ends, and passing it on makes the dialog drop its
    // object. The count lets tests tell how often that happened. The dialog is null until SetUp
    // has set it.
    void EditGeometryEnded(Scene3D* scene) override {
        ++ended;
        if (dialog) dialog->ReleaseObject(scene);
    }
    EditGeometryDialog* dialog = nullptr;
    int ended = 0;
};

using Bounds = std::array<double, 6>;

// Public, for the action table's functions.
class EditGeometryDialogTest : public ::testing::Test {
  public:
    // Builds the window tree from the outside in: frame, page, the page's scene, then the dialog
    // as a child of the frame. The page owns the scene through its unique_ptr and the frame owns
    // its child windows, so the fixture's pointers only observe.
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new EditFrame;
        wxTheApp->SetTopWindow(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        auto profile = std::make_shared<Profile>();
        page = new ScenePanel(frame, SceneKind::Assembly, profile);
        auto* pageSizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(pageSizer);
        page->scene = std::make_unique<Scene3D>(page, pageSizer, profile);
        sizer->Add(page, 1, wxEXPAND);
        frame->Layout();
        scene = page->scene.get();
        scene->sceneKind = SceneKind::Assembly;
        scene->CreateWidgets();
        dialog = new EditGeometryDialog(frame);
        frame->dialog = dialog;
    }
    void TearDown() override {
        if (frame) {
            // The application must not keep a top window that is about to go. Destroy only queues
            // a frame for deletion, and ProcessIdle carries it out here, so page, scene and dialog
            // are gone before the next test starts.
            wxTheApp->SetTopWindow(nullptr);
            frame->Destroy();
            wxTheApp->ProcessIdle();
        }
    }

    // A CAD box from (10, 0, 0) to (30, 10, 10) or a mesh of the same bounds.
    std::shared_ptr<SceneData> AddObject(bool cad) {
        auto object = std::make_shared<SceneData>(scene);
        if (cad) {
            MakeCadObject(*object, BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 20, 10, 10).Shape());
            object->partName = "Box1";
        } else {
            auto poly = vtkSmartPointer<vtkPolyData>::New();
            vtkNew<vtkPoints> points;
            // Only the last corner has Z 10; with the others at 0 it stretches the flat outline to
            // the same bounds as the CAD box. The two triangles share the edge between points 0
            // and 2.
            const double corners[4][3] = {{10, 0, 0}, {30, 0, 0}, {30, 10, 0}, {10, 10, 10}};
            for (const double* p : corners) points->InsertNextPoint(p);
            poly->SetPoints(points);
            const vtkIdType triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
            poly->Allocate(2);
            for (const auto& t : triangles) poly->InsertNextCell(VTK_TRIANGLE, 3, t);
            object->InitFromPointSet(poly);
            object->partName = "Mesh1";
        }
        EXPECT_TRUE(scene->AddSceneData(object, false));
        return object;
    }

    void ClearPage() {
        // A copy of the list, so that removing the parts from the scene cannot change the list
        // RemovePart is working through.
        const std::vector<std::shared_ptr<SceneData>> parts = scene->objects;
        scene->RemovePart(parts, false, false);
        scene->undoList.clear();
    }

    static Bounds BoundsOf(const SceneData& object) {
        Bounds b;
        for (int i = 0; i < 6; ++i) b[i] = object.bounds[i];
        return b;
    }
    // Lists x, y and z of each point in point order, so comparing two lists exactly shows whether
    // any point moved.
    static std::vector<double> Coordinates(const SceneData& object) {
        std::vector<double> values;
        for (vtkIdType i = 0; i < object.dataSet->GetNumberOfPoints(); ++i) {
            double p[3];
            object.dataSet->GetPoint(i, p);
            values.insert(values.end(), p, p + 3);
        }
        return values;
    }
    static void ExpectBounds(const SceneData& object, const Bounds& expected, const std::string& context) {
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(object.bounds[i], expected[i], 1e-6) << context << " bound " << i;
    }

    // Sends the click straight to the button and returns once it has been handled. Ids 10002 to
    // 10005 centre, rotate, scale and translate; wxID_APPLY resets the fields and wxID_HELP
    // redraws. A missing button ends only this helper, not the calling test, though the failure is
    // recorded.
    void Click(int id) {
        wxWindow* button = dialog->FindWindow(id);
        ASSERT_TRUE(button) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    // ChangeValue sends no text event, so an entry takes effect only when a button reads it.
    void Type(wxTextCtrl* field, const char* text) { field->ChangeValue(text); }

    wxString Lines() const {
        return dialog->sizeLine->GetLabel() + "|" + dialog->boundsLine->GetLabel() + "|" +
               dialog->centerLine->GetLabel();
    }

    EditFrame* frame = nullptr;
    ScenePanel* page = nullptr;
    Scene3D* scene = nullptr;
    EditGeometryDialog* dialog = nullptr;
};

TEST_F(EditGeometryDialogTest, OpensWithItsFieldsAndTitlesItselfForTheObject) {
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->GetId(), 10000);
    EXPECT_FALSE(dialog->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(dialog->HasFlag(wxSYSTEM_MENU));
    EXPECT_EQ(dialog->GetPosition(), wxPoint(10, 10));
    EXPECT_EQ(dialog->angleField->GetValue(), "90");
    EXPECT_EQ(dialog->ratioField->GetValue(), "1");
    for (wxTextCtrl* f : dialog->translationFields) EXPECT_EQ(f->GetValue(), "0");
    EXPECT_TRUE(dialog->xButton->GetValue());
    EXPECT_FALSE(dialog->localOriginBox->GetValue());
    for (int id :
         {10002, 10003, 10004, 10005, int(wxID_OK), int(wxID_CANCEL), int(wxID_HELP), int(wxID_APPLY)})
        EXPECT_TRUE(dialog->FindWindow(id)) << id;

    auto part = AddObject(true);
    // Set beforehand, so that the check below shows SetObject clearing the flag.
    part->isModified = true;
    dialog->SetObject(scene, part);
    EXPECT_EQ(dialog->GetTitle(), "Edit Geometry - Box1");
    EXPECT_FALSE(part->isModified);
    // The record is made when the object is set, before any action, so it can hold the start state
    // that Cancel and Undo return to.
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList.back().name, "Edit Geometry");
    EXPECT_EQ(Lines(), "Size: 20 x 10 x 10.|Bounds: X 10 to 30, Y 0 to 10, Z 0 to 10.|Center: (20, 5, 5).");

    // Reset brings the start values back without a decimal point; the object stays.
    Type(dialog->angleField, "45");
    Type(dialog->ratioField, "3");
    Type(dialog->translationFields[1], "-2.5");
    Click(wxID_APPLY);
    EXPECT_EQ(dialog->angleField->GetValue(), "90");
    EXPECT_EQ(dialog->ratioField->GetValue(), "1");
    for (wxTextCtrl* f : dialog->translationFields) EXPECT_EQ(f->GetValue(), "0");
    ExpectBounds(*part, {10, 30, 0, 10, 0, 10}, "reset");
}

TEST_F(EditGeometryDialogTest, EachActionChangesACadPartAndAMeshAlike) {
    struct Action {
        const char* name;
        std::function<void(EditGeometryDialogTest&)> act;
        Bounds expected;
    };
    // All cases start from X 10 to 30 and Y and Z 0 to 10, with the centre at (20, 5, 5). Centring
    // subtracts that centre, giving -10 to 10 in X and -5 to 5 in Y and Z. A refused entry is
    // expected to give the start bounds, which is also how the loop below recognises it.
    const Action actions[] = {
        {"center", [](EditGeometryDialogTest& t) { t.Click(10002); }, {-10, 10, -5, 5, -5, 5}},
        {"scale 2",
         [](EditGeometryDialogTest& t) {
             // Scaling works from the world origin, not the object's centre, so X 10 to 30 becomes
             // 20 to 60 and the part moves as it grows.
             t.Type(t.dialog->ratioField, "2");
             t.Click(10004);
         },
         {20, 60, 0, 20, 0, 20}},
        {"scale 0",
         [](EditGeometryDialogTest& t) {
             t.Type(t.dialog->ratioField, "0");
             t.Click(10004);
         },
         {10, 30, 0, 10, 0, 10}},
        {"scale -1",
         [](EditGeometryDialogTest& t) {
             t.Type(t.dialog->ratioField, "-1");
             t.Click(10004);
         },
         {10, 30, 0, 10, 0, 10}},
        {"scale not a number",
         [](EditGeometryDialogTest& t) {
             t.Type(t.dialog->ratioField, "x");
             t.Click(10004);
         },
         {10, 30, 0, 10, 0, 10}},
        {"rotate z about the world axis",
         [](EditGeometryDialogTest& t) {
             // The angle is still 90, which takes (x, y) to (-y, x): Y 0 to 10 becomes X -10 to 0,
             // and X 10 to 30 becomes Y 10 to 30.
             t.dialog->zButton->SetValue(true);
             t.dialog->localOriginBox->SetValue(false);
             t.Click(10003);
         },
         {-10, 0, 10, 30, 0, 10}},
        {"rotate z about the centre",
         [](EditGeometryDialogTest& t) {
             // About the centre (20, 5) the half sizes 10 and 5 change places, giving X 15 to 25
             // and Y -5 to 15.
             t.dialog->zButton->SetValue(true);
             t.dialog->localOriginBox->SetValue(true);
             t.Click(10003);
         },
         {15, 25, -5, 15, 0, 10}},
        {"rotate x, the start axis",
         [](EditGeometryDialogTest& t) { t.Click(10003); },
         {10, 30, -10, 0, 0, 10}},
        {"translate",
         [](EditGeometryDialogTest& t) {
             t.Type(t.dialog->translationFields[0], "10");
             t.Type(t.dialog->translationFields[2], "-1.5");
             t.Click(10005);
         },
         {20, 40, 0, 10, -1.5, 8.5}},
        {"translate with a bad field",
         [](EditGeometryDialogTest& t) {
             // One unreadable field stops the whole move, so the valid 10 in X is not applied
             // either.
             t.Type(t.dialog->translationFields[0], "10");
             t.Type(t.dialog->translationFields[1], "");
             t.Click(10005);
         },
         {10, 30, 0, 10, 0, 10}},
    };
    for (bool cad : {true, false}) {
        for (const Action& a : actions) {
            const std::string context = std::string(cad ? "CAD " : "mesh ") + a.name;
            // A fresh page object and dialog fields for each case.
            ClearPage();
            // Reset puts the text fields back; the axis and the origin box are set by hand so no
            // choice carries over from the case before.
            Click(wxID_APPLY);
            dialog->xButton->SetValue(true);
            dialog->localOriginBox->SetValue(false);
            auto object = AddObject(cad);
            dialog->SetObject(scene, object);
            const wxString before = Lines();
            const wxString sizeBefore = dialog->sizeLine->GetLabel();
            a.act(*this);
            ExpectBounds(*object, a.expected, context);
            // The page shows the object's present data.
            EXPECT_EQ(object->actor->GetMapper()->GetInput(), object->dataSet.GetPointer()) << context;
            // A rejected entry must leave the flag clear and the three lines as they were, not
            // only the bounds.
            const bool unchanged = a.expected == Bounds{10, 30, 0, 10, 0, 10};
            EXPECT_EQ(object->isModified, !unchanged) << context;
            if (unchanged) {
                EXPECT_EQ(Lines(), before) << context;
            }
            if (std::string(a.name) == "center") {
                EXPECT_EQ(dialog->centerLine->GetLabel(), "Center: (0, 0, 0).") << context;
                EXPECT_EQ(dialog->sizeLine->GetLabel(), sizeBefore) << context;
            }
            if (std::string(a.name) == "scale 2") {
                EXPECT_EQ(dialog->sizeLine->GetLabel(), "Size: 40 x 20 x 20.") << context;
            }
            // The action adds no record to the one SetObject made, so a whole edit stays a single
            // step.
            EXPECT_EQ(scene->undoList.size(), 1u) << context;
        }
    }
}

TEST_F(EditGeometryDialogTest, CancelPutsThePartBackAndTakesTheRecordAway) {
    for (bool cad : {true, false}) {
        SCOPED_TRACE(cad ? "CAD" : "mesh");
        ClearPage();
        auto object = AddObject(cad);
        // An earlier record of the page stays as it is.
        scene->undoList.emplace_back("Delete", object, nullptr);
        // The checks after Cancel compare bounds and points exactly, so the start state has to
        // come back to the last digit; undoing the steps by inverse transforms with rounding could
        // fail them.
        const Bounds bounds = BoundsOf(*object);
        const std::vector<double> points = Coordinates(*object);
        const double volume = cad ? Volume(object->shape) : 0;

        scene->interactionState = InteractionState::EditingGeometry;
        dialog->SetObject(scene, object);
        dialog->Show();
        // Centring gives X -10 to 10 and Y -5 to 5, scaling by 3 gives -30 to 30 and -15 to 15,
        // and the quarter turn swaps them. Without a real change, which the ASSERT_NE makes sure
        // of, the comparison after Cancel would prove nothing.
        Click(10002);
        Type(dialog->ratioField, "3");
        Click(10004);
        dialog->zButton->SetValue(true);
        Click(10003);
        ASSERT_NE(BoundsOf(*object), bounds);
        Click(wxID_CANCEL);

        EXPECT_EQ(BoundsOf(*object), bounds);
        EXPECT_EQ(Coordinates(*object), points);
        if (cad) {
            EXPECT_NEAR(Volume(object->shape), volume, 1e-9);
        }
        ASSERT_EQ(scene->undoList.size(), 1u);
        EXPECT_EQ(scene->undoList.back().name, "Delete");
        EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_FALSE(dialog->GetObject());
        EXPECT_EQ(object->actor->GetMapper()->GetInput(), object->dataSet.GetPointer());

        // Without an action Cancel only takes the record away; the close box does the same.
        for (bool close : {false, true}) {
            scene->interactionState = InteractionState::EditingGeometry;
            dialog->SetObject(scene, object);
            dialog->Show();
            // The "Delete" record plus the one SetObject has just added.
            ASSERT_EQ(scene->undoList.size(), 2u);
            if (close)
                dialog->Close();
            else
                Click(wxID_CANCEL);
            EXPECT_EQ(scene->undoList.size(), 1u) << close;
            EXPECT_EQ(BoundsOf(*object), bounds) << close;
            EXPECT_FALSE(dialog->IsShown()) << close;
            EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction) << close;
        }
    }
}

TEST_F(EditGeometryDialogTest, OkKeepsOneRecordThatOneUndoTakesBack) {
    auto part = AddObject(true);
    const Bounds start = BoundsOf(*part);
    const double volume = Volume(part->shape);
    scene->interactionState = InteractionState::EditingGeometry;
    dialog->SetObject(scene, part);
    dialog->Show();
    // X 10 to 30 doubles to 20 to 60, moves to 30 to 70 and is centred to -20 to 20. Y and Z
    // double to 0 to 20 and end at -10 to 10. The volume grows by 2 cubed, from 2000 to 16000.
    Type(dialog->ratioField, "2");
    Click(10004);
    Type(dialog->translationFields[0], "10");
    Click(10005);
    Click(10002);
    Click(wxID_OK);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(dialog->GetObject());
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList.back().name, "Edit Geometry");
    ExpectBounds(*part, {-20, 20, -10, 10, -10, 10}, "after OK");
    EXPECT_NEAR(Volume(part->shape), 8 * volume, 1e-6);

    scene->Undo(true);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(BoundsOf(*part), start);
    EXPECT_NEAR(Volume(part->shape), volume, 1e-9);
}

TEST_F(EditGeometryDialogTest, AnEditEndedByThePageLetsTheDialogGoOfThePart) {
    auto part = AddObject(true);
    scene->interactionState = InteractionState::EditingGeometry;
    dialog->SetObject(scene, part);
    Click(10002);
    // The page is left: the edit ends with its changes, without its record.
    scene->EndEditGeometry(true);
    EXPECT_EQ(frame->ended, 1);
    EXPECT_FALSE(dialog->GetObject());
    EXPECT_EQ(dialog->GetScene(), nullptr);
    EXPECT_TRUE(scene->undoList.empty());
    ExpectBounds(*part, {-10, 10, -5, 5, -5, 5}, "kept");
    // Its buttons no longer reach the part.
    Type(dialog->translationFields[0], "5");
    // If the dialog still held the part, this would shift X to -5 to 15.
    Click(10005);
    ExpectBounds(*part, {-10, 10, -5, 5, -5, 5}, "released");

    // Ending the page's interaction for another command lets go too, keeping the record.
    scene->interactionState = InteractionState::EditingGeometry;
    dialog->SetObject(scene, part);
    // Unlike EndEditGeometry(true) above, this leaves the record, so the list that was empty then
    // holds one.
    scene->CancelInteraction();
    EXPECT_EQ(frame->ended, 2);
    EXPECT_FALSE(dialog->GetObject());
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList.back().name, "Edit Geometry");
}

TEST_F(EditGeometryDialogTest, RedrawLooksAtTheSceneFromAbove) {
    auto part = AddObject(true);
    dialog->SetObject(scene, part);
    // Zoom and direction start away from the expected values, so the checks can only pass if the
    // button resets both.
    scene->zoomFactor = 3.0;
    scene->SetViewDirection(1, 0, 0, false);
    Click(wxID_HELP);
    EXPECT_EQ(scene->zoomFactor, 1.0);
    EXPECT_EQ(scene->viewDirection[0], 0);
    EXPECT_EQ(scene->viewDirection[2], 1);
}

}  // namespace
