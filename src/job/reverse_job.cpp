// The road of a reverse job, stage by stage, and every way it ends early.
#include "job/reverse_job.h"

#include "common/helpers.h"
#include "common/program.h"
#include "common/workfolder.h"
#include "job/frame_renaming.h"
#include "job/job_view.h"
#include "job/plan_rules.h"
#include "job/stage_failure.h"
#include "platform/audio/audiofile.h"
#include "platform/ffmpeg/ffencoder.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/widgets/dialogs.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString EXTRACTING = QStringLiteral("Analyzing video, please wait......");
const QString EXTRACTING_UNDER_WAY = QStringLiteral("Reverse Video Header......");
const QString REVERSING_SOUND = QStringLiteral("Reverse Audio Header......");
const QString RENAMING = QStringLiteral("Reverse Video Container......");
const QString ASSEMBLING = QStringLiteral("Reverse Video Content......");
const QString PROCESS_ERROR = QStringLiteral("Process Error! Please try again!");

} // namespace

ReverseJob::ReverseJob(TFFEncoder& extraction, TFFEncoder& assembly, TAudioTransform2& transform,
                       JobView& view, QObject* parent)
    : QObject(parent), extraction_(extraction), assembly_(assembly), transform_(transform),
      view_(view) {}

QString ReverseJob::workFile(const QString& name) const {
    return work_folder() + u'/' + name;
}

// 1. The extraction.
bool ReverseJob::start(const JobPlan& plan) {
    plan_ = plan;
    outcome_ = Outcome::Running;
    cancelled_ = false;
    error_.clear();
    failure_.clear();
    writingPath_.clear();
    extractionUnderWay_ = false;
    log_.start(program_folder() + "logs", plan_.source, plan_.output);
    QDir().mkpath(work_folder());
    try {
        declareExtraction();
        startEncoder(extraction_, RunningEncoder::ffencoder, EXTRACTING, false);
    } catch (const std::exception&) {
        fail("Error", PROCESS_ERROR, MessageIcon::Error);
        return false;
    }
    return true;
}

void ReverseJob::extractionProgress(const TProgressInfo& info) {
    if (encoderProgress(info) && view_.Percent() > 0 && !extractionUnderWay_) {
        extractionUnderWay_ = true;
        view_.SetStageText(EXTRACTING_UNDER_WAY);
        emit stageTextChanged(EXTRACTING_UNDER_WAY);
    }
}

void ReverseJob::extractionEnded(const TTerminateInfo& info) {
    log_.taskEnded(info);
    if (info.Exception) {
        // The job cannot go on without what that task writes, so the others need not finish;
        // the first failure is the one shown.
        if (error_.isEmpty())
            error_ = stage_failure_text(info.ExceptionMsg, work_folder());
        extraction_.StopTasks(false);
        return;
    }
    if (info.TaskIndex >= 0 || !info.Finished)
        return;
    running_ = RunningEncoder::none;
    if (!cancelled_ && error_.isEmpty())
        error_ = extractedProblem();
    if (cancelled_ || !error_.isEmpty())
        return endStage();
    emit handOver(Step::ChooseSound);
}

// 2. The sound choice and the sound reversal.
void ReverseJob::chooseSound() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    if (!plan_.reversesSound())
        return emit handOver(Step::ShowRenaming);
    showStage(REVERSING_SOUND, false);
    emit handOver(Step::ReverseSound);
}

void ReverseJob::reverseSound() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    const bool written = plan_.boomerangLoops() > 0 ? joinBoomerangSound()
                                                    : transform_.Reverse(workFile("original.wav"),
                                                                         workFile("backward.wav"));
    if (!written)
        fail(APP_TITLE, stage_failure_text(transform_.LastError(), work_folder()),
             MessageIcon::Error);
}

void ReverseJob::soundProgress(int percent) {
    setPercent(percent);
}

void ReverseJob::soundReversed() {
    setPercent(100);
    emit handOver(Step::ShowRenaming);
}

// 3. The frame order reversal.
void ReverseJob::showRenaming() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    showStage(RENAMING, false);
    emit handOver(Step::RenameFrames);
}

void ReverseJob::renameFrames() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    const RenameResult result =
        rename_into_reverse_order(work_folder(), [this](int done, int count) {
            const int position = rename_percent(done, count);
            // Repaint only when the bar moves: thousands of frames, a hundred steps.
            if (position != view_.Percent()) {
                setPercent(position);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        });
    if (!result.folderFound)
        return fail("Error", "The work folder " + work_folder() + " is gone.", MessageIcon::Error);
    if (const QString problem = missing_images_problem(result.renamed, plan_); !problem.isEmpty())
        return fail("Error", problem, MessageIcon::Error);
    if (plan_.boomerangLoops() > 0)
        if (const QString problem = linkBoomerangImages(); !problem.isEmpty())
            return fail("Error", problem, MessageIcon::Error);
    emit handOver(Step::Assembly);
}

// 4. The assembly.
void ReverseJob::startAssembly() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    try {
        declareAssembly();
        startEncoder(assembly_, RunningEncoder::ffi2v, ASSEMBLING, true);
    } catch (const std::exception&) {
        fail("Error", PROCESS_ERROR, MessageIcon::Error);
    }
}

void ReverseJob::assemblyProgress(const TProgressInfo& info) {
    encoderProgress(info);
}

void ReverseJob::assemblyEnded(const TTerminateInfo& info) {
    log_.taskEnded(info);
    if (info.TaskIndex >= 0) {
        const QString failure = assemblyTaskEnded(info);
        if (error_.isEmpty())
            error_ = failure;
        return;
    }
    if (!info.Finished)
        return;
    running_ = RunningEncoder::none;
    const bool finished = !cancelled_ && error_.isEmpty();
    endStage();
    if (finished)
        emit handOver(Step::Finished);
}

// What the encoders' stages share.
void ReverseJob::startEncoder(TFFEncoder& encoder, RunningEncoder which, const QString& stage,
                              bool lastStage) {
    encoder.ThreadPriority = TThreadPriority::tpNormal;
    encoder.StartTask(3);
    taskProgress_.fill(0, encoder.TaskCount());
    running_ = which;
    error_.clear();
    showStage(stage, true, lastStage);
}

bool ReverseJob::encoderProgress(const TProgressInfo& info) {
    if (info.TaskIndex < 0 || info.TaskIndex >= taskProgress_.size())
        return false;
    taskProgress_[info.TaskIndex] = task_percent(info.CurrentDuration, info.TotalDuration);
    setPercent(average_percent(taskProgress_));
    return true;
}

void ReverseJob::showStage(const QString& text, bool cancellable, bool lastStage) {
    view_.ShowStage(text, cancellable, lastStage);
    log_.write("Stage: " + text);
    for (const TFFEncoder* encoder : {&extraction_, &assembly_})
        if (encoder->Running())
            for (int task = 0; task < encoder->TaskCount(); ++task)
                log_.command(fflibrary::ffmpegProgram(), encoder->TaskArguments(task));
    emit stageShown(text, lastStage);
    emit percentChanged(0);
}

void ReverseJob::setPercent(int percent) {
    view_.SetPercent(percent);
    emit percentChanged(percent);
}

// The ways out.
void ReverseJob::cancel() {
    if (outcome_ != Outcome::Running)
        return;
    cancelled_ = true;
    if (running_ == RunningEncoder::ffencoder)
        extraction_.StopTasks(true);
    else if (running_ == RunningEncoder::ffi2v)
        assembly_.StopTasks(true);
}

void ReverseJob::endStage() {
    if (!cancelled_ && !error_.isEmpty()) {
        failure_ = log_.failure(error_);
        DialogService::instance().message(view_.MessageOwner(), APP_TITLE, failure_,
                                          MessageIcon::Warning);
        return end(Outcome::Failed);
    }
    end(cancelled_ ? Outcome::Cancelled : Outcome::Finished);
}

void ReverseJob::fail(const QString& caption, const QString& failure, MessageIcon icon) {
    failure_ = log_.failure(failure);
    DialogService::instance().message(view_.MessageOwner(), caption, failure_, icon);
    end(Outcome::Failed);
}

void ReverseJob::end(Outcome outcome) {
    outcome_ = outcome;
    running_ = RunningEncoder::none;
    error_.clear();
    log_.finish(outcome == Outcome::Cancelled);
    view_.EndJob(work_folder());
    emit ended(outcome);
}

// compiled here rather than in the library's shared moc unit
#include "moc_reverse_job.cpp"
