// The command vocabulary of the main frame: the static event table, the three menu bars with their
// run-time bindings, the toolbar's bindings and the enabling rules of the commands.
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>

#include "app/CommandRules.h"
#include "base/FrameEvents.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "scene/EditAction.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

// clang-format off
wxBEGIN_EVENT_TABLE(ZeblinFrame, wxFrame)
    EVT_COMMAND(wxID_ANY, EVT_LOG_MESSAGE, ZeblinFrame::OnLogMessage)
    EVT_COMMAND(wxID_ANY, EVT_ERROR_MESSAGE, ZeblinFrame::OnErrorMessage)
    EVT_COMMAND(wxID_ANY, EVT_LOAD_FINISHED, ZeblinFrame::OnLoadFinished)
    EVT_COMMAND(wxID_ANY, EVT_OPEN_DROPPED_FILES, ZeblinFrame::OnOpenDroppedFiles)
    EVT_COMMAND(wxID_ANY, EVT_REDRAW_SCENE, ZeblinFrame::OnRedrawScene)
    EVT_COMMAND(wxID_ANY, EVT_PAGE_STATUS, ZeblinFrame::OnPageStatus)
    EVT_COMMAND(wxID_ANY, EVT_SYNC_UI, ZeblinFrame::OnSyncUI)
    EVT_TIMER(ID_FRAME, ZeblinFrame::OnTimer)
    EVT_DIRCTRL_FILEACTIVATED(wxID_ANY, ZeblinFrame::OnBrowserFileActivated)
    EVT_FSWATCHER(wxID_ANY, ZeblinFrame::OnFileSystemChanged)
    EVT_CHOICE(wxID_ANY, ZeblinFrame::OnRecentFolderChoice)
    EVT_AUINOTEBOOK_PAGE_CLOSE(wxID_ANY, ZeblinFrame::OnPageClose)
    EVT_AUINOTEBOOK_PAGE_CHANGED(wxID_ANY, ZeblinFrame::OnPageChanged)
    EVT_AUINOTEBOOK_PAGE_CHANGING(wxID_ANY, ZeblinFrame::OnPageChanging)
    EVT_TREE_END_LABEL_EDIT(wxID_ANY, ZeblinFrame::OnTreeEndLabelEdit)
    EVT_TREE_SEL_CHANGED(wxID_ANY, ZeblinFrame::OnTreeSelChanged)
    EVT_FIND(wxID_ANY, ZeblinFrame::OnFindDialogEvent)
    EVT_FIND_NEXT(wxID_ANY, ZeblinFrame::OnFindDialogEvent)
    EVT_FIND_REPLACE(wxID_ANY, ZeblinFrame::OnFindDialogEvent)
    EVT_FIND_REPLACE_ALL(wxID_ANY, ZeblinFrame::OnFindDialogEvent)
    EVT_FIND_CLOSE(wxID_ANY, ZeblinFrame::OnFindDialogEvent)
    EVT_CLOSE(ZeblinFrame::OnClose)
    EVT_SIZE(ZeblinFrame::OnSize)
wxEND_EVENT_TABLE();
// clang-format on

namespace {

using Command = void (ZeblinFrame::*)(wxCommandEvent&);
using UpdateRule = void (ZeblinFrame::*)(wxUpdateUIEvent&);

// Appends one item and binds its command and, where it has one, its enabling rule for the item's own
// identifier (wxID_ANY lets the toolkit give the item one).
wxMenuItem* AddItem(ZeblinFrame* frame, wxMenu* menu, int id, const wxString& label, const wxString& help,
                    Command command, UpdateRule rule = nullptr, wxItemKind kind = wxITEM_NORMAL) {
    // The item has to exist before the two binds, because with wxID_ANY its identifier is settled
    // only when the menu creates it. The menu owns the item from here on, so the pointer returned
    // is for adjusting it, not for deleting it.
    wxMenuItem* item = menu->Append(id, label, help, kind);
    // Binds by the item's real identifier, not by the id argument. Passing wxID_ANY on to Bind
    // would match the menu command of every item, and this one handler would then answer for the
    // whole menu bar.
    frame->Bind(wxEVT_MENU, command, frame, item->GetId());
    // Without a rule no update handler is bound here, and the item stays enabled unless other code
    // binds one for its identifier or disables it.
    if (rule) frame->Bind(wxEVT_UPDATE_UI, rule, frame, item->GetId());
    return item;
}

}  // namespace

// Builds a menu bar for one kind of page and binds its commands as it goes. Mode 4 gives File,
// Search and Help. Any other value gives File, Edit, View, Camera, Tools, Charts, Window and Help,
// and mode 1 adds Object between Camera and Tools. The bar comes back unattached, so the caller
// must hand it to a frame or delete it. The bindings sit on the frame, not on the bar, and
// therefore outlast a change of bar.
wxMenuBar* ZeblinFrame::CreateMenuBar(int mode) {
    auto* bar = new wxMenuBar;
    const bool assembly = mode == 1;
    // Supplies the frame to AddItem and repeats its default arguments, since all eight are passed
    // on explicitly.
    auto add = [this](wxMenu* menu, int id, const wxString& label, const wxString& help, Command command,
                      UpdateRule rule = nullptr, wxItemKind kind = wxITEM_NORMAL) {
        return AddItem(this, menu, id, label, help, command, rule, kind);
    };

    // These first four items are common to all modes. What follows them depends on the mode, so an
    // item meant for every bar belongs here, before the branch.
    auto* file = new wxMenu;
    // Carries no enabling rule, unlike the three items after it, which follow the WhenIdle rule
    // and can be greyed out by the state of the current scene.
    add(file, ID_NEW_ASSEMBLY, _("&New Assembly...\tCtrl+N"),
        _("Create an empty scene for CAD data preprocessing."), &ZeblinFrame::OnNewAssembly);
    add(file, ID_NEW_TEXT_FILE, _("New &Text File..."), _("Create an empty text file."),
        &ZeblinFrame::OnNewTextFile, &ZeblinFrame::OnUpdateWhenIdle);
    add(file, ID_OPEN_FILE, _("&Open data file...\tCtrl+O"), wxString(), &ZeblinFrame::OnOpenDataFile,
        &ZeblinFrame::OnUpdateWhenIdle);
    add(file, ID_OPEN_TEXT_FILE, _("&Open text file..."), wxString(), &ZeblinFrame::OnOpenTextFile,
        &ZeblinFrame::OnUpdateWhenIdle);

    // The text bar. None of the items added in this branch has an enabling rule, so they do not
    // depend on a scene state.
    if (mode == 4) {
        // Save and Save As go to the same handler. The identifier in the event is what tells them
        // apart, so the two must keep different ones.
        add(file, ID_SAVE_FILE, _("&Save File...\tCtrl+S"), wxString(), &ZeblinFrame::OnSaveFile);
        add(file, ID_SAVE_FILE_AS, _("Save File &As..."), wxString(), &ZeblinFrame::OnSaveFile);
        file->AppendSeparator();
        add(file, wxID_EXIT, _("E&xit"), wxString(), &ZeblinFrame::OnMenuExit);
        bar->Append(file, _("&File"));

        auto* search = new wxMenu;
        // Ctrl+F here and Ctrl+G below are used again in the other branch, for the front camera
        // and Edit Geometry. They do not collide because one bar never holds both branches; moving
        // such an item into the common part would make the shortcut ambiguous.
        add(search, ID_FIND, _("&Find...\tCtrl+F"), wxString(), &ZeblinFrame::OnFind);
        add(search, ID_FIND_NEXT, _("Find &Next...\tF3"), wxString(), &ZeblinFrame::OnFindNext);
        add(search, ID_FIND_PREVIOUS, _("Find &Previous...\tShift+F3"), wxString(),
            &ZeblinFrame::OnFindPrevious);
        add(search, ID_REPLACE, _("&Replace...\tCtrl+H"), wxString(), &ZeblinFrame::OnReplace);
        add(search, ID_GO_TO_LINE, _("&Go To Line...\tCtrl+G"), wxString(), &ZeblinFrame::OnGoToLine);
        bar->Append(search, _("&Search"));
    } else {
        // The longer name is needed because export is a reserved word in C++. The submenu appears
        // with and without an assembly, and the rules of its items decide what can be used: point
        // cloud export follows the AssemblyCommand rule, while selected points follow DataCommand.
        auto* exportMenu = new wxMenu;
        add(exportMenu, wxID_ANY, _("&Analysis Data..."), wxString(), &ZeblinFrame::OnExportAnalysisData,
            &ZeblinFrame::OnUpdateAnalysisData);
        add(exportMenu, wxID_ANY, _("Model as Point &Cloud..."), _("Convert CAD assembly to particle form."),
            &ZeblinFrame::OnModelAsPointCloud, &ZeblinFrame::OnUpdateAssemblyCommand);
        add(exportMenu, ID_SAVE_SELECTED_POINT_DATA, _("&Selected Point Data..."),
            _("Save selected points in text file."), &ZeblinFrame::OnSaveSelectedPointData,
            &ZeblinFrame::OnUpdateDataCommand);
        file->AppendSubMenu(exportMenu, _("&Export"));
        // An item made with wxID_ANY gets its number at run time, so other code cannot refer to it
        // by a constant. Commands that are addressed elsewhere need an identifier of their own, as
        // the clipboard version of this command has.
        add(file, wxID_ANY, _("&Save Screenshot...\tCtrl+I"), wxString(), &ZeblinFrame::OnSaveScreenshot,
            &ZeblinFrame::OnUpdateScreenshot);
        // Left out of the bar entirely outside mode 1, instead of being shown greyed. Inside the
        // assembly bar its rule still decides whether it is enabled.
        if (assembly)
            add(file, wxID_ANY, _("Save Assembl&y As..."), _("Save assembled CAD parts."),
                &ZeblinFrame::OnSaveAssemblyAs, &ZeblinFrame::OnUpdateAssemblyCommand);
        add(file, wxID_ANY, _("Save &Profile..."), wxString(), &ZeblinFrame::OnSaveProfile);
        add(file, ID_SAVE_MOVIE, _("Save Animation as &Movie..."), wxString(), &ZeblinFrame::OnSaveMovie,
            &ZeblinFrame::OnUpdateSaveMovie);
        add(file, ID_CREATE_REPORT, _("Create Report..."),
            _("Create report of selected fields including graphic screenshots."),
            &ZeblinFrame::OnCreateReport, &ZeblinFrame::OnUpdateChartCommand);
        file->AppendSeparator();
        // The stock identifiers for Exit and About let the toolkit place these items where the
        // platform expects them, such as the application menu on macOS. Replacing them with
        // private numbers would lose that.
        add(file, wxID_EXIT, _("E&xit"), wxString(), &ZeblinFrame::OnMenuExit);
        bar->Append(file, _("&File"));

        auto* edit = new wxMenu;
        // The label given here is just the starting text. OnUpdateUndo sets a new one from the
        // scene's last undo action each time the item is updated.
        add(edit, ID_UNDO, _("&Undo\tCtrl+Z"), _("Undo edit operation."), &ZeblinFrame::OnUndo,
            &ZeblinFrame::OnUpdateUndo);
        add(edit, ID_COPY_SCREENSHOT, _("&Copy Screenshot to clipboard\tCtrl+C"), wxString(),
            &ZeblinFrame::OnCopyScreenshot, &ZeblinFrame::OnUpdateScreenshot);
        // Changing this identifier or its handler also changes the toolbar button that shares it,
        // because the frame dispatches by number and does not see which of the two was clicked.
        add(edit, ID_SETTINGS, _("Settings..."), _("Change application and profile settings."),
            &ZeblinFrame::OnSettings, &ZeblinFrame::OnUpdateWhenIdle);
        bar->Append(edit, _("&Edit"));

        auto* view = new wxMenu;
        // Check items, not radio items, so the toolkit toggles the clicked one and leaves its
        // neighbours alone. The update rules used here call Enable and not Check; they do not
        // correct a tick, so code that changes a view mode has to set the ticks itself.
        const wxItemKind check = wxITEM_CHECK;
        add(view, ID_VIEW_POINTS, _("&Points"), _("View as points."), &ZeblinFrame::OnViewPoints,
            &ZeblinFrame::OnUpdateViewCommand, check);
        add(view, ID_VIEW_SPHERES, _("Sp&heres"), _("View as spheres."), &ZeblinFrame::OnViewSpheres,
            &ZeblinFrame::OnUpdateViewCommand, check);
        add(view, ID_VIEW_SOLID, _("&Solid"), _("View as solid."), &ZeblinFrame::OnViewSolid,
            &ZeblinFrame::OnUpdateViewCommand, check);
        // Vectors, Bounding Box and Scalar Bar follow the DataCommand rule, while the other
        // entries of this menu follow ViewCommand. Keep the distinction when adding an entry,
        // since the two rules are evaluated separately.
        add(view, ID_VIEW_VECTORS, _("&Vectors"), _("View with vector augmentation."),
            &ZeblinFrame::OnViewVectors, &ZeblinFrame::OnUpdateDataCommand, check);
        add(view, ID_VIEW_WIREFRAME, _("&Wireframe"), _("View as wireframe."), &ZeblinFrame::OnViewWireframe,
            &ZeblinFrame::OnUpdateViewCommand, check);
        view->AppendSeparator();
        add(view, ID_BOUNDING_BOX, _("&Bounding Box"), _("Show simulation bounds."),
            &ZeblinFrame::OnBoundingBox, &ZeblinFrame::OnUpdateDataCommand, check);
        add(view, ID_LIGHTING, _("&Lighting"), _("Enable lighting."), &ZeblinFrame::OnLighting,
            &ZeblinFrame::OnUpdateViewCommand, check);
        add(view, ID_SCALAR_BAR, _("S&calar Bar"), _("Show scalar bar."), &ZeblinFrame::OnScalarBar,
            &ZeblinFrame::OnUpdateDataCommand, check);
        bar->Append(view, _("&View"));

        auto* camera = new wxMenu;
        // All six camera items share this rule. The handlers at the end of the file pass the same
        // identifiers to SetCameraView, so an item's number and its handler have to be changed
        // together.
        const UpdateRule cam = &ZeblinFrame::OnUpdateCameraView;
        add(camera, ID_CAMERA_FRONT, _("Front\tCtrl+F"), _("View from front."), &ZeblinFrame::OnCameraFront,
            cam, check);
        add(camera, ID_CAMERA_LEFT, _("Left\tCtrl+L"), _("View from left."), &ZeblinFrame::OnCameraLeft, cam,
            check);
        add(camera, ID_CAMERA_RIGHT, _("Right\tCtrl+R"), _("View from right."), &ZeblinFrame::OnCameraRight,
            cam, check);
        add(camera, ID_CAMERA_TOP, _("Top\tCtrl+T"), _("View from top."), &ZeblinFrame::OnCameraTop, cam,
            check);
        add(camera, ID_CAMERA_BOTTOM, _("Bottom\tCtrl+B"), _("View from bottom."),
            &ZeblinFrame::OnCameraBottom, cam, check);
        add(camera, ID_CAMERA_BACK, _("Back\tCtrl+E"), _("View from back."), &ZeblinFrame::OnCameraBack, cam,
            check);
        bar->Append(camera, _("&Camera"));

        // The menus are created inside the branch because a menu belongs to nobody until it is
        // appended. Created outside it, they would leak whenever the bar is built without the
        // Object menu.
        if (assembly) {
            auto* object = new wxMenu;
            auto* insert = new wxMenu;
            // One rule for all the insert commands: they become available or unavailable together,
            // and a new primitive should be added with the same rule.
            const UpdateRule ins = &ZeblinFrame::OnUpdateInsertObject;
            add(insert, ID_INSERT_BOX, _("&Box..."), _("Insert a box."), &ZeblinFrame::OnInsertBox, ins);
            add(insert, ID_INSERT_CONE, _("&Cone/Frustum..."), _("Insert a cone or frustum."),
                &ZeblinFrame::OnInsertCone, ins);
            add(insert, ID_INSERT_EXTRUSION, _("&Extrusion..."), _("Insert an extruded surface."),
                &ZeblinFrame::OnInsertExtrusion, ins);
            add(insert, ID_INSERT_PIPE, _("&Pipe/Circle..."), _("Insert a pipe or cicle."),
                &ZeblinFrame::OnInsertPipe, ins);
            add(insert, ID_INSERT_REVOLUTION, _("&Revolution..."), _("Insert a surface of revolution."),
                &ZeblinFrame::OnInsertRevolution, ins);
            add(insert, ID_INSERT_SOLID_PLATE, _("Solid P&late..."), _("Insert a solid plate."),
                &ZeblinFrame::OnInsertSolidPlate, ins);
            add(insert, ID_INSERT_SOLID_DISK, _("Solid Dis&k..."), _("Insert a solid disk."),
                &ZeblinFrame::OnInsertSolidDisk, ins);
            add(insert, ID_INSERT_SPHERE, _("&Sphere..."), _("Insert a sphere."),
                &ZeblinFrame::OnInsertSphere, ins);
            add(insert, ID_INSERT_TORUS, _("&Torus..."), _("Insert a torus."), &ZeblinFrame::OnInsertTorus,
                ins);
            add(insert, ID_INSERT_WEDGE, _("&Wedge..."), _("Insert a wedge."), &ZeblinFrame::OnInsertWedge,
                ins);
            // From this call the parent menu owns the submenu and deletes it with itself. The same
            // holds for the other submenus and for the menus appended to the bar.
            object->AppendSubMenu(insert, _("&Insert Object"));
            add(object, ID_DUPLICATE, _("&Duplicate"), _("Duplicate selected objects."),
                &ZeblinFrame::OnDuplicate, &ZeblinFrame::OnUpdateSelectionCommand);
            object->AppendSeparator();
            add(object, ID_EDIT_PART_PROPERTIES, _("Edit &Part Properties"),
                _("Edit part properties for analysis application."), &ZeblinFrame::OnEditPartProperties,
                &ZeblinFrame::OnUpdateEditPartProperties);
            object->AppendSeparator();
            add(object, ID_RESET_PART_PROPERTIES, _("&Reset Part Properties"),
                _("Reset all part propeties to defaults."), &ZeblinFrame::OnResetPartProperties,
                &ZeblinFrame::OnUpdateAssemblyCommand);
            add(object, ID_SELECT_BY_GROUP_NAME, _("Select by &Group Name..."),
                _("Select objects by group name."), &ZeblinFrame::OnSelectByGroupName,
                &ZeblinFrame::OnUpdateViewCommand);
            add(object, ID_SET_OBJECT_COLOR, _("Set Object &Color..."), _("Set color of selected objects."),
                &ZeblinFrame::OnSetObjectColor, &ZeblinFrame::OnUpdateViewCommand);
            object->AppendSeparator();
            add(object, ID_DELETE, _("Delete\tDel"), _("Delete selected objects."), &ZeblinFrame::OnDelete,
                &ZeblinFrame::OnUpdateAssemblyCommand);
            bar->Append(object, _("&Object"));
        }

        auto* tools = new wxMenu;
        // Analyze and Background Mesh are filled first and attached afterwards. Their place in
        // Tools is set by the AppendSubMenu call, not by where they are created.
        auto* analyze = new wxMenu;
        add(analyze, ID_MESH_INFO, _("&Mesh"), _("Display a mesh's polygon type information."),
            &ZeblinFrame::OnMeshInfo, &ZeblinFrame::OnUpdateViewCommand);
        add(analyze, ID_POINT_DENSITY, _("Point &Density..."), _("Calculate point density."),
            &ZeblinFrame::OnPointDensity, &ZeblinFrame::OnUpdateDataCommand);
        tools->AppendSubMenu(analyze, _("&Analyze"));
        auto* background = new wxMenu;
        add(background, ID_BACKGROUND_MESH_ADD, _("&Add..."), _("Add independent background mesh(es)."),
            &ZeblinFrame::OnBackgroundMeshAdd, &ZeblinFrame::OnUpdateDataCommand);
        // Replace runs the same handler as Add, so the identifier carried by the event is the only
        // difference between the two commands.
        add(background, ID_BACKGROUND_MESH_REPLACE, _("&Replace..."),
            _("Replace existing background mesh(es)."), &ZeblinFrame::OnBackgroundMeshAdd,
            &ZeblinFrame::OnUpdateDataCommand);
        background->AppendSeparator();
        // Has a rule of its own instead of DataCommand. The scene state records in
        // hasBackgroundMesh whether a background mesh actor exists, which is what a removal
        // depends on.
        add(background, ID_REMOVE_BACKGROUND_MESH, _("R&emove"), _("Remove background mesh(es)."),
            &ZeblinFrame::OnRemoveBackgroundMesh, &ZeblinFrame::OnUpdateRemoveBackgroundMesh);
        tools->AppendSubMenu(background, _("Background &Mesh"));
        add(tools, ID_POINTS_TO_SURFACE, _("&Points to Surface..."),
            _("Convert point cloud to surface with Delaunay Filter."), &ZeblinFrame::OnPointsToSurface,
            &ZeblinFrame::OnUpdateViewCommand);
        add(tools, ID_REMOVE_OUTLIERS, _("R&emove Outliers..."),
            _("Remove particles outside of the simulation bounds."), &ZeblinFrame::OnRemoveOutliers,
            &ZeblinFrame::OnUpdateDataCommand);
        tools->AppendSeparator();
        add(tools, ID_EDIT_GEOMETRY, _("Edit &Geometry...\tCtrl+G"), _("Change model geometry."),
            &ZeblinFrame::OnEditGeometry, &ZeblinFrame::OnUpdateSelectionCommand);
        // Part properties keep their enabling in every bar, though only the assembly bar shows the item.
        Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateEditPartProperties, this, ID_EDIT_PART_PROPERTIES);
        tools->AppendSeparator();
        // The four operations that combine objects share this rule. Split Compounds, just below
        // them, works on a selection and takes the selection rule instead.
        const UpdateRule boolean = &ZeblinFrame::OnUpdateBooleanOperation;
        add(tools, ID_DIFFERENCE, _("&Difference"),
            _("Subtract intersecting parts of a cutting object from another object, and then delete the "
              "cutter."),
            &ZeblinFrame::OnDifference, boolean);
        // A separate handler from Difference, not a flag on it: the choice between deleting and
        // preserving the cutter is made by which function is bound.
        add(tools, ID_DIFFERENCE_CUT_ONLY, _("Difference (cut &only)"),
            _("Subtract intersecting parts of a cutting object from another object, but preserve the "
              "cutter."),
            &ZeblinFrame::OnDifferenceCutOnly, boolean);
        add(tools, ID_INTERSECT, _("&Intersect"), _("Create intersection of objects."),
            &ZeblinFrame::OnIntersect, boolean);
        add(tools, ID_UNION, _("&Union"), _("Create union of objects."), &ZeblinFrame::OnUnion, boolean);
        add(tools, ID_SPLIT_COMPOUNDS, _("Split &Compounds"),
            _("Split compound objects into separate solids."), &ZeblinFrame::OnSplitCompounds,
            &ZeblinFrame::OnUpdateSelectionCommand);
        tools->AppendSeparator();
        add(tools, ID_HOLLOW_SOLID, _("Create &Hollow Solid..."),
            _("Convert CAD outline object to hollow solid."), &ZeblinFrame::OnHollowSolid,
            &ZeblinFrame::OnUpdateHollowSolid);
        // Repair, Subdivide Faces and Subdivide Surfaces use the ShapeRepair rule, whereas
        // Subdivide Triangles uses the plain selection rule. The scene state's
        // allSelectedHaveShapes exists to let rules distinguish selected objects with a CAD shape
        // from those without one.
        add(tools, ID_REPAIR_SHAPE, _("&Repair Shape..."), _("Fix inconsistencies in model data."),
            &ZeblinFrame::OnRepairShape, &ZeblinFrame::OnUpdateShapeRepair);
        add(tools, ID_SUBDIVIDE_TRIANGLES, _("Subdivide &Triangles..."),
            _("Apply triangle subdivision filter."), &ZeblinFrame::OnSubdivideTriangles,
            &ZeblinFrame::OnUpdateSelectionCommand);
        add(tools, ID_SUBDIVIDE_FACES, _("Subdivide &Faces..."), _("Split large faces."),
            &ZeblinFrame::OnSubdivideFaces, &ZeblinFrame::OnUpdateShapeRepair);
        add(tools, ID_SUBDIVIDE_SURFACES, _("Subdivide &Surfaces..."),
            _("Split surfaces with extreme angles."), &ZeblinFrame::OnSubdivideSurfaces,
            &ZeblinFrame::OnUpdateShapeRepair);
        bar->Append(tools, _("&Tools"));

        auto* charts = new wxMenu;
        // Shared by the distribution, line and scatter charts here and by Create Report in the
        // File menu. Particle History and Timeline Chart have their own rules, so a change to this
        // one does not reach them.
        const UpdateRule chart = &ZeblinFrame::OnUpdateChartCommand;
        add(charts, wxID_ANY, _("&Distribution Chart..."),
            _("Frequency distribution chart of selected variables."), &ZeblinFrame::OnDistributionChart,
            chart);
        add(charts, wxID_ANY, _("&Line Chart..."), _("Line chart of selected variables."),
            &ZeblinFrame::OnLineChart, chart);
        add(charts, wxID_ANY, _("Particle &History..."), _("Line chart of particle history."),
            &ZeblinFrame::OnParticleHistory, &ZeblinFrame::OnUpdateParticleHistory);
        add(charts, wxID_ANY, _("&Scatter Diagram..."), _("Scatter Diagram for selected variables."),
            &ZeblinFrame::OnScatterDiagram, chart);
        add(charts, wxID_ANY, _("&Timeline Chart..."), _("Timeline statistical chart of selected fields."),
            &ZeblinFrame::OnTimelineChart, &ZeblinFrame::OnUpdateTimelineChart);
        bar->Append(charts, _("Ch&arts"));

        auto* window = new wxMenu;
        add(window, ID_RESET_WINDOW_LAYOUT, _("&Reset Window Layout"), _("Restore default window layout."),
            &ZeblinFrame::OnResetWindowLayout);
        // The returned item is kept so that its tick can be set below. The null rule is spelled
        // out only to reach the kind argument after it.
        wxMenuItem* browser =
            add(window, ID_SHOW_FILE_BROWSER, _("Show &File Browser"), _("Show the file browser window."),
                &ZeblinFrame::OnShowFileBrowser, nullptr, check);
        // A new check item starts unticked, so just the shown case needs handling. Without this, a
        // bar built while the browser is open would show the wrong state.
        if (wxGetApp().IsFileBrowserShown()) browser->Check(true);
        bar->Append(window, _("&Window"));
    }

    // Common to all modes and appended after the branches, because the order of the Append calls
    // is the order on screen and Help must come last.
    auto* help = new wxMenu;
    add(help, wxID_HELP, _("&Documentation\tF1"), _("View reference guide."), &ZeblinFrame::OnDocumentation);
    add(help, wxID_ANY, _("&Quick Reference"), _("Help on keyboard, mouse, and general usage."),
        &ZeblinFrame::OnQuickReference);
    add(help, wxID_ANY, _("Release &Notes"), wxString(), &ZeblinFrame::OnReleaseNotes);
    // The one help item with a rule. It is in the text bar as well, where the ViewCommand rule is
    // evaluated on whatever state CurrentSceneState returns.
    add(help, wxID_ANY, _("About This &Scene..."), _("Show scene metadata."), &ZeblinFrame::OnAboutScene,
        &ZeblinFrame::OnUpdateViewCommand);
    add(help, wxID_ABOUT, _("&About..."), _("Application Info."), &ZeblinFrame::OnAbout);
    bar->Append(help, _("&Help"));
    return bar;
}

// Binds the toolbar's tools and controls on the frame. Tools send the same event type as menu
// items, hence wxEVT_MENU; embedded controls send their own types, which travel up to the frame as
// command events. The field choice must have been created before this runs, since its identifier
// is read here.
void ZeblinFrame::BindToolbarCommands() {
    // Open File (10046) and Settings (10020) share the bindings of their menu items.
    Bind(wxEVT_MENU, &ZeblinFrame::OnResetView, this, ID_RESET_VIEW);
    Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateResetView, this, ID_RESET_VIEW);
    // Pairs each cut tool with its handler, so that the loop gives all three the same DataCommand
    // rule. A further tool with that rule needs just one more pair.
    const std::pair<int, Command> data[] = {
        {ID_CUT_X, &ZeblinFrame::OnCutX}, {ID_CUT_Y, &ZeblinFrame::OnCutY}, {ID_CUT_Z, &ZeblinFrame::OnCutZ}};
    for (const auto& [id, command] : data) {
        Bind(wxEVT_MENU, command, this, id);
        Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateDataCommand, this, id);
    }
    Bind(wxEVT_MENU, &ZeblinFrame::OnZoomIn, this, ID_ZOOM_IN);
    Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateViewCommand, this, ID_ZOOM_IN);
    Bind(wxEVT_MENU, &ZeblinFrame::OnZoomOut, this, ID_ZOOM_OUT);
    Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateViewCommand, this, ID_ZOOM_OUT);
    // The arrows of the spin control send wxEVT_SPINCTRL and the Enter key sends wxEVT_TEXT_ENTER.
    // Both lead to one handler, which therefore has to accept their common base, wxCommandEvent.
    // The Enter event arrives only if the control was created with wxTE_PROCESS_ENTER.
    Bind(wxEVT_SPINCTRL, &ZeblinFrame::OnPointSize, this, ID_POINT_SIZE);
    Bind(wxEVT_TEXT_ENTER, &ZeblinFrame::OnPointSize, this, ID_POINT_SIZE);
    Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateViewCommand, this, ID_POINT_SIZE);
    // Previous, Play and Next share the FrameStep rule, so they are enabled and disabled as a
    // group.
    const std::pair<int, Command> steps[] = {{ID_PREV_FRAME, &ZeblinFrame::OnPreviousFrame},
                                             {ID_PLAY, &ZeblinFrame::OnPlayAnimation},
                                             {ID_NEXT_FRAME, &ZeblinFrame::OnNextFrame}};
    for (const auto& [id, command] : steps) {
        Bind(wxEVT_MENU, command, this, id);
        Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateFrameStep, this, id);
    }
    Bind(wxEVT_MENU, &ZeblinFrame::OnSynchronizeScenes, this, ID_SYNCHRONIZE);
    Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateSynchronizeScenes, this, ID_SYNCHRONIZE);
    // Without a choice control its two bindings are skipped and the remaining ones are still made.
    // The identifier is taken from the control itself, not from a constant.
    if (fieldChoice) {
        // Handled here without passing on, so the table's choice entry serves only the folder choice.
        Bind(wxEVT_CHOICE, &ZeblinFrame::OnFieldChoice, this, fieldChoice->GetId());
        Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateDataCommand, this, fieldChoice->GetId());
    }
    // Bound without an identifier, so it accepts the event whatever number it carries.
    // OnFieldChoice posts it with 0.
    Bind(EVT_FIELD_SELECTED, &ZeblinFrame::OnFieldSelected, this);
    // The filter box reports typed text through Enter and a pick from its list through
    // wxEVT_COMBOBOX, each with its own handler. Removing either would leave one way of entering a
    // filter without effect.
    Bind(wxEVT_TEXT_ENTER, &ZeblinFrame::OnFilterEnter, this, ID_FILTER_BOX);
    Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateDataCommand, this, ID_FILTER_BOX);
    Bind(wxEVT_COMBOBOX, &ZeblinFrame::OnFilterSelected, this, ID_FILTER_BOX);
    Bind(wxEVT_BUTTON, &ZeblinFrame::OnClearFilter, this, ID_CLEAR_FILTER);
    Bind(wxEVT_UPDATE_UI, &ZeblinFrame::OnUpdateDataCommand, this, ID_CLEAR_FILTER);
}

// ---- Enabling ------------------------------------------------------------------------------------

SceneState DescribeScene(Scene3D* scene) {
    // Copies what the enabling rules need out of the scene, so that they can be evaluated after
    // the lock is released and without touching the scene. A null scene gives the default state,
    // returned before any lock is taken.
    SceneState s;
    if (!scene) return s;
    // Held to the end of the function so that counts, selection and undo data belong to the same
    // moment. The mutex is recursive, so a caller that already holds it can call this without
    // deadlock.
    std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
    s.hasScene = true;
    s.sceneKind = scene->sceneKind;
    s.interactionState = scene->interactionState;
    s.hasActiveObject = bool(scene->GetActiveSceneData());
    s.objectCount = scene->objects.size();
    // The order of this list matters because its front becomes firstSelectedIndex: a selection
    // returned as 4, 1 gives 4, not the lower index.
    std::vector<int> selected;
    scene->GetSelectedIndicesInSelectionOrder(selected, false);
    s.selectedCount = selected.size();
    // Starts true and is cleared by any failing entry, so it is also true for an empty selection.
    // A rule that needs shapes must look at selectedCount as well.
    s.allSelectedHaveShapes = true;
    // The range is tested before the object is read. With five objects, an index of 7 or -1 clears
    // the flag without an access; the negative test comes first because -1 cast to size_t would be
    // a huge number.
    for (int i : selected)
        if (i < 0 || size_t(i) >= scene->objects.size() || scene->objects[i]->shape.IsNull())
            s.allSelectedHaveShapes = false;
    // Minus one marks an empty selection, as front() must not be called on an empty vector. The
    // frame count below is guarded the same way and falls back to 0.
    s.firstSelectedIndex = selected.empty() ? -1 : selected.front();
    s.pickingKind = scene->pickingKind;
    s.partActorCount = scene->partActors.size();
    s.firstObjectRecordedFrames = scene->objects.empty() ? 0 : scene->objects.front()->recordedFrameCount;
    s.hasBackgroundMesh = bool(scene->backgroundMeshActor);
    s.undoCount = scene->undoList.size();
    // The newest action is at the back of the list. With nothing to undo the name keeps its
    // default, so undoCount is what tells whether it means anything.
    if (!scene->undoList.empty()) s.lastUndoAction = scene->undoList.back().name;
    ReadPickState(*scene, s);
    return s;
}

// Takes no lock itself: DescribeScene calls it while holding the application lock, and another
// caller would have to do the same.
void ReadPickState(Scene3D& scene, SceneState& state) {
    // A face is held from its pick until picking changes or a command uses it up.
    state.currentPickValid = scene.currentPick.valid;
}

// Takes a fresh snapshot on each call and caches nothing, so the answer follows page changes at
// once. With no current page or no scene on it, the result is the default state.
SceneState ZeblinFrame::CurrentSceneState() {
    ScenePanel* page = GetCurrentPage();
    return DescribeScene(page ? page->scene.get() : nullptr);
}

namespace {

// Enable only records the answer in the event; the toolkit then applies it to the item, tool or
// control that asked. This lets one rule serve a menu item and a toolbar control alike.
void Apply(wxUpdateUIEvent& event, CommandRule rule, const SceneState& state) {
    event.Enable(IsCommandEnabled(rule, state));
}

}  // namespace

void ZeblinFrame::OnUpdateUndo(wxUpdateUIEvent& event) {
    // One snapshot serves both the enabling and the label. Two separate calls could straddle a
    // change of the undo list and show the name of one action with the availability of another.
    const SceneState state = CurrentSceneState();
    event.Enable(IsCommandEnabled(CommandRule::Undo, state));
    event.SetText(UndoLabel(state));
}

// Turns a handler name and a rule name into a complete handler. The second argument is placed
// after CommandRule::, so it must be the bare enumerator. The class must still declare each
// handler.
#define ZEBLIN_UPDATE_RULE(handler, rule)                     \
    void ZeblinFrame::handler(wxUpdateUIEvent& event) {       \
        Apply(event, CommandRule::rule, CurrentSceneState()); \
    }

// Each line ties one handler to one rule. Undo and Synchronize Scenes are written out by hand
// because the first also sets a label and the second looks at all pages, not just the current one.
ZEBLIN_UPDATE_RULE(OnUpdateEditPartProperties, EditPartProperties)
ZEBLIN_UPDATE_RULE(OnUpdateAnalysisData, AnalysisData)
ZEBLIN_UPDATE_RULE(OnUpdateSaveMovie, SaveMovie)
ZEBLIN_UPDATE_RULE(OnUpdateFrameStep, FrameStep)
ZEBLIN_UPDATE_RULE(OnUpdateParticleHistory, ParticleHistory)
ZEBLIN_UPDATE_RULE(OnUpdateTimelineChart, TimelineChart)
ZEBLIN_UPDATE_RULE(OnUpdateViewCommand, ViewCommand)
ZEBLIN_UPDATE_RULE(OnUpdateInsertObject, InsertObject)
ZEBLIN_UPDATE_RULE(OnUpdateBooleanOperation, BooleanOperation)
ZEBLIN_UPDATE_RULE(OnUpdateAssemblyCommand, AssemblyCommand)
ZEBLIN_UPDATE_RULE(OnUpdateShapeRepair, ShapeRepair)
ZEBLIN_UPDATE_RULE(OnUpdateHollowSolid, HollowSolid)
ZEBLIN_UPDATE_RULE(OnUpdateSelectionCommand, SelectionCommand)
ZEBLIN_UPDATE_RULE(OnUpdateCameraView, CameraView)
ZEBLIN_UPDATE_RULE(OnUpdateDataCommand, DataCommand)
ZEBLIN_UPDATE_RULE(OnUpdateRemoveBackgroundMesh, RemoveBackgroundMesh)
ZEBLIN_UPDATE_RULE(OnUpdateChartCommand, ChartCommand)
ZEBLIN_UPDATE_RULE(OnUpdateWhenIdle, WhenIdle)
ZEBLIN_UPDATE_RULE(OnUpdateResetView, ResetView)
ZEBLIN_UPDATE_RULE(OnUpdateScreenshot, Screenshot)

#undef ZEBLIN_UPDATE_RULE

void ZeblinFrame::OnUpdateSynchronizeScenes(wxUpdateUIEvent& event) {
    // Holds an entry for each time-series page alone, while count covers the whole notebook. With
    // four pages of which two are time series, the rule receives a count of 4 and two entries, and
    // can compare them.
    std::vector<TimeSeriesPageState> pages;
    const size_t count = notebook ? notebook->GetPageCount() : 0;
    {
        // One lock spans the loop, so the pages are compared as they stood at the same moment.
        std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
        for (size_t i = 0; i < count; ++i) {
            // The cast yields null for a page that is not a ScenePanel. The tests run from left to
            // right, so the scene kind is read only once page and scene are known to exist.
            auto* page = dynamic_cast<ScenePanel*>(notebook->GetPage(i));
            if (!page || !page->scene || page->scene->sceneKind != SceneKind::TimeSeries) continue;
            // The first value is true when the page's scene has no interaction in progress; the
            // second is its number of objects.
            pages.push_back({page->scene->interactionState == InteractionState::NoInteraction,
                             page->scene->objects.size()});
        }
    }
    ScenePanel* current = GetCurrentPage();
    event.Enable(IsSynchronizeEnabled(current && current->scene, count, pages));
}

// ---- The commands this file carries out itself ---------------------------------------------------

void ZeblinFrame::OnFieldChoice(wxCommandEvent&) {
    // Colouring runs when the posted event arrives, after the choice has closed.
    Update();
    // Created with new because wxQueueEvent takes ownership and deletes the event after delivery.
    // It must be neither a local object nor touched after being queued.
    auto* event = new wxCommandEvent(EVT_FIELD_SELECTED, 0);
    // The selection is stored now, so the event keeps this choice even if the control changes
    // before delivery. Minus one stands for a missing control, the same value GetSelection returns
    // when nothing is selected.
    event->SetExtraLong(fieldChoice ? fieldChoice->GetSelection() : -1);
    wxQueueEvent(this, event);
}

// The six camera handlers each pass an identifier and a unit vector along one axis. Opposite views
// differ only in sign: front and back use z, left and right x, top and bottom y. Right is 1, 0, 0
// and left is -1, 0, 0.
void ZeblinFrame::OnCameraFront(wxCommandEvent&) {
    SetCameraView(ID_CAMERA_FRONT, 0, 0, 1);
}
void ZeblinFrame::OnCameraLeft(wxCommandEvent&) {
    SetCameraView(ID_CAMERA_LEFT, -1, 0, 0);
}
void ZeblinFrame::OnCameraRight(wxCommandEvent&) {
    SetCameraView(ID_CAMERA_RIGHT, 1, 0, 0);
}
void ZeblinFrame::OnCameraTop(wxCommandEvent&) {
    SetCameraView(ID_CAMERA_TOP, 0, 1, 0);
}
void ZeblinFrame::OnCameraBottom(wxCommandEvent&) {
    SetCameraView(ID_CAMERA_BOTTOM, 0, -1, 0);
}
void ZeblinFrame::OnCameraBack(wxCommandEvent&) {
    SetCameraView(ID_CAMERA_BACK, 0, 0, -1);
}
