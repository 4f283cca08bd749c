#include "cli/cli_signals.h"

#include "job/reverse_job.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

volatile std::sig_atomic_t caughtSignal = 0;
int wakeRead = -1, wakeWrite = -1;

// Only what is safe in a signal handler: a flag and a write to the pipe.
void on_signal(int number) {
    const int saved = errno;
    if (caughtSignal == 0)
        caughtSignal = number;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

} // namespace

CancelOnSignal::CancelOnSignal(ReverseJob& job) : job_(job) {
    caughtSignal = 0;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("tolvane: no pipe for the signals: %s", strerror(errno));
    wakeRead = fds[0];
    wakeWrite = fds[1];
    notifier_ = new QSocketNotifier(wakeRead, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CancelOnSignal::caught);

    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        sigaction(number, &action, nullptr);
}

CancelOnSignal::~CancelOnSignal() {
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
    delete notifier_;
    ::close(wakeRead);
    ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

int CancelOnSignal::received() const {
    return caughtSignal;
}

void CancelOnSignal::caught() {
    char bytes[16];
    while (::read(wakeRead, bytes, sizeof bytes) > 0) {
    }
    job_.cancel();
}

#include "moc_cli_signals.cpp"
