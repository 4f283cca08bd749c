#include "platform/ffmpeg/ffsourcetiming.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ffsourcetiming {
namespace {

// A file opened and probed the way the `ffmpeg` program opens its inputs.
class Input {
  public:
    explicit Input(const QString& path) {
        const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
        if (avformat_open_input(&ctx_, name.constData(), nullptr, nullptr) < 0)
            return;
        if (avformat_find_stream_info(ctx_, nullptr) < 0)
            avformat_close_input(&ctx_);
    }
    ~Input() {
        av_packet_free(&packet_);
        avformat_close_input(&ctx_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    AVFormatContext* ctx() const { return ctx_; }
    bool has(int stream) const {
        return ctx_ && stream >= 0 && unsigned(stream) < ctx_->nb_streams && packet_;
    }
    // The next packet of `stream`, null at the end of the file or on an error.
    const AVPacket* next(int stream) {
        av_packet_unref(packet_);
        while (av_read_frame(ctx_, packet_) >= 0) {
            if (packet_->stream_index == stream)
                return packet_;
            av_packet_unref(packet_);
        }
        return nullptr;
    }

  private:
    AVFormatContext* ctx_ = nullptr;
    AVPacket* packet_ = av_packet_alloc();
};

constexpr int64_t kSecond = AV_TIME_BASE;

int64_t microseconds(int64_t ticks, AVRational timeBase) {
    return av_rescale_q(ticks, timeBase, AV_TIME_BASE_Q);
}

// When the packet's picture is shown; when it is decoded where the file tells nothing else.
int64_t shown_at(const AVPacket* packet) {
    return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

// One picture's time in the stream's time base, for packets that carry no duration.
int64_t picture_ticks(const AVStream* st) {
    AVRational rate = st->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = st->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return 0;
    return av_rescale_q(1, av_inv_q(rate), st->time_base);
}

int64_t packet_end(const AVPacket* packet, const AVStream* st) {
    return shown_at(packet) + (packet->duration > 0 ? packet->duration : picture_ticks(st));
}

// The end of the last picture, microseconds in the file's clock, read from the packets after
// a seek close to the end.
std::optional<int64_t> end_from_tail(Input& in, int stream) {
    AVFormatContext* ctx = in.ctx();
    const AVStream* st = ctx->streams[stream];
    const int64_t origin = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0;
    const int64_t target =
        av_rescale_q(origin + ctx->duration - kSecond, AV_TIME_BASE_Q, st->time_base);
    if (avformat_seek_file(ctx, stream, INT64_MIN, target, target, 0) < 0)
        return std::nullopt;
    std::optional<int64_t> end;
    while (const AVPacket* packet = in.next(stream))
        if (shown_at(packet) != AV_NOPTS_VALUE)
            end = std::max(end.value_or(INT64_MIN), packet_end(packet, st));
    if (!end)
        return std::nullopt;
    return microseconds(*end, st->time_base);
}

// The end of the last picture and the number of pictures, read from the start of the file.
struct Scan {
    std::optional<int64_t> end; // stream time base; none when the file gives no times
    int64_t count = 0;
};

Scan scan_all(const QString& path, int stream, bool ownTimes) {
    Input in(path);
    Scan scan;
    if (!in.has(stream))
        return scan;
    const AVStream* st = in.ctx()->streams[stream];
    while (const AVPacket* packet = in.next(stream)) {
        ++scan.count;
        if (ownTimes && shown_at(packet) != AV_NOPTS_VALUE)
            scan.end = std::max(scan.end.value_or(INT64_MIN), packet_end(packet, st));
    }
    return scan;
}

// The time of the first picture of `stream` that decodes, in its time base, decoding from the
// beginning as the `ffmpeg` program does; none when none of the first pictures decodes.
std::optional<int64_t> first_decoded_time(const QString& path, int stream) {
    Input in(path);
    if (!in.has(stream))
        return std::nullopt;
    const AVStream* st = in.ctx()->streams[stream];
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    const std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> closing(
        &codec, avcodec_free_context);
    if (!codec || avcodec_parameters_to_context(codec, st->codecpar) < 0)
        return std::nullopt;
    codec->pkt_timebase = st->time_base;
    codec->thread_count = 1;
    if (avcodec_open2(codec, decoder, nullptr) < 0)
        return std::nullopt;
    AVFrame* frame = av_frame_alloc();
    const std::unique_ptr<AVFrame*, void (*)(AVFrame**)> freeing(&frame, av_frame_free);
    const auto decoded = [&]() -> std::optional<int64_t> {
        if (avcodec_receive_frame(codec, frame) < 0)
            return std::nullopt;
        const int64_t at = frame->best_effort_timestamp != AV_NOPTS_VALUE
                               ? frame->best_effort_timestamp
                               : frame->pts;
        return at != AV_NOPTS_VALUE ? std::optional(at) : std::nullopt;
    };
    // A stream that no key frame starts is given a few hundred pictures to recover in.
    constexpr int kMostPackets = 600;
    for (int n = 0; n < kMostPackets; ++n) {
        const AVPacket* packet = in.next(stream);
        if (!packet || avcodec_send_packet(codec, packet) < 0)
            break;
        if (const std::optional<int64_t> at = decoded())
            return at;
    }
    avcodec_send_packet(codec, nullptr);
    return decoded();
}

} // namespace

bool measure(const QString& path, int stream, VideoTiming& timing) {
    Input in(path);
    if (!in.has(stream))
        return false;
    AVFormatContext* ctx = in.ctx();
    const AVStream* st = ctx->streams[stream];
    timing = VideoTiming{};
    timing.ownTimes = st->start_time != AV_NOPTS_VALUE;
    if (timing.ownTimes) {
        timing.startTicks =
            std::max(st->start_time, first_decoded_time(path, stream).value_or(st->start_time));
        timing.start = microseconds(timing.startTicks, st->time_base);
    }

    // A duration guessed from the bit rate is no measure at all: such files are read whole.
    const bool durationKnown = ctx->duration != AV_NOPTS_VALUE && ctx->duration > kSecond &&
                               ctx->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    std::optional<int64_t> end = durationKnown ? end_from_tail(in, stream) : std::nullopt;
    if (!end) {
        const Scan scan = scan_all(path, stream, timing.ownTimes);
        if (scan.end)
            end = microseconds(*scan.end, st->time_base);
        else if (scan.count > 0 && picture_ticks(st) > 0)
            end = timing.start + microseconds(scan.count * picture_ticks(st), st->time_base);
    }
    if (end)
        timing.span = std::max<int64_t>(0, *end - timing.start);
    return true;
}

int64_t input_seek_before(const QString& path, int stream, int64_t pictureUs) {
    Input in(path);
    if (!in.has(stream))
        return 0;
    AVFormatContext* ctx = in.ctx();
    const AVStream* st = ctx->streams[stream];
    if (st->start_time == AV_NOPTS_VALUE)
        return 0;
    const int64_t origin = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0;
    // The program seeks a little earlier in files that give decoding times, when a stream
    // shows its pictures later than it decodes them.
    const bool decodingTimes =
        !(ctx->iformat->flags & AVFMT_SEEK_TO_PTS) &&
        std::any_of(ctx->streams, ctx->streams + ctx->nb_streams,
                    [](const AVStream* s) { return s->codecpar->video_delay > 0; });
    constexpr std::array kMargins{1, 3, 10, 30, 100};
    for (const int margin : kMargins) {
        const int64_t seek = pictureUs - origin - margin * kSecond;
        if (seek <= 0)
            return 0;
        int64_t target = origin + seek;
        if (decodingTimes)
            target -= 3 * kSecond / 23;
        if (avformat_seek_file(ctx, -1, INT64_MIN, target, target, 0) < 0)
            return 0; // the program would go on from wherever probing left the file
        while (const AVPacket* packet = in.next(stream)) {
            if (shown_at(packet) == AV_NOPTS_VALUE)
                continue;
            const int64_t shown = microseconds(shown_at(packet), st->time_base);
            if (shown > pictureUs)
                break;
            if (packet->flags & AV_PKT_FLAG_KEY)
                return seek;
        }
    }
    return 0;
}

} // namespace ffsourcetiming
