/*
 * Builds the Markdown report of a benchmark run. Each table is a header row, a rule row, and one
 * row per case; a failed case gets its name and "failed: " with the error instead of its numbers.
 * markdown_report puts the machine first, then the sections for jobs, command-line jobs and jobs
 * in pieces, each only when it has results, each with its list of inputs and a note on how to read
 * the numbers. Last comes a two-column table of the audio, renaming and preview measurements,
 * present only when at least one of them ran.
 */
#include "report.h"

#include "stage_watch.h"
#include "stats.h"
#include "units.h"

#include <QStringList>

namespace {

QString row(const QStringList& cells) {
    // {"a", "b"} gives "| a | b |\n".
    return "| " + cells.join(" | ") + " |\n";
}

// The Markdown separator under a header: rule(3) gives "| --- | --- | --- |\n".
QString rule(int columns) {
    QStringList cells;
    for (int i = 0; i < columns; ++i)
        cells << "---";
    return row(cells);
}

// "27.8 s (CPU 52.1 s)", with the range over the rounds when there were several.
QString time_cell(const TimeSummary& t, int rounds) {
    QString text = secs_cpu(t.wall, t.cpu);
    // With 3 rounds, a minimum of 27.1 s and a maximum of 29.0 s, ", 27.1-29.0 s" is appended; one
    // round has no range.
    if (rounds > 1)
        text += ", " + QString::number(t.wallMin, 'f', 1) + "-" +
                QString::number(t.wallMax, 'f', 1) + " s";
    return text;
}

QString one_command_cell(const JobCaseResult& r) {
    const int rounds = int(r.rounds.size());
    if (r.oneCommandFinished)
        return time_cell(r.oneCommand, rounds) + "; " + mb(r.oneCommandPeak);
    // When the one-command reverse did not finish, the worst round is what is shown.
    const JobRound& x = r.worstOneCommand;
    if (out_of_memory(x.oneCommand))
        return "could not finish within the machine's memory (limit " +
               QString::number(double(x.oneCommandLimit) / double(int64_t(1) << 30), 'f', 1) +
               " GiB, peak " + mb(x.oneCommand.peaks.children) + ")";
    return "failed: " + failure_reason(x.oneCommand);
}

QString jobs_table(const QVector<JobCaseResult>& jobs) {
    QStringList head{"case", "rounds"};
    // The stage columns cover every stage but the last in Stage order, matching the cells filled
    // below.
    for (int s = 0; s < kStageCount - 1; ++s)
        head << stage_name(Stage(s));
    head << "whole job"
         << "peak memory (program + ffmpeg)"
         << "work folder peak"
         << "forward transcode"
         << "one-command reverse"
         << "job / forward"
         << "job / one command"
         << "load before; after";
    QString text = row(head) + rule(int(head.size()));
    for (const JobCaseResult& r : jobs) {
        QStringList cells{r.jobCase.name, QString::number(r.rounds.size())};
        if (!r.ok) {
            // A failed case has one cell after its name and rounds, shorter than the header, so
            // the rest of its row stays empty.
            cells << "failed: " + r.error;
            text += row(cells);
            continue;
        }
        const int rounds = int(r.rounds.size());
        for (int s = 0; s < kStageCount - 1; ++s)
            cells << secs_cpu(r.stageSeconds[s], r.stageCpuSeconds[s]);
        cells << time_cell(r.job, rounds) << mb(r.jobPeak) << mb(r.folderPeak)
              << time_cell(r.forward, rounds) + "; " + mb(r.forwardPeak) << one_command_cell(r)
              << ratio(r.job.wall, r.forward.wall)
              << ratio(r.job.wall, r.oneCommandFinished ? r.oneCommand.wall : 0)
              << r.loadBefore + "; " + r.loadAfter;
        text += row(cells);
    }
    return text;
}

QString run_cell(const MeasuredRun& run) {
    return secs_cpu(run.seconds, run.cpuSeconds);
}

QString cli_table(const QVector<CliCaseResult>& cases) {
    const QStringList head{"case",
                           "command-line job",
                           "its peak memory (program + ffmpeg)",
                           "one-command reverse",
                           "its peak memory",
                           "job / one command",
                           "frames (job; one command)",
                           "load before; after"};
    QString text = row(head) + rule(int(head.size()));
    for (const CliCaseResult& r : cases) {
        QStringList cells{r.cliCase.name};
        if (!r.ok) {
            cells << "failed: " + r.error;
            text += row(cells);
            continue;
        }
        cells << run_cell(r.job) << mb(r.job.peaks.children);
        // Each of the three branches adds exactly three cells, so the frames and load columns line
        // up whatever happened to the one-command run.
        if (r.oneCommand.ok)
            cells << run_cell(r.oneCommand) << mb(r.oneCommand.peaks.children)
                  << ratio(r.job.seconds, r.oneCommand.seconds);
        else if (out_of_memory(r.oneCommand))
            cells << "could not finish within the machine's memory (limit " +
                         QString::number(double(r.oneCommandLimit) / double(int64_t(1) << 30), 'f',
                                         1) +
                         " GiB)"
                  << "above " + mb(r.oneCommand.peaks.children) << "-";
        else
            cells << "failed: " + failure_reason(r.oneCommand) << "-"
                  << "-";
        cells << QString("%1; %2").arg(r.jobFrames).arg(r.oneCommandFrames)
              << r.loadBefore + "; " + r.loadAfter;
        text += row(cells);
    }
    return text;
}

// Returns a row starting at the pieces cell. The caller writes "| name | one piece " in front, and
// row's leading "| " closes that cell: "| name | one piece | 3 of 500 pictures | ...".
QString pieces_run_cells(const PiecesRun& run) {
    const JobResult& j = run.job;
    QString pieces = QString::number(run.pieces);
    // pieceFrames is appended only when positive, giving "3 of 500 pictures".
    if (j.pieceFrames > 0)
        pieces += QString(" of %1 pictures").arg(j.pieceFrames);
    QStringList stages;
    for (int s = 0; s < kStageCount - 1; ++s)
        stages << QString("%1 %2").arg(stage_name(Stage(s)), secs(j.stageSeconds.value(s)));
    return row({pieces, secs_cpu(j.wholeSeconds, j.cpuSeconds), stages.join(", "),
                mb(j.peaks.folder), mb(j.peaks.total), run.loadBefore + "; " + run.loadAfter});
}

QString pieces_table(const QVector<PiecesCaseResult>& cases) {
    const QStringList head{"case",
                           "job",
                           "pieces",
                           "whole job",
                           "stages (summed over pieces)",
                           "work folder peak",
                           "peak memory (program + ffmpeg)",
                           "load before; after"};
    QString text = row(head) + rule(int(head.size()));
    for (const PiecesCaseResult& r : cases) {
        if (!r.ok) {
            text += row({r.piecesCase.name, "failed: " + r.error});
            continue;
        }
        if (r.onePiece)
            text += "| " + r.piecesCase.name + " | one piece " + pieces_run_cells(*r.onePiece);
        text += "| " + r.piecesCase.name + " | in pieces " + pieces_run_cells(r.inPieces);
    }
    // Notes after the table, only for cases that have both runs, giving the wall time ratio and,
    // when the comparison produced frames, the PSNR figures.
    for (const PiecesCaseResult& r : cases) {
        if (!r.ok || !r.onePiece)
            continue;
        text += "\n`" + r.piecesCase.name + "`: in pieces / in one piece " +
                ratio(r.inPieces.job.wholeSeconds, r.onePiece->job.wholeSeconds) +
                " of the wall time";
        if (r.quality.measured)
            text += QString("; PSNR of the output in pieces against the one in one piece: mean "
                            "%1 dB, lowest within a second after a join %2 dB, lowest "
                            "elsewhere %3 dB (%4 joins)")
                        .arg(r.quality.mean, 0, 'f', 1)
                        .arg(r.quality.lowestAtJoins, 0, 'f', 1)
                        .arg(r.quality.lowestElsewhere, 0, 'f', 1)
                        .arg(r.quality.joins);
        text += ".\n";
    }
    return text;
}

// Formats seconds as milliseconds with one decimal: 0.0123 gives "12.3 ms".
QString ms(double seconds) {
    return QString::number(seconds * 1e3, 'f', 1) + " ms";
}

} // namespace

QString markdown_report(const RunResults& results) {
    QString text = "Machine: " + results.machine + "\n\n";
    if (!results.jobs.isEmpty()) {
        text += "Inputs:\n\n";
        for (const JobCaseResult& r : results.jobs)
            text += "- `" + r.jobCase.name + "`: " + r.jobCase.description + "\n";
        text += "\n" + jobs_table(results.jobs) +
                "\nTimes are medians over the rounds: wall time, the processor time (user + "
                "system, all processes) in brackets, then the range of the wall times. Ratios "
                "are of the median wall times. Memory is the largest peak resident size of "
                "the rounds, sampled every 20 ms; for the job it is the program and its "
                "ffmpeg children together, for the two comparisons ffmpeg alone.\n\n";
    }
    if (!results.cliJobs.isEmpty()) {
        text += "Command-line job against FFmpeg's one-command reverse:\n\n";
        for (const CliCaseResult& r : results.cliJobs)
            text += "- `" + r.cliCase.name + "`: " + r.cliCase.description + "\n";
        text += "\n" + cli_table(results.cliJobs) +
                "\nOne run each: wall time, the processor time (user + system) of the whole "
                "process tree in brackets. Memory is the peak resident size of the process "
                "tree (`tolvane` and its ffmpeg children; ffmpeg alone), sampled every 20 "
                "ms.\n\n";
    }
    if (!results.pieces.isEmpty()) {
        text += "Jobs in pieces:\n\n";
        for (const PiecesCaseResult& r : results.pieces)
            text += "- `" + r.piecesCase.name + "`: " + r.piecesCase.description + "\n";
        text += "\n" + pieces_table(results.pieces) +
                "\nOne run each, one right after the other: wall time, processor time (user + "
                "system, all processes) in brackets. The work folder's peak is its size on "
                "disk, sampled every 20 ms.\n\n";
    }
    QStringList head{"measurement", "result"};
    QString other;
    // One audio result fills two rows, reversal and plain copy; the copy row shows only "failed",
    // because the error is already on the reversal row.
    if (const auto& a = results.audio) {
        other += row({"audio reversal (" + mb(a->bytes) + " WAV)",
                      a->ok ? QString::number(a->reverseMBps, 'f', 0) + " MB/s (median " +
                                  secs(median(a->reverseSeconds)) + ")"
                            : "failed: " + a->error});
        other += row({"reading + writing the same WAV once (16-bit samples, same blocks)",
                      a->ok ? QString::number(a->copyMBps, 'f', 0) + " MB/s (median " +
                                  secs(median(a->copySeconds)) + ")"
                            : "failed"});
    }
    if (const auto& n = results.rename)
        other += row({QString("renaming %1 frames into reverse order").arg(n->files),
                      n->ok ? QString("median %1, worst %2 (%3 runs)")
                                  .arg(ms(median(n->seconds)), ms(worst(n->seconds)))
                                  .arg(n->seconds.size())
                            : "failed: " + n->error});
    if (const auto& s = results.scrub) {
        if (s->ok) {
            const QString clip = QString(" (%1 frames)").arg(s->frames);
            other += row(
                {QString("previews: slider to the exact frame, %1 random positions")
                         .arg(s->random.seconds.size() + s->random.missed) +
                     clip,
                 scrub_summary(s->random) + QString("; %1 from the index").arg(s->randomIndexed)});
            other += row({"previews: one frame ahead", scrub_summary(s->stepAhead)});
            other += row({"previews: one frame back", scrub_summary(s->stepBack)});
            other += row({"previews: thirty frames back in a row, one at a time",
                          scrub_summary(s->stepBackRun)});
            other += row({QString("previews: drag at 30 positions a second (%1 positions), per "
                                  "position")
                              .arg(s->dragSteps),
                          drag_summary(*s)});
            other += row({"previews: drag stopped to the exact frame", scrub_summary(s->dragRest)});
            other += row(
                {"previews: the longest the window's event loop did not run", block_summary(*s)});
            other +=
                row({"previews: the index of the clip loaded anew, left alone", index_summary(*s)});
            other += row({"previews: then slider to the exact frame, the same random positions",
                          scrub_summary(s->randomIndexFull)});
        } else {
            other += row({"previews", "failed: " + s->error});
        }
    }
    // The header goes in front only when some measurement added a row, so a run without them ends
    // after the last table.
    if (!other.isEmpty())
        text += row(head) + rule(2) + other;
    return text;
}
