// What the Reverse command can know before any work starts, it says before: each fault runs the
// command through the real window and must leave the user's files and the work folder as they
// were.
#include "fat_volume.h"
#include "fixtures.h"
#include "window_fixture.h"

#include "common/workfolder.h"
#include "platform/widgets/imageenview.h"
#include "platform/widgets/rxslider.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// Truncate opens the file so the path holds exactly `data` and nothing left from an earlier run. A
// failed open is recorded through QVERIFY, which returns from this helper only, so the calling row
// goes on.
void write_file(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Names in a folder, hidden ones included.
QStringList listing(const QString& folder) {
    // NoDotAndDotDot drops "." and "..", so an empty folder gives an empty list. Hidden and System
    // keep dot-files and special files such as pipes in the count, so no leftover of a job can
    // slip past a comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Bytes the files of a folder take on its disk, in whole blocks.
qint64 disk_usage(const QString& folder) {
    // The tmpfs size limit counts allocated blocks, not file lengths, so allocated blocks are what
    // gets summed.
    qint64 total = 0;
    // Only files are counted, found through every subfolder; folders add nothing themselves.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st {};
        // st_blocks is in 512-byte units. A 100-byte file that occupies one 4096-byte block counts
        // as 8 × 512 = 4096. A file that vanishes before stat is skipped.
        if (::stat(QFile::encodeName(it.next()).constData(), &st) == 0)
            total += qint64(st.st_blocks) * 512;
    }
    return total;
}

// A tmpfs of `bytes` mounted on a new folder for the life of the object.
class SmallDisk {
  public:
    // The mount point must exist before mount, hence mkpath first. Mounting needs privilege; a
    // failure is kept as errno text so a row can skip instead of failing.
    SmallDisk(const QString& path, qint64 bytes, bool readOnly = false) : path_(path) {
        QDir().mkpath(path);
        // The size is given in bytes, for example "size=1048576" for 1 << 20.
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted_ = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs",
                           readOnly ? MS_RDONLY : 0, options.constData()) == 0;
        if (!mounted_)
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    // The lazy MNT_DETACH unmount goes through even while something still holds files open inside.
    // The mounted_ check leaves alone whatever lies at the path when the mount failed.
    ~SmallDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString skipReason() const {
        return "mounting a small tmpfs needs root (" + error_ + "); CI runs this as root";
    }

  private:
    QString path_, error_;
    bool mounted_ = false;
};

// Points the per-user cache folder, and with it the work folder, elsewhere for a while.
class CacheFolder {
  public:
    // The previous value is read before it is replaced, and the destructor puts back that value.
    // Objects must therefore be destroyed in the reverse order of their creation.
    explicit CacheFolder(const QString& path) : before_(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path));
    }
    ~CacheFolder() { qputenv("XDG_CACHE_HOME", before_); }

  private:
    QByteArray before_;
};

// One fault: how to set it up, and what must follow.
struct Fault {
    QString output;        // the save dialog's answer; empty when the check comes before it
    bool replace = false;  // the output exists and the user agrees to replace it
    QString message;       // the one message the command shows
    bool wholeText = true; // false: `message` is the message's start
    QString skip;          // a reason to skip the row
    // A small disk mounted for the row, and the cache folder put on it; the cache folder is
    // given back before the disk goes.
    std::shared_ptr<SmallDisk> disk;
    // Shared ownership lets a Fault be copied out of its arranging lambda while the mount and the
    // variable change stay in force until the last copy, the test slot's `f`, ends with the row.
    std::shared_ptr<CacheFolder> cache;
    // Other files the user named, which must stay as they were (in the work folder too).
    QStringList kept;
};

} // namespace

// Each fault row is a lambda stored once in `faults` by initTestCase. The data function turns each
// lambda into a row index, and the test slot runs the lambda against a fresh window, then checks
// that only one error message appeared and nothing on disk changed. realNeed is measured once and
// shared by both rows of the estimate test.
class EarlyChecksTest : public QObject {
    Q_OBJECT
    QString folder;
    QString source;      // 2 s, 25 fps, 320x240 with film grain, stereo 16-bit sound, Matroska
    QString bigFrame;    // a 640x480 picture for the crop dialog
    QString sourceFrame; // a picture of the source's size for the crop dialog
    QString sound;       // a mute clip: a file with no sound
    QString tune;        // sound alone, in a container that can hold a video
    // Created on the test folder in initTestCase; the FAT rows skip when it did not mount.
    std::unique_ptr<FatVolume> fat;
    // Each pair is a row name and an arranger. The arranger gets a window that has already loaded
    // the source, may change its widgets or the disks, and returns what the command must then do.
    std::vector<std::pair<QString, std::function<Fault(Windows&)>>> faults;
    qint64 realNeed = 0; // bytes the work folder of a "Reverse Sound" job takes at its fullest

    // Runs the job on the test's own disk and reads the work folder when the assembly starts:
    // every picture and both WAV files are there then.
    void measureRealNeed(const QString& out) {
        // The job reverses the sound too, so the work folder holds the sound files besides the
        // pictures.
        Windows w;
        w.main->load_videofile(source);
        w.main->radio_backwardaudio->setChecked(true);
        w.dialogs.saveAnswers.push_back(out);
        // The timer is declared after the window, so it is destroyed first and its lambda can
        // never run against a destroyed window.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            // The realNeed == 0 test keeps only the first reading, taken when the label first
            // shows the assembly step.
            if (realNeed == 0 && w.batchaudioc->Label1->text() == "Reverse Video Content......")
                realNeed = disk_usage(work_folder());
        });
        // A 1 ms interval samples the folder as soon as the label changes. The timer fires while
        // QTRY_VERIFY_WITH_TIMEOUT processes events during the wait below.
        poll.start(1);
        w.main->BitBtn1Click();
        // The wait is capped at 60000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.texts().contains("Process is finished!"), 60000);
    }

    // A file that exists before the command and must stay as it was.
    QString existing(const QString& path) {
        // The path is part of the contents, so each such file differs from every other and a swap
        // between two of them would show in the byte comparison.
        write_file(path, "the user's own file " + QFile::encodeName(path));
        return path;
    }

    // The crop area from (x1, y1) up to but excluding (x2, y2), drawn on a frame of the source's
    // size.
    void selectCrop(Windows& w, int x1, int y1, int x2, int y2) {
        // The frame has the source's 320 × 240 size, so the selection is in the source's own pixel
        // coordinates. iesbBitmap makes SelectRect take bitmap pixels rather than view positions.
        TImageEnView& view = *w.setcrop->ImageEnView1;
        view.LoadImageFile(sourceFrame);
        view.SelectionBase = TSelectionBase::iesbBitmap;
        view.SelectRect(x1, y1, x2, y2);
        w.main->radio_crop->setChecked(true);
    }

    // Switches the sound choice to a separate file and returns the path so the caller can build
    // the expected message from it.
    QString otherSound(Windows& w, const QString& path) {
        w.main->radio_otheraudio->setChecked(true);
        w.main->edit_otheraudio->setText(path);
        return path;
    }

    // Rows follow the order of the add calls. The lambdas read member paths, so this must run
    // after initTestCase has made the fixtures.
    void declareFaults() {
        auto add = [this](const QString& name, std::function<Fault(Windows&)> arrange) {
            faults.emplace_back(name, std::move(arrange));
        };
        add("empty segment: end at start", [](Windows& w) {
            // Both sliders stand at frame 0, so start and end are both 00:00:00.000.
            w.main->split_end->SetValue(0);
            return Fault{.message =
                             "The segment to reverse is empty: its end (00:00:00.000) is not "
                             "after its start (00:00:00.000). Please move the end slider "
                             "past the start slider."};
        });
        add("empty segment: both sliders at frame 30", [](Windows& w) {
            // At the source's 25 fps, frame 30 is 30 / 25 = 1.2 s, hence 00:00:01.200 in both
            // places.
            w.main->split_begin->SetValue(30);
            w.main->split_end->SetValue(30);
            return Fault{.message =
                             "The segment to reverse is empty: its end (00:00:01.200) is not "
                             "after its start (00:00:01.200). Please move the end slider "
                             "past the start slider."};
        });
        add("crop area drawn on a larger video", [this](Windows& w) {
            // The selection is made on a 640 × 480 picture, so it fits there yet not in the 320 ×
            // 240 source. The exclusive end (600, 400) appears in the message as the last pixel,
            // (599, 399).
            TImageEnView& view = *w.setcrop->ImageEnView1;
            view.LoadImageFile(bigFrame);
            view.SelectionBase = TSelectionBase::iesbBitmap;
            view.SelectRect(300, 200, 600, 400);
            w.main->radio_crop->setChecked(true);
            return Fault{.message = "The cropping area from (300, 200) to (599, 399) does not lie "
                                    "inside the video's 320 x 240 picture. Please set the cropping "
                                    "area again."};
        });
        add("other sound: no such file", [this](Windows& w) {
            // The path is never created.
            const QString path = otherSound(w, folder + "/no such sound.wav");
            return Fault{.message = "The audio file " + path + " does not exist."};
        });
        add("other sound: a folder", [this](Windows& w) {
            // The test folder itself is a folder, not a file.
            const QString path = otherSound(w, folder);
            return Fault{.message = "The audio file " + path + " is not a file."};
        });
        add("other sound: a named pipe", [this](Windows& w) {
            const QString pipe = folder + "/pipe.wav";
            // mkfifo fails when the name already exists, so a pipe left by an earlier run is
            // removed first.
            QFile::remove(pipe);
            ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
            const QString path = otherSound(w, pipe);
            return Fault{.message = "The audio file " + path + " is not a file."};
        });
        add("other sound: not a sound", [this](Windows& w) {
            // A plain text file with a sound extension; the message carries FFmpeg's own error
            // text.
            const QString path = otherSound(w, existing(folder + "/notes.wav"));
            return Fault{.message = "Cannot read the audio file: " + path +
                                    ": Invalid data found when processing input"};
        });
        add("other sound: no sound in it", [this](Windows& w) {
            // The mute clip was made with no sound channels.
            const QString path = otherSound(w, sound);
            return Fault{.message = "The audio file " + path + " holds no sound."};
        });
        add("other sound: no permission to read", [this](Windows& w) {
            const QString path = otherSound(w, existing(folder + "/locked.wav"));
            // An empty permission set takes away every read bit. Root ignores it, so the row is
            // skipped under root, after the file has been made.
            QFile::setPermissions(path, {});
            Fault f{.message = "Cannot read the audio file: " + path + ": Permission denied"};
            if (::geteuid() == 0)
                f.skip = "root reads files without read permission";
            return f;
        });
        add("output folder missing", [this](Windows&) {
            // The missing folder is never created. The check follows the save dialog, so the row
            // gives an output.
            return Fault{.output = folder + "/missing/reversed.mp4",
                         .message = "The folder " + folder +
                                    "/missing does not exist. Please choose another folder for "
                                    "the reversed video."};
        });
        add("output folder cannot be written", [this](Windows&) {
            // A read-only disk stops root as well; without root, a folder without write
            // permission.
            const QString locked = folder + "/read-only";
            Fault f;
            if (::geteuid() == 0) {
                // A read-only 1 MiB (1 << 20) tmpfs, whose errno text is "Read-only file system".
                auto disk = std::make_shared<SmallDisk>(locked, 1 << 20, true);
                if (!disk->mounted())
                    f.skip = disk->skipReason();
                f.disk = disk;
                f.message = "The folder " + locked +
                            " cannot be written (Read-only file system). Please choose another "
                            "folder for the reversed video.";
            } else {
                QDir().mkpath(locked);
                // Mode 0500 for the owner: the folder can be listed and entered but not written,
                // giving "Permission denied".
                QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
                f.message = "The folder " + locked +
                            " cannot be written (Permission denied). Please choose another "
                            "folder for the reversed video.";
            }
            f.output = locked + "/reversed.mp4";
            return f;
        });
        add("output extension FFmpeg cannot write", [this](Windows&) {
            // The output already exists, yet replace stays false: the extension must be refused
            // before any replace question, and the test expects no question.
            const QString out = existing(folder + "/reversed.xyz");
            return Fault{.output = out,
                         .message = "FFmpeg cannot write a video named " + out +
                                    ": it knows no format by that extension. Please choose one "
                                    "of the offered extensions."};
        });
        // One message serves both cache rows.
        const QString tmpMessage = "Can not create tmp folder. Please be sure the installation "
                                   "folder is NOT read only!";
        add("cache folder below a file", [this, tmpMessage](Windows&) {
            // The cache folder would lie below a regular file, so no folder can ever be made
            // there.
            return Fault{
                .message = tmpMessage,
                .cache = std::make_shared<CacheFolder>(existing(folder + "/a file") + "/cache")};
        });
        add("cache folder read-only", [this, tmpMessage](Windows&) {
            // A read-only disk stops root as well; without root, a folder without write
            // permission.
            const QString locked = folder + "/read-only cache";
            Fault f{.message = tmpMessage};
            if (::geteuid() == 0) {
                auto disk = std::make_shared<SmallDisk>(locked, 1 << 20, true);
                if (!disk->mounted())
                    f.skip = disk->skipReason();
                f.disk = disk;
            } else {
                QDir().mkpath(locked);
                QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            }
            // XDG_CACHE_HOME points at the read-only folder itself, so the work folder below it
            // cannot be made.
            f.cache = std::make_shared<CacheFolder>(locked);
            return f;
        });
        // Each output name is one that FFmpeg writes through a format making several files. The
        // format's name is part of the expected message.
        for (const auto& [row, name, format] :
             {std::tuple{"output as an HLS playlist", "reversed.m3u8", "hls"},
              std::tuple{"output as a DASH manifest", "reversed.mpd", "dash"},
              std::tuple{"output as numbered pictures", "frame%03d.png", "image2"},
              std::tuple{"output as a picture", "reversed.jpg", "image2"}}) {
            // The init-captures turn the char strings into QStrings, so they can be joined into
            // the paths and the message.
            add(row, [this, name = QString(name), format = QString(format)](Windows&) {
                const QString out = folder + "/" + name;
                return Fault{.output = out,
                             .message = "FFmpeg writes " + out + " as several files (its " +
                                        format +
                                        " format: a playlist and its pieces, or a picture per "
                                        "frame). The reversed video is one file: please choose a "
                                        "video extension such as .mp4 or .mkv."};
            });
        }
        add("output in the work folder", [](Windows&) {
            // No cache redirection here, so this is the test's own work folder.
            const QString out = work_folder() + "/reversed.mp4";
            return Fault{.output = out,
                         .message = out + " is inside Tolvane's work folder " + work_folder() +
                                    ", which every job empties. Please choose another folder for "
                                    "the reversed video."};
        });
        add("output in another copy's work folder", [](Windows&) {
            // A sibling folder under the root of all work folders, made so the path exists. Being
            // another copy's folder does not make the output acceptable.
            const QString other = work_folders_root() + "/4501-runninga";
            QDir().mkpath(other);
            const QString out = other + "/reversed.mp4";
            return Fault{.output = out,
                         .message = out + " is inside Tolvane's work folder " + other +
                                    ", which every job empties. Please choose another folder for "
                                    "the reversed video."};
        });
        add("output in the work folder through a symlinked folder", [this](Windows&) {
            const QString link = folder + "/work link";
            QFile::remove(link);
            // The work folder is created first so the link has a real target.
            QDir().mkpath(work_folder());
            QFile::link(work_folder(), link);
            const QString out = link + "/reversed.mp4";
            // The output keeps the link's spelling, but the message names the work folder itself,
            // so the check must resolve the link.
            return Fault{.output = out,
                         .message = out + " is inside Tolvane's work folder " + work_folder() +
                                    ", which every job empties. Please choose another folder for "
                                    "the reversed video."};
        });
        add("crop area of one pixel at the picture's corner", [this](Windows& w) {
            // The exclusive end (321, 241) lies past the 320 × 240 frame. The message reports both
            // corners as (319, 239) and a 0 × 0 result.
            selectCrop(w, 319, 239, 321, 241);
            return Fault{.output = folder + "/corner.mp4",
                         .message = "The cropping area from (319, 239) to (319, 239) leaves no "
                                    "picture: the reversed video would be 0 x 0 pixels. Please "
                                    "set a larger cropping area."};
        });
        add("crop area whose size in the format reaches past the edge", [this](Windows& w) {
            // RealMedia takes sizes in multiples of 4: 9 columns become 12.
            selectCrop(w, 310, 0, 320, 240);
            return Fault{.output = folder + "/edge.rm",
                         .message = "The cropping area from (310, 0) to (319, 239) becomes 12 x "
                                    "240 pixels, the nearest size the reversed video's format "
                                    "takes, and from (310, 0) that reaches past the video's 320 x "
                                    "240 picture. Please set the cropping area again, further "
                                    "from the picture's right and bottom edges."};
        });
        add("other sound in the work folder", [this](Windows& w) {
            QDir().mkpath(work_folder());
            const QString path = work_folder() + "/tune.mkv";
            // The copy sits in the work folder as the chosen sound. It is listed in kept, so its
            // presence there is allowed and its bytes must stay the same.
            QFile::copy(tune, path);
            otherSound(w, path);
            return Fault{.message = "The audio file " + path + " is inside Tolvane's work folder " +
                                    work_folder() +
                                    ", which every reverse job empties. Please move it to another "
                                    "folder and choose it from there.",
                         .kept = {path}};
        });
        add("output is the other sound's file", [this](Windows& w) {
            otherSound(w, tune);
            // The output is exactly the chosen sound file. It exists, yet no replace answer is
            // queued: this check must come before that question.
            return Fault{.output = tune,
                         .message = "The reversed file name is as same as the audio file chosen "
                                    "for its sound, " +
                                    tune + ". Please choose another name for the reversed video.",
                         .kept = {tune}};
        });
        add("output is the other sound's file through a symlinked folder", [this](Windows& w) {
            otherSound(w, tune);
            // The link lives in another temporary folder and points at the test folder, so `out`
            // names tune's file by another path. The message quotes that path as given.
            const QString link = fixtures::temp_folder("elsewhere") + "/sounds link";
            QFile::remove(link);
            QFile::link(folder, link);
            const QString out = link + "/tune.mkv";
            return Fault{.output = out,
                         .message = "The reversed file name is as same as the audio file chosen "
                                    "for its sound, " +
                                    out + ". Please choose another name for the reversed video.",
                         .kept = {tune}};
        });
        add("output name too long for its file system", [this](Windows&) {
            // 300 letters plus ".mp4" make a 304-character name, past the 255-byte name limit of
            // common Linux file systems, hence ENAMETOOLONG's text.
            const QString name = QString(300, u'n') + ".mp4";
            return Fault{.output = folder + "/" + name,
                         .message = "The file system of the folder " + folder +
                                    " does not take the name " + name +
                                    " (File name too long). Please choose another name for the "
                                    "reversed video: FAT and NTFS disks take none of the "
                                    "characters \\ : * ? \" < > |."};
        });
        add("FAT disk: output name with ':'", [this](Windows&) {
            Fault f;
            if (!fat->mounted()) {
                f.skip = fat->skipReason();
                return f;
            }
            f.output = fat->path() + "/10:30 reversed.mkv";
            // Through this volume, ':' in a name fails with EPERM, whose text the message carries.
            f.message = "The file system of the folder " + fat->path() +
                        " does not take the name 10:30 reversed.mkv (Operation not permitted). "
                        "Please choose another name for the reversed video: FAT and NTFS disks "
                        "take none of the characters \\ : * ? \" < > |.";
            return f;
        });
        // On FAT the other case of a name is the same file, yet through FUSE it has an inode of
        // its own.
        for (const auto& [row, loaded, chosen] :
             {std::tuple{"FAT disk: output differs from the source in letter case", "/plain.mkv",
                         "/PLAIN.MKV"},
              std::tuple{"FAT disk: output in the source's folder by another case",
                         "/Videos/clip.mkv", "/VIDEOS/Clip.mkv"}}) {
            add(row, [this, loaded = QString(loaded), chosen = QString(chosen)](Windows& w) {
                Fault f;
                if (!fat->mounted()) {
                    f.skip = fat->skipReason();
                    return f;
                }
                const QString onFat = fat->path() + loaded;
                // The second case needs a subfolder on the volume before the copy.
                QDir().mkpath(QFileInfo(onFat).absolutePath());
                // Rows share the volume, so the source is copied only once.
                if (!QFile::exists(onFat))
                    QFile::copy(source, onFat);
                // The window switches to the copy on the volume, which becomes the source that
                // must stay unchanged.
                w.main->load_videofile(onFat);
                f.output = fat->path() + chosen;
                f.message = "The reversed file name is as same as source file";
                f.kept = {onFat};
                return f;
            });
        }
        // The three rows below spell the source's own path differently; each must be recognised as
        // the same file.
        const QString same = "The reversed file name is as same as source file";
        add("same file through ./", [this, same](Windows&) {
            return Fault{.output = folder + "/./source clip.mkv", .message = same};
        });
        add("same file through //", [this, same](Windows&) {
            return Fault{.output = folder + "//source clip.mkv", .message = same};
        });
        add("same file through a symlinked folder", [this, same](Windows&) {
            const QString link = fixtures::temp_folder("elsewhere") + "/videos link";
            QFile::remove(link);
            QFile::link(folder, link);
            return Fault{.output = link + "/source clip.mkv", .message = same};
        });
        add("work disk too small", [this](Windows&) {
            const QString mount = folder + "/small cache";
            auto disk = std::make_shared<SmallDisk>(mount, 256 * 1024);
            // The output exists and the replace question is answered yes, so the space check comes
            // after that question. Only the message's start is compared because a size figure
            // follows it.
            Fault f{.output = existing(folder + "/kept.mp4"), .replace = true, .wholeText = false};
            if (!disk->mounted()) {
                f.skip = disk->skipReason();
                // Returning here releases the disk, which unmounts before the row skips.
                return f;
            }
            auto cache = std::make_shared<CacheFolder>(mount);
            // Not even one picture fits beside the sound and the encoded pieces.
            f.message = "Not enough free space in " + work_folder() +
                        ", even in pieces: the job needs about ";
            f.disk = disk;
            f.cache = cache;
            return f;
        });
        add("output disk too small", [this](Windows&) {
            const QString mount = folder + "/small output";
            auto disk = std::make_shared<SmallDisk>(mount, 256 * 1024);
            // Only the output goes on the small disk; the work folder stays on the test's disk.
            Fault f{.replace = true, .wholeText = false};
            if (!disk->mounted()) {
                f.skip = disk->skipReason();
                return f;
            }
            f.output = existing(mount + "/kept.mp4");
            f.message = "Not enough free space in " + mount + ": the reversed video needs about ";
            f.disk = disk;
            return f;
        });
        add("work and output on one disk too small", [this](Windows&) {
            const QString mount = folder + "/small disk";
            auto disk = std::make_shared<SmallDisk>(mount, 256 * 1024);
            Fault f{.replace = true, .wholeText = false};
            if (!disk->mounted()) {
                f.skip = disk->skipReason();
                return f;
            }
            // The cache and the output folder sit on one small disk, so the message names both and
            // their shared disk.
            auto cache = std::make_shared<CacheFolder>(mount + "/cache");
            QDir().mkpath(mount + "/videos");
            f.output = existing(mount + "/videos/kept.mp4");
            f.message = "Not enough free space in " + work_folder() + " and " + mount +
                        "/videos, which share one disk, even in pieces: the job needs about ";
            f.disk = disk;
            f.cache = cache;
            return f;
        });
    }

  private slots:
    void initTestCase() {
        // This must come first so that work_folder() and the temporary folders point at test
        // locations before anything is made.
        use_test_folders();
        folder = fixtures::temp_folder("early");
        source =
            fixtures::make_clip(folder + "/source clip.mkv",
                                {.seconds = 2, .codecArgs = {"-c:a", "pcm_s16le"}, .grain = true});
        sound = fixtures::make_clip(folder + "/mute.mkv", {.seconds = 1, .channels = 0});
        bigFrame = folder + "/big.bmp";
        QImage big(640, 480, QImage::Format_RGB32);
        big.fill(Qt::gray);
        QVERIFY(big.save(bigFrame));
        sourceFrame = folder + "/frame.bmp";
        // The same gray picture, scaled to the source's 320 × 240.
        QVERIFY(big.scaled(320, 240).save(sourceFrame));
        tune = fixtures::make_rising_wav(folder + "/tune.mkv", 1, 2, 44100, "flac");
        // A FAT volume on the test folder; whether it mounted is checked by each FAT row.
        fat = std::make_unique<FatVolume>(folder);
        // Last, because the lambdas read the paths set above.
        declareFaults();
    }

    void eachFaultIsToldBeforeAnyWork_data() {
        QTest::addColumn<int>("fault");
        // Rows carry an index into `faults`, since the arranging functions themselves are not row
        // data. The row name is the fault's name.
        for (size_t i = 0; i < faults.size(); ++i)
            QTest::newRow(qPrintable(faults[i].first)) << int(i);
    }

    void eachFaultIsToldBeforeAnyWork() {
        QFETCH(int, fault);
        Windows w;
        w.main->load_videofile(source);
        // Loading must raise no message, so the single message counted later comes from the
        // command.
        QVERIFY(w.dialogs.messages.isEmpty());
        // The arranger runs after loading, so its widget changes, such as sliders or crop, act on
        // the loaded video.
        const Fault f = faults[fault].second(w);
        if (!f.skip.isEmpty())
            QSKIP(qPrintable(f.skip));

        // A kept file in the work folder goes with the row, so that the next row finds it empty.
        const auto removeKeptWork = qScopeGuard([&f] {
            for (const QString& path : f.kept)
                if (path.startsWith(work_folder() + "/"))
                    QFile::remove(path);
        });
        const QByteArray sourceBefore = fixtures::contents(source);
        QList<QByteArray> keptBefore;
        for (const QString& path : f.kept)
            keptBefore << fixtures::contents(path);
        // The output's bytes are saved only if it is a regular file now, so a later change to it
        // would show.
        const bool outputExisted = !f.output.isEmpty() && QFileInfo(f.output).isFile();
        const QByteArray outputBefore = outputExisted ? fixtures::contents(f.output) : QByteArray();
        const QString outputFolder = QFileInfo(f.output).absolutePath();
        // The output folder's listing is taken before the click, so any temporary file left beside
        // the output shows up.
        const QStringList besideBefore = f.output.isEmpty() ? QStringList() : listing(outputFolder);
        // A save answer is queued only when the fault comes after the save dialog. A row without
        // one expects no save request at all.
        if (!f.output.isEmpty())
            w.dialogs.saveAnswers.push_back(f.output);
        // The yes answer lets the command pass the replace question and reach the space checks.
        if (f.replace)
            w.dialogs.confirmAnswers.push_back(true);

        w.main->BitBtn1Click();

        QCOMPARE(w.dialogs.messages.size(), 1);
        const ScriptedDialogService::Message& m = w.dialogs.messages[0];
        if (f.wholeText)
            QCOMPARE(m.text, f.message);
        else
            QVERIFY2(m.text.startsWith(f.message), qPrintable(m.text));
        QCOMPARE(m.caption, QString("Error"));
        QCOMPARE(m.icon, MessageIcon::Error);
        // The counts of save requests and questions show at which step the command stopped.
        QCOMPARE(w.dialogs.saveRequests.size(), f.output.isEmpty() ? 0 : 1);
        QCOMPARE(w.dialogs.questions.size(), f.replace ? 1 : 0);

        // The progress window stays hidden and the encoder holds no task, so no work started.
        QVERIFY(!w.batchaudioc->isVisible());
        QCOMPARE(w.main->FFencoder->TaskCount(), 0);
        QVERIFY(!w.main->FFencoder->Running());
        QStringList inWork = listing(work_folder());
        for (const QString& path : f.kept)
            inWork.removeAll(QFileInfo(path).fileName());
        QVERIFY2(inWork.isEmpty(), qPrintable(inWork.join(", ")));
        QCOMPARE(fixtures::contents(source), sourceBefore);
        for (qsizetype i = 0; i < f.kept.size(); ++i)
            QCOMPARE(fixtures::contents(f.kept[i]), keptBefore[i]);
        if (outputExisted)
            QCOMPARE(fixtures::contents(f.output), outputBefore);
        if (!f.output.isEmpty())
            QCOMPARE(listing(outputFolder), besideBefore);
    }

    void aSourceInTheWorkFolderIsNotLoaded_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("work");
        QTest::newRow("in the work folder") << false << work_folder();
        QTest::newRow("through a symlinked folder") << true << work_folder();
        QTest::newRow("in another copy's work folder")
            << false << work_folders_root() + "/4502-runningb";
    }

    // Loading a video from inside a work folder is refused, and the window keeps the video it had
    // loaded before.
    void aSourceInTheWorkFolderIsNotLoaded() {
        QFETCH(bool, throughLink);
        QFETCH(QString, work);
        Windows w;
        w.main->load_videofile(source);
        QDir().mkpath(work);
        const QString inside = work + "/clip.mkv";
        // QFile::copy does not overwrite, so a copy left by an earlier run is removed first.
        QFile::remove(inside);
        QVERIFY(QFile::copy(source, inside));
        QString path = inside;
        if (throughLink) {
            const QString link = folder + "/work link for loading";
            QFile::remove(link);
            QVERIFY(QFile::link(work, link));
            path = link + "/clip.mkv";
        }

        w.main->load_videofile(path);

        QCOMPARE(w.dialogs.messages.size(), 1);
        QCOMPARE(w.dialogs.messages[0].text,
                 path + " is inside Tolvane's work folder " + work +
                     ", which every reverse job empties. Please move the video to another "
                     "folder and load it from there.");
        // Unlike the Reverse command's messages, this one has no caption.
        QCOMPARE(w.dialogs.messages[0].caption, QString());
        QCOMPARE(w.dialogs.messages[0].icon, MessageIcon::Error);
        QCOMPARE(w.main->label_fromvideo->text(), source);
        QCOMPARE(w.main->Decoder->FileName(), source);
        // The refused file is left where it is, then removed so later rows find the work folder
        // empty.
        QVERIFY(QFile::exists(inside));
        QFile::remove(inside);
    }

    // The estimate against the real need: a work disk a tenth smaller than what the job really
    // takes in one piece refuses it (in pieces, the encoded pieces are taken as large as the
    // pictures of such a small clip, so they do not fit either); one half as large again runs
    // it to the end.
    void theEstimateFollowsTheRealNeed_data() {
        QTest::addColumn<double>("diskOverNeed");
        QTest::addColumn<bool>("runs");
        QTest::newRow("nine tenths: refused") << 0.9 << false;
        QTest::newRow("a half more: runs") << 1.5 << true;
    }

    void theEstimateFollowsTheRealNeed() {
        QFETCH(double, diskOverNeed);
        QFETCH(bool, runs);
        const QString out = folder + "/fits.mkv";
        // The first row measures and the second reuses the figure. The measurement writes `out`,
        // so the replace question follows and a yes is queued below.
        if (realNeed == 0)
            measureRealNeed(out);
        QVERIFY(realNeed > 0);
        const qint64 need = realNeed;

        const QString mount = folder + "/sized cache";
        // For example, a real need of 10,000,000 bytes gives a 9,000,000-byte disk at 0.9 and a
        // 15,000,000-byte disk at 1.5.
        SmallDisk disk(mount, qint64(need * diskOverNeed));
        if (!disk.mounted())
            QSKIP(qPrintable(disk.skipReason()));
        // Made after the disk, so it is undone before the disk unmounts.
        CacheFolder cache(mount);
        Windows w;
        w.main->load_videofile(source);
        w.main->radio_backwardaudio->setChecked(true);
        w.dialogs.saveAnswers.push_back(out);
        w.dialogs.confirmAnswers.push_back(true);
        w.main->BitBtn1Click();
        if (runs) {
            QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.texts().contains("Process is finished!"), 60000);
            // A finished run must raise no message but the final one.
            QCOMPARE(w.dialogs.texts(), QStringList{"Process is finished!"});
        } else {
            QVERIFY2(w.dialogs.messages.size() == 1, qPrintable(w.dialogs.texts().join(" | ")));
            QVERIFY2(w.dialogs.messages[0].text.startsWith("Not enough free space in " +
                                                           work_folder() + ", even in pieces:"),
                     qPrintable(w.dialogs.messages[0].text));
        }
        // The work folder is empty after a refusal and after a finished job alike.
        QVERIFY(folder_is_empty(work_folder()));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(EarlyChecksTest)
#include "test_early_checks.moc"
