#include "job/early_check_rules.h"

bool segment_is_empty(const Segment& s) {
    return s.lengthUs < 1000;
}

bool crop_inside_frame(const CropEdges& crop, int width, int height) {
    return crop.left >= 0 && crop.top >= 0 && crop.left <= crop.right && crop.top <= crop.bottom &&
           crop.right < width && crop.bottom < height;
}
