#pragma once
// The progress dialog of a reverse job. The job's stages speak to it through ShowStage,
// SetStageText and SetPercent; the sound reversal and the frame renaming run on its timers.

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include "common/workfolder.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TAudioTransform2;
class Tmain;

// What the audio transform is doing: only the end of a job's sound reversal hands over to the
// next stage.
enum class TransformJob { none, resound };

class Tbatchaudioc : public QDialog {
    Q_OBJECT
  public:
    explicit Tbatchaudioc(Tmain* main);

    QLabel* Label1;
    QProgressBar* progresstotal;
    QLabel* label_progress; // the percentage and the time left, under the bar
    QPushButton* Button1;
    QTimer* Timer_resound_do;
    QTimer* timer_renamefile_do;
    TAudioTransform2* AudioTransform21;
    TransformJob transform_job = TransformJob::none;

    ProgressControls Controls();

    // A stage of the job begins: its text, the bar at 0, and Cancel enabled or not. The time
    // left is measured from now, and the stage and the ffmpeg commands now running go to the
    // job's log. In the last stage the time left is the whole job's.
    void ShowStage(const QString& text, bool cancellable, bool lastStage = false);
    // A new text for the stage under way.
    void SetStageText(const QString& text);
    void SetPercent(int percent);
    int Percent() const;
    // The job is over and its work folder is being cleared: no more time left is shown, and
    // the job's log is closed.
    void EndJob();

    void Button1Click();
    void Timer_resound_doTimer();
    void AudioTransform21TransformBlock(int percent);
    void AudioTransform21EndTransform();
    void timer_renamefile_doTimer();

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override; // Esc presses Cancel while it is enabled

  private:
    // The two stages that run here. The sound reversal returns its failure, empty when there
    // is none; the renaming is false when the work folder is gone.
    QString reverse_sound();
    bool rename_frames();
    void showProgress();
    Tmain* main_;
    QElapsedTimer stageClock_;
    bool lastStage_ = false;
};
