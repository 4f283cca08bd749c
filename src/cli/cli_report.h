#pragma once
// What a run of --reverse tells, on which stream, in the mode the options chose:
//  - text: the progress, the sound taken, every message and the summary of a batch on standard
//    error, and the path of each reversed video on standard output;
//  - quiet: nothing for a job that finished; for one that did not, its messages;
//  - json: the start, progress and result of each job as JSON lines on standard output, and
//    on standard error what quiet shows there.
// A dry run's plans go to standard output. Messages are cut to their first and last lines on
// standard error; the job's log keeps all of them.

#include "cli/cli_progress.h"
#include "cli/cli_rules.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

class ReverseJob;

class RunReport : public QObject {
    Q_OBJECT
  public:
    enum class Mode { Text, Quiet, Json };
    // `errorColumns`: the width of the terminal on standard error, 0 when it is none.
    // With `dryRun`, a finished job is a plan, and no output is named.
    RunReport(Mode mode, bool dryRun, std::FILE* out, std::FILE* err, int errorColumns);

    // Follows the stages and the progress of `job`.
    void watch(const ReverseJob& job);

    // The job for `input`, number `index` (from 1) of `count`, begins.
    void beginInput(const QString& input, int index, int count);
    // A message of the job, as the window would show it.
    void say(const QString& text);
    // The job runs: into `output`, with this sound, and its log.
    void jobStarted(const QString& output, const QString& sound, std::optional<int> audioTrack,
                    const QString& log);
    // The dry run's plan of the job.
    void planned(const QString& plan);
    // How the job for the input ended; `output` when known.
    void endInput(JobOutcome outcome, const QString& output);
    // After several inputs: how many were reversed (with a dry run, would be), and which not.
    void summary(int count, const QStringList& notReversed, bool dryRun);

  private:
    void stageShown(const QString& text);
    void stageTextChanged(const QString& text);
    void percentChanged(int percent);
    void writeOut(const QByteArray& bytes);

    Mode mode_;
    bool dryRun_;
    std::FILE* out_;
    ProgressPrinter printer_;
    QString input_;
    int index_ = 1, count_ = 1;
    QString header_;   // "[2/5] input" of a batch
    QStringList held_; // the job's messages, until it is known whether it finished
    QString stage_;
    QString reportedStage_; // and the last stage and percentage in a JSON line
    int percent_ = -1;
    std::optional<int> audioTrack_;
    QString log_;
    QElapsedTimer jobClock_; // from the job's first stage
    const ReverseJob* job_ = nullptr;
};
