#pragma once
// The command-line job against FFmpeg's one-command reverse: `tolvane --reverse` run as a
// process, as a script or a job scheduler runs it, then `ffmpeg` with the reverse and areverse
// filters and the same output options, on the same input. Wall time, processor time and peak
// memory of each whole process tree.

#include "inputs.h"
#include "measured_ffmpeg.h"

#include <QString>
#include <QStringList>

struct CliCase {
    QString name;
    QString description; // of the input
    ClipRecipe clip;
    QString outputExtension; // ".mp4"
};

struct CliCaseResult {
    CliCase cliCase;
    bool ok = false; // the command-line job finished
    QString error;
    QStringList jobArgs, oneCommandArgs;
    MeasuredRun job;        // `peaks.children`: the program and its ffmpeg children
    MeasuredRun oneCommand; // ok false when it did not finish (see out_of_memory)
    int64_t oneCommandLimit = 0;
    int jobFrames = -1, oneCommandFrames = -1; // video packets written
    QString loadBefore, loadAfter;
};

// Runs the case, printing as it goes.
CliCaseResult run_cli_case(const CliCase& c);
