// The job's log: which logs are kept, commands written as a shell reads them, and the log of a
// whole job as the window writes it.
#include "fixtures.h"
#include "window_fixture.h"

#include "common/helpers.h"
#include "job/job_log.h"
#include "platform/ffmpeg/ffencoder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Reads the file as UTF-8 text; if the file cannot be opened, readAll gives an empty string.
QString read(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The first two tests call the helpers logs_to_remove and shell_quoted directly. The rest use
// JobLog objects on temporary folders, and the last one runs a whole job through the window.
class JobLogTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { use_test_folders(); }

    void theNewestLogsAreKept_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("removed");
        // Names carry a timestamp down to the millisecond, so sorting them by name orders them by
        // age.
        const QString a = "job-20250101-090000-000.log", b = "job-20250101-090000-001.log",
                      c = "job-20250102-080000-000.log", d = "job-20251231-235959-999.log";
        QTest::newRow("fewer than kept") << QStringList{b, a} << 4 << QStringList{};
        QTest::newRow("as many as kept") << QStringList{a, b, c, d} << 4 << QStringList{};
        // With d, b, c, a and keep 2, the two newest (c and d) stay, so a and b are removed and
        // listed in name order whatever order they came in.
        QTest::newRow("the oldest go, whatever the listing order")
            << QStringList{d, b, c, a} << 2 << QStringList{a, b};
        // keep 0 removes every log; an empty listing, on the next row, removes nothing.
        QTest::newRow("none kept") << QStringList{c, a} << 0 << QStringList{a, c};
        QTest::newRow("nothing there") << QStringList{} << 4 << QStringList{};
    }

    void theNewestLogsAreKept() {
        QFETCH(QStringList, names);
        QFETCH(int, keep);
        // QTEST compares the result with this row's "removed" column.
        QTEST(logs_to_remove(names, keep), "removed");
    }

    // Read back by a real shell, each command gives the very arguments the job ran with.
    void commandsReadBackAsTheyRan() {
        // The arguments include quotes, a variable, backticks, an empty string, non-ASCII letters,
        // a tab, a newline, a glob and a backslash. Bash would expand or split each of these if it
        // were quoted wrongly.
        const QStringList arguments{"-i",        "/v/my clip.mp4",
                                    "it's",      "a\"b",
                                    "$HOME",     "`x`",
                                    "-vf",       "setpts=2*PTS,scale=2:-2",
                                    "",          "ü é",
                                    "tab\there", "line\nbreak",
                                    "*.jpg",     "a\\b",
                                    "-q:v",      "0"};
        QProcess shell;
        // Bash expands the quoted list in the for loop and prints each argument followed by a NUL
        // byte. This keeps empty arguments and embedded newlines intact when the output is split.
        shell.start("/bin/bash", {"-c", "for a in " + shell_quoted(arguments) +
                                            "; do printf '%s\\0' \"$a\"; done"});
        QVERIFY(shell.waitForFinished());
        QByteArray out = shell.readAllStandardOutput();
        // Drops the NUL after the last argument, so the split gives exactly one part per argument,
        // the empty one included.
        out.chop(1);
        QStringList back;
        for (const QByteArray& part : out.split('\0'))
            back << QString::fromUtf8(part);
        QCOMPARE(back, arguments);
        // Arguments with no characters the shell treats specially are written without quotes, so
        // ordinary commands stay readable.
        QCOMPARE(shell_quoted({"-ss", "00:00:01.500", "/tmp/to%d.jpg"}),
                 QString("-ss 00:00:01.500 /tmp/to%d.jpg"));
    }

    void aLogRecordsAndNamesItself() {
        const QString folder = fixtures::temp_folder("logs/records");
        QDir(folder).removeRecursively();
        // Seven old logs, numbered 00 to 06 in their seconds field, and one unrelated file are
        // made first. Starting with 5 leaves five job logs: the old ones numbered 03 to 06 and the
        // new log itself, while notes.txt is left alone.
        QDir().mkpath(folder);
        for (int i = 0; i < 7; ++i)
            QFile(folder + QString("/job-20250101-0900%1-000.log").arg(i, 2, 10, QChar('0')))
                .open(QIODevice::WriteOnly);
        QFile(folder + "/notes.txt").open(QIODevice::WriteOnly);

        JobLog log;
        // Before start there is no log to point to, so failure returns the message unchanged.
        QCOMPARE(log.failure("Nothing is logged yet."), QString("Nothing is logged yet."));
        log.start(folder, "/v/in.mp4", "/v/out.mkv", 5);
        const QString path = log.path();
        QVERIFY(path.startsWith(folder + "/job-"));
        QStringList kept = QDir(folder).entryList({"job-*.log"}, QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), 5);
        QCOMPARE(kept.first(), QString("job-20250101-090003-000.log"));
        QCOMPARE(kept.last(), QFileInfo(path).fileName());
        QVERIFY(QFile::exists(folder + "/notes.txt"));

        log.command("/usr/bin/ffmpeg", {"-i", "/v/in.mp4", "/w/to%d.jpg"});
        log.taskEnded({0, false, true, "/w/to1.jpg: No space left on device\nConversion failed!"});
        const QString shown = log.failure("The disk is full.");
        // While the log is open, failure adds the log's path to the message shown to the user.
        QCOMPARE(shown, "The disk is full.\n\nLog of this job: " + path);
        // finish closes the log, so path() is empty and later failures no longer mention a log.
        // The log still ends with "The job failed." because a failure was recorded; the same
        // finish(false) call writes "The job finished." in the next test.
        log.finish(false);
        QVERIFY(log.path().isEmpty());
        QCOMPARE(log.failure("After the end."), QString("After the end."));

        const QString text = read(path);
        // The expected text has FFmpeg's error output with its continuation line indented beneath
        // the task line.
        for (const QString& part :
             {QString("Tolvane reverses /v/in.mp4\n"),
              QString("Runs: /usr/bin/ffmpeg -i /v/in.mp4 "
                      "/w/to%d.jpg\n"),
              QString("Task 0 failed. FFmpeg's error output:\n"),
              QString("No space left on device\n              Conversion failed!\n"),
              QString("The disk is full.\n"), QString("The job failed.\n")})
            QVERIFY2(text.contains(part), qPrintable(text));
    }

    // Jobs of other copies of the program run at the same time: the log of one that runs is
    // kept however many start after it, and two that start in the same millisecond write
    // logs of their own.
    void theLogOfARunningJobIsKept() {
        const QString folder = fixtures::temp_folder("logs/running");
        QDir(folder).removeRecursively();
        JobLog running;
        // keep is 5, yet six logs remain after six more start and finish: the five newest plus the
        // open one, which pruning passes over.
        running.start(folder, "/v/long.mp4", "/v/long-reversed.mp4", 5);
        for (int i = 0; i < 6; ++i) {
            JobLog another;
            another.start(folder, "/v/short.mp4", "/v/short-reversed.mp4", 5);
            QVERIFY(another.path() != running.path());
            another.finish(false);
        }
        QVERIFY(QFile::exists(running.path()));
        QCOMPARE(QDir(folder).entryList({"job-*.log"}, QDir::Files).size(), 6);
        const QString path = running.path();
        running.finish(false);
        QVERIFY(read(path).contains("The job finished."));

        QTest::qWait(2); // a name of its own: a name removed within its millisecond is free
        JobLog next;
        next.start(folder, "/v/next.mp4", "/v/next-reversed.mp4", 5);
        // Once finished, the first log is the oldest and no longer open, so the next start prunes
        // it.
        QVERIFY(!QFile::exists(path));
    }

    // The log a failure message names is there when the user reads it, after the batch or in
    // a window still open, however many jobs came after it: also in another copy's clean-up.
    void aFailedJobsLogIsKeptWhileItsJobLogLives() {
        // The failed log outlives twelve newer logs, from this JobLog and from others, for as long
        // as batch exists. Six logs remain: the failed one plus the five newest. After batch is
        // destroyed, the next start removes it.
        const QString folder = fixtures::temp_folder("logs/failed");
        QDir(folder).removeRecursively();
        QString failed;
        {
            JobLog batch;
            batch.start(folder, "/v/bad.mp4", "/v/bad-reversed.mp4", 5);
            failed = batch.path();
            batch.failure("FFmpeg failed.");
            batch.finish(false);
            for (int i = 0; i < 6; ++i) {
                batch.start(folder, "/v/good.mp4", "/v/good-reversed.mp4", 5);
                batch.finish(false);
                JobLog otherCopy;
                otherCopy.start(folder, "/v/other.mp4", "/v/other-reversed.mp4", 5);
                otherCopy.finish(false);
            }
            QVERIFY(QFile::exists(failed));
            QVERIFY(read(failed).contains("The job failed."));
            QCOMPARE(QDir(folder).entryList({"job-*.log"}, QDir::Files).size(), 6);
        }
        QTest::qWait(2);
        JobLog next;
        next.start(folder, "/v/next.mp4", "/v/next-reversed.mp4", 5);
        QVERIFY(!QFile::exists(failed));
    }

    // A whole job through the window: its stages in order, every ffmpeg command it ran, and
    // its end; the progress line under the bar all along.
    void aJobWritesItsLog() {
        const QString folder = fixtures::temp_folder("logs/job");
        const QString source = fixtures::make_clip(folder + "/source.mp4", {.seconds = 2});
        Windows w;
        w.main->load_videofile(source);
        w.main->radio_backwardaudio->setChecked(true);
        w.dialogs.saveAnswers.push_back(folder + "/out.mp4");

        QStringList lines;
        QTimer poll;
        // Records each distinct pair of stage text and progress line while BitBtn1Click runs,
        // skipping empty lines and repeats.
        connect(&poll, &QTimer::timeout, [&] {
            const QString line = w.batchaudioc->label_progress->text();
            const QString seen = w.batchaudioc->Label1->text() + " | " + line;
            if (!line.isEmpty() && (lines.isEmpty() || lines.last() != seen))
                lines << seen;
        });
        poll.start(1);
        w.main->BitBtn1Click();
        poll.stop();
        QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.texts().contains("Process is finished!"), 60000);
        QCOMPARE(w.dialogs.texts(), QStringList{"Process is finished!"});

        // Log names sort by age, so the last one by name is this job's log.
        const QStringList logs =
            QDir(program_folder() + "logs").entryList({"job-*.log"}, QDir::Files, QDir::Name);
        QVERIFY(!logs.isEmpty());
        const QString text = read(program_folder() + "logs/" + logs.last());
        const QStringList order{"Tolvane reverses " + source,
                                "Stage: Analyzing video, please wait......",
                                "Runs: ",
                                "Stage: Reverse Audio Header......",
                                "Stage: Reverse Video Container......",
                                "Stage: Reverse Video Content......",
                                "Runs: ",
                                "Task 0 finished.",
                                "The job finished."};
        // Each part is searched for from where the previous one was found, so the parts must
        // appear in this order.
        qsizetype at = 0;
        for (const QString& part : order) {
            at = text.indexOf(part, at);
            QVERIFY2(at >= 0, qPrintable(part + " missing after its predecessor in\n" + text));
        }
        // Two extraction tasks (pictures, sound) and one assembly.
        QCOMPARE(text.count("Runs: "), 3);
        QVERIFY(text.contains("to%d.jpg") && text.contains("original.wav") &&
                text.contains("from%d.jpg"));

        // The percentage and the time left are the whole job's in every stage.
        static const QRegularExpression line("^.* \\| \\d{1,3} %(, (a few seconds|about .+) "
                                             "left)?$");
        // Each recorded line ends in a percentage of one to three digits, sometimes followed by
        // the time left, for example "Reverse Video Content...... | 42 %, about 1 minute left".
        for (const QString& seen : lines)
            QVERIFY2(line.match(seen).hasMatch(), qPrintable(seen));
        // The progress line is cleared once the job has ended.
        QVERIFY(w.batchaudioc->label_progress->text().isEmpty());
    }
};

QTEST_MAIN(JobLogTest)
#include "test_job_log.moc"
