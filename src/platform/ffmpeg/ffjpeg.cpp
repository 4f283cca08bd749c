/*
 * Converts pictures to and from JPEG bytes with libavcodec's MJPEG codec. Both ways go through an
 * RGB32 frame and a YUV444P frame, converted by swscale with full-range BT.601 coefficients. The
 * unique_ptr wrappers free every libav object on each early return.
 */
#include "platform/ffmpeg/ffjpeg.h"

#include "platform/ffmpeg/ffdecoder_state.h"

#include <cstring>
#include <memory>

namespace {

// FFmpeg's quantiser scale: 2 keeps a 1080p frame at preview size within about 45 dB of its
// pixels at some 16 KB.
constexpr int kQuality = 2;

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Scaler = std::unique_ptr<SwsContext, ScalerFree>;

Frame frame_of(AVPixelFormat format, int width, int height) {
    Frame frame(av_frame_alloc());
    // Returns an empty pointer when allocation fails, which callers check before use.
    if (!frame)
        return {};
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // Aligned rows with room after them: swscale's SIMD code reads and writes whole blocks.
    if (av_frame_get_buffer(frame.get(), 64) < 0)
        return {};
    return frame;
}

// Full-range BT.601 both ways, as JPEG has it.
bool convert(const AVFrame* from, AVFrame* to) {
    bool fullRange = true;
    // The source format handed to swscale comes from ffdecoding::plain_pixel_format, given the
    // frame's format.
    const AVPixelFormat source = ffdecoding::plain_pixel_format(from->format, fullRange);
    const Scaler scaler(sws_getContext(from->width, from->height, source, to->width, to->height,
                                       AVPixelFormat(to->format), SWS_POINT | SWS_ACCURATE_RND,
                                       nullptr, nullptr, nullptr));
    if (!scaler)
        return false;
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // Both ranges are set to full, and brightness 0, contrast and saturation 1 << 16 (1.0 in 16.16
    // fixed point) leave the colours unchanged.
    sws_setColorspaceDetails(scaler.get(), bt601, 1, bt601, 1, 0, 1 << 16, 1 << 16);
    return sws_scale(scaler.get(), from->data, from->linesize, 0, from->height, to->data,
                     to->linesize) > 0;
}

} // namespace

namespace ffjpeg {

QByteArray pack(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width(), height = rgb.height();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    const Frame pixels = frame_of(AV_PIX_FMT_RGB32, width, height);
    const Frame yuv = frame_of(AV_PIX_FMT_YUV444P, width, height);
    // Each check is made after all allocations so that one early return covers every failure.
    if (rgb.isNull() || !codec || !pixels || !yuv)
        return {};
    // Rows are copied one by one because the frame's aligned line size can exceed width × 4 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels->data[0] + qsizetype(y) * pixels->linesize[0], rgb.constScanLine(y),
                    size_t(width) * 4);
    if (!convert(pixels.get(), yuv.get()))
        return {};
    const Codec encoder(avcodec_alloc_context3(codec));
    if (!encoder)
        return {};
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV444P;
    encoder->color_range = AVCOL_RANGE_JPEG;
    encoder->time_base = {1, 25};
    // Fixed-quantiser mode takes its scale from the frame's quality, which is why the frame gets
    // the same value below.
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * kQuality;
    yuv->quality = encoder->global_quality;
    const Packet packet(av_packet_alloc());
    // MJPEG codes each picture on its own, so one sent frame yields its packet without a flush.
    if (!packet || avcodec_open2(encoder.get(), codec, nullptr) < 0 ||
        avcodec_send_frame(encoder.get(), yuv.get()) < 0 ||
        avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
}

QImage unpack(const QByteArray& jpeg) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    const Packet packet(av_packet_alloc());
    const Frame yuv(av_frame_alloc());
    if (!codec || !packet || !yuv || jpeg.isEmpty() ||
        av_new_packet(packet.get(), int(jpeg.size())) < 0)
        return {};
    // av_new_packet gives the packet room for the whole JPEG plus FFmpeg's padding, so the copy
    // fits.
    std::memcpy(packet->data, jpeg.constData(), size_t(jpeg.size()));
    const Codec decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_open2(decoder.get(), codec, nullptr) < 0 ||
        avcodec_send_packet(decoder.get(), packet.get()) < 0 ||
        avcodec_receive_frame(decoder.get(), yuv.get()) < 0)
        return {};
    const Frame pixels = frame_of(AV_PIX_FMT_RGB32, yuv->width, yuv->height);
    if (!pixels || !convert(yuv.get(), pixels.get()))
        return {};
    // AV_PIX_FMT_RGB32 is the native-endian 0xAARRGGBB word that QImage::Format_RGB32 holds.
    return QImage(pixels->data[0], yuv->width, yuv->height, pixels->linesize[0],
                  QImage::Format_RGB32)
        .copy();
}

} // namespace ffjpeg
