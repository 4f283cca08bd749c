#include "app/startup.h"

#include "app/p_about.h"
#include "app/p_flash.h"
#include "app/p_main.h"
#include "app/program_icon.h"
#include "common/program.h"
#include "job/joblock.h"
#include "job/p_batchaudioc.h"
#include "settings/p_setcrop.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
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

int run_window(int argc, char** argv, const QString& file) {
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
    open_given_file(main, file);
    return app.exec();
}
