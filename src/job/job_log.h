#pragma once
// The log of a reverse job, in the per-user cache folder: the stages, the ffmpeg commands the
// job ran, how each of them ended with FFmpeg's error output, and how the job ended. The logs
// of the last few jobs are kept, and those of failed jobs as long as their JobLog lives (a
// window, or a command line's whole batch), so that the log a failure message names is still
// there when the user reads it. The job does not depend on its log: a log that cannot be
// written is left out.

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

class QFile;
struct TTerminateInfo;

class JobLog {
  public:
    JobLog();
    ~JobLog();

    // Opens the log of a new job from `source` to `output` in `folder` (made when missing) and
    // removes the oldest logs there, so that `keep` logs remain with this one; the logs of jobs
    // that run, and of failed jobs whose JobLog lives, stay besides.
    void start(const QString& folder, const QString& source, const QString& output, int keep = 5);
    // The open log's file; empty when no job is logged.
    QString path() const;
    // One entry, after the time of day. Lines after the first are indented.
    void write(const QString& text);
    // A command the job runs, written as a shell would read it back.
    void command(const QString& program, const QStringList& arguments);
    void taskEnded(const TTerminateInfo& info);
    // Records the job's failure and returns the message to show: `text`, then a line naming
    // the log (only `text` when no log is open).
    QString failure(const QString& text);
    // Writes how the job ended (failed, cancelled or finished) and closes the log; a failed
    // job's log stays locked until this JobLog ends.
    void finish(bool cancelled);

  private:
    std::unique_ptr<QFile> file_;
    // The logs of failed jobs: the newest held open, and so locked against the other copies'
    // clean-up, all of them kept from this one's (a long batch holds few files open).
    std::deque<std::unique_ptr<QFile>> heldFailedLogs_;
    QStringList failedLogs_;
    bool failed_ = false;
};

// Of the log names in `names` (which sort by their time), those to remove so that the newest
// `keep` remain.
QStringList logs_to_remove(QStringList names, int keep);
// An argument list as a POSIX shell reads it back: arguments with anything but letters,
// digits and -_./:=%+, in single quotes.
QString shell_quoted(const QStringList& arguments);
