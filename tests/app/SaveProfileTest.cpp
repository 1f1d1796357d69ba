// File > Save Profile: a profile file written where the user says; saved into the data folder it takes
// the new name everywhere at once, saved anywhere else it renames nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/sizer.h>

#include "FrameTestSupport.h"
#include "base/SavePathPrompt.h"
#include "platform/KnownFolders.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "settings/SetupDialog.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

// The fixture gives each test a frame with one time-series page on the profile "Breeze". Fixture,
// page and scene share one Profile object, so a rename made through the frame shows in the
// fixture's pointer too.
class SaveProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        app = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
        profile = ZeblinApp::GetProfile("Breeze");
        // This marks the profile: the first test reads "speed" back from the saved file, which
        // shows that the file holds this profile's content and not defaults.
        profile->DefaultField = "speed";
        app->Settings().Write("/Activity/Profile", "Breeze");
        auto* page = new ScenePanel(frame, SceneKind::TimeSeries, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        auto object = std::make_shared<SceneData>(page->scene.get());
        vtkNew<vtkPoints> points;
        points->InsertNextPoint(0, 0, 0);
        vtkNew<vtkPolyData> poly;
        poly->SetPoints(points);
        object->InitFromPointSet(poly);
        page->scene->objects.push_back(object);
        page->scene->currentObject = object;
        frame->notebook->AddPage(page, "Breeze", true);
        RunPending();
    }
    void TearDown() override {
        if (!frame) return;
        // For a top-level window wxWidgets puts off the deletion, so the pending work has to run
        // before the profile and the application settings go. The frame is null if SetUp ended
        // before MakeFrame.
        frame->Destroy();
        RunPending();
        profile.reset();
        app.reset();
    }

    // File > Save Profile answered with the path; records what the dialog proposed.
    void SaveProfileAs(const std::string& path) {
        // The replacement prompt captures the path by reference, so it must not outlive this call
        // and the previous one is put back right after the command. An empty path stands for
        // Cancel.
        SavePathPrompt previous =
            SetSavePathPrompt([&](wxWindow*, const wxString& title, const wxString& wildcard,
                                  const wxString& folder, const wxString& name) {
                asked.push_back({title, wildcard, folder, name});
                return wxString::FromUTF8(path);
            });
        frame->OnSaveProfile(command);
        SetSavePathPrompt(std::move(previous));
    }

    struct Asked {
        wxString title, wildcard, folder, name;
    };
    std::vector<Asked> asked;
    wxCommandEvent command;
    std::unique_ptr<AppSettingsFixture> app;
    ZeblinFrame* frame = nullptr;
    std::shared_ptr<Profile> profile;
    TempDir dir;
};

std::string DataFile(const std::string& name) {
    return platform::DataFolder() + "/" + name;
}

// Collects full paths of files and folders at every depth. A set makes two listings comparable
// whatever order the iterator gives. Contents are not compared, and a missing folder throws.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) names.insert(entry.path().string());
    return names;
}

}  // namespace

TEST_F(SaveProfileTest, SavedIntoTheDataFolderTheProfileItsCacheEntryAndTheActiveNameChangeTogether) {
    SaveProfileAs(DataFile("Wind.profile"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Save Profile As");
    EXPECT_EQ(asked[0].wildcard, "Profile Files (*.profile)|*.profile|All files (*.*)|*.*");
    EXPECT_EQ(asked[0].folder, wxString::FromUTF8(platform::DataFolder()));
    EXPECT_EQ(asked[0].name, "Breeze.profile");

    ASSERT_TRUE(fs::exists(DataFile("Wind.profile")));
    EXPECT_EQ(Profile::CreateFromFile(wxString::FromUTF8(DataFile("Wind.profile")))->DefaultField, "speed");
    EXPECT_EQ(profile->name, "Wind");
    // Pointers are compared because GetProfile also hands out a profile for a name that has no
    // file, so a matching name alone would prove nothing.
    EXPECT_EQ(ZeblinApp::GetProfile("Wind").get(), profile.get()) << "the cache entry moved with it";
    EXPECT_EQ(app->Settings().Read("/Activity/Profile", ""), "Wind");
    EXPECT_EQ(frame->GetCurrentProfile().get(), profile.get());

    // The next Settings OK writes the file of the new name.
    fs::remove(DataFile("Wind.profile"));
    // The file was removed just before, so finding it again below can only be the work of this OK.
    SetupDialog::ShowPrompt previous = SetupDialog::SetShowPrompt([](SetupDialog*) { return int(wxID_OK); });
    frame->OnSettings(command);
    SetupDialog::SetShowPrompt(std::move(previous));
    EXPECT_TRUE(fs::exists(DataFile("Wind.profile")));
    EXPECT_FALSE(fs::exists(DataFile("Breeze.profile")));
}

TEST_F(SaveProfileTest, ACopyElsewhereOrOfAnotherTypeRenamesNothing) {
    // The rename needs both the data folder itself and the profile extension. The second case
    // fails on the folder although it lies below the data folder, the third on the extension
    // alone.
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"another folder", dir.File("Gust.profile")},
        {"a folder below the data folder", DataFile("old/Gust.profile")},
        {"the data folder, not a profile file", DataFile("Gust.txt")},
    };
    // A save does not create folders, as the failing save in the last test shows, so this one has
    // to exist first.
    fs::create_directories(DataFile("old"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveProfileAs(c.path);
        EXPECT_TRUE(fs::exists(c.path));
        EXPECT_EQ(profile->name, "Breeze");
        EXPECT_EQ(ZeblinApp::GetProfile("Breeze").get(), profile.get());
        EXPECT_EQ(app->Settings().Read("/Activity/Profile", ""), "Breeze");
    }
    // Cancel writes nothing.
    const auto before = FilesIn(platform::DataFolder());
    // The listing was taken after the loop and already holds the copies written there, so only a
    // file added by the cancelled save would make the sets differ.
    SaveProfileAs("");
    EXPECT_EQ(FilesIn(platform::DataFolder()), before);
    EXPECT_EQ(profile->name, "Breeze");
}

TEST_F(SaveProfileTest, AFailedSaveRenamesNothing) {
    MessageRecorder boxes;
    // No folder "missing" exists, so the file cannot be written. The recorder has to exist before
    // the save to receive the error box.
    SaveProfileAs(DataFile("missing/Wind.profile"));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    EXPECT_EQ(profile->name, "Breeze");
    EXPECT_EQ(app->Settings().Read("/Activity/Profile", ""), "Breeze");
}
