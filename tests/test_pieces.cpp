// Jobs in pieces on real FFmpeg runs: every picture of the segment exactly once, in reverse
// order and in step with its sound, into every offered output extension; a work disk far too
// small for the segment through the window and the command line; Cancel and a full disk
// during the second piece.
#include "fixtures.h"
#include "numbered_media.h"
#include "small_disk.h"
#include "window_fixture.h"

#include "common/helpers.h"
#include "common/work_place.h"
#include "common/workfolder.h"
#include "job/early_checks.h"
#include "job/failure_rules.h"
#include "job/job_runner.h"
#include "job/job_view.h"
#include "job/piece_rules.h"
#include "job/plan_reading.h"
#include "job/plan_rules.h"
#include "platform/ffmpeg/ffdecoder.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/ffmpeg/ffoutput.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace numbered;

namespace {

const QString EXTRACTING = "Analyzing video, please wait......";
const QString REVERSING_SOUND = "Reverse Audio Header......";
const QString ASSEMBLING = "Reverse Video Content......";

// What the job shows, and the work folder emptied at its end as the progress dialog does.
struct RecordingView : JobView {
    QStringList stages;
    QList<int> percents;
    void ShowStage(const QString& text, bool) override { stages << text; }
    void SetStageText(const QString& text) override { stages << text; }
    void SetProgress(int p, std::optional<int64_t>) override { percents << p; }
    void EndJob(const QString& workFolder) override {
        QDir folder(workFolder);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            folder.remove(name);
    }
    QWidget* MessageOwner() override { return nullptr; }
};

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The work place for the life of the object: what the command line would set.
struct PlaceGuard {
    explicit PlaceGuard(const WorkPlace& place) { set_work_place(place); }
    ~PlaceGuard() { set_work_place({}); }
};

} // namespace

class PiecesTest : public QObject {
    Q_OBJECT
    QString folder;
    SourceRecipe recipe{.name = "numbered.mp4",
                        .codecs = {"-c:v", "libx264", "-g", "25", "-c:a", "aac"}};
    QString source; // 100 numbered pictures at 25 a second, beeps four times a second
    QString nut;    // the same in a container no output has, for a quality in every output
    QString longer; // 20 s with film grain: time to step in during the second piece
    Timeline pictures;

    // The plan of reversing all of `from` into `out` with `sound`, cut into pieces of
    // `pieceFrames`.
    static JobPlan plan(const QString& from, const QString& out, SoundSource sound,
                        int64_t pieceFrames, int motion = 100) {
        TFFDecoder decoder;
        if (!decoder.OpenFile(from))
            return {};
        AssemblySettings s;
        s.sound = sound;
        s.sourcePath = from;
        s.outputPath = out;
        s.containerVideoCodec = ffoutput::default_video_codec(out);
        s.changeMotion = motion != 100;
        s.motion = motion;
        JobPlan p = plan_of(decoder, s, {0, decoder.GetVideoStreamInfo().Duration});
        cut_into_pieces(p, decoder, pieceFrames);
        return p;
    }

    // Runs the job of `p` to its end without a window.
    static ReverseJob::Outcome run(const JobPlan& p, RecordingView& view) {
        JobRunner runner(view);
        ReverseJob::Outcome outcome = ReverseJob::Outcome::None;
        QObject::connect(&runner.job(), &ReverseJob::ended,
                         [&outcome](ReverseJob::Outcome o) { outcome = o; });
        if (runner.job().start(p) &&
            !QTest::qWaitFor([&] { return outcome != ReverseJob::Outcome::None; }, 120000))
            runner.job().cancel();
        return outcome;
    }

    // The output of the whole numbered source, read back.
    void verifyWhole(const QString& out, bool sound) {
        verify_pictures(picture_numbers(out), pictures, 0, 100, 25, true);
        if (sound && !QTest::currentTestFailed())
            verify_sound(out, recipe, 0, 4, true, 25);
    }

    // The window reverses all of `from` into `out` with `sound`; the stages it shows are added
    // to `stages`, and `act` sees each of them with the piece under way.
    void reverseInWindow(Windows& w, const QString& from, const QString& out, bool reverseSound,
                         QStringList& stages,
                         const std::function<void(const QString&, int)>& act = {}) {
        w.main->load_videofile(from);
        if (reverseSound)
            w.main->radio_backwardaudio->setChecked(true);
        w.dialogs.saveAnswers.push_back(out);
        w.dialogs.confirmAnswers.push_back(true);
        connect(w.main->job, &ReverseJob::stageShown, w.main.get(), [&](const QString& stage) {
            stages << stage;
            if (act)
                act(stage, w.main->job->piece());
        });
        w.main->BitBtn1Click(); // returns when the job has ended
    }

  private slots:
    void initTestCase() {
        use_test_folders();
        QVERIFY(fflibrary::LoadLibraries(system_folder()));
        folder = fixtures::temp_folder("pieces");
        source = make_source(folder, recipe);
        pictures = timeline(source, 25);
        QCOMPARE(pictures.numbers.size(), 100);
        nut = folder + "/numbered.nut";
        fixtures::run_ffmpeg({"-i", source, "-c", "copy", nut});
        longer = fixtures::make_clip(folder + "/longer.mp4",
                                     {.seconds = 20, .width = 640, .height = 360, .grain = true});
    }

    // In pieces of 30 pictures: 30, 30, 30 and 10, each extracted, reversed and encoded on its
    // own, the sound once, and joined by copying into the output's container (an Ogg's Theora
    // is encoded again by the join).
    void everyPictureOnceInEveryExtension_data() {
        QTest::addColumn<QString>("extension");
        for (const char* extension :
             {".mp4", ".mkv", ".avi", ".mpg", ".mpeg", ".vob", ".wmv", ".asf", ".m4v", ".3gp",
              ".mov", ".flv", ".swf", ".rm", ".webm", ".ts", ".mts", ".ogv"})
            QTest::newRow(extension) << QString(extension);
    }

    void everyPictureOnceInEveryExtension() {
        QFETCH(QString, extension);
        const QString out = folder + "/in pieces" + extension;
        // Outputs in the source's own extension take its bit rate, far too low for these flat
        // pictures to come out whole; the NUT source gives every output a quality.
        const JobPlan p = plan(nut, out, SoundSource::Reverse, 30);
        QCOMPARE(p.pieceCount(), 4);
        QCOMPARE(p.pieces[3].extraction.frames, 10);
        RecordingView view;
        QCOMPARE(run(p, view), ReverseJob::Outcome::Finished);
        QCOMPARE(view.stages.count(EXTRACTING), 4);
        QCOMPARE(view.stages.count(REVERSING_SOUND), 1);
        QCOMPARE(view.stages.count(ASSEMBLING), 5); // each piece, then the join
        QVERIFY(std::is_sorted(view.percents.begin(), view.percents.end()));
        QVERIFY(folder_is_empty(work_folder()));
        // MP3 in FLV decodes 49 ms longer and AAC at 8 kHz in 3GP 96 ms, as from a job in one
        // piece; the beeps are heard in the others.
        verifyWhole(out, extension != ".flv" && extension != ".3gp");
    }

    // At a changed motion each piece lasts whole output frames, so the pattern of pictures
    // left out or shown twice runs on where pieces meet.
    void aChangedMotionRunsOnAcrossThePieces_data() {
        QTest::addColumn<int>("motion");
        QTest::addColumn<int>("pieceFrames");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shownAgain"); // every picture this many times; 0: every other
        QTest::newRow("twice as fast") << 200 << 30 << 50 << 0;
        QTest::newRow("half as fast") << 50 << 30 << 200 << 2;
    }

    void aChangedMotionRunsOnAcrossThePieces() {
        QFETCH(int, motion);
        QFETCH(int, pieceFrames);
        QFETCH(int, count);
        QFETCH(int, shownAgain);
        const QString out = folder + QString("/motion %1.mkv").arg(motion);
        const JobPlan p = plan(source, out, SoundSource::Mute, pieceFrames, motion);
        QCOMPARE(p.pieceCount(), 4);
        RecordingView view;
        QCOMPARE(run(p, view), ReverseJob::Outcome::Finished);
        const QVector<int> shown = picture_numbers(out);
        QCOMPARE(shown.size(), count);
        for (qsizetype k = 1; k < shown.size(); ++k) {
            const int step = shown[k - 1] - shown[k];
            const bool expected =
                shownAgain == 0 ? step == 2 : (k % 2 == 1 ? step == 0 : step == 1);
            QVERIFY2(
                expected,
                qPrintable(
                    QString("frame %1 shows %2 after %3").arg(k).arg(shown[k]).arg(shown[k - 1])));
        }
    }

    // An output in the source's extension takes the source's bit rate. Rate control over a few
    // pictures of grain overshoots it nearly three times; each piece's cap keeps the encoded
    // pieces, and so the output, within the one and a half times the disk check plans for.
    void piecesAtABitRateStayWithinTheirShare() {
        const QString grain = folder + "/grain at a rate.mp4";
        fixtures::run_ffmpeg({"-f", "lavfi", "-i",
                              "testsrc2=s=320x240:r=25:d=4,noise=alls=40:allf=t", "-c:v", "libx264",
                              "-preset", "ultrafast", "-b:v", "1M", grain});
        const QString out = folder + "/grain at a rate reversed.mp4";
        const JobPlan p = plan(grain, out, SoundSource::Mute, 5);
        QCOMPARE(p.pieceCount(), 20);
        QVERIFY(p.facts.videoBitRate > 0);
        RecordingView view;
        QCOMPARE(run(p, view), ReverseJob::Outcome::Finished);
        QCOMPARE(fixtures::probe(out).frames, 100);
        const double share = p.facts.videoBitRate / 8.0 * 4;
        QVERIFY2(QFileInfo(out).size() <= 1.5 * share,
                 qPrintable(QString("%1 bytes for a share of %2")
                                .arg(QFileInfo(out).size())
                                .arg(qint64(share))));
    }

    // The work folder on a disk with room for a piece of about 30 pictures beside the sound, far
    // less than the segment: the Reverse command plans pieces from the free space, and the
    // window's job gives every picture and beep; the pieces, written beside the output, are gone.
    void aWorkDiskTooSmallForTheSegmentThroughTheWindow() {
        const QString out = folder + "/small disk.mkv";
        JobPlan p = plan(source, out, SoundSource::Reverse, 0);
        SpaceInputs in = space_inputs(p);
        in.pieceFrameBytes = in.outputFrameBytes =
            encoded_frame_bytes(source, p.segment, piece_measure_options(p));
        const int64_t size = piece_space_need(in, 30).work + 64 * 1024;
        QVERIFY2(space_need(in).work > size, "the segment fits");
        SmallDisk disk(fixtures::temp_folder("small work disk"), QString::number(size));
        if (!disk.mounted())
            QSKIP("Mounting a small tmpfs needs root; run as root for a small work disk.");
        qputenv(kWorkFolderVariable, QFile::encodeName(disk.path()));
        const auto unset = qScopeGuard([] { qunsetenv(kWorkFolderVariable); });

        Windows w;
        QStringList stages;
        reverseInWindow(w, source, out, true, stages);
        QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.texts(), QStringList{"Process is finished!"}, 5000);
        QVERIFY2(w.main->job->plan().pieceCount() >= 3,
                 qPrintable(QString::number(w.main->job->plan().pieceCount())));
        QCOMPARE(stages.count(EXTRACTING), w.main->job->plan().pieceCount());
        QVERIFY(work_folder().startsWith(disk.path() + "/tolvane/"));
        QVERIFY(folder_is_empty(work_folder()));
        QVERIFY2(QDir(folder).entryList({".tolvane-*"}, QDir::Files | QDir::Hidden).isEmpty(),
                 qPrintable(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ")));
        verifyWhole(out, true);
    }

    // The same from the command line, with the work folder given as an option.
    void aWorkDiskTooSmallForTheSegmentFromTheCommandLine() {
        const QString out = folder + "/small disk, command line.mkv";
        JobPlan p = plan(source, out, SoundSource::Reverse, 0);
        SpaceInputs in = space_inputs(p);
        in.pieceFrameBytes = in.outputFrameBytes =
            encoded_frame_bytes(source, p.segment, piece_measure_options(p));
        const int64_t size = piece_space_need(in, 30).work + 64 * 1024;
        SmallDisk disk(fixtures::temp_folder("small work disk 2"), QString::number(size));
        if (!disk.mounted())
            QSKIP("Mounting a small tmpfs needs root; run as root for a small work disk.");
        QProcess tolvane;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CACHE_HOME", fixtures::temp_folder("command line cache"));
        tolvane.setProcessEnvironment(env);
        tolvane.start(TOLVANE_PROGRAM, {"--reverse", source, "-o", out, "--sound", "reverse",
                                        "--work-folder", disk.path()});
        QVERIFY(tolvane.waitForFinished(120000));
        const QString errors = QString::fromUtf8(tolvane.readAllStandardError());
        QVERIFY2(tolvane.exitCode() == 0, qPrintable(errors));
        QVERIFY2(errors.count(EXTRACTING) >= 3, qPrintable(errors));
        QCOMPARE(entries(disk.path() + "/tolvane"), QStringList{});
        verifyWhole(out, true);
    }

    // The command line with the work folder limited: a dry run prints every piece's commands,
    // the very ones its job then runs, and the job's JSON progress is the whole job's, forward
    // only, through every piece's stages.
    void theCommandLineShowsTheJobInPieces() {
        const QString out = folder + "/dry run in pieces.mkv";
        JobPlan p = plan(source, out, SoundSource::Reverse, 0);
        SpaceInputs in = space_inputs(p);
        in.pieceFrameBytes = in.outputFrameBytes =
            encoded_frame_bytes(source, p.segment, piece_measure_options(p));
        const QString limit = QString::number(piece_space_need(in, 30).work + 64 * 1024);
        const QString cache = fixtures::temp_folder("command line in pieces");
        const auto tolvane = [&](const QStringList& more) {
            QProcess run;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_CACHE_HOME", cache);
            run.setProcessEnvironment(env);
            run.start(TOLVANE_PROGRAM, QStringList{"--reverse", source, "-o", out, "--sound",
                                                   "reverse", "--work-limit", limit} +
                                           more);
            run.waitForFinished(120000);
            return std::make_pair(run.exitCode(), QString::fromUtf8(run.readAllStandardOutput() +
                                                                    run.readAllStandardError()));
        };
        // The work folder's name and the hidden output's random letters differ between runs.
        const auto comparable = [](QStringList commands) {
            static const QRegularExpression workFolder("/tolvane/tmp/[^/]+/");
            static const QRegularExpression hidden("/\\.tolvane-[A-Za-z0-9]{8}\\.");
            for (QString& command : commands)
                command.replace(workFolder, "/WORK/").replace(hidden, "/HIDDEN.");
            return commands;
        };

        const auto [dryCode, dry] = tolvane({"--dry-run"});
        QVERIFY2(dryCode == 0, qPrintable(dry));
        static const QRegularExpression inPieces("\nIn (\\d+) pieces, from the segment's end");
        const QRegularExpressionMatch pieces = inPieces.match(dry);
        QVERIFY2(pieces.hasMatch(), qPrintable(dry));
        const int count = pieces.captured(1).toInt();
        QVERIFY2(count >= 3, qPrintable(dry));
        QVERIFY2(dry.contains(QString("Piece %1 of %1, frames 0 to ").arg(count)), qPrintable(dry));
        QCOMPARE(dry.count("Reverse the sound"), 1);
        QStringList planned;
        for (const QString& line : dry.split('\n'))
            if (line.startsWith("   "))
                planned << line.trimmed();
        // Each piece's pictures and encoding, the sound with the first, and the join.
        QCOMPARE(planned.size(), 2 * count + 2);
        QVERIFY2(planned.back().contains("pieces.txt"), qPrintable(planned.back()));
        QVERIFY(!QFileInfo::exists(out));

        const auto [code, printed] = tolvane({"--progress", "json"});
        QVERIFY2(code == 0, qPrintable(printed));
        QList<int> percents;
        int extractions = 0;
        QString stage;
        for (const QString& line : printed.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
            if (event.value("event") != "progress")
                continue;
            percents << event.value("percent").toInt();
            if (event.value("stage").toString() != stage) {
                stage = event.value("stage").toString();
                extractions += stage == EXTRACTING.trimmed() ? 1 : 0;
            }
        }
        QCOMPARE(extractions, count);
        QVERIFY2(std::is_sorted(percents.begin(), percents.end()), qPrintable(printed));
        QVERIFY2(!percents.isEmpty() && percents.back() >= 95, qPrintable(printed));
        QStringList ran;
        const QDir logs(cache + "/tolvane/logs");
        for (const QString& name : logs.entryList({"job-*.log"}, QDir::Files))
            for (const QString& line :
                 QString::fromUtf8(fixtures::contents(logs.filePath(name))).split('\n'))
                if (const qsizetype at = line.indexOf("  Runs: "); at >= 0)
                    ran << line.mid(at + 8);
        QCOMPARE(comparable(ran), comparable(planned));
        verifyWhole(out, true);
    }

    // Cancel or a full disk while the second piece is under way (the work disk while its images
    // are extracted, the output's while it is encoded beside the output): the job ends as a job
    // in one piece does, the user's file as it was and nothing left behind, no piece either.
    void theSecondPieceEndsTheJobCleanly_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("stage"); // the second piece's stage when it is taken
        QTest::newRow("Cancel during its extraction") << "cancel" << EXTRACTING;
        QTest::newRow("Cancel during its encoding") << "cancel" << ASSEMBLING;
        QTest::newRow("the work disk full during its extraction") << "fill" << EXTRACTING;
        QTest::newRow("the output's disk full during its encoding") << "fill" << ASSEMBLING;
    }

    void theSecondPieceEndsTheJobCleanly() {
        QFETCH(QString, action);
        QFETCH(QString, stage);
        const bool fillsOutput = action == "fill" && stage == ASSEMBLING;
        QString outFolder = fixtures::temp_folder("second piece/" + action + " " + stage);
        std::unique_ptr<SmallDisk> disk;
        const auto unset = qScopeGuard([] { qunsetenv(kWorkFolderVariable); });
        if (action == "fill") {
            disk = std::make_unique<SmallDisk>(fixtures::temp_folder("full/" + stage), "64m");
            if (!disk->mounted())
                QSKIP("Mounting a small tmpfs needs root; run as root to fill a disk.");
            if (fillsOutput)
                outFolder = disk->path();
            else
                qputenv(kWorkFolderVariable, QFile::encodeName(disk->path()));
        }
        const QString out = outFolder + "/kept.mp4";
        QFile::remove(out);
        QVERIFY(QFile::copy(source, out));
        const QByteArray before = fixtures::contents(out);
        const PlaceGuard place({{}, 15'000'000, true});

        Windows w;
        QStringList stages;
        bool acted = false;
        reverseInWindow(w, longer, out, true, stages, [&](const QString& shown, int piece) {
            if (acted || piece != 1 || shown != stage)
                return;
            acted = true;
            // The disk fills before the stage's ffmpeg writes; Cancel comes from the event loop
            // while it runs.
            if (action == "fill")
                QVERIFY(disk->fill());
            else
                QTimer::singleShot(200, w.batchaudioc->Button1, &QPushButton::click);
        });
        QVERIFY(acted);
        QVERIFY2(w.main->job->plan().pieceCount() >= 3,
                 qPrintable(QString::number(w.main->job->plan().pieceCount())));
        QVERIFY(!w.batchaudioc->isVisible());
        if (action == "cancel") {
            QCOMPARE(w.main->job->outcome(), ReverseJob::Outcome::Cancelled);
            QVERIFY(w.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(w.main->job->outcome(), ReverseJob::Outcome::Failed);
            QCOMPARE(w.dialogs.messages.size(), 1);
            const QString text = w.dialogs.messages[0].text;
            QVERIFY2(text.startsWith(
                         disk_full_message(disk->path(), fillsOutput ? outFolder : work_folder())),
                     qPrintable(text));
        }
        QCOMPARE(stages.count(EXTRACTING), 2); // no later piece began
        QVERIFY(fixtures::contents(out) == before);
        const QStringList left =
            fillsOutput ? QStringList{"filler", "kept.mp4"} : QStringList{"kept.mp4"};
        QCOMPARE(entries(outFolder), left);
        QVERIFY(folder_is_empty(work_folder()));
        QVERIFY(!w.main->timer_endmsg->isActive());
    }
};

QTEST_MAIN(PiecesTest)
#include "test_pieces.moc"
