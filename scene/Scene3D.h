#pragma once

// The controller of one page: its objects, its VTK renderer and interactor, and the state of cuts,
// picking, measuring, animation and background loading. The operations live in the folders of the
// subsystems that define them; each group below says where. Members are read and written directly.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkAppendPolyData.h>
#include <vtkAxesActor.h>
#include <vtkBalloonRepresentation.h>
#include <vtkBalloonWidget.h>
#include <vtkBoxWidget2.h>
#include <vtkCallbackCommand.h>
#include <vtkCellPicker.h>
#include <vtkContextView.h>
#include <vtkDistanceRepresentation2D.h>
#include <vtkDistanceWidget.h>
#include <vtkGlyph3DMapper.h>
#include <vtkHedgeHog.h>
#include <vtkImageMapper.h>
#include <vtkImageViewer2.h>
#include <vtkImplicitPlaneWidget.h>
#include <vtkInteractorStyleTrackballActor.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkJPEGReader.h>
#include <vtkLODActor.h>
#include <vtkMultiThreshold.h>
#include <vtkOrientationMarkerWidget.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkScalarBarWidget.h>
#include <vtkSphereSource.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>
#include <vtkSmartPointer.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "scene/CadShapePicker.h"
#include "scene/EditAction.h"
#include "scene/EditActionCutParams.h"
#include "scene/PickedFace.h"
#include "scene/SceneKinds.h"

struct AlgoPrecision;
class FileOptionsData;
class Profile;
class ReaderReporter;
class ReportDocument;
class ProgressPulse;
class ReportFiles;
class SceneData;
class wxArrayString;
class SceneHost;
class vtkImageData;
class ScenePanel;
class PartProperties;
class ExportTemplate;
class FieldInfo;
class FileOptionsData;
class wxArrayString;
class wxBoxSizer;
class vtkScalarsToColors;
class vtkTextProperty;
class wxWindow;
class vtkProp;
struct SizeGroup;
class vtkRenderWindow;
class wxPropertyGrid;

class Scene3D {
  public:
    // 3-D pages (time series, assembly, image stack): makes the view window in the parent page.
    Scene3D(wxWindow* parent, wxBoxSizer* sizer, std::shared_ptr<Profile> profile);
    // Chart pages: the chart view brings its own interactor; no renderer of the scene's own.
    Scene3D(wxWindow* parent, std::shared_ptr<Profile> profile, vtkSmartPointer<vtkContextView> chartView);
    Scene3D(const Scene3D&) = delete;
    Scene3D& operator=(const Scene3D&) = delete;
    virtual ~Scene3D();

    void ResetState();

    // ---- Links and settings --------------------------------------------------------------------
    SceneHost* frame = nullptr;   // the main frame, not owned
    ScenePanel* panel = nullptr;  // the page that owns this scene, not owned
    // How the page's own operations report errors, log lines, progress and Cancel: the page's
    // standard reporter, whose boxes and dialog belong to DialogParent, unless pointed elsewhere (tests
    // point it at their fake). The readers of the loader thread get reporters of their own.
    ReaderReporter* reporter = nullptr;
    // The window the page's boxes and dialogs belong to: the frame of its page; null without a page.
    wxWindow* DialogParent() const;
    std::shared_ptr<Profile> profile;
    SceneKind sceneKind = SceneKind::TimeSeries;
    std::string displayMode;  // a DisplayModes name; empty: the profile's ViewType applies
    // The CadDisplayMode every new CAD object's display-mode filter gets (shaded after a reset). Read by
    // readers on the loader thread.
    std::atomic<int> shapeDisplayMode{1};
    bool lightingOn = true;
    bool showScalarBar = true;
    wxFileName sceneFolder;

    // ---- Objects and selection -----------------------------------------------------------------
    std::vector<std::shared_ptr<SceneData>> objects;  // guarded by AppBase::AppLock()
    std::shared_ptr<SceneData> currentObject;
    int currentIndex = -1;
    int currentSlice = 0;
    int selectedPart = 0;
    int selectionCounter = 0;
    double sceneBounds[6] = {0, 0, 0, 0, 0, 0};
    double sceneCenter[3] = {0, 0, 0};
    int64_t shapeIdCounter = 0;
    int boxCounter = 0, coneCounter = 0, diskCounter = 0, objectCounter = 0, pipeCounter = 0,
        plateCounter = 0, sphereCounter = 0, torusCounter = 0, wedgeCounter = 0;
    bool hasShapes = false;
    bool viewChanged = false;
    bool boundsChanged = false;
    std::string colorFieldName;  // UTF-8; empty: plain colouring
    bool filterValid = true;
    // The text of the frame's "Filter:" box as it is when the scene filters (through its host); the
    // range of a field comes from the filtered copy only while it is not empty.
    std::string FilterText() const;

    // ---- Filters -------------------------------------------------------------------------------
    // Leaves the object's filtered copy for the expression (an empty one drops it). False after a
    // parse error box, or at once while filterValid is false.
    bool ApplyFilterExpression(std::shared_ptr<SceneData> object, std::string expression);
    // Range of the field in the object's filtered copy (or its full data without one).
    bool ApplyRangeFilter(std::shared_ptr<SceneData> object, FieldInfo* field, double range[2], bool quiet);
    // Drops the filtered copy of every object.
    void ResetFilters();

    // ---- Colour mapping (scene/Scene3DColor.cpp) -----------------------------------------------
    // Time series: colours the current step by the field (empty: plain colouring); storeOnly only
    // records the name for the next step change.
    void ColorByField(const std::string& fieldName, bool storeOnly);
    // Time series: the colour map and scalar bar of the field over range (null: the field's range).
    void BuildLookupTable(FieldInfo* field, const double range[2]);
    // Hands a finished colour map to the scalar bar (barMap when given) and the mappers.
    void ApplyColorMap(int labelCount, const double range[2], vtkScalarsToColors* barMap,
                       vtkScalarsToColors* map);
    void SetPartColor(int index, bool selected);
    // Applies the (edited) profile to the page again; the objects stay the same objects.
    void ApplyProfile(std::shared_ptr<Profile> newProfile, bool render);
    // The profile's font on a VTK text, in the colour; fontSize 0 keeps the size.
    void ApplyTextStyle(vtkTextProperty* property, const double color[3], int fontSize);
    // Filtered copies by object, kept across step changes so that going back to a step or changing
    // the colour field does not filter again while the expression and the data stay the same.
    struct FilterCacheEntry {
        std::weak_ptr<SceneData> object;
        vtkPointSet* data = nullptr;
        vtkMTimeType dataTime = 0;
        std::string expression;
        vtkSmartPointer<vtkPolyData> result;
    };
    std::map<const SceneData*, FilterCacheEntry> filterCache;
    std::shared_ptr<SceneData> feModel;
    // The template of the part properties and the analysis export, from its first read until the part
    // properties are reset. Shared with the part dialogs, which the main frame may keep longer.
    std::shared_ptr<ExportTemplate> exportTemplate;
    std::map<std::string, std::unique_ptr<PartProperties>> partPropertyItems;  // by pick key

    // ---- Rendering objects ---------------------------------------------------------------------
    vtkRenderWindowInteractor* interactor = nullptr;  // VTK side of the page's view window
    vtkSmartPointer<vtkInteractorStyleTrackballActor> actorStyle;
    vtkSmartPointer<vtkInteractorStyleTrackballCamera> cameraStyle;
    vtkSmartPointer<vtkRenderer> renderer;
    vtkSmartPointer<vtkRenderer> backgroundRenderer;
    std::vector<vtkSmartPointer<vtkLODActor>> partActors;  // guarded by AppBase::AppLock()
    vtkSmartPointer<vtkPolyDataMapper> mainMapper;
    vtkSmartPointer<vtkLODActor> mainActor;
    vtkSmartPointer<vtkLODActor> backgroundMeshActor;
    vtkSmartPointer<vtkImageViewer2> imageViewer;
    vtkSmartPointer<vtkContextView> chartView;
    vtkSmartPointer<vtkTextActor> captionActor;
    vtkSmartPointer<vtkScalarBarActor> scalarBarActor;
    vtkSmartPointer<vtkScalarBarWidget> scalarBarWidget;
    vtkSmartPointer<vtkAxesActor> axesActor;
    vtkSmartPointer<vtkOrientationMarkerWidget> axesWidget;
    vtkSmartPointer<vtkActor> boundingBoxActor;
    vtkSmartPointer<vtkHedgeHog> hedgeHog;
    vtkSmartPointer<vtkSphereSource> sphereSource;
    vtkSmartPointer<vtkMultiThreshold> multiThreshold;
    vtkSmartPointer<vtkActor2D> frameImageActor;
    vtkSmartPointer<vtkImageMapper> frameImageMapper;
    vtkSmartPointer<vtkJPEGReader> frameReader;
    std::vector<vtkSmartPointer<vtkBalloonRepresentation>> balloonRepresentations;
    std::vector<vtkSmartPointer<vtkBalloonWidget>> balloonWidgets;
    int activeBalloon = -1;

    // ---- Interaction, cuts, picking and measuring ----------------------------------------------
    InteractionState interactionState = InteractionState::NoInteraction;
    char pendingKey = 0;
    double zoomFactor = 1.0;
    double viewDirection[3] = {0, 0, 1};
    vtkSmartPointer<vtkImplicitPlaneWidget> planeWidget;
    vtkSmartPointer<vtkBoxWidget2> boxWidget;
    bool planeCutLive = false;
    bool cutIsVolume = false;
    bool keepOutside = false;
    double volumeCutStartBounds[6] = {0, 0, 0, 0, 0, 0};
    std::vector<EditActionCutParams> cutParamsList;
    vtkSmartPointer<vtkDistanceWidget> measureWidget;
    vtkSmartPointer<vtkDistanceRepresentation2D> measureRepresentation;
    PickingKind pickingKind = PickingKind::PickOff;
    vtkSmartPointer<vtkPropPicker> propPicker;
    vtkSmartPointer<vtkCellPicker> cellPicker;
    vtkSmartPointer<vtkCellPicker> pointPicker;
    vtkSmartPointer<vtkActor> highlightActor;
    vtkSmartPointer<vtkPolyDataMapper> highlightMapper;
    vtkSmartPointer<vtkAppendPolyData> highlightData;
    std::shared_ptr<SceneData> highlightedObject;
    std::map<std::string, vtkSmartPointer<vtkPolyData>> pickedCells;
    std::string pickedName;
    int subShapeChoice = 0;
    double pickedPosition[3] = {0, 0, 0};
    int64_t lastPickedPointId = -1;
    std::vector<int64_t> pointHistory;
    // ---- picking: CAD picker and face picks
    vtkSmartPointer<CadShapePicker> shapePicker;  // made anew each time a CAD picking kind is chosen
    PickedFace previousPick, currentPick;         // the face picked before the latest, and the latest

    // ---- Undo, vectors and animation -----------------------------------------------------------
    std::vector<EditAction> undoList;          // oldest first; guarded by AppBase::AppLock()
    std::vector<FieldInfo*> vectorComponents;  // not owned
    double vectorScale = 1.0;
    vtkSmartPointer<vtkCallbackCommand> animationCallback;  // made by the animation work
    int animationTimerId = 0;
    unsigned long animationTimerTag = 0;
    int frameInterval = 0;      // ms
    int64_t lastFrameTime = 0;  // steady-clock ns
    wxString frameFolder;
    std::string animationStartDate, animationStartTime;
    double animationColorRange[2] = {0, 0};
    bool useAnimationRange[2] = {true, false};
    int rotationMode = 0;
    double rotationStep = 0, rotationTotal = 0, rotationDone = 0;
    bool framesShown = false;     // the view shows a recorded frame in place of the scene
    bool playbackActive = false;  // Render's last playback decision
    // The observers that keep mouse moves and button presses from the camera while the animation
    // plays (AnimationInputCallback), and their tags on the interactor.
    vtkSmartPointer<vtkCallbackCommand> animationCommand;
    std::vector<unsigned long> inputObserverTags;
    // The profile's elapsed-time conversion as checked at the last start.
    std::string elapsedTimeFormat = "-11.9f";
    int savedVisibility[5] = {0, 0, 0, 0, 0};
    unsigned long leftPressTag = 0, rightPressTag = 0;

    // ---- Loading -------------------------------------------------------------------------------
    // A loader thread reads these only under AppBase::AppLock(). Its hand-over of each object to the
    // GUI thread carries LivenessToken() and the generation it was started with; AcceptHandOver drops
    // hand-overs for a closed page or an older load.
    int loadGeneration = 0;
    std::unique_ptr<std::thread> loaderThread;          // the running loader, or null
    std::shared_ptr<std::atomic<bool>> loadCancelFlag;  // shared with the running loader
    int loadedFileCount = 0;

    // Starts a new load generation (skipping 0) and returns it.
    int NextLoadGeneration();
    // Starts the loader thread of the current generation with a fresh cancel flag; a previous loader
    // must have been cancelled or forgotten. The body gets the flag and the generation.
    void StartLoaderThread(
        std::function<void(std::shared_ptr<std::atomic<bool>> cancel, int generation)> body);
    // Forgets the running loader without waiting (it is joined before a reset or the destructor).
    void ForgetLoaderThread();
    // Waits for every loader this scene started. Never with the application lock held.
    void JoinLoaderThreads();
    std::weak_ptr<Scene3D*> LivenessToken() const { return liveness_; }
    // The scene a hand-over may still reach, or null (page closed, or a newer load started). GUI thread.
    static Scene3D* AcceptHandOver(const std::weak_ptr<Scene3D*>& token, int generation);

    // ---- Import (import/) ----------------------------------------------------------------------
    void CancelFileLoad(int generation);
    // The options' copies that the scene keeps: point ids of new objects, the extended OBJ/STL/STEP readers.
    bool generatePointIds = false;
    bool useExtendedReader = false;
    // Resets the scene to the kind and loads the files (owned from here on; null or empty: an empty
    // scene, true): the first on this (GUI) thread, the rest on the loader thread. False when the
    // first file could not be read (its reader told the user) or one of its objects was refused.
    bool OpenFiles(std::unique_ptr<wxArrayString> files, SceneKind kind, const FileOptionsData& options);
    // Loads further files into this scene on the loader thread, typed by profile (null: the scene's).
    // False for no files, or after a box while a load still runs.
    bool AppendFiles(std::unique_ptr<wxArrayString> files, const FileOptionsData& options,
                     std::shared_ptr<Profile> profile);
    // Reads one file through the reader its extension chooses into objects. True when the reader
    // succeeded and abortFlag is still clear; then the file is counted and its objects carry their kind
    // text. Never clears abortFlag. On the loader thread (inThread) it shows no window. nextFiles, the
    // files the load reads after this one with the same reader, let a reader that works in other
    // processes start on them.
    bool LoadFile(bool inThread, const wxString& fileName, const FileOptionsData& options,
                  std::atomic<bool>& abortFlag, std::shared_ptr<Profile> profile,
                  std::vector<std::shared_ptr<SceneData>>& objects,
                  const std::vector<wxString>& nextFiles = {});

    // ---- Objects, steps and rendering (scene/Scene3DObjects.cpp, scene/Scene3DRender.cpp) --------
    void ResetRenderer();
    void ClearObjects();
    // Takes the object into the scene: list, log line, tree item, actor. False (the scene unchanged)
    // for an object without points outside image stacks. GUI thread.
    bool AddSceneData(std::shared_ptr<SceneData> object, bool select);
    void AddPartActor(std::shared_ptr<SceneData> object, bool select);
    void AddStepActor(std::shared_ptr<SceneData> object);
    void AddImageActor(std::shared_ptr<SceneData> object);
    // Shows the time step (or image object and slice) at index; keepFilters keeps the filtered copies.
    void SelectStep(int index, bool keepFilters, int slice);
    // Steps, slices or assembly parts, wrapping at both ends; nothing while an interaction runs.
    void NextStep();
    void PreviousStep();
    // Series and image pages of several objects: "File %d / %d" of the step shown, in the status.
    void ShowStepStatus();
    // That text; empty for other kinds of scene and for a scene without steps. Any thread, under the
    // application lock.
    wxString StepStatusText() const;
    void Render();
    // Selection colours and part colour of the object again.
    void RefreshPart(std::shared_ptr<SceneData> object);
    // Feeds the part's mapper (time series: the shared actor's) with the data set.
    void UpdatePartMapper(int index, vtkPointSet* dataSet);
    // Filters every object without a filtered copy with the page's filter text.
    void ReapplyFilter();
    // The mapper that shows sized spheres of the current step (made on first use).
    vtkSmartPointer<vtkGlyph3DMapper> glyphMapper;

    // ---- Scene display (scene/Scene3DDisplay.cpp) ----------------------------------------------
    // The widgets, overlays and pickers of the scene's kind; called once the kind is known.
    void CreateWidgets();
    // Disables and drops the widgets and the image viewer (before the interactor goes).
    void ReleaseWidgets();
    // A DisplayModes name for one part, or for all parts with a negative index.
    void SetDisplayMode(int index, const std::string& mode, bool updateMenu, bool render);
    // mode 0 deselects, 1 selects, any other value toggles.
    void SetPartSelected(int index, int mode, bool render);
    void SelectPart(int index, bool select, bool keepOthers, bool render);
    // Shows or hides the part at the index (the view's hide key, a click on its tree item): its
    // actor's visibility and pickability; a CAD part's earlier selection data in the shape picker go.
    void SetPartShown(int index, bool shown);
    // Field names separated by ","; false after an error box, leaving no definition.
    bool DefineVectors(const std::string& definition, double scale);
    // Makes the object show as spheres sized by the field (times scale). The points stay the object's
    // own: the spheres are one unit sphere drawn at every point by glyphMapper, never per-point
    // geometry. Returns the data set to show (the object's own).
    vtkSmartPointer<vtkPointSet> CreateSphereGlyphs(std::shared_ptr<SceneData> object,
                                                    const std::string& sizeField, double scale,
                                                    int resolution);
    void SetLighting(bool on, bool updateMenu);
    // An empty path, or one that does not read, shows no background image. Reading the image is the
    // import's work, so this lives there; ShowBackgroundImage puts it behind the scene.
    void SetBackgroundImage(const wxString& path);
    // Background meshes of a time series (import/Scene3DBackgroundMeshes.cpp). One file serves every
    // step; several pair with the steps in order (a numbered list longer than the steps is cut to
    // them). Add (addToExisting) appends each mesh to the step's own, Replace drops that. Runs on the
    // GUI thread under the application lock; false, every step unchanged, when a file fails, the
    // counts cannot be paired, a load runs, or the scene is no time series. Does not render.
    bool LoadBackgroundMeshes(bool addToExisting, const wxArrayString& files);
    // Takes the background actor out of the view and every step's mesh away.
    void RemoveBackgroundMeshes();
    // One mesh file read as the background loader does, without touching the scene's load state; null
    // after the reader's message.
    vtkSmartPointer<vtkPolyData> ReadBackgroundMesh(const wxString& fileName);
    // Shows the image on a layer of its own behind the scene's renderer; null removes it.
    void ShowBackgroundImage(vtkImageData* image);

    // ---- Widget observers made by CreateWidgets; they forward to OnBoxWidgetEvent and
    // OnPlaneWidgetEvent ----
    vtkSmartPointer<vtkCallbackCommand> boxObserver;
    vtkSmartPointer<vtkCallbackCommand> planeObserver;

    // ---- Picking and selection (scene/Scene3DPicking.cpp) -------------------------------------
    // Switches the picking kind; unless quiet, logs the new state.
    void SetPickingMode(PickingKind kind, bool render, bool quiet);
    // A left click for kinds 1-6 (add: Shift, all: Ctrl); true when something was picked or unpicked.
    bool OnShapePicked(bool add, bool all);
    // A left click for kind 7; true when a point was picked.
    bool OnPointPicked();
    std::shared_ptr<SceneData> FindSceneDataOfActor(vtkProp* prop) const;
    std::shared_ptr<SceneData> FindSceneDataOfShape(int64_t shapeId) const;
    // The object commands act on: the current step, the part at selectedPart, or the first image.
    std::shared_ptr<SceneData> GetActiveSceneData() const;
    // Indices of the selected objects in list order.
    void GetSelectedIndices(std::vector<int>& indices) const;
    // Indices of the selected objects, latest selection first. With selectIfSingle and one object in
    // the scene, that object is selected and its index given.
    void GetSelectedIndicesInSelectionOrder(std::vector<int>& indices, bool selectIfSingle);
    // The latest selected object's index, -1 when none is selected.
    int GetFirstSelectedIndex();

    // ---- View input (scene/Scene3DInput.cpp) ---------------------------------------------------
    // The key observer (CharEvent) and the mouse observer (wheel, buttons, InteractionEvent) call these.
    // OnChar is true when the view took the key (acted on it or keeps it as the first of two); the
    // observer then marks it used, so that a menu shortcut of the same key does not act as well.
    bool OnChar(char key);
    void OnMouse(unsigned long eventId);
    void SetMeasuring(bool on);
    // Observer of the distance widget: start (41) and end (45) of interaction, point placed (50).
    void OnMeasureInteraction(unsigned long eventId, void* callData);
    void EndEditGeometry(bool cancelled);
    void RotateCamera(double angle, bool azimuth, bool render);

    // ---- Object reports (scene/Scene3DReports.cpp) ------------------------------------------------
    // Logs the cell categories, edge lengths, triangle areas and CAD sub-shape counts of every object
    // (a time series: the current step only).
    void ReportObjectInfo();
    // Time series: gives every step the point field "Neighbors", the number of points within radius
    // of each point (itself included). Counts under a progress dialog; Cancel there, or in the
    // warning about crowded points, leaves every step without the field. True when the field was added.
    bool CountNeighbors(double radius);

    // ---- Part properties (export/Scene3DPartProperties.cpp) -------------------------------------
    // Assembly: asks for a template on first use, gives every part its dialog and shows the selected
    // part's (useSelection) or the picked sub-shape's; OK hands the values on to the other selected
    // parts or picked sub-shapes, Cancel puts the shown values back.
    void EditPartProperties(bool useSelection);
    // Assembly: destroys every part and sub-shape dialog, forgets the template, turns picking off and
    // deselects every part. False for other scenes.
    bool ResetPartProperties();

    // ---- Booleans and triangle subdivision of parts (scene/Scene3DBooleans.cpp) -----------------
    // Assembly only, on the selected parts (at least two, else the warning "Not enough objects
    // selected."), which are deselected. False when nothing changed; a failed operation has shown
    // its error box and leaves every part as it was and no record.
    // The part selected last cuts every other selected part, each with a "Difference" record; unless
    // keepCutter, the cutter is then deleted with a "Delete" record that undoes with them.
    bool Difference(const AlgoPrecision* precision, bool keepCutter);
    // The part selected last receives the result ("Intersect" or "Union" record); the others are
    // removed with a "MultiDel" record each, the part selected first first.
    bool Intersect(const AlgoPrecision* precision);
    bool Union(const AlgoPrecision* precision);
    // Any scene kind: the object at index made triangles and subdivided adaptively, recorded as
    // "Subdivide Triangles" first; the field table keeps X, Y and Z only. A time-series step shows as
    // "Wireframe" then. An index outside the list does nothing.
    void SubdivideTriangles(int index, int maxPasses, int maxTriangles, double maxEdgeLength,
                            double maxTriangleArea);

    // ---- Removing parts (scene/Scene3DRemovePart.cpp) -------------------------------------------
    // RemovePart with the part at index alone, recording its "Delete".
    void DeletePart(int index, bool resetView);
    // Assembly only: takes the parts out of the list, the tree, the view and the balloons, each with a
    // "Delete" record when recordUndo (the record keeps the part without copying it: nothing changes
    // a part out of the scene). Renumbers and recolours the rest and drops picks and highlights of
    // the removed parts. With resetView the camera is fitted again. A page left empty gets the page
    // defaults again at its next synchronisation and an empty status.
    void RemovePart(const std::vector<std::shared_ptr<SceneData>>& parts, bool recordUndo, bool resetView);

    // ---- Scene operations the frame calls ----------------------------------------------------------
    // Ends whatever interaction runs and turns picking off.
    void CancelInteraction();
    // Looks at the scene from the direction (dx, dy, dz) off its centre.
    void SetViewDirection(double dx, double dy, double dz, bool render);

    // ---- framewire: playing a time series (views/Scene3DAnimation.cpp) ------------------------
    // Starts (at least two steps, a valid filter) or stops the animation; a stop while idle does nothing.
    void Animate(bool start, int rotationMode, double degreesPerFrame, double totalDegrees);
    // One tick of the animation timer: the next step (or a showcase turn) once the frame interval passed.
    void AnimationTick();
    // Records the current frame of the current step as a JPEG file in the frame folder: 0 on success
    // and when the file exists already, else the writer's error code (logged).
    unsigned long SaveAnimationFrame();
    // The caption of the step from the profile's template.
    void UpdateCaption(int step);
    // Observer of the mouse moves and button presses while animating: stops their handling there.
    static void AnimationInputCallback(vtkObject* caller, unsigned long eventId, void* clientData,
                                       void* callData);

    // ---- movies (views/Scene3DMovie.cpp)
    // Starts the movie script on the recorded frames for the movie file; a script that cannot be
    // started gets an error box. Nothing for fewer than two steps.
    void CreateMovie(const wxString& moviePath);

    // ---- Cuts and bounding box (scene/Scene3DCuts.cpp) ------------------------------------------
    // Plane cut through the current time step along the normal; at most six planes stack up.
    void StartPlaneCut(double nx, double ny, double nz);
    // Moves the plane's origin to position on the axis (0-2).
    void SetCutPlanePosition(double position, int axis);
    // Copies the widget's plane into the live clipping plane; with writeBack the plane-cut tool shows
    // its position. No render.
    void UpdateCutPlane(bool writeBack);
    // Keeps the live plane and records "Cut Plane". The caller renders.
    void ApplyPlaneCut();
    // Volume cut: a box around the current object (the selected part in an assembly).
    void StartVolumeCut();
    // Cuts the target with the box, unless the box was never changed, and records "Cut Volume".
    void ApplyVolumeCut();
    // Turns the cut widget on or off; off ends a plane cut that was not accepted. The interaction
    // state is left to the caller.
    void EnableCutWidget(bool on, bool volume);
    // Volume cut: swaps inside and outside; plane cut: reverses the plane's normal.
    void ToggleCutSide();
    // Time series: applies every recorded volume cut that has not reached the current step yet.
    void ApplyPendingVolumeCuts();
    // Time series: a step that joins the scene after volume cuts were recorded gets a snapshot
    // without copies in every "Cut Volume" record, so that the cuts reach it when it is shown.
    void AddStepToVolumeCuts(const std::shared_ptr<SceneData>& step);
    // Shows or hides the outline of the scene bounds (time series only).
    void ShowBoundingBox(bool show);
    // The widget observers (StartInteraction 41, Interaction 44, EndInteraction 45 of the widgets).
    void OnBoxWidgetEvent(unsigned long eventId);
    void OnPlaneWidgetEvent(unsigned long eventId);
    // The plane widget's diagonal ratio for a cut along the normal through an object with these
    // bounds; axis gets the cut axis (the last non-zero component of the normal, 0 when none is).
    static double PlaneCutDiagonalRatio(const double normal[3], const double bounds[6], int* axis);

    // ---- Undo (scene/Scene3DUndo.cpp) -------------------------------------------------------------
    // Undoes the last record and the records of the same operation; renders at the end when asked.
    void Undo(bool render);
    // Undoes every record and resets selection and view.
    void RevertAll();

    // ---- Repair and subdivision of parts (scene/Scene3DShapeEdits.cpp) ----------------------------
    // Assembly only. Each deselects the selected parts and works on them, latest selection first,
    // with one record per part ("Repair", "Split Faces", "Split Surfaces") pushed after its success;
    // the first failure ends the loop and leaves the parts after it untouched. False for another
    // scene kind, after "No objects selected.", or when a part failed.
    bool Repair(const AlgoPrecision* precision);
    // maxArea in model units squared; maxAngle in degrees.
    bool SplitFaces(double maxArea);
    bool SplitSurfaces(double maxAngle);
    // The "j" and "J" keys: with two faces picked one after the other, asks for the spacing and
    // joins the earlier face's part onto the later face (the turn of more than a quarter with
    // largerRotation), recording "Join" when it moved. Cancel keeps both picks; after OK both go.
    void JoinFaces(bool largerRotation);

    // ---- Analysis views (views/) ---------------------------------------------------------------
    void ClearAnimationFrames(bool removeFolder);
    // ---- charts (views/Scene3DLineChart.cpp, views/Scene3DDistributionChart.cpp)
    // Time series: asks which fields of the current step to chart and draws them on a new chart page,
    // as lines (plotType 0) or points (1). Other scenes: nothing.
    void ShowLineChart(int plotType);
    // Time series: the frequency distribution of the chosen fields of the current step on a new chart
    // page, as bars or lines of counts or percentages.
    void ShowDistributionChart();
    // ---- time-series charts (views/Scene3DHistoryChart.cpp, views/Scene3DTimelineChart.cpp)
    // Time series: the values of the chosen fields at the chosen point ids through every step, one line
    // per field and id, on a new chart page.
    void ShowParticleHistoryChart();
    // Time series of at least two steps: the chosen statistics (average, maximum, minimum, standard
    // deviation) of the chosen fields through every step, one line per pair, on a new chart page.
    void ShowTimelineChart();
    // Chart pages: the observer of the page's keys (null until the chart is finished).
    vtkSmartPointer<vtkCallbackCommand> chartKeyObserver;
    // ---- screenshots (views/Scene3DScreenshot.cpp)
    // The render window of the page's view window (3-D, image and chart pages alike), or null.
    vtkRenderWindow* GetViewRenderWindow() const;
    // Writes what the view shows to the path by its extension (jpg, jpeg, png, bmp; any case), under
    // the lower-case extension; reports success or failure itself and moves the current folder.
    void SaveScreenshot(const wxString& path);
    // Shows the recorded frame in place of the 3-D overlays (true) or puts them back (false).
    void ShowRecordedFrames(bool show);
    // ---- HTML report (views/Scene3DReport.cpp)
    // Writes the report of the fields (colouring field by field) over the current step or all steps
    // with a figure per chosen view (ReportView bits) beside it, then gives the scene back its field,
    // step and zoom, reverted. Asks first when the page has edits, which every figure undoes. The
    // document and its images go in place together once all are written; a failure (after its
    // message) leaves an old report and its images as they were, and so does a Cancel, whose
    // incomplete report is put in place only where it replaces no file. True when the report was put
    // in place (complete or cancelled), false when nothing was written.
    bool CreateReport(const wxFileName& reportFile, const wxString& description, bool allSteps, int views,
                      const wxArrayString& fields, const wxString& imageType);
    // One figure: the reverted scene cut through the active object's centre along the normal, seen
    // from the opposite side, its image added to the report's files. imageFile comes with the
    // report's folder, the base name and the image type, and leaves with the figure's file name. The
    // progress dialog answers between its steps; a Cancel taken there leaves the figure out. False
    // when the image could not be written (after its message).
    bool WriteReportFigure(ReportDocument& document, ReportFiles& files, ProgressPulse& progress,
                           const wxString& fieldName, const wxString& viewName, wxFileName& imageFile,
                           double nx, double ny, double nz);

    // ---- Point-cloud files (modelling/Scene3DPointCloud.cpp, modelling/Scene3DRandomMaterial.cpp) --
    // The objects that count as solids, those with the surface flag: on a time series the current
    // step alone, else every object in list order; bounds becomes the box around their data sets.
    // False, with parts empty and bounds untouched, when there is none.
    bool CollectSolidParts(std::vector<std::shared_ptr<SceneData>>& parts, double bounds[6]);
    // Voxelises the parts on a grid of the point size (0 or less counts as 1) around partBounds and
    // writes "X,Y,Z" and one line per point to path: the voxels inside the solids (legacy scan) or,
    // with useMeshScanner, points on their surfaces. With createInteriorPoints the solids are walls
    // and the voxels written are those they enclose along the scan axes (wall thickness limits in
    // voxels, 0 for none), less outsideSpacing voxels next to the walls from min x, max x, min y,
    // max y, min z, max z; with groups, their particle files follow. Runs under a progress with
    // Cancel. True when the file was written (with its log line); false after an error box, on Cancel,
    // or without parts, leaving no main file.
    bool CreatePointCloudFile(const wxString& path, double pointSize, bool useMeshScanner,
                              bool createInteriorPoints, const double partBounds[6],
                              const int outsideSpacing[6], int minWallThickness, int maxWallThickness,
                              bool scanX, bool scanY, bool scanZ,
                              const std::vector<std::shared_ptr<SceneData>>& parts,
                              const std::vector<SizeGroup>& groups, bool singleParticle, uint32_t seed);
    // Drops random spherical particles of the size groups (largest diameter first) into the free voxels
    // of grid (every value but 0; nx * ny * nz bytes, x fastest, then y, then z, as in vtkImageData) and
    // writes one file per group beside path ("<name>_random_material_<group><ext>") with the voxels of
    // its particles, or their centre voxels alone with singleParticle; logs the volumes reached. The
    // grid is changed. False after the error box of a group file that does not open (the files before
    // it stay) or for a grid of another size; else true.
    static bool WriteRandomMaterialPointCloud(const wxString& path, double pointSize, const double gridBox[6],
                                              int nx, int ny, int nz, std::vector<uint8_t>& grid,
                                              const std::vector<SizeGroup>& groups, bool singleParticle,
                                              uint32_t seed);

    // ---- Analysis point cloud (modelling/Scene3DAnalysisCloud.cpp) ------------------------------
    // The scene as one cloud of labelled points for the analysis files. The entries are the picked
    // sub-shapes with properties (in key order), then the objects (in list order); an entry's position
    // is its part index. Solids, surfaces and sub-shapes other than points are voxelised on a grid of
    // the spacing (0 or less counts as 1) from one spacing below bounds to one above, a node keeping
    // the smallest label that reaches it; edges are sampled along their lines. The points of point
    // clouds are then taken where their grid cell is still free (all of them without solids). Each
    // point's label, in the point field "SceneIndex" (unsigned 32-bit), is (kind << 16) | part index:
    // kind the picking kind of a sub-shape, 6 for a solid object, 7 for the points of a point cloud.
    // cloud is set only when a cloud was made: not for a scene without points, after the error box of
    // a grid of more than 2^31 - 1 nodes or of more than 65,536 entries, nor on Cancel in the
    // progress. Once the objects are known to hold points, grids gets each entry's property grid
    // (null for an entry without a dialog), element i for part index i.
    void CreateAnalysisPointCloud(vtkSmartPointer<vtkPolyData>& cloud, double spacing, const double bounds[6],
                                  std::vector<wxPropertyGrid*>& grids);
    // The most entries one analysis cloud tells apart (its labels keep 16 bits of part index), and what
    // the user is told when a page holds more; the export refuses the same count with the same words.
    static constexpr size_t maxAnalysisParts = size_t{1} << 16;
    static wxString TooManyAnalysisPartsMessage();
    // ---- Outliers and surfaces from points (modelling/Scene3DRemoveOutliers.cpp,
    // modelling/Scene3DPointsToSurface.cpp) --------------------------------------------------------
    // Time series: drops from every step (allScenes) or from the current one the points with fewer
    // than minNeighbors other points within radius, logging what each step lost. A step that would
    // lose every point keeps them. False, touching nothing, for another scene kind (silently) or while
    // files load (after an error box).
    bool RemoveOutliers(bool allScenes, int minNeighbors, double radius);
    // Writes a triangulation of the points of the object at index (its filtered copy when it has one)
    // to the file, chosen by its extension (obj, ply, stl, vtk, vtp; any case): in the X-Y plane, or
    // in space with the tetrahedra themselves when allPolygons is set and the file is "vtk" or "vtp",
    // else their outer surface. Alignment above 0 first snaps the points to multiples of it; a hole
    // size above 0 fills holes up to that size; a search radius above 0 keeps only what lies within
    // it. Runs under a progress with Cancel; reports through the message log and error boxes only.
    // The object ends with the data set it had, whatever happened.
    void PointsToSurface2D(const wxFileName& file, bool saveAsText, int index, double searchRadius,
                           double alignment, double maxHoleSize);
    void PointsToSurface3D(const wxFileName& file, bool saveAsText, bool allPolygons, int index,
                           double searchRadius, double alignment, double maxHoleSize);

    // ---- Used by the frame's menus and pages ------------------------------------------------------

  private:
    // Clears the face picks, picked cells and highlight that name any of the objects.
    void DropPicksOf(const std::vector<std::shared_ptr<SceneData>>& removed);
    void CreateObservers();
    void StopAnimation();
    // Takes the animation's timer and its observer off the interactor.
    void DropAnimationTimer();

    std::shared_ptr<Scene3D*> liveness_;
    std::unique_ptr<ReaderReporter> pageReporter_;
    std::vector<std::thread> forgottenLoaders_;  // cancelled or forgotten, still to be joined
    vtkSmartPointer<vtkCallbackCommand> keyObserver_;
    vtkSmartPointer<vtkCallbackCommand> mouseObserver_;
    vtkSmartPointer<vtkCallbackCommand> measureObserver_;
};

// ---- Objects, steps and rendering -----------------------------------------------------------------
// Bounds of the objects' data sets (only the selected ones with onlySelected) and their centre. An
// empty list gives zeros; with onlySelected and none selected the bounds keep their entry values.
void ComputeSceneBounds(const std::vector<std::shared_ptr<SceneData>>& list, bool onlySelected,
                        double bounds[6], double center[3]);
