#pragma once
// Rules of the checks the Reverse command makes before any work starts.

#include "job/reverse_rules.h"

#include <QString>

// True when the extraction would get no time at all: its length option is written in whole
// milliseconds, so a segment shorter than one millisecond is as empty as one that ends
// before it starts.
bool segment_is_empty(const Segment& s);

// The crop rectangle as the crop dialog holds it: right and bottom are its last column and row.
struct CropEdges {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// True when the rectangle lies within a frame of `width` x `height` pixels.
bool crop_inside_frame(const CropEdges& crop, int width, int height);
