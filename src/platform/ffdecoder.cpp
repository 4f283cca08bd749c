#include "platform/ffdecoder.h"

#include "platform/fferror.h"

#include "platform/fflogcapture.h"
#include "platform/ffsourcetiming.h"

#include <QFile>
#include <QFileInfo>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

int32_t clamp_to_int32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// Cover art is carried as a one-picture video stream; it is no picture to reverse.
bool is_video(const AVStream* stream) {
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// swscale wants the range apart from the pixel format; the "J" formats are the full-range
// twins of the plain ones.
AVPixelFormat plain_pixel_format(int format, bool& fullRange) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return AVPixelFormat(format);
    }
}

// swscale's SIMD code stores whole blocks of pixels, so it may write past the end of a row
// and past the end of the last one. A QImage's own buffer has rows of exactly width * 4 bytes
// and nothing after them; a converted picture therefore goes into a buffer laid out like
// FFmpeg's own frames, with rows on 64-byte boundaries and room after the last one, which the
// QImage then owns.
constexpr int kRowAlignment = 64;
constexpr int kTailPadding = 64;

QImage padded_image(QSize size) {
    const qsizetype stride = FFALIGN(qsizetype(size.width()) * 4, kRowAlignment);
    const qsizetype bytes = stride * size.height() + kTailPadding;
    auto* data = static_cast<uchar*>(av_malloc(size_t(bytes)));
    if (!data)
        return {};
    // AV_PIX_FMT_RGB32 is the native-endian 0xAARRGGBB word that QImage::Format_RGB32 holds.
    QImage image(data, size.width(), size.height(), stride, QImage::Format_RGB32, av_free, data);
    if (image.isNull())
        av_free(data);
    return image;
}

// The turn a stream's display matrix asks for when it is made of quarter turns and mirrors,
// as a transform of picture coordinates; identity for none. The `ffmpeg` program turns the
// pictures it decodes by the same matrix, so the extracted frames are the displayed picture.
// Other angles it turns within the stored size, which the previews leave alone.
QTransform display_transform(const AVStream* stream) {
    size_t size = 0;
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!matrix || size < 9 * sizeof(int32_t))
        return {};
    // The 2 x 2 part, each column scaled to length 1 (a matrix may carry a scale as well).
    const double columns[2] = {std::hypot(double(matrix[0]), double(matrix[3])),
                               std::hypot(double(matrix[1]), double(matrix[4]))};
    if (columns[0] == 0 || columns[1] == 0)
        return {};
    const double a = matrix[0] / columns[0], b = matrix[1] / columns[1];
    const double c = matrix[3] / columns[0], d = matrix[4] / columns[1];
    const auto one = [](double v) { return std::abs(std::abs(v) - 1) < 1e-3; };
    const auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
    // The display matrix maps (x, y) to (a x + c y, b x + d y), as QTransform(a, b, c, d) does.
    if (one(a) && one(d))
        return QTransform(sign(a), 0, 0, sign(d), 0, 0);
    if (one(b) && one(c))
        return QTransform(0, sign(b), sign(c), 0, 0, 0);
    return {};
}

bool swaps_axes(const QTransform& turn) {
    return turn.m11() == 0;
}

QString colour_name(const char* name) {
    return name && qstrcmp(name, "reserved") != 0 ? QString::fromLatin1(name)
                                                  : QStringLiteral("unknown");
}

bool interlaced_order(AVFieldOrder order) {
    return order == AV_FIELD_TT || order == AV_FIELD_BB || order == AV_FIELD_TB ||
           order == AV_FIELD_BT;
}

constexpr int kMaxSeekRetries = 5;
// Streams whose packets carry no key flags at all are decoded as they come after this many.
constexpr int kMaxDroppedPackets = 2000;
// Without an index of its key frames, a file is decoded on rather than sought in when the
// picture searched for lies at most this far ahead.
constexpr int64_t kDecodeOnWithoutIndexUs = 1000000;

} // namespace

struct TFFDecoder::State {
    AVFormatContext* format = nullptr;
    QString fileName;
    int videoCount = 0, audioCount = 0;
    int firstVideo = -1, firstAudio = -1;
    ffsourcetiming::VideoTiming timing;

    AVCodecContext* codec = nullptr;
    int codecStream = -1;
    QTransform turn; // of the decoded stream's pictures
    bool draining = false;
    bool ended = false; // the decoder has given out the stream's last picture
    // Set by a seek until the first key frame of the stream arrives.
    bool awaitKey = false;
    int64_t keyTarget = AV_NOPTS_VALUE; // a backward seek's target, stream time base
    int64_t lastRetryTarget = AV_NOPTS_VALUE;
    int seekRetries = 0;
    int droppedPackets = 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* incoming = av_frame_alloc();
    AVFrame* picture = av_frame_alloc(); // the last complete picture, empty when none
    int64_t framePts = 0;
    // The picture delivered before `picture` since the last seek, and one decoded after it
    // that a search handed back; empty when none.
    AVFrame* previous = av_frame_alloc();
    AVFrame* ahead = av_frame_alloc();
    int64_t previousPts = 0, aheadPts = 0;
    int delivered = 0; // pictures delivered since the last seek
    // A stream without times of its own: its pictures are numbered from its beginning.
    bool counting = false;
    AVRational countRate{0, 1};
    int64_t nextNumber = -1; // of the next picture decoded; -1: unknown

    // The picture searched for (AimAt).
    struct Aim {
        int64_t fromUs = 0, toUs = 0;
        bool last = false;
        bool operator==(const Aim&) const = default;
    };
    bool aiming = false;
    Aim aim;
    int64_t skipBeforeUs = 0;      // pictures before this that nothing refers to are skipped
    int64_t skippedUs = INT64_MIN; // the latest such picture since the last seek
    // `picture` is what the last search found, and the decoder has not moved since.
    bool found = false;
    Aim foundAim;

    SwsContext* scaler = nullptr;
    // The buffers of the last full-size and the last scaled conversion, written again by the
    // next one of their kind once no image outside the decoder shares them.
    QImage fullBuffer, scaledBuffer;

    QString lastError;

    ~State() {
        close();
        sws_freeContext(scaler);
        av_frame_free(&ahead);
        av_frame_free(&previous);
        av_frame_free(&picture);
        av_frame_free(&incoming);
        av_packet_free(&packet);
    }

    void close() {
        avcodec_free_context(&codec);
        codecStream = -1;
        turn = QTransform();
        draining = ended = false;
        awaitKey = false;
        av_frame_unref(picture);
        av_frame_unref(incoming);
        av_packet_unref(packet);
        framePts = 0;
        forgetNeighbours();
        counting = false;
        nextNumber = -1;
        aiming = found = false;
        fullBuffer = scaledBuffer = QImage();
        avformat_close_input(&format);
        fileName.clear();
        videoCount = audioCount = 0;
        firstVideo = firstAudio = -1;
        timing = {};
    }

    bool fail(const QString& text) {
        lastError = text;
        return false;
    }

    bool fail(int code) { return fail(av_error_text(code)); }

    bool openDecoder(int streamIndex) {
        avcodec_free_context(&codec);
        codecStream = -1;
        draining = ended = false;
        const AVStream* stream = format->streams[streamIndex];
        turn = display_transform(stream);
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!decoder)
            return fail(AVERROR_DECODER_NOT_FOUND);
        codec = avcodec_alloc_context3(decoder);
        if (!codec)
            return fail(AVERROR(ENOMEM));
        int ret = avcodec_parameters_to_context(codec, stream->codecpar);
        if (ret < 0)
            return fail(ret);
        codec->pkt_timebase = stream->time_base;
        // A preview's search decodes up to a whole group of pictures. Most streams have one
        // slice per picture, so only frame threads share that work out; they hand out the key
        // frame after a seek hardly later, as the pictures behind it are decoded meanwhile.
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        codec->thread_count = 0;
        ret = avcodec_open2(codec, decoder, nullptr);
        if (ret < 0) {
            avcodec_free_context(&codec);
            return fail(ret);
        }
        codecStream = streamIndex;
        counting = stream->start_time == AV_NOPTS_VALUE;
        countRate = stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0
                        ? stream->r_frame_rate
                        : stream->avg_frame_rate;
        if (countRate.num <= 0 || countRate.den <= 0)
            countRate = {25, 1};
        nextNumber = 0;
        return true;
    }

    int64_t microsecondsFromStart(int64_t timestamp, const AVStream* stream) const {
        if (stream->start_time != AV_NOPTS_VALUE)
            timestamp -= stream->start_time;
        return av_rescale_q(timestamp, stream->time_base, AV_TIME_BASE_Q);
    }

    void restart() {
        if (codec)
            avcodec_flush_buffers(codec);
        draining = ended = false;
        awaitKey = false;
        forgetNeighbours();
        skippedUs = INT64_MIN;
        found = false;
    }

    void forgetNeighbours() {
        av_frame_unref(previous);
        av_frame_unref(ahead);
        delivered = 0;
    }

    // Makes `next` the last decoded picture.
    void deliver(AVFrame* next, int64_t pts) {
        av_frame_unref(previous);
        if (delivered > 0) {
            av_frame_move_ref(previous, picture);
            previousPts = framePts;
        }
        av_frame_unref(picture);
        av_frame_move_ref(picture, next);
        framePts = pts;
        ++delivered;
    }

    // Hands the last decoded picture back, to be delivered again next, and makes the one
    // before it the last decoded picture.
    void stepBack() {
        av_frame_unref(ahead);
        av_frame_move_ref(ahead, picture);
        aheadPts = framePts;
        av_frame_move_ref(picture, previous);
        framePts = previousPts;
        --delivered;
    }

    int64_t pictureTime(const AVFrame* frame, const AVStream* stream) {
        if (counting)
            return nextNumber < 0 ? 0
                                  : av_rescale_q(nextNumber++, av_inv_q(countRate), AV_TIME_BASE_Q);
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = frame->pts;
        return pts == AV_NOPTS_VALUE ? 0 : microsecondsFromStart(pts, stream);
    }

    // Whether the packet about to be decoded may be skipped if no other picture refers to it.
    bool skippable(const AVPacket* p, const AVStream* stream) const {
        const int64_t pts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
        return aiming && !counting && pts != AV_NOPTS_VALUE && !(p->flags & AV_PKT_FLAG_KEY) &&
               microsecondsFromStart(pts, stream) < skipBeforeUs;
    }

    // Whether decoding on from a picture shown at `afterUs` reaches `atUs` sooner than a seek.
    bool decodesOnSooner(int64_t afterUs, int64_t atUs) const;
    // Whether the demuxer finds the beginning by its timestamps no better than by bytes.
    bool rewindsByBytes() const {
        return !(format->iformat->flags & AVFMT_NO_BYTE_SEEK) &&
               (counting || (format->iformat->flags & AVFMT_TS_DISCONT));
    }
    bool decodeNext(int stream);
    TFFDecoder::Search finish(TFFDecoder::Search result);
    bool startsPicture(int streamIndex);
    bool seekFurtherBack(int streamIndex, int64_t late);
    bool convert(QImage& bitmap, QSize size);
};

// After a seek, packets before the first key frame only decode into broken pictures, so they
// are dropped. Demuxers without an index (MPEG-TS, MPEG-PS) seek by timestamps read from
// the file and may land behind the key frame a backward seek asked for; a key frame later
// than the target then sends the seek further back, by an ever longer step.
bool TFFDecoder::State::startsPicture(int streamIndex) {
    if (!awaitKey)
        return true;
    if (!(packet->flags & AV_PKT_FLAG_KEY) && ++droppedPackets <= kMaxDroppedPackets)
        return false;
    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (pts != AV_NOPTS_VALUE && keyTarget != AV_NOPTS_VALUE && pts > keyTarget &&
        seekFurtherBack(streamIndex, pts - keyTarget))
        return false;
    awaitKey = false;
    return true;
}

// Sends a backward seek that landed too late further back: by `late` (stream time base) and
// an ever longer step.
bool TFFDecoder::State::seekFurtherBack(int streamIndex, int64_t late) {
    const AVStream* stream = format->streams[streamIndex];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (keyTarget <= start || seekRetries >= kMaxSeekRetries)
        return false;
    const int64_t step = late + av_rescale_q(int64_t(AV_TIME_BASE) << seekRetries, AV_TIME_BASE_Q,
                                             stream->time_base);
    const int64_t earlier = std::max(start, keyTarget - step);
    const bool further = lastRetryTarget == AV_NOPTS_VALUE || earlier < lastRetryTarget;
    ++seekRetries;
    lastRetryTarget = earlier;
    if (!further)
        return false;
    const int ret = earlier == start && rewindsByBytes()
                        ? av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE)
                        : av_seek_frame(format, streamIndex, earlier, AVSEEK_FLAG_BACKWARD);
    if (ret < 0)
        return false;
    droppedPackets = 0;
    if (codec)
        avcodec_flush_buffers(codec);
    return true;
}

TFFDecoder::TFFDecoder() : d(std::make_unique<State>()) {}

TFFDecoder::~TFFDecoder() = default;

bool TFFDecoder::OpenFile(const QString& path) {
    d->close();
    d->lastError.clear();
    // An absolute path never reads as a protocol name ("name:...") or as standard input.
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    int ret = avformat_open_input(&d->format, name.constData(), nullptr, nullptr);
    if (ret < 0)
        return d->fail(ret);
    ret = avformat_find_stream_info(d->format, nullptr);
    if (ret < 0) {
        d->close();
        return d->fail(ret);
    }
    if (d->format->nb_streams == 0) {
        d->close();
        return d->fail(AVERROR_INVALIDDATA);
    }
    for (unsigned i = 0; i < d->format->nb_streams; ++i) {
        const AVStream* stream = d->format->streams[i];
        if (is_video(stream)) {
            if (d->videoCount++ == 0)
                d->firstVideo = int(i);
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (d->audioCount++ == 0)
                d->firstAudio = int(i);
        }
    }
    if (d->firstVideo >= 0 && !d->openDecoder(d->firstVideo)) {
        const QString error = d->lastError;
        d->close();
        return d->fail(error);
    }
    if (d->firstVideo >= 0)
        ffsourcetiming::measure(path, d->firstVideo, d->timing);
    d->fileName = path;
    return true;
}

void TFFDecoder::CloseFile() {
    d->close();
}

QString TFFDecoder::FileName() const {
    return d->fileName;
}

int TFFDecoder::VideoStreamCount() const {
    return d->videoCount;
}

int TFFDecoder::AudioStreamCount() const {
    return d->audioCount;
}

int TFFDecoder::FirstVideoStream() const {
    return d->firstVideo;
}

int TFFDecoder::FirstAudioStream() const {
    return d->firstAudio;
}

TFileStreamInfo TFFDecoder::GetFileStreamInfo() const {
    TFileStreamInfo info;
    if (!d->format)
        return info;
    if (d->format->duration != AV_NOPTS_VALUE &&
        d->format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
        info.Duration = d->format->duration;
    else if (d->timing.span > 0)
        info.Duration = d->timing.span;
    info.BitRate = clamp_to_int32(d->format->bit_rate);
    return info;
}

TVideoStreamInfo TFFDecoder::GetVideoStreamInfo() const {
    TVideoStreamInfo info;
    if (!d->format || d->firstVideo < 0)
        return info;
    const AVStream* stream = d->format->streams[d->firstVideo];
    info.Duration = d->timing.span;
    info.StartTime = d->timing.start;
    info.OwnTimes = d->timing.ownTimes;
    info.Width = stream->codecpar->width;
    info.Height = stream->codecpar->height;
    if (swaps_axes(display_transform(stream)))
        std::swap(info.Width, info.Height);
    info.BitRate = clamp_to_int32(stream->codecpar->bit_rate);
    const AVRational rate = stream->avg_frame_rate.num != 0 && stream->avg_frame_rate.den != 0
                                ? stream->avg_frame_rate
                                : stream->r_frame_rate;
    info.FrameRateNum = rate.num;
    info.FrameRateDen = rate.den;
    info.BaseRateNum = stream->r_frame_rate.num;
    info.BaseRateDen = stream->r_frame_rate.den;
    return info;
}

TAudioStreamInfo TFFDecoder::GetAudioStreamInfo() const {
    TAudioStreamInfo info;
    if (!d->format || d->firstAudio < 0)
        return info;
    const AVCodecParameters* audio = d->format->streams[d->firstAudio]->codecpar;
    info.Channels = audio->ch_layout.nb_channels;
    info.SampleRate = audio->sample_rate;
    return info;
}

TPictureInfo TFFDecoder::GetPictureInfo() const {
    TPictureInfo info;
    if (!d->format || d->firstVideo < 0)
        return info;
    const AVCodecParameters* video = d->format->streams[d->firstVideo]->codecpar;
    info.ColorSpace = colour_name(av_color_space_name(video->color_space));
    info.ColorPrimaries = colour_name(av_color_primaries_name(video->color_primaries));
    info.ColorTransfer = colour_name(av_color_transfer_name(video->color_trc));
    info.FullRange = video->color_range == AVCOL_RANGE_JPEG;
    plain_pixel_format(video->format, info.FullRange); // the "J" formats are full range
    const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(AVPixelFormat(video->format));
    info.Rgb = video->color_space == AVCOL_SPC_RGB ||
               (pixels && (pixels->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)));
    info.Interlaced = interlaced_order(video->field_order);
    return info;
}

QString TFFDecoder::GetFileInfoText() const {
    if (!d->format)
        return {};
    QStringList lines;
    lines << "File Name: " + d->fileName;
    lines << "Format Name: " + QString::fromUtf8(d->format->iformat->name);
    if (d->format->iformat->long_name)
        lines << "Format Long Name: " + QString::fromUtf8(d->format->iformat->long_name);
    if (d->format->pb) {
        const int64_t size = avio_size(d->format->pb);
        if (size >= 0)
            lines << "File Size: " + QString::number(size);
    }
    lines << fflog::capture_info([&] { av_dump_format(d->format, 0, d->format->url, 0); });
    return lines.join('\n');
}

int64_t TFFDecoder::InputSeekBefore(int64_t positionUs) const {
    if (!d->format || d->firstVideo < 0)
        return 0;
    return ffsourcetiming::input_seek_before(d->fileName, d->firstVideo,
                                             d->timing.start + positionUs);
}

bool TFFDecoder::Seek(int flags, int64_t positionUs) {
    if (!d->format)
        return d->fail("No file is open");
    const int streamIndex = d->codecStream >= 0 ? d->codecStream : d->firstVideo;
    int64_t target = positionUs;
    if (streamIndex >= 0) {
        const AVStream* stream = d->format->streams[streamIndex];
        // Rounding towards the wanted side keeps a backward seek from landing on the next
        // frame when the position falls between two ticks of the stream's clock.
        const auto rounding = (flags & SEEK_FLAG_BACKWARD) ? AV_ROUND_DOWN : AV_ROUND_UP;
        target = av_rescale_q_rnd(positionUs, AV_TIME_BASE_Q, stream->time_base, rounding);
        if (stream->start_time != AV_NOPTS_VALUE)
            target += stream->start_time;
    } else if (d->format->start_time != AV_NOPTS_VALUE) {
        target += d->format->start_time;
    }
    // Raw streams have no times to seek by, and MPEG-TS and MPEG-PS files find a time by
    // reading timestamps here and there, which can land after the first key frame.
    const bool rewind = positionUs <= 0 && d->rewindsByBytes();
    const int ret = rewind ? av_seek_frame(d->format, -1, 0, AVSEEK_FLAG_BYTE)
                           : av_seek_frame(d->format, streamIndex, target, flags);
    if (ret < 0)
        return d->fail(ret);
    d->restart();
    d->nextNumber = positionUs <= 0 ? 0 : -1;
    d->awaitKey = !(flags & SEEK_FLAG_ANY) && streamIndex >= 0;
    d->keyTarget = (flags & SEEK_FLAG_BACKWARD) ? target : AV_NOPTS_VALUE;
    d->lastRetryTarget = AV_NOPTS_VALUE;
    d->seekRetries = 0;
    d->droppedPackets = 0;
    return true;
}

bool TFFDecoder::DecodeVideoFrame(int stream) {
    if (!d->format)
        return d->fail("No file is open");
    if (stream < 0 || unsigned(stream) >= d->format->nb_streams ||
        !is_video(d->format->streams[stream]))
        return d->fail(AVERROR_STREAM_NOT_FOUND);
    if (stream != d->codecStream && !d->openDecoder(stream))
        return false;
    d->found = d->aiming = false;
    return d->decodeNext(stream);
}

bool TFFDecoder::State::decodeNext(int stream) {
    if (ahead->buf[0]) {
        deliver(ahead, aheadPts);
        return true;
    }
    const AVStream* st = format->streams[stream];
    for (;;) {
        int ret = avcodec_receive_frame(codec, incoming);
        if (ret == 0) {
            deliver(incoming, pictureTime(incoming, st));
            return true;
        }
        ended = ret == AVERROR_EOF || (ret == AVERROR(EAGAIN) && draining);
        if (ended)
            return fail(AVERROR_EOF);
        if (ret != AVERROR(EAGAIN))
            return fail(ret);
        ret = av_read_frame(format, packet);
        if (ret < 0) {
            if (ret != AVERROR_EOF && !(format->pb && avio_feof(format->pb)))
                return fail(ret);
            // A backward seek by timestamps can land after the last key frame before its
            // target, so that none comes any more.
            if (awaitKey && keyTarget != AV_NOPTS_VALUE && seekFurtherBack(stream, 0))
                continue;
            // Hand the decoder an empty packet so that it gives out the pictures it holds.
            draining = true;
            ret = avcodec_send_packet(codec, nullptr);
            if (ret < 0 && ret != AVERROR_EOF)
                return fail(ret);
            continue;
        }
        if (packet->stream_index != stream || !startsPicture(stream)) {
            av_packet_unref(packet);
            continue;
        }
        const bool skip = skippable(packet, st);
        if (skip)
            skippedUs = std::max(
                skippedUs, microsecondsFromStart(
                               packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, st));
        codec->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        ret = avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        // A damaged packet is skipped like the decoder's own error concealment would.
        if (ret < 0 && ret != AVERROR_INVALIDDATA)
            return fail(ret);
    }
}

bool TFFDecoder::State::decodesOnSooner(int64_t afterUs, int64_t atUs) const {
    // A stream counted from its beginning is decoded from there anyway.
    if (counting)
        return true;
    AVStream* stream = format->streams[codecStream];
    // Demuxers that seek by timestamps read from the file index whatever packets they met
    // there, and those with a generic index only the key frames read so far.
    if ((format->iformat->flags & (AVFMT_GENERIC_INDEX | AVFMT_TS_DISCONT)) ||
        avformat_index_get_entries_count(stream) == 0)
        return atUs - afterUs <= kDecodeOnWithoutIndexUs;
    // Index entries give when a key frame is decoded, which can be earlier than when it is
    // shown by as many pictures as the stream holds back.
    const AVRational rate = stream->r_frame_rate.num > 0 ? stream->r_frame_rate : AVRational{25, 1};
    const int64_t heldBack =
        av_rescale_q(stream->codecpar->video_delay, av_inv_q(rate), AV_TIME_BASE_Q);
    int64_t timestamp = av_rescale_q(atUs - heldBack, AV_TIME_BASE_Q, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE)
        timestamp += stream->start_time;
    const AVIndexEntry* key =
        avformat_index_get_entry_from_timestamp(stream, timestamp, AVSEEK_FLAG_BACKWARD);
    return !key || microsecondsFromStart(key->timestamp, stream) <= afterUs;
}

TFFDecoder::Search TFFDecoder::State::finish(TFFDecoder::Search result) {
    aiming = false;
    found = result == TFFDecoder::Search::Found;
    foundAim = aim;
    return result;
}

bool TFFDecoder::AimAt(int64_t fromUs, int64_t toUs, bool last) {
    const State::Aim wanted{fromUs, toUs, last};
    const bool there = Holds(fromUs, toUs, last);
    d->aiming = true;
    d->aim = wanted;
    d->skipBeforeUs = fromUs;
    if (there)
        return true;
    d->found = false;
    if (!d->codec || d->draining || d->delivered == 0 || d->framePts >= fromUs ||
        (d->counting && d->nextNumber < 0))
        return false;
    return d->decodesOnSooner(d->ahead->buf[0] ? d->aheadPts : d->framePts, fromUs);
}

bool TFFDecoder::AimedAt(int64_t fromUs, int64_t toUs, bool last) const {
    return d->aiming && d->aim == State::Aim{fromUs, toUs, last};
}

bool TFFDecoder::Holds(int64_t fromUs, int64_t toUs, bool last) const {
    return d->found && d->foundAim == State::Aim{fromUs, toUs, last};
}

TFFDecoder::Search TFFDecoder::DecodeTowards(int pictures) {
    if (!d->aiming || !d->codec)
        return d->finish(Search::Ended);
    if (d->found)
        return d->finish(Search::Found);
    const State::Aim& aim = d->aim;
    for (int decoded = 0;;) {
        // Pictures of a stream without times, decoded after a seek elsewhere than its
        // beginning, cannot be told apart: the first one stays.
        if (d->counting && d->nextNumber < 0 && d->delivered > 0)
            return d->finish(Search::Ended);
        if (d->delivered > 0 && d->framePts >= aim.fromUs) {
            if (!aim.last)
                return d->finish(Search::Found);
            if (d->framePts > aim.toUs) {
                // No picture between: the one before is shown there, unless it was skipped.
                if (d->previous->buf[0] && d->skippedUs > d->previousPts) {
                    d->skipBeforeUs = d->skippedUs;
                    if (Seek(SEEK_FLAG_BACKWARD, d->skippedUs))
                        continue;
                }
                if (d->previous->buf[0])
                    d->stepBack();
                return d->finish(Search::Found);
            }
            // Within reach: only the next picture tells whether this is the last one.
        }
        if (decoded == pictures)
            return Search::Going;
        if (!d->decodeNext(d->codecStream)) {
            // The stream's last picture is the last one up to any time after it.
            const bool lastOfStream = aim.last && d->delivered > 0 && d->ended;
            return d->finish(lastOfStream ? Search::Found : Search::Ended);
        }
        ++decoded;
    }
}

bool TFFDecoder::State::convert(QImage& bitmap, QSize size) {
    if (!picture->data[0] || picture->width <= 0 || picture->height <= 0)
        return fail("No picture has been decoded");
    if (size.width() <= 0 || size.height() <= 0)
        return fail(AVERROR(EINVAL));
    // swscale converts the picture as stored; the turn to the displayed picture follows.
    const QSize stored = swaps_axes(turn) ? size.transposed() : size;
    bool fullRange = picture->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plain_pixel_format(picture->format, fullRange);
    // Area averaging keeps a strong reduction (1920 to 356) from flickering; swscale's
    // scaled path only converts colours exactly with full chroma and accurate rounding.
    const bool scaled = stored != QSize(picture->width, picture->height);
    const int method = scaled ? SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : SWS_BILINEAR;
    SwsContext* context =
        sws_getCachedContext(scaler, picture->width, picture->height, source, stored.width(),
                             stored.height(), AV_PIX_FMT_RGB32, method, nullptr, nullptr, nullptr);
    if (!context) {
        scaler = nullptr;
        return fail(AVERROR(EINVAL));
    }
    // The picture's own matrix and range, as far as it tells them; BT.601 otherwise.
    const int colorspace =
        picture->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : picture->colorspace;
    const int* coefficients = sws_getCoefficients(colorspace);
    int *inverse = nullptr, *table = nullptr;
    int sourceRange = 0, destinationRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(context, &inverse, &sourceRange, &table, &destinationRange,
                                 &brightness, &contrast, &saturation) >= 0 &&
        (sourceRange != int(fullRange) || destinationRange != 1 ||
         !std::equal(coefficients, coefficients + 4, inverse)))
        sws_setColorspaceDetails(context, coefficients, fullRange, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
    scaler = context;

    QImage& buffer = scaled ? scaledBuffer : fullBuffer;
    // The caller's picture from the last conversion is replaced, so its buffer can be reused.
    if (bitmap.constBits() == buffer.constBits())
        bitmap = QImage();
    if (buffer.size() != stored || !buffer.isDetached())
        buffer = padded_image(stored);
    if (buffer.isNull())
        return fail(AVERROR(ENOMEM));
    uint8_t* destination[4] = {buffer.bits(), nullptr, nullptr, nullptr};
    const int destinationStride[4] = {int(buffer.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(context, picture->data, picture->linesize, 0, picture->height,
                               destination, destinationStride);
    if (rows <= 0)
        return fail(AVERROR(EINVAL));
    if (turn.isIdentity()) {
        bitmap = buffer;
        return true;
    }
    // Quarter turns keep the format; a turn with a mirror goes through Qt's general path,
    // which gives a picture with alpha.
    bitmap = buffer.transformed(turn).convertToFormat(QImage::Format_RGB32);
    if (bitmap.isNull())
        return fail(AVERROR(ENOMEM));
    return true;
}

bool TFFDecoder::CopyFrameToBitmap(QImage& bitmap) {
    const QSize stored(d->picture->width, d->picture->height);
    return d->convert(bitmap, swaps_axes(d->turn) ? stored.transposed() : stored);
}

bool TFFDecoder::CopyFrameToBitmap(QImage& bitmap, QSize size) {
    return d->convert(bitmap, size);
}

int64_t TFFDecoder::FramePTS() const {
    return d->framePts;
}

QString TFFDecoder::LastError() const {
    return d->lastError;
}
