// Boomerang loops and animated GIF and WebP outputs, made by real jobs and read back: a
// boomerang shows the segment's numbered pictures forward and then back, each turn once, with
// its beeps in step; a GIF or WebP holds every picture of the segment reversed, in many colours,
// loops forever and holds no sound. Once each through the window and the command line.
#include "fixtures.h"
#include "numbered_media.h"
#include "window_fixture.h"

#include "common/helpers.h"
#include "common/workfolder.h"
#include "job/job_runner.h"
#include "job/job_view.h"
#include "job/plan_reading.h"
#include "platform/ffmpeg/ffdecoder.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/widgets/rxslider.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

using namespace numbered;

namespace {

// Empties the work folder when the job is over, as the progress dialog does.
struct QuietView : JobView {
    void ShowStage(const QString&, bool) override {}
    void SetStageText(const QString&) override {}
    void SetProgress(int, std::optional<int64_t>) override {}
    void EndJob(const QString& workFolder) override {
        QDir folder(workFolder);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            folder.remove(name);
    }
    QWidget* MessageOwner() override { return nullptr; }
};

// The segment's frames as a boomerang of `loops` shows them.
QVector<int> boomerang_frames(int first, int count, int loops) {
    QVector<int> frames;
    for (int loop = 0; loop < loops; ++loop) {
        for (int k = loop == 0 ? 0 : 1; k < count; ++k)
            frames << first + k;
        for (int k = count - 2; k >= 0; --k)
            frames << first + k;
    }
    return frames;
}

QVector<int> reversed_frames(int first, int count) {
    QVector<int> frames;
    for (int k = count - 1; k >= 0; --k)
        frames << first + k;
    return frames;
}

QVector<int> numbers_of(const QVector<QImage>& pictures) {
    QVector<int> numbers;
    for (const QImage& picture : pictures)
        numbers << number_in(picture);
    return numbers;
}

// The loop count an animated file stores, read by libwebp and from the GIF's NETSCAPE2.0 block.
bool loops_forever(const QString& path) {
    const QByteArray bytes = fixtures::contents(path);
    return bytes.startsWith("GIF")
               ? bytes.contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 15))
               : bytes.contains(QByteArray("ANIM", 4)) &&
                     bytes.mid(bytes.indexOf("ANIM") + 12, 2) == QByteArray(2, '\0');
}

} // namespace

class LoopsTest : public QObject {
    Q_OBJECT
    QString folder;
    SourceRecipe beeping{
        .name = "beeping.mp4", .codecs = {"-c:v", "libx264", "-c:a", "aac"}, .seconds = 2};
    SourceRecipe colourful{.name = "colourful.mkv",
                           .codecs = {"-c:v", "libx264", "-crf", "10", "-c:a", "aac"},
                           .seconds = 2,
                           .colourBand = true};
    QString beepingPath, colourfulPath;

    // Runs a job on `source` without a window: frames [first, end) at 25 a second.
    ReverseJob::Outcome run(const QString& source, const QString& output, SoundSource sound,
                            int first, int end, int loops) {
        TFFDecoder decoder;
        if (!decoder.OpenFile(source))
            return ReverseJob::Outcome::None;
        AssemblySettings settings;
        settings.sound = sound;
        settings.sourcePath = source;
        settings.outputPath = output;
        settings.boomerangLoops = loops;
        const JobPlan plan = plan_of(decoder, settings, {first * 40000LL, (end - first) * 40000LL});
        QuietView view;
        JobRunner runner{view};
        ReverseJob::Outcome outcome = ReverseJob::Outcome::None;
        QObject::connect(&runner.job(), &ReverseJob::ended,
                         [&outcome](ReverseJob::Outcome o) { outcome = o; });
        if (runner.job().start(plan) &&
            !QTest::qWaitFor([&] { return outcome != ReverseJob::Outcome::None; }, 120000))
            runner.job().cancel();
        return outcome;
    }

  private slots:
    void initTestCase() {
        use_test_folders();
        QVERIFY(fflibrary::LoadLibraries(system_folder()));
        folder = fixtures::temp_folder("loops");
        beepingPath = make_source(folder, beeping);
        colourfulPath = make_source(folder, colourful);
    }

    // Frames 10 .. 39 forward, then 38 .. 10, each loop after the first from 11 on; the beeps go
    // forward, then back, whether the sound was chosen as it is or reversed.
    void aBoomerangGoesForwardThenBackInStepWithItsSound_data() {
        QTest::addColumn<int>("sound");
        QTest::addColumn<int>("loops");
        QTest::newRow("original sound, once") << int(SoundSource::Original) << 1;
        QTest::newRow("reversed sound, once") << int(SoundSource::Reverse) << 1;
        QTest::newRow("reversed sound, three times") << int(SoundSource::Reverse) << 3;
    }
    void aBoomerangGoesForwardThenBackInStepWithItsSound() {
        QFETCH(int, sound);
        QFETCH(int, loops);
        ScriptedDialogService dialogs;
        DialogService::install(&dialogs);
        const QString out = folder + QString("/boomerang %1 %2.mkv").arg(sound).arg(loops);
        QCOMPARE(run(beepingPath, out, SoundSource(sound), 10, 40, loops),
                 ReverseJob::Outcome::Finished);
        DialogService::install(nullptr);
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.texts().join("; ")));
        verify_frames(picture_numbers(out), timeline(beepingPath, 25),
                      boomerang_frames(10, 30, loops), 25);
        if (!QTest::currentTestFailed())
            verify_boomerang_sound(out, beeping, 0.4, 1.6, loops, 25);
        QVERIFY(folder_is_empty(work_folder()));
    }

    // The sound chosen is left out of a file that cannot hold it, and the check knows the
    // format: every picture reversed, many colours, looping forever.
    void anAnimatedPictureHoldsEveryPictureReversed_data() {
        QTest::addColumn<QString>("extension");
        QTest::newRow("GIF") << ".gif";
        QTest::newRow("WebP") << ".webp";
    }
    void anAnimatedPictureHoldsEveryPictureReversed() {
        QFETCH(QString, extension);
        ScriptedDialogService dialogs;
        DialogService::install(&dialogs);
        const QString out = folder + "/animated" + extension;
        QCOMPARE(run(colourfulPath, out, SoundSource::Reverse, 5, 45, 0),
                 ReverseJob::Outcome::Finished);
        DialogService::install(nullptr);
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.texts().join("; ")));
        const QVector<QImage> pictures = animation_pictures(out, 25);
        QVERIFY(!pictures.isEmpty());
        QCOMPARE(pictures.front().size(), QSize(160, 120));
        verify_frames(numbers_of(pictures), timeline(colourfulPath, 25, true),
                      reversed_frames(5, 40), 25);
        // Picture 20 of the output is picture 24 of the source.
        const int colours = colours_in(pictures[20]);
        QVERIFY2(colours > 64, qPrintable(QString("%1 colours").arg(colours)));
        const QImage original = animation_pictures(colourfulPath, 25).value(24);
        // FFmpeg's own GIF colours, a fixed palette, lie about 11 levels off on this band.
        const double difference = band_difference(pictures[20], original);
        QVERIFY2(difference < 6, qPrintable(QString("%1 levels off").arg(difference)));
        QVERIFY(loops_forever(out));
    }

    // The window: "Boomerang" beside Reverse, a WebP chosen in the save dialog; the sound
    // chosen is left out, and the user told so before the work.
    void theWindowMakesABoomerangWebP() {
        Windows w;
        w.main->load_videofile(colourfulPath);
        QVERIFY(w.dialogs.messages.isEmpty());
        w.main->split_begin->SetValue(20);
        w.main->split_end->SetValue(30);
        w.main->radio_backwardaudio->setChecked(true);
        w.main->ck_boomerang->setChecked(true);
        const QString out = folder + "/window boomerang.webp";
        w.dialogs.saveAnswers.push_back(out);
        w.main->BitBtn1Click();
        QVERIFY(QTest::qWaitFor([&] { return w.dialogs.texts().contains("Process is finished!"); },
                                120000));
        QCOMPARE(w.dialogs.saveRequests.size(), 1);
        QVERIFY(w.dialogs.saveRequests.front().filter.endsWith("*.GIF|*.gif|*.WEBP|*.webp|"));
        QCOMPARE(w.dialogs.texts().front(),
                 "A .webp file holds no sound, so the new file has none: the Sound Source, "
                 "Change Volume and Sound Tempo choices are ignored.");
        verify_frames(numbers_of(animation_pictures(out, 25)), timeline(colourfulPath, 25, true),
                      boomerang_frames(20, 10, 1), 25);
        QVERIFY(loops_forever(out));
    }

    // The command line: --boomerang 2 into a GIF of a wide video, at most 480 wide; its dry
    // run prints the commands the job runs.
    void theCommandLineMakesABoomerangGif() {
        const QString wide = folder + "/wide.mp4";
        fixtures::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=1", "-f", "lavfi",
                              "-i", "sine=d=1", "-c:v", "libx264", "-c:a", "aac", wide});
        QTemporaryDir cache;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.insert("XDG_CACHE_HOME", cache.path());
        const auto tolvane = [&env](const QStringList& arguments) {
            QProcess program;
            program.setProcessEnvironment(env);
            program.start(TOLVANE_PROGRAM, arguments);
            program.waitForFinished(180000);
            return std::pair{program.exitCode(),
                             QString::fromLocal8Bit(program.readAllStandardOutput() +
                                                    program.readAllStandardError())};
        };
        const QString out = folder + "/command line loop.gif";
        const QStringList arguments{"--reverse",   wide, "-o",    out,
                                    "--boomerang", "2",  "--end", "10"};
        const auto [dryCode, plan] = tolvane(arguments + QStringList{"--dry-run"});
        QCOMPARE(dryCode, 0);
        for (const char* piece :
             {"Boomerang: the segment forward, then backward, 2 times", "37 pictures",
              "looping forever", "loop%d.jpg", "palettegen", "A .gif file holds no sound"})
            QVERIFY2(plan.contains(piece), qPrintable(plan));
        QVERIFY(!QFileInfo::exists(out));

        const auto [code, said] = tolvane(arguments);
        QVERIFY2(code == 0, qPrintable(said));
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.videoCodec, "gif");
        QCOMPARE(QSize(facts.width, facts.height), QSize(480, 270));
        QCOMPARE(facts.frames, 37);
        QVERIFY(facts.audioCodec.isEmpty());
    }
};

QTEST_MAIN(LoopsTest)
#include "test_loops.moc"
