#pragma once
// The text shown when a stage of a reverse job fails.

#include <QString>

// `error` as reported, or, when it says a disk is full, which disk it is and the folder that
// the stage was writing into.
QString stage_failure_text(const QString& error, const QString& folder);
