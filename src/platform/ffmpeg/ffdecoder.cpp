// The decoder's file: opening it, its streams and what they hold.
#include "platform/ffmpeg/ffdecoder_state.h"

#include "platform/ffmpeg/fflogcapture.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ffdecoding {

// Attached pictures, such as cover art, have the video type but are excluded, so they never become
// firstVideo.
bool is_video(const AVStream* stream) {
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// Reduces the stream's display matrix to a quarter turn and/or mirror. A missing or short matrix,
// a zero column, or any other angle gives the identity. For example, normalised a = 0, b = 1, c =
// -1, d = 0 becomes QTransform(0, 1, -1, 0), which swaps the axes.
QTransform display_transform(const AVStream* stream) {
    size_t size = 0;
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    // The display matrix is nine 32-bit entries (3 x 3); fewer bytes cannot hold one.
    if (!matrix || size < 9 * sizeof(int32_t))
        return {};
    // The 2 x 2 part, each column scaled to length 1 (a matrix may carry a scale as well).
    const double columns[2] = {std::hypot(double(matrix[0]), double(matrix[3])),
                               std::hypot(double(matrix[1]), double(matrix[4]))};
    if (columns[0] == 0 || columns[1] == 0)
        return {};
    const double a = matrix[0] / columns[0], b = matrix[1] / columns[1];
    const double c = matrix[3] / columns[0], d = matrix[4] / columns[1];
    // `one` accepts values within 0.001 of magnitude 1, so small rounding errors left after
    // normalising still count as 1.
    const auto one = [](double v) { return std::abs(std::abs(v) - 1) < 1e-3; };
    const auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
    // The display matrix maps (x, y) to (a x + c y, b x + d y), as QTransform(a, b, c, d) does.
    if (one(a) && one(d))
        return QTransform(sign(a), 0, 0, sign(d), 0, 0);
    // Ones off the diagonal mean the axes trade places, which is the form swaps_axes detects.
    if (one(b) && one(c))
        return QTransform(0, sign(b), sign(c), 0, 0, 0);
    return {};
}

// For the transforms display_transform builds, m11 is 0 exactly in the axis-swapping form; the
// identity and pure mirrors keep m11 = ±1.
bool swaps_axes(const QTransform& turn) {
    return turn.m11() == 0;
}

} // namespace ffdecoding

using namespace ffdecoding;

namespace {

// Negative values clamp to 0 and values above INT32_MAX to INT32_MAX, so 5000000000 becomes
// 2147483647.
int32_t clamp_to_int32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// Both a null name and "reserved" read as "unknown", matching the TPictureInfo defaults.
QString colour_name(const char* name) {
    return name && qstrcmp(name, "reserved") != 0 ? QString::fromLatin1(name)
                                                  : QStringLiteral("unknown");
}

// Only the four two-field orders count; progressive and unknown orders do not.
bool interlaced_order(AVFieldOrder order) {
    return order == AV_FIELD_TT || order == AV_FIELD_BB || order == AV_FIELD_TB ||
           order == AV_FIELD_BT;
}

} // namespace

TFFDecoder::TFFDecoder() : d(std::make_unique<State>()) {}

TFFDecoder::~TFFDecoder() = default;

// The container is opened, its streams probed and counted, and a decoder opened for the first
// video stream, whose timing is then measured. Each failure after the container opens closes it
// again before fail records the error, so a failed open leaves no file open.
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
    // A file with no streams at all counts as invalid data rather than as an empty success.
    if (d->format->nb_streams == 0) {
        d->close();
        return d->fail(AVERROR_INVALIDDATA);
    }
    for (unsigned i = 0; i < d->format->nb_streams; ++i) {
        const AVStream* stream = d->format->streams[i];
        if (is_video(stream)) {
            // The count is tested before it is incremented, so only the first matching stream sets
            // firstVideo.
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
    // Each successful open resets the chosen audio stream to the first one.
    d->chosenAudio = d->firstAudio;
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

int TFFDecoder::ChosenAudioStream() const {
    return d->chosenAudio;
}

// `number` counts audio streams only. With streams video, audio, audio, number 1 skips index 1 and
// picks index 2; a number that is too large leaves chosenAudio unchanged.
bool TFFDecoder::ChooseAudioStream(int number) {
    if (!d->format || number < 0)
        return false;
    for (unsigned i = 0; i < d->format->nb_streams; ++i)
        if (d->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && number-- == 0) {
            d->chosenAudio = int(i);
            return true;
        }
    return false;
}

TFileStreamInfo TFFDecoder::GetFileStreamInfo() const {
    TFileStreamInfo info;
    if (!d->format)
        return info;
    // A container duration estimated from the bit rate gives way to the measured span of the video
    // pictures when that span is positive; otherwise Duration stays DURATION_UNKNOWN.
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
    // Sizes are reported as displayed, so a quarter-turned stream stored as 1920x1080 reports
    // 1080x1920.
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
    if (!d->format || d->chosenAudio < 0)
        return info;
    const AVCodecParameters* audio = d->format->streams[d->chosenAudio]->codecpar;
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
    // Called only for its effect on FullRange: a YUVJ format marks the picture as full range even
    // when color_range does not.
    plain_pixel_format(video->format, info.FullRange); // the "J" formats are full range
    const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(AVPixelFormat(video->format));
    // Palette formats are counted as RGB too.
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
        // A negative avio_size means the size is unknown, so the line is left out.
        if (size >= 0)
            lines << "File Size: " + QString::number(size);
    }
    // The output of av_dump_format is collected by fflog::capture_info, and its result is added
    // after the lines above.
    lines << fflog::capture_info([&] { av_dump_format(d->format, 0, d->format->url, 0); });
    return lines.join('\n');
}

int64_t TFFDecoder::InputSeekBefore(int64_t positionUs) const {
    if (!d->format || d->firstVideo < 0)
        return 0;
    // positionUs counts from the first picture, so the stream's start time is added to express it
    // in the file's own clock.
    return ffsourcetiming::input_seek_before(d->fileName, d->firstVideo,
                                             d->timing.start + positionUs);
}

QString TFFDecoder::LastError() const {
    return d->lastError;
}
