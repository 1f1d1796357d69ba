// Linked against the platform, base and scene folders alone: the scene model and its pages must
// stand without the readers, the views, the writers and the application above it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "scene/FieldInfo.h"
#include "scene/FilterExpression.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/ScenePanel.h"
#include "scene/SceneServices.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"

namespace {

// Set by main before the tests run. It stays false without a DISPLAY or when wxEntryStart fails;
// the page tests then skip, and main leaves out the wx cleanup.
bool wxStarted = false;

// Ten points along x with Temperature = 10 * x.
vtkSmartPointer<vtkPolyData> TemperatureLine() {
    vtkNew<vtkPoints> points;
    vtkNew<vtkFloatArray> temperature;
    temperature->SetName("Temperature");
    for (int i = 0; i < 10; ++i) {
        points->InsertNextPoint(i, 0, 0);
        temperature->InsertNextValue(10.0f * i);
    }
    vtkNew<vtkCellArray> vertices;
    // One vertex cell per point; the address of i serves as an id list of length one.
    for (vtkIdType i = 0; i < 10; ++i) vertices->InsertNextCell(1, &i);
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(points);
    data->SetVerts(vertices);
    data->GetPointData()->AddArray(temperature);
    return data;
}

// A main window that asks nothing of its pages.
class PageFrame : public wxFrame, public SceneHost {
  public:
    PageFrame() : wxFrame(nullptr, wxID_ANY, "scene layer", wxPoint(0, 0), wxSize(480, 360)) {
        // AddAssemblyPage adds its page to this sizer through GetSizer(), so it has to exist
        // before the first page.
        SetSizer(new wxBoxSizer(wxHORIZONTAL));
    }
    // Destroys the pages while this object is still whole. Left to the wxFrame destructor, they
    // would go after the SceneHost base had ended, and a page calling its host on the way out
    // would reach a dead object.
    ~PageFrame() override { DestroyChildren(); }
    void PostPageStatus(ScenePanel*, const wxString&) override {}
    void SetPageStatusText(ScenePanel*, const wxString&, int) override {}
    void PostSyncUI() override {}

    // An assembly page of two selected parts, as the frame makes one.
    Scene3D* AddAssemblyPage() {
        // The page and its scene share this one profile, so a test that changes it through
        // scene->profile changes it for both.
        auto profile = std::make_shared<Profile>();
        page = new ScenePanel(this, SceneKind::Assembly, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        // The page owns the scene, so destroying the page also ends the scene. The raw pointer
        // returned below is good only until then.
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        GetSizer()->Add(page, 1, wxEXPAND);
        Layout();
        Scene3D* scene = page->scene.get();
        scene->sceneKind = SceneKind::Assembly;
        scene->CreateWidgets();
        // The index passed to SetPartSelected follows the order of adding. Both parts end up
        // selected, which the services test relies on when it expects one SplitFaces call for each
        // of them.
        for (int i = 0; i < 2; ++i) {
            auto part = std::make_shared<SceneData>(scene);
            part->InitFromPointSet(TemperatureLine());
            EXPECT_TRUE(scene->AddSceneData(part, false));
            scene->SetPartSelected(i, 1, false);
        }
        return scene;
    }

    // Not owned here: the page is a child window of the frame, and the pointer dangles once a test
    // has destroyed the page.
    ScenePanel* page = nullptr;
};

// What the scene asks of the operations above it, one line per call.
class RecordingServices : public SceneServices {
  public:
    // Keeps a reference to the caller's vector, so the lines can still be read after the service
    // object is gone. The vector must outlive the registration.
    explicit RecordingServices(std::vector<std::string>& calls) : calls_(calls) {}
    void CancelFileLoad(Scene3D&, int generation) override {
        calls_.push_back("CancelFileLoad " + std::to_string(generation));
    }
    void Animate(Scene3D&, bool start, int rotationMode, double degreesPerFrame,
                 double totalDegrees) override {
        // The flag prints as 0 or 1, and the doubles are cut to int so that 5.0 gives "5" and not
        // "5.000000".
        calls_.push_back("Animate " + std::to_string(start) + " " + std::to_string(rotationMode) + " " +
                         std::to_string(static_cast<int>(degreesPerFrame)) + " " +
                         std::to_string(static_cast<int>(totalDegrees)));
    }
    void ClearAnimationFrames(Scene3D&, bool removeFolder) override {
        calls_.push_back("ClearAnimationFrames " + std::to_string(removeFolder));
    }
    void EditPartProperties(Scene3D&, bool useSelection) override {
        calls_.push_back("EditPartProperties " + std::to_string(useSelection));
    }
    bool ResetPartProperties(Scene3D&) override {
        calls_.push_back("ResetPartProperties");
        return true;
    }
    bool SplitFaces(SceneData& object, double maxArea) override {
        calls_.push_back("SplitFaces " + std::to_string(object.pointCount) + " " +
                         std::to_string(static_cast<int>(maxArea)));
        // Reports the object as split without touching it; the scene then counts the operation as
        // done and keeps undo entries for it.
        return true;
    }

  private:
    std::vector<std::string>& calls_;
};

class ScenePageLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, but TearDown still runs; that is why TearDown has
        // to cope with a null frame.
        if (!wxStarted) GTEST_SKIP() << "no display";
        frame = new PageFrame;
        wxTheApp->SetTopWindow(frame);
    }
    void TearDown() override {
        if (!frame) return;
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        // Destroy on a top-level window only queues it for deletion. Pumping events lets the
        // deletion happen within this test instead of during the next one.
        zeblin::test::PumpFor(20);
    }

    PageFrame* frame = nullptr;
};

}  // namespace

TEST(SceneLayer, BuildsFiltersAndReadsASceneObjectWithoutTheLayersAbove) {
    std::vector<wxString> log;
    LogSink previousLog = SetLogSink([&](const wxString& text, const wxString&) { log.push_back(text); });

    // No scene is given: loading points, finding fields and filtering have to work on an object
    // that belongs to none.
    auto object = std::make_shared<SceneData>(nullptr);
    object->InitFromPointSet(TemperatureLine());
    EXPECT_EQ(object->pointCount, 10);
    EXPECT_DOUBLE_EQ(object->bounds[1], 9.0);

    Profile profile;
    // The field table owns the new entry; this raw pointer is a view of it and serves as the key
    // for the array and range calls below.
    FieldInfo* temperature =
        object->fieldTable->emplace("Temperature", profile.CreateFieldInfo("Temperature", "float"))
            .first->second.get();
    // The entry was stored as "Temperature", so this also checks that the lookup ignores case.
    ASSERT_EQ(object->FindField("temperature"), temperature);

    std::vector<std::string> tokens;
    // Temperature >= 50 keeps the points 5 to 9 and X < 8 keeps 0 to 7. Both hold for 5, 6 and 7,
    // hence the values 50, 60 and 70 below.
    TokenizeFilterExpression("Temperature >= 50 and X < 8", tokens);
    FilterParseResult parsed = ParseFilterTokens(
        tokens, [&](const std::string& name) { return object->FindField(name) != nullptr; });
    ASSERT_EQ(parsed.error, FilterError::None);
    // One operand per comparison, in the order of the expression: the first reads the Temperature
    // array, the second coordinate 0, which is x.
    std::vector<FilterOperand> operands(2);
    operands[0].array = vtkDataArray::SafeDownCast(object->GetUnfilteredArray(temperature));
    operands[1].coordinate = 0;
    // The result is stored beside dataSet and does not replace it, so filtered and unfiltered
    // reads can both be made from the same object.
    object->filteredDataSet = ApplyParsedFilter(object->dataSet, parsed.filter, operands);
    ASSERT_TRUE(object->filteredDataSet);

    auto filtered = vtkDataArray::SafeDownCast(object->GetFilteredArray(temperature));
    ASSERT_TRUE(filtered);
    std::vector<double> values;
    for (vtkIdType i = 0; i < filtered->GetNumberOfTuples(); ++i) values.push_back(filtered->GetTuple1(i));
    EXPECT_EQ(values, (std::vector<double>{50, 60, 70}));

    double range[2];
    EXPECT_TRUE(object->GetFieldRange(temperature, range, false, false));
    EXPECT_DOUBLE_EQ(range[0], 0);  // the range of the whole object, not of its filtered copy
    EXPECT_DOUBLE_EQ(range[1], 90);
    EXPECT_FALSE(log.empty());  // the range reached the message-log route of the base layer
    SetLogSink(previousLog);
}

TEST(SceneLayer, MessageBoxesOfTheSceneReachTheBaseLayersSink) {
    std::vector<wxString> boxes;
    MessageSink previous = AppBase::SetMessageSink(
        [&](MessageKind, wxWindow*, const wxString& message, const wxString&) { boxes.push_back(message); });
    AppBase::ShowError(nullptr, "scene message");
    // The lambda refers to the local vector, so the earlier sink must be back before the vector
    // goes out of scope.
    AppBase::SetMessageSink(previous);
    EXPECT_EQ(boxes, std::vector<wxString>{"scene message"});
}

TEST_F(ScenePageLayerTest, APageShowsItsPartsAndCloses) {
    Scene3D* scene = frame->AddAssemblyPage();
    frame->Show();
    auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(view);
    // The GL context needs a window that is really on screen, which takes some turns of the event
    // loop after Show. Rendering waits for that.
    ASSERT_TRUE(zeblin::test::PumpUntil([&] { return view->IsGLReady(); }));
    scene->Render();
    EXPECT_EQ(scene->objects.size(), 2u);
    EXPECT_EQ(scene->partActors.size(), 2u);
    // Without the modelling folder nothing is split, and the parts stay as they were.
    EXPECT_FALSE(scene->SplitFaces(1.0));
    // A split that did nothing must not leave an undo step behind.
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(scene->objects[0]->pointCount, 10);
    frame->page->Destroy();
    zeblin::test::PumpFor(20);
}

TEST_F(ScenePageLayerTest, ThePageReachesTheOperationsAboveThroughTheRegisteredServices) {
    std::vector<std::string> calls;
    // Register hands back the services that were in place; they are kept so that they can be put
    // back at the end.
    std::unique_ptr<SceneServices> previous =
        SceneServices::Register(std::make_unique<RecordingServices>(calls));
    Scene3D* scene = frame->AddAssemblyPage();
    // The mode name reaches the service as rotationMode 2, and the increment and the maximum as
    // its two angles: "Animate 1 2 5 90".
    scene->profile->ShowcaseMode = "Y-axis Rotation";
    scene->profile->ShowcaseAngleIncr = 5;
    scene->profile->ShowcaseAngleMax = 90;

    scene->OnChar('a');
    scene->OnChar('e');
    scene->OnChar('p');
    // The limit is passed on unchanged, once for each selected part of ten points, giving
    // "SplitFaces 10 7" twice and two undo entries.
    EXPECT_TRUE(scene->SplitFaces(7.0));
    EXPECT_EQ(scene->undoList.size(), 2u);
    // Read before the page goes, because the scene goes with it and the expected CancelFileLoad
    // line needs the number.
    const int generation = scene->loadGeneration;
    frame->page->Destroy();
    zeblin::test::PumpFor(20);
    // Comes after the page has closed, so that the calls made while closing are still recorded.
    // The recorder returned here is dropped and deleted; calls lives on for the check.
    SceneServices::Register(std::move(previous));

    EXPECT_EQ(calls, (std::vector<std::string>{"Animate 1 2 5 90", "EditPartProperties 1",
                                               "ResetPartProperties", "SplitFaces 10 7", "SplitFaces 10 7",
                                               "CancelFileLoad " + std::to_string(generation),
                                               "ClearAnimationFrames 1"}));
}

namespace {

// Installed by main for the whole run: a message box that no test has put its own sink in place
// for becomes a test failure instead of a dialog waiting for a click.
void FailOnUnexpectedBox(MessageKind, wxWindow*, const wxString& text, const wxString& caption) {
    ADD_FAILURE() << "unexpected message box '" << caption.utf8_str().data()
                  << "': " << text.utf8_str().data();
}

}  // namespace

// A plain wx app under the pages: the program's own application lives in a folder above.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The last argument 0 keeps a value already set in the environment. It must come before
    // wxEntryStart, since GTK picks its backend when it starts.
    setenv("GDK_BACKEND", "x11", 0);
    AppBase::SetMessageSink(FailOnUnexpectedBox);
    if (std::getenv("DISPLAY")) {
        // Set before wxEntryStart, which uses an existing instance rather than creating one.
        wxApp::SetInstance(new wxApp);
        wxStarted = wxEntryStart(argc, argv);
    }
    const int rc = RUN_ALL_TESTS();
    if (wxStarted) wxEntryCleanup();
    return rc;
}
