/*
 * Names the kind of a path that is not a regular file, for messages; an empty result covers both a
 * regular file and a path stat cannot read.
 */
#include "common/file_kind.h"

#include "common/file_names.h"

#include <sys/stat.h>

QString special_file_kind(const QString& path) {
    struct stat st {};
    if (::stat(file_system_bytes(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}
