#pragma once
// Each running copy of the program (a window, or a command line running its jobs one after
// the other) has a work folder of its own under the work folders' root, so that jobs run side
// by side and never touch each other's files. A lock file beside the folder is locked for the
// copy's whole life; the kernel lets go of it however the copy ends, so a folder whose lock
// can be taken belongs to a copy that has ended, whatever the lock file holds. The copy removes
// its folder when it ends; the next start removes the folders of copies that were killed.

#include <QByteArray>
#include <QString>
#include <QStringList>

// This copy's work folder's name, fixed for its life.
QString own_work_folder_name();
// Creates the root, locks this copy's lock file and creates its work folder; again after the
// cache folder was moved or removed. False when the cache folder cannot be created or written.
bool claim_own_work_folder();
// The folder beside the work folder for links to files whose names are not UTF-8, created on
// demand; empty when it cannot be.
QString own_names_folder();

// Records the temporary output of this copy's job by its file system path.
void record_own_output(const QByteArray& path);
// Removes the recorded temporary output when it is still there, and the record.
void remove_own_recorded_output();
// Drops the record once its file is gone. A file still there (the program is quitting while
// ffmpeg writes it) stays recorded until the copy ends.
void drop_own_record_if_done();

// Removes the work folders of copies of the program that have ended, with what beside them
// belongs to them and the temporary output each recorded. Returns how many. A copy whose
// entries hold one of the `named` paths (files the user named for this start), or whose record
// names one of them, is left for a later start: the job refuses such a file, and the user must
// find it where it was.
int remove_ended_work_folders(const QStringList& named = {});
