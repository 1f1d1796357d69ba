#pragma once

#include <array>

// The plane normal of the Cut X, Cut Y and Cut Z tools (axis 0, 1, 2): along the axis, negative for
// X and Y while Shift is held; Z the other way round, as the view's keys "c" "z" and "c" "Z" cut.
std::array<double, 3> CutToolNormal(int axis, bool shift);
