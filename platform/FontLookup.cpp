#include "platform/FontLookup.h"

#include <algorithm>
#include <set>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace platform {

namespace {

const FcChar8* Text(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

bool SameFamily(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameFamily(s, name); });
}

// The families fontconfig's configuration puts in place of a face name, in its order and with its
// repetitions, the name itself among them; and the language the pattern asks for (the user's, as
// fontconfig takes it from the environment).
std::vector<std::string> SubstitutedFamilies(FcConfig* config, const std::string& face, std::string* lang) {
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return families;
    FcPatternAddString(pattern, FC_FAMILY, Text(face));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (family) families.emplace_back(reinterpret_cast<const char*>(family));
    FcChar8* language = nullptr;
    if (lang && FcPatternGetString(pattern, FC_LANG, 0, &language) == FcResultMatch && language)
        *lang = reinterpret_cast<const char*>(language);
    FcPatternDestroy(pattern);
    return families;
}

// The file of the installed font whose family is the one named (its regular style where there are
// several), or nothing. With a language, the font must also have the letters of that language.
bool FamilyFile(FcConfig* config, const std::string& family, const std::string& lang, std::string& path) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, Text(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool familyMatches = false;
    FcChar8* name = nullptr;
    for (int i = 0; !familyMatches && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        familyMatches = name && SameFamily(reinterpret_cast<const char*>(name), family);
    bool hasLanguage = lang.empty();
    FcLangSet* languages = nullptr;
    if (!hasLanguage && FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch && languages)
        hasLanguage = FcLangSetHasLang(languages, Text(lang)) != FcLangDifferentLang;
    FcChar8* file = nullptr;
    const bool found = familyMatches && hasLanguage &&
                       FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file && *file;
    if (found) path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
    return found;
}

// The installed families whose names contain the face name (without regard to case), the shortest
// names first: the one closest to the face.
std::vector<std::string> FamiliesContaining(FcConfig* config, const std::string& face) {
    std::vector<std::string> families;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = all && objects ? FcFontList(config, all, objects) : nullptr;
    if (fonts) {
        std::string lowerFace = face;
        std::transform(lowerFace.begin(), lowerFace.end(), lowerFace.begin(),
                       [](unsigned char c) { return static_cast<char>(tolower(c)); });
        for (int f = 0; f < fonts->nfont; ++f) {
            FcChar8* family = nullptr;
            for (int i = 0; FcPatternGetString(fonts->fonts[f], FC_FAMILY, i, &family) == FcResultMatch;
                 ++i) {
                std::string name = family ? reinterpret_cast<const char*>(family) : "";
                std::string lower = name;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return static_cast<char>(tolower(c)); });
                if (lower.find(lowerFace) != std::string::npos && !Contains(families, name))
                    families.push_back(name);
            }
        }
        FcFontSetDestroy(fonts);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (all) FcPatternDestroy(all);
    std::sort(families.begin(), families.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return families;
}

// The substitutes that the configuration names for this face itself. Every name ends in the same
// generic fallback list (what a name that no rule mentions gets); the families before that list
// are the face's own, such as the metric-compatible fonts of a Windows face. A rule that prefers a
// family puts it before the face's own name, one that accepts it after: the name itself is left out
// wherever it stands.
std::vector<std::string> ConfiguredSubstitutes(const std::string& face, std::vector<std::string> families,
                                               const std::string& unnamedFace,
                                               std::vector<std::string> generic) {
    auto drop = [](std::vector<std::string>& list, const std::string& name) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::string& s) { return SameFamily(s, name); }),
                   list.end());
    };
    drop(families, face);
    drop(generic, unnamedFace);
    const size_t probe = std::min<size_t>(generic.size(), 5);
    size_t end = families.size();
    for (size_t k = 0; probe > 0 && k + probe <= families.size(); ++k) {
        bool same = true;
        for (size_t j = 0; j < probe && same; ++j) same = SameFamily(families[k + j], generic[j]);
        if (same) {
            end = k;
            break;
        }
    }
    std::vector<std::string> substitutes;
    for (size_t i = 0; i < end; ++i)
        if (!Contains(substitutes, families[i]) && (end < families.size() || !Contains(generic, families[i])))
            substitutes.push_back(families[i]);
    return substitutes;
}

}  // namespace

bool LookUpFontFile(const std::string& face, std::string& path) {
    // A name no rule of any configuration mentions: what it gets is the generic fallback list.
    static const std::string kUnnamedFace = "zeblin unnamed face 7f3c";
    if (face.empty()) return false;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    std::string found;
    std::string lang;
    const std::vector<std::string> substitutes =
        ConfiguredSubstitutes(face, SubstitutedFamilies(config, face, &lang), kUnnamedFace,
                              SubstitutedFamilies(config, kUnnamedFace, nullptr));
    bool ok = FamilyFile(config, face, std::string(), found);
    // Substitutes stand in for the face only where they have the letters of the user's language: a
    // script font without Latin letters would draw boxes in place of the texts.
    for (size_t i = 0; !ok && i < substitutes.size(); ++i)
        ok = FamilyFile(config, substitutes[i], lang, found);
    if (!ok) {
        const std::vector<std::string> containing = FamiliesContaining(config, face);
        for (size_t i = 0; !ok && i < containing.size(); ++i)
            ok = FamilyFile(config, containing[i], lang, found);
    }
    FcConfigDestroy(config);
    if (ok) path = found;
    return ok;
}

}  // namespace platform
