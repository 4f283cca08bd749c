// The command line: what each form of it asks for, the installed program's answers to --help
// and --version without a display, and a file given on it, loaded as a dropped file is.
#include "fixtures.h"
#include "window_fixture.h"

#include "app/commandline.h"
#include "app/shell.h"
#include "app/startup.h"

#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTest>

Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

void drop(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct Outcome {
    QString source;
    QList<ScriptedDialogService::Message> messages;
};

// What the window shows once a load has run: a new source, or a message.
Outcome settled(Windows& w) {
    const QString before = QString(29, ' ');
    if (!QTest::qWaitFor(
            [&] {
                return !w.dialogs.messages.isEmpty() || w.main->label_fromvideo->text() != before;
            },
            20000))
        return {};
    return {w.main->label_fromvideo->text(), w.dialogs.messages};
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { use_test_folders(); }

    void eachFormAsksForItsAction_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text"); // a part of what is printed

        using A = CommandLine::Action;
        const QString help = "Usage: tolvane [options] [file]\n";
        const QString version = "tolvane " + PROGRAM_VERSION + "\n";
        QTest::newRow("nothing") << QStringList{} << A::OpenWindow << ""
                                 << "";
        QTest::newRow("a relative file")
            << QStringList{"clip.avi"} << A::OpenWindow << "/home/u/videos/clip.avi"
            << "";
        QTest::newRow("an absolute file with blanks and quotes")
            << QStringList{"/tmp/my 'best' clip.MKV"} << A::OpenWindow << "/tmp/my 'best' clip.MKV"
            << "";
        QTest::newRow("a file in the folder above")
            << QStringList{"../other/ü clip.mp4"} << A::OpenWindow << "/home/u/other/ü clip.mp4"
            << "";
        QTest::newRow("a file with a leading dash, after --")
            << QStringList{"--", "-clip.avi"} << A::OpenWindow << "/home/u/videos/-clip.avi"
            << "";
        QTest::newRow("the toolkit's options are passed over")
            << QStringList{"-platform", "offscreen", "-style", "fusion", "clip.avi"}
            << A::OpenWindow << "/home/u/videos/clip.avi"
            << "";
        QTest::newRow("a toolkit option without a file")
            << QStringList{"-platformtheme", "gtk3"} << A::OpenWindow << ""
            << "";
        QTest::newRow("--help") << QStringList{"--help"} << A::Print << "" << help;
        QTest::newRow("-h") << QStringList{"-h"} << A::Print << "" << help;
        QTest::newRow("help wins over a file")
            << QStringList{"clip.avi", "--help"} << A::Print << "" << help;
        QTest::newRow("--version") << QStringList{"--version"} << A::Print << "" << version;
        QTest::newRow("-v") << QStringList{"-v"} << A::Print << "" << version;
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << A::Fail << ""
            << "tolvane: Unknown option 'bogus'.\nTry 'tolvane --help' for more information.\n";
        QTest::newRow("a file with a leading dash, alone")
            << QStringList{"-clip.avi"} << A::Fail << ""
            << "Unknown option 'clip.avi'";
        QTest::newRow("two files") << QStringList{"a.avi", "b.avi"} << A::Fail << ""
                                   << "tolvane: only one file can be opened at a time.";
        QTest::newRow("a toolkit option without its value")
            << QStringList{"-platform"} << A::Fail << ""
            << "Missing value after '-platform'";
    }

    void eachFormAsksForItsAction() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, file);
        QFETCH(QString, text);
        const CommandLine command =
            parse_command_line(QStringList{"/usr/bin/tolvane"} + arguments, "/home/u/videos");
        QCOMPARE(command.action, action);
        QCOMPARE(command.file, file);
        QVERIFY2(command.text.contains(text), qPrintable(command.text));
        if (action == CommandLine::Action::OpenWindow)
            QVERIFY(command.text.isEmpty());
    }

    void theHelpNamesOnlyTheProgramsOwnOptions() {
        const QString help = parse_command_line({"tolvane", "--help"}, "/").text;
        for (const char* shown : {"-h, --help", "-v, --version", "file"})
            QVERIFY2(help.contains(shown), qPrintable(help));
        for (const char* hidden : {"platform", "style", "help-all", "<executable_name>"})
            QVERIFY2(!help.contains(hidden), qPrintable(help));
    }

    void theCaptionAndTheVersionAgree() {
        const QString printed = parse_command_line({"tolvane", "--version"}, "/").text;
        QCOMPARE(printed, "tolvane " + PROGRAM_VERSION + "\n");
        QCOMPARE(MAIN_CAPTION, "Tolvane V" + PROGRAM_VERSION);
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(PROGRAM_VERSION).hasMatch());
    }

    // The built program, started without any display: creating a window there would end it with
    // an error, so a clean exit shows that none was created.
    void theProgramAnswersWithoutAWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--version")
            << QStringList{"--version"} << 0 << "tolvane " + PROGRAM_VERSION + "\n"
            << "";
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << parse_command_line({"tolvane", "--help"}, "/").text << "";
        QTest::newRow("a wrong option")
            << QStringList{"--bogus"} << 2 << ""
            << "tolvane: Unknown option 'bogus'.\nTry 'tolvane --help' for more information.\n";
    }

    void theProgramAnswersWithoutAWindow() {
        QFETCH(QStringList, arguments);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(env);
        program.start(TOLVANE_PROGRAM, arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QTEST(program.exitCode(), "exitCode");
        QTEST(QString::fromUtf8(program.readAllStandardOutput()), "out");
        QTEST(QString::fromUtf8(program.readAllStandardError()), "err");
    }

    void aGivenFileLoadsAsADroppedOne_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("loads");
        const QString d = fixtures::temp_folder("given files");
        QFile garbage(d + "/garbage.avi");
        garbage.open(QIODevice::WriteOnly);
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        QFile(d + "/notes.txt").open(QIODevice::WriteOnly);
        QTest::newRow("a video") << fixtures::make_clip(d + "/-a 'clip' ü.MP4", {.seconds = 1})
                                 << true;
        QTest::newRow("a file that is not there") << d + "/missing.avi" << false;
        QTest::newRow("an extension not accepted") << d + "/notes.txt" << false;
        QTest::newRow("not a video inside") << d + "/garbage.avi" << false;
    }

    void aGivenFileLoadsAsADroppedOne() {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        Windows given;
        given.main->show();
        open_given_file(*given.main, path);
        const Outcome fromCommandLine = settled(given);

        Windows dropped;
        dropped.main->show();
        drop(dropped.main.get(), path);
        const Outcome fromDrop = settled(dropped);

        QCOMPARE(fromCommandLine.source, fromDrop.source);
        QCOMPARE(fromCommandLine.messages.size(), fromDrop.messages.size());
        for (qsizetype i = 0; i < fromDrop.messages.size(); ++i) {
            QCOMPARE(fromCommandLine.messages[i].text, fromDrop.messages[i].text);
            QCOMPARE(fromCommandLine.messages[i].caption, fromDrop.messages[i].caption);
            QCOMPARE(fromCommandLine.messages[i].icon, fromDrop.messages[i].icon);
        }
        if (loads) {
            QCOMPARE(fromCommandLine.source, path);
            QVERIFY(fromCommandLine.messages.isEmpty());
        } else {
            QCOMPARE(fromCommandLine.messages.size(), 1);
            QCOMPARE(fromCommandLine.source, QString(29, ' '));
        }
    }
};

QTEST_MAIN(CommandLineTest)
#include "test_commandline.moc"
