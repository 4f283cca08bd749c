#pragma once
// The progress of a reverse job as text on standard error, and the messages between it: on a
// terminal one line with a bar that is redrawn, otherwise plain lines, one at every new stage
// and every tenth of the percentage.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <optional>

class ProgressPrinter {
  public:
    // `columns`: the terminal's width; 0 when `out` is not a terminal.
    ProgressPrinter(std::FILE* out, int columns);

    // A stage begins, or its text changes.
    void stage(const QString& text);
    // How far the whole job is, and the time it still needs when there is an estimate.
    void percent(int percent, std::optional<int64_t> leftMs);
    // `text` on lines of its own, after the progress line.
    void say(const QString& text);
    // The job has ended: the progress line goes, or, with `keep`, stays as it was last drawn
    // (a cancelled job shows where it stopped) and the next text starts on a line of its own.
    void endLine(bool keep);

  private:
    void write(const QString& text);

    std::FILE* out_;
    int columns_;
    QString bar_; // the progress line a terminal shows now
    QString stage_;
    bool stagePrinted_ = false;
    int printedPercent_ = 0;
};

// The width of the terminal on file descriptor `fd`; 0 when it is not a terminal.
int terminal_columns(int fd);
