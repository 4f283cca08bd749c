#include "cli/cli_dry_run.h"

#include "common/helpers_rules.h"
#include "job/job_log.h"
#include "job/job_plan.h"
#include "job/output_file.h"
#include "job/plan_rules.h"
#include "platform/ffmpeg/ffencoder.h"
#include "platform/ffmpeg/fflibrary.h"
#include "source/segment_rules.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// The task's command line, indented under its step; empty with `error` set when its options
// cannot be used.
QString command_text(const TaskPlan& task, QString& error) {
    std::vector<std::pair<QString, TInputOptions>> inputs;
    for (const TaskPlan::Input& in : task.inputs) {
        TInputOptions options;
        options.Options = in.options;
        inputs.emplace_back(in.file, options);
    }
    TOutputOptions output;
    output.Options = task.outputOptions;
    const QStringList arguments = TFFEncoder::PlannedArguments(inputs, task.output, output, error);
    if (arguments.isEmpty())
        return {};
    return "   " + shell_quoted(QStringList{fflibrary::ffmpegProgram()} + arguments) + u'\n';
}

QString pictures_text(const PlannedOutput& planned) {
    if (planned.picturesMax > planned.pictures)
        return QString("%1 to %2 pictures").arg(planned.pictures).arg(planned.picturesMax);
    return QString("%1 pictures").arg(planned.pictures);
}

} // namespace

QString dry_run_text(const JobPlan& plan, const QString& sound, const QString& workFolder,
                     QString& error) {
    const SegmentFrames frames = segment_frames(plan.segment, plan.rate);
    QString text = "Reverses " + plan.source + "\ninto " + plan.output +
                   (QFileInfo::exists(plan.output) ? ", replacing the file there\n" : "\n");
    text += QString("Segment: %1 to %2, frames %3 to %4 (%5 pictures of stream %6 at %7 "
                    "frames a second)\n")
                .arg(timecode_text(plan.segment.startUs),
                     timecode_text(plan.segment.startUs + plan.segment.lengthUs))
                .arg(frames.first)
                .arg(frames.first + plan.pictures() - 1)
                .arg(plan.pictures())
                .arg(plan.videoStream)
                .arg(QString::number(double(plan.rate.num) / plan.rate.den, 'g', 6));
    text += "Sound: " + sound + u'\n';
    text += QString("The output: %1, %2, %3\n")
                .arg(pictures_text(plan.planned), timecode_text(plan.planned.durationUs),
                     plan.planned.sound ? "with sound" : "without sound");

    int step = 0;
    const auto stepLine = [&step](const QString& what) {
        return QString("%1. %2\n").arg(++step).arg(what);
    };
    text +=
        stepLine(plan.extractsSound() ? "Extract the pictures to numbered images, and the sound:"
                                      : "Extract the pictures to numbered images:");
    for (const TaskPlan& task : extraction_tasks(plan, workFolder)) {
        text += command_text(task, error);
        if (!error.isEmpty())
            return {};
    }
    if (plan.settings.sound == SoundSource::Reverse)
        text += stepLine("Reverse the sound: original.wav into backward.wav.");
    text += stepLine("Rename the images into reverse order: to%d.jpg into from%d.jpg.");
    // The job writes under a hidden name of random letters beside the output.
    const QString writing = writing_name(plan.output, "XXXXXXXX");
    text += stepLine("Encode the reversed images" +
                     QString(plan.planned.sound ? " and the sound" : "") +
                     " into a hidden file beside the output:");
    text += command_text(assembly_task(plan, workFolder, writing), error);
    if (!error.isEmpty())
        return {};
    text +=
        stepLine("Check the hidden file against the plan and rename it to " + plan.output + ".");
    return text;
}
