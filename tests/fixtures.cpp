/*
 * Makes test media with the ffmpeg program and reads media back through ffmpeg and ffprobe. Every
 * call runs a child process through run(), which aborts the whole test process if the tool fails,
 * and parses what the tool writes to stdout: raw grey bytes, float samples or JSON. run_ffmpeg
 * puts a cache in front of make(). Media built only from lavfi sources are stored under
 * TOLVANE_TEST_MEDIA, named by a SHA-1 hash of the arguments, and copied to the path each test
 * asked for.
 */
#include "fixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fixtures {
namespace {

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    // Each tool gets up to ten minutes. Any failure prints the tool's stderr and aborts.
    p.start(program, args);
    // A killed ffmpeg may leave a file cut short, which must never be taken for a whole one.
    if (!p.waitForStarted() || !p.waitForFinished(600000) ||
        p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
        std::abort();
    }
    return p.readAllStandardOutput();
}

// True when every input of the arguments is one of FFmpeg's own sources ("-f lavfi -i ...")
// and the last argument names the one file made (not a pattern of several): the same arguments
// then make the same file.
bool made_from_sources_only(const QStringList& args) {
    // "-" sends the output to a pipe, so there is no file to store.
    if (args.isEmpty() || args.back() == "-" || args.back().contains(u'%'))
        return false;
    for (qsizetype i = 0; i < args.size(); ++i)
        if (args[i] == "-i" && (i < 2 || args[i - 2] != "-f" || args[i - 1] != "lavfi"))
            return false;
    return true;
}

void make(const QStringList& args) {
    // -y lets ffmpeg overwrite a file that is already there.
    run("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
}

} // namespace

// Media made from FFmpeg's own sources alone are made once per build folder and copied from
// there: the shares of a test program that run as processes side by side, and the programs that
// make the same clip, make it once. A copy is put in place by renaming, so processes that make
// the same file at once each find a whole one.
void run_ffmpeg(const QStringList& args) {
    const QString shared = QStringLiteral(TOLVANE_TEST_MEDIA);
    // Media that cannot be cached, or a cache folder that cannot be made, fall back to making the
    // file in place.
    if (!made_from_sources_only(args) || !QDir().mkpath(shared))
        return make(args);
    const QString suffix = QFileInfo(args.back()).suffix();
    // The key covers every argument except the output path, plus the path's suffix, because the
    // suffix chooses the container. Two tests that differ only in the output's folder or name
    // share one stored file.
    const QByteArray key =
        QCryptographicHash::hash(args.mid(0, args.size() - 1).join('\n').toUtf8() + '\n' +
                                     suffix.toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex();
    const QString made = shared + "/" + key + (suffix.isEmpty() ? "" : "." + suffix);
    if (!QFileInfo::exists(made)) {
        // The process id keeps the files of processes working side by side apart until each is
        // renamed into place.
        const QString part = shared + "/" + key + "-" +
                             QString::number(QCoreApplication::applicationPid()) +
                             (suffix.isEmpty() ? "" : "." + suffix);
        make(args.mid(0, args.size() - 1) + QStringList{part});
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(made).constData());
    }
    // QFile::copy refuses to overwrite, so any older file at the target is removed first.
    QFile::remove(args.back());
    if (!QFile::copy(made, args.back())) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(made), qPrintable(args.back()));
        std::abort();
    }
}

QString make_clip(const QString& path, const ClipSpec& clip) {
    // Example: 2 s at 25 fps gives 50 frames and a step of 200/49 ≈ 4.08, so luma runs from 16 up
    // to about 216. The max() keeps a one-frame clip from dividing by zero.
    const int frames = int(std::lround(clip.seconds * clip.fps));
    const double step = 200.0 / std::max(1, frames - 1);
    const QString video = QString("color=c=black:s=%1x%2:r=%3:d=%4,format=yuv420p,"
                                  "geq=lum='16+N*%5':cb=128:cr=128")
                              .arg(clip.width)
                              .arg(clip.height)
                              .arg(clip.fps)
                              .arg(clip.seconds)
                              .arg(step) +
                          (clip.grain ? QString(",noise=alls=8:allf=t") : QString());
    QStringList args{"-f", "lavfi", "-i", video};
    if (clip.channels > 0) {
        QStringList chans;
        // Every channel carries the same 440 Hz sine, its amplitude rising linearly from 0 at the
        // start to 1 at the end.
        for (int c = 0; c < clip.channels; ++c)
            chans << QString("t/%1*sin(2*PI*440*t)").arg(clip.seconds);
        args << "-f"
             << "lavfi"
             << "-i"
             << QString("aevalsrc='%1':s=%2:d=%3")
                    .arg(chans.join('|'))
                    .arg(clip.sampleRate)
                    .arg(clip.seconds);
    }
    args << clip.codecArgs << "-shortest" << path;
    run_ffmpeg(args);
    return path;
}

QString make_rising_wav(const QString& path, double seconds, int channels, int sampleRate,
                        const QString& codec) {
    QStringList chans;
    for (int c = 0; c < channels; ++c)
        chans << QString("t/%1*sin(2*PI*440*t)").arg(seconds);
    run_ffmpeg(
        {"-f", "lavfi", "-i",
         QString("aevalsrc='%1':s=%2:d=%3").arg(chans.join('|')).arg(sampleRate).arg(seconds),
         "-c:a", codec, path});
    return path;
}

QByteArray picture_checksums(const QString& path) {
    // Only the video streams are checksummed, written to stdout as framemd5 lines.
    return run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", path, "-map", "0:v", "-f",
                          "framemd5", "-"});
}

QVector<double> frame_lumas(const QString& path) {
    const QByteArray raw =
        run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", path, "-fps_mode", "passthrough",
                       "-vf", "scale=16:16,format=gray", "-f", "rawvideo", "-"});
    QVector<double> lumas;
    for (qsizetype at = 0; at + 256 <= raw.size(); at += 256) {
        double sum = 0;
        for (int i = 0; i < 256; ++i)
            sum += static_cast<unsigned char>(raw[at + i]);
        lumas << sum / 256;
    }
    return lumas;
}

QVector<double> channel_loudness(const QString& path, int channel, int windows) {
    const StreamFacts facts = probe(path);
    const QByteArray raw = run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", path, "-vn",
                                          "-f", "f32le", "-acodec", "pcm_f32le", "-"});
    // The samples are interleaved 32-bit floats, so this counts samples per channel. The max()
    // guards against a probed count of zero channels.
    const qsizetype samples = raw.size() / qsizetype(sizeof(float)) / std::max(1, facts.channels);
    QVector<double> loudness;
    // Samples past windows × per are left out. With fewer samples than windows, per is 0 and the
    // result is empty.
    const qsizetype per = samples / windows;
    for (int w = 0; w < windows && per > 0; ++w) {
        double sum = 0;
        for (qsizetype i = w * per; i < (w + 1) * per; ++i) {
            float v;
            std::memcpy(&v, raw.constData() + (i * facts.channels + channel) * sizeof(float),
                        sizeof v);
            sum += double(v) * v;
        }
        loudness << std::sqrt(sum / per);
    }
    return loudness;
}

double audible_seconds(const QString& path) {
    constexpr double kWindow = 0.01;
    // Example: an audioDuration of 2.0 s gives 200 windows of 10 ms each.
    const int windows = int(std::lround(probe(path).audioDuration / kWindow));
    const QVector<double> loudness = channel_loudness(path, 0, windows);
    // The result is the end of the last window louder than 0.005: i = 149 gives 1.5 s. All-quiet
    // sound gives 0.
    for (qsizetype i = loudness.size() - 1; i >= 0; --i)
        if (loudness[i] > 0.005)
            return double(i + 1) * kWindow;
    return 0;
}

StreamFacts probe(const QString& path) {
    // -count_frames makes nb_read_frames the number of frames actually decoded.
    const QByteArray json = run("ffprobe", {"-v", "error", "-count_frames", "-show_streams",
                                            "-show_format", "-of", "json", path});
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    StreamFacts facts;
    // ffprobe writes durations and counts as JSON strings, so they are parsed from text. A missing
    // field reads as 0.
    facts.duration = root["format"].toObject()["duration"].toString().toDouble();
    for (const auto& s : root["streams"].toArray()) {
        const QJsonObject stream = s.toObject();
        // Only the first video stream and the first audio stream are read.
        if (stream["codec_type"] == "video" && facts.videoCodec.isEmpty()) {
            facts.videoCodec = stream["codec_name"].toString();
            facts.width = stream["width"].toInt();
            facts.height = stream["height"].toInt();
            facts.frames = stream["nb_read_frames"].toString().toInt();
            facts.frameRate = stream["avg_frame_rate"].toString();
            facts.pixelFormat = stream["pix_fmt"].toString();
        } else if (stream["codec_type"] == "audio" && facts.audioCodec.isEmpty()) {
            facts.audioCodec = stream["codec_name"].toString();
            facts.channels = stream["channels"].toInt();
            facts.audioDuration = stream["duration"].toString().toDouble();
        }
    }
    return facts;
}

QString temp_folder(const QString& name) {
    // A single temporary root per process, removed when the process ends. mkpath also accepts a
    // folder that already exists.
    static QTemporaryDir root;
    const QString path = root.path() + "/" + name;
    QDir().mkpath(path);
    return path;
}

bool falling(const QVector<double>& values) {
    // Each step may rise by up to 0.5 to allow for noise. Example: 200, 150.3, 150.6, 100 counts
    // as falling.
    for (qsizetype i = 1; i < values.size(); ++i)
        if (values[i] > values[i - 1] + 0.5)
            return false;
    return values.size() > 1 && values.front() > values.back() + 10;
}

bool rising_loudness(const QVector<double>& v) {
    // Both ends and the middle windows are checked, so at least four windows are needed.
    return v.size() >= 4 && v.front() < v.back() * 0.5 && v[1] < v[2] && v[2] < v.back();
}

bool falling_loudness(const QVector<double>& v) {
    return v.size() >= 4 && v.back() < v.front() * 0.5 && v[1] > v[2] && v[2] > v.back();
}

QByteArray contents(const QString& path) {
    QFile f(path);
    // An unreadable file and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fixtures
