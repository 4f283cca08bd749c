// The assembly of the reversed images and the chosen sound into the output file.
#include "app/p_main.h"
#include "app/shell.h"
#include "common/workfolder.h"
#include "job/failure_rules.h"
#include "job/job_error.h"
#include "job/joblock.h"
#include "job/output_file.h"
#include "job/p_batchaudioc.h"
#include "job/reverse_rules.h"
#include "job/stage_failure.h"
#include "platform/dialogs.h"
#include "settings/output_rules.h"
#include "source/frame_rate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

void Tmain::timer_i2vTimer() {
    timer_i2v->stop();
    try {
        if (FFi2v->TaskCount() > 0)
            FFi2v->ClearTasks();
        const QString tmp = work_folder() + "/";
        const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
        TInputOptions images;
        FFi2v->ResetInputOptions(images);
        const FrameRate rate = job_frame_rate(video);
        images.Options = image_input_options(rate.num, rate.den);
        const int task = FFi2v->AddTask(tmp + "from%d.jpg", images);
        if (task < 0) {
            error_box(this, "Add image file error: " + FFi2v->LastError());
            throw JobAbort();
        }
        if (!radio_an->isChecked()) {
            TInputOptions sound;
            FFi2v->ResetInputOptions(sound);
            const QString file = radio_originalaudio->isChecked()   ? tmp + "original.wav"
                                 : radio_backwardaudio->isChecked() ? tmp + "backward.wav"
                                                                    : edit_otheraudio->text();
            if (FFi2v->AddInput(task, file, sound) < 0) {
                error_box(this, "Add audio file error: " + FFi2v->LastError());
                throw JobAbort();
            }
        }
        TOutputOptions out;
        FFi2v->ResetOutputOptions(out);
        out.Options = assembly_output_options(assembly_settings(), source_facts());
        writing_path = new_writing_path(output_path);
        jobLock_->record_output(writing_path);
        if (FFi2v->SetOutput(task, writing_path, out) < 0) {
            FFi2v->RemoveTask(task);
            error_box(this, "Cannot do convert, error: " + FFi2v->LastError());
            throw JobAbort();
        }
        FFi2v->ThreadPriority = TThreadPriority::tpNormal;
        FFi2v->StartTask(3);
        task_progress.fill(0, FFi2v->TaskCount());
        running_encoder = "ffi2v";
        cancelled = false;
        job_error.clear();
        batchaudioc->Label1->setText("Reverse Video Content......");
        batchaudioc->progresstotal->setValue(0);
        batchaudioc->Button1->setEnabled(true);
        batchaudioc->BeginStage(true);
    } catch (const std::exception&) {
        error_box(this, job_log.failure("Process Error! Please try again!"));
        clear_work_folder();
    }
}

void Tmain::FFi2vProgress(const TProgressInfo& info) {
    if (info.TaskIndex < 0 || info.TaskIndex >= task_progress.size())
        return;
    task_progress[info.TaskIndex] = task_percent(info.CurrentDuration, info.TotalDuration);
    batchaudioc->progresstotal->setValue(average_percent(task_progress));
}

void Tmain::FFi2vTerminate(const TTerminateInfo& info) {
    if (info.TaskIndex >= 0) {
        // The new file replaces the chosen one only once it is checked; anything else is
        // dropped.
        QString failure;
        if (info.Finished && !cancelled) {
            failure = put_in_place(writing_path, output_path,
                                   {!radio_an->isChecked() && ffverify::takes_sound(output_path),
                                    FFi2v->ExpectedDuration(info.TaskIndex)});
        } else {
            QFile::remove(writing_path);
            if (info.Exception)
                failure = stage_failure_text(
                    with_chosen_name(info.ExceptionMsg, writing_path, output_path),
                    QFileInfo(output_path).absolutePath());
        }
        if (job_error.isEmpty())
            job_error = failure;
        return;
    }
    if (!info.Finished)
        return;
    if (!cancelled && !job_error.isEmpty())
        DialogService::instance().message(this, APP_TITLE, job_log.failure(job_error),
                                          MessageIcon::Warning);
    clear_work_folder();
    if (!cancelled && job_error.isEmpty())
        timer_endmsg->start();
    job_error.clear();
}

void Tmain::timer_endmsgTimer() {
    timer_endmsg->stop();
    DialogService::instance().message(this, "", "Process is finished!", MessageIcon::Warning);
}
