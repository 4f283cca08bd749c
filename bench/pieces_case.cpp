/*
 * Runs one job-in-pieces case. The case's clip is made first, then the reverse job runs in the
 * system temp folder once with the default work place, when the case asks for it, and once in
 * pieces under the work folder limit. Progress is printed line by line. When both outputs exist,
 * ffmpeg's psnr filter compares them frame by frame, and frames within about a second after each
 * point where the pieces meet are scored apart from the rest. Both outputs are deleted once the
 * case succeeds.
 */
#include "pieces_case.h"

#include "cpu_time.h"
#include "units.h"

#include "common/work_place.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    // Flushing after each line keeps progress visible when stdout is a pipe.
    std::fflush(stdout);
}

int pieces_of(const JobResult& job) {
    // At least 1, so a job that reports no pieces counts as one piece.
    return std::max<int>(1, int(job.pieceOutputPictures.size()));
}

PiecesRun run_one(const QString& source, const QString& output, const WorkPlace& place) {
    PiecesRun run;
    run.loadBefore = load_average();
    // The work place is global and is set only around this job. It is reset to the default
    // afterwards so that later runs are not held to this run's limit.
    set_work_place(place);
    run.job = run_reverse_job(source, output);
    set_work_place({});
    run.loadAfter = load_average();
    run.pieces = pieces_of(run.job);
    say(QString("  %1: %2, work folder peak %3, %4 piece(s)%5; load %6; %7")
            .arg(place.alwaysInPieces ? "in pieces" : "in one piece",
                 secs_cpu(run.job.wholeSeconds, run.job.cpuSeconds), mb(run.job.peaks.folder))
            .arg(run.pieces)
            .arg(run.job.pieceFrames > 0 ? QString(" of %1 pictures").arg(run.job.pieceFrames)
                                         : QString())
            .arg(run.loadBefore, run.loadAfter));
    if (!run.job.ok)
        say("  failed: " + run.job.error);
    return run;
}

// PSNR of every frame of `a` against `b`, in order; identical frames count as 100 dB.
QVector<double> frame_psnr(const QString& a, const QString& b) {
    QProcess p;
    // stats_file=- writes one stats line per frame to stdout, which is read once ffmpeg has
    // exited; the null muxer writes no file.
    p.start("ffmpeg", {"-hide_banner", "-nostats", "-loglevel", "error", "-i", a, "-i", b, "-lavfi",
                       "[0:v][1:v]psnr=stats_file=-", "-f", "null", "-"});
    p.waitForFinished(-1);
    QVector<double> values;
    static const QRegularExpression average("psnr_avg:(\\S+)");
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QRegularExpressionMatch m = average.match(QString::fromLatin1(line));
        if (m.hasMatch())
            values << (m.captured(1) == "inf" ? 100.0 : m.captured(1).toDouble());
    }
    return values;
}

JoinQuality join_quality(const QString& pieces, const QString& whole, const JobResult& job,
                         double fps) {
    JoinQuality q;
    const QVector<double> psnr = frame_psnr(pieces, whole);
    if (psnr.isEmpty())
        return q;
    // Each frame is marked as near a join or not; a frame index past the end of the compared
    // frames is never marked.
    QVector<bool> nearJoin(psnr.size(), false);
    int64_t at = 0;
    // With pieceOutputPictures {100, 120, 0} and fps 25, frames 100-124 and 220-244 are marked,
    // joins is 2, and the 0 ends the loop. The fps is truncated, so 29.97 marks 29 frames.
    for (const int64_t pictures : job.pieceOutputPictures) {
        if (pictures <= 0)
            break;
        at += pictures;
        ++q.joins;
        for (int64_t k = at; k < std::min<int64_t>(psnr.size(), at + int64_t(fps)); ++k)
            nearJoin[k] = true;
    }
    // Both minima start at 100, the value of identical frames, so a group with no frames reads as
    // 100.
    q.lowestAtJoins = q.lowestElsewhere = 100;
    double sum = 0;
    for (qsizetype k = 0; k < psnr.size(); ++k) {
        sum += psnr[k];
        double& lowest = nearJoin[k] ? q.lowestAtJoins : q.lowestElsewhere;
        lowest = std::min(lowest, psnr[k]);
    }
    q.mean = sum / double(psnr.size());
    q.measured = true;
    return q;
}

} // namespace

// Steps up to the first failure return early with r.ok false and its error. The one-piece run
// comes first, so the pieces run and the comparison happen only after it succeeded.
PiecesCaseResult run_pieces_case(const PiecesCase& c) {
    PiecesCaseResult r;
    r.piecesCase = c;
    say("== " + c.name + ": " + c.description);
    const QString source = ensure_clip(c.clip);
    if (source.isEmpty()) {
        r.error = "the input could not be made";
        return r;
    }
    const QString folder = QDir::tempPath() + "/tolvane-bench-pieces";
    QDir().mkpath(folder);
    const QString whole = folder + "/one piece" + c.outputExtension;
    const QString pieces = folder + "/in pieces" + c.outputExtension;
    if (c.againstOnePiece) {
        r.onePiece = run_one(source, whole, {});
        if (!r.onePiece->job.ok) {
            r.error = "in one piece: " + r.onePiece->job.error;
            return r;
        }
    }
    r.inPieces = run_one(source, pieces, {{}, c.limitBytes, true});
    if (!r.inPieces.job.ok) {
        r.error = "in pieces: " + r.inPieces.job.error;
        return r;
    }
    if (c.againstOnePiece) {
        say("  comparing the two outputs frame by frame ...");
        r.quality = join_quality(pieces, whole, r.inPieces.job, c.clip.fps);
        say(QString("  PSNR of the output in pieces against the one in one piece: mean %1 dB, "
                    "lowest within a second after a join %2 dB, elsewhere %3 dB (%4 joins)")
                .arg(r.quality.mean, 0, 'f', 1)
                .arg(r.quality.lowestAtJoins, 0, 'f', 1)
                .arg(r.quality.lowestElsewhere, 0, 'f', 1)
                .arg(r.quality.joins));
        // onePiece is always set here, because this branch needs againstOnePiece, which also made
        // the one-piece run succeed above.
        say("  time in pieces / in one piece: " +
            ratio(r.inPieces.job.wholeSeconds, r.onePiece->job.wholeSeconds));
    }
    QFile::remove(whole);
    QFile::remove(pieces);
    r.ok = true;
    return r;
}
