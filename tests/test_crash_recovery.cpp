// The program killed while a task runs: its ffmpeg child ends with it. The program is this
// test binary run again with "--task".

#include "fixtures.h"

#include "platform/ffencoder.h"
#include "platform/fflibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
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
        if (!program.waitForReadyRead(300000))
            return false;
    }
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

// The living ffmpeg processes whose parent is `parent`.
QVector<Process> ffmpeg_children(qint64 parent) {
    QVector<Process> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QByteArray name;
        const QList<QByteArray> fields = isPid ? stat_fields(pid, &name) : QList<QByteArray>{};
        if (fields.size() > 19 && name == "ffmpeg" && fields[0] != "Z" &&
            fields[1].toLongLong() == parent)
            found.push_back({pid, fields[19]});
    }
    return found;
}

bool still_there(const Process& p) {
    const QList<QByteArray> fields = stat_fields(p.pid);
    return fields.size() > 19 && fields[19] == p.start;
}

// This test process takes in the orphans of the programs it starts, so an ffmpeg left by a
// killed program becomes its child: reaped here, it must have been killed, not have run to its
// end. One that its program reaped itself must be gone.
bool ended_by_kill(const Process& p) {
    int status = 0;
    if (waitpid(pid_t(p.pid), &status, 0) == p.pid)
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return !still_there(p);
}

} // namespace

class CrashRecoveryTest : public QObject {
    Q_OBJECT
    QString folder_;

  private slots:
    void initTestCase() {
        QVERIFY(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
        folder_ = fixtures::temp_folder("crash");
    }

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
};

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--task") == 0)
        return task_program(argc, argv);
    QApplication app(argc, argv);
    CrashRecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_recovery.moc"
