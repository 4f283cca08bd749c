#include "cli/cli_progress.h"

#include "cli/cli_rules.h"
#include "common/file_names.h"
#include "job/p_batchaudioc.h"

#include <QLabel>
#include <QProgressBar>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 100;
constexpr int kDefaultColumns = 80;
// Back to the line's start, and everything after the cursor erased.
const QString kEraseLine = QStringLiteral("\r\x1b[K");

} // namespace

int terminal_columns(int fd) {
    if (!isatty(fd))
        return 0;
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultColumns;
}

ProgressPrinter::ProgressPrinter(std::FILE* out, int columns) : out_(out), columns_(columns) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &ProgressPrinter::poll);
}

void ProgressPrinter::watch(const Tbatchaudioc& dialog) {
    dialog_ = &dialog;
    // A stage that takes less than the polling time still shows: each stage moves the bar.
    connect(dialog.progresstotal, &QProgressBar::valueChanged, this, &ProgressPrinter::poll);
    poll_.start();
}

void ProgressPrinter::say(const QString& text) {
    clearBar();
    write(text + u'\n');
}

void ProgressPrinter::write(const QString& text) {
    // Names that are not UTF-8 are written in their own bytes, as the user gave them.
    std::fputs(shown_bytes(text).constData(), out_);
    std::fflush(out_);
}

void ProgressPrinter::clearBar() {
    if (bar_.isEmpty())
        return;
    write(kEraseLine);
    bar_.clear();
}

void ProgressPrinter::poll() {
    if (!dialog_->isVisible()) {
        clearBar();
        stage_.clear();
        return;
    }
    const QString stage = dialog_->Label1->text().trimmed();
    const int percent = dialog_->progresstotal->value();
    QString detail = dialog_->label_progress->text();
    if (detail.isEmpty())
        detail = QString("%1 %").arg(percent);
    if (columns_ > 0) {
        const QString bar = terminal_progress_line(stage, percent, detail, columns_);
        if (bar != bar_) {
            write(kEraseLine + bar);
            bar_ = bar;
        }
        return;
    }
    if (stage != stage_ || plain_progress_due(printedPercent_, percent)) {
        write(stage + u' ' + detail + u'\n');
        stage_ = stage;
        printedPercent_ = percent;
    }
}

#include "moc_cli_progress.cpp"
