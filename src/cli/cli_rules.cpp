/*
 * Parses option values into frame positions, frame sizes and crop areas, maps a position onto a
 * slider's scale, names outputs in a folder, formats progress and messages for standard error, and
 * reduces a run's outcomes to an exit code. Every parser returns nullopt on malformed text instead
 * of guessing. The parsers build on digits and seconds_us, which accept plain decimal digits only,
 * so signs, spaces and exponents are refused. The functions do not depend on one another's state;
 * the only state kept is their compiled regular expressions.
 */
#include "cli/cli_rules.h"

#include "common/file_name_rules.h"
#include "common/helpers_rules.h"
#include "source/loading_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

// Digits only, not too many for a 64-bit number.
std::optional<int64_t> digits(const QString& text, int maxDigits = 12) {
    // An empty text fails the match, so "" and the halves of a lone "." have no value.
    static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
    // Twelve digits stay below 10^12, so multiplying by 1000000 in seconds_us stays below 10^18,
    // inside int64_t.
    if (text.size() > maxDigits || !allDigits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// "1.25" as microseconds; the fraction is rounded to the nearest microsecond.
std::optional<int64_t> seconds_us(const QString& text) {
    const QStringList parts = text.split(u'.');
    // Text with more than one point, such as "1.2.3", is refused.
    if (parts.size() > 2)
        return std::nullopt;
    const std::optional<int64_t> whole = digits(parts[0]);
    if (!whole)
        return std::nullopt;
    int64_t us = *whole * 1000000;
    if (parts.size() == 2) {
        // Only the first 18 fraction characters are read, which keeps their value inside int64_t.
        const QString fraction = parts[1].left(18);
        const std::optional<int64_t> value = digits(fraction, 18);
        if (!value)
            return std::nullopt;
        // scale is 10 to the power of the number of fraction digits. For "1.25" the fraction adds
        // 25 * 1000000 / 100 = 250000 to 1000000 µs. This is done in long double because 18 digits
        // times 1000000 would overflow int64_t.
        long double scale = 1;
        for (qsizetype i = 0; i < fraction.size(); ++i)
            scale *= 10;
        us += round_even_extended(static_cast<long double>(*value) * 1000000 / scale);
    }
    return us;
}

bool is_output_extension(const QString& suffix) {
    if (suffix.isEmpty())
        return false;
    // Upper-cased and looked up as "*.EXT", so "mp4" and "MP4" both match an entry "*.MP4". An
    // empty suffix never matches.
    const QString pattern = QStringLiteral("*.") + suffix.toUpper();
    return OUTPUT_EXTENSIONS.split(u';', Qt::SkipEmptyParts).contains(pattern);
}

} // namespace

std::optional<int> parse_whole(const QString& text, int min, int max) {
    // At most 12 digits are read, so a value too large for int is caught by the max comparison
    // rather than by overflow.
    const std::optional<int64_t> value = digits(text);
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return int(*value);
}

std::optional<VideoPosition> parse_position(const QString& text) {
    // A bare run of digits is tried first, so "150" is a frame and never 150 seconds.
    if (const std::optional<int64_t> frame = digits(text))
        return VideoPosition{false, *frame, 0};
    if (text.endsWith(u'f')) {
        const std::optional<int64_t> frame = digits(text.chopped(1));
        return frame ? std::optional(VideoPosition{false, *frame, 0}) : std::nullopt;
    }
    // FFmpeg's units of a duration; "ms" and "us" before "s", which ends them too.
    for (const auto& [unit, us] : {std::pair{"ms", 1000}, std::pair{"us", 1}, std::pair{"s", 0}}) {
        // The first unit the text ends with decides. If the number before it does not parse, the
        // text is refused without trying another unit.
        if (!text.endsWith(QLatin1String(unit)))
            continue;
        const std::optional<int64_t> seconds = seconds_us(text.chopped(qstrlen(unit)));
        if (!seconds)
            return std::nullopt;
        // A unit of 0 marks seconds, whose value seconds_us has already given in µs. For "500ms",
        // seconds_us reads 500 as 500000000, and 500000000 * 1000 / 1000000 gives 500000 µs.
        if (us == 0)
            return VideoPosition{true, 0, *seconds};
        // The number counted in the unit, to the nearest microsecond (halves to the even one).
        return VideoPosition{
            true, 0, round_even_extended(static_cast<long double>(*seconds) * us / 1000000)};
    }
    // Without a unit, a time needs a colon or a point, so text such as "abc" ends here.
    if (!text.contains(u':') && !text.contains(u'.'))
        return std::nullopt;
    const QStringList parts = text.split(u':');
    // At most three fields: hours, minutes and seconds.
    if (parts.size() > 3)
        return std::nullopt;
    // Only the last field holds seconds and may carry a fraction; the fields before it are whole
    // numbers.
    const std::optional<int64_t> seconds = seconds_us(parts.back());
    if (!seconds)
        return std::nullopt;
    int64_t us = *seconds;
    // Hours, then minutes, before the seconds; a field below another holds less than 60.
    int64_t unit = 60;
    // The loop walks from the field next to the seconds toward the first, with unit going 60 then
    // 3600. "1:02:03.5" gives 3.5 + 2*60 + 1*3600 = 3723.5 s. The first field may be 60 or more,
    // so "90:00" is 90 minutes.
    for (qsizetype i = parts.size() - 2; i >= 0; --i, unit *= 60) {
        const std::optional<int64_t> value = digits(parts[i], 6);
        if (!value || (i > 0 && *value >= 60))
            return std::nullopt;
        us += *value * unit * 1000000;
    }
    // Seconds after a colon must be below 60 too. A lone "75.5" with no colon is allowed.
    if (parts.size() > 1 && *seconds >= 60 * int64_t(1000000))
        return std::nullopt;
    return VideoPosition{true, 0, us};
}

int slider_value_of(const VideoPosition& position, int maxValue, int64_t durationUs) {
    // A slider with no range, or a time on a video with no duration, gives 0.
    if (maxValue <= 0)
        return 0;
    if (!position.isTime)
        return int(std::clamp<int64_t>(position.frame, 0, maxValue));
    if (durationUs <= 0)
        return 0;
    // A time is scaled by maxValue / durationUs: 2 s of a 10 s video on a 0..1000 slider gives
    // 200.
    const long double value =
        static_cast<long double>(position.timeUs) * maxValue / static_cast<long double>(durationUs);
    return int(std::clamp<int64_t>(round_even_extended(value), 0, maxValue));
}

std::optional<FrameSize> parse_size(const QString& text) {
    // The form also matches "", "x" and "640x". Sides left empty stay 0, and a text with both
    // sides empty is refused. A written side outside SIDE_MIN..SIDE_MAX refuses the whole text.
    static const QRegularExpression form(QStringLiteral("^([0-9]*)(?:[xX]([0-9]*))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    FrameSize size;
    for (const auto& [index, side] : {std::pair{1, &size.width}, std::pair{2, &size.height}}) {
        const QString written = match.captured(index);
        if (written.isEmpty())
            continue;
        const std::optional<int> value = parse_whole(written, SIDE_MIN, SIDE_MAX);
        if (!value)
            return std::nullopt;
        *side = *value;
    }
    if (size.width == 0 && size.height == 0)
        return std::nullopt;
    return size;
}

std::optional<CropArea> parse_crop(const QString& text) {
    // Exactly four comma-separated fields are needed, and spaces around each are allowed. x and y
    // may be 0, width and height must be at least 1, and all are at most 1000000.
    constexpr int kLargest = 1000000;
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    std::optional<int> values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = parse_whole(parts[i].trimmed(), i < 2 ? 0 : 1, kLargest);
    for (const std::optional<int>& v : values)
        if (!v)
            return std::nullopt;
    return CropArea{*values[0], *values[1], *values[2], *values[3]};
}

bool crop_fits(const CropArea& area, int width, int height) {
    // The sums are taken in int64_t so that they cannot overflow int. An area ending exactly at
    // the picture's edge fits.
    return int64_t(area.x) + area.width <= width && int64_t(area.y) + area.height <= height;
}

QString with_default_extension(const QString& path, const QString& defaultExt) {
    // A path that already has any suffix is returned as given. "clip" with "mp4" becomes
    // "clip.mp4".
    if (defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + defaultExt;
}

QString output_in_folder(const QString& folder, const QString& input, const QString& defaultExt) {
    const QFileInfo source(input);
    const QString suffix = source.suffix();
    const QString extension = is_output_extension(suffix) ? suffix : defaultExt;
    // completeBaseName drops only the last suffix. "a.b.mov" in "out" becomes "out/a.b.mov" when
    // MOV is an output extension, and otherwise "out/a.b." followed by defaultExt.
    return QDir::cleanPath(QDir(folder).filePath(source.completeBaseName() + u'.' + extension));
}

QString terminal_progress_line(const QString& stage, int percent, const QString& detail,
                               int columns) {
    constexpr int kBar = 20;
    // The bar is counted in twentieths, rounded down: 47 % gives 47 * 20 / 100 = 9 marks. Values
    // outside 0..100 are clamped first.
    const int filled = std::clamp(percent, 0, 100) * kBar / 100;
    QString line = u'[' + QString(filled, u'#') + QString(kBar - filled, u'-') +
                   QStringLiteral("] ") + stage.trimmed();
    if (!detail.isEmpty())
        line += u' ' + detail;
    // A line as wide as the terminal would wrap, and the next one would not overwrite it.
    if (columns > 1 && line.size() > columns - 1)
        line.truncate(columns - 1);
    return line;
}

bool plain_progress_due(int printedPercent, int percent) {
    // Tenths are compared: going from 19 to 20 is due, from 20 to 29 is not. A falling percentage
    // is never due.
    return percent / 10 > printedPercent / 10;
}

int exit_code(const QVector<JobOutcome>& outcomes, int signal) {
    // The signal's code applies only when some job was cancelled or skipped; otherwise the usual 0
    // or 1 does. SIGINT (2) gives 130. An empty list counts as all finished and gives 0.
    const bool interrupted = std::any_of(outcomes.begin(), outcomes.end(), [](JobOutcome o) {
        return o == JobOutcome::Cancelled || o == JobOutcome::Skipped;
    });
    if (signal > 0 && interrupted)
        return 128 + signal;
    const bool allFinished = std::all_of(outcomes.begin(), outcomes.end(),
                                         [](JobOutcome o) { return o == JobOutcome::Finished; });
    return allFinished ? 0 : 1;
}

QStringList listed_inputs(const QByteArray& list) {
    QStringList inputs;
    for (QByteArray line : list.split('\n')) {
        // One trailing "\r" is dropped, so CRLF lists read the same. A line of spaces is not
        // trimmed and is kept as a name.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            inputs << name_from_bytes(line);
    }
    return inputs;
}

QString sound_text(const SoundUse& use) {
    switch (use.source) {
    case SoundSource::Mute:
        return QStringLiteral("none");
    case SoundSource::Other:
        return QString("%1 (stream %2)").arg(use.otherAudio).arg(use.otherStream);
    // Original and Reverse fall through to the track form, for example "track 2 of 3 (stream 4),
    // reversed".
    case SoundSource::Original:
    case SoundSource::Reverse:
        break;
    }
    return QString("track %1 of %2 (stream %3)%4")
        .arg(use.track)
        .arg(use.tracks)
        .arg(use.stream)
        .arg(use.source == SoundSource::Reverse ? ", reversed" : "");
}

QString shortened_message(const QString& text, int maxLines) {
    // The end says how it ended, and a failed job's message ends with the line naming its log.
    constexpr int kLastLines = 3;
    const QStringList lines = text.split(u'\n');
    if (lines.size() <= maxLines)
        return text;
    // first is at least 1. With maxLines 20, a message keeps 16 lines, a count line and the last
    // 3, 20 lines in all. A 100-line message shows "[... 81 more lines ...]".
    const qsizetype first = std::max(1, maxLines - kLastLines - 1);
    QStringList shown = lines.mid(0, first);
    shown << QString("[... %1 more lines ...]").arg(lines.size() - first - kLastLines);
    shown << lines.mid(lines.size() - kLastLines);
    return shown.join(u'\n');
}
