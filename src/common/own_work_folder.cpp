#include "common/own_work_folder.h"

#include "common/file_name_rules.h"
#include "common/folder_tree.h"
#include "common/work_folder_rules.h"
#include "common/workfolder.h"
#include "common/writing_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRecordLimit = 1 << 16;
constexpr int kLockAttempts = 50;

QByteArray entry(const QString& owner, WorkEntry kind) {
    return QFile::encodeName(work_entry_name(owner, kind));
}

// Whether `name` in `folder` is still the file open at `fd`.
bool still_named(int fd, int folder, const QByteArray& name) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 &&
           ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The path a record holds; empty when it is missing, no plain file or too long.
QByteArray read_record(int root, const QString& owner) {
    const Descriptor record(::openat(root, entry(owner, WorkEntry::Record).constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!record.valid() || ::fstat(record.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kRecordLimit)
        return {};
    QByteArray path(st.st_size, Qt::Uninitialized);
    const ssize_t got = ::read(record.get(), path.data(), size_t(path.size()));
    return got == path.size() ? path : QByteArray();
}

bool is_plain_file(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The recorded hidden output `path`, if it has the temporary name, and the pieces a job in
// pieces wrote beside it under names made from it.
std::vector<QByteArray> recorded_files(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QString writingName = name_from_bytes(path.mid(slash + 1));
    if (!path.startsWith('/') || !is_writing_name(writingName))
        return {};
    std::vector<QByteArray> files{path};
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray("/");
    const Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        for (const QByteArray& name : folder_entries(dir.get()))
            if (is_piece_name(name_from_bytes(name), writingName))
                files.push_back(path.left(slash + 1) + name);
    return files;
}

// Removes what the record names only when it is exactly what the assembly writes: an
// absolute path to a plain file with the temporary name, and its pieces, never a folder, a
// link or a user's file.
void remove_recorded_output(int root, const QString& owner) {
    for (const QByteArray& file : recorded_files(read_record(root, owner)))
        if (is_plain_file(file))
            ::unlink(file.constData());
    ::unlinkat(root, entry(owner, WorkEntry::Record).constData(), 0);
}

// Everything of `owner` in the root, its lock last: while the lock is there, no other start
// takes the folder for an ended one's.
void remove_all_of(int root, const QString& owner) {
    remove_recorded_output(root, owner);
    for (const WorkEntry kind : {WorkEntry::RecordWriting, WorkEntry::Folder, WorkEntry::Names})
        remove_tree_at(root, entry(owner, kind));
    ::unlinkat(root, entry(owner, WorkEntry::Lock).constData(), 0);
}

class OwnFolder {
  public:
    OwnFolder() {
        static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        QString token;
        for (int i = 0; i < 8; ++i)
            token += letters[QRandomGenerator::global()->bounded(int(letters.size()))];
        name_ = own_folder_name(::getpid(), token);
    }
    ~OwnFolder() { release(); }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    const QString& name() const { return name_; }
    int root() const { return root_.get(); }
    bool claimed() const { return root_.valid(); }

    bool claim() {
        const QByteArray root = QFile::encodeName(work_folders_root());
        if (claimed() && (root != rootPath_ || !stillHeld()))
            release();
        if (!claimed() && !take(root))
            return false;
        return makeFolder(entry(name_, WorkEntry::Folder));
    }

    // The work folder, or a folder beside it, made when missing; false when it is no folder
    // this copy can write in.
    bool makeFolder(const QByteArray& name) const {
        if (::mkdirat(root(), name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st {};
        return ::fstatat(root(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISDIR(st.st_mode) && ::faccessat(root(), name.constData(), W_OK | X_OK, 0) == 0;
    }

    void release() {
        if (!claimed())
            return;
        remove_all_of(root(), name_);
        lock_ = Descriptor();
        root_ = Descriptor();
        rootPath_.clear();
    }

  private:
    bool take(const QByteArray& root) {
        if (!QDir().mkpath(QFile::decodeName(root)))
            return false;
        Descriptor rootFolder(::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!rootFolder.valid())
            return false;
        const QByteArray lockName = entry(name_, WorkEntry::Lock);
        for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
            Descriptor lock(::openat(rootFolder.get(), lockName.constData(),
                                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
            if (!lock.valid())
                return false;
            // Another start may hold it for a moment to see whether this copy still runs; it
            // then finds the lock new and leaves it, or removes it and it is made again. A
            // file system without locks leaves the folder unlocked: it works, and what a
            // killed copy leaves there stays.
            if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                QThread::msleep(10);
                continue;
            }
            if (!still_named(lock.get(), rootFolder.get(), lockName))
                continue;
            root_ = std::move(rootFolder);
            lock_ = std::move(lock);
            rootPath_ = root;
            return true;
        }
        return false;
    }

    // The root and the lock file are still where this copy made them.
    bool stillHeld() const {
        struct stat open {};
        struct stat named {};
        return ::fstat(root(), &open) == 0 && ::stat(rootPath_.constData(), &named) == 0 &&
               open.st_dev == named.st_dev && open.st_ino == named.st_ino &&
               still_named(lock_.get(), root(), entry(name_, WorkEntry::Lock));
    }

    QString name_;
    QByteArray rootPath_;
    Descriptor root_;
    Descriptor lock_;
};

// The files the user named, as a start sees them: the copies whose entries hold one, and the
// files themselves, by identity.
class NamedFiles {
  public:
    explicit NamedFiles(const QStringList& paths) {
        const QString root = QFileInfo(work_folders_root()).canonicalFilePath();
        for (const QString& path : paths) {
            if (path.isEmpty())
                continue;
            const QFileInfo info(path);
            // A file that is not there yet (an output) is where its folder is.
            const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
            for (const QString& place : {info.canonicalFilePath(), folder + u'/' + info.fileName()})
                if (const QString owner = owner_holding(place, root); !owner.isEmpty())
                    owners_.insert(owner);
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) == 0)
                files_.emplace(st.st_dev, st.st_ino);
        }
    }
    bool holdsOwner(const QString& owner) const { return owners_.count(owner) != 0; }
    bool holdsFile(const QByteArray& path) const {
        struct stat st {};
        return !path.isEmpty() && ::stat(path.constData(), &st) == 0 &&
               files_.count({st.st_dev, st.st_ino}) != 0;
    }

  private:
    std::set<QString> owners_;
    std::set<std::pair<dev_t, ino_t>> files_;
};

OwnFolder& own() {
    static OwnFolder folder;
    return folder;
}

} // namespace

QString own_work_folder_name() {
    return own().name();
}

bool claim_own_work_folder() {
    return own().claim();
}

QString own_names_folder() {
    OwnFolder& o = own();
    const QByteArray names = entry(o.name(), WorkEntry::Names);
    if (!o.claim() || !o.makeFolder(names))
        return {};
    return work_folders_root() + u'/' + QFile::decodeName(names);
}

void record_own_output(const QByteArray& path) {
    OwnFolder& o = own();
    if (!o.claimed())
        return;
    const QByteArray writing = entry(o.name(), WorkEntry::RecordWriting);
    {
        const Descriptor record(::openat(o.root(), writing.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                         0600));
        // On disk before its name is: a power cut leaves the record whole or none.
        if (!record.valid() ||
            ::write(record.get(), path.constData(), size_t(path.size())) != ssize_t(path.size()) ||
            ::fdatasync(record.get()) != 0)
            return;
    }
    ::renameat(o.root(), writing.constData(), o.root(),
               entry(o.name(), WorkEntry::Record).constData());
}

void remove_own_recorded_output() {
    OwnFolder& o = own();
    if (o.claimed())
        remove_recorded_output(o.root(), o.name());
}

void drop_own_record_if_done() {
    OwnFolder& o = own();
    if (!o.claimed())
        return;
    const std::vector<QByteArray> files = recorded_files(read_record(o.root(), o.name()));
    const bool done = std::all_of(files.begin(), files.end(), [](const QByteArray& file) {
        struct stat st {};
        return ::lstat(file.constData(), &st) != 0 && errno == ENOENT;
    });
    if (done)
        ::unlinkat(o.root(), entry(o.name(), WorkEntry::Record).constData(), 0);
}

int remove_ended_work_folders(const QStringList& named) {
    const Descriptor root(::open(QFile::encodeName(work_folders_root()).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return 0;
    const NamedFiles kept(named);
    std::map<QString, bool> owners; // the copies with entries here
    for (const QByteArray& name : folder_entries(root.get())) {
        QString owner;
        if (work_entry_kind(QFile::decodeName(name), &owner) != WorkEntry::None &&
            owner != own().name())
            owners[owner] = true;
    }
    int removed = 0;
    for (const auto& [owner, _] : owners) {
        if (kept.holdsOwner(owner) || kept.holdsFile(read_record(root.get(), owner)))
            continue;
        const QByteArray lockName = entry(owner, WorkEntry::Lock);
        const Descriptor lock(::openat(root.get(), lockName.constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (lock.valid()) {
            // Held: the copy runs. Taken: it has ended, and this start holds it while it
            // removes what the copy left. Unknown (no locks on this file system): left alone.
            if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 ||
                !still_named(lock.get(), root.get(), lockName))
                continue;
        } else if (errno != ENOENT && errno != ELOOP) {
            continue;
        }
        // A copy makes its lock before anything else and removes it last, so entries without
        // a lock are those of a copy that has ended.
        remove_all_of(root.get(), owner);
        ++removed;
    }
    return removed;
}
