/*
 * Exercises the frame's scalar-bar range prompt in the ways it can be opened: a direct call, a
 * queued call, and the keys s then e typed in the view. Except in the last test, a modal hook
 * stands in the user's place, so the real dialog is built and filled but not shown; the hook must
 * exist before the command runs. The typed range is then looked for in the field records of the
 * scene's steps, one of which lacks the field. The last test checks the dialog's own conversion
 * between numbers and text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "FrameTestSupport.h"
#include "modelling/PromptForScalarBarSettingsDialog.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

// Answers the scalar-bar prompt instead of the user: records what it shows and types the range.
class PromptAnswer : public wxModalDialogHook {
  public:
    PromptAnswer(int answer, wxString minimum, wxString maximum)
        : answer_(answer), minimum_(std::move(minimum)), maximum_(std::move(maximum)) {
        Register();
    }
    ~PromptAnswer() override { Unregister(); }

    // wxWidgets calls this from ShowModal, and a result other than wxID_NONE becomes ShowModal's
    // result without the dialog appearing. The shown values are read before the new ones overwrite
    // them. An unexpected dialog is counted and cancelled, so it cannot hold up the test.
    int Enter(wxDialog* dialog) override {
        auto* prompt = dynamic_cast<PromptForScalarBarSettingsDialog*>(dialog);
        ++shown;
        if (!prompt) return wxID_CANCEL;
        title = prompt->GetTitle();
        name = prompt->GetName();
        shownValues = {prompt->minimumText->GetValue(), prompt->maximumText->GetValue()};
        prompt->minimumText->SetValue(minimum_);
        prompt->maximumText->SetValue(maximum_);
        return answer_;
    }
    void Exit(wxDialog*) override {}

    int shown = 0;
    wxString title, name;
    std::vector<wxString> shownValues;

  private:
    int answer_;
    wxString minimum_, maximum_;
};

// Builds one step of three points with temperatures 0, 1 and 2. The stored range of -1.5 to 250
// differs from that data range on purpose of the checks: a prompt showing it must have read the
// field record.
std::shared_ptr<SceneData> Step(Scene3D* scene, bool withField) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    vtkNew<vtkFloatArray> t;
    t->SetName("Temperature");
    for (int i = 0; i < 3; ++i) {
        vtkIdType id = points->InsertNextPoint(i, 0, 0);
        verts->InsertNextCell(1, &id);
        t->InsertNextValue(i);
    }
    poly->SetPoints(points);
    poly->SetVerts(verts);
    if (withField) poly->GetPointData()->AddArray(t);
    auto object = std::make_shared<SceneData>(scene);
    object->InitFromPointSet(poly);
    if (withField) {
        auto& field = (*object->fieldTable)["Temperature"];
        field = std::make_unique<FieldInfo>("Temperature", "float", false, "", "Other");
        field->scalarBarMin = -1.5;
        field->scalarBarMax = 250;
    }
    return object;
}

class ScalarBarSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        fixture = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
        auto profile = std::make_shared<Profile>();
        page = new ScenePanel(frame, 0, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        frame->notebook->AddPage(page, "page", true);
        scene = page->scene.get();
        // Two steps carry the field and the third does not, so storing the range has to pass over
        // a step without it.
        for (bool withField : {true, true, false}) scene->objects.push_back(Step(scene, withField));
        scene->currentIndex = 0;
        scene->currentObject = scene->objects[0];
        // The new page's first UI synchronisation sets the colouring field from the profile: let it
        // run before the test picks its own.
        RunPending();
        scene->colorFieldName = "temperature";  // field names match without regard to case
    }
    void TearDown() override {
        if (frame) frame->Close(true);
        RunPending();
        fixture.reset();
    }

    std::unique_ptr<AppSettingsFixture> fixture;
    ZeblinFrame* frame = nullptr;
    // Neither pointer owns anything: the notebook deletes the page, and the page owns its scene,
    // so both are invalid once the page is gone.
    ScenePanel* page = nullptr;
    Scene3D* scene = nullptr;
};

TEST_F(ScalarBarSettingsTest, OkStoresTheRangeInEveryStepWithTheField) {
    PromptAnswer answer(wxID_OK, "0", "100.5");
    scene->viewChanged = false;
    frame->EditScalarBarSettings(scene);
    ASSERT_EQ(answer.shown, 1);
    // The scene's colouring field is spelled "temperature", so the capital T shows that the title
    // uses the name stored with the field.
    EXPECT_EQ(answer.title, "Scalar Bar Settings: Temperature");
    EXPECT_EQ(answer.name, "dialog");
    EXPECT_EQ(answer.shownValues, (std::vector<wxString>{"-1.5", "250"}));
    for (int i = 0; i < 2; ++i) {
        FieldInfo* field = scene->objects[i]->FindField("Temperature");
        EXPECT_EQ(field->scalarBarMin, 0.0);
        EXPECT_EQ(field->scalarBarMax, 100.5);
    }
    EXPECT_TRUE(scene->viewChanged);
}

TEST_F(ScalarBarSettingsTest, CancelOrNoColourFieldChangesNothing) {
    {
        // The block ends this hook before the second one is made, so each counts only its own
        // prompts.
        PromptAnswer answer(wxID_CANCEL, "0", "1");
        frame->EditScalarBarSettings(scene);
        EXPECT_EQ(answer.shown, 1);
    }
    scene->colorFieldName.clear();
    PromptAnswer answer(wxID_OK, "0", "1");
    frame->EditScalarBarSettings(scene);
    EXPECT_EQ(answer.shown, 0);
    EXPECT_EQ(scene->objects[0]->FindField("Temperature")->scalarBarMax, 250.0);
}

TEST_F(ScalarBarSettingsTest, QueuedPromptRunsLaterAndNotForAClosedPage) {
    PromptAnswer answer(wxID_CANCEL, "0", "1");
    frame->QueueScalarBarSettings(scene);
    EXPECT_EQ(answer.shown, 0);
    // The cast is needed because wxWindow hides this wxEvtHandler method from callers. It runs the
    // call that was queued on the frame.
    static_cast<wxEvtHandler*>(frame)->ProcessPendingEvents();
    RunPending();
    EXPECT_EQ(answer.shown, 1);

    // The page closes before the queued call runs: the call finds no page and shows nothing.
    frame->QueueScalarBarSettings(scene);
    frame->notebook->DeletePage(0);
    page = nullptr;
    scene = nullptr;
    static_cast<wxEvtHandler*>(frame)->ProcessPendingEvents();
    RunPending();
    EXPECT_EQ(answer.shown, 1);
}

TEST_F(ScalarBarSettingsTest, KeysSThenEOpenThePromptOnceTheKeyIsDone) {
    PromptAnswer answer(wxID_OK, "2", "3");
    // The keys arrive at the scene but the frame runs the prompt, so the scene is given its frame
    // here.
    scene->frame = frame;
    scene->OnChar('s');
    scene->OnChar('e');
    EXPECT_EQ(answer.shown, 0);  // not from inside the view's key handling
    static_cast<wxEvtHandler*>(frame)->ProcessPendingEvents();
    RunPending();
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(scene->objects[1]->FindField("Temperature")->scalarBarMax, 3.0);
}

TEST_F(ScalarBarSettingsTest, OkNeedsTwoNumbers) {
    PromptForScalarBarSettingsDialog dialog(frame, ID_FRAME, "Scalar Bar Settings: T");
    // The dialog is not run; its methods are called directly. Large numbers are shown in exponent
    // form, and reading accepts that form as well as spaces around a number. Text left over after
    // a number is refused: "1.5.5" does not pass as 1.5.
    dialog.SetValues(0.25, 1e6);
    EXPECT_EQ(dialog.minimumText->GetValue(), "0.25");
    EXPECT_EQ(dialog.maximumText->GetValue(), "1e+06");
    struct Case {
        const char* minimum;
        const char* maximum;
        bool ok;
    };
    const Case cases[] = {{"1", "2", true},
                          {" -3.5 ", "4e2", true},
                          {"", "2", false},
                          {"1", "x", false},
                          {"1.5.5", "2", false}};
    for (const Case& c : cases) {
        dialog.minimumText->SetValue(c.minimum);
        dialog.maximumText->SetValue(c.maximum);
        double a = 0, b = 0;
        EXPECT_EQ(dialog.ReadValues(&a, &b), c.ok) << c.minimum << " " << c.maximum;
    }
}

}  // namespace
