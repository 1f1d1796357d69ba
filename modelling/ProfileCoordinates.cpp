/*
 * Turns typed lines into X-Y points by cutting each line into tokens and parsing the first two as
 * numbers.
 */
#include "modelling/ProfileCoordinates.h"

#include "modelling/PromptNumbers.h"

namespace {

// The tokens of a line between runs of blanks and commas.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    size_t start = line.find_first_not_of(" ,");
    while (start != std::string::npos) {
        const size_t end = line.find_first_of(" ,", start);
        // The last token may have no separator after it; it then takes the rest of the line. "10,
        // 20" gives "10" and "20".
        tokens.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(" ,", end);
    }
    return tokens;
}

}  // namespace

bool ReadProfileCoordinates(const std::vector<std::string>& lines,
                            std::vector<std::pair<double, double>>& points) {
    if (lines.size() < 3) return false;
    // With fewer than three lines the caller's old points stay; a bad line further down leaves
    // those read before it.
    points.clear();
    for (const std::string& line : lines) {
        const std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty()) continue;
        double x = 0, y = 0;
        if (tokens.size() < 2 || !ParsePointNumber(wxString::FromUTF8(tokens[0]), &x) ||
            !ParsePointNumber(wxString::FromUTF8(tokens[1]), &y))
            return false;
        points.emplace_back(x, y);
    }
    // Blank lines passed the first count without giving a point, so the points are counted too.
    return points.size() >= 3;
}
