#pragma once
// What the program is asked to do on its command line.

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action {
        OpenWindow, // start the window, loading `file` when one is given
        Print,      // print `text` on standard output and end with 0 (--help, --version)
        Fail,       // print `text` on standard error and end with 2
    };
    Action action = Action::OpenWindow;
    QString file; // absolute path of the video to load; empty: none
    QString text;
};

// `arguments` as the program received them, the program's name first. A relative file is taken
// from `currentFolder`. The toolkit's own options ("-platform xcb", "-style fusion", ...) are
// accepted and left to the toolkit.
CommandLine parse_command_line(const QStringList& arguments, const QString& currentFolder);
