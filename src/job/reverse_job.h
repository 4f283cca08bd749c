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
// Ways out: cancel() stops the running encoder, and no stage after it goes on; a failure ends
// the job with one message. Either empties the work folder through the view.

#include "job/job_log.h"
#include "job/job_plan.h"
#include "job/plan_rules.h"

#include <QObject>
#include <QString>
#include <QVector>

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
    enum class Step { ChooseSound, ReverseSound, ShowRenaming, RenameFrames, Assembly, Finished };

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
    // The file the assembly writes until it is checked; empty before the assembly.
    const QString& writingPath() const { return writingPath_; }
    JobLog& log() { return log_; }

  signals:
    void handOver(ReverseJob::Step next);
    // A stage begins (its text; the last one's time left is the whole job's) and the bar
    // moves (0..100): for a watcher beside the view.
    void stageShown(const QString& text, bool lastStage);
    void stageTextChanged(const QString& text);
    void percentChanged(int percent);
    void ended(ReverseJob::Outcome outcome);
    // The assembly is about to write under this hidden name, to be recorded for a clean-up
    // after a crash.
    void outputWriting(const QString& path);

  private:
    // Declare a stage's tasks; after a message of their own they throw.
    void declareExtraction();
    void declareAssembly();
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
    void startEncoder(TFFEncoder& encoder, RunningEncoder which, const QString& stage,
                      bool lastStage);
    bool encoderProgress(const TProgressInfo& info);
    void showStage(const QString& text, bool cancellable, bool lastStage = false);
    void setPercent(int percent);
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
    QVector<int32_t> taskProgress_;
    QString writingPath_;
    bool extractionUnderWay_ = false; // its stage text tells so
};
