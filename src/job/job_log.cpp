/*
 * Writes one log file per reverse job and prunes old logs, with flock marking the logs in use. A
 * running job holds a shared lock on its own log, and the clean-up skips any log on which a
 * non-blocking exclusive lock would block. Failed jobs' logs stay open in this JobLog, keeping
 * their lock, and their paths are remembered so this instance never removes them. start opens the
 * log; write, command and taskEnded append flushed entries; failure marks the job; finish closes
 * the file or holds it.
 */
#include "job/job_log.h"

#include "platform/ffmpeg/ffencoder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How many suffixed names, _01 onward, start tries when the timestamped name is taken.
constexpr int kNameAttempts = 100;
// Above this many held failed logs, the oldest is closed and loses its lock, but its path stays in
// failedLogs_.
constexpr size_t kHeldFailedLogs = 64;

// Whether a job that runs holds the log.
bool is_locked(const QString& path) {
    // A file that cannot be opened counts as not locked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK means another holder; any other flock error counts as unlocked.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

} // namespace

JobLog::JobLog() = default;
JobLog::~JobLog() = default;

QStringList logs_to_remove(QStringList names, int keep) {
    names.sort();
    // Sorting by name is sorting by time, so the oldest come first: 7 names with keep 4 give the
    // first 3. A negative keep counts as 0.
    return names.mid(0, std::max<qsizetype>(0, names.size() - std::max(keep, 0)));
}

QString shell_quoted(const QStringList& arguments) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=%+-]+$"));
    QStringList quoted;
    for (const QString& argument : arguments) {
        if (plain.match(argument).hasMatch())
            quoted << argument;
        else
            quoted << u'\'' + QString(argument).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    }
    return quoted.join(u' ');
}

void JobLog::start(const QString& folder, const QString& source, const QString& output, int keep) {
    file_.reset();
    failed_ = false;
    QDir dir(folder);
    if (!dir.mkpath("."))
        return;
    // The log of a job that runs in another copy of the program is locked; it stays.
    for (const QString& old :
         logs_to_remove(dir.entryList({"job-*.log"}, QDir::Files | QDir::Hidden), keep - 1))
        if (const QString path = dir.absoluteFilePath(old);
            !failedLogs_.contains(path) && !is_locked(path))
            dir.remove(old);
    // Jobs of other copies may start in the same millisecond: each log is a new file.
    const QString time = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz");
    auto file = std::make_unique<QFile>();
    // NewOnly refuses an existing file; only then is the next name tried (job-<time>_01.log, _02
    // ...). Any other failure, or running out of attempts, leaves the job without a log.
    for (int n = 0; !file->isOpen(); ++n) {
        file->setFileName(dir.absoluteFilePath(
            "job-" + time + (n == 0 ? QString() : QString("_%1").arg(n, 2, 10, QChar('0'))) +
            ".log"));
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text) &&
            (!file->exists() || n >= kNameAttempts))
            return;
    }
    ::flock(file->handle(), LOCK_SH | LOCK_NB);
    file_ = std::move(file);
    write("Tolvane reverses " + source + "\ninto " + output);
}

QString JobLog::path() const {
    return file_ ? file_->fileName() : QString();
}

void JobLog::write(const QString& text) {
    if (!file_)
        return;
    QString entry = QTime::currentTime().toString("HH:mm:ss.zzz") + "  " + text.trimmed();
    // Fourteen spaces align later lines under the text: the 12-character time plus two spaces.
    entry.replace(u'\n', QStringLiteral("\n              "));
    file_->write((entry + u'\n').toUtf8());
    file_->flush(); // what a killed program wrote stays
}

void JobLog::command(const QString& program, const QStringList& arguments) {
    write("Runs: " + shell_quoted(QStringList{program} + arguments));
}

void JobLog::taskEnded(const TTerminateInfo& info) {
    if (info.TaskIndex < 0)
        return write("Every task has ended.");
    const QString task = QString("Task %1 ").arg(info.TaskIndex);
    if (info.Exception)
        write(task + "failed. FFmpeg's error output:\n" + info.ExceptionMsg);
    else
        write(task + (info.Finished ? "finished." : "was stopped."));
}

QString JobLog::failure(const QString& text) {
    if (!file_)
        return text;
    failed_ = true;
    write("Shown to the user:\n" + text);
    return text + "\n\nLog of this job: " + path();
}

void JobLog::finish(bool cancelled) {
    if (!file_)
        return;
    write(failed_ ? "The job failed." : cancelled ? "The job was cancelled." : "The job finished.");
    if (failed_) {
        failedLogs_ << file_->fileName();
        // Moving the file keeps it open, and so its shared lock held.
        heldFailedLogs_.push_back(std::move(file_));
        if (heldFailedLogs_.size() > kHeldFailedLogs)
            heldFailedLogs_.pop_front();
    }
    file_.reset();
}
