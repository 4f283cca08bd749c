#pragma once
// Labels, segment bar and preview pictures of the cut range.

#include "source/segment_rules.h"

#include <QString>
#include <cstdint>

struct SliderState {
    int value = 0;
    int maxValue = 100;
};

// Position in microseconds of a slider: round(value / max * duration); 0 when max is 0.
int64_t slider_time(const SliderState& s, int64_t durationUs);
// Frame number shown for a slider: round(value / max * totalFrames).
int64_t slider_frame(const SliderState& s, int32_t totalFrames);

struct SegmentBar {
    int left = 0, width = 0;
};
constexpr int BAR_LEFT = 13;
constexpr int BAR_WIDTH = 695;
// The bar after a start change (left and width) ...
SegmentBar bar_after_begin(const SliderState& b, const SliderState& e);
// ... and the width after an end change (left stays).
int bar_width_after_end(const SliderState& b, const SliderState& e);

struct CutLabels {
    QString begintime, beginframe, totaltime, totalframe, endtime, endframe;
};
// All six label texts for the two sliders (the segment ones scaled by the start's maximum).
CutLabels cut_labels(const SliderState& b, const SliderState& e, int64_t durationUs,
                     int32_t totalFrames);

// The step of PageUp, PageDown and a click on a segment slider's track: a second of pictures, or
// a tenth of the range when that is less; at least 1. A tenth when the rate or the frame count
// is unknown.
int slider_page_step(int maxValue, int32_t totalFrames, FrameRate rate);

// The frame number in a frame label ("Frame 150" gives 150); 0 when it is not a number.
int frame_of_label(const QString& label);

// The frames of the job's grid that the previews show, as times after the first picture: the
// first frame the job writes for the segment, and the last one a segment ending there writes
// (the frame before its end; frame 0 at the very start).
int64_t start_frame_time(const Segment& s, FrameRate rate);
int64_t end_frame_time(const Segment& s, FrameRate rate);

// The picture shown for the frame at `frameUs`: the first picture from a quarter frame before
// it on (the first one the job's cut keeps) or, with `last`, the last one up to a quarter frame
// after it (the one its constant rate repeats there). The decoder seeks to `seekUs`, the start
// of that span, or the beginning of a stream without times of its own, whose pictures are
// counted from there.
struct PreviewPicture {
    int64_t fromUs = 0, toUs = 0;
    bool last = false;
    int64_t seekUs = 0;
    bool operator==(const PreviewPicture&) const = default;
};
PreviewPicture preview_picture(int64_t frameUs, FrameRate rate, bool last, bool ownTimes);
