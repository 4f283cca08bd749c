/*
 * Drives a whole reverse job through the program's real main window: loads the source, chooses
 * reverse sound, queues the save dialog's answer and presses the start button, while a Sampler
 * watches memory and the work folder and a StageWatch times the stages. Processor time is read
 * from cpu_times before and after, with the sampler's own share taken out. Once the end message
 * appears, it reads back the segment, the piece plan and the argument lists of the first
 * extraction and assembly tasks, which the comparison runs are built from.
 */
#include "job_runner.h"

#include "../tests/window_fixture.h"
#include "cpu_time.h"
#include "stage_watch.h"

#include "common/helpers_rules.h"
#include "common/workfolder.h"
#include "job/reverse_job.h"
#include "job/reverse_rules.h"
#include "platform/widgets/rxslider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>

namespace {

constexpr const char* kFinished = "Process is finished!";
constexpr int kEndMessageWaitMs = 30000;

// The end message follows the dialog's closing through a timer.
bool wait_for_end_message(const ScriptedDialogService& dialogs) {
    QElapsedTimer waited;
    waited.start();
    // Events are processed in slices of up to 20 ms so the timer that posts the end message can
    // fire; the wait gives up after 30 s.
    while (!dialogs.texts().contains(kFinished) && waited.elapsed() < kEndMessageWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return dialogs.texts().contains(kFinished);
}

} // namespace

JobResult run_reverse_job(const QString& source, const QString& output) {
    JobResult result;
    Windows w;
    if (!w.created) {
        result.error = "the main window could not be created: " + w.dialogs.texts().join("; ");
        return result;
    }
    w.main->load_videofile(source);
    if (!w.dialogs.messages.isEmpty()) {
        result.error = "loading: " + w.dialogs.texts().join("; ");
        return result;
    }
    w.main->radio_backwardaudio->setChecked(true);
    QFile::remove(output);
    // A run that was broken off may have left images behind.
    QDir(work_folder()).removeRecursively();
    QDir().mkpath(work_folder());

    // The save dialog takes its answer from this queue, so it has to be filled before the job
    // starts.
    w.dialogs.saveAnswers.push_back(output);
    Sampler sampler(work_folder());
    const CpuTimes before = cpu_times();
    StageWatch watch(*w.main, *w.batchaudioc);
    w.main->BitBtn1Click();
    // Wall time, processor time and peaks are taken right after the call returns, before the end
    // message is waited for.
    result.wholeSeconds = watch.elapsed();
    const CpuTimes after = cpu_times();
    result.peaks = sampler.stop();
    // The sampler's own work is the measurement's, not the job's.
    result.cpuSeconds =
        after.self - before.self + after.children - before.children - result.peaks.cpuSeconds;
    result.programCpuSeconds = after.self - before.self - result.peaks.cpuSeconds;
    result.stageSeconds = watch.stageSeconds();
    result.stageCpuSeconds = watch.stageCpuSeconds();
    for (const StageMark& m : watch.marks())
        result.labels << QString("%1 s %2").arg(m.at, 0, 'f', 3).arg(m.label);

    const bool ended = wait_for_end_message(w.dialogs);
    const QStringList texts = w.dialogs.texts();
    // Any dialog text besides the single finish message, or a missing output file, fails the run.
    result.ok = ended && texts == QStringList{kFinished} && QFile::exists(output);
    if (!result.ok)
        result.error = texts.isEmpty() ? QString("no end message") : texts.join("; ");

    const Segment segment = segment_of(w.main->split_begin->Value(),
                                       w.main->split_begin->MaxValue(), w.main->split_end->Value(),
                                       w.main->split_end->MaxValue(), w.main->video_duration);
    result.segmentStart = timecode_text(segment.startUs);
    result.segmentLength = timecode_text(segment.lengthUs);
    for (const PiecePlan& piece : w.main->job->plan().pieces)
        result.pieceOutputPictures << piece.outputPictures;
    if (w.main->job->plan().inPieces())
        result.pieceFrames = w.main->job->plan().pieces[0].extraction.frames;
    if (w.main->FFencoder->TaskCount() > 0)
        result.extractionArgs = w.main->FFencoder->TaskArguments(0);
    if (w.main->FFi2v->TaskCount() > 0) {
        result.assemblyArgs = w.main->FFi2v->TaskArguments(0);
        result.assemblyOptions = w.main->FFi2v->OutputOptionArguments(0);
    }
    return result;
}
