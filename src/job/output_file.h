#pragma once
// The assembly's output: written under a hidden name beside the chosen file, checked, and
// only then renamed over the chosen file.

#include "platform/ffmpeg/ffverify.h"

#include <QString>

// The hidden name for `output` with the given token: ".tolvane-" + token + the output's
// extension (FFmpeg picks the container by it), in the output's folder. Its length does not
// depend on the output's name, so every name the folder takes leaves room for it.
QString writing_name(const QString& output, const QString& token);
// writing_name with a random token of 8 letters and digits, naming no existing file.
QString new_writing_path(const QString& output);
// True for a file name that new_writing_path makes.
bool is_writing_name(const QString& fileName);

// Checks the finished file at `writing` and renames it over `chosen`. Returns what the user
// is told when either failed, and `writing` is gone then; empty on success.
QString put_in_place(const QString& writing, const QString& chosen,
                     const ffverify::Expected& expected);
