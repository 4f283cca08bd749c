#pragma once
// FFmpeg's own messages while the command line reverses its videos (decoding a damaged video
// gives thousands of them) go to the log of the job, not to standard error: those from loading
// and checking the video once its job has begun, those during the job as it runs.

#include <QStringList>
#include <mutex>

class JobLog;

class FfmpegMessagesToLog {
  public:
    FfmpegMessagesToLog();
    ~FfmpegMessagesToLog();
    FfmpegMessagesToLog(const FfmpegMessagesToLog&) = delete;
    FfmpegMessagesToLog& operator=(const FfmpegMessagesToLog&) = delete;

    // A new video: what came before is not its own.
    void clear();
    // Writes the messages held so far into `log` when it is open, and holds them otherwise.
    void writeTo(JobLog& log);

  private:
    std::mutex mutex_;
    QStringList lines_;
    qsizetype leftOut_ = 0; // beyond the most that are held
};
