// The job's ffmpeg tasks, every option taken from the plan, and the checks of what each stage
// hands over: the extraction's images and sound, and the assembly's output.
#include "common/workfolder.h"
#include "job/failure_rules.h"
#include "job/frame_renaming.h"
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
    for (const TaskPlan& task : extraction_tasks(plan_, work_folder(), piece_))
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
    if (const QString problem = missing_images_problem(images, plan_, piece_); !problem.isEmpty())
        return problem;
    if (plan_.extractsSound() && piece_ == 0) {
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

void ReverseJob::declarePiece() {
    if (assembly_.TaskCount() > 0)
        assembly_.ClearTasks();
    // The pieces are named after the hidden output, which is recorded before the first.
    if (writingPath_.isEmpty()) {
        writingPath_ = new_writing_path(plan_.output);
        emit outputWriting(writingPath_);
    }
    declare(assembly_, piece_task(plan_, work_folder(), piece_, writingPath_),
            "Add image file error: ", "Add audio file error: ");
}

void ReverseJob::declareJoin() {
    if (assembly_.TaskCount() > 0)
        assembly_.ClearTasks();
    piecesRead_ = 0;
    QFile list(pieces_list_file(writingPath_));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        list.write(pieces_list(plan_, writingPath_).toUtf8()) < 0 || !list.flush())
        declaring_failed(
            view_.MessageOwner(),
            "Add image file error: " +
                stage_failure_text(list.errorString(), QFileInfo(plan_.output).absolutePath()));
    list.close();
    declare(assembly_, join_task(plan_, work_folder(), writingPath_),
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

QString ReverseJob::pieceTaskEnded(const TTerminateInfo& info) {
    if (info.Exception)
        return stage_failure_text(info.ExceptionMsg, QFileInfo(plan_.output).absolutePath());
    if (!info.Finished || cancelled_)
        return {};
    const QString file = piece_path(plan_, piece_, writingPath_);
    const ffverify::OutputFacts facts = ffverify::read_output(file);
    const int64_t planned = plan_.pieces[piece_].outputPictures;
    if (!facts.openError.isEmpty() || facts.video.packets == 0 ||
        (planned > 0 && facts.video.packets != planned))
        return QString("Tolvane encoded %1 pictures into piece %2 of %3, where %4 were planned: "
                       "the folder %5 changed while the piece was written. Nothing was "
                       "written.")
            .arg(facts.video.packets)
            .arg(piece_ + 1)
            .arg(plan_.pieceCount())
            .arg(planned > 0 ? QString::number(planned) : QString("some"))
            .arg(QFileInfo(plan_.output).absolutePath());
    // The piece is in its file: its images make room for the next piece's.
    remove_reversed_images(work_folder());
    return {};
}

void ReverseJob::removeReadPieces(int64_t joinedUs) {
    const QVector<int64_t> ends = piece_ends_us(plan_);
    // A piece is read to its end once the join has written a picture of the next one. The
    // join's time is that of its furthest stream, and the sound may run a little ahead of the
    // pictures: a second more keeps a piece that is not read yet from being removed.
    constexpr int64_t kSoundAheadUs = 1000000;
    while (piecesRead_ < ends.size() && joinedUs > ends[piecesRead_] + kSoundAheadUs)
        QFile::remove(piece_path(plan_, piecesRead_++, writingPath_));
}

void ReverseJob::removePieces() {
    if (!plan_.inPieces() || writingPath_.isEmpty())
        return;
    for (int piece = 0; piece < plan_.pieceCount(); ++piece)
        QFile::remove(piece_path(plan_, piece, writingPath_));
    QFile::remove(pieces_list_file(writingPath_));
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
