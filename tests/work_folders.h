#pragma once
// Other copies of the program as they look in the work folders' root: a work folder with its
// lock file beside it, which a running copy holds locked and an ended one has left unlocked,
// and the record of the temporary output its job wrote.

#include "common/own_work_folder.h"
#include "common/workfolder.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <sys/file.h>

namespace work_folders {

// The root's entries other than this copy's own.
inline QStringList others_entries() {
    QStringList names =
        QDir(work_folders_root())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    names.removeIf([](const QString& name) { return name.startsWith(own_work_folder_name()); });
    return names;
}

inline void write(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

// Another copy, by its work folder's name ("<pid>-<token>").
struct Copy {
    QString name;

    QString folder() const { return work_folders_root() + u'/' + name; }
    QString lock() const { return folder() + ".lock"; }

    // Its work folder with a picture in it, and its lock file holding `lockText` (what is
    // written there does not matter: a lock file left empty by a power cut, or naming another
    // host, is as good as any).
    Copy& make(const QByteArray& lockText = "4242 somehost") {
        QDir().mkpath(folder());
        write(folder() + "/to1.jpg", "a frame");
        write(lock(), lockText);
        return *this;
    }
    // Its record naming `path` as the temporary output its job writes.
    Copy& recording(const QByteArray& path) {
        write(folder() + ".output", path);
        return *this;
    }
    // Locks its lock file for the life of the returned file, as a running copy does.
    std::unique_ptr<QFile> run() const {
        auto file = std::make_unique<QFile>(lock());
        if (!file->open(QIODevice::ReadWrite) || ::flock(file->handle(), LOCK_EX | LOCK_NB) != 0)
            return {};
        return file;
    }
};

} // namespace work_folders
