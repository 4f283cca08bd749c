// The assembly's task: the reversed images and the chosen sound into the output file, written
// under a hidden name and put in place once it is checked.
#include "app/p_main.h"
#include "common/workfolder.h"
#include "job/failure_rules.h"
#include "job/job_error.h"
#include "job/joblock.h"
#include "job/output_file.h"
#include "job/stage_failure.h"
#include "settings/output_rules.h"
#include "source/frame_rate.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

// Sets up one FFi2v task: the numbered images as first input, a sound input unless no audio is
// chosen, and the output under a fresh hidden name. Any failure shows a box and throws JobAbort.
void Tmain::declare_assembly() {
    // Tasks left from before are dropped, so this task is set up alone.
    if (FFi2v->TaskCount() > 0)
        FFi2v->ClearTasks();
    const QString tmp = work_folder() + "/";
    const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
    TInputOptions images;
    FFi2v->ResetInputOptions(images);
    const FrameRate rate = job_frame_rate(video);
    images.Options = image_input_options(rate.num, rate.den);
    // A printf-style pattern for the numbered images in the work folder, read at the job's frame
    // rate given in the input options.
    const int task = FFi2v->AddTask(tmp + "from%d.jpg", images);
    if (task < 0) {
        error_box(this, "Add image file error: " + FFi2v->LastError());
        throw JobAbort();
    }
    if (!radio_an->isChecked()) {
        TInputOptions sound;
        FFi2v->ResetInputOptions(sound);
        // The extracted sound, forward or reversed, from the work folder, or else the file the
        // user named.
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
    // A fresh random hidden name beside the output. It is recorded with the job lock before FFmpeg
    // is handed it.
    writing_path = new_writing_path(output_path);
    jobLock_->record_output(writing_path);
    if (FFi2v->SetOutput(task, writing_path, out) < 0) {
        // The half-made task is removed before the job aborts.
        FFi2v->RemoveTask(task);
        error_box(this, "Cannot do convert, error: " + FFi2v->LastError());
        throw JobAbort();
    }
}

QString Tmain::assembly_task_ended(const TTerminateInfo& info) {
    // Only a finished, uncancelled task has its hidden file checked and renamed over the output.
    // The check gets whether sound is expected and the duration FFi2v expected for the task.
    if (info.Finished && !cancelled)
        return put_in_place(writing_path, output_path,
                            {!radio_an->isChecked() && ffverify::takes_sound(output_path),
                             FFi2v->ExpectedDuration(info.TaskIndex)});
    // Any other end deletes the hidden file.
    QFile::remove(writing_path);
    // A stop without an exception reports nothing.
    if (!info.Exception)
        return {};
    // The message names the chosen output instead of the hidden name, and the failure text is
    // given the output's folder.
    return stage_failure_text(with_chosen_name(info.ExceptionMsg, writing_path, output_path),
                              QFileInfo(output_path).absolutePath());
}
