// The road of a reverse job, from the Reverse command to "Process is finished!", and every way
// it ends early. Each stage hands over to the next through a one-shot timer whose handler first
// stops it, so that every stage starts from the message loop once the previous handler has
// returned:
//
//  1. BitBtn1Click checks the source, the options and the output file, declares the
//     extraction on FFencoder and shows the progress dialog modally until the job is over.
//  2. FFencoderProgress moves the bar; FFencoderTerminate's final report arms timer_resound.
//  3. timer_resoundTimer: for "Reverse Sound" the dialog's Timer_resound_do reverses the sound
//     and its end arms timer_renamefile; any other sound choice arms it at once.
//  4. timer_renamefileTimer and the dialog's timer_renamefile_do rename the images into
//     reverse order and arm timer_i2v.
//  5. timer_i2vTimer declares the assembly on FFi2v; FFi2vTerminate puts the checked file in
//     place, ends the job and arms timer_endmsg, which says "Process is finished!".
//
// Ways out: Cancel (Button1Click) stops the running encoder, whose final report ends the job
// without a message; a failure ends it with one message. Ending a job clears the work
// folder, which closes the dialog and so returns from the Reverse command.
#include "app/p_main.h"
#include "app/shell.h"
#include "common/helpers.h"
#include "common/workfolder.h"
#include "job/job_error.h"
#include "job/joblock.h"
#include "job/p_batchaudioc.h"
#include "job/reverse_rules.h"
#include "job/stage_failure.h"

#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

const QString EXTRACTING = QStringLiteral("Analyzing video, please wait......");
const QString EXTRACTING_UNDER_WAY = QStringLiteral("Reverse Video Header......");
const QString REVERSING_SOUND = QStringLiteral("Reverse Audio Header......");
const QString RENAMING = QStringLiteral("Reverse Video Container......");
const QString ASSEMBLING = QStringLiteral("Reverse Video Content......");
const QString PROCESS_ERROR = QStringLiteral("Process Error! Please try again!");

} // namespace

// 1. The Reverse command.
void Tmain::BitBtn1Click() {
    const QString source = label_fromvideo->text();
    if (!source_is_loaded(source))
        return;
    if (!jobLock_->acquire())
        return error_box(this, "Can not create tmp folder. Please be sure the installation "
                               "folder is NOT read only!");
    const auto unlock = qScopeGuard([this] { jobLock_->release(); });
    try {
        const std::optional<Segment> segment = job_checks(source);
        if (!segment)
            return;
        job_log.start(program_folder() + "logs", source, output_path);
        declare_extraction(source, *segment);
        start_encoder(FFencoder, RunningEncoder::ffencoder, EXTRACTING, false);
    } catch (const std::exception&) {
        return fail_job(this, "Error", PROCESS_ERROR, MessageIcon::Error);
    }
    batchaudioc->exec();
}

// 2. The extraction.
void Tmain::FFencoderProgress(const TProgressInfo& info) {
    if (encoder_progress(info) && batchaudioc->Percent() > 0)
        batchaudioc->SetStageText(EXTRACTING_UNDER_WAY);
}

void Tmain::FFencoderTerminate(const TTerminateInfo& info) {
    if (info.Exception) {
        // The job cannot go on without what that task writes, so the others need not finish;
        // the first failure is the one shown.
        if (job_error.isEmpty())
            job_error = stage_failure_text(info.ExceptionMsg, work_folder());
        FFencoder->StopTasks(false);
        return;
    }
    if (info.TaskIndex < 0 && info.Finished) {
        if (!cancelled && job_error.isEmpty())
            return timer_resound->start();
        end_job();
    }
}

// 3. The sound choice and the sound reversal.
void Tmain::timer_resoundTimer() {
    timer_resound->stop();
    if (!radio_backwardaudio->isChecked())
        return timer_renamefile->start();
    batchaudioc->ShowStage(REVERSING_SOUND, false);
    batchaudioc->Timer_resound_do->start();
}

void Tbatchaudioc::Timer_resound_doTimer() {
    Timer_resound_do->stop();
    transform_job = TransformJob::resound;
    if (const QString failure = reverse_sound(); !failure.isEmpty())
        main_->fail_job(this, APP_TITLE, failure, MessageIcon::Error);
}

void Tbatchaudioc::AudioTransform21EndTransform() {
    SetPercent(100);
    if (transform_job == TransformJob::resound)
        main_->timer_renamefile->start();
}

// 4. The frame order reversal.
void Tmain::timer_renamefileTimer() {
    timer_renamefile->stop();
    batchaudioc->ShowStage(RENAMING, false);
    batchaudioc->timer_renamefile_do->start();
}

void Tbatchaudioc::timer_renamefile_doTimer() {
    timer_renamefile_do->stop();
    if (!rename_frames())
        return main_->fail_job(this, "Error", "The work folder " + work_folder() + " is gone.",
                               MessageIcon::Error);
    main_->timer_i2v->start();
}

// 5. The assembly and the end message.
void Tmain::timer_i2vTimer() {
    timer_i2v->stop();
    try {
        declare_assembly();
        start_encoder(FFi2v, RunningEncoder::ffi2v, ASSEMBLING, true);
    } catch (const std::exception&) {
        fail_job(this, "Error", PROCESS_ERROR, MessageIcon::Error);
    }
}

void Tmain::FFi2vProgress(const TProgressInfo& info) {
    encoder_progress(info);
}

void Tmain::FFi2vTerminate(const TTerminateInfo& info) {
    if (info.TaskIndex >= 0) {
        const QString failure = assembly_task_ended(info);
        if (job_error.isEmpty())
            job_error = failure;
        return;
    }
    if (!info.Finished)
        return;
    const bool finished = !cancelled && job_error.isEmpty();
    end_job();
    if (finished)
        timer_endmsg->start();
}

void Tmain::timer_endmsgTimer() {
    timer_endmsg->stop();
    DialogService::instance().message(this, "", "Process is finished!", MessageIcon::Warning);
}

// What the encoders' stages share.
void Tmain::start_encoder(TFFEncoder* encoder, RunningEncoder which, const QString& stage,
                          bool lastStage) {
    encoder->ThreadPriority = TThreadPriority::tpNormal;
    encoder->StartTask(3);
    task_progress.fill(0, encoder->TaskCount());
    running_encoder = which;
    cancelled = false;
    job_error.clear();
    batchaudioc->ShowStage(stage, true, lastStage);
}

bool Tmain::encoder_progress(const TProgressInfo& info) {
    if (info.TaskIndex < 0 || info.TaskIndex >= task_progress.size())
        return false;
    task_progress[info.TaskIndex] = task_percent(info.CurrentDuration, info.TotalDuration);
    batchaudioc->SetPercent(average_percent(task_progress));
    return true;
}

// The ways out.
void Tbatchaudioc::Button1Click() {
    main_->cancelled = true;
    if (main_->running_encoder == RunningEncoder::ffencoder)
        main_->FFencoder->StopTasks(true);
    else if (main_->running_encoder == RunningEncoder::ffi2v)
        main_->FFi2v->StopTasks(true);
}

void Tmain::end_job() {
    if (!cancelled && !job_error.isEmpty())
        DialogService::instance().message(this, APP_TITLE, job_log.failure(job_error),
                                          MessageIcon::Warning);
    job_error.clear();
    clear_work_folder();
}

void Tmain::fail_job(QWidget* owner, const QString& caption, const QString& failure,
                     MessageIcon icon) {
    DialogService::instance().message(owner, caption, job_log.failure(failure), icon);
    clear_work_folder();
}

void Tmain::clear_work_folder() {
    batchaudioc->EndJob();
    clear_folder(work_folder(), batchaudioc->Controls());
}
