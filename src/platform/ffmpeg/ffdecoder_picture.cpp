// The decoder's picture, converted to an RGB image the size asked for.
#include "platform/ffmpeg/ffdecoder_state.h"

namespace ffdecoding {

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

} // namespace ffdecoding

using namespace ffdecoding;

namespace {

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

} // namespace

bool TFFDecoder::State::convert(const AVFrame* frame, QImage& bitmap, QSize size) {
    if (!frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return fail("No picture has been decoded");
    if (size.width() <= 0 || size.height() <= 0)
        return fail(AVERROR(EINVAL));
    // swscale converts the picture as stored; the turn to the displayed picture follows.
    const QSize stored = swaps_axes(turn) ? size.transposed() : size;
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plain_pixel_format(frame->format, fullRange);
    // Area averaging keeps a strong reduction (1920 to 356) from flickering; swscale's
    // scaled path only converts colours exactly with full chroma and accurate rounding.
    const bool scaled = stored != QSize(frame->width, frame->height);
    const int method = scaled ? SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : SWS_BILINEAR;
    SwsContext* context =
        sws_getCachedContext(scaler, frame->width, frame->height, source, stored.width(),
                             stored.height(), AV_PIX_FMT_RGB32, method, nullptr, nullptr, nullptr);
    if (!context) {
        scaler = nullptr;
        return fail(AVERROR(EINVAL));
    }
    // The picture's own matrix and range, as far as it tells them; BT.601 otherwise.
    const int colorspace =
        frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame->colorspace;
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
    const int rows = sws_scale(context, frame->data, frame->linesize, 0, frame->height, destination,
                               destinationStride);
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
    return d->convert(d->picture, bitmap, swaps_axes(d->turn) ? stored.transposed() : stored);
}

bool TFFDecoder::CopyFrameToBitmap(QImage& bitmap, QSize size) {
    return d->convert(d->picture, bitmap, size);
}

TKeptPicture TFFDecoder::KeepPicture() const {
    TKeptPicture kept;
    if (!d->picture->buf[0])
        return kept;
    AVFrame* copy = av_frame_clone(d->picture);
    if (!copy)
        return kept;
    kept.frame_ = std::shared_ptr<AVFrame>(copy, [](AVFrame* f) { av_frame_free(&f); });
    kept.pts_ = d->framePts;
    return kept;
}

bool TFFDecoder::CopyKeptToBitmap(const TKeptPicture& kept, QImage& bitmap, QSize size) {
    if (kept.IsNull())
        return d->fail("No picture has been kept");
    if (size.isEmpty()) {
        const QSize stored(kept.frame_->width, kept.frame_->height);
        size = swaps_axes(d->turn) ? stored.transposed() : stored;
    }
    return d->convert(kept.frame_.get(), bitmap, size);
}
