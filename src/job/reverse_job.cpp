// The road of a reverse job, stage by stage, and every way it ends early.
#include "job/reverse_job.h"

#include "common/helpers.h"
#include "common/program.h"
#include "common/workfolder.h"
#include "job/frame_renaming.h"
#include "job/job_view.h"
#include "job/piece_rules.h"
#include "job/plan_rules.h"
#include "job/stage_failure.h"
#include "platform/audio/audiofile.h"
#include "platform/ffmpeg/ffencoder.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/widgets/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Each stage text is shown in the view and logged as "Stage: " plus the text. EXTRACTING_UNDER_WAY
// replaces EXTRACTING once the extraction reports progress.
const QString EXTRACTING = QStringLiteral("Analyzing video, please wait......");
const QString EXTRACTING_UNDER_WAY = QStringLiteral("Reverse Video Header......");
const QString REVERSING_SOUND = QStringLiteral("Reverse Audio Header......");
const QString RENAMING = QStringLiteral("Reverse Video Container......");
const QString ASSEMBLING = QStringLiteral("Reverse Video Content......");
const QString PROCESS_ERROR = QStringLiteral("Process Error! Please try again!");

// Pictures encoded per piece are the piece's planned output pictures when the job is in pieces and
// that count is positive. Otherwise they are the piece's share of the planned maximum: 1000 of
// 2000 pictures with picturesMax 4000 gives 2000. The max with 1 keeps a plan without pictures
// from dividing by zero.
ProgressFacts progress_facts(const JobPlan& plan) {
    ProgressFacts facts;
    for (int piece = 0; piece < plan.pieceCount(); ++piece) {
        const int64_t pictures = plan.extractionOf(piece).frames;
        facts.piecePictures << pictures;
        const int64_t encoded = plan.inPieces() ? plan.pieces[piece].outputPictures : 0;
        facts.pieceEncodings << (encoded > 0 ? encoded
                                             : pictures * plan.planned.picturesMax /
                                                   std::max<int64_t>(1, plan.pictures()));
    }
    facts.extractsSound = plan.extractsSound();
    facts.reversesSound = plan.settings.sound == SoundSource::Reverse;
    // Both the encoding cost and whether the join copies follow from the output's video codec
    // alone.
    facts.encodeCost = encode_cost(plan.outputPictures.videoCodec);
    facts.joinCopies = joins_by_copy(plan.outputPictures.videoCodec);
    return facts;
}

} // namespace

// Keeps references only, so both encoders, the transform and the view must outlive the job.
ReverseJob::ReverseJob(TFFEncoder& extraction, TFFEncoder& assembly, TAudioTransform2& transform,
                       JobView& view, QObject* parent)
    : QObject(parent), extraction_(extraction), assembly_(assembly), transform_(transform),
      view_(view) {}

QString ReverseJob::workFile(const QString& name) const {
    return work_folder() + u'/' + name;
}

// 1. The extraction.
bool ReverseJob::start(const JobPlan& plan) {
    // Every per-job field is reset here, so one ReverseJob can run job after job.
    plan_ = plan;
    outcome_ = Outcome::Running;
    cancelled_ = false;
    error_.clear();
    failure_.clear();
    writingPath_.clear();
    piece_ = 0;
    // The weighted parts are built once per job; part_ only moves forward through them, in
    // enterPart.
    parts_ = job_parts(progress_facts(plan_));
    part_ = 0;
    percent_ = 0;
    clock_.start();
    log_.start(program_folder() + "logs", plan_.source, plan_.output);
    // The piece size logged is the first piece's picture count.
    if (plan_.inPieces())
        log_.write(QString("In %1 pieces of %2 pictures")
                       .arg(plan_.pieceCount())
                       .arg(plan_.pieces[0].extraction.frames));
    // The work folder is created before the first task writes into it.
    QDir().mkpath(work_folder());
    view_.SetProgress(0, std::nullopt);
    // Only a std::exception while declaring or starting returns false, after fail has ended the
    // job; failures of the tasks themselves arrive later in extractionEnded.
    try {
        startExtraction();
    } catch (const std::exception&) {
        fail("Error", PROCESS_ERROR, MessageIcon::Error);
        return false;
    }
    return true;
}

// Runs after a piece's file is written, with piece_ already advanced by assemblyEnded.
void ReverseJob::startPiece() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    try {
        startExtraction();
    } catch (const std::exception&) {
        fail("Error", PROCESS_ERROR, MessageIcon::Error);
    }
}

void ReverseJob::startExtraction() {
    // Reset for each piece, so the stage text changes again when this piece's extraction gets
    // under way.
    extractionUnderWay_ = false;
    declareExtraction();
    enterPart(JobPart::Extraction);
    // The sound task takes a small share: it is done long before the pictures.
    QVector<double> weights{double(plan_.extractionOf(piece_).frames)};
    // A second task is the sound: it weighs 5 % of all the plan's pictures against this piece's
    // pictures, for example 50 against 1000.
    if (extraction_.TaskCount() > 1)
        weights << 0.05 * plan_.pictures();
    // The extraction is never the last stage.
    startEncoder(extraction_, RunningEncoder::ffencoder, EXTRACTING, weights, false);
}

void ReverseJob::extractionProgress(const TProgressInfo& info) {
    // The text changes once this extraction's own progress is above 0.
    if (encoderProgress(info) > 0 && !extractionUnderWay_) {
        extractionUnderWay_ = true;
        view_.SetStageText(EXTRACTING_UNDER_WAY);
        emit stageTextChanged(EXTRACTING_UNDER_WAY);
    }
}

// A failed task records only the first error and stops the other tasks. The run is concluded only
// by the whole-run report: negative TaskIndex and Finished set.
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
    // The extracted files are checked only when nothing failed before, so the first failure is the
    // one kept.
    if (!cancelled_ && error_.isEmpty())
        error_ = extractedProblem();
    // endStage shows the failure, or ends the job as cancelled without a message.
    if (cancelled_ || !error_.isEmpty())
        return endStage();
    partProgress(1);
    // The next step is not called here: handOver leaves it to the owner of the steps.
    emit handOver(Step::ChooseSound);
}

// 2. The sound choice and the sound reversal, once for the whole segment.
void ReverseJob::chooseSound() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    // The sound is reversed once, with the first piece; later pieces and jobs without reversal go
    // straight to the renaming.
    if (!plan_.reversesSound() || piece_ > 0)
        return emit handOver(Step::ShowRenaming);
    showStage(REVERSING_SOUND, false);
    enterPart(JobPart::SoundReversal);
    emit handOver(Step::ReverseSound);
}

void ReverseJob::reverseSound() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    // Boomerang jobs build their sound with joinBoomerangSound; others reverse original.wav into
    // backward.wav.
    const bool written = plan_.boomerangLoops() > 0 ? joinBoomerangSound()
                                                    : transform_.Reverse(workFile("original.wav"),
                                                                         workFile("backward.wav"));
    if (!written)
        fail(APP_TITLE, stage_failure_text(transform_.LastError(), work_folder()),
             MessageIcon::Error);
}

void ReverseJob::soundProgress(int percent) {
    // The transform's 0..100 maps to a fraction of the SoundReversal part.
    partProgress(percent / 100.0);
}

void ReverseJob::soundReversed() {
    partProgress(1);
    // Only the reversed sound is used from here on; its room goes to the pictures.
    QFile::remove(workFile("original.wav"));
    emit handOver(Step::ShowRenaming);
}

// 3. The frame order reversal.
void ReverseJob::showRenaming() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    showStage(RENAMING, false);
    enterPart(JobPart::Renaming);
    emit handOver(Step::RenameFrames);
}

void ReverseJob::renameFrames() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    // Renames the images in place into reverse order. processEvents repaints the view while
    // skipping user input, so no click is handled in the middle of the renaming.
    const RenameResult result =
        rename_into_reverse_order(work_folder(), [this](int done, int count) {
            const int before = percent_;
            partProgress(count > 0 ? double(done) / count : 1);
            // Repaint only when the bar moves: thousands of frames, a hundred steps.
            if (percent_ != before)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    // Without the folder there are no images to assemble.
    if (!result.folderFound)
        return fail("Error", "The work folder " + work_folder() + " is gone.", MessageIcon::Error);
    // The renamed count must match the plan's image count for this piece.
    if (const QString problem = missing_images_problem(result.renamed, plan_, piece_);
        !problem.isEmpty())
        return fail("Error", problem, MessageIcon::Error);
    // Boomerang jobs link their images only after the renaming has ordered them.
    if (plan_.boomerangLoops() > 0)
        if (const QString problem = linkBoomerangImages(); !problem.isEmpty())
            return fail("Error", problem, MessageIcon::Error);
    partProgress(1);
    emit handOver(Step::Assembly);
}

// 4. The assembly: the output of a job in one piece, a piece's file, or the join of the pieces.
void ReverseJob::startAssembly() {
    if (cancelled_)
        return end(Outcome::Cancelled);
    try {
        // One piece writes the output. In pieces, each piece writes its own file while pieces
        // remain, and the join runs once piece_ has reached pieceCount.
        if (!plan_.inPieces()) {
            writing_ = Writing::Output;
            declareAssembly();
            enterPart(JobPart::Encoding);
        } else if (piece_ < plan_.pieceCount()) {
            writing_ = Writing::Piece;
            declarePiece();
            enterPart(JobPart::Encoding);
        } else {
            writing_ = Writing::Join;
            declareJoin();
            enterPart(JobPart::Joining);
        }
        // The assembly encoder runs a single task of weight 1; only a piece's file is not the last
        // stage.
        startEncoder(assembly_, RunningEncoder::ffi2v, ASSEMBLING, {1}, writing_ != Writing::Piece);
    } catch (const std::exception&) {
        fail("Error", PROCESS_ERROR, MessageIcon::Error);
    }
}

void ReverseJob::assemblyProgress(const TProgressInfo& info) {
    encoderProgress(info);
    // The join's position goes to removeReadPieces, so each piece is removed once the join has
    // read past it.
    if (writing_ == Writing::Join)
        removeReadPieces(info.CurrentDuration);
}

void ReverseJob::assemblyEnded(const TTerminateInfo& info) {
    log_.taskEnded(info);
    // A task's own report yields a failure text from the matching check; an empty text leaves
    // error_ as it was, and only the first failure is kept.
    if (info.TaskIndex >= 0) {
        const QString failure =
            writing_ == Writing::Piece ? pieceTaskEnded(info) : assemblyTaskEnded(info);
        if (error_.isEmpty())
            error_ = failure;
        return;
    }
    if (!info.Finished)
        return;
    running_ = RunningEncoder::none;
    const bool finished = !cancelled_ && error_.isEmpty();
    // A finished piece moves on to the next piece, or, after the last, back to startAssembly for
    // the join.
    if (writing_ == Writing::Piece && finished) {
        partProgress(1);
        ++piece_;
        return emit handOver(piece_ < plan_.pieceCount() ? Step::NextPiece : Step::Assembly);
    }
    if (finished)
        partProgress(1);
    // endStage ends the job in every case, so Step::Finished is emitted after ended.
    endStage();
    if (finished)
        emit handOver(Step::Finished);
}

// What the encoders' stages share.
void ReverseJob::startEncoder(TFFEncoder& encoder, RunningEncoder which, const QString& stage,
                              const QVector<double>& taskWeights, bool lastStage) {
    encoder.ThreadPriority = TThreadPriority::tpNormal;
    encoder.StartTask(3);
    taskProgress_.fill(0, encoder.TaskCount());
    taskWeights_ = taskWeights;
    // Tasks without a weight count 1, and weights beyond the task count are dropped.
    taskWeights_.resize(encoder.TaskCount(), 1);
    running_ = which;
    // Each encoder stage starts with no error, so its end handler sees only this stage's failures.
    error_.clear();
    showStage(stage, true, lastStage);
}

// Returns the weighted mean of the tasks' fractions: pictures of weight 1000 at 50 % and sound of
// weight 50 at 100 % give (500 + 50) / 1050, about 0.52.
double ReverseJob::encoderProgress(const TProgressInfo& info) {
    if (info.TaskIndex < 0 || info.TaskIndex >= taskProgress_.size())
        return 0;
    taskProgress_[info.TaskIndex] = task_percent(info.CurrentDuration, info.TotalDuration) / 100.0;
    double done = 0, total = 0;
    for (qsizetype task = 0; task < taskProgress_.size(); ++task) {
        done += taskWeights_[task] * taskProgress_[task];
        total += taskWeights_[task];
    }
    const double fraction = total > 0 ? done / total : 0;
    partProgress(fraction);
    return fraction;
}

void ReverseJob::showStage(const QString& text, bool cancellable, bool lastStage) {
    view_.ShowStage(text, cancellable);
    log_.write("Stage: " + text);
    // The ffmpeg command of every task of a running encoder is logged with the stage.
    for (const TFFEncoder* encoder : {&extraction_, &assembly_})
        if (encoder->Running())
            for (int task = 0; task < encoder->TaskCount(); ++task)
                log_.command(fflibrary::ffmpegProgram(), encoder->TaskArguments(task));
    emit stageShown(text, lastStage);
    // Re-emits the unchanged percentage so listeners redraw it at the new stage.
    emit percentChanged(percent_);
}

void ReverseJob::enterPart(JobPart part) {
    // Searches forward from the current part for the entry of this part and piece. Joining is
    // listed with piece 0, so it matches whatever piece_ is. If no entry matches, part_ stays
    // where it is.
    for (qsizetype i = part_; i < parts_.size(); ++i)
        if (parts_[i].part == part && (parts_[i].piece == piece_ || part == JobPart::Joining)) {
            part_ = i;
            break;
        }
    partProgress(0);
}

void ReverseJob::partProgress(double fraction) {
    const int percent = job_percent(parts_, part_, fraction);
    // The bar never moves back, and an unchanged percentage sends no update.
    if (percent <= percent_)
        return;
    percent_ = percent;
    view_.SetProgress(percent_, timeLeftMs());
    emit percentChanged(percent_);
}

std::optional<int64_t> ReverseJob::timeLeftMs() const {
    // The clock is invalidated when the job ends, so there is no estimate afterwards.
    if (!clock_.isValid())
        return std::nullopt;
    return time_left_ms(clock_.elapsed(), percent_);
}

// The ways out.
void ReverseJob::cancel() {
    // Only a running job can be cancelled. Only a running encoder is stopped here; the other steps
    // check cancelled_ when they begin.
    if (outcome_ != Outcome::Running)
        return;
    cancelled_ = true;
    if (running_ == RunningEncoder::ffencoder)
        extraction_.StopTasks(true);
    else if (running_ == RunningEncoder::ffi2v)
        assembly_.StopTasks(true);
}

void ReverseJob::endStage() {
    // A cancel wins over an error, and a cancelled job ends without a message.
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

// Every outcome passes through here: the error is cleared, the log finished, the clock stopped and
// the pieces removed before the view and listeners learn of the end.
void ReverseJob::end(Outcome outcome) {
    outcome_ = outcome;
    running_ = RunningEncoder::none;
    error_.clear();
    log_.finish(outcome == Outcome::Cancelled);
    clock_.invalidate();
    removePieces();
    view_.EndJob(work_folder());
    emit ended(outcome);
}

// compiled here rather than in the library's shared moc unit
#include "moc_reverse_job.cpp"
