// The Reverse command and the extraction of the segment into images and sound.
#include "app/p_main.h"
#include "app/shell.h"
#include "common/helpers.h"
#include "common/helpers_rules.h"
#include "common/workfolder.h"
#include "job/early_check_rules.h"
#include "job/early_checks.h"
#include "job/job_error.h"
#include "job/joblock.h"
#include "job/p_batchaudioc.h"
#include "job/reverse_rules.h"
#include "job/stage_failure.h"
#include "platform/dialogs.h"
#include "platform/imageenview.h"
#include "platform/rxslider.h"
#include "settings/p_setcrop.h"
#include "source/frame_rate.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

// Ends the dialog's job before the folder is emptied and passes the dialog's controls to
// clear_folder.
void Tmain::clear_work_folder() {
    batchaudioc->EndJob();
    clear_folder(work_folder(), batchaudioc->Controls());
}

// Runs the checks in order (source, job lock, work folder, sound, crop, segment, output file,
// space), each ending with its own message box. Only then does it declare the extraction tasks on
// FFencoder, start them and show batchaudioc modally. FFencoderProgress and FFencoderTerminate
// carry the job on from there.
void Tmain::BitBtn1Click() {
    const QString source = label_fromvideo->text();
    if (!QFileInfo(source).isFile())
        return error_box(this, "Please load video file at first!");
    if (Decoder->VideoStreamCount() <= 0)
        return error_box(this, "The source video file is NOT loaded!");
    // The guard below releases the lock on every return, including the normal one after the modal
    // dialog closes.
    if (!jobLock_->acquire())
        return error_box(this, "Another copy of Tolvane is running a reverse job. Please wait "
                               "until it has finished.");
    const auto unlock = qScopeGuard([this] { jobLock_->release(); });

    try {
        const QString folder = work_folder();
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
            return error_box(this, "Can not create tmp folder. Please be sure the installation "
                                   "folder is NOT read only!");
        // Files left by an earlier job are removed before this one writes; this also ends the
        // dialog's job.
        if (!folder_is_empty(folder))
            clear_work_folder();
        // The blank-name check comes first, so other_audio_problem only sees a name that was
        // given.
        if (radio_otheraudio->isChecked() && edit_otheraudio->text().trimmed().isEmpty())
            return error_box(this, "Please select the audio file");
        if (radio_otheraudio->isChecked())
            if (const QString problem = other_audio_problem(edit_otheraudio->text());
                !problem.isEmpty())
                return error_box(this, problem);
        const TImageEnView& crop = *setcrop->ImageEnView1;
        // A crop whose right and bottom are both 0 counts as unset.
        if (radio_crop->isChecked() && crop.SelectionRight() == 0 && crop.SelectionBottom() == 0)
            return error_box(this, "Please set cropping area!");
        const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
        // The crop rectangle is checked against the decoded stream's width and height, not against
        // the preview's.
        if (radio_crop->isChecked() &&
            !crop_inside_frame({crop.SelectionLeft(), crop.SelectionTop(), crop.SelectionRight(),
                                crop.SelectionBottom()},
                               video.Width, video.Height))
            return error_box(this, QString("The cropping area from (%1, %2) to (%3, %4) does not "
                                           "lie inside the video's %5 x %6 picture. Please set "
                                           "the cropping area again.")
                                       .arg(crop.SelectionLeft())
                                       .arg(crop.SelectionTop())
                                       .arg(crop.SelectionRight())
                                       .arg(crop.SelectionBottom())
                                       .arg(video.Width)
                                       .arg(video.Height));
        const Segment segment =
            segment_of(split_begin->Value(), split_begin->MaxValue(), split_end->Value(),
                       split_end->MaxValue(), video_duration);
        // The message shows the end as start plus length, both as timecodes.
        if (segment_is_empty(segment))
            return error_box(this, QString("The segment to reverse is empty: its end (%1) is not "
                                           "after its start (%2). Please move the end slider "
                                           "past the start slider.")
                                       .arg(timecode_text(segment.startUs + segment.lengthUs),
                                            timecode_text(segment.startUs)));

        // The dialog's setup depends on whether the start slider is at its minimum.
        const SaveDialogSetup setup =
            save_dialog_setup(source, split_begin->Value() == split_begin->MinValue());
        output_path = DialogService::instance().saveFile(this, {setup.filter, 0, setup.defaultExt});
        // An empty path means the dialog was cancelled: return quietly, and the guard releases the
        // lock.
        if (output_path.isEmpty())
            return;
        if (same_file(output_path, source))
            return error_box(this, "The reversed file name is as same as source file");
        if (const QString problem = output_folder_problem(output_path); !problem.isEmpty())
            return error_box(this, problem);
        if (const QString problem = output_format_problem(output_path); !problem.isEmpty())
            return error_box(this, problem);
        // Every job empties the work folder, so an output written there would be removed with the
        // images.
        if (in_work_folder(output_path))
            return error_box(this, QString("%1 is inside Tolvane's work folder %2, which every "
                                           "job empties. Please choose another folder for the "
                                           "reversed video.")
                                       .arg(output_path, folder));
        // Declining the replacement ends without a message.
        if (QFileInfo::exists(output_path) &&
            !DialogService::instance().confirm(
                this, "Confirm", output_path + " already exists.\nDo you want to replace it?"))
            return;
        // Space is checked for both the work folder and the output's folder.
        if (const QString problem = space_problem(space_inputs(*this, source, segment), folder,
                                                  QFileInfo(output_path).absolutePath());
            !problem.isEmpty())
            return error_box(this, problem);

        // The log starts only after every check has passed, so a rejected job leaves no log.
        job_log.start(program_folder() + "logs", source, output_path);
        // Tasks left from an earlier job are removed, so the tasks declared below are the only
        // ones.
        if (FFencoder->TaskCount() > 0)
            FFencoder->ClearTasks();
        // The extraction combines the segment with the stream's rate, start time, sound sample
        // rate and OwnTimes, and with the point the decoder seeks to before the segment's start.
        const Extraction extraction =
            extraction_of(segment,
                          {job_frame_rate(video), video.StartTime,
                           Decoder->GetAudioStreamInfo().SampleRate, video.OwnTimes},
                          Decoder->InputSeekBefore(segment.startUs));
        const QString tmp = folder + "/";
        // Declares one task that reads the source with the extraction's input options. On either
        // failure it shows its own message and throws JobAbort. If the output cannot be set, the
        // task is removed first, so no task is left without an output.
        const auto declare = [&](const QString& outputFile, const QString& outputOptions) {
            TInputOptions in;
            FFencoder->ResetInputOptions(in);
            in.Options = frames_input_options(extraction);
            const int task = FFencoder->AddTask(source, in);
            if (task < 0) {
                error_box(this, "Add video file error: " + FFencoder->LastError());
                throw JobAbort();
            }
            TOutputOptions out;
            FFencoder->ResetOutputOptions(out);
            out.Options = outputOptions;
            if (FFencoder->SetOutput(task, outputFile, out) < 0) {
                FFencoder->RemoveTask(task);
                error_box(this, "Cannot do convert, error: " + FFencoder->LastError());
                throw JobAbort();
            }
        };
        // The pictures task is declared first, so it is task 0, and the sound task, when there is
        // one, is task 1.
        declare(tmp + "to%d.jpg",
                frames_output_options(extraction) + frames_picture_options(source_facts().picture));
        // Only the original and backward choices need the source's sound; another audio file is
        // not extracted.
        if (radio_originalaudio->isChecked() || radio_backwardaudio->isChecked())
            declare(tmp + "original.wav", sound_output_options(extraction));

        FFencoder->ThreadPriority = TThreadPriority::tpNormal;
        FFencoder->StartTask(3);
        // One zeroed entry per declared task, indexed by the TaskIndex that FFencoderProgress
        // receives.
        task_progress.fill(0, FFencoder->TaskCount());
        running_encoder = "ffencoder";
        // Cleared before the dialog opens, so FFencoderTerminate does not read an earlier job's
        // cancel.
        cancelled = false;

        batchaudioc->Label1->setText("Analyzing video, please wait......");
        batchaudioc->progresstotal->setValue(0);
        batchaudioc->Button1->setEnabled(true);
        batchaudioc->BeginStage();
    } catch (const std::exception&) {
        // A std::exception during setup is logged as a failure and shown, and the folder is
        // emptied. The return skips the dialog.
        error_box(this, job_log.failure("Process Error! Please try again!"));
        clear_work_folder();
        return;
    }
    // Blocks until the dialog closes; the job lock is released only after that.
    batchaudioc->exec();
}

// Reports whose index is outside the task list, such as whole-run reports, are ignored.
void Tmain::FFencoderProgress(const TProgressInfo& info) {
    if (info.TaskIndex < 0 || info.TaskIndex >= task_progress.size())
        return;
    // The bar shows the plain average of the tasks' percentages, so the short sound task counts as
    // much as the pictures.
    task_progress[info.TaskIndex] = task_percent(info.CurrentDuration, info.TotalDuration);
    batchaudioc->progresstotal->setValue(average_percent(task_progress));
    // The label changes as soon as the average leaves 0, and is set again with each later report.
    if (batchaudioc->progresstotal->value() > 0)
        batchaudioc->Label1->setText("Reverse Video Header......");
}

// Per-task reports carry an exception on failure; the whole run ends with a report whose TaskIndex
// is negative and whose Finished is set.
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
        // A run with no cancel and no error goes on through timer_resound. Otherwise a failure is
        // shown, a cancel is not, and both clear the error and the work folder.
        if (!cancelled && job_error.isEmpty())
            return timer_resound->start();
        if (!cancelled)
            DialogService::instance().message(this, APP_TITLE, job_log.failure(job_error),
                                              MessageIcon::Warning);
        job_error.clear();
        clear_work_folder();
    }
}
