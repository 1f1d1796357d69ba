/*
 * Checks how a frame turns requests to open files into option dialogs, pages and stored settings,
 * whether they come from a direct call, the menu command or a drop. The fixture installs an
 * options prompt that records every dialog and passes it to the answer the test has set, so the
 * answer must be in place before a request that asks for options. The tests then read the filled
 * options, the notebook's pages and the settings. Dropped files are opened from a posted event, so
 * those tests must run pending events between the drop and their checks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "FrameTestSupport.h"
#include "RealWindowInput.h"
#include "base/FrameEvents.h"
#include "app/ZeblinDropControl.h"
#include "import/FileOptionsData.h"
#include "import/OpenFileOptionsDialog.h"
#include "import/OpenImageFileOptionsDialog.h"
#include "platform/KnownFolders.h"
#include "import/ReaderFormats.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

// A frame whose option dialogs are answered by the test, over temporary settings and data folders.
class OpenFixture {
  public:
    using Answer = std::function<int(wxDialog*)>;

    // The members are built before this body runs, so the temporary settings and folder already
    // exist when the frame is made. The prompt captures this, which ties it to the fixture's
    // address and lifetime.
    OpenFixture() {
        frame = MakeFrame();
        previous_ = ZeblinFrame::SetOptionsPrompt([this](wxDialog* dialog) {
            shown.push_back(dialog);
            // Calling an empty std::function would throw, so a dialog the test did not expect is
            // reported as a failure and cancelled instead.
            if (!answer) {
                ADD_FAILURE() << "unexpected options dialog " << dialog->GetTitle().utf8_string();
                return int(wxID_CANCEL);
            }
            return answer(dialog);
        });
    }
    // The prompt refers to this fixture, so it is replaced first. The frame goes next, while the
    // settings and the folder still exist, because members are destroyed only after this body has
    // ended.
    ~OpenFixture() {
        ZeblinFrame::SetOptionsPrompt(std::move(previous_));
        frame->Destroy();
        RunPending();
    }

    // A small point cloud file in the test folder.
    wxString Cloud(const std::string& name, int points = 4) {
        std::string text = "X,Y,Z,T\n";
        // X counts up, Y stays 0 and Z alternates between 0 and 1: three points give 0,0,0 then
        // 1,0,1 then 2,0,0, each with T = 1. With zero points only the header is written.
        for (int i = 0; i < points; ++i) text += std::to_string(i) + ",0," + std::to_string(i % 2) + ",1\n";
        return wxString::FromUTF8(dir.Write(name, text));
    }
    void Open(std::initializer_list<wxString> paths) {
        auto* files = new wxArrayString;
        for (const wxString& p : paths) files->Add(p);
        frame->OpenDataFiles(files, true);
    }
    size_t Pages() const { return frame->notebook->GetPageCount(); }
    // A profile file in the data folder.
    void WriteProfile(const std::string& name) {
        Profile profile;
        // A failing ASSERT here leaves only this helper; the test that called it carries on with
        // the failure recorded.
        ASSERT_TRUE(profile.SaveToFile(wxString::FromUTF8(platform::DataFolder() + "/" + name + ".profile")));
    }

    AppSettingsFixture app;
    TempDir dir;
    ZeblinFrame* frame = nullptr;
    Answer answer;
    // One entry per request, in order. The pointers are borrowed from the frame, which reuses its
    // dialogs, so the same pointer can appear more than once.
    std::vector<wxDialog*> shown;

  private:
    ZeblinFrame::OptionsPrompt previous_;
};

// Gives null for a dialog of another class, so tests can use it to ask which kind was shown. Where
// an answer uses the result directly, the test has to request a matching file.
OpenFileOptionsDialog* FileDialogOf(wxDialog* d) {
    return dynamic_cast<OpenFileOptionsDialog*>(d);
}
OpenImageFileOptionsDialog* ImageDialogOf(wxDialog* d) {
    return dynamic_cast<OpenImageFileOptionsDialog*>(d);
}

}  // namespace

TEST(OpenDataFiles, ImagesGetTheImageDialogOtherFilesTheFileDialog) {
    ZEBLIN_REQUIRE_DISPLAY();
    OpenFixture f;
    f.answer = [](wxDialog*) { return int(wxID_OK); };
    // The test writes no content for these names, so the choice of dialog has to rest on the name:
    // upper and lower case extensions, and one name with no extension at all.
    const struct {
        const char* name;
        bool image;
    } cases[] = {{"a.png", true},  {"B.PNG", true},  {"c.JPG", true},  {"d.tiff", true},
                 {"e.csv", false}, {"f.dcm", false}, {"d3plot", false}};
    for (const auto& c : cases) {
        f.shown.clear();
        FileOptionsData options;
        EXPECT_TRUE(f.frame->AskOpenOptions(f.dir.File(c.name), options)) << c.name;
        ASSERT_EQ(f.shown.size(), 1u) << c.name;
        // Testing both casts shows that the dialog is of the expected class and not of the other
        // one.
        EXPECT_EQ(ImageDialogOf(f.shown[0]) != nullptr, c.image) << c.name;
        EXPECT_EQ(FileDialogOf(f.shown[0]) != nullptr, !c.image) << c.name;
        EXPECT_EQ(f.shown[0]->GetTitle(), c.image ? "Image Processing Options" : "File Processing Options");
    }
    // One dialog of each kind, made on first use and kept for the next request.
    f.shown.clear();
    FileOptionsData options;
    f.frame->AskOpenOptions(f.dir.File("again.png"), options);
    f.frame->AskOpenOptions(f.dir.File("again.csv"), options);
    ASSERT_EQ(f.shown.size(), 2u);
    EXPECT_EQ(f.shown[0], f.frame->openImageOptionsDialog);
    EXPECT_EQ(f.shown[1], f.frame->openFileOptionsDialog);
}

TEST(OpenDataFiles, ImageAnswersFillTheLithophaneOptions) {
    ZEBLIN_REQUIRE_DISPLAY();
    OpenFixture f;
    const struct {
        bool lithophane, invert;
        const char* scale;
    } cases[] = {{false, false, "100"}, {true, false, "250"}, {true, true, "1"}};
    for (const auto& c : cases) {
        f.answer = [&](wxDialog* d) {
            OpenImageFileOptionsDialog* image = ImageDialogOf(d);
            image->lithophaneCheck->SetValue(c.lithophane);
            image->invertLithophaneCheck->SetValue(c.invert);
            image->lithophaneScaleText->ChangeValue(c.scale);
            // The prompt stands in for a real showing, where the OK button would move the
            // controls' values into the dialog's data. The answer has to make that transfer itself
            // after changing a control.
            EXPECT_TRUE(image->TransferDataFromWindow());
            return int(wxID_OK);
        };
        FileOptionsData options;
        ASSERT_TRUE(f.frame->AskOpenOptions(f.dir.File("photo.png"), options));
        EXPECT_EQ(options.createLithophane, c.lithophane);
        // Assembly mode is expected to follow the lithophane box: it is on in the second and third
        // case and off in the first, although the image dialog is not asked for a view.
        EXPECT_EQ(options.assemblyMode, c.lithophane);
        EXPECT_EQ(options.invertLithophane, c.invert);
        EXPECT_EQ(options.lithophaneScale, std::stod(c.scale));
        // Append and the reading step are not set by this test's answers, so they must come out as
        // no append and every row.
        EXPECT_FALSE(options.append);
        EXPECT_EQ(options.everyNth, 1);
    }
    f.answer = [](wxDialog*) { return int(wxID_CANCEL); };
    FileOptionsData options;
    EXPECT_FALSE(f.frame->AskOpenOptions(f.dir.File("photo.png"), options));
}

TEST(OpenDataFiles, FileDialogAnswersAndTheRememberedView) {
    ZEBLIN_REQUIRE_DISPLAY();
    OpenFixture f;
    // The setting is written after the frame was made but before any dialog has been requested,
    // which is early enough because it is read at the first showing.
    f.app.Settings().Write("/Activity/OpenView", "Assembly");
    const wxString file = f.Cloud("cloud.csv");
    FileOptionsData options;

    // The first showing takes the view from the settings; the extended reader is cleared every time,
    // the other controls keep the last answer.
    f.answer = [](wxDialog* d) {
        OpenFileOptionsDialog* dialog = FileDialogOf(d);
        EXPECT_TRUE(dialog->assemblyRadio->GetValue());
        dialog->timeSeriesRadio->SetValue(true);
        dialog->extendedReaderCheck->SetValue(true);
        dialog->groupNameText->ChangeValue("group A");
        dialog->everyNthText->ChangeValue("3");
        EXPECT_TRUE(dialog->TransferDataFromWindow());
        // Apply is what turns append on; the OK answer in the second round leaves it off with
        // otherwise similar choices.
        return int(wxID_APPLY);
    };
    ASSERT_TRUE(f.frame->AskOpenOptions(file, options));
    EXPECT_TRUE(options.append);
    EXPECT_FALSE(options.assemblyMode);
    EXPECT_TRUE(options.useExtendedReader);
    EXPECT_EQ(options.everyNth, 3);

    f.answer = [](wxDialog* d) {
        OpenFileOptionsDialog* dialog = FileDialogOf(d);
        // The setting still says Assembly at this point, so finding the time series button chosen
        // shows that the dialog's own state wins after the first showing.
        EXPECT_TRUE(dialog->timeSeriesRadio->GetValue());
        EXPECT_FALSE(dialog->extendedReaderCheck->GetValue());
        EXPECT_EQ(dialog->groupNameText->GetValue(), "group A");
        dialog->assemblyRadio->SetValue(true);
        return int(wxID_OK);
    };
    ASSERT_TRUE(f.frame->AskOpenOptions(file, options));
    EXPECT_FALSE(options.append);
    EXPECT_TRUE(options.assemblyMode);
    EXPECT_EQ(options.groupName, "group A");

    // A result that is neither Load nor Append, here -1, has to drop the request just as Cancel
    // does.
    for (int answer : {int(wxID_CANCEL), -1}) {
        f.answer = [answer](wxDialog*) { return answer; };
        EXPECT_FALSE(f.frame->AskOpenOptions(file, options)) << answer;
    }
    // Closing the frame writes the last view back.
    f.frame->Close(true);
    EXPECT_EQ(f.app.Settings().Read("/Activity/OpenView", ""), "Assembly");
}

TEST(OpenDataFiles, EscapeInTheFileDialogDropsTheRequest) {
    ZEBLIN_REQUIRE_DISPLAY();
    OpenFixture f;
    f.answer = [](wxDialog* d) {
        // The call is queued before ShowModal starts and runs inside the modal loop, so the key
        // reaches a dialog that is really open. ShowModal does not return until that loop ends.
        d->CallAfter([d] {
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(d);
            d->ProcessWindowEvent(key);
            if (d->IsModal()) d->EndModal(wxID_OK);  // Escape did nothing: the test sees a Load
        });
        return d->ShowModal();
    };
    // Taken before the request, so that the comparison below shows a cancelled request does not
    // change the recent folder.
    const wxString before = ZeblinApp::GetMostRecentFolder();
    f.Open({f.Cloud("cloud.csv")});
    EXPECT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.Pages(), 0u);
    EXPECT_EQ(ZeblinApp::GetMostRecentFolder(), before);
    EXPECT_FALSE(f.app.Settings().HasEntry("/Activity/Profile"));
}

TEST(OpenDataFiles, RulesPreselectTheProfileInTheirOrder) {
    ZEBLIN_REQUIRE_DISPLAY();
    OpenFixture f;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) f.WriteProfile(name);
    // Both of the first two rules match "wing_run1.csv"; "[invalid" does not compile and is passed over.
    const std::string rules =
        "[invalid Gamma\n"
        "wing.* Alpha\n"
        "WING_RUN.\\.CSV Beta\n"
        "/folder/.* Gamma\n";
    FILE* file = std::fopen((platform::DataFolder() + "/ProfileMap.dat").c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs(rules.c_str(), file);
    std::fclose(file);
    // The rules are read from the file just written, so this call has to come after fclose, which
    // flushes the text to disk.
    ZeblinApp::ReadProfileMap();
    f.app.Settings().Write("/Activity/Profile", "Gamma");

    // Upper case sorts first because 'W' is 87 and 'w' is 119. "WING_RUN1.CSV" fits both wing
    // rules, with the pattern's first dot taking the 1, and gets Beta from the one held first;
    // "wing_big.csv" fits only the shorter pattern and gets Alpha.
    const struct {
        const char* name;
        const char* preselected;
    } cases[] = {
        {"WING_RUN1.CSV", "Beta"},  // "WING_RUN..." sorts before "wing.*": it is held first
        {"wing_big.csv", "Alpha"},
        {"body.csv", "Gamma"},  // no rule: "/Activity/Profile"
    };
    for (const auto& c : cases) {
        wxString seen;
        wxArrayString items;
        f.answer = [&](wxDialog* d) {
            seen = FileDialogOf(d)->profileChoice->GetStringSelection();
            items = FileDialogOf(d)->profileChoice->GetStrings();
            // The choice is read while the prompt runs and the request is then cancelled, so no
            // case opens a file or alters what the next one starts from.
            return int(wxID_CANCEL);
        };
        FileOptionsData options;
        EXPECT_FALSE(f.frame->AskOpenOptions(f.dir.File(c.name), options));
        EXPECT_EQ(seen, c.preselected) << c.name;
        // Three profiles were written but four are listed: one more entry stands between Alpha and
        // Gamma.
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0], "Alpha");
        EXPECT_EQ(items[3], "Gamma");
    }
}

TEST(OpenDataFiles, LoadOpensANewPageAndRemembersTheProfile) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    OpenFixture f;
    f.WriteProfile("Beta");
    // A stand-alone dialog is put here only so that the test can see it go: a Load that opens a
    // new page must leave this pointer null.
    f.frame->setupDialog = new wxDialog(f.frame, wxID_ANY, "settings");
    f.answer = [](wxDialog* d) {
        FileDialogOf(d)->profileChoice->SetStringSelection("Beta");
        return int(wxID_OK);
    };
    // Two files in one request share a single page, which takes its title from the first of them.
    f.Open({f.Cloud("cloud.csv"), f.Cloud("cloud2.csv")});
    ASSERT_EQ(f.Pages(), 1u);
    ScenePanel* page = f.frame->GetCurrentPage();
    ASSERT_TRUE(page && page->scene);
    EXPECT_EQ(page->pageKind, 0);
    EXPECT_EQ(page->scene->sceneKind, SceneKind::TimeSeries);
    EXPECT_EQ(f.frame->notebook->GetPageText(0), "cloud");
    EXPECT_EQ(page->profile, ZeblinApp::GetProfile("Beta"));
    EXPECT_EQ(f.app.Settings().Read("/Activity/Profile", ""), "Beta");
    EXPECT_EQ(ZeblinApp::GetMostRecentFolder(), wxString::FromUTF8(f.dir.Path()));
    EXPECT_EQ(wxGetApp().currentFolder, wxString::FromUTF8(f.dir.Path()));
    EXPECT_EQ(f.frame->setupDialog, nullptr);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST(OpenDataFiles, AppendGoesToATimeSeriesOrAssemblyPageButNeverToACharts) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    OpenFixture f;
    auto answerWith = [&](int answer, bool assembly) {
        // Both values are captured by copy, because the answer is called long after this helper
        // has returned.
        f.answer = [answer, assembly](wxDialog* d) {
            if (assembly)
                FileDialogOf(d)->assemblyRadio->SetValue(true);
            else
                FileDialogOf(d)->timeSeriesRadio->SetValue(true);
            return answer;
        };
    };
    // Append without any page: a new page.
    answerWith(wxID_APPLY, false);
    f.Open({f.Cloud("first.csv")});
    ASSERT_EQ(f.Pages(), 1u);
    // The pointer is kept so that the check after the append can tell the same dialog from a new
    // one.
    wxDialog* keptSettings = new wxDialog(f.frame, wxID_ANY, "settings");
    f.frame->setupDialog = keptSettings;

    // Append on the time series, with the assembly view chosen: it still goes into that scene.
    answerWith(wxID_APPLY, true);
    f.Open({f.Cloud("second.csv")});
    EXPECT_EQ(f.Pages(), 1u);
    EXPECT_EQ(f.frame->setupDialog, keptSettings);  // Append keeps the settings dialog

    // A DICOM request opens its own image page even with Append.
    answerWith(wxID_APPLY, false);
    const size_t before = f.Pages();
    f.Open({wxString::FromUTF8(f.dir.Write("slice.dcm", "not a dicom file"))});
    const bool dicomPage = f.Pages() == before + 1;
    if (dicomPage) {
        EXPECT_EQ(f.frame->GetCurrentPage()->pageKind, 3);
    }
    // The reader refused the file (its box) or the page is an image page; never an append.
    EXPECT_TRUE(dicomPage || !boxes.Messages().empty());
    // The DICOM step may have left a box, and the last check of the test wants none, so the
    // recorder is emptied in between.
    boxes.Clear();

    // A chart page takes nothing: Append opens a new page.
    auto* chart = new ScenePanel(f.frame->notebook, 2, nullptr);
    chart->SetSizer(new wxBoxSizer(wxVERTICAL));
    chart->scene = std::make_unique<Scene3D>(chart, nullptr, vtkSmartPointer<vtkContextView>::New());
    // The last argument selects the page, which makes the chart the current page when the Append
    // request arrives.
    f.frame->notebook->AddPage(chart, "chart", true);
    // Counted here rather than written as a number, since the DICOM step above may or may not have
    // added a page.
    const size_t withChart = f.Pages();
    answerWith(wxID_APPLY, true);
    f.Open({f.Cloud("third.csv")});
    EXPECT_EQ(f.Pages(), withChart + 1);
    EXPECT_EQ(f.frame->GetCurrentPage()->pageKind, 1);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST(OpenDataFiles, OpenFileCommandClampsAndStoresTheFilterIndex) {
    ZEBLIN_REQUIRE_DISPLAY();
    OpenFixture f;
    const wxString file = f.Cloud("cloud.csv");
    struct Asked {
        // A start value that neither the stored indexes nor the expected one can equal, so an
        // unasked prompt would show up in the checks.
        int index = -99;
        wxString filter, folder;
    } asked;
    auto previous = ZeblinFrame::SetOpenFilePrompt(
        [&](wxWindow*, const wxString& folder, const wxString& filter, int* index, wxArrayString* paths) {
            asked.index = *index;
            asked.filter = filter;
            asked.folder = folder;
            // The fixture's answer doubles as a switch: while it is unset the prompt returns
            // false, as a cancelled file dialog would, and once it is set the prompt supplies the
            // file.
            if (paths->empty() && f.answer) {
                paths->Add(file);
                *index = 1;
                return true;
            }
            return false;
        });
    ZeblinApp::AddRecentFolder("/tmp");
    wxCommandEvent command(wxEVT_MENU, ID_OPEN_FILE);
    // One index below the range and one above it. Both have to reach the prompt as 15 and be
    // stored as 15, even though the prompt is cancelled.
    for (int stored : {-1, 40}) {
        wxGetApp().openFileFilterIndex = stored;
        f.frame->OnOpenDataFile(command);  // cancelled
        EXPECT_EQ(asked.index, 15) << stored;
        EXPECT_EQ(wxGetApp().openFileFilterIndex, 15) << stored;
        EXPECT_EQ(asked.folder, "/tmp");
        EXPECT_EQ(f.Pages(), 0u);
    }
    // The filter alternates descriptions and patterns, so 31 bars separate 32 fields, or 16 pairs.
    // Their indexes run from 0 to 15, which makes 15 the last filter.
    EXPECT_EQ(asked.filter.Freq('|'), 31u);

    f.answer = [](wxDialog*) { return int(wxID_OK); };
    f.frame->OnOpenDataFile(command);
    // The prompt wrote 1 through its index pointer, and an accepted prompt's choice replaces the
    // stored 15.
    EXPECT_EQ(wxGetApp().openFileFilterIndex, 1);
    EXPECT_EQ(f.Pages(), 1u);
    // The prompt captures locals of this test by reference, so it must not stay installed after
    // the test ends.
    ZeblinFrame::SetOpenFilePrompt(std::move(previous));
}

// The drop target takes what the readers' table reads, as start-up fills its list, and opens it once
// the drop has ended, as the Open dialog would: a picture gets the image dialog and an image page, a
// ".txt" point file the file dialog and a time series; DICOM and DEM files are taken too.
TEST(OpenDataFiles, DropsArePostedAndOpened) {
    ZEBLIN_REQUIRE_DISPLAY();
    OpenFixture f;
    wxGetApp().supportedExtensions = ReaderExtensions();
    ZeblinDropControl drop(f.frame);
    const wxString cloud = f.Cloud("dropped.csv");

    wxArrayString refused;
    refused.Add(cloud);
    refused.Add(wxString::FromUTF8(f.dir.Write("notes.docx", "x")));
    // The point file alone would be accepted, as the next drop shows; the one unsupported name
    // beside it refuses the whole list.
    EXPECT_FALSE(drop.OnDropFiles(0, 0, refused));
    EXPECT_TRUE(drop.OnDropFiles(0, 0, wxArrayString()));
    // An open request would have been posted, so pending events are run before checking that
    // neither the refused nor the empty drop asked for options.
    RunPending();
    EXPECT_TRUE(f.shown.empty());

    f.answer = [](wxDialog*) { return int(wxID_OK); };
    wxArrayString taken;
    taken.Add(cloud);
    EXPECT_TRUE(drop.OnDropFiles(0, 0, taken));
    EXPECT_TRUE(f.shown.empty());  // opened once the drop has ended
    RunPending();
    EXPECT_EQ(f.shown.size(), 1u);
    ASSERT_EQ(f.Pages(), 1u);
    // Read after pending events have run, the title carries a number before the file's name; the
    // load test reads its plain title straight after opening.
    EXPECT_EQ(f.frame->notebook->GetPageText(0), "#1 dropped");
    EXPECT_NE(f.frame->GetDropTarget(), nullptr);

    // Image handlers are global to the program, so the PNG handler is added only if no earlier
    // test has done so. wxImage owns it from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage picture(4, 3);
    picture.SetRGB(wxRect(0, 0, 4, 3), 200, 40, 10);
    const std::string png = f.dir.File("photo.png");
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
    const struct {
        wxString file;
        const char* dialog;
        SceneKind kind;
    } opened[] = {{wxString::FromUTF8(png), "Image Processing Options", SceneKind::ImageStack},
                  {wxString::FromUTF8(f.dir.Write("scan.txt", "0 0 0 1 0 0\n1 0 1 1 0 0\n2 0 0 1 0 0\n")),
                   "File Processing Options", SceneKind::TimeSeries}};  // X, Y, Z, VX, VY, VZ
    for (const auto& o : opened) {
        SCOPED_TRACE(o.file.utf8_string());
        // Dialogs are cleared and pages counted afresh in each round, since pages from earlier
        // drops stay open in the same frame.
        f.shown.clear();
        const size_t pages = f.Pages();
        MessageRecorder boxes;
        EXPECT_TRUE(drop.OnDropFiles(0, 0, wxArrayString(1, &o.file)));
        RunPending();
        EXPECT_TRUE(boxes.Messages().empty());
        ASSERT_EQ(f.shown.size(), 1u);
        EXPECT_EQ(f.shown[0]->GetTitle(), o.dialog);
        ASSERT_EQ(f.Pages(), pages + 1);
        ScenePanel* page = f.frame->GetCurrentPage();
        ASSERT_TRUE(page && page->scene);
        EXPECT_EQ(page->scene->sceneKind, o.kind);
        EXPECT_EQ(page->scene->objects.size(), 1u);
    }
    for (const char* name : {"head.dcm", "hill.DEM", "d3plot"}) {
        f.shown.clear();
        f.answer = [](wxDialog*) { return int(wxID_CANCEL); };  // taken, then cancelled in the dialog
        const wxString file = wxString::FromUTF8(f.dir.File(name));
        EXPECT_TRUE(drop.OnDropFiles(0, 0, wxArrayString(1, &file))) << name;
        RunPending();
        EXPECT_EQ(f.shown.size(), 1u) << name;
    }
    // The list belongs to the application object and outlives the fixture, so it is emptied for
    // the tests that follow.
    wxGetApp().supportedExtensions.clear();
}

// Files dragged from another program (as from a file manager; here a small one of the tests) and
// dropped on the window with the real mouse open as the Open dialog opens them; a drag that holds a
// file no reader takes is refused as a whole and opens nothing.
TEST(OpenDataFiles, FilesDraggedFromAnotherProgramOpenWhenDroppedInTheRealWindow) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
    OpenFixture f;
    wxGetApp().supportedExtensions = ReaderExtensions();
    f.frame->SetSize(0, 0, 800, 600);
    f.frame->Raise();
    PumpFor(500);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage picture(4, 3);
    picture.SetRGB(wxRect(0, 0, 4, 3), 30, 160, 90);
    const std::string png = f.dir.File("dragged.png");
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
    const std::string notes = f.dir.Write("notes.docx", "x");
    f.answer = [](wxDialog*) { return int(wxID_OK); };

    const struct {
        std::vector<std::string> files;
        bool taken;
    } drags[] = {{{png}, true}, {{png, notes}, false}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.files.back());
        f.shown.clear();
        const size_t pages = f.Pages();
        const std::string result = f.dir.File("result");
        // The result file has the same name in both rounds. Without the removal, the second wait
        // could end at once on the first drag's result.
        std::remove(result.c_str());
        std::string command = std::string(ZEBLIN_DRAG_SOURCE_PROGRAM) + " 900 100";
        for (const std::string& file : d.files) command += " '" + file + "'";
        // The trailing ampersand puts the drag source in the background, so system returns at once
        // and this test can go on handling events. A zero here says only that the shell accepted
        // the command.
        ASSERT_EQ(std::system((command + " > " + result + " 2>/dev/null &").c_str()), 0);
        std::string source;
        // The window is searched for repeatedly, because the program started in the background
        // needs time to show it. The search result also identifies the window for the position
        // lookup below.
        ASSERT_TRUE(PumpUntil(
            [&] {
                XdotoolHere("search --onlyvisible --name '^Zeblin drag source$'", &source);
                return !source.empty();
            },
            15000))
            << "the drag source did not come up";
        PumpFor(300);
        const wxRect from = ScreenRectOfWindow(source);
        // The press goes to the centre of the source window: a left edge of 900 and a width of 200
        // would give x = 1000, and the small first move would then go to 1012.
        const std::string start =
            std::to_string(from.x + from.width / 2) + " " + std::to_string(from.y + from.height / 2);
        const std::string moved = std::to_string(from.x + from.width / 2 + 12) + " " +
                                  std::to_string(from.y + from.height / 2 + 12);
        const wxRect onto = f.frame->notebook->GetScreenRect();
        const std::string over =
            std::to_string(onto.x + onto.width / 2) + " " + std::to_string(onto.y + onto.height / 2);
        const std::string near = std::to_string(onto.x + onto.width / 2 + 10) + " " +
                                 std::to_string(onto.y + onto.height / 2 + 10);
        // Pressed, moved a little (the drag starts), carried over the window and let go there.
        EXPECT_TRUE(XdotoolHere("mousemove " + start + " sleep 0.3 mousedown 1 sleep 0.2 mousemove " + moved +
                                " sleep 0.3 mousemove " + over + " sleep 0.5 mousemove " + near +
                                " sleep 0.5 mouseup 1"));
        std::string ended;
        // This process is the drop target, so its events have to be handled for the drag to
        // finish. The wait ends once the source has written something to the result file.
        EXPECT_TRUE(PumpUntil(
            [&] {
                ended = ReadFileBytes(result);
                return !ended.empty();
            },
            10000))
            << "the drag did not end";
        if (d.taken) {
            EXPECT_EQ(ended, "copy\n");
            EXPECT_TRUE(PumpUntil([&] { return f.Pages() == pages + 1; }, 10000))
                << "the drop opened nothing";
            ASSERT_EQ(f.shown.size(), 1u);
            EXPECT_EQ(f.shown[0]->GetTitle(), "Image Processing Options");
            ScenePanel* page = f.frame->GetCurrentPage();
            ASSERT_TRUE(page && page->scene);
            EXPECT_EQ(page->scene->sceneKind, SceneKind::ImageStack);
        } else {
            // The toolkit hands the files over only with the drop, so the refusal comes then: the
            // program the drag came from is not told of it.
            PumpFor(1000);
            EXPECT_EQ(f.Pages(), pages);
            EXPECT_TRUE(f.shown.empty());
        }
    }
    wxGetApp().supportedExtensions.clear();
}

TEST(OpenDataFiles, EveryNthAnswerReachesTheReaderAndTheStatusReachesTheFrame) {
    ZEBLIN_REQUIRE_DISPLAY();
    OpenFixture f;
    f.answer = [](wxDialog* d) {
        OpenFileOptionsDialog* dialog = FileDialogOf(d);
        dialog->everyNthText->ChangeValue("3");
        // Changing the text alone does not alter the dialog's data; the transfer is what carries
        // the 3 over to the options, and it must succeed before the answer is given.
        EXPECT_TRUE(dialog->TransferDataFromWindow());
        return int(wxID_OK);
    };
    f.Open({f.Cloud("nine.csv", 9)});
    ASSERT_EQ(f.Pages(), 1u);
    ScenePanel* page = f.frame->GetCurrentPage();
    ASSERT_TRUE(page && page->scene);
    ASSERT_EQ(page->scene->objects.size(), 1u);
    EXPECT_EQ(page->scene->objects[0]->pointCount, 3);  // every third of nine rows
    // The status text is checked in the frame's bar and on the page only after pending events have
    // run, so an update that arrives through an event is included.
    RunPending();
    EXPECT_EQ(f.frame->statusBar->GetStatusText(1), "File 1 / 1");
    EXPECT_EQ(page->statusText, "File 1 / 1");
}
