/*
 * Turns the two sliders' positions into a segment in microseconds and into frames of the job's
 * grid, and converts grid frames back into microseconds. All of it is computed in long double and
 * rounded half to even.
 */
#include "source/segment_rules.h"

#include "common/helpers_rules.h"

namespace {

FrameRate usable(FrameRate rate) {
    // Either part being zero or negative leads to the 25/1 fallback.
    return rate.num > 0 && rate.den > 0 ? rate : FrameRate{25, 1};
}

long double fraction(int value, int max) {
    return max == 0 ? 0.0L : static_cast<long double>(value) / max;
}

} // namespace

Segment segment_of(int beginValue, int beginMax, int endValue, int endMax, int64_t durationUs) {
    const long double begin = fraction(beginValue, beginMax);
    const long double end = fraction(endValue, endMax);
    const auto duration = static_cast<long double>(durationUs);
    // Example: begin 250/1000, end 750/1000, duration 10000000 gives start 2500000 and length
    // 5000000. The length is rounded from the difference of the two fractions.
    return {round_even_extended(begin * duration), round_even_extended((end - begin) * duration)};
}

SegmentFrames segment_frames(const Segment& s, FrameRate rate) {
    const FrameRate r = usable(rate);
    const auto frame_at = [&](int64_t us) {
        // Example: 1000000 µs at 30000/1001 is 29.97, which rounds to frame 30.
        return round_even_extended(static_cast<long double>(us) * r.num / r.den / 1000000);
    };
    return {frame_at(s.startUs), frame_at(s.startUs + s.lengthUs)};
}

int64_t grid_time(long double frames, FrameRate rate) {
    const FrameRate r = usable(rate);
    // Example: 30 frames at 30000/1001 gives 30 × 1001 × 1000000 / 30000 = 1001000 µs.
    return round_even_extended(frames * r.den * 1000000 / r.num);
}
