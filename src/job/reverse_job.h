#pragma once
// A reverse job: from its plan to the checked output file, and every way it ends early. It
// owns its state (cancel, error, the running encoder, its tasks' progress, its log, the
// temporary and the chosen output) and runs its stages when it is told to, each from the
// message loop after the one before has handed over:
//
//  1. start: the extraction's tasks, the pictures to numbered images and the chosen sound to a
//     WAV file, both of exactly the plan's streams and times.
//  2. extractionEnded: every image is there and the source did not change; hands over to
//  3. chooseSound, which hands over to reverseSound for "Reverse Sound" or a boomerang of the
//     video's sound (soundReversed follows) or straight on to
//  4. showRenaming and renameFrames: the images into reverse order, every one of them, and a
//     boomerang's images named in its order;
//  5. startAssembly: the reversed images and the chosen sound into the output, written under a
//     hidden name; assemblyEnded checks it against the plan, puts it in place and hands over to
//     the end message.
//
// A job in pieces (piece_rules.h) runs stages 1 to 4 for each piece, the sound's extraction and
// reversal with the first only; its assembly encodes the piece into a file of its own and
// removes the piece's images, and startPiece begins the next. Once every piece is encoded,
// startAssembly joins them with the chosen sound into the output, checked as above.
//
// The bar and the time left cover the whole job and only move forward (progress_rules.h).
//
// Ways out: cancel() stops the running encoder, and no stage after it goes on; a failure ends
// the job with one message. Either empties the work folder through the view.

#include "job/job_log.h"
#include "job/job_plan.h"
#include "job/plan_rules.h"

#include "job/progress_rules.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVector>
#include <optional>

class JobView;
class TAudioTransform2;
class TFFEncoder;
class QWidget;
struct TProgressInfo;
struct TTerminateInfo;
enum class MessageIcon;

// Which encoder a job runs, the one that Cancel stops.
enum class RunningEncoder { none, ffencoder, ffi2v };

class ReverseJob : public QObject {
    Q_OBJECT
  public:
    enum class Outcome { None, Running, Finished, Failed, Cancelled };
    // The stages that follow a hand-over, each started from the message loop.
    enum class Step {
        ChooseSound,
        ReverseSound,
        ShowRenaming,
        RenameFrames,
        Assembly, // a piece's encoding, the join of the pieces, or the output of a job in one
        NextPiece,
        Finished
    };

    // `extraction` and `assembly` are the encoders of the two ffmpeg stages; `transform`
    // reverses the sound. None is owned.
    ReverseJob(TFFEncoder& extraction, TFFEncoder& assembly, TAudioTransform2& transform,
               JobView& view, QObject* parent = nullptr);

    // Declares and starts the extraction of `plan`. False when it could not start; the job
    // has then ended with its message.
    bool start(const JobPlan& plan);
    void extractionProgress(const TProgressInfo& info);
    void extractionEnded(const TTerminateInfo& info);
    void chooseSound();
    void reverseSound();
    void soundReversed();
    void soundProgress(int percent);
    void showRenaming();
    void renameFrames();
    void startAssembly();
    // The extraction of the next piece of a job in pieces.
    void startPiece();
    void assemblyProgress(const TProgressInfo& info);
    void assemblyEnded(const TTerminateInfo& info);
    // Ends the job: the running encoder stops, and no later stage goes on. Once set, nothing
    // clears it until the next job starts.
    void cancel();

    const JobPlan& plan() const { return plan_; }
    Outcome outcome() const { return outcome_; }
    // The failure shown to the user, with the line naming the log.
    const QString& failure() const { return failure_; }
    bool cancelled() const { return cancelled_; }
    RunningEncoder runningEncoder() const { return running_; }
    // The file the assembly writes until it is checked, after which a job in pieces names its
    // pieces; empty before.
    const QString& writingPath() const { return writingPath_; }
    JobLog& log() { return log_; }
    // The piece under way, counted from 0 (0 in a job in one piece).
    int piece() const { return piece_; }
    // The whole job's progress as the bar shows it, and the time it still needs.
    int percent() const { return percent_; }
    std::optional<int64_t> timeLeftMs() const;

  signals:
    void handOver(ReverseJob::Step next);
    // A stage begins (its text; whether it is the job's last) and the bar moves (0..100, the
    // whole job, only forward): for a watcher beside the view.
    void stageShown(const QString& text, bool lastStage);
    void stageTextChanged(const QString& text);
    void percentChanged(int percent);
    void ended(ReverseJob::Outcome outcome);
    // The assembly is about to write under this hidden name, to be recorded for a clean-up
    // after a crash.
    void outputWriting(const QString& path);

  private:
    // What the assembly's encoder writes.
    enum class Writing { Output, Piece, Join };

    void startExtraction();
    // Declare a stage's tasks; after a message of their own they throw.
    void declareExtraction();
    void declareAssembly();
    void declarePiece();
    void declareJoin();
    // Declares one task on `encoder`; an input it cannot open is reported with the error's
    // beginning for the first input or the others.
    void declare(TFFEncoder& encoder, const TaskPlan& task, const QString& firstInputError,
                 const QString& otherInputError);
    // The hand-over checks after the extraction and after the renaming; the failure's text,
    // empty when all is as planned.
    QString extractedProblem() const;
    // Puts the checked output in place; the failure's text, empty on success.
    QString assemblyTaskEnded(const TTerminateInfo& info);
    // A boomerang's own files (boomerang_stage.cpp): its sound, forward and back, from
    // "original.wav" (false with the transform's error), and its images as second names of the
    // renamed ones (the failure's text, empty on success).
    bool joinBoomerangSound();
    QString linkBoomerangImages();
    // A piece's file holds its planned pictures; its images are removed. The failure's text,
    // empty on success.
    QString pieceTaskEnded(const TTerminateInfo& info);
    // The pieces beside the hidden output: those the join has read past `joinedUs`, or all of
    // them and their list once the job ends.
    void removeReadPieces(int64_t joinedUs);
    void removePieces();
    void startEncoder(TFFEncoder& encoder, RunningEncoder which, const QString& stage,
                      const QVector<double>& taskWeights, bool lastStage);
    // The running stage's own progress (0..1) after a report of one of its tasks.
    double encoderProgress(const TProgressInfo& info);
    void showStage(const QString& text, bool cancellable, bool lastStage = false);
    // The job's progress: part `part` of the piece under way begins, and has come `fraction`
    // (0..1) of its way.
    void enterPart(JobPart part);
    void partProgress(double fraction);
    // A stage that cannot go on: its failure in a message, and the job ends.
    void fail(const QString& caption, const QString& failure, MessageIcon icon);
    // The running encoder's final report: the stage's failure unless the user cancelled, and
    // the job ends.
    void endStage();
    void end(Outcome outcome);
    QString workFile(const QString& name) const;

    TFFEncoder& extraction_;
    TFFEncoder& assembly_;
    TAudioTransform2& transform_;
    JobView& view_;
    JobPlan plan_;
    JobLog log_;
    Outcome outcome_ = Outcome::None;
    RunningEncoder running_ = RunningEncoder::none;
    bool cancelled_ = false;
    QString error_;   // the running stage's first failure, shown once its last task has ended
    QString failure_; // what the user was told
    QVector<double> taskProgress_, taskWeights_; // of the running encoder's tasks
    QString writingPath_;
    bool extractionUnderWay_ = false; // its stage text tells so
    int piece_ = 0;
    int piecesRead_ = 0; // by the join, and removed
    Writing writing_ = Writing::Output;
    QVector<PartWeight> parts_;
    qsizetype part_ = 0;
    int percent_ = 0;
    QElapsedTimer clock_;
};
