#pragma once
// Ctrl+C (SIGINT) and SIGTERM cancel a reverse job from the command line: the handler only
// notes the signal and wakes the main thread, which cancels the running job. The job stops its
// running encoder at once; while the sound is reversed or the frames are renamed, it ends
// before its next stage.

#include <QObject>
#include <csignal>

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
