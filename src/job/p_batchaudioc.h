#pragma once
// The progress dialog of a reverse job. The job's stages speak to it through ShowStage,
// SetStageText and SetProgress; the sound reversal and the frame renaming run on its timers.

#include <QDialog>
#include <QString>

#include "common/workfolder.h"
#include "job/job_view.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class ReverseJob;
class TAudioTransform2;

// What the audio transform is doing: only the end of a job's sound reversal hands over to the
// next stage.
enum class TransformJob { none, resound };

class Tbatchaudioc : public QDialog, public JobView {
    Q_OBJECT
  public:
    explicit Tbatchaudioc(QWidget* owner);
    // The job whose progress the dialog shows and whose stages its timers run.
    void SetJob(ReverseJob* job) { job_ = job; }

    QLabel* Label1;
    QProgressBar* progresstotal;
    QLabel* label_progress; // the percentage and the time left, under the bar
    QPushButton* Button1;
    QTimer* Timer_resound_do;
    QTimer* timer_renamefile_do;
    TAudioTransform2* AudioTransform21;
    TransformJob transform_job = TransformJob::none;

    ProgressControls Controls();

    // A stage of the job begins: its text, and Cancel enabled or not; the bar and the line under
    // it show the whole job.
    void ShowStage(const QString& text, bool cancellable) override;
    void SetStageText(const QString& text) override;
    void SetProgress(int percent, std::optional<int64_t> leftMs) override;
    // The job is over: no more time left is shown, the work folder is cleared under the bar,
    // and the dialog closes.
    void EndJob(const QString& workFolder) override;
    QWidget* MessageOwner() override { return this; }

    void Button1Click();
    void Timer_resound_doTimer();
    void AudioTransform21TransformBlock(int percent);
    void AudioTransform21EndTransform();
    void timer_renamefile_doTimer();

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override; // Esc presses Cancel while it is enabled

  private:
    ReverseJob* job_ = nullptr;
};
