/*
 * Runs reverse jobs without a window. run_reverse_jobs checks the request, starts an offscreen
 * application, builds the main form with its dialogs, and gives every input to Run. Run loads each
 * input, sets the form's controls from the request, and then runs either the form's Reverse
 * command or its dry-run checks. The report, the dialog service and the signal handler are set up
 * before any job, and the report and signal handler are connected once to main.job. The outcomes
 * collected for each input become the exit code, while a refused command line returns 2 before any
 * toolkit object exists.
 */
#include "cli/cli_run.h"

#include "app/p_about.h"
#include "app/p_main.h"
#include "cli/cli_controls.h"
#include "cli/cli_dialogs.h"
#include "cli/cli_dry_run.h"
#include "cli/cli_ffmpeg_log.h"
#include "cli/cli_names.h"
#include "cli/cli_report.h"
#include "cli/cli_signals.h"
#include "common/program.h"
#include "common/workfolder.h"
#include "job/joblock.h"
#include "job/p_batchaudioc.h"
#include "job/reverse_job.h"
#include "settings/p_setcrop.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

// Exit code 2 marks a command line refused before any job ran. The message goes to standard error
// in the local encoding.
int refuse(const QString& reason) {
    std::fputs(("tolvane: " + reason + "\nTry 'tolvane --help' for more information.\n")
                   .toLocal8Bit()
                   .constData(),
               stderr);
    return 2;
}

// What the command line leaves to the file system: whether the output names a folder.
QString output_problem(ReverseRequest& request) {
    const QFileInfo output(request.output);
    // An existing folder counts as one even without a trailing slash. The result is written back
    // into the request for the jobs.
    request.outputIsFolder = request.outputIsFolder || output.isDir();
    // A batch needs a folder, since one output file cannot take several videos.
    if (request.inputs.size() > 1 && !request.outputIsFolder)
        return "several videos are reversed into a folder: give -o FOLDER/.";
    // Folders are not created, so a missing one refuses the run.
    if (request.outputIsFolder && !output.isDir())
        return QString("the output folder %1 does not exist.").arg(request.output);
    return {};
}

// The toolkit's own notes (fonts, window sizes the offscreen screen ignores) are not the job's
// messages; its critical errors are.
void toolkit_messages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Debug, info and warning messages are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
}

// Holds references to objects that run_reverse_jobs owns, and lives only inside that function.
struct Run {
    const ReverseRequest& request;
    Tmain& main;
    Tsetcrop& setcrop;
    CommandLineDialogs& dialogs;
    RunReport& report;
    CancelOnSignal& cancel;
    FfmpegMessagesToLog& ffmpegMessages;

    // The video's sound track the plan takes, counted from 1; none when it takes none.
    std::optional<int> audioTrack(const JobPlan& plan) const {
        // There is no track when the plan takes no sound from the video or finds no sound stream.
        // Otherwise it is the requested track, or the first.
        if (!plan.extractsSound() || plan.soundStream < 0)
            return std::nullopt;
        return request.audioTrack.value_or(1);
    }

    QString soundText(const JobPlan& plan) const {
        // Track 0 stands for none in the text.
        return sound_text({plan.settings.sound, audioTrack(plan).value_or(0),
                           main.Decoder->AudioStreamCount(), plan.soundStream, plan.otherAudio,
                           plan.otherAudioStream});
    }

    JobOutcome reverse(const QString& input) {
        dialogs.beginJob(input);
        main.load_videofile(input);
        // Loading reports failure only through the decoder: a different file name or no video
        // stream means the input did not load.
        if (main.Decoder->FileName() != input || main.Decoder->FirstVideoStream() < 0)
            return JobOutcome::Failed;
        const QString problem = set_controls(main, setcrop, request, input);
        if (!problem.isEmpty()) {
            report.say(problem);
            return JobOutcome::Failed;
        }
        // A signal that came while the input loaded skips the job before it starts.
        if (cancel.received() != 0)
            return JobOutcome::Skipped;
        return request.dryRun ? dryRun() : run();
    }

    // The Reverse command, as the window's button runs it.
    JobOutcome run() {
        std::optional<ReverseJob::Outcome> ended;
        bool started = false;
        const QMetaObject::Connection watching =
            QObject::connect(main.job, &ReverseJob::ended,
                             [&ended](ReverseJob::Outcome outcome) { ended = outcome; });
        const QMetaObject::Connection starting =
            QObject::connect(main.job, &ReverseJob::stageShown, [this, &started] {
                // std::exchange returns the old flag, so only the job's first stage counts as its
                // start.
                if (std::exchange(started, true))
                    return;
                // A signal while the Reverse command made its checks ends the job at once,
                // from the message loop, once the job is under way.
                if (cancel.received() != 0)
                    QMetaObject::invokeMethod(main.job, &ReverseJob::cancel, Qt::QueuedConnection);
                const JobPlan& plan = main.job->plan();
                report.jobStarted(plan.output, soundText(plan), audioTrack(plan),
                                  main.job->log().path());
            });
        // Both connections capture locals by reference, so they are dropped before run returns. If
        // no end signal came while BitBtn1Click ran, ended stays empty and the job counts as
        // Failed.
        main.BitBtn1Click();
        QObject::disconnect(watching);
        QObject::disconnect(starting);
        // The end message follows the job's end through a timer.
        while (main.timer_endmsg->isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (ended == ReverseJob::Outcome::Finished)
            return JobOutcome::Finished;
        return ended == ReverseJob::Outcome::Cancelled ? JobOutcome::Cancelled : JobOutcome::Failed;
    }

    // The Reverse command's checks and the plan they give, printed in place of the job.
    JobOutcome dryRun() {
        // The source is taken from the form as it stands after loading.
        const QString source = main.label_fromvideo->text();
        JobLock lock;
        if (!lock.acquire()) {
            report.say("Can not create tmp folder. Please be sure the installation folder is "
                       "NOT read only!");
            return JobOutcome::Failed;
        }
        // The guard releases the lock on each return below.
        const auto release = qScopeGuard([&lock] { lock.release(); });
        if (!main.source_is_loaded(source))
            return JobOutcome::Failed;
        std::optional<JobPlan> plan;
        // Any std::exception from the checks becomes the window's error message and a failed
        // outcome. An empty plan also fails.
        try {
            plan = main.job_checks(source);
        } catch (const std::exception&) {
            report.say("Process Error! Please try again!");
            return JobOutcome::Failed;
        }
        if (!plan)
            return JobOutcome::Failed;
        QString error;
        // dry_run_text signals failure by returning empty text and filling error.
        const QString text = dry_run_text(*plan, soundText(*plan), work_folder(), error);
        if (text.isEmpty()) {
            report.say("Cannot do convert, error: " + error);
            return JobOutcome::Failed;
        }
        report.planned(text);
        return JobOutcome::Finished;
    }

    QVector<JobOutcome> reverseAll() {
        QVector<JobOutcome> outcomes;
        const qsizetype count = request.inputs.size();
        QStringList notReversed;
        for (qsizetype i = 0; i < count; ++i) {
            const QString& input = request.inputs[i];
            report.beginInput(input, int(i + 1), int(count));
            ffmpegMessages.clear();
            // Once a signal has come, every remaining input is marked Skipped without being
            // loaded.
            const JobOutcome outcome =
                cancel.received() != 0 ? JobOutcome::Skipped : reverse(input);
            // A real job that finished names the output its plan wrote. Any other case takes the
            // name from the dialogs.
            const QString output = outcome == JobOutcome::Finished && !request.dryRun
                                       ? main.job->plan().output
                                       : dialogs.output();
            // Only finished outputs are passed to written. Every other outcome puts the input on
            // the summary's list.
            if (outcome == JobOutcome::Finished)
                dialogs.written(output);
            else
                notReversed << input;
            report.endInput(outcome, output);
            outcomes << outcome;
        }
        // A single input gets no summary line.
        if (count > 1)
            report.summary(int(count), notReversed, request.dryRun);
        return outcomes;
    }
};

} // namespace

int run_reverse_jobs(ReverseRequest request, char* programName) {
    // The list is read before the output check, so inputs from a list count toward the rule that a
    // batch needs a folder.
    if (const QString problem = add_listed_inputs(request, current_folder()); !problem.isEmpty())
        return refuse(problem);
    if (const QString problem = output_problem(request); !problem.isEmpty())
        return refuse(problem);

    // Nothing is shown, so no display is needed. The toolkit gets none of the program's
    // options: it would take --reverse for its own right-to-left layout.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before QApplication exists, so that the toolkit's startup notes are filtered too.
    qInstallMessageHandler(toolkit_messages);
    // The toolkit sees only the program's name.
    int argc = 1;
    char* argv[] = {programName, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName("tolvane");
    QApplication::setApplicationVersion(PROGRAM_VERSION);

    // JSON wins over quiet when both are asked for.
    const RunReport::Mode mode = request.jsonProgress ? RunReport::Mode::Json
                                 : request.quiet      ? RunReport::Mode::Quiet
                                                      : RunReport::Mode::Text;
    // The columns are those of standard error, where progress goes; 0 there means plain lines.
    RunReport report(mode, request.dryRun, stdout, stderr, terminal_columns(STDERR_FILENO));
    CommandLineDialogs dialogs(request, report);
    DialogService::install(&dialogs);
    // Declared after dialogs, so the guard removes them from the service before they are
    // destroyed.
    const auto uninstall = qScopeGuard([] { DialogService::install(nullptr); });

    // What a copy of the program that was killed during a job left behind.
    clear_stale_job();
    FfmpegMessagesToLog ffmpegMessages;

    Tmain main;
    // A form that cannot be created ends the run with 1.
    if (!main.FormCreate())
        return 1;
    Tbatchaudioc batchaudioc(&main);
    Tabout about(&main);
    Tsetcrop setcrop(&main);
    main.SetDialogs(&batchaudioc, &about, &setcrop);
    report.watch(*main.job);
    CancelOnSignal cancel(*main.job);
    // At every stage and percentage change, the collected FFmpeg messages go into the current
    // job's log. reverseAll clears them between inputs.
    const auto logMessages = [&main, &ffmpegMessages] { ffmpegMessages.writeTo(main.job->log()); };
    QObject::connect(main.job, &ReverseJob::stageShown, logMessages);
    QObject::connect(main.job, &ReverseJob::percentChanged, logMessages);

    Run run{request, main, setcrop, dialogs, report, cancel, ffmpegMessages};
    const QVector<JobOutcome> outcomes = run.reverseAll();
    // cancel.received() gives the signal's number, or 0 when none came.
    return exit_code(outcomes, cancel.received());
}
