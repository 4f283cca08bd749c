#pragma once
// The decoder's state, shared by its parts: opening and describing a file (ffdecoder.cpp),
// seeking and searching for a picture (ffdecoder_search.cpp) and converting the picture
// (ffdecoder_picture.cpp).

#include "platform/ffmpeg/ffdecoder.h"
#include "platform/ffmpeg/fferror.h"
#include "platform/ffmpeg/ffsourcetiming.h"

#include <QImage>
#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace ffdecoding {

// Cover art is carried as a one-picture video stream; it is no picture to reverse.
bool is_video(const AVStream* stream);
// swscale wants the range apart from the pixel format; the "J" formats are the full-range
// twins of the plain ones.
AVPixelFormat plain_pixel_format(int format, bool& fullRange);
// The turn a stream's display matrix asks for when it is made of quarter turns and mirrors,
// as a transform of picture coordinates; identity for none. The `ffmpeg` program turns the
// pictures it decodes by the same matrix, so the extracted frames are the displayed picture.
// Other angles it turns within the stored size, which the previews leave alone.
QTransform display_transform(const AVStream* stream);
bool swaps_axes(const QTransform& turn);

} // namespace ffdecoding

struct TFFDecoder::State {
    AVFormatContext* format = nullptr;
    QString fileName;
    int videoCount = 0, audioCount = 0;
    int firstVideo = -1, firstAudio = -1;
    int chosenAudio = -1; // the sound stream a job takes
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
        firstVideo = firstAudio = chosenAudio = -1;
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
        turn = ffdecoding::display_transform(stream);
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

    // Where the stream's times count from: its first picture that decodes.
    int64_t origin(const AVStream* stream) const {
        return stream->start_time != AV_NOPTS_VALUE ? timing.startTicks : 0;
    }

    int64_t microsecondsFromStart(int64_t timestamp, const AVStream* stream) const {
        return av_rescale_q(timestamp - origin(stream), stream->time_base, AV_TIME_BASE_Q);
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
