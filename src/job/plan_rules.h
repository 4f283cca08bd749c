#pragma once
// Rules of a job's plan: what the output is to hold, and the options by which every task
// takes exactly the streams the plan chose.

#include "job/job_plan.h"
#include "platform/ffmpeg/ffverify.h"

#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

// The output of `frames` pictures at `rate`: it holds every picture and lasts as long as they
// do after the motion's change; its sound, when it has one, is cut or padded with silence to
// that length. At a changed motion the output still runs at `rate`, so pictures are left out
// (faster) or shown again (slower). A codec that carries the rate only at a whole multiple
// shows every picture `repeats` times. Where a picture is shown more than once or a motion is
// changed, FFmpeg's constant rate shows the last picture once or up to its full time, and
// rounds each picture's time to a tick: a range of counts.
PlannedOutput planned_output(int64_t frames, FrameRate rate, const AssemblySettings& settings,
                             bool outputTakesSound, int repeats = 1);

// An animated output (.gif, .webp) in the plan: its format, and a sound chosen for it left out,
// which such a file cannot hold.
void plan_animated_output(JobPlan& plan);

// The assembly's own options: the images' pictures and the chosen sound, nothing else
// (" -map 0:v:0 -map 1:a:0"), at a constant rate, for the planned time
// (" -fps_mode cfr -t 00:00:04.000000"; the sound of some containers runs on a little past the
// pictures, see sound_tail_us).
QString assembly_plan_options(const JobPlan& plan);

// One ffmpeg task of a job: its inputs, each with its option text, and its output.
struct TaskPlan {
    struct Input {
        QString file, options;
    };
    QVector<Input> inputs;
    QString output, outputOptions;
};
// The extraction's tasks of piece `piece` (of the whole segment for a job in one piece): its
// pictures to numbered images "to%d.jpg" in `workFolder` and, with the first piece, when the
// job extracts the sound, the whole segment's sound to "original.wav" there.
QVector<TaskPlan> extraction_tasks(const JobPlan& plan, const QString& workFolder, int piece = 0);
// The assembly's task of a job in one piece: the reversed images "from%d.jpg" of `workFolder`
// and the chosen sound into `writingPath`.
TaskPlan assembly_task(const JobPlan& plan, const QString& workFolder, const QString& writingPath);

// A job in pieces. Its pieces are written beside its hidden output `writingPath`, on the disk
// that takes the output anyway, so the work folder holds no more than one piece's images and
// the sound; the join removes each piece once it has read it. Piece `piece`'s task: its
// reversed images of `workFolder` into its file, with the output's picture options, exactly
// its planned pictures, and no sound.
TaskPlan piece_task(const JobPlan& plan, const QString& workFolder, int piece,
                    const QString& writingPath);
// The name of piece `piece` ("piece3.nut"), its file beside the hidden output
// (".tolvane-token.mp4.piece3.nut"), and the list of them all beside them
// (".tolvane-token.mp4.pieces.txt"), which the join reads.
QString piece_file_name(const JobPlan& plan, int piece);
QString piece_path(const JobPlan& plan, int piece, const QString& writingPath);
QString pieces_list_file(const QString& writingPath);
QString pieces_list(const JobPlan& plan, const QString& writingPath);
// Where each piece but the last ends in the joined output, in microseconds: once the join
// has written past a piece's end, it has read that piece to its end.
QVector<int64_t> piece_ends_us(const JobPlan& plan);
// The options that encode one picture as a piece holds it, into the pieces' container: to
// measure what the pieces take.
QString piece_measure_options(const JobPlan& plan);
// The join's task: the pieces' pictures, copied, and the chosen sound into `writingPath`.
TaskPlan join_task(const JobPlan& plan, const QString& workFolder, const QString& writingPath);

// What the output file must hold.
ffverify::Expected expected_output(const JobPlan& plan);

// What the extraction of piece `piece` must have written: the plan's count of images.
QString missing_images_problem(int64_t found, const JobPlan& plan, int piece = 0);
