/*
 * Collects FFmpeg's log lines through fflog::send_messages_to from construction until destruction,
 * when an empty function replaces the collector. The callback, clear and writeTo share the list
 * and the count of lines left out under one mutex. At most kMostHeld lines are kept; any later
 * ones are only counted, and the count is reported as a closing line.
 */
#include "cli/cli_ffmpeg_log.h"

#include "job/job_log.h"
#include "platform/ffmpeg/fflogcapture.h"

namespace {

constexpr qsizetype kMostHeld = 10000;

} // namespace

FfmpegMessagesToLog::FfmpegMessagesToLog() {
    fflog::send_messages_to([this](const QString& line) {
        const std::lock_guard lock(mutex_);
        if (lines_.size() < kMostHeld)
            lines_ << line;
        else
            ++leftOut_;
    });
}

FfmpegMessagesToLog::~FfmpegMessagesToLog() {
    fflog::send_messages_to({});
}

void FfmpegMessagesToLog::clear() {
    const std::lock_guard lock(mutex_);
    lines_.clear();
    leftOut_ = 0;
}

void FfmpegMessagesToLog::writeTo(JobLog& log) {
    const std::lock_guard lock(mutex_);
    // With no lines, or a log that has no path, nothing is written and the held lines stay for a
    // later call.
    if (lines_.isEmpty() || log.path().isEmpty())
        return;
    QString text = "FFmpeg's messages while Tolvane read the video:\n" + lines_.join(u'\n');
    if (leftOut_ > 0)
        text += QString("\n(%1 more left out)").arg(leftOut_);
    log.write(text);
    // Once written, the lines are cleared so the next writeTo does not repeat them.
    lines_.clear();
    leftOut_ = 0;
}
