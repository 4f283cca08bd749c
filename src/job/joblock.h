#pragma once
// One reverse job at a time uses the work folder, across all running copies of the
// program: a lock file beside the work folder, held for the whole job. Beside the lock the
// job records the temporary output it writes, so that what a killed job left behind can be
// removed when the lock is next taken.

#include <QLockFile>
#include <QString>
#include <memory>

class JobLock {
  public:
    JobLock();
    // False when another copy holds the lock. Taking it removes the temporary output that a
    // job which did not end recorded.
    bool acquire();
    // Records the temporary output of the job; call before anything is written there.
    void record_output(const QString& path);
    // Ends the job: drops the record once its file is gone, and unlocks. A file still there
    // (the program quit while ffmpeg wrote it) stays recorded for the next taking of the lock.
    void release();

  private:
    std::unique_ptr<QLockFile> lock_;
};

// Run at start-up: when no copy of the program runs a job, empties the work folder and
// removes the recorded temporary output of a job that was killed. False when another copy
// runs a job; nothing is touched then.
bool clear_stale_job();
