/*
 * Checks a Profile purely in memory: what a default-constructed one contains, how fields and
 * tables are added, replaced and found by name, and how a snapshot is kept apart from its
 * original. Expected contents are literal tables walked in step with the profile's containers, and
 * most colours are compared through ExpectColor, which allows for rounding. Each test constructs
 * its own Profile and no file is read or written, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include <vtkLookupTable.h>

#include "scene/Profile.h"

namespace {

// Expects a pointer to four doubles, red, green, blue and opacity. The tolerance covers colours
// given to six decimals: 0.501961 stands for 128/255, which is 0.50196078, a difference of about
// 0.0000002.
void ExpectColor(const double* got, double r, double g, double b, double a, const char* what) {
    // Adds the colour's name to a failure, which would otherwise point only into this shared
    // helper.
    SCOPED_TRACE(what);
    EXPECT_NEAR(got[0], r, 1e-6);
    EXPECT_NEAR(got[1], g, 1e-6);
    EXPECT_NEAR(got[2], b, 1e-6);
    EXPECT_NEAR(got[3], a, 1e-6);
}

// Brewer Qualitative Set1, as 8-bit colours.
const int kSet1[9][3] = {{228, 26, 28},  {55, 126, 184}, {77, 175, 74},   {152, 78, 163}, {255, 127, 0},
                         {255, 255, 51}, {166, 86, 40},  {247, 129, 191}, {153, 153, 153}};

TEST(ProfileTest, BuiltInSettingsAndFields) {
    Profile p;
    EXPECT_EQ(p.name, "Default");
    ExpectColor(p.PointColor.data(), 0, 0.501961, 0, 1, "PointColor");
    ExpectColor(p.SelectedObjectColor.data(), 1, 0.501961, 0, 1, "SelectedObjectColor");
    EXPECT_EQ(p.DefaultFieldList, "X,Y,Z,VX,VY,VZ");
    EXPECT_EQ(p.AnimationTitle, "Step %S");
    EXPECT_EQ(p.ScalarBarLabelCount, 10);
    EXPECT_EQ(p.ViewType, "Spheres");

    // The 36 definitions, by name with the rules of AddField applied; the map orders them by name.
    const struct {
        const char* name;
        const char* type;
        bool discrete;
        // The default depends on the discrete flag: the indexed table for discrete fields, the
        // scalar one for the rest. X, Y and Z with "_none_" and ID with "int" are the exceptions
        // that no default would produce.
        const char* table;
        const char* content;
    } want[] = {{"AX", "float", false, "_defaultScalarColors", "Acceleration"},
                {"AY", "float", false, "_defaultScalarColors", "Acceleration"},
                {"AZ", "float", false, "_defaultScalarColors", "Acceleration"},
                {"Bounds", "int", true, "_defaultIndexedColors", "Bounds"},
                {"Density", "float", false, "_defaultScalarColors", "Density"},
                {"Diameter", "float", false, "_defaultScalarColors", "Geometry"},
                {"DX", "float", false, "_defaultScalarColors", "Displacement"},
                {"DY", "float", false, "_defaultScalarColors", "Displacement"},
                {"DZ", "float", false, "_defaultScalarColors", "Displacement"},
                {"Elevation", "float", false, "_defaultScalarColors", "Geometry"},
                {"EPEqv", "float", false, "_defaultScalarColors", "Stress"},
                {"FX", "float", false, "_defaultScalarColors", "Force"},
                {"FY", "float", false, "_defaultScalarColors", "Force"},
                {"FZ", "float", false, "_defaultScalarColors", "Force"},
                {"ID", "uint", false, "int", "Other"},
                {"Material", "int", true, "_defaultIndexedColors", "Material"},
                {"Neighbors", "int", false, "_defaultScalarColors", "Other"},
                {"Phase", "int", true, "_defaultIndexedColors", "Phase"},
                {"Pressure", "float", false, "_defaultScalarColors", "Pressure"},
                {"Radius", "float", false, "_defaultScalarColors", "Geometry"},
                {"Rho", "float", false, "_defaultScalarColors", "Density"},
                {"STEqv", "float", false, "_defaultScalarColors", "Stress"},
                {"StrainX", "float", false, "_defaultScalarColors", "Strain"},
                {"StrainY", "float", false, "_defaultScalarColors", "Strain"},
                {"StrainZ", "float", false, "_defaultScalarColors", "Strain"},
                {"StressX", "float", false, "_defaultScalarColors", "Stress"},
                {"StressY", "float", false, "_defaultScalarColors", "Stress"},
                {"StressZ", "float", false, "_defaultScalarColors", "Stress"},
                {"Temperature", "float", false, "_defaultScalarColors", "Temperature"},
                {"VEnergy", "float", false, "_defaultScalarColors", "Velocity"},
                {"VX", "float", false, "_defaultScalarColors", "Velocity"},
                {"VY", "float", false, "_defaultScalarColors", "Velocity"},
                {"VZ", "float", false, "_defaultScalarColors", "Velocity"},
                {"X", "float", false, "_none_", "Geometry"},
                {"Y", "float", false, "_none_", "Geometry"},
                {"Z", "float", false, "_none_", "Geometry"}};
    // Must stop the test on a mismatch, because the loop below advances the iterator once per
    // expected row and would run past the end of a shorter map.
    ASSERT_EQ(p.fields.size(), 36u);
    auto it = p.fields.begin();
    for (const auto& w : want) {
        SCOPED_TRACE(w.name);
        // The map's order ignores case, so DX comes after Density and Diameter; a plain byte
        // comparison would put it first, since 'X' sorts before 'e'. One missing or extra field
        // would shift every later row, hence ASSERT.
        ASSERT_EQ(it->first, w.name);
        const FieldInfo* f = it->second.get();
        EXPECT_EQ(f->dataType, w.type);
        EXPECT_EQ(f->isDiscrete, w.discrete);
        EXPECT_EQ(f->lookupTableName, w.table);
        EXPECT_EQ(f->contentType, w.content);
        ++it;
    }
    EXPECT_EQ(p.FindField("Elevation")->scalarBarLabelFormat, "-7.1f");
    // The spelling differs from the stored name on purpose, as do the next two lookups.
    EXPECT_EQ(p.FindField("radius")->contentDetail, "Radius");
    EXPECT_EQ(p.FindField("DIAMETER")->contentDetail, "Diameter");
    EXPECT_TRUE(p.FindField("x")->isX);
}

TEST(ProfileTest, BuiltInColourTables) {
    Profile p;
    ASSERT_EQ(p.colorTables.size(), 3u);
    auto scalar = p.GetColorTable("_DEFAULTscalarColors");
    ASSERT_TRUE(scalar);
    // Lookup by name and the dedicated getter must return the same object, not equal copies.
    EXPECT_EQ(scalar, p.GetDefaultScalarColorTable());
    EXPECT_FALSE(scalar->GetIndexedLookup());
    EXPECT_EQ(scalar->GetNumberOfTableValues(), 64);
    // The hue runs from 0.6667, which is blue, down to 0, which is red, so low values appear blue.
    EXPECT_NEAR(scalar->GetHueRange()[0], 0.6667, 1e-9);
    EXPECT_EQ(scalar->GetHueRange()[1], 0.0);
    EXPECT_TRUE(scalar->GetUseAboveRangeColor());
    EXPECT_TRUE(scalar->GetUseBelowRangeColor());
    ExpectColor(scalar->GetAboveRangeColor(), 1, 20 / 255.0, 147 / 255.0, 1, "DeepPink");
    ExpectColor(scalar->GetBelowRangeColor(), 1, 192 / 255.0, 203 / 255.0, 1, "Pink");
    ExpectColor(scalar->GetNanColor(), 1, 182 / 255.0, 193 / 255.0, 1, "LightPink");
    double first[4];
    scalar->GetTableValue(0, first);
    EXPECT_GT(first[2], 0.9);  // blue at the low end

    auto indexed = p.GetDefaultIndexedColorTable();
    ASSERT_TRUE(indexed);
    EXPECT_TRUE(indexed->GetIndexedLookup());
    ASSERT_EQ(indexed->GetNumberOfTableValues(), 9);
    for (int i = 0; i < 9; ++i) {
        double rgba[4];
        indexed->GetTableValue(i, rgba);
        ExpectColor(rgba, kSet1[i][0] / 255.0, kSet1[i][1] / 255.0, kSet1[i][2] / 255.0, 1, "Set1");
    }
    // The indexed table carries the same out-of-range colours as the scalar one, as the next lines
    // show, but their use is switched off.
    EXPECT_FALSE(indexed->GetUseAboveRangeColor());
    EXPECT_FALSE(indexed->GetUseBelowRangeColor());
    ExpectColor(indexed->GetAboveRangeColor(), 1, 20 / 255.0, 147 / 255.0, 1, "indexed DeepPink");
    ExpectColor(indexed->GetNanColor(), 1, 182 / 255.0, 193 / 255.0, 1, "indexed LightPink");

    const double assembly[12][3] = {{0, 0.501961, 1},
                                    {0, 0.501961, 0},
                                    {1, 1, 0.2},
                                    {0, 1, 0.25098},
                                    {0.984314, 0.015686, 0.352941},
                                    {0.501961, 0.25098, 0},
                                    {0.501961, 0.501961, 0.501961},
                                    {0.988235, 0.803922, 0.898039},
                                    {0.85098, 0.85098, 0.85098},
                                    {0.737255, 0.501961, 0.741176},
                                    {0.8, 0.921569, 0.772549},
                                    {1, 0.929412, 0.435294}};
    auto parts = p.GetColorTable("_defaultassemblycolors");
    ASSERT_TRUE(parts);
    EXPECT_TRUE(parts->GetIndexedLookup());
    // Guards the fixed loop below, which would otherwise read past the end of a shorter table.
    ASSERT_EQ(parts->GetNumberOfTableValues(), 12);
    for (int i = 0; i < 12; ++i) {
        double rgba[4];
        parts->GetTableValue(i, rgba);
        ExpectColor(rgba, assembly[i][0], assembly[i][1], assembly[i][2], 1, "assembly");
    }

    ASSERT_EQ(p.chartColors.size(), 9u);
    for (int i = 0; i < 9; ++i)
        ExpectColor(p.chartColors[i].data(), kSet1[i][0] / 255.0, kSet1[i][1] / 255.0, kSet1[i][2] / 255.0, 1,
                    "chart");
    // The ID field names "int" as its table although none exists. The lookup has to give null here
    // instead of falling back to a default table.
    EXPECT_FALSE(p.GetColorTable("int"));
}

// Adding under an existing name replaces the entry and invalidates earlier pointers to that field,
// so the test takes a fresh pointer from each call.
TEST(ProfileTest, OperationsReplaceByNameIgnoringCase) {
    Profile p;
    FieldInfo* x = p.AddField("x", "double", false, "", "");
    EXPECT_EQ(p.fields.size(), 36u);
    // The key itself has changed from "X" to "x". A std::map keeps the old key when only the value
    // is assigned, so the old entry has to be removed and a new one inserted.
    EXPECT_EQ(p.fields.find("X")->first, "x");
    EXPECT_EQ(p.FindField("X"), x);
    // X had "_none_" before. The empty name passed here is resolved to the default for a field
    // that is not discrete, and the old name is not carried over.
    EXPECT_EQ(x->lookupTableName, "_defaultScalarColors");
    EXPECT_EQ(p.AddField("Phase2", "int", true, "", "")->lookupTableName, "_defaultIndexedColors");
    EXPECT_EQ(p.AddField("Flow", "float", false, "", "")->lookupTableName, "_defaultScalarColors");
    EXPECT_EQ(p.AddField("Flow", "float", false, "Mine", "")->lookupTableName, "Mine");
    // Data type names are case-sensitive: "float" was accepted just above, "Float" throws.
    EXPECT_THROW(p.AddField("Flow", "Float", false, "", ""), std::runtime_error);
    EXPECT_EQ(p.FindField("Flow"), nullptr);  // the old definition went first

    auto table = vtkSmartPointer<vtkLookupTable>::New();
    // Taken before the replacement so that the old table can still be examined afterwards.
    auto held = p.GetDefaultScalarColorTable();
    p.AddColorTable("_DefaultScalarColors", table);
    EXPECT_EQ(p.GetDefaultScalarColorTable(), table);
    EXPECT_EQ(p.colorTables.size(), 3u);
    EXPECT_EQ(held->GetNumberOfTableValues(), 64);  // a caller's reference outlives the replacement

    // CreateFieldInfo returns an object the caller owns and does not add it to the profile, hence
    // the unique_ptr. For a known name the existing definition wins: "float" is requested, but the
    // result is a discrete int.
    std::unique_ptr<FieldInfo> material(p.CreateFieldInfo("Material", "float"));
    EXPECT_TRUE(material->isDiscrete);
    EXPECT_EQ(material->dataType, "int");
    EXPECT_NE(material.get(), p.FindField("Material"));
    // For an unknown name the requested type is used and the other properties take their defaults.
    std::unique_ptr<FieldInfo> other(p.CreateFieldInfo("Unheard", "double"));
    EXPECT_EQ(other->dataType, "double");
    EXPECT_EQ(other->contentType, "Other");
    EXPECT_EQ(other->lookupTableName, "_defaultScalarColors");

    // Twenty half-transparent entries show that the reset replaces the list: 9 remain, not 29, and
    // the opacity returns to 1.
    std::vector<ProfileColor> colors(20, ProfileColor{1, 1, 1, 0.5});
    Profile::ResetChartColors(colors);
    EXPECT_EQ(colors.size(), 9u);
    EXPECT_EQ(colors[0][3], 1.0);
}

}  // namespace

// What the loader thread types a file by: a copy that shares nothing with the live profile.
TEST(ProfileTest, SnapshotCopiesEverythingAndSharesNothing) {
    Profile live;
    live.name = "Lab";
    live.Vectors = "U,V,W";
    live.BackgroundColor = {0.1, 0.2, 0.3, 1};
    // Two instead of the built-in nine, so a snapshot that merely constructed a new profile would
    // be noticed.
    live.chartColors.resize(2);
    live.changed = true;
    live.AddField("Heat", "double", true, "Hot", "Temperature")->units = "K";
    auto hot = vtkSmartPointer<vtkLookupTable>::New();
    hot->SetNumberOfTableValues(3);
    hot->SetTableValue(2, 1, 0.2, 0, 1);  // bytes in the table: 51 / 255
    live.AddColorTable("Hot", hot);

    std::shared_ptr<Profile> copy = live.Snapshot();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, "Lab");
    EXPECT_EQ(copy->Vectors, "U,V,W");
    ExpectColor(copy->BackgroundColor.data(), 0.1, 0.2, 0.3, 1, "BackgroundColor");
    EXPECT_EQ(copy->chartColors.size(), 2u);
    // The changed flag is copied like the rest; taking a snapshot does not count as saving.
    EXPECT_TRUE(copy->changed);
    ASSERT_EQ(copy->fields.size(), live.fields.size());
    ASSERT_EQ(copy->colorTables.size(), live.colorTables.size());
    const FieldInfo* heat = copy->FindField("heat");
    ASSERT_TRUE(heat);
    // Equal content in a different object: sharing the pointer would let a later write to the live
    // field show through.
    EXPECT_NE(heat, live.FindField("Heat"));
    EXPECT_EQ(heat->units, "K");
    EXPECT_TRUE(heat->isDiscrete);
    // A plain pointer is enough because copy keeps the table alive until the test ends.
    vtkLookupTable* copied = copy->GetColorTable("hot");
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, hot.GetPointer());
    ExpectColor(copied->GetTableValue(2), 1, 0.2, 0, 1, "Hot[2]");

    // Later writes to the live profile leave the copy as it was.
    live.Vectors = "X,Y,Z";
    live.FindField("Heat")->units = "C";
    // hot is the very table the live profile holds, so this writes into its data directly. A copy
    // that shared the table or its colour array would turn blue here.
    hot->SetTableValue(2, 0, 0, 1, 1);
    EXPECT_EQ(copy->Vectors, "U,V,W");
    EXPECT_EQ(heat->units, "K");
    ExpectColor(copied->GetTableValue(2), 1, 0.2, 0, 1, "Hot[2] after the live write");
}
