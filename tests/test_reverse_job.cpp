// The reverse job as an object of its own, without a window: its plan, its stages, its
// hand-over checks and how it ends, on real FFmpeg runs.
#include "fixtures.h"

#include "common/helpers.h"
#include "common/workfolder.h"
#include "job/job_runner.h"
#include "job/job_view.h"
#include "job/plan_reading.h"
#include "platform/ffmpeg/ffdecoder.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/widgets/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString EXTRACTING = "Analyzing video, please wait......";
const QString UNDER_WAY = "Reverse Video Header......";
const QString REVERSING_SOUND = "Reverse Audio Header......";
const QString RENAMING = "Reverse Video Container......";
const QString ASSEMBLING = "Reverse Video Content......";

// Records what the job shows, and empties the work folder when the job is over as the
// progress dialog does.
struct RecordingView : JobView {
    QStringList stages;
    QList<int> percents; // every position of the bar
    int ends = 0;
    void ShowStage(const QString& text, bool) override { stages << text; }
    void SetStageText(const QString& text) override { stages << text; }
    void SetProgress(int p, std::optional<int64_t>) override { percents << p; }
    void EndJob(const QString& workFolder) override {
        ++ends;
        QDir folder(workFolder);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            folder.remove(name);
    }
    QWidget* MessageOwner() override { return nullptr; }
};

AssemblySettings settings_for(const QString& source, const QString& output, SoundSource sound) {
    AssemblySettings s;
    s.sound = sound;
    s.sourcePath = source;
    s.outputPath = output;
    return s;
}

} // namespace

class ReverseJobTest : public QObject {
    Q_OBJECT
    QTemporaryDir cache;
    QString folder;
    QString clip; // 2 s, 25 fps, brightness and loudness rising
    ScriptedDialogService dialogs;

    // Plans reversing all of `source` with `settings` and runs the job to its end.
    struct Run {
        RecordingView view;
        JobRunner runner{view};
        ReverseJob::Outcome outcome = ReverseJob::Outcome::None;
    };

    JobPlan plan(const QString& source, const AssemblySettings& settings) {
        TFFDecoder decoder;
        if (!decoder.OpenFile(source))
            return {};
        return plan_of(decoder, settings, {0, decoder.GetVideoStreamInfo().Duration});
    }

    static void finish(Run& run, const JobPlan& plan) {
        QObject::connect(&run.runner.job(), &ReverseJob::ended,
                         [&run](ReverseJob::Outcome o) { run.outcome = o; });
        if (run.runner.job().start(plan))
            QTRY_VERIFY_WITH_TIMEOUT(run.outcome != ReverseJob::Outcome::None, 60000);
    }

  private slots:
    void initTestCase() {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        QCoreApplication::setApplicationName("tolvane");
        DialogService::install(&dialogs);
        QVERIFY(fflibrary::LoadLibraries(system_folder()));
        folder = fixtures::temp_folder("reverse job");
        clip = fixtures::make_clip(folder + "/clip.mp4", {.seconds = 2, .grain = true});
    }

    void init() { dialogs.messages.clear(); }

    void aJobGoesThroughItsStagesToTheReversedOutput() {
        const QString out = folder + "/reversed.mkv";
        const JobPlan p = plan(clip, settings_for(clip, out, SoundSource::Reverse));
        QCOMPARE(p.pictures(), 50);
        QCOMPARE(p.planned.pictures, 50);
        QCOMPARE(p.planned.picturesMax, 50);
        QCOMPARE(p.planned.durationUs, 2000000);
        Run run;
        finish(run, p);
        QCOMPARE(run.outcome, ReverseJob::Outcome::Finished);
        QCOMPARE(run.view.stages,
                 (QStringList{EXTRACTING, UNDER_WAY, REVERSING_SOUND, RENAMING, ASSEMBLING}));
        QCOMPARE(run.view.ends, 1);
        // The bar covers the whole job: it only moves forward, and the clearing's share is all
        // that is left when the output is in place.
        QVERIFY(std::is_sorted(run.view.percents.begin(), run.view.percents.end()));
        QVERIFY2(run.view.percents.back() >= 95,
                 qPrintable(QString::number(run.view.percents.back())));
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(fixtures::probe(out).frames, 50);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        QVERIFY(fixtures::falling_loudness(fixtures::channel_loudness(out, 0, 8)));
        QVERIFY(folder_is_empty(work_folder()));
    }

    // Cancel between two stages, where no encoder runs (as a signal on the command line can
    // come): the next stage does not begin, and nothing is written.
    void aCancelBetweenStagesEndsTheJobBeforeTheNext() {
        const QString out = folder + "/cancelled.mp4";
        Run run;
        connect(&run.runner.job(), &ReverseJob::stageShown, &run.runner.job(),
                [&run](const QString& stage) {
                    if (stage == RENAMING)
                        run.runner.job().cancel();
                });
        finish(run, plan(clip, settings_for(clip, out, SoundSource::Original)));
        QCOMPARE(run.outcome, ReverseJob::Outcome::Cancelled);
        QVERIFY(!run.view.stages.contains(ASSEMBLING));
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(folder_is_empty(work_folder()));
    }

    // What the extraction hands over is held against the plan: a source that changes while
    // it is read, or fewer pictures than planned, end the job with a message that names the
    // source, and the user's file stays as it was.
    void theExtractionsHandOverIsChecked_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("the source is written to") << "grows"
                                                  << "changed while Tolvane read it";
        QTest::newRow("fewer pictures than planned")
            << "short"
            << "Tolvane read 50 of the segment's 60 pictures from";
    }

    void theExtractionsHandOverIsChecked() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QString source = folder + "/" + fault + ".mp4";
        QFile::remove(source);
        QVERIFY(QFile::copy(clip, source));
        const QString out = folder + "/kept.mp4";
        QFile existing(out);
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("the user's file") > 0);
        existing.close();
        JobPlan p = plan(source, settings_for(source, out, SoundSource::Mute));
        if (fault == "short")
            p.extraction.frames = p.planned.pictures = p.planned.picturesMax = 60;
        Run run;
        connect(&run.runner.job(), &ReverseJob::stageShown, &run.runner.job(),
                [&](const QString& stage) {
                    QFile file(source);
                    if (fault == "grows" && stage == EXTRACTING && file.open(QIODevice::Append))
                        file.write(QByteArray(1000, '\0'));
                });
        finish(run, p);
        QCOMPARE(run.outcome, ReverseJob::Outcome::Failed);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].text.contains(message) &&
                     dialogs.messages[0].text.contains(source),
                 qPrintable(dialogs.messages[0].text));
        QVERIFY(run.runner.job().failure().startsWith(dialogs.messages[0].text.left(40)));
        QCOMPARE(fixtures::contents(out), QByteArray("the user's file"));
        QVERIFY(folder_is_empty(work_folder()));
    }

    // Every task takes exactly the streams of the plan: another audio file that also holds
    // pictures gives its sound alone.
    void anotherAudioFileGivesItsSoundAlone() {
        const QString other = folder + "/with pictures.ogg";
        fixtures::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=640x480:r=25:d=3", "-f", "lavfi",
                              "-i", "sine=f=440:d=3", "-c:v", "libtheora", "-c:a", "libvorbis",
                              other});
        const QString out = folder + "/other sound.mp4";
        AssemblySettings s = settings_for(clip, out, SoundSource::Other);
        s.otherAudioPath = other;
        const JobPlan p = plan(clip, s);
        QCOMPARE(p.otherAudioStream, 1);
        Run run;
        finish(run, p);
        QCOMPARE(run.outcome, ReverseJob::Outcome::Finished);
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.width, 320);
        QCOMPARE(facts.frames, 50);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        QCOMPARE(facts.audioCodec, QString("aac"));
    }
};

QTEST_GUILESS_MAIN(ReverseJobTest)
#include "test_reverse_job.moc"
