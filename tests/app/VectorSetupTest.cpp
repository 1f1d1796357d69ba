// View > Vectors and the vector question: the profile's definitions offered, the scale asked for, what
// OK hands to the scene and what the page and the View menu show after each answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkLODActor.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "FrameTestSupport.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "views/VectorSetupDialog.h"

using namespace zeblin::test;

namespace {

constexpr int kFirstMode = 10069, kVectors = 10072, kLastMode = 10073;

// Four points with the fields VX, VY, VZ; flat ones lie in the plane z = 0.
vtkSmartPointer<vtkPolyData> VectorPoints(bool flat) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    for (int i = 0; i < 4; ++i) {
        vtkIdType id = points->InsertNextPoint(i, 2 * i, flat ? 0 : i);
        verts->InsertNextCell(1, &id);
    }
    poly->SetPoints(points);
    poly->SetVerts(verts);
    for (const char* name : {"VX", "VY", "VZ"}) {
        vtkNew<vtkDoubleArray> values;
        values->SetName(name);
        for (int i = 0; i < 4; ++i) values->InsertNextValue(name[1] == 'X' ? 1.0 : 0.0);
        poly->GetPointData()->AddArray(values);
    }
    return poly;
}

std::vector<int> Checked(wxMenuBar* bar) {
    std::vector<int> ids;
    for (int id = kFirstMode; id <= kLastMode; ++id)
        if (wxMenuItem* item = bar->FindItem(id); item && item->IsChecked()) ids.push_back(id);
    return ids;
}

// The one vector dialog on the screen, else null.
VectorSetupDialog* ShownVectorDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<VectorSetupDialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// What the user sees of a scale text: whether OK can be pressed, once the dialog updated its buttons
// as it does when idle.
bool OkEnabledWith(VectorSetupDialog* dialog, const wxString& scale) {
    dialog->scaleFactorText->ChangeValue(scale);
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    wxUpdateUIEvent update(wxID_OK);
    update.SetEventObject(ok);
    ok->ProcessWindowEvent(update);
    return update.GetSetEnabled() && update.GetEnabled();
}

void Press(wxDialog* dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->FindWindow(id)->ProcessWindowEvent(click);
}

class VectorSetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        settings = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
        profile = std::make_shared<Profile>();
    }
    void TearDown() override {
        if (frame) frame->Close(true);
        RunPending();
        settings.reset();
    }
    // The current page: a time series of one step with the vector fields, shown as points.
    Scene3D* AddSeries(const std::string& vectors, bool flat = false) {
        profile->Vectors = vectors;
        auto* page = new ScenePanel(frame, SceneKind::TimeSeries, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        Scene3D* scene = page->scene.get();
        scene->sceneKind = SceneKind::TimeSeries;
        scene->CreateWidgets();
        frame->notebook->AddPage(page, "vectors", true);
        auto step = std::make_shared<SceneData>(scene);
        step->InitFromPointSet(VectorPoints(flat));
        for (const char* name : {"VX", "VY", "VZ"})
            (*step->fieldTable)[name] = std::make_unique<FieldInfo>(name, "double", false, "", "Other");
        EXPECT_TRUE(scene->AddSceneData(step, false));
        scene->SelectStep(0, true, 0);
        frame->SetDisplayMode(kFirstMode, "Points");
        return scene;
    }
    void ViewVectors() {
        // The click checks the item before the command runs.
        frame->GetMenuBar()->FindItem(kVectors)->Check(true);
        wxCommandEvent event(wxEVT_MENU, kVectors);
        event.SetInt(1);
        frame->ProcessWindowEvent(event);
    }
    static std::vector<std::string> ComponentNames(const Scene3D* scene) {
        std::vector<std::string> names;
        for (const FieldInfo* field : scene->vectorComponents) names.push_back(field->name);
        return names;
    }

    std::unique_ptr<AppSettingsFixture> settings;
    ZeblinFrame* frame = nullptr;
    std::shared_ptr<Profile> profile;
};

// The dialog as it really runs, modal: what it offers, which scales keep OK off, and a scale typed and
// confirmed at once.
TEST_F(VectorSetupTest, ModalDialogOffersTheDefinitionsAndHandsOnTheScaleConfirmedAtOnce) {
    Scene3D* scene = AddSeries("VX,VY,VZ;U,V,W;;");
    struct Seen {
        wxArrayString items;
        int selection = -2;
        wxString title, shownScale;
        std::vector<bool> okWith;
        bool openAfterRefusedOk = false;
        bool checked = false;
    } seen;
    frame->CallAfter([&] {
        VectorSetupDialog* dialog = ShownVectorDialog();
        if (!dialog) return;
        seen.checked = true;
        seen.items = dialog->vectorChoice->GetStrings();
        seen.selection = dialog->vectorChoice->GetSelection();
        seen.title = dialog->GetTitle();
        seen.shownScale = dialog->scaleFactorText->GetValue();
        for (const char* scale : {"", "0", "-1", "abc", "2"})
            seen.okWith.push_back(OkEnabledWith(dialog, scale));
        // OK pressed on a refused text (the button was enabled a moment before) leaves the dialog open.
        dialog->scaleFactorText->ChangeValue("abc");
        Press(dialog, wxID_OK);
        seen.openAfterRefusedOk = dialog->IsModal();
        // "2" typed and confirmed with Enter before any update of the buttons.
        dialog->scaleFactorText->ChangeValue("2");
        Press(dialog, wxID_OK);
    });
    // Should the dialog stay open, the test ends it instead of hanging.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (VectorSetupDialog* dialog = ShownVectorDialog()) dialog->EndModal(wxID_CANCEL);
    });
    guard.Start(3000, wxTIMER_ONE_SHOT);
    const bool result = frame->SetupVectors(scene);
    guard.Stop();

    ASSERT_TRUE(seen.checked) << "no vector dialog was shown";
    EXPECT_EQ(seen.title, "Vector Setup");
    EXPECT_EQ(std::vector<wxString>(seen.items.begin(), seen.items.end()),
              (std::vector<wxString>{"VX,VY,VZ", "U,V,W"}));
    EXPECT_EQ(seen.selection, 0);
    EXPECT_EQ(seen.shownScale, "1");
    EXPECT_EQ(seen.okWith, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_TRUE(seen.openAfterRefusedOk);
    EXPECT_TRUE(result);
    EXPECT_EQ(ComponentNames(scene), (std::vector<std::string>{"VX", "VY", "VZ"}));
    EXPECT_DOUBLE_EQ(scene->vectorScale, 2.0);
}

// View > Vectors with the dialog answered: OK shows the vectors and checks only Vectors.
TEST_F(VectorSetupTest, ViewVectorsWithOkShowsTheVectorsAndChecksOnlyVectors) {
    Scene3D* scene = AddSeries("VX,VY,VZ;U,V,W");
    wxTEST_DIALOG(ViewVectors(), wxExpectDismissableModal<VectorSetupDialog>(wxID_OK));
    EXPECT_EQ(scene->displayMode, "Vectors");
    EXPECT_EQ(ComponentNames(scene), (std::vector<std::string>{"VX", "VY", "VZ"}));
    EXPECT_DOUBLE_EQ(scene->vectorScale, 1.0);
    auto* mapper = vtkPolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    ASSERT_TRUE(mapper && mapper->GetInput());
    EXPECT_EQ(mapper->GetInput()->GetNumberOfLines(), 4);  // one line per point
    EXPECT_EQ(Checked(frame->GetMenuBar()), (std::vector<int>{kVectors}));
}

// Every way of not getting vectors leaves the page as it was and takes away only the Vectors check.
TEST_F(VectorSetupTest, NoVectorsLeavesThePageAndClearsOnlyItsOwnCheck) {
    const struct {
        const char* name;
        const char* vectors;
        bool flat;
        bool dialog;  // the dialog appears and is answered with OK, else Cancel
        int answer;
        const char* error;
    } cases[] = {
        {"no definition", ";;", false, false, 0, "There are no vectors defined in the profile."},
        {"cancel", "VX,VY,VZ", false, true, wxID_CANCEL, ""},
        {"unknown field", "VX,VQ,VZ", false, true, wxID_OK, "Unknown field 'VQ' in vector definition."},
        {"three names on a flat step", "VX,VY,VZ", true, true, wxID_OK,
         "Vector definition is not 2-dimensional."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene3D* scene = AddSeries(c.vectors, c.flat);
        MessageRecorder messages;
        if (c.dialog) {
            wxTEST_DIALOG(ViewVectors(), wxExpectDismissableModal<VectorSetupDialog>(c.answer));
        } else {
            ViewVectors();
        }
        EXPECT_EQ(scene->displayMode, "Points");
        EXPECT_EQ(Checked(frame->GetMenuBar()), (std::vector<int>{kFirstMode}));
        if (*c.error) {
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Error);
            EXPECT_EQ(messages.Messages()[0].caption, "Error");
            EXPECT_EQ(messages.Messages()[0].text, c.error);
        } else {
            EXPECT_TRUE(messages.Messages().empty());
        }
    }
}

// The view's keys v, v reach the frame's question; OK there shows the vectors and checks them.
TEST_F(VectorSetupTest, KeysVVOfTheViewAskTheFrame) {
    Scene3D* scene = AddSeries("VX,VY,VZ");
    scene->OnChar('v');
    wxTEST_DIALOG(scene->OnChar('v'), wxExpectDismissableModal<VectorSetupDialog>(wxID_OK));
    EXPECT_EQ(ComponentNames(scene), (std::vector<std::string>{"VX", "VY", "VZ"}));
    EXPECT_EQ(scene->displayMode, "Vectors");
    EXPECT_EQ(Checked(frame->GetMenuBar()), (std::vector<int>{kVectors}));
}

}  // namespace
