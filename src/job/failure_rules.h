#pragma once
// What the user is told when a stage of a reverse job fails.

#include <QString>

// True when a failure's text says that a disk is full, in FFmpeg's words or the system's.
bool says_disk_full(const QString& error);
// "The disk /mnt/x is full: Tolvane could not write to /mnt/x/videos."
QString disk_full_message(const QString& mountPoint, const QString& folder);
// The text with the hidden name the assembly writes under replaced by the chosen file's.
QString with_chosen_name(QString text, const QString& writingPath, const QString& chosenPath);
// The reversed video did not replace the chosen file: why ("the new file holds no sound",
// "Permission denied"), and what became of the chosen file (`existed`: it is there).
QString not_saved_message(const QString& chosenPath, const QString& why, bool existed);
