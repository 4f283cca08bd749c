/*
 * Turns a loaded source and its segment into the `ffmpeg` options of the extraction, the save
 * dialog's filter and default extension, and the progress figures. `extraction_of` derives one
 * `Extraction` from the segment and the source's facts. The frame and sound option builders all
 * read that struct, so the pictures and the sound share its rate, streams and times, which
 * `precise_time_text` writes out.
 */
#include "job/reverse_rules.h"

#include "common/helpers_rules.h"
#include "settings/animated_rules.h"
#include "source/loading_rules.h"

#include <QStringList>
#include <algorithm>

namespace {

// "mp4" gives "*.MP4|*.mp4|", one dialog filter entry ending in its separator.
QString filter_entry(const QString& extensionWithoutDot) {
    return QStringLiteral("*.") + extensionWithoutDot.toUpper() + QStringLiteral("|*.") +
           extensionWithoutDot.toLower() + QStringLiteral("|");
}

// A rate with a zero or negative part becomes 25/1, the same default `segment_frame_count` uses.
FrameRate usable(FrameRate rate) {
    return rate.num > 0 && rate.den > 0 ? rate : FrameRate{25, 1};
}

} // namespace

QString precise_time_text(int64_t us) {
    // The sign is taken off in unsigned arithmetic, so even the most negative value has a
    // magnitude; -10000 gives "-00:00:00.010000". Hours are not wrapped and can print wider than
    // two digits.
    const uint64_t magnitude = us < 0 ? 0 - static_cast<uint64_t>(us) : static_cast<uint64_t>(us);
    const uint64_t seconds = magnitude / 1000000;
    return QString::asprintf("%s%02llu:%02llu:%02llu.%06llu", us < 0 ? "-" : "",
                             static_cast<unsigned long long>(seconds / 3600),
                             static_cast<unsigned long long>(seconds / 60 % 60),
                             static_cast<unsigned long long>(seconds % 60),
                             static_cast<unsigned long long>(magnitude % 1000000));
}

SaveDialogSetup save_dialog_setup(const QString& sourcePath, bool startAtMinimum) {
    const QString extension = file_extension(sourcePath);
    const QString upper = extension.toUpper();
    const QString exact = upper.trimmed();
    // The comparisons expect the extension with its dot, in upper case and trimmed; `upper` keeps
    // any spaces for the filter below.
    const bool rmOrAvi = exact == QLatin1String(".RM") || exact == QLatin1String(".AVI");

    SaveDialogSetup setup;
    const auto named = [&setup](const QString& name) {
        setup.filter = filter_entry(name);
        setup.defaultExt = name;
    };
    if (exact == QLatin1String(".RMVB")) {
        named(startAtMinimum ? QStringLiteral("rm") : QStringLiteral("mpg"));
    } else if (exact == QLatin1String(".H264")) {
        named(QStringLiteral("mkv"));
    } else if (rmOrAvi && !startAtMinimum) {
        named(QStringLiteral("mpg"));
    } else if (rmOrAvi || extension_in_list(extension, OUTPUT_EXTENSIONS)) {
        setup.filter = QStringLiteral("*") + upper + QStringLiteral("|*") + extension.toLower() +
                       QStringLiteral("|");
        setup.defaultExt = extension.mid(1);
    } else {
        named(startAtMinimum ? QStringLiteral("avi") : QStringLiteral("mpg"));
    }

    const QString defaultUpper = setup.defaultExt.toUpper();
    // The animated pictures follow the videos.
    for (const QString& pattern :
         (OUTPUT_EXTENSIONS + ANIMATED_EXTENSIONS).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Each pattern is "*.ext"; the default's own entry is skipped so it stays once, first in
        // the filter.
        const QString name = pattern.mid(2);
        if (name.toUpper() != defaultUpper)
            setup.filter += filter_entry(name);
    }
    return setup;
}

Extraction extraction_of(const Segment& s, const ExtractionFacts& facts, int64_t seekUs) {
    const FrameRate rate = usable(facts.rate);
    const SegmentFrames frames = segment_frames(s, rate);
    // The segment's first frame, placed on the rate's grid from the source's first picture.
    const int64_t firstUs = facts.firstPictureUs + grid_time(frames.first, rate);

    Extraction e;
    e.countPictures = !facts.ownTimes;
    e.originUs = facts.firstPictureUs;
    e.firstFrame = frames.first;
    // Counted pictures are decoded from the file's start, so they take no seek; a negative seek
    // becomes 0.
    e.seekUs = e.countPictures ? 0 : std::max<int64_t>(0, seekUs);
    e.rate = rate;
    e.frames = std::max<int64_t>(0, frames.end - frames.first);
    // The output trim begins `GRID_TOLERANCE` grid steps before the first frame's time.
    e.trimUs = firstUs - grid_time(GRID_TOLERANCE, rate);
    e.sampleRate = facts.sampleRate > 0 ? facts.sampleRate : 48000;
    // The first sample at the sound's rate: 14,000,000 µs at 48000 Hz is sample 672,000.
    e.soundFirstSample =
        round_even_extended(static_cast<long double>(firstUs) * e.sampleRate / 1000000);
    e.soundLengthUs = grid_time(e.frames, rate);
    e.videoStream = facts.videoStream;
    e.soundStream = facts.soundStream;
    return e;
}

QString frames_input_options(const Extraction& e) {
    // A raw stream gets its input rate forced so its pictures are counted at the job's rate;
    // otherwise only a positive seek is written.
    if (e.countPictures)
        return QStringLiteral(" -r %1/%2").arg(e.rate.num).arg(e.rate.den);
    return e.seekUs > 0 ? QStringLiteral(" -ss ") + precise_time_text(e.seekUs) : QString();
}

QString frames_output_options(const Extraction& e) {
    return QStringLiteral(" -map 0:%1 -copyts -ss %2 -frames:v %3 -fps_mode cfr -r %4/%5")
               .arg(e.videoStream)
               .arg(precise_time_text(e.trimUs))
               .arg(e.frames)
               .arg(e.rate.num)
               .arg(e.rate.den) +
           picture_output_options();
}

QString picture_output_options() {
    return QStringLiteral(" -y -q:v 0 -f image2");
}

QString sound_output_options(const Extraction& e) {
    // `-t` cuts the sound to the pictures' length, `apad` fills it with silence where the source
    // ends first, and `asetpts` numbers the samples again from zero.
    return QStringLiteral(" -copyts -map 0:%1 -t ").arg(e.soundStream) +
           precise_time_text(e.soundLengthUs) +
           QStringLiteral(" -y -q:a 0 -af aresample=%1:async=1:first_pts=%2,apad,asetpts=N/SR/TB")
               .arg(e.sampleRate)
               .arg(e.soundFirstSample);
}

QString frames_picture_options(const PictureFacts& picture) {
    QStringList chain;
    // Reversed frames of two fields would show their fields in the wrong order. bwdif takes
    // the field order from each frame and leaves frames that are not interlaced alone.
    if (picture.interlaced)
        chain << QStringLiteral("bwdif=mode=send_frame:parity=auto:deint=interlaced");
    // JPEG images hold 8-bit YUV, so PQ and HLG pictures become SDR BT.709 here: through
    // linear light, with the highlights rolled off, the reference white at SDR white.
    if (is_hdr(picture))
        chain << QStringLiteral(
            "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
            "tonemap=tonemap=mobius,zscale=t=bt709:m=bt709:r=tv,format=yuv420p");
    else if (picture.rgb)
        chain << QStringLiteral("scale=out_color_matrix=bt709:out_range=tv,format=yuv444p");
    // Pictures needing no change get no `-vf` at all.
    if (chain.isEmpty())
        return {};
    return QStringLiteral(" -vf ") + chain.join(QLatin1Char(','));
}

int32_t task_percent(int64_t currentUs, int64_t totalUs) {
    if (totalUs == 0)
        return 0;
    // 1,500,000 of 4,000,000 µs is 37.5 before rounding.
    const int64_t scaled = currentUs * 100;
    return static_cast<int32_t>(
        round_even(static_cast<double>(scaled) / static_cast<double>(totalUs)));
}

int32_t average_percent(const QVector<int32_t>& percents) {
    if (percents.isEmpty())
        return 0;
    // The sum is kept in 64 bits; {50, 51} averages 50.5 before rounding.
    int64_t sum = 0;
    for (const int32_t p : percents)
        sum += p;
    return static_cast<int32_t>(
        round_even(static_cast<double>(sum) / static_cast<double>(percents.size())));
}

int32_t rename_percent(int64_t done, int64_t total) {
    if (total == 0)
        return 0;
    // 1 of 3 renames is 0.333…, so the bar shows 33.
    const double part = static_cast<double>(done) / static_cast<double>(total);
    return static_cast<int32_t>(round_even(100 * part));
}
