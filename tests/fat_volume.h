#pragma once
// A FAT disk for a test, as a USB stick or an SD card is: an image made by mkfs.vfat and mounted
// through the FUSE driver fusefat. It ignores letter case in names, gives each name of a file an
// inode of its own, and refuses names with characters such as ':' or '?'. Mounting needs
// /dev/fuse and root (CI runs the tests as root).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <sys/vfs.h>

class FatVolume {
  public:
    // Makes `folder`/fat.img and mounts it on `folder`/fat for the life of the object.
    explicit FatVolume(const QString& folder)
        : image_(folder + "/fat.img"), path_(folder + "/fat") {
        QDir().mkpath(path_);
        QFile::remove(image_);
        const QString mkfs = program("mkfs.vfat");
        const QString fusefat = program("fusefat");
        if (mkfs.isEmpty() || fusefat.isEmpty()) {
            error_ = "mkfs.vfat (dosfstools) or fusefat is not installed";
            return;
        }
        if (quietly(mkfs, {"-C", image_, "65536"}) != 0) {
            error_ = "mkfs.vfat failed";
            return;
        }
        quietly(fusefat, {"-o", "rw+", image_, path_});
        // fusefat returns before the kernel shows the mount everywhere.
        for (int i = 0; i < 100 && !isFuse(); ++i)
            QThread::msleep(20);
        mounted_ = isFuse();
        if (!mounted_)
            error_ = "fusefat could not mount the image (no /dev/fuse, or not root)";
    }
    ~FatVolume() {
        if (mounted_)
            quietly(program("fusermount"), {"-u", "-z", path_});
        QFile::remove(image_);
    }
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    bool mounted() const { return mounted_; }
    const QString& path() const { return path_; }
    QString skipReason() const { return "no FAT disk: " + error_ + "; CI runs this as root"; }

  private:
    // Runs a program to its end without its chatter; its exit code, -1 when it did not run.
    static int quietly(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    static QString program(const QString& name) {
        const QString found = QStandardPaths::findExecutable(name);
        return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"})
                               : found;
    }
    bool isFuse() const {
        constexpr long kFuseMagic = 0x65735546;
        struct statfs fs {};
        return ::statfs(QFile::encodeName(path_).constData(), &fs) == 0 && fs.f_type == kFuseMagic;
    }

    QString image_, path_, error_;
    bool mounted_ = false;
};
