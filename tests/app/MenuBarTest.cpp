/*
 * Checks the frame's scene, assembly and text menu bars against tables of expected entries. The
 * row functions write each bar down in menu order, and Flatten turns a live bar into a list of the
 * same shape, so the two can be compared index by index. Command and update handlers can't be read
 * from a menu item, so they are checked by unbinding them from the frame, which succeeds only
 * where such a binding exists. The remaining tests look up shortcuts through the item labels, send
 * the command of the attached bar, and build fresh bars to see a check mark follow an application
 * flag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <iterator>
#include <vector>

#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/accel.h>
#include <wx/fdrepdlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stockitem.h>

#include "FrameTestSupport.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

using Command = void (ZeblinFrame::*)(wxCommandEvent&);
using Rule = void (ZeblinFrame::*)(wxUpdateUIEvent&);
using F = ZeblinFrame;

// Marks a row whose id the toolkit allocates. The comparison then asks only that the id lies in
// the automatic range, since its value can differ between runs. No row has 0 as a real id.
constexpr int kAuto = 0;

// One menu entry as the bar must hold it; path is the menu title, then "/" and a submenu title.
struct Row {
    std::string path;
    std::string label;  // "-" for a separator
    std::string help;
    // Fixed ids are written as plain numbers in the tables, so a renumbered constant shows up as a
    // failure.
    int id = kAuto;
    bool check = false;
    // Null only for separators; every other row names a handler, because the comparison unbinds it
    // without testing for null.
    Command command = nullptr;
    // Null means that no update handler is looked for, not that its absence is checked.
    Rule rule = nullptr;
};

// A separator takes up a row like a real entry, so a missing or misplaced one shifts the rows
// after it and fails the comparison.
Row Sep(const std::string& path) {
    return {path, "-", "", -1, false, nullptr, nullptr};
}

// What can be read back from a live item. It has no handler fields, because wxMenuItem doesn't
// tell which functions are bound to its id.
struct Actual {
    std::string path, label, help;
    int id;
    bool check;
};

// Walks the menu depth first and appends to out. A submenu gets no entry of its own: it shows only
// in the path of its children, such as "&File/&Export", and these land where the submenu sits in
// its parent. The tables must list them at that same place. The id and help text of the submenu
// item itself are not recorded.
void Flatten(wxMenu* menu, const std::string& path, std::vector<Actual>& out) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) {
            // Uses the same values as Sep, in place of the id the toolkit gives to separators.
            out.push_back({path, "-", "", -1, false});
        } else if (wxMenu* sub = item->GetSubMenu()) {
            Flatten(sub, path + "/" + item->GetItemLabel().utf8_string(), out);
        } else {
            // GetItemLabel keeps the ampersand and the tab with the shortcut, so comparing labels
            // also covers mnemonics and accelerators.
            out.push_back({path, item->GetItemLabel().utf8_string(), item->GetHelp().utf8_string(),
                           item->GetId(), item->GetKind() == wxITEM_CHECK});
        }
    }
}

// The last five rows of every bar, shared by SceneRows and TextRows. The scene metadata entry is
// therefore expected in the text bar too, with its update rule.
std::vector<Row> HelpRows() {
    const std::string h = "&Help";
    return {{h, "&Documentation\tF1", "View reference guide.", wxID_HELP, false, &F::OnDocumentation},
            {h, "&Quick Reference", "Help on keyboard, mouse, and general usage.", kAuto, false,
             &F::OnQuickReference},
            {h, "Release &Notes", "", kAuto, false, &F::OnReleaseNotes},
            {h, "About This &Scene...", "Show scene metadata.", kAuto, false, &F::OnAboutScene,
             &F::OnUpdateViewCommand},
            {h, "&About...", "Application Info.", wxID_ABOUT, false, &F::OnAbout}};
}

// The four entries that open the File menu in every bar. New Assembly is the one without an update
// rule.
std::vector<Row> FileStartRows() {
    const std::string f = "&File";
    return {{f, "&New Assembly...\tCtrl+N", "Create an empty scene for CAD data preprocessing.", 10034, false,
             &F::OnNewAssembly},
            {f, "New &Text File...", "Create an empty text file.", 10035, false, &F::OnNewTextFile,
             &F::OnUpdateWhenIdle},
            {f, "&Open data file...\tCtrl+O", "", 10046, false, &F::OnOpenDataFile, &F::OnUpdateWhenIdle},
            {f, "&Open text file...", "", 10047, false, &F::OnOpenTextFile, &F::OnUpdateWhenIdle}};
}

// Expected rows of a scene-style bar, in the exact order in which Flatten meets them. With
// assembly set, the list gains one File entry and the 19 rows of the Object menu, so it has 85
// rows instead of 65, separators included.
std::vector<Row> SceneRows(bool assembly) {
    std::vector<Row> rows = FileStartRows();
    // Appends a braced group of rows, so each menu can be written as one block and the conditional
    // ones can be put in at their place.
    auto add = [&rows](std::vector<Row> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    const std::string f = "&File", x = "&File/&Export";
    // The Export submenu stands between the open commands and the screenshot entry, so its three
    // children are listed here, before the File menu goes on.
    add({{x, "&Analysis Data...", "", kAuto, false, &F::OnExportAnalysisData, &F::OnUpdateAnalysisData},
         {x, "Model as Point &Cloud...", "Convert CAD assembly to particle form.", kAuto, false,
          &F::OnModelAsPointCloud, &F::OnUpdateAssemblyCommand},
         {x, "&Selected Point Data...", "Save selected points in text file.", 10054, false,
          &F::OnSaveSelectedPointData, &F::OnUpdateDataCommand},
         {f, "&Save Screenshot...\tCtrl+I", "", kAuto, false, &F::OnSaveScreenshot, &F::OnUpdateScreenshot}});
    // This entry sits in the middle of the File menu, so it has to be added here: at any other
    // point the index of the following rows would no longer match.
    if (assembly)
        add({{f, "Save Assembl&y As...", "Save assembled CAD parts.", kAuto, false, &F::OnSaveAssemblyAs,
              &F::OnUpdateAssemblyCommand}});
    add({{f, "Save &Profile...", "", kAuto, false, &F::OnSaveProfile},
         {f, "Save Animation as &Movie...", "", 10004, false, &F::OnSaveMovie, &F::OnUpdateSaveMovie},
         {f, "Create Report...", "Create report of selected fields including graphic screenshots.", 10005,
          false, &F::OnCreateReport, &F::OnUpdateChartCommand},
         Sep(f),
         {f, "E&xit", "", wxID_EXIT, false, &F::OnMenuExit}});

    const std::string e = "&Edit";
    add({{e, "&Undo\tCtrl+Z", "Undo edit operation.", 10068, false, &F::OnUndo, &F::OnUpdateUndo},
         {e, "&Copy Screenshot to clipboard\tCtrl+C", "", 10003, false, &F::OnCopyScreenshot,
          &F::OnUpdateScreenshot},
         {e, "Settings...", "Change application and profile settings.", 10020, false, &F::OnSettings,
          &F::OnUpdateWhenIdle}});

    const std::string v = "&View";
    // The true in these rows asks for a check item. This menu must stay third in the bar, as the
    // test of the top-level menus looks it up at position 2.
    add({{v, "&Points", "View as points.", 10069, true, &F::OnViewPoints, &F::OnUpdateViewCommand},
         {v, "Sp&heres", "View as spheres.", 10070, true, &F::OnViewSpheres, &F::OnUpdateViewCommand},
         {v, "&Solid", "View as solid.", 10071, true, &F::OnViewSolid, &F::OnUpdateViewCommand},
         {v, "&Vectors", "View with vector augmentation.", 10072, true, &F::OnViewVectors,
          &F::OnUpdateDataCommand},
         {v, "&Wireframe", "View as wireframe.", 10073, true, &F::OnViewWireframe, &F::OnUpdateViewCommand},
         Sep(v),
         {v, "&Bounding Box", "Show simulation bounds.", 10080, true, &F::OnBoundingBox,
          &F::OnUpdateDataCommand},
         {v, "&Lighting", "Enable lighting.", 10081, true, &F::OnLighting, &F::OnUpdateViewCommand},
         {v, "S&calar Bar", "Show scalar bar.", 10082, true, &F::OnScalarBar, &F::OnUpdateDataCommand}});

    const std::string c = "&Camera";
    // One rule serves all six directions, but it is bound once for each id, so each row unbinds
    // its own.
    const Rule cam = &F::OnUpdateCameraView;
    // The ids run without a gap from Front, 10074, to Back, 10079. A later test loops from
    // ID_CAMERA_FRONT to ID_CAMERA_BACK and dereferences the item of each id in between, so a
    // missing one would crash it.
    add({{c, "Front\tCtrl+F", "View from front.", 10074, true, &F::OnCameraFront, cam},
         {c, "Left\tCtrl+L", "View from left.", 10075, true, &F::OnCameraLeft, cam},
         {c, "Right\tCtrl+R", "View from right.", 10076, true, &F::OnCameraRight, cam},
         {c, "Top\tCtrl+T", "View from top.", 10077, true, &F::OnCameraTop, cam},
         {c, "Bottom\tCtrl+B", "View from bottom.", 10078, true, &F::OnCameraBottom, cam},
         {c, "Back\tCtrl+E", "View from back.", 10079, true, &F::OnCameraBack, cam}});

    // The Object menu comes after Camera and before Tools, which keeps View and Camera at the same
    // positions in both scene-style bars.
    if (assembly) {
        const std::string o = "&Object", i = "&Object/&Insert Object";
        const Rule ins = &F::OnUpdateInsertObject;
        // The ten children of the Insert submenu come first because the submenu is the first item
        // of the Object menu.
        add({{i, "&Box...", "Insert a box.", 10023, false, &F::OnInsertBox, ins},
             {i, "&Cone/Frustum...", "Insert a cone or frustum.", 10024, false, &F::OnInsertCone, ins},
             {i, "&Extrusion...", "Insert an extruded surface.", 10025, false, &F::OnInsertExtrusion, ins},
             {i, "&Pipe/Circle...", "Insert a pipe or cicle.", 10026, false, &F::OnInsertPipe, ins},
             {i, "&Revolution...", "Insert a surface of revolution.", 10027, false, &F::OnInsertRevolution,
              ins},
             {i, "Solid P&late...", "Insert a solid plate.", 10028, false, &F::OnInsertSolidPlate, ins},
             {i, "Solid Dis&k...", "Insert a solid disk.", 10029, false, &F::OnInsertSolidDisk, ins},
             {i, "&Sphere...", "Insert a sphere.", 10030, false, &F::OnInsertSphere, ins},
             {i, "&Torus...", "Insert a torus.", 10031, false, &F::OnInsertTorus, ins},
             {i, "&Wedge...", "Insert a wedge.", 10032, false, &F::OnInsertWedge, ins},
             {o, "&Duplicate", "Duplicate selected objects.", 10040, false, &F::OnDuplicate,
              &F::OnUpdateSelectionCommand},
             Sep(o),
             {o, "Edit &Part Properties", "Edit part properties for analysis application.", 10018, false,
              &F::OnEditPartProperties, &F::OnUpdateEditPartProperties},
             Sep(o),
             {o, "&Reset Part Properties", "Reset all part propeties to defaults.", 10042, false,
              &F::OnResetPartProperties, &F::OnUpdateAssemblyCommand},
             {o, "Select by &Group Name...", "Select objects by group name.", 10044, false,
              &F::OnSelectByGroupName, &F::OnUpdateViewCommand},
             {o, "Set Object &Color...", "Set color of selected objects.", 10045, false, &F::OnSetObjectColor,
              &F::OnUpdateViewCommand},
             Sep(o),
             {o, "Delete\tDel", "Delete selected objects.", 10037, false, &F::OnDelete,
              &F::OnUpdateAssemblyCommand}});
    }

    const std::string t = "&Tools", a = "&Tools/&Analyze", b = "&Tools/Background &Mesh";
    const Rule boolean = &F::OnUpdateBooleanOperation;
    // Both submenus precede the plain Tools entries. The Add and Replace entries of the background
    // mesh share one handler and differ in their ids, 10060 and 10066, so each needs a binding of
    // its own.
    add({{a, "&Mesh", "Display a mesh's polygon type information.", 10061, false, &F::OnMeshInfo,
          &F::OnUpdateViewCommand},
         {a, "Point &Density...", "Calculate point density.", 10062, false, &F::OnPointDensity,
          &F::OnUpdateDataCommand},
         {b, "&Add...", "Add independent background mesh(es).", 10060, false, &F::OnBackgroundMeshAdd,
          &F::OnUpdateDataCommand},
         {b, "&Replace...", "Replace existing background mesh(es).", 10066, false, &F::OnBackgroundMeshAdd,
          &F::OnUpdateDataCommand},
         Sep(b),
         {b, "R&emove", "Remove background mesh(es).", 10065, false, &F::OnRemoveBackgroundMesh,
          &F::OnUpdateRemoveBackgroundMesh},
         {t, "&Points to Surface...", "Convert point cloud to surface with Delaunay Filter.", 10063, false,
          &F::OnPointsToSurface, &F::OnUpdateViewCommand},
         {t, "R&emove Outliers...", "Remove particles outside of the simulation bounds.", 10064, false,
          &F::OnRemoveOutliers, &F::OnUpdateDataCommand},
         Sep(t),
         {t, "Edit &Geometry...\tCtrl+G", "Change model geometry.", 10016, false, &F::OnEditGeometry,
          &F::OnUpdateSelectionCommand},
         Sep(t),
         {t, "&Difference",
          "Subtract intersecting parts of a cutting object from another object, and then delete the cutter.",
          10038, false, &F::OnDifference, boolean},
         {t, "Difference (cut &only)",
          "Subtract intersecting parts of a cutting object from another object, but preserve the cutter.",
          10039, false, &F::OnDifferenceCutOnly, boolean},
         {t, "&Intersect", "Create intersection of objects.", 10041, false, &F::OnIntersect, boolean},
         {t, "&Union", "Create union of objects.", 10043, false, &F::OnUnion, boolean},
         {t, "Split &Compounds", "Split compound objects into separate solids.", 10057, false,
          &F::OnSplitCompounds, &F::OnUpdateSelectionCommand},
         Sep(t),
         {t, "Create &Hollow Solid...", "Convert CAD outline object to hollow solid.", 10006, false,
          &F::OnHollowSolid, &F::OnUpdateHollowSolid},
         {t, "&Repair Shape...", "Fix inconsistencies in model data.", 10051, false, &F::OnRepairShape,
          &F::OnUpdateShapeRepair},
         {t, "Subdivide &Triangles...", "Apply triangle subdivision filter.", 10067, false,
          &F::OnSubdivideTriangles, &F::OnUpdateSelectionCommand},
         {t, "Subdivide &Faces...", "Split large faces.", 10058, false, &F::OnSubdivideFaces,
          &F::OnUpdateShapeRepair},
         {t, "Subdivide &Surfaces...", "Split surfaces with extreme angles.", 10059, false,
          &F::OnSubdivideSurfaces, &F::OnUpdateShapeRepair}});

    const std::string ch = "Ch&arts";
    // All chart entries have allocated ids, so they can be identified only by their place, label
    // and handler.
    add({{ch, "&Distribution Chart...", "Frequency distribution chart of selected variables.", kAuto, false,
          &F::OnDistributionChart, &F::OnUpdateChartCommand},
         {ch, "&Line Chart...", "Line chart of selected variables.", kAuto, false, &F::OnLineChart,
          &F::OnUpdateChartCommand},
         {ch, "Particle &History...", "Line chart of particle history.", kAuto, false, &F::OnParticleHistory,
          &F::OnUpdateParticleHistory},
         {ch, "&Scatter Diagram...", "Scatter Diagram for selected variables.", kAuto, false,
          &F::OnScatterDiagram, &F::OnUpdateChartCommand},
         {ch, "&Timeline Chart...", "Timeline statistical chart of selected fields.", kAuto, false,
          &F::OnTimelineChart, &F::OnUpdateTimelineChart}});

    const std::string w = "&Window";
    // Neither entry has an update rule. The check mark of the file browser entry is covered by the
    // last test, which builds new bars for it.
    add({{w, "&Reset Window Layout", "Restore default window layout.", 10053, false, &F::OnResetWindowLayout},
         {w, "Show &File Browser", "Show the file browser window.", 10056, true, &F::OnShowFileBrowser}});
    add(HelpRows());
    return rows;
}

// Expected rows of the text bar: the four shared File rows, nine of its own and the five Help
// rows, 18 in all. Save and Save As share a handler under different ids, 10011 and 10012.
std::vector<Row> TextRows() {
    std::vector<Row> rows = FileStartRows();
    const std::string f = "&File", s = "&Search";
    const std::vector<Row> more = {
        {f, "&Save File...\tCtrl+S", "", 10011, false, &F::OnSaveFile},
        {f, "Save File &As...", "", 10012, false, &F::OnSaveFile},
        Sep(f),
        {f, "E&xit", "", wxID_EXIT, false, &F::OnMenuExit},
        {s, "&Find...\tCtrl+F", "", 10013, false, &F::OnFind},
        {s, "Find &Next...\tF3", "", 10014, false, &F::OnFindNext},
        {s, "Find &Previous...\tShift+F3", "", 10015, false, &F::OnFindPrevious},
        {s, "&Replace...\tCtrl+H", "", 10019, false, &F::OnReplace},
        {s, "&Go To Line...\tCtrl+G", "", 10017, false, &F::OnGoToLine},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    // Kept in a variable because begin and end must come from the same vector; two calls of
    // HelpRows would give iterators into two different temporaries.
    const std::vector<Row> help = HelpRows();
    rows.insert(rows.end(), help.begin(), help.end());
    return rows;
}

// GetMenuLabel keeps the ampersands, so the titles compared include their mnemonics.
std::vector<std::string> Titles(wxMenuBar* bar) {
    std::vector<std::string> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) titles.push_back(bar->GetMenuLabel(i).utf8_string());
    return titles;
}

// The menu id that an accelerator of the bar runs, or wxID_NONE.
int IdOfAccelerator(wxMenuBar* bar, int flags, int key) {
    // Searches all menus in bar order and returns the first match. The path plays no part here, so
    // an empty one is passed.
    std::vector<Actual> items;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) Flatten(bar->GetMenu(i), "", items);
    for (const Actual& a : items) {
        // Leaves out separators, stored as -1, and allocated ids, which are negative in wxWidgets
        // as well. Only shortcuts of items with a fixed id can thus be found.
        if (a.id < 0) continue;
        // GetAccel builds a new entry from the label text after the tab and hands it to the
        // caller, or returns null if there is none; the unique_ptr frees it on each pass.
        std::unique_ptr<wxAcceleratorEntry> accel(bar->FindItem(a.id)->GetAccel());
        // The flags must be equal, not just contained: Ctrl+Shift+F would not count as Ctrl+F.
        if (accel && accel->GetFlags() == flags && accel->GetKeyCode() == key) return a.id;
    }
    return wxID_NONE;
}

// Gives each test a frame of its own. This matters because the binding test strips handlers from
// the frame, which would leave it useless for another test.
class MenuBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        // The settings fixture is made before the frame and released after it, so it covers the
        // frame's whole life.
        fixture = std::make_unique<AppSettingsFixture>();
        frame = MakeFrame();
    }
    void TearDown() override {
        // gtest calls TearDown even when SetUp ended early by a skip or a fatal failure, and then
        // there is no frame to close.
        if (frame) {
            // The forced close can't be vetoed. wxWidgets deletes a top-level window later, not
            // within the call, so pending work is run before the settings fixture goes.
            frame->Close(true);
            RunPending();
        }
        fixture.reset();
    }
    std::unique_ptr<AppSettingsFixture> fixture;
    // Not owned here: the toolkit deletes the frame after Close.
    ZeblinFrame* frame = nullptr;
};

}  // namespace

TEST_F(MenuBarTest, TopLevelMenusOfEachBar) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Titles(frame->sceneMenuBar),
              (V{"&File", "&Edit", "&View", "&Camera", "&Tools", "Ch&arts", "&Window", "&Help"}));
    EXPECT_EQ(Titles(frame->assemblyMenuBar),
              (V{"&File", "&Edit", "&View", "&Camera", "&Object", "&Tools", "Ch&arts", "&Window", "&Help"}));
    EXPECT_EQ(Titles(frame->textMenuBar), (V{"&File", "&Search", "&Help"}));
    // The page state reads the View and Camera menus by position.
    for (wxMenuBar* bar : {frame->sceneMenuBar, frame->assemblyMenuBar}) {
        // Positions count from 0, so 2 is View and 3 is Camera. FindItem on the single menu, not
        // on the bar, proves that the item is in that very menu.
        EXPECT_TRUE(bar->GetMenu(2)->FindItem(ID_VIEW_POINTS));
        EXPECT_TRUE(bar->GetMenu(3)->FindItem(ID_CAMERA_FRONT));
    }
}

TEST_F(MenuBarTest, EveryItemWithItsIdKindLabelHelpAndBindings) {
    // Entries shared by the bars appear in several tables. New Assembly, 10034, is in all three,
    // so its handler has to be bound three times for the three passes to succeed.
    const std::vector<std::pair<wxMenuBar*, std::vector<Row>>> bars = {
        {frame->sceneMenuBar, SceneRows(false)},
        {frame->assemblyMenuBar, SceneRows(true)},
        {frame->textMenuBar, TextRows()},
    };
    for (const auto& [bar, rows] : bars) {
        std::vector<Actual> actual;
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            Flatten(bar->GetMenu(i), bar->GetMenuLabel(i).utf8_string(), actual);
        // Fatal on purpose: the loop below indexes actual by the row number and would read past
        // its end if the bar were shorter than the table.
        ASSERT_EQ(actual.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const Actual& a = actual[i];
            // Adds the row's path and label to any failure message below, which would otherwise
            // show only the differing values.
            SCOPED_TRACE(r.path + " " + r.label);
            EXPECT_EQ(a.path, r.path);
            EXPECT_EQ(a.label, r.label);
            // A separator has no help text, kind or handler to compare, and its null command must
            // not reach Unbind.
            if (r.label == "-") continue;
            // The toolkit gives a stock item without help text its own ("Quit this program" for Exit).
            const std::string help =
                r.help.empty() && wxIsStockID(r.id) ? wxGetStockHelpString(r.id).utf8_string() : r.help;
            EXPECT_EQ(a.help, help);
            EXPECT_EQ(a.check, r.check);
            if (r.id == kAuto) {
                EXPECT_TRUE(a.id >= wxID_AUTO_LOWEST && a.id <= wxID_AUTO_HIGHEST) << a.id;
            } else {
                EXPECT_EQ(a.id, r.id);
            }
            // Each bar bound its own items: taking the binding away finds it once per bar.
            EXPECT_TRUE(frame->Unbind(wxEVT_MENU, r.command, frame, a.id));
            // The id is taken from the live item, as for the command, because the table doesn't
            // know allocated ids.
            if (r.rule) {
                EXPECT_TRUE(frame->Unbind(wxEVT_UPDATE_UI, r.rule, frame, a.id));
            }
        }
    }
    // The part-properties rule is bound also while the Tools menu is built, once per scene-style bar.
    EXPECT_TRUE(
        frame->Unbind(wxEVT_UPDATE_UI, &F::OnUpdateEditPartProperties, frame, ID_EDIT_PART_PROPERTIES));
    // Two calls for two bindings: each Unbind removes one. The loop has already used up the
    // binding that belongs to the Object menu's own row.
    EXPECT_TRUE(
        frame->Unbind(wxEVT_UPDATE_UI, &F::OnUpdateEditPartProperties, frame, ID_EDIT_PART_PROPERTIES));
}

// The same key may run different commands in different bars, because only the attached bar's
// shortcuts are active. Each bar is searched by itself here, whichever one is attached.
TEST_F(MenuBarTest, CtrlFFindsOnTextPagesAndLooksFromTheFrontOnScenePages) {
    EXPECT_EQ(IdOfAccelerator(frame->textMenuBar, wxACCEL_CTRL, 'F'), ID_FIND);
    EXPECT_EQ(IdOfAccelerator(frame->sceneMenuBar, wxACCEL_CTRL, 'F'), ID_CAMERA_FRONT);
    EXPECT_EQ(IdOfAccelerator(frame->assemblyMenuBar, wxACCEL_CTRL, 'F'), ID_CAMERA_FRONT);
    // Ctrl+G: geometry editing in the scene bars, go to line in the text bar.
    EXPECT_EQ(IdOfAccelerator(frame->textMenuBar, wxACCEL_CTRL, 'G'), ID_GO_TO_LINE);
    EXPECT_EQ(IdOfAccelerator(frame->assemblyMenuBar, wxACCEL_CTRL, 'G'), ID_EDIT_GEOMETRY);
}

TEST_F(MenuBarTest, CtrlFOfTheAttachedBarFindsInTextAndLooksFromTheFrontAtScenes) {
    // What the accelerator of the attached bar sends, as the toolkit sends it.
    auto pressCtrlF = [this] {
        // Looks in the bar attached at the time of the call, so the same lambda runs the camera
        // command on a scene page and the search on a text page.
        const int id = IdOfAccelerator(frame->GetMenuBar(), wxACCEL_CTRL, 'F');
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->ProcessWindowEvent(command);
        RunPending();
    };
    auto* page = new ScenePanel(frame, SceneKind::TimeSeries, nullptr);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    page->scene = std::make_unique<Scene3D>(page, sizer, std::make_shared<Profile>());
    // Adding the page as the selected one makes the frame change its bar; this is confirmed before
    // the shortcut is tried.
    frame->notebook->AddPage(page, "scene", true);
    RunPending();
    ASSERT_EQ(frame->GetMenuBar(), frame->sceneMenuBar);
    // Starts from the top view, so the checks below can't pass merely because the front view was
    // there from the beginning.
    frame->SetCameraView(ID_CAMERA_TOP, 0, 1, 0);
    pressCtrlF();
    // Exactly one of the six directions may be checked: Front must gain the mark and Top must lose
    // it.
    for (int id = ID_CAMERA_FRONT; id <= ID_CAMERA_BACK; ++id)
        EXPECT_EQ(frame->sceneMenuBar->FindItem(id)->IsChecked(), id == ID_CAMERA_FRONT) << id;
    // The direction is a plain array, so its three numbers are copied into a vector to be compared
    // by value; comparing the array itself would compare addresses.
    EXPECT_EQ(std::vector<double>(page->scene->viewDirection, page->scene->viewDirection + 3),
              (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(frame->findDialog, nullptr);

    wxCommandEvent none;
    // Called directly with an empty event, as only the resulting text page and its bar matter
    // here.
    frame->OnNewTextFile(none);
    RunPending();
    ASSERT_EQ(frame->GetMenuBar(), frame->textMenuBar);
    pressCtrlF();
    // Fatal, since the next line dereferences the dialog.
    ASSERT_NE(frame->findDialog, nullptr);
    EXPECT_TRUE(frame->findDialog->IsShown());
    EXPECT_EQ(std::vector<double>(page->scene->viewDirection, page->scene->viewDirection + 3),
              (std::vector<double>{0, 0, 1}));
}

TEST_F(MenuBarTest, ShowFileBrowserIsCheckedByTheApplicationFlag) {
    for (bool shown : {true, false}) {
        wxGetApp().showFileBrowser = shown;
        // The flag is read while a bar is built, so each pass makes a new one. It is never
        // attached to the frame, so the test owns it and must delete it.
        std::unique_ptr<wxMenuBar> bar(frame->CreateMenuBar(0));
        EXPECT_EQ(bar->FindItem(ID_SHOW_FILE_BROWSER)->IsChecked(), shown);
    }
    // The application object outlives this test, so the flag is left at true for the tests that
    // follow.
    wxGetApp().showFileBrowser = true;
}
