/*
 * Opens a page by running xdg-open as a QProcess whose signals report how it ended, falling back
 * to QDesktopServices when xdg-open is not found. Every failure goes through one tell lambda,
 * which shows the message only while the owning window still exists, tracked by a QPointer. The
 * process deletes itself once it fails to start or has finished.
 */
#include "app/browser.h"

#include "app/browser_rules.h"
#include "platform/widgets/dialogs.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

void open_in_browser(QWidget* owner, const QUrl& page, const QString& failure) {
    const QPointer<QWidget> window(owner);
    const auto tell = [window, failure](const QString& reason) {
        // The process may report long after the call, when the window is gone, so nothing is shown
        // then.
        if (window)
            DialogService::instance().message(window, "", failure + "\n\n" + reason,
                                              MessageIcon::Error);
    };
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        // The fallback only says whether it worked, so the reason given is that xdg-open is
        // missing.
        if (!QDesktopServices::openUrl(page))
            tell("xdg-open is not installed.");
        return;
    }
    // No parent: the process must outlive the window when the browser is still open.
    auto* process = new QProcess;
    process->setProgram(opener);
    // Fully encoded, so spaces and other characters in the address reach xdg-open inside one
    // argument.
    process->setArguments({page.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    // Standard error stays a pipe, so the finished handler can read what xdg-open wrote there.
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, tell](QProcess::ProcessError error) {
                         // Other errors such as a crash are followed by finished, which reports
                         // them and deletes the process; a process that failed to start gets no
                         // finished signal, so it is reported and deleted here.
                         if (error != QProcess::FailedToStart)
                             return;
                         tell("xdg-open could not be started: " + process->errorString());
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, tell](int exitCode, QProcess::ExitStatus status) {
                         // What it wrote on the way, which says more than its code.
                         const QString said =
                             QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                         const QString more = said.isEmpty() ? QString() : "\n\n" + said;
                         // A normal exit with code 0 is a success and shows nothing.
                         if (status == QProcess::CrashExit)
                             tell("xdg-open ended abnormally." + more);
                         else if (exitCode != 0)
                             tell(xdg_open_reason(exitCode) + more);
                         process->deleteLater();
                     });
    process->start();
}
