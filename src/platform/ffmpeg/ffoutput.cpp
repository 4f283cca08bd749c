#include "platform/ffmpeg/ffoutput.h"

#include "platform/ffmpeg/fffilters.h"

#include <QFile>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/parseutils.h>
}

namespace ffoutput {
namespace {

using ffoptions::Option;

// The media type a codec or filter option is meant for, from its name and specifier.
AVMediaType media_of(const Option& o) {
    const QString b = o.base();
    QChar kind = o.specifier().isEmpty() ? QChar() : o.specifier()[0];
    if (b == "vcodec" || b == "vf")
        kind = 'v';
    else if (b == "acodec" || b == "af")
        kind = 'a';
    else if (b == "scodec")
        kind = 's';
    else if (b == "dcodec")
        kind = 'd';
    switch (kind.unicode()) {
    case 'v':
    case 'V':
        return AVMEDIA_TYPE_VIDEO;
    case 'a':
        return AVMEDIA_TYPE_AUDIO;
    case 's':
        return AVMEDIA_TYPE_SUBTITLE;
    case 'd':
        return AVMEDIA_TYPE_DATA;
    default:
        return AVMEDIA_TYPE_UNKNOWN;
    }
}

bool is_codec_option(const QString& b) {
    return b == "c" || b == "codec" || b == "vcodec" || b == "acodec" || b == "scodec" ||
           b == "dcodec";
}

const AVCodec* find_encoder(const QString& value) {
    const QByteArray name = value.toUtf8();
    const AVCodec* codec = avcodec_find_encoder_by_name(name.constData());
    // like ffmpeg, a codec's name ("flv1") stands for its encoder ("flv")
    if (!codec)
        if (const AVCodecDescriptor* desc = avcodec_descriptor_get_by_name(name.constData()))
            codec = avcodec_find_encoder(desc->id);
    return codec;
}

bool check_encoders(const std::vector<Option>& options, QString& error) {
    for (const Option& o : options) {
        if (!is_codec_option(o.base()) || o.value == "copy")
            continue;
        const AVCodec* codec = find_encoder(o.value);
        if (!codec) {
            error = QString("Unknown encoder '%1'").arg(o.value);
            return false;
        }
        const AVMediaType wanted = media_of(o);
        if (wanted != AVMEDIA_TYPE_UNKNOWN && codec->type != wanted) {
            error = QString("Invalid encoder type '%1'").arg(o.value);
            return false;
        }
    }
    return true;
}

bool check_filters(const std::vector<Option>& options, QString& error) {
    for (const Option& o : options) {
        const QString b = o.base();
        if (b != "vf" && b != "af" && b != "filter")
            continue;
        const AVMediaType type = media_of(o);
        const fffilters::Media media = type == AVMEDIA_TYPE_VIDEO   ? fffilters::Media::Video
                                       : type == AVMEDIA_TYPE_AUDIO ? fffilters::Media::Audio
                                                                    : fffilters::Media::Any;
        if (!fffilters::check_chain(o.value, media, error))
            return false;
    }
    return true;
}

// The last filter chain given for one media type.
QString chain_for(const std::vector<Option>& options, AVMediaType type) {
    QString chain;
    for (const Option& o : options) {
        const QString b = o.base();
        if ((b == "vf" || b == "af" || b == "filter") && media_of(o) == type)
            chain = o.value;
    }
    return chain;
}

bool for_video(const Option& o) {
    return o.specifier().isEmpty() || o.specifier().startsWith('v');
}

// How long "-frames:v N" pictures last at the output's "-r" rate; none without either.
std::optional<int64_t> frames_time(const std::vector<Option>& options) {
    const Option* frames = nullptr;
    const Option* rate = nullptr;
    for (const Option& o : options) {
        const QString b = o.base();
        if (b == "vframes" || (b == "frames" && for_video(o)))
            frames = &o;
        else if (b == "r" && for_video(o))
            rate = &o;
    }
    AVRational r{0, 1};
    bool counted = false;
    const qlonglong count = frames ? frames->value.toLongLong(&counted) : 0;
    if (!counted || count < 0 || !rate ||
        av_parse_video_rate(&r, rate->value.toUtf8().constData()) < 0 || r.num <= 0 || r.den <= 0)
        return std::nullopt;
    return av_rescale_q(count, av_inv_q(r), AV_TIME_BASE_Q);
}

// "-map 1:a:0", "-map 0:3", "-map 0": the input and the kind of stream it takes; none for a
// negative map or one of another form.
std::optional<ffexpected::Map> map_of(const QString& value) {
    const QStringList parts = value.split(u':');
    bool isNumber = false;
    const int input = parts.value(0).toInt(&isNumber);
    if (!isNumber || input < 0)
        return std::nullopt;
    using Kind = ffexpected::Map::Kind;
    const QString kind = parts.value(1);
    if (kind == "v" || kind == "V")
        return ffexpected::Map{input, Kind::Video};
    if (kind == "a")
        return ffexpected::Map{input, Kind::Audio};
    if (kind.isEmpty() || kind.front().isDigit())
        return ffexpected::Map{input, Kind::Any};
    return ffexpected::Map{input, Kind::Other};
}

const AVOutputFormat* guessed_format(const QByteArray& file, const std::vector<Option>& options) {
    if (const Option* f = ffoptions::last(options, {"f"}))
        return av_guess_format(f->value.toUtf8().constData(), nullptr, nullptr);
    return av_guess_format(nullptr, file.constData(), nullptr);
}

bool names_video_encoder(const Option& o) {
    return is_codec_option(o.base()) && media_of(o) != AVMEDIA_TYPE_AUDIO &&
           media_of(o) != AVMEDIA_TYPE_SUBTITLE && media_of(o) != AVMEDIA_TYPE_DATA;
}

// The video encoder ffmpeg uses for this output: the one the options name, or else the
// container's default for the file; null for none or a stream copy.
const AVCodec* video_encoder(const QByteArray& file, const AVOutputFormat* format,
                             const std::vector<Option>& options) {
    if (ffoptions::has_flag(options, "vn"))
        return nullptr;
    QString named;
    for (const Option& o : options)
        if (names_video_encoder(o))
            named = o.value;
    if (named == "copy")
        return nullptr;
    if (!named.isEmpty())
        return find_encoder(named);
    return avcodec_find_encoder(
        av_guess_codec(format, nullptr, file.constData(), nullptr, AVMEDIA_TYPE_VIDEO));
}

bool takes_yuv420p(const AVCodec* encoder) {
    if (!encoder->pix_fmts)
        return false;
    for (const AVPixelFormat* f = encoder->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_YUV420P)
            return true;
    return false;
}

} // namespace

bool plan(const QString& file, const std::vector<Option>& options, ffexpected::Output& out,
          QString& error) {
    if (!ffoptions::check_values(options, error) || !check_encoders(options, error) ||
        !check_filters(options, error))
        return false;
    const QByteArray name = QFile::encodeName(file);
    const AVOutputFormat* format = guessed_format(name, options);
    if (!format) {
        if (const Option* f = ffoptions::last(options, {"f"}))
            error = QString("Requested output format '%1' is not a suitable output format")
                        .arg(f->value);
        else
            error = QString("Unable to find a suitable output format for '%1'").arg(file);
        return false;
    }

    out = ffexpected::Output{};
    out.videoPossible = !ffoptions::has_flag(options, "vn") &&
                        av_guess_codec(format, nullptr, name.constData(), nullptr,
                                       AVMEDIA_TYPE_VIDEO) != AV_CODEC_ID_NONE;
    out.audioPossible = !ffoptions::has_flag(options, "an") &&
                        av_guess_codec(format, nullptr, name.constData(), nullptr,
                                       AVMEDIA_TYPE_AUDIO) != AV_CODEC_ID_NONE;
    out.videoFactor = fffilters::time_factor(chain_for(options, AVMEDIA_TYPE_VIDEO));
    out.audioFactor = fffilters::time_factor(chain_for(options, AVMEDIA_TYPE_AUDIO));
    auto time = [&options](const char* option) -> std::optional<int64_t> {
        int64_t us = 0;
        if (const Option* o = ffoptions::last(options, {option}))
            if (ffoptions::parse_duration(o->value, us))
                return us;
        return std::nullopt;
    };
    out.start = time("ss");
    out.limit = time("t");
    out.stop = time("to");
    out.shortest = ffoptions::has_flag(options, "shortest");
    out.copyts = ffoptions::has_flag(options, "copyts");
    out.videoFrames = frames_time(options);
    out.audioEndless = fffilters::pads_without_end(chain_for(options, AVMEDIA_TYPE_AUDIO));
    for (const Option& o : options)
        if (o.base() == "map")
            if (const std::optional<ffexpected::Map> map = map_of(o.value))
                out.maps.push_back(*map);
    return true;
}

QString default_video_codec(const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    const AVOutputFormat* format = av_guess_format(nullptr, name.constData(), nullptr);
    if (!format)
        return {};
    const AVCodecID codec =
        av_guess_codec(format, nullptr, name.constData(), nullptr, AVMEDIA_TYPE_VIDEO);
    return codec == AV_CODEC_ID_NONE ? QString() : QString::fromLatin1(avcodec_get_name(codec));
}

bool default_audio_encoder_available(const QString& extension) {
    const QByteArray name = QByteArray("x") + extension.toUtf8();
    const AVOutputFormat* format = av_guess_format(nullptr, name.constData(), nullptr);
    return format && avcodec_find_encoder(format->audio_codec) != nullptr;
}

int x264_frame_threads(int cores) {
    return cores >= 1 && cores < 4 ? cores * 5 / 2 : 0;
}

QStringList own_arguments(const QString& file, const std::vector<Option>& options) {
    const QByteArray name = QFile::encodeName(file);
    const AVOutputFormat* format = guessed_format(name, options);
    const AVCodec* encoder = format ? video_encoder(name, format, options) : nullptr;
    if (!encoder)
        return {};
    const QLatin1StringView encoderName(encoder->name);
    QStringList args;
    const bool images = qstrcmp(format->name, "image2") == 0;
    if (encoderName == QLatin1String("mjpeg") && images) {
        // JPEG images keep the picture's own YUV range: FFmpeg marks limited-range JPEGs as
        // such and reads them back unchanged, so frames that go out and back in as images are
        // not converted to full range and back, which costs a quarter of the writing and
        // loses levels.
        if (!ffoptions::last(options, {"strict"}))
            args << "-strict"
                 << "unofficial";
        // The standard Huffman tables instead of ones fitted to each picture: the images are
        // a tenth larger and about a tenth faster to write, and decode to the same pixels.
        if (!ffoptions::last(options, {"huffman"}))
            args << "-huffman"
                 << "default";
    }
    // Videos are 8-bit 4:2:0: browsers, phones, TVs and QuickTime refuse H.264 in 4:2:2 or
    // 4:4:4, and DVD players MPEG-2 in 4:2:2, which the encoders would otherwise make of such
    // pictures. A full-range picture is converted to the limited range on the way.
    if (!images && encoder->id != AV_CODEC_ID_MJPEG && takes_yuv420p(encoder) &&
        !ffoptions::last(options, {"pix_fmt"}))
        args << "-pix_fmt"
             << "yuv420p";
    if (encoderName == QLatin1String("libx264") && !ffoptions::last(options, {"threads"}))
        if (const int threads = x264_frame_threads(QThread::idealThreadCount()); threads > 0)
            args << "-threads:v" << QString::number(threads);
    return args;
}

} // namespace ffoutput
