/*
 * Checks the rules that describe a data field: how the FieldInfo constructor normalises its
 * arguments, how the field table compares and copies its entries, and how VTK type codes turn into
 * type names. The constructor and type name tests run through tables of cases, with SCOPED_TRACE
 * naming the row that failed. Letter case matters differently by place: field names ignore it,
 * type names do not.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <vtkType.h>

#include "scene/FieldInfo.h"

namespace {

TEST(FieldInfoTest, ConstructorAppliesCoordinateTypeAndTableRules) {
    struct Case {
        const char* name;
        const char* type;
        bool discrete;
        const char* table;
        const char* content;
        const char* wantContent;
        const char* wantType;
        int wantCode;
        bool wantInteger;
        bool x, y, z;
        const char* wantTable;
    };
    // A name that is exactly x, y or z in either case sets the matching flag, so XY and X1 set
    // none. Such a coordinate with a content type becomes Geometry, as X does with Velocity, but
    // an empty content type gives Other even for a coordinate. An empty data type means float,
    // code 3, and an empty table name gives the default table, while "mine" is kept.
    const Case cases[] = {
        {"x", "", false, "", "", "Other", "float", 3, false, true, false, false, "_defaultScalarColors"},
        {"X", "double", false, "", "Velocity", "Geometry", "double", 2, false, true, false, false,
         "_defaultScalarColors"},
        {"y", "int", false, "mine", "Stress", "Geometry", "int", 4, true, false, true, false, "mine"},
        {"Z", "ulong", false, "", "", "Other", "ulong", 9, true, false, false, true, "_defaultScalarColors"},
        {"XY", "int", true, "", "", "Other", "int", 4, true, false, false, false, "_defaultScalarColors"},
        {"X1", "byte", false, "", "Force", "Force", "byte", 1, true, false, false, false,
         "_defaultScalarColors"},
        {"T", "string", false, "", "Other", "Other", "string", 7, false, false, false, false,
         "_defaultScalarColors"},
        {"L", "long", false, "", "", "Other", "long", 5, true, false, false, false, "_defaultScalarColors"},
        {"S", "short", false, "", "", "Other", "short", 6, true, false, false, false, "_defaultScalarColors"},
        {"U", "uint", false, "", "", "Other", "uint", 8, true, false, false, false, "_defaultScalarColors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldInfo f(c.name, c.type, c.discrete, c.table, c.content);
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.contentType, c.wantContent);
        EXPECT_EQ(f.dataType, c.wantType);
        EXPECT_EQ(f.dataTypeCode, c.wantCode);
        // Integer follows from the data type alone and discrete from the argument alone: y is an
        // int but not discrete.
        EXPECT_EQ(f.isInteger, c.wantInteger);
        EXPECT_EQ(f.isDiscrete, c.discrete);
        EXPECT_EQ(f.isX, c.x);
        EXPECT_EQ(f.isY, c.y);
        EXPECT_EQ(f.isZ, c.z);
        EXPECT_EQ(f.lookupTableName, c.wantTable);
    }
}

TEST(FieldInfoTest, UnknownTypeNamesThrow) {
    // Type names must match exactly, including letter case. The empty string is not among the
    // failures because it stands for float.
    for (const char* type : {"Float", "int32", "char", "DOUBLE"}) {
        SCOPED_TRACE(type);
        try {
            FieldInfo f("A", type, false, "", "");
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid dataType in FieldInfo().");
        }
    }
}

TEST(FieldInfoTest, DisplayNameFallsBackToTheFieldName) {
    FieldInfo f("Density", "float", false, "", "");
    EXPECT_EQ(f.GetDisplayName(), "Density");
    // Once set, the display name wins, and its non-ASCII text comes back unchanged.
    f.displayName = "Dichte ρ";
    EXPECT_EQ(f.GetDisplayName(), "Dichte ρ");
}

TEST(FieldInfoTest, TableIgnoresAsciiCaseAndOwnsIndependentCopies) {
    FieldInfoMap table;
    table.emplace("Temperature", std::make_unique<FieldInfo>("Temperature", "float", false, "", ""));
    // A key differing only in case counts as a duplicate, so emplace keeps the first entry and its
    // descriptor; the null is not stored.
    EXPECT_FALSE(table.emplace("TEMPERATURE", nullptr).second);
    EXPECT_FALSE(table.emplace("temperature", nullptr).second);
    ASSERT_EQ(table.size(), 1u);
    for (const char* key : {"temperature", "TEMPERATURE", "TeMpErAtUrE"}) {
        SCOPED_TRACE(key);
        ASSERT_NE(table.find(key), table.end());
        EXPECT_EQ(table.find(key)->second->name, "Temperature");
    }
    // Letters fold to lower case, as the profile files' order expects: '_' lies between 'Z' and 'a'.
    table.emplace("a_b", std::make_unique<FieldInfo>("a_b", "float", false, "", ""));
    table.emplace("AZ", std::make_unique<FieldInfo>("AZ", "float", false, "", ""));
    ASSERT_EQ(table.size(), 3u);
    // Both keys start with 'a' once folded, so the second letter decides: '_' is 95 and 'z' is
    // 122. Folding to upper case would put AZ first, as 'Z' is 90.
    EXPECT_EQ(table.begin()->first, "a_b");  // '_' sorts before 'z' once letters are folded

    // The reference points into the table, so it must not be used after the clear below.
    auto& source = table["Material"];
    source = std::make_unique<FieldInfo>("Material", "int", true, "", "Material");
    source->valueLabels = {{1, "Steel"}, {2, "Wood"}, {3, "Glass"}};
    table["Empty"];  // an entry without a descriptor is no copy
    FieldInfoMap copies = CopyFieldInfoMap(table);
    FieldInfo copy(*table.at("Material"));
    // Destroys the original descriptors, so the labels read afterwards must belong to the copies.
    // The table held five entries, and four were copied because Empty has no descriptor.
    table.clear();
    ASSERT_EQ(copy.valueLabels.size(), 3u);
    EXPECT_EQ(copy.valueLabels.at(3), "Glass");
    EXPECT_TRUE(copy.isDiscrete);
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies.count("Empty"), 0u);
    ASSERT_EQ(copies.count("material"), 1u);
    EXPECT_EQ(copies.at("Material")->valueLabels, copy.valueLabels);
}

// Several VTK types share a name, and signedness is lost for the small ones: unsigned short
// becomes short and all three char types become byte. Types without a name give null, which
// callers must check for; this includes VTK_STRING, although the constructor accepts "string".
TEST(FieldInfoTest, VtkTypeNames) {
    const struct {
        int type;
        const char* name;
    } cases[] = {{VTK_CHAR, "byte"},
                 {VTK_UNSIGNED_CHAR, "byte"},
                 {VTK_SIGNED_CHAR, "byte"},
                 {VTK_SHORT, "short"},
                 {VTK_UNSIGNED_SHORT, "short"},
                 {VTK_INT, "int"},
                 {VTK_UNSIGNED_INT, "uint"},
                 {VTK_LONG, "long"},
                 {VTK_UNSIGNED_LONG, "ulong"},
                 {VTK_FLOAT, "float"},
                 {VTK_DOUBLE, "double"},
                 {VTK_ID_TYPE, "long"},
                 {VTK_LONG_LONG, "long"},
                 {VTK_UNSIGNED_LONG_LONG, "ulong"},
                 {VTK_BIT, nullptr},
                 {VTK_STRING, nullptr},
                 {VTK_VARIANT, nullptr},
                 {VTK_VOID, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const char* got = GetVtkTypeName(c.type);
        if (c.name == nullptr)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_STREQ(got, c.name);
    }
}

}  // namespace
