/*
 * Drives Profile's XML reading and writing through real files: a profile built in memory, or a
 * document written out as text, goes through SaveToFile or CreateFromFile in a temporary
 * directory, and the resulting object, bytes and recorded message boxes are compared with expected
 * values. SaveBytes and Load are the two ends of the round trips, and Load also insists that no
 * message box appeared. Tests that expect a message hold their own MessageRecorder across the call
 * instead. Two tests change process-wide state, the locale and the file size limit with its
 * signal, and must put it back or later tests in the same process would inherit it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include <vtkLookupTable.h>

#include "scene/Profile.h"
#include "support/TestSupport.h"
#include "support/TestDataDir.h"

using zeblin::test::MessageRecorder;
using zeblin::test::ReadFileBytes;
using zeblin::test::TempDir;

namespace {

// Returns raw bytes, not a parsed document, so callers can demand that two saves are identical
// down to quoting and line ends. A failed save is only recorded by EXPECT; the caller runs on and
// then compares whatever the path yields.
std::string SaveBytes(Profile& profile, const TempDir& dir, const std::string& fileName) {
    const std::string path = dir.File(fileName);
    EXPECT_TRUE(profile.SaveToFile(wxString::FromUTF8(path)));
    return ReadFileBytes(path);
}

// Reads a profile that must load without any message box.
std::shared_ptr<Profile> Load(const std::string& path) {
    // Declared before the read so that it is already in place when a box would be raised.
    MessageRecorder boxes;
    auto p = Profile::CreateFromFile(wxString::FromUTF8(path));
    // gtest evaluates the streamed text only when the expectation fails, so front() is not reached
    // while the list is empty.
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages().front().text;
    // Null if the read failed, hence the ASSERT_TRUE in the callers before they dereference it.
    return p;
}

// The inner text is inserted as it is, so callers must pass complete sections with special
// characters already escaped. It sits one level below the root, which matters when nesting levels
// are counted.
std::string Doc(const std::string& inner) {
    return "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<Profile>\n" + inner + "</Profile>\n";
}

// A count of 0 gives an empty string. The count must not be negative, because it is multiplied
// into an unsigned size for reserve.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * times);
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A profile whose root holds elements nested levels deep (the root itself is one level).
std::string Nested(int levels, bool closed) {
    // Because the root counts, Nested(3, true) yields Profile around two nested elements, and
    // Nested(257, true) has 256 inner ones. With closed false the text stops right after the
    // innermost opening tag.
    return "<Profile>" + Repeat("<a>", levels - 1) +
           (closed ? Repeat("</a>", levels - 1) + "</Profile>" : "");
}

// Switches the process's locale for a while and puts the old one back.
class ScopedLocale {
  public:
    // A null name only queries the locale. The returned string may be overwritten by the next
    // setlocale call, so it has to be copied into old_ before the body switches.
    explicit ScopedLocale(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
        // setlocale returns null and changes nothing when the system lacks the locale. Without
        // ok() a test would then run on under the old locale and prove nothing.
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    // Also runs when an ASSERT leaves the test early. Several instances in one scope are undone in
    // reverse order, each restoring the locale it found.
    ~ScopedLocale() { std::setlocale(LC_ALL, old_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string old_;
    bool ok_ = false;
};

// Pins the written form of the built-in profile twice: it must equal the reference file byte for
// byte, and reading it back and saving again must reproduce it.
TEST(ProfileFileTest, BuiltInProfileMatchesTheExpectedFileAndRoundTrips) {
    TempDir dir;
    Profile builtIn;
    // Names beginning with "_" are built-in and never written.
    builtIn.AddColorTable("_userScratch", vtkSmartPointer<vtkLookupTable>::New());
    const std::string written = SaveBytes(builtIn, dir, "Copy.profile");
    EXPECT_EQ(builtIn.name, "Default") << "saving a copy renames nothing";
    EXPECT_EQ(written, ReadFileBytes(std::string(TestDataDir()) + "/Default.profile"));
    // Searching for the bare prefix covers more than the table definitions: a field that uses a
    // built-in table must not mention its name in the file either.
    EXPECT_EQ(written.find("_default"), std::string::npos);
    EXPECT_EQ(written.find("_userScratch"), std::string::npos);
    EXPECT_EQ(written.find("_none_"), std::string::npos);

    auto back = Load(dir.File("Copy.profile"));
    ASSERT_TRUE(back);
    // Reading takes the name from the file name without its extension, while saving left the
    // original's name alone.
    EXPECT_EQ(back->name, "Copy");
    EXPECT_EQ(back->fields.size(), 36u);
    // X starts with the table name "_none_". That name is not written, so on reading X gets the
    // default for a field that is not discrete.
    EXPECT_EQ(back->FindField("X")->lookupTableName, "_defaultScalarColors");
    // These are the three built-in tables; the scratch table was not stored and so does not
    // return.
    EXPECT_EQ(back->colorTables.size(), 3u);
    // The bytes still match although X now names another table, because neither of its two table
    // names reaches the file.
    EXPECT_EQ(SaveBytes(*back, dir, "Copy.profile"), written);
}

// The values are picked to expose a lossy writer or reader: non-ASCII text, characters that XML
// must escape, and doubles that have no short decimal form.
TEST(ProfileFileTest, UserSettingsSurviveARoundTrip) {
    TempDir dir;
    Profile p;
    p.AnimationTitle = wxString::FromUTF8("Schritt %S – Zeit %T");
    p.AnimationElapsedTimeFormat = "-8.3f";
    p.AnimationElapsedTimeScale = 0.1;
    p.FontName = wxString::FromUTF8("Noto Sans ČJK");
    p.NameFilter = "(.*)_part";
    p.BackgroundImage = "/tmp/bild ä.png";
    p.PointQuality = 12;
    p.PointSize = 2.5f;
    // One third has no exact decimal form. The exact comparison after reading holds only if enough
    // digits were written, up to 17 significant ones for a double.
    p.UnselectedOpacity = 1.0 / 3.0;
    p.Vectors = "VX,VY,VZ";
    // The opacity of 0.5 differs from the 1 expected after reading, so the comparison below shows
    // that it is dropped and not merely left at its default.
    p.chartColors = {{0.1, 0.2, 0.3, 0.5}};
    // f is still needed for the comparisons after reading, so no later AddField in this test may
    // reuse the name: that would replace the definition f points to.
    FieldInfo* f = p.AddField("Flow&Rate", "double", true, "Water <1>", "Velocity");
    f->displayName = "A&B \"quoted\" 'single'";
    f->units = "m³/s";
    f->contentDetail = "Detail";
    f->scalarBarLabelFormat = "-7.2e";
    f->scalarBarMin = 0.1234567890123;
    f->scalarBarMax = 1e-300;
    f->scalarBarLabelCount = 10;  // not the profile's count: must come back as 10
    // With six decimals the first key would collapse to 0 and the third would become 0.666667. The
    // map is compared by exact key further down, so either would be noticed.
    f->valueLabels = {{0.0000001, wxString::FromUTF8("Grün")}, {0.5, "half"}, {2.0 / 3.0, "<two thirds>"}};
    p.AddField("Count7", "int", false, "", "")->scalarBarLabelCount = 7;
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->IndexedLookupOn();
    table->SetNumberOfTableValues(2);
    table->SetTableValue(0, 0.1, 0.2, 0.3, 0.4);
    // The table stores bytes: 1/7 of 255 is about 36.4, so it holds 36/255, roughly 0.1412. That
    // is why the checks below compare with what this table returns and not with 1/7.
    table->SetTableValue(1, 1.0 / 7.0, 1, 0, 1);
    p.AddColorTable("Water <1>", table);
    // Indexed lookup stays off, which exercises the other kind of table. 17 colours and hues 0.25
    // to 0.75 differ from the built-in scalar table, so a reader falling back to defaults would be
    // caught.
    auto scalar = vtkSmartPointer<vtkLookupTable>::New();
    scalar->SetNumberOfTableValues(17);
    scalar->SetHueRange(0.25, 0.75);
    p.AddColorTable("Assembly", scalar);

    const std::string first = SaveBytes(p, dir, "User.profile");
    EXPECT_NE(first.find("<DisplayName>A&amp;B &quot;quoted&quot; &apos;single&apos;</DisplayName>"),
              std::string::npos);
    // Attribute values are written between single quotes, so the escaping of apostrophes matters
    // here as much as that of ampersands.
    EXPECT_NE(first.find("<Field name='Flow&amp;Rate'>"), std::string::npos);
    auto back = Load(dir.File("User.profile"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AnimationTitle, p.AnimationTitle);
    EXPECT_EQ(back->AnimationElapsedTimeFormat, "-8.3f");
    EXPECT_EQ(back->AnimationElapsedTimeScale, 0.1);
    EXPECT_EQ(back->FontName, p.FontName);
    EXPECT_EQ(back->NameFilter, p.NameFilter);
    EXPECT_EQ(back->BackgroundImage, p.BackgroundImage);
    EXPECT_EQ(back->PointQuality, 12);
    EXPECT_EQ(back->PointSize, 2.5f);
    EXPECT_EQ(back->UnselectedOpacity, 1.0 / 3.0);
    EXPECT_EQ(back->Vectors, "VX,VY,VZ");
    ASSERT_EQ(back->chartColors.size(), 1u);
    EXPECT_EQ(back->chartColors[0], (ProfileColor{0.1, 0.2, 0.3, 1}));  // chart opacity is not stored

    // The lower-case spelling also checks that lookup ignores case after a read.
    const FieldInfo* g = back->FindField("flow&rate");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->displayName, f->displayName);
    EXPECT_EQ(g->units, f->units);
    EXPECT_EQ(g->contentDetail, "Detail");
    EXPECT_EQ(g->contentType, "Velocity");
    EXPECT_EQ(g->dataType, "double");
    EXPECT_TRUE(g->isDiscrete);
    EXPECT_EQ(g->lookupTableName, "Water <1>");
    EXPECT_EQ(g->scalarBarLabelFormat, "-7.2e");
    EXPECT_EQ(g->scalarBarMin, f->scalarBarMin);
    EXPECT_EQ(g->scalarBarMax, f->scalarBarMax);
    // 10 is also the built-in profile-wide ScalarBarLabelCount. A writer that left out a field's
    // count because it equals that value would bring back 0 here.
    EXPECT_EQ(g->scalarBarLabelCount, 10);
    EXPECT_EQ(g->valueLabels, f->valueLabels);
    EXPECT_EQ(back->FindField("Count7")->scalarBarLabelCount, 7);
    // Density had no count of its own, and it must stay 0 instead of picking up the profile's 10.
    EXPECT_EQ(back->FindField("Density")->scalarBarLabelCount, 0);

    auto water = back->GetColorTable("water <1>");
    ASSERT_TRUE(water);
    EXPECT_TRUE(water->GetIndexedLookup());
    // An ASSERT, because the lines below index the table's values.
    ASSERT_EQ(water->GetNumberOfTableValues(), 2);
    // The lookup table keeps 8-bit colours; what it holds comes back exactly.
    EXPECT_EQ(water->GetTableValue(1)[0], table->GetTableValue(1)[0]);
    // This form of GetTableValue returns a buffer inside the table that the next call on the same
    // table overwrites. The comparison works because each side asks a different table.
    EXPECT_EQ(water->GetTableValue(0)[3], table->GetTableValue(0)[3]);
    auto assembly = back->GetColorTable("Assembly");
    ASSERT_TRUE(assembly);
    EXPECT_FALSE(assembly->GetIndexedLookup());
    EXPECT_EQ(assembly->GetNumberOfTableValues(), 17);
    EXPECT_EQ(assembly->GetHueRange()[1], 0.75);

    // Saving what was read must give the first file again, which also covers the settings not
    // compared one by one above.
    EXPECT_EQ(SaveBytes(*back, dir, "User.profile"), first);
}

// Saves under a locale with a decimal comma, then reads the file under one with a decimal point
// and again under the comma locale, so writer and reader are each tested where a locale-bound
// conversion would go wrong.
TEST(ProfileFileTest, NumbersIgnoreTheProcessLocale) {
    TempDir dir;
    Profile p;
    p.PointSize = 2.5f;
    p.ShowcaseAngleIncr = 0.75;
    FieldInfo* f = p.AddField("Phase", "int", true, "", "Phase");
    f->valueLabels = {{1.5, "one and a half"}};
    f->scalarBarMax = 0.125;
    {
        // The block limits the German locale to the probe and the save; the old locale is back
        // before the bytes are examined.
        ScopedLocale german("de_DE.UTF-8");
        ASSERT_TRUE(german.ok()) << "de_DE.UTF-8 is not installed (test.sh generates it)";
        char probe[16];
        // snprintf follows the process locale, so it shows whether the switch had an effect.
        // Otherwise the save below would succeed without testing anything.
        std::snprintf(probe, sizeof probe, "%g", 0.5);
        ASSERT_STREQ(probe, "0,5");  // the locale really is in force
        ASSERT_TRUE(p.SaveToFile(wxString::FromUTF8(dir.File("German.profile"))));
    }
    const std::string bytes = ReadFileBytes(dir.File("German.profile"));
    EXPECT_NE(bytes.find("<PointSize>2.5</PointSize>"), std::string::npos);
    // The built-in background colour contains 0.9, which would appear in this form if the writer
    // followed the locale.
    EXPECT_EQ(bytes.find("0,9"), std::string::npos);

    ScopedLocale english("en_US.UTF-8");
    ASSERT_TRUE(english.ok());
    auto back = Load(dir.File("German.profile"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PointSize, 2.5f);
    EXPECT_EQ(back->ShowcaseAngleIncr, 0.75);
    EXPECT_EQ(back->BackgroundColor[0], 0.9);
    EXPECT_EQ(back->FindField("Phase")->scalarBarMax, 0.125);
    EXPECT_EQ(back->FindField("Phase")->valueLabels.count(1.5), 1u);

    // Under this locale a locale-bound parser would stop at the point in "2.5" and return 2. The
    // English locale is still in force beneath and is restored first when the test ends.
    ScopedLocale germanAgain("de_DE.UTF-8");
    auto again = Load(dir.File("German.profile"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->PointSize, 2.5f);
}

// A document that is empty or has another root is reported as an Error, while an exception during
// the read is caught and shown as a Warning carrying its text. In both cases the caller gets null
// and exactly one box.
TEST(ProfileFileTest, BadFilesFailWithTheirMessage) {
    // Several rows sit right at a limit: 65537 colours is one more than allowed, and 2147483647 is
    // the largest 32-bit int, so it passes the integer conversion and is stopped by the table
    // limit. Unclosed text normally reports an unexpected end of data, but the unclosed deep
    // document must report its depth, so the nesting check has to come before that complaint.
    const struct {
        const char* what;
        // Letter case matters in places: the table type "Indexed" and the data type "Float" are
        // rejected for their capital, whereas a boolean is lowered before it is judged, so MAYBE
        // is reported as "maybe".
        std::string content;
        // Also decides which caption the loop expects, "Error" or "Warning".
        MessageKind kind;
        std::string text;  // "{path}" stands for the file's path
    } cases[] = {
        {"empty file", "", MessageKind::Error, "File '{path}' is not a valid Profile file."},
        {"other root", "<Settings/>", MessageKind::Error, "File '{path}' is not a valid Profile file."},
        {"bad integer", Doc("<General><AnimationTime>abc</AnimationTime></General>"), MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): stoi"},
        {"bad double", Doc("<General><ShowcaseAngleMax>x1</ShowcaseAngleMax></General>"),
         MessageKind::Warning, "Exception in Profile::CreateFromFile(): stod"},
        {"double out of range", Doc("<General><UnselectedOpacity>1e999</UnselectedOpacity></General>"),
         MessageKind::Warning, "Exception in Profile::CreateFromFile(): stod"},
        {"one hue",
         Doc("<ColorTables><ColorTable name='T' type='scalar'><HueRange>0.5</HueRange>"
             "</ColorTable></ColorTables>"),
         MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): Expected pair of values in in 'HueRange' element."},
        {"hue above 1",
         Doc("<ColorTables><ColorTable name='T' type='scalar'><HueRange>0 1.5</HueRange>"
             "</ColorTable></ColorTables>"),
         MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): HueRange values should be from 0.0 to 1.0."},
        {"unknown table type", Doc("<ColorTables><ColorTable name='T' type='Indexed'/></ColorTables>"),
         MessageKind::Warning, "Exception in Profile::CreateFromFile(): Invalid ColorTable type 'Indexed'."},
        {"table without name", Doc("<ColorTables><ColorTable type='indexed'/></ColorTables>"),
         MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): name attribute required for ColorTable element."},
        {"table without type", Doc("<ColorTables><ColorTable name='T'/></ColorTables>"), MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): type attribute required for ColorTable element."},
        {"bad boolean", Doc("<Fields><Field name='F'><IsDiscrete>MAYBE</IsDiscrete></Field></Fields>"),
         MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): Invalid boolean value in 'IsDiscrete' element: maybe"},
        {"field without name", Doc("<Fields><Field><DataType>int</DataType></Field></Fields>"),
         MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): name attribute required for Field element."},
        {"bad data type", Doc("<Fields><Field name='F'><DataType>Float</DataType></Field></Fields>"),
         MessageKind::Warning, "Exception in Profile::CreateFromFile(): Invalid dataType in FieldInfo()."},
        {"label without value",
         Doc("<Fields><Field name='F'><IsDiscrete>yes</IsDiscrete><Labels><Label>a</Label></Labels></Field>"
             "</Fields>"),
         MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): value attribute required for Label element."},
        {"malformed XML", "<Profile><General>", MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): unexpected end of data"},
        {"deep nesting", Nested(100000, true), MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): Elements are nested deeper than 256 levels."},
        {"deep nesting never closed", Nested(100000, false), MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): Elements are nested deeper than 256 levels."},
        {"huge scalar table",
         Doc("<ColorTables><ColorTable name='Huge' type='scalar'><NumberOfColors>2147483647</NumberOfColors>"
             "</ColorTable></ColorTables>"),
         MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): ColorTable 'Huge' has 2147483647 colors; at most 65536 are "
         "allowed."},
        {"huge indexed table",
         Doc("<ColorTables><ColorTable name='Many' type='indexed'>" + Repeat("<Color/>", 65537) +
             "</ColorTable></ColorTables>"),
         MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): ColorTable 'Many' has 65537 colors; at most 65536 are "
         "allowed."},
        {"point quality beyond spheres", Doc("<General><PointQuality>2000000000</PointQuality></General>"),
         MessageKind::Warning,
         "Exception in Profile::CreateFromFile(): PointQuality values should be from 0 to 99."},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so the path in the messages stays the same and the
        // trace text is what tells the cases apart.
        const std::string path = dir.Write("Bad.profile", c.content);
        std::string want = c.text;
        // 6 is the length of the placeholder. Only its first occurrence is replaced, which is
        // enough since no text holds more than one; texts without it are compared unchanged.
        if (auto at = want.find("{path}"); at != std::string::npos) want.replace(at, 6, path);
        // A new recorder for each case, so the count below starts from zero.
        MessageRecorder boxes;
        EXPECT_FALSE(Profile::CreateFromFile(wxString::FromUTF8(path)));
        // ASSERT ends the whole test, not just this case, but the lines below need element 0 to
        // exist.
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].kind, c.kind);
        EXPECT_EQ(boxes.Messages()[0].caption, c.kind == MessageKind::Error ? "Error" : "Warning");
        EXPECT_EQ(boxes.Messages()[0].text.utf8_string(), want);
    }

    // This recorder spans the two failures that follow, so the second message is found at index 1.
    MessageRecorder boxes;
    const std::string missing = dir.File("missing.profile");
    EXPECT_FALSE(Profile::CreateFromFile(wxString::FromUTF8(missing)));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // 2 is ENOENT. The message for reading gives only the number, while the one for writing below
    // adds the system's text.
    EXPECT_EQ(boxes.Messages()[0].text.utf8_string(), "Unable to open '" + missing + "': 2.");
    Profile p;
    // The parent folders do not exist and saving does not create them, so opening the file fails.
    const std::string unwritable = dir.File("no/such/folder/P.profile");
    EXPECT_FALSE(p.SaveToFile(wxString::FromUTF8(unwritable)));
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[1].text.utf8_string(), "Unable to open '" + unwritable + "': 2 (No such file or directory).");
    EXPECT_EQ(p.name, "Default");
}

// Only elements that open count towards the nesting limit: markup inside comments, CDATA,
// processing instructions, DOCTYPE and attribute values, and self-closing elements, do not.
TEST(ProfileFileTest, NestingLimitCountsOnlyOpenElements) {
    TempDir dir;
    // Each repetition hides opening tags in constructs that must be skipped, and some quoted
    // values contain a closing bracket that could end the element too early. With 300 repetitions,
    // a scanner that miscounted just one tag in each would pass 256 levels.
    const std::string decoys =
        Repeat("<!-- <a><b> --><![CDATA[<c><d>]]><?pi <e> ?><f g='<h>' i=\"/>\" /><j k='>'/><!x <y> ", 300);
    // The limit is inclusive: 256 levels read and 257 do not. The third case must read despite its
    // decoys; the last puts decoys in front of 257 real levels, so skipping them must not hide
    // those.
    struct Case {
        const char* what;
        std::string content;
        bool reads;
    } cases[] = {
        {"256 levels", Nested(256, true), true},
        {"257 levels", Nested(257, true), false},
        {"decoys at one level",
         "<?xml version='1.0'?><!DOCTYPE Profile [ <!ELEMENT a (b)> <!ENTITY x '<z>'> ]>" + decoys +
             "<Profile><General><AnimationTime>300</AnimationTime></General>" + decoys + "</Profile>",
         true},
        {"decoys around deep nesting", decoys + Nested(257, true), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("Deep.profile", c.content);
        MessageRecorder boxes;
        auto p = Profile::CreateFromFile(wxString::FromUTF8(path));
        EXPECT_EQ(bool(p), c.reads);
        // gtest builds its assertion macros so that they can stand without braces in an if with an
        // else.
        if (c.reads)
            EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages().front().text;
        else
            ASSERT_EQ(boxes.Messages().size(), 1u);
    }
    // The 250 unknown elements plus the root make 251 levels, which is within the limit. They must
    // be ignored without a message and without disturbing the setting before them.
    const std::string path =
        dir.Write("Deep.profile", Doc("<General><AnimationTime>300</AnimationTime></General>" +
                                      Repeat("<x>", 250) + Repeat("</x>", 250)));
    auto p = Load(path);
    ASSERT_TRUE(p);
    // The built-in time is 200, so 300 must have come from the file.
    EXPECT_EQ(p->AnimationTime, 300);
}

// Counterpart to the size checks among the bad files: 65536 colours in either kind of table and a
// point quality of 99 are the largest values accepted, and they load without a message.
TEST(ProfileFileTest, LargestTablesStillRead) {
    TempDir dir;
    const std::string path = dir.Write(
        "Big.profile", Doc("<ColorTables><ColorTable name='Scalar' type='scalar'><NumberOfColors>65536"
                           "</NumberOfColors></ColorTable><ColorTable name='Indexed' type='indexed'>" +
                           Repeat("<Color>1 0 0 1</Color>", 65536) +
                           "</ColorTable></ColorTables><General><PointQuality>99</PointQuality></General>"));
    auto p = Load(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetColorTable("Scalar")->GetNumberOfTableValues(), 65536);
    EXPECT_EQ(p->GetColorTable("Indexed")->GetNumberOfTableValues(), 65536);
    EXPECT_EQ(p->PointQuality, 99);
}

// Covers three malformed or shortened colours at once: two numbers are refused, three are accepted
// with an opacity of 1, and an unreadable token in the middle keeps its place.
TEST(ProfileFileTest, ColourWithTwoNumbersWarnsAndKeepsTheBuiltInColour) {
    TempDir dir;
    const std::string path = dir.Write(
        "Colors.profile", Doc("<General><PointColor>1 0</PointColor><BackgroundColor>1 0 0</BackgroundColor>"
                              "<TextColor>0.5 x 0.25</TextColor></General>"));
    // Load would fail on the expected warning, so this test reads the file directly.
    MessageRecorder boxes;
    auto p = Profile::CreateFromFile(wxString::FromUTF8(path));
    ASSERT_TRUE(p);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(boxes.Messages()[0].text, "Invalid profile color setting for element 'PointColor'");
    EXPECT_EQ(p->PointColor, (ProfileColor{0, 0.501961, 0, 1}));
    // The refused colour before it does not stop the read; the settings that follow still apply.
    EXPECT_EQ(p->BackgroundColor, (ProfileColor{1, 0, 0, 1}));
    EXPECT_EQ(p->TextColor, (ProfileColor{0.5, 0, 0.25, 1}));  // a token that is no number counts as 0
}

// Invalid settings are corrected silently, since Load would fail on a message box. A zero
// increment becomes 10, a time of -3 becomes 200, a label count or time scale of 0 becomes 10 or
// 1, and opacity is clamped to the range 0 to 1.
TEST(ProfileFileTest, ReadingCorrectsOutOfRangeSettingsInOrder) {
    const struct {
        const char* general;
        // The two angles depend on each other. An increment of -5 with a maximum of 360 turns the
        // maximum into -360. An increment of 0 with 360 is first replaced by 10, and the maximum
        // then stays positive. A maximum of -90 is kept with either sign of increment.
        double incr, max;
        int time, labels;
        // The opacity is 0.2 where a case does not mention it, 1 for an input of 1.5 and 0 for
        // -0.2.
        double scale, opacity;
    } cases[] = {
        {"<ShowcaseAngleIncr>-5</ShowcaseAngleIncr><ShowcaseAngleMax>360</ShowcaseAngleMax>", -5, -360, 200,
         10, 1, 0.2},
        {"<ShowcaseAngleIncr>0</ShowcaseAngleIncr><ShowcaseAngleMax>360</ShowcaseAngleMax>", 10, 360, 200, 10,
         1, 0.2},
        {"<ShowcaseAngleIncr>0</ShowcaseAngleIncr><ShowcaseAngleMax>-90</ShowcaseAngleMax>", 10, -90, 200, 10,
         1, 0.2},
        {"<ShowcaseAngleIncr>-5</ShowcaseAngleIncr><ShowcaseAngleMax>-90</ShowcaseAngleMax>", -5, -90, 200,
         10, 1, 0.2},
        {"<AnimationTime>-3</AnimationTime><ScalarBarLabelCount>0</ScalarBarLabelCount>"
         "<AnimationElapsedTimeScale>0</AnimationElapsedTimeScale><UnselectedOpacity>1.5</UnselectedOpacity>",
         10, 360, 200, 10, 1, 1},
        {"<AnimationTime>50</AnimationTime><ScalarBarLabelCount>4</ScalarBarLabelCount>"
         "<AnimationElapsedTimeScale>0.5</AnimationElapsedTimeScale><UnselectedOpacity>-0.2</"
         "UnselectedOpacity>",
         10, 360, 50, 4, 0.5, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.general);
        // The std::string comes first because two character pointers cannot be joined with +.
        auto p = Load(dir.Write("C.profile", Doc(std::string("<General>") + c.general + "</General>")));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->ShowcaseAngleIncr, c.incr);
        EXPECT_EQ(p->ShowcaseAngleMax, c.max);
        EXPECT_EQ(p->AnimationTime, c.time);
        EXPECT_EQ(p->ScalarBarLabelCount, c.labels);
        EXPECT_EQ(p->AnimationElapsedTimeScale, c.scale);
        EXPECT_EQ(p->UnselectedOpacity, c.opacity);
        // Text settings missing from a present General section are empty, but for the two formats.
        EXPECT_EQ(p->AnimationTitle, "");
        // The built-in view type is "Spheres", so this empty text shows that a General section,
        // once present, overrides the built-in text even for elements it lacks.
        EXPECT_EQ(p->ViewType, "");
        EXPECT_EQ(p->DefaultFieldList, "");
        EXPECT_EQ(p->AnimationElapsedTimeFormat, "-11.9f");
        EXPECT_EQ(p->ScalarBarLabelFormat, "-6.5g");
    }
}

TEST(ProfileFileTest, EndOfFileMarkLineEndsAndOldNumberForms) {
    TempDir dir;
    Profile base;
    const std::string lf = SaveBytes(base, dir, "LF.profile");
    std::string crlf;
    // Each line feed becomes a carriage return and line feed, since the writer itself uses bare
    // line feeds.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const struct {
        const char* what;
        // The third case appends one byte 0x1A, the old DOS end-of-file mark, after the root
        // element; the reader has to tolerate it there.
        std::string bytes;
    } cases[] = {{"LF", lf}, {"CRLF", crlf}, {"0x1A mark", crlf + "\x1a"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = Load(dir.Write("Same.profile", c.bytes));
        ASSERT_TRUE(p);
        // Whatever line ends were read, saving gives the line-feed form. The file names differ
        // too, so the profile's name cannot be part of the content.
        EXPECT_EQ(SaveBytes(*p, dir, "Again.profile"), lf);
    }

    // Files of older versions: labels with six decimals, limits with "%g", a 0.0000001 label as "0.000000".
    auto old = Load(dir.Write(
        "Old.profile", Doc("<Fields>\r\n<Field name='Mat'><IsDiscrete>True</IsDiscrete><Labels>"
                           "<Label value='0.000000'>zero</Label><Label value='1.500000'>one&amp;half</Label>"
                           "<Label value='1.5'>replaced</Label></Labels><ScalarBarMax>1e+06</ScalarBarMax>"
                           "<ScalarBarMin>-2.5</ScalarBarMin></Field></Fields>\r\n")));
    ASSERT_TRUE(old);
    const FieldInfo* mat = old->FindField("MAT");
    ASSERT_NE(mat, nullptr);
    // The file gives no data type, content type or table, so these are the reader's defaults.
    // IsDiscrete is what selects the indexed table over the scalar one.
    EXPECT_EQ(mat->dataType, "float");
    EXPECT_EQ(mat->contentType, "Other");
    EXPECT_EQ(mat->lookupTableName, "_defaultIndexedColors");
    // Three labels give two entries: "1.500000" and "1.5" parse to the same key, and the later one
    // replaces the earlier.
    ASSERT_EQ(mat->valueLabels.size(), 2u);
    EXPECT_EQ(mat->valueLabels.at(0.0), "zero");
    EXPECT_EQ(mat->valueLabels.at(1.5), "replaced");
    EXPECT_EQ(mat->scalarBarMax, 1e6);
    EXPECT_EQ(mat->scalarBarMin, -2.5);

    // Only an empty Profile element: the built-in profile named after the file.
    auto empty = Load(dir.Write("Empty.profile", "<Profile/>"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->name, "Empty");
    EXPECT_EQ(empty->fields.size(), 36u);
    // Without a General section the built-in settings stay, unlike in the test above, where a
    // present but incomplete section empties its missing texts.
    EXPECT_EQ(empty->ViewType, "Spheres");
    EXPECT_EQ(empty->chartColors.size(), 9u);
}

// Both overloads are checked. An ampersand produced by an escape must not be escaped a second
// time, and non-ASCII characters pass through unchanged.
TEST(ProfileFileTest, EscapeXml) {
    EXPECT_EQ(EscapeXml(std::string("A&B <c> \"d\" 'e' ü")),
              "A&amp;B &lt;c&gt; &quot;d&quot; &apos;e&apos; ü");
    EXPECT_EQ(EscapeXml(wxString::FromUTF8("ß&")), wxString::FromUTF8("ß&amp;"));
}

}  // namespace

TEST(ProfileFileTest, OnlyASuccessfulSaveClearsTheChangedFlag) {
    TempDir dir;
    MessageRecorder boxes;
    Profile p;
    // Set by hand so that the test does not depend on which operations mark a profile as changed.
    p.changed = true;
    EXPECT_FALSE(p.SaveToFile(wxString::FromUTF8(dir.File("no/such/folder/P.profile"))));
    EXPECT_TRUE(p.changed) << "not written, so still to be saved";
    EXPECT_EQ(boxes.Messages().size(), 1u);
    ASSERT_TRUE(p.SaveToFile(wxString::FromUTF8(dir.File("Lab.profile"))));
    EXPECT_FALSE(p.changed);
    EXPECT_EQ(p.name, "Default") << "a copy under another name renames nothing";
}

TEST(ProfileFileTest, AFailedSaveLeavesTheOldFileAsItWas) {
    TempDir dir;
    MessageRecorder boxes;
    const std::string path = dir.File("Lab.profile");
    Profile p;
    p.DefaultField = "first";
    ASSERT_TRUE(p.SaveToFile(wxString::FromUTF8(path)));
    const std::string before = ReadFileBytes(path);
    // Makes sure the file is well above the 100 bytes allowed below; a shorter one could be
    // written whole and the save would not fail.
    ASSERT_GT(before.size(), 200u);

    // Files may grow to 100 bytes only: the new profile cannot be written whole.
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Kept so that the limit can be restored. Only the soft limit is lowered, because an
    // unprivileged process could not raise a lowered hard limit again.
    const struct rlimit saved = limit;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write fails with EFBIG, the error expected below.
    const sighandler_t previous = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    p.DefaultField = "second";
    // The result is stored and checked only after the limit is lifted, so that nothing gtest
    // writes to a file meets the limit as well.
    const bool written = p.SaveToFile(wxString::FromUTF8(path));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    // The recorder has been active since the start, so one message also means that the first save
    // was silent.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text.utf8_string(),
              "Unable to write '" + path + "': " + std::to_string(EFBIG) + " (File too large).");
    // The failed save must not have truncated or partly overwritten the target.
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".new")) << "no half-written file is left behind";
    auto back = Profile::CreateFromFile(wxString::FromUTF8(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->DefaultField, "first");
}

TEST(ProfileFileTest, DescriptionIsWrittenWhenSetAndFilesWithoutItReadAsBefore) {
    TempDir dir;
    Profile p;
    p.AddField("Flow", "double", false, "", "Velocity")->description = "Mean <axial> flow & more";
    p.AddField("Plain", "float", false, "", "Other");
    const std::string text = SaveBytes(p, dir, "Described.profile");
    EXPECT_NE(text.find("<Description>Mean &lt;axial&gt; flow &amp; more</Description>"), std::string::npos);
    // The first and last occurrence coincide, so the element appears once. The line above found
    // the one for Flow, so Plain wrote none.
    EXPECT_EQ(text.find("<Description>"), text.rfind("<Description>")) << "an empty one is not written";
    auto back = Load(dir.File("Described.profile"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FindField("Flow")->description, "Mean <axial> flow & more");
    EXPECT_EQ(back->FindField("Plain")->description, "");

    // A field that has no Description element at all must read as an empty description, without a
    // message and with its other elements intact.
    const std::string old =
        dir.Write("Old.profile",
                  Doc("<Fields><Field name='T'><DataType>float</DataType><Units>K</Units></Field></Fields>"));
    auto read = Load(old);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->FindField("T")->description, "");
    EXPECT_EQ(read->FindField("T")->units, "K");
}

TEST(ProfileFileTest, AnIndexedTableWithoutColoursIsLeftOutWithAWarning) {
    TempDir dir;
    const std::string path = dir.Write(
        "Empty.profile",
        Doc("<ColorTables><ColorTable name='Nothing' type='indexed'></ColorTable>"
            "<ColorTable name='Two' type='indexed'><Color>1 0 0 1</Color><Color>0 1 0 1</Color></ColorTable>"
            "</ColorTables><Fields><Field name='Soil'><DataType>int</DataType><IsDiscrete>True</IsDiscrete>"
            "<LookupTable>Nothing</LookupTable></Field></Fields>"));
    MessageRecorder boxes;
    // Not read through Load, because one warning is expected and Load would count it as a failure.
    auto p = Profile::CreateFromFile(wxString::FromUTF8(path));
    ASSERT_TRUE(p);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(boxes.Messages()[0].text,
              "ColorTable 'Nothing' has no colors; the default indexed colors are used instead.");
    // The empty table is left out entirely, so looking up its name gives null, not an empty table.
    // The table after it in the file is still read.
    EXPECT_FALSE(p->GetColorTable("Nothing"));
    EXPECT_EQ(p->GetColorTable("Two")->GetNumberOfTableValues(), 2);
    EXPECT_EQ(p->FindField("Soil")->lookupTableName, "Nothing") << "the field keeps the name it was given";
}

TEST(ProfileFileTest, AGradientTableThatWasNeverBuiltKeepsItsNumberOfColours) {
    TempDir dir;
    Profile p;
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->SetHueRange(0.3, 0.1);
    // SetNumberOfColors only records the number; the stored values are resized when the table is
    // built, which does not happen here. A writer that counted the stored values would miss the
    // 40.
    table->SetNumberOfColors(40);
    p.AddColorTable("Unbuilt", table);
    SaveBytes(p, dir, "Unbuilt.profile");
    auto back = Load(dir.File("Unbuilt.profile"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetColorTable("Unbuilt")->GetNumberOfColors(), 40);
}
