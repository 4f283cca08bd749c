#pragma once
// What --dry-run prints for a job: its plan and the ffmpeg commands the job would run, each as
// a shell reads it back, the same commands the job's log records when it runs. A job in pieces
// shows each piece's steps, then the join with the list of pieces it reads.

#include <QString>

struct JobPlan;

// The text for `plan`, whose work folder is `workFolder`; `sound` says which sound it takes.
// Empty, with `error` set, when a task's options cannot be used: the job would fail there.
QString dry_run_text(const JobPlan& plan, const QString& sound, const QString& workFolder,
                     QString& error);
