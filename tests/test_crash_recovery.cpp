// The program killed in the middle of a job: its ffmpeg children end with it, and the next
// start removes what the job left (work folder, hidden temporary output) without touching
// anything else; a program that ends removes its own. The program is this test binary run
// again with "--task", "--job" or "--hold".

#include "fixtures.h"
#include "window_fixture.h"
#include "work_folders.h"

#include "common/helpers.h"
#include "common/own_work_folder.h"
#include "common/workfolder.h"
#include "job/joblock.h"
#include "job/output_file.h"
#include "job/reverse_job.h"
#include "platform/ffmpeg/ffencoder.h"
#include "platform/ffmpeg/fflibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the progress dialog says while each stage is under way.
const std::map<QString, QStringList> kStageTexts{
    {"extraction", {"Analyzing video, please wait......", "Reverse Video Header......"}},
    {"sound reversal", {"Reverse Audio Header......"}},
    {"renaming", {"Reverse Video Container......"}},
    {"assembly", {"Reverse Video Content......"}},
};

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

struct Process {
    qint64 pid = 0;
    QByteArray start; // start time since boot, tells a reused pid apart
};

QList<QByteArray> stat_fields(qint64 pid, QByteArray* name = nullptr) {
    QFile file(QString("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = stat.mid(open + 1, close - open - 1);
    // from the third field on: state, parent, ..., start time (the 22nd)
    return stat.mid(close + 2).split(' ');
}

// The ffmpeg processes whose parent is `parent` and that still run their task: one that is
// ending (its command line already gone) or has ended unreaped (state Z) is left out.
QVector<Process> ffmpeg_children(qint64 parent) {
    QVector<Process> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QByteArray name;
        const QList<QByteArray> fields = isPid ? stat_fields(pid, &name) : QList<QByteArray>{};
        if (fields.size() > 19 && name == "ffmpeg" && fields[0] != "Z" &&
            fields[1].toLongLong() == parent &&
            !fixtures::contents(QString("/proc/%1/cmdline").arg(pid)).isEmpty())
            found.push_back({pid, fields[19]});
    }
    return found;
}

// Stops the processes where they are, so that none ends on its own between here and the kill
// of their program; one that ended just before is left out.
QVector<Process> hold(const QVector<Process>& processes) {
    QVector<Process> held;
    for (const Process& p : processes)
        ::kill(pid_t(p.pid), SIGSTOP);
    for (const Process& p : processes) {
        QByteArray state;
        while ((state = stat_fields(p.pid).value(0)) == "R" || state == "S" || state == "D")
            QThread::msleep(1);
        if (state == "T")
            held.push_back(p);
    }
    return held;
}

// "--task CLIP OUTPUT": one task on the component, in real time; says "running" at its first
// progress report and runs until it is killed.
int task_program(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!fflibrary::LoadLibraries(
            QFileInfo(QStandardPaths::findExecutable("ffmpeg")).absolutePath()))
        return 2;
    TFFEncoder encoder;
    if (encoder.AddTask(argv[2], {QString(), " -re"}) < 0 ||
        encoder.SetOutput(0, argv[3], {QString(), " -y"}) < 0)
        return 2;
    bool running = false;
    QObject::connect(&encoder, &TFFEncoder::OnProgress, [&] {
        if (!running)
            say("running");
        running = true;
    });
    QObject::connect(&encoder, &TFFEncoder::OnTerminate, [](const TTerminateInfo& info) {
        if (info.TaskIndex < 0)
            QCoreApplication::exit(3); // ended before it was killed
    });
    encoder.StartTask(1);
    return app.exec();
}

// "--job STAGE SOURCE OUTPUT": a reverse job with reversed sound into OUTPUT (which exists),
// through the program's windows. Once the job is inside STAGE it says "reached STAGE" and
// waits for a line: it is killed meanwhile, or "quit" ends the message loop while the job runs.
// A stage that ffmpeg works in is reached only with its ffmpeg caught running and stopped
// where it is: the dialog's text and the bar may come when the task has already ended.
int job_program(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tolvane");
    const QString stage = argv[2];
    Windows w;
    if (!w.created)
        return 2;
    w.main->load_videofile(argv[3]);
    w.main->radio_backwardaudio->setChecked(true);
    w.dialogs.saveAnswers.push_back(argv[4]);
    w.dialogs.confirmAnswers.push_back(true);
    bool reached = false;
    const auto reach = [&] {
        reached = true;
        say("reached " + stage);
        char line[16];
        if (std::fgets(line, sizeof line, stdin) && qstrcmp(line, "quit\n") == 0)
            QCoreApplication::exit(0);
    };
    const auto shown = [&] {
        return w.batchaudioc->isVisible() &&
               kStageTexts.at(stage).contains(w.batchaudioc->Label1->text());
    };
    // The sound's reversal moves the whole job's bar by less than a step: it is reached when
    // its stage is shown, with the extracted sound in the work folder.
    QObject::connect(w.main->job, &ReverseJob::stageShown, [&](const QString& text) {
        if (!reached && stage == "sound reversal" && kStageTexts.at(stage).contains(text))
            reach();
    });
    // The renaming, in the program's own hands, is reached when the bar moves inside it.
    QObject::connect(w.batchaudioc->progresstotal, &QProgressBar::valueChanged, [&](int value) {
        if (!reached && stage == "renaming" && value < 100 && shown())
            reach();
    });
    // The extraction and the assembly are reached once their work shows on disk (the first
    // frame in the work folder, the temporary output) while their ffmpeg still runs.
    QString writing;
    QObject::connect(w.main->job, &ReverseJob::outputWriting,
                     [&](const QString& path) { writing = path; });
    const auto written = [&] {
        return QFileInfo::exists(stage == "extraction" ? work_folder() + "/to1.jpg" : writing);
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (reached || !shown() || !written())
            return;
        if (!hold(ffmpeg_children(::getpid())).isEmpty())
            reach();
    });
    if (stage == "extraction" || stage == "assembly")
        poll.start(1);
    QTimer::singleShot(0, [&] {
        w.main->BitBtn1Click();
        if (!reached) {
            say("the job ended before " + stage);
            QCoreApplication::exit(3);
        }
    });
    return app.exec();
}

// "--hold TEMPORARY": a copy of the program whose job has extracted a frame and is writing its
// output at TEMPORARY; says "holding" and waits for a line ("quit" ends it) or its kill.
int hold_program(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tolvane");
    JobLock job;
    if (!job.acquire())
        return 2;
    work_folders::write(work_folder() + "/to1.jpg", "a frame");
    work_folders::write(argv[2], "the first bytes of a video");
    job.record_output(argv[2]);
    say("holding");
    char line[16];
    while (std::fgets(line, sizeof line, stdin) && qstrcmp(line, "quit\n") != 0) {
    }
    return 0;
}

// Waits for a line of the program's output that starts with `start`; false when the program
// ends first.
bool wait_for_line(QProcess& program, const QByteArray& start) {
    for (;;) {
        while (program.canReadLine()) {
            const QByteArray line = program.readLine().trimmed();
            if (line.startsWith(start))
                return true;
            std::fprintf(stderr, "program: %s\n", line.constData());
        }
        if (!program.waitForReadyRead(120000))
            return false;
    }
}

bool still_there(const Process& p) {
    const QList<QByteArray> fields = stat_fields(p.pid);
    return fields.size() > 19 && fields[19] == p.start;
}

// This test process takes in the orphans of the programs it starts, so an ffmpeg left by a
// killed program becomes its child: reaped here, it must have been killed, not have run to its
// end. One that its program reaped itself must be gone. A held one is let go first.
bool ended_by_kill(const Process& p) {
    if (still_there(p))
        ::kill(pid_t(p.pid), SIGCONT);
    int status = 0;
    if (waitpid(pid_t(p.pid), &status, 0) == p.pid)
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return !still_there(p);
}

QStringList temporary_files(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([](const QString& name) { return !is_writing_name(name); });
    return names;
}

} // namespace

class CrashRecoveryTest : public QObject {
    Q_OBJECT
    QString folder_;
    QString source_; // 30 s, 640 x 360, stereo: every stage lasts long enough to be caught
    // The same four times over, copied: an extraction that lasts long enough to be caught on a
    // slow, busy machine. Its job is killed early, so the length costs next to no time.
    QString longSource_;

    QString record() const { return work_folder() + ".output"; }

  private slots:
    void initTestCase() {
        use_test_folders();
        QVERIFY(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
        folder_ = fixtures::temp_folder("crash");
        source_ = folder_ + "/source.mp4";
        fixtures::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=30", "-f", "lavfi",
                              "-i", "sine=frequency=440:sample_rate=44100:duration=30", "-ac", "2",
                              "-c:v", "libx264", "-preset", "ultrafast", source_});
        longSource_ = folder_ + "/long source.mp4";
        fixtures::run_ffmpeg({"-stream_loop", "3", "-i", source_, "-c", "copy", longSource_});
    }

    // A row that failed may have left its killed job behind: the next starts without it.
    void init() { clear_stale_job(); }

    void ffmpegDiesWithTheProgram() {
        const QString clip = folder_ + "/minute.avi";
        fixtures::run_ffmpeg(
            {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=60", "-c:v", "mpeg4", clip});
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {"--task", clip, folder_ + "/copy.avi"});
        QVERIFY(wait_for_line(program, "running"));
        const QVector<Process> ffmpeg = ffmpeg_children(program.processId());
        QCOMPARE(ffmpeg.size(), 1);
        program.kill();
        QVERIFY(program.waitForFinished());
        QVERIFY(ended_by_kill(ffmpeg[0]));
    }

    void nothingStaysAfterAJobDies_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("quit"); // the message loop ends, in place of a kill
        QTest::addColumn<bool>("ffmpegRuns");
        QTest::addColumn<QString>("source");
        QTest::newRow("killed during extraction") << "extraction" << false << true << longSource_;
        QTest::newRow("killed during sound reversal")
            << "sound reversal" << false << false << source_;
        QTest::newRow("killed during renaming") << "renaming" << false << false << source_;
        QTest::newRow("killed during assembly") << "assembly" << false << true << source_;
        QTest::newRow("loop ends during assembly") << "assembly" << true << true << source_;
    }
    void nothingStaysAfterAJobDies() {
        QFETCH(QString, stage);
        QFETCH(bool, quit);
        QFETCH(bool, ffmpegRuns);
        QFETCH(QString, source);
        const QString outputs =
            fixtures::temp_folder(QString("outputs/") + QTest::currentDataTag());
        const QString output = outputs + "/kept ü.mp4";
        fixtures::run_ffmpeg(
            {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=1", "-c:v", "libx264", output});
        const QByteArray before = fixtures::contents(output);

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), {"--job", stage, source, output});
        QVERIFY(wait_for_line(program, "reached"));
        const QVector<Process> ffmpeg = hold(ffmpeg_children(program.processId()));
        QCOMPARE(!ffmpeg.isEmpty(), ffmpegRuns);
        if (quit)
            program.write("quit\n");
        else
            program.kill();
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(program.exitStatus(), quit ? QProcess::NormalExit : QProcess::CrashExit);
        for (const Process& p : ffmpeg)
            QVERIFY2(ended_by_kill(p), qPrintable(QString("ffmpeg %1").arg(p.pid)));

        // what the job left behind: nothing when the program ended by itself
        if (quit) {
            QCOMPARE(work_folders::others_entries(), QStringList());
            QCOMPARE(temporary_files(outputs), QStringList());
        } else {
            QVERIFY(!work_folders::others_entries().isEmpty());
            QCOMPARE(temporary_files(outputs).size(), stage == "assembly" ? 1 : 0);
        }

        QCOMPARE(clear_stale_job(), quit ? 0 : 1);
        QCOMPARE(work_folders::others_entries(), QStringList());
        QCOMPARE(temporary_files(outputs), QStringList());
        QCOMPARE(fixtures::contents(output), before);
    }

    // Another copy's job, running, keeps its files; once the copy ends, by itself or killed,
    // nothing of it stays.
    void aRunningJobIsLeftAlone_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("the copy quits") << false;
        QTest::newRow("the copy is killed") << true;
    }
    void aRunningJobIsLeftAlone() {
        QFETCH(bool, killed);
        const QString temporary = folder_ + "/.tolvane-running0.mkv";
        QProcess copy;
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(QCoreApplication::applicationFilePath(), {"--hold", temporary});
        QVERIFY(wait_for_line(copy, "holding"));
        const QStringList held = work_folders::others_entries();
        QCOMPARE(held.size(), 3); // the folder, its lock and the record

        QCOMPARE(clear_stale_job(), 0);
        QCOMPARE(work_folders::others_entries(), held);
        QVERIFY(QFile::exists(work_folders_root() + "/" + held[0] + "/to1.jpg"));
        QVERIFY(QFile::exists(temporary));

        if (killed) {
            copy.kill();
            QVERIFY(copy.waitForFinished());
            QCOMPARE(work_folders::others_entries(), held);
            QCOMPARE(clear_stale_job(), 1);
        } else {
            copy.write("quit\n");
            QVERIFY(copy.waitForFinished());
            QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
            QCOMPARE(clear_stale_job(), 0);
        }
        QCOMPARE(work_folders::others_entries(), QStringList());
        QVERIFY(!QFile::exists(temporary));
    }

    // The program itself clears at its start what a killed job left.
    void theProgramClearsAtItsStart() {
        const QString program = QCoreApplication::applicationDirPath() + "/tolvane";
        if (!QFileInfo(program).isExecutable())
            QSKIP("the program is not built beside the tests");
        const QString temporary = folder_ + "/.tolvane-killed00.avi";
        QFile(temporary).open(QIODevice::WriteOnly);
        work_folders::Copy killed{"4301-killedaa"};
        killed.make().recording(QFile::encodeName(temporary));
        QProcess tolvane;
        tolvane.start(program);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(killed.folder()) && !QFile::exists(temporary),
                                 30000);
        tolvane.kill();
        tolvane.waitForFinished();
    }

    void aJobThatEndedDropsItsRecord() {
        const QString temporary = folder_ + "/.tolvane-ended000.mp4";
        JobLock job;
        QVERIFY(job.acquire());
        job.record_output(temporary);
        QFile(temporary).open(QIODevice::WriteOnly);
        QVERIFY(QFile::rename(temporary, folder_ + "/ended.mp4"));
        job.release();
        QVERIFY(!QFile::exists(record()));
    }

    void temporaryOutputName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("with extension") << ".tolvane-a1b2c3d4.mp4" << true;
        QTest::newRow("no extension") << ".tolvane-a1b2c3d4" << true;
        QTest::newRow("the output itself") << "reversed.mp4" << false;
        QTest::newRow("not hidden") << "tolvane-a1b2c3d4.mp4" << false;
        QTest::newRow("token too short") << ".tolvane-a1b2c3.mp4" << false;
        QTest::newRow("token too long") << ".tolvane-a1b2c3d4e.mp4" << false;
        QTest::newRow("capitals in the token") << ".tolvane-A1B2C3D4.mp4" << false;
        QTest::newRow("a second extension") << ".tolvane-a1b2c3d4.mp4.bak" << false;
        QTest::newRow("empty") << "" << false;
    }
    void temporaryOutputName() {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QCOMPARE(is_writing_name(name), temporary);
    }

    // The clean-up removes exactly the recorded temporary file, never what a damaged or
    // foreign record names.
    void onlyTheRecordedTemporaryFileIsRemoved_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("temporary file") << "temporary file" << true;
        QTest::newRow("a user's file") << "user file" << false;
        QTest::newRow("folder with the temporary name") << "folder" << false;
        QTest::newRow("link with the temporary name") << "link" << false;
        QTest::newRow("relative path") << "relative" << false;
        QTest::newRow("temporary file in a folder whose name is not UTF-8") << "bytes" << true;
    }
    void onlyTheRecordedTemporaryFileIsRemoved() {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const QString dir = fixtures::temp_folder("record " + kind);
        const QString users = dir + "/movie.mp4";
        QFile(users).open(QIODevice::WriteOnly);
        QString entry = dir + "/.tolvane-movie000.mp4"; // what the record names
        QString recorded = entry;
        if (kind == "temporary file" || kind == "relative")
            QFile(entry).open(QIODevice::WriteOnly);
        else if (kind == "user file")
            recorded = entry = users;
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(entry));
        else if (kind == "link")
            QVERIFY(QFile::link(users, entry));
        const QString before = QDir::currentPath();
        if (kind == "relative") {
            QVERIFY(QDir::setCurrent(dir));
            recorded = QFileInfo(entry).fileName();
        }
        QByteArray bytes = QFile::encodeName(recorded);
        if (kind == "bytes") {
            bytes = QFile::encodeName(dir) + "/caf\xe9";
            QVERIFY(::mkdir(bytes.constData(), 0700) == 0);
            bytes += "/.tolvane-movie000.mp4";
            QVERIFY(::close(::open(bytes.constData(), O_WRONLY | O_CREAT, 0600)) == 0);
        }
        work_folders::Copy ended{"4302-recordaa"};
        ended.make().recording(bytes);
        QCOMPARE(clear_stale_job(), 1);
        QVERIFY(QDir::setCurrent(before));
        if (kind == "bytes") {
            QCOMPARE(::access(bytes.constData(), F_OK) != 0, removed);
            ::rmdir(bytes.left(bytes.lastIndexOf('/')).constData()); // the toolkit cannot name it
        } else
            QCOMPARE(!QFileInfo(entry).exists() && !QFileInfo(entry).isSymLink(), removed);
        QVERIFY(QFile::exists(users));
        QCOMPARE(work_folders::others_entries(), QStringList());
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--task") == 0)
        return task_program(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--job") == 0)
        return job_program(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return hold_program(argc, argv);
    QApplication app(argc, argv);
    CrashRecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_recovery.moc"
