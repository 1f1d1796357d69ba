/*
 * Validates the elapsed-time conversion taken from a profile and turns times and frame numbers
 * into folder names, file names and a frame rate.
 */
#include "views/AnimationNames.h"

#include <cctype>
#include <cstring>

const char* const DefaultElapsedTimeFormat = "-11.9f";

// One index moves over flags, width and precision in printf order. In "-11.9f" it passes "-",
// "11", "." and "9" and stops at 5, the last character.
bool IsElapsedTimeFormat(const wxString& format) {
    const std::string text = format.utf8_string();
    size_t i = 0;
    // strchr also matches the terminating zero of set, so a zero character is ruled out first.
    auto oneOf = [](const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; };
    auto digits = [&] {
        size_t count = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++count;
        return count;
    };
    while (i < text.size() && oneOf("-+ #0", text[i])) ++i;
    if (digits() > 3) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() > 3) return false;
    }
    return i + 1 == text.size() && oneOf("fFeEgGaA", text[i]);
}

wxString AnimationFolderPath(const wxString& parentFolder, const wxString& appName, const wxDateTime& time) {
    return wxString::Format("%s/%s_Animation_%4.4d%2.2d%2.2d_%2.2d%2.2d%2.2d.%3.3d", parentFolder, appName,
                            time.GetYear(), int(time.GetMonth()) + 1, int(time.GetDay()), int(time.GetHour()),
                            int(time.GetMinute()), int(time.GetSecond()), int(time.GetMillisecond()));
}

wxString AnimationFrameFileName(int number) {
    return wxString::Format("image%.5d", number) + ".jpg";
}

double MovieFrameRate(int animationTime) {
    // 200 ms gives 5 frames per second.
    const double rate = 1000.0 / (animationTime > 0 ? animationTime : 200);
    return rate > 0 ? rate : 1.0;
}
