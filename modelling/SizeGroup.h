#pragma once

// One size group of random particles in a point cloud: its position in the entered lists (from 0; files
// and log lines show index + 1), its share of the free volume in percent and the particle diameter in
// model units.
struct SizeGroup {
    int index = 0;
    double volumePercent = 0;
    double size = 0;
};
