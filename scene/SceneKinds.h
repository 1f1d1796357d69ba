#pragma once

// The kinds and states of a scene. The numbers are those the rest of the program counts them by (a
// page's kind, the readers' table, the picking menu), so each keeps its value.

enum class SceneKind {
    TimeSeries = 0,  // one object per time step, one shown at a time
    Assembly = 1,    // one object and one actor per part, all shown
    ChartPage = 2,   // no 3-D objects: the page shows a VTK chart
    ImageStack = 3   // shown through an image viewer, slices browsed
};

enum class InteractionState {
    NoInteraction = 0,
    Animating = 1,
    CutWidgetActive = 2,
    EditingGeometry = 3,
    Measuring = 4
};

// What a click in the view picks; the sub-shape kinds of a CAD part run from PickVertex to PickObject.
enum class PickingKind {
    PickOff = 0,
    PickVertex = 1,
    PickEdge = 2,
    PickWire = 3,
    PickFace = 4,
    PickShell = 5,
    PickObject = 6,
    PickPoint = 7
};
