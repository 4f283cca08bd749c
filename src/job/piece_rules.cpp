/*
 * Takes option text apart into name and value pairs and rebuilds it for the pieces and the join,
 * and does the pieces' arithmetic. That covers their ranges from the segment's end, their step and
 * output counts at a changed motion, each piece's extraction, a bit-rate cap and the concat list.
 * Words are split on spaces. Each option is a dash and a name, followed by one value word unless
 * it is a listed flag.
 */
#include "job/piece_rules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

bool motion_changed(const AssemblySettings& settings) {
    // Unchanged, 100 % or a motion of zero or less all count as no change, which also keeps 0 out
    // of the division below.
    return settings.changeMotion && settings.motion != 100 && settings.motion > 0;
}

// The motion factor in hundredths, as motion_factor cuts it: 50 for 200 %.
int64_t motion_hundredths(const AssemblySettings& settings) {
    // Integer division truncates: 200 % gives 50, 50 % gives 200, 300 % gives 33.
    return motion_changed(settings) ? 10000 / settings.motion : 100;
}

// Options of the assembly that take no value.
bool is_flag(const QString& name) {
    static const QStringList flags{"y", "n", "an", "vn", "sn", "dn", "shortest"};
    return flags.contains(name);
}

bool is_sound_option(const QString& name) {
    static const QStringList sound{"ar", "ac", "af", "acodec", "ab", "aq", "atag"};
    const QString base = name.section(u':', 0, 0);
    const QString specifier = name.section(u':', 1);
    // A stream specifier starting with a makes any option a sound one. c:a and b:a go to the
    // sound, while c:v and filter:v do not.
    return sound.contains(base) || specifier.startsWith(u'a');
}

struct Option {
    QString name, value;
    bool flag = false;
};

QVector<Option> options_of(const QString& text) {
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QVector<Option> options;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // The name drops the word's first character, the dash.
        Option o{words[i].mid(1), {}, is_flag(words[i].mid(1))};
        // A non-flag at the very end of the text keeps an empty value.
        if (!o.flag && i + 1 < words.size())
            o.value = words[++i];
        options << o;
    }
    return options;
}

QString text_of(const Option& o) {
    return QStringLiteral(" -") + o.name + (o.flag ? QString() : QStringLiteral(" ") + o.value);
}

QString seconds_text(int64_t us) {
    // Whole seconds and six digits of microseconds: 1500000 gives "1.500000".
    return QString::asprintf("%lld.%06lld", static_cast<long long>(us / 1000000),
                             static_cast<long long>(us % 1000000));
}

} // namespace

QVector<PieceRange> piece_ranges(int64_t frames, int64_t pieceFrames) {
    if (frames <= 0)
        return {};
    if (pieceFrames <= 0 || pieceFrames >= frames)
        return {{0, frames}};
    QVector<PieceRange> pieces;
    // Cuts from the end backwards. With frames 10 and pieceFrames 4 this gives {6,4}, {2,4},
    // {0,2}: the first piece is the segment's last four pictures, and the last piece keeps the two
    // left over.
    for (int64_t end = frames; end > 0; end -= pieceFrames) {
        const int64_t first = std::max<int64_t>(0, end - pieceFrames);
        pieces.append({first, end - first});
    }
    return pieces;
}

int64_t piece_step(const AssemblySettings& settings) {
    // At 200 % the hundredths are 50, gcd(50,100) is 50 and the step is 2, two pictures making one
    // output picture. At 150 % the hundredths are 66, the gcd is 2 and the step is 50. Without a
    // change it is 100/100, which is 1.
    return 100 / std::gcd<int64_t>(motion_hundredths(settings), 100);
}

int64_t piece_output_pictures(int64_t count, const AssemblySettings& settings, int repeats) {
    // Repeats below 1 count as 1. With 10 pictures, 2 repeats and 200 % the result is 10·2·50/100,
    // which is 10; the division truncates.
    return count * std::max(1, repeats) * motion_hundredths(settings) / 100;
}

Extraction piece_extraction(const Extraction& whole, const PieceRange& range, int64_t seekUs) {
    Extraction e = whole;
    e.firstFrame = whole.firstFrame + range.first;
    e.frames = range.count;
    // The trim starts GRID_TOLERANCE grid steps ahead of the piece's first picture, measured from
    // the whole extraction's origin.
    e.trimUs = whole.originUs + grid_time(e.firstFrame, whole.rate) -
               grid_time(GRID_TOLERANCE, whole.rate);
    // An extraction that counts pictures never seeks; otherwise a negative seek point is held at
    // 0.
    e.seekUs = whole.countPictures ? 0 : std::max<int64_t>(0, seekUs);
    return e;
}

SplitOptions split_assembly_options(const QString& text) {
    SplitOptions split;
    for (const Option& o : options_of(text)) {
        // The pieces and the join each add their own " -y".
        if (o.name == QLatin1String("y"))
            continue;
        if (o.name == QLatin1String("f"))
            split.container += text_of(o);
        else if (is_sound_option(o.name))
            split.sound += text_of(o);
        else
            split.pictures += text_of(o);
    }
    return split;
}

QString with_rate_filter(const QString& options, const QString& rate) {
    const QString filter = QStringLiteral("fps=") + rate;
    QString text;
    bool added = false;
    for (Option o : options_of(options)) {
        if (o.name == QLatin1String("vf") || o.name == QLatin1String("filter:v")) {
            // Appends to the existing chain: " -vf scale=640:-2" with rate 25 becomes " -vf
            // scale=640:-2,fps=25".
            o.value += u',' + filter;
            added = true;
        }
        text += text_of(o);
    }
    // Without a chain: " -vf fps=25" is added at the end.
    return added ? text : text + QStringLiteral(" -vf ") + filter;
}

QString rate_option(const QString& options) {
    QString rate;
    for (const Option& o : options_of(options))
        if (o.name == QLatin1String("r") || o.name == QLatin1String("r:v"))
            rate = o.value;
    return rate;
}

namespace {

bool is_picture_filter(const Option& o) {
    // The aspect travels with the filters, since it too shapes the pictures the filters made.
    return o.name == QLatin1String("vf") || o.name == QLatin1String("filter:v") ||
           o.name == QLatin1String("aspect");
}

} // namespace

QString picture_filters(const QString& options) {
    QString text;
    for (const Option& o : options_of(options))
        if (is_picture_filter(o))
            text += text_of(o);
    return text;
}

QString without_picture_filters(const QString& options) {
    QString text;
    for (const Option& o : options_of(options))
        if (!is_picture_filter(o))
            text += text_of(o);
    return text;
}

bool joins_by_copy(const QString& videoCodec) {
    // The codecs of the offered output extensions, each joined and checked by copying.
    static const QStringList copied{"libx264",   "h264",       "mpeg4",      "libxvid", "msmpeg4",
                                    "msmpeg4v3", "mpeg1video", "mpeg2video", "wmv2",    "flv1",
                                    "flv",       "rv20",       "libvpx",     "vp8"};
    return copied.contains(videoCodec);
}

QString intermediate_codec_options() {
    return QStringLiteral(" -c:v libx264 -preset veryfast -crf 12");
}

QString piece_extension(const QString& videoCodec) {
    return videoCodec == QLatin1String("rv20") ? QStringLiteral(".avi") : QStringLiteral(".nut");
}

QString concat_list(const QStringList& files, const QVector<int64_t>& durationsUs) {
    QString list = QStringLiteral("ffconcat version 1.0\n");
    for (qsizetype i = 0; i < files.size(); ++i) {
        QString name = files[i];
        // A quote inside a name closes the quoted string, adds an escaped quote and reopens it, so
        // it's becomes it'\''s.
        name.replace(u'\'', QStringLiteral("'\\''"));
        list += QStringLiteral("file '") + name + QStringLiteral("'\n");
        // durationsUs may be shorter than files. A piece past its end, such as the last, whose
        // length plan_rules leaves out, gets no duration line.
        if (i < durationsUs.size())
            list += QStringLiteral("duration ") + seconds_text(durationsUs[i]) + u'\n';
    }
    return list;
}

QString piece_rate_cap(const QString& pictureOptions, long double pieceSeconds,
                       long double frameSeconds) {
    QString rate;
    for (const Option& o : options_of(pictureOptions)) {
        // Options that already set maxrate are left as they are.
        if (o.name == QLatin1String("maxrate"))
            return {};
        if (o.name == QLatin1String("b:v") || o.name == QLatin1String("b"))
            rate = o.value;
    }
    const long double bitsPerSecond = rate.toDouble();
    if (bitsPerSecond <= 0)
        return {};
    // Half the piece, but never less than one frame. At 2000000 bits over a 4 s piece the buffer
    // is 2 s: " -maxrate 2000000 -bufsize 4000000".
    const long double bufferSeconds = std::max(pieceSeconds / 2, frameSeconds);
    if (bufferSeconds <= 0)
        return {};
    return QStringLiteral(" -maxrate %1 -bufsize %2")
        .arg(rate)
        .arg(static_cast<qint64>(std::ceil(bitsPerSecond * bufferSeconds)));
}
