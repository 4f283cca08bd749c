// The program's entry: the command line decides between the window and a reverse job without
// one. It is read before the window's toolkit starts, so that --help and --version need no
// display.
#include "app/startup.h"
#include "cli/cli_names.h"
#include "cli/cli_run.h"
#include "cli/cli_signals.h"
#include "cli/commandline.h"
#include "common/file_name_rules.h"
#include "common/file_names.h"
#include "common/work_place.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    const CommandLine command = parse_command_line(arguments_of(argc, argv), current_folder());
    set_work_place(command.work);
    // The cache folder's name, where files whose names are not UTF-8 get their aliases.
    QCoreApplication::setApplicationName("tolvane");
    if (command.action == CommandLine::Action::Reverse) {
        guard_standard_streams();
        return run_reverse_jobs(with_usable_paths(command.reverse), argv[0]);
    }
    if (command.action != CommandLine::Action::OpenWindow) {
        const bool failed = command.action == CommandLine::Action::Fail;
        std::fputs(bytes_of_name(command.text).constData(), failed ? stderr : stdout);
        return failed ? 2 : 0;
    }
    return run_window(argc, argv, usable_path(command.file));
}
