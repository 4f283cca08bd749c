/*
 * Runs ffmpeg command-line jobs. Each task gathers parsed and probed inputs and one planned
 * output, and its argument list is built from fixed flags, then each input's options and file,
 * then the output's options and file. StartTask launches tasks in index order from the event loop,
 * at most maxAtOnce at a time, each as an FFTaskProcess held by a Run. Progress and end reports
 * pass through one queue that merges progress and is drained by a queued call, so handlers never
 * run inside the caller's own call, and a batch ends with a report whose task index is -1.
 */
#include "platform/ffmpeg/ffencoder.h"

#include "platform/ffmpeg/ffexpected.h"
#include "platform/ffmpeg/ffinput.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/ffmpeg/ffoptions.h"
#include "platform/ffmpeg/ffoutput.h"
#include "platform/ffmpeg/fftaskprocess.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

// With -progress pipe:1 ffmpeg writes its progress as key=value lines to standard output, while
// -loglevel error leaves only errors in its log.
const QStringList kFixedArguments{"-hide_banner", "-nostats",  "-loglevel",
                                  "error",        "-progress", "pipe:1"};

struct ReadOutput {
    QString file;
    QStringList arguments;    // the output option text's
    QStringList ownArguments; // the component's, after them
    ffexpected::Output plan;
};

// The output as SetOutput declares it; false with `error` when its options cannot be used.
bool read_output(const QString& fileName, const TOutputOptions& options, ReadOutput& output,
                 QString& error) {
    // A file name in the options wins over the one passed in; AddInput and PlannedArguments apply
    // the same rule to inputs.
    output.file =
        ffoptions::file_argument(options.FileName.isEmpty() ? fileName : options.FileName);
    output.arguments = ffoptions::split_text(options.Options);
    std::vector<ffoptions::Option> parsed;
    if (output.file.isEmpty()) {
        error = "No output file is given";
        return false;
    }
    if (!ffoptions::parse(output.arguments, parsed, error) ||
        !ffoutput::plan(output.file, parsed, output.plan, error))
        return false;
    output.ownArguments = ffoutput::own_arguments(output.file, parsed);
    return true;
}

// The arguments of a task: the fixed ones, each input's options and file, and the output's
// options, the component's own and the output file.
QStringList command_arguments(const std::vector<std::pair<QStringList, QString>>& inputs,
                              const ReadOutput* output) {
    // Order matters to ffmpeg: options before -i belong to that input, and options before the
    // output file belong to that output; without an output no output file is added at all.
    QStringList args = kFixedArguments;
    for (const auto& [arguments, file] : inputs)
        args << arguments << "-i" << file;
    if (output)
        args << output->arguments << output->ownArguments << output->file;
    return args;
}

} // namespace

struct TFFEncoder::Task {
    struct Input {
        QString file; // as given to ffmpeg
        QStringList arguments;
        ffexpected::Input facts;
    };
    std::vector<Input> inputs;
    bool hasOutput = false;
    ReadOutput output;
};

// runs_ owns each Run, while the ended handler in startPending holds a raw pointer to it that
// stays valid until runFinished erases it.
struct TFFEncoder::Run {
    int task = 0;
    FFTaskProcess* process = nullptr; // child of the encoder, deleted later once ended
    FFTaskProcess::Outcome outcome;
};

TFFEncoder::TFFEncoder(QObject* parent) : QObject(parent) {}

// Disconnecting first keeps any signal a process sends while it is deleted from reaching this
// encoder's handlers.
TFFEncoder::~TFFEncoder() {
    for (const auto& run : runs_) {
        run->process->disconnect(this);
        delete run->process;
    }
}

bool TFFEncoder::LibrariesLoaded() const {
    return fflibrary::LibrariesLoaded();
}

bool TFFEncoder::LoadLibraries(const QString& folder) {
    if (fflibrary::LoadLibraries(folder))
        return true;
    lastError_ = fflibrary::LastError();
    return false;
}

void TFFEncoder::ResetInputOptions(TInputOptions& options) const {
    options = TInputOptions{};
}

void TFFEncoder::ResetOutputOptions(TOutputOptions& options) const {
    options = TOutputOptions{};
}

int TFFEncoder::fail(const QString& error) {
    lastError_ = error;
    return -1;
}

bool TFFEncoder::validTask(int task) const {
    return task >= 0 && task < static_cast<int>(tasks_.size());
}

int TFFEncoder::AddTask(const QString& fileName, const TInputOptions& options) {
    if (Running())
        return fail("Tasks cannot be added while tasks run");
    // The task is appended before its first input so that AddInput finds a valid index; if that
    // input fails to parse or probe, the task is popped again and -1 returned.
    auto task = std::make_unique<Task>();
    tasks_.push_back(std::move(task));
    const int index = static_cast<int>(tasks_.size()) - 1;
    if (AddInput(index, fileName, options) < 0) {
        tasks_.pop_back();
        return -1;
    }
    return index;
}

int TFFEncoder::AddInput(int task, const QString& fileName, const TInputOptions& options) {
    if (Running())
        return fail("Inputs cannot be added while tasks run");
    if (!validTask(task))
        return fail(QString("There is no task %1").arg(task));
    Task::Input input;
    input.file = ffoptions::file_argument(options.FileName.isEmpty() ? fileName : options.FileName);
    input.arguments = ffoptions::split_text(options.Options);
    std::vector<ffoptions::Option> parsed;
    QString error;
    if (!ffoptions::parse(input.arguments, parsed, error) ||
        !ffinput::probe(input.file, parsed, input.facts, error))
        return fail(error);
    tasks_[task]->inputs.push_back(std::move(input));
    // The index of the new input within its task, e.g. 1 for the second one.
    return static_cast<int>(tasks_[task]->inputs.size()) - 1;
}

int TFFEncoder::SetOutput(int task, const QString& fileName, const TOutputOptions& options) {
    if (Running())
        return fail("The output cannot be changed while tasks run");
    if (!validTask(task))
        return fail(QString("There is no task %1").arg(task));
    ReadOutput output;
    QString error;
    if (!read_output(fileName, options, output, error))
        return fail(error);
    Task& t = *tasks_[task];
    // A later call replaces the earlier output; a task keeps only one.
    t.hasOutput = true;
    t.output = std::move(output);
    return 0;
}

void TFFEncoder::RemoveTask(int task) {
    // Erasing shifts every later task down by one, so indices the caller holds for those tasks
    // change.
    if (!Running() && validTask(task))
        tasks_.erase(tasks_.begin() + task);
}

void TFFEncoder::ClearTasks() {
    if (!Running())
        tasks_.clear();
}

int TFFEncoder::TaskCount() const {
    return static_cast<int>(tasks_.size());
}

QStringList TFFEncoder::TaskArguments(int task) const {
    if (!validTask(task))
        return {};
    const Task& t = *tasks_[task];
    std::vector<std::pair<QStringList, QString>> inputs;
    for (const Task::Input& in : t.inputs)
        inputs.emplace_back(in.arguments, in.file);
    return command_arguments(inputs, t.hasOutput ? &t.output : nullptr);
}

QStringList
TFFEncoder::PlannedArguments(const std::vector<std::pair<QString, TInputOptions>>& inputs,
                             const QString& fileName, const TOutputOptions& options,
                             QString& error) {
    // Builds the same command as TaskArguments without creating a task; inputs are only parsed,
    // not probed, and a parse error leaves `error` set and returns an empty list.
    std::vector<std::pair<QStringList, QString>> read;
    for (const auto& [file, in] : inputs) {
        QStringList arguments = ffoptions::split_text(in.Options);
        std::vector<ffoptions::Option> parsed;
        if (!ffoptions::parse(arguments, parsed, error))
            return {};
        read.emplace_back(std::move(arguments),
                          ffoptions::file_argument(in.FileName.isEmpty() ? file : in.FileName));
    }
    ReadOutput output;
    if (!read_output(fileName, options, output, error))
        return {};
    return command_arguments(read, &output);
}

QStringList TFFEncoder::OutputOptionArguments(int task) const {
    return validTask(task) ? tasks_[task]->output.arguments : QStringList{};
}

int64_t TFFEncoder::ExpectedDuration(int task) const {
    // 0 until the task has an output, since the expected length comes from the inputs' probed
    // facts together with the output plan.
    if (!validTask(task) || !tasks_[task]->hasOutput)
        return 0;
    const Task& t = *tasks_[task];
    std::vector<ffexpected::Input> inputs;
    for (const Task::Input& in : t.inputs)
        inputs.push_back(in.facts);
    return ffexpected::output_duration(inputs, t.output.plan);
}

void TFFEncoder::StartTask(int maxAtOnce) {
    if (active_)
        return;
    active_ = true;
    stopping_ = false;
    // A limit below 1, such as 0, becomes 1, so at least one task runs at a time.
    maxAtOnce_ = std::max(1, maxAtOnce);
    nextToStart_ = 0;
    // Started from the event loop, so that no report reaches a handler inside this call.
    QTimer::singleShot(0, this, &TFFEncoder::startPending);
}

void TFFEncoder::startPending() {
    if (!active_)
        return;
    const int count = TaskCount();
    // Starts tasks in index order until the limit of concurrent runs is reached; later calls from
    // runFinished carry on from nextToStart_.
    while (!stopping_ && nextToStart_ < count && static_cast<int>(runs_.size()) < maxAtOnce_) {
        const int index = nextToStart_++;
        auto run = std::make_unique<Run>();
        run->task = index;
        run->process = new FFTaskProcess(ExpectedDuration(index), this);
        Run* r = run.get();
        // The progress handler captures the task index rather than the Run, so it does not depend
        // on runs_.
        connect(r->process, &FFTaskProcess::progressed, this,
                [this, index](int64_t current, int64_t total) {
                    Report report;
                    report.progress = true;
                    report.progressInfo = {index, current, total};
                    post(report);
                });
        connect(r->process, &FFTaskProcess::ended, this,
                [this, r](const FFTaskProcess::Outcome& outcome) {
                    r->outcome = outcome;
                    runFinished(r);
                });
        // runs_ takes ownership of the Run before its process is started.
        runs_.push_back(std::move(run));
        r->process->start(fflibrary::ffmpegProgram(), TaskArguments(index));
    }
    // After a stop, tasks never started are still reported, each with finished and failed both
    // false.
    if (stopping_) {
        for (; nextToStart_ < count; ++nextToStart_) {
            Report report;
            report.terminateInfo = {nextToStart_, false, false, QString()};
            post(report);
        }
    }
    // reportsFinal_ keeps the final report from being posted twice, as startPending runs both from
    // runFinished and from queued timer calls; deliver clears it once that report goes out.
    if (runs_.empty() && nextToStart_ >= count && !reportsFinal_) {
        reportsFinal_ = true;
        Report report;
        report.terminateInfo = {-1, true, false, QString()};
        post(report);
    }
}

// Called from the process's own ended signal, so the process is deleted later rather than here;
// erasing the Run destroys `run`, which is not touched afterwards.
void TFFEncoder::runFinished(Run* run) {
    Report report;
    report.terminateInfo = {run->task, run->outcome.finished, run->outcome.failed,
                            run->outcome.failed ? run->outcome.message : QString()};
    post(report);
    run->process->deleteLater();
    std::erase_if(runs_, [run](const std::unique_ptr<Run>& r) { return r.get() == run; });
    // Fills the freed slot with the next pending task and, once nothing is left, posts the final
    // report.
    startPending();
    if (runs_.empty())
        wakeStopWaits();
}

void TFFEncoder::StopTasks(bool wait) {
    if (!active_)
        return;
    stopping_ = true;
    for (const auto& run : runs_)
        run->process->stop();
    QTimer::singleShot(0, this, &TFFEncoder::startPending);
    if (!wait)
        return;
    // Done when this batch's final report is delivered; from inside a report handler the
    // reports cannot be delivered before it returns, so there only the processes count.
    const uint64_t target = finalsDelivered_ + 1;
    QPointer<TFFEncoder> alive(this);
    // For example, with finalsDelivered_ at 3 the wait ends once no run is left and the fourth
    // final report has been delivered, or, inside a report handler, once no run is left.
    while (alive && !(runs_.empty() && (delivering_ || finalsDelivered_ >= target))) {
        // Each nested loop is listed in stopWaits_ so that runFinished and deliver can quit it;
        // `alive` covers the encoder being destroyed while the loop runs.
        QEventLoop loop;
        stopWaits_.push_back(&loop);
        loop.exec();
        if (alive)
            std::erase(stopWaits_, &loop);
    }
}

void TFFEncoder::wakeStopWaits() {
    for (QEventLoop* loop : stopWaits_)
        loop->quit();
}

bool TFFEncoder::Running() const {
    return active_;
}

void TFFEncoder::post(const Report& report) {
    // Consecutive progress of one task is merged: if the queue ends with task 2 at position 10 and
    // task 2 at 20 arrives, only 20 remains, whereas a report of another task in between keeps
    // both.
    if (report.progress && !reports_.empty() && reports_.back().progress &&
        reports_.back().progressInfo.TaskIndex == report.progressInfo.TaskIndex)
        reports_.back() = report; // only the latest position of a task matters
    else
        reports_.push_back(report);
    // At most one queued deliver call is pending; reports posted meanwhile join the queue it
    // drains.
    if (!deliveryQueued_) {
        deliveryQueued_ = true;
        QMetaObject::invokeMethod(this, &TFFEncoder::deliver, Qt::QueuedConnection);
    }
}

void TFFEncoder::deliver() {
    deliveryQueued_ = false;
    // A handler that runs an event loop of its own gets no report until it returns.
    if (delivering_)
        return;
    delivering_ = true;
    QPointer<TFFEncoder> alive(this);
    while (!reports_.empty()) {
        // Taken off the queue before emitting, since handlers may post further reports or stop
        // tasks.
        const Report report = reports_.front();
        reports_.pop_front();
        if (report.progress) {
            emit OnProgress(report.progressInfo);
        } else {
            const bool final = report.terminateInfo.TaskIndex < 0;
            if (final) {
                // Cleared before OnTerminate so that the handler of the final report can already
                // start a new batch.
                active_ = false;
                reportsFinal_ = false;
                ++finalsDelivered_;
            }
            emit OnTerminate(report.terminateInfo);
            if (alive && final)
                wakeStopWaits();
        }
        // If a handler destroyed the encoder, none of its members, delivering_ included, may be
        // touched any more.
        if (!alive)
            return;
    }
    delivering_ = false;
}

// compiled here rather than in the library's shared moc unit
#include "moc_ffencoder.cpp"
