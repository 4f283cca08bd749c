#include "app/startup.h"

#include "app/p_about.h"
#include "app/p_flash.h"
#include "app/p_main.h"
#include "app/program_icon.h"
#include "cli/cli_names.h"
#include "cli/cli_run.h"
#include "cli/cli_signals.h"
#include "cli/commandline.h"
#include "common/file_name_rules.h"
#include "common/file_names.h"
#include "common/program.h"
#include "common/work_place.h"
#include "job/joblock.h"
#include "job/p_batchaudioc.h"
#include "settings/p_setcrop.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>

static void centre(QWidget& window) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
}

void open_given_file(Tmain& main, const QString& path) {
    if (path.isEmpty())
        return;
    QTimer::singleShot(0, &main, [&main, path] { main.dropFiles({path}); });
}

int run_tolvane(int argc, char** argv) {
    // Read before the window's toolkit starts, so that --help and --version need no display.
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

    QApplication app(argc, argv);
    QApplication::setApplicationName("tolvane");
    QApplication::setApplicationVersion(PROGRAM_VERSION);
    // Ties the window to its desktop entry (its icon in docks and task bars on Wayland).
    QGuiApplication::setDesktopFileName("org.tolvane.Tolvane");
    QApplication::setWindowIcon(program_icon());
    auto flash = std::make_unique<Tflash>();
    centre(*flash);
    flash->ShowPainted();

    // What a copy of the program that was killed during a job left behind.
    clear_stale_job();

    Tmain main;
    if (!main.FormCreate())
        return 1;
    Tbatchaudioc batchaudioc(&main);
    Tabout about(&main);
    Tsetcrop setcrop(&main);
    main.SetDialogs(&batchaudioc, &about, &setcrop);

    flash.reset();
    main.adjustSize();
    centre(main);
    main.show();
    open_given_file(main, usable_path(command.file));
    return app.exec();
}
