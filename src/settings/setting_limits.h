#pragma once
// The limits of the job's settings, for the window's number fields and the command line alike:
// volume, motion and tempo in per cent of normal, and the sides of a custom frame size in
// pixels.

inline constexpr int PERCENT_MIN = 20;
inline constexpr int PERCENT_MAX = 800;
inline constexpr int SIDE_MIN = 2;
inline constexpr int SIDE_MAX = 10000;
