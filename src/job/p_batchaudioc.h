#pragma once
// The progress dialog of a reverse job, and the two job stages that run on it: the audio
// reversal and the frame renaming.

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
    QString transform_job;

    ProgressControls Controls();

    // A stage of the job has begun, its text in Label1: the time left is measured from now, and
    // the stage and the ffmpeg commands now running go to the job's log. In the last stage the
    // time left is the whole job's.
    void BeginStage(bool lastStage = false);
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
    void showProgress();
    Tmain* main_;
    QElapsedTimer stageClock_;
    bool lastStage_ = false;
};
