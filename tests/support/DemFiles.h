#pragma once

// Small USGS ASCII DEM files for the DEM reader's tests and fuzz seeds.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace zeblin::test {

inline std::string D24(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%24.15E", v);
    std::string s = text;
    for (char& c : s)
        if (c == 'E') c = 'D';
    return s;
}

inline std::string E12(double v) {
    char text[20];
    std::snprintf(text, sizeof text, "%12.6E", v);
    return text;
}

inline std::string I6(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%6d", v);
    return text;
}

inline std::string Pad(std::string record) {
    record.resize((record.size() + 1023) / 1024 * 1024, ' ');
    return record;
}

struct DemSpec {
    int columns = 10, rows = 4;
    double zResolution = 1.0;
    int elevationUnit = 2;  // metres; 1 is feet
    double lowest = 0;      // the A record's lowest elevation
    std::function<int(int, int)> height = [](int c, int r) { return 10 * c + r; };
    // Per profile: its first row (1-based), its length and its column number (1-based).
    std::function<int(int)> firstRow = [](int) { return 1; };
    std::function<int(int)> length;
    std::function<int(int)> columnNumber = [](int c) { return c + 1; };
};

// A USGS ASCII DEM: the 1024-byte A record, then one B record per column, each padded to 1024.
inline std::string DemText(const DemSpec& s) {
    const double x0 = 1000, y0 = 2000, dx = 30, dy = 30;
    std::string a = std::string("zeblin test").append(133, ' ');
    a += I6(1) + I6(1) + I6(1) + I6(17);
    for (int i = 0; i < 15; ++i) a += D24(0);
    a += I6(2) + I6(s.elevationUnit) + I6(4);
    const double xe = x0 + dx * (s.columns - 1), yn = y0 + dy * (s.rows - 1);
    for (auto [x, y] : {std::pair{x0, y0}, {x0, yn}, {xe, yn}, {xe, y0}}) a += D24(x) + D24(y);
    a += D24(s.lowest) + D24(5000) + D24(0) + I6(0);
    a += E12(dx) + E12(dy) + E12(s.zResolution) + I6(1) + I6(s.columns);
    std::string text = Pad(a);
    for (int c = 0; c < s.columns; ++c) {
        const int length = s.length ? s.length(c) : s.rows;
        std::string b = I6(s.firstRow(c)) + I6(s.columnNumber(c)) + I6(length) + I6(1);
        b += D24(x0 + dx * c) + D24(y0) + D24(0) + D24(0) + D24(5000);
        for (int r = 0; r < length; ++r) b += I6(s.height(c, r));
        text += Pad(b);
    }
    return text;
}

}  // namespace zeblin::test
