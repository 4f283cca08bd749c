#include "cli/cli_run.h"

#include "app/p_about.h"
#include "app/p_main.h"
#include "cli/cli_controls.h"
#include "cli/cli_dialogs.h"
#include "cli/cli_progress.h"
#include "cli/cli_signals.h"
#include "common/program.h"
#include "job/joblock.h"
#include "job/p_batchaudioc.h"
#include "job/reverse_job.h"
#include "settings/p_setcrop.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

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
    request.outputIsFolder = request.outputIsFolder || output.isDir();
    if (request.inputs.size() > 1 && !request.outputIsFolder)
        return "several videos are reversed into a folder: give -o FOLDER/.";
    if (request.outputIsFolder && !output.isDir())
        return QString("the output folder %1 does not exist.").arg(request.output);
    return {};
}

// The toolkit's own notes (fonts, window sizes the offscreen screen ignores) are not the job's
// messages; its critical errors are.
void toolkit_messages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
}

struct Run {
    const ReverseRequest& request;
    Tmain& main;
    Tsetcrop& setcrop;
    CommandLineDialogs& dialogs;
    ProgressPrinter& printer;
    CancelOnSignal& cancel;

    JobOutcome reverse(const QString& input) {
        dialogs.beginJob(input);
        main.load_videofile(input);
        if (main.Decoder->FileName() != input || main.Decoder->FirstVideoStream() < 0)
            return JobOutcome::Failed;
        const QString problem = set_controls(main, setcrop, request, input);
        if (!problem.isEmpty()) {
            printer.say(problem);
            return JobOutcome::Failed;
        }
        if (cancel.received() != 0)
            return JobOutcome::Skipped;
        std::optional<ReverseJob::Outcome> ended;
        const QMetaObject::Connection watching =
            QObject::connect(main.job, &ReverseJob::ended,
                             [&ended](ReverseJob::Outcome outcome) { ended = outcome; });
        main.BitBtn1Click();
        QObject::disconnect(watching);
        // The end message follows the job's end through a timer.
        while (main.timer_endmsg->isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (ended == ReverseJob::Outcome::Finished) {
            dialogs.written(main.job->plan().output);
            return JobOutcome::Finished;
        }
        return ended == ReverseJob::Outcome::Cancelled ? JobOutcome::Cancelled : JobOutcome::Failed;
    }

    QVector<JobOutcome> reverseAll() {
        QVector<JobOutcome> outcomes;
        const qsizetype count = request.inputs.size();
        QStringList notReversed;
        for (qsizetype i = 0; i < count; ++i) {
            const QString& input = request.inputs[i];
            if (count > 1)
                printer.say(QString("[%1/%2] %3").arg(i + 1).arg(count).arg(input));
            outcomes << (cancel.received() != 0 ? JobOutcome::Skipped : reverse(input));
            if (outcomes.back() != JobOutcome::Finished)
                notReversed << input;
        }
        if (count > 1)
            printer.say(QString("tolvane: %1 of %2 videos reversed.%3")
                            .arg(count - notReversed.size())
                            .arg(count)
                            .arg(notReversed.isEmpty()
                                     ? QString()
                                     : " Not reversed: " + notReversed.join(", ")));
        return outcomes;
    }
};

} // namespace

int run_reverse_jobs(ReverseRequest request, char* programName) {
    if (const QString problem = output_problem(request); !problem.isEmpty())
        return refuse(problem);

    // Nothing is shown, so no display is needed. The toolkit gets none of the program's
    // options: it would take --reverse for its own right-to-left layout.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(toolkit_messages);
    int argc = 1;
    char* argv[] = {programName, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName("tolvane");
    QApplication::setApplicationVersion(PROGRAM_VERSION);

    ProgressPrinter printer(stderr, terminal_columns(STDERR_FILENO));
    CommandLineDialogs dialogs(request, printer);
    DialogService::install(&dialogs);
    const auto uninstall = qScopeGuard([] { DialogService::install(nullptr); });

    // What a copy of the program that was killed during a job left behind, but none of the
    // files named here: the job refuses a file in a work folder, and the file stays.
    clear_stale_job(request.inputs + QStringList{request.output, request.soundFile});

    Tmain main;
    if (!main.FormCreate())
        return 1;
    Tbatchaudioc batchaudioc(&main);
    Tabout about(&main);
    Tsetcrop setcrop(&main);
    main.SetDialogs(&batchaudioc, &about, &setcrop);
    printer.watch(*main.job);
    CancelOnSignal cancel(*main.job);

    Run run{request, main, setcrop, dialogs, printer, cancel};
    const QVector<JobOutcome> outcomes = run.reverseAll();
    return exit_code(outcomes, cancel.received());
}
