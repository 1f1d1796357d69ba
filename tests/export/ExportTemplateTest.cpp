/*
 * Checks how ExportTemplate::CreateFromFile turns XML into a template and which message box a bad
 * file brings up. The tests compose a document as text, mostly with Wrap, and pass it to Read,
 * which stores it in a temporary folder, loads it and returns the template together with the boxes
 * shown meanwhile. Good files are checked through the fields of the template, bad ones through a
 * null template and exactly one message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "export/ExportTemplate.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// The attributes are joined straight to the element name, so they must be empty or begin with a
// space.
std::string Wrap(const std::string& rootAttributes, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<ExportTemplate" + rootAttributes + ">" + body + "</ExportTemplate>\n";
}

std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

// A rejected file leaves exportTemplate null and its box in messages; the two are checked
// together.
struct ReadResult {
    std::unique_ptr<ExportTemplate> exportTemplate;
    std::vector<RecordedMessage> messages;
};

// The recorder lives only for this call, so the messages are those of this one load. Using the
// same name again replaces the bytes of the case before.
ReadResult Read(const TempDir& dir, const std::string& name, const std::string& bytes) {
    MessageRecorder boxes;
    ReadResult result;
    result.exportTemplate = ExportTemplate::CreateFromFile(wxString::FromUTF8(dir.Write(name, bytes)));
    result.messages = boxes.Messages();
    return result;
}

TEST(ExportTemplateTest, RootFlagsAndFormat) {
    TempDir dir;
    // A missing attribute means Particles and true. For the flags, "y", "YES", "True" and "1"
    // count as true in any case of letters, while "No", "0", an empty value and "yes please" are
    // false: the whole value has to match, not its beginning.
    const struct {
        const char* attributes;
        ExportFormat format;
        bool autoLoad, useRegions;
    } cases[] = {
        {"", ExportFormat::Particles, true, true},
        {" format=\"OpenFOAM\" autoLoad=\"No\" useRegions=\"\"", ExportFormat::OpenFOAM, false, false},
        {" format=\"Particles\" autoLoad=\"YES\" useRegions=\"1\"", ExportFormat::Particles, true, true},
        {" autoLoad=\"y\" useRegions=\"0\"", ExportFormat::Particles, true, false},
        {" autoLoad=\"True\" useRegions=\"yes please\"", ExportFormat::Particles, true, false},
    };
    for (const auto& c : cases) {
        ReadResult r = Read(dir, "t.export", Wrap(c.attributes, ""));
        ASSERT_TRUE(r.exportTemplate) << c.attributes;
        EXPECT_TRUE(r.messages.empty()) << c.attributes;
        EXPECT_EQ(r.exportTemplate->format, c.format) << c.attributes;
        EXPECT_EQ(r.exportTemplate->autoLoad, c.autoLoad) << c.attributes;
        EXPECT_EQ(r.exportTemplate->useRegions, c.useRegions) << c.attributes;
        // Elements that are not there keep no title.
        EXPECT_EQ(r.exportTemplate->generalTitle, "");
        // An absent Header has an empty title, unlike one that is present without a title
        // attribute, which is called "Header".
        EXPECT_EQ(r.exportTemplate->headerTitle, "");
        EXPECT_EQ(r.exportTemplate->trailerTitle, "");
    }
}

TEST(ExportTemplateTest, FieldAttributesAndTheirDefaults) {
    TempDir dir;
    ReadResult r = Read(dir, "t.export",
                        Wrap("",
                             "<General title=\"Settings\"><!-- a comment makes no node -->"
                             "<Field name=\"gridSize\" type=\"real\" prompt=\"y\"/>"
                             "<Field name=\"n\" type=\"int\" prompt=\"yes\" label=\"Count\"/>"
                             "<Field value=\"constant\" prompt=\"y\"/>"
                             "<Field name=\"on\" type=\"bool\" prompt=\"Y\" format=\"%d\"/>"
                             "<Field name=\"kind\" type=\"choice\" value=\"Off;0;On;1\" prompt=\"y\" "
                             "description=\"W&#228;rme &amp; more\" propvalue=\"NPoints\" "
                             "data-extra=\"type wall;\"/>"
                             "<Line name=\"asField\" type=\"file\"/>"
                             "</General>"));
    ASSERT_TRUE(r.exportTemplate);
    const ExportTemplate& t = *r.exportTemplate;
    EXPECT_EQ(t.generalTitle, "Settings");
    // Without a format attribute the type decides: real gets " %15.7e", int and choice " %ld",
    // string and file " %s". The bool field shows that an explicit format wins, and the nameless
    // field that a missing type means string. Prompt is stricter than the root flags: "Y" and
    // "yes" do not count.
    const struct {
        std::string name, type, format;
        const char* label;
        bool prompt;
    } expected[] = {
        {"gridSize", "real", " %15.7e", "gridSize", true},  // a missing label is the name
        {"n", "int", " %ld", "Count", false},               // only "y" prompts
        {"", "string", " %s", "", false},                   // a constant is never prompted
        {"on", "bool", "%d", "on", false},
        {"kind", "choice", " %ld", "kind", true},
        {"asField", "file", " %s", "asField", false},  // any element after the first Field is a field
    };
    // Six entries also prove that the XML comment was not taken for a field. The assertion must
    // stop the test, as the loop indexes by position.
    ASSERT_EQ(t.generalFields.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ExportField& f = t.generalFields[i];
        EXPECT_EQ(f.name, expected[i].name) << i;
        // The name is held twice, as bytes and as a wxString, and both must agree.
        EXPECT_EQ(f.wideName, wxString::FromUTF8(expected[i].name)) << i;
        EXPECT_EQ(f.type, expected[i].type) << i;
        EXPECT_EQ(f.format, expected[i].format) << i;
        EXPECT_EQ(f.label, wxString::FromUTF8(expected[i].label)) << i;
        EXPECT_EQ(f.prompt, expected[i].prompt) << i;
    }
    const ExportField& kind = t.generalFields[4];
    EXPECT_EQ(kind.value, "Off;0;On;1");
    // The reference &#228; becomes the two UTF-8 bytes c3 a4, and &amp; a plain ampersand.
    EXPECT_EQ(kind.description, wxString::FromUTF8("W\xc3\xa4rme & more"));  // references decoded
    EXPECT_EQ(kind.propValue, "NPoints");
    EXPECT_EQ(kind.dataExtra, "type wall;");
    EXPECT_EQ(t.generalFields[2].value, "constant");
}

TEST(ExportTemplateTest, LinesSectionsAndTheFirstOfTwoElements) {
    TempDir dir;
    // The three bytes in front of the XML are a UTF-8 byte order mark, which the reader has to
    // accept.
    ReadResult r =
        Read(dir, "a.b.export",
             "\xef\xbb\xbf" +
                 Wrap("",
                      "<Header><Line><Field name=\"h1\"/></Line><Line/></Header>"
                      "<Header><Line><Field name=\"ignored\"/></Line></Header>"
                      "<Model><Section><Values><Line><Field name=\"v1\"/><Field name=\"v2\"/></Line></Values>"
                      "<Trailer><Line><Field name=\"st\"/></Line></Trailer></Section>"
                      "<Section><Header><Line><Field name=\"sh\"/></Line></Header>"
                      "<Values><Line><Field name=\"w\"/></Line></Values></Section></Model>"
                      "<Trailer title=\"End\"><Line><Field name=\"t1\"/></Line></Trailer>"));
    ASSERT_TRUE(r.exportTemplate);
    const ExportTemplate& t = *r.exportTemplate;
    // Only the last extension is dropped, so a.b.export gives a.b.
    EXPECT_EQ(t.templateName, "a.b");
    // The element has no title attribute, so its own name stands in; the Trailer below brings a
    // title and keeps it.
    EXPECT_EQ(t.headerTitle, "Header");
    EXPECT_EQ(t.trailerTitle, "End");
    ASSERT_EQ(t.headerLines.size(), 2u);  // of two Headers the first counts; an empty Line counts
    ASSERT_EQ(t.headerLines[0].size(), 1u);
    EXPECT_EQ(t.headerLines[0][0].name, "h1");
    EXPECT_TRUE(t.headerLines[1].empty());
    ASSERT_EQ(t.modelSections.size(), 2u);
    // Only Values is asserted, as the section holds one line with two fields: v1 at index 0 and v2
    // at index 1.
    ASSERT_EQ(t.modelSections[0].valuesLines.size(), 1u);
    EXPECT_EQ(t.modelSections[0].valuesLines[0][1].name, "v2");
    // The first section has no Header and the second no Trailer; a part left out gives an empty
    // list, not an error.
    EXPECT_TRUE(t.modelSections[0].headerLines.empty());
    EXPECT_EQ(t.modelSections[0].trailerLines[0][0].name, "st");
    EXPECT_EQ(t.modelSections[1].headerLines[0][0].name, "sh");
    EXPECT_EQ(t.modelSections[1].valuesLines[0][0].name, "w");
    EXPECT_EQ(t.trailerLines[0][0].name, "t1");
}

TEST(ExportTemplateTest, BadFilesGiveTheirMessageAndNoTemplate) {
    TempDir dir;
    const std::string notValid = "File '%s' is not a valid Export Template file.";
    const std::string exception = "Exception in ExportTemplate::CreateFromFile(): ";
    const std::string valid = Wrap("", "<Header><Line><Field name=\"a\" type=\"int\"/></Line></Header>");
    // Format and type names are case sensitive, so "openfoam" and "Real" are refused. An empty
    // type is an error too, although a missing one means string. The binary case passes its length
    // because the literal begins with a zero byte. The deep case leaves all its elements open, yet
    // the nesting limit is what must be reported.
    const struct {
        const char* name;
        std::string bytes;
        MessageKind kind;
        std::string caption, text;  // "%s": the path; a text ending in ": " is a prefix
    } cases[] = {
        {"empty.export", "", MessageKind::Error, "Error", notValid},
        {"rootless.export", "<Other/>", MessageKind::Error, "Error", notValid},
        {"binary.export", std::string("\x00\x01\xff\xfe", 4), MessageKind::Error, "Error", notValid},
        {"cut.export", valid.substr(0, valid.size() / 2), MessageKind::Warning, "Warning", exception},
        {"format.export", Wrap(" format=\"openfoam\"", ""), MessageKind::Error, "Error",
         "Invalid format in template."},
        {"type.export", Wrap("", "<General><Field name=\"x\" type=\"Real\"/></General>"),
         MessageKind::Warning, "Warning", exception + "Invalid data type 'Real'."},
        {"emptytype.export", Wrap("", "<Header><Line><Field type=\"\"/></Line></Header>"),
         MessageKind::Warning, "Warning", exception + "Invalid data type ''."},
        {"deep.export", Wrap("", Repeat("<a>", 100000)), MessageKind::Warning, "Warning",
         exception + "Elements are nested deeper than 256 levels."},
    };
    for (const auto& c : cases) {
        ReadResult r = Read(dir, c.name, c.bytes);
        EXPECT_FALSE(r.exportTemplate) << c.name;
        ASSERT_EQ(r.messages.size(), 1u) << c.name;
        EXPECT_EQ(r.messages[0].kind, c.kind) << c.name;
        EXPECT_EQ(r.messages[0].caption, c.caption) << c.name;
        std::string text = c.text;
        // Only the texts with "%s" name the file; the others stay as they are in the table.
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, dir.File(c.name));
        // The cut file's text is just the exception prefix, so whatever follows it in the box is
        // not compared. The type and nesting cases add their own ending to that prefix and are
        // compared in full.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, ": ") == 0)
            EXPECT_EQ(r.messages[0].text.utf8_string().substr(0, text.size()), text) << c.name;
        else
            EXPECT_EQ(r.messages[0].text.utf8_string(), text) << c.name;
    }
    // A missing file and a folder read as empty.
    for (const std::string& path : {dir.File("missing.export"), dir.Path()}) {
        // A new recorder for each path, so the count of one belongs to this load alone.
        MessageRecorder boxes;
        EXPECT_FALSE(ExportTemplate::CreateFromFile(wxString::FromUTF8(path)));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text.utf8_string(),
                  "File '" + path + "' is not a valid Export Template file.");
    }
}

}  // namespace
