// The job's ffmpeg tasks, every option taken from the plan, and the checks of what each stage
// hands over: the extraction's images and sound, and the assembly's output.
#include "common/workfolder.h"
#include "job/failure_rules.h"
#include "job/job_view.h"
#include "job/output_file.h"
#include "job/plan_rules.h"
#include "job/reverse_job.h"
#include "job/stage_failure.h"
#include "platform/audio/audiofile.h"
#include "platform/ffmpeg/ffencoder.h"
#include "platform/widgets/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A task that cannot be declared: its reason in a message of its own (caption "Error", the
// error icon), after which the stage's guard ends the job.
[[noreturn]] void declaring_failed(QWidget* owner, const QString& text) {
    DialogService::instance().message(owner, "Error", text, MessageIcon::Error);
    throw std::runtime_error("declaring failed");
}

} // namespace

void ReverseJob::declareExtraction() {
    if (extraction_.TaskCount() > 0)
        extraction_.ClearTasks();
    const Extraction& e = plan_.extraction;
    const auto declare = [&](const QString& outputFile, const QString& outputOptions) {
        TInputOptions in;
        extraction_.ResetInputOptions(in);
        in.Options = frames_input_options(e);
        const int task = extraction_.AddTask(plan_.source, in);
        if (task < 0)
            declaring_failed(view_.MessageOwner(),
                             "Add video file error: " + extraction_.LastError());
        TOutputOptions out;
        extraction_.ResetOutputOptions(out);
        out.Options = outputOptions;
        if (extraction_.SetOutput(task, outputFile, out) < 0) {
            extraction_.RemoveTask(task);
            declaring_failed(view_.MessageOwner(),
                             "Cannot do convert, error: " + extraction_.LastError());
        }
    };
    declare(workFile("to%d.jpg"),
            frames_output_options(e) + frames_picture_options(plan_.facts.picture));
    if (plan_.extractsSound())
        declare(workFile("original.wav"), sound_output_options(e));
}

QString ReverseJob::extractedProblem() const {
    if (file_identity(plan_.source) != plan_.sourceIdentity)
        return QString("%1 changed while Tolvane read it. Please reverse it again once nothing "
                       "writes to it any more.")
            .arg(plan_.source);
    const QDir folder(work_folder());
    const qsizetype images =
        folder.entryList({"to*.jpg"}, QDir::Files | QDir::Hidden | QDir::System).size();
    if (const QString problem = missing_images_problem(images, plan_); !problem.isEmpty())
        return problem;
    if (plan_.extractsSound()) {
        const int64_t lengthUs = wav_length_us(workFile("original.wav"));
        // The sound is cut to the pictures' time and padded where the source has none, so it
        // lasts exactly as long, to a sample.
        if (std::abs(lengthUs - plan_.extraction.soundLengthUs) > 1000)
            return QString("Tolvane read %1 of sound from %2 where the segment lasts %3: the "
                           "file changed while it was read, or it is damaged.")
                .arg(precise_time_text(std::max<int64_t>(0, lengthUs)), plan_.source,
                     precise_time_text(plan_.extraction.soundLengthUs));
    }
    return {};
}

void ReverseJob::declareAssembly() {
    if (assembly_.TaskCount() > 0)
        assembly_.ClearTasks();
    TInputOptions images;
    assembly_.ResetInputOptions(images);
    images.Options = image_input_options(plan_.rate.num, plan_.rate.den);
    QWidget* owner = view_.MessageOwner();
    const int task = assembly_.AddTask(workFile("from%d.jpg"), images);
    if (task < 0)
        declaring_failed(owner, "Add image file error: " + assembly_.LastError());
    const SoundSource sound = plan_.settings.sound;
    if (sound != SoundSource::Mute) {
        TInputOptions in;
        assembly_.ResetInputOptions(in);
        const QString file = sound == SoundSource::Original  ? workFile("original.wav")
                             : sound == SoundSource::Reverse ? workFile("backward.wav")
                                                             : plan_.otherAudio;
        if (assembly_.AddInput(task, file, in) < 0)
            declaring_failed(owner, "Add audio file error: " + assembly_.LastError());
    }
    TOutputOptions out;
    assembly_.ResetOutputOptions(out);
    out.Options =
        assembly_output_options(plan_.settings, plan_.facts) + assembly_plan_options(plan_);
    writingPath_ = new_writing_path(plan_.output);
    emit outputWriting(writingPath_);
    if (assembly_.SetOutput(task, writingPath_, out) < 0) {
        assembly_.RemoveTask(task);
        declaring_failed(owner, "Cannot do convert, error: " + assembly_.LastError());
    }
}

QString ReverseJob::assemblyTaskEnded(const TTerminateInfo& info) {
    if (info.Finished && !cancelled_)
        return put_in_place(writingPath_, plan_.output, expected_output(plan_));
    QFile::remove(writingPath_);
    if (!info.Exception)
        return {};
    return stage_failure_text(with_chosen_name(info.ExceptionMsg, writingPath_, plan_.output),
                              QFileInfo(plan_.output).absolutePath());
}
