#pragma once
// The segment to reverse and the frames of the job's grid it holds.

#include "source/loading_rules.h"

#include <cstdint>

struct Segment {
    int64_t startUs = 0, lengthUs = 0;
};
// From the two sliders' values and maxima; a zero maximum counts as position 0.
Segment segment_of(int beginValue, int beginMax, int endValue, int endMax, int64_t durationUs);

// Frame k of the rate's grid lies k / rate after the first picture (25 per second when the
// rate is not usable); the segment holds the frames from round(start * rate) up to, not
// including, round((start + length) * rate).
struct SegmentFrames {
    int64_t first = 0, end = 0;
};
SegmentFrames segment_frames(const Segment& s, FrameRate rate);
// Microseconds of `frames` frames of the rate's grid, rounded to the nearest, ties to even.
int64_t grid_time(long double frames, FrameRate rate);
// How far off the grid, in frames, a picture's time may lie and still be that grid frame's
// picture: the extraction cuts the pictures this much before the first of them.
constexpr long double GRID_TOLERANCE = 0.25L;
