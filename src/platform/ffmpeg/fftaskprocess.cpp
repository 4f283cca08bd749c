#include "platform/ffmpeg/fftaskprocess.h"

#include <QTimer>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr qsizetype kChunk = 4096;
constexpr qsizetype kMaxErrors = 64 * 1024;

// How ffmpeg begins the line when writing the output fails (5.1 and later wordings).
constexpr QLatin1StringView kWriteSteps[] = {
    QLatin1StringView("av_interleaved_write_frame()"),
    QLatin1StringView("Error writing trailer"),
    QLatin1StringView("Error closing file"),
    QLatin1StringView("Error muxing a packet"),
    QLatin1StringView("Error submitting a packet to the muxer"),
};
// System errors that only writing gives, at the end of the line that reports them.
constexpr QLatin1StringView kWriteRefusals[] = {
    QLatin1StringView("No space left on device"),
    QLatin1StringView("Disk quota exceeded"),
    QLatin1StringView("File too large"),
};

} // namespace

// Errors of the input side do not count: FFmpeg conceals damaged packets of a source and goes
// on, and it takes a source it cannot read further (a cut-off download says "Invalid data" or
// "Input/output error") as ending there; jobs on such sources work. Only the start of a line is
// matched, or the end for a system error, so a file name in the line cannot make it count.
bool output_write_failed(const QString& errors) {
    for (QStringView line : QStringView(errors).tokenize(u'\n')) {
        line = line.trimmed();
        // "[avi @ 0x55d0c8] Error writing trailer": the context that logged it comes first.
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u"] ");
            if (end > 0)
                line = line.mid(end + 2);
        }
        for (QLatin1StringView step : kWriteSteps)
            if (line.startsWith(step))
                return true;
        for (QLatin1StringView refusal : kWriteRefusals)
            if (line.endsWith(refusal))
                return true;
    }
    return false;
}

FFTaskProcess::FFTaskProcess(int64_t expectedTotal, QObject* parent)
    : QObject(parent), chunk_(kChunk, Qt::Uninitialized),
      total_(std::max<int64_t>(0, expectedTotal)) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &FFTaskProcess::readOutput);
    connect(&process_, &QProcess::readyReadStandardError, this, &FFTaskProcess::readErrors);
    connect(&process_, &QProcess::finished, this, &FFTaskProcess::onFinished);
    connect(&process_, &QProcess::errorOccurred, this, &FFTaskProcess::onError);
    // ffmpeg ends with the program however the program ends: a killed program's extraction
    // would otherwise go on writing frames into the work folder that the next job uses. The
    // signal comes when the thread that started the child ends; QProcess forks from the
    // calling thread, and the tasks are started on the main thread. A program that died
    // between the fork and this call has already left the child to another parent.
    // In a process group of its own, ffmpeg does not get the Ctrl+C of the terminal the
    // program runs in: the program stops its tasks itself, as Cancel does.
    process_.setChildProcessModifier([parent = getpid()] {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
    });
}

FFTaskProcess::~FFTaskProcess() {
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

void FFTaskProcess::start(const QString& program, const QStringList& arguments) {
    if (program.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            finish({false, stopStage_ == 0, "The ffmpeg program is not loaded"});
        });
        return;
    }
    process_.start(program, arguments, QIODevice::ReadWrite);
}

void FFTaskProcess::stop() {
    if (ended_ || stopStage_ > 0)
        return;
    stopStage_ = 1;
    if (process_.state() == QProcess::NotRunning)
        return; // its end is on the way
    process_.write("q\n");
    stopTimer_ = new QTimer(this);
    stopTimer_->setInterval(kGraceMs);
    connect(stopTimer_, &QTimer::timeout, this, &FFTaskProcess::escalate);
    stopTimer_->start();
}

void FFTaskProcess::escalate() {
    if (ended_)
        return;
    if (stopStage_ == 1) {
        stopStage_ = 2;
        process_.terminate();
    } else {
        stopStage_ = 3;
        stopTimer_->stop();
        process_.kill();
    }
}

void FFTaskProcess::readOutput() {
    int64_t latest = -1;
    for (;;) {
        const qint64 n = process_.read(chunk_.data(), chunk_.size());
        if (n <= 0)
            break;
        const FFProgressReader::Result r = reader_.feed(QByteArrayView(chunk_.constData(), n));
        if (r.outTime)
            latest = *r.outTime;
    }
    if (latest < 0)
        return;
    const int64_t current = std::clamp<int64_t>(latest, 0, total_);
    if (current > reported_) {
        reported_ = current;
        emit progressed(current, total_);
    }
}

void FFTaskProcess::readErrors() {
    errors_.append(process_.readAllStandardError());
    if (errors_.size() > kMaxErrors)
        errors_.remove(0, errors_.size() - kMaxErrors);
}

void FFTaskProcess::onFinished(int exitCode, QProcess::ExitStatus status) {
    readOutput();
    readErrors();
    Outcome outcome;
    const bool stopped = stopStage_ > 0;
    outcome.message = QString::fromLocal8Bit(errors_).trimmed();
    const bool clean =
        status == QProcess::NormalExit && exitCode == 0 && !output_write_failed(outcome.message);
    outcome.finished = clean && !stopped;
    outcome.failed = !clean && !stopped;
    if (outcome.failed && outcome.message.isEmpty())
        outcome.message = status == QProcess::CrashExit
                              ? QString("ffmpeg crashed: %1").arg(process_.errorString())
                              : QString("ffmpeg exited with code %1").arg(exitCode);
    if (outcome.finished && reported_ < total_) {
        reported_ = total_;
        emit progressed(total_, total_);
    }
    finish(outcome);
}

void FFTaskProcess::onError(QProcess::ProcessError error) {
    // Every other error is followed by `finished`, or does not end the process.
    if (error != QProcess::FailedToStart)
        return;
    Outcome outcome;
    outcome.failed = stopStage_ == 0;
    outcome.message =
        QString("Cannot start %1: %2").arg(process_.program(), process_.errorString());
    finish(outcome);
}

void FFTaskProcess::finish(Outcome outcome) {
    if (ended_)
        return;
    ended_ = true;
    if (stopTimer_)
        stopTimer_->stop();
    emit ended(outcome);
}

// compiled here rather than in the library's shared moc unit
#include "moc_fftaskprocess.cpp"
