#pragma once
// What a reverse job from the command line writes on standard error: every message box's text,
// and the progress dialog's stage, bar and progress line, read from the dialog as it shows
// them, whenever the bar moves and a few times a second. On a terminal the progress is one line
// that is redrawn; otherwise plain lines, one at every new stage and every tenth of it.

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdio>

class Tbatchaudioc;

class ProgressPrinter : public QObject {
    Q_OBJECT
  public:
    // `columns`: the terminal's width; 0 when `out` is not a terminal.
    ProgressPrinter(std::FILE* out, int columns);

    // Follows `dialog` while it is shown.
    void watch(const Tbatchaudioc& dialog);
    // `text` on lines of its own, after the progress line.
    void say(const QString& text);

  private:
    void poll();
    void write(const QString& text);
    void clearBar();

    std::FILE* out_;
    int columns_;
    const Tbatchaudioc* dialog_ = nullptr;
    QTimer poll_;
    QString bar_; // the progress line a terminal shows now
    QString stage_;
    int printedPercent_ = 0;
};

// The width of the terminal on file descriptor `fd`; 0 when it is not a terminal.
int terminal_columns(int fd);
