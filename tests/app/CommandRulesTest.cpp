/*
 * Tests the command rules as plain functions of a state record, with no window or real scene
 * behind them. Small builders fill a SceneState, a table pairs such states with the set of rules
 * expected to be on, and a double loop asks IsCommandEnabled about each rule in kRules for each
 * state. Two shorter tables cover the undo label and the condition for synchronising time series.
 * A new rule needs an entry in kRules to be checked at all, whereas a new situation needs only
 * another row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/CommandRules.h"

namespace {

using R = CommandRule;

// The names serve the failure messages only, since an enum class does not print itself. A rule
// that is absent from this list is never asked about, even if a case expects it.
const std::vector<std::pair<R, const char*>> kRules = {
    {R::WhenIdle, "WhenIdle"},
    {R::Undo, "Undo"},
    {R::EditPartProperties, "EditPartProperties"},
    {R::AnalysisData, "AnalysisData"},
    {R::SaveMovie, "SaveMovie"},
    {R::FrameStep, "FrameStep"},
    {R::ParticleHistory, "ParticleHistory"},
    {R::TimelineChart, "TimelineChart"},
    {R::ViewCommand, "ViewCommand"},
    {R::InsertObject, "InsertObject"},
    {R::BooleanOperation, "BooleanOperation"},
    {R::AssemblyCommand, "AssemblyCommand"},
    {R::ShapeRepair, "ShapeRepair"},
    {R::HollowSolid, "HollowSolid"},
    {R::SelectionCommand, "SelectionCommand"},
    {R::CameraView, "CameraView"},
    {R::DataCommand, "DataCommand"},
    {R::RemoveBackgroundMesh, "RemoveBackgroundMesh"},
    {R::ChartCommand, "ChartCommand"},
    {R::ResetView, "ResetView"},
    {R::Screenshot, "Screenshot"},
};

// kind and interaction: the scene kind and the interaction state by their numbers.
SceneState Scene(int kind, std::size_t objects, bool active, int interaction = 0) {
    // As the cases below use them, kind 0 is a time series, 1 an assembly, 2 a chart and 3 images;
    // interaction 0 is idle, 1 animating, 2 a cut widget, 3 editing geometry and 4 measuring. The
    // casts tie these numbers to the order of the two enums, so reordering either one breaks the
    // table.
    SceneState s;
    s.hasScene = true;
    s.sceneKind = static_cast<SceneKind>(kind);
    s.objectCount = objects;
    s.hasActiveObject = active;
    s.interactionState = static_cast<InteractionState>(interaction);
    return s;
}

// Works on its own copy of the state, so calls can be nested around Scene(). The first selected
// index is 0 for any selection and -1 for none; a test that needs another index must set it
// afterwards.
SceneState Selected(SceneState s, std::size_t count, bool shapes) {
    s.selectedCount = count;
    s.allSelectedHaveShapes = shapes;
    s.firstSelectedIndex = count ? 0 : -1;
    return s;
}

struct Case {
    const char* name;
    SceneState state;
    std::set<R> enabled;  // every other rule is disabled
};

// The time-series commands that need an idle scene with a current step.
const std::set<R> kSeriesIdle = {R::WhenIdle,     R::ViewCommand, R::CameraView, R::DataCommand,
                                 R::ChartCommand, R::ResetView,   R::Screenshot};

// The set is taken by value, so adding to it leaves the shared kSeriesIdle as it was. Rules
// already in the set are simply not added twice.
std::set<R> Plus(std::set<R> a, std::initializer_list<R> more) {
    a.insert(more);
    return a;
}

}  // namespace

TEST(CommandRulesTest, EachStateEnablesExactlyItsCommands) {
    SceneState recorded = Scene(0, 3, true);
    recorded.firstObjectRecordedFrames = 12;
    recorded.hasBackgroundMesh = true;
    SceneState withUndo = Scene(0, 1, true);
    withUndo.undoCount = 1;
    // Copied after the undo record was set, so the two states differ in the interaction alone and
    // the missing Undo can only come from the animation.
    SceneState animatingWithUndo = withUndo;
    animatingWithUndo.interactionState = InteractionState::Animating;
    SceneState parts = Selected(Scene(1, 3, true), 1, true);
    parts.partActorCount = 3;
    SceneState facePick = Scene(1, 2, true);
    // No part is selected here: the picked face alone turns on HollowSolid and EditPartProperties.
    // The point-picking state below, without a valid pick, has neither.
    facePick.pickingKind = PickingKind::PickFace;
    facePick.currentPickValid = true;
    SceneState pointPicking = Scene(1, 2, true);
    pointPicking.pickingKind = PickingKind::PickPoint;

    // Neighbouring rows differ in little, so that a failure points at one condition. For example,
    // three steps against one shows what FrameStep, ParticleHistory and TimelineChart need, and
    // the two rows with two selected parts differ in ShapeRepair because one part has no shape.
    const std::vector<Case> cases = {
        {"no scene", SceneState(), {R::WhenIdle}},
        {"series of three, idle", Scene(0, 3, true),
         Plus(kSeriesIdle, {R::FrameStep, R::ParticleHistory, R::TimelineChart})},
        {"series animating", Scene(0, 3, true, 1), {R::FrameStep, R::ParticleHistory}},
        {"series with a cut widget", Scene(0, 3, true, 2), {}},
        {"series editing geometry", Scene(0, 3, true, 3), {R::CameraView}},
        {"series of one step", Scene(0, 1, true), kSeriesIdle},
        {"series without a current step", Scene(0, 0, false), {R::WhenIdle}},
        {"series with frames and a background mesh", recorded,
         Plus(kSeriesIdle,
              {R::FrameStep, R::ParticleHistory, R::TimelineChart, R::SaveMovie, R::RemoveBackgroundMesh})},
        {"series with an undo record", withUndo, Plus(kSeriesIdle, {R::Undo})},
        {"undo waits for the animation", animatingWithUndo, {}},
        {"empty assembly",
         Scene(1, 0, false),
         {R::WhenIdle, R::ViewCommand, R::InsertObject, R::CameraView, R::ResetView, R::Screenshot}},
        {"assembly, one CAD part selected",
         parts,
         {R::WhenIdle, R::ViewCommand, R::InsertObject, R::CameraView, R::ResetView, R::Screenshot,
          R::AssemblyCommand, R::AnalysisData, R::SelectionCommand, R::ShapeRepair, R::EditPartProperties}},
        {"assembly, two selected, one without a shape",
         Selected(Scene(1, 3, true), 2, false),
         {R::WhenIdle, R::ViewCommand, R::InsertObject, R::CameraView, R::ResetView, R::Screenshot,
          R::AssemblyCommand, R::SelectionCommand, R::BooleanOperation, R::EditPartProperties}},
        {"assembly, two CAD parts selected",
         Selected(Scene(1, 2, true), 2, true),
         {R::WhenIdle, R::ViewCommand, R::InsertObject, R::CameraView, R::ResetView, R::Screenshot,
          R::AssemblyCommand, R::SelectionCommand, R::BooleanOperation, R::ShapeRepair,
          R::EditPartProperties}},
        {"assembly, face picking with a picked face",
         facePick,
         {R::WhenIdle, R::ViewCommand, R::InsertObject, R::CameraView, R::ResetView, R::Screenshot,
          R::AssemblyCommand, R::EditPartProperties, R::HollowSolid}},
        {"assembly, point picking, nothing selected",
         pointPicking,
         {R::WhenIdle, R::ViewCommand, R::InsertObject, R::CameraView, R::ResetView, R::Screenshot,
          R::AssemblyCommand}},
        {"assembly measuring", Selected(Scene(1, 3, true, 4), 2, true), {}},
        {"chart", Scene(2, 0, false), {R::WhenIdle, R::ResetView, R::Screenshot}},
        {"image stack", Scene(3, 1, true), {R::WhenIdle, R::CameraView, R::Screenshot}},
        {"image series of three",
         Scene(3, 3, true),
         {R::WhenIdle, R::CameraView, R::Screenshot, R::FrameStep}},
        {"image series playing", Scene(3, 3, true, 1), {R::FrameStep}},
    };

    // Equality with the set's membership checks both directions: a rule that is on without being
    // listed fails just like a listed one that is off. The message gives case and rule.
    for (const Case& c : cases) {
        for (const auto& [rule, name] : kRules)
            EXPECT_EQ(IsCommandEnabled(rule, c.state), c.enabled.count(rule) == 1) << c.name << ": " << name;
    }
}

TEST(CommandRulesTest, UndoLabelNamesTheLastRecord) {
    SceneState deleted = Scene(1, 1, true);
    // Two records, but the label names the last action only and shows no count.
    deleted.undoCount = 2;
    deleted.lastUndoAction = "Delete";
    SceneState nothing = Scene(1, 1, true);
    const std::vector<std::pair<SceneState, std::string>> cases = {
        {SceneState(), "Undo\tCtrl+Z"},
        {nothing, "Undo\tCtrl+Z"},
        {deleted, "Undo: Delete\tCtrl+Z"},
    };
    for (const auto& [state, label] : cases) EXPECT_EQ(UndoLabel(state).utf8_string(), label);
}

TEST(CommandRulesTest, SynchronizeNeedsTwoIdleSeriesAndOneWithSteps) {
    using P = TimeSeriesPageState;
    // Each entry of series holds whether that page is idle, then its number of steps. The page
    // count also includes pages of other kinds, so it can exceed the length of series: the
    // assembly row has two pages and one series.
    struct SyncCase {
        const char* name;
        bool currentHasScene;
        std::size_t pages;
        std::vector<P> series;
        bool enabled;
    };
    const std::vector<SyncCase> cases = {
        {"one series page", true, 1, {{true, 10}}, false},
        {"two series of one step each", true, 2, {{true, 1}, {true, 1}}, false},
        {"two series, one with steps", true, 2, {{true, 1}, {true, 2}}, true},
        {"one of them animating", true, 2, {{true, 5}, {false, 5}}, false},
        {"one series beside an assembly", true, 2, {{true, 10}}, false},
        {"current page is a text page", false, 3, {{true, 5}, {true, 5}}, false},
    };
    for (const SyncCase& c : cases)
        EXPECT_EQ(IsSynchronizeEnabled(c.currentHasScene, c.pages, c.series), c.enabled) << c.name;
}
