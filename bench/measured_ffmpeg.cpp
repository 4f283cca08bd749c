/*
 * Runs one external program, by default ffmpeg with its banner, statistics and non-error messages
 * turned off, and returns its wall time, children's processor time, sampled peaks, exit state and
 * error output. The program can run under an address space limit. When no limit is given by
 * environment, the limit for one-command reverse runs comes from the free memory in /proc/meminfo.
 * Out-of-memory failures are told apart from other failures by the crash flag or by the words
 * "alloc" or "memory" in ffmpeg's error output.
 */
#include "measured_ffmpeg.h"

#include "cpu_time.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <sys/resource.h>

namespace {

constexpr int64_t kGiB = int64_t(1) << 30;
constexpr int64_t kWantedLimit = 20 * kGiB;
constexpr int64_t kKeepFree = 3 * kGiB;

// Reads the kernel's estimate of available memory in bytes; 0 when the file cannot be read or has
// no such line.
int64_t memory_available() {
    QFile meminfo("/proc/meminfo");
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n'))
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

} // namespace

int64_t one_command_memory_limit() {
    bool given = false;
    const double gib = qEnvironmentVariable("TOLVANE_BENCH_REVERSE_LIMIT_GIB").toDouble(&given);
    // A value that does not parse, or that is 0 or negative, falls through to the machine's free
    // memory; "1.5" gives 1.5 * 2^30 bytes.
    if (given && gib > 0)
        return int64_t(gib * double(kGiB));
    const int64_t available = memory_available();
    // With 0, meaning unreadable, or with at most 3 GiB free, the full 20 GiB is used, because
    // subtracting the reserve would leave nothing or a negative limit.
    if (available <= kKeepFree)
        return kWantedLimit;
    // With 16 GiB free this gives min(20, 16 - 3) = 13 GiB.
    return std::min(kWantedLimit, available - kKeepFree);
}

MeasuredRun run_measured_ffmpeg(const QStringList& args, int64_t addressSpaceLimit) {
    return run_measured("ffmpeg",
                        QStringList{"-hide_banner", "-nostats", "-loglevel", "error"} + args,
                        addressSpaceLimit);
}

MeasuredRun run_measured(const QString& program, const QStringList& args, int64_t addressSpaceLimit,
                         const QProcessEnvironment& environment) {
    MeasuredRun run;
    QProcess p;
    if (!environment.isEmpty())
        p.setProcessEnvironment(environment);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    if (addressSpaceLimit > 0)
        p.setChildProcessModifier([addressSpaceLimit] {
            const rlimit limit{rlim_t(addressSpaceLimit), rlim_t(addressSpaceLimit)};
            setrlimit(RLIMIT_AS, &limit);
        });
    Sampler sampler;
    // Children's processor time counts only children that have been waited for, so the difference
    // taken after waitForFinished holds this program and its reaped descendants.
    const double before = cpu_times().children;
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    p.waitForFinished(-1);
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.peaks = sampler.stop();
    run.cpuSeconds = cpu_times().children - before;
    run.crashed = p.exitStatus() == QProcess::CrashExit;
    run.exitCode = p.exitCode();
    // A program that never started reports neither a crash nor a nonzero exit code, so it must be
    // caught by its error.
    run.ok = !run.crashed && run.exitCode == 0 && p.error() != QProcess::FailedToStart;
    run.error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // Output on stderr is preferred; QProcess's own message is the fallback, for example when the
    // program could not be started.
    if (!run.ok && run.error.isEmpty())
        run.error = p.errorString();
    return run;
}

namespace {

bool mentions_memory(const QString& line) {
    const QString l = line.toLower();
    return l.contains("alloc") || l.contains("memory");
}

} // namespace

bool out_of_memory(const MeasuredRun& run) {
    return run.crashed || mentions_memory(run.error);
}

QString failure_reason(const MeasuredRun& run) {
    const QStringList lines = run.error.split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (mentions_memory(line))
            return line.trimmed();
    return lines.isEmpty() ? QString() : lines.back().trimmed();
}
