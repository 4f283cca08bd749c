#include "job/job_log.h"

#include "platform/ffmpeg/ffencoder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

JobLog::JobLog() = default;
JobLog::~JobLog() = default;

QStringList logs_to_remove(QStringList names, int keep) {
    names.sort();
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
    for (const QString& old :
         logs_to_remove(dir.entryList({"job-*.log"}, QDir::Files | QDir::Hidden), keep - 1))
        dir.remove(old);
    const QString name =
        "job-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz") + ".log";
    auto file = std::make_unique<QFile>(dir.absoluteFilePath(name));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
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
    file_.reset();
}
