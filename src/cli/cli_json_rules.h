#pragma once
// The lines of --progress json: one JSON object a line, each with its "event". Paths are the
// file system's names; a byte of a name that is not UTF-8 is the escape "\udcXX" (Python's
// surrogateescape reads it back).

#include "cli/cli_rules.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// A job begins: job `job` of `jobs`, from `input` into `output`, taking the video's sound
// track `audioTrack` (none when it takes none).
QByteArray json_start(const QString& input, int job, int jobs, const QString& output,
                      std::optional<int> audioTrack);
// The job's stage and how far the whole job is, with the seconds left when there is an
// estimate ("seconds_left": null otherwise).
QByteArray json_progress(const QString& input, const QString& stage, int percent,
                         std::optional<int64_t> leftMs);
// How the job for `input` ended: "finished", "failed", "cancelled" or "skipped"; the output
// when it is known, what the user was told and the job's log when it did not finish (each
// null when there is none).
QByteArray json_result(const QString& input, JobOutcome outcome, const QString& output,
                       const QString& message, const QString& log, std::optional<int> audioTrack);
