/*
 * Turns one key press into one command without touching the scene. InterpretViewKey tries its
 * rules in a fixed order: Escape, the second key of a sequence, the keys shared by several states,
 * and then either DuringInteraction or SingleKey. A sequence takes two calls: SingleKey returns
 * the first key as pendingKey, the caller brings it back in the state, and SecondKey reads both. A
 * fresh command has pendingKey 0, so a result ends the sequence unless a branch sets that field.
 * Since the order decides who gets a key, moving a rule changes what the later ones see.
 */
#include "scene/ViewKeys.h"

namespace {

// Leaves the other fields at their defaults, including pendingKey 0, which is what ends a
// sequence.
ViewKeyCommand Make(ViewKeyAction action) {
    ViewKeyCommand c;
    c.action = action;
    return c;
}

ViewKeyCommand Cut(double nx, double ny, double nz) {
    ViewKeyCommand c = Make(ViewKeyAction::PlaneCut);
    c.normal[0] = nx;
    c.normal[1] = ny;
    c.normal[2] = nz;
    return c;
}

ViewKeyCommand WithNumber(ViewKeyAction action, int number) {
    ViewKeyCommand c = Make(action);
    c.number = number;
    return c;
}

ViewKeyCommand Picking(PickingKind kind) {
    ViewKeyCommand c = Make(ViewKeyAction::SetPickingKind);
    c.pickingKind = kind;
    return c;
}

ViewKeyCommand Mode(const char* mode) {
    ViewKeyCommand c = Make(ViewKeyAction::SetDisplayMode);
    c.mode = mode;
    return c;
}

// The flag picks the axis: true turns by azimuth, false by elevation.
ViewKeyCommand Rotate(double degrees, bool azimuth) {
    ViewKeyCommand c = Make(ViewKeyAction::RotateCamera);
    c.value = degrees;
    c.flag = azimuth;
    return c;
}

// The second key of a sequence (no interaction running).
ViewKeyCommand SecondKey(const ViewKeyState& s, char first, char key) {
    // The scene kind is tested here and not at the first key: SingleKey accepts "c", "e", "p" and
    // "v" in any scene, and a sequence that does not fit falls through to None.
    const bool seriesOrAssembly = s.sceneKind == SceneKind::TimeSeries || s.sceneKind == SceneKind::Assembly;
    const bool series = s.sceneKind == SceneKind::TimeSeries;
    const bool hasObjects = s.partCount > 0;
    switch (first) {
        case 'c':
            if (!seriesOrAssembly) break;
            switch (key) {
                case 'x':
                    return Cut(1, 0, 0);
                case 'X':
                    return Cut(-1, 0, 0);
                case 'y':
                    return Cut(0, 1, 0);
                case 'Y':
                    return Cut(0, -1, 0);
                // For z the lower-case key looks from above, like the frame's Cut Z tool.
                case 'z':
                    return Cut(0, 0, -1);
                case 'Z':
                    return Cut(0, 0, 1);
                case 'v':
                case 'V':
                    return Make(ViewKeyAction::VolumeCut);
            }
            break;
        case 'e':
            if (s.sceneKind == SceneKind::Assembly && key == 'p') {
                // The command is given with picking on or off; the flag tells the two apart and is
                // true only with picking off.
                ViewKeyCommand c = Make(ViewKeyAction::EditPartProperties);
                c.flag = s.pickingKind == PickingKind::PickOff;
                return c;
            }
            break;
        case 'p':
            if (!seriesOrAssembly) break;
            switch (key) {
                case 'c':
                    return Make(ViewKeyAction::ClearPointHistory);
                case 'v':
                    return Picking(PickingKind::PickVertex);
                case 'e':
                    return Picking(PickingKind::PickEdge);
                case 'f':
                    return Picking(PickingKind::PickFace);
                case 's':
                    return Picking(PickingKind::PickShell);
                case 'p':
                    return Picking(PickingKind::PickPoint);
            }
            break;
        case 's':
            if (!series) break;
            switch (key) {
                case 'a':
                    return Make(ViewKeyAction::ToggleAnimationRange);
                case 'e':
                    return Make(ViewKeyAction::EditScalarBarSettings);
                case 's':
                    return Make(ViewKeyAction::ToggleScalarBar);
            }
            break;
        case 'v':
            // No display command is given for an empty scene, whatever its kind.
            if (!hasObjects) break;
            // These two exist for time series only, so they come before the test that also admits
            // assemblies. In an assembly "vb" and "vv" match nothing below and give None.
            if (series && key == 'b') return Make(ViewKeyAction::ToggleBoundingBox);
            if (series && key == 'v') return Make(ViewKeyAction::ShowVectors);
            if (!seriesOrAssembly) break;
            switch (key) {
                case 'h':
                    return Mode("Spheres");
                case 'p':
                    return Mode("Points");
                case 's':
                    return Mode("Solid");
                case 'w':
                    return Mode("Wireframe");
            }
            break;
    }
    // An unknown second key is used up here and does not start a sequence of its own: "c" followed
    // by "p" gives None, and the next "p" is a first key again.
    return Make(ViewKeyAction::None);
}

// Keys with an interaction running (and no pending key).
ViewKeyCommand DuringInteraction(const ViewKeyState& s, char key) {
    // Escape arrives here only with picking off, because InterpretViewKey uses it to end picking
    // first. Leaving a cut or an animation while picking is on therefore takes two presses,
    // provided the first one turns picking off.
    switch (s.interactionState) {
        case InteractionState::Animating:
            if (key == ViewKeys::Escape) return Make(ViewKeyAction::StopAnimation);
            break;
        case InteractionState::CutWidgetActive:
            if (key == ViewKeys::Enter) return Make(ViewKeyAction::ApplyCut);
            if (key == ViewKeys::Escape) return Make(ViewKeyAction::CancelCut);
            if (key == 'i') return Make(ViewKeyAction::ToggleCutSide);
            break;
        case InteractionState::Measuring:
            if (key == ViewKeys::Escape) return Make(ViewKeyAction::EndMeasuring);
            break;
        // Other interactions give None for each key that reaches this point.
        default:
            break;
    }
    return Make(ViewKeyAction::None);
}

// Keys with no interaction running and no pending first key.
ViewKeyCommand SingleKey(const ViewKeyState& s, char key) {
    const bool assembly = s.sceneKind == SceneKind::Assembly;
    const bool steps = s.sceneKind == SceneKind::TimeSeries || s.sceneKind == SceneKind::ImageStack;
    // The digit's value is its distance from '0', so '7' gives 7.
    if (key >= '0' && key <= '9') return WithNumber(ViewKeyAction::SubShapeChoice, key - '0');
    switch (key) {
        case 'a':
            return Make(ViewKeyAction::StartAnimation);
        case 'c':
        case 'e':
        case 'p':
        // The action stays None: only pendingKey tells the caller that a second key is awaited.
        case 'v': {
            ViewKeyCommand c;
            c.pendingKey = key;
            return c;
        }
        case 's':
            // In an assembly with parts "s" acts at once, so it can open a sequence only
            // elsewhere. The "s" sequences in SecondKey are for time series, so nothing is lost.
            if (assembly && s.partCount > 0) return Make(ViewKeyAction::ToggleAllParts);
            {
                ViewKeyCommand c;
                c.pendingKey = key;
                return c;
            }
        case 'h':
            if (assembly && s.partCount > 0) return Make(ViewKeyAction::HidePart);
            break;
        case 'j':
        case 'J':
            if (s.pickingKind == PickingKind::PickFace) {
                ViewKeyCommand c = Make(ViewKeyAction::JoinFaces);
                // Both cases share the action; the capital asks for the larger rotation.
                c.flag = key == 'J';
                return c;
            }
            break;
        case 'n':
            // A scene is either stepped or an assembly, never both, so the order of these two
            // tests does not matter.
            if (steps) return Make(ViewKeyAction::NextStep);
            if (assembly) return Make(ViewKeyAction::NextPart);
            break;
        case 'N':
            if (steps) return Make(ViewKeyAction::PreviousStep);
            if (assembly) return Make(ViewKeyAction::PreviousPart);
            break;
        case ViewKeys::Delete:
            if (assembly) return Make(ViewKeyAction::DeletePart);
            break;
        case 'x':
            // The lower-case signs differ by axis: "x" gives -10 degrees of elevation, "y" gives
            // +10 degrees of azimuth. The capital reverses each.
            return Rotate(-ViewKeys::RotationStep, false);
        case 'X':
            return Rotate(ViewKeys::RotationStep, false);
        case 'y':
            return Rotate(ViewKeys::RotationStep, true);
        case 'Y':
            return Rotate(-ViewKeys::RotationStep, true);
    }
    return Make(ViewKeyAction::None);
}

}  // namespace

ViewKeyCommand InterpretViewKey(const ViewKeyState& s, char key) {
    const bool interacting = s.interactionState != InteractionState::NoInteraction;
    // Escape goes first so that it ends picking even while an interaction runs. With picking off
    // and an interaction running it is left to DuringInteraction, unless a key is pending.
    if (key == ViewKeys::Escape && (s.pickingKind != PickingKind::PickOff || !interacting)) {
        // A pending first key survives Escape.
        ViewKeyCommand c = Make(ViewKeyAction::EndPickingAndDeselect);
        // Without this copy the default of 0 would end the sequence: after "c", Escape, "x" the
        // last key still completes "cx".
        c.pendingKey = s.pendingKey;
        return c;
    }
    if (s.pendingKey != 0) {
        // The pending key goes whatever the second key does.
        if (interacting) return Make(ViewKeyAction::None);
        // This comes before the shared keys, so the second key of a sequence is not also read as a
        // zoom, "l" or "m": "c" then "+" gives None.
        return SecondKey(s, s.pendingKey, key);
    }
    if (key == '+' || key == '-') {
        // Zooming stays possible while measuring or cutting, but not during an animation.
        if (s.interactionState == InteractionState::Animating) return Make(ViewKeyAction::None);
        ViewKeyCommand c = Make(ViewKeyAction::Zoom);
        // The factors are reciprocal, 1.1 and 1/1.1, so "+" followed by "-" restores the scale up
        // to rounding.
        c.value = key == '+' ? ViewKeys::ZoomIn : ViewKeys::ZoomOut;
        return c;
    }
    if (key == 'l') return Make(ViewKeyAction::ToggleLighting);
    if (key == 'm') {
        // The same key toggles measuring, restarts it or does nothing, depending on the
        // interaction; it never reaches the tables below.
        if (!interacting) return Make(ViewKeyAction::ToggleMeasuring);
        if (s.interactionState == InteractionState::Measuring) return Make(ViewKeyAction::RestartMeasuring);
        return Make(ViewKeyAction::None);
    }
    if (interacting) return DuringInteraction(s, key);
    return SingleKey(s, key);
}
