// The main window's shell: menus, moving the window by its background, dropped files and
// the start-up check for FFmpeg.
#include "app/browser.h"
#include "app/help_page.h"
#include "app/p_about.h"
#include "app/p_main.h"
#include "common/helpers.h"
#include "common/program.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/widgets/dialogs.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

// Each of the two encoders that lacks its FFmpeg libraries tries the system folder first, then the
// program's redist/ff folder. The first encoder that loads from neither shows an error and makes
// this return false, so the caller can stop before the window is used. On success the frame image
// is emptied and both preview images are filled black.
bool Tmain::FormCreate() {
    library_folder = system_folder();
    for (TFFEncoder* encoder : {FFencoder, FFi2v}) {
        if (encoder->LibrariesLoaded())
            continue;
        if (!encoder->LoadLibraries(library_folder) &&
            !encoder->LoadLibraries(QCoreApplication::applicationDirPath() + "/redist/ff")) {
            DialogService::instance().message(this, "", "load DLL error!", MessageIcon::Error);
            return false;
        }
    }
    frame_bitmap = QImage();
    Image_start->FillBlack();
    image_end->FillBlack();
    return true;
}

void Tmain::Exit1Click() {
    close();
}

void Tmain::HelpContents1Click() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString page = find_help_page(folder);
    // An empty result from find_help_page means no page was found; the message is built from the
    // folder that was searched.
    if (page.isEmpty())
        return DialogService::instance().message(this, "", missing_help_page_text(folder),
                                                 MessageIcon::Error);
    open_in_browser(this, QUrl::fromLocalFile(page),
                    "No web browser could be started to show the help page " + page + ".");
}

void Tmain::About1Click() {
    // Does nothing while no About dialog is set.
    if (about)
        about->exec();
}

void Tmain::startMoving() {
    // windowHandle() is null before the widget has a native window, and then no move starts.
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

// A press on the window's own background hands the move to the window system, so the frameless
// areas drag the window.
void Tmain::mousePressEvent(QMouseEvent* event) {
    startMoving();
    event->accept();
}

// For the objects this filter watches, presses on the four listed group boxes start a move and are
// consumed, so the boxes never see them. Every other event goes on to the base class.
bool Tmain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == split_group)
            return true; // the cut box does not move the window
        if (watched == GroupBox1 || watched == GroupBox2 || watched == GroupBox3 ||
            watched == GroupBox8) {
            startMoving();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Only drags that carry URLs are accepted; any other drag is refused, so no drop follows.
void Tmain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Tmain::dropEvent(QDropEvent* event) {
    QStringList paths;
    // URLs that are not local files are left out, so a drop of only remote URLs is still accepted
    // and loads nothing.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    // Loading may show messages: let the drop itself end first.
    QTimer::singleShot(0, this, [this, paths] { dropFiles(paths); });
}

void Tmain::dropFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        // Processing events before each file lets the window repaint and respond between the loads
        // of several dropped files.
        QCoreApplication::processEvents();
        load_videofile(path);
    }
}
