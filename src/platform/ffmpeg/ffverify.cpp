/*
 * Checks a finished output file against what its task expected. read_output opens the file: an
 * animated WebP is parsed by animation_file, anything else through libavformat, where streams are
 * counted by type and each packet of the best picture and sound stream is folded into that
 * stream's StreamFacts. problem then tests those facts in a fixed order: open and read errors,
 * missing or extra streams, picture count, looping, sound alignment, then length within a
 * tolerance. It returns the first failure as text, or empty when none fails; check_output joins
 * the two steps.
 */
#include "platform/ffmpeg/ffverify.h"

#include "platform/ffmpeg/animation_file_rules.h"
#include "platform/ffmpeg/fferror.h"

#include <QFile>
#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace ffverify {
namespace {

// Folds one packet into its stream's facts, in microseconds: start is the earliest shown time, end
// is the latest shown time plus duration, and every packet counts.
void add_packet(StreamFacts& facts, const AVPacket& packet, AVRational timeBase) {
    // An encoder's priming that the container tells players to drop is not played.
    if (packet.flags & AV_PKT_FLAG_DISCARD)
        return;
    const int64_t at = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    // A packet with no time is counted but moves neither start nor end.
    if (at == AV_NOPTS_VALUE) {
        ++facts.packets;
        return;
    }
    const int64_t start = av_rescale_q(at, timeBase, AV_TIME_BASE_Q);
    // A negative duration is taken as 0.
    const int64_t length =
        av_rescale_q(std::max<int64_t>(0, packet.duration), timeBase, AV_TIME_BASE_Q);
    if (facts.packets == 0 || start < facts.start)
        facts.start = start;
    if (facts.packets == 0 || start + length > facts.end)
        facts.end = start + length;
    facts.longestPacket = std::max(facts.longestPacket, length);
    ++facts.packets;
}

// Two pictures, one sound packet and 2 % of the expected length; for 10 s at 25 fps with 21,333 us
// sound packets: 80,000 + 21,333 + 200,000 = 301,333 us.
int64_t duration_tolerance(int64_t expected, int64_t frameInterval, int64_t soundPacket) {
    return 2 * frameInterval + soundPacket + expected / 50;
}

// Two decimals: 1,234,567 us gives "1.23 s".
QString seconds(int64_t us) {
    return QString::number(double(us) / 1e6, 'f', 2) + " s";
}

// "0.057 s before", "0.040 s after"
QString seconds_apart(int64_t us) {
    // The sign picks the word: -57,000 gives "0.057 s before".
    return QString::number(double(std::abs(us)) / 1e6, 'f', 3) +
           (us < 0 ? " s before" : " s after");
}

// An animated WebP file: one picture stream of its frames, from 0 to the end of the last.
OutputFacts read_webp_output(QFile& file) {
    OutputFacts facts;
    // The parser reads through this closure at any offset; a failed seek gives it no bytes.
    const animation_file::WebpAnimation animation = animation_file::read_webp(
        [&file](int64_t offset, int64_t length) {
            return file.seek(offset) ? file.read(length) : QByteArray();
        },
        file.size());
    if (!animation.problem.isEmpty()) {
        facts.openError = QString::fromUtf8(animation.problem);
        return facts;
    }
    // Only the picture stream's facts are filled; sound facts and any other stream counts are left
    // as constructed.
    facts.videoStreams = 1;
    facts.loopCount = animation.loopCount;
    facts.frameTimesUs = animation.frameTimesUs;
    // Frames are laid end to end, so the end is the sum of their times: three frames of 100,000 us
    // end at 300,000.
    for (const int64_t time : animation.frameTimesUs) {
        facts.video.end += time;
        facts.video.longestPacket = std::max(facts.video.longestPacket, time);
        ++facts.video.packets;
    }
    return facts;
}

constexpr qint64 kGifHead = 65536; // enough for the blocks before a GIF's first picture

} // namespace

bool takes_sound(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const AVOutputFormat* format = av_guess_format(nullptr, name.constData(), nullptr);
    return format && av_guess_codec(format, nullptr, name.constData(), nullptr,
                                    AVMEDIA_TYPE_AUDIO) != AV_CODEC_ID_NONE;
}

OutputFacts read_output(const QString& path) {
    OutputFacts facts;
    QByteArray head;
    // The same head serves WebP detection and the GIF loop count; a file QFile cannot open leaves
    // it empty and lets avformat report why.
    if (QFile file(path); file.open(QIODevice::ReadOnly)) {
        head = file.read(kGifHead);
        if (animation_file::is_webp(head))
            return read_webp_output(file);
    }
    facts.loopCount = animation_file::gif_loop_count(head);
    AVFormatContext* ctx = nullptr;
    int code = avformat_open_input(&ctx, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (code < 0) {
        facts.openError = av_error_text(code);
        return facts;
    }
    const std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closing(
        &ctx, avformat_close_input);
    if ((code = avformat_find_stream_info(ctx, nullptr)) < 0) {
        facts.openError = av_error_text(code);
        return facts;
    }
    // Every stream is counted by type below, but only these two feed packet facts.
    const int video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int sound = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVMediaType type = ctx->streams[i]->codecpar->codec_type;
        ++(type == AVMEDIA_TYPE_VIDEO   ? facts.videoStreams
           : type == AVMEDIA_TYPE_AUDIO ? facts.soundStreams
                                        : facts.otherStreams);
    }
    const std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(
        av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    // One packet is reused: each is unreferenced before the next read, and the loop stops at the
    // first negative code, which is kept for the checks after it.
    while ((code = av_read_frame(ctx, packet.get())) >= 0) {
        const int index = packet->stream_index;
        if (index == video || index == sound)
            add_packet(index == video ? facts.video : facts.sound, *packet,
                       ctx->streams[index]->time_base);
        av_packet_unref(packet.get());
    }
    // A demuxer may take a read failure for the end of its file; the I/O context keeps it.
    if (code != AVERROR_EOF)
        facts.readError = av_error_text(code);
    else if (ctx->pb && ctx->pb->error < 0)
        facts.readError = av_error_text(ctx->pb->error);
    return facts;
}

// Each check returns at once, so a file is reported by its first problem only.
QString problem(const OutputFacts& facts, const Expected& expected) {
    if (!facts.openError.isEmpty())
        return "cannot be opened (" + facts.openError + ")";
    if (!facts.readError.isEmpty())
        return "cannot be read to its end (" + facts.readError + ")";
    if (facts.video.packets == 0)
        return "holds no pictures";
    if (expected.sound && facts.sound.packets == 0)
        return "holds no sound";
    if (facts.videoStreams > 1)
        return QString("holds %1 picture streams where one was expected").arg(facts.videoStreams);
    if (!expected.sound && facts.soundStreams > 0)
        return "holds sound where none was chosen";
    if (facts.soundStreams > 1)
        return QString("holds %1 sound streams where one was expected").arg(facts.soundStreams);
    if (facts.otherStreams > 0)
        return "holds streams that were not chosen";
    // WebP frames carry their own times, so the pictures that playback at expected.pictureUs would
    // show are counted instead of frames.
    const int64_t pictures =
        facts.frameTimesUs.isEmpty()
            ? facts.video.packets
            : animation_file::pictures_shown(facts.frameTimesUs, expected.pictureUs);
    const int64_t most = std::max(expected.pictures, expected.picturesMax);
    // A negative expected.pictures skips the count; picturesMax widens the upper bound: 100 and
    // 102 accept 100 to 102 and report "100 to 102".
    if (expected.pictures >= 0 && (pictures < expected.pictures || pictures > most))
        return QString("holds %1 pictures where %2 were expected")
            .arg(pictures)
            .arg(most > expected.pictures ? QString("%1 to %2").arg(expected.pictures).arg(most)
                                          : QString::number(expected.pictures));
    // A count of 0 passes as looping forever; no count reads as playing once; any other count is
    // reported as that number of loops.
    if (expected.loopsForever && facts.loopCount != 0)
        return facts.loopCount
                   ? QString("loops %1 times where it should loop forever").arg(*facts.loopCount)
                   : QString("plays once where it should loop forever");
    // The mean picture time, with pictures held at least 1: a 4 s span over 100 pictures gives
    // 40,000 us.
    const int64_t frameInterval = facts.video.span() / std::max<int64_t>(1, pictures);
    // A sound encoder's start delay, up to a packet, is not recorded by every container.
    if (expected.sound &&
        std::abs(facts.sound.start - facts.video.start) > frameInterval + facts.sound.longestPacket)
        return "has its sound start " + seconds_apart(facts.sound.start - facts.video.start) +
               " its pictures";
    // Without an expected duration only the checks above apply.
    if (expected.duration <= 0)
        return {};
    const int64_t tolerance = duration_tolerance(expected.duration, frameInterval,
                                                 expected.sound ? facts.sound.longestPacket : 0);
    // Every stream must reach the expected end. Only the shortest is held to it from above:
    // -shortest stops the others once it has ended, but what their encoders still hold then
    // is written out (x264 holds up to about 40 pictures).
    int64_t shortest = facts.video.span();
    if (facts.video.span() < expected.duration - tolerance)
        return "has pictures for " + seconds(facts.video.span()) + " where " +
               seconds(expected.duration) + " were expected";
    if (expected.sound) {
        if (facts.sound.span() < expected.duration - tolerance)
            return "has sound for " + seconds(facts.sound.span()) + " where " +
                   seconds(expected.duration) + " were expected";
        shortest = std::min(shortest, facts.sound.span());
    }
    // For 10 s expected with 301,333 us tolerance, each stream needs at least 9.698667 s and the
    // shortest at most 10.301333 s.
    if (shortest > expected.duration + tolerance)
        return "lasts " + seconds(shortest) + " where " + seconds(expected.duration) +
               " were expected";
    return {};
}

QString check_output(const QString& path, const Expected& expected) {
    return problem(read_output(path), expected);
}

} // namespace ffverify
