// Jobs that go wrong: a task that fails, a disk that fills, an output that is not right. The
// user's existing file must come through each of them unchanged, with one clear message.
#include "fixtures.h"
#include "small_disk.h"
#include "window_fixture.h"

#include "common/helpers.h"
#include "common/workfolder.h"
#include "job/failure_rules.h"
#include "job/output_file.h"
#include "job/stage_failure.h"
#include "platform/audio/audiofile.h"
#include "platform/ffmpeg/ffverify.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Lists every name in the folder, hidden and system entries included but without . and .., so a
// leftover hidden writing file or partial output shows up when a test compares the result to a
// one-name list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The `ffmpeg` programs this test process runs.
QList<pid_t> ffmpeg_children() {
    QList<pid_t> found;
    // Walks every folder under /proc. Entries whose stat text holds no parenthesised name are
    // skipped by the check below, so only process folders are examined.
    QDirIterator processes("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString dir = processes.next();
        const QByteArray stat = fixtures::contents(dir + "/stat");
        // In /proc stat the command name sits in parentheses and may itself hold ')' or spaces, so
        // the last ')' marks its end. The fields after ") " begin with the state at index 0 and
        // the parent's pid at index 1.
        const qsizetype close = stat.lastIndexOf(')');
        const qsizetype open = stat.indexOf('(');
        if (open < 0 || close < 0)
            continue;
        // The name between the outer parentheses, e.g. "(ffmpeg) S 4711" gives "ffmpeg", then
        // fields "S" and "4711".
        const QByteArray name = stat.mid(open + 1, close - open - 1);
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        // A child that is ending (no command line left) or has ended but is not yet reaped
        // (state Z) no longer runs a task.
        if (name == "ffmpeg" && fields.size() > 1 && fields[0] != "Z" &&
            fields[1].toInt() == ::getpid() && !fixtures::contents(dir + "/cmdline").isEmpty())
            found << pid_t(QFileInfo(dir).fileName().toInt());
    }
    // Only direct children of this process are listed, so an ffmpeg started by anything else is
    // never killed.
    return found;
}

// A WAV file whose header names a sound format no decoder knows: it opens and tells its
// length, but its sound cannot be read.
QString undecodable_wav(const QString& path) {
    // Starts from a valid WAV made by the fixtures, then patches only its header, so its length
    // can still be told.
    fixtures::make_rising_wav(path, 3, 2);
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    QByteArray data = f.readAll();
    // In a WAV header the "fmt " chunk id is followed by a four-byte chunk size, so an offset of 8
    // lands on the two-byte format code. A file without that chunk would give index -1 and patch
    // bytes 7 and 8 instead.
    const qsizetype format = data.indexOf("fmt ") + 8;
    // The two bytes are stored low byte first, as WAV stores numbers, and nothing else in the file
    // changes.
    data[format] = char(0x34);
    data[format + 1] = char(0x12);
    // The patched buffer has the same size as the file, so writing it back from the start leaves
    // no stale bytes after it.
    f.seek(0);
    f.write(data);
    return path;
}

// Copies the first half of the bytes, e.g. 1000 of 1000 gives 500, into `to` and leaves `from` as
// it was. This imitates a file whose end was lost while its header still describes the whole
// length.
QString cut_short(const QString& from, const QString& to) {
    const QByteArray whole = fixtures::contents(from);
    QFile f(to);
    f.open(QIODevice::WriteOnly);
    f.write(whole.left(whole.size() / 2));
    return to;
}

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT
    QString folder;
    QString longer; // 20 s with film grain: time to step in, and a large output
    QString stereo; // 2 s, the existing output file the user agreed to replace
    // A readable WAV to be chosen as other sound, and its twin with a damaged format code for the
    // row whose sound cannot be decoded.
    QString otherAudio, notAudio;

    // What the poll timer does once the dialog shows the row's stage. None is for rows whose fault
    // lies in the input itself.
    enum class Action { None, KillFfmpeg, FillWorkDisk, FillOutputDisk, RemoveLaterFrames };
    // The sound choice set by choose(). Other and NotAudio select the same radio button and differ
    // only in the file named in the edit field.
    enum class Sound { Mute, Original, Reverse, Other, NotAudio };
    struct Run {
        // The paths a Scenario's check needs: the chosen output, the job's work folder, and the
        // small disk's mount path, which is empty when no disk is mounted.
        QString out, workFolder, disk;
    };
    struct Scenario {
        Sound sound;
        Action action;
        QString stage; // the dialog's text in the stage that fails, when the action is taken
        // When true, the action also waits until the whole-job progress bar has left 0, so the
        // stage text appearing early does not trigger it alone.
        bool afterProgress;
        // Judges the message's own words, with the log line cut off, against the paths of this
        // run.
        std::function<bool(const QString& message, const Run& run)> expected;
    };

    // Rebuilt on every call and keyed by row name. The _data slot lists the keys, and the test
    // looks its Scenario up again by its name, so each key must stay stable.
    QMap<QString, Scenario> scenarios() const {
        const auto crashed = [](const QString& text, const Run&) {
            return text.contains("ffmpeg crashed");
        };
        const auto workDiskFull = [](const QString& text, const Run& run) {
            // Both the text and the paths must match exactly: the disk-full message for the tmpfs,
            // naming the work folder.
            return text == disk_full_message(run.disk, run.workFolder);
        };
        return {
            // At the extraction's first text: a slow build may see the second only as it ends.
            {"ffmpeg killed during the extraction",
             {Sound::Original, Action::KillFfmpeg, "Analyzing video, please wait......", false,
              crashed}},
            {"ffmpeg killed during the assembly",
             {Sound::Reverse, Action::KillFfmpeg, "Reverse Video Content......", true, crashed}},
            {"another audio file that is not audio",
             {Sound::NotAudio, Action::None, "Reverse Video Content......", false,
              [](const QString& text, const Run&) {
                  // The damaged format code makes the decoder lookup fail, so no action is taken
                  // and the error comes from the input alone.
                  return text.contains("Decoder (codec none) not found");
              }}},
            {"frames vanish under the assembly",
             {Sound::Mute, Action::RemoveLaterFrames, "Reverse Video Content......", false,
              [](const QString& text, const Run& run) {
                  // The number of pictures found varies with timing, so only the text around it is
                  // matched, and the ending must say the old file is unchanged.
                  return text.startsWith("The reversed video could not be saved as " + run.out +
                                         ": the new file holds ") &&
                         text.contains(" pictures where 500 were expected") &&
                         text.endsWith("The existing " + run.out + " is unchanged.");
              }}},
            {"output disk full during the assembly",
             {Sound::Original, Action::FillOutputDisk, "Reverse Video Content......", false,
              [](const QString& text, const Run& run) {
                  // For the output disk the message names the output's folder on the tmpfs, not
                  // the work folder.
                  return text == disk_full_message(run.disk, QFileInfo(run.out).absolutePath());
              }}},
            {"work disk full during the extraction, sound removed",
             {Sound::Mute, Action::FillWorkDisk, "Analyzing video, please wait......", false,
              workDiskFull}},
            {"work disk full during the extraction, original sound",
             {Sound::Original, Action::FillWorkDisk, "Analyzing video, please wait......", false,
              workDiskFull}},
            {"work disk full during the extraction, reversed sound",
             {Sound::Reverse, Action::FillWorkDisk, "Analyzing video, please wait......", false,
              workDiskFull}},
            {"work disk full during the extraction, other audio file",
             {Sound::Other, Action::FillWorkDisk, "Analyzing video, please wait......", false,
              workDiskFull}},
        };
    }

    // Sets the sound option in the main window, and for the two file choices also the path field.
    // It is called after the clip is loaded and before the job starts.
    void choose(Windows& w, Sound sound) {
        switch (sound) {
        case Sound::Mute:
            w.main->radio_an->setChecked(true);
            break;
        case Sound::Original:
            w.main->radio_originalaudio->setChecked(true);
            break;
        case Sound::Reverse:
            w.main->radio_backwardaudio->setChecked(true);
            break;
        case Sound::Other:
        case Sound::NotAudio:
            w.main->radio_otheraudio->setChecked(true);
            w.main->edit_otheraudio->setText(sound == Sound::Other ? otherAudio : notAudio);
            break;
        }
    }

  private slots:
    // Builds the shared inputs once: the 20 s clip used as the job's input, the 2 s clip whose
    // copy becomes the existing output, and the two WAVs for other sound.
    void initTestCase() {
        use_test_folders();
        folder = fixtures::temp_folder("faults");
        longer = fixtures::make_clip(folder + "/longer.mp4",
                                     {.seconds = 20, .width = 640, .height = 360, .grain = true});
        stereo = fixtures::make_clip(folder + "/stereo.mkv",
                                     {.seconds = 2, .codecArgs = {"-c:a", "pcm_s16le"}});
        otherAudio = fixtures::make_rising_wav(folder + "/other.wav", 20, 2);
        notAudio = undecodable_wav(folder + "/not audio.wav");
    }

    void aFaultEndsTheJobAndKeepsTheFile_data() {
        QTest::addColumn<QString>("name");
        // One row per scenario key. QMap keys come sorted, so the rows run in name order.
        for (const QString& name : scenarios().keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    // A real job through the window with an existing output the user agreed to replace.
    void aFaultEndsTheJobAndKeepsTheFile() {
        QFETCH(QString, name);
        const Scenario s = scenarios().value(name);
        const QString rowFolder = fixtures::temp_folder("faults/" + name);
        std::unique_ptr<SmallDisk> disk;
        QString out = rowFolder + "/kept.mp4";
        // The cache home is saved here and restored by the scope guard on every way out of this
        // function, QSKIP and failed checks included, because the work-disk rows repoint it.
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        const auto restoreCache = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cache); });
        if (s.action == Action::FillWorkDisk || s.action == Action::FillOutputDisk) {
            // A 256m tmpfs per disk row, in its own folder named after the row.
            disk = std::make_unique<SmallDisk>(fixtures::temp_folder("disks/" + name), "256m");
            if (!disk->mounted())
                QSKIP("Mounting a small tmpfs needs root; run as root to fill a disk.");
            if (s.action == Action::FillWorkDisk) {
                // Points XDG_CACHE_HOME at the small disk. run.workFolder is read only after this,
                // so it reflects the new cache home.
                qputenv("XDG_CACHE_HOME", QFile::encodeName(disk->path()));
            } else {
                QDir().mkpath(disk->path() + "/videos");
                // For the output-disk rows the existing output lives on the tmpfs, so filling it
                // starves the final file, not the work files.
                out = disk->path() + "/videos/kept.mp4";
            }
        }
        // The 2 s clip is copied over the output path so the job must replace an existing file.
        // Its bytes are kept to prove it survives the fault unchanged.
        QFile::copy(stereo, out);
        const QByteArray before = fixtures::contents(out);
        const QString outFolder = QFileInfo(out).absolutePath();

        Windows w;
        w.main->load_videofile(longer);
        choose(w, s.sound);
        // Queues the scripted answers in order: the output path for the save dialog, then yes to
        // replacing the existing file.
        w.dialogs.saveAnswers.push_back(out);
        w.dialogs.confirmAnswers.push_back(true);
        const Run run{out, work_folder(), disk ? disk->path() : QString()};
        // Starts true for a row without an action, so QVERIFY(acted) after the job holds for the
        // input-fault row.
        bool acted = s.action == Action::None;
        QStringList seen; // the stages the dialog showed
        // Ticks every millisecond inside the job's event loop. It records each stage text the
        // dialog shows and takes the row's action once.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            const Tbatchaudioc& d = *w.batchaudioc;
            if (d.isVisible() && !seen.contains(d.Label1->text()))
                seen << d.Label1->text();
            // Returns until the dialog shows this row's stage text, and for afterProgress rows
            // until the bar has moved from 0.
            if (acted || !d.isVisible() || d.Label1->text() != s.stage ||
                (s.afterProgress && d.progresstotal->value() == 0))
                return;
            // The bar shows the whole job, so a stage's text may come before its task starts.
            const QList<pid_t> children = ffmpeg_children();
            // Killing needs a running child. With none yet, this tick returns and a later one
            // tries again.
            if (s.action == Action::KillFfmpeg && children.isEmpty())
                return;
            // Set before the action runs, so each action is taken at most once even if its own
            // check fails.
            acted = true;
            switch (s.action) {
            case Action::KillFfmpeg:
                for (pid_t pid : children)
                    ::kill(pid, SIGKILL);
                break;
            case Action::FillWorkDisk:
            case Action::FillOutputDisk:
                QVERIFY(disk->fill());
                break;
            case Action::RemoveLaterFrames: {
                // Removes the upper half of the numbered frames. For example, 500 files delete
                // from251.jpg to from500.jpg and keep from1 to from250. This assumes the frames
                // are numbered from 1 without gaps, or the remove check fails.
                const QStringList frames = QDir(run.workFolder).entryList({"from*.jpg"});
                for (int k = frames.size() / 2 + 1; k <= frames.size(); ++k)
                    QVERIFY(QFile::remove(run.workFolder + QString("/from%1.jpg").arg(k)));
                break;
            }
            case Action::None:
                break;
            }
        });
        // The 1 ms interval keeps the gap between a stage's text appearing and the action short.
        poll.start(1);
        // The poll runs while this call is still underway.
        w.main->BitBtn1Click(); // returns when the job has ended
        poll.stop();

        // Proves the fault was actually injected, not merely that the job ended.
        QVERIFY(acted);
        // No stage after the failing one began. The extraction shows two texts, the second
        // once its first progress is in; a small clip's frames may all be on disk by then, so a
        // disk is filled while the first is shown.
        const QStringList stages{"Analyzing video, please wait......", "Reverse Video Header......",
                                 "Reverse Audio Header......", "Reverse Video Container......",
                                 "Reverse Video Content......"};
        // The failing stage's index, raised to at least 1. An extraction row (index 0) may
        // legitimately see "Reverse Video Header......" (index 1), so only stages from index 2 on
        // must be absent. A Content row gives index 4, so mid(5) is empty and nothing is checked.
        const qsizetype failing = std::max<qsizetype>(stages.indexOf(s.stage), 1);
        for (const QString& later : stages.mid(failing + 1))
            QVERIFY2(!seen.contains(later), qPrintable(later));
        QVERIFY(!w.batchaudioc->isVisible());
        // None of the later stage timers may still be armed after the job returns, so nothing
        // resumes after the failure.
        for (const QTimer* stage : {w.main->timer_resound, w.main->timer_renamefile,
                                    w.main->timer_i2v, w.main->timer_endmsg})
            QVERIFY(!stage->isActive());
        // Exactly one message box for the whole failure.
        QCOMPARE(w.dialogs.messages.size(), 1);
        const ScriptedDialogService::Message shown = w.dialogs.messages[0];
        QCOMPARE(shown.caption, QString("Tolvane"));
        QCOMPARE(shown.icon, MessageIcon::Warning);
        // The fault's own words first, then where the job's log is.
        const QString logLine = "\n\nLog of this job: ";
        // The last occurrence separates the fault's words from the log path. The at > 0 check also
        // requires some words before it.
        const qsizetype at = shown.text.lastIndexOf(logLine);
        QVERIFY2(at > 0, qPrintable(shown.text));
        const QString words = shown.text.left(at), log = shown.text.mid(at + logLine.size());
        QVERIFY2(s.expected(words, run), qPrintable(words));
        // The hidden writing file's prefix must never reach the user.
        QVERIFY2(!words.contains(".tolvane-"), qPrintable(words));
        QVERIFY2(log.startsWith(program_folder() + "logs/job-") && QFile::exists(log),
                 qPrintable(log));
        if (s.action != Action::FillWorkDisk) { // the log shares the full disk
            QFile file(log);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString written = QString::fromUtf8(file.readAll());
            // The log must hold its "Runs: " record, the first line of the shown words and the
            // closing failure line.
            for (const QString& part :
                 {QString("Runs: "), words.section(u'\n', 0, 0), QString("The job failed.")})
                QVERIFY2(written.contains(part), qPrintable(written));
        }
        // The existing file is byte for byte the same, its folder holds nothing else, and the work
        // folder is left empty.
        QVERIFY(fixtures::contents(out) == before);
        QCOMPARE(entries(outFolder), QStringList{"kept.mp4"});
        QVERIFY(folder_is_empty(run.workFolder));
    }

    // A name this long leaves no room for a hidden name made longer than it.
    void aNameOfTwoHundredFiftyBytesIsWritten() {
        const QString rowFolder = fixtures::temp_folder("long name");
        // 123 characters of two bytes each plus ".mp4" is 246 + 4 = 250 bytes, as checked on the
        // next line.
        const QString name = QString(123, QChar(0xe9)) + ".mp4"; // é is two bytes
        QCOMPARE(QFile::encodeName(name).size(), 250);
        const QString out = rowFolder + "/" + name;
        QVERIFY(QFile::copy(longer, out));
        const QByteArray before = fixtures::contents(out);

        Windows w;
        // Roles are swapped here: the 20 s clip is the existing file to be replaced and the 2 s
        // clip is the input.
        w.main->load_videofile(stereo);
        w.dialogs.saveAnswers.push_back(out);
        w.dialogs.confirmAnswers.push_back(true);
        w.main->BitBtn1Click();
        // Waits up to 60 s for the finished message. The next line then requires it to be the only
        // message.
        QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.texts().contains("Process is finished!"), 60000);
        QCOMPARE(w.dialogs.texts(), QStringList{"Process is finished!"});
        QVERIFY(fixtures::contents(out) != before);
        QCOMPARE(fixtures::probe(out).frames, 50);
        QCOMPARE(entries(rowFolder), QStringList{name});
    }

    void theCheckReadsTheWholeFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("problem"); // a pattern for the whole text
        const QString f = fixtures::temp_folder("check");
        const QStringList pcm{"-c:v", "mpeg4", "-c:a", "pcm_s16le"};
        const auto clip = [&](const QString& name, double seconds, int channels = 2) {
            return fixtures::make_clip(
                f + "/" + name, {.seconds = seconds, .channels = channels, .codecArgs = pcm});
        };
        const QString two = clip("two.mkv", 2);
        // Pictures for 2 s and sound for 1 s, as a file whose sound was cut short.
        const QString shortSound = f + "/short sound.mkv";
        // Keeps the first second of sound and copies the 2 s of pictures unchanged.
        fixtures::run_ffmpeg(
            {"-i", two, "-af", "atrim=end=1", "-c:v", "copy", "-c:a", "pcm_s16le", shortSound});
        const QString rm = f + "/two.rm";
        // A RealMedia copy with AC-3 sound, and below an MP4 with AAC sound, each later cut in
        // half.
        fixtures::run_ffmpeg({"-i", two, "-c:a", "ac3", rm});
        const QString mp4 = f + "/two.mp4";
        fixtures::run_ffmpeg({"-i", two, "-c:v", "copy", "-c:a", "aac", mp4});

        // An empty pattern, anchored, matches only an empty text, so these rows require
        // check_output to find no problem.
        QTest::newRow("pictures and sound as expected") << two << true << 2.0 << "";
        QTest::newRow("pictures alone as expected") << clip("mute.mkv", 2, 0) << false << 2.0 << "";
        // With an expected length of 0 the length is not compared, so even the full file passes
        // only if nothing else is wrong.
        QTest::newRow("a length not known is not compared") << two << true << 0.0 << "";
        QTest::newRow("sound expected, none there")
            << clip("no sound.mkv", 2, 0) << true << 2.0 << "holds no sound";
        QTest::newRow("no pictures") << fixtures::make_rising_wav(f + "/sound.mkv", 2, 2) << false
                                     << 2.0 << "holds no pictures";
        QTest::newRow("too short") << clip("one.mkv", 1) << true << 2.0
                                   << "has pictures for 1.00 s where 2.00 s were expected";
        QTest::newRow("too long") << clip("four.mkv", 4) << true << 2.0
                                  << "lasts 4.00 s where 2.00 s were expected";
        QTest::newRow("sound cut short")
            << shortSound << true << 2.0 << "has sound for 1.00 s where 2.00 s were expected";
        // -shortest ends the file with its sound; the pictures still in the encoder follow.
        QTest::newRow("the shorter sound gives the length") << shortSound << true << 1.0 << "";
        // The Matroska header still states 2 s, so only reading the frames reveals the loss. The
        // pattern accepts any measured length from 0.00 to 1.99 s.
        QTest::newRow("Matroska cut in half whose header says 2 s")
            << cut_short(two, f + "/half.mkv") << true << 2.0
            << "has pictures for [01]\\.\\d\\d s where 2\\.00 s were expected";
        // Where the cut falls decides whether the demuxer fails or just ends early.
        QTest::newRow("RealMedia cut in half")
            << cut_short(rm, f + "/half.rm") << true << 2.0
            << "cannot be read to its end \\(.+\\)|has pictures for [01]\\.\\d\\d s where 2\\.00 s "
               "were expected";
        // Cut in half, the MP4 is expected to fail to open at all, with FFmpeg's invalid-data
        // text.
        QTest::newRow("MP4 cut in half, its index lost")
            << cut_short(mp4, f + "/half.mp4") << true << 2.0
            << "cannot be opened \\(Invalid data found when processing input\\)";
    }

    void theCheckReadsTheWholeFile() {
        QFETCH(QString, file);
        QFETCH(bool, sound);
        QFETCH(double, seconds);
        QFETCH(QString, problem);
        const QString found =
            ffverify::check_output(file, {sound, int64_t(std::llround(seconds * 1e6))});
        // anchoredPattern makes the pattern cover the whole text, and the alternation in the
        // RealMedia row is anchored as a whole.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(problem))
                     .match(found)
                     .hasMatch(),
                 qPrintable(found));
    }

    // Expected 2 s at 25 pictures per second with 20 ms sound packets: 2 × 40 ms + 20 ms +
    // 2 % of 2 s = 140 ms either way, for the pictures alone 120 ms.
    void theLengthMayStrayByTheTolerance_data() {
        QTest::addColumn<qint64>("pictures");
        QTest::addColumn<qint64>("sound"); // 0: no sound expected
        QTest::addColumn<bool>("accepted");
        // 2000000 − 1880000 = 120000 µs, exactly the limit for pictures alone, so it passes, and
        // the next row, 1 ms further, fails.
        QTest::newRow("pictures 120 ms short") << qint64(1880000) << qint64(0) << true;
        QTest::newRow("pictures 121 ms short") << qint64(1879000) << qint64(0) << false;
        QTest::newRow("pictures 120 ms long") << qint64(2120000) << qint64(0) << true;
        QTest::newRow("pictures 121 ms long") << qint64(2121000) << qint64(0) << false;
        // With sound, the limit is 140 ms: 1860000 passes and 1859000 fails.
        QTest::newRow("sound 140 ms short") << qint64(2000000) << qint64(1860000) << true;
        QTest::newRow("sound 141 ms short") << qint64(2000000) << qint64(1859000) << false;
        // Both streams are 141 ms over the 140 ms allowed, so the file is rejected.
        QTest::newRow("both 141 ms long") << qint64(2141000) << qint64(2141000) << false;
        // One stream running past the other is accepted as long as the other has the expected
        // length.
        QTest::newRow("pictures run on past the sound")
            << qint64(3600000) << qint64(2000000) << true;
        QTest::newRow("sound runs on past the pictures")
            << qint64(2000000) << qint64(3000000) << true;
    }

    void theLengthMayStrayByTheTolerance() {
        QFETCH(qint64, pictures);
        QFETCH(qint64, sound);
        QFETCH(bool, accepted);
        ffverify::OutputFacts facts;
        // 40 ms per picture. The first value is the rounded picture count, e.g. 1880000 / 40000 =
        // 47.
        const int64_t frame = 40000;
        facts.video = {std::llround(double(pictures) / frame), 0, pictures, frame};
        if (sound > 0)
            facts.sound = {sound / 20000, 0, sound, 20000};
        const QString found = ffverify::problem(facts, {sound > 0, 2000000});
        QVERIFY2(found.isEmpty() == accepted, qPrintable(found));
    }

    void aFileThatCannotBeReadSaysWhy() {
        ffverify::OutputFacts facts;
        // 50 pictures of 40 ms make the expected 2 s, so the read error is the only problem left
        // to report.
        facts.video = {50, 0, 2000000, 40000};
        facts.readError = "Input/output error";
        QCOMPARE(ffverify::problem(facts, {false, 2000000}),
                 QString("cannot be read to its end (Input/output error)"));
    }

    void putInPlaceReplacesOnlyWithASoundFile_data() {
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QString>("why"); // empty: replaced
        QTest::newRow("a sound file replaces the chosen one") << true << true << "";
        QTest::newRow("a sound file is written as a new one") << true << false << "";
        QTest::newRow("a file without its sound leaves the chosen one")
            << false << true << "the new file holds no sound";
        QTest::newRow("a file without its sound writes nothing")
            << false << false << "the new file holds no sound";
    }

    void putInPlaceReplacesOnlyWithASoundFile() {
        QFETCH(bool, sound);
        QFETCH(bool, existed);
        QFETCH(QString, why);
        // A separate folder per row, so the entries check sees only this row's files.
        const QString f = fixtures::temp_folder(QString("put %1 %2").arg(sound).arg(existed));
        const QString chosen = f + "/chosen.mkv";
        if (existed)
            QFile::copy(longer, chosen);
        const QByteArray before = fixtures::contents(chosen);
        // The new file is made at a hidden writing path beside the chosen one, and its bytes are
        // kept to compare after the move.
        const QString writing = new_writing_path(chosen);
        fixtures::make_clip(writing, {.seconds = 2,
                                      .channels = sound ? 2 : 0,
                                      .codecArgs = {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}});
        const QByteArray made = fixtures::contents(writing);

        // Asks for sound and 2 s. The row without sound must be refused and leave the chosen path
        // as it was, absent if it never existed.
        const QString message = put_in_place(writing, chosen, {true, 2000000});
        QCOMPARE(message, why.isEmpty() ? QString() : not_saved_message(chosen, why, existed));
        QCOMPARE(fixtures::contents(chosen), why.isEmpty() ? made : before);
        // On refusal the hidden file is removed as well, so a row with nothing there before ends
        // with an empty folder.
        QCOMPARE(entries(f), existed || why.isEmpty() ? QStringList{"chosen.mkv"} : QStringList{});
    }

    // The rename itself can fail after the check passed: here the hidden file lies on
    // another file system.
    void aRenameThatFailsLeavesTheChosenFile() {
        // A 16m tmpfs mounted inside the temp folder, so the hidden file and the chosen file lie
        // on different file systems.
        SmallDisk disk(fixtures::temp_folder("rename") + "/disk", "16m");
        if (!disk.mounted())
            QSKIP("Mounting a small tmpfs needs root; run as root for a rename across disks.");
        const QString chosen = fixtures::temp_folder("rename") + "/chosen.mkv";
        QFile::copy(longer, chosen);
        const QByteArray before = fixtures::contents(chosen);
        // The hidden name is built by hand on the other disk, so the check passes and the rename
        // fails with the system's cross-device error.
        const QString writing = disk.path() + "/.tolvane-abcdefgh.mkv";
        fixtures::make_clip(writing,
                            {.seconds = 2, .codecArgs = {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}});
        QCOMPARE(put_in_place(writing, chosen, {true, 2000000}),
                 not_saved_message(chosen, "Invalid cross-device link", true));
        // After the failed rename the hidden file is removed and the chosen file keeps its bytes.
        QVERIFY(!QFile::exists(writing));
        QVERIFY(fixtures::contents(chosen) == before);
    }

    void theSoundReversalSaysWhenItsDiskIsFull() {
        // The reversed copy of a ten-second WAV is written to a 1m tmpfs, so the write runs out of
        // room.
        SmallDisk disk(fixtures::temp_folder("reversal") + "/disk", "1m");
        if (!disk.mounted())
            QSKIP("Mounting a small tmpfs needs root; run as root to fill a disk.");
        const QString input = fixtures::make_rising_wav(folder + "/ten seconds.wav", 10, 2);
        const AudioReverseResult result =
            reverse_audio_file(input, disk.path() + "/backward.wav", nullptr);
        QVERIFY(!result.ok);
        QVERIFY2(says_disk_full(result.error), qPrintable(result.error));
        // The reversal's error text is recognised as a full disk and turned into the same message
        // for the disk.
        QCOMPARE(stage_failure_text(result.error, disk.path()),
                 disk_full_message(disk.path(), disk.path()));
        // The partial backward file is removed.
        QVERIFY(entries(disk.path()).isEmpty());
    }

    void aFullDiskIsToldFromAnyReport_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("full");
        // Each report is checked as a whole text, so several lines, as in the next row, count when
        // any of them says the disk is full.
        QTest::newRow("while muxing")
            << "av_interleaved_write_frame(): No space left on device" << true;
        QTest::newRow("at the end of the file")
            << "Error writing trailer of /v/a.wav: No space left on device\n"
               "Error closing file /v/a.wav: No space left on device"
            << true;
        QTest::newRow("libsndfile") << "System error : No space left on device." << true;
        QTest::newRow("another write error") << "/v/a.mp4: Permission denied" << false;
        // The phrase appearing in a path alone must not count as a full disk.
        QTest::newRow("a folder named for it")
            << "/No space left/a.mp4: Read-only file system" << false;
    }

    void aFullDiskIsToldFromAnyReport() {
        QFETCH(QString, error);
        QFETCH(bool, full);
        QCOMPARE(says_disk_full(error), full);
        // A full-disk report becomes the message for the mount root of the folder and the folder
        // itself. Any other report is shown unchanged.
        QCOMPARE(stage_failure_text(error, folder),
                 full ? disk_full_message(QStorageInfo(folder).rootPath(), folder) : error);
    }

    void theMessagesNameTheChosenFile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The hidden path is replaced by the chosen path wherever it appears, as a whole path or
        // as a bare file name, as often as it occurs.
        const QString w = "/v/.tolvane-a1b2c3d4.mp4";
        QTest::newRow("the whole path")
            << w + ": Not a directory" << QString("/v/My clip.mp4: Not a directory");
        QTest::newRow("the name alone") << "[mp4 @ 0x1] .tolvane-a1b2c3d4.mp4 is broken"
                                        << QString("[mp4 @ 0x1] My clip.mp4 is broken");
        QTest::newRow("several times")
            << "Error writing trailer of " + w + ": E\nError closing " + w
            << QString("Error writing trailer of /v/My clip.mp4: "
                       "E\nError closing /v/My clip.mp4");
        QTest::newRow("not at all") << "Conversion failed!" << QString("Conversion failed!");
    }

    void theMessagesNameTheChosenFile() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(with_chosen_name(text, "/v/.tolvane-a1b2c3d4.mp4", "/v/My clip.mp4"), shown);
    }

    void theHiddenNameHasAFixedLength_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("hidden");
        // The hidden name keeps only the last extension, with its case, after a fixed prefix and
        // the given 8-character token. Dots, dashes and blanks in the name never reach it.
        QTest::newRow("a plain name") << "/v/clip.mp4"
                                      << "/v/.tolvane-k3x9q0ab.mp4";
        QTest::newRow("a long name with dots") << "/v/" + QString(200, 'a') + ".tar.MKV"
                                               << "/v/.tolvane-k3x9q0ab.MKV";
        QTest::newRow("no extension") << "/v/clip"
                                      << "/v/.tolvane-k3x9q0ab";
        QTest::newRow("a leading dash and blanks") << "/v w/-x y.webm"
                                                   << "/v w/.tolvane-k3x9q0ab.webm";
    }

    void theHiddenNameHasAFixedLength() {
        QFETCH(QString, output);
        QFETCH(QString, hidden);
        QCOMPARE(writing_name(output, "k3x9q0ab"), hidden);
        const QString made = new_writing_path(output);
        // Skips the 10 characters of the slash and the prefix, then takes the 8-character token.
        const QString token = made.mid(made.indexOf("/.tolvane-") + 10, 8);
        QVERIFY2(QRegularExpression("^[a-z0-9]{8}$").match(token).hasMatch(), qPrintable(made));
        QCOMPARE(made, writing_name(output, token));
        // Two calls give different tokens, so two writers never share a hidden file.
        QVERIFY(made != new_writing_path(output));
    }
};

// Creates the application and runs each private slot in turn, each _data slot feeding rows to its
// test.
QTEST_MAIN(FaultsTest)
#include "test_faults.moc"
