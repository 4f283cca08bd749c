// The output option text of the assembly, declared in output_rules.h.
#include "settings/output_rules.h"

#include "source/loading_rules.h"

#include <algorithm>
#include <cmath>

namespace {

struct SizeText {
    QString width, height;
};

QString pair_text(const QString& a, const QString& b) {
    return a + QLatin1Char(':') + b;
}

SizeText adjusted(const QString& width, const QString& height, const QString& outputPath,
                  const QString& infoText) {
    const QString size = ffframesize_rule(width, height, outputPath, infoText);
    // The rule's result is read as "width:height": "1280:720" gives "1280" and "720".
    return {size.section(QLatin1Char(':'), 0, 0), size.section(QLatin1Char(':'), 1, 1)};
}

int next_even(int value) {
    // Odd values go up by one, so 719 becomes 720; even ones are kept.
    return value % 2 != 0 ? value + 1 : value;
}

QString codec_options(const AssemblySettings& settings, const SourceFacts& source) {
    const QString sourceExt = file_extension(settings.sourcePath).toLower();
    const QString outputExt = file_extension(settings.outputPath).toLower();
    QString text = ffcodec_rule(settings.outputPath, source);
    // An output whose extension differs from the source's gets quality 0 for both streams and no
    // bit rate; only a same-extension output can take the source's video bit rate.
    if (sourceExt != outputExt)
        return text + QStringLiteral(" -q:v 0 -q:a 0");
    if (const int32_t bitRate = output_video_bit_rate(settings, source); bitRate > 0)
        text += QStringLiteral(" -b:v ") + QString::number(bitRate);
    else
        text += QStringLiteral(" -q:v 0");
    // Audio quality is added for a same-extension output only when its extension is in the output
    // list.
    if (extension_in_list(outputExt, OUTPUT_EXTENSIONS))
        text += QStringLiteral(" -q:a 0");
    return text;
}

struct SizePieces {
    QString filter;            // for the video filter chain
    QString aspect;            // for the output option text
    int width = 0, height = 0; // of the output's pictures
};

SizePieces padded_size(const AssemblySettings& settings, const SourceFacts& source,
                       const SizeText& size) {
    // The ratios compare what the user typed with the source, before any container rule.
    const double rw = whole_number(settings.customWidthText) / static_cast<double>(source.width);
    // rw and rh say how far each typed side scales the source; the smaller one is the side that
    // fills the frame. Source 1920 x 1080 typed as 1280 x 1024 gives rw 0.67 and rh 0.95, so the
    // first branch scales to 1280 x 720 and pads (1024 - 720) / 2 = 152 rows above.
    const double rh = whole_number(settings.customHeightText) / static_cast<double>(source.height);
    // Both the filter and the -aspect text use the evened sizes, so 1281 x 721 becomes 1282 x 722.
    const int width = next_even(whole_number(size.width));
    const int height = next_even(whole_number(size.height));
    const QString w = QString::number(width);
    const QString h = QString::number(height);
    QString filter;
    if (rw < rh)
        filter =
            QStringLiteral(",scale=%1:%1/(iw/ih),pad=%1:%2:0:(oh-ow/(iw/ih))/2:black").arg(w, h);
    else if (rw > rh)
        filter =
            QStringLiteral(",scale=%2*(iw/ih):%2,pad=%1:%2:(ow-oh*(iw/ih))/2:0:black").arg(w, h);
    else
        filter = QStringLiteral(",scale=") + pair_text(w, h);
    return {filter, QStringLiteral(" -aspect ") + pair_text(w, h), width, height};
}

SizePieces scaled(const SizeText& size) {
    const QString pair = pair_text(size.width, size.height);
    // The filter and the aspect text carry the same pair, and the size fields are parsed from it.
    return {QStringLiteral(",scale=") + pair, QStringLiteral(" -aspect ") + pair,
            whole_number(size.width), whole_number(size.height)};
}

SizePieces frame_size(const AssemblySettings& settings, const SourceFacts& source) {
    const QString& output = settings.outputPath;
    switch (settings.frameSize) {
    case FrameSizeMode::Original: {
        const QString w = QString::number(source.width);
        const QString h = QString::number(source.height);
        const SizeText size = adjusted(w, h, output, source.infoText);
        // When the container rule keeps the source's size, there is neither a scale filter nor an
        // -aspect option.
        if (size.width == w && size.height == h)
            return {{}, {}, source.width, source.height};
        return scaled(size);
    }
    case FrameSizeMode::Custom: {
        const SizeText size =
            adjusted(QString::number(settings.customWidth), QString::number(settings.customHeight),
                     output, source.infoText);
        if (settings.pad)
            return padded_size(settings, source, size);
        return scaled(size);
    }
    case FrameSizeMode::Crop: {
        // The crop's size is the distance between its edges, so left 100 and right 740 give 640;
        // its offset is the left and top edge as chosen, and it has no -aspect option.
        const SizeText size = adjusted(QString::number(settings.cropRight - settings.cropLeft),
                                       QString::number(settings.cropBottom - settings.cropTop),
                                       output, source.infoText);
        return {QStringLiteral(",crop=%1:%2:%3:%4")
                    .arg(size.width, size.height)
                    .arg(settings.cropLeft)
                    .arg(settings.cropTop),
                {},
                whole_number(size.width),
                whole_number(size.height)};
    }
    }
    // Reached only for a frameSize outside the three handled modes: no filter, no aspect text,
    // size 0 x 0.
    return {};
}

// The frame-size pieces; outputs outside the output list keep the source's size.
SizePieces output_size(const AssemblySettings& settings, const SourceFacts& source) {
    if (!extension_in_list(file_extension(settings.outputPath), OUTPUT_EXTENSIONS))
        return {{}, {}, source.width, source.height};
    return frame_size(settings, source);
}

// The output's video codec: the last one the codec options name, else the container's own.
QString video_codec(const QString& codecOptions, const QString& containerCodec) {
    const QString option = QStringLiteral(" -c:v ");
    const qsizetype at = codecOptions.lastIndexOf(option);
    if (at < 0)
        return containerCodec;
    // The name runs from after the last " -c:v " to the next space, so " -c:v mpeg4 -q:v 0" gives
    // "mpeg4".
    return codecOptions.mid(at + option.size()).section(QLatin1Char(' '), 0, 0);
}

QString filter_option(const char* option, const QString& chain) {
    if (chain.trimmed().isEmpty())
        return {};
    // A blank chain writes no option; a leading comma is dropped, so ",apad,volume=0.5" becomes "
    // -af apad,volume=0.5".
    return QLatin1String(option) + (chain.startsWith(QLatin1Char(',')) ? chain.mid(1) : chain);
}

OutputPictures pictures_of(const AssemblySettings& settings, const SourceFacts& source,
                           const QString& codec, const SizePieces& size, int64_t segmentFrames) {
    OutputPictures pictures;
    pictures.extension = file_extension(settings.outputPath).trimmed();
    pictures.videoCodec = codec;
    pictures.rate = {source.rateNum, source.rateDen};
    pictures.width = size.width;
    pictures.height = size.height;
    // A slower motion stretches the pictures' times, and with them any drift of their rate.
    const double stretch = settings.changeMotion ? motion_factor(settings.motion) : 1.0;
    // The stretch never drops below 1, so a faster motion leaves the count as it is; a factor of
    // 2.5 turns 1000 frames into 2500, rounded up.
    pictures.frames = static_cast<int64_t>(std::ceil(segmentFrames * std::max(stretch, 1.0)));
    return pictures;
}

} // namespace

OutputPictures output_pictures(const AssemblySettings& settings, const SourceFacts& source,
                               int64_t segmentFrames) {
    const QString codec =
        video_codec(codec_options(settings, source), settings.containerVideoCodec);
    return pictures_of(settings, source, codec, output_size(settings, source), segmentFrames);
}

int32_t output_video_bit_rate(const AssemblySettings& settings, const SourceFacts& source) {
    const bool sameExtension = file_extension(settings.sourcePath).toLower() ==
                               file_extension(settings.outputPath).toLower();
    // A video bit rate above the file's whole bit rate is not used; 0 makes codec_options write
    // -q:v 0 instead.
    const bool usable = source.videoBitRate > 0 && source.videoBitRate <= source.fileBitRate;
    return sameExtension && usable ? source.videoBitRate : 0;
}

QString assembly_output_options(const AssemblySettings& settings, const SourceFacts& source) {
    QString options = QStringLiteral(" -y");
    QString videoChain;
    // The sound lasts as long as the pictures: what is left of it after they end is cut (by the
    // output's time), and where it ends first, silence follows. Padded before the tempo
    // changes it, so the tempo filter gets enough of a short sound to work on.
    QString audioChain = settings.sound == SoundSource::Mute ? QString() : QStringLiteral(",apad");

    // The volume is passed as a factor, 150 percent as 1.5.
    if (settings.changeVolume)
        audioChain += QStringLiteral(",volume=") + number_text(settings.volume / 100.0);
    // A tempo or motion of 100 adds no piece, whether or not its choice is on.
    if (settings.changeTempo && settings.tempo != 100)
        audioChain += tempo_piece(settings.tempo);
    if (settings.changeMotion && settings.motion != 100)
        videoChain += motion_piece(settings.motion);
    if (settings.sound != SoundSource::Mute)
        audioChain += sound_timing_piece(settings.outputPath);

    const QString codecs = codec_options(settings, source);
    // The codec is found once and shared, so the timing, codec-limit, colour and matrix pieces
    // agree with the codec options written just before them.
    const QString codec = video_codec(codecs, settings.containerVideoCodec);
    const SizePieces size = output_size(settings, source);
    options += codecs;
    options += timing_options(settings.outputPath, codec);
    // The limit options read no frame count, so 0 frames is passed here.
    options += codec_limit_options(pictures_of(settings, source, codec, size, 0));
    options += colour_options(source.picture, codec);

    // The size filter follows any motion piece and precedes the matrix piece.
    videoChain += size.filter;
    options += size.aspect;
    videoChain += matrix_piece(source.picture, codec);

    // Both filter options come last, after every codec, timing, colour and aspect option.
    options += filter_option(" -vf ", videoChain);
    options += filter_option(" -af ", audioChain);
    return options;
}
