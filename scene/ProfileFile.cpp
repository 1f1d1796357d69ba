// Reading and writing "*.profile" files (XML through RapidXml). Numbers always use "." whatever the
// interface language, and are written in the shortest form that reads back to the same value.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include <rapidxml.hpp>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "base/PathText.h"
#include "base/WriteFailure.h"
#include "platform/ReplaceFile.h"
#include "scene/NumberText.h"
#include "scene/Profile.h"
#include "scene/XmlDepth.h"

namespace {

using Node = rapidxml::xml_node<char>;

// ---- numbers -------------------------------------------------------------------------------------

// The standard conversions' failures, with the library's own exception texts.
template <typename T>
T ParseNumber(std::string_view text, const char* function) {
    // Both failures leave as exceptions, so one bad number makes CreateFromFile give up the whole
    // profile. The function name becomes the exception text: a bad AnimationTime is reported as
    // "stoi".
    T value{};
    bool outOfRange = false;
    if (!ParseNumberPrefix(text, value, outOfRange)) throw std::invalid_argument(function);
    if (outOfRange) throw std::out_of_range(function);
    return value;
}

int ParseInt(std::string_view text) {
    return ParseNumber<int>(text, "stoi");
}
double ParseDouble(std::string_view text) {
    return ParseNumber<double>(text, "stod");
}
float ParseFloat(std::string_view text) {
    return ParseNumber<float>(text, "stof");
}

// A colour component: a token that is no number counts as 0.
double ParseComponent(std::string_view text) {
    // Never throws, unlike ParseNumber: a number out of range counts as 0 too. ReadField also uses
    // it for label values, so a label whose value is no number ends up under 0.
    double value = 0;
    bool outOfRange = false;
    if (!ParseNumberPrefix(text, value, outOfRange) || outOfRange) return 0;
    return value;
}

std::vector<std::string_view> SplitBlanks(std::string_view text) {
    // The tokens are views into the given text, so that text must outlive them.
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlankChar(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !IsBlankChar(text[i])) ++i;
        // After trailing blanks the start equals the end, so no empty token is added: " 0.5  1 0 "
        // gives exactly three tokens, and a blank text gives none.
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// ---- limits --------------------------------------------------------------------------------------

// Colours of one table: far beyond any useful table, far below an allocation that hurts.
constexpr long long kMaxTableColors = 65536;
// Sphere resolution of variable-sized points; the cost of a glyph grows with its square.
constexpr int kMaxPointQuality = 99;

// Only builds the exception; the caller throws it. Count and limit are both long long, as the two
// %lld in the message need.
std::runtime_error TooManyColors(const std::string& tableName, long long count) {
    return std::runtime_error(std::string(
        wxString::Format(wxGetTranslation("ColorTable '%s' has %lld colors; at most %lld are allowed."),
                         wxString::FromUTF8(tableName), count, kMaxTableColors)
            .utf8_str()));
}

// ---- reading -------------------------------------------------------------------------------------

std::string_view ValueOf(const Node* node) {
    // The view points into the buffer that CreateFromFile parsed, so whatever the profile keeps
    // must be copied out of it.
    return std::string_view(node->value(), node->value_size());
}

const Node* Child(const Node* parent, const char* name) {
    // Returns the first child of that name, or null. When an element is repeated, the later ones
    // are ignored; lists such as Color or Field are walked with next_sibling instead.
    return parent->first_node(name);
}

std::string TextOr(const Node* parent, const char* name, const std::string& missing = std::string()) {
    // A missing element gives the fallback, while an element that is present but empty gives an
    // empty string. With the default fallback the two look the same to the caller.
    const Node* node = Child(parent, name);
    return node ? std::string(ValueOf(node)) : missing;
}

wxString WideTextOf(const Node* parent, const char* name) {
    const Node* node = Child(parent, name);
    // A missing element gives an empty string, so assigning the result overwrites a built-in
    // setting. Text that is not valid UTF-8 also comes out empty.
    return node ? wxString::FromUTF8(node->value(), node->value_size()) : wxString();
}

void WarnColor(const char* element) {
    // Only warns: a bad colour does not stop the reading, whereas a bad number does.
    AppBase::ShowWarning(
        nullptr,
        wxString::Format(wxGetTranslation("Invalid profile color setting for element '%s'"), element),
        wxGetTranslation("Warning"));
}

// Three or four numbers; false (after the warning) for any other count.
bool ParseColor(std::string_view text, const char* element, ProfileColor& color) {
    const auto tokens = SplitBlanks(text);
    if (tokens.size() != 3 && tokens.size() != 4) {
        WarnColor(element);
        return false;
    }
    // Parsing goes into a local colour, so the caller's value changes only on success. Three
    // tokens keep alpha at 1: "1 0.5 0" becomes 1, 0.5, 0, 1. A bad token among them counts as 0
    // without a warning.
    ProfileColor parsed = {0, 0, 0, 1};
    for (size_t i = 0; i < tokens.size(); ++i) parsed[i] = ParseComponent(tokens[i]);
    color = parsed;
    return true;
}

void ReadColor(const Node* parent, const char* name, ProfileColor& color) {
    // The result is not needed: a missing element, like a wrong count of numbers, leaves the
    // colour as it was.
    if (const Node* node = Child(parent, name)) ParseColor(ValueOf(node), name, color);
}

template <typename T, typename Parse>
void ReadNumber(const Node* parent, const char* name, T& value, Parse parse) {
    // A missing element keeps the current value, which for a new profile is the built-in one. If
    // the parser throws, the value is not assigned.
    if (const Node* node = Child(parent, name)) value = parse(ValueOf(node));
}

bool ParseBool(std::string_view text) {
    // Lowers ASCII letters only, so the result does not depend on the locale. Blanks are not
    // trimmed: "TRUE" is accepted but " true" throws.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "true" || lower == "y" || lower == "yes" || lower == "1") return true;
    // An empty element counts as false.
    if (lower == "false" || lower == "n" || lower == "no" || lower == "0" || lower.empty()) return false;
    // The element name is fixed in the message, so a call for another element would need it passed
    // in.
    throw std::runtime_error(std::string(wxGetTranslation("Invalid boolean value in '").utf8_str()) +
                             "IsDiscrete" + std::string(wxGetTranslation("' element: ").utf8_str()) + lower);
}

std::string RequiredAttribute(const Node* node, const char* attribute, const char* message) {
    const auto* a = node->first_attribute(attribute);
    // Only a missing attribute is an error; an empty one is returned as an empty string. The
    // message becomes the text that the user sees in the warning of CreateFromFile.
    if (!a) throw std::runtime_error(message);
    return std::string(a->value(), a->value_size());
}

void ReadGeneral(Profile& p, const Node* general) {
    // Text settings are assigned even when their element is missing and then become empty, while
    // numbers and colours keep their built-in values. WriteProfile relies on this: it leaves out
    // an empty DefaultFieldList, and reading it back must give an empty list, not the built-in
    // "X,Y,Z,VX,VY,VZ".
    p.AnimationElapsedTimeFormat = WideTextOf(general, "AnimationElapsedTimeFormat");
    ReadNumber(general, "AnimationElapsedTimeScale", p.AnimationElapsedTimeScale, ParseDouble);
    ReadNumber(general, "AnimationTime", p.AnimationTime, ParseInt);
    p.AnimationTitle = WideTextOf(general, "AnimationTitle");
    ReadColor(general, "BackgroundColor", p.BackgroundColor);
    p.BackgroundImage = TextOr(general, "BackgroundImage");
    p.DefaultField = TextOr(general, "DefaultField");
    p.DefaultFieldList = TextOr(general, "DefaultFieldList");
    p.FontName = WideTextOf(general, "FontName");
    p.NameFilter = WideTextOf(general, "NameFilter");
    ReadColor(general, "PointColor", p.PointColor);
    ReadNumber(general, "PointQuality", p.PointQuality, ParseInt);
    ReadNumber(general, "PointSize", p.PointSize, ParseFloat);
    ReadNumber(general, "ScalarBarLabelCount", p.ScalarBarLabelCount, ParseInt);
    p.ScalarBarLabelFormat = TextOr(general, "ScalarBarLabelFormat");
    ReadColor(general, "SelectedObjectColor", p.SelectedObjectColor);
    ReadNumber(general, "ShowcaseAngleIncr", p.ShowcaseAngleIncr, ParseDouble);
    ReadNumber(general, "ShowcaseAngleMax", p.ShowcaseAngleMax, ParseDouble);
    p.ShowcaseMode = TextOr(general, "ShowcaseMode");
    p.SizeField = TextOr(general, "SizeField");
    ReadColor(general, "TextColor", p.TextColor);
    ReadNumber(general, "UnselectedOpacity", p.UnselectedOpacity, ParseDouble);
    p.Vectors = TextOr(general, "Vectors");
    p.ViewType = TextOr(general, "ViewType");

    // A value above the limit rejects the whole profile instead of being lowered to it.
    if (p.PointQuality > kMaxPointQuality)
        throw std::runtime_error(
            std::string(wxString::Format(wxGetTranslation("PointQuality values should be from 0 to %d."),
                                         kMaxPointQuality)
                            .utf8_str()));

    // Fallbacks for values that are missing or make no sense. They come after all the reading,
    // because the text settings above may have been emptied: an omitted time format gets "-11.9f"
    // back here, which is why WriteProfile can leave that value out.
    if (p.AnimationElapsedTimeFormat.empty()) p.AnimationElapsedTimeFormat = "-11.9f";
    if (p.AnimationElapsedTimeScale <= 0) p.AnimationElapsedTimeScale = 1;
    if (p.AnimationTime <= 0) p.AnimationTime = 200;
    if (p.ScalarBarLabelCount <= 0) p.ScalarBarLabelCount = 10;
    if (p.ScalarBarLabelFormat.empty()) p.ScalarBarLabelFormat = "-6.5g";
    if (p.ShowcaseAngleIncr == 0) p.ShowcaseAngleIncr = 10;
    // A negative step needs a negative end angle: a step of -10 with a maximum of 360 turns the
    // maximum into -360.
    if (p.ShowcaseAngleIncr < 0 && p.ShowcaseAngleMax > 0) p.ShowcaseAngleMax = -p.ShowcaseAngleMax;
    // Out-of-range opacities are pulled in, not refused: 1.5 becomes 1 and -0.2 becomes 0.
    p.UnselectedOpacity = std::clamp(p.UnselectedOpacity, 0.0, 1.0);
}

void ReadCharts(Profile& p, const Node* charts) {
    ReadColor(charts, "BackgroundColor", p.ChartBackgroundColor);
    ReadNumber(charts, "PenWidth", p.ChartPenWidth, ParseFloat);
    ReadColor(charts, "TextColor", p.ChartTextColor);
    if (const Node* colors = Child(charts, "Colors")) {
        // A Colors element replaces the built-in colours instead of adding to them. Without the
        // element they stay.
        p.chartColors.clear();
        for (const Node* c = colors->first_node("Color"); c; c = c->next_sibling("Color")) {
            ProfileColor color = {0, 0, 0, 1};  // a bad entry keeps its place as black
            ParseColor(ValueOf(c), "Color", color);
            p.chartColors.push_back(color);
        }
    }
    // Thinner pens are widened: 0.5 becomes 1.
    if (p.ChartPenWidth < 1) p.ChartPenWidth = 1;
    // An empty Colors element brings the built-in colours back, so a profile that has been read
    // always has chart colours.
    if (p.chartColors.empty()) Profile::ResetChartColors(p.chartColors);
}

void ReadColorTable(Profile& p, const Node* node) {
    // The table reaches the profile only in the last line, so a throw or an early return on the
    // way leaves the profile's tables unchanged.
    const std::string tableName =
        RequiredAttribute(node, "name", "name attribute required for ColorTable element.");
    const std::string type =
        RequiredAttribute(node, "type", "type attribute required for ColorTable element.");
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    if (type == "indexed") {
        long long count = 0;
        // Counts before reading, so an oversized table is refused before memory is reserved for it
        // or a warning is shown for any of its colours.
        for (const Node* c = node->first_node("Color"); c; c = c->next_sibling("Color")) ++count;
        if (count > kMaxTableColors) throw TooManyColors(tableName, count);
        std::vector<ProfileColor> colors;
        colors.reserve(static_cast<size_t>(count));
        for (const Node* c = node->first_node("Color"); c; c = c->next_sibling("Color")) {
            // As in the chart colours, a bad entry stays in the list as opaque black. Dropping it
            // would shift the entries behind it, and values would get other colours.
            ProfileColor color = {0, 0, 0, 1};
            ParseColor(ValueOf(c), "Color", color);
            colors.push_back(color);
        }
        // A table without colours would leave a discrete field nothing to map its values to (VTK divides
        // by the count): it is left out, and fields that name it get the default indexed table.
        if (colors.empty()) {
            AppBase::ShowWarning(
                nullptr,
                wxString::Format(wxGetTranslation("ColorTable '%s' has no colors; the default indexed colors "
                                                  "are used instead."),
                                 wxString::FromUTF8(tableName)),
                wxGetTranslation("Warning"));
            // Returning, not throwing, keeps the rest of the profile.
            return;
        }
        table->IndexedLookupOn();
        // The size is set before the entries, since SetTableValue accepts only indices below it.
        table->SetNumberOfTableValues(static_cast<vtkIdType>(colors.size()));
        for (size_t i = 0; i < colors.size(); ++i)
            table->SetTableValue(static_cast<vtkIdType>(i), colors[i].data());
    } else if (type == "scalar") {
        table->IndexedLookupOff();
        int count = 64;
        ReadNumber(node, "NumberOfColors", count, ParseInt);
        // A count of 0 or less is treated like a missing one and becomes 64.
        if (count <= 0) count = 64;
        if (count > kMaxTableColors) throw TooManyColors(tableName, count);
        // Used when HueRange is missing: blue to red, like the built-in scalar table.
        float hue[2] = {0.667f, 0.0f};
        if (const Node* range = Child(node, "HueRange")) {
            const auto tokens = SplitBlanks(ValueOf(range));
            // Exactly two numbers are needed; "0.667" alone ends the reading of the profile.
            if (tokens.size() != 2)
                throw std::runtime_error(
                    std::string(wxGetTranslation("Expected pair of values in in '").utf8_str()) + "HueRange" +
                    std::string(wxGetTranslation("' element.").utf8_str()));
            hue[0] = ParseFloat(tokens[0]);
            hue[1] = ParseFloat(tokens[1]);
        }
        table->SetNumberOfTableValues(count);
        table->SetHueRange(hue[0], hue[1]);
        // Tests the parsed values themselves. The throw releases the table, so setting the range
        // beforehand does no harm.
        if (hue[0] < 0 || hue[0] > 1 || hue[1] < 0 || hue[1] > 1)
            throw std::runtime_error("HueRange values should be from 0.0 to 1.0.");
        // Computes the entries from the count and the hue range, so both must be set by now.
        table->Build();
    } else {
        // The type is compared exactly: "Indexed" with a capital ends up here and the profile is
        // not loaded.
        throw std::runtime_error(std::string(
            wxString::Format(wxGetTranslation("Invalid ColorTable type '%s'."), wxString::FromUTF8(type))
                .utf8_str()));
    }
    // When two tables have the same name, case ignored, the later one wins. A name beginning with
    // "_" can replace a built-in table, and WriteProfile will not write that table out.
    p.AddColorTable(tableName, table);
}

void ReadField(Profile& p, const Node* node) {
    const std::string fieldName =
        RequiredAttribute(node, "name", "name attribute required for Field element.");
    bool discrete = false;
    if (const Node* d = Child(node, "IsDiscrete")) discrete = ParseBool(ValueOf(d));
    // Replaces a built-in definition as a whole, with nothing merged: an "Elevation" field in the
    // file that gives no ScalarBarLabelFormat loses the built-in "-7.1f". A missing LookupTable
    // passes an empty name, for which AddField picks the default table by the discrete flag.
    FieldInfo* info = p.AddField(fieldName, TextOr(node, "DataType"), discrete, TextOr(node, "LookupTable"),
                                 TextOr(node, "ContentType"));
    info->contentDetail = TextOr(node, "ContentDetail");
    info->description = TextOr(node, "Description");
    info->displayName = TextOr(node, "DisplayName");
    info->scalarBarLabelFormat = TextOr(node, "ScalarBarLabelFormat");
    info->units = TextOr(node, "Units");
    // For a missing number the value that the new FieldInfo started with stays.
    ReadNumber(node, "ScalarBarMax", info->scalarBarMax, ParseDouble);
    ReadNumber(node, "ScalarBarMin", info->scalarBarMin, ParseDouble);
    ReadNumber(node, "ScalarBarLabelCount", info->scalarBarLabelCount, ParseInt);
    // Labels in the file are ignored for a continuous field.
    if (!discrete) return;
    if (const Node* labels = Child(node, "Labels")) {
        for (const Node* l = labels->first_node("Label"); l; l = l->next_sibling("Label")) {
            const std::string value =
                RequiredAttribute(l, "value", "value attribute required for Label element.");
            // Labels are keyed by number, so "1" and "1.0" are the same label and the later text
            // wins.
            info->valueLabels[ParseComponent(value)] = wxString::FromUTF8(l->value(), l->value_size());
        }
    }
}

// ---- writing -------------------------------------------------------------------------------------

class Writer {
  public:
    // The document grows here in memory; nothing touches the disk until WriteProfile has returned
    // it.
    std::string out;

    // Writes the text as it is, so callers must escape any value they build into it.
    void Line(int indent, const std::string& text) {
        out.append(indent, ' ');
        out += text;
        out += '\n';
    }
    void Text(int indent, const char* element, const std::string& value) {
        // Escapes the value but not the element name, which must be a plain XML name.
        Line(indent, std::string("<") + element + ">" + EscapeXml(value) + "</" + element + ">");
    }
    void Text(int indent, const char* element, const wxString& value) {
        // Converts to UTF-8, the encoding named in the XML header.
        Text(indent, element, std::string(value.utf8_str()));
    }
    void Int(int indent, const char* element, int value) { Text(indent, element, std::to_string(value)); }
    template <typename T>
    void Number(int indent, const char* element, T value) {
        Text(indent, element, FormatShortestNumber(value));
    }
    // Writes the first count components, separated by blanks; count must not exceed 4. With 3 the
    // alpha is dropped, and ParseColor sets it to 1 on reading.
    void Color(int indent, const char* element, const ProfileColor& c, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += (i ? " " : "") + FormatShortestNumber(c[i]);
        Text(indent, element, text);
    }
};

std::string WriteProfile(const Profile& p) {
    Writer w;
    w.Line(0, "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>");
    w.Line(0, "<Profile>");
    w.Line(2, "<General>");
    // A setting is left out only when the reader arrives at the same value without it: this format
    // and the scale of 1 below return as defaults, and empty texts return as empty. When a default
    // changes in ProfileSettings or ReadGeneral, the matching condition here must follow, or saved
    // files change their meaning.
    if (p.AnimationElapsedTimeFormat != "-11.9f")
        w.Text(4, "AnimationElapsedTimeFormat", p.AnimationElapsedTimeFormat);
    if (p.AnimationElapsedTimeScale != 1)
        w.Number(4, "AnimationElapsedTimeScale", p.AnimationElapsedTimeScale);
    w.Int(4, "AnimationTime", p.AnimationTime);
    w.Text(4, "AnimationTitle", p.AnimationTitle);
    w.Color(4, "BackgroundColor", p.BackgroundColor, 3);
    if (!p.BackgroundImage.empty()) w.Text(4, "BackgroundImage", p.BackgroundImage);
    if (!p.DefaultField.empty()) w.Text(4, "DefaultField", p.DefaultField);
    if (!p.DefaultFieldList.empty()) w.Text(4, "DefaultFieldList", p.DefaultFieldList);
    if (!p.FontName.empty()) w.Text(4, "FontName", p.FontName);
    if (!p.NameFilter.empty()) w.Text(4, "NameFilter", p.NameFilter);
    w.Color(4, "PointColor", p.PointColor, 4);
    // 0 is the built-in value, which ReadNumber leaves alone when the element is missing.
    if (p.PointQuality != 0) w.Int(4, "PointQuality", p.PointQuality);
    w.Number(4, "PointSize", p.PointSize);
    w.Int(4, "ScalarBarLabelCount", p.ScalarBarLabelCount);
    w.Text(4, "ScalarBarLabelFormat", p.ScalarBarLabelFormat);
    w.Color(4, "SelectedObjectColor", p.SelectedObjectColor, 4);
    w.Number(4, "ShowcaseAngleIncr", p.ShowcaseAngleIncr);
    w.Number(4, "ShowcaseAngleMax", p.ShowcaseAngleMax);
    w.Text(4, "ShowcaseMode", p.ShowcaseMode);
    if (!p.SizeField.empty()) w.Text(4, "SizeField", p.SizeField);
    w.Color(4, "TextColor", p.TextColor, 3);
    w.Number(4, "UnselectedOpacity", p.UnselectedOpacity);
    if (!p.Vectors.empty()) w.Text(4, "Vectors", p.Vectors);
    w.Text(4, "ViewType", p.ViewType);
    w.Line(2, "</General>");

    w.Line(2, "<Charts>");
    w.Color(4, "BackgroundColor", p.ChartBackgroundColor, 3);
    w.Number(4, "PenWidth", p.ChartPenWidth);
    w.Color(4, "TextColor", p.ChartTextColor, 3);
    if (!p.chartColors.empty()) {
        w.Line(4, "<Colors>");
        // The chart colours lose their alpha here; ParseColor gives them 1 again, the same as
        // ResetChartColors does.
        for (const auto& c : p.chartColors) w.Color(6, "Color", c, 3);
        w.Line(4, "</Colors>");
    }
    w.Line(2, "</Charts>");

    w.Line(2, "<ColorTables>");
    for (const auto& [tableName, table] : p.colorTables) {
        // Built-in tables are skipped because the Profile constructor makes them anew before a
        // file is read.
        if (!table || (!tableName.empty() && tableName[0] == '_')) continue;
        const bool indexed = table->GetIndexedLookup();
        w.Line(6, "<ColorTable name='" + EscapeXml(tableName) + "' type='" +
                      (indexed ? "indexed" : "scalar") + "'>");
        if (indexed) {
            for (vtkIdType i = 0; i < table->GetNumberOfTableValues(); ++i) {
                ProfileColor c;
                table->GetTableValue(i, c.data());
                // Table colours are written with alpha, since an entry may be partly transparent.
                w.Color(8, "Color", c, 4);
            }
        } else {
            // A scalar table is stored as its hue range and count alone; ReadColorTable computes
            // the entries from them again.
            const double* hue = table->GetHueRange();
            w.Text(8, "HueRange", FormatShortestNumber(hue[0]) + " " + FormatShortestNumber(hue[1]));
            // The table's own count: a table that was never built has no values yet.
            w.Int(8, "NumberOfColors", static_cast<int>(table->GetNumberOfColors()));
        }
        w.Line(6, "</ColorTable>");
    }
    w.Line(2, "</ColorTables>");

    w.Line(2, "<Fields>");
    // Built-in fields are written as well, so changes to them are kept. As reading starts from the
    // built-in profile, a field missing from the file appears with its built-in definition.
    for (const auto& [fieldName, info] : p.fields) {
        if (!info) continue;
        w.Line(6, "<Field name='" + EscapeXml(fieldName) + "'>");
        w.Text(8, "ContentType", info->contentType);
        w.Text(8, "DataType", info->dataType);
        if (!info->displayName.empty()) w.Text(8, "DisplayName", info->displayName);
        // The explicit std::string is needed: a bare character pointer converts equally well to
        // std::string and wxString, and the call to Text would be ambiguous.
        w.Text(8, "IsDiscrete", std::string(info->isDiscrete ? "True" : "False"));
        if (!info->valueLabels.empty()) {
            w.Line(8, "<Labels>");
            for (const auto& [value, label] : info->valueLabels)
                w.Line(10, "<Label value='" + FormatShortestNumber(value) + "'>" +
                               EscapeXml(std::string(label.utf8_str())) + "</Label>");
            w.Line(8, "</Labels>");
        }
        if (!info->contentDetail.empty()) w.Text(8, "ContentDetail", info->contentDetail);
        if (!info->description.empty()) w.Text(8, "Description", info->description);
        // Every count but 0 is written: 0 alone means "the profile's count".
        if (info->scalarBarLabelCount != 0) w.Int(8, "ScalarBarLabelCount", info->scalarBarLabelCount);
        if (!info->scalarBarLabelFormat.empty())
            w.Text(8, "ScalarBarLabelFormat", info->scalarBarLabelFormat);
        // The two limits are written as a pair once either differs from 0: a range from 0 to 5
        // also writes its minimum of 0.
        if (info->scalarBarMax != 0 || info->scalarBarMin != 0) {
            w.Number(8, "ScalarBarMax", info->scalarBarMax);
            w.Number(8, "ScalarBarMin", info->scalarBarMin);
        }
        if (!info->units.empty()) w.Text(8, "Units", info->units);
        // Names beginning with "_" stay out of the file. On reading, the missing element becomes
        // an empty name and AddField chooses the default table.
        if (!info->lookupTableName.empty() && info->lookupTableName[0] != '_')
            w.Text(8, "LookupTable", info->lookupTableName);
        w.Line(6, "</Field>");
    }
    w.Line(2, "</Fields>");
    w.Line(0, "</Profile>");
    return w.out;
}

std::string BaseName(const wxString& path) {
    // Drops the folder and the last extension: "Steel.v2.profile" gives "Steel.v2".
    return std::string(wxFileName(path).GetName().utf8_str());
}

}  // namespace

std::string EscapeXml(const std::string& text) {
    std::string out;
    // The final length is at least that of the input; entities can still make the string grow.
    out.reserve(text.size());
    // One pass over the original characters, so the "&" of an entity just added is not escaped
    // again: "a<b & c" becomes "a&lt;b &amp; c". The escaped characters are all ASCII, so the
    // multi-byte characters of UTF-8 text pass through whole.
    for (char c : text) {
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

wxString EscapeXml(const wxString& text) {
    // Goes through UTF-8 so that both overloads share one set of rules.
    return wxString::FromUTF8(EscapeXml(std::string(text.utf8_str())));
}

std::shared_ptr<Profile> Profile::CreateFromFile(const wxString& path) {
    // Starts from the complete built-in profile; sections missing from the file leave their part
    // of it as it is.
    auto profile = std::make_shared<Profile>();
    // The name comes from the file name alone; WriteProfile does not store it in the file.
    profile->name = BaseName(path);

    FILE* file = std::fopen(PathBytes(path).c_str(), "rb");
    if (!file) {
        // Saved at once, because the calls that build and show the message may change errno.
        const int error = errno;
        AppBase::ShowError(nullptr,
                           wxString::Format(wxGetTranslation("Unable to open '%s': %d."), path, error),
                           wxGetTranslation("Error"));
        return nullptr;
    }
    std::vector<char> buffer;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        buffer.insert(buffer.end(), chunk, chunk + got);
    // The error state has to be read before fclose, after which the stream must not be used. A
    // short read alone does not tell a failure from the end of the file.
    const bool readFailed = std::ferror(file);
    const int error = errno;
    std::fclose(file);
    if (readFailed) {
        AppBase::ShowError(nullptr,
                           wxString::Format(wxGetTranslation("Unable to open '%s': %d."), path, error),
                           wxGetTranslation("Error"));
        return nullptr;
    }
    // A closing end-of-file character, as some old DOS programs append, is not XML and would make
    // the parser fail. It has to go before the terminating zero is added.
    if (!buffer.empty() && buffer.back() == '\x1a') buffer.pop_back();
    // RapidXml takes no length and reads up to a zero character.
    buffer.push_back('\0');

    try {
        // RapidXml parses nested elements by recursion, so the depth is checked first: a file
        // nested deeply enough would overflow the stack, which no catch could handle.
        if (XmlElementDepth(buffer.data(), kMaxXmlElementDepth) > kMaxXmlElementDepth)
            throw std::runtime_error(
                std::string(wxString::Format(wxGetTranslation("Elements are nested deeper than %d levels."),
                                             kMaxXmlElementDepth)
                                .utf8_str()));
        // The nodes point into the buffer, which therefore lives outside the try block and
        // outlasts the document.
        rapidxml::xml_document<char> document;
        // Parsing rewrites the buffer in place, expanding entities and ending strings with zeros,
        // so the buffer must be writable and no longer holds the original text. Malformed XML
        // throws and is reported below.
        document.parse<0>(buffer.data());
        const Node* root = document.first_node("Profile");
        if (!root) {
            AppBase::ShowError(
                nullptr, wxString::Format(wxGetTranslation("File '%s' is not a valid Profile file."), path),
                wxGetTranslation("Error"));
            return nullptr;
        }
        // The sections are read in this order wherever they stand in the file. A field keeps only
        // the name of its table, so it may name one that was left out.
        if (const Node* general = Child(root, "General")) ReadGeneral(*profile, general);
        if (const Node* charts = Child(root, "Charts")) ReadCharts(*profile, charts);
        if (const Node* tables = Child(root, "ColorTables"))
            for (const Node* t = tables->first_node("ColorTable"); t; t = t->next_sibling("ColorTable"))
                ReadColorTable(*profile, t);
        if (const Node* fieldsNode = Child(root, "Fields"))
            for (const Node* f = fieldsNode->first_node("Field"); f; f = f->next_sibling("Field"))
                ReadField(*profile, f);
    } catch (const std::exception& e) {
        // Parser errors, bad numbers and missing attributes all arrive here. The half-filled
        // profile is released on return, so a caller never gets one that was read only in part.
        AppBase::ShowWarning(nullptr,
                             wxString::Format(wxGetTranslation("Exception in Profile::CreateFromFile(): %s"),
                                              wxString::FromUTF8(e.what())),
                             wxGetTranslation("Warning"));
        return nullptr;
    }
    return profile;
}

bool Profile::SaveToFile(const wxString& path) {
    // The old file stays as it was until the new one is complete: a failed save loses nothing.
    const platform::ReplaceFileResult result =
        platform::ReplaceFileContents(PathBytes(path), WriteProfile(*this));
    if (!result) {
        // The stage tells whether the file could not be opened or failed later, which decides the
        // wording.
        const wxString format = result.stage == platform::ReplaceFileResult::Open
                                    ? wxGetTranslation("Unable to open '%s': %s.")
                                    : wxGetTranslation("Unable to write '%s': %s.");
        AppBase::ShowError(
            nullptr, wxString::Format(format, path, NumberAndCause(result.error, ErrnoText(result.error))),
            wxGetTranslation("Error"));
        return false;
    }
    // Reached only after a successful write, so a failed save leaves the profile marked as
    // changed.
    changed = false;
    return true;
}
