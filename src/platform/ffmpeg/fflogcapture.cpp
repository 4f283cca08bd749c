/*
 * Takes over FFmpeg's process-wide log callback. collect is installed while a capture runs or a
 * sink is set. It keeps the capturing thread's information-level text and hands every other
 * message to send. send either passes messages to av_log_default_callback or formats them and cuts
 * them into lines for the sink. Two mutexes guard separate state: capturing makes captures take
 * turns, and sending guards the sink, the partial line and the prefix state.
 */
#include "platform/ffmpeg/fflogcapture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace fflog {
namespace {

std::mutex capturing;
// thread_local, so information lines from other threads go on to send during a capture.
thread_local QByteArray* collected = nullptr;

std::mutex sending;
std::function<void(const QString&)> sink;
QByteArray unfinished; // of a line that later messages go on with
// Tells av_log_format_line2 whether the next text starts a line and needs a prefix; it is kept
// across calls because a line may arrive in pieces.
int printPrefix = 1;

void send(void* context, int level, const char* format, va_list args) {
    if (level > av_log_get_level())
        return;
    const std::lock_guard lock(sending);
    if (!sink)
        return av_log_default_callback(context, level, format, args);
    char text[1024];
    av_log_format_line2(context, level, format, args, text, sizeof text, &printPrefix);
    unfinished += text;
    // Only whole lines reach the sink; text after the last newline waits for a later message.
    for (qsizetype end = unfinished.indexOf('\n'); end >= 0; end = unfinished.indexOf('\n')) {
        sink(QString::fromUtf8(unfinished.left(end)));
        unfinished.remove(0, end + 1);
    }
}

void collect(void* context, int level, const char* format, va_list args) {
    if (!collected || level != AV_LOG_INFO) {
        send(context, level, format, args);
        return;
    }
    va_list copy;
    va_copy(copy, args);
    // Measured with a copy because args is read again below, and a va_list can be used only once.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return;
    const qsizetype at = collected->size();
    // One byte more for vsnprintf's terminating zero, which the next resize cuts off.
    collected->resize(at + length + 1);
    std::vsnprintf(collected->data() + at, size_t(length) + 1, format, args);
    collected->resize(at + length);
}

// Our callback stays installed exactly as long as this lives, also when the work throws.
struct Installed {
    explicit Installed(QByteArray* text) {
        collected = text;
        av_log_set_callback(collect);
    }
    ~Installed() {
        const std::lock_guard lock(sending);
        // Done under the sending lock so that send_messages_to cannot change the sink between the
        // check and the install.
        av_log_set_callback(sink ? collect : av_log_default_callback);
        collected = nullptr;
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

} // namespace

void send_messages_to(std::function<void(const QString& line)> to) {
    const std::lock_guard lock(sending);
    sink = std::move(to);
    unfinished.clear();
    av_log_set_callback(sink ? collect : av_log_default_callback);
}

QStringList capture_info(const std::function<void()>& work) {
    QByteArray text;
    {
        const std::lock_guard lock(capturing);
        const Installed installed(&text);
        work();
    }
    QStringList lines = QString::fromUtf8(text).split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace fflog
