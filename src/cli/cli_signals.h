#pragma once
// Ctrl+C (SIGINT), SIGTERM and a closed terminal (SIGHUP) cancel a reverse job from the command
// line: the handler only notes the signal and wakes the main thread, which cancels the running
// job. The job stops its running encoder at once; while the sound is reversed or the frames
// are renamed, it ends before its next stage.

#include <QObject>
#include <csignal>

// A closed standard output or error never ends a job: the descriptors 0 to 2 that are closed
// at the start are opened on /dev/null, so that no file the program opens takes their place
// and receives its messages, and writing to a pipe whose reader has gone (`2>&1 | head -1`)
// fails quietly instead of raising SIGPIPE. For the whole run; call before anything is opened.
void guard_standard_streams();

class QSocketNotifier;
class ReverseJob;

class CancelOnSignal : public QObject {
    Q_OBJECT
  public:
    // Catches the signals until destroyed; one at a time.
    explicit CancelOnSignal(ReverseJob& job);
    ~CancelOnSignal() override;

    // The first signal caught; 0 while none came.
    int received() const;

  private:
    void caught();

    ReverseJob& job_;
    QSocketNotifier* notifier_;
};
