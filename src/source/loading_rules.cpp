/*
 * Holds the rules for accepting a source by its extension and for measuring it. They take a path's
 * extension and match it against a pattern list, count frames from the best known duration, and
 * choose one frame rate from the stream's average and base rates. None of these functions keeps
 * state.
 */
#include "source/loading_rules.h"

#include "common/helpers_rules.h"

const QString SOURCE_EXTENSIONS = QStringLiteral(
    "*.AVI;*.MPG;*.MPEG;*.WMV;*.MP4;*.M4V;*.3GP;*.RMVB;*.RM;*.FLV;*.SWF;*.MKV;*.H264;*.WEBM;"
    "*.MOV;*.VOB;*.IFO;*.YUV;*.AVM;*.ASF;*.AVS;*.DAT;*.OGM;*.TS;*.TP;*.NSV;*.AMV;*.ASV;*.FFV;"
    "*.MTS;");
const QString OUTPUT_EXTENSIONS =
    QStringLiteral("*.AVI;*.MPG;*.MPEG;*.WMV;*.MP4;*.M4V;*.3GP;*.RM;*.FLV;*.SWF;*.MKV;*.WEBM;"
                   "*.MOV;*.VOB;*.ASF;*.TS;*.MTS;");

QString file_extension(const QString& path) {
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "/a.b/c" gives an empty extension and
    // "/a/c.mp4" gives ".mp4".
    if (dot < nameStart)
        return {};
    return path.mid(dot);
}

bool extension_in_list(const QString& extension, const QString& list) {
    // The extension is upper-cased because the lists are written in upper case.
    return !extension.isEmpty() && list.contains(extension.toUpper());
}

int32_t frame_count(const FrameCountInput& in, int32_t previous) {
    const auto seconds = [](int64_t us) { return static_cast<double>(us) / 1000000; };
    if (in.videoStreamCount > 0 && in.rateDen > 0) {
        if (in.streamDurationUs <= 0 && !in.containerKnown)
            return previous;
        // The stream's own duration is preferred over the container's.
        const int64_t durationUs =
            in.streamDurationUs > 0 ? in.streamDurationUs : in.containerDurationUs;
        // For example, 10 s at 30000/1001 gives 299.7 frames, which rounds to 300.
        return static_cast<int32_t>(round_even(seconds(durationUs) * in.rateNum / in.rateDen));
    }
    if (!in.containerKnown)
        return previous;
    // Without a usable frame rate ten frames per second are assumed.
    return static_cast<int32_t>(round_even(seconds(in.containerDurationUs) * 10));
}

FrameRate job_frame_rate(FrameRate average, FrameRate base) {
    constexpr double kFastest = 240;
    const auto value = [](FrameRate r) {
        return r.num > 0 && r.den > 0 ? static_cast<double>(r.num) / r.den : 0.0;
    };
    const double avg = value(average);
    const double b = value(base);
    const bool baseUsable = b > 0 && b <= kFastest;
    // For example, an average of 29.5 with a base of 30 keeps the base, since 30 is at least
    // 29.205 and below 59. A base of 50 over an average of 25 falls to the average.
    if (baseUsable && (avg <= 0 || (b >= avg * 0.99 && b < avg * 2)))
        return base;
    if (avg > 0 && avg <= kFastest)
        return average;
    if (baseUsable)
        return base;
    return {25, 1};
}
