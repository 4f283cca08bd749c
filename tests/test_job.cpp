// Whole reverse jobs with real FFmpeg, checked on the output file itself.
#include "fixtures.h"
#include "window_fixture.h"
#include "work_folders.h"

#include "common/workfolder.h"
#include "platform/widgets/rxslider.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Returns the texts the scripted dialog service has recorded; tests compare the whole list to show
// that the end message was the only one shown.
QStringList texts(const ScriptedDialogService& d) {
    return d.texts();
}

} // namespace

// Each test builds its own Windows, loads a clip, drives the Reverse command and then probes the
// output file. The shared folder and the two source clips are made once in initTestCase, before
// any test runs.
class JobTest : public QObject {
    Q_OBJECT
    QString folder;
    QString stereo; // 2 s, 25 fps, 320 x 240, stereo sound rising in loudness
    QString intra;  // the same as MPEG-4 with every frame a key frame, nearly lossless

    // Runs the Reverse command to `output` and waits for the end message.
    void reverse(Windows& w, const QString& output) {
        // The save answer is queued before the click, so the Reverse command takes `output` as its
        // target without waiting on a user.
        w.dialogs.saveAnswers.push_back(output);
        w.main->BitBtn1Click();
        // The end message can come after BitBtn1Click returns, so the test polls for up to 60 s
        // instead of checking once.
        QTRY_VERIFY_WITH_TIMEOUT(texts(w.dialogs).contains("Process is finished!"), 60000);
    }

  private slots:
    void initTestCase() {
        use_test_folders();
        // Every generated clip and output of this class goes into this one temporary folder.
        folder = fixtures::temp_folder("jobs");
        // Outputs take the source's bit rate: flat pictures would leave the encoder a few
        // kbit/s, too little to keep each frame's brightness.
        stereo = fixtures::make_clip(folder + "/source clip.mp4", {.seconds = 2, .grain = true});
        // A key frame on every frame and quantizer 1 keep each picture close to its source. That
        // lets the segment test match output frames to source frames by brightness within 2
        // levels.
        intra = fixtures::make_clip(
            folder + "/intra.mkv",
            {.seconds = 2,
             .codecArgs = {"-c:v", "mpeg4", "-g", "1", "-q:v", "1", "-c:a", "pcm_s16le"}});
    }

    // With backward audio, the 50-frame, 2 s stereo source must give 50 frames with falling
    // brightness and both channels with falling loudness, measured in 8 parts. Afterwards the work
    // folder must be empty and the progress dialog hidden.
    void reversedSoundAndPictures() {
        Windows w;
        w.main->load_videofile(stereo);
        w.main->radio_backwardaudio->setChecked(true);
        // The space and the non-ASCII letter in the name check that such an output path is written
        // as given.
        const QString out = folder + "/reversed Ü.mp4";
        reverse(w, out);
        QCOMPARE(texts(w.dialogs), QStringList{"Process is finished!"});

        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.videoCodec, QString("h264"));
        QCOMPARE(facts.channels, 2);
        // 2 s at 25 fps: the same 50 frames as the source, none dropped or doubled.
        QCOMPARE(facts.frames, 50);
        QVERIFY(std::abs(facts.duration - 2.0) < 0.1);
        // Falling brightness shows that the pictures come out in reverse order.
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        QVERIFY(fixtures::falling_loudness(fixtures::channel_loudness(out, 0, 8)));
        QVERIFY(fixtures::falling_loudness(fixtures::channel_loudness(out, 1, 8)));
        // The work folder holds the job's intermediate files and must be empty once the job ends.
        QVERIFY(folder_is_empty(work_folder()));
        QVERIFY(!w.batchaudioc->isVisible());
    }

    // Without backward audio the pictures are reversed but the sound keeps rising, as it does in
    // the source.
    void originalSoundKeepsItsDirection() {
        Windows w;
        w.main->load_videofile(stereo);
        const QString out = folder + "/original sound.mkv";
        reverse(w, out);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        QVERIFY(fixtures::rising_loudness(fixtures::channel_loudness(out, 0, 8)));
    }

    // A one-channel source comes out with two channels, and the second channel, which the source
    // lacks, carries the reversed sound as well.
    void monoSoundBecomesTwoChannels() {
        const QString mono =
            fixtures::make_clip(folder + "/mono.avi", {.seconds = 2, .channels = 1});
        Windows w;
        w.main->load_videofile(mono);
        w.main->radio_backwardaudio->setChecked(true);
        const QString out = folder + "/mono reversed.avi";
        reverse(w, out);
        QCOMPARE(fixtures::probe(out).channels, 2);
        QVERIFY(fixtures::falling_loudness(fixtures::channel_loudness(out, 1, 8)));
    }

    // With no audio selected the probe finds no audio codec, while all 50 pictures are still
    // there.
    void muteGivesNoSoundStream() {
        Windows w;
        w.main->load_videofile(stereo);
        w.main->radio_an->setChecked(true);
        const QString out = folder + "/mute.mp4";
        reverse(w, out);
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QVERIFY(facts.audioCodec.isEmpty());
        QCOMPARE(facts.frames, 50);
    }

    // The other sound file is carried as it is, not reversed, so its loudness still rises in the
    // output.
    void anotherAudioFileIsCarried() {
        const QString other = fixtures::make_rising_wav(folder + "/other.wav", 3, 2);
        Windows w;
        w.main->load_videofile(stereo);
        w.main->radio_otheraudio->setChecked(true);
        w.main->edit_otheraudio->setText(other);
        const QString out = folder + "/other.mp4";
        reverse(w, out);
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.channels, 2);
        // Cut to the pictures' two seconds by -shortest: the first two thirds of a rise.
        QVERIFY(std::abs(facts.duration - 2.0) < 0.15);
        QVERIFY(fixtures::rising_loudness(fixtures::channel_loudness(out, 0, 8)));
    }

    // A 30 fps source keeps the rate 30/1: its 2 s give 60 frames, not the 50 that 25 fps would
    // give.
    void aThirtyFramesSourceKeepsItsRate() {
        const QString source =
            fixtures::make_clip(folder + "/thirty.mp4", {.seconds = 2, .fps = 30});
        Windows w;
        w.main->load_videofile(source);
        const QString out = folder + "/thirty reversed.mp4";
        reverse(w, out);
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.frameRate, QString("30/1"));
        QCOMPARE(facts.frames, 60);
        QVERIFY(std::abs(facts.duration - 2.0) < 0.1);
    }

    // With the sliders on 10 and 30 the output holds 20 frames, source frames 10 to 29 in reverse
    // order. Its first frame therefore matches all[29] and its last matches all[10], each within 2
    // luma levels.
    void aSegmentFromTheMiddleHoldsExactlyItsFrames() {
        Windows w;
        w.main->load_videofile(intra);
        // Brightness of each source frame, indexed from 0, used to check the segment's two ends.
        const QVector<double> all = fixtures::frame_lumas(intra);
        w.main->split_begin->SetValue(10);
        w.main->split_end->SetValue(30);
        const QString out = folder + "/middle.mkv";
        reverse(w, out);
        const QVector<double> lumas = fixtures::frame_lumas(out);
        QCOMPARE(lumas.size(), 20);
        QVERIFY(std::abs(lumas.front() - all[29]) < 2);
        QVERIFY(std::abs(lumas.back() - all[10]) < 2);
        QVERIFY(fixtures::falling(lumas));
    }

    // Each row pairs an output extension with the video and audio codecs the probe must report for
    // it. An empty audio codec, as for m4v, means only the video codec is checked.
    void everyOutputExtensionGivesAReadableFile_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("audioCodec");
        // AVI records no encoder delay: PCM keeps the sound in step with the pictures.
        QTest::newRow("avi") << "avi"
                             << "h264"
                             << "pcm_s16le";
        QTest::newRow("mpg") << "mpg"
                             << "mpeg1video"
                             << "mp2";
        QTest::newRow("mpeg") << "mpeg"
                              << "mpeg1video"
                              << "mp2";
        QTest::newRow("wmv") << "wmv"
                             << "mpeg4"
                             << "wmav2";
        QTest::newRow("mp4") << "mp4"
                             << "h264"
                             << "aac";
        QTest::newRow("m4v") << "m4v"
                             << "h264"
                             << "";
        QTest::newRow("3gp") << "3gp"
                             << "h264"
                             << "aac";
        QTest::newRow("rm") << "rm"
                            << "rv20"
                            << "ac3";
        QTest::newRow("flv") << "flv"
                             << "h264"
                             << "mp3";
        QTest::newRow("swf") << "swf"
                             << "flv1"
                             << "mp3";
        QTest::newRow("mkv") << "mkv"
                             << "h264"
                             << "vorbis";
        QTest::newRow("webm") << "webm"
                              << "vp8"
                              << "vorbis";
        QTest::newRow("mov") << "mov"
                             << "h264"
                             << "aac";
        QTest::newRow("vob") << "vob"
                             << "mpeg2video"
                             << "mp2";
        QTest::newRow("asf") << "asf"
                             << "msmpeg4v3"
                             << "wmav2";
        QTest::newRow("ts") << "ts"
                            << "mpeg2video"
                            << "mp2";
        QTest::newRow("mts") << "mts"
                             << "h264"
                             << "mp2";
    }

    // Every extension must give a finished job, the expected codecs and falling brightness. It
    // must also keep at least 48 frames, a little under the source's 50.
    void everyOutputExtensionGivesAReadableFile() {
        QFETCH(QString, extension);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        Windows w;
        w.main->load_videofile(stereo);
        const QString out = folder + "/every." + extension;
        reverse(w, out);
        QCOMPARE(texts(w.dialogs), QStringList{"Process is finished!"});
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.videoCodec, videoCodec);
        if (!audioCodec.isEmpty())
            QCOMPARE(facts.audioCodec, audioCodec);
        QVERIFY(facts.frames >= 48);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
    }

    // Each row cancels in one stage, extraction or assembly, recognised by the stage text in the
    // progress dialog.
    void cancellingLeavesNothingBehind_data() {
        QTest::addColumn<QString>("stage");
        QTest::newRow("extraction") << "Reverse Video Header......";
        QTest::newRow("assembly") << "Reverse Video Content......";
    }

    void cancellingLeavesNothingBehind() {
        QFETCH(QString, stage);
        // A 30 s, 640 x 360 clip makes each stage last long enough for the 20 ms poll to see it
        // and press Cancel.
        const QString longer = fixtures::make_clip(folder + "/longer.mp4",
                                                   {.seconds = 30, .width = 640, .height = 360});
        const QString out = folder + "/kept.mp4";
        QFile::remove(out);
        // The target already holds a copy of the stereo clip. Its bytes are read first, so the
        // test can show that a cancelled job leaves an existing file untouched.
        QFile::copy(stereo, out);
        const QByteArray before = [&] {
            QFile f(out);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        Windows w;
        w.main->load_videofile(longer);
        w.dialogs.saveAnswers.push_back(out);
        w.dialogs.confirmAnswers.push_back(true);
        bool pressed = false;
        QTimer poll;
        // BitBtn1Click returns only when the job ends, so this timer's ticks run in the event loop
        // the job keeps. The cancel is pressed from inside the job.
        connect(&poll, &QTimer::timeout, [&] {
            Tbatchaudioc& d = *w.batchaudioc;
            // The texts show the stage under way; the whole job's bar may not have moved yet.
            if (!pressed && d.isVisible() && d.Label1->text() == stage && d.Button1->isEnabled()) {
                // The flag is set before the click, so later ticks never press Cancel a second
                // time.
                pressed = true;
                d.Button1->click();
            }
        });
        poll.start(20);
        w.main->BitBtn1Click();
        poll.stop();
        // A short wait lets the events queued by the cancel run before the checks.
        QTest::qWait(100);

        QVERIFY(pressed);
        QVERIFY(!w.batchaudioc->isVisible());
        QVERIFY(folder_is_empty(work_folder()));
        QVERIFY(!texts(w.dialogs).contains("Process is finished!"));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // No hidden partial output matching either pattern may remain beside the target.
        QCOMPARE(QDir(folder).entryList({".kept*", ".tolvane-*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // Another copy of the program in the middle of its job: this copy's job runs at the same
    // time in a folder of its own and never touches the other's files.
    void aJobRunsBesideAnotherCopysJob() {
        // The other copy is made and started before this job. After this job ends, its picture
        // file and its .output file must still exist, and its folder must differ from this job's
        // work folder.
        work_folders::Copy other{"4401-runninga"};
        other.make().recording(QFile::encodeName(folder + "/.tolvane-other000.mp4"));
        const auto running = other.run();
        QVERIFY(running);
        Windows w;
        w.main->load_videofile(stereo);
        const QString out = folder + "/beside another.mp4";
        reverse(w, out);
        QCOMPARE(texts(w.dialogs), QStringList{"Process is finished!"});
        QVERIFY(fixtures::falling(fixtures::frame_lumas(out)));
        QVERIFY(QFile::exists(other.folder() + "/to1.jpg"));
        QVERIFY(QFile::exists(other.folder() + ".output"));
        QVERIFY(work_folder() != other.folder());
        QVERIFY(folder_is_empty(work_folder()));
        // The other copy's folder, lock and .output file are removed here, so later tests start
        // without them.
        QDir(other.folder()).removeRecursively();
        for (const QString& beside : {other.lock(), other.folder() + ".output"})
            QFile::remove(beside);
    }

    // One row runs the sound-reversal stage on an empty work folder, which has no sound to
    // reverse. The other runs the renaming stage after the work folder has been removed.
    void aStageThatCannotGoOnEndsTheJob_data() {
        QTest::addColumn<bool>("reversal");
        QTest::newRow("sound reversal without its sound") << true;
        QTest::newRow("renaming without a work folder") << false;
    }

    void aStageThatCannotGoOnEndsTheJob() {
        QFETCH(bool, reversal);
        Windows w;
        // The work folder is removed first; only the reversal row makes it again, empty.
        QDir(work_folder()).removeRecursively();
        if (reversal)
            QDir().mkpath(work_folder());
        Tbatchaudioc& dialog = *w.batchaudioc;
        // A zero-time timer starts the stage inside dialog.exec()'s event loop, after the dialog
        // is shown.
        QTimer::singleShot(0, [&] {
            if (reversal)
                dialog.Timer_resound_doTimer();
            else
                dialog.timer_renamefile_doTimer();
        });
        dialog.exec(); // returns once the failing stage has closed it
        // The failure shows exactly one error message, stops the main window's renaming and
        // picture-to-video timers and leaves the work folder empty.
        QCOMPARE(w.dialogs.messages.size(), 1);
        QCOMPARE(w.dialogs.messages[0].icon, MessageIcon::Error);
        QVERIFY(!w.main->timer_renamefile->isActive() && !w.main->timer_i2v->isActive());
        QVERIFY(folder_is_empty(work_folder()));
    }

    void aFailingTaskShowsFfmpegsReason() {
        // The output's folder is there when the job starts and has become a file by the time
        // the assembly writes in it.
        const QString blocker = folder + "/not a folder";
        QDir().mkpath(blocker);
        Windows w;
        w.main->load_videofile(stereo);
        w.dialogs.saveAnswers.push_back(blocker + "/out.mp4");
        bool replaced = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            // At the first tick that sees the progress dialog, the folder is deleted and an empty
            // file is made under its name. The later write to blocker/out.mp4 then fails with "Not
            // a directory".
            if (!replaced && w.batchaudioc->isVisible()) {
                replaced = true;
                QDir(blocker).removeRecursively();
                QFile b(blocker);
                b.open(QIODevice::WriteOnly);
            }
        });
        // A 1 ms interval swaps the folder for a file as early in the job as the polling allows.
        poll.start(1);
        w.main->BitBtn1Click(); // returns when the job has ended
        QVERIFY(replaced);
        // No end message is still pending after the failure.
        QVERIFY(!w.main->timer_endmsg->isActive());
        QCOMPARE(w.dialogs.messages.size(), 1);
        QCOMPARE(w.dialogs.messages[0].icon, MessageIcon::Warning);
        QCOMPARE(w.dialogs.messages[0].caption, QString("Tolvane"));
        const QString text = w.dialogs.messages[0].text;
        // The message quotes FFmpeg's reason for the output path but names none of the job's
        // hidden working files.
        QVERIFY2(text.contains(blocker + "/out.mp4: Not a directory"), qPrintable(text));
        QVERIFY2(!text.contains(".tolvane-"), qPrintable(text));
        QVERIFY(folder_is_empty(work_folder()));
    }
};

QTEST_MAIN(JobTest)
#include "test_job.moc"
