#pragma once
// What a path leads to, told without opening it: opening a named pipe waits for a writer,
// for good when none comes.

#include <QString>

// For a path that is there but leads to no plain file: "a folder", "a named pipe (FIFO)",
// "a socket" or "a device". Empty for a plain file, and for a path that leads nowhere.
QString special_file_kind(const QString& path);
