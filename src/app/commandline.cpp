#include "app/commandline.h"

#include "app/shell.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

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
const QStringList TOOLKIT_FLAGS{"widgetcount", "nograb", "dograb", "sync"};

CommandLine fail(const QString& reason) {
    return {CommandLine::Action::Fail,
            {},
            "tolvane: " + reason + "\nTry 'tolvane --help' for more information.\n"};
}

} // namespace

CommandLine parse_command_line(const QStringList& arguments, const QString& currentFolder) {
    QCommandLineParser parser;
    // "-platform xcb" as the toolkit writes its options; "-h" and "-v" stay what they are.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription("Tolvane makes a video play backwards.");
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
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
    parser.addPositionalArgument("file", "The video to load when the window opens.", "[file]");

    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        // The parser names the program by its path when there is an application object and by
        // a placeholder otherwise; the help names it as it is installed.
        QString text = parser.helpText();
        text = "Usage: tolvane [options] [file]" + text.mid(text.indexOf(u'\n'));
        return {CommandLine::Action::Print, {}, text};
    }
    if (parser.isSet(version))
        return {CommandLine::Action::Print, {}, "tolvane " + PROGRAM_VERSION + "\n"};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return fail("only one file can be opened at a time.");
    if (files.isEmpty())
        return {};
    return {CommandLine::Action::OpenWindow,
            QDir::cleanPath(QDir(currentFolder).absoluteFilePath(files.front())),
            {}};
}
