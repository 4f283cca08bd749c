// Reversing from the command line: the built program run as a process without any display, on
// clips made here, checked on the files it writes, its standard error and its exit code, and on
// what it leaves behind (its work folder, files beside the output, ffmpeg children).
#include "fat_volume.h"
#include "fixtures.h"
#include "window_fixture.h"

#include "cli/cli_rules.h"
#include "common/folder_tree.h"
#include "platform/widgets/spinedit.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRunLimitMs = 300000; // a run that takes longer has hung

struct Ran {
    bool normalExit = false;
    int code = -1;
    QString out, err;
};

// Sees standard output and error as they grow, with the running program.
using Watch = std::function<void(const Ran& ran, QProcess& program)>;

struct RunOptions {
    Watch watch;
    std::function<void(QProcess& program)> started;
    QString errorFile; // standard error goes there (a terminal) instead of a pipe
    QByteArray input;  // written to standard input, which is then closed
    QString folder;    // the current folder; the test's own when empty
};

// The program's environment: no display, and `cache` as its cache folder.
QProcessEnvironment program_environment(const QString& cache) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    env.insert("XDG_CACHE_HOME", cache);
    return env;
}

// Runs the built program in `env`, started as a shell starts a command: in a process group of
// its own, which a terminal's Ctrl+C reaches whole.
Ran run_tolvane_in(const QProcessEnvironment& env, const QStringList& arguments,
                   const RunOptions& options = {}) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([] { ::setpgid(0, 0); });
    if (!options.errorFile.isEmpty())
        program.setStandardErrorFile(options.errorFile);
    if (!options.folder.isEmpty())
        program.setWorkingDirectory(options.folder);
    Ran ran;
    QObject::connect(&program, &QProcess::readyReadStandardError, [&] {
        ran.err += QString::fromUtf8(program.readAllStandardError());
        if (options.watch)
            options.watch(ran, program);
    });
    QObject::connect(&program, &QProcess::readyReadStandardOutput, [&] {
        ran.out += QString::fromUtf8(program.readAllStandardOutput());
        if (options.watch)
            options.watch(ran, program);
    });
    QEventLoop loop;
    QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRunLimitMs, &program, [&] { program.kill(); });
    program.start(TOLVANE_PROGRAM, arguments);
    if (!program.waitForStarted(30000))
        return ran;
    if (options.started)
        options.started(program);
    if (!options.input.isNull()) {
        program.write(options.input);
        program.closeWriteChannel();
    }
    if (program.state() != QProcess::NotRunning)
        loop.exec();
    ran.out += QString::fromUtf8(program.readAllStandardOutput());
    ran.err += QString::fromUtf8(program.readAllStandardError());
    ran.normalExit = program.exitStatus() == QProcess::NormalExit;
    ran.code = program.exitCode();
    return ran;
}

// Runs the built program with its own cache folder, without a display.
Ran run_tolvane(const QStringList& arguments, const QString& cache,
                const RunOptions& options = {}) {
    return run_tolvane_in(program_environment(cache), arguments, options);
}

// Several runs of the program at once, as `xargs -P` starts them.
std::vector<Ran> run_side_by_side(const QList<QStringList>& runs, const QString& cache,
                                  int delayMs = 0) {
    std::vector<std::unique_ptr<QProcess>> programs;
    for (const QStringList& arguments : runs) {
        if (!programs.empty())
            QTest::qWait(delayMs);
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(program_environment(cache));
        program->start(TOLVANE_PROGRAM, arguments);
        programs.push_back(std::move(program));
    }
    std::vector<Ran> ran;
    for (const auto& program : programs) {
        if (!program->waitForFinished(kRunLimitMs))
            program->kill();
        ran.push_back({program->exitStatus() == QProcess::NormalExit, program->exitCode(),
                       QString::fromUtf8(program->readAllStandardOutput()),
                       QString::fromUtf8(program->readAllStandardError())});
    }
    return ran;
}

// How a run's standard output and error are given: a pipe read to its end, a pipe read up to
// its first line and then closed (`2>&1 | head -1`), or closed before the start (`>&- 2>&-`).
enum class Errors { Read, FirstLineOnly, Closed };

struct RawRan {
    int status = -1; // as waitpid gives it
    QByteArray read; // what was read of standard output and error
};

// Runs the built program with arguments of any bytes (file names that are not UTF-8), as a
// shell runs it; no toolkit in between.
RawRan run_raw(const QList<QByteArray>& arguments, const QString& cache, Errors errors) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errors == Errors::Closed) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    }
    QList<QByteArray> bytes{TOLVANE_PROGRAM};
    bytes += arguments;
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QList<QByteArray> environment;
    const QProcessEnvironment env = program_environment(cache);
    for (const QString& name : env.keys())
        environment << QFile::encodeName(name + u'=' + env.value(name));
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, TOLVANE_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    RawRan ran;
    if (spawned != 0) {
        ::close(out[0]);
        return ran;
    }
    QElapsedTimer running;
    running.start();
    for (int reader = out[0]; reader >= 0;) {
        pollfd ready{reader, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) {
            if (running.elapsed() > kRunLimitMs)
                break;
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0)
            ran.read.append(buffer, n);
        if (n <= 0 || (errors == Errors::FirstLineOnly && ran.read.contains('\n'))) {
            if (errors == Errors::FirstLineOnly)
                ran.read.truncate(ran.read.indexOf('\n') + 1);
            ::close(reader);
            reader = -1;
        }
    }
    while (::waitpid(pid, &ran.status, WNOHANG) == 0) {
        if (running.elapsed() > kRunLimitMs)
            ::kill(pid, SIGKILL);
        QThread::msleep(50);
    }
    return ran;
}

bool exited_with(const RawRan& ran, int code) {
    return WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == code;
}

// The processes whose command line names `text`.
QStringList processes_naming(const QString& text) {
    QStringList found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (pid.toInt() <= 0 || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '));
        if (line.contains(text))
            found << pid + ": " + line;
    }
    return found;
}

// Empty when the run left nothing: its work folder is empty, no hidden temporary output lies in
// `outputFolder`, and no ffmpeg of it runs on.
QString left_behind(const QString& cache, const QString& outputFolder) {
    QStringList found;
    const QDir work(cache + "/tolvane/tmp");
    if (work.exists())
        for (const QString& name :
             work.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            found << "work folder: " + name;
    for (const QString& name :
         QDir(outputFolder).entryList({".tolvane-*"}, QDir::Files | QDir::Hidden))
        found << "beside the output: " + name;
    found << processes_naming(cache);
    return found.join('\n');
}

const QString FINISHED = "Process is finished!";

// A run the checks refuse: its command line, its one message, and the files the user named
// there that must stay as they were.
struct Refusal {
    QStringList arguments;
    QString message;
    QStringList kept;
    QString skip;
};

// A terminal (the main side of a pseudo-terminal) of 60 columns for the program's standard
// error: what it shows, read as the program writes it.
struct Terminal {
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    QByteArray shown;
    std::function<void(const QByteArray& shown)> watch;
    std::unique_ptr<QSocketNotifier> reader;

    Terminal() {
        if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0)
            return;
        const winsize size{24, 60, 0, 0};
        ::ioctl(fd, TIOCSWINSZ, &size);
        reader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(reader.get(), &QSocketNotifier::activated, [this] {
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return reader->setEnabled(false); // the program has closed its side
            shown.append(buffer, n);
            if (watch)
                watch(shown);
        });
    }
    ~Terminal() {
        reader.reset();
        if (fd >= 0)
            ::close(fd);
    }
    bool opened() const { return reader != nullptr; }
    QString path() const { return QString::fromLocal8Bit(::ptsname(fd)); }
    // What is still on its way once the program has ended.
    void settle() { QTest::qWait(200); }
};

// The log of the only job in the cache folder `cache`.
QString only_log(const QString& cache) {
    const QDir logs(cache + "/tolvane/logs");
    const QStringList names = logs.entryList({"job-*.log"}, QDir::Files);
    return names.size() == 1 ? logs.filePath(names.front()) : QString();
}

// The commands a dry run printed or a log records, with what differs from one run to the
// next (the work folder's name, the hidden output's random letters) replaced.
QStringList comparable(const QStringList& commands) {
    static const QRegularExpression workFolder("/tolvane/tmp/[^/]+/");
    static const QRegularExpression hidden("/\\.tolvane-[A-Za-z0-9]{8}\\.");
    QStringList same;
    for (QString command : commands)
        same
            << command.replace(workFolder, "/tolvane/tmp/WORK/").replace(hidden, "/.tolvane-NAME.");
    return same;
}

// The environment of a run whose `ffmpeg` fails the extraction of the pictures of every video
// named "...fails...": it writes `lines` lines of decoder errors, then ends with an error, as
// FFmpeg does on a badly damaged video. Every other task runs the real ffmpeg.
QProcessEnvironment failing_ffmpeg_environment(const QString& cache, const QString& folder,
                                               int lines) {
    const QString real = QStandardPaths::findExecutable("ffmpeg");
    QFile script(folder + "/ffmpeg");
    script.open(QIODevice::WriteOnly);
    script.write(QString("#!/bin/sh\n"
                         "case \"$*\" in\n"
                         "*fails*to%d.jpg*)\n"
                         "    i=0\n"
                         "    while [ $i -lt %1 ]; do\n"
                         "        echo \"[h264 @ 0x5581] error while decoding MB $i 7\" >&2\n"
                         "        i=$((i + 1))\n"
                         "    done\n"
                         "    echo 'Conversion failed!' >&2\n"
                         "    exit 1;;\n"
                         "esac\n"
                         "exec '%2' \"$@\"\n")
                     .arg(lines)
                     .arg(real)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = program_environment(cache);
    env.insert("PATH", folder + ":" + env.value("PATH"));
    return env;
}

// The lines of a run's standard output, each a JSON object.
QList<QJsonObject> json_lines(const QString& out) {
    QList<QJsonObject> objects;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

} // namespace

Q_DECLARE_METATYPE(Errors)

class CliTest : public QObject {
    Q_OBJECT
    // Made with the object: the data functions, which may run without initTestCase, use it.
    const QString folder = fixtures::temp_folder("cli");
    QString stereo; // 2 s, 25 fps, 320 x 240, stereo sound rising in loudness
    QString intra;  // the same with every frame a key frame, nearly lossless
    QString silent; // no sound
    QString longer; // 30 s, 640 x 360: each stage lasts long enough to be interrupted
    QString garbage;
    QString tune; // sound alone, in a container that can hold a video
    std::unique_ptr<FatVolume> fat;
    QString twoTracks; // stereo's pictures; its sound, then a mono 48 kHz one falling in loudness

    // A cache folder and an output folder of the test's own.
    struct Place {
        QTemporaryDir cache, out;
        QString output(const QString& name) const { return out.filePath(name); }
        // The work folder of a copy of the program that was killed, with its unlocked lock.
        QString endedWorkFolder() const {
            const QString folder = cache.filePath("tolvane/tmp/4601-endedaaa");
            QDir().mkpath(folder);
            QFile(folder + ".lock").open(QIODevice::WriteOnly);
            return folder;
        }
    };

    // `from` copied to `path` on the FAT disk, made anew: fusefat does not write over a file.
    QString onFat(const QString& from, const QString& path) const {
        const QString copy = fat->path() + path;
        QFile::remove(copy);
        QFile::copy(from, copy);
        return copy;
    }

    std::vector<std::pair<QString, std::function<Refusal(const Place&)>>> refusals;

    void declareRefusals() {
        auto add = [this](const QString& name, std::function<Refusal(const Place&)> arrange) {
            refusals.emplace_back(name, std::move(arrange));
        };
        // The start removes what killed copies left, but never a file the command line names.
        add("the video in an ended copy's work folder", [this](const Place& p) {
            const QString work = p.endedWorkFolder();
            const QString input = work + "/clip.mp4";
            QFile::copy(stereo, input);
            return Refusal{{"--reverse", input, "-o", p.output("never.mp4")},
                           input + " is inside Tolvane's work folder " + work +
                               ", which every reverse job empties. Please move the video to "
                               "another folder and load it from there.",
                           {input}};
        });
        add("the audio file in an ended copy's work folder", [this](const Place& p) {
            const QString work = p.endedWorkFolder();
            const QString sound = work + "/tune.mkv";
            QFile::copy(tune, sound);
            return Refusal{{"--reverse", stereo, "-o", p.output("never.mp4"), "--sound", sound},
                           "The audio file " + sound + " is inside Tolvane's work folder " + work +
                               ", which every reverse job empties. Please move it to another "
                               "folder and choose it from there.",
                           {sound}};
        });
        add("an existing output in an ended copy's work folder", [this](const Place& p) {
            const QString work = p.endedWorkFolder();
            const QString out = work + "/old.mp4";
            QFile::copy(stereo, out);
            return Refusal{{"--reverse", stereo, "-o", out, "--overwrite"},
                           out + " is inside Tolvane's work folder " + work +
                               ", which every job empties. Please choose another folder for the "
                               "reversed video.",
                           {out}};
        });
        add("the audio file as the output", [this](const Place& p) {
            const QString sound = p.output("tune.mkv");
            QFile::copy(tune, sound);
            return Refusal{{"--reverse", stereo, "-o", sound, "--sound", sound, "--overwrite"},
                           "The reversed file name is as same as the audio file chosen for its "
                           "sound, " +
                               sound + ". Please choose another name for the reversed video.",
                           {sound}};
        });
        add("FAT disk: the output as the video by another case", [this](const Place&) {
            if (!fat->mounted())
                return Refusal{.skip = fat->skipReason()};
            const QString input = onFat(stereo, "/plain.mp4");
            return Refusal{{"--reverse", input, "-o", fat->path() + "/PLAIN.MP4", "--overwrite"},
                           "The reversed file name is as same as source file",
                           {input}};
        });
        add("FAT disk: the output as the audio file by another case", [this](const Place&) {
            if (!fat->mounted())
                return Refusal{.skip = fat->skipReason()};
            const QString sound = onFat(tune, "/tune.mkv");
            const QString out = fat->path() + "/Tune.MKV";
            return Refusal{{"--reverse", stereo, "-o", out, "--sound", sound, "--overwrite"},
                           "The reversed file name is as same as the audio file chosen for its "
                           "sound, " +
                               out + ". Please choose another name for the reversed video.",
                           {sound}};
        });
        add("FAT disk: a name with '?'", [this](const Place&) {
            if (!fat->mounted())
                return Refusal{.skip = fat->skipReason()};
            return Refusal{{"--reverse", stereo, "-o", fat->path() + "/why?.mp4"},
                           "The file system of the folder " + fat->path() +
                               " does not take the name why?.mp4 (Operation not permitted). "
                               "Please choose another name for the reversed video: FAT and NTFS "
                               "disks take none of the characters \\ : * ? \" < > |."};
        });
    }

  private slots:
    void initTestCase() {
        use_test_folders();
        stereo = fixtures::make_clip(folder + "/source clip.mp4", {.seconds = 2, .grain = true});
        intra = fixtures::make_clip(
            folder + "/intra.mkv",
            {.seconds = 2,
             .codecArgs = {"-c:v", "mpeg4", "-g", "1", "-q:v", "1", "-c:a", "pcm_s16le"}});
        silent = fixtures::make_clip(folder + "/silent.mp4", {.seconds = 2, .channels = 0});
        longer = fixtures::make_clip(folder + "/longer.mp4",
                                     {.seconds = 30, .width = 640, .height = 360});
        garbage = folder + "/garbage.avi";
        QFile g(garbage);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(QByteArray(4096, 'x'));
        tune = fixtures::make_rising_wav(folder + "/tune.mkv", 1, 2, 44100, "flac");
        fat = std::make_unique<FatVolume>(folder);
        declareRefusals();
        twoTracks = folder + "/two tracks.mp4";
        fixtures::run_ffmpeg({"-i", stereo, "-f", "lavfi", "-i",
                              "aevalsrc='(1-t/2)*sin(2*PI*660*t)':s=48000:d=2", "-map", "0:v",
                              "-map", "0:a", "-map", "1:a", "-c:v", "copy", twoTracks});
    }

    void theLimitsAreTheWindowsOwn() {
        Windows w;
        for (const TSpinEdit* percent :
             {w.main->spin_volume, w.main->spin_tempo, w.main->spin_motion}) {
            QCOMPARE(percent->MinValue(), PERCENT_MIN);
            QCOMPARE(percent->MaxValue(), PERCENT_MAX);
        }
        for (const TSpinEdit* side : {w.main->EdCustomWidth2, w.main->EdCustomHeight2}) {
            QCOMPARE(side->MinValue(), SIDE_MIN);
            QCOMPARE(side->MaxValue(), SIDE_MAX);
        }
    }

    // Each choice is said before the progress, and the output's path is printed on standard
    // output once it is written.
    void everySoundChoice_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("sound"); // "none", "rising", "falling"
        QTest::addColumn<QString>("said");
        const QString own = "Sound: track 1 of 1 (stream 1)";
        QTest::newRow("as loaded: its own") << QStringList{} << "rising" << own;
        QTest::newRow("mute") << QStringList{"--sound", "mute"} << "none"
                              << "Sound: none";
        QTest::newRow("original") << QStringList{"--sound", "original"} << "rising" << own;
        QTest::newRow("reverse") << QStringList{"--sound", "reverse"} << "falling"
                                 << own + ", reversed";
        const QString other = fixtures::make_rising_wav(folder + "/other 'sound'.wav", 3, 2);
        QTest::newRow("another file") << QStringList{"--sound", other} << "rising"
                                      << "Sound: " + other + " (stream 0)";
    }

    void everySoundChoice() {
        QFETCH(QStringList, options);
        QFETCH(QString, sound);
        QFETCH(QString, said);
        Place p;
        const QString out = p.output("reversed Ü.mp4");
        const Ran ran =
            run_tolvane(QStringList{"--reverse", stereo, "-o", out} + options, p.cache.path());
        QVERIFY2(ran.normalExit && ran.code == 0, qPrintable(ran.err));
        QVERIFY2(ran.err.startsWith(said + "\nAnalyzing video, please wait...... 0 %\n"),
                 qPrintable(ran.err));
        QVERIFY2(ran.err.endsWith(FINISHED + "\n"), qPrintable(ran.err));
        QCOMPARE(ran.out, out + "\n");

        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.frames, 50);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        if (sound == "none") {
            QVERIFY(facts.audioCodec.isEmpty());
        } else {
            QCOMPARE(facts.channels, 2);
            QVERIFY(std::abs(facts.duration - 2.0) < 0.15);
            const QVector<double> loudness = fixtures::channel_loudness(out, 0, 8);
            QVERIFY(sound == "rising" ? fixtures::rising_loudness(loudness)
                                      : fixtures::falling_loudness(loudness));
        }
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    // Plain lines, one per stage and tenth, as standard error is no terminal here.
    void theProgressFollowsTheStages() {
        Place p;
        const Ran ran = run_tolvane(
            {"--reverse", stereo, "-o", p.output("out.mkv"), "--sound", "reverse"}, p.cache.path());
        QCOMPARE(ran.code, 0);
        const QString lines = "\n" + ran.err;
        qsizetype at = 0;
        for (const char* stage : {"Analyzing video, please wait......",
                                  "Reverse Video Header......", "Reverse Audio Header......",
                                  "Reverse Video Container......", "Reverse Video Content......"}) {
            at = lines.indexOf(QString("\n") + stage + " ", at);
            QVERIFY2(at >= 0, qPrintable(stage + QString(" in\n") + ran.err));
        }
        // The percentage is the whole job's: it only moves forward, from stage to stage, and
        // the last stage ends near the end.
        static const QRegularExpression line("^(.*\\.\\.\\.) (\\d{1,3}) %",
                                             QRegularExpression::MultilineOption);
        QList<int> percents;
        QString last;
        for (const QRegularExpressionMatch& m : line.globalMatch(ran.err)) {
            percents << m.captured(2).toInt();
            last = m.captured(1);
        }
        QVERIFY2(std::is_sorted(percents.begin(), percents.end()), qPrintable(ran.err));
        QCOMPARE(last, QString("Reverse Video Content......"));
        QVERIFY2(percents.back() >= 95, qPrintable(ran.err));
    }

    void aSegmentByFramesOrTimes_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("frames") << "10"
                                << "30";
        QTest::newRow("seconds") << "0.4"
                                 << "1.2";
        QTest::newRow("timecodes, taken to the nearest frame") << "0:00.41"
                                                               << "00:00:01.195";
        QTest::newRow("times with their units") << "400ms"
                                                << "1.2s";
        QTest::newRow("frames with their unit") << "10f"
                                                << "30f";
    }

    void aSegmentByFramesOrTimes() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        Place p;
        const QString out = p.output("middle.mkv");
        const Ran ran = run_tolvane({"--reverse", intra, "-o", out, "--start", start, "--end", end},
                                    p.cache.path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        const QVector<double> all = fixtures::frame_lumas(intra);
        const QVector<double> lumas = fixtures::frame_lumas(out);
        QCOMPARE(lumas.size(), 20);
        QVERIFY(std::abs(lumas.front() - all[29]) < 2);
        QVERIFY(std::abs(lumas.back() - all[10]) < 2);
        QVERIFY(fixtures::falling(lumas));
    }

    void frameSizeAndSpeeds_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("duration");      // of the container
        QTest::addColumn<double>("soundDuration"); // 0: no sound
        QTest::newRow("custom size")
            << QStringList{"--size", "160x120"} << 160 << 120 << 2.0 << 2.0;
        QTest::newRow("custom size of another shape, padded")
            << QStringList{"--size", "200x100", "--pad"} << 200 << 100 << 2.0 << 2.0;
        QTest::newRow("the height follows the width")
            << QStringList{"--size", "160", "--keep-ratio"} << 160 << 120 << 2.0 << 2.0;
        QTest::newRow("the width follows the height")
            << QStringList{"--size", "x60", "--keep-ratio", "--sound", "mute"} << 80 << 60 << 2.0
            << 0.0;
        QTest::newRow("crop") << QStringList{"--crop", "10,20,100,80"} << 100 << 80 << 2.0 << 2.0;
        QTest::newRow("crop of the whole picture")
            << QStringList{"--crop", "0,0,320,240"} << 320 << 240 << 2.0 << 2.0;
        QTest::newRow("twice as fast")
            << QStringList{"--motion", "200", "--sound", "mute"} << 320 << 240 << 1.0 << 0.0;
        QTest::newRow("half as fast")
            << QStringList{"--motion", "50", "--sound", "mute"} << 320 << 240 << 4.0 << 0.0;
        QTest::newRow("sound at twice the tempo")
            << QStringList{"--tempo", "200"} << 320 << 240 << 2.0 << 1.0;
    }

    void frameSizeAndSpeeds() {
        QFETCH(QStringList, options);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, duration);
        QFETCH(double, soundDuration);
        Place p;
        const QString out = p.output("shaped.mp4");
        const Ran ran =
            run_tolvane(QStringList{"--reverse", stereo, "-o", out} + options, p.cache.path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.width, width);
        QCOMPARE(facts.height, height);
        QVERIFY2(std::abs(facts.duration - duration) < 0.15,
                 qPrintable(QString::number(facts.duration)));
        // The sound lasts as long as the pictures; a faster tempo shows in how long it is heard.
        if (soundDuration > 0) {
            QVERIFY2(std::abs(facts.audioDuration - duration) < 0.15,
                     qPrintable(QString::number(facts.audioDuration)));
            const double heard = fixtures::audible_seconds(out);
            QVERIFY2(std::abs(heard - soundDuration) < 0.15, qPrintable(QString::number(heard)));
        } else
            QVERIFY(facts.audioCodec.isEmpty());
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
    }

    // 320 x 240 into 200 x 100: fitted to the height, with black bars left and right.
    void paddingFillsTheSidesOfACustomSize_data() {
        QTest::addColumn<bool>("pad");
        QTest::newRow("padded") << true;
        QTest::newRow("stretched") << false;
    }

    void paddingFillsTheSidesOfACustomSize() {
        QFETCH(bool, pad);
        Place p;
        const QString out = p.output("padded.mkv");
        QStringList options{"--reverse", stereo, "-o", out, "--size", "200x100"};
        if (pad)
            options << "--pad";
        QCOMPARE(run_tolvane(options, p.cache.path()).code, 0);
        const QString strip = p.output("left strip.mkv");
        fixtures::run_ffmpeg({"-i", out, "-vf", "crop=20:100:0:0", "-c:v", "ffv1", strip});
        // The output begins with the source's brightest picture.
        const double first = fixtures::frame_lumas(strip).front();
        QVERIFY2(pad ? first < 5 : first > 150, qPrintable(QString::number(first)));
    }

    void theVolumeChangesTheSound() {
        Place p;
        const QString out = p.output("quieter.mkv");
        QCOMPARE(
            run_tolvane({"--reverse", stereo, "-o", out, "--volume", "50"}, p.cache.path()).code,
            0);
        const double before = fixtures::channel_loudness(stereo, 0, 8).back();
        const double after = fixtures::channel_loudness(out, 0, 8).back();
        QVERIFY2(std::abs(after / before - 0.5) < 0.05,
                 qPrintable(QString::number(after / before)));
    }

    void anExistingOutputIsReplacedOnlyWhenAsked_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("without --overwrite") << "";
        QTest::newRow("with --overwrite") << "--overwrite";
        QTest::newRow("with -y") << "-y";
    }

    void anExistingOutputIsReplacedOnlyWhenAsked() {
        QFETCH(QString, option);
        const bool overwrite = !option.isEmpty();
        Place p;
        const QString out = p.output("there.mp4");
        QVERIFY(QFile::copy(stereo, out));
        QStringList arguments{"--reverse", stereo, "-o", out};
        if (overwrite)
            arguments << option;
        const Ran ran = run_tolvane(arguments, p.cache.path());
        QVERIFY(ran.normalExit);
        if (overwrite) {
            QCOMPARE(ran.code, 0);
            QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        } else {
            QCOMPARE(ran.code, 1);
            QCOMPARE(ran.err, out + " already exists. Give --overwrite (or -y) to replace it.\n");
            QCOMPARE(fixtures::contents(out), fixtures::contents(stereo));
            QCOMPARE(QDir(p.cache.path() + "/tolvane/logs").entryList(QDir::Files), {});
        }
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    void anOutputOverItsOwnInputIsRefused() {
        Place p;
        const QString source = p.output("clip.mp4");
        QVERIFY(QFile::copy(stereo, source));
        const Ran ran =
            run_tolvane({"--reverse", source, "-o", p.out.path(), "--overwrite"}, p.cache.path());
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.err, QString("The reversed file name is as same as source file\n"));
        QCOMPARE(fixtures::contents(source), fixtures::contents(stereo));
    }

    // What the checks refuse is told before any work, and nothing the command line names is
    // lost: each named file stays as it was, and nothing is left behind.
    void nothingNamedIsLostWhenRefused_data() {
        QTest::addColumn<int>("refusal");
        for (size_t i = 0; i < refusals.size(); ++i)
            QTest::newRow(qPrintable(refusals[i].first)) << int(i);
    }

    void nothingNamedIsLostWhenRefused() {
        QFETCH(int, refusal);
        Place p;
        const Refusal r = refusals[refusal].second(p);
        if (!r.skip.isEmpty())
            QSKIP(qPrintable(r.skip));
        QList<QByteArray> before;
        for (const QString& path : r.kept)
            before << fixtures::contents(path);
        const QString output = r.arguments[r.arguments.indexOf("-o") + 1];
        const bool outputExisted = QFileInfo::exists(output);
        const Ran ran = run_tolvane(r.arguments, p.cache.path());
        QVERIFY(ran.normalExit);
        QCOMPARE(ran.code, 1);
        QVERIFY2(ran.err.startsWith(r.message + "\n"), qPrintable(ran.err));
        QVERIFY(!ran.err.contains(FINISHED));
        for (qsizetype i = 0; i < r.kept.size(); ++i) {
            QVERIFY2(!before[i].isEmpty(), qPrintable(r.kept[i]));
            QCOMPARE(fixtures::contents(r.kept[i]), before[i]);
        }
        QStringList left = left_behind(p.cache.path(), QFileInfo(output).absolutePath())
                               .split('\n', Qt::SkipEmptyParts);
        // The ended copy's folder that holds a named file waits for a later start.
        left.removeIf([](const QString& entry) { return entry.contains("4601-endedaaa"); });
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
        QCOMPARE(QFileInfo::exists(output), outputExisted);
    }

    // On a disk that ignores letter case, two inputs whose names differ only in case would be
    // reversed into one file of the output folder.
    void twoInputsOfOneNameByCaseOnAFatDisk() {
        if (!fat->mounted())
            QSKIP(qPrintable(fat->skipReason()));
        Place p;
        QTemporaryDir a, b;
        const QString first = fixtures::make_clip(a.filePath("Clip.mp4"), {.seconds = 1});
        const QString second = fixtures::make_clip(b.filePath("clip.mp4"), {.seconds = 2});
        const QString folder = fat->path() + "/batch";
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const Ran ran = run_tolvane({"--reverse", first, second, "-o", folder + "/", "--overwrite"},
                                    p.cache.path());
        QCOMPARE(ran.code, 1);
        QVERIFY2(ran.err.contains(folder + "/Clip.mp4 is the reversed " + first +
                                  " of this run already; " + second + " is not reversed over it."),
                 qPrintable(ran.err));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Clip.mp4"});
        QCOMPARE(fixtures::probe(folder + "/Clip.mp4").frames, 25);
        const QString left = left_behind(p.cache.path(), folder);
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    void aVideoThatCannotBeReversedSaysWhy_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        const QString notes = folder + "/notes.txt";
        QFile(notes).open(QIODevice::WriteOnly);
        QTest::newRow("not a video inside")
            << garbage << QStringList{}
            << "File load error: Invalid data found when processing input";
        QTest::newRow("no such file") << folder + "/missing.avi" << QStringList{}
                                      << "File load error: No such file or directory";
        QTest::newRow("no video stream")
            << fixtures::make_rising_wav(folder + "/sound only.mp4", 1, 2, 44100, "aac")
            << QStringList{} << "***No video stream ";
        QTest::newRow("not a video's extension")
            << notes << QStringList{} << "Please load video file";
        QTest::newRow("the sound of a video without sound")
            << silent << QStringList{"--sound", "reverse"}
            << silent + " has no sound, so --sound reverse cannot be used.";
        QTest::newRow("an audio file that is not there")
            << stereo << QStringList{"--sound", folder + "/no such sound.wav"}
            << "The audio file " + folder + "/no such sound.wav does not exist.";
        QTest::newRow("a crop area beyond the picture")
            << stereo << QStringList{"--crop", "300,0,100,100"}
            << "--crop 300,0,100,100 does not lie inside the video's 320 x 240 picture.";
        QTest::newRow("a crop area of one pixel at the picture's corner")
            << stereo << QStringList{"--crop", "319,239,1,1"}
            << "The cropping area from (319, 239) to (319, 239) leaves no picture: the reversed "
               "video would be 0 x 0 pixels. Please set a larger cropping area.";
        QTest::newRow("a segment that ends before it starts")
            << stereo << QStringList{"--start", "30", "--end", "10"}
            << "The segment to reverse is empty";
        // Opening a named pipe waits for a writer: it is never opened.
        const QString pipe = folder + "/pipe.mp4";
        QFile::remove(pipe);
        ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
        QTest::newRow("a named pipe named like a video")
            << pipe << QStringList{}
            << pipe + " is a named pipe (FIFO), not a video file. Please load a video file.";
        QTest::newRow("a named pipe as the audio file")
            << stereo << QStringList{"--sound", pipe}
            << "The audio file " + pipe + " is not a file.";
    }

    void aVideoThatCannotBeReversedSaysWhy() {
        QFETCH(QString, input);
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        Place p;
        const QString out = p.output("never.mp4");
        const Ran ran =
            run_tolvane(QStringList{"--reverse", input, "-o", out} + options, p.cache.path());
        QVERIFY(ran.normalExit);
        QCOMPARE(ran.code, 1);
        QVERIFY2(ran.err.startsWith(message) && ran.err.size() > message.size(),
                 qPrintable(ran.err));
        QVERIFY(!ran.err.contains(FINISHED));
        QVERIFY(!QFile::exists(out));
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    void aCommandLineThatCannotWorkEndsWith2_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a value out of its field's limits")
            << QStringList{"--reverse", stereo, "-o", "x.mp4", "--tempo", "900"}
            << "tolvane: --tempo takes a whole number of per cent from 20 to 800, not '900'.";
        QTest::newRow("several videos into one file")
            << QStringList{"--reverse", stereo, intra, "-o", folder + "/one.mp4"}
            << "tolvane: several videos are reversed into a folder: give -o FOLDER/.";
        QTest::newRow("a folder that is not there")
            << QStringList{"--reverse", stereo, "-o", folder + "/no such folder/"}
            << "tolvane: the output folder " + folder + "/no such folder does not exist.";
        QTest::newRow("a list of videos that is not there")
            << QStringList{"--reverse", "--inputs-from", folder + "/no list.txt", "-o", "x/"}
            << "tolvane: the list of videos " + folder +
                   "/no list.txt cannot be read: No such file or directory.";
        QTest::newRow("an empty list on standard input")
            << QStringList{"--reverse", "--inputs-from", "-", "-o", "x/"}
            << "tolvane: standard input lists no video to reverse.";
        QTest::newRow("standard output")
            << QStringList{"--reverse", stereo, "-o", "-"}
            << "tolvane: -o - would write the video to standard output, but a reversed video is "
               "written to a file: give its name (a file named - is given as ./-).";
    }

    void aCommandLineThatCannotWorkEndsWith2() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        Place p;
        const Ran ran = run_tolvane(arguments, p.cache.path(), {.input = QByteArray("")});
        QVERIFY(ran.normalExit);
        QCOMPARE(ran.code, 2);
        QCOMPARE(ran.err, reason + "\nTry 'tolvane --help' for more information.\n");
        QVERIFY(!QDir(p.cache.path() + "/tolvane").exists());
    }

    void aSignalCancelsTheJobInEachStage_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("wholeGroup"); // as a terminal's Ctrl+C
        QTest::newRow("Ctrl+C in the extraction") << "Reverse Video Header......" << SIGINT << true;
        QTest::newRow("Ctrl+C in the sound reversal")
            << "Reverse Audio Header......" << SIGINT << true;
        QTest::newRow("Ctrl+C in the renaming")
            << "Reverse Video Container......" << SIGINT << true;
        QTest::newRow("Ctrl+C in the assembly") << "Reverse Video Content......" << SIGINT << true;
        QTest::newRow("SIGTERM in the extraction")
            << "Reverse Video Header......" << SIGTERM << false;
        QTest::newRow("SIGTERM in the assembly")
            << "Reverse Video Content......" << SIGTERM << false;
        QTest::newRow("a closed terminal (SIGHUP) in the extraction")
            << "Reverse Video Header......" << SIGHUP << false;
        QTest::newRow("a closed terminal (SIGHUP) in the sound reversal")
            << "Reverse Audio Header......" << SIGHUP << false;
    }

    void aSignalCancelsTheJobInEachStage() {
        QFETCH(QString, stage);
        QFETCH(int, signal);
        QFETCH(bool, wholeGroup);
        Place p;
        const QString out = p.output("cancelled.mp4");
        bool sent = false;
        const Watch watch = [&](const Ran& now, QProcess& program) {
            if (sent || !now.err.contains(stage + " "))
                return;
            sent = true;
            const pid_t pid = pid_t(program.processId());
            ::kill(wholeGroup ? -pid : pid, signal);
        };
        const Ran ran = run_tolvane({"--reverse", longer, "-o", out, "--sound", "reverse"},
                                    p.cache.path(), {.watch = watch});
        QVERIFY(sent);
        QVERIFY(ran.normalExit);
        QVERIFY2(ran.code == 128 + signal, qPrintable(QString::number(ran.code) + "\n" + ran.err));
        QVERIFY2(!ran.err.contains(FINISHED), qPrintable(ran.err));
        QVERIFY2(ran.err.endsWith("\nCancelled.\n"), qPrintable(ran.err));
        QCOMPARE(ran.out, QString());
        QVERIFY(!QFile::exists(out));
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    // Ctrl+C while the Reverse command checks the job (here while it measures a frame for the
    // disk space it needs): the job does not run.
    void aSignalDuringTheChecksCancelsTheJob() {
        Place p;
        QTemporaryDir bin;
        const QString marker = bin.filePath("measuring");
        QFile script(bin.filePath("ffmpeg"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\n"
                             "case \"$*\" in *-skip_frame*) : > '%1'; sleep 2;; esac\n"
                             "exec '%2' \"$@\"\n")
                         .arg(marker, QStandardPaths::findExecutable("ffmpeg"))
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = program_environment(p.cache.path());
        env.insert("PATH", bin.path() + ":" + env.value("PATH"));
        QTimer poll;
        bool sent = false;
        const QString out = p.output("never.mp4");
        const Ran ran = run_tolvane_in(env, {"--reverse", stereo, "-o", out},
                                       {.started = [&](QProcess& program) {
                                           QObject::connect(&poll, &QTimer::timeout, [&] {
                                               if (sent || !QFile::exists(marker))
                                                   return;
                                               sent = true;
                                               ::kill(-pid_t(program.processId()), SIGINT);
                                           });
                                           poll.start(20);
                                       }});
        QVERIFY(sent);
        QCOMPARE(ran.code, 128 + SIGINT);
        QVERIFY2(ran.err.endsWith("\nCancelled.\n"), qPrintable(ran.err));
        QVERIFY2(!ran.err.contains(FINISHED), qPrintable(ran.err));
        QCOMPARE(ran.out, QString());
        QVERIFY(!QFile::exists(out));
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    // A format that FFmpeg writes as several files would put them beside the hidden name the
    // job writes under, where nothing puts them in place.
    void anOutputOfSeveralFilesIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("HLS playlist") << "reversed.m3u8"
                                      << "hls";
        QTest::newRow("DASH manifest") << "reversed.mpd"
                                       << "dash";
        QTest::newRow("numbered pictures") << "frame%04d.png"
                                           << "image2";
        QTest::newRow("WebM chunks") << "reversed.chk"
                                     << "webm_chunk";
    }

    void anOutputOfSeveralFilesIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, format);
        Place p;
        const QString out = p.output(name);
        const Ran ran = run_tolvane({"--reverse", stereo, "-o", out}, p.cache.path());
        QVERIFY(ran.normalExit);
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.err, "FFmpeg writes " + out + " as several files (its " + format +
                              " format: a playlist and its pieces, or a picture per frame). The "
                              "reversed video is one file: please choose a video extension such "
                              "as .mp4 or .mkv.\n");
        QCOMPARE(
            QDir(p.out.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    // A cache folder that cannot be made or written: an unwritable ~/.cache, a read-only or
    // missing home folder.
    void aCacheFolderThatCannotBeMadeSaysSo_data() {
        QTest::addColumn<QString>("variable");
        QTest::newRow("XDG_CACHE_HOME below a file") << "XDG_CACHE_HOME";
        QTest::newRow("HOME below a file, as HOME=/nonexistent for a user") << "HOME";
    }

    void aCacheFolderThatCannotBeMadeSaysSo() {
        QFETCH(QString, variable);
        Place p;
        const QString file = p.output("a file");
        QFile(file).open(QIODevice::WriteOnly);
        QProcessEnvironment env = program_environment(p.cache.path());
        env.remove("XDG_CACHE_HOME");
        env.insert(variable, file + "/below");
        const QString out = p.output("never.mp4");
        const Ran ran = run_tolvane_in(env, {"--reverse", stereo, "-o", out});
        QVERIFY(ran.normalExit);
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.err, QString("Can not create tmp folder. Please be sure the installation "
                                  "folder is NOT read only!\n"));
        QVERIFY(!QFile::exists(out));
    }

    // Four runs at once with one home folder, as `xargs -P4` starts them, two of them with a
    // crop area drawn on the crop dialog's frame picture.
    void runsReverseSideBySide() {
        Place p;
        QList<QStringList> runs;
        for (int i = 0; i < 4; ++i) {
            runs << QStringList{"--reverse", stereo, "-o", p.output(QString("out%1.mp4").arg(i))};
            if (i % 2 == 1)
                runs.back() << "--crop"
                            << "10,20,100,80";
        }
        const std::vector<Ran> ran = run_side_by_side(runs, p.cache.path());
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(ran[i].normalExit && ran[i].code == 0, qPrintable(ran[i].err));
            const QString out = p.output(QString("out%1.mp4").arg(i));
            QCOMPARE(fixtures::probe(out).width, i % 2 == 1 ? 100 : 320);
            QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        }
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    // A second batch started while the first runs reverses all its videos too.
    void twoBatchesRunAtOnce() {
        Place p;
        QDir(p.out.path()).mkpath("first");
        QDir(p.out.path()).mkpath("second");
        const QStringList inputs{"--reverse", stereo, intra, silent, "-o"};
        const std::vector<Ran> ran = run_side_by_side(
            {inputs + QStringList{p.output("first/")}, inputs + QStringList{p.output("second/")}},
            p.cache.path(), 500);
        for (const Ran& batch : ran) {
            QVERIFY2(batch.normalExit && batch.code == 0, qPrintable(batch.err));
            QVERIFY2(batch.err.endsWith("tolvane: 3 of 3 videos reversed.\n"),
                     qPrintable(batch.err));
        }
        for (const char* batch : {"first", "second"})
            QCOMPARE(QDir(p.output(batch)).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{"intra.mkv", "silent.mp4", "source clip.mp4"}));
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    // The job carries on when nobody reads what it writes, as ffmpeg does.
    void aClosedStandardErrorDoesNotEndTheJob_data() {
        QTest::addColumn<Errors>("errors");
        QTest::newRow("2>&1 | head -1") << Errors::FirstLineOnly;
        QTest::newRow(">&- 2>&-") << Errors::Closed;
    }

    void aClosedStandardErrorDoesNotEndTheJob() {
        QFETCH(Errors, errors);
        Place p;
        const QString out = p.output("unread.mp4");
        const RawRan ran = run_raw({QFile::encodeName(stereo), "-o", QFile::encodeName(out),
                                    "--sound", "reverse", "--reverse"},
                                   p.cache.path(), errors);
        QVERIFY2(exited_with(ran, 0), qPrintable(QString::number(ran.status)));
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        QVERIFY(fixtures::falling_loudness(fixtures::channel_loudness(out, 0, 8)));
        if (errors == Errors::FirstLineOnly)
            QVERIFY2(ran.read.startsWith("Sound: track 1 of 1 (stream 1), reversed\n"), ran.read);
        // Nothing the program opened took the closed descriptors' place and got its messages.
        QDirIterator files(p.cache.path(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QVERIFY2(!fixtures::contents(file).contains("Process is finished!"), qPrintable(file));
        }
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    // A source, an audio file and outputs whose names are not UTF-8 (Latin-1 names from an old
    // disk): the files are found and written under exactly their bytes.
    void namesThatAreNotUtf8KeepTheirBytes_data() {
        QTest::addColumn<bool>("intoFolder");
        QTest::newRow("into a file") << false;
        QTest::newRow("into a folder, named after the input") << true;
    }

    void namesThatAreNotUtf8KeepTheirBytes() {
        QFETCH(bool, intoFolder);
        Place p;
        const QByteArray videos = QFile::encodeName(p.out.path()) + "/vid\xe9os";
        const QByteArray reversed = QFile::encodeName(p.out.path()) + "/r\xe9v";
        QVERIFY(::mkdir(videos.constData(), 0700) == 0 && ::mkdir(reversed.constData(), 0700) == 0);
        const auto cleanup = qScopeGuard([&] {
            for (const QByteArray& made : {videos, reversed})
                remove_tree_at(AT_FDCWD, made);
        });
        const QByteArray input = videos + "/clip \xff.mp4";
        const QByteArray sound = videos + "/son \xe0.wav";
        QVERIFY(QFile::copy(stereo, p.output("input.mp4")) &&
                ::rename(QFile::encodeName(p.output("input.mp4")).constData(), input) == 0);
        fixtures::make_rising_wav(p.output("sound.wav"), 2, 2);
        QVERIFY(::rename(QFile::encodeName(p.output("sound.wav")).constData(), sound) == 0);
        const QByteArray output = reversed + (intoFolder ? "/clip \xff.mp4" : "/out \xfe.mp4");

        const RawRan ran = run_raw(
            {"--reverse", input, "-o", intoFolder ? reversed + "/" : output, "--sound", sound},
            p.cache.path(), Errors::Read);
        QVERIFY2(exited_with(ran, 0), ran.read);
        // The output's path is printed in its own bytes.
        QVERIFY2(ran.read.endsWith("Process is finished!\n" + output + "\n"), ran.read);

        // read through a link of plain letters, which the toolkit can name
        const QString readable = p.output("written.mp4");
        QVERIFY(::symlink(output.constData(), QFile::encodeName(readable).constData()) == 0);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(readable)));
        QVERIFY(fixtures::rising_loudness(fixtures::channel_loudness(readable, 0, 8)));
        const Descriptor written = open_folder(reversed);
        QCOMPARE(folder_entries(written.get()),
                 std::vector<QByteArray>{output.mid(reversed.size() + 1)});
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    void aBatchGoesOnPastABadFile() {
        Place p;
        // A VCD's MPEG program stream: its extension is no output extension, so its output
        // takes the save dialog's default, AVI.
        const QString vcd =
            fixtures::make_clip(folder + "/vcd.dat", {.seconds = 1, .codecArgs = {"-f", "mpeg"}});
        const Ran ran = run_tolvane({"--reverse", stereo, garbage, vcd, "-o", p.out.path() + "/"},
                                    p.cache.path());
        QVERIFY(ran.normalExit);
        QCOMPARE(ran.code, 1);
        QCOMPARE(QDir(p.out.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"source clip.mp4", "vcd.avi"}));
        QVERIFY(fixtures::falling(fixtures::frame_lumas(p.output("source clip.mp4"))));
        QVERIFY(fixtures::falling(fixtures::frame_lumas(p.output("vcd.avi"))));
        QVERIFY2(ran.err.contains("[2/3] " + garbage + "\nFile load error: "), qPrintable(ran.err));
        QCOMPARE(ran.err.count(FINISHED), 2);
        QVERIFY2(
            ran.err.endsWith("tolvane: 2 of 3 videos reversed. Not reversed: " + garbage + "\n"),
            qPrintable(ran.err));
        const QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));
    }

    void twoInputsOfOneNameDoNotReplaceEachOther() {
        Place p;
        QTemporaryDir a, b;
        const QString first = fixtures::make_clip(a.filePath("clip.mp4"), {.seconds = 1});
        const QString second = fixtures::make_clip(b.filePath("clip.mp4"), {.seconds = 2});
        const Ran ran = run_tolvane({"--reverse", first, second, "-o", p.out.path(), "--overwrite"},
                                    p.cache.path());
        QCOMPARE(ran.code, 1);
        QVERIFY2(ran.err.contains(p.output("clip.mp4") + " is the reversed " + first +
                                  " of this run already; " + second + " is not reversed over it."),
                 qPrintable(ran.err));
        QCOMPARE(fixtures::probe(p.output("clip.mp4")).frames, 25);
    }

    // On a terminal the progress is one line, redrawn in place and never wider than the
    // terminal; the messages come on lines of their own.
    void onATerminalTheProgressIsOneLine() {
        Terminal terminal;
        QVERIFY(terminal.opened());
        Place p;
        const Ran ran = run_tolvane({"--reverse", stereo, "-o", p.output("out.mp4")},
                                    p.cache.path(), {.errorFile = terminal.path()});
        terminal.settle();
        QCOMPARE(ran.code, 0);

        const QByteArray said = "Sound: track 1 of 1 (stream 1)\r\n";
        const QByteArray& shown = terminal.shown;
        QVERIFY2(shown.startsWith(said), shown.constData());
        const QByteArray erase = "\r\x1b[K";
        QVERIFY(shown.endsWith(erase + FINISHED.toUtf8() + "\r\n"));
        const QByteArray progress =
            shown.mid(said.size(), shown.size() - said.size() - FINISHED.size() - 2);
        QVERIFY2(!progress.contains('\n'), progress.constData());
        const QList<QByteArray> lines = progress.split('\r');
        QVERIFY(lines.size() > 5);
        for (const QByteArray& line : lines)
            QVERIFY2(line.isEmpty() || (line.startsWith("\x1b[K") && line.size() - 3 < 60),
                     line.constData());
        // The bar is the whole job's: forward only, nearly full in the last stage.
        static const QRegularExpression bar("\\] ([^\\r\\]]*\\.\\.\\.) (\\d{1,3}) %");
        QList<int> percents;
        QString last;
        for (const QRegularExpressionMatch& m : bar.globalMatch(QString::fromUtf8(progress))) {
            percents << m.captured(2).toInt();
            last = m.captured(1);
        }
        QVERIFY2(std::is_sorted(percents.begin(), percents.end()), progress.constData());
        QCOMPARE(last, QString("Reverse Video Content......"));
        QVERIFY2(percents.back() >= 95, progress.constData());
    }

    // Ctrl+C on a terminal: the progress line stays as it was and is ended, so the shell's
    // prompt starts on a line of its own, after "Cancelled.".
    void aCancelOnATerminalEndsTheProgressLine() {
        Terminal terminal;
        QVERIFY(terminal.opened());
        pid_t pid = 0;
        bool sent = false;
        terminal.watch = [&](const QByteArray& shown) {
            if (!sent && pid > 0 && shown.contains("Reverse Video Header...... ")) {
                sent = true;
                ::kill(-pid, SIGINT);
            }
        };
        Place p;
        const QString out = p.output("cancelled.mp4");
        const Ran ran =
            run_tolvane({"--reverse", longer, "-o", out}, p.cache.path(),
                        {.started = [&](QProcess& program) { pid = pid_t(program.processId()); },
                         .errorFile = terminal.path()});
        terminal.settle();
        QVERIFY(sent);
        QCOMPARE(ran.code, 128 + SIGINT);
        const QByteArray& shown = terminal.shown;
        const QByteArray end = "\r\nCancelled.\r\n";
        QVERIFY2(shown.endsWith(end), shown.right(200).constData());
        const QByteArray lastLine = shown.left(shown.size() - end.size()).split('\r').last();
        QVERIFY2(lastLine.startsWith("\x1b[K[") && lastLine.contains("Reverse Video Header......"),
                 lastLine.constData());
        QVERIFY(!QFile::exists(out));
    }

    // --quiet: nothing at all when the job was done; what went wrong otherwise.
    void quietSaysOnlyWhatWentWrong_data() {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("outputThere");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err"); // with OUT for the output, IN for the input
        QTest::newRow("reversed") << QStringList{stereo} << false << 0 << "";
        QTest::newRow("an output that is there")
            << QStringList{stereo} << true << 1
            << "OUT already exists. Give --overwrite (or -y) to replace it.\n";
        QTest::newRow("a batch with a file that is no video")
            << QStringList{stereo, garbage} << false << 1
            << "[2/2] " + garbage +
                   "\nFile load error: Invalid data found when processing input\n"
                   "tolvane: 1 of 2 videos reversed. Not reversed: " +
                   garbage + "\n";
    }

    void quietSaysOnlyWhatWentWrong() {
        QFETCH(QStringList, inputs);
        QFETCH(bool, outputThere);
        QFETCH(int, code);
        QFETCH(QString, err);
        Place p;
        const QString out = inputs.size() > 1 ? p.out.path() + "/" : p.output("quiet.mp4");
        if (outputThere)
            QVERIFY(QFile::copy(stereo, out));
        const Ran ran =
            run_tolvane(QStringList{"--reverse", "-q", "-o", out} + inputs, p.cache.path());
        QVERIFY(ran.normalExit);
        QCOMPARE(ran.code, code);
        QCOMPARE(ran.out, QString());
        QCOMPARE(ran.err, QString(err).replace("OUT", out));
        const QString written = inputs.size() > 1 ? p.output("source clip.mp4") : out;
        QCOMPARE(fixtures::falling(fixtures::frame_lumas(written)), !outputThere);
    }

    // One JSON object a line: the start, the progress of the whole job, and the result that
    // names the output.
    void theProgressAsJsonLines() {
        Place p;
        const QString out = p.output("json.mp4");
        const Ran ran = run_tolvane(
            {"--reverse", stereo, "-o", out, "--progress", "json", "--sound", "reverse"},
            p.cache.path());
        QCOMPARE(ran.code, 0);
        QCOMPARE(ran.err, QString());
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        const QStringList lines = ran.out.split('\n', Qt::SkipEmptyParts);
        const QList<QJsonObject> objects = json_lines(ran.out);
        QVERIFY(objects.size() > 3);
        for (qsizetype i = 0; i < objects.size(); ++i)
            QVERIFY2(!objects[i].isEmpty(), qPrintable(lines[i]));

        const QJsonObject start = objects.front();
        QCOMPARE(start.value("event").toString(), "start");
        QCOMPARE(start.value("input").toString(), stereo);
        QCOMPARE(start.value("output").toString(), out);
        QCOMPARE(start.value("audio_track").toInt(), 1);
        QCOMPARE(start.value("job").toInt(), 1);
        QCOMPARE(start.value("jobs").toInt(), 1);
        QStringList stages;
        for (const QJsonObject& progress : objects.mid(1, objects.size() - 2)) {
            QCOMPARE(progress.value("event").toString(), "progress");
            QCOMPARE(progress.value("input").toString(), stereo);
            const int percent = progress.value("percent").toInt(-1);
            QVERIFY(percent >= 0 && percent <= 100);
            QVERIFY(progress.value("seconds_left").isNull() ||
                    progress.value("seconds_left").toInt(-1) >= 0);
            if (stages.isEmpty() || stages.back() != progress.value("stage").toString())
                stages << progress.value("stage").toString();
        }
        QCOMPARE(stages,
                 (QStringList{"Analyzing video, please wait......", "Reverse Video Header......",
                              "Reverse Audio Header......", "Reverse Video Container......",
                              "Reverse Video Content......"}));
        const QJsonObject result = objects.back();
        QCOMPARE(result.value("event").toString(), "result");
        QCOMPARE(result.value("result").toString(), "finished");
        QCOMPARE(result.value("output").toString(), out);
        QVERIFY(result.value("message").isNull() && result.value("log").isNull());
    }

    // In a batch each video ends with its result; what went wrong is said on standard error.
    void aJsonBatchGivesEachVideosResult() {
        Place p;
        const Ran ran = run_tolvane(
            {"--reverse", stereo, garbage, "-o", p.out.path() + "/", "--progress", "json"},
            p.cache.path());
        QCOMPARE(ran.code, 1);
        QList<QJsonObject> results;
        for (const QJsonObject& object : json_lines(ran.out))
            if (object.value("event").toString() == "result")
                results << object;
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0].value("input").toString(), stereo);
        QCOMPARE(results[0].value("result").toString(), "finished");
        QCOMPARE(results[0].value("output").toString(), p.output("source clip.mp4"));
        QCOMPARE(results[1].value("input").toString(), garbage);
        QCOMPARE(results[1].value("result").toString(), "failed");
        QCOMPARE(results[1].value("message").toString(),
                 "File load error: Invalid data found when processing input");
        QVERIFY(results[1].value("output").isNull());
        QCOMPARE(json_lines(ran.out).front().value("jobs").toInt(), 2);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(p.output("source clip.mp4"))));
        QCOMPARE(ran.err, "[2/2] " + garbage +
                              "\nFile load error: Invalid data found when processing input\n"
                              "tolvane: 1 of 2 videos reversed. Not reversed: " +
                              garbage + "\n");
    }

    // The second sound track, kept or reversed, and said; the first is the window's.
    void theAudioTrackChoosesTheSound_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("rising");
        QTest::newRow("the first, as in the window")
            << QStringList{} << "Sound: track 1 of 2 (stream 1)" << 2 << true;
        QTest::newRow("the second")
            << QStringList{"--audio-track", "2"} << "Sound: track 2 of 2 (stream 2)" << 1 << false;
        QTest::newRow("the second, reversed")
            << QStringList{"--audio-track", "2", "--sound", "reverse"}
            << "Sound: track 2 of 2 (stream 2), reversed" << 2 << true;
    }

    void theAudioTrackChoosesTheSound() {
        QFETCH(QStringList, options);
        QFETCH(QString, said);
        QFETCH(int, channels);
        QFETCH(bool, rising);
        Place p;
        const QString out = p.output("track.mp4");
        const Ran ran =
            run_tolvane(QStringList{"--reverse", twoTracks, "-o", out} + options, p.cache.path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        QVERIFY2(ran.err.startsWith(said + "\n"), qPrintable(ran.err));
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.channels, channels);
        QVERIFY(std::abs(facts.audioDuration - 2.0) < 0.15);
        const QVector<double> loudness = fixtures::channel_loudness(out, 0, 8);
        QVERIFY(rising ? fixtures::rising_loudness(loudness)
                       : fixtures::falling_loudness(loudness));
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
    }

    void aTrackTheVideoLacksIsRefused_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("a third of two") << twoTracks
                                        << twoTracks + " has 2 sound tracks, so --audio-track 3 "
                                                       "cannot be used.\n";
        QTest::newRow("a third of one")
            << stereo << stereo + " has 1 sound track, so --audio-track 3 cannot be used.\n";
        QTest::newRow("a video without sound")
            << silent << silent + " has no sound, so --audio-track 3 cannot be used.\n";
    }

    void aTrackTheVideoLacksIsRefused() {
        QFETCH(QString, input);
        QFETCH(QString, message);
        Place p;
        const QString out = p.output("never.mp4");
        const Ran ran =
            run_tolvane({"--reverse", input, "-o", out, "--audio-track", "3"}, p.cache.path());
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.err, message);
        QVERIFY(!QFile::exists(out));
    }

    // A dry run prints the plan and the very commands its job runs, writes nothing, and the
    // job run afterwards writes what the plan says.
    void aDryRunPrintsTheCommandsOfItsJob() {
        Place p;
        const QString out = p.output("dry 'run'.mp4");
        const QStringList job{"--reverse", twoTracks, "-o",      out,       "--audio-track",
                              "2",         "--sound", "reverse", "--start", "200ms",
                              "--end",     "40f",     "--size",  "160x120"};
        const Ran dry = run_tolvane(job + QStringList{"--dry-run"}, p.cache.path());
        QVERIFY2(dry.code == 0, qPrintable(dry.err));
        QCOMPARE(dry.err, QString());
        QVERIFY2(dry.out.startsWith("Reverses " + twoTracks + "\ninto " + out + "\n"),
                 qPrintable(dry.out));
        for (const char* said :
             {"Segment: 00:00:00.200 to 00:00:01.600, frames 5 to 39 (35 pictures of stream 0 "
              "at 25 frames a second)\n",
              "Sound: track 2 of 2 (stream 2), reversed\n",
              "The output: 35 pictures, 00:00:01.400, with sound\n",
              "2. Reverse the sound: original.wav into backward.wav.\n"})
            QVERIFY2(dry.out.contains(said), qPrintable(dry.out));
        QStringList planned;
        for (const QString& line : dry.out.split('\n'))
            if (line.startsWith("   "))
                planned << line.trimmed();
        QCOMPARE(planned.size(), 3);
        QCOMPARE(
            QDir(p.out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        QVERIFY(!QDir(p.cache.path() + "/tolvane/logs").exists());
        QString left = left_behind(p.cache.path(), p.out.path());
        QVERIFY2(left.isEmpty(), qPrintable(left));

        const Ran ran = run_tolvane(job, p.cache.path());
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        QStringList ranCommands;
        const QString log = QString::fromUtf8(fixtures::contents(only_log(p.cache.path())));
        for (const QString& line : log.split('\n'))
            if (const qsizetype at = line.indexOf("  Runs: "); at >= 0)
                ranCommands << line.mid(at + 8);
        QCOMPARE(comparable(planned), comparable(ranCommands));
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.frames, 35);
        QCOMPARE(facts.width, 160);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        QVERIFY(fixtures::rising_loudness(fixtures::channel_loudness(out, 0, 8)));
    }

    // What the job would refuse, the dry run refuses; quiet, it only answers by its exit code.
    void aDryRunAnswersAsItsJob_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("outputThere");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        QTest::newRow("an output that is there")
            << QStringList{} << true << 1
            << "OUT already exists. Give --overwrite (or -y) to replace it.\n";
        QTest::newRow("an output that is there, replaced") << QStringList{"-y"} << true << 0 << "";
        QTest::newRow("quiet") << QStringList{"--quiet"} << false << 0 << "";
        QTest::newRow("a crop beyond the picture")
            << QStringList{"--crop", "300,0,100,100"} << false << 1
            << "--crop 300,0,100,100 does not lie inside the video's 320 x 240 picture.\n";
    }

    void aDryRunAnswersAsItsJob() {
        QFETCH(QStringList, options);
        QFETCH(bool, outputThere);
        QFETCH(int, code);
        QFETCH(QString, err);
        Place p;
        const QString out = p.output("dry.mp4");
        if (outputThere)
            QVERIFY(QFile::copy(stereo, out));
        const Ran ran = run_tolvane(
            QStringList{"--reverse", stereo, "-o", out, "--dry-run"} + options, p.cache.path());
        QCOMPARE(ran.code, code);
        QCOMPARE(ran.err, QString(err).replace("OUT", out));
        const bool printed = code == 0 && !options.contains("--quiet");
        QCOMPARE(ran.out.startsWith("Reverses " + stereo), printed);
        if (printed && outputThere)
            QVERIFY(ran.out.contains("into " + out + ", replacing the file there\n"));
        QCOMPARE(QFile::exists(out), outputThere);
        if (outputThere)
            QCOMPARE(fixtures::contents(out), fixtures::contents(stereo));
    }

    // One input a line, from a file or from standard input, relative to the current folder,
    // after those given as arguments.
    void theInputsFromAList_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("fromStandardInput");
        QTest::newRow("a file") << QStringList{"--inputs-from", "list.txt"} << false;
        QTest::newRow("standard input") << QStringList{"--inputs-from", "-"} << true;
        QTest::newRow("after a file given")
            << QStringList{"first.mp4", "--inputs-from", "-"} << true;
    }

    void theInputsFromAList() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, fromStandardInput);
        Place p;
        QVERIFY(QDir(p.out.path()).mkpath("in") && QDir(p.out.path()).mkpath("out"));
        const QString in = p.output("in");
        for (const char* name : {"a b.mp4", "-c.mp4", "first.mp4"})
            QVERIFY(QFile::copy(stereo, in + "/" + name));
        const QByteArray list = "a b.mp4\r\n\n-c.mp4\n";
        QFile file(in + "/list.txt");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(list) == list.size());
        file.close();
        const Ran ran = run_tolvane(
            QStringList{"--reverse", "-o", p.output("out") + "/"} + arguments, p.cache.path(),
            {.input = fromStandardInput ? list : QByteArray(""), .folder = in});
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        QStringList written{p.output("out/a b.mp4"), p.output("out/-c.mp4")};
        if (arguments.contains("first.mp4"))
            written.prepend(p.output("out/first.mp4"));
        QCOMPARE(ran.out, written.join('\n') + "\n");
        for (const QString& output : written)
            QVERIFY(fixtures::falling(fixtures::frame_lumas(output)));
    }

    // A job whose ffmpeg fails with thousands of lines says so in a few, and its log keeps
    // every line until the batch has ended, however many jobs follow.
    void aFailureSaysWhyInFewLinesAndItsLogStays() {
        Place p;
        QTemporaryDir bin;
        const QProcessEnvironment env =
            failing_ffmpeg_environment(p.cache.path(), bin.path(), 3000);
        QStringList inputs{p.output("it fails.mp4")};
        for (int i = 1; i <= 6; ++i)
            inputs << p.output(QString("fine %1.mp4").arg(i));
        const QString small = fixtures::make_clip(p.output("small.mp4"), {.seconds = 0.4});
        for (const QString& input : inputs)
            QVERIFY(QFile::copy(small, input));
        QVERIFY(QDir(p.out.path()).mkpath("reversed"));
        const Ran ran =
            run_tolvane_in(env, QStringList{"--reverse", "-o", p.output("reversed/")} + inputs);
        QCOMPARE(ran.code, 1);
        QCOMPARE(ran.out.count('\n'), 6);

        // The message: the first lines of FFmpeg's error output, how many are left out, its
        // end and the log.
        QCOMPARE(ran.err.count("error while decoding MB"), 16);
        QVERIFY2(ran.err.contains(QRegularExpression("\n\\[\\.\\.\\. \\d+ more lines \\.\\.\\.\\]\n"
                                                     "Conversion failed!\n\nLog of this job: ")),
                 qPrintable(ran.err));
        const qsizetype at = ran.err.indexOf("Log of this job: ") + 17;
        const QString log = ran.err.mid(at, ran.err.indexOf('\n', at) - at);
        QVERIFY2(log.startsWith(p.cache.path() + "/tolvane/logs/job-"), qPrintable(log));
        const QByteArray logged = fixtures::contents(log);
        QVERIFY2(logged.contains("error while decoding MB 2999 7\n"), qPrintable(log));
        QVERIFY(!ran.err.contains("error while decoding MB 2999 7"));
        QVERIFY(logged.contains("The job failed."));
    }

    // FFmpeg's own messages as Tolvane reads a damaged video go to the job's log, not to
    // standard error.
    void aDamagedVideosDecoderMessagesGoToTheLog() {
        Place p;
        const QString damaged = p.output("damaged.mp4");
        fixtures::make_clip(damaged, {.seconds = 10,
                                      .width = 640,
                                      .height = 360,
                                      .codecArgs = {"-c:v", "libx264", "-g", "250"},
                                      .grain = true});
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        uint32_t state = 7;
        for (int i = 0; i < 200; ++i) {
            state = state * 1103515245 + 12345;
            QVERIFY(file.seek(20000 + qint64(state % uint32_t(size - 40000))));
            QByteArray bytes(64, '\0');
            for (char& byte : bytes) {
                state = state * 1103515245 + 12345;
                byte = char(state >> 24);
            }
            file.write(bytes);
        }
        file.close();
        const Ran ran =
            run_tolvane({"--reverse", damaged, "-o", p.output("out.mp4")}, p.cache.path());
        QVERIFY2(!ran.err.contains(" @ 0x"), qPrintable(ran.err));
        const QByteArray logged = fixtures::contents(only_log(p.cache.path()));
        QVERIFY2(logged.contains("FFmpeg's messages while Tolvane read the video:"), logged);
        QVERIFY2(logged.contains(" @ 0x"), logged);
    }
};

QTEST_MAIN(CliTest)
#include "test_cli.moc"
