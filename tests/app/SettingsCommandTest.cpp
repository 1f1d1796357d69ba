// Edit > Settings on real pages: the kept dialog, the profile file written after OK, the pages that
// get the profile again, and Settings while a series loads on the loader thread.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <vtkImageData.h>
#include <vtkPoints.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "FrameTestSupport.h"
#include "platform/KnownFolders.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "settings/EditAnimationSettings.h"
#include "settings/EditFields.h"
#include "settings/EditGeneralSettings.h"
#include "settings/EditIndexedColorTables.h"
#include "settings/EditScalarColorTables.h"
#include "settings/SettingsPrompts.h"
#include "settings/SetupDialog.h"
#include "support/SettingsTestSupport.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

std::string DataFile(const std::string& name) {
    return platform::DataFolder() + "/" + name;
}

// Sends the click from the button itself, and command events travel up through its parents, so a
// handler on the page or on the dialog receives it. The search starts at the window passed in: ids
// such as 10001 occur on several pages, so those callers pass the page. A missing button ends this
// helper only, not the calling test.
void Press(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_TRUE(button) << id;
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(button);
    button->ProcessWindowEvent(press);
}

// The tests find pages by position: 0 general, 1 scalar colour tables, 2 indexed colour tables, 3
// fields, 5 animation. If the order changes, the cast gives null.
EditGeneralSettings* General(SetupDialog* dialog) {
    return dynamic_cast<EditGeneralSettings*>(dialog->GetPage(0));
}

// A colour through the colour prompt, as a double-click on the background sample.
void ChooseBackground(EditGeneralSettings* page, const wxColour& colour) {
    // Returning true tells the caller that a colour was chosen. The prompt is replaced before the
    // event is sent, since the colour is asked for while the double-click is handled, and put back
    // afterwards.
    ColourPrompt previous = SetColourPrompt([colour](wxWindow*, wxColour& c) {
        c = colour;
        return true;
    });
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(page->backgroundSample);
    click.SetId(page->backgroundSample->GetId());
    page->backgroundSample->ProcessWindowEvent(click);
    SetColourPrompt(std::move(previous));
}

std::array<double, 3> Background(Scene3D* scene) {
    std::array<double, 3> c{};
    scene->renderer->GetBackground(c.data());
    return c;
}

// The dialog works with channels of 0 to 255 and the renderer with 0 to 1: a blue of 160 becomes
// about 0.627.
std::array<double, 3> Rgb255(const wxColour& c) {
    return {c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0};
}

class SettingsCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        app = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
    }
    void TearDown() override {
        if (!frame) return;
        // Destroy only schedules the frame's deletion, and RunPending lets it happen while the
        // application settings still exist. If SetUp ended before a frame was made, there is
        // nothing to take down.
        frame->Destroy();
        RunPending();
        app.reset();
    }

    // A scene page of one point object over the profile, made current when asked.
    ScenePanel* AddPage(std::shared_ptr<Profile> profile, bool select) {
        // The parent windows own the page, so the returned pointer is only borrowed. Pages that
        // share a profile hold the same object, which is how one Settings run can reach several of
        // them.
        auto* page = new ScenePanel(frame, SceneKind::TimeSeries, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        auto object = std::make_shared<SceneData>(page->scene.get());
        vtkNew<vtkPoints> points;
        points->InsertNextPoint(0, 0, 0);
        points->InsertNextPoint(1, 2, 3);
        vtkNew<vtkPolyData> poly;
        poly->SetPoints(points);
        object->InitFromPointSet(poly);
        page->scene->objects.push_back(object);
        page->scene->currentObject = object;
        frame->notebook->AddPage(page, wxString::FromUTF8(profile->name), select);
        RunPending();
        return page;
    }

    // File > Open of the files as one page, the options as the dialog proposes them; the new page's
    // scene, its first file loaded.
    Scene3D* Open(const wxArrayString& paths) {
        OpenThroughTheMenu(frame, paths);
        return frame->GetCurrentScene();
    }

    // Runs Edit > Settings with `drive` in the user's place; returns the dialog it showed, or null.
    SetupDialog* Settings(const std::function<void(SetupDialog*)>& drive) {
        // The replacement prompt takes the place of the modal loop: it runs the callback and then
        // reports the return code that the pressed OK or Cancel left in the dialog. The command
        // goes in as a menu event, so the frame's event binding is covered too. The frame keeps
        // the dialog; the caller must not delete it.
        SetupDialog* shown = nullptr;
        SetupDialog::ShowPrompt previous = SetupDialog::SetShowPrompt([&](SetupDialog* dialog) {
            shown = dialog;
            drive(dialog);
            return dialog->GetReturnCode();
        });
        wxCommandEvent command(wxEVT_MENU, ID_SETTINGS);
        frame->ProcessWindowEvent(command);
        SetupDialog::SetShowPrompt(std::move(previous));
        return shown;
    }

    std::unique_ptr<AppSettingsFixture> app;
    ZeblinFrame* frame = nullptr;
};

}  // namespace

TEST_F(SettingsCommandTest, OkSavesTheProfileAndAppliesItToEveryPageOfThatName) {
    auto alpha = ZeblinApp::GetProfile("Alpha");
    auto beta = ZeblinApp::GetProfile("Beta");
    ScenePanel* a1 = AddPage(alpha, true);
    ScenePanel* b = AddPage(beta, false);
    ScenePanel* a2 = AddPage(alpha, false);
    // The pages stand in the order Alpha, Beta, Alpha. The first is current, so Settings edits
    // Alpha, and the last shows whether a page in the background is updated as well.
    frame->notebook->SetSelection(0);
    RunPending();
    const auto betaBackground = Background(b->scene.get());
    const wxColour chosen(40, 80, 160);

    SetupDialog* first = Settings([&](SetupDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Setup - Alpha");
        EXPECT_EQ(d->GetProfile(), alpha);
        ChooseBackground(General(d), chosen);
        General(d)->vectorsText->SetValue("U,V,W");
        Press(d, wxID_OK);
    });
    ASSERT_TRUE(first);
    EXPECT_EQ(frame->setupDialog, first) << "the dialog is kept";
    ASSERT_TRUE(fs::exists(DataFile("Alpha.profile")));
    EXPECT_FALSE(fs::exists(DataFile("Beta.profile")));
    EXPECT_FALSE(alpha->changed) << "saved";
    // Reading the file into a fresh profile checks what was written, not what is in memory.
    auto reread = Profile::CreateFromFile(wxString::FromUTF8(DataFile("Alpha.profile")));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->Vectors, "U,V,W");
    EXPECT_NEAR(reread->BackgroundColor[2], 160 / 255.0, 1e-6);
    for (ScenePanel* page : {a1, a2}) {
        EXPECT_EQ(page->scene->profile, alpha);
        const auto c = Background(page->scene.get());
        const auto want = Rgb255(chosen);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], want[i], 1e-6) << page->pageName.utf8_string();
    }
    EXPECT_EQ(Background(b->scene.get()), betaBackground) << "another profile's page is left alone";

    // Cancel, after Yes to the question, writes nothing; the edit waits in the kept dialog.
    const std::string written = ReadFileBytes(DataFile("Alpha.profile"));
    SetupDialog* second = Settings([&](SetupDialog* d) {
        General(d)->vectorsText->SetValue("P,Q,R");
        // The page has an unsaved edit, so Cancel asks a question. The script has to exist before
        // the press to answer it.
        QuestionScript questions({wxID_YES});
        Press(d, wxID_CANCEL);
        EXPECT_EQ(d->GetReturnCode(), wxID_CANCEL);
    });
    EXPECT_EQ(second, first);
    EXPECT_EQ(ReadFileBytes(DataFile("Alpha.profile")), written);
    // The typed text is still only in the dialog's page; the profile keeps the value of the last
    // OK.
    EXPECT_EQ(alpha->Vectors, "U,V,W");

    // Nothing is typed this time. The earlier text is still in the page and still counts as a
    // change, so a plain OK is enough to store it.
    SetupDialog* third = Settings([&](SetupDialog* d) {
        EXPECT_EQ(General(d)->vectorsText->GetValue(), "P,Q,R");
        EXPECT_TRUE(General(d)->IsModified());
        Press(d, wxID_OK);
    });
    EXPECT_EQ(third, first);
    EXPECT_EQ(Profile::CreateFromFile(wxString::FromUTF8(DataFile("Alpha.profile")))->Vectors, "P,Q,R");

    // Another profile's page: the dialog is made again for it.
    frame->notebook->SetSelection(1);
    RunPending();
    // No edit is made here and Beta had no file before, so its appearance shows that OK writes the
    // file even without a change.
    SetupDialog* fourth = Settings([&](SetupDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Setup - Beta");
        EXPECT_EQ(d->GetProfile(), beta);
        Press(d, wxID_OK);
    });
    ASSERT_TRUE(fourth);
    EXPECT_NE(fourth, first);
    EXPECT_TRUE(fs::exists(DataFile("Beta.profile")));
}

TEST_F(SettingsCommandTest, OnATextPageItEditsTheActiveProfile) {
    // A text page has no scene to take a profile from, so the name stored in this setting decides
    // which profile is edited.
    app->Settings().Write("/Activity/Profile", "Gamma");
    wxCommandEvent text(wxEVT_MENU, wxID_NEW);
    frame->OnNewTextFile(text);
    ASSERT_TRUE(frame->GetCurrentPage());
    ASSERT_FALSE(frame->GetCurrentPage()->scene);
    SetupDialog* shown = Settings([&](SetupDialog* d) {
        EXPECT_EQ(d->GetProfile()->name, "Gamma");
        General(d)->sizeFieldText->SetValue("Radius");
        Press(d, wxID_OK);
    });
    ASSERT_TRUE(shown);
    auto reread = Profile::CreateFromFile(wxString::FromUTF8(DataFile("Gamma.profile")));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->SizeField, "Radius");
}

TEST_F(SettingsCommandTest, AFailedSaveLeavesTheScenesAsTheyAre) {
    auto alpha = ZeblinApp::GetProfile("Alpha");
    ScenePanel* page = AddPage(alpha, true);
    const auto before = Background(page->scene.get());
    // A folder where the file would go: the save fails.
    fs::create_directories(DataFile("Alpha.profile"));
    MessageRecorder boxes;
    // The order on OK matters here: the page's edits go into the profile, the profile is written,
    // and only then do the scenes get it. With the write failing in the middle, the profile is
    // changed and the view is not.
    Settings([&](SetupDialog* d) {
        ChooseBackground(General(d), wxColour(1, 2, 3));
        Press(d, wxID_OK);
    });
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    EXPECT_EQ(Background(page->scene.get()), before);
    EXPECT_TRUE(alpha->changed) << "the edits are in the profile, not yet in a file";
}

TEST_F(SettingsCommandTest, AProfileThatCouldNotBeReadIsSavedUnderItsOwnNameNeverOverDefault) {
    struct Case {
        const char* name;
        const char* content;  // of "<name>.profile"; null: no file
    };
    // The first content is XML that breaks off inside a tag. Both profiles have to keep the name
    // that was asked for, because the name decides which file is written.
    const Case cases[] = {{"Damaged", "<Profile><General"}, {"Missing", nullptr}};
    // The user's own default profile, which no other profile's Settings may touch.
    const std::string userDefault = "<?xml version=\"1.0\"?>\n<Profile><General/></Profile>\n";
    // Opening a stream does not create folders, so the data folder is made first. The stream is a
    // temporary that is closed at the end of its statement, so the bytes are on file before
    // anything reads them.
    fs::create_directories(platform::DataFolder());
    std::ofstream(DataFile("Default.profile")) << userDefault;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content) std::ofstream(DataFile(std::string(c.name) + ".profile")) << c.content;
        // The damaged file is reported while GetProfile reads it, so the recorder comes first. It
        // is made anew in each round, and the file that does not exist must leave it empty.
        MessageRecorder boxes;
        auto profile = ZeblinApp::GetProfile(c.name);
        EXPECT_EQ(boxes.Messages().size(), c.content ? 1u : 0u) << "the damaged file is reported";
        EXPECT_EQ(profile->name, c.name);
        AddPage(profile, true);
        Settings([&](SetupDialog* d) {
            General(d)->defaultFieldText->SetValue("P");
            Press(d, wxID_OK);
        });
        auto reread = Profile::CreateFromFile(wxString::FromUTF8(DataFile(std::string(c.name) + ".profile")));
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->DefaultField, "P");
        // The user's default file is compared byte by byte, so even a rewrite with the same
        // settings in another layout would be noticed.
        EXPECT_EQ(ReadFileBytes(DataFile("Default.profile")), userDefault);
    }
}

TEST_F(SettingsCommandTest, SettingsWhileASeriesLoadsInTheBackground) {
    // Fifty steps of a series; the first loads on the GUI thread, the others on the loader thread while
    // the pages are applied again and again.
    TempDir dir;
    wxArrayString paths;
    // Each file has 3000 points in 50 rows of 60, with P rising by 0.5 a point up to 1499.5. Fifty
    // of these keep the loader busy while the pages are written below.
    for (int step = 0; step < 50; ++step) {
        std::ostringstream text;
        text << "X,Y,Z,P\n";
        for (int i = 0; i < 3000; ++i)
            text << i % 60 << "," << i / 60 << "," << step << "," << i * 0.5 << "\n";
        paths.Add(
            wxString::FromUTF8(dir.Write(wxString::Format("run%02d.csv", step).utf8_string(), text.str())));
    }
    Scene3D* scene = Open(paths);
    ASSERT_TRUE(scene);
    auto loading = [scene] { return LoadProgressOf(*scene).loading; };

    int writesWhileLoading = 0;
    Settings([&](SetupDialog* d) {
        auto* general = General(d);
        auto* animation = dynamic_cast<EditAnimationSettings*>(d->GetPage(5));
        ASSERT_TRUE(animation);
        // Stops when loading ends, or after 400 rounds if it goes on longer. The text differs in
        // each round, so there is a real change to apply. In the title "%%" is the escape for a
        // percent sign: round 3 gives "Step %S (3)".
        for (int i = 0; i < 400 && loading(); ++i) {
            general->defaultFieldListText->SetValue(wxString::Format("X,Y,Z,P%d", i));
            general->vectorsText->SetValue(wxString::Format("A%d,B,C", i));
            Press(general, 10001);
            animation->titleText->SetValue(wxString::Format("Step %%S (%d)", i));
            Press(animation, 10001);
            ++writesWhileLoading;
            PumpFor(2);  // the loader hands its objects over meanwhile
        }
        // This last value differs from all the "A0,B,C" style texts of the loop, so finding it in
        // the file shows that the final OK won.
        general->vectorsText->SetValue("U,V,W");
        Press(d, wxID_OK);
    });
    // Without at least one round during loading, the test would pass without having tried the two
    // threads together.
    EXPECT_GT(writesWhileLoading, 0) << "the series had loaded before the pages wrote";
    ASSERT_TRUE(PumpUntil([&] { return LoadEnded(*scene, 50); }, 120000));
    auto reread = Profile::CreateFromFile(wxString::FromUTF8(DataFile(scene->profile->name + ".profile")));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->Vectors, "U,V,W");
    // The loader thread shares these objects, so the list is read under the application lock. Each
    // step should have as many fields as the first, whether it was loaded before or after the
    // profile changes.
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    for (const auto& object : scene->objects)
        EXPECT_EQ(object->fieldTable->size(), scene->objects[0]->fieldTable->size()) << "typed alike";
}

TEST_F(SettingsCommandTest, RealWindowNewBackgroundAndPointSizeReachTheViewAndTheFile) {
    TempDir dir;
    std::ostringstream cloud;
    cloud << "X,Y,Z\n";
    for (int i = 0; i < 100; ++i) cloud << i % 10 << "," << i / 10 << ",0\n";
    const wxString path = wxString::FromUTF8(dir.Write("cloud.csv", cloud.str()));
    wxArrayString paths;
    paths.Add(path);
    Scene3D* scene = Open(paths);
    ASSERT_TRUE(scene);
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(host);
    ASSERT_TRUE(PumpUntil([&] { return host->IsGLReady() && scene->objects.size() == 1; }, 20000));
    PumpFor(100);

    // The background's colour (left of the middle, clear of the view's widgets) and the pixels that
    // differ from it.
    auto look = [&] {
        // Takes one pixel at the left edge, halfway up, as the background and counts all pixels
        // that differ from it in any channel. The count stands for the drawn area, without needing
        // to know where the points are.
        auto image = CaptureWindow(host->GetRenderWindow());
        const int w = image->GetDimensions()[0], h = image->GetDimensions()[1];
        const Rgb background = PixelAt(image, 2, h / 2);
        int drawn = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb p = PixelAt(image, x, y);
                drawn += p.r != background.r || p.g != background.g || p.b != background.b;
            }
        return std::make_pair(background, drawn);
    };
    const auto [before, drawnBefore] = look();
    ASSERT_GT(drawnBefore, 0);

    // The user: the dialog shows for real; a new background colour and point size 9, then OK.
    const wxColour chosen(30, 60, 200);
    bool wasModal = false;
    // Queued before the command is sent, because the command stays inside the dialog's modal loop
    // until OK. That loop runs this callback, and the variables it refers to are still alive since
    // the command has not returned.
    wxTheApp->CallAfter([&] {
        auto* d = dynamic_cast<SetupDialog*>(frame->setupDialog);
        wasModal = d && d->IsModal();
        if (!d) return;
        d->GetNotebook()->SetSelection(0);
        EditGeneralSettings* general = General(d);
        ChooseBackground(general, chosen);
        // Setting the value from code sends no event, so the one that a user's change would cause
        // is sent by hand.
        general->pointSizeSpin->SetValue(9);
        wxSpinEvent spun(wxEVT_SPINCTRL, 10012);
        spun.SetEventObject(general->pointSizeSpin);
        general->pointSizeSpin->ProcessWindowEvent(spun);
        Press(d, wxID_OK);
    });
    wxCommandEvent settings(wxEVT_MENU, ID_SETTINGS);
    frame->ProcessWindowEvent(settings);
    EXPECT_TRUE(wasModal);
    PumpFor(100);

    const auto [after, drawnAfter] = look();
    // One step of tolerance covers the rounding from 8-bit channels to fractions and back.
    EXPECT_NEAR(after.r, 30, 1);
    EXPECT_NEAR(after.g, 60, 1);
    EXPECT_NEAR(after.b, 200, 1);
    // A point of size 9 covers 81 pixels against 25 for size 5, about 3.2 times as many. The limit
    // is only 1.5 times because the count also includes the view's widgets, which do not grow.
    EXPECT_GT(drawnAfter, drawnBefore * 3 / 2) << "size 9 draws the points larger than size 5";
    auto reread = Profile::CreateFromFile(wxString::FromUTF8(DataFile(scene->profile->name + ".profile")));
    ASSERT_TRUE(reread);
    EXPECT_FLOAT_EQ(reread->PointSize, 9.0f);
    EXPECT_NEAR(reread->BackgroundColor[2], 200 / 255.0, 1e-6);

    // The next Settings shows the same dialog, as it was left.
    auto* kept = frame->setupDialog;
    SetupDialog* next = Settings([&](SetupDialog* d) {
        EXPECT_EQ(General(d)->pointSizeSpin->GetValue(), 9);
        EXPECT_EQ(General(d)->backgroundSample->GetBackgroundColour(), chosen);
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(next, kept);
}

TEST_F(SettingsCommandTest, NewColourTablesColourTheDrawnPointsAfterOk) {
    // A cloud of two clusters: on the left the least P and M 1, on the right the most P and M 2.
    TempDir dir;
    std::ostringstream cloud;
    cloud << "X,Y,Z,P,M\n";
    // Rows of five, 0.4 apart, with i / 5 as an integer division: i = 22 lies at (0.8, 1.6), the
    // place that is looked at later. The second cluster is the same shape moved 8 to the right.
    for (int i = 0; i < 50; ++i) cloud << i % 5 * 0.4 << "," << i / 5 * 0.4 << ",0,0,1\n";
    for (int i = 0; i < 50; ++i) cloud << 8 + i % 5 * 0.4 << "," << i / 5 * 0.4 << ",0,10,2\n";
    wxArrayString paths;
    paths.Add(wxString::FromUTF8(dir.Write("clusters.csv", cloud.str())));
    // The profile is prepared before the file is opened, so the scene starts with these fields,
    // view and point size. This works only if the scene uses this very object, which is checked
    // after opening.
    std::shared_ptr<Profile> profile = ZeblinApp::GetProfile(frame->GetActiveProfileName().utf8_string());
    ASSERT_TRUE(profile);
    profile->DefaultField = "P";
    profile->ViewType = "Points";
    profile->PointSize = 8;
    profile->AddField("M", "int", true, "", "Material");
    profile->AddField("P", "float", false, "", "Other");
    Scene3D* scene = Open(paths);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->profile, profile);
    auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(host);
    ASSERT_TRUE(PumpUntil([&] { return host->IsGLReady() && scene->objects.size() == 1; }, 20000));
    PumpFor(100);

    // The drawn colour of the point at (x, y, 0): the pixel where the view projects it.
    auto drawnAt = [&](double x, double y) {
        // Draws first, so that the picture and the projection use the same camera. The world point
        // needs a fourth coordinate of 1, and adding 0.5 before the cut to int rounds to the
        // nearest pixel.
        scene->Render();
        auto image = CaptureWindow(host->GetRenderWindow());
        scene->renderer->SetWorldPoint(x, y, 0, 1);
        scene->renderer->WorldToDisplay();
        const double* display = scene->renderer->GetDisplayPoint();
        const Rgb p = PixelAt(image, int(display[0] + 0.5), int(display[1] + 0.5));
        return wxColour(p.r, p.g, p.b);
    };
    // Allows each channel to be off by less than 40. The four test colours differ from each other
    // by 255 in at least one channel, so none can be taken for another.
    auto near = [](const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) < 40 && std::abs(a.Green() - b.Green()) < 40 &&
               std::abs(a.Blue() - b.Blue()) < 40;
    };
    const wxColour green(0, 255, 0), yellow(255, 255, 0), magenta(255, 0, 255), cyan(0, 255, 255);
    // Two points in the middle of the clusters.
    const double low[2] = {0.8, 1.6}, high[2] = {8.8, 1.6};
    EXPECT_FALSE(near(drawnAt(low[0], low[1]), green)) << "the built-in gradient starts blue";

    // Scalar Colors: a new table from green to yellow, chosen for P on the Fields page, then OK.
    Settings([&](SetupDialog* d) {
        d->GetNotebook()->SetSelection(1);
        auto* scalar = dynamic_cast<EditScalarColorTables*>(d->GetPage(1));
        ASSERT_TRUE(scalar);
        {
            // The scripts answer prompts in the order they come up: the name for the new table,
            // then green for the minimum and yellow for the maximum. The double-clicks have to
            // keep that order.
            NameScript names({"Meadow"});
            Press(scalar, 10001);
            ColourScript colours({green, yellow});
            DoubleClick(scalar->minimumSample);
            DoubleClick(scalar->maximumSample);
        }
        d->GetNotebook()->SetSelection(3);  // leaving applies Meadow
        auto* fields = dynamic_cast<EditFields*>(d->GetPage(3));
        ASSERT_TRUE(fields);
        ASSERT_TRUE(fields->fieldChoice->SetStringSelection("P"));
        // Selecting an entry from code sends no event, so the choice events are sent by hand. The
        // field comes first, because the table chosen next is stored for the field that is current
        // on the page.
        wxCommandEvent field(wxEVT_CHOICE, 10010);
        fields->fieldChoice->ProcessWindowEvent(field);
        ASSERT_TRUE(fields->colorTableChoice->SetStringSelection("Meadow"));
        wxCommandEvent table(wxEVT_CHOICE, 10012);
        fields->colorTableChoice->ProcessWindowEvent(table);
        Press(d, wxID_OK);
    });
    PumpFor(100);
    wxColour drawn = drawnAt(low[0], low[1]);
    EXPECT_TRUE(near(drawn, green)) << "the least P: " << drawn.GetAsString(wxC2S_HTML_SYNTAX);
    drawn = drawnAt(high[0], high[1]);
    EXPECT_TRUE(near(drawn, yellow)) << "the most P: " << drawn.GetAsString(wxC2S_HTML_SYNTAX);

    // The discrete M through a new indexed table chosen on the Fields page.
    scene->ColorByField("M", false);
    Settings([&](SetupDialog* d) {
        d->GetNotebook()->SetSelection(2);
        auto* indexed = dynamic_cast<EditIndexedColorTables*>(d->GetPage(2));
        ASSERT_TRUE(indexed);
        {
            // Here the new table is filled by two presses, each taking the next scripted colour,
            // so magenta becomes the first entry and cyan the second.
            NameScript names({"Pair"});
            Press(indexed, 10002);
            ColourScript colours({magenta, cyan});
            Press(indexed, 10001);
            Press(indexed, 10001);
        }
        d->GetNotebook()->SetSelection(3);  // leaving applies Pair
        auto* fields = dynamic_cast<EditFields*>(d->GetPage(3));
        ASSERT_TRUE(fields);
        fields->fieldChoice->SetStringSelection("M");
        wxCommandEvent field(wxEVT_CHOICE, 10010);
        fields->fieldChoice->ProcessWindowEvent(field);
        // M was added to the profile as a discrete field, and the page must show it that way
        // before an indexed table is picked for it.
        ASSERT_TRUE(fields->discreteCheck->GetValue());
        fields->colorTableChoice->SetStringSelection("Pair");
        wxCommandEvent table(wxEVT_CHOICE, 10012);
        fields->colorTableChoice->ProcessWindowEvent(table);
        ASSERT_EQ(fields->labelGrid->GetNumberRows(), 2);
        Press(d, wxID_OK);
    });
    PumpFor(100);
    EXPECT_EQ(profile->FindField("M")->lookupTableName, "Pair");
    drawn = drawnAt(low[0], low[1]);
    EXPECT_TRUE(near(drawn, magenta))
        << "M 1 takes the first colour: " << drawn.GetAsString(wxC2S_HTML_SYNTAX);
    drawn = drawnAt(high[0], high[1]);
    EXPECT_TRUE(near(drawn, cyan)) << "M 2 takes the second: " << drawn.GetAsString(wxC2S_HTML_SYNTAX);
    auto reread = Profile::CreateFromFile(wxString::FromUTF8(DataFile(profile->name + ".profile")));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->FindField("M")->lookupTableName, "Pair");
    // The file has to hold the table itself as well as its name in the field, with the two colours
    // that were added and no more.
    EXPECT_EQ(reread->GetColorTable("Pair")->GetNumberOfTableValues(), 2);
}
