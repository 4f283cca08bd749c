/*
 * Turns a reverse job's events into text or JSON lines for one run. The caller calls beginInput
 * for each input, then say, jobStarted or planned while it runs, endInput when it ends, and
 * summary after a batch. watch connects the job's stage and percent signals to private slots,
 * which start a clock at the first stage and pass progress to the ProgressPrinter in text mode, or
 * write a JSON progress line when something moved. In quiet and JSON modes, messages wait in held_
 * until endInput knows the outcome, and they reach standard error only for a job that did not
 * finish.
 */
#include "cli/cli_report.h"

#include "cli/cli_json_rules.h"
#include "common/file_names.h"
#include "job/progress_rules.h"
#include "job/reverse_job.h"

namespace {

// A message longer than this shows its first and last lines on standard error.
constexpr int kMessageLines = 20;

} // namespace

// Outside text mode the printer gets 0 columns, so standard error there carries plain message
// lines and never a redrawn bar.
RunReport::RunReport(Mode mode, bool dryRun, std::FILE* out, std::FILE* err, int errorColumns)
    : mode_(mode), dryRun_(dryRun), out_(out),
      printer_(err, mode == Mode::Text ? errorColumns : 0) {}

void RunReport::watch(const ReverseJob& job) {
    // Kept so that stageTextChanged can ask the job for its current percentage.
    job_ = &job;
    connect(&job, &ReverseJob::stageShown, this, &RunReport::stageShown);
    connect(&job, &ReverseJob::stageTextChanged, this, &RunReport::stageTextChanged);
    connect(&job, &ReverseJob::percentChanged, this, &RunReport::percentChanged);
    // On any end the bar is wiped, or kept for a cancelled job, and the stage is forgotten, so a
    // percentChanged arriving before the next stage prints nothing.
    connect(&job, &ReverseJob::ended, this, [this](ReverseJob::Outcome outcome) {
        printer_.endLine(outcome == ReverseJob::Outcome::Cancelled);
        printer_.stage({});
        stage_.clear();
    });
}

void RunReport::writeOut(const QByteArray& bytes) {
    std::fputs(bytes.constData(), out_);
    std::fflush(out_);
}

void RunReport::beginInput(const QString& input, int index, int count) {
    input_ = input;
    index_ = index;
    count_ = count;
    // Only a batch gets a header: input 2 of 5 gives "[2/5] input". A single input leaves it
    // empty, and nothing is printed for it.
    header_ = count > 1 ? QString("[%1/%2] %3").arg(index).arg(count).arg(input) : QString();
    held_.clear();
    stage_.clear();
    percent_ = -1;
    audioTrack_.reset();
    log_.clear();
    // Invalidated so that the next stageShown restarts it. The time left is measured from the
    // job's first stage, not from beginInput.
    jobClock_.invalidate();
    if (mode_ == Mode::Text && !header_.isEmpty())
        printer_.say(header_);
}

void RunReport::say(const QString& text) {
    if (mode_ == Mode::Text)
        printer_.say(shortened_message(text, kMessageLines));
    else
        held_ << text;
}

void RunReport::jobStarted(const QString& output, const QString& sound,
                           std::optional<int> audioTrack, const QString& log) {
    audioTrack_ = audioTrack;
    log_ = log;
    // Quiet mode tells nothing when a job starts. JSON writes a start line with the names as the
    // user gave them.
    if (mode_ == Mode::Text)
        printer_.say("Sound: " + sound);
    else if (mode_ == Mode::Json)
        writeOut(
            json_start(original_name(input_), index_, count_, original_name(output), audioTrack));
}

void RunReport::planned(const QString& plan) {
    if (mode_ != Mode::Quiet)
        writeOut(shown_bytes(plan));
}

void RunReport::stageShown(const QString& text) {
    if (!jobClock_.isValid())
        jobClock_.start();
    stage_ = text.trimmed();
    printer_.stage(stage_);
}

void RunReport::stageTextChanged(const QString& text) {
    stageShown(text);
    // The new text is told even where the whole job's percentage does not move under it.
    percentChanged(job_->percent());
}

void RunReport::percentChanged(int percent) {
    // Progress that arrives before any stage, or after the job ended, is dropped.
    if (stage_.isEmpty())
        return;
    const std::optional<int64_t> left = time_left_ms(jobClock_.elapsed(), percent);
    if (mode_ == Mode::Text) {
        printer_.percent(percent, left);
    } else if (mode_ == Mode::Json && (percent != percent_ || stage_ != reportedStage_)) {
        writeOut(json_progress(original_name(input_), stage_, percent, left));
        percent_ = percent;
        reportedStage_ = stage_;
    }
}

void RunReport::endInput(JobOutcome outcome, const QString& output) {
    const bool finished = outcome == JobOutcome::Finished;
    if (mode_ == Mode::Text) {
        // A dry run that finished prints nothing more here, because its plan already went out
        // through planned. In text mode a failure's messages were printed as they came.
        if (finished && !dryRun_)
            writeOut(shown_bytes(output) + '\n');
        else if (outcome == JobOutcome::Cancelled)
            printer_.say("Cancelled.");
    } else if (!finished) {
        // What quiet holds back is only for jobs that finished.
        if (!header_.isEmpty() && (!held_.isEmpty() || outcome == JobOutcome::Cancelled))
            printer_.say(header_);
        // Each held message is cut to its first and last lines and printed below the batch header.
        for (const QString& message : held_)
            printer_.say(shortened_message(message, kMessageLines));
        if (outcome == JobOutcome::Cancelled)
            printer_.say("Cancelled.");
    }
    // The JSON result carries the held messages, joined by blank lines, and the log path only when
    // the job did not finish. A finished job gets empty text for both.
    if (mode_ == Mode::Json)
        writeOut(
            json_result(original_name(input_), outcome, original_name(output),
                        finished ? QString() : shortened_message(held_.join("\n\n"), kMessageLines),
                        finished ? QString() : original_name(log_), audioTrack_));
}

void RunReport::summary(int count, const QStringList& notReversed, bool dryRun) {
    if (mode_ != Mode::Text && notReversed.isEmpty())
        return;
    // For 5 inputs with 2 not reversed, the line reads "3 of 5 videos reversed. Not reversed: a,
    // b".
    QString line = QString("tolvane: %1 of %2 videos %3.")
                       .arg(count - notReversed.size())
                       .arg(count)
                       .arg(dryRun ? "would be reversed" : "reversed");
    if (!notReversed.isEmpty())
        line += " Not reversed: " + notReversed.join(", ");
    printer_.say(line);
}

#include "moc_cli_report.cpp"
