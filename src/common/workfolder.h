#pragma once
// The work folder of this copy's reverse jobs and the routines that test and empty it.

#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

// The controls of the progress dialog that clearing drives.
struct ProgressControls {
    QDialog* form = nullptr;
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* button = nullptr;
};

// Where every running copy of the program has its work folder: program_folder() + "tmp", or
// the folder "tolvane" in the work place's folder (work_place.h), a folder of its own so that
// nothing else in a shared folder such as /tmp is ever taken for the program's.
QString work_folders_root();
// This copy's work folder, without a trailing separator: a folder of its own under the root
// (see own_work_folder.h). It exists once a job has claimed it.
QString work_folder();
// True when the folder holds nothing, also when it is missing or unreadable.
bool folder_is_empty(const QString& path);
// Deletes the folder's files (subfolders are emptied and kept), moving the bar one step per
// entry, then closes the dialog. Never follows a symlink: a link in the folder is deleted, not
// what it leads to, and a folder that is itself a link is not emptied. Always true.
bool clear_folder(const QString& path, const ProgressControls& progress);
// The work folder, of this copy or of another, in which `path` or the file it leads to lies:
// every job empties its work folder, and a start removes those of copies that have ended.
// Empty when it lies in none.
QString work_folder_holding(const QString& path);
