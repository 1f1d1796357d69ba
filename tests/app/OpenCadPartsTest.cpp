// As a user would: File > Open a STEP file of three named parts on an assembly page; the page's item in
// the tree lists the three names, and a screenshot of the screen shows them beside the parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <wx/filefn.h>
#include <wx/treectrl.h>

#include "FrameTestSupport.h"
#include "scene/ScenePanel.h"
#include "support/CadFixtures.h"

using namespace zeblin::test;

namespace {

// The texts of the item's children in the tree, in their order.
std::vector<std::string> ChildTexts(wxTreeCtrl* tree, const wxTreeItemId& parent) {
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie))
        texts.push_back(tree->GetItemText(item).utf8_string());
    return texts;
}

}  // namespace

TEST(OpenCadPartsAsUser, AThreePartStepFileOnAnAssemblyPageShowsThePartNamesInTheTree) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    AppSettingsFixture app;
    TempDir dir;
    const std::string path = dir.File("pump.step");
    ASSERT_TRUE(WriteNamedStep(path, {{Box(0, 0, 0, 10, 10, 10), "Gehäuse"},
                                      {Box(20, 0, 0, 5, 5, 5), "Kühler"},
                                      {Box(40, 0, 0, 8, 4, 2), "Deckel"}}));

    ZeblinFrame* frame = MakeFrame();
    wxTheApp->SetTopWindow(frame);
    Scene3D* scene = OpenAssemblyFiles(frame, wxArrayString(1, wxString::FromUTF8(path)), 3);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->sceneKind, SceneKind::Assembly);
    ASSERT_EQ(scene->objects.size(), 3u);
    EXPECT_TRUE(boxes.Messages().empty());

    // The page's item is named after the file; its children are the parts, named as in the file.
    ASSERT_TRUE(scene->panel && scene->panel->treeItem.IsOk());
    wxTreeCtrl* tree = frame->sceneTree;
    EXPECT_EQ(tree->GetItemText(scene->panel->treeItem), "pump");
    EXPECT_EQ(ChildTexts(tree, scene->panel->treeItem),
              (std::vector<std::string>{"Gehäuse", "Kühler", "Deckel"}));
    for (const auto& object : scene->objects) {
        EXPECT_TRUE(object->isShape);
        EXPECT_EQ(tree->GetItemParent(object->treeItem), scene->panel->treeItem);
    }

    wxVTKRenderWindowInteractor* host = ReadyView(scene);
    ASSERT_TRUE(host);
    tree->ExpandAll();
    PumpFor(500);
    host->Render();
    const vtkSmartPointer<vtkImageData> view = CaptureWindow(host->GetRenderWindow());
    EXPECT_GT(ColouredPixels(view), 1000) << "the view shows no coloured part";
    // The whole screen, tree and view, to look at; the view alone where ImageMagick is missing.
    const std::string shot = dir.File("three-parts.png");
    if (std::system(("timeout -s KILL 20 import -window root " + shot + " >/dev/null 2>&1").c_str()) != 0)
        WriteScreenshot(view, shot);
    EXPECT_TRUE(wxFileExists(shot));
    if (const char* keep = std::getenv("ZEBLIN_KEEP_SCREENSHOT")) wxCopyFile(shot, keep);

    frame->Destroy();
    wxTheApp->SetTopWindow(nullptr);
    RunPending();
}
