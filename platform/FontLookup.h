#pragma once

#include <string>

namespace platform {

// Asks fontconfig for the font file of a face name. Only a match whose family equals the face
// (without regard to case) counts: fontconfig always offers some fallback font, which is not the
// face asked for. The path is written only on success.
bool LookUpFontFile(const std::string& face, std::string& path);

}  // namespace platform
