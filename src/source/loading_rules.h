#pragma once
// Rules of accepting and measuring a source video.

#include <QString>
#include <cstdint>

extern const QString SOURCE_EXTENSIONS; // "*.AVI;*.MPG;...;*.MTS;" (30 patterns)
extern const QString OUTPUT_EXTENSIONS; // "*.AVI;*.MPG;...;*.MTS;" (17 patterns)

// The file name's extension from its last dot on, dot included; empty without a dot.
QString file_extension(const QString& path);
// True when `extension` (any case) upper-cased occurs in `list`; an empty one never does.
bool extension_in_list(const QString& extension, const QString& list);

struct FrameRate {
    int32_t num = 0, den = 1;
};
// The one frame rate of a job: the extraction writes the segment's pictures at it, the
// assembly reads them back at it, and the frame count counts in it. The base rate (FFmpeg's
// r_frame_rate, the rate every picture's time lies on) keeps every picture of a clip that
// slows down for a while, as phones do in low light; the average rate stands in where the
// base rate is slower than the average (it was guessed from the first seconds only), is a
// field rate or the tick of a millisecond clock (twice the average and more), or is beyond
// any camera. 25 when neither is usable.
FrameRate job_frame_rate(FrameRate average, FrameRate base);

struct FrameCountInput {
    int videoStreamCount = 0;
    int64_t streamDurationUs = -1; // -1 or 0 when unknown
    bool containerKnown = false;
    int64_t containerDurationUs = 0;
    int32_t rateNum = 0, rateDen = 0;
};
// The frame count, or `previous` when neither duration is known.
int32_t frame_count(const FrameCountInput& in, int32_t previous);
