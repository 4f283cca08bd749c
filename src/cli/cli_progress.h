#pragma once
// What a reverse job from the command line writes on standard error: every message box's text,
// and the job's stage, bar and progress line (the percentage and the time left) as the job
// reports them. On a terminal the progress is one line that is redrawn; otherwise plain lines,
// one at every new stage and every tenth of it.

#include <QObject>
#include <QString>
#include <cstdio>

class ReverseJob;

class ProgressPrinter : public QObject {
    Q_OBJECT
  public:
    // `columns`: the terminal's width; 0 when `out` is not a terminal.
    ProgressPrinter(std::FILE* out, int columns);

    // Follows the stages and the progress of `job`.
    void watch(const ReverseJob& job);
    // `text` on lines of its own, after the progress line.
    void say(const QString& text);

  private:
    void stageShown(const QString& text);
    void stageTextChanged(const QString& text);
    void percentChanged(int percent);
    void write(const QString& text);
    void clearBar();

    std::FILE* out_;
    int columns_;
    const ReverseJob* job_ = nullptr;
    QString bar_; // the progress line a terminal shows now
    QString stage_;
    bool stagePrinted_ = false;
    int printedPercent_ = 0;
};

// The width of the terminal on file descriptor `fd`; 0 when it is not a terminal.
int terminal_columns(int fd);
