#include "settings/picture_rules.h"

namespace {

struct Colours {
    QString matrix, primaries, transfer;
};

// The colours of the work images the extraction writes.
Colours work_colours(const PictureFacts& picture) {
    const QString bt709 = QStringLiteral("bt709");
    if (is_hdr(picture))
        return {bt709, bt709, bt709};
    if (picture.rgb)
        return {bt709, picture.primaries, picture.transfer};
    return {picture.matrix, picture.primaries, picture.transfer};
}

// The scale filter's name of a matrix it can convert from, empty for none.
QString scale_matrix(const QString& matrix) {
    if (matrix == QLatin1String("bt709") || matrix == QLatin1String("fcc") ||
        matrix == QLatin1String("smpte240m"))
        return matrix;
    if (matrix == QLatin1String("bt2020nc") || matrix == QLatin1String("bt2020c"))
        return QStringLiteral("bt2020");
    return {};
}

} // namespace

bool is_hdr(const PictureFacts& picture) {
    return picture.transfer == QLatin1String("smpte2084") ||
           picture.transfer == QLatin1String("arib-std-b67");
}

bool carries_matrix(const QString& codec) {
    return codec == QLatin1String("libx264") || codec == QLatin1String("h264") ||
           codec == QLatin1String("mpeg2video");
}

QString colour_options(const PictureFacts& picture, const QString& codec) {
    Colours c = work_colours(picture);
    if (!carries_matrix(codec) && !scale_matrix(c.matrix).isEmpty())
        c.matrix = QStringLiteral("bt470bg");
    // The one name FFmpeg's options spell differently from its own name of the value.
    if (c.transfer == QLatin1String("bt470bg"))
        c.transfer = QStringLiteral("gamma28");
    return QStringLiteral(" -colorspace %1 -color_primaries %2 -color_trc %3 -color_range tv")
        .arg(c.matrix, c.primaries, c.transfer);
}

QString matrix_piece(const PictureFacts& picture, const QString& codec) {
    const QString from = scale_matrix(work_colours(picture).matrix);
    if (carries_matrix(codec) || from.isEmpty())
        return {};
    // Full chroma and exact rounding: the plain path shifts saturated colours by a few levels.
    return QStringLiteral(",scale=in_color_matrix=%1:out_color_matrix=bt601:"
                          "flags=accurate_rnd+full_chroma_int")
        .arg(from);
}
