#include "job/space_rules.h"

#include <algorithm>
#include <cmath>

namespace {

// Frames of a segment compress differently from the one that was measured: a fifth more. On
// grainy 1080p and 4K clips the work folder's estimate came out 1.2 times its real peak.
constexpr int64_t kMarginNum = 6, kMarginDen = 5;
// Rate control over a short piece overshoots the asked bit rate.
constexpr long double kRateMargin = 1.5L;
// More than any sound codec of the output formats writes: 48 kHz stereo 16-bit PCM.
constexpr long double kOutputSoundBytesPerSecond = 192000;
// Disks give files whole blocks of 4 KiB.
constexpr int64_t kBlockBytes = 4096;

int64_t whole_blocks(int64_t bytes) {
    return (bytes + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
}

int64_t whole_up(long double value) {
    return static_cast<int64_t>(std::ceil(std::max(0.0L, value)));
}

} // namespace

int64_t segment_frame_count(int64_t lengthUs, int32_t rateNum, int32_t rateDen) {
    if (rateNum <= 0 || rateDen <= 0) {
        rateNum = 25;
        rateDen = 1;
    }
    const long double frames =
        static_cast<long double>(lengthUs) * rateNum / (static_cast<long double>(rateDen) * 1e6L);
    return whole_up(frames);
}

int64_t wav_bytes(int64_t lengthUs, int32_t sampleRate, int32_t channels) {
    if (sampleRate <= 0 || channels <= 0 || lengthUs <= 0)
        return 0;
    const long double samples = static_cast<long double>(lengthUs) * sampleRate / 1e6L;
    // The header FFmpeg's WAV writer puts before the samples is far below a block.
    return whole_blocks(kBlockBytes + whole_up(samples) * channels * 2);
}

SpaceNeed space_need(const SpaceInputs& in) {
    const int64_t frames = segment_frame_count(in.lengthUs, in.rateNum, in.rateDen);
    const int64_t picture =
        whole_blocks((in.frameBytes * kMarginNum + kMarginDen - 1) / kMarginDen);
    const int64_t pictures = frames * picture;
    SpaceNeed need;
    need.work = pictures;
    if (in.extractSound)
        need.work += wav_bytes(in.lengthUs, in.sampleRate, in.channels);
    if (in.extractSound && in.reverseSound)
        need.work += wav_bytes(in.lengthUs, in.sampleRate, 2);

    const long double outputSeconds = in.lengthUs / 1e6L * in.outputTimeFactor;
    need.output = in.outputBitRate > 0
                      ? whole_up(in.outputBitRate / 8.0L * outputSeconds * kRateMargin)
                      : pictures;
    if (in.outputSound)
        need.output += whole_up(kOutputSoundBytesPerSecond * outputSeconds);
    return need;
}

std::optional<QString> space_shortage(const SpaceNeed& need, const FolderSpace& work,
                                      const FolderSpace& output, bool oneDisk) {
    if (oneDisk) {
        const int64_t total = need.work + need.output;
        if (work.free < 0 || total <= work.free)
            return std::nullopt;
        return QStringLiteral("Not enough free space in %1 and %2, which share one disk: the job "
                              "needs about %3 (%4 for its work files, %5 for the reversed video), "
                              "%6 are free.")
            .arg(work.folder, output.folder, byte_text(total), byte_text(need.work),
                 byte_text(need.output), byte_text(work.free));
    }
    if (work.free >= 0 && need.work > work.free)
        return QStringLiteral("Not enough free space in %1: the job needs about %2 for its work "
                              "files, %3 are free.")
            .arg(work.folder, byte_text(need.work), byte_text(work.free));
    if (output.free >= 0 && need.output > output.free)
        return QStringLiteral("Not enough free space in %1: the reversed video needs about %2, "
                              "%3 are free.")
            .arg(output.folder, byte_text(need.output), byte_text(output.free));
    return std::nullopt;
}

QString byte_text(int64_t bytes) {
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000;
    int unit = 0;
    while (value >= 999.5 && unit < 5) {
        value /= 1000;
        ++unit;
    }
    const QString number = value < 9.95
                               ? QString::number(value, 'f', 1)
                               : QString::number(static_cast<int64_t>(std::llround(value)));
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}
