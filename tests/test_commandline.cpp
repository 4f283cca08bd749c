// The command line: what each form of it asks for, the installed program's answers to --help
// and --version without a display, and a file given on it, loaded as a dropped file is.
#include "fixtures.h"
#include "window_fixture.h"

#include "app/startup.h"
#include "cli/commandline.h"
#include "common/program.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Registers CommandLine::Action with Qt's meta-type system, which addColumn<CommandLine::Action>
// and QFETCH need before a data column can hold it.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// The request in one line: inputs and output, then only the options that were given.
QString described(const ReverseRequest& r) {
    // Inputs are joined with '|' so several inputs fit in one expected string, and an empty list
    // gives a bare "in=", as the inputs-from row expects; a folder output gets its '/' back, so
    // "rev/" on the command line reads "out=/home/u/videos/rev/".
    QStringList parts{"in=" + r.inputs.join('|'),
                      "out=" + r.output + (r.outputIsFolder ? "/" : "")};
    using S = ReverseRequest::Sound;
    // AsLoaded adds nothing, so a request with no --sound matches the plain base string.
    switch (r.sound) {
    case S::AsLoaded:
        break;
    case S::Mute:
        parts << "sound=mute";
        break;
    case S::Original:
        parts << "sound=original";
        break;
    case S::Reverse:
        parts << "sound=reverse";
        break;
    case S::File:
        parts << "sound=" + r.soundFile;
        break;
    }
    // Each optional number is printed only when set, as name=value, so "--volume 150" gives
    // "volume=150" and an unset tempo leaves no trace.
    for (const auto& [name, value] : {std::pair{"volume", r.volume}, std::pair{"tempo", r.tempo},
                                      std::pair{"motion", r.motion}})
        if (value)
            parts << QString("%1=%2").arg(name).arg(*value);
    // A start or end is either a time, printed in microseconds, or a frame, so "--end 0:01.5"
    // reads "end=1500000us" and "--start 10" reads "start=frame10".
    for (const auto& [name, value] : {std::pair{"start", r.start}, std::pair{"end", r.end}})
        if (value)
            parts << (value->isTime ? QString("%1=%2us").arg(name).arg(value->timeUs)
                                    : QString("%1=frame%2").arg(name).arg(value->frame));
    // A side left to follow the other is printed as 0, so "--size x480" reads "size=0x480".
    if (r.size)
        parts << QString("size=%1x%2").arg(r.size->width).arg(r.size->height);
    if (r.pad)
        parts << "pad";
    if (r.keepRatio)
        parts << "keep-ratio";
    if (r.crop)
        parts << QString("crop=%1,%2,%3,%4")
                     .arg(r.crop->x)
                     .arg(r.crop->y)
                     .arg(r.crop->width)
                     .arg(r.crop->height);
    if (r.overwrite)
        parts << "overwrite";
    // Only a count above 0 is printed, so 0 stands for no boomerang asked for.
    if (r.boomerang > 0)
        parts << QString("boomerang=%1").arg(r.boomerang);
    if (r.audioTrack)
        parts << QString("audio-track=%1").arg(*r.audioTrack);
    if (!r.inputsFrom.isEmpty())
        parts << "inputs-from=" + r.inputsFrom;
    if (r.dryRun)
        parts << "dry-run";
    if (r.quiet)
        parts << "quiet";
    if (r.jsonProgress)
        parts << "json";
    // The parts always come in this fixed order, whatever order the options had on the command
    // line, so the expected strings in the data rows follow it too.
    return parts.join(' ');
}

// Sends a drag-enter and then a drop at the same point, as a real drag does, so the target runs
// its enter handling before its drop handling; the stack-held mime data outlives both events
// because sendEvent delivers them synchronously.
void drop(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The label text and the dialog messages seen once a load settled; both are empty when nothing
// happened in time.
struct Outcome {
    QString source;
    QList<ScriptedDialogService::Message> messages;
};

// What the window shows once a load has run: a new source, or a message.
Outcome settled(Windows& w) {
    // The label's text before any load: 29 blanks, the value a failed load must leave in place.
    const QString before = QString(29, ' ');
    // Polls for up to 20 seconds until a message arrives or the label changes, and returns an
    // empty Outcome if neither happens.
    if (!QTest::qWaitFor(
            [&] {
                return !w.dialogs.messages.isEmpty() || w.main->label_fromvideo->text() != before;
            },
            20000))
        return {};
    // The messages are copied at the moment the wait ends, so any that come later are not part of
    // the outcome.
    return {w.main->label_fromvideo->text(), w.dialogs.messages};
}

} // namespace

// Each private slot is a test; a slot with a _data twin runs once per row that the twin adds,
// reading the row's columns by name.
class CommandLineTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before any test slot.
    void initTestCase() { use_test_folders(); }

    // Each row gives the arguments after the program name, the expected action, the absolute file
    // to open (empty when none) and a piece of the printed text.
    void eachFormAsksForItsAction_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text"); // a part of what is printed

        using A = CommandLine::Action;
        // Only the first line of the help is checked here; the full help is checked in
        // theHelpNamesOnlyTheProgramsOwnOptions.
        const QString help = "Usage: tolvane [options] [file]\n";
        const QString version = "tolvane " + PROGRAM_VERSION + "\n";
        // An empty expected text is contained in any string, so such rows check only the action
        // and the file.
        QTest::newRow("nothing") << QStringList{} << A::OpenWindow << ""
                                 << "";
        QTest::newRow("a relative file")
            << QStringList{"clip.avi"} << A::OpenWindow << "/home/u/videos/clip.avi"
            << "";
        QTest::newRow("an absolute file with blanks and quotes")
            << QStringList{"/tmp/my 'best' clip.MKV"} << A::OpenWindow << "/tmp/my 'best' clip.MKV"
            << "";
        // The ".." is folded away: /home/u/videos/../other becomes /home/u/other, and the
        // non-ASCII name is kept as given.
        QTest::newRow("a file in the folder above")
            << QStringList{"../other/ü clip.mp4"} << A::OpenWindow << "/home/u/other/ü clip.mp4"
            << "";
        // "--" ends the options, so the next word is a file even though it starts with a dash.
        QTest::newRow("a file with a leading dash, after --")
            << QStringList{"--", "-clip.avi"} << A::OpenWindow << "/home/u/videos/-clip.avi"
            << "";
        // Each toolkit option is skipped together with its value, so "offscreen" and "fusion" are
        // not taken for files.
        QTest::newRow("the toolkit's options are passed over")
            << QStringList{"-platform", "offscreen", "-style", "fusion", "clip.avi"}
            << A::OpenWindow << "/home/u/videos/clip.avi"
            << "";
        QTest::newRow("a toolkit option without a file")
            << QStringList{"-platformtheme", "gtk3"} << A::OpenWindow << ""
            << "";
        QTest::newRow("--help") << QStringList{"--help"} << A::Print << "" << help;
        QTest::newRow("-h") << QStringList{"-h"} << A::Print << "" << help;
        // Help is printed whatever comes before it, and the file is then left empty.
        QTest::newRow("help wins over a file")
            << QStringList{"clip.avi", "--help"} << A::Print << "" << help;
        QTest::newRow("--version") << QStringList{"--version"} << A::Print << "" << version;
        QTest::newRow("-v") << QStringList{"-v"} << A::Print << "" << version;
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << A::Fail << ""
            << "tolvane: Unknown option 'bogus'.\nTry 'tolvane --help' for more information.\n";
        // Without "--" the name is read as an option, and the message names it without its dash.
        QTest::newRow("a file with a leading dash, alone")
            << QStringList{"-clip.avi"} << A::Fail << ""
            << "Unknown option 'clip.avi'";
        QTest::newRow("two files") << QStringList{"a.avi", "b.avi"} << A::Fail << ""
                                   << "tolvane: only one file can be opened at a time.";
        // A toolkit option that needs a value and ends the line is refused rather than passed
        // over.
        QTest::newRow("a toolkit option without its value")
            << QStringList{"-platform"} << A::Fail << ""
            << "Missing value after '-platform'";
    }

    void eachFormAsksForItsAction() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, file);
        QFETCH(QString, text);
        // The program path comes first, as argv[0] would; the current folder need not exist, since
        // these rows only resolve names against it.
        const CommandLine command =
            parse_command_line(QStringList{"/usr/bin/tolvane"} + arguments, "/home/u/videos");
        QCOMPARE(command.action, action);
        QCOMPARE(command.file, file);
        // On failure, the whole printed text is shown.
        QVERIFY2(command.text.contains(text), qPrintable(command.text));
        // Opening a window prints nothing.
        if (action == CommandLine::Action::OpenWindow)
            QVERIFY(command.text.isEmpty());
    }

    // Each row gives a --reverse command line and the request it must read, written in the form of
    // described().
    void reverseOptionsAreRead_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("request");
        // The expected request for the plain job: one input and one output, both resolved against
        // /home/u/videos.
        const QString base = "in=/home/u/videos/a.mp4 out=/home/u/videos/out.mp4";
        QTest::newRow("an input and an output")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4"} << base;
        // Long options also work with a single dash, and options may come after the input.
        QTest::newRow("single dashes, options after the input")
            << QStringList{"-reverse", "a.mp4", "-output", "out.mp4"} << base;
        // The --name=value form works, and --reverse may come last.
        QTest::newRow("--output=") << QStringList{"a.mp4", "--output=out.mp4", "--reverse"} << base;
        QTest::newRow("the toolkit's options beside them")
            << QStringList{"-platform", "xcb", "--reverse", "a.mp4", "-o", "out.mp4"} << base;
        // A trailing slash makes the output a folder; inputs keep their case and blanks, and an
        // absolute input stays as it is.
        QTest::newRow("several inputs into a folder")
            << QStringList{"--reverse", "a.mp4", "../b c.AVI", "/v/ü.mkv", "-o", "rev/"}
            << "in=/home/u/videos/a.mp4|/home/u/b c.AVI|/v/ü.mkv out=/home/u/videos/rev/";
        QTest::newRow("an input with a leading dash, after --")
            << QStringList{"--reverse", "-o", "/tmp/o.mp4", "--", "-a.mp4"}
            << "in=/home/u/videos/-a.mp4 out=/tmp/o.mp4";
        QTest::newRow("mute") << QStringList{"--reverse", "a.mp4",   "-o",
                                             "out.mp4",   "--sound", "mute"}
                              << base + " sound=mute";
        QTest::newRow("original") << QStringList{"--reverse", "a.mp4",   "-o",
                                                 "out.mp4",   "--sound", "original"}
                                  << base + " sound=original";
        QTest::newRow("reverse") << QStringList{"--reverse", "a.mp4",   "-o",
                                                "out.mp4",   "--sound", "reverse"}
                                 << base + " sound=reverse";
        // Any value other than the three choices is an audio file, resolved against the current
        // folder.
        QTest::newRow("an audio file")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "--sound", "music/x y.wav"}
            << base + " sound=/home/u/videos/music/x y.wav";
        // Only the bare word chooses; "./mute" is a path and is resolved like any file.
        QTest::newRow("a file named like a choice, by its path")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "--sound", "./mute"}
            << base + " sound=/home/u/videos/mute";
        // The three percentages are read back as the numbers given.
        QTest::newRow("volume, tempo and motion at their limits")
            << QStringList{"--reverse", "a.mp4",   "-o", "out.mp4",  "--volume",
                           "150",       "--tempo", "20", "--motion", "800"}
            << base + " volume=150 tempo=20 motion=800";
        // A bare number is a frame; "0:01.5" is one and a half seconds, 1500000 microseconds.
        QTest::newRow("a frame and a time") << QStringList{"--reverse", "a.mp4", "-o",    "out.mp4",
                                                           "--start",   "10",    "--end", "0:01.5"}
                                            << base + " start=frame10 end=1500000us";
        QTest::newRow("custom size with padding")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "--size", "640x480", "--pad"}
            << base + " size=640x480 pad";
        // With --keep-ratio, "x480" leaves the width to follow the height.
        QTest::newRow("the height, the width following")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "--size", "x480", "--keep-ratio"}
            << base + " size=0x480 keep-ratio";
        // This name, with a character that has no UTF-8 form, must come through unchanged as
        // input, output and sound, only prefixed with the current folder.
        const QString notUtf8 = QString("caf") + QChar(char16_t(0xDCE9)) + ".mp4";
        QTest::newRow("names that are not UTF-8, kept to their bytes")
            << QStringList{"--reverse", notUtf8, "-o", "out/" + notUtf8, "--sound", notUtf8}
            << "in=/home/u/videos/" + notUtf8 + " out=/home/u/videos/out/" + notUtf8 +
                   " sound=/home/u/videos/" + notUtf8;
        QTest::newRow("a file named -, by its path")
            << QStringList{"--reverse", "a.mp4", "-o", "./-"}
            << "in=/home/u/videos/a.mp4 "
               "out=/home/u/videos/-";
        QTest::newRow("crop and overwrite")
            << QStringList{"--reverse", "a.mp4",        "-o",         "out.mp4",
                           "--crop",    "10,20,100,80", "--overwrite"}
            << base + " crop=10,20,100,80 overwrite";
        QTest::newRow("-y for --overwrite")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "-y"} << base + " overwrite";
        // Units choose the kind: "5s" is 5000000 microseconds and "120f" is frame 120.
        QTest::newRow("times and frames with their units")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "--start", "5s", "--end", "120f"}
            << base + " start=5000000us end=frame120";
        QTest::newRow("the second sound track, reversed")
            << QStringList{"--reverse", "a.mp4",         "-o", "out.mp4", "--sound",
                           "reverse",   "--audio-track", "2"}
            << base + " sound=reverse audio-track=2";
        // A list may stand in for every input, leaving "in=" empty; the list's path is resolved,
        // ../list.txt becoming /home/u/list.txt.
        QTest::newRow("inputs from a list alone")
            << QStringList{"--reverse", "--inputs-from", "../list.txt", "-o", "rev/"}
            << "in= out=/home/u/videos/rev/ inputs-from=/home/u/list.txt";
        // "-" is kept as it is, not resolved to a path, and the named input is read as well.
        QTest::newRow("inputs from standard input after a file")
            << QStringList{"--reverse", "a.mp4", "--inputs-from", "-", "-o", "rev/"}
            << "in=/home/u/videos/a.mp4 out=/home/u/videos/rev/ inputs-from=-";
        QTest::newRow("a quiet dry run")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "--dry-run", "-q"}
            << base + " dry-run quiet";
        QTest::newRow("progress as JSON")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "--progress", "json"}
            << base + " json";
        // Without a count a boomerang plays once, and the word after it, a.mp4, is read as an
        // input, not as a count.
        QTest::newRow("a boomerang without its count plays once")
            << QStringList{"--reverse", "--boomerang", "a.mp4", "-o", "out.mp4"}
            << base + " boomerang=1";
        QTest::newRow("a boomerang played three times")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "--boomerang", "3"}
            << base + " boomerang=3";
        // Text progress adds nothing to the request, so it matches the base.
        QTest::newRow("progress as text, the default")
            << QStringList{"--reverse", "a.mp4", "-o", "out.mp4", "--progress", "text"} << base;
    }

    // When the action is not Reverse, the printed text is shown, which tells why.
    void reverseOptionsAreRead() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, request);
        const CommandLine command =
            parse_command_line(QStringList{"/usr/bin/tolvane"} + arguments, "/home/u/videos");
        QVERIFY2(command.action == CommandLine::Action::Reverse, qPrintable(command.text));
        QCOMPARE(described(command.reverse), request);
    }

    // Each row gives a command line that must be refused and a piece of the reason printed.
    void reverseOptionsOutOfTheirLimitsAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // The plain job, to which most rows append one bad option.
        const QStringList job{"--reverse", "a.mp4", "-o", "out.mp4"};
        QTest::newRow("no input") << QStringList{"--reverse", "-o", "out.mp4"}
                                  << "--reverse needs at least one video to reverse.";
        QTest::newRow("no output")
            << QStringList{"--reverse", "a.mp4"} << "--reverse needs -o OUTPUT";
        // 801 is one above the highest volume.
        QTest::newRow("volume above the field's limit")
            << job + QStringList{"--volume", "801"}
            << "--volume takes a whole number of per cent from 20 to 800, not '801'.";
        QTest::newRow("tempo below it")
            << job + QStringList{"--tempo", "19"} << "--tempo takes a whole number of per cent";
        QTest::newRow("motion not a number")
            << job + QStringList{"--motion", "fast"} << "not 'fast'.";
        QTest::newRow("an empty sound")
            << job + QStringList{"--sound", ""}
            << "--sound takes mute, original, reverse or an audio file.";
        QTest::newRow("a negative start")
            << job + QStringList{"--start", "-5"} << "--start takes a frame number";
        // 75 seconds is refused in a minutes:seconds time.
        QTest::newRow("seconds beyond a minute")
            << job + QStringList{"--end", "1:75"} << "--end takes a frame number";
        // A side of 1 is below the smallest allowed, 2.
        QTest::newRow("a size side below 2") << job + QStringList{"--size", "1x480"}
                                             << "each side from 2 to 10000 pixels, not '1x480'.";
        QTest::newRow("one side without --keep-ratio")
            << job + QStringList{"--size", "640"} << "--size needs WIDTHxHEIGHT";
        // With both sides given, nothing is left to follow, so --keep-ratio is refused.
        QTest::newRow("both sides with --keep-ratio")
            << job + QStringList{"--size", "640x480", "--keep-ratio"}
            << "--keep-ratio lets one side follow the other";
        QTest::newRow("a boomerang of no loops")
            << job + QStringList{"--boomerang", "0"}
            << "--boomerang takes how many times the loop plays, 1 to 100, not '0'.";
        // The limit is checked in the --name=value form as well.
        QTest::newRow("too many loops")
            << job + QStringList{"--boomerang=101"} << "1 to 100, not '101'.";
        QTest::newRow("--pad alone") << job + QStringList{"--pad"} << "--pad goes with --size.";
        QTest::newRow("--keep-ratio alone")
            << job + QStringList{"--keep-ratio"} << "--keep-ratio goes with --size.";
        QTest::newRow("three crop numbers")
            << job + QStringList{"--crop", "1,2,3"} << "--crop takes X,Y,WIDTH,HEIGHT";
        QTest::newRow("size and crop")
            << job + QStringList{"--size", "640x480", "--crop", "0,0,10,10"}
            << "--size and --crop cannot be used together";
        QTest::newRow("an output without --reverse")
            << QStringList{"a.mp4", "-o", "out.mp4"} << "--output goes with --reverse.";
        QTest::newRow("--overwrite without --reverse")
            << QStringList{"--overwrite"} << "--overwrite goes with --reverse.";
        QTest::newRow("an option without its value")
            << QStringList{"--reverse", "a.mp4", "-o"} << "Missing value after '-o'";
        // Only the units listed in the message are read; "5m" is refused.
        QTest::newRow("a unit FFmpeg does not know")
            << job + QStringList{"--start", "5m"}
            << "--start takes a frame number (37 or 37f) or a time (5s, 500ms, 1.5, 0:01.5, "
               "00:00:01.500), not '5m'.";
        QTest::newRow("sound track 0")
            << job + QStringList{"--audio-track", "0"}
            << "--audio-track takes the number of one of the video's sound tracks, 1 for the "
               "first, not '0'.";
        // A sound track can only be chosen when the video's own sound is kept.
        QTest::newRow("a sound track without sound")
            << job + QStringList{"--sound", "mute", "--audio-track", "2"}
            << "--audio-track chooses the video's own sound, which --sound mute leaves out.";
        QTest::newRow("a sound track with another audio file")
            << job + QStringList{"--sound", "a.wav", "--audio-track", "2"}
            << "--audio-track chooses the video's own sound, which --sound FILE leaves out.";
        QTest::newRow("a progress of another kind") << job + QStringList{"--progress", "xml"}
                                                    << "--progress takes text or json, not 'xml'.";
        // --quiet and --progress json both concern standard output, so they are refused together.
        QTest::newRow("quiet JSON")
            << job + QStringList{"--progress", "json", "--quiet"}
            << "--quiet prints nothing on standard output, where --progress json writes";
        QTest::newRow("the progress of a dry run")
            << job + QStringList{"--progress", "json", "--dry-run"}
            << "--dry-run runs no job, so there is no progress for --progress json.";
        QTest::newRow("an empty list")
            << QStringList{"--reverse", "-o", "out/", "--inputs-from", ""}
            << "--inputs-from takes a file that lists the videos, or - for standard input.";
        QTest::newRow("-y without --reverse")
            << QStringList{"-y", "a.mp4"} << "--overwrite goes with --reverse.";
        QTest::newRow("--dry-run without --reverse")
            << QStringList{"--dry-run"} << "--dry-run goes with --reverse.";
        // The two spellings of a standard output each get a row, named after the arguments that
        // give it.
        for (const QStringList& output : {QStringList{"-o", "-"}, QStringList{"--output=-"}})
            QTest::newRow(qPrintable("standard output as " + output.join(' ')))
                << QStringList{"--reverse", "a.mp4"} + output
                << "-o - would write the video to standard output, but a reversed video is "
                   "written to a file: give its name (a file named - is given as ./-).";
    }

    // Every refusal must start with the program's name and end with the pointer to --help, around
    // the reason.
    void reverseOptionsOutOfTheirLimitsAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const CommandLine command =
            parse_command_line(QStringList{"/usr/bin/tolvane"} + arguments, "/home/u/videos");
        QCOMPARE(command.action, CommandLine::Action::Fail);
        QVERIFY2(command.text.startsWith("tolvane: "), qPrintable(command.text));
        QVERIFY2(command.text.contains(reason), qPrintable(command.text));
        QVERIFY(command.text.endsWith("Try 'tolvane --help' for more information.\n"));
    }

    // The help must show each option of the program and the exit statuses, but none of the
    // toolkit's own options.
    void theHelpNamesOnlyTheProgramsOwnOptions() {
        const QString help = parse_command_line({"tolvane", "--help"}, "/").text;
        for (const char* shown : {"-h, --help",
                                  "-v, --version",
                                  "file",
                                  "tolvane --reverse INPUT... -o OUTPUT",
                                  "--reverse",
                                  "-o, --output <path>",
                                  "--sound <mute|original|reverse|file>",
                                  "--volume <percent>",
                                  "--tempo <percent>",
                                  "--motion <percent>",
                                  "--start <time|frame>",
                                  "--end <time|frame>",
                                  "--size <WxH>",
                                  "--pad",
                                  "--keep-ratio",
                                  "--crop <x,y,w,h>",
                                  "-y, --overwrite",
                                  "--audio-track <N>",
                                  "--inputs-from <file>",
                                  "--dry-run",
                                  "-q, --quiet",
                                  "--progress <text|json>",
                                  "--start 5s --end 300f",
                                  "--inputs-from -",
                                  "--progress json",
                                  "\"seconds_left\"",
                                  "--work-folder <DIR>",
                                  "TOLVANE_WORK_FOLDER",
                                  "--work-limit <SIZE>",
                                  "--in-pieces"})
            QVERIFY2(help.contains(shown), qPrintable(help));
        // Exit statuses the help must list, among them those for a cancelled job and for each
        // signal.
        for (const char* status :
             {"0 when every input was reversed", "1 when one was not", "2 for a wrong command line",
              "130 for Ctrl+C", "143 for SIGTERM", "129 for SIGHUP"})
            QVERIFY2(help.contains(status), qPrintable(help));
        // Words that would show the toolkit's options or its generic usage line in the help.
        for (const char* hidden : {"platform", "style", "help-all", "<executable_name>"})
            QVERIFY2(!help.contains(hidden), qPrintable(help));
    }

    // The man page describes every option the help lists, and the README the command line's
    // outputs and the options a script writer looks for.
    void theManPageAndTheReadmeListTheOptions() {
        // The man page source and the README are read from the source tree, not from an installed
        // copy.
        const QString help = parse_command_line({"tolvane", "--help"}, "/").text;
        const QString man = QString::fromUtf8(
            fixtures::contents(QString(TOLVANE_SOURCE_DIR) + "/packaging/tolvane.1.in"));
        const QString readme =
            QString::fromUtf8(fixtures::contents(QString(TOLVANE_SOURCE_DIR) + "/README.md"));
        // Matches help lines that start with two blanks, an optional short form and a long option,
        // capturing the long name: "  -y, --overwrite" captures "overwrite".
        static const QRegularExpression option("^  (?:-\\w, )?--([a-z-]+)",
                                               QRegularExpression::MultilineOption);
        QStringList options;
        for (const QRegularExpressionMatch& match : option.globalMatch(help))
            options << match.captured(1);
        // Guards against the pattern finding nothing, which would make the loop below pass without
        // checking anything.
        QVERIFY(options.size() >= 20); // every option of --reverse, --help and --version
        // As roff writes a dash: \-\-audio\-track.
        for (const QString& name : options)
            QVERIFY2(man.contains(QString("--" + name).replace("-", "\\-")), qPrintable(name));
        // What a script writer looks for in the README: the short forms, the machine-readable
        // output, time and frame units, and the messages.
        for (const char* shown : {"`-y`", "`-q`", "`--quiet`", "`--progress json`", "`--dry-run`",
                                  "`--audio-track N`", "`--inputs-from FILE`", "`5s`", "`150f`",
                                  "--inputs-from -", "\"Cancelled.\"", "standard output"})
            QVERIFY2(readme.contains(shown), shown);
    }

    // Where the work folder goes and what it may take, for the window as for --reverse.
    void theWorkFolderOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder"); // under the test's folder; "-" when refused
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("pieces");
        QTest::addColumn<QString>("reason");
        // Without the options, the folder is empty, the limit 0 and nothing is forced into pieces.
        QTest::newRow("none") << QStringList{} << "" << qint64(0) << false << "";
        QTest::newRow("a folder for the window")
            << QStringList{"--work-folder", "big disk", "clip.avi"} << "/big disk" << qint64(0)
            << false << "";
        // "./big disk/" is resolved to the existing folder without its trailing slash; "1.5G" is
        // read in decimal units, 1500000000 bytes.
        QTest::newRow("a folder, a limit and pieces with --reverse")
            << QStringList{"--reverse",
                           "clip.avi",
                           "-o",
                           "out.mp4",
                           "--work-folder=./big disk/",
                           "--work-limit",
                           "1.5G",
                           "--in-pieces"}
            << "/big disk" << qint64(1500000000) << true << "";
        // MiB is binary: 800 × 1048576 = 838860800 bytes.
        QTest::newRow("a limit in mebibytes")
            << QStringList{"--work-limit", "800MiB"} << "" << qint64(838860800) << false << "";
        // The folder must exist; "nowhere" is never created.
        QTest::newRow("a folder that does not exist")
            << QStringList{"--work-folder", "nowhere"} << "-" << qint64(0) << false
            << "--work-folder takes a folder that exists, not 'nowhere'.";
        QTest::newRow("a limit that is no size")
            << QStringList{"--reverse", "clip.avi", "-o", "out.mp4", "--work-limit", "lots"} << "-"
            << qint64(0) << false
            << "--work-limit takes a size such as 500M, 2G, 1.5GB or 800MiB, not 'lots'.";
        // A limit of zero is refused.
        QTest::newRow("a limit of nothing") << QStringList{"--work-limit", "0"} << "-" << qint64(0)
                                            << false << "--work-limit takes a size";
    }

    void theWorkFolderOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        // A real folder, with "big disk" made before parsing, since the parser checks that a work
        // folder exists.
        const QString current = fixtures::temp_folder("work options");
        QDir().mkpath(current + "/big disk");
        const CommandLine command =
            parse_command_line(QStringList{"/usr/bin/tolvane"} + arguments, current);
        // A folder of "-" marks the rows that must be refused; only the reason is checked for
        // them.
        if (folder == "-") {
            QCOMPARE(command.action, CommandLine::Action::Fail);
            QVERIFY2(command.text.contains(reason), qPrintable(command.text));
            return;
        }
        QVERIFY2(command.action != CommandLine::Action::Fail, qPrintable(command.text));
        // An expected folder is given relative to the test folder and compared as an absolute
        // path; an empty one means no folder at all.
        QCOMPARE(command.work.folder, folder.isEmpty() ? QString() : current + folder);
        // QTEST compares with the row's column of that name.
        QTEST(qint64(command.work.limitBytes), "limit");
        QTEST(command.work.alwaysInPieces, "pieces");
    }

    // The printed version, the window caption and the version string must agree, and the version
    // must have three numbers.
    void theCaptionAndTheVersionAgree() {
        const QString printed = parse_command_line({"tolvane", "--version"}, "/").text;
        QCOMPARE(printed, "tolvane " + PROGRAM_VERSION + "\n");
        QCOMPARE(MAIN_CAPTION, "Tolvane V" + PROGRAM_VERSION);
        // Three dot-separated numbers, such as 1.2.3, with nothing before or after.
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(PROGRAM_VERSION).hasMatch());
    }

    // The built program, started without any display: creating a window there would end it with
    // an error, so a clean exit shows that none was created.
    void theProgramAnswersWithoutAWindow_data() {
        // The exit code and both outputs are expected exactly, not as a part.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--version")
            << QStringList{"--version"} << 0 << "tolvane " + PROGRAM_VERSION + "\n"
            << "";
        // The expected help is what parse_command_line gives, so the program must print exactly
        // the parsed text.
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << parse_command_line({"tolvane", "--help"}, "/").text << "";
        // A wrong option exits with 2, printing its reason to standard error and nothing to
        // standard output.
        QTest::newRow("a wrong option")
            << QStringList{"--bogus"} << 2 << ""
            << "tolvane: Unknown option 'bogus'.\nTry 'tolvane --help' for more information.\n";
    }

    void theProgramAnswersWithoutAWindow() {
        QFETCH(QStringList, arguments);
        QProcess program;
        // Both display variables are removed and the X11 platform is forced, so creating a window
        // would fail and end the program.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(env);
        program.start(TOLVANE_PROGRAM, arguments);
        // Waits up to 30 seconds; a normal exit means the program did not crash.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QTEST(program.exitCode(), "exitCode");
        QTEST(QString::fromUtf8(program.readAllStandardOutput()), "out");
        QTEST(QString::fromUtf8(program.readAllStandardError()), "err");
    }

    void aGivenFileLoadsAsADroppedOne_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("loads");
        // Three files that must not load: garbage.avi of 4096 'x' bytes, an empty notes.txt and a
        // missing.avi that is never made.
        const QString d = fixtures::temp_folder("given files");
        QFile garbage(d + "/garbage.avi");
        garbage.open(QIODevice::WriteOnly);
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        // The temporary QFile is closed when the statement ends, leaving an empty file.
        QFile(d + "/notes.txt").open(QIODevice::WriteOnly);
        // make_clip returns the path of the clip it made; the name has a leading dash, quotes, a
        // non-ASCII letter and an uppercase extension.
        QTest::newRow("a video") << fixtures::make_clip(d + "/-a 'clip' ü.MP4", {.seconds = 1})
                                 << true;
        QTest::newRow("a file that is not there") << d + "/missing.avi" << false;
        QTest::newRow("an extension not accepted") << d + "/notes.txt" << false;
        QTest::newRow("not a video inside") << d + "/garbage.avi" << false;
    }

    // Each path is loaded twice, in two fresh windows: once as given on the command line, once as
    // a drop, and the outcomes must match.
    void aGivenFileLoadsAsADroppedOne() {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        Windows given;
        given.main->show();
        // Loads the path as the program does for a file given on its command line.
        open_given_file(*given.main, path);
        const Outcome fromCommandLine = settled(given);

        Windows dropped;
        dropped.main->show();
        drop(dropped.main.get(), path);
        const Outcome fromDrop = settled(dropped);

        // The same source, and the same messages in the same order, with the same text, caption
        // and icon.
        QCOMPARE(fromCommandLine.source, fromDrop.source);
        QCOMPARE(fromCommandLine.messages.size(), fromDrop.messages.size());
        for (qsizetype i = 0; i < fromDrop.messages.size(); ++i) {
            QCOMPARE(fromCommandLine.messages[i].text, fromDrop.messages[i].text);
            QCOMPARE(fromCommandLine.messages[i].caption, fromDrop.messages[i].caption);
            QCOMPARE(fromCommandLine.messages[i].icon, fromDrop.messages[i].icon);
        }
        // A loaded video shows its path with no message; a refused file gives exactly one message
        // and leaves the label as it was before.
        if (loads) {
            QCOMPARE(fromCommandLine.source, path);
            QVERIFY(fromCommandLine.messages.isEmpty());
        } else {
            QCOMPARE(fromCommandLine.messages.size(), 1);
            QCOMPARE(fromCommandLine.source, QString(29, ' '));
        }
    }
};

// Creates the application object, runs every private slot in turn, and the moc include supplies
// the meta-object for the Q_OBJECT class declared in this file.
QTEST_MAIN(CommandLineTest)
#include "test_commandline.moc"
