/*
 * Checks the Reverse command makes before work starts. Most return a message for the user, or an
 * empty string when nothing stands in the way: the chosen audio file, the output's folder, format
 * and name. same_file tells whether two paths are one file, also on case-blind disks. Frame sizes
 * are measured by running the ffmpeg program on one key frame near the segment's middle.
 * plan_disk_use combines those sizes with the free space of the work and output disks in
 * disk_plan, measures again when pieces come into question, and cuts the plan into pieces only
 * when no problem remains.
 */
#include "job/early_checks.h"

#include "common/file_names.h"
#include "common/folder_tree.h"
#include "common/helpers_rules.h"
#include "common/work_folder_rules.h"
#include "common/work_place.h"
#include "common/workfolder.h"
#include "job/early_check_rules.h"
#include "job/job_plan.h"
#include "job/piece_rules.h"
#include "job/plan_reading.h"
#include "job/plan_rules.h"
#include "platform/ffmpeg/ffexpected.h"
#include "platform/ffmpeg/ffinput.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/ffmpeg/ffoptions.h"
#include "platform/ffmpeg/ffoutput.h"
#include "settings/output_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QStorageInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Turns an errno value into text in the local encoding, as appended to the messages.
QString system_reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// stat follows symbolic links, so the device and inode are those of the file the path leads to.
bool stat_of(const QString& path, struct stat& st) {
    return ::stat(file_system_bytes(path).constData(), &st) == 0;
}

// A folder's free bytes and its file system.
struct Disk {
    // Stays -1, with known false, unless both the storage query and stat succeed.
    int64_t free = -1;
    dev_t device = 0;
    bool known = false;
};

// Both the free space and the device come from real_folder(path). If either lookup fails, the Disk
// stays unknown, and plan_disk_use then takes the two folders as separate disks.
Disk disk_of(const QString& path) {
    const QString folder = real_folder(path);
    Disk disk;
    struct stat st {};
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !stat_of(folder, st))
        return disk;
    disk.free = storage.bytesAvailable();
    disk.device = st.st_dev;
    disk.known = true;
    return disk;
}

// Given null, realpath allocates its result, so the result is copied and then freed. A failed
// lookup returns null, which gives an empty array.
QByteArray real_path(const QString& path) {
    char* real = ::realpath(file_system_bytes(path).constData(), nullptr);
    const QByteArray bytes(real);
    std::free(real);
    return bytes;
}

// Whether two real paths of existing files lead to one entry: from the first part in which
// they differ, each part is looked up in its folder's listing.
bool one_listed_entry(const QByteArray& a, const QByteArray& b) {
    // For example, /media/Disk/Clip.MP4 and /media/disk/clip.mp4 split into equal counts. /media
    // is shared; then Disk and disk are each looked up in /media's listing and must resolve to one
    // entry.
    const QList<QByteArray> pa = a.split('/');
    const QList<QByteArray> pb = b.split('/');
    // An empty path means realpath failed. Paths of different depth cannot be one entry.
    if (a.isEmpty() || b.isEmpty() || pa.size() != pb.size())
        return false;
    QByteArray folder;
    // Part 0 is the empty text before the leading slash, so the walk starts at the first folder
    // name.
    for (qsizetype i = 1; i < pa.size(); ++i) {
        QByteArray part = pa[i];
        if (pa[i] != pb[i]) {
            // The folder built so far joins the parts already matched; at the top it is the root.
            const Descriptor opened = open_folder(folder.isEmpty() ? QByteArray("/") : folder);
            if (!opened.valid())
                return false;
            const std::vector<QByteArray> entries = folder_entries(opened.get());
            part = listed_entry(pa[i], entries);
            // Both names must resolve to the same single listed entry. A missing or ambiguous name
            // fails the whole test.
            if (part.isEmpty() || part != listed_entry(pb[i], entries))
                return false;
        }
        // The listed spelling is carried on, so the next folder is opened under its stored name.
        folder += '/' + part;
    }
    return true;
}

} // namespace

// The cheap tests come first: existence and type, then the work folder, then an FFmpeg probe of
// the file.
QString other_audio_problem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The audio file %1 does not exist.").arg(path);
    if (!info.isFile())
        return QStringLiteral("The audio file %1 is not a file.").arg(path);
    // A file inside a work folder would be deleted when that folder is emptied.
    if (const QString work = work_folder_holding(path); !work.isEmpty())
        return QStringLiteral("The audio file %1 is inside Tolvane's work folder %2, which every "
                              "reverse job empties. Please move it to another folder and choose "
                              "it from there.")
            .arg(path, work);
    std::vector<ffoptions::Option> none;
    ffexpected::Input facts;
    QString error;
    // The file is probed with no input options; here only whether it holds an audio stream
    // matters.
    if (!ffinput::probe(ffoptions::file_argument(path), none, facts, error))
        return QStringLiteral("Cannot read the audio file: %1").arg(error);
    if (!facts.hasAudio)
        return QStringLiteral("The audio file %1 holds no sound.").arg(path);
    return {};
}

QString output_folder_problem(const QString& outputPath) {
    const QString folder = holding_folder(outputPath);
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The folder %1 does not exist. Please choose another folder for "
                              "the reversed video.")
            .arg(folder);
    // Writing into the folder needs W_OK, and entering it needs X_OK. access tests with the
    // process's real user and group.
    if (::access(file_system_bytes(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("The folder %1 cannot be written (%2). Please choose another "
                              "folder for the reversed video.")
            .arg(folder, system_reason(errno));
    return {};
}

QString output_format_problem(const QString& outputPath) {
    const QByteArray name = QFile::encodeName(QFileInfo(outputPath).fileName());
    // The format is guessed from the file name alone, so the extension decides.
    const AVOutputFormat* format = av_guess_format(nullptr, name.constData(), nullptr);
    if (!format)
        return QStringLiteral("FFmpeg cannot write a video named %1: it knows no format by that "
                              "extension. Please choose one of the offered extensions.")
            .arg(outputPath);
    // Such a format opens files of its own (a playlist and its pieces, a picture per frame),
    // beside the hidden name the job writes under, and none of them is put in place.
    if (format->flags & AVFMT_NOFILE)
        return QStringLiteral("FFmpeg writes %1 as several files (its %2 format: a playlist and "
                              "its pieces, or a picture per frame). The reversed video is one "
                              "file: please choose a video extension such as .mp4 or .mkv.")
            .arg(outputPath, QString::fromUtf8(format->name));
    return {};
}

QString output_name_problem(const QString& outputPath) {
    const QByteArray path = file_system_bytes(outputPath);
    struct stat st {};
    // An existing entry, even a dangling link, shows the file system takes the name, so nothing
    // more is tested.
    if (::lstat(path.constData(), &st) == 0)
        return {};
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        // Another entry took the name after lstat, so the name is taken by the file system.
        if (error == EEXIST)
            return {};
        if (name_refused(error))
            return QStringLiteral("The file system of the folder %1 does not take the name %2 "
                                  "(%3). Please choose another name for the reversed video: FAT "
                                  "and NTFS disks take none of the characters \\ : * ? \" < > |.")
                .arg(holding_folder(outputPath), QFileInfo(outputPath).fileName(),
                     system_reason(error));
        return QStringLiteral("%1 cannot be created (%2). Please choose another name or folder "
                              "for the reversed video.")
            .arg(outputPath, system_reason(error));
    }
    // The device and inode of the file just made, compared before it is deleted.
    struct stat made {};
    const bool madeHere = ::fstat(fd, &made) == 0;
    ::close(fd);
    // Only the file made here goes, should another have taken the name meanwhile.
    if (madeHere && ::lstat(path.constData(), &st) == 0 && st.st_dev == made.st_dev &&
        st.st_ino == made.st_ino)
        ::unlink(path.constData());
    return {};
}

// Two paths are one file when the strings match, or when stat gives one device and inode. On a
// case-blind disk they are also one file when their real paths differ only in case and each
// differing part resolves to one listed entry.
bool same_file(const QString& a, const QString& b) {
    if (a == b)
        return true;
    struct stat sa {};
    struct stat sb {};
    // Files on different devices are never one file, and a path that fails stat counts as
    // different.
    if (!stat_of(a, sa) || !stat_of(b, sb) || sa.st_dev != sb.st_dev)
        return false;
    if (sa.st_ino == sb.st_ino)
        return true;
    // A file system that ignores letter case (FAT, exFAT, NTFS) finds a file under any case of
    // its name, and through FUSE each of those names may get an inode of its own.
    const QByteArray ra = real_path(a);
    const QByteArray rb = real_path(b);
    return QString::fromUtf8(ra).compare(QString::fromUtf8(rb), Qt::CaseInsensitive) == 0 &&
           one_listed_entry(ra, rb);
}

// Bytes of one picture as the work images are written, for the space estimate.
int64_t one_frame_bytes(const QString& source, const Segment& segment) {
    return encoded_frame_bytes(source, segment, picture_output_options());
}

// Size of the single frame ffmpeg writes to standard output with the given output options. It
// returns 0 for options that do not parse, a run past 30 seconds, a crash or a non-zero exit, so 0
// stands for no measure.
int64_t encoded_frame_bytes(const QString& source, const Segment& segment, const QString& options) {
    // Only key frames are decoded, and the one at or before the middle is taken as it is, so
    // no run of frames is decoded to reach the middle. That frame's time lies before the
    // position asked for; the image writer would drop it at a constant rate, so frames pass
    // with their own times.
    const QStringList output = ffoptions::split_text(options);
    std::vector<ffoptions::Option> parsed;
    QString error;
    if (!ffoptions::parse(output, parsed, error))
        return 0;
    // pipe:1 sends the encoded frame to standard output: nothing reaches the disk, and the bytes
    // read are the frame's size.
    const QString target = QStringLiteral("pipe:1");
    QStringList args{"-hide_banner", "-nostdin", "-loglevel",       "error",
                     "-skip_frame",  "nokey",    "-noaccurate_seek"};
    // Seeks to the segment's middle: a start of 10 s and a length of 4 s give 12 s.
    args += {"-ss", timecode_text(segment.startUs + segment.lengthUs / 2)};
    args += {"-i", ffoptions::file_argument(source)};
    args += output;
    args += {"-frames:v", "1", "-fps_mode", "passthrough"};
    // The program's own arguments for the target and parsed options come after the user's options
    // and just before the target.
    args += ffoutput::own_arguments(target, parsed);
    args += target;

    QProcess ffmpeg;
    // Separate channels keep the error messages out of the bytes counted from standard output.
    ffmpeg.setProcessChannelMode(QProcess::SeparateChannels);
    ffmpeg.start(fflibrary::ffmpegProgram(), args, QIODevice::ReadOnly);
    // On timeout the process is killed and waited for, so no ffmpeg outlives the check.
    if (!ffmpeg.waitForFinished(30000)) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        return 0;
    }
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return 0;
    return ffmpeg.readAllStandardOutput().size();
}

// Makes a first plan with the picture-size estimate. It plans again with measured encoded piece
// frames only when pieces are needed or the first plan fails. The plan is cut only when the last
// result holds no problem.
QString plan_disk_use(JobPlan& plan, const TFFDecoder& decoder, const QString& workFolder,
                      const QString& outputFolder) {
    const Disk work = disk_of(workFolder);
    const Disk output = disk_of(outputFolder);
    // Both disks must be known to count as one. An unknown disk is taken as separate, so the space
    // is not counted as shared.
    const bool oneDisk = work.known && output.known && work.device == output.device;
    const WorkPlace& place = work_place();
    // The work folder's free space, with the command line's size limit and forced pieces.
    const WorkRoom room{{workFolder, work.free}, place.limitBytes, place.alwaysInPieces};
    SpaceInputs inputs = space_inputs(plan);
    DiskPlan disks = disk_plan(inputs, room, {outputFolder, output.free}, oneDisk);
    if (disks.pieceFrames > 0 || !disks.problem.isEmpty()) {
        // Where it comes to pieces, what the encoded pictures take decides.
        inputs.pieceFrameBytes =
            encoded_frame_bytes(plan.source, plan.segment, piece_measure_options(plan));
        // When pieces are joined by copying, the output holds the pieces' encoded frames, so those
        // frames also size the output.
        if (inputs.piecesCopied)
            inputs.outputFrameBytes = inputs.pieceFrameBytes;
        disks = disk_plan(inputs, room, {outputFolder, output.free}, oneDisk);
    }
    if (!disks.problem.isEmpty())
        return disks.problem;
    cut_into_pieces(plan, decoder, disks.pieceFrames);
    return {};
}

// Gathers the numbers disk_plan needs from the plan. one_frame_bytes runs ffmpeg once for each
// call.
SpaceInputs space_inputs(const JobPlan& plan) {
    SpaceInputs in;
    in.frameBytes = one_frame_bytes(plan.source, plan.segment);
    in.lengthUs = plan.segment.lengthUs;
    in.rateNum = plan.rate.num;
    in.rateDen = plan.rate.den;
    if (plan.extractsSound()) {
        in.sampleRate = plan.extraction.sampleRate;
        // The sample rate and channels stay at their defaults when no sound is extracted.
        in.channels = plan.facts.channels;
    }
    in.extractSound = plan.extractsSound();
    in.reverseSound = plan.reversesSound();
    in.outputSound = plan.planned.sound;
    in.outputTimeFactor =
        plan.segment.lengthUs > 0 ? double(plan.planned.durationUs) / plan.segment.lengthUs : 1;
    in.piecesCopied = joins_by_copy(plan.outputPictures.videoCodec);
    // Width x height x 3 bytes, for example 1920 x 1080 x 3 = 6,220,800. Negative sizes count as
    // 0, and the product is taken in 64 bits.
    in.rawFrameBytes = int64_t(std::max(0, plan.facts.width)) * std::max(0, plan.facts.height) * 3;
    in.pieceStep = piece_step(plan.settings);
    // Boomerangs and animated outputs are marked to be made from the whole segment at once.
    in.wholeAtOnce = plan.boomerangLoops() > 0 || plan.animated != AnimatedFormat::None;
    if (plan.boomerangLoops() > 0)
        in.reversedSoundLengths = 2 * plan.boomerangLoops();
    in.outputBitRate = output_video_bit_rate(plan.settings, plan.facts);
    return in;
}
