/*
 * Passes a stage's error through unchanged, unless it reports a full disk; then it names that
 * disk's root and the folder.
 */
#include "job/stage_failure.h"

#include "job/failure_rules.h"

#include <QDir>
#include <QStorageInfo>

QString stage_failure_text(const QString& error, const QString& folder) {
    if (!says_disk_full(error))
        return error;
    // The folder path is cleaned before it is shown.
    return disk_full_message(QStorageInfo(folder).rootPath(), QDir::cleanPath(folder));
}
