// tolvane_bench: whole reverse jobs through the program's own job code, compared with a
// plain transcode and with FFmpeg's one-command reverse, the command-line job as a process
// against the one-command reverse, and the job's smaller parts.
//   tolvane_bench            every case
//   tolvane_bench NAME ...   the named cases (tolvane_bench --list names them)
#include "cases.h"
#include "machine.h"
#include "report.h"
#include "stats.h"
#include "units.h"

#include "common/workfolder.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>

namespace {

// Fixed sizes of the three measurements main runs itself: the files and rounds of the rename test,
// the rounds of the audio test and the random positions of the scrub test.
constexpr int kRenameFiles = 10000;
constexpr int kRenameRounds = 5;
constexpr int kAudioRounds = 9;
constexpr int kRandomSteps = 40;

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// e.g. 0.01234 seconds prints as "12.3 ms".
QString ms(double seconds) {
    return QString::number(seconds * 1e3, 'f', 1) + " ms";
}

void run_rename(RunResults& results) {
    say("== rename");
    const RenameBenchResult r = run_rename_bench(kRenameFiles, kRenameRounds);
    say(r.ok ? QString("  renaming %1 files: median %2, worst %3")
                   .arg(r.files)
                   .arg(ms(median(r.seconds)), ms(worst(r.seconds)))
             : "  failed: " + r.error);
    results.rename = r;
}

void run_audio(RunResults& results) {
    say("== audio");
    const QString wav = ensure_wav(kAudioWav, kAudioSeconds);
    AudioBenchResult r;
    if (wav.isEmpty())
        r.error = "the WAV could not be made";
    else
        r = run_audio_bench(wav, kAudioRounds);
    say(r.ok ? QString("  %1 WAV: reversal %2 MB/s, reading + writing once %3 MB/s")
                   .arg(mb(r.bytes))
                   .arg(r.reverseMBps, 0, 'f', 0)
                   .arg(r.copyMBps, 0, 'f', 0)
             : "  failed: " + r.error);
    results.audio = r;
}

void run_scrub(RunResults& results) {
    say("== scrub");
    const QString clip = ensure_clip(scrub_clip());
    ScrubBenchResult r;
    if (clip.isEmpty())
        r.error = "the clip could not be made";
    else
        r = run_scrub_bench(clip, kRandomSteps);
    if (r.ok) {
        say(QString("  %1 frames").arg(r.frames));
        say("  random positions to the exact frame: " + scrub_summary(r.random) +
            QString("; %1 from the index").arg(r.randomIndexed));
        say("  one frame ahead: " + scrub_summary(r.stepAhead));
        say("  one frame back: " + scrub_summary(r.stepBack));
        say("  thirty frames back in a row, one at a time: " + scrub_summary(r.stepBackRun));
        say("  drag at 30 positions a second, per position: " + drag_summary(r));
        say("  drag stopped to the exact frame: " + scrub_summary(r.dragRest));
        say("  the longest the window's event loop did not run: " + block_summary(r));
        say("  the index, loaded anew and left alone: " + index_summary(r));
        say("  then random positions to the exact frame: " + scrub_summary(r.randomIndexFull));
    } else {
        say("  failed: " + r.error);
    }
    results.scrub = r;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own work folder, away from the user's and from the tests'.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName("tolvane-bench");
    QApplication::setApplicationName("tolvane");

    // Everything after the program name is a case name; "--list" anywhere prints every name and
    // exits with 0.
    QStringList wanted = QApplication::arguments().mid(1);
    const QStringList names = case_names();
    if (wanted.contains("--list")) {
        say(names.join('\n'));
        return 0;
    }
    // An unknown name stops the run with exit code 2 before anything is measured.
    for (const QString& name : wanted)
        if (!names.contains(name)) {
            say("unknown case " + name + "; the cases are: " + names.join(", "));
            return 2;
        }
    if (wanted.isEmpty())
        wanted = names;

    RunResults results;
    results.machine = machine_description();
    say("machine: " + results.machine);
    say("inputs: " + input_folder());
    say("work folder: " + work_folder());

    bool failed = false;
    // Cases run in case_names order, not in the order given, and a name given twice still runs
    // once.
    for (const QString& name : names) {
        if (!wanted.contains(name))
            continue;
        if (name == "rename")
            run_rename(results);
        else if (name == "audio")
            run_audio(results);
        else if (name == "scrub")
            run_scrub(results);
        // Job, command-line and pieces cases record a failure as each one finishes; the three
        // measurements above are checked after the loop.
        for (const JobCase& c : job_cases())
            if (c.name == name) {
                results.jobs << run_job_case(c);
                failed = failed || !results.jobs.back().ok;
            }
        for (const CliCase& c : cli_cases())
            if (c.name == name) {
                results.cliJobs << run_cli_case(c);
                failed = failed || !results.cliJobs.back().ok;
            }
        for (const PiecesCase& c : pieces_cases())
            if (c.name == name) {
                results.pieces << run_pieces_case(c);
                failed = failed || !results.pieces.back().ok;
            }
    }
    // The three measurement results are set only when their case ran, so a measurement that did
    // not run cannot fail the run.
    failed = failed || (results.audio && !results.audio->ok) ||
             (results.rename && !results.rename->ok) || (results.scrub && !results.scrub->ok);

    const QString markdown = markdown_report(results);
    say("\n---- Markdown ----\n" + markdown + "---- end ----");
    // The report always prints; when TOLVANE_BENCH_REPORT names a file it is also written there,
    // and a file that cannot be opened is not written.
    const QString reportFile = qEnvironmentVariable("TOLVANE_BENCH_REPORT");
    if (!reportFile.isEmpty()) {
        QFile f(reportFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(markdown.toUtf8());
    }
    // Exit code 1 when any case that ran failed, 0 otherwise.
    return failed ? 1 : 0;
}
