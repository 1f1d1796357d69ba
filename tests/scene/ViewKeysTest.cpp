/*
 * Feeds single key presses to InterpretViewKey and checks the command that comes back. State()
 * builds the view's situation, and a two-key sequence is tested by its second press, with the
 * first key already in pendingKey, so no case depends on the one before. KeyTable covers which
 * action is chosen and which key is left pending. ArgumentsOfTheCommands covers what a command
 * carries besides its action, such as normals, angles, factors and flags.
 */
#include <gtest/gtest.h>

#include <string>

#include "scene/ViewKeys.h"

namespace {

using A = ViewKeyAction;

constexpr SceneKind kSeries = SceneKind::TimeSeries, kAssembly = SceneKind::Assembly,
                    kImages = SceneKind::ImageStack;
constexpr InteractionState kNone = InteractionState::NoInteraction, kAnimating = InteractionState::Animating,
                           kCut = InteractionState::CutWidgetActive,
                           kEditing = InteractionState::EditingGeometry,
                           kMeasuring = InteractionState::Measuring;

// picking: the picking kind by its number.
ViewKeyState State(SceneKind kind, InteractionState interaction = kNone, int picking = 0, char pending = 0,
                   int parts = 3) {
    // Fields not set below keep the defaults of ViewKeyState. No case passes a part count, so the
    // tests here run with 3 parts.
    ViewKeyState s;
    s.sceneKind = kind;
    s.interactionState = interaction;
    // The cast lets a case write the picking kind as a plain number: 4 is the kind that 'f' sets
    // after 'p', and 2 the one that 'e' sets.
    s.pickingKind = static_cast<PickingKind>(picking);
    // 0 stands for no key waiting.
    s.pendingKey = pending;
    s.partCount = parts;
    return s;
}

// One press: the state before it, the key, and what must come out. The text in what is printed
// when the row fails, since the loop itself would not tell which row it was.
struct KeyCase {
    const char* what;
    ViewKeyState state;
    char key;
    A action;
    // The key that must be waiting after the press. 0 means that none is, either because the press
    // finished a sequence or because it dropped the pending key.
    char pendingAfter;
};

// Pins down the choice of action by scene kind, interaction, picking kind and pending key. For
// example 'c' in an idle series gives no action and leaves 'c' pending, while 'c' with 'p' pending
// gives ClearPointHistory and leaves nothing pending.
TEST(ViewKeysTest, KeyTable) {
    // The same key can mean different things by state: 's' starts a sequence in a series but
    // toggles all parts at once in an assembly, and 'x' rotates the camera when idle but does
    // nothing after a 'c' in an image stack. A new binding needs rows for the states in which it
    // must stay without effect, too.
    const KeyCase cases[] = {
        // Escape: picking off and deselect; a pending key survives it.
        {"escape idle", State(kSeries, kNone, 0, 'c'), 27, A::EndPickingAndDeselect, 'c'},
        {"escape picking while animating", State(kSeries, kAnimating, 4), 27, A::EndPickingAndDeselect, 0},
        {"escape animating", State(kSeries, kAnimating), 27, A::StopAnimation, 0},
        {"escape cut", State(kSeries, kCut), 27, A::CancelCut, 0},
        {"escape measuring", State(kSeries, kMeasuring), 27, A::EndMeasuring, 0},
        {"escape editing", State(kAssembly, kEditing), 27, A::None, 0},
        // Cut keys.
        {"enter cut", State(kSeries, kCut), 13, A::ApplyCut, 0},
        {"i cut", State(kAssembly, kCut), 'i', A::ToggleCutSide, 0},
        {"enter idle", State(kSeries), 13, A::None, 0},
        // During an interaction a first key is not remembered, and one from before is dropped.
        {"c during cut", State(kSeries, kCut), 'c', A::None, 0},
        {"pending dropped by cut", State(kSeries, kCut, 0, 'c'), 'x', A::None, 0},
        // Zoom, lighting, measuring.
        {"+ idle", State(kSeries), '+', A::Zoom, 0},
        {"- cut", State(kSeries, kCut), '-', A::Zoom, 0},
        {"+ animating", State(kSeries, kAnimating), '+', A::None, 0},
        {"l animating", State(kSeries, kAnimating), 'l', A::ToggleLighting, 0},
        {"m idle", State(kSeries), 'm', A::ToggleMeasuring, 0},
        {"m measuring", State(kSeries, kMeasuring), 'm', A::RestartMeasuring, 0},
        {"m animating", State(kSeries, kAnimating), 'm', A::None, 0},
        {"x measuring", State(kSeries, kMeasuring), 'x', A::None, 0},
        // First keys.
        {"c", State(kSeries), 'c', A::None, 'c'},
        {"e", State(kAssembly), 'e', A::None, 'e'},
        {"p", State(kAssembly), 'p', A::None, 'p'},
        {"v", State(kImages), 'v', A::None, 'v'},
        {"s series", State(kSeries), 's', A::None, 's'},
        {"s assembly", State(kAssembly), 's', A::ToggleAllParts, 0},
        // Single keys by scene kind.
        {"a", State(kSeries), 'a', A::StartAnimation, 0},
        {"h assembly", State(kAssembly), 'h', A::HidePart, 0},
        {"h series", State(kSeries), 'h', A::None, 0},
        {"j face picking", State(kAssembly, kNone, 4), 'j', A::JoinFaces, 0},
        {"j edge picking", State(kAssembly, kNone, 2), 'j', A::None, 0},
        {"n series", State(kSeries), 'n', A::NextStep, 0},
        {"N images", State(kImages), 'N', A::PreviousStep, 0},
        {"n assembly", State(kAssembly), 'n', A::NextPart, 0},
        {"N assembly", State(kAssembly), 'N', A::PreviousPart, 0},
        {"3", State(kSeries), '3', A::SubShapeChoice, 0},
        {"delete assembly", State(kAssembly), 127, A::DeletePart, 0},
        {"delete series", State(kSeries), 127, A::None, 0},
        {"x", State(kImages), 'x', A::RotateCamera, 0},
        {"unknown", State(kSeries), 'q', A::None, 0},
        // Sequences.
        {"c v", State(kAssembly, kNone, 0, 'c'), 'v', A::VolumeCut, 0},
        {"c V", State(kSeries, kNone, 0, 'c'), 'V', A::VolumeCut, 0},
        {"c x images", State(kImages, kNone, 0, 'c'), 'x', A::None, 0},
        {"e p series", State(kSeries, kNone, 0, 'e'), 'p', A::None, 0},
        {"p c", State(kSeries, kNone, 0, 'p'), 'c', A::ClearPointHistory, 0},
        {"p w", State(kAssembly, kNone, 0, 'p'), 'w', A::None, 0},
        {"p f images", State(kImages, kNone, 0, 'p'), 'f', A::None, 0},
        {"s a", State(kSeries, kNone, 0, 's'), 'a', A::ToggleAnimationRange, 0},
        {"s e", State(kSeries, kNone, 0, 's'), 'e', A::EditScalarBarSettings, 0},
        {"s s", State(kSeries, kNone, 0, 's'), 's', A::ToggleScalarBar, 0},
        {"s s images", State(kImages, kNone, 0, 's'), 's', A::None, 0},
        {"v b series", State(kSeries, kNone, 0, 'v'), 'b', A::ToggleBoundingBox, 0},
        {"v b assembly", State(kAssembly, kNone, 0, 'v'), 'b', A::None, 0},
        {"v v series", State(kSeries, kNone, 0, 'v'), 'v', A::ShowVectors, 0},
        {"v w assembly", State(kAssembly, kNone, 0, 'v'), 'w', A::SetDisplayMode, 0},
        {"v w images", State(kImages, kNone, 0, 'v'), 'w', A::None, 0},
        {"v then unknown", State(kSeries, kNone, 0, 'v'), 'q', A::None, 0},
        {"c c", State(kSeries, kNone, 0, 'c'), 'c', A::None, 0},
    };
    for (const KeyCase& c : cases) {
        // The case is const, so the new pending key can only come back in the command. Whoever
        // handles the command has to store it for the next press.
        const ViewKeyCommand command = InterpretViewKey(c.state, c.key);
        // EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it.
        EXPECT_EQ(command.action, c.action) << c.what;
        EXPECT_EQ(command.pendingKey, c.pendingAfter) << c.what;
    }
}

// Checks the values that travel with an action. The key's case often carries the argument: it
// turns a normal or an angle round, or sets a flag.
TEST(ViewKeysTest, ArgumentsOfTheCommands) {
    struct CutCase {
        char key;
        double nx, ny, nz;
    };
    // For z the lower-case key gives the negative normal, unlike x and y.
    const CutCase cuts[] = {{'x', 1, 0, 0},  {'X', -1, 0, 0}, {'y', 0, 1, 0},
                            {'Y', 0, -1, 0}, {'z', 0, 0, -1}, {'Z', 0, 0, 1}};
    for (const CutCase& c : cuts) {
        // The pending 'c' is what makes this a cut. Without it 'x' would rotate the camera, as the
        // rotation cases below show.
        const ViewKeyCommand command = InterpretViewKey(State(kSeries, kNone, 0, 'c'), c.key);
        // The normal is worth comparing only for a plane cut, so a wrong action ends the test
        // here.
        ASSERT_EQ(command.action, A::PlaneCut) << c.key;
        // Exact comparison is right, because the components are 0, 1 or -1 and come from no
        // calculation that could round.
        EXPECT_EQ(command.normal[0], c.nx) << c.key;
        EXPECT_EQ(command.normal[1], c.ny) << c.key;
        EXPECT_EQ(command.normal[2], c.nz) << c.key;
    }

    // Second keys after 'p' and the kind each must select. 'v', 'e', 's' and 'p' also start
    // sequences of their own, so this shows that a pending 'p' takes precedence over that meaning.
    const std::pair<char, int> picking[] = {{'v', 1}, {'e', 2}, {'f', 4}, {'s', 5}, {'p', 7}};
    for (const auto& [key, kind] : picking) {
        const ViewKeyCommand command = InterpretViewKey(State(kAssembly, kNone, 0, 'p'), key);
        EXPECT_EQ(command.action, A::SetPickingKind) << key;
        EXPECT_EQ(command.pickingKind, static_cast<PickingKind>(kind)) << key;
    }

    // Second keys after 'v' in a series. The mode is handed on as text, so a changed spelling
    // fails here.
    const std::pair<char, const char*> modes[] = {
        {'h', "Spheres"}, {'p', "Points"}, {'s', "Solid"}, {'w', "Wireframe"}};
    for (const auto& [key, mode] : modes)
        EXPECT_EQ(InterpretViewKey(State(kSeries, kNone, 0, 'v'), key).mode, mode) << key;

    // A single-key rotation: the signed angle is expected in value, and flag tells azimuth (true)
    // from the other rotation (false).
    struct RotateCase {
        char key;
        double degrees;
        bool azimuth;
    };
    // Upper case reverses the direction, but the two axes start with opposite signs: 'x' gives -10
    // and 'y' gives +10.
    const RotateCase rotations[] = {{'x', -10, false}, {'X', 10, false}, {'y', 10, true}, {'Y', -10, true}};
    for (const RotateCase& c : rotations) {
        const ViewKeyCommand command = InterpretViewKey(State(kSeries), c.key);
        EXPECT_EQ(command.value, c.degrees) << c.key;
        EXPECT_EQ(command.flag, c.azimuth) << c.key;
    }

    // Zooming in and out undo each other: 0.9090909090909091 is 1 / 1.1 as a double, so '+'
    // followed by '-' comes back to the old size apart from rounding. EXPECT_EQ compares the
    // doubles exactly, so a rounded factor such as 0.909 would fail.
    EXPECT_EQ(InterpretViewKey(State(kSeries), '+').value, 1.1);
    EXPECT_EQ(InterpretViewKey(State(kSeries), '-').value, 0.9090909090909091);
    // The digit arrives as its value 7, not as the character code of '7', which is 55 in ASCII.
    EXPECT_EQ(InterpretViewKey(State(kSeries), '7').number, 7);
    // Kind 4 is needed for joining: the key table shows that 'j' does nothing with kind 2. The
    // flag then carries the case of the letter.
    EXPECT_FALSE(InterpretViewKey(State(kAssembly, kNone, 4), 'j').flag);
    EXPECT_TRUE(InterpretViewKey(State(kAssembly, kNone, 4), 'J').flag);
    // Part properties of the selection with picking off, of the picked items with it on.
    EXPECT_TRUE(InterpretViewKey(State(kAssembly, kNone, 0, 'e'), 'p').flag);
    EXPECT_FALSE(InterpretViewKey(State(kAssembly, kNone, 4, 'e'), 'p').flag);
}

}  // namespace
