// The transcoding component and the lookup of the `ffmpeg` program: real runs on tiny clips,
// and stand-in `ffmpeg` scripts for the paths a real run cannot be made to take.

#include "fixtures.h"
#include "platform/ffmpeg/ffencoder.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/ffmpeg/ffoptions.h"
#include "platform/ffmpeg/ffoutput.h"
#include "platform/ffmpeg/fftaskprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <map>

namespace {

// Records every report of an encoder and checks the rules every run must keep.
struct Recorder {
    // One recorded report: `progress` says whether `p` or `t` holds it, and the other member stays
    // default-constructed.
    struct Event {
        bool progress;
        TProgressInfo p;
        TTerminateInfo t;
    };
    // Reports in arrival order; verifyRules, currents and end all depend on that order, and the
    // last entry must be the final report.
    QVector<Event> events;
    QString ackFolder; // when set, each progress report is answered with a file "ack.<n>"
    // Counts progress reports from 1, giving the n of each "ack.<n>" file. The script's ack
    // function waits for ack.$1, so `ack 2` in a script goes on only once the test has seen a
    // second progress report.
    int progressCount = 0;

    // Both connections use the encoder as context object, so they end when the encoder is
    // destroyed. The lambdas capture this Recorder, which must therefore stay alive while the
    // encoder can still report.
    explicit Recorder(TFFEncoder& encoder) {
        QObject::connect(&encoder, &TFFEncoder::OnProgress, &encoder,
                         [this](const TProgressInfo& p) {
                             events.push_back({true, p, {}});
                             ++progressCount;
                             if (!ackFolder.isEmpty()) {
                                 // Opening the file for writing creates it empty, which is all the
                                 // script's ack loop tests for. A failed QVERIFY here only returns
                                 // from the lambda, but QTest still marks the test failed.
                                 QFile ack(ackFolder + QString("/ack.%1").arg(progressCount));
                                 QVERIFY(ack.open(QIODevice::WriteOnly));
                             }
                         });
        QObject::connect(&encoder, &TFFEncoder::OnTerminate, &encoder,
                         [this](const TTerminateInfo& t) {
                             // End reports carry TaskIndex >= 0 for one task and -1 for the final
                             // report of the whole run.
                             events.push_back({false, {}, t});
                         });
    }

    // Any negative TaskIndex counts as final, so WAIT_FOR_FINAL can stop polling; verifyRules then
    // demands that exactly one exists and that it is -1.
    int finals() const {
        return int(std::count_if(events.begin(), events.end(),
                                 [](const Event& e) { return !e.progress && e.t.TaskIndex < 0; }));
    }
    // The CurrentDuration values of one task's progress reports in arrival order, e.g. {250000,
    // 500000, 1000000} for the first progressParsing row.
    QVector<int64_t> currents(int task) const {
        QVector<int64_t> list;
        for (const Event& e : events)
            if (e.progress && e.p.TaskIndex == task)
                list << e.p.CurrentDuration;
        return list;
    }
    // Returns the first end report of a task. When none has arrived it returns TaskIndex -2 with
    // Finished false, which the no-wait stopping row uses to show that nothing was reported inside
    // StopTasks.
    TTerminateInfo end(int task) const {
        for (const Event& e : events)
            if (!e.progress && e.t.TaskIndex == task)
                return e.t;
        return {-2, false, false, "no report"};
    }

    // One end report per task, the final report once and last; progress only moves forward
    // within 0..total and comes before its task's end; a finished task reached its total.
    void verifyRules(int tasks) const {
        // Exactly one final report, and it is the last event.
        QCOMPARE(finals(), 1);
        QVERIFY(!events.last().progress);
        const TTerminateInfo& last = events.last().t;
        QCOMPARE(last.TaskIndex, -1);
        // The final report is Finished and carries no exception even when a task failed or was
        // stopped, since failingRuns and stopping also pass through these checks.
        QVERIFY(last.Finished);
        QVERIFY(!last.Exception);
        QVERIFY(last.ExceptionMsg.isEmpty());
        // `ends` counts end reports per task; `reached` and `totals` keep the latest progress of
        // each task, so each report is compared only with the one before it.
        std::map<int, int> ends;
        std::map<int, int64_t> reached, totals;
        for (const Event& e : events) {
            if (e.progress) {
                const int task = e.p.TaskIndex;
                QVERIFY2(!ends.count(task), "progress after the task's end");
                QVERIFY(e.p.CurrentDuration >= 0);
                QVERIFY(e.p.CurrentDuration <= e.p.TotalDuration);
                // From a task's second report on, the current value must not go back and the total
                // must stay the same as in the first report.
                if (reached.count(task)) {
                    QVERIFY(e.p.CurrentDuration >= reached[task]);
                    QCOMPARE(e.p.TotalDuration, totals[task]);
                }
                reached[task] = e.p.CurrentDuration;
                totals[task] = e.p.TotalDuration;
            } else if (e.t.TaskIndex >= 0) {
                ++ends[e.t.TaskIndex];
                // A task that ended Finished must have been reported at exactly its total. A task
                // without any progress report is not checked here.
                if (e.t.Finished && totals.count(e.t.TaskIndex))
                    QCOMPARE(reached[e.t.TaskIndex], totals[e.t.TaskIndex]);
            }
        }
        // Exactly `tasks` distinct indexes ended, each in 0..tasks-1 and each only once; with 0
        // tasks only the final report may appear.
        QCOMPARE(int(ends.size()), tasks);
        for (const auto& [task, count] : ends) {
            QVERIFY(task >= 0 && task < tasks);
            QCOMPARE(count, 1);
        }
    }
};

// Waits for the final report, then gives stray reports a chance to show up.
#define WAIT_FOR_FINAL(recorder)                                                                   \
    do {                                                                                           \
        QTRY_VERIFY_WITH_TIMEOUT((recorder).finals() > 0, 120000);                                 \
        QTest::qWait(100);                                                                         \
    } while (0)

// Builds input options with an empty FileName and the option text; the file is passed to AddTask
// or AddInput separately. Option texts start with a space, and awkwardFileNames shows that doubled
// spaces add no empty words.
TInputOptions input(const QString& options) {
    return {QString(), options};
}
// Output counterpart of input(): the file name goes to SetOutput, so only the option text is
// filled in.
TOutputOptions output(const QString& options) {
    return {QString(), options};
}

// Bash prologue of every scripted ffmpeg. `dir` is the script's own folder, where ack files, logs
// and markers go. Answering -version with exit 0 lets LoadLibraries accept the folder, since the
// "-version fails" row is refused. `ack n` polls at most 400 × 0.05 s = 20 s, then writes to
// stderr and exits 9, so a test that never acknowledges fails instead of hanging.
const QString kScriptHead =
    "#!/bin/bash\n"
    "dir=$(dirname \"$0\")\n"
    "if [ \"$1\" = -version ]; then echo 'ffmpeg version stand-in'; exit 0; fi\n"
    // waits until the test has seen progress report number $1
    "ack() { for i in $(seq 1 400); do [ -e \"$dir/ack.$1\" ] && return; "
    "sleep 0.05; done; echo \"no ack $1\" >&2; exit 9; }\n";

// Writes a stand-in `ffmpeg` into a folder of its own and returns the folder.
QString standin(const QString& name, const QString& body) {
    // Each caller passes its own name, usually with the data tag, so scripts and the ack and log
    // files they write do not mix between rows.
    const QString folder = fixtures::temp_folder("stand-in " + name);
    QFile script(folder + "/ffmpeg");
    // qFatal ends the whole test process instead of failing one check.
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(script.fileName()));
    // The body follows the prologue, so it can use $dir and ack.
    script.write((kScriptHead + body).toUtf8());
    script.close();
    // Adds the owner's execute bit; the "not executable" row of loadLibrariesRefuses shows that a
    // folder without it is refused.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    return folder;
}

// Returns an empty string when the file cannot be opened, e.g. a log a script never wrote.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Each test builds its own TFFEncoder. Tests that switch the loaded folder to a script rely on
// cleanup() to switch back to the system ffmpeg.
class EncoderTest : public QObject {
    Q_OBJECT

    QString systemFolder_;
    QString dir_;    // media made for the tests
    QString clip_;   // 3 s, 160x120 at 25 fps, stereo PCM
    // Ten images because the lavfi source in initTestCase runs 0.4 s at 25 fps; the image2 muxer
    // numbers them from 1.
    QString images_; // img%d.jpg, 10 images
    QString wav3_;   // 3 s of stereo sound
    QString ts_;     // its pictures as MPEG-TS, whose clock starts at 10 s
    QString raw_;    // its pictures as a raw MPEG-2 stream, of no known length

    // Unload comes first because firstLoadedFolderServesAll shows that a later LoadLibraries keeps
    // the folder loaded first.
    void useStandin(const QString& folder) {
        fflibrary::Unload();
        QVERIFY(fflibrary::LoadLibraries(folder));
    }
    // One task on the clip with output " -t 1" (expected total 1 s) to a file in `folder`.
    void addClipTask(TFFEncoder& e, const QString& folder) {
        // A failed QVERIFY here returns only from this helper, so the calling test goes on but is
        // still marked failed.
        const int task = e.AddTask(clip_, input(""));
        QVERIFY2(task >= 0, qPrintable(e.LastError()));
        QVERIFY2(e.SetOutput(task, folder + "/out.avi", output(" -t 1")) >= 0,
                 qPrintable(e.LastError()));
    }

  private slots:
    // Builds all media once for every test; expectedTotals derives its numbers from these lengths
    // and rates.
    void initTestCase() {
        systemFolder_ = QFileInfo(QStandardPaths::findExecutable("ffmpeg")).absolutePath();
        QVERIFY(!systemFolder_.isEmpty());
        fflibrary::Unload();
        QVERIFY(fflibrary::LoadLibraries(systemFolder_));
        dir_ = fixtures::temp_folder("media");
        fixtures::ClipSpec shape;
        shape.seconds = 3;
        shape.width = 160;
        shape.height = 120;
        shape.codecArgs = {"-c:v", "mpeg4", "-c:a", "pcm_s16le"};
        clip_ = fixtures::make_clip(dir_ + "/clip.avi", shape);
        // 0.4 s at r=25 gives the 10 images of images_; a 32x24 red picture keeps them small.
        fixtures::run_ffmpeg(
            {"-f", "lavfi", "-i", "color=c=red:s=32x24:r=25:d=0.4", dir_ + "/img%d.jpg"});
        images_ = dir_ + "/img%d.jpg";
        wav3_ = fixtures::make_rising_wav(dir_ + "/three.wav", 3, 2);
        ts_ = dir_ + "/clip.ts";
        // -output_ts_offset 10 starts the TS clock at 10 s. Zero mux delay and preload keep the
        // muxer from adding its own offset, so the -copyts rows of expectedTotals can count on 10
        // s exactly.
        fixtures::run_ffmpeg({"-i", clip_, "-an", "-c:v", "mpeg2video", "-output_ts_offset", "10",
                              "-muxdelay", "0", "-muxpreload", "0", ts_});
        raw_ = dir_ + "/elementary.mpg";
        // A bare MPEG-2 video stream without a container, so the raw rows can show how the
        // component treats a source whose length is only guessed.
        fixtures::run_ffmpeg({"-i", clip_, "-c:v", "mpeg2video", "-f", "mpeg2video", raw_});
    }

    // Runs after every test function, so a test that failed while a script folder was loaded does
    // not leave it loaded for the next one.
    void cleanup() {
        fflibrary::Unload();
        QVERIFY(fflibrary::LoadLibraries(systemFolder_));
    }

    void loadLibrariesRefuses_data() {
        // An empty script writes no file at all, giving the folder without ffmpeg.
        QTest::addColumn<QString>("script"); // empty: no ffmpeg in the folder
        QTest::addColumn<bool>("executable");
        QTest::newRow("no ffmpeg in the folder") << QString() << true;
        QTest::newRow("-version fails") << QString("#!/bin/bash\nexit 1\n") << true;
        QTest::newRow("not executable") << QString("#!/bin/bash\nexit 0\n") << false;
    }
    // A refused folder leaves nothing loaded: no program path, an error text naming the folder,
    // and the encoder's LastError mirroring fflibrary's.
    void loadLibrariesRefuses() {
        QFETCH(QString, script);
        QFETCH(bool, executable);
        const QString folder = fixtures::temp_folder("load " + QString(QTest::currentDataTag()));
        if (!script.isEmpty()) {
            QFile f(folder + "/ffmpeg");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(script.toUtf8());
            f.close();
            if (executable)
                f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        // Unload first, or the system folder loaded earlier would keep serving and the checks
        // would not see the refusal.
        fflibrary::Unload();
        TFFEncoder encoder;
        QVERIFY(!encoder.LoadLibraries(folder));
        QVERIFY(!encoder.LibrariesLoaded());
        QVERIFY(!fflibrary::LibrariesLoaded());
        QVERIFY(fflibrary::ffmpegProgram().isEmpty());
        QVERIFY(fflibrary::LastError().contains(folder));
        QCOMPARE(encoder.LastError(), fflibrary::LastError());
    }

    // The loaded state is shared by every TFFEncoder. Loading a second folder still returns true
    // but keeps the first program, and a fresh encoder reports the libraries loaded.
    void firstLoadedFolderServesAll() {
        // The body only exits 0, but the prologue already answers -version, so this folder would
        // be accepted on its own.
        const QString other = standin("other", "exit 0\n");
        fflibrary::Unload();
        TFFEncoder encoder;
        QVERIFY(encoder.LoadLibraries(systemFolder_));
        QVERIFY(encoder.LibrariesLoaded());
        QCOMPARE(fflibrary::ffmpegProgram(), systemFolder_ + "/ffmpeg");
        QVERIFY(fflibrary::LoadLibraries(other));
        QCOMPARE(fflibrary::ffmpegProgram(), systemFolder_ + "/ffmpeg");
        QVERIFY(TFFEncoder().LibrariesLoaded());
    }

    void addTaskRefuses_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("options");
        // A piece of text that LastError must contain; it is matched as a substring, not as the
        // whole message.
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing.avi"
                                      << ""
                                      << "No such file or directory";
        QTest::newRow("missing images") << "none%d.jpg"
                                        << " -framerate 25"
                                        << "No such file or directory";
        QTest::newRow("unknown demuxer") << "clip.avi"
                                         << " -f nosuchdemuxer"
                                         << "nosuchdemuxer";
        QTest::newRow("bad time") << "clip.avi"
                                  << " -ss 1x"
                                  << "Invalid duration";
        QTest::newRow("bad rate") << "img%d.jpg"
                                  << " -framerate fast"
                                  << "Invalid frame rate";
        QTest::newRow("unknown decoder") << "clip.avi"
                                         << " -c:v nosuchdecoder"
                                         << "nosuchdecoder";
        QTest::newRow("unknown option") << "clip.avi"
                                        << " -nosuchoption 1"
                                        << "nosuchoption";
    }
    // Task 0 is added first, so a refusal must leave the list as it was: one task, and one "-i" in
    // its arguments after a refused AddInput. Inputs are thus checked when they are added, not
    // when the run starts.
    void addTaskRefuses() {
        QFETCH(QString, file);
        QFETCH(QString, options);
        QFETCH(QString, reason);
        TFFEncoder encoder;
        QVERIFY(encoder.AddTask(clip_, input("")) == 0);
        QVERIFY(encoder.AddTask(dir_ + "/" + file, input(options)) < 0);
        QVERIFY2(encoder.LastError().contains(reason), qPrintable(encoder.LastError()));
        QCOMPARE(encoder.TaskCount(), 1);
        QVERIFY(encoder.AddInput(0, dir_ + "/" + file, input(options)) < 0);
        QVERIFY2(encoder.LastError().contains(reason), qPrintable(encoder.LastError()));
        QCOMPARE(encoder.TaskArguments(0).count("-i"), 1);
    }

    void setOutputRefuses_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown encoder") << "out.avi"
                                         << " -c:v nosuchcodec"
                                         << "nosuchcodec";
        // A video encoder named for the audio streams is refused like an unknown one.
        QTest::newRow("encoder of the other kind") << "out.avi"
                                                   << " -c:a libx264"
                                                   << "libx264";
        QTest::newRow("unknown filter") << "out.avi"
                                        << " -vf nosuchfilter=1"
                                        << "nosuchfilter";
        QTest::newRow("unknown filter later") << "out.avi"
                                              << " -af volume=2,bogus"
                                              << "bogus";
        QTest::newRow("audio filter for video") << "out.avi"
                                                << " -vf volume=2"
                                                << "video";
        QTest::newRow("filter value out of range") << "out.avi"
                                                   << " -af atempo=1000"
                                                   << "atempo=1000";
        // "-t" as the last word has no value to take.
        QTest::newRow("missing value") << "out.avi"
                                       << " -y -t"
                                       << "Missing argument";
        // A word that follows no option is refused, and the message quotes it.
        QTest::newRow("stray word") << "out.avi"
                                    << " -y stray -shortest"
                                    << "'stray'";
        QTest::newRow("unknown option") << "out.avi"
                                        << " -nosuchoption 1"
                                        << "nosuchoption";
        QTest::newRow("bad time") << "out.avi"
                                  << " -t 4:xx"
                                  << "Invalid duration";
        QTest::newRow("unknown extension") << "out.nosuchext"
                                           << ""
                                           << "suitable output format";
        QTest::newRow("unknown format") << "out.avi"
                                        << " -f nosuchformat"
                                        << "nosuchformat";
    }
    // After a refused SetOutput, the expected total stays 0, as for a task with no output.
    void setOutputRefuses() {
        QFETCH(QString, file);
        QFETCH(QString, options);
        QFETCH(QString, reason);
        TFFEncoder encoder;
        QCOMPARE(encoder.AddTask(clip_, input("")), 0);
        QVERIFY(encoder.SetOutput(0, dir_ + "/" + file, output(options)) < 0);
        QVERIFY2(encoder.LastError().contains(reason), qPrintable(encoder.LastError()));
        QCOMPARE(encoder.ExpectedDuration(0), 0);
    }

    // Option texts the program builds must pass.
    void setOutputAccepts_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("options");
        // The "frames" and "sound" rows carry the same output options that extractionThenAssembly
        // gives its two extraction tasks.
        QTest::newRow("frames") << "to%d.jpg"
                                << " -t 00:00:04.000 -y -q:v 0 -f image2";
        QTest::newRow("sound") << "original.wav"
                               << " -t 00:00:04.000 -y -q:a 0";
        QTest::newRow("assembly avi")
            << "rev.avi"
            << " -y -shortest -c:v mpeg4 -q:v 0 -q:a 0 -vf setpts=0.5*PTS,scale=640:480"
               " -af volume=1.5,atempo=2,atempo=1.5";
        QTest::newRow("padding mp4")
            << "rev.mp4"
            << " -y -shortest -c:v libx264 -c:a libmp3lame -b:v 1500000 -aspect 640:480 -vf "
               "scale=640:640/(iw/ih),pad=640:480:0:(oh-ow/(iw/ih))/2:black";
        QTest::newRow("webm") << "rev.webm"
                              << " -y -f webm -c:v libvpx -c:a libvorbis -q:a 0";
        QTest::newRow("wmv") << "rev.wmv"
                             << " -c:v wmv2 -c:a wmav2 -ac 2";
        QTest::newRow("flv by codec name") << "rev.flv"
                                           << " -ar 44100 -c:v flv1 -r 29.97";
        QTest::newRow("rm crop") << "rev.rm"
                                 << " -c:v rv20 -ar 8000 -ac 1 -vf crop=64:48:10:5";
        QTest::newRow("copy and negated flag") << "rev.mkv"
                                               << " -c copy -nostdin -map 0";
    }
    // Only acceptance is checked here; nothing is run. The input carries -ss, so outputs are
    // checked next to an input option.
    void setOutputAccepts() {
        QFETCH(QString, file);
        QFETCH(QString, options);
        TFFEncoder encoder;
        QCOMPARE(encoder.AddTask(clip_, input(" -ss 00:00:00.500")), 0);
        QVERIFY2(encoder.SetOutput(0, dir_ + "/" + file, output(options)) >= 0,
                 qPrintable(encoder.LastError()));
    }

    // What the component adds to an output's options: for JPEG images their range and plain
    // Huffman tables, for videos 8-bit 4:2:0 pictures, for libx264 its frame threads on small
    // machines; never an option the task already gives.
    void ownArguments_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("own");
        // Order matters: ownArguments compares the added words in exactly this order.
        const QStringList jpeg{"-strict", "unofficial", "-huffman", "default"};
        const QStringList yuv420{"-pix_fmt", "yuv420p"};
        // Uses the component's own function, so the expected words follow the machine: on four or
        // more cores it gives 0 and no "-threads:v" is expected.
        const int threads = ffoutput::x264_frame_threads(QThread::idealThreadCount());
        const QStringList x264 =
            threads > 0 ? QStringList{"-threads:v", QString::number(threads)} : QStringList{};
        QTest::newRow("jpeg frames") << "to%d.jpg"
                                     << " -y -q:v 0 -f image2" << jpeg;
        QTest::newRow("by extension") << "to%d.jpeg"
                                      << " -y" << jpeg;
        QTest::newRow("mjpeg named") << "to%d.jpg"
                                     << " -c:v mjpeg -f image2" << jpeg;
        QTest::newRow("png frames") << "to%d.png"
                                    << " -y -f image2" << QStringList{};
        QTest::newRow("other encoder") << "to%d.jpg"
                                       << " -f image2 -vcodec png" << QStringList{};
        // When one of the two JPEG options is given, only the other one is added.
        QTest::newRow("strictness given")
            << "to%d.jpg"
            << " -f image2 -strict normal" << QStringList{"-huffman", "default"};
        QTest::newRow("tables given")
            << "to%d.jpg"
            << " -f image2 -huffman optimal" << QStringList{"-strict", "unofficial"};
        QTest::newRow("mjpeg video") << "rev.avi"
                                     << " -c:v mjpeg" << QStringList{};
        QTest::newRow("libx264 named") << "rev.mkv"
                                       << " -y -c:v libx264 -b:v 900000" << yuv420 + x264;
        QTest::newRow("mp4's own encoder") << "rev.mp4"
                                           << " -y -shortest" << yuv420 + x264;
        QTest::newRow("mov's own encoder") << "rev.mov"
                                           << " -y" << yuv420 + x264;
        // "-threads" without a stream specifier counts as given, so only the pixel format is
        // added.
        QTest::newRow("threads given") << "rev.mp4"
                                       << " -c:v libx264 -threads 2" << yuv420;
        // A pixel format given with ":v" suppresses "-pix_fmt yuv420p", and "-threads 2"
        // suppresses the x264 threads, so nothing is added.
        QTest::newRow("pixel format given") << "rev.mp4"
                                            << " -pix_fmt:v yuv422p -threads 2" << QStringList{};
        QTest::newRow("no video") << "rev.mp4"
                                  << " -vn" << QStringList{};
        // Copied video is not encoded, so no pixel format is added.
        QTest::newRow("stream copy") << "rev.mp4"
                                     << " -c:v copy" << QStringList{};
        QTest::newRow("mpeg4") << "rev.mp4"
                               << " -c:v mpeg4" << yuv420;
        QTest::newRow("ts's own MPEG-2") << "rev.ts"
                                         << " -y" << yuv420;
        QTest::newRow("vp8") << "rev.webm"
                             << " -f webm -c:v libvpx" << yuv420;
        // libx264rgb takes RGB pictures, so yuv420p is not forced on it.
        QTest::newRow("RGB encoder") << "rev.mkv"
                                     << " -c:v libx264rgb" << QStringList{};
    }
    // The argument list must end with the task's own words, then the added words, then the output
    // path. For "libx264 named" on a machine with threads 0 that is 5 given + 2 added + 1 path = 8
    // words taken from the end.
    void ownArguments() {
        QFETCH(QString, file);
        QFETCH(QString, options);
        QFETCH(QStringList, own);
        TFFEncoder encoder;
        QCOMPARE(encoder.AddTask(clip_, input("")), 0);
        QCOMPARE(encoder.SetOutput(0, dir_ + "/" + file, output(options)), 0);
        // OutputOptionArguments returns only the words the task gave, not the added ones.
        QCOMPARE(encoder.OutputOptionArguments(0), ffoptions::split_text(options));
        const QStringList args = encoder.TaskArguments(0);
        const qsizetype given = ffoptions::split_text(options).size();
        QCOMPARE(args.mid(args.size() - 1 - own.size() - given),
                 ffoptions::split_text(options) + own + QStringList{dir_ + "/" + file});
    }

    void x264FrameThreads_data() {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("threads");
        // Every row is a value of ffoutput::x264_frame_threads. A core count of 0 and four or more
        // cores both give 0, in which case ownArguments expects no "-threads:v".
        QTest::newRow("unknown") << 0 << 0;
        QTest::newRow("one core") << 1 << 2;
        QTest::newRow("two cores") << 2 << 5;
        QTest::newRow("three cores") << 3 << 7;
        QTest::newRow("four cores: x264's own six") << 4 << 0;
        QTest::newRow("sixteen cores") << 16 << 0;
    }
    void x264FrameThreads() {
        QFETCH(int, cores);
        QFETCH(int, threads);
        QCOMPARE(ffoutput::x264_frame_threads(cores), threads);
    }

    // Plain Huffman tables change how the images are stored, not what they show.
    void jpegImagesDecodeToTheSamePixels() {
        // Both runs take the same first three frames: "mine" through the component, which adds
        // plain Huffman tables, and "plain" through ffmpeg directly with only "-strict
        // unofficial".
        const QString mine = dir_ + "/mine%d.jpg", plain = dir_ + "/plain%d.jpg";
        TFFEncoder encoder;
        Recorder rec(encoder);
        QCOMPARE(encoder.AddTask(clip_, input("")), 0);
        QCOMPARE(encoder.SetOutput(0, mine, output(" -frames:v 3 -y -q:v 0 -f image2")), 0);
        encoder.StartTask(1);
        WAIT_FOR_FINAL(rec);
        QVERIFY2(rec.end(0).Finished, qPrintable(rec.end(0).ExceptionMsg));
        fixtures::run_ffmpeg({"-i", clip_, "-frames:v", "3", "-q:v", "0", "-f", "image2", "-strict",
                              "unofficial", plain});
        // The file sizes must differ, or the plain tables had no effect.
        QVERIFY(QFileInfo(dir_ + "/mine1.jpg").size() != QFileInfo(dir_ + "/plain1.jpg").size());
        QCOMPARE(fixtures::picture_checksums(mine), fixtures::picture_checksums(plain));
    }

    // Expected totals are in µs. Row traces: "-ss keeps the rest" is 3 - 2.5 = 0.5 s. "-t beyond
    // the rest" is min(3 - 2, 5) = 1 s. "input -ss and -to" is 2 - 0.5 = 1.5 s, since -to is an
    // end time. "-sseof -1" is the last 1 s.
    void expectedTotals_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("firstOptions");
        QTest::addColumn<QString>("second"); // empty: none
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("options");
        QTest::addColumn<qint64>("expected");
        const QString c = "clip", i = "images", w = "wav";
        QTest::newRow("whole clip") << c << ""
                                    << ""
                                    << "o.avi"
                                    << "" << qint64(3000000);
        QTest::newRow("-ss, output -t") << c << " -ss 00:00:01.000"
                                        << ""
                                        << "o.avi"
                                        << " -t 00:00:01.500" << qint64(1500000);
        QTest::newRow("-ss keeps the rest") << c << " -ss 2.5"
                                            << ""
                                            << "o.avi"
                                            << "" << qint64(500000);
        QTest::newRow("input -t") << c << " -t 1"
                                  << ""
                                  << "o.avi"
                                  << "" << qint64(1000000);
        QTest::newRow("-t beyond the rest") << c << " -ss 2"
                                            << ""
                                            << "o.avi"
                                            << " -t 5" << qint64(1000000);
        QTest::newRow("-ss beyond the end") << c << " -ss 5"
                                            << ""
                                            << "o.avi"
                                            << "" << qint64(0);
        QTest::newRow("input -ss and -to") << c << " -ss 0.5 -to 2"
                                           << ""
                                           << "o.avi"
                                           << "" << qint64(1500000);
        QTest::newRow("-sseof") << c << " -sseof -1"
                                << ""
                                << "o.avi"
                                << "" << qint64(1000000);
        QTest::newRow("output -ss") << c << ""
                                    << ""
                                    << "o.avi"
                                    << " -ss 1" << qint64(2000000);
        // setpts=2*PTS doubles 3 s of pictures to 6 s. With sound kept and 0.5*PTS, the 3 s of
        // sound is the longer stream, unless -shortest cuts the output to the 1.5 s of pictures.
        QTest::newRow("setpts stretches, no sound") << c << ""
                                                    << ""
                                                    << "o.avi"
                                                    << " -an -vf setpts=2*PTS" << qint64(6000000);
        QTest::newRow("setpts shrinks, sound is longer")
            << c << ""
            << ""
            << "o.avi"
            << " -vf setpts=0.5*PTS" << qint64(3000000);
        QTest::newRow("setpts shrinks, -shortest")
            << c << ""
            << ""
            << "o.avi"
            << " -shortest -vf setpts=0.5*PTS" << qint64(1500000);
        // The atempo factors multiply to 2 × 1.5 = 3, so 3 s of sound lasts 1 s.
        QTest::newRow("atempo chain, no video")
            << c << ""
            << ""
            << "o.avi"
            << " -vn -af atempo=2,atempo=1.5" << qint64(1000000);
        // A WAV output takes only the sound, so 3 s / 2 = 1.5 s and the pictures do not count.
        // JPEG images take only the pictures, so setpts halves 3 s to 1.5 s.
        QTest::newRow("wav takes only the sound") << c << ""
                                                  << ""
                                                  << "o.wav"
                                                  << " -af atempo=2" << qint64(1500000);
        QTest::newRow("images take only the pictures")
            << c << ""
            << ""
            << "to%d.jpg"
            << " -f image2 -vf setpts=0.5*PTS" << qint64(1500000);
        // 10 images at the image2 default of 25 fps give 0.4 s; at 5 fps they give 2 s; at
        // 30000/1001 they give 10 × 1001/30000 s = 333666.7 µs, rounded to 333667.
        QTest::newRow("image sequence at 25") << i << ""
                                              << ""
                                              << "o.avi"
                                              << "" << qint64(400000);
        QTest::newRow("image sequence -framerate 5") << i << " -framerate 5"
                                                     << ""
                                                     << "o.avi"
                                                     << "" << qint64(2000000);
        QTest::newRow("image sequence -framerate 30000/1001") << i << " -framerate 30000/1001"
                                                              << ""
                                                              << "o.avi"
                                                              << "" << qint64(333667);
        // Images at 5 fps last 2 s and the WAV 3 s: the longer wins, unless -shortest keeps 2 s.
        QTest::newRow("images and longer sound") << i << " -framerate 5" << w << "o.avi"
                                                 << "" << qint64(3000000);
        QTest::newRow("images and longer sound, -shortest") << i << " -framerate 5" << w << "o.avi"
                                                            << " -shortest" << qint64(2000000);
        // Pictures 2 s × 0.5 = 1 s and sound 3 s / 2 = 1.5 s: 1.5 s at the longest, 1 s with
        // -shortest. With -an, atempo has no sound to act on, so the 2 s of pictures remain.
        QTest::newRow("assembly, longest")
            << i << " -framerate 5" << w << "o.avi"
            << " -y -c:v mpeg4 -vf setpts=0.5*PTS,scale=64:48 -af volume=1.5,atempo=2"
            << qint64(1500000);
        QTest::newRow("assembly, -shortest")
            << i << " -framerate 5" << w << "o.avi"
            << " -y -shortest -c:v mpeg4 -vf setpts=0.5*PTS,scale=64:48 -af volume=1.5,atempo=2"
            << qint64(1000000);
        QTest::newRow("assembly, -an") << i << " -framerate 5" << w << "o.avi"
                                       << " -an -af atempo=0.5" << qint64(2000000);
        const QString ts = "ts", raw = "raw";
        // A picture count sets the length only with an output rate: 30 × 1001/30000 s = 1.001 s.
        // At 25 fps, 500 frames would be 20 s, which the 3 s source caps.
        QTest::newRow("-frames:v at the -r rate")
            << c << ""
            << ""
            << "to%d.jpg"
            << " -frames:v 30 -r 30000/1001 -f image2" << qint64(1001000);
        QTest::newRow("-frames:v beyond the end")
            << c << ""
            << ""
            << "to%d.jpg"
            << " -frames:v 500 -r 25 -f image2" << qint64(3000000);
        // Without -r the count is not turned into a length, and "-frames:a" never limits the
        // pictures, so both rows keep the whole 3 s.
        QTest::newRow("-frames:v without a rate") << c << ""
                                                  << ""
                                                  << "to%d.jpg"
                                                  << " -frames:v 5 -f image2" << qint64(3000000);
        QTest::newRow("-frames:a is no picture count")
            << c << ""
            << ""
            << "to%d.jpg"
            << " -frames:a 5 -r 25 -f image2" << qint64(3000000);
        // The input window of the TS clip runs from 10 + 1 s to its end at 13 s; with -copyts
        // the output's -ss counts on that clock: 0.5 s in.
        QTest::newRow("-copyts: -ss in the file's clock")
            << ts << " -ss 1"
            << ""
            << "to%d.jpg"
            << " -copyts -ss 11.5 -fps_mode cfr -f image2" << qint64(1500000);
        // From 11.5 s on the TS clock, 10 frames at 25/1 give 0.4 s, which ends before the input
        // window's 13 s.
        QTest::newRow("-copyts: -ss and -frames:v")
            << ts << " -ss 1"
            << ""
            << "to%d.jpg"
            << " -copyts -ss 00:00:11.500000 -frames:v 10 -fps_mode cfr -r 25/1 -f image2"
            << qint64(400000);
        // The input window is 2 s long and the output -ss counts 0.5 s into it, giving 2 - 0.5 =
        // 1.5 s.
        QTest::newRow("without -copyts the same -ss counts from the input's start")
            << ts << " -ss 1"
            << ""
            << "to%d.jpg"
            << " -ss 0.5 -f image2" << qint64(1500000);
        // apad makes the sound endless, so only -t gives a total (5 s, longer than the source).
        // Without it the total is 0, meaning no known end.
        QTest::newRow("apad goes on until -t") << c << ""
                                               << ""
                                               << "o.wav"
                                               << " -t 5 -af apad" << qint64(5000000);
        QTest::newRow("apad without -t has no end") << c << ""
                                                    << ""
                                                    << "o.wav"
                                                    << " -af apad" << qint64(0);
        // The -t value of 0.76 s decides the total regardless of the filter chain and -copyts.
        QTest::newRow("the extraction's sound")
            << c << " -ss 1"
            << ""
            << "o.wav"
            << " -copyts -map 0:1 -t 00:00:00.760000 -y -q:a 0 -af "
               "aresample=44100:async=1:first_pts=105840,apad,asetpts=N/SR/TB"
            << qint64(760000);
        // The raw stream's length would only be guessed from its bit rate, and the component gives
        // 0 for it. With a picture count and a rate, 10 frames at 25 fps give 0.4 s.
        QTest::newRow("raw stream: a length guessed from the bit rate is none")
            << raw << ""
            << ""
            << "to%d.jpg"
            << " -f image2" << qint64(0);
        QTest::newRow("raw stream, -frames:v") << raw << " -r 25"
                                               << ""
                                               << "to%d.jpg"
                                               << " -frames:v 10 -r 25 -f image2" << qint64(400000);
    }
    // The total is computed when SetOutput succeeds, without running anything; before any output
    // is set it is 0.
    void expectedTotals() {
        QFETCH(QString, first);
        QFETCH(QString, firstOptions);
        QFETCH(QString, second);
        QFETCH(QString, file);
        QFETCH(QString, options);
        QFETCH(qint64, expected);
        const std::map<QString, QString> files{
            {"clip", clip_}, {"images", images_}, {"wav", wav3_}, {"ts", ts_}, {"raw", raw_}};
        TFFEncoder encoder;
        QCOMPARE(encoder.AddTask(files.at(first), input(firstOptions)), 0);
        if (!second.isEmpty())
            QCOMPARE(encoder.AddInput(0, files.at(second), input("")), 1);
        QCOMPARE(encoder.ExpectedDuration(0), 0); // no output yet
        QVERIFY2(encoder.SetOutput(0, dir_ + "/" + file, output(options)) >= 0,
                 qPrintable(encoder.LastError()));
        QCOMPARE(encoder.ExpectedDuration(0), expected);
    }

    // The two stages of a job on the real ffmpeg: frames and sound out of a segment, then
    // the images read back at a frame rate, with the sound, into a video.
    void extractionThenAssembly() {
        // Both stages write into one work folder, so the assembly reads the extraction's files.
        const QString work = fixtures::temp_folder("work");
        TFFEncoder extraction;
        Recorder rec(extraction);
        QCOMPARE(extraction.AddTask(clip_, input(" -ss 00:00:00.500")), 0);
        QCOMPARE(extraction.SetOutput(0, work + "/to%d.jpg",
                                      output(" -t 00:00:01.000 -y -q:v 0 -f image2")),
                 0);
        QCOMPARE(extraction.AddTask(clip_, input(" -ss 00:00:00.500")), 1);
        QCOMPARE(
            extraction.SetOutput(1, work + "/original.wav", output(" -t 00:00:01.000 -y -q:a 0")),
            0);
        // StartTask returns while the runs go on. Reports arrive only later through the event
        // loop, which the QTRY wait in WAIT_FOR_FINAL spins.
        extraction.StartTask(3);
        QVERIFY(extraction.Running());
        QVERIFY(rec.events.isEmpty()); // nothing is reported from inside StartTask
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(2);
        QVERIFY(!extraction.Running());
        for (int task : {0, 1}) {
            QVERIFY2(rec.end(task).Finished, qPrintable(rec.end(task).ExceptionMsg));
            QVERIFY(!rec.end(task).Exception);
            // Each extraction task is reported at its total of -t 1 s when it finishes.
            QCOMPARE(rec.currents(task).last(), 1000000);
        }
        // -ss 0.5 -t 1 at 25 fps gives 25 images numbered from 1, so to25.jpg exists and to26.jpg
        // does not.
        QVERIFY(QFile::exists(work + "/to25.jpg"));
        QVERIFY(!QFile::exists(work + "/to26.jpg"));
        // the images keep the clip's limited range instead of being converted to full range
        QCOMPARE(fixtures::probe(clip_).pixelFormat, QString("yuv420p"));
        QCOMPARE(fixtures::probe(work + "/to1.jpg").pixelFormat, QString("yuv420p"));
        QVERIFY(std::abs(fixtures::probe(work + "/original.wav").duration - 1.0) < 0.05);

        TFFEncoder assembly;
        Recorder rec2(assembly);
        // AddInput on task 0 returns 1, the index of the new input within that task.
        QCOMPARE(assembly.AddTask(work + "/to%d.jpg", input(" -framerate 30000/1001")), 0);
        QCOMPARE(assembly.AddInput(0, work + "/original.wav", input("")), 1);
        QCOMPARE(assembly.SetOutput(0, work + "/rev.avi",
                                    output(" -y -shortest -c:v mpeg4 -q:v 0 -q:a 0 -vf "
                                           "setpts=0.5*PTS,scale=80:60 -af volume=1.5,atempo=2")),
                 0);
        // pictures 25 × 1001/30000 s = 834167 µs, halved; sound 1 s / 2: pictures are shorter
        QCOMPARE(assembly.ExpectedDuration(0), 417084);
        assembly.StartTask(3);
        WAIT_FOR_FINAL(rec2);
        rec2.verifyRules(1);
        QVERIFY2(rec2.end(0).Finished, qPrintable(rec2.end(0).ExceptionMsg));
        QCOMPARE(rec2.currents(0).last(), 417084);
        // Checks that the added yuv420p, the 80-pixel scale and both sound channels reached the
        // file.
        const fixtures::StreamFacts facts = fixtures::probe(work + "/rev.avi");
        QCOMPARE(facts.videoCodec, QString("mpeg4"));
        QCOMPARE(facts.pixelFormat, QString("yuv420p"));
        QCOMPARE(facts.width, 80);
        QCOMPARE(facts.channels, 2);
        QVERIFY(facts.frames > 0);
    }

    // The output folder does not exist, so the real ffmpeg fails to open the output. ffmpeg's own
    // text becomes ExceptionMsg, without surrounding white space.
    void failedRunGivesFfmpegsText() {
        TFFEncoder encoder;
        Recorder rec(encoder);
        QCOMPARE(encoder.AddTask(clip_, input("")), 0);
        QCOMPARE(encoder.SetOutput(0, dir_ + "/no such folder/out.avi", output(" -y")), 0);
        encoder.StartTask(1);
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(1);
        const TTerminateInfo end = rec.end(0);
        QVERIFY(!end.Finished);
        QVERIFY(end.Exception);
        QVERIFY2(end.ExceptionMsg.contains("No such file or directory"),
                 qPrintable(end.ExceptionMsg));
        QCOMPARE(end.ExceptionMsg, end.ExceptionMsg.trimmed());
    }

    // The real ffmpeg ends on "q" and still closes its output properly.
    void stoppingRealRun() {
        TFFEncoder encoder;
        Recorder rec(encoder);
        // -re reads the clip at its real speed, so the 3 s run is still going when the first
        // progress report arrives and the stop is sent.
        QCOMPARE(encoder.AddTask(clip_, input(" -re")), 0);
        const QString out = fixtures::temp_folder("real stop") + "/out.avi";
        QCOMPARE(encoder.SetOutput(0, out, output(" -y -c:v mpeg4")), 0);
        encoder.StartTask(1);
        QTRY_VERIFY_WITH_TIMEOUT(!rec.currents(0).isEmpty(), 20000);
        // With true, StopTasks returns only after all reports have arrived, so finals() is 1 at
        // once.
        encoder.StopTasks(true);
        QCOMPARE(rec.finals(), 1);
        rec.verifyRules(1);
        // A stopped task is neither finished nor failed, and the probe shows that the output was
        // closed with its frames in it.
        QVERIFY(!rec.end(0).Finished);
        QVERIFY(!rec.end(0).Exception);
        QVERIFY(fixtures::probe(out).frames > 0);
    }

    // File names with quotes, an apostrophe, non-ASCII letters and a leading dash; relative names
    // are given while the current folder is the test folder.
    void awkwardFileNames() {
        const QString folder = fixtures::temp_folder("odd names");
        const QString odd = folder + "/it's a \"clip\" äé.avi";
        QVERIFY(QFile::copy(clip_, odd));
        QVERIFY(QFile::copy(clip_, folder + "/-lead.avi"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        TFFEncoder encoder;
        Recorder rec(encoder);
        QCOMPARE(encoder.AddTask(odd, input(" -ss  0.5 ")), 0);
        QCOMPARE(encoder.SetOutput(0, "-out ü 'q'.avi", output(" -t 1  -y")), 0);
        QCOMPARE(encoder.AddTask("-lead.avi", input("")), 1);
        QCOMPARE(encoder.SetOutput(1, "-frame%d.jpg", output(" -frames:v 2 -y")), 0);
        // The current folder is restored before the arguments are read, yet they hold absolute
        // paths, so relative names were resolved when the task and output were added.
        QVERIFY(QDir::setCurrent(before));
        // Every task starts with these six words; "-progress pipe:1" sends the progress blocks to
        // stdout, where the scripts of progressParsing print theirs.
        const QStringList fixed{"-hide_banner", "-nostats",  "-loglevel",
                                "error",        "-progress", "pipe:1"};
        // "-ss  0.5 " yields just "-ss" and "0.5", and the added "-pix_fmt yuv420p" comes before
        // the output path.
        const QStringList first{"-ss", "0.5", "-i",       odd,       "-t",
                                "1",   "-y",  "-pix_fmt", "yuv420p", folder + "/-out ü 'q'.avi"};
        const QStringList second{
            "-i",      folder + "/-lead.avi", "-frames:v", "2",       "-y",
            "-strict", "unofficial",          "-huffman",  "default", folder + "/-frame%d.jpg"};
        QCOMPARE(encoder.TaskArguments(0), fixed + first);
        QCOMPARE(encoder.TaskArguments(1), fixed + second);
        encoder.StartTask(2);
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(2);
        QVERIFY2(rec.end(0).Finished, qPrintable(rec.end(0).ExceptionMsg));
        QVERIFY2(rec.end(1).Finished, qPrintable(rec.end(1).ExceptionMsg));
        QVERIFY(fixtures::probe(folder + "/-out ü 'q'.avi").frames > 0);
        QVERIFY(QFile::exists(folder + "/-frame2.jpg"));
    }

    // Blocks cut anywhere, CR LF ends, N/A and negative times, a time going back, a time
    // past the total; with the stand-in waiting for each report so none is merged.
    void progressParsing_data() {
        // In the first row the leading N/A block gives no report, and the block cut into pieces
        // with a CR LF end is joined into 250000. Neither -40000 nor the step back from 500000 to
        // 400000 adds a report, and 99000000 is reported as the 1 s total.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QVector<int64_t>>("currents");
        QTest::addColumn<bool>("finished");
        QTest::newRow("cut blocks, clamped at the total")
            << QString("printf 'frame=1\\nout_time_us=N/A\\nprogress=continue\\n'\n"
                       "printf 'out_ti'; sleep 0.1; printf 'me_us=250'; sleep 0.1\n"
                       "printf '000\\r\\nprogress=contin'; sleep 0.1; printf 'ue\\n'; ack 1\n"
                       "printf 'out_time_us=-40000\\nprogress=continue\\n'; sleep 0.1\n"
                       "printf 'out_time_us=500000\\nspeed=1x\\nprogress=continue\\n'; ack 2\n"
                       "printf 'out_time_us=400000\\nprogress=continue\\n'; sleep 0.1\n"
                       "printf 'out_time_us=99000000\\nprogress=continue\\n'; ack 3\n"
                       "printf 'out_time_us=N/A\\nprogress=end\\n'\n"
                       "exit 0\n")
            << QVector<int64_t>{250000, 500000, 1000000} << true;
        // The 600000 line never gets its "progress=" line, so it is not reported; the 1000000
        // comes from the successful exit bringing the task to its total.
        QTest::newRow("a time without its block end is not taken")
            << QString("printf 'out_time_us=250000\\nprogress=continue\\n'; ack 1\n"
                       "printf 'out_time_us=600000\\n'\n"
                       "exit 0\n")
            << QVector<int64_t>{250000, 1000000} << true;
        // After exit 1 no report at the total is added, so the list stays at 250000.
        QTest::newRow("a failed run does not reach the total")
            << QString("printf 'out_time_us=250000\\nprogress=continue\\n'; ack 1\n"
                       "echo 'Conversion failed!' >&2\n"
                       "exit 1\n")
            << QVector<int64_t>{250000} << false;
    }
    void progressParsing() {
        QFETCH(QString, body);
        QFETCH(QVector<int64_t>, currents);
        QFETCH(bool, finished);
        const QString folder = standin(QString("progress ") + QTest::currentDataTag(), body);
        useStandin(folder);
        TFFEncoder encoder;
        Recorder rec(encoder);
        // The script's $dir is this folder, so the ack files land where its ack function looks.
        rec.ackFolder = folder;
        addClipTask(encoder, folder);
        encoder.StartTask(1);
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(1);
        QCOMPARE(rec.currents(0), currents);
        // The total of every report is the 1 s from the output's " -t 1", whatever the script
        // prints.
        for (const Recorder::Event& e : rec.events)
            if (e.progress)
                QCOMPARE(e.p.TotalDuration, 1000000);
        QCOMPARE(rec.end(0).Finished, finished);
        QCOMPARE(rec.end(0).Exception, !finished);
    }

    void failingRuns_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("removeProgram");
        QTest::addColumn<QString>("message"); // expected start of the error message
        // The expected message is a prefix. The leading spaces of the stderr line are gone, so
        // ffmpeg's text is trimmed.
        QTest::newRow("error text, exit 1")
            << "echo '  out.avi: Invalid data found when processing input' >&2\nexit 1\n"
            << false << "out.avi: Invalid data found when processing input";
        QTest::newRow("silent exit 3") << "exit 3\n" << false << "ffmpeg exited with code 3";
        // The script sends SIGSEGV to its own shell process ($$), which ends it by a signal rather
        // than an exit code.
        QTest::newRow("crash") << "kill -SEGV $$\n" << false << "ffmpeg crashed";
        // The program is removed after loading, so loading succeeds and only the start fails.
        QTest::newRow("program gone") << "exit 0\n" << true << "Cannot start";
        // what FFmpeg 5.1 does when the disk fills while it writes an AVI's index
        QTest::newRow("failed trailer, exit 0")
            << "printf 'out_time_us=1000000\\nprogress=end\\n'\n"
               "echo 'Error writing trailer of out.avi: No space left on device' >&2\n"
               "echo 'Error closing file out.avi: No space left on device' >&2\nexit 0\n"
            << false << "Error writing trailer of out.avi: No space left on device\nError closing";
    }
    void failingRuns() {
        QFETCH(QString, body);
        QFETCH(bool, removeProgram);
        QFETCH(QString, message);
        const QString folder = standin(QString("fail ") + QTest::currentDataTag(), body);
        useStandin(folder);
        // Removing after useStandin keeps LoadLibraries from seeing the folder without ffmpeg.
        if (removeProgram)
            QVERIFY(QFile::remove(folder + "/ffmpeg"));
        TFFEncoder encoder;
        Recorder rec(encoder);
        addClipTask(encoder, folder);
        encoder.StartTask(1);
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(1);
        const TTerminateInfo end = rec.end(0);
        QVERIFY(!end.Finished);
        QVERIFY(end.Exception);
        QVERIFY2(end.ExceptionMsg.startsWith(message), qPrintable(end.ExceptionMsg));
    }

    // stderr text with exit 0 and no write-failure wording still counts as success, and no message
    // is kept.
    void successWithWarningsHasNoMessage() {
        useStandin(standin("warnings", "echo 'some warning' >&2\n"
                                       "printf 'out_time_us=1000000\\nprogress=end\\n'\nexit 0\n"));
        TFFEncoder encoder;
        Recorder rec(encoder);
        addClipTask(encoder, dir_);
        encoder.StartTask(1);
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(1);
        QVERIFY(rec.end(0).Finished);
        QVERIFY(!rec.end(0).Exception);
        QVERIFY(rec.end(0).ExceptionMsg.isEmpty());
    }

    // Which error output at exit means that the output was not written: the writing side's
    // own wordings of FFmpeg 5.1 and later, and the system errors only writing gives; never a
    // damaged or cut-off source, which FFmpeg conceals or takes as its end.
    void outputWriteFailed_data() {
        // `errors` is the whole stderr text at exit; `failed` is what output_write_failed must
        // return for it.
        QTest::addColumn<QString>("errors");
        QTest::addColumn<bool>("failed");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("5.1 trailer")
            << "Error writing trailer of /m/o.avi: No space left on device" << true;
        QTest::newRow("5.1 closing") << "Error closing file /m/o.mkv: Input/output error" << true;
        // A write error is found even after decoding lines and before a repeat note.
        QTest::newRow("packet, after other lines")
            << "[h264 @ 0x5581] error while decoding MB 8 14, bytestream -5\n"
               "av_interleaved_write_frame(): Input/output error\n"
               "    Last message repeated 40 times"
            << true;
        QTest::newRow("6.x trailer with context")
            << "[out#0/avi @ 0x55d0] Error writing trailer: Disk quota exceeded" << true;
        QTest::newRow("6.x muxing") << "[out#0/mp4 @ 0x55d0] Error muxing a packet" << true;
        QTest::newRow("7.x submitting")
            << "[vost#0:0/mpeg4 @ 0x5] Error submitting a packet to the muxer: Broken pipe" << true;
        QTest::newRow("disk full in another wording")
            << "Could not write header for output file #0: No space left on device" << true;
        QTest::newRow("file size limit") << "[image2 @ 0x5] o12.jpg: File too large\r\n" << true;
        QTest::newRow("damaged source, h264")
            << "[h264 @ 0x555b] error while decoding MB 8 14, bytestream -5\n"
               "[h264 @ 0x555b] concealing 120 DC, 120 AC, 120 MV errors in P frame"
            << false;
        QTest::newRow("damaged source, mpeg4")
            << "[mpeg4 @ 0x5595] 2. marker bit missing in 3. esc\n[mpeg4 @ 0x5595] Error at MB: 258"
            << false;
        // Input/output and invalid-data errors on a source path do not count as write failures.
        QTest::newRow("cut-off source") << "/v/cut.mp4: Input/output error\n"
                                           "/v/cut.avi: Invalid data found when processing input"
                                        << false;
        // Write-failure wordings that appear inside a source's file name do not count.
        QTest::newRow("a source named like an error")
            << "/v/No space left on device.avi: Invalid data found when processing input\n"
               "/v/Error writing trailer.avi: corrupt decoded frame in stream 0"
            << false;
        // The wording must start the line, or follow a bracketed context such as "[out#0/avi @
        // 0x55d0]", not appear in the middle of a line.
        QTest::newRow("wording inside a line")
            << "[mpeg4 @ 0x5] not av_interleaved_write_frame()" << false;
    }
    // output_write_failed is a free function; this checks it directly on text, without running
    // anything.
    void outputWriteFailed() {
        QFETCH(QString, errors);
        QFETCH(bool, failed);
        QCOMPARE(output_write_failed(errors), failed);
    }

    // A real ffmpeg writing onto a disk that fills. FFmpeg 5.1 exits 1 when a packet cannot be
    // written but 0 when only the trailer fails: Matroska holds a clip this short in one cluster
    // that it writes with the trailer.
    void fullDiskIsAFailure_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("options");
        QTest::newRow("avi") << "out.avi"
                             << " -y -c:a pcm_s16le";
        QTest::newRow("matroska") << "out.mkv"
                                  << " -y -c:a pcm_s16le";
        QTest::newRow("wav") << "original.wav"
                             << " -y";
        QTest::newRow("images") << "to%d.jpg"
                                << " -y -q:v 0 -f image2";
    }
    void fullDiskIsAFailure() {
        QFETCH(QString, file);
        QFETCH(QString, options);
        const QString disk = fixtures::temp_folder(QString("full disk ") + QTest::currentDataTag());
        QProcess mount;
        // A 128 KiB tmpfs fills while the clip is being written.
        mount.start("mount", {"-t", "tmpfs", "-o", "size=128k", "tmpfs", disk});
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            QSKIP(qPrintable("filling a disk needs a small tmpfs, which only root can mount: " +
                             QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() +
                             mount.errorString()));
        // The guard unmounts on every way out of the function, including a failed QCOMPARE that
        // returns early.
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {disk}); });
        TFFEncoder encoder;
        Recorder rec(encoder);
        QCOMPARE(encoder.AddTask(clip_, input("")), 0);
        QCOMPARE(encoder.SetOutput(0, disk + "/" + file, output(options)), 0);
        encoder.StartTask(1);
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(1);
        QVERIFY(!rec.end(0).Finished);
        QVERIFY(rec.end(0).Exception);
        // The system's "No space left on device" must reach the task's message, whichever exit
        // code ffmpeg gives.
        QVERIFY2(rec.end(0).ExceptionMsg.contains("No space left on device"),
                 qPrintable(rec.end(0).ExceptionMsg));
    }

    // A source with a few damaged packets, which FFmpeg conceals, still gives every frame.
    void damagedSourceStillWorks_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("codec");
        QTest::newRow("h264 in mp4") << "damaged.mp4" << QStringList{"-c:v", "libx264"};
        QTest::newRow("mpeg4 in avi") << "damaged.avi" << QStringList{"-c:v", "mpeg4"};
    }
    void damagedSourceStillWorks() {
        QFETCH(QString, file);
        QFETCH(QStringList, codec);
        const QString source = dir_ + "/" + file;
        // one key frame, so that the damage spreads over the frames that follow it
        fixtures::run_ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2"} +
                             codec + QStringList{"-g", "250", source});
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Inverts 64 bytes from the middle of the file, which lands inside the coded pictures.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
            bytes[i] = char(~bytes[i]);
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();

        const QString work = fixtures::temp_folder(QString("damaged ") + QTest::currentDataTag());
        TFFEncoder encoder;
        Recorder rec(encoder);
        QCOMPARE(encoder.AddTask(source, input("")), 0);
        QCOMPARE(encoder.SetOutput(0, work + "/to%d.jpg", output(" -y -q:v 0 -f image2")), 0);
        encoder.StartTask(1);
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(1);
        QVERIFY2(rec.end(0).Finished, qPrintable(rec.end(0).ExceptionMsg));
        QVERIFY(!rec.end(0).Exception);
        // All 50 frames come out as images despite the damage.
        QCOMPARE(QDir(work).entryList({"to*.jpg"}, QDir::Files).size(), 50);
    }

    // A stop sends "q", then terminates, then kills; the task that had not started never
    // starts; every report still arrives.
    void stopping_data() {
        // onQ and onTerm are shell commands run when the script reads "q" and when it gets
        // SIGTERM. ":" does nothing, so the script ignores that step.
        QTest::addColumn<QString>("onQ");
        QTest::addColumn<QString>("onTerm");
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("wait");
        QTest::newRow("ends on q")
            << QString("exit 0") << QString("exit 0") << QString("start|got:q|") << true;
        // Ignoring q leads to SIGTERM, which the trap logs before exiting.
        QTest::newRow("ignores q, ends on TERM")
            << QString(":") << QString("exit 0") << QString("start|got:q|TERM|") << true;
        // When both are ignored, TERM is still logged and the process must then be killed, which
        // cannot be trapped and so leaves no entry.
        QTest::newRow("ignores q and TERM")
            << QString(":") << QString(":") << QString("start|got:q|TERM|") << true;
        QTest::newRow("no wait") << QString(":") << QString(":") << QString("start|got:q|TERM|")
                                 << false;
    }
    void stopping() {
        QFETCH(QString, onQ);
        QFETCH(QString, onTerm);
        QFETCH(QString, log);
        QFETCH(bool, wait);
        // The trap is set before the progress block is printed, so once the test has seen that
        // report, the script already logs TERM. The log holds a single "start|", so the second
        // task never ran.
        const QString body =
            QString("echo -n 'start|' >> \"$dir/log\"\n"
                    "trap 'echo -n \"TERM|\" >> \"$dir/log\"; %2' TERM\n"
                    "printf 'out_time_us=100000\\nprogress=continue\\n'\n"
                    "while true; do\n"
                    "  if read -r -t 0.1 line; then echo -n \"got:$line|\" >> \"$dir/log\";\n"
                    "    [ \"$line\" = q ] && %1; fi\n"
                    "done\n")
                .arg(onQ, onTerm);
        const QString folder = standin(QString("stop ") + QTest::currentDataTag(), body);
        useStandin(folder);
        TFFEncoder encoder;
        Recorder rec(encoder);
        addClipTask(encoder, folder);
        addClipTask(encoder, folder);
        // The test waits for task 0's first report so the script is certain to be running and
        // reading stdin when the stop comes.
        encoder.StartTask(1);
        QTRY_VERIFY_WITH_TIMEOUT(!rec.currents(0).isEmpty(), 20000);
        encoder.StopTasks(wait);
        if (wait) {
            QCOMPARE(rec.finals(), 1); // every report came inside the wait
        } else {
            // With false, StopTasks returns before any report and the run is still going; the
            // reports come later.
            QCOMPARE(rec.end(0).TaskIndex, -2); // no report came inside the call
            QVERIFY(encoder.Running());
        }
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(2);
        QVERIFY(!encoder.Running());
        for (int task : {0, 1}) {
            QVERIFY(!rec.end(task).Finished);
            QVERIFY(!rec.end(task).Exception);
        }
        QCOMPARE(readText(folder + "/log"), log);
    }

    void stopBeforeStartRunsNothing() {
        const QString folder = standin("stop before start", "touch \"$dir/ran\"\n");
        useStandin(folder);
        TFFEncoder encoder;
        Recorder rec(encoder);
        addClipTask(encoder, folder);
        encoder.StartTask(1);
        // Stopping right after StartTask: no report comes inside either call.
        encoder.StopTasks(false);
        QVERIFY(rec.events.isEmpty());
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(1);
        QVERIFY(!rec.end(0).Finished);
        QVERIFY(!rec.end(0).Exception);
        // No "ran" marker, so the script was never started.
        QVERIFY(!QFile::exists(folder + "/ran"));
    }

    // Each run notes how many runs exist when it starts, then waits until a second run has
    // arrived, so a limit of one would time out and a missing limit would count three.
    void atMostTwoAtOnce() {
        // Each script counts the running.* markers it sees at its start, with itself included, and
        // removes its own after its 0.3 s pause. It waits up to 20 s for two arrived.* markers and
        // exits 5 if they never appear.
        const QString folder = standin(
            "two at once",
            "touch \"$dir/running.$$\"\n"
            "ls \"$dir\" | grep -c '^running\\.' >> \"$dir/counts\"\n"
            "touch \"$dir/arrived.$$\"\n"
            "for i in $(seq 1 400); do\n"
            "  [ $(ls \"$dir\" | grep -c '^arrived\\.') -ge 2 ] && break; sleep 0.05; done\n"
            "[ $(ls \"$dir\" | grep -c '^arrived\\.') -ge 2 ] || exit 5\n"
            "sleep 0.3\n"
            "rm \"$dir/running.$$\"\n"
            "printf 'out_time_us=1000000\\nprogress=end\\n'\n");
        useStandin(folder);
        TFFEncoder encoder;
        Recorder rec(encoder);
        for (int i = 0; i < 3; ++i)
            addClipTask(encoder, folder);
        encoder.StartTask(2);
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(3);
        for (int task : {0, 1, 2})
            QVERIFY2(rec.end(task).Finished, qPrintable(rec.end(task).ExceptionMsg));
        const QStringList counts = readText(folder + "/counts").split('\n', Qt::SkipEmptyParts);
        // One count line per run, so each of the three tasks ran once.
        QCOMPARE(counts.size(), 3);
        // The counts are one-digit strings, so comparing them as text gives the same order as
        // numbers.
        QCOMPARE(*std::max_element(counts.begin(), counts.end()), QString("2"));
    }

    // Even with no tasks, StartTask produces one final report and no task reports.
    void emptyListStillEnds() {
        TFFEncoder encoder;
        Recorder rec(encoder);
        encoder.StartTask(3);
        WAIT_FOR_FINAL(rec);
        rec.verifyRules(0);
    }

    void listEditing() {
        TFFEncoder encoder;
        for (const char* options : {" -ss 1", " -ss 2", " -ss 3"})
            QVERIFY(encoder.AddTask(clip_, input(options)) >= 0);
        // Removing index 1 moves the " -ss 3" task to index 1; its words follow the six fixed
        // ones, at positions 6 and 7.
        encoder.RemoveTask(1);
        QCOMPARE(encoder.TaskCount(), 2);
        QCOMPARE(encoder.TaskArguments(1).mid(6, 2), QStringList({"-ss", "3"}));
        // An index out of range gives an empty argument list, and SetOutput refuses it with a
        // negative result.
        QVERIFY(encoder.TaskArguments(5).isEmpty());
        QVERIFY(encoder.SetOutput(5, dir_ + "/o.avi", output("")) < 0);
        encoder.ClearTasks();
        QCOMPARE(encoder.TaskCount(), 0);
        TInputOptions in{"x", " -t 1"};
        // ResetInputOptions empties both the file name and the options of the given struct.
        encoder.ResetInputOptions(in);
        QVERIFY(in.FileName.isEmpty() && in.Options.isEmpty());
    }
};

// A QCoreApplication without a GUI provides the event loop through which the encoder's reports
// arrive during the QTRY waits.
QTEST_GUILESS_MAIN(EncoderTest)
#include "test_encoder.moc"
