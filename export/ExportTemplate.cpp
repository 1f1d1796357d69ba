/*
 * Loads an XML export template into an ExportTemplate. CreateFromFile reads the file into a
 * buffer, checks its nesting, parses it in place with rapidxml and walks the General, Header,
 * Model and Trailer elements; lines pass through ParseLines and ParseLine down to ParseField,
 * which fills in the defaults. Errors deep in that walk are thrown and end in the one catch, so a
 * caller gets either a complete template or null.
 */
#include "export/ExportTemplate.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <rapidxml.hpp>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "scene/XmlDepth.h"

namespace {

using Node = ExportTemplate::Node;

// FromUTF8 gives an empty string for bytes that are not valid UTF-8, so such a text is lost
// without an error.
wxString Wide(const char* text) {
    return wxString::FromUTF8(text);
}

// An absent attribute and an empty one both read as ""; callers with a default use present to tell
// them apart. The pointer leads into the parsed document, so text that is kept must be copied.
const char* AttributeText(Node* element, const char* name, bool* present = nullptr) {
    rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    if (present) *present = attribute != nullptr;
    return attribute ? attribute->value() : "";
}

// The whole file, or empty when it cannot be read. Only regular files are read: a pipe or a device
// named as a template would block or never end.
std::vector<char> ReadWholeFile(const std::string& path) {
    std::vector<char> buffer;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return buffer;
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return buffer;
    buffer.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    if (stream.bad()) buffer.clear();
    return buffer;
}

// The element's first child of the name and every sibling after it, whatever their names.
template <class Read>
void ForEachFrom(Node* parent, const char* firstName, Read read) {
    // A null parent is allowed, so a Section without a Header, Values or Trailer simply gets no
    // lines there.
    if (!parent) return;
    for (Node* node = parent->first_node(firstName); node; node = node->next_sibling()) read(node);
}

void ParseLines(Node* parent, ExportLines& lines) {
    ForEachFrom(parent, "Line", [&](Node* line) { ExportTemplate::ParseLine(line, lines); });
}

// An explicit title="" stays empty; the fallback serves only an absent attribute.
std::string TitleOf(Node* element, const char* fallback) {
    bool present = false;
    const char* title = AttributeText(element, "title", &present);
    return present ? title : fallback;
}

}  // namespace

void ExportTemplate::ParseFlag(Attribute* attribute, bool& flag) {
    if (!attribute) {
        flag = true;
        return;
    }
    std::string text = attribute->value();
    // tolower is undefined for negative values, which bytes beyond ASCII are where char is signed,
    // hence the unsigned char. "YES" counts as true, "on" as false.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    flag = text == "true" || text == "y" || text == "yes" || text == "1";
}

// The field is appended only at the end, so a throw for a bad type leaves the list as it was. An
// ExportLine is the same vector type, which lets this serve both the general fields and the lines.
void ExportTemplate::ParseField(Node* element, std::vector<ExportField>& fields) {
    ExportField field;
    field.description = Wide(AttributeText(element, "description"));
    field.format = AttributeText(element, "format");
    field.name = AttributeText(element, "name");
    field.wideName = Wide(field.name.c_str());
    bool hasLabel = false;
    const char* label = AttributeText(element, "label", &hasLabel);
    field.label = hasLabel ? Wide(label) : field.wideName;
    // Only the one lower-case letter prompts, and only a named field can become a property.
    if (!field.name.empty()) field.prompt = std::string(AttributeText(element, "prompt")) == "y";
    field.propValue = AttributeText(element, "propvalue");
    field.value = Wide(AttributeText(element, "value"));
    bool hasType = false;
    const char* type = AttributeText(element, "type", &hasType);
    field.type = hasType ? type : "string";
    static const char* const types[] = {"bool", "choice", "file", "int", "real", "string"};
    // The comparison is exact: "Int" or an empty type attribute throws, and that rejects the whole
    // template.
    if (std::none_of(std::begin(types), std::end(types), [&](const char* t) { return field.type == t; }))
        throw std::runtime_error(
            wxString::Format(_("Invalid data type '%s'."), wxString::FromUTF8(field.type)).utf8_string());
    // An empty format attribute counts as not given. The defaults start with a blank that
    // separates the values of a line: 1.5 comes out as "   1.5000000e+00", padded to 15 characters
    // after that blank. "%ld" needs a long argument, for bool and choice fields too.
    if (field.format.empty()) {
        if (field.type == "real")
            field.format = " %15.7e";
        else if (field.type == "string" || field.type == "file")
            field.format = " %s";
        else
            field.format = " %ld";
    }
    field.dataExtra = AttributeText(element, "data-extra");
    fields.push_back(std::move(field));
}

// An element without a Field still adds a line, an empty one, so the line count matches the
// template.
void ExportTemplate::ParseLine(Node* element, ExportLines& lines) {
    ExportLine line;
    ForEachFrom(element, "Field", [&](Node* field) { ParseField(field, line); });
    lines.push_back(std::move(line));
}

std::unique_ptr<ExportTemplate> ExportTemplate::CreateFromFile(const wxString& path) {
    try {
        auto result = std::make_unique<ExportTemplate>();
        std::vector<char> buffer = ReadWholeFile(path.utf8_string());
        // rapidxml needs text that ends in a zero. A file that could not be read becomes an empty
        // text, which has no root element and so ends in the message about an invalid file.
        buffer.push_back('\0');
        // This must come before the parse: rapidxml recurses for each level of nesting, and a
        // stack overflow could not be caught below.
        if (XmlElementDepth(buffer.data(), kMaxXmlElementDepth) > kMaxXmlElementDepth)
            throw std::runtime_error(
                wxString::Format(_("Elements are nested deeper than %d levels."), kMaxXmlElementDepth)
                    .utf8_string());
        // The parser writes into buffer and its nodes point there, so buffer must outlive document
        // and must not be resized from here on.
        rapidxml::xml_document<char> document;
        document.parse<0>(buffer.data());  // skips a UTF-8 byte-order mark itself

        Node* root = document.first_node("ExportTemplate");
        if (!root) {
            AppBase::ShowError(nullptr,
                               wxString::Format(_("File '%s' is not a valid Export Template file."), path),
                               _("Error"));
            return nullptr;
        }
        bool hasFormat = false;
        const std::string format = AttributeText(root, "format", &hasFormat);
        // A missing format means Particles, but format="" is an error, and the names are compared
        // with their case.
        if (!hasFormat || format == "Particles") {
            result->format = ExportFormat::Particles;
        } else if (format == "OpenFOAM") {
            result->format = ExportFormat::OpenFOAM;
        } else {
            AppBase::ShowError(nullptr, _("Invalid format in template."), _("Error"));
            return nullptr;
        }
        // Both members start as false in the class, yet a template without these attributes ends
        // up with true, because ParseFlag takes absence as set.
        ParseFlag(root->first_attribute("autoLoad"), result->autoLoad);
        ParseFlag(root->first_attribute("useRegions"), result->useRegions);

        // Each of the four parts is optional, and only the first element of each name is read. A
        // missing one leaves its title empty, without the fallback.
        if (Node* general = root->first_node("General")) {
            result->generalTitle = TitleOf(general, "General");
            ForEachFrom(general, "Field", [&](Node* field) { ParseField(field, result->generalFields); });
        }
        if (Node* header = root->first_node("Header")) {
            result->headerTitle = TitleOf(header, "Header");
            ParseLines(header, result->headerLines);
        }
        if (Node* model = root->first_node("Model")) {
            ForEachFrom(model, "Section", [&](Node* element) {
                ExportModelSection section;
                ParseLines(element->first_node("Header"), section.headerLines);
                ParseLines(element->first_node("Values"), section.valuesLines);
                ParseLines(element->first_node("Trailer"), section.trailerLines);
                result->modelSections.push_back(std::move(section));
            });
        }
        if (Node* trailer = root->first_node("Trailer")) {
            result->trailerTitle = TitleOf(trailer, "Trailer");
            ParseLines(trailer, result->trailerLines);
        }
        // Only the last extension goes: "case.v2.export" gives "case.v2".
        result->templateName = wxFileName(path).GetName().utf8_string();
        return result;
    } catch (const std::exception& error) {
        AppBase::ShowWarning(nullptr,
                             wxString::Format(_("Exception in ExportTemplate::CreateFromFile(): %s"),
                                              wxString::FromUTF8(error.what())),
                             _("Warning"));
        return nullptr;
    }
}
