/*
 * Saves property grids to config files, loads them back and applies template defaults to them,
 * then compares paths, raw file bytes and property texts. A ScopedXdgDirs comes before the file
 * calls because the expected paths are built from its data home. The template from Named and the
 * part flag then choose the file, and a GridFrame supplies or receives the values. Numeric locales
 * are switched around the calls, since the file must read the same under a decimal comma as under
 * a decimal point. Tests with a grid need a display; the path test does not.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include "PropertyTestSupport.h"
#include "export/ExportFieldProperty.h"
#include "export/PropertyValues.h"
#include "platform/KnownFolders.h"

using namespace zeblin::test;
using namespace zeblin::test::exporting;

namespace {

// Only the name of a template decides where its values live.
const ExportTemplate& Named(const std::string& name) {
    // The map is static and holds pointers, so a returned reference stays valid while later calls
    // add other names.
    static std::map<std::string, std::unique_ptr<ExportTemplate>> templates;
    // operator[] inserts a null pointer for a new name, so one lookup both finds a template and
    // makes room for it.
    auto& t = templates[name];
    if (!t) {
        t = std::make_unique<ExportTemplate>();
        t->templateName = name;
    }
    return *t;
}

// One property of each kind, as the dialogs make them.
void FillGrid(wxPropertyGrid* grid) {
    // The value 3 of "patch" differs from its position 1, so a mix-up of value and position shows
    // in the tests.
    wxPGChoices kinds;
    kinds.Add("wall", 0);
    kinds.Add("patch", 3);
    // The order of these calls is the order of the lines expected in the saved file.
    grid->Append(new wxBoolProperty("on", "on", true));
    grid->Append(new wxBoolProperty("off", "off", false));
    grid->Append(new wxEnumProperty("kind", "kind", kinds, 3));
    grid->Append(new wxFloatProperty("speed", "speed", 2.5));
    grid->Append(new wxIntProperty("level", "level", -7));
    // The value holds an equals sign, a backslash and a two-byte UTF-8 letter: the first two must
    // be escaped in the file, the letter must not.
    grid->Append(new wxStringProperty("note", "note", wxString::FromUTF8("a=b\\c W\xc3\xa4rme")));
    // The literal stands for \\server\share; saving doubles each backslash, so the line in the
    // file starts with four.
    grid->Append(new wxFileProperty("path", "path", "\\\\server\\share"));
    grid->Append(new wxStringProperty("empty", "empty", ""));
}

// A template named a.b uses only a for its folder and file, while the part name Wall.1 keeps its
// dot. Separators and double dots in a part name become underscores, one for each character:
// ../../evil has six of them before "evil" and gives ______evil, so the path cannot climb out of
// parts.
TEST(PropertyValuesTest, FilesLiveInTheTemplatesFolderAndPartNamesStayInParts) {
    ScopedXdgDirs xdg;
    const std::string data = xdg.DataHome() + "/Zeblin/";
    const struct {
        const char* templateName;
        bool part;
        const char* partName;
        std::string path;
    } cases[] = {
        {"Case", false, "", data + "Case/Case.config"},
        {"Case", true, "Wall.1", data + "Case/parts/Wall.1.config"},
        {"a.b", false, "", data + "a/a.config"},
        {"a.b", true, "x", data + "a/parts/x.config"},
        {"Case", true, "../../evil", data + "Case/parts/______evil.config"},
        {"Case", true, "sub/part", data + "Case/parts/sub_part.config"},
        {"Case", true, "..", data + "Case/parts/__.config"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            PropertyValuesPath(c.part, Named(c.templateName), wxString::FromUTF8(c.partName)).utf8_string(),
            c.path)
            << c.partName;
}

TEST(PropertyValuesTest, SavedFileIsUtf8LinesWithEscapesAndDotNumbersInAnyLanguage) {
    ZEBLIN_REQUIRE_DISPLAY();
    ScopedXdgDirs xdg;
    // Bools are stored as 1 or 0 and an enum by its label, here patch and not 3. A backslash goes
    // before each equals sign and backslash of a value, and an empty string still gets its line.
    const std::string expected = std::string("on=1\r\noff=0\r\nkind=patch\r\nspeed=2.5\r\nlevel=-7\r\n") +
                                 "note=a\\=b\\\\c W\xc3\xa4rme\r\npath=\\\\\\\\server\\\\share\r\nempty=\r\n";
    // Under the German locale printf writes 2.5 as 2,5, yet both passes must give the same bytes.
    for (const char* language : {"C", "de_DE.utf8"}) {
        ScopedNumericLocale locale(language);
        // A failed setlocale leaves the old locale in force, so without this check the German pass
        // could succeed without testing a decimal comma.
        ASSERT_TRUE(locale.Ok()) << language;
        GridFrame g;
        FillGrid(g.grid);
        ASSERT_TRUE(SavePropertyValues(true, Named("Case"), "Wall.1", g.grid));
        EXPECT_EQ(ReadFileBytes(xdg.DataHome() + "/Zeblin/Case/parts/Wall.1.config"), expected) << language;
    }
    // A grid without properties still makes a file, of zero bytes. The false argument picks the
    // template's own Case.config instead of a file under parts.
    GridFrame empty;
    ASSERT_TRUE(SavePropertyValues(false, Named("Case"), "", empty.grid));
    EXPECT_EQ(ReadFileBytes(xdg.DataHome() + "/Zeblin/Case/Case.config"), "");
}

TEST(PropertyValuesTest, SavedValuesReadBackUnderAnotherLanguage) {
    ZEBLIN_REQUIRE_DISPLAY();
    ScopedXdgDirs xdg;
    // Both directions are needed: one shows that a comma locale writes readable files, the other
    // that it can read files with dots.
    for (const auto& [saveIn, loadIn] : {std::pair{"de_DE.utf8", "C"}, std::pair{"C", "de_DE.utf8"}}) {
        {
            // The locale and the grid end with this block, so the load below starts from the
            // restored locale and shares only the file with the save.
            ScopedNumericLocale locale(saveIn);
            GridFrame g;
            FillGrid(g.grid);
            ASSERT_TRUE(SavePropertyValues(true, Named("Case"), "Wall.1", g.grid));
        }
        ScopedNumericLocale locale(loadIn);
        GridFrame fresh;
        wxPGChoices kinds;
        kinds.Add("wall", 0);
        kinds.Add("patch", 3);
        // Each start value differs from the saved one, for example 0 against 2.5 and "x" against
        // the empty text, so a property that the load passes over is noticed.
        fresh.grid->Append(new wxBoolProperty("on", "on", false));
        fresh.grid->Append(new wxBoolProperty("off", "off", true));
        fresh.grid->Append(new wxEnumProperty("kind", "kind", kinds, 0));
        fresh.grid->Append(new wxFloatProperty("speed", "speed", 0));
        fresh.grid->Append(new wxIntProperty("level", "level", 0));
        fresh.grid->Append(new wxStringProperty("note", "note", ""));
        fresh.grid->Append(new wxFileProperty("path", "path", ""));
        fresh.grid->Append(new wxStringProperty("empty", "empty", "x"));
        ASSERT_TRUE(LoadPropertyValues(true, Named("Case"), "Wall.1", fresh.grid));
        EXPECT_TRUE(fresh.grid->GetPropertyValue("on").GetBool());
        EXPECT_FALSE(fresh.grid->GetPropertyValue("off").GetBool());
        // The file holds the label patch, and loading must turn it back into the choice value 3,
        // not the position 1.
        EXPECT_EQ(fresh.grid->GetPropertyValue("kind").GetLong(), 3);
        EXPECT_DOUBLE_EQ(fresh.grid->GetPropertyValue("speed").GetDouble(), 2.5)
            << saveIn << " -> " << loadIn;
        EXPECT_EQ(fresh.grid->GetPropertyValue("level").GetLong(), -7);
        EXPECT_EQ(fresh.grid->GetPropertyValueAsString("note"), wxString::FromUTF8("a=b\\c W\xc3\xa4rme"));
        EXPECT_EQ(fresh.grid->GetPropertyValueAsString("path"), "\\\\server\\share");
        EXPECT_EQ(fresh.grid->GetPropertyValueAsString("empty"), "");
    }
}

// A backslash counts as an escape only before an equals sign or another backslash. So C:\x\y is
// read as it stands, \\\\net\\share shrinks to \\net\share, and a\=b gives a=b in one value.
TEST(PropertyValuesTest, LinesAreSplitAtUnescapedEqualsAndOthersSkipped) {
    ZEBLIN_REQUIRE_DISPLAY();
    ScopedXdgDirs xdg;
    const std::string file = xdg.DataHome() + "/Zeblin/Case/parts/P.config";
    // The cases write the file with fopen, which makes no folders, so the folder has to exist
    // first.
    ASSERT_TRUE(platform::MakeFolders(xdg.DataHome() + "/Zeblin/Case/parts"));
    const struct {
        // These bytes go into the file as they are, so a case can hold lone CRs, a byte-order mark
        // or text that is not UTF-8.
        std::string bytes;
        const char* name;
        const char* value;  // the text the property holds afterwards
    } cases[] = {
        {"path=C:\\x\\y\r\n", "path", "C:\\x\\y"},
        {"path=\\\\\\\\net\\\\share\r\n", "path", "\\\\net\\share"},
        {"name=a\\=b\n", "name", "a=b"},
        {"name=\r\n", "name", ""},
        {"name=a=b=c\r\n", "name", "keep"},                             // three parts: skipped
        {"a = b\r\n", "a ", " b"},                                      // blanks belong to name and value
        {"name\r\n", "name", "keep"},                                   // one part: skipped
        {"flag=true\r\n", "flag", "0"},                                 // only "1" sets a bool
        {"flag=1\rname=first\rname=second\r", "name", "second"},        // CR lines; the later wins
        {"\xef\xbb\xbfname=W\xc3\xa4rme\r\n", "name", "W\xc3\xa4rme"},  // a byte-order mark
        {"name=W\xe4rme\r\n", "name", "W\xc3\xa4rme"},                  // not UTF-8: single bytes
        {"real=1,5\r\n", "real", "0.5"},                                // rejected: unchanged
        {"real=-1e3\r\n", "real", "-1000"},
        {"unknown=5\r\nname=x\r\n", "name", "x"},
        {"count=12abc\r\ncount=4\r\n", "count", "4"},
    };
    // A new grid for each case keeps the values of one case from passing for the result of the
    // next.
    for (const auto& c : cases) {
        ScopedNumericLocale locale("C");
        GridFrame g;
        g.grid->Append(new wxStringProperty("path", "path", "keep"));
        g.grid->Append(new wxStringProperty("name", "name", "keep"));
        // The blank is part of this property's name; a loader that trimmed names would not find
        // it.
        g.grid->Append(new wxStringProperty("a ", "a ", "keep"));
        // The flag starts as true, so the expected 0 after flag=true proves that the line was
        // applied and not skipped.
        g.grid->Append(new wxBoolProperty("flag", "flag", true));
        g.grid->Append(new wxFloatProperty("real", "real", 0.5));
        g.grid->Append(new wxIntProperty("count", "count", 1));
        {
            FILE* out = std::fopen(file.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), out);
            // Closing flushes the buffered bytes to the file before the load opens it.
            std::fclose(out);
        }
        // Skipped or rejected lines do not make the load fail; it answers true for every case
        // here, and false below where the file does not exist.
        EXPECT_TRUE(LoadPropertyValues(true, Named("Case"), "P", g.grid));
        EXPECT_EQ(PropertyValueText(g.grid->GetPropertyByName(c.name)).utf8_string(), c.value) << c.bytes;
    }
    GridFrame g;
    g.grid->Append(new wxStringProperty("name", "name", "keep"));
    EXPECT_FALSE(LoadPropertyValues(true, Named("Case"), "Missing", g.grid));
    EXPECT_EQ(g.grid->GetPropertyValueAsString("name"), "keep");
}

TEST(PropertyValuesTest, AFailedSaveReportsThePathAndKeepsTheOldFile) {
    ZEBLIN_REQUIRE_DISPLAY();
    ScopedXdgDirs xdg;
    GridFrame g;
    g.grid->Append(new wxStringProperty("name", "name", "new"));
    const std::string folder = xdg.DataHome() + "/Zeblin/Case/parts";
    ASSERT_TRUE(platform::MakeFolders(folder));
    const std::string file = folder + "/P.config";
    {
        // The old content is complete and differs from the grid's "new", so a partly written or
        // replaced file would show in the byte comparison.
        FILE* out = std::fopen(file.c_str(), "wb");
        std::fputs("name=old\r\n", out);
        std::fclose(out);
    }
    // The new values cannot be written whole: the old values stay, and nothing is left beside them.
    {
        MessageRecorder boxes;
        {
            // The new line name=new with its CR and LF takes 10 bytes, so a limit of 4 breaks the
            // write off midway. The limit covers only the save and ends with the block.
            ScopedFileSizeLimit limit(4);
            EXPECT_FALSE(SavePropertyValues(true, Named("Case"), "P", g.grid));
        }
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        // The message names the final file, followed by the system's error number and text.
        EXPECT_EQ(boxes.Messages()[0].text.utf8_string(),
                  "Unable to create file: '" + file + "': 27 (File too large).");
    }
    EXPECT_EQ(ReadFileBytes(file), "name=old\r\n");
    // P.config must be the only entry, so a helper file left by the failed save would fail here.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"P.config"});
    // A part folder that is a file: the folder and so the file cannot be made.
    const std::string blocked = xdg.DataHome() + "/Zeblin/Blocked";
    ASSERT_TRUE(platform::MakeFolders(blocked));
    {
        // An ordinary file now has the name of the parts folder, so a path through it fails with
        // error 20.
        FILE* out = std::fopen((blocked + "/parts").c_str(), "wb");
        std::fclose(out);
    }
    // A new recorder starts its count at zero, apart from the box of the first failure.
    MessageRecorder boxes;
    EXPECT_FALSE(SavePropertyValues(true, Named("Blocked"), "P", g.grid));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text.utf8_string(),
              "Unable to create file: '" + blocked + "/parts/P.config': 20 (Not a directory).");
}

TEST(PropertyValuesTest, TemplateDefaultsFollowTheirOwnRules) {
    ZEBLIN_REQUIRE_DISPLAY();
    // The real default 1.25 must be read with a dot and shown with one although the locale's
    // decimal sign is a comma.
    ScopedNumericLocale locale("de_DE.utf8");
    auto field = [](const char* name, const char* type, const char* value) {
        ExportField f;
        f.name = name;
        f.wideName = name;
        f.type = type;
        f.value = wxString::FromUTF8(value);
        return f;
    };
    // The before text sets the start only of b and c; the other properties start from the fixed
    // values given in the loop. A case reads back the property that its field names.
    const struct {
        ExportField field;
        const char* before;
        const char* after;
    } cases[] = {
        {field("b", "bool", "true"), "0", "1"},  // a new dialog leaves it unchecked, a reset checks it
        {field("b", "bool", "YES"), "0", "1"},
        {field("b", "bool", "2"), "1", "0"},
        {field("c", "choice", "1;Off;0;On;1"), "A", "B"},  // the first token names the position
        {field("c", "choice", "Off;0;On;1"), "B", "A"},    // a label first: the first choice
        {field("c", "choice", "9;A;5"), "B", "B"},         // beyond the choices: unchanged
        {field("r", "real", "1.25"), "0.5", "1.25"},
        {field("i", "int", "42"), "1", "42"},
        {field("s", "string", "text"), "", "text"},
        {field("s", "bool", "y"), "", "1"},  // a bool field over a text property types "1"
        {field("missing", "int", "3"), "", ""},
    };
    for (const auto& c : cases) {
        GridFrame g;
        // The values 5 and 7 differ from the positions 0 and 1. In "1;Off;0;On;1" the leading 1
        // therefore selects B as the second choice, while a leading 9 matches no position and
        // changes nothing.
        wxPGChoices choices;
        choices.Add("A", 5);
        choices.Add("B", 7);
        g.grid->Append(new wxBoolProperty("b", "b", std::string(c.before) == "1"));
        g.grid->Append(new wxEnumProperty("c", "c", choices, std::string(c.before) == "B" ? 7 : 5));
        g.grid->Append(new wxFloatProperty("r", "r", 0.5));
        g.grid->Append(new wxIntProperty("i", "i", 1));
        g.grid->Append(new wxStringProperty("s", "s", ""));
        // The answer is true even for a field that has no property in the grid.
        EXPECT_TRUE(ApplyTemplateDefaults({{c.field}}, g.grid));
        // There is no property to read back for this case, so only the call's answer is tested.
        if (c.field.name == "missing") continue;
        EXPECT_EQ(PropertyValueText(g.grid->GetPropertyByName(c.field.wideName)).utf8_string(), c.after)
            << c.field.name << " " << c.field.value;
    }
}

}  // namespace
