#include "job/plan_rules.h"

#include <QTest>

class TestRulesPlan : public QObject {
    Q_OBJECT

  private slots:
    // What the output of a plan holds: every picture at the job's rate, or at a changed motion
    // or a rate carried at a multiple, the ticks of the output's rate up to the last picture.
    // The counts were read off outputs of 50 pictures in MKV, MP4, AVI, WebM, FLV and MPEG-1,
    // which all agreed.
    void plannedOutput_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("motion"); // 100: unchanged
        QTest::addColumn<SoundSource>("sound");
        QTest::addColumn<bool>("takesSound");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<qint64>("pictures");
        QTest::addColumn<qint64>("most");
        QTest::addColumn<bool>("outputSound");
        using S = SoundSource;
        const auto row = [](const char* name, int frames, int motion, S sound, bool takesSound,
                            int repeats, qint64 durationUs, qint64 pictures, qint64 most,
                            bool outputSound) {
            QTest::newRow(name) << frames << motion << sound << takesSound << repeats << durationUs
                                << pictures << most << outputSound;
        };
        // Counts at a changed motion or a repeated picture as FFmpeg gave them: 25, 99, 66, 19,
        // 99, 199 and 50.
        row("every picture", 50, 100, S::Reverse, true, 1, 2000000, 50, 50, true);
        row("twice as fast", 50, 200, S::Mute, true, 1, 1000000, 25, 25, false);
        row("half as fast", 50, 50, S::Original, true, 1, 4000000, 98, 100, true);
        row("75 %: the factor is cut to 1.33", 50, 75, S::Original, true, 1, 2660000, 65, 67, true);
        row("270 %: 0.37", 50, 270, S::Original, true, 1, 740000, 18, 19, true);
        row("one picture at 800 %", 1, 800, S::Reverse, true, 1, 4800, 1, 1, true);
        row("another sound in a container without sound", 50, 100, S::Other, false, 1, 2000000, 50,
            50, false);
        row("15 a second carried at 30: each picture twice", 50, 100, S::Original, true, 2, 2000000,
            98, 100, true);
        row("twice, and half as fast", 50, 50, S::Original, true, 2, 4000000, 196, 200, true);
        row("twice, and twice as fast", 50, 200, S::Original, true, 2, 1000000, 49, 50, true);
        row("nothing", 0, 100, S::Original, true, 1, 0, 0, 0, true);
    }

    void plannedOutput() {
        QFETCH(int, frames);
        QFETCH(int, motion);
        QFETCH(SoundSource, sound);
        QFETCH(bool, takesSound);
        QFETCH(int, repeats);
        AssemblySettings s;
        s.sound = sound;
        s.changeMotion = motion != 100;
        s.motion = motion;
        const PlannedOutput p = planned_output(frames, {25, 1}, s, takesSound, repeats);
        QTEST(qint64(p.durationUs), "durationUs");
        QTEST(qint64(p.pictures), "pictures");
        QTEST(qint64(p.picturesMax), "most");
        QTEST(p.sound, "outputSound");
    }

    // WMA sound runs on past the pictures (its last frame clicks where it is cut), and at a
    // changed motion the constant rate shows the last picture on while it does: 92 of 180
    // pictures at 60 a second, twice as fast, were counted in such an output.
    void aSoundThatRunsOnKeepsTheLastPicture() {
        AssemblySettings s;
        s.sound = SoundSource::Reverse;
        s.changeMotion = true;
        s.motion = 200;
        s.outputPath = "/videos/out.wmv";
        const PlannedOutput p = planned_output(180, {60, 1}, s, true);
        QCOMPARE(p.soundTailUs, qint64(46439));
        QCOMPARE(p.durationUs, qint64(1500000));
        QCOMPARE(p.pictures, qint64(90));
        QCOMPARE(p.picturesMax, qint64(93));
        s.outputPath = "/videos/out.mp4";
        QCOMPARE(planned_output(180, {60, 1}, s, true).picturesMax, qint64(90));
    }

    // The assembly takes the images' pictures and the chosen sound stream, nothing else, at
    // the job's rate for the planned time.
    void assemblyPlanOptions_data() {
        QTest::addColumn<SoundSource>("sound");
        QTest::addColumn<bool>("outputSound");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("options");
        QTest::newRow("the extracted sound")
            << SoundSource::Reverse << true << "/videos/out.mp4"
            << " -map 0:v:0 -map 1:a:0 -fps_mode cfr -t 00:00:02.000000";
        QTest::newRow("the other file's third sound stream")
            << SoundSource::Other << true << "/videos/out.mkv"
            << " -map 0:v:0 -map 1:a:2 -fps_mode cfr -t 00:00:02.000000";
        QTest::newRow("no sound") << SoundSource::Mute << false << "/videos/out.mp4"
                                  << " -map 0:v:0 -fps_mode cfr -t 00:00:02.000000";
        QTest::newRow("WMA's last frame ends after the pictures")
            << SoundSource::Original << true << "/videos/out.WMV"
            << " -map 0:v:0 -map 1:a:0 -fps_mode cfr -t 00:00:02.046439";
        QTest::newRow("no sound in ASF, no tail") << SoundSource::Mute << false << "/videos/out.asf"
                                                  << " -map 0:v:0 -fps_mode cfr -t 00:00:02.000000";
    }

    void assemblyPlanOptions() {
        QFETCH(SoundSource, sound);
        QFETCH(bool, outputSound);
        QFETCH(QString, output);
        JobPlan plan;
        plan.output = output;
        plan.settings.sound = sound;
        plan.otherAudioSoundNumber = 2;
        plan.planned.sound = outputSound;
        plan.planned.durationUs = 2000000;
        plan.planned.soundTailUs = outputSound ? sound_tail_us(output) : 0;
        QTEST(assembly_plan_options(plan), "options");
    }

    void missingImages() {
        JobPlan plan;
        plan.source = "/videos/clip.mp4";
        plan.extraction.frames = 50;
        QVERIFY(missing_images_problem(50, plan).isEmpty());
        QCOMPARE(missing_images_problem(48, plan),
                 QString("Tolvane read 48 of the segment's 50 pictures from /videos/clip.mp4: the "
                         "file changed while it was read, or it is damaged. Nothing was "
                         "written."));
    }
};

QTEST_APPLESS_MAIN(TestRulesPlan)
#include "test_rules_plan.moc"
