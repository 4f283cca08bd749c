#pragma once
// A reverse job run without the window: the runner owns the job's encoders and sound
// transform, passes their reports straight to the job, and starts each stage the job hands
// over to from the message loop, as the window's stage timers do.

#include "job/reverse_job.h"
#include "platform/audio/audiofile.h"
#include "platform/ffmpeg/ffencoder.h"

#include <QObject>

class JobRunner : public QObject {
    Q_OBJECT
  public:
    explicit JobRunner(JobView& view, QObject* parent = nullptr);
    ReverseJob& job() { return job_; }

  private:
    void run(ReverseJob::Step step);

    TFFEncoder extraction_;
    TFFEncoder assembly_;
    TAudioTransform2 transform_;
    ReverseJob job_;
};
