#pragma once
// Which file a path leads to and what it holds now, to tell whether it was replaced or
// written to between two looks.

#include <QString>
#include <cstdint>

struct FileIdentity {
    bool known = false;
    uint64_t device = 0, inode = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0; // the last change of its contents
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` leads to (symlinks followed); not known when it cannot be
// read.
FileIdentity file_identity(const QString& path);
