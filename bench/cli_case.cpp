/*
 * Runs one command-line case: makes or reuses the input clip, runs the program as a child process
 * with a reverse-sound job, then builds FFmpeg's one-command reverse from the segment and output
 * options the program's windows give for the same source, and runs it under an address space
 * limit. Progress lines print as each step ends, and the system load average is recorded before
 * and after. A failed command-line job ends the case before the one-command run; a failed
 * one-command run only leaves its frame count at -1.
 */
#include "cli_case.h"

#include "../tests/window_fixture.h"
#include "comparison.h"
#include "cpu_time.h"
#include "probe.h"
#include "units.h"

#include "common/helpers_rules.h"
#include "job/reverse_rules.h"
#include "platform/ffmpeg/ffoptions.h"
#include "platform/widgets/rxslider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString output_folder() {
    return QDir::tempPath() + "/tolvane-bench-out";
}

// What the job's assembly is given for the whole `source` with "Reverse Sound", read from the
// program's own windows: the segment and the output option text.
ComparisonInput job_options(const QString& source, const QString& output) {
    Windows w;
    w.main->load_videofile(source);
    w.main->radio_backwardaudio->setChecked(true);
    w.main->output_path = output;
    // Start and length come back in microseconds and are turned into timecode text for the "-ss"
    // and "-t" values.
    const Segment segment = segment_of(w.main->split_begin->Value(),
                                       w.main->split_begin->MaxValue(), w.main->split_end->Value(),
                                       w.main->split_end->MaxValue(), w.main->video_duration);
    return {source, timecode_text(segment.startUs), timecode_text(segment.lengthUs),
            ffoptions::split_text(
                assembly_output_options(w.main->assembly_settings(), w.main->source_facts()))};
}

// The program as a script starts it: no display, its cache folder away from the user's.
QProcessEnvironment job_environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // main sets QT_QPA_PLATFORM for this process, so it is removed along with the display
    // variables, leaving the child with none of them.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    // The child's cache sits beside the cached inputs, under the benchmark's own folder.
    env.insert("XDG_CACHE_HOME", input_folder() + "/command-line cache");
    return env;
}

QString peak_and_time(const MeasuredRun& run) {
    return secs_cpu(run.seconds, run.cpuSeconds) + ", peak " + mb(run.peaks.children);
}

} // namespace

CliCaseResult run_cli_case(const CliCase& c) {
    CliCaseResult r;
    r.cliCase = c;
    r.loadBefore = load_average();
    say("== " + c.name + ": " + c.description);
    say("  load average before: " + r.loadBefore);
    const QString source = ensure_clip(c.clip);
    if (source.isEmpty()) {
        r.error = "the input could not be made";
        return r;
    }
    QDir().mkpath(output_folder());
    const QString reversed = output_folder() + "/command-line" + c.outputExtension;
    const QString oneCommand = output_folder() + "/one-command" + c.outputExtension;

    const QString program = QCoreApplication::applicationDirPath() + "/tolvane";
    r.jobArgs = {"--reverse", source, "-o", reversed, "--sound", "reverse", "--overwrite"};
    say("  command-line job: tolvane " + r.jobArgs.join(' '));
    r.job = run_measured(program, r.jobArgs, 0, job_environment());
    // Success needs both a good run and the run's error text ending with the finish message; a
    // clean exit without that message still fails the case.
    r.ok = r.job.ok && r.job.error.endsWith("Process is finished!");
    if (!r.ok) {
        // Only the last non-empty line goes into the reported error; with no lines, value(-1)
        // gives an empty string.
        const QStringList lines = r.job.error.split('\n', Qt::SkipEmptyParts);
        r.error = "the command-line job did not finish (exit code " +
                  QString::number(r.job.exitCode) + "): " + lines.value(lines.size() - 1);
        say("  " + r.error);
        return r;
    }
    r.jobFrames = video_packets(reversed);
    say("  command-line job " + peak_and_time(r.job) +
        QString(" (program and ffmpeg together), %1 frames").arg(r.jobFrames));

    const ComparisonInput in = job_options(source, reversed);
    r.oneCommandLimit = one_command_memory_limit();
    r.oneCommandArgs = one_command_args(in, oneCommand);
    // The limit prints in GiB with one decimal, e.g. 8589934592 bytes shows as 8.0.
    say(QString("  one command (address space limit %1 GiB): ffmpeg %2")
            .arg(double(r.oneCommandLimit) / double(int64_t(1) << 30), 0, 'f', 1)
            .arg(r.oneCommandArgs.join(' ')));
    // A file left from an earlier run is removed so the packet count below cannot come from it.
    QFile::remove(oneCommand);
    r.oneCommand = run_measured_ffmpeg(r.oneCommandArgs, r.oneCommandLimit);
    // -1 marks a run that did not finish, apart from one that wrote 0 packets.
    r.oneCommandFrames = r.oneCommand.ok ? video_packets(oneCommand) : -1;
    say(r.oneCommand.ok ? "  one-command reverse " + peak_and_time(r.oneCommand) +
                              QString(", %1 frames").arg(r.oneCommandFrames)
                        : "  one-command reverse did not finish: " + failure_reason(r.oneCommand));
    r.loadAfter = load_average();
    say("  load average after: " + r.loadAfter);
    return r;
}
