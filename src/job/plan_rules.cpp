#include "job/plan_rules.h"

#include "job/piece_rules.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The chosen sound as the assembly's or the join's second input.
void add_sound_input(TaskPlan& task, const JobPlan& plan, const QString& workFolder) {
    const QString ownSound = plan.boomerangLoops() > 0 ? QLatin1String(BOOMERANG_SOUND)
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
}

SplitOptions split_options(const JobPlan& plan) {
    return split_assembly_options(assembly_output_options(plan.settings, plan.facts));
}

// The rate the output's pictures run at: the assembly's own " -r", else the job's.
QString output_rate_text(const JobPlan& plan, const SplitOptions& split) {
    const QString rate = rate_option(split.pictures);
    return rate.isEmpty() ? QStringLiteral("%1/%2").arg(plan.rate.num).arg(plan.rate.den) : rate;
}

long double rate_value(const QString& text) {
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return text.toDouble();
    const long double den = text.mid(slash + 1).toDouble();
    return den > 0 ? text.left(slash).toDouble() / den : 0;
}

// What encodes a piece's pictures: the output's own options, or the intermediate's with the
// output's filters where the pieces cannot be joined by copying them.
QString piece_picture_options(const JobPlan& plan, const SplitOptions& split) {
    if (!joins_by_copy(plan.outputPictures.videoCodec))
        return intermediate_codec_options() + picture_filters(split.pictures);
    // A container's own codec is named, for the pieces' container has another.
    if (!split.pictures.contains(QLatin1String(" -c:v ")) &&
        !split.pictures.contains(QLatin1String(" -vcodec ")))
        return QStringLiteral(" -c:v ") + plan.outputPictures.videoCodec + split.pictures;
    return split.pictures;
}

} // namespace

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

QVector<TaskPlan> extraction_tasks(const JobPlan& plan, const QString& workFolder, int piece) {
    const Extraction& e = plan.extractionOf(piece);
    QVector<TaskPlan> tasks{
        {{{plan.source, frames_input_options(e)}},
         workFolder + QStringLiteral("/to%d.jpg"),
         frames_output_options(e) + frames_picture_options(plan.facts.picture)}};
    if (plan.extractsSound() && piece == 0)
        tasks.append({{{plan.source, frames_input_options(plan.extraction)}},
                      workFolder + QStringLiteral("/original.wav"),
                      sound_output_options(plan.extraction)});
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
    add_sound_input(task, plan, workFolder);
    return task;
}

TaskPlan piece_task(const JobPlan& plan, const QString& workFolder, int piece,
                    const QString& writingPath) {
    const SplitOptions split = split_options(plan);
    const QString rate = output_rate_text(plan, split);
    const QString pictures = piece_picture_options(plan, split);
    const long double perSecond = rate_value(rate);
    const long double frameSeconds = perSecond > 0 ? 1 / perSecond : 0;
    const int64_t outputPictures =
        piece_output_pictures(plan.pieces[piece].extraction.frames, plan.settings, plan.repeats);
    QString options = QStringLiteral(" -y") + with_rate_filter(pictures, rate) +
                      piece_rate_cap(pictures, outputPictures * frameSeconds, frameSeconds) +
                      QStringLiteral(" -map 0:v:0 -an -fps_mode cfr");
    if (const int64_t pictures = plan.pieces[piece].outputPictures; pictures > 0)
        options += QStringLiteral(" -frames:v %1").arg(pictures);
    // The pieces' times start at their first picture, as the output's do, even where the
    // encoder holds pictures back; the join then keeps the sound in step.
    options += QStringLiteral(" -avoid_negative_ts disabled");
    return {{{workFolder + QStringLiteral("/from%d.jpg"),
              image_input_options(plan.rate.num, plan.rate.den)}},
            piece_path(plan, piece, writingPath),
            options};
}

QString piece_measure_options(const JobPlan& plan) {
    return QStringLiteral(" -y") + piece_picture_options(plan, split_options(plan)) +
           QStringLiteral(" -an -f ") + piece_extension(plan.outputPictures.videoCodec).mid(1);
}

QString piece_file_name(const JobPlan& plan, int piece) {
    return QStringLiteral("piece%1").arg(piece + 1) +
           piece_extension(plan.outputPictures.videoCodec);
}

QString pieces_list_file(const QString& writingPath) {
    return writingPath + QStringLiteral(".pieces.txt");
}

QString piece_path(const JobPlan& plan, int piece, const QString& writingPath) {
    return writingPath + u'.' + piece_file_name(plan, piece);
}

namespace {

// Each piece's length in the output in microseconds, but the last's, which ends with the output.
QVector<int64_t> piece_lengths_us(const JobPlan& plan) {
    const long double rate = rate_value(output_rate_text(plan, split_options(plan)));
    QVector<int64_t> lengths;
    for (const PiecePlan& piece : plan.pieces)
        if (piece.outputPictures > 0 && rate > 0)
            lengths << std::llround(piece.outputPictures * 1e6L / rate);
    return lengths;
}

} // namespace

QVector<int64_t> piece_ends_us(const JobPlan& plan) {
    QVector<int64_t> ends = piece_lengths_us(plan);
    std::partial_sum(ends.begin(), ends.end(), ends.begin());
    return ends;
}

QString pieces_list(const JobPlan& plan, const QString& writingPath) {
    QStringList files;
    for (int piece = 0; piece < plan.pieces.size(); ++piece)
        // Beside the list, so named without their folder, whatever its name holds.
        files << QFileInfo(piece_path(plan, piece, writingPath)).fileName();
    return concat_list(files, piece_lengths_us(plan));
}

TaskPlan join_task(const JobPlan& plan, const QString& workFolder, const QString& writingPath) {
    const SplitOptions split = split_options(plan);
    QString pictures = joins_by_copy(plan.outputPictures.videoCodec)
                           ? QStringLiteral(" -c:v copy -r ") + output_rate_text(plan, split)
                           : without_picture_filters(split.pictures);
    // The concat reader takes hidden names only when told that they are safe: they are this
    // job's own files.
    // Its progress, five times as often as by default, tells which pieces it has read, to be
    // removed before the output's disk holds much more than the output.
    TaskPlan task{{{pieces_list_file(writingPath), QStringLiteral(" -f concat -safe 0")}},
                  writingPath,
                  QStringLiteral(" -y -stats_period 0.1") + split.sound + split.container +
                      pictures + assembly_plan_options(plan)};
    add_sound_input(task, plan, workFolder);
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

QString missing_images_problem(int64_t found, const JobPlan& plan, int piece) {
    const int64_t planned = plan.extractionOf(piece).frames;
    if (found == planned)
        return {};
    return QStringLiteral("Tolvane read %1 of the segment's %2 pictures from %3: the file changed "
                          "while it was read, or it is damaged. Nothing was written.")
        .arg(found)
        .arg(planned)
        .arg(plan.source);
}
