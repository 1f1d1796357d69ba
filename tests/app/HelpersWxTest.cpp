/*
 * Checks the helpers that work with wxWidgets and VTK: finding a font's file, reporting progress
 * in a dialog and refilling a choice control. The first font test swaps in a lookup that records
 * the faces it is asked for, which makes the helper's memory visible. The reporter test finds the
 * real dialog among the top-level windows, sends progress through a probe algorithm and follows a
 * cancel back to that algorithm's abort flag. The tests that open windows need a display.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vtkAlgorithm.h>
#include <vtkNew.h>
#include <vtkSphereSource.h>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/progdlg.h>

#include "base/Helpers.h"
#include "base/ReaderReporter.h"
#include "support/TestSupport.h"

namespace {

// Installs a lookup for one scope. SetFontFileLookup hands back the lookup it replaces, and the
// destructor reinstalls that one even when a fatal check leaves the test early.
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
    // The lambda holds asked by reference, so asked is declared first and outlives the installed
    // lookup.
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

    // B takes the single remembered place, so A has to be asked for again: the record ends in B,
    // A.
    EXPECT_TRUE(FindFontFile("B", path));
    EXPECT_TRUE(FindFontFile("A", path));
    EXPECT_EQ(asked, (std::vector<std::string>{"A", "Missing", "B", "A"}));
    EXPECT_EQ(path, "/fonts/A.ttf");
}

TEST(FindFontFile, FindsTheInstalledDejaVuFile) {
    std::string path;
    // No lookup is swapped in here, so the machine running the test needs the DejaVu Sans font.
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
    // VTK calls observers inside UpdateProgress, so their effects can be checked as soon as this
    // returns.
    void Report(double progress) { UpdateProgress(progress); }
};
vtkStandardNewMacro(ProgressProbe);

namespace {

// The pointers are not owned and go stale when a dialog closes, so the test searches again after
// each closing instead of reusing an earlier result.
std::vector<wxProgressDialog*> ProgressDialogsTitled(const wxString& title) {
    std::vector<wxProgressDialog*> found;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxProgressDialog*>(window); dialog && dialog->GetTitle() == title)
            found.push_back(dialog);
    return found;
}

// Hands the click straight to the button's handler, with no mouse or event loop involved. A
// missing button ends this helper only; the calling test goes on.
void PressCancel(wxProgressDialog* dialog) {
    auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
    ASSERT_NE(cancel, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
}

}  // namespace

// The standard reporter's dialog, shown for real.
TEST(StandardReaderReporter, ShowsItsDialogBelowTheMaximumAndCancelAbortsTheObservedAlgorithm) {
    ZEBLIN_REQUIRE_DISPLAY();
    wxFrame owner(nullptr, wxID_ANY, "owner");
    StandardReaderReporter reporter(&owner);

    reporter.StartProgress("Writing Data", "start", 7);
    std::vector<wxProgressDialog*> open = ProgressDialogsTitled("Writing Data");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->GetRange(), 7);
    EXPECT_EQ(open[0]->GetValue(), 0);
    EXPECT_EQ(open[0]->GetMessage(), "start");
    EXPECT_TRUE(reporter.UpdateProgress(7, "last step"));
    EXPECT_EQ(open[0]->GetValue(), 6) << "the maximum would end the dialog before the work";
    EXPECT_TRUE(open[0]->IsShown());
    // Nested work reports to the open dialog and leaves it open when it ends.
    reporter.StartProgress("Nested", "again");
    EXPECT_TRUE(ProgressDialogsTitled("Nested").empty());
    reporter.EndProgress();
    ASSERT_EQ(ProgressDialogsTitled("Writing Data").size(), 1u);
    // The second end for two starts closes the dialog, so starts and ends have to balance.
    reporter.EndProgress();
    EXPECT_TRUE(ProgressDialogsTitled("Writing Data").empty());

    vtkNew<ProgressProbe> algorithm;
    {
        ProgressScope progress(reporter, "Writing Data", wxString());
        open = ProgressDialogsTitled("Writing Data");
        ASSERT_EQ(open.size(), 1u);
        // Declared after the progress scope and therefore destroyed before it: the observer is
        // gone by the time the dialog closes.
        VtkProgressObserver observer(reporter, algorithm);
        // 0.426 is 42.6 percent, which is cut to 42 and not rounded to 43.
        algorithm->Report(0.426);
        EXPECT_EQ(open[0]->GetValue(), 42);
        EXPECT_EQ(open[0]->GetMessage(), "42% processed.");
        // Full progress would be 100; bar and text are both held at 99 so that the dialog stays
        // open.
        algorithm->Report(1.0);
        EXPECT_EQ(open[0]->GetValue(), 99);
        EXPECT_EQ(open[0]->GetMessage(), "99% processed.");
        EXPECT_EQ(algorithm->GetAbortExecute(), 0);

        PressCancel(open[0]);
        // The cancel reaches the algorithm through a progress report: after this one its abort
        // flag is set.
        algorithm->Report(0.5);
        EXPECT_EQ(algorithm->GetAbortExecute(), 1);
        EXPECT_FALSE(progress.Update(50));
    }
    EXPECT_TRUE(ProgressDialogsTitled("Writing Data").empty()) << "the scope closes its dialog";
    // The observer went with its scope: progress reaches nobody.
    algorithm->SetAbortExecute(0);
    // The flag was cleared just before, so an observer still attached to the cancelled reporter
    // would show up as a 1.
    algorithm->Report(0.7);
    EXPECT_EQ(algorithm->GetAbortExecute(), 0);
}

TEST(RefillChoice, AddsMissingNamesSortedAndReturnsTheirIndex) {
    ZEBLIN_REQUIRE_DISPLAY();
    wxFrame frame(nullptr, wxID_ANY, "t");
    auto* choice = new wxChoice(&frame, wxID_ANY);
    // The names array is changed along with the control, and after is what both must hold. An
    // empty name adds nothing and gives -1. Sorting goes by character code: ( comes before _, and
    // _ before b, which puts c at index 3.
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
        // Leaves an entry that is in no row, so a refill that failed to clear the control would
        // give a wrong count.
        choice->Append("stale");
        int index = RefillChoice(choice, names, c.name, c.caseSensitive);
        EXPECT_EQ(index, c.index) << c.name;
        // Fatal, because the loop below indexes both lists by the expected size.
        ASSERT_EQ(names.size(), c.after.size()) << c.name;
        ASSERT_EQ(choice->GetCount(), c.after.size()) << c.name;
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(names[i], c.after[i]);
            EXPECT_EQ(choice->GetString(i), c.after[i]);
        }
    }
}
