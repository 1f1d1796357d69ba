#pragma once

#include <string>

#include "scene/SceneKinds.h"

// The keyboard commands of the 3-D view as a plain state machine: which command one key asks for,
// given the scene's kind, its interaction, its picking kind and the first key of a two-key sequence.
// Scene3D::OnChar carries the command out; keeping the tables here lets them be checked without a
// window or objects.

enum class ViewKeyAction {
    None,
    EndPickingAndDeselect,  // Escape while picking or with no interaction running
    Zoom,                   // value: the factor
    ToggleLighting,
    ToggleMeasuring,   // "m" with no interaction: picking off, measuring on (or off)
    RestartMeasuring,  // "m" while measuring: a new pair of points
    StopAnimation,
    ApplyCut,
    CancelCut,
    ToggleCutSide,
    EndMeasuring,
    StartAnimation,
    ToggleAllParts,
    HidePart,
    JoinFaces,  // flag: the larger rotation
    NextStep,
    PreviousStep,
    NextPart,
    PreviousPart,
    SubShapeChoice,  // number: the digit
    DeletePart,
    RotateCamera,  // value: degrees; flag: azimuth (else elevation)
    PlaneCut,      // normal
    VolumeCut,
    EditPartProperties,
    ClearPointHistory,
    SetPickingKind,  // pickingKind: the kind
    ToggleAnimationRange,
    EditScalarBarSettings,
    ToggleScalarBar,
    ToggleBoundingBox,
    SetDisplayMode,  // mode: the display mode name
    ShowVectors,
};

struct ViewKeyState {
    SceneKind sceneKind = SceneKind::TimeSeries;
    InteractionState interactionState = InteractionState::NoInteraction;
    PickingKind pickingKind = PickingKind::PickOff;
    char pendingKey = 0;       // first key of a sequence, 0 when none
    int partCount = 0;         // objects of the scene
};

struct ViewKeyCommand {
    ViewKeyAction action = ViewKeyAction::None;
    char pendingKey = 0;  // what the scene's pending key becomes
    double value = 0;
    double normal[3] = {0, 0, 0};
    int number = 0;
    PickingKind pickingKind = PickingKind::PickOff;
    bool flag = false;
    std::string mode;
};

namespace ViewKeys {
constexpr char Enter = 13;
constexpr char Escape = 27;
constexpr char Delete = 127;
constexpr double ZoomIn = 1.1;
constexpr double ZoomOut = 1.0 / 1.1;
constexpr double RotationStep = 10.0;  // degrees per "x", "y" key
}  // namespace ViewKeys

// The command of one key. Keys that do not apply in the state give ViewKeyAction::None.
ViewKeyCommand InterpretViewKey(const ViewKeyState& state, char key);
