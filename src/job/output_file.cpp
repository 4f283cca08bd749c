/*
 * Checks the hidden file against the plan, then renames it over the chosen file; either failure
 * removes it and builds the user's message.
 */
#include "job/output_file.h"

#include "common/file_names.h"
#include "job/failure_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

QString put_in_place(const QString& writing, const QString& chosen,
                     const ffverify::Expected& expected) {
    QString why;
    if (const QString problem = ffverify::check_output(writing, expected); !problem.isEmpty()) {
        why = "the new file " + problem;
    } else if (std::rename(file_system_bytes(writing).constData(),
                           file_system_bytes(chosen).constData()) != 0) {
        // errno is read straight after the failed rename.
        why = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        return {};
    }
    QFile::remove(writing);
    // Whether the chosen file still exists shapes the message.
    return not_saved_message(chosen, why, QFileInfo::exists(chosen));
}
