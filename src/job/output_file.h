#pragma once
// The assembly's output: written under a hidden name beside the chosen file, checked, and
// only then renamed over the chosen file.

#include "common/writing_names.h"
#include "platform/ffmpeg/ffverify.h"

#include <QString>

// Checks the finished file at `writing` and renames it over `chosen`. Returns what the user
// is told when either failed, and `writing` is gone then; empty on success.
QString put_in_place(const QString& writing, const QString& chosen,
                     const ffverify::Expected& expected);
