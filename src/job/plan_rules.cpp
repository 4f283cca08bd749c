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

void plan_animated_output(JobPlan& plan) {
    plan.animated = animated_format(plan.settings.outputPath);
    if (plan.animated != AnimatedFormat::None && plan.settings.sound != SoundSource::Mute) {
        plan.soundLeftOut = true;
        plan.settings.sound = SoundSource::Mute;
    }
}

QString assembly_plan_options(const JobPlan& plan) {
    QString text = plan.animated == AnimatedFormat::Gif
                       ? QStringLiteral(" -map ") + QLatin1String(GIF_PICTURES)
                       : QStringLiteral(" -map 0:v:0");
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
    const bool boomerang = plan.boomerangLoops() > 0;
    const TaskPlan::Input images{
        workFolder + u'/' +
            (boomerang ? QLatin1String(BOOMERANG_IMAGES) : QLatin1String("from%d.jpg")),
        image_input_options(plan.rate.num, plan.rate.den)};
    TaskPlan task{{images},
                  writingPath,
                  assembly_output_options(plan.settings, plan.facts) + assembly_plan_options(plan)};
    // A GIF's palette is made from the images read a second time (gif_filter_graph).
    if (plan.animated == AnimatedFormat::Gif)
        task.inputs.append(images);
    const QString ownSound = boomerang ? QLatin1String(BOOMERANG_SOUND)
                             : plan.settings.sound == SoundSource::Reverse
                                 ? QStringLiteral("backward.wav")
                                 : QStringLiteral("original.wav");
    switch (plan.settings.sound) {
    case SoundSource::Mute:
        break;
    case SoundSource::Original:
    case SoundSource::Reverse:
        task.inputs.append({workFolder + u'/' + ownSound, {}});
        break;
    case SoundSource::Other:
        task.inputs.append({plan.otherAudio, {}});
        break;
    }
    return task;
}

ffverify::Expected expected_output(const JobPlan& plan) {
    const PlannedOutput& p = plan.planned;
    return {p.sound,
            p.durationUs,
            p.pictures,
            p.picturesMax,
            plan.animated != AnimatedFormat::None,
            grid_time(1, plan.rate)};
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
