#pragma once

// The enabling rules of the menu items and toolbar tools. Each rule looks only at a small description
// of the current page's scene, so that the rules are plain functions that test without windows; the
// frame's update-UI handlers fill the description from the scene and apply the rule.

#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "scene/SceneKinds.h"

class Scene3D;

// What the rules know of the scene of the current page. Without a scene only hasScene matters.
struct SceneState {
    bool hasScene = false;
    SceneKind sceneKind = SceneKind::TimeSeries;
    InteractionState interactionState = InteractionState::NoInteraction;
    bool hasActiveObject = false;
    std::size_t objectCount = 0;
    std::size_t selectedCount = 0;       // selected objects, nothing selected by asking
    bool allSelectedHaveShapes = false;  // every selected object holds a CAD shape
    int firstSelectedIndex = -1;         // the latest selected object, -1 with none
    PickingKind pickingKind = PickingKind::PickOff;
    std::size_t partActorCount = 0;
    int firstObjectRecordedFrames = 0;  // recorded frame images of the first object
    bool hasBackgroundMesh = false;
    bool currentPickValid = false;  // a picked CAD face is held
    std::size_t undoCount = 0;
    wxString lastUndoAction;  // action name of the last undo record
};

// The rules, one per update-UI handler of the frame (the synchronise tool's rule is separate: it looks
// at every page).
enum class CommandRule {
    WhenIdle,
    Undo,
    EditPartProperties,
    AnalysisData,
    SaveMovie,
    FrameStep,
    ParticleHistory,
    TimelineChart,
    ViewCommand,
    InsertObject,
    BooleanOperation,
    AssemblyCommand,
    ShapeRepair,
    HollowSolid,
    SelectionCommand,
    CameraView,
    DataCommand,
    RemoveBackgroundMesh,
    ChartCommand,
    ResetView,
    Screenshot,
};

bool IsCommandEnabled(CommandRule rule, const SceneState& state);

// The Undo item's label: "Undo: <action>\tCtrl+Z" with a record to undo, else "Undo\tCtrl+Z"
// (translated words).
wxString UndoLabel(const SceneState& state);

// What the synchronise tool knows of one page whose scene is a time series.
struct TimeSeriesPageState {
    bool idle = true;
    std::size_t objectCount = 0;
};

// At least two notebook pages; of the time-series pages none busy, at least two of them, and one with
// two or more steps. currentHasScene: the current page holds a scene.
bool IsSynchronizeEnabled(bool currentHasScene, std::size_t pageCount,
                          const std::vector<TimeSeriesPageState>& timeSeriesPages);

// Reads the description from a scene; null gives a state without a scene.
SceneState DescribeScene(Scene3D* scene);
// Fills whether a CAD face pick is held.
void ReadPickState(Scene3D& scene, SceneState& state);
