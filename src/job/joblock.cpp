/*
 * Each JobLock call, and the start-up cleanup, hands straight to the own-work-folder helpers.
 */
#include "job/joblock.h"

#include "common/file_names.h"
#include "common/own_work_folder.h"

JobLock::JobLock() = default;

bool JobLock::acquire() {
    if (!claim_own_work_folder())
        return false;
    // Only runs once the claim succeeds.
    remove_own_recorded_output();
    return true;
}

void JobLock::record_output(const QString& path) {
    record_own_output(file_system_bytes(path));
}

void JobLock::release() {
    drop_own_record_if_done();
}

int clear_stale_job(const QStringList& named) {
    return remove_ended_work_folders(named);
}
