#pragma once
// What the program is asked to do on its command line.

#include "cli/cli_rules.h"
#include "common/work_place.h"

#include <QString>
#include <QStringList>
#include <optional>

// A reverse job without a window: the window's controls as the options set them.
struct ReverseRequest {
    enum class Sound {
        AsLoaded, // what loading the video chooses: its own sound, or none
        Mute,
        Original,
        Reverse,
        File, // `soundFile`
    };
    QStringList inputs;          // absolute paths
    QString output;              // absolute path of the output, or of the folder for the outputs
    bool outputIsFolder = false; // written with a trailing separator
    Sound sound = Sound::AsLoaded;
    QString soundFile; // absolute
    std::optional<int> volume, tempo, motion;
    std::optional<VideoPosition> start, end;
    std::optional<FrameSize> size;
    bool pad = false;
    bool keepRatio = false;
    std::optional<CropArea> crop;
    bool overwrite = false;
    int boomerang = 0;             // forward, then backward, this many times; 0: backward only
    std::optional<int> audioTrack; // the video's sound track the job takes, 1 for the first
    QString inputsFrom;            // absolute path of a list of inputs, one a line; "-": stdin
    bool dryRun = false;           // print each job's plan and commands, run nothing
    bool quiet = false;            // say nothing unless a job was not reversed
    bool jsonProgress = false;     // progress and results as JSON lines on standard output
};

struct CommandLine {
    enum class Action {
        OpenWindow, // start the window, loading `file` when one is given
        Print,      // print `text` on standard output and end with 0 (--help, --version)
        Fail,       // print `text` on standard error and end with 2
        Reverse,    // run `reverse` without a window
    };
    Action action = Action::OpenWindow;
    QString file; // absolute path of the video to load; empty: none
    QString text;
    ReverseRequest reverse;
    WorkPlace work; // the work folder's place and limit, for the window as for --reverse
};

// `arguments` as the program received them, the program's name first. A relative file is taken
// from `currentFolder`. The toolkit's own options ("-platform xcb", "-style fusion", ...) are
// accepted and left to the toolkit.
CommandLine parse_command_line(const QStringList& arguments, const QString& currentFolder);
