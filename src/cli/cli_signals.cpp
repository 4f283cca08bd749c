#include "cli/cli_signals.h"

#include "job/reverse_job.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A closed terminal (SIGHUP) is taken as SIGTERM.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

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

// A write to a pipe whose reader has gone fails with EPIPE instead of ending the program.
// Unlike an ignored signal, a caught one is back at its default in the programs started later.
void on_broken_pipe(int) {}

} // namespace

void guard_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    struct sigaction action {};
    action.sa_handler = on_broken_pipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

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
