/*
 * Learns what a task's input holds before the ffmpeg program runs. probe first checks the option
 * values and any decoder names, resolves -f, and opens the file with the options FFmpeg would give
 * its demuxer. It records the file's start, the largest picture stream and the sound stream with
 * the most channels with their lengths. The input's time cuts and -vn/-an are applied after that.
 * sound_streams separately lists the audio stream indexes of a file.
 */
#include "platform/ffmpeg/ffinput.h"

#include "platform/ffmpeg/fferror.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace ffinput {
namespace {

std::optional<int64_t> duration_of(const AVFormatContext* ctx, const AVStream* st) {
    // Raw streams have only a guess from the bit rate, often off by a hundred times.
    if (ctx->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return std::nullopt;
    // Rescaled to AV_TIME_BASE, microseconds: 90000 ticks at a 1/90000 time base give 1000000; the
    // container's duration is already in that unit.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q);
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        return ctx->duration;
    return std::nullopt;
}

bool check_decoders(const std::vector<ffoptions::Option>& options, QString& error) {
    for (const ffoptions::Option& o : options) {
        const QString b = o.base();
        if (b != "c" && b != "codec" && b != "vcodec" && b != "acodec" && b != "scodec" &&
            b != "dcodec")
            continue;
        const QByteArray name = o.value.toUtf8();
        const AVCodecDescriptor* desc = avcodec_descriptor_get_by_name(name.constData());
        // A codec name such as "h264" passes through its descriptor when no decoder bears that
        // exact name; the first unknown name fails the whole check.
        if (!avcodec_find_decoder_by_name(name.constData()) &&
            !(desc && avcodec_find_decoder(desc->id))) {
            error = QString("Unknown decoder '%1'").arg(o.value);
            return false;
        }
    }
    return true;
}

// The options FFmpeg hands to the demuxer when it opens the file.
AVDictionary* demuxer_options(const std::vector<ffoptions::Option>& options) {
    AVDictionary* dict = nullptr;
    auto set = [&dict](const char* key, const QString& value) {
        av_dict_set(&dict, key, value.toUtf8().constData(), 0);
    };
    const bool rateGiven = ffoptions::last(options, {"framerate"}) != nullptr;
    for (const ffoptions::Option& o : options) {
        const QString b = o.base();
        // -r is passed as the demuxer's framerate only when no explicit -framerate was given, so
        // an explicit one wins.
        if (b == "r" && !rateGiven)
            set("framerate", o.value);
        else if (b == "s")
            set("video_size", o.value);
        else if (b == "pix_fmt")
            set("pixel_format", o.value);
        else if (b == "ar")
            set("sample_rate", o.value);
        else if (o.hasValue && o.specifier().isEmpty() && !ffoptions::is_program_option(b))
            set(o.name.toUtf8().constData(), o.value);
    }
    return dict;
}

} // namespace

bool probe(const QString& file, const std::vector<ffoptions::Option>& options,
           ffexpected::Input& facts, QString& error) {
    if (!ffoptions::check_values(options, error) || !check_decoders(options, error))
        return false;
    const AVInputFormat* format = nullptr;
    if (const ffoptions::Option* f = ffoptions::last(options, {"f"})) {
        format = av_find_input_format(f->value.toUtf8().constData());
        if (!format) {
            error = QString("Unknown input format: '%1'").arg(f->value);
            return false;
        }
    }
    AVDictionary* dict = demuxer_options(options);
    AVFormatContext* ctx = nullptr;
    int code = avformat_open_input(&ctx, QFile::encodeName(file).constData(), format, &dict);
    // The dictionary is freed right away, whatever entries the demuxer left in it unused.
    av_dict_free(&dict);
    if (code < 0) {
        error = QString("%1: %2").arg(file, av_error_text(code));
        return false;
    }
    // Reading stream info fills in stream durations and codec parameters that the header alone may
    // lack.
    code = avformat_find_stream_info(ctx, nullptr);
    if (code < 0) {
        error = QString("%1: %2").arg(file, av_error_text(code));
        avformat_close_input(&ctx);
        return false;
    }

    // The facts are reset here, so a failure above leaves the caller's struct as it was.
    facts = ffexpected::Input{};
    if (ctx->start_time != AV_NOPTS_VALUE)
        facts.origin = ctx->start_time;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            const int64_t area = int64_t(par->width) * par->height;
            // Only a strictly larger stream replaces the recorded one, so on a tie the file's
            // first stream stays.
            if (!facts.hasVideo || area > facts.videoArea) {
                facts.hasVideo = true;
                facts.videoArea = area;
                facts.videoDuration = duration_of(ctx, st);
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            const int channels = par->ch_layout.nb_channels;
            if (!facts.hasAudio || channels > facts.audioChannels) {
                facts.hasAudio = true;
                facts.audioChannels = channels;
                facts.audioDuration = duration_of(ctx, st);
            }
        }
    }
    avformat_close_input(&ctx);

    auto time = [&options](const char* name) -> std::optional<int64_t> {
        int64_t us = 0;
        // The last occurrence of an option counts; a value that does not parse counts as absent.
        if (const ffoptions::Option* o = ffoptions::last(options, {name}))
            if (ffoptions::parse_duration(o->value, us))
                return us;
        return std::nullopt;
    };
    facts.start = time("ss");
    facts.startEof = time("sseof");
    facts.limit = time("t");
    facts.stop = time("to");
    // -vn and -an only clear the flags; the recorded durations stay.
    if (ffoptions::has_flag(options, "vn"))
        facts.hasVideo = false;
    if (ffoptions::has_flag(options, "an"))
        facts.hasAudio = false;
    return true;
}

QVector<int> sound_streams(const QString& file) {
    QVector<int> streams;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, QFile::encodeName(file).constData(), nullptr, nullptr) < 0)
        return streams;
    if (avformat_find_stream_info(ctx, nullptr) >= 0)
        for (unsigned i = 0; i < ctx->nb_streams; ++i)
            if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                streams << int(i);
    avformat_close_input(&ctx);
    return streams;
}

} // namespace ffinput
