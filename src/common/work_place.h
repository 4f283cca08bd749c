#pragma once
// Where this copy of the program keeps its work folder and what the folder may take. Users point
// it at a bigger disk with --work-folder or the environment variable TOLVANE_WORK_FOLDER; the
// command line can also limit its size and ask for a job in pieces.

#include <QString>
#include <cstdint>

struct WorkPlace {
    QString folder;         // where the work folders go; empty: TOLVANE_WORK_FOLDER, else the cache
    int64_t limitBytes = 0; // what the work folder may take at most; 0: its disk's free space
    bool alwaysInPieces = false; // every job in pieces, also where its pictures fit at once
};

// Set once from the command line, before any job.
void set_work_place(const WorkPlace& place);
// As set, with the folder taken from TOLVANE_WORK_FOLDER when the command line gave none.
WorkPlace work_place();
// The environment variable that names the folder.
inline constexpr const char* kWorkFolderVariable = "TOLVANE_WORK_FOLDER";
