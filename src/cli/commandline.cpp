/*
 * Turns the program's arguments into a CommandLine. A parser is set up with help, version, the
 * --reverse options, the work-folder options and the toolkit's hidden options. Then the first of
 * these decides the result: a parse error, help, version, a refused work option, --reverse, or
 * else the window. Work options are read for every action but help and version, and
 * read_reverse_options fills a ReverseRequest only when --reverse is present. Relative paths are
 * resolved from the given currentFolder, and every refusal goes through fail, so each message has
 * the same prefix and the hint to --help.
 */
#include "cli/commandline.h"

#include "cli/work_options.h"
#include "common/program.h"
#include "job/boomerang_rules.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

// Upper bound handed to parse_whole for --audio-track; the lower bound is 1.
constexpr int AUDIO_TRACK_MAX = 1000000;

// Options of QGuiApplication and QApplication that take a value. The window's toolkit reads
// them from the same arguments, so they are accepted here with their values and not mistaken
// for the file.
const QStringList TOOLKIT_OPTIONS_WITH_VALUE{"platform",        "platformpluginpath",
                                             "platformtheme",   "plugin",
                                             "qwindowgeometry", "qwindowtitle",
                                             "qwindowicon",     "style",
                                             "stylesheet",      "display",
                                             "geometry",        "session",
                                             "qmljsdebugger"};
// Toolkit options that take no value; registered like the ones above so the parser does not refuse
// them, and never read afterwards.
const QStringList TOOLKIT_FLAGS{"widgetcount", "nograb", "dograb", "sync"};

// Two forms: the window with at most one file, and --reverse with one or more inputs; it stands in
// place of the parser's own usage line at the head of the help.
const QString USAGE = "Usage: tolvane [options] [file]\n"
                      "       tolvane --reverse INPUT... -o OUTPUT [options]\n";

const QString EXAMPLES =
    "\nExamples:\n"
    "  tolvane --reverse clip.mp4 -o clip-reversed.mp4 --sound reverse\n"
    "  tolvane --reverse *.mkv -o reversed/ --start 0:05 --end 0:12.5 --size 1280x720 --pad\n"
    "  tolvane --reverse talk.mkv -o talk-back.mkv --audio-track 2 --start 5s --end 300f -y\n"
    "  tolvane --reverse clip.mp4 -o clip-reversed.mp4 --dry-run\n"
    "  tolvane --reverse clip.mp4 -o loop.gif --boomerang --start 2s --end 4s\n"
    "  tolvane --reverse clip.mp4 -o loop.webp --boomerang 3 --size 320 --keep-ratio\n"
    "  tolvane --reverse long.mp4 -o long-reversed.mp4 --work-folder /mnt/big --work-limit 20G\n"
    "  find . -name '*.mp4' | tolvane --reverse --inputs-from - -o reversed/ --quiet\n"
    "  tolvane --reverse clip.mp4 -o out.mp4 --progress json | grep '\"event\":\"result\"'\n";

const QString OUTPUT =
    "\nWhat --reverse prints: the path of each reversed video on standard output, one a\n"
    "line; the sound track it took, the progress and the messages on standard error,\n"
    "where a long message is cut to its first and last lines (the job's log keeps all).\n"
    "--progress json writes one JSON object a line on standard output: \"event\" is\n"
    "\"start\" (with \"input\", \"output\", \"audio_track\", \"job\", \"jobs\"), \"progress\"\n"
    "(\"stage\", \"percent\" of the whole job, \"seconds_left\" or null) or, last for each\n"
    "video, \"result\" (\"result\": finished, failed, cancelled or skipped; \"output\",\n"
    "\"message\", \"log\"). A bare number for --start and --end is a frame number.\n";

// Appended last to the help; the codes are those run_reverse_jobs returns and the 2 that a Fail
// action ends with.
const QString EXIT_STATUS =
    "\nExit status of --reverse: 0 when every input was reversed (with --dry-run: would\n"
    "be), 1 when one was not, 2 for a wrong command line, 128 + the signal's number when\n"
    "a signal cancelled the run: 130 for Ctrl+C (SIGINT), 143 for SIGTERM, 129 for SIGHUP\n"
    "(the terminal was closed). Several runs may reverse at the same time, each in a work\n"
    "folder of its own.\n";

// Every refused command line ends here: file and reverse stay empty, work stays default, and the
// reason is wrapped with the program's prefix and a pointer to --help, e.g. "tolvane: only one
// file can be opened at a time." followed by the hint.
CommandLine fail(const QString& reason) {
    return {CommandLine::Action::Fail,
            {},
            "tolvane: " + reason + "\nTry 'tolvane --help' for more information.\n",
            {}};
}

// The options of --reverse, each standing for a control of the window.
struct ReverseOptions {
    QCommandLineOption reverse{"reverse", "Reverse the videos given as files without opening a "
                                          "window, one after the other, then exit: 0 when every "
                                          "one was reversed."};
    // -o and --output are one option; names().back() gives "output" when it is reported as needing
    // --reverse.
    QCommandLineOption output{{"o", "output"},
                              "The reversed video; with several inputs, or ending in /, the "
                              "folder for them, each named after its input.",
                              "path"};
    QCommandLineOption sound{"sound",
                             "Sound Source: mute, original (the default when the video has "
                             "sound), reverse, or an audio file to use instead.",
                             "mute|original|reverse|file"};
    QCommandLineOption volume{"volume", "Change Volume To, in per cent (20 to 800).", "percent"};
    QCommandLineOption tempo{"tempo", "Sound Tempo, in per cent (20 to 800).", "percent"};
    QCommandLineOption motion{"motion", "Fast-Slow Motion, in per cent (20 to 800).", "percent"};
    QCommandLineOption start{"start",
                             "The segment's first frame: a frame number (150 or 150f), or a "
                             "time (5s, 500ms, 1.5, 0:01.5, 00:00:01.500) taken to the nearest "
                             "frame. Default: the first.",
                             "time|frame"};
    QCommandLineOption end{"end",
                           "Where the segment ends, as --start: it holds the frames before this "
                           "one, or before this time. Default: the end of the video.",
                           "time|frame"};
    QCommandLineOption audioTrack{"audio-track",
                                  "Which of the video's sound tracks is kept or reversed: 1 for "
                                  "the first (the default, as in the window), 2 for the "
                                  "second...",
                                  "N"};
    QCommandLineOption size{"size",
                            "Custom frame size, 2 to 10000 pixels a side; with --keep-ratio give "
                            "one side (640 or x480) and the other follows.",
                            "WxH"};
    QCommandLineOption pad{"pad", "With --size: add padding to fit the custom frame size."};
    QCommandLineOption keepRatio{"keep-ratio",
                                 "With --size: keep the video's proportion (Proportion)."};
    QCommandLineOption crop{"crop",
                            "Crop Frame: the area's left, top, width and height in pixels of "
                            "the video's picture.",
                            "x,y,w,h"};
    // Declared with a value, yet the help lets N be left out; the arguments pass through
    // with_optional_count for this option before parsing.
    QCommandLineOption boomerang{"boomerang",
                                 "Boomerang: the segment forward, then backward, N times (1 when "
                                 "N is left out; at most 100), each turn shown once.",
                                 "N"};
    QCommandLineOption overwrite{{"y", "overwrite"},
                                 "Replace an output that exists; without it an existing output "
                                 "is an error."};
    QCommandLineOption inputsFrom{"inputs-from",
                                  "Also reverse the videos listed in this file, one path a line "
                                  "(- reads the list from standard input).",
                                  "file"};
    QCommandLineOption dryRun{"dry-run",
                              "Print each job's plan and the ffmpeg commands it would run, "
                              "without running them: nothing is written."};
    QCommandLineOption quiet{{"q", "quiet"},
                             "Print nothing when every video is reversed; otherwise only what "
                             "went wrong."};
    QCommandLineOption progress{"progress",
                                "text: a bar on a terminal, or lines, on standard error (the "
                                "default); json: one JSON object a line on standard output.",
                                "text|json"};

    // The order here is the order the options are added to the parser and so listed in --help; it
    // is also the order searched when a reverse option appears without --reverse, so the first one
    // set is the one reported.
    QList<QCommandLineOption> all() const {
        return {reverse,   output,    inputsFrom, sound, audioTrack, volume,    tempo,
                motion,    start,     end,        size,  pad,        keepRatio, crop,
                boomerang, overwrite, dryRun,     quiet, progress};
    }
};

// Resolves path against folder unless it is already absolute, then drops . and .. parts, doubled
// separators and a trailing separator, e.g. folder /home/a and path ../b/ give /home/b.
QString absolute(const QString& folder, const QString& path) {
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

// Fills `request` from the parsed options; the reason when a value is refused.
QString read_reverse_options(const QCommandLineParser& parser, const ReverseOptions& o,
                             const QString& currentFolder, ReverseRequest& request) {
    // Positional arguments hold only the files, since every toolkit option with a value was
    // registered and takes its value with it.
    for (const QString& file : parser.positionalArguments())
        request.inputs << absolute(currentFolder, file);
    if (parser.isSet(o.inputsFrom)) {
        const QString list = parser.value(o.inputsFrom);
        if (list.isEmpty())
            return "--inputs-from takes a file that lists the videos, or - for standard input.";
        // "-" is kept as it is to mean standard input; any other name becomes an absolute path, so
        // a list file literally named - is given as ./-.
        request.inputsFrom = list == u'-' ? list : absolute(currentFolder, list);
    }
    // At least one source of inputs is required; a list file is only recorded here, not read, so
    // its lines are not checked at this point.
    if (request.inputs.isEmpty() && request.inputsFrom.isEmpty())
        return "--reverse needs at least one video to reverse.";
    const QString output = parser.value(o.output);
    if (output.isEmpty())
        return "--reverse needs -o OUTPUT: the reversed video, or a folder ending in / for "
               "them.";
    // Refused before resolving: once made absolute, "-" would name a file called - in
    // currentFolder.
    if (output == u'-')
        return "-o - would write the video to standard output, but a reversed video is written "
               "to a file: give its name (a file named - is given as ./-).";
    request.output = absolute(currentFolder, output);
    // Taken from the raw text because cleanPath in absolute drops the trailing /, so "reversed/"
    // and "reversed" give the same request.output.
    request.outputIsFolder = output.endsWith(u'/');

    // Left at AsLoaded when --sound is absent, so loading the video decides.
    if (parser.isSet(o.sound)) {
        const QString sound = parser.value(o.sound);
        using S = ReverseRequest::Sound;
        if (sound == "mute")
            request.sound = S::Mute;
        else if (sound == "original")
            request.sound = S::Original;
        else if (sound == "reverse")
            request.sound = S::Reverse;
        else if (sound.isEmpty())
            return "--sound takes mute, original, reverse or an audio file.";
        else {
            // Any other non-empty value, a differently capitalised keyword included, is taken as
            // an audio file path relative to currentFolder; whether it exists is not checked here.
            request.sound = S::File;
            request.soundFile = absolute(currentFolder, sound);
        }
    }

    // One loop for the three per-cent options: each pair points at an option and at the field it
    // fills, so an absent option leaves its field empty and the first refused one, in this order,
    // ends the function.
    for (const auto& [option, value] :
         {std::pair{&o.volume, &request.volume}, std::pair{&o.tempo, &request.tempo},
          std::pair{&o.motion, &request.motion}}) {
        if (!parser.isSet(*option))
            continue;
        const QString text = parser.value(*option);
        *value = parse_whole(text, PERCENT_MIN, PERCENT_MAX);
        // parse_whole gives no value for text that is not a whole number in range; the message
        // names the option by its first name, e.g. --tempo with "fast".
        if (!*value)
            return QString("--%1 takes a whole number of per cent from %2 to %3, not '%4'.")
                .arg(option->names().front())
                .arg(PERCENT_MIN)
                .arg(PERCENT_MAX)
                .arg(text);
    }

    // Each position is parsed alone; nothing here compares start with end or with the video's
    // length.
    for (const auto& [option, value] :
         {std::pair{&o.start, &request.start}, std::pair{&o.end, &request.end}}) {
        if (!parser.isSet(*option))
            continue;
        const QString text = parser.value(*option);
        *value = parse_position(text);
        if (!*value)
            return QString("--%1 takes a frame number (37 or 37f) or a time (5s, 500ms, 1.5, "
                           "0:01.5, 00:00:01.500), not '%2'.")
                .arg(option->names().front(), text);
    }

    // The flags are read first so that the checks below can require or forbid them together with
    // --size.
    request.pad = parser.isSet(o.pad);
    request.keepRatio = parser.isSet(o.keepRatio);
    if (parser.isSet(o.size)) {
        const QString text = parser.value(o.size);
        request.size = parse_size(text);
        if (!request.size)
            return QString("--size takes WIDTHxHEIGHT, each side from %1 to %2 pixels, not "
                           "'%3'.")
                .arg(SIDE_MIN)
                .arg(SIDE_MAX)
                .arg(text);
        // A side counts as given only when above 0: "1280x720" passes without --keep-ratio, while
        // "640" or "x480" must come with it.
        const bool bothSides = request.size->width > 0 && request.size->height > 0;
        if (request.keepRatio && bothSides)
            return "--keep-ratio lets one side follow the other: give --size WIDTH or --size "
                   "xHEIGHT.";
        if (!request.keepRatio && !bothSides)
            return "--size needs WIDTHxHEIGHT (one side alone goes with --keep-ratio).";
    } else if (request.pad || request.keepRatio) {
        // Without --size, --pad or --keep-ratio is refused; when both are set the message names
        // pad.
        return QString("--%1 goes with --size.").arg(request.pad ? "pad" : "keep-ratio");
    }

    if (parser.isSet(o.crop)) {
        const QString text = parser.value(o.crop);
        request.crop = parse_crop(text);
        if (!request.crop)
            return QString("--crop takes X,Y,WIDTH,HEIGHT in pixels, width and height at "
                           "least 1, not '%1'.")
                .arg(text);
        // Checked here, after --size was parsed, so the pair is refused whichever option came
        // first on the command line.
        if (request.size)
            return "--size and --crop cannot be used together: the frame size is one choice.";
    }
    request.overwrite = parser.isSet(o.overwrite);
    // Left at 0 (backward only) when absent; a given count must be 1 to BOOMERANG_LOOPS_MAX.
    if (parser.isSet(o.boomerang)) {
        const QString text = parser.value(o.boomerang);
        const std::optional<int> loops = parse_whole(text, 1, BOOMERANG_LOOPS_MAX);
        if (!loops)
            return QString("--boomerang takes how many times the loop plays, 1 to %1, not '%2'.")
                .arg(BOOMERANG_LOOPS_MAX)
                .arg(text);
        request.boomerang = *loops;
    }

    if (parser.isSet(o.audioTrack)) {
        const QString text = parser.value(o.audioTrack);
        request.audioTrack = parse_whole(text, 1, AUDIO_TRACK_MAX);
        if (!request.audioTrack)
            return QString("--audio-track takes the number of one of the video's sound tracks, "
                           "1 for the first, not '%1'.")
                .arg(text);
        using S = ReverseRequest::Sound;
        // Relies on --sound having been read above: a track number is refused when the sound is
        // muted or replaced by a file, and allowed with the default, original or reverse.
        if (request.sound == S::Mute || request.sound == S::File)
            return QString("--audio-track chooses the video's own sound, which --sound %1 "
                           "leaves out.")
                .arg(request.sound == S::Mute ? "mute" : "FILE");
    }

    request.dryRun = parser.isSet(o.dryRun);
    request.quiet = parser.isSet(o.quiet);
    // Progress stays text unless json is asked for; any other word, an empty value included, is
    // refused.
    if (parser.isSet(o.progress)) {
        const QString progress = parser.value(o.progress);
        if (progress != "text" && progress != "json")
            return QString("--progress takes text or json, not '%1'.").arg(progress);
        request.jsonProgress = progress == "json";
    }
    // These conflicts are checked last, once both options are known, whatever their order on the
    // command line.
    if (request.jsonProgress && request.quiet)
        return "--quiet prints nothing on standard output, where --progress json writes: "
               "choose one.";
    if (request.jsonProgress && request.dryRun)
        return "--dry-run runs no job, so there is no progress for --progress json.";
    // An empty reason means the request is complete; the caller tests isEmpty.
    return {};
}

} // namespace

CommandLine parse_command_line(const QStringList& arguments, const QString& currentFolder) {
    QCommandLineParser parser;
    // "-platform xcb" as the toolkit writes its options; "-h" and "-v" stay what they are.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription("Tolvane makes a video play backwards.");
    // Declared as plain options and tested below, so the help and version texts go back to the
    // caller in a Print action instead of being printed here.
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
    const ReverseOptions reverse;
    for (const QCommandLineOption& option : reverse.all())
        parser.addOption(option);
    const WorkOptions work;
    for (const QCommandLineOption& option : work.all())
        parser.addOption(option);
    // Registered only so the parser neither refuses them nor takes their values for the file;
    // their values are never read here, and HiddenFromHelp keeps them out of --help.
    for (const QString& name : TOOLKIT_OPTIONS_WITH_VALUE) {
        QCommandLineOption option(name, QString(), "value");
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString& name : TOOLKIT_FLAGS) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        "file", "The video to load when the window opens; with --reverse, the videos to reverse.",
        "[file]");

    // parse rather than process, so an unknown option or a missing value comes back as a Fail
    // action and nothing is printed or exited here.
    if (!parser.parse(with_optional_count(arguments, "--boomerang")))
        return fail(parser.errorText());
    // Help and version are answered before any other value is checked, so a bad --work-folder
    // beside --help still prints the help.
    if (parser.isSet(help)) {
        // The parser names the program by its path when there is an application object and by
        // a placeholder otherwise; the help names it as it is installed.
        const QString text = parser.helpText();
        // Everything after the first line of the parser's help is kept: its "Usage: ..." line is
        // dropped and USAGE takes its place; with no newline, indexOf gives -1 and the whole text
        // is kept.
        return {CommandLine::Action::Print,
                {},
                USAGE + text.mid(text.indexOf(u'\n') + 1) + OUTPUT + EXAMPLES + EXIT_STATUS,
                {}};
    }
    if (parser.isSet(version))
        return {CommandLine::Action::Print, {}, "tolvane " + PROGRAM_VERSION + "\n", {}};
    // Read for every remaining action, so a refused work option fails the window's start as well
    // as --reverse.
    WorkPlace place;
    if (const QString reason = read_work_options(parser, work, currentFolder, place);
        !reason.isEmpty())
        return fail(reason);

    if (parser.isSet(reverse.reverse)) {
        // The braces leave file and text empty and reverse default, for read_reverse_options to
        // fill.
        CommandLine command{CommandLine::Action::Reverse, {}, {}, {}};
        if (const QString reason =
                read_reverse_options(parser, reverse, currentFolder, command.reverse);
            !reason.isEmpty())
            return fail(reason);
        command.work = place;
        return command;
    }
    // Without --reverse, the first reverse option found in all() order is reported by its last
    // name, the long one for -o, -q and -y.
    for (const QCommandLineOption& option : reverse.all())
        if (parser.isSet(option))
            return fail(QString("--%1 goes with --reverse.").arg(option.names().back()));

    const QStringList files = parser.positionalArguments();
    // The window loads one video at most; none leaves file empty.
    if (files.size() > 1)
        return fail("only one file can be opened at a time.");
    return {CommandLine::Action::OpenWindow,
            files.isEmpty() ? QString() : absolute(currentFolder, files.front()),
            {},
            {},
            place};
}
