#pragma once
// A small tmpfs of its own for a test, to run out of room on: mounting needs root (CI runs as
// root); tests skip where it cannot be mounted.

#include <QDir>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A small tmpfs of its own, mounted while the object lives; needs root.
class SmallDisk {
  public:
    SmallDisk(const QString& path, const QString& size) : path_(path) {
        QDir().mkpath(path);
        const QByteArray options = "size=" + size.toLatin1();
        mounted_ = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const QString& path() const { return path_; }

    // Takes all the free room with a file of real blocks, while the job writes beside it.
    bool fill() {
        const int fd = ::open(QFile::encodeName(path_ + "/filler").constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        off_t size = 0;
        for (off_t step = 1 << 20; step >= 4096; step /= 16)
            while (::posix_fallocate(fd, size, step) == 0)
                size += step;
        ::close(fd);
        struct statvfs fs {};
        return ::statvfs(QFile::encodeName(path_).constData(), &fs) == 0 && fs.f_bavail == 0;
    }

  private:
    QString path_;
    bool mounted_ = false;
};
