/*
 * Drives a shown ZeblinFrame and checks how its notebook pages are titled, selected, renamed,
 * closed and left, and how the scene tree acts on them. PagesTest adds pages to the notebook
 * already selected, then hands wx events straight to the handlers of the notebook or the tree, so
 * a handler has finished when the helper returns. A scene page holds its Scene3D, AddObject fills
 * that scene's list of objects, and an item made by AddTreeItem carries a page pointer with an
 * optional object, from which the frame finds what was meant. Text pages have an editor in place
 * of a scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkContextView.h>
#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include "FrameTestSupport.h"
#include "app/TextPage.h"
#include "scene/CadShape.h"
#include "scene/CadShapePicker.h"
#include "modelling/PromptForProfileDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"

using namespace zeblin::test;

namespace {

// An object of a scene as a reader leaves it: read from the file, at its place in the list.
std::shared_ptr<SceneData> AddObject(Scene3D* scene, const wxString& file) {
    auto object = std::make_shared<SceneData>(scene);
    object->sourceFile = wxFileName(file);
    object->index = int(scene->objects.size());
    scene->objects.push_back(object);
    return object;
}

class PagesTest : public ShownFrameTest {
  protected:
    void TearDown() override {
        // Text pages are closed without asking about their changes.
        if (frame)
            for (size_t i = 0; i < frame->notebook->GetPageCount(); ++i) {
                auto* page = dynamic_cast<ScenePanel*>(frame->notebook->GetPage(i));
                if (page && page->textEditor) page->textEditor->SetSavePoint();
            }
        ShownFrameTest::TearDown();
    }

    // A scene page as the open command makes one, added and selected.
    ScenePanel* AddScenePage(SceneKind kind, const wxString& title = "page") {
        // The page starts as a child of the frame and AddPage moves it under the notebook, so wx
        // destroys it; the scene belongs to the page's unique_ptr and goes with it.
        auto* page = new ScenePanel(frame, kind, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, nullptr);
        page->scene->sceneKind = kind;
        // Selecting while adding raises the notebook's page change events at once, which is why
        // the scene is put into the page first. The page that was current until then is left by
        // this call.
        frame->notebook->AddPage(page, title, true);
        return page;
    }
    ScenePanel* AddTextPage(const wxString& path, const wxString& text) {
        // An empty path leaves the page without a file, which the prompt on closing shows as
        // 'Untitled'. No save point follows SetText, so a page given some text counts as modified
        // and closing it asks; tests that want a quiet close call SetSavePoint themselves.
        auto* page = new ScenePanel(frame, ScenePanel::TextPage, nullptr);
        page->CreateTextEditor();
        if (!path.empty()) page->file = wxFileName(path);
        page->textEditor->SetText(text);
        frame->notebook->AddPage(page, "text", true);
        return page;
    }
    // What a click on a tab's close button does: the close event, then the notebook's removal.
    bool ClosePage(int index) {
        // DeletePage raises no close event of its own, so the event is sent by hand and its veto
        // obeyed: false means the page is still there. A successful close moves later pages down
        // by one index, so callers that close several begin with the highest.
        wxAuiNotebookEvent event(wxEVT_AUINOTEBOOK_PAGE_CLOSE, frame->notebook->GetId());
        event.SetSelection(index);
        event.SetEventObject(frame->notebook);
        frame->notebook->GetEventHandler()->ProcessEvent(event);
        if (!event.IsAllowed()) return false;
        frame->notebook->DeletePage(index);
        return true;
    }
    // Only the handlers run: the event by itself neither selects the item nor changes its text. A
    // handler's veto ends up in lastTreeEventAllowed, which the next call overwrites, so read it
    // straight after the call.
    void SendTreeEvent(wxEventType type, const wxTreeItemId& item, const wxString& label = wxString()) {
        wxTreeEvent event(type, frame->sceneTree, item);
        event.SetLabel(label);
        frame->sceneTree->GetEventHandler()->ProcessEvent(event);
        lastTreeEventAllowed = event.IsAllowed();
    }
    wxTreeItemId AddTreeItem(const wxTreeItemId& parent, const wxString& text, ScenePanel* page,
                             std::shared_ptr<SceneData> object) {
        // The tree owns the item data and deletes it with the item. A null object makes an item
        // for the page itself; an object makes one for a part or a step.
        return frame->sceneTree->AppendItem(parent, text, -1, -1,
                                            new ZeblinTreeItemData(page, std::move(object)));
    }

    bool lastTreeEventAllowed = true;
};

}  // namespace

// The number comes from a running counter, not from the pages that are open. Two accepted prompts
// give Assembly1 and Assembly2, and after both pages are closed the next one is Assembly3, as the
// cancelled prompt uses up no number.
TEST_F(PagesTest, NewAssembliesAreNumberedOnAndTheCounterNeverGoesBack) {
    NewAssembly(wxID_OK);
    NewAssembly(wxID_OK);
    ASSERT_EQ(frame->notebook->GetPageCount(), 2u);
    EXPECT_EQ(frame->notebook->GetPageText(0), "Assembly1");
    EXPECT_EQ(frame->notebook->GetPageText(1), "Assembly2");
    EXPECT_EQ(frame->notebook->GetSelection(), 1);
    auto* page = frame->GetCurrentPage();
    ASSERT_TRUE(page && page->scene);
    EXPECT_EQ(page->pageKind, 1);
    EXPECT_EQ(page->scene->sceneKind, SceneKind::Assembly);
    EXPECT_EQ(frame->GetMenuBar(), frame->assemblyMenuBar);
    EXPECT_EQ(fixture->Settings().Read("/Activity/Profile", ""), "Default");

    NewAssembly(wxID_CANCEL);  // nothing changes
    EXPECT_EQ(frame->notebook->GetPageCount(), 2u);

    ASSERT_TRUE(ClosePage(1));
    ASSERT_TRUE(ClosePage(0));
    NewAssembly(wxID_OK);
    ASSERT_EQ(frame->notebook->GetPageCount(), 1u);
    EXPECT_EQ(frame->notebook->GetPageText(0), "Assembly3");
}

// The names lose their extension, notes.txt is left out, and Default is sorted in among the files
// although no file of that name exists: Beam, Default, Wind.
TEST(ProfilePromptTest, ChoicesAreTheFolderProfilesAndDefaultSorted) {
    TempDir dir;
    for (const char* name : {"Wind.profile", "Beam.profile", "notes.txt"}) dir.Write(name, "");
    const wxArrayString names = ProfileChoicesInFolder(wxString::FromUTF8(dir.Path()));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Beam");
    EXPECT_EQ(names[1], "Default");
    EXPECT_EQ(names[2], "Wind");
    EXPECT_EQ(ProfileChoicesInFolder(wxString::FromUTF8(dir.File("missing"))).size(), 1u);
}

TEST_F(PagesTest, TwoScenePagesSideBySideRenderIndependentlyAndOneOutlivesTheOther) {
    ScenePanel* left = AddScenePage(SceneKind::TimeSeries, "left");
    ScenePanel* right = AddScenePage(SceneKind::TimeSeries, "right");
    // Puts the right page in a pane of its own. As two tabs of one pane only the selected page
    // would be on screen, and the left view could not be drawn.
    frame->notebook->Split(frame->notebook->GetPageIndex(right), wxRIGHT);
    frame->Layout();
    auto viewOf = [](ScenePanel* page) {
        return dynamic_cast<wxVTKRenderWindowInteractor*>(page->scene->interactor);
    };
    ASSERT_TRUE(PumpUntil([&] { return viewOf(left)->IsGLReady() && viewOf(right)->IsGLReady(); }));
    ASSERT_TRUE(left->IsShownOnScreen() && right->IsShownOnScreen());
    EXPECT_NE(left->GetScreenPosition().x, right->GetScreenPosition().x);

    // Each view shows its own scene's background, whatever the other one renders.
    auto pixelOf = [](ScenePanel* page) {
        vtkRenderWindow* window = page->scene->interactor->GetRenderWindow();
        page->scene->Render();
        return PixelAt(CaptureWindow(window), 3, 3);
    };
    left->scene->renderer->SetBackground(1, 0, 0);
    right->scene->renderer->SetBackground(0, 1, 0);
    // Left is checked twice, before and after right has rendered: the second red shows that the
    // other view's rendering did not leak into it.
    const struct {
        ScenePanel* page;
        Rgb colour;
    } views[] = {{left, {255, 0, 0}}, {right, {0, 255, 0}}, {left, {255, 0, 0}}};
    for (const auto& v : views) {
        const Rgb px = pixelOf(v.page);
        EXPECT_EQ(px.r, v.colour.r);
        EXPECT_EQ(px.g, v.colour.g);
        EXPECT_EQ(px.b, v.colour.b);
    }

    ASSERT_TRUE(ClosePage(frame->notebook->GetPageIndex(left)));
    RunPending();
    ASSERT_EQ(frame->notebook->GetPageCount(), 1u);
    // Blue is new to this view. The earlier green has a blue part of 0, so an old picture cannot
    // end the wait.
    right->scene->renderer->SetBackground(0, 0, 1);
    Rgb px{};
    EXPECT_TRUE(PumpUntil([&] {
        px = pixelOf(right);
        return px.b == 255;
    }));
    EXPECT_EQ(px.r, 0);
    EXPECT_EQ(px.g, 0);
}

// The title is worked out from the page's kind, the scene's current position and a file name;
// positions count from 0 but are shown from 1. A null page, a text page without a file and a scene
// without objects all give an empty title.
TEST_F(PagesTest, TitleOfEveryKindOfPage) {
    EXPECT_EQ(frame->GetPageTitle(nullptr), "");
    EXPECT_EQ(frame->GetPageTitle(AddTextPage("", "")), "");

    ScenePanel* series = AddScenePage(SceneKind::TimeSeries);
    EXPECT_EQ(frame->GetPageTitle(series), "");  // no current step
    for (const char* f : {"/runs/step_0001.csv", "/runs/step_0002.csv", "/runs/step_0003.csv"})
        AddObject(series->scene.get(), f);
    series->scene->currentIndex = 2;
    // Index and object are set together because the step is put in place by hand here, without
    // SelectStep. Index 2 gives '#3', followed by the file's base name step_0003.
    series->scene->currentObject = series->scene->objects[2];

    ScenePanel* stack = AddScenePage(SceneKind::ImageStack);
    EXPECT_EQ(frame->GetPageTitle(stack), "");
    // With 40 slices the title also names the slice: object 0 and slice 4 become '#1.5'. The
    // picture below has a single slice, so its title stops at '#1'.
    AddObject(stack->scene.get(), "/scans/head.dcm")->sliceCount = 40;
    stack->scene->currentIndex = 0;
    stack->scene->currentSlice = 4;
    ScenePanel* image = AddScenePage(SceneKind::ImageStack);
    AddObject(image->scene.get(), "/pictures/photo.png")->sliceCount = 1;
    image->scene->currentIndex = 0;

    ScenePanel* assembly = AddScenePage(SceneKind::Assembly);
    EXPECT_EQ(frame->GetPageTitle(assembly), "");
    // An assembly takes its title from the first part and shows no number, so the shaft does not
    // appear in it.
    AddObject(assembly->scene.get(), "/cad/gear.step");
    AddObject(assembly->scene.get(), "/cad/shaft.step");

    const std::vector<std::pair<ScenePanel*, std::string>> unnamed = {
        {series, "#3 step_0003"}, {stack, "#1.5 head"}, {image, "#1 photo"}, {assembly, "gear"}};
    for (const auto& [page, title] : unnamed) EXPECT_EQ(frame->GetPageTitle(page).utf8_string(), title);

    // A name of the user's replaces the base name, except on image pages.
    for (ScenePanel* page : {series, stack, assembly}) page->pageName = "Run A";
    const std::vector<std::pair<ScenePanel*, std::string>> named = {
        {series, "#3 Run A"}, {stack, "#1.5 head"}, {assembly, "Run A"}};
    for (const auto& [page, title] : named) EXPECT_EQ(frame->GetPageTitle(page).utf8_string(), title);

    frame->UpdatePageTitle(series);
    EXPECT_EQ(frame->notebook->GetPageText(frame->notebook->GetPageIndex(series)), "#3 Run A");
}

TEST_F(PagesTest, ChartPageIsSelectedWithItsTreeItemAndRenamesThroughTheTree) {
    auto view = vtkSmartPointer<vtkContextView>::New();
    ScenePanel* chart = frame->CreateChartPage(view, nullptr, "Line Chart", 400, 300);
    ASSERT_TRUE(chart && chart->scene);
    EXPECT_TRUE(chart->IsKind(SceneKind::ChartPage));
    EXPECT_EQ(chart->scene->sceneKind, SceneKind::ChartPage);
    EXPECT_EQ(frame->GetCurrentPage(), chart);
    EXPECT_EQ(frame->notebook->GetPageText(0), "Line Chart");
    ASSERT_TRUE(chart->treeItem.IsOk());
    EXPECT_EQ(frame->sceneTree->GetItemParent(chart->treeItem), frame->sceneTreeRoot);
    EXPECT_EQ(frame->sceneTree->GetItemText(chart->treeItem), "Line Chart");
    EXPECT_EQ(frame->sceneTree->GetItemImage(chart->treeItem), 2);
    EXPECT_EQ(frame->GetPageTitle(chart), "Chart");

    for (const char* blank : {"", "   "}) {
        // A label that is empty once trimmed is refused: the veto makes the tree keep its old
        // text, and the page name must stay empty as well.
        SendTreeEvent(wxEVT_TREE_END_LABEL_EDIT, chart->treeItem, blank);
        EXPECT_FALSE(lastTreeEventAllowed) << "'" << blank << "'";
        EXPECT_EQ(chart->pageName, "");
    }
    SendTreeEvent(wxEVT_TREE_END_LABEL_EDIT, chart->treeItem, "  Load Case  ");
    EXPECT_TRUE(lastTreeEventAllowed);
    EXPECT_EQ(chart->pageName, "  Load Case");  // trailing blanks go, leading ones stay
    EXPECT_EQ(frame->notebook->GetPageText(0), "  Load Case");

    // Closing the page takes its tree item with it.
    ASSERT_TRUE(ClosePage(0));
    EXPECT_EQ(frame->sceneTree->GetChildrenCount(frame->sceneTreeRoot), 0u);
}

TEST_F(PagesTest, RenamingAPartItemSetsThePartName) {
    ScenePanel* assembly = AddScenePage(SceneKind::Assembly);
    auto part = AddObject(assembly->scene.get(), "/cad/gear.step");
    part->partName = "Gear";
    ScenePanel* series = AddScenePage(SceneKind::TimeSeries);
    auto step = AddObject(series->scene.get(), "/runs/a.csv");
    const wxTreeItemId assemblyItem = AddTreeItem(frame->sceneTreeRoot, "gear", assembly, nullptr);
    const wxTreeItemId partItem = AddTreeItem(assemblyItem, "Gear", assembly, part);
    const wxTreeItemId stepItem =
        AddTreeItem(AddTreeItem(frame->sceneTreeRoot, "a", series, nullptr), "a", series, step);

    SendTreeEvent(wxEVT_TREE_END_LABEL_EDIT, partItem, "Left Gear ");
    EXPECT_EQ(part->partName, "Left Gear");
    EXPECT_EQ(assembly->pageName, "");
    // Renaming is for parts of an assembly: on a step of a time series the edit changes neither
    // partName nor the page name.
    SendTreeEvent(wxEVT_TREE_END_LABEL_EDIT, stepItem, "first");
    EXPECT_EQ(step->partName, "");
    EXPECT_EQ(series->pageName, "");
}

// Closing asks about unsaved text, and the page may go only after No or after a save that worked.
// Cancel, a path prompt left without a path and a failed write all veto the close.
TEST_F(PagesTest, ClosingAModifiedTextPageAsksAndKeepsItUnlessTheTextIsSafe) {
    TempDir dir;
    AddTextPage("", "draft");
    {
        SavePromptScript prompts({wxCANCEL});
        EXPECT_FALSE(ClosePage(0));
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0], "File 'Untitled' has been modified.  Do you want to save the changes?");
        EXPECT_EQ(prompts.captions[0], "File Changed");
    }
    {
        // Yes, then Cancel in the save dialog: nothing was saved, so the page and its text stay.
        SavePromptScript prompts({wxYES});
        TextPage::SetPathPrompt([](bool, const wxString&, const wxString&) { return wxString(); });
        EXPECT_FALSE(ClosePage(0));
        TextPage::SetPathPrompt(TextPage::PathPrompt());
        ASSERT_EQ(frame->notebook->GetPageCount(), 1u);
        EXPECT_EQ(frame->GetCurrentPage()->textEditor->GetText(), "draft");
    }
    {
        // Yes with a file that cannot be written keeps the page too.
        SavePromptScript prompts({wxYES});
        const wxString path = wxString::FromUTF8(dir.File("missing/folder/draft.txt"));
        TextPage::SetPathPrompt([path](bool, const wxString&, const wxString&) { return path; });
        EXPECT_FALSE(ClosePage(0));
        TextPage::SetPathPrompt(TextPage::PathPrompt());
        EXPECT_EQ(frame->notebook->GetPageCount(), 1u);
    }

    // The draft page is still open at index 0, so the two new pages get 1 and 2. TearDown later
    // marks the draft as saved so that it closes without a question.
    const wxString saved = wxString::FromUTF8(dir.File("saved.txt"));
    AddTextPage(saved, "kept");
    AddTextPage(wxString::FromUTF8(dir.File("dropped.txt")), "gone");
    {
        // The answers are used in order while the pages are closed from the back: No goes to page
        // 2 and dropped.txt is never written, Yes goes to page 1 and saved.txt gets its text.
        SavePromptScript prompts({wxNO, wxYES});
        EXPECT_TRUE(ClosePage(2));
        EXPECT_TRUE(ClosePage(1));
        EXPECT_EQ(prompts.asked.back(),
                  "File 'saved.txt' has been modified.  Do you want to save the changes?");
    }
    EXPECT_EQ(ReadFileBytes(saved.utf8_string()), "kept");
    EXPECT_FALSE(wxFileExists(dir.File("dropped.txt")));
}

TEST_F(PagesTest, ClosingTheLastPageAttachesTheSceneBarAndClearsTheStatus) {
    AddScenePage(SceneKind::Assembly);
    AddTextPage("", "")->textEditor->SetSavePoint();
    // Bar and status text are set by hand to values the frame must leave alone while a page
    // remains and replace when the last one goes.
    frame->SetMenuBar(frame->textMenuBar);
    frame->statusBar->SetStatusText("File 1 / 1", 1);
    ASSERT_TRUE(ClosePage(1));
    EXPECT_EQ(frame->GetMenuBar(), frame->textMenuBar);  // one page left: the bar follows that page
    EXPECT_EQ(frame->statusBar->GetStatusText(1), "File 1 / 1");
    ASSERT_TRUE(ClosePage(0));
    EXPECT_EQ(frame->GetMenuBar(), frame->sceneMenuBar);
    EXPECT_EQ(frame->statusBar->GetStatusText(1), "");
}

TEST_F(PagesTest, TreeClicksSelectDeselectAndTogglePartsAndShowHiddenOnes) {
    ScenePanel* assembly = AddScenePage(SceneKind::Assembly);
    Scene3D* scene = assembly->scene.get();
    const wxTreeItemId pageItem = AddTreeItem(frame->sceneTreeRoot, "rig", assembly, nullptr);
    std::vector<wxTreeItemId> items;
    for (const char* f : {"/cad/a.step", "/cad/b.step", "/cad/c.step"}) {
        auto part = AddObject(scene, f);
        part->actor = vtkSmartPointer<vtkActor>::New();
        items.push_back(AddTreeItem(pageItem, f, assembly, part));
    }
    auto selected = [scene] {
        std::vector<bool> s;
        for (const auto& o : scene->objects) s.push_back(o->isSelected);
        return s;
    };
    using B = std::vector<bool>;

    // Part 0 starts out selected, so the click on part 1 shows that a plain click replaces the
    // selection: from {true, false, false} to {false, true, false}.
    scene->SetPartSelected(0, 1, false);
    // A CAD part whose faces were pickable, hidden with the view's key: shown again from the tree, it
    // has lost its earlier selection data as the key's showing would drop them.
    scene->objects[1]->cadShape = std::make_shared<CadShape>(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), 7);
    scene->shapePicker = vtkSmartPointer<CadShapePicker>::New();
    // Gives the picker a selection mode for this shape, so that the empty list of modes after the
    // click proves it was dropped and not just missing from the start.
    scene->shapePicker->SetSelectionMode(scene->objects[1]->cadShape, CadSelectionMode::Face);
    scene->objects[1]->actor->VisibilityOff();
    scene->objects[1]->actor->PickableOff();
    SendTreeEvent(wxEVT_TREE_SEL_CHANGED, items[1]);
    EXPECT_EQ(selected(), (B{false, true, false}));
    EXPECT_EQ(scene->selectedPart, 1);
    EXPECT_TRUE(scene->objects[1]->actor->GetVisibility());
    EXPECT_TRUE(scene->objects[1]->actor->GetPickable());
    EXPECT_TRUE(scene->shapePicker->GetSelectionModes(scene->objects[1]->cadShape).empty());

    SendTreeEvent(wxEVT_TREE_SEL_CHANGED, items[1]);  // clicking the selected part deselects it
    EXPECT_EQ(selected(), (B{false, false, false}));

    scene->SetPartSelected(0, 1, false);
    // Called directly with the Shift state as an argument, since the events sent here carry no
    // key. Part 0 keeps its selection and part 2 joins it.
    ZeblinFrame::SelectPartFromTree(scene, 2, true);  // with Shift only the clicked part changes
    EXPECT_EQ(selected(), (B{true, false, true}));
    EXPECT_EQ(scene->selectedPart, 2);

    SendTreeEvent(wxEVT_TREE_SEL_CHANGED, pageItem);  // the page's own item deselects every part
    EXPECT_EQ(selected(), (B{false, false, false}));
}

TEST_F(PagesTest, TreeClickOnAStepOfAnotherPageShowsThatPageAndStep) {
    ScenePanel* series = AddScenePage(SceneKind::TimeSeries);
    for (const char* f : {"/runs/s1.csv", "/runs/s2.csv"}) AddObject(series->scene.get(), f);
    series->scene->SelectStep(0, true, 0);
    const wxTreeItemId seriesItem = AddTreeItem(frame->sceneTreeRoot, "s", series, nullptr);
    const wxTreeItemId second = AddTreeItem(seriesItem, "s2", series, series->scene->objects[1]);
    AddScenePage(SceneKind::Assembly);
    ASSERT_EQ(frame->notebook->GetSelection(), 1);

    SendTreeEvent(wxEVT_TREE_SEL_CHANGED, second);
    EXPECT_EQ(frame->GetCurrentPage(), series);
    EXPECT_EQ(series->scene->currentIndex, 1);

    // An item whose page has gone is ignored.
    auto* gone = new ZeblinTreeItemData(reinterpret_cast<ScenePanel*>(0x10), nullptr);
    const wxTreeItemId stale = frame->sceneTree->AppendItem(frame->sceneTreeRoot, "gone", -1, -1, gone);
    SendTreeEvent(wxEVT_TREE_SEL_CHANGED, stale);
    EXPECT_EQ(frame->GetCurrentPage(), series);
}

// The field, filter, size and menu controls belong to the frame and are shared by the pages, so a
// page must keep its own copy of their state when it is left. The edit dialog and the scene's
// interaction state end at the same moment.
TEST_F(PagesTest, LeavingAPageStoresItsControlsAndEndsAGeometryEdit) {
    ScenePanel* first = AddScenePage(SceneKind::TimeSeries);
    frame->fieldChoice->Append("(Default)");
    frame->fieldChoice->Append("Temperature");
    frame->fieldChoice->SetSelection(1);
    frame->filterBox->Append("x > 1");
    frame->filterBox->SetSelection(0);
    frame->pointSizeControl->SetValue(7);
    wxMenuBar* bar = frame->GetMenuBar();
    bar->Check(ID_VIEW_SOLID, true);
    bar->Check(ID_CAMERA_RIGHT, true);
    bar->Check(ID_BOUNDING_BOX, true);
    frame->statusBar->SetStatusText("File 1 / 1", 1);
    first->scene->interactionState = InteractionState::EditingGeometry;
    auto* dialog = new wxDialog(frame, wxID_ANY, "Edit Geometry");
    dialog->Show();
    frame->editGeometryDialog = dialog;

    AddScenePage(SceneKind::TimeSeries);  // selecting the new page leaves the first

    EXPECT_EQ(first->fieldName, "Temperature");
    EXPECT_EQ(first->filterExpression, "x > 1");
    EXPECT_EQ(first->pointSize, 7);
    EXPECT_EQ(first->displayModeIndex, 2);
    EXPECT_EQ(first->cameraView, 2);
    EXPECT_TRUE(first->boundingBoxShown);
    EXPECT_EQ(first->statusText, "File 1 / 1");
    EXPECT_EQ(first->scene->interactionState, InteractionState::NoInteraction);
    EXPECT_FALSE(dialog->IsShown());

    // With nothing checked and no list entry chosen the stored positions stay.
    bar->Check(ID_VIEW_SOLID, false);
    bar->Check(ID_BOUNDING_BOX, false);
    bar->Check(ID_LIGHTING, false);
    bar->Check(ID_CAMERA_RIGHT, false);
    frame->filterBox->SetSelection(wxNOT_FOUND);
    // Going to the first page and away again runs its leaving a second time, now with the controls
    // cleared.
    frame->notebook->SetSelection(0);
    frame->notebook->SetSelection(1);
    EXPECT_EQ(first->displayModeIndex, 2);
    EXPECT_EQ(first->cameraView, 2);
    // The filter differs from the two positions above: an empty box is a valid state, so it
    // replaces the old expression.
    EXPECT_EQ(first->filterExpression, "");
    EXPECT_TRUE(first->activated);
}

TEST_F(PagesTest, MessageBoxGivesTheKeyboardBackToTheCurrentPage) {
    ScenePanel* page = AddTextPage("", "");
    page->textEditor->SetSavePoint();
    frame->Raise();
    // The focus starts outside the page, so finding it there afterwards must come from the steps
    // that follow.
    frame->filterBox->SetFocus();
    RunPending();
    MessageRecorder boxes;
    // Whatever the box's parent, the page of the frame's notebook gets the focus.
    auto* settings = new wxDialog(frame, wxID_ANY, "Settings");
    ZeblinApp::ShowWarning(settings, "No objects selected.", "Warning");
    settings->Destroy();
    RunPending();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    wxWindow* focus = wxWindow::FindFocus();
    EXPECT_TRUE(focus == page || focus == page->textEditor)
        << (focus ? focus->GetName().utf8_string() : "none");
}
