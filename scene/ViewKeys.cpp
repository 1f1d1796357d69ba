#include "scene/ViewKeys.h"

namespace {

// Scene kinds and interaction states as Scene3D numbers them.
constexpr int kTimeSeries = 0, kAssembly = 1, kImageStack = 3;
constexpr int kNoInteraction = 0, kAnimating = 1, kCutting = 2, kMeasuring = 4;
constexpr int kPickFace = 4;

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

ViewKeyCommand Mode(const char* mode) {
    ViewKeyCommand c = Make(ViewKeyAction::SetDisplayMode);
    c.mode = mode;
    return c;
}

ViewKeyCommand Rotate(double degrees, bool azimuth) {
    ViewKeyCommand c = Make(ViewKeyAction::RotateCamera);
    c.value = degrees;
    c.flag = azimuth;
    return c;
}

// The second key of a sequence (no interaction running).
ViewKeyCommand SecondKey(const ViewKeyState& s, char first, char key) {
    const bool seriesOrAssembly = s.sceneKind == kTimeSeries || s.sceneKind == kAssembly;
    const bool series = s.sceneKind == kTimeSeries;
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
            if (s.sceneKind == kAssembly && key == 'p') {
                ViewKeyCommand c = Make(ViewKeyAction::EditPartProperties);
                c.flag = s.pickingKind == 0;
                return c;
            }
            break;
        case 'p':
            if (!seriesOrAssembly) break;
            switch (key) {
                case 'c':
                    return Make(ViewKeyAction::ClearPointHistory);
                case 'v':
                    return WithNumber(ViewKeyAction::SetPickingKind, 1);
                case 'e':
                    return WithNumber(ViewKeyAction::SetPickingKind, 2);
                case 'f':
                    return WithNumber(ViewKeyAction::SetPickingKind, 4);
                case 's':
                    return WithNumber(ViewKeyAction::SetPickingKind, 5);
                case 'p':
                    return WithNumber(ViewKeyAction::SetPickingKind, 7);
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
            if (!hasObjects) break;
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
    return Make(ViewKeyAction::None);
}

// Keys with an interaction running (and no pending key).
ViewKeyCommand DuringInteraction(const ViewKeyState& s, char key) {
    switch (s.interactionState) {
        case kAnimating:
            if (key == ViewKeys::Escape) return Make(ViewKeyAction::StopAnimation);
            break;
        case kCutting:
            if (key == ViewKeys::Enter) return Make(ViewKeyAction::ApplyCut);
            if (key == ViewKeys::Escape) return Make(ViewKeyAction::CancelCut);
            if (key == 'i') return Make(ViewKeyAction::ToggleCutSide);
            break;
        case kMeasuring:
            if (key == ViewKeys::Escape) return Make(ViewKeyAction::EndMeasuring);
            break;
    }
    return Make(ViewKeyAction::None);
}

ViewKeyCommand SingleKey(const ViewKeyState& s, char key) {
    const bool assembly = s.sceneKind == kAssembly;
    const bool steps = s.sceneKind == kTimeSeries || s.sceneKind == kImageStack;
    if (key >= '0' && key <= '9') return WithNumber(ViewKeyAction::SubShapeChoice, key - '0');
    switch (key) {
        case 'a':
            return Make(ViewKeyAction::StartAnimation);
        case 'c':
        case 'e':
        case 'p':
        case 'v': {
            ViewKeyCommand c;
            c.pendingKey = key;
            return c;
        }
        case 's':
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
            if (s.pickingKind == kPickFace) {
                ViewKeyCommand c = Make(ViewKeyAction::JoinFaces);
                c.flag = key == 'J';
                return c;
            }
            break;
        case 'n':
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
    const bool interacting = s.interactionState != kNoInteraction;
    if (key == ViewKeys::Escape && (s.pickingKind != 0 || !interacting)) {
        // A pending first key survives Escape.
        ViewKeyCommand c = Make(ViewKeyAction::EndPickingAndDeselect);
        c.pendingKey = s.pendingKey;
        return c;
    }
    if (s.pendingKey != 0) {
        // The pending key goes whatever the second key does.
        if (interacting) return Make(ViewKeyAction::None);
        return SecondKey(s, s.pendingKey, key);
    }
    if (key == '+' || key == '-') {
        if (s.interactionState == kAnimating) return Make(ViewKeyAction::None);
        ViewKeyCommand c = Make(ViewKeyAction::Zoom);
        c.value = key == '+' ? ViewKeys::ZoomIn : ViewKeys::ZoomOut;
        return c;
    }
    if (key == 'l') return Make(ViewKeyAction::ToggleLighting);
    if (key == 'm') {
        if (!interacting) return Make(ViewKeyAction::ToggleMeasuring);
        if (s.interactionState == kMeasuring) return Make(ViewKeyAction::RestartMeasuring);
        return Make(ViewKeyAction::None);
    }
    if (interacting) return DuringInteraction(s, key);
    return SingleKey(s, key);
}
