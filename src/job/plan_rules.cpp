#include "job/plan_rules.h"

#include <algorithm>
#include <cmath>

PlannedOutput planned_output(int64_t frames, FrameRate rate, const AssemblySettings& settings,
                             bool outputTakesSound, int repeats) {
    PlannedOutput out;
    out.sound = settings.sound != SoundSource::Mute && outputTakesSound;
    out.soundTailUs = out.sound ? sound_tail_us(settings.outputPath) : 0;
    const bool motion = settings.changeMotion && settings.motion != 100 && settings.motion > 0;
    const long double factor = motion ? motion_factor(settings.motion) : 1.0L;
    out.durationUs = grid_time(frames * factor, rate);
    const int k = std::max(1, repeats);
    if (frames <= 0 || (!motion && k == 1)) {
        out.pictures = out.picturesMax = std::max<int64_t>(0, frames);
        return out;
    }
    // Ticks of the output's rate up to the last picture's first, each off by a rounding, and at
    // most every tick of the planned time and of a sound that runs on past it (the constant
    // rate shows the last picture on while the output lasts).
    const auto toLast = static_cast<int64_t>(std::llround((frames - 1) * factor * k));
    const long double tailFrames =
        static_cast<long double>(out.soundTailUs) * rate.num / rate.den / 1000000;
    out.pictures = std::max<int64_t>(1, toLast);
    out.picturesMax = static_cast<int64_t>(std::ceil((frames * factor + tailFrames) * k));
    return out;
}

QString assembly_plan_options(const JobPlan& plan) {
    QString text = QStringLiteral(" -map 0:v:0");
    if (plan.planned.sound)
        text +=
            QStringLiteral(" -map 1:a:%1")
                .arg(plan.settings.sound == SoundSource::Other ? plan.otherAudioSoundNumber : 0);
    return text + QStringLiteral(" -fps_mode cfr -t ") +
           precise_time_text(plan.planned.durationUs + plan.planned.soundTailUs);
}

QVector<TaskPlan> extraction_tasks(const JobPlan& plan, const QString& workFolder) {
    const Extraction& e = plan.extraction;
    const TaskPlan::Input source{plan.source, frames_input_options(e)};
    QVector<TaskPlan> tasks{
        {{source},
         workFolder + QStringLiteral("/to%d.jpg"),
         frames_output_options(e) + frames_picture_options(plan.facts.picture)}};
    if (plan.extractsSound())
        tasks.append(
            {{source}, workFolder + QStringLiteral("/original.wav"), sound_output_options(e)});
    return tasks;
}

TaskPlan assembly_task(const JobPlan& plan, const QString& workFolder, const QString& writingPath) {
    TaskPlan task{{{workFolder + QStringLiteral("/from%d.jpg"),
                    image_input_options(plan.rate.num, plan.rate.den)}},
                  writingPath,
                  assembly_output_options(plan.settings, plan.facts) + assembly_plan_options(plan)};
    switch (plan.settings.sound) {
    case SoundSource::Mute:
        break;
    case SoundSource::Original:
        task.inputs.append({workFolder + QStringLiteral("/original.wav"), {}});
        break;
    case SoundSource::Reverse:
        task.inputs.append({workFolder + QStringLiteral("/backward.wav"), {}});
        break;
    case SoundSource::Other:
        task.inputs.append({plan.otherAudio, {}});
        break;
    }
    return task;
}

ffverify::Expected expected_output(const JobPlan& plan) {
    const PlannedOutput& p = plan.planned;
    return {p.sound, p.durationUs, p.pictures, p.picturesMax};
}

QString missing_images_problem(int64_t found, const JobPlan& plan) {
    if (found == plan.pictures())
        return {};
    return QStringLiteral("Tolvane read %1 of the segment's %2 pictures from %3: the file changed "
                          "while it was read, or it is damaged. Nothing was written.")
        .arg(found)
        .arg(plan.pictures())
        .arg(plan.source);
}
