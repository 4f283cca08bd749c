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
    for (const TaskPlan& task : extraction_tasks(plan_, work_folder()))
        declare(extraction_, task, "Add video file error: ", "Add audio file error: ");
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
    writingPath_ = new_writing_path(plan_.output);
    emit outputWriting(writingPath_);
    declare(assembly_, assembly_task(plan_, work_folder(), writingPath_),
            "Add image file error: ", "Add audio file error: ");
}

void ReverseJob::declare(TFFEncoder& encoder, const TaskPlan& plan, const QString& firstInputError,
                         const QString& otherInputError) {
    const auto input = [](const TaskPlan::Input& in) {
        TInputOptions options;
        options.Options = in.options;
        return options;
    };
    const int task = encoder.AddTask(plan.inputs[0].file, input(plan.inputs[0]));
    if (task < 0)
        declaring_failed(view_.MessageOwner(), firstInputError + encoder.LastError());
    for (qsizetype i = 1; i < plan.inputs.size(); ++i)
        if (encoder.AddInput(task, plan.inputs[i].file, input(plan.inputs[i])) < 0)
            declaring_failed(view_.MessageOwner(), otherInputError + encoder.LastError());
    TOutputOptions out;
    out.Options = plan.outputOptions;
    if (encoder.SetOutput(task, plan.output, out) < 0) {
        encoder.RemoveTask(task);
        declaring_failed(view_.MessageOwner(), "Cannot do convert, error: " + encoder.LastError());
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
