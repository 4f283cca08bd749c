#include "job/joblock.h"

#include "common/helpers.h"
#include "common/workfolder.h"
#include "job/output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString record_path() {
    return program_folder() + "job.output";
}

QString recorded_output() {
    QFile record(record_path());
    return record.open(QIODevice::ReadOnly) ? QFile::decodeName(record.readAll()) : QString();
}

// Removes the recorded file only when it is exactly what the assembly writes: an absolute
// path to a plain file with the temporary name, never a folder, a link or a user's file.
void remove_recorded_output() {
    const QString path = recorded_output();
    const QFileInfo info(path);
    if (info.isAbsolute() && info.isFile() && !info.isSymLink() && is_writing_name(info.fileName()))
        QFile::remove(path);
    QFile::remove(record_path());
}

} // namespace

JobLock::JobLock() = default;

bool JobLock::acquire() {
    QDir().mkpath(program_folder());
    lock_ = std::make_unique<QLockFile>(program_folder() + "job.lock");
    // A lock left by a copy that died is taken over; a live holder keeps it.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0))
        return false;
    remove_recorded_output();
    return true;
}

void JobLock::record_output(const QString& path) {
    QSaveFile record(record_path());
    if (record.open(QIODevice::WriteOnly)) {
        record.write(QFile::encodeName(path));
        record.commit();
    }
}

void JobLock::release() {
    if (lock_ && lock_->isLocked()) {
        if (!QFileInfo::exists(recorded_output()))
            QFile::remove(record_path());
        lock_->unlock();
    }
    lock_.reset();
}

bool clear_stale_job() {
    JobLock lock;
    if (!lock.acquire())
        return false;
    QDir(work_folder()).removeRecursively();
    lock.release();
    return true;
}
