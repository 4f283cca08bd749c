#pragma once
// A reverse job's hold on this copy's work folder (own_work_folder.h): taking it makes the
// folder, and beside the folder the job records the temporary output it writes, so that what a
// killed job left behind is removed by the next start. Jobs of other running copies have
// folders of their own and run at the same time.

#include <QString>
#include <QStringList>

class JobLock {
  public:
    JobLock();
    // Claims this copy's work folder. False when the cache folder cannot be created or written.
    // Taking it removes the temporary output that an earlier job of this copy left recorded.
    bool acquire();
    // Records the temporary output of the job; call before anything is written there.
    void record_output(const QString& path);
    // Ends the job: drops the record once its file is gone. A file still there (the program
    // quits while ffmpeg writes it) stays recorded until this copy ends.
    void release();
};

// Run at start-up: removes the work folders of copies of the program that have ended (killed,
// or the machine went down), with the temporary outputs their jobs recorded. Folders of
// running copies are left alone, and so are those that hold a file in `named` (what the command
// line names), which the job then refuses. Returns how many were removed.
int clear_stale_job(const QStringList& named = {});
