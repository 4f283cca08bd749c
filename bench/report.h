/*
 * Holds every benchmark's results from one run for the Markdown report; an empty vector or an
 * unset optional leaves its section or row out.
 */
#pragma once
// The Markdown tables of a run, for docs/performance.md.

#include "audio_bench.h"
#include "cli_case.h"
#include "job_case.h"
#include "pieces_case.h"
#include "rename_bench.h"
#include "scrub_bench.h"

#include <QString>
#include <QVector>
#include <optional>

struct RunResults {
    QString machine;
    QVector<JobCaseResult> jobs;
    QVector<CliCaseResult> cliJobs;
    QVector<PiecesCaseResult> pieces;
    std::optional<AudioBenchResult> audio;
    std::optional<RenameBenchResult> rename;
    std::optional<ScrubBenchResult> scrub;
};

QString markdown_report(const RunResults& results);
