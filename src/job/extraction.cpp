// The extraction's tasks: the segment's frames to numbered images and, when the sound is
// wanted, its sound to a WAV file, both in the work folder.
#include "app/p_main.h"
#include "common/workfolder.h"
#include "job/job_error.h"
#include "source/frame_rate.h"

#include <QRadioButton>

void Tmain::declare_extraction(const QString& source, const Segment& segment) {
    if (FFencoder->TaskCount() > 0)
        FFencoder->ClearTasks();
    const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
    const Extraction extraction =
        extraction_of(segment,
                      {job_frame_rate(video), video.StartTime,
                       Decoder->GetAudioStreamInfo().SampleRate, video.OwnTimes},
                      Decoder->InputSeekBefore(segment.startUs));
    const QString tmp = work_folder() + "/";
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
    declare(tmp + "to%d.jpg",
            frames_output_options(extraction) + frames_picture_options(source_facts().picture));
    if (radio_originalaudio->isChecked() || radio_backwardaudio->isChecked())
        declare(tmp + "original.wav", sound_output_options(extraction));
}
