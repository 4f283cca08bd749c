#pragma once
// Ctrl+C (SIGINT) and SIGTERM cancel a reverse job from the command line as the progress
// dialog's Cancel button does: the handler only notes the signal and wakes the main thread,
// which presses Cancel while it is enabled. Cancel is disabled while the sound is reversed and
// the frames are renamed; the request then waits for the next stage that enables it. A stage
// whose Cancel was pressed but that goes on (the press came just after its tasks had ended) is
// cancelled again in the next one.

#include <QObject>
#include <QTimer>
#include <csignal>

class QSocketNotifier;
class Tbatchaudioc;

class CancelOnSignal : public QObject {
    Q_OBJECT
  public:
    // Catches the signals until destroyed; one at a time.
    explicit CancelOnSignal(Tbatchaudioc& dialog);
    ~CancelOnSignal() override;

    // The first signal caught; 0 while none came.
    int received() const;
    // A job begins: whether Cancel was pressed is counted from now.
    void beginJob() { pressed_ = false; }
    // True when Cancel was pressed since the job began.
    bool pressed() const { return pressed_; }

  private:
    void caught();
    void pressWhenEnabled();

    Tbatchaudioc& dialog_;
    QSocketNotifier* notifier_;
    QTimer retry_;
    bool pressed_ = false;
    bool pressedInStage_ = false; // Cancel has not been disabled since it was pressed
    bool pressing_ = false;       // Cancel waits for the stopped tasks and serves events meanwhile
};
