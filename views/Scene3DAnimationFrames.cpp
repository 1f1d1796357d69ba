#include <filesystem>
#include <system_error>

#include "scene/Scene3D.h"

// The recorded animation frames of a scene live as JPEG files in its frame folder.
void Scene3D::ClearAnimationFrames(bool removeFolder) {
    namespace fs = std::filesystem;
    if (frameFolder.empty()) return;
    const fs::path folder(frameFolder.utf8_string());
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& p = entry.path();
        if (entry.is_regular_file(ec) && p.extension() == ".jpg") fs::remove(p, ec);
    }
    if (removeFolder) {
        fs::remove(folder, ec);  // only when empty: files the user put there stay
        frameFolder.clear();
    }
}
