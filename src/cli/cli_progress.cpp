#include "cli/cli_progress.h"

#include "cli/cli_rules.h"
#include "common/file_names.h"
#include "job/progress_rules.h"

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

void ProgressPrinter::say(const QString& text) {
    endLine(false);
    write(text + u'\n');
}

void ProgressPrinter::write(const QString& text) {
    // Names that are not UTF-8 are written in their own bytes, as the user gave them.
    std::fputs(shown_bytes(text).constData(), out_);
    std::fflush(out_);
}

void ProgressPrinter::endLine(bool keep) {
    if (bar_.isEmpty())
        return;
    // Drawn again, over what the terminal echoed after it (the "^C" of Ctrl+C).
    write(kEraseLine + (keep ? bar_ + u'\n' : QString()));
    bar_.clear();
}

void ProgressPrinter::stage(const QString& text) {
    if (text.trimmed() == stage_)
        return;
    stage_ = text.trimmed();
    stagePrinted_ = false;
}

void ProgressPrinter::percent(int percent, std::optional<int64_t> leftMs) {
    if (stage_.isEmpty())
        return;
    // The time left is the whole job's, as the percentage is.
    const QString detail = progress_line(percent, leftMs);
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
