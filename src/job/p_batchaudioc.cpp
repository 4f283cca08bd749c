/*
 * Builds a fixed-size modal progress dialog and relays between it and the job. The job drives the
 * stage label, the bar, the line under it and Cancel through the JobView calls. Cancel, the two
 * timers and the audio transform's signals call back into the job. Each timer stops itself on its
 * first tick and runs its stage once, from the event loop. The transform's end moves the job on
 * only while transform_job is resound.
 */
#include "job/p_batchaudioc.h"

#include "common/program.h"
#include "job/progress_rules.h"
#include "job/reverse_job.h"
#include "platform/audio/audiofile.h"
#include "platform/widgets/dialogs.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Tbatchaudioc::Tbatchaudioc(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(window_title(QString()));
    setFont(program_font());
    setFixedSize(349, 105);
    setModal(true);

    Label1 = new QLabel(" ", this);
    Label1->setGeometry(12, 8, 325, 18);
    progresstotal = new QProgressBar(this);
    progresstotal->setRange(0, 100);
    progresstotal->setTextVisible(false);
    progresstotal->setGeometry(12, 28, 324, 18);
    label_progress = new QLabel(this);
    label_progress->setGeometry(12, 50, 324, 16);
    Button1 = new QPushButton("Cancel", this);
    Button1->setGeometry(137, 72, 75, 25);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &Tbatchaudioc::Button1Click);

    Timer_resound_do = new QTimer(this);
    // A 1 ms interval: started, the timer fires on the next pass of the event loop, and its
    // handler stops it at once.
    Timer_resound_do->setInterval(1);
    connect(Timer_resound_do, &QTimer::timeout, this, &Tbatchaudioc::Timer_resound_doTimer);
    timer_renamefile_do = new QTimer(this);
    timer_renamefile_do->setInterval(1);
    connect(timer_renamefile_do, &QTimer::timeout, this, &Tbatchaudioc::timer_renamefile_doTimer);

    AudioTransform21 = new TAudioTransform2(this);
    connect(AudioTransform21, &TAudioTransform2::OnTransformBlock, this,
            &Tbatchaudioc::AudioTransform21TransformBlock);
    connect(AudioTransform21, &TAudioTransform2::OnEndTransform, this,
            &Tbatchaudioc::AudioTransform21EndTransform);
}

ProgressControls Tbatchaudioc::Controls() {
    return {this, Label1, progresstotal, Button1};
}

void Tbatchaudioc::ShowStage(const QString& text, bool cancellable) {
    Label1->setText(text);
    Button1->setEnabled(cancellable);
}

void Tbatchaudioc::SetStageText(const QString& text) {
    Label1->setText(text);
}

void Tbatchaudioc::SetProgress(int percent, std::optional<int64_t> leftMs) {
    progresstotal->setValue(percent);
    label_progress->setText(progress_line(percent, leftMs));
}

void Tbatchaudioc::EndJob(const QString& workFolder) {
    label_progress->clear();
    clear_folder(workFolder, Controls());
}

// The job's stages and Cancel.
void Tbatchaudioc::Button1Click() {
    // job_ starts null: SetJob must come before Cancel, a timer or the transform can reach the
    // job.
    job_->cancel();
}

void Tbatchaudioc::Timer_resound_doTimer() {
    Timer_resound_do->stop();
    // Set before the reversal starts, so its end signal is taken as this job's and handed on.
    transform_job = TransformJob::resound;
    job_->reverseSound();
}

void Tbatchaudioc::AudioTransform21TransformBlock(int percent) {
    job_->soundProgress(percent);
}

void Tbatchaudioc::AudioTransform21EndTransform() {
    if (transform_job == TransformJob::resound)
        job_->soundReversed();
}

void Tbatchaudioc::timer_renamefile_doTimer() {
    timer_renamefile_do->stop();
    job_->renameFrames();
}

void Tbatchaudioc::showEvent(QShowEvent* event) {
    // Every showing starts the bar at zero, whatever an earlier job left on it.
    progresstotal->setValue(0);
    QDialog::showEvent(event);
}

void Tbatchaudioc::reject() {
    // When Cancel is disabled nothing happens, so Esc cannot close the dialog during a stage that
    // cannot be cancelled.
    if (Button1->isEnabled())
        Button1->click();
}
