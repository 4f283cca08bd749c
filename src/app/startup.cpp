#include "app/startup.h"

#include "app/p_about.h"
#include "app/p_flash.h"
#include "app/p_main.h"
#include "app/program_icon.h"
#include "cli/cli_run.h"
#include "cli/commandline.h"
#include "common/program.h"
#include "job/joblock.h"
#include "job/p_batchaudioc.h"
#include "settings/p_setcrop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const CommandLine command = parse_command_line(arguments, QDir::currentPath());
    if (command.action == CommandLine::Action::Reverse)
        return run_reverse_jobs(command.reverse, argv[0]);
    if (command.action != CommandLine::Action::OpenWindow) {
        const bool failed = command.action == CommandLine::Action::Fail;
        std::fputs(command.text.toLocal8Bit().constData(), failed ? stderr : stdout);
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
    open_given_file(main, command.file);
    return app.exec();
}
