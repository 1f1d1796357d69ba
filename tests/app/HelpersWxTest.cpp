#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkNew.h>
#include <vtkSphereSource.h>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/progdlg.h>

#include "base/Helpers.h"
#include "support/TestSupport.h"

namespace {

class ScopedFontLookup {
  public:
    explicit ScopedFontLookup(FontFileLookup lookup) { previous_ = SetFontFileLookup(std::move(lookup)); }
    ~ScopedFontLookup() { SetFontFileLookup(std::move(previous_)); }

  private:
    FontFileLookup previous_;
};

}  // namespace

TEST(FindFontFile, RemembersOnlyTheLastSuccessfulFace) {
    std::vector<std::string> asked;
    ScopedFontLookup scope([&](const std::string& face, std::string& path) {
        asked.push_back(face);
        if (face == "Missing") return false;
        path = "/fonts/" + face + ".ttf";
        return true;
    });
    std::string path;
    EXPECT_TRUE(FindFontFile("A", path));
    EXPECT_TRUE(FindFontFile("A", path));
    EXPECT_EQ(path, "/fonts/A.ttf");
    EXPECT_EQ(asked, (std::vector<std::string>{"A"})) << "A, A asks once";

    path = "kept";
    EXPECT_FALSE(FindFontFile("Missing", path));
    EXPECT_EQ(path, "kept") << "a failed lookup leaves the path alone";
    EXPECT_TRUE(FindFontFile("A", path)) << "and does not replace the remembered face";
    EXPECT_EQ(asked.size(), 2u);

    EXPECT_TRUE(FindFontFile("B", path));
    EXPECT_TRUE(FindFontFile("A", path));
    EXPECT_EQ(asked, (std::vector<std::string>{"A", "Missing", "B", "A"}));
    EXPECT_EQ(path, "/fonts/A.ttf");
}

TEST(FindFontFile, FindsTheInstalledDejaVuFile) {
    std::string path;
    ASSERT_TRUE(FindFontFile("DejaVu Sans", path));
    EXPECT_NE(path.find("DejaVuSans"), std::string::npos) << path;
    std::string untouched = "untouched";
    EXPECT_FALSE(FindFontFile("No Such Face Zq", untouched));
    EXPECT_EQ(untouched, "untouched");
}

// An algorithm whose progress the test sets by hand.
class ProgressProbe : public vtkSphereSource {
  public:
    static ProgressProbe* New();
    vtkTypeMacro(ProgressProbe, vtkSphereSource);
    void Report(double progress) { UpdateProgress(progress); }
};
vtkStandardNewMacro(ProgressProbe);

TEST(VtkProgressCallback, ShowsAtMost99AndCancelAbortsTheAlgorithm) {
    ZEBLIN_REQUIRE_DISPLAY();
    wxProgressDialog dialog("Reading x", "start", 100, nullptr, wxPD_CAN_ABORT | wxPD_APP_MODAL);
    vtkNew<ProgressProbe> algorithm;
    vtkNew<vtkCallbackCommand> callback;
    callback->SetCallback(VtkProgressCallback);
    callback->SetClientData(&dialog);
    algorithm->AddObserver(vtkCommand::ProgressEvent, callback);

    algorithm->Report(0.426);
    EXPECT_EQ(dialog.GetValue(), 42);
    EXPECT_EQ(dialog.GetMessage(), "42% processed.");
    algorithm->Report(1.0);
    EXPECT_EQ(dialog.GetValue(), 99);
    EXPECT_EQ(dialog.GetMessage(), "99% processed.");
    EXPECT_EQ(algorithm->GetAbortExecute(), 0);

    auto* cancel = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL));
    ASSERT_NE(cancel, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
    algorithm->Report(0.5);
    EXPECT_EQ(algorithm->GetAbortExecute(), 1);
}

TEST(RefillChoice, AddsMissingNamesSortedAndReturnsTheirIndex) {
    ZEBLIN_REQUIRE_DISPLAY();
    wxFrame frame(nullptr, wxID_ANY, "t");
    auto* choice = new wxChoice(&frame, wxID_ANY);
    struct Case {
        std::vector<const char*> names;
        const char* name;
        bool caseSensitive;
        std::vector<const char*> after;
        int index;
    } cases[] = {
        {{"b", "a"}, "", true, {"b", "a"}, -1},  // refilled unchanged, not sorted
        {{"b", "a"}, "b", true, {"b", "a"}, 0},  // present: not sorted again
        {{"b", "(Default)", "_x"}, "c", true, {"(Default)", "_x", "b", "c"}, 3},
        {{"Rainbow"}, "rainbow", false, {"Rainbow"}, 0},            // found without case
        {{"Rainbow"}, "rainbow", true, {"Rainbow", "rainbow"}, 1},  // ordinal order
        {{}, "first", true, {"first"}, 0},
    };
    for (const Case& c : cases) {
        wxArrayString names;
        for (const char* n : c.names) names.Add(n);
        choice->Append("stale");
        int index = RefillChoice(choice, names, c.name, c.caseSensitive);
        EXPECT_EQ(index, c.index) << c.name;
        ASSERT_EQ(names.size(), c.after.size()) << c.name;
        ASSERT_EQ(choice->GetCount(), c.after.size()) << c.name;
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(names[i], c.after[i]);
            EXPECT_EQ(choice->GetString(i), c.after[i]);
        }
    }
}
