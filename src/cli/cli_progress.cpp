#include "cli/cli_progress.h"

#include "cli/cli_rules.h"
#include "common/file_names.h"
#include "job/progress_rules.h"
#include "job/reverse_job.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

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

ProgressPrinter::ProgressPrinter(std::FILE* out, int columns) : out_(out), columns_(columns) {}

void ProgressPrinter::watch(const ReverseJob& job) {
    job_ = &job;
    connect(&job, &ReverseJob::stageShown, this, &ProgressPrinter::stageShown);
    connect(&job, &ReverseJob::stageTextChanged, this, &ProgressPrinter::stageTextChanged);
    connect(&job, &ReverseJob::percentChanged, this, &ProgressPrinter::percentChanged);
    connect(&job, &ReverseJob::ended, this, [this] {
        clearBar();
        stage_.clear();
    });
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

void ProgressPrinter::stageShown(const QString& text) {
    stage_ = text.trimmed();
    stagePrinted_ = false;
}

void ProgressPrinter::stageTextChanged(const QString& text) {
    stage_ = text.trimmed();
    stagePrinted_ = false;
}

void ProgressPrinter::percentChanged(int percent) {
    if (stage_.isEmpty())
        return;
    const QString detail = progress_line(percent, job_->timeLeftMs());
    if (columns_ > 0) {
        const QString bar = terminal_progress_line(stage_, percent, detail, columns_);
        if (bar != bar_) {
            write(kEraseLine + bar);
            bar_ = bar;
        }
        return;
    }
    if (!stagePrinted_ || plain_progress_due(printedPercent_, percent)) {
        write(stage_ + u' ' + detail + u'\n');
        stagePrinted_ = true;
        printedPercent_ = percent;
    }
}

#include "moc_cli_progress.cpp"
