/*
 * Decides from a snapshot of the current page which menu and toolbar commands are enabled, and
 * builds the text of the Undo item. The tests of the snapshot are computed once as named flags,
 * and a switch then combines them for the requested rule. The synchronise check stands apart,
 * because it needs the state of several pages instead of one snapshot. Nothing here changes a
 * scene or keeps state between calls, so a result holds only for the snapshot passed in.
 */
#include "app/CommandRules.h"

#include <wx/intl.h>

bool IsCommandEnabled(CommandRule rule, const SceneState& s) {
    // This rule has to come before the test for a scene: it is the one that also holds on a page
    // without a scene. Its case in the switch is therefore not reached.
    if (rule == CommandRule::WhenIdle)
        return !s.hasScene || s.interactionState == InteractionState::NoInteraction;
    if (!s.hasScene) return false;

    const bool idle = s.interactionState == InteractionState::NoInteraction;
    const bool series = s.sceneKind == SceneKind::TimeSeries;
    const bool assembly = s.sceneKind == SceneKind::Assembly;
    const bool active = s.hasActiveObject;
    // Wider than idle: stepping and particle history stay enabled while an animation runs, but not
    // during other interactions.
    const bool stepping = s.interactionState == InteractionState::NoInteraction ||
                          s.interactionState == InteractionState::Animating;

    switch (rule) {
        case CommandRule::WhenIdle:
            break;
        case CommandRule::Undo:
            return idle && s.undoCount > 0;
        case CommandRule::EditPartProperties:
            // The range test relies on the declaration order of PickingKind: a kind inserted
            // between PickVertex and PickObject enables this command too. Outside that range a
            // selected object is enough, and index 0 counts as one.
            return assembly && idle &&
                   ((s.pickingKind >= PickingKind::PickVertex && s.pickingKind <= PickingKind::PickObject) ||
                    s.firstSelectedIndex >= 0);
        case CommandRule::AnalysisData:
            return assembly && idle && s.partActorCount > 0;
        case CommandRule::SaveMovie:
            // Only the first object's recorded frames are consulted, so frames held by later
            // objects alone do not enable saving.
            return series && idle && s.objectCount > 0 && s.firstObjectRecordedFrames > 0;
        case CommandRule::FrameStep:
            // An image page of several objects (the files of a DICOM series) steps and plays through
            // them as a series does.
            return (series || s.sceneKind == SceneKind::ImageStack) && active && s.objectCount >= 2 &&
                   stepping;
        case CommandRule::ParticleHistory:
            return series && active && s.objectCount >= 2 && stepping;
        case CommandRule::TimelineChart:
            return series && active && s.objectCount >= 2 && idle;
        case CommandRule::ViewCommand:
            return idle && (assembly || (series && active));
        case CommandRule::InsertObject:
            return assembly && idle;
        case CommandRule::BooleanOperation:
            return assembly && idle && s.selectedCount >= 2;
        case CommandRule::AssemblyCommand:
            return assembly && idle && s.objectCount > 0;
        case CommandRule::ShapeRepair:
            return assembly && idle && s.selectedCount > 0 && s.allSelectedHaveShapes;
        case CommandRule::HollowSolid:
            return assembly && idle && s.currentPickValid;
        case CommandRule::SelectionCommand:
            return assembly && idle && s.selectedCount > 0;
        case CommandRule::CameraView:
            return (assembly || active) && (s.interactionState == InteractionState::NoInteraction ||
                                            s.interactionState == InteractionState::EditingGeometry);
        case CommandRule::DataCommand:
        case CommandRule::ChartCommand:
            return series && active && idle;
        case CommandRule::RemoveBackgroundMesh:
            return series && s.hasBackgroundMesh && active && idle;
        case CommandRule::ResetView:
            return idle && (assembly || s.sceneKind == SceneKind::ChartPage || (series && active));
        case CommandRule::Screenshot:
            return idle && (assembly || s.sceneKind == SceneKind::ChartPage ||
                            ((series || s.sceneKind == SceneKind::ImageStack) && active));
    }
    return false;
}

wxString UndoLabel(const SceneState& s) {
    if (s.hasScene && s.undoCount > 0)
        // An empty name is not looked up: the catalogue would answer with its header.
        return wxString::Format(
                   "%s: %s", _("Undo"),
                   s.lastUndoAction.empty() ? s.lastUndoAction : wxGetTranslation(s.lastUndoAction)) +
               "\tCtrl+Z";
    return _("Undo") + "\tCtrl+Z";
}

bool IsSynchronizeEnabled(bool currentHasScene, std::size_t pageCount,
                          const std::vector<TimeSeriesPageState>& pages) {
    if (!currentHasScene || pageCount < 2) return false;
    // One busy page vetoes the command whatever the other pages hold. With all idle, object counts
    // of 1 and 5 enable it, while 1 and 1 do not, since there is nothing to step through.
    bool steps = false;
    for (const TimeSeriesPageState& p : pages) {
        if (!p.idle) return false;
        if (p.objectCount >= 2) steps = true;
    }
    return pages.size() >= 2 && steps;
}
