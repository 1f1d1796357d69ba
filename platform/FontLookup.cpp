#include "platform/FontLookup.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace platform {

bool LookUpFontFile(const std::string& face, std::string& path) {
    if (face.empty()) return false;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    bool found = false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    if (pattern) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            bool familyMatches = false;
            FcChar8* family = nullptr;
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
                if (strcasecmp(reinterpret_cast<const char*>(family), face.c_str()) == 0) {
                    familyMatches = true;
                    break;
                }
            }
            FcChar8* file = nullptr;
            if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                path = reinterpret_cast<const char*>(file);
                found = true;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
}

}  // namespace platform
