// The window's side of a reverse job: the Reverse command starts the job of its plan and shows
// the progress dialog until the job is over; the encoders' reports and the stage timers go to
// the job, and the end message follows a finished job.
#include "app/error_box.h"
#include "app/p_main.h"
#include "common/program.h"
#include "job/joblock.h"
#include "job/p_batchaudioc.h"
#include "job/reverse_job.h"
#include "platform/audio/audiofile.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

void Tmain::BitBtn1Click() {
    const QString source = label_fromvideo->text();
    // Nothing happens unless source_is_loaded accepts the path shown in the label.
    if (!source_is_loaded(source))
        return;
    // The lock is taken before any checks; when it cannot be taken, the error box is shown and no
    // job starts.
    if (!jobLock_->acquire())
        return error_box(this, "Can not create tmp folder. Please be sure the installation "
                               "folder is NOT read only!");
    // The guard releases the lock whenever this method returns, including on each early return and
    // after the progress dialog's exec.
    const auto unlock = qScopeGuard([this] { jobLock_->release(); });
    std::optional<JobPlan> plan;
    // Any std::exception from job_checks ends in one general message, and the guard still releases
    // the lock.
    try {
        plan = job_checks(source);
    } catch (const std::exception&) {
        return error_box(this, "Process Error! Please try again!");
    }
    // An empty plan, or a start the job refuses, ends here quietly; otherwise the lock is held
    // until the progress dialog's exec returns.
    if (plan && job->start(*plan))
        batchaudioc->exec();
}

void Tmain::FFencoderProgress(const TProgressInfo& info) {
    job->extractionProgress(info);
}

void Tmain::FFencoderTerminate(const TTerminateInfo& info) {
    job->extractionEnded(info);
}

void Tmain::timer_resoundTimer() {
    // Each stage timer repeats, so it is stopped first and its step runs once for each hand-over.
    timer_resound->stop();
    job->chooseSound();
}

void Tmain::timer_renamefileTimer() {
    timer_renamefile->stop();
    job->showRenaming();
}

void Tmain::timer_i2vTimer() {
    timer_i2v->stop();
    job->startAssembly();
}

void Tmain::FFi2vProgress(const TProgressInfo& info) {
    job->assemblyProgress(info);
}

void Tmain::FFi2vTerminate(const TTerminateInfo& info) {
    job->assemblyEnded(info);
}

void Tmain::timer_endmsgTimer() {
    timer_endmsg->stop();
    DialogService::instance().message(this, "", "Process is finished!", MessageIcon::Warning);
}

// Called from SetDialogs, since the job needs the progress dialog and its audio transform. Each
// step the job hands over is started by a timer that fires 2 ms later from the event loop, not
// inside the job's own signal.
void Tmain::createJob() {
    job = new ReverseJob(*FFencoder, *FFi2v, *batchaudioc->AudioTransform21, *batchaudioc, this);
    batchaudioc->SetJob(job);
    // Every output path the job begins writing is recorded in the lock.
    connect(job, &ReverseJob::outputWriting, this,
            [this](const QString& path) { jobLock_->record_output(path); });
    using Step = ReverseJob::Step;
    connect(job, &ReverseJob::handOver, this, [this](Step next) {
        switch (next) {
        case Step::ChooseSound:
            return timer_resound->start();
        case Step::ReverseSound:
            return batchaudioc->Timer_resound_do->start();
        case Step::ShowRenaming:
            return timer_renamefile->start();
        case Step::RenameFrames:
            return batchaudioc->timer_renamefile_do->start();
        case Step::Assembly:
            return timer_i2v->start();
        case Step::NextPiece:
            // The one-off timer is owned by the job, so it is dropped if the job is destroyed
            // before it fires.
            return QTimer::singleShot(2, job, &ReverseJob::startPiece);
        case Step::Finished:
            return timer_endmsg->start();
        }
    });
}
