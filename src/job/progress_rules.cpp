/*
 * Turns a job's progress into what the dialog shows. job_parts weighs each part of the job in
 * units of extracting one picture, and job_percent turns a position among those parts into a
 * percentage. time_left_ms projects the remaining time from the elapsed time at that percentage,
 * and duration_text and progress_line put it into words. The weights depend only on ProgressFacts,
 * so a caller builds the list once and afterwards only moves an index and a fraction along it.
 */
#include "job/progress_rules.h"

#include <algorithm>
#include <cmath>

namespace {

// Against extracting one picture, from the benchmark's stage times.
constexpr double kSoundReversal = 0.002; // per picture of the segment
// kRenaming is per picture of the piece renamed, kSoundExtraction per picture of the whole
// segment, and both are added to the first piece only where noted in job_parts.
constexpr double kRenaming = 0.002;
constexpr double kSoundExtraction = 0.05;
constexpr double kCopying = 0.02;  // a picture copied by the join, with its sound encoded
constexpr double kClearing = 0.03; // a file removed from the work folder

} // namespace

// The pace so far is assumed to hold: 20 s elapsed at 25 % gives 20000 * 75 / 25 = 60000 ms left.
// The check on percent also keeps the division away from zero.
std::optional<int64_t> time_left_ms(int64_t elapsedMs, int percent) {
    if (elapsedMs < 3000 || percent < 5 || percent >= 100)
        return std::nullopt;
    return std::llround(double(elapsedMs) * (100 - percent) / percent);
}

QString duration_text(int64_t ms) {
    // Rounds to the nearest second, so 9499 ms is 9 s ("a few seconds") and 9500 ms is 10 s.
    const int64_t seconds = (ms + 500) / 1000;
    if (seconds < 10)
        return "a few seconds";
    // Rounds to the nearest 5 s: 57 s gives 55 ("about 55 s"), while 58 s gives 60 and falls
    // through to the minutes.
    if (const int64_t fives = (seconds + 2) / 5 * 5; fives < 60)
        return QString("about %1 s").arg(fives);
    if (seconds < 600) {
        // Rounds to the nearest 10 s: 83 s gives 80, "about 1 min 20 s"; 595 s gives 600, "about
        // 10 min".
        const int64_t tens = (seconds + 5) / 10 * 10;
        return tens % 60 == 0 ? QString("about %1 min").arg(tens / 60)
                              : QString("about %1 min %2 s").arg(tens / 60).arg(tens % 60);
    }
    // From 600 s on, rounds to whole minutes: 3570 s gives 60 minutes, "about 1 h"; 5430 s gives
    // 91, "about 1 h 31 min".
    const int64_t minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QString("about %1 min").arg(minutes);
    return minutes % 60 == 0 ? QString("about %1 h").arg(minutes / 60)
                             : QString("about %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString progress_line(int percent, std::optional<int64_t> leftMs) {
    // For example "42 %, about 1 min left", or just "42 %" without an estimate.
    QString line = QString("%1 %").arg(percent);
    if (leftMs)
        line += QString(", %1 left").arg(duration_text(*leftMs));
    return line;
}

// Only these exact codec names are matched; any other name, an empty one included, costs 1.5.
double encode_cost(const QString& videoCodec) {
    if (videoCodec == QLatin1String("libx264") || videoCodec == QLatin1String("h264"))
        return 5.5;
    if (videoCodec == QLatin1String("libvpx"))
        return 8;
    return 1.5;
}

// Example: one piece of 1000 pictures with its sound extracted and reversed, encodeCost 5.5 and
// 1000 pictures encoded gives Extraction 1050, SoundReversal 2, Renaming 2, Encoding 5500 and
// Clearing 30, 6584 in all.
QVector<PartWeight> job_parts(const ProgressFacts& facts) {
    int64_t segment = 0;
    for (const int64_t pictures : facts.piecePictures)
        segment += pictures;
    int64_t encoded = 0;
    for (const int64_t pictures : facts.pieceEncodings)
        encoded += pictures;
    // Only more than one entry counts as pieces. An empty piecePictures yields just a Clearing
    // part of weight 0, for which job_percent returns 0.
    const bool inPieces = facts.piecePictures.size() > 1;
    QVector<PartWeight> parts;
    for (int piece = 0; piece < facts.piecePictures.size(); ++piece) {
        const double pictures = double(facts.piecePictures[piece]);
        // The first piece extracts the whole segment's sound, so that cost is counted once, with
        // it.
        const double sound = facts.extractsSound && piece == 0 ? kSoundExtraction * segment : 0;
        parts.append({JobPart::Extraction, piece, pictures + sound});
        if (facts.reversesSound && piece == 0)
            parts.append({JobPart::SoundReversal, piece, kSoundReversal * segment});
        // pieceEncodings.value gives 0 for a piece past the list's end, so such a piece's encoding
        // weighs only its clearing.
        parts.append({JobPart::Renaming, piece, kRenaming * pictures});
        // A piece's images are removed once it is encoded.
        parts.append({JobPart::Encoding, piece,
                      facts.encodeCost * facts.pieceEncodings.value(piece) +
                          (inPieces ? kClearing * pictures : 0)});
    }
    // The join costs kCopying per picture when it copies the pieces' pictures, or encodes them all
    // again at encodeCost otherwise.
    if (inPieces)
        parts.append({JobPart::Joining, 0,
                      (facts.joinCopies ? kCopying : facts.encodeCost) * double(encoded)});
    // In pieces, each piece's images are already cleared with its encoding, so only a fixed 4
    // files' worth is left; in one piece every image of the segment is removed at the end.
    parts.append({JobPart::Clearing, 0, kClearing * double(inPieces ? 4 : segment)});
    return parts;
}

// With the weights above, index 3 and fraction 0.5 give done = 1054 + 2750 = 3804 of 6584, which
// is 57.7 and floors to 57. An index past the end counts every part as done.
int job_percent(const QVector<PartWeight>& parts, qsizetype index, double fraction) {
    double total = 0, done = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        total += parts[i].weight;
        if (i < index)
            done += parts[i].weight;
        else if (i == index)
            done += parts[i].weight * std::clamp(fraction, 0.0, 1.0);
    }
    // An empty list or all-zero weights stays at 0 %.
    if (total <= 0)
        return 0;
    // The small addition keeps a sum that should be a whole percentage, such as all parts done,
    // from flooring one short.
    return std::clamp(int(std::floor(100 * done / total + 1e-9)), 0, 100);
}
