#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

namespace rapidxml {
template <class Ch>
class xml_node;
template <class Ch>
class xml_attribute;
}  // namespace rapidxml

// One field of a template line: a prompted property of the export and part dialogs, a value the
// writer computes (propValue), or a constant (no name). Narrow texts hold the template's UTF-8 bytes
// as they stand; wide texts the same text decoded.
class ExportField {
  public:
    virtual ~ExportField() = default;

    std::string dataExtra;        // client text of the export dialog's property (boundary settings)
    std::string type = "string";  // "bool", "choice", "file", "int", "real" or "string"
    wxString description;         // tool tip of the property
    std::string format;           // printf format of the writers; the type's default when not given
    wxString label;               // caption of the property; the name when not given
    std::string name;             // empty: a constant
    wxString wideName;
    bool prompt = false;    // an editable property of the dialogs
    std::string propValue;  // a value the writer computes in place of a property
    wxString value;         // initial value; for "choice" the list "label;number;label;number"
};

using ExportLine = std::vector<ExportField>;
using ExportLines = std::vector<ExportLine>;

// One Section of the Model: the lines around and the row of values written for each point of a part.
class ExportModelSection {
  public:
    virtual ~ExportModelSection() = default;

    ExportLines headerLines;
    ExportLines valuesLines;  // their prompted fields are the per-part properties
    ExportLines trailerLines;
};

enum class ExportFormat : int32_t { Particles = 0, OpenFOAM = 1 };

// An analysis export template ("*.export"), read whole or not at all. Templates are only read.
class ExportTemplate {
  public:
    ExportTemplate() = default;
    ExportTemplate(const ExportTemplate&) = delete;
    ExportTemplate& operator=(const ExportTemplate&) = delete;
    virtual ~ExportTemplate() = default;

    // Reads the template file; null after an error or warning box that says why.
    static std::unique_ptr<ExportTemplate> CreateFromFile(const wxString& path);

    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;
    // Reads the field element into the list; throws std::runtime_error for an unknown type.
    static void ParseField(Node* element, std::vector<ExportField>& fields);
    // Reads the line element (its first Field child and every sibling after it) into the list.
    static void ParseLine(Node* element, ExportLines& lines);
    // An absent attribute gives true, else "true", "y", "yes" or "1" in any case.
    static void ParseFlag(Attribute* attribute, bool& flag);

    std::vector<ExportField> generalFields;
    std::string generalTitle;
    ExportLines headerLines;
    std::string headerTitle;
    std::vector<ExportModelSection> modelSections;
    ExportLines trailerLines;
    std::string trailerTitle;
    bool autoLoad = false;
    ExportFormat format = ExportFormat::Particles;
    std::string templateName;  // file name without folder and extension
    bool useRegions = false;
};
