#include "job/plan_rules.h"

#include <algorithm>
#include <cmath>

PlannedOutput planned_output(int64_t frames, FrameRate rate, const AssemblySettings& settings,
                             bool outputTakesSound) {
    PlannedOutput out;
    out.sound = settings.sound != SoundSource::Mute && outputTakesSound;
    const bool motion = settings.changeMotion && settings.motion != 100 && settings.motion > 0;
    const long double factor = motion ? motion_factor(settings.motion) : 1.0L;
    out.durationUs = grid_time(frames * factor, rate);
    if (!motion || frames <= 0) {
        out.pictures = std::max<int64_t>(0, frames);
        return out;
    }
    // The constant rate shows, at each tick up to the last picture's time, the picture of that
    // moment; the planned time cuts off a tick that would fall after the last picture's end.
    const auto ticksToLast = static_cast<int64_t>(std::llround((frames - 1) * factor));
    const auto ticksInTime = static_cast<int64_t>(std::ceil(frames * factor));
    out.pictures = std::min(ticksToLast + 1, ticksInTime);
    out.picturesSlack = 1;
    return out;
}

QString assembly_plan_options(const JobPlan& plan) {
    QString text = QStringLiteral(" -map 0:v:0");
    if (plan.planned.sound)
        text +=
            QStringLiteral(" -map 1:a:%1")
                .arg(plan.settings.sound == SoundSource::Other ? plan.otherAudioSoundNumber : 0);
    return text + QStringLiteral(" -fps_mode cfr -t ") + precise_time_text(plan.planned.durationUs);
}

ffverify::Expected expected_output(const JobPlan& plan) {
    const PlannedOutput& p = plan.planned;
    return {p.sound, p.durationUs, p.pictures, p.picturesSlack};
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
