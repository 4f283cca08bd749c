/*
 * Connects a ReverseJob to the encoders and sound transform the runner owns: their progress and
 * end signals go straight to the job's slots. Each handOver from the job is queued with a
 * zero-delay single shot, so the next step runs from the message loop once the current handler has
 * returned. run maps each Step to the job's method and does nothing for Finished.
 */
#include "job/job_runner.h"

#include <QTimer>

JobRunner::JobRunner(JobView& view, QObject* parent)
    : QObject(parent), job_(extraction_, assembly_, transform_, view) {
    connect(&extraction_, &TFFEncoder::OnProgress, &job_, &ReverseJob::extractionProgress);
    connect(&extraction_, &TFFEncoder::OnTerminate, &job_, &ReverseJob::extractionEnded);
    connect(&assembly_, &TFFEncoder::OnProgress, &job_, &ReverseJob::assemblyProgress);
    connect(&assembly_, &TFFEncoder::OnTerminate, &job_, &ReverseJob::assemblyEnded);
    connect(&transform_, &TAudioTransform2::OnTransformBlock, &job_, &ReverseJob::soundProgress);
    connect(&transform_, &TAudioTransform2::OnEndTransform, &job_, &ReverseJob::soundReversed);
    connect(&job_, &ReverseJob::handOver, this, [this](ReverseJob::Step next) {
        // Deferring keeps the job from being re-entered from inside its own signal; the runner as
        // context drops pending steps if it is destroyed.
        QTimer::singleShot(0, this, [this, next] { run(next); });
    });
}

void JobRunner::run(ReverseJob::Step step) {
    switch (step) {
    case ReverseJob::Step::ChooseSound:
        return job_.chooseSound();
    case ReverseJob::Step::ReverseSound:
        return job_.reverseSound();
    case ReverseJob::Step::ShowRenaming:
        return job_.showRenaming();
    case ReverseJob::Step::RenameFrames:
        return job_.renameFrames();
    case ReverseJob::Step::Assembly:
        return job_.startAssembly();
    case ReverseJob::Step::NextPiece:
        return job_.startPiece();
    case ReverseJob::Step::Finished:
        return;
    }
}

// compiled here rather than in the library's shared moc unit
#include "moc_job_runner.cpp"
