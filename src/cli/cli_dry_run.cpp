/*
 * Builds the --dry-run text from a JobPlan: a heading with the source, output, segment, sound and
 * expected output, then numbered steps that follow the job. The commands come from the same task
 * builders the job uses, turned into ffmpeg arguments by TFFEncoder::PlannedArguments and quoted
 * for a shell. A plan in one go gives extract, an optional sound step, rename, an optional
 * boomerang naming step and encode. A plan in pieces repeats extract, rename and encode for each
 * piece, then joins them. The first task whose options cannot be used makes the whole text empty,
 * with error set.
 */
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
    // PlannedArguments gives an empty list when the options cannot be used, with the reason in
    // error.
    if (arguments.isEmpty())
        return {};
    // The ffmpeg program leads the quoted line. Three spaces indent it under its step, and the
    // newline ends it.
    return "   " + shell_quoted(QStringList{fflibrary::ffmpegProgram()} + arguments) + u'\n';
}

QString pictures_text(const PlannedOutput& planned) {
    // When the planned count can vary, both ends are shown: 120 and 125 give "120 to 125
    // pictures".
    if (planned.picturesMax > planned.pictures)
        return QString("%1 to %2 pictures").arg(planned.pictures).arg(planned.picturesMax);
    return QString("%1 pictures").arg(planned.pictures);
}

} // namespace

QString dry_run_text(const JobPlan& plan, const QString& sound, const QString& workFolder,
                     QString& error) {
    // frames.first is the segment's first frame at the plan's rate. The last frame shown is first
    // plus pictures minus one, so 100 pictures from frame 50 read "frames 50 to 149".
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
    if (plan.boomerangLoops() > 0)
        text +=
            QString("Boomerang: the segment forward, then backward, %1, each turn shown "
                    "once\n")
                .arg(plan.boomerangLoops() == 1 ? QString("once")
                                                : QString("%1 times").arg(plan.boomerangLoops()));
    text += QString("The output: %1, %2, %3%4\n")
                .arg(pictures_text(plan.planned), timecode_text(plan.planned.durationUs),
                     plan.planned.sound ? "with sound" : "without sound",
                     plan.animated != AnimatedFormat::None ? ", looping forever" : "");

    // step is captured by reference, so the numbering runs on across both branches and the final
    // check line.
    int step = 0;
    const auto stepLine = [&step](const QString& what) {
        return QString("%1. %2\n").arg(++step).arg(what);
    };
    // Stops at the first failing task; the callers then return empty text, so the partly built
    // text is never returned.
    const auto commands = [&text, &error](const QVector<TaskPlan>& tasks) {
        for (const TaskPlan& task : tasks) {
            text += command_text(task, error);
            if (!error.isEmpty())
                return false;
        }
        return true;
    };
    // The job writes under a hidden name of random letters beside the output.
    const QString writing = writing_name(plan.output, "XXXXXXXX");
    const QString reversing = "Reverse the sound: original.wav into backward.wav.";
    const QString renaming = "Rename the images into reverse order: to%d.jpg into from%d.jpg.";
    if (!plan.inPieces()) {
        const bool boomerang = plan.boomerangLoops() > 0;
        // The sound is mentioned only when the plan extracts it.
        text += stepLine(plan.extractsSound()
                             ? "Extract the pictures to numbered images, and the sound:"
                             : "Extract the pictures to numbered images:");
        if (!commands(extraction_tasks(plan, workFolder)))
            return {};
        if (plan.reversesSound())
            text +=
                stepLine(boomerang ? "Join the sound forward, then backward: original.wav into " +
                                         QString(BOOMERANG_SOUND) + "."
                                   : reversing);
        text += stepLine(renaming);
        if (boomerang)
            text += stepLine(QString("Name the images in the boomerang's order: %1, each a second "
                                     "name of a from%d.jpg image.")
                                 .arg(BOOMERANG_IMAGES));
        text += stepLine(
            QString(boomerang ? "Encode the boomerang's images" : "Encode the reversed images") +
            QString(plan.planned.sound ? " and the sound" : "") +
            " into a hidden file beside the output:");
        if (!commands({assembly_task(plan, workFolder, writing)}))
            return {};
    } else {
        text += QString("In %1 pieces, from the segment's end: the work folder holds the images "
                        "of one piece at a time, the pieces are written beside the output.\n")
                    .arg(plan.pieceCount());
        for (int piece = 0; piece < plan.pieceCount(); ++piece) {
            const Extraction& e = plan.pieces[piece].extraction;
            // A piece's first frame is its offset within the whole extraction, moved onto the
            // segment's first frame. A segment from frame 50, an extraction from 40 and a piece
            // from 140 with 60 frames give frames 150 to 209.
            const int64_t first = frames.first + e.firstFrame - plan.extraction.firstFrame;
            text += stepLine(QString("Piece %1 of %2, frames %3 to %4: extract its pictures to "
                                     "numbered images%5:")
                                 .arg(piece + 1)
                                 .arg(plan.pieceCount())
                                 .arg(first)
                                 .arg(first + e.frames - 1)
                                 .arg(plan.extractsSound() && piece == 0
                                          ? QString(", and the whole segment's sound")
                                          : QString()));
            if (!commands(extraction_tasks(plan, workFolder, piece)))
                return {};
            // The reversal step appears once, after piece 0, and only when the sound source is
            // Reverse.
            if (plan.settings.sound == SoundSource::Reverse && piece == 0)
                text += stepLine(reversing);
            text += stepLine(renaming);
            text += stepLine(QString("Encode them into %1 beside the output, then remove them:")
                                 .arg(QFileInfo(piece_path(plan, piece, writing)).fileName()));
            if (!commands({piece_task(plan, workFolder, piece, writing)}))
                return {};
        }
        text += stepLine("Join the pieces" + QString(plan.planned.sound ? " and the sound" : "") +
                         " into a hidden file beside the output, the pieces listed in " +
                         QFileInfo(pieces_list_file(writing)).fileName() +
                         ", each removed once it is read:");
        // The list of pieces is printed line by line, two spaces in, with empty lines skipped.
        for (const QString& line : pieces_list(plan, writing).split(u'\n', Qt::SkipEmptyParts))
            text += "  " + line + u'\n';
        if (!commands({join_task(plan, workFolder, writing)}))
            return {};
    }
    // This last step is added in both branches.
    text +=
        stepLine("Check the hidden file against the plan and rename it to " + plan.output + ".");
    return text;
}
