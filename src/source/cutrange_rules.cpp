/*
 * Turns the two segment sliders' positions into what the window shows: label times and frame
 * numbers, the segment bar's place in pixels, the page step, and the grid times and search spans
 * of the previews. Every function is pure and works from a slider's value and maximum. A zero
 * maximum counts as position 0 for times, frames and bars.
 */
#include "source/cutrange_rules.h"

#include "common/helpers_rules.h"

#include <algorithm>

namespace {

// A slider's value as a fraction of `max`; a zero maximum counts as position 0.
double fraction(int value, int max) {
    return max == 0 ? 0.0 : static_cast<double>(value) / max;
}

// round(span * BAR_WIDTH / max) with the integer product formed first.
int bar_length(int span, int max) {
    if (max == 0)
        return 0;
    // For example, span 30 of maximum 200 gives 30*695 = 20850, and 20850/200 = 104.25, which
    // rounds to 104 pixels.
    const int64_t product = static_cast<int64_t>(span) * BAR_WIDTH;
    return static_cast<int>(round_even(static_cast<double>(product) / max));
}

QString frame_text(int64_t frame) {
    return QStringLiteral("Frame ") + QString::number(frame);
}

} // namespace

int64_t slider_time(const SliderState& s, int64_t durationUs) {
    return round_even(fraction(s.value, s.maxValue) * static_cast<double>(durationUs));
}

int64_t slider_frame(const SliderState& s, int32_t totalFrames) {
    return round_even(fraction(s.value, s.maxValue) * totalFrames);
}

SegmentBar bar_after_begin(const SliderState& b, const SliderState& e) {
    // Both parts are scaled by the start's maximum. For example, start 20 and end 60 of 100 give
    // left 139+13 = 152 and width 278.
    return {bar_length(b.value, b.maxValue) + BAR_LEFT, bar_length(e.value - b.value, b.maxValue)};
}

int bar_width_after_end(const SliderState& b, const SliderState& e) {
    // This is scaled by the end's maximum; loading gives both sliders the same maximum, so it
    // agrees with bar_after_begin then.
    return bar_length(e.value - b.value, e.maxValue);
}

CutLabels cut_labels(const SliderState& b, const SliderState& e, int64_t durationUs,
                     int32_t totalFrames) {
    // The span is fed to the same slider_time and slider_frame as a slider value, so the total
    // labels show the length between the thumbs.
    const SliderState span{e.value - b.value, b.maxValue};
    CutLabels labels;
    labels.begintime = QStringLiteral("Start ") + timecode_text(slider_time(b, durationUs));
    labels.beginframe = frame_text(slider_frame(b, totalFrames));
    labels.totaltime = QStringLiteral("<< ") + timecode_text(slider_time(span, durationUs));
    labels.totalframe = frame_text(slider_frame(span, totalFrames)) + QStringLiteral(" >>");
    labels.endtime = QStringLiteral("End ") + timecode_text(slider_time(e, durationUs));
    labels.endframe = frame_text(slider_frame(e, totalFrames));
    return labels;
}

int slider_page_step(int maxValue, int32_t totalFrames, FrameRate rate) {
    // For example, maximum 100 with 100 frames at 25 fps gives a tenth of 10 and a second of 25,
    // so the step is clamped to 10. With maximum 3000 and 3000 frames at 30 fps, the step is 30.
    const int tenth = std::max<int>(1, int(round_even(maxValue / 10.0)));
    if (totalFrames <= 0 || rate.num <= 0 || rate.den <= 0)
        return tenth;
    const double second = double(rate.num) / rate.den * maxValue / totalFrames;
    return int(std::clamp<int64_t>(round_even(second), 1, tenth));
}

int frame_of_label(const QString& label) {
    bool ok = false;
    // mid(6) skips the six characters of "Frame " written by frame_text; text in any other form
    // gives 0.
    const int frame = label.mid(6).toInt(&ok);
    return ok ? frame : 0;
}

int64_t start_frame_time(const Segment& s, FrameRate rate) {
    return grid_time(segment_frames(s, rate).first, rate);
}

int64_t end_frame_time(const Segment& s, FrameRate rate) {
    // The segment's end frame is exclusive, so the last written frame is end - 1; the max with 0
    // keeps an empty segment at frame 0.
    return grid_time(std::max<int64_t>(0, segment_frames(s, rate).end - 1), rate);
}

PreviewPicture preview_picture(int64_t frameUs, FrameRate rate, bool last, bool ownTimes) {
    const int64_t tolerance = grid_time(GRID_TOLERANCE, rate);
    const int64_t from = frameUs - tolerance;
    // The search span reaches GRID_TOLERANCE grid frames on either side. Only streams with their
    // own times seek to its start, clamped at 0; others are read from the beginning.
    return {from, frameUs + tolerance, last, ownTimes ? std::max<int64_t>(0, from) : 0};
}
