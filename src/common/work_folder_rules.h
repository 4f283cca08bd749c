#pragma once
// The names under the work folders' root, "tmp" in the cache folder. Each running copy of the
// program has a work folder "<pid>-<token>" of its own, and beside it files of the same name:
// ".lock" (locked while the copy runs), ".output" (the temporary output its job writes) and
// ".names" (links to files whose names are not UTF-8). Nothing else there is the program's.

#include <QString>

enum class WorkEntry {
    None,   // not the program's
    Folder, // the work folder
    Lock,
    Record,        // the temporary output's record
    RecordWriting, // the record while it is written
    Names,
};

// The work folder's name for a process and a token of 8 lower-case letters and digits.
QString own_folder_name(qint64 pid, const QString& token);
// What an entry of the root is, and the work folder it belongs to (empty for None).
WorkEntry work_entry_kind(const QString& name, QString* owner = nullptr);
// The name of `kind`'s entry for the work folder `owner`.
QString work_entry_name(const QString& owner, WorkEntry kind);
// The work folder whose entries in the root hold `path` (an entry itself, or anything below one);
// both paths canonical. Empty when the path lies in none.
QString owner_holding(const QString& path, const QString& root);
