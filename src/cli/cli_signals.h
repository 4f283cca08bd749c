#pragma once
// Ctrl+C (SIGINT), SIGTERM and a closed terminal (SIGHUP) cancel a reverse job from the command
// line as the progress dialog's Cancel button does: the handler only notes the signal and wakes the
// main thread, which presses Cancel while it is enabled. Cancel is disabled while the sound is
// reversed and the frames are renamed; the request then waits for the next stage that enables it. A
// stage whose Cancel was pressed but that goes on (the press came just after its tasks had ended)
// is cancelled again in the next one.

#include <QObject>
#include <QTimer>
#include <csignal>

// A closed standard output or error never ends a job: the descriptors 0 to 2 that are closed
// at the start are opened on /dev/null, so that no file the program opens takes their place
// and receives its messages, and writing to a pipe whose reader has gone (`2>&1 | head -1`)
// fails quietly instead of raising SIGPIPE. For the whole run; call before anything is opened.
void guard_standard_streams();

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
