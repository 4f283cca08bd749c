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
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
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
    QString err;
};

// Sees standard error as it grows, with the running program.
using Watch = std::function<void(const QString& err, QProcess& program)>;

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
                   const Watch& watch = {}, const QString& errorFile = {}) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([] { ::setpgid(0, 0); });
    if (!errorFile.isEmpty())
        program.setStandardErrorFile(errorFile);
    Ran ran;
    QObject::connect(&program, &QProcess::readyReadStandardError, [&] {
        ran.err += QString::fromUtf8(program.readAllStandardError());
        if (watch)
            watch(ran.err, program);
    });
    QEventLoop loop;
    QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRunLimitMs, &program, [&] { program.kill(); });
    program.start(TOLVANE_PROGRAM, arguments);
    if (!program.waitForStarted(30000))
        return ran;
    if (program.state() != QProcess::NotRunning)
        loop.exec();
    ran.err += QString::fromUtf8(program.readAllStandardError());
    ran.normalExit = program.exitStatus() == QProcess::NormalExit;
    ran.code = program.exitCode();
    return ran;
}

// Runs the built program with its own cache folder, without a display.
Ran run_tolvane(const QStringList& arguments, const QString& cache, const Watch& watch = {},
                const QString& errorFile = {}) {
    return run_tolvane_in(program_environment(cache), arguments, watch, errorFile);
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

} // namespace

Q_DECLARE_METATYPE(Errors)

class CliTest : public QObject {
    Q_OBJECT
    QString folder;
    QString stereo; // 2 s, 25 fps, 320 x 240, stereo sound rising in loudness
    QString intra;  // the same with every frame a key frame, nearly lossless
    QString silent; // no sound
    QString longer; // 30 s, 640 x 360: each stage lasts long enough to be interrupted
    QString garbage;
    QString tune; // sound alone, in a container that can hold a video
    std::unique_ptr<FatVolume> fat;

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
        folder = fixtures::temp_folder("cli");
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

    void everySoundChoice_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("sound"); // "none", "rising", "falling"
        QTest::newRow("as loaded: its own") << QStringList{} << "rising";
        QTest::newRow("mute") << QStringList{"--sound", "mute"} << "none";
        QTest::newRow("original") << QStringList{"--sound", "original"} << "rising";
        QTest::newRow("reverse") << QStringList{"--sound", "reverse"} << "falling";
        QTest::newRow("another file")
            << QStringList{"--sound",
                           fixtures::make_rising_wav(folder + "/other 'sound'.wav", 3, 2)}
            << "rising";
    }

    void everySoundChoice() {
        QFETCH(QStringList, options);
        QFETCH(QString, sound);
        Place p;
        const QString out = p.output("reversed Ü.mp4");
        const Ran ran =
            run_tolvane(QStringList{"--reverse", stereo, "-o", out} + options, p.cache.path());
        QVERIFY2(ran.normalExit && ran.code == 0, qPrintable(ran.err));
        QVERIFY2(ran.err.endsWith(FINISHED + "\n"), qPrintable(ran.err));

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
        QVERIFY(ran.err.contains("Reverse Video Container...... 100 %\n"));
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
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("without --overwrite") << false;
        QTest::newRow("with --overwrite") << true;
    }

    void anExistingOutputIsReplacedOnlyWhenAsked() {
        QFETCH(bool, overwrite);
        Place p;
        const QString out = p.output("there.mp4");
        QVERIFY(QFile::copy(stereo, out));
        QStringList arguments{"--reverse", stereo, "-o", out};
        if (overwrite)
            arguments << "--overwrite";
        const Ran ran = run_tolvane(arguments, p.cache.path());
        QVERIFY(ran.normalExit);
        if (overwrite) {
            QCOMPARE(ran.code, 0);
            QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        } else {
            QCOMPARE(ran.code, 1);
            QCOMPARE(ran.err, out + " already exists. Give --overwrite to replace it.\n");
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
        QTest::newRow("standard output")
            << QStringList{"--reverse", stereo, "-o", "-"}
            << "tolvane: -o - would write the video to standard output, but a reversed video is "
               "written to a file: give its name (a file named - is given as ./-).";
    }

    void aCommandLineThatCannotWorkEndsWith2() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        Place p;
        const Ran ran = run_tolvane(arguments, p.cache.path());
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
        const Ran ran = run_tolvane({"--reverse", longer, "-o", out, "--sound", "reverse"},
                                    p.cache.path(), [&](const QString& err, QProcess& program) {
                                        if (sent || !err.contains(stage + " "))
                                            return;
                                        sent = true;
                                        const pid_t pid = pid_t(program.processId());
                                        ::kill(wholeGroup ? -pid : pid, signal);
                                    });
        QVERIFY(sent);
        QVERIFY(ran.normalExit);
        QVERIFY2(ran.code == 128 + signal, qPrintable(QString::number(ran.code) + "\n" + ran.err));
        QVERIFY2(!ran.err.contains(FINISHED), qPrintable(ran.err));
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
            QVERIFY2(ran.read.startsWith("Analyzing video, please wait......"), ran.read);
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
        QVERIFY2(ran.read.endsWith("Process is finished!\n"), ran.read);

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
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(terminal >= 0);
        QVERIFY(::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
        const winsize size{24, 60, 0, 0};
        QVERIFY(::ioctl(terminal, TIOCSWINSZ, &size) == 0);
        QByteArray shown;
        QSocketNotifier reader(terminal, QSocketNotifier::Read);
        connect(&reader, &QSocketNotifier::activated, [&] {
            char buffer[4096];
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0)
                shown.append(buffer, n);
            else
                reader.setEnabled(false); // the program has closed its side
        });
        Place p;
        const Ran ran =
            run_tolvane({"--reverse", stereo, "-o", p.output("out.mp4")}, p.cache.path(), {},
                        QString::fromLocal8Bit(::ptsname(terminal)));
        QTest::qWait(200); // what is still in the terminal's buffer
        ::close(terminal);
        QCOMPARE(ran.code, 0);

        const QByteArray erase = "\r\x1b[K";
        QVERIFY(shown.endsWith(erase + FINISHED.toUtf8() + "\r\n"));
        const QByteArray progress = shown.left(shown.size() - FINISHED.size() - 2);
        QVERIFY2(!progress.contains('\n'), progress.constData());
        const QList<QByteArray> lines = progress.split('\r');
        QVERIFY(lines.size() > 5);
        for (const QByteArray& line : lines)
            QVERIFY2(line.isEmpty() || (line.startsWith("\x1b[K") && line.size() - 3 < 60),
                     line.constData());
        QVERIFY(
            progress.contains("\x1b[K[####################] Reverse Video Container...... 100 %"));
    }
};

QTEST_MAIN(CliTest)
#include "test_cli.moc"
