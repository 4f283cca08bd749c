/*
 * Maps an output path's extension to an animated format and builds that format's pieces: codec
 * options, a GIF's two-input filter graph, a picture size within the width limit, and the texts
 * the user is shown about sound and frame rate. animated_rate_problem reaches animated_format
 * through the output's extension and judges only GIF outputs with a usable rate.
 */
#include "settings/animated_rules.h"

#include "source/loading_rules.h"

#include <cmath>

namespace {

constexpr double GIF_FASTEST = 50; // pictures a second: 2 hundredths each

} // namespace

const QString ANIMATED_EXTENSIONS = QStringLiteral("*.GIF;*.WEBP;");

AnimatedFormat animated_format(const QString& outputPath) {
    // Surrounding blanks and case are ignored, so " .GIF" is Gif.
    const QString ext = file_extension(outputPath).trimmed().toLower();
    if (ext == QLatin1String(".gif"))
        return AnimatedFormat::Gif;
    if (ext == QLatin1String(".webp"))
        return AnimatedFormat::Webp;
    return AnimatedFormat::None;
}

QString animated_extension(AnimatedFormat format) {
    switch (format) {
    case AnimatedFormat::Gif:
        return QStringLiteral(".gif");
    case AnimatedFormat::Webp:
        return QStringLiteral(".webp");
    case AnimatedFormat::None:
        break;
    }
    return {};
}

PictureSize within_width(int width, int height, int limit) {
    // A zero or negative width or limit returns the size unchanged, which also keeps the division
    // below from dividing by zero.
    if (width <= limit || width <= 0 || limit <= 0)
        return {width, height};
    // 1920 x 1080 at limit 480 gives 1080 * 480 / 1920 = 270; 4000 x 3 gives 0.36, rounded to 0
    // and raised to 1.
    const long scaled = std::lround(static_cast<double>(height) * limit / width);
    return {limit, static_cast<int>(std::max(1L, scaled))};
}

QString animated_codec_options(AnimatedFormat format) {
    switch (format) {
    case AnimatedFormat::Gif:
        return QStringLiteral(" -c:v gif -loop 0");
    case AnimatedFormat::Webp:
        return QStringLiteral(" -c:v libwebp_anim -lossless 0 -quality 80 -loop 0");
    case AnimatedFormat::None:
        break;
    }
    return {};
}

QString gif_filter_graph(const QString& chain) {
    // The chain's leading comma is dropped; an empty chain becomes FFmpeg's pass-through null
    // filter so each input still has a filter. Both inputs get the same filters, so the palette
    // comes from pictures like the ones it dithers.
    const QString filters = chain.isEmpty() ? QStringLiteral("null") : chain.mid(1);
    return QStringLiteral("[0:v]%1[clip];[1:v]%1,palettegen=stats_mode=full[palette];"
                          "[clip][palette]paletteuse=dither=sierra2_4a%2")
        .arg(filters, QLatin1String(GIF_PICTURES));
}

QString animated_sound_note(AnimatedFormat format, bool soundChosen) {
    if (format == AnimatedFormat::None || !soundChosen)
        return {};
    return QStringLiteral("A %1 file holds no sound, so the new file has none: the Sound Source, "
                          "Change Volume and Sound Tempo choices are ignored.")
        .arg(animated_extension(format));
}

QString animated_rate_problem(const OutputPictures& pictures) {
    if (animated_format(pictures.extension) != AnimatedFormat::Gif || pictures.rate.num <= 0 ||
        pictures.rate.den <= 0)
        return {};
    const double rate = static_cast<double>(pictures.rate.num) / pictures.rate.den;
    // Exactly 50 a second passes; 60000/1001, about 59.94, fails.
    if (rate <= GIF_FASTEST)
        return {};
    return QStringLiteral("A .gif file shows at most 50 pictures a second (browsers show faster "
                          "ones at 10 a second); this video has %1. Please save it as .webp to "
                          "keep every picture at its time.")
        .arg(QString::number(rate, 'g', 5));
}
