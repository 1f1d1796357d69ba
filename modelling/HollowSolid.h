#pragma once

// The signed wall offset of a hollow solid for the picked face's unit normal: the component of the
// largest magnitude decides (x before y before z on a tie), and the offset has the sign opposite to
// it, so walls grow inside for a face looking mainly towards +x, +y or +z and outside otherwise.
double HollowWallOffset(const double normal[3], double thickness);
