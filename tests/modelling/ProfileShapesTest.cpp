/*
 * Checks the way from typed outline text to a finished solid in three stages: the reader that
 * turns lines into points, the two dialogs whose OK button depends on such text, and the SceneData
 * calls that extrude or revolve the outline. One coordinate table runs twice, the second time
 * under a locale with a decimal comma. The dialog tests drive real controls, and whatever has to
 * happen while a dialog is modal is queued before ShowModal, which blocks. The solid tests compare
 * volumes worked out by hand, with recorders catching message boxes and log lines.
 */
#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "modelling/ProfileCoordinates.h"
#include "modelling/ProfileDialogs.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"

using zeblin::test::LogRecorder;
using zeblin::test::MessageRecorder;

namespace {

constexpr double Pi = 3.141592653589793;
using Outline = std::vector<std::pair<double, double>>;

// Open CASCADE computes the mass with a density of 1, so it is the volume. Its sign follows the
// orientation of the faces: a solid turned inside out gives a negative value and fails the
// comparisons below.
double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// The lines of a text split at "/" with their blanks kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The separator is three characters long, hence the step of 3. Of two blanks before a slash
    // the first stays in its line, so " ,1,, 2,  / 0 0" gives " ,1,, 2, " and "0 0".
    for (size_t at; (at = text.find(" / ", start)) != std::string::npos; start = at + 3)
        lines.push_back(text.substr(start, at - start));
    // The rest after the last separator is a line even when it is empty: "0 0 / 10 0 / " gives
    // three lines.
    lines.push_back(text.substr(start));
    return lines;
}

// A refused text leaves points empty here, and the check does not compare it.
struct CoordinateCase {
    std::string text;  // lines separated by " / "
    bool accepted;
    Outline points;  // when accepted
};

// A tab or a semicolon does not separate numbers, and a number after the second is ignored: "1,5
// 2" is the point (1, 5). A line of separators adds no point, but a line with one number refuses
// the whole text. Three points are the least that is accepted.
const std::vector<CoordinateCase> kCoordinateCases = {
    {"0 0 / 10,0 / 10 10", true, {{0, 0}, {10, 0}, {10, 10}}},
    {"0 0 / 10 0 / ", false, {}},  // a trailing line feed: three lines, two points
    {"0,0,5 / 1 0 / 1 1", true, {{0, 0}, {1, 0}, {1, 1}}},
    {"1,5 2 / 0 0 / 1 1", true, {{1, 5}, {0, 0}, {1, 1}}},
    {"1.5 2 / 0 0 / 1 1", true, {{1.5, 2}, {0, 0}, {1, 1}}},
    {"1;2 / 0 0 / 1 1", false, {}},
    {"1\t2 / 0 0 / 1 1", false, {}},
    {" ,1,, 2,  / 0 0 / 1 1", true, {{1, 2}, {0, 0}, {1, 1}}},
    {"0 0 / , , / 1 0 / 1 1", true, {{0, 0}, {1, 0}, {1, 1}}},  // a line of separators is skipped
    {"0 0 / 1e1 -2.5E-1 / 1 1", true, {{0, 0}, {10, -0.25}, {1, 1}}},
    {"0 0 / 1 / 1 1", false, {}},     // one number alone
    {"0 0 / 1 1", false, {}},         // two lines
    {"0 0 / 1x 1 / 1 1", false, {}},  // not a whole number
    {"0 0 / inf 1 / 1 1", false, {}},
};

void ExpectCoordinateCases() {
    for (const CoordinateCase& c : kCoordinateCases) {
        SCOPED_TRACE(c.text);
        Outline points;
        EXPECT_EQ(ReadProfileCoordinates(Lines(c.text), points), c.accepted);
        if (c.accepted) {
            // Exact comparison works because the expected values, such as 1.5 and -0.25, are exact
            // as doubles.
            EXPECT_EQ(points, c.points);
        }
    }
}

class ProfileDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override { ZEBLIN_REQUIRE_DISPLAY(); }
    // Whether OK is enabled after the texts were typed, as the idle update finds it.
    static bool OkAfter(ProfileShapeDialog& dialog, const wxString& value, const wxString& coordinates) {
        // ChangeValue sends no text event, so the button's state can only come from the update
        // request below.
        dialog.valueText->ChangeValue(value);
        dialog.coordinatesText->ChangeValue(coordinates);
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        // Sends the update event at once instead of waiting for the event loop to become idle.
        ok->UpdateWindowUI();
        return ok->IsEnabled();
    }
};

}  // namespace

TEST(ProfileCoordinatesTest, ReadsOnePointALineWithBlanksAndCommasAsSeparators) {
    ExpectCoordinateCases();
}

TEST(ProfileCoordinatesTest, ACommaStaysASeparatorUnderADecimalCommaLocale) {
    // The name is copied because a later setlocale call may overwrite the string behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale leaves the locale as it was, so there is nothing to restore before
    // skipping.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    ExpectCoordinateCases();
    // The locale belongs to the whole process; without this the tests that follow would run with a
    // decimal comma.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(ProfileDialogsTest, ControlsAndTheirDefaults) {
    CreateExtrusionDialog extrusion;
    ASSERT_TRUE(extrusion.Create(nullptr, "Create Extruded Surface"));
    CreateRevolutionDialog revolution;
    ASSERT_TRUE(revolution.Create(nullptr, "Create Revolved Surface"));
    EXPECT_EQ(extrusion.valueText->GetValue(), "100");
    EXPECT_EQ(revolution.valueText->GetValue(), "0");
    // The selection is an index into the axis items, where 0 is X. The two dialogs start on
    // different axes.
    EXPECT_EQ(extrusion.axisBox->GetSelection(), 2);
    EXPECT_EQ(revolution.axisBox->GetSelection(), 1);
    EXPECT_EQ(extrusion.axisBox->GetLabel(), "Extrusion Direction");
    EXPECT_EQ(revolution.axisBox->GetLabel(), "Axis of Revolution");
    // The casts give both list items one pointer type; without them the element type of the braced
    // list could not be deduced.
    for (ProfileShapeDialog* d :
         {static_cast<ProfileShapeDialog*>(&extrusion), static_cast<ProfileShapeDialog*>(&revolution)}) {
        // Both dialogs use the same ids for themselves and their controls, so one loop covers
        // them.
        EXPECT_EQ(d->GetId(), 10000);
        EXPECT_EQ(d->FindWindow(10001), d->valueText);
        EXPECT_EQ(d->FindWindow(10002), d->axisBox);
        EXPECT_EQ(d->FindWindow(10003), d->coordinatesText);
        EXPECT_TRUE(d->coordinatesText->IsMultiLine());
        EXPECT_TRUE(d->coordinatesText->GetValue().empty());
        EXPECT_EQ(d->axisBox->GetString(0), "X");  // GTK gives the item text without its mnemonic
        EXPECT_EQ(
            d->coordinatesText->GetToolTipText(),
            "X-Y coordinates separated by space or comma. Three or more lines of coordinates required.");
    }
}

TEST_F(ProfileDialogsTest, OkRuleCountsLinesAsTheTextControlDoes) {
    CreateExtrusionDialog extrusion;
    ASSERT_TRUE(extrusion.Create(nullptr, "extrusion"));
    CreateRevolutionDialog revolution;
    ASSERT_TRUE(revolution.Create(nullptr, "revolution"));
    // GTK counts the empty line after a trailing line feed.
    extrusion.coordinatesText->ChangeValue("0 0\n10 0\n");
    EXPECT_EQ(extrusion.coordinatesText->GetNumberOfLines(), 3);
    // The control counts three lines here, but they hold only two points, so OK stays off.
    EXPECT_FALSE(OkAfter(extrusion, "100", "0 0\n10 0\n"));
    EXPECT_TRUE(OkAfter(extrusion, "100", "0 0\n10,0\n10 10"));
    // The check behind OK has already stored the points it read; nobody pressed the button.
    EXPECT_EQ(extrusion.points, (Outline{{0, 0}, {10, 0}, {10, 10}}));
    // A trailing line feed does no harm once three points are there.
    EXPECT_TRUE(OkAfter(extrusion, "100", "0 0\n10,0\n10 10\n"));
    struct ValueCase {
        const char* value;
        bool extrusionOk, revolutionOk;
    };
    // An extrusion needs a length above 0. A revolution also takes 0, a negative angle and one
    // beyond a full turn; text that is no number disables OK in both.
    for (const ValueCase& c : {ValueCase{"0", false, true}, ValueCase{"-5", false, true},
                               ValueCase{"400", true, true}, ValueCase{"abc", false, false}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(OkAfter(extrusion, c.value, "0 0\n1 0\n1 1"), c.extrusionOk);
        EXPECT_EQ(OkAfter(revolution, c.value, "0 0\n1 0\n1 1"), c.revolutionOk);
    }
}

TEST_F(ProfileDialogsTest, OkSetsTheChosenAxisAndReopeningShowsTheLastValues) {
    CreateRevolutionDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr, "revolution"));
    // ShowModal does not return until the dialog ends, so the input is queued first and runs
    // inside the modal loop. It has to end the dialog, or the test would hang.
    dialog.CallAfter([&dialog] {
        EXPECT_TRUE(OkAfter(dialog, "90", "1 0\n2 0\n2 1"));
        // Chosen after the OK check, so the axis expected below must be taken when OK is pressed.
        dialog.axisBox->SetSelection(2);
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        // The event starts at the button and travels up to the dialog as a real click would;
        // ProcessEvent handles it before it returns.
        ok->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // Item 2 stands for the unit vector (0, 0, 1).
    EXPECT_EQ(dialog.axis[0], 0);
    EXPECT_EQ(dialog.axis[1], 0);
    EXPECT_EQ(dialog.axis[2], 1);
    EXPECT_EQ(dialog.angle, 90);
    EXPECT_EQ(dialog.points, (Outline{{1, 0}, {2, 0}, {2, 1}}));

    // The next showing puts the value back and keeps the text and the choice; Cancel keeps the members.
    dialog.valueText->ChangeValue("7");
    dialog.CallAfter([&dialog] {
        // The 7 written while the dialog was hidden is replaced by the accepted angle of 90.
        EXPECT_EQ(dialog.valueText->GetValue(), "90");
        EXPECT_EQ(dialog.coordinatesText->GetValue(), "1 0\n2 0\n2 1");
        EXPECT_EQ(dialog.axisBox->GetSelection(), 2);
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // The axis from the accepted showing survives the Cancel.
    EXPECT_EQ(dialog.axis[2], 1);
}

TEST(ProfileSolidsTest, ExtrusionAndRevolutionVolumes) {
    MessageRecorder messages;
    LogRecorder log;
    // This outline repeats its first point at the end; outlines given as bare corners have their
    // own test below.
    const Outline square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const double z[3] = {0, 0, 1}, y[3] = {0, 1, 0};
    SceneData extrusion(nullptr);
    ASSERT_TRUE(extrusion.CreateExtrusion(square, z, 100));
    // The unit square has area 1, so a length of 100 gives a volume of 100.
    EXPECT_NEAR(Volume(extrusion.shape), 100, 1e-9);
    EXPECT_EQ(extrusion.shapeKind, "Object");
    // Entries 4 and 5 are the low and high Z, so their distance is the extrusion length.
    EXPECT_NEAR(extrusion.bounds[5] - extrusion.bounds[4], 100, 1e-6);

    const Outline rectangle{{1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}};
    SceneData revolution(nullptr);
    ASSERT_TRUE(revolution.CreateRevolution(rectangle, y, 0));  // 0: a full turn
    // The rectangle spans X from 1 to 2 with height 1, so a full turn about Y gives a ring of Pi *
    // (4 - 1) * 1 = 3 Pi.
    EXPECT_NEAR(Volume(revolution.shape), 3 * Pi, 1e-6);
    SceneData half(nullptr);
    ASSERT_TRUE(half.CreateRevolution(rectangle, y, 180));
    // 180 degrees are half of that ring, which shows that the angle is given in degrees.
    EXPECT_NEAR(Volume(half.shape), 1.5 * Pi, 1e-6);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(log.Lines().empty());
}

// An outline typed as its corners is closed from its last point back to its first: the same valid
// solid as the outline that repeats its first point.
TEST(ProfileSolidsTest, OutlinesOfCornersAreClosed) {
    const double z[3] = {0, 0, 1}, y[3] = {0, 1, 0};
    struct Case {
        const char* name;
        bool revolution;
        Outline points;
        double volume;
    };
    const Outline corners{{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    Outline closed = corners;
    closed.push_back(corners.front());
    // Turned about Y, the corners from X 0 to 40 make a full cylinder of radius 40 and height 20.
    // The ring lies between the radii 10 and 20: Pi * 300 * 5, about 4712.
    const std::vector<Case> cases = {
        {"rectangle", false, corners, 40 * 20 * 100},
        {"rectangle closed", false, closed, 40 * 20 * 100},
        {"triangle", false, {{0, 0}, {10, 0}, {0, 10}}, 50 * 100},
        {"rectangle turned", true, corners, Pi * 40 * 40 * 20},
        {"rectangle closed turned", true, closed, Pi * 40 * 40 * 20},
        {"ring turned", true, {{10, 0}, {20, 0}, {20, 5}, {10, 5}}, Pi * (400 - 100) * 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        SceneData object(nullptr);
        ASSERT_TRUE(c.revolution ? object.CreateRevolution(c.points, y, 0)
                                 : object.CreateExtrusion(c.points, z, 100));
        EXPECT_TRUE(messages.Messages().empty());
        EXPECT_TRUE(BRepCheck_Analyzer(object.shape).IsValid());
        int solids = 0;
        // The volume alone would not show a result split into several solids, so they are counted.
        for (TopExp_Explorer it(object.shape, TopAbs_SOLID); it.More(); it.Next()) ++solids;
        EXPECT_EQ(solids, 1);
        // The tolerance grows with the volume: for 80000 it is 0.08.
        EXPECT_NEAR(Volume(object.shape), c.volume, 1e-6 * c.volume);
    }
}

TEST(ProfileSolidsTest, RefusedOutlinesShowOneBoxEach) {
    struct Case {
        const char* name;
        bool revolution;
        Outline points;
        double axis[3];
        const char* message;
    };
    // The revolution has two texts for bad outlines: an empty one gets the first, one with too few
    // corners the second, ending in 2. The crossing outlines meet themselves at (5, 5) and (2, 1).
    // With equal points the first edge has no length, and the message carries the text of the
    // modelling library. A null message means that only its beginning is checked.
    const std::vector<Case> cases = {
        {"empty extrusion", false, {}, {0, 0, 1}, "Invalid parameters to CreateExtrusion."},
        {"empty revolution", true, {}, {0, 1, 0}, "Invalid parameters to CreateRevolution."},
        {"one point", false, {{1, 1}}, {0, 0, 1}, "Invalid parameters to CreateExtrusion."},
        {"one point turned", true, {{1, 1}}, {0, 1, 0}, "Invalid parameters to CreateRevolution2."},
        // Two corners bound nothing, whether the first is repeated or not.
        {"two points", false, {{0, 0}, {1, 0}}, {0, 0, 1}, "Invalid parameters to CreateExtrusion."},
        {"two points and the first",
         true,
         {{1, 0}, {2, 0}, {1, 0}},
         {0, 1, 0},
         "Invalid parameters to CreateRevolution2."},
        // Edges that cross give no valid solid.
        {"crossing edges",
         false,
         {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
         {0, 0, 1},
         "Create Shape 'Extrusion' failed: The outline gives no valid solid."},
        {"crossing edges turned",
         true,
         {{1, 0}, {3, 2}, {3, 0}, {1, 2}},
         {0, 1, 0},
         "Create Shape 'Revolution' failed: The outline gives no valid solid."},
        {"equal points",
         false,
         {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}},
         {0, 0, 1},
         "Create Shape 'Extrusion' failed: BRep_API: command not done."},
        {"no axis", true, {{1, 0}, {2, 0}, {2, 1}, {1, 0}}, {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        LogRecorder log;
        SceneData object(nullptr);
        // The angle of 90 and the length of 10 are valid, so a refusal comes from the outline or
        // the axis.
        const bool made = c.revolution ? object.CreateRevolution(c.points, c.axis, 90)
                                       : object.CreateExtrusion(c.points, c.axis, 10);
        EXPECT_FALSE(made);
        EXPECT_TRUE(object.shape.IsNull());
        // Fatal on purpose, because the next lines read the first message.
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].caption, "Error");
        if (c.message)
            EXPECT_EQ(messages.Messages()[0].text, c.message);
        else
            EXPECT_TRUE(messages.Messages()[0].text.StartsWith("Create Shape 'Revolution' failed: "));
        // A refusal is reported by its box alone and leaves the log empty.
        EXPECT_TRUE(log.Lines().empty());
    }
}
