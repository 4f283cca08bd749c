#pragma once
// What the progress dialog says beside its bar: the percentage and the time left, both of the
// whole job, and the share of each part of the job in them.

#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

// The time the job still needs, in milliseconds, from the time it has run and the bar's
// percentage, on the pace so far. None until the estimate is steady: before the job has run
// for 3 s and reached 5 %, and once it is at 100 %.
std::optional<int64_t> time_left_ms(int64_t elapsedMs, int percent);

// "about 1 min 20 s" and the like, rounded more coarsely as the time grows: "a few seconds"
// under 10 s, steps of 5 s under a minute, of 10 s under 10 minutes, whole minutes above.
QString duration_text(int64_t ms);

// The line under the bar: "42 %", then the job's time left when there is an estimate.
QString progress_line(int percent, std::optional<int64_t> leftMs);

// The parts of a job in the order they run. A job in pieces runs the first four for each
// piece (the sound reversal with the first only), then the join.
enum class JobPart { Extraction, SoundReversal, Renaming, Encoding, Joining, Clearing };

struct PartWeight {
    JobPart part = JobPart::Extraction;
    int piece = 0;
    double weight = 0; // the time it takes, against extracting one picture
    bool operator==(const PartWeight&) const = default;
};

struct ProgressFacts {
    QVector<int64_t> piecePictures;  // each piece's pictures; one entry for a job in one piece
    QVector<int64_t> pieceEncodings; // the pictures each piece's encoding writes
    bool extractsSound = false, reversesSound = false;
    double encodeCost = 1;  // writing an output picture, against extracting one picture
    bool joinCopies = true; // the join copies the pieces' pictures rather than encoding them
};

// Encoding an output picture with `videoCodec` against extracting one, on the same picture:
// measured on 1080p and 360p jobs (H.264 about five times as long, the older codecs about
// as long).
double encode_cost(const QString& videoCodec);

// The job's parts in order, each with its weight.
QVector<PartWeight> job_parts(const ProgressFacts& facts);

// The bar's position with the parts before `index` done and `fraction` (0..1) of part `index`:
// the weights done over all of them, rounded down, so that 100 means done.
int job_percent(const QVector<PartWeight>& parts, qsizetype index, double fraction);
