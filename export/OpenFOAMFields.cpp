// The initial field files of the OpenFOAM case, in "0" (one file a field) or, in region mode, in each
// region's folder of it (one file a field and region).
#include <regex>
#include <set>

#include <wx/intl.h>

#include "base/ReaderReporter.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/OpenFOAM.h"
#include "scene/SceneData.h"

namespace {

// A part property "bc.<key>.<field>", key and field identifiers: true with both.
bool MatchBoundaryName(const wxString& name, std::string& key, std::string& field) {
    static const std::regex pattern("^bc\\.([a-zA-Z_][a-zA-Z0-9_]*)\\.([a-zA-Z_][a-zA-Z0-9_]*)$",
                                    std::regex::extended);
    const std::string text = name.utf8_string();
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return false;
    key = match[1];
    field = match[2];
    return true;
}

// The field name becomes a file name in its folder, so it may not lead out of it.
bool UsableFieldName(const wxString& field) {
    return !field.empty() && field != "." && field != ".." && !field.Contains("/");
}

GridProperties PartGrid(const SceneData& part) {
    return ReadGridProperties(part.partPropertiesDialog ? part.partPropertiesDialog->propertyGrid : nullptr);
}

const char* const kZeroGradientPatches =
    "    left {\n"
    "        type zeroGradient;\n"
    "    }\n"
    "    right {\n"
    "        type zeroGradient;\n"
    "    }\n"
    "    top {\n"
    "        type zeroGradient;\n"
    "    }\n"
    "    bottom {\n"
    "        type zeroGradient;\n"
    "    }\n"
    "    front {\n"
    "        type zeroGradient;\n"
    "    }\n"
    "    back {\n"
    "        type zeroGradient;\n"
    "    }\n";

}  // namespace

std::vector<std::string> SplitFieldDescription(const std::string& text) {
    std::vector<std::string> items;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';') {
            current += ';';
            ++i;
        } else if (text[i] == ';') {
            items.push_back(current);
            current.clear();
        } else {
            current += text[i];
        }
    }
    items.push_back(current);
    return items;
}

bool OpenFOAM::WriteFieldFiles(wxPropertyGrid* generalGrid, const wxFileName& zeroFolder) {
    const wxString prefix = "Header.bc.enable.";
    std::set<wxString> written;
    for (const GridProperty& property : ReadGridProperties(generalGrid)) {
        if (!property.name.StartsWith(prefix) || !property.isBool || property.text != "1") continue;
        const wxString field = property.name.Mid(prefix.size());
        wxString typed;
        for (const auto& part : *parts) {
            if (part->GetPartPropertyValue("bc.type." + field).empty()) continue;
            if (!typed.empty()) typed += ", ";
            typed += part->partName;
        }
        reporter_.Log(
            wxString::Format(_("Property %s is enabled for %s."), field, typed.empty() ? "none" : typed));
        reporter_.Yield();

        const std::vector<std::string> items = SplitFieldDescription(property.clientText.utf8_string());
        if (!property.hasClientText || items.size() < 4 || !UsableFieldName(field)) {
            reporter_.Error("Incorrect Boundary Condition settings in the export template.");
            return Done(false);
        }
        if (!useRegions) {
            if (!WriteFieldFile(zeroFolder, field, items, *parts)) return Done(false);
            written.insert(field);
            continue;
        }
        for (const auto& part : *parts) {
            if (!WriteFieldFile(RegionFolder(zeroFolder, *part), field, items, PartList{part}))
                return Done(false);
        }
    }
    // potentialFoam and simpleFoam stop at once without U and p; a template for other solvers may
    // not write them. A file the user keeps, or that a switch left unchecked keeps, stays.
    static const char* const kSolverFields[][2] = {
        {"U", "U;volVectorField;[0 1 -1 0 0 0 0];uniform (0 0 0)"},
        {"p", "p;volScalarField;[0 2 -2 0 0 0 0];uniform 0"},
    };
    if (!useRegions)
        for (const auto& [field, description] : kSolverFields) {
            if (written.count(field) || wxFileName::Exists(zeroFolder.GetPathWithSep() + field)) continue;
            if (!WriteFieldFile(zeroFolder, field, SplitFieldDescription(description), *parts))
                return Done(false);
        }
    return Done(NextStep());
}

bool OpenFOAM::WriteFieldFile(const wxFileName& folder, const wxString& field,
                              const std::vector<std::string>& items, const PartList& fileParts) {
    std::string path;
    std::FILE* file = OpenCaseFile(folder, field, path);
    if (!file) return false;
    WriteHeader(file, items[1].c_str(), items[0].c_str());
    std::fprintf(file, "\ndimensions %s;\ninternalField %s;\n\nboundaryField {\n", items[2].c_str(),
                 items[3].c_str());
    // Every patch needs an entry with a type, or the solver stops: a part without a condition for
    // the field takes the one every kind of field accepts.
    const char* const untyped = "zeroGradient";
    const std::string fieldName = field.utf8_string();
    std::string key, matched;
    if (!useRegions) {
        // The default patch and the six walls of the case's own blockMeshDict, then each part.
        std::fputs("    default {\n        type zeroGradient;\n    }\n", file);
        std::fputs(kZeroGradientPatches, file);
        for (const auto& part : fileParts) {
            const std::string type = part->GetPartPropertyValue("bc.type." + field);
            std::fprintf(file, "    %s {\n        type %s;\n", NameOf(*part).c_str(),
                         type.empty() ? untyped : type.c_str());
            for (const GridProperty& property : PartGrid(*part)) {
                if (!MatchBoundaryName(property.name, key, matched) || matched != fieldName ||
                    key == "type" || property.text.empty())
                    continue;
                std::fprintf(file, "        %s %s;\n", key.c_str(), property.text.utf8_string().c_str());
            }
            std::fputs("    }\n", file);
        }
    } else {
        std::fputs("    defaultFaces {\n        type zeroGradient;\n    }\n", file);
        std::fputs(kZeroGradientPatches, file);
        for (const auto& part : fileParts) {
            std::fprintf(file, "    %s {\n", NameOf(*part).c_str());
            if (part->GetPartPropertyValue("bc.type." + field).empty())
                std::fprintf(file, "        type %s;\n", untyped);
            for (const GridProperty& property : PartGrid(*part)) {
                if (!MatchBoundaryName(property.name, key, matched) || matched != fieldName ||
                    property.text.empty())
                    continue;
                std::fprintf(file, "        %s %s;\n", key.c_str(), property.text.utf8_string().c_str());
            }
            std::fputs("    }\n", file);
        }
    }
    std::fputs("}\n", file);
    return CloseCaseFile(file, path);
}
