/*
 * Fills a FileIdentity from stat, folding the modification time into nanoseconds; a failed stat
 * gives the default, unknown identity.
 */
#include "common/file_identity.h"

#include <QFile>
#include <sys/stat.h>

FileIdentity file_identity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
