#include "job/plan_rules.h"

#include <QTest>

class TestRulesPlan : public QObject {
    Q_OBJECT

  private slots:
    // What the output of a plan holds: every picture at the job's rate, or at a changed motion
    // the ticks of that rate up to the last picture, as many as FFmpeg's constant rate gives.
    // The counts at a changed motion were read off outputs of 50 pictures in MKV, MP4, AVI,
    // WebM and FLV, which all agreed.
    void plannedOutput_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("motion"); // 100: unchanged
        QTest::addColumn<SoundSource>("sound");
        QTest::addColumn<bool>("takesSound");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<qint64>("pictures");
        QTest::addColumn<qint64>("slack");
        QTest::addColumn<bool>("outputSound");
        using S = SoundSource;
        QTest::newRow("every picture") << 50 << 100 << S::Reverse << true << qint64(2000000)
                                       << qint64(50) << qint64(0) << true;
        QTest::newRow("twice as fast")
            << 50 << 200 << S::Mute << true << qint64(1000000) << qint64(25) << qint64(1) << false;
        QTest::newRow("half as fast") << 50 << 50 << S::Original << true << qint64(4000000)
                                      << qint64(99) << qint64(1) << true;
        QTest::newRow("75 %: the factor is cut to 1.33")
            << 50 << 75 << S::Original << true << qint64(2660000) << qint64(66) << qint64(1)
            << true;
        QTest::newRow("270 %: 0.37") << 50 << 270 << S::Original << true << qint64(740000)
                                     << qint64(19) << qint64(1) << true;
        QTest::newRow("one picture at 800 %")
            << 1 << 800 << S::Reverse << true << qint64(4800) << qint64(1) << qint64(1) << true;
        QTest::newRow("another sound in a container without sound")
            << 50 << 100 << S::Other << false << qint64(2000000) << qint64(50) << qint64(0)
            << false;
        QTest::newRow("nothing") << 0 << 100 << S::Original << true << qint64(0) << qint64(0)
                                 << qint64(0) << true;
    }

    void plannedOutput() {
        QFETCH(int, frames);
        QFETCH(int, motion);
        QFETCH(SoundSource, sound);
        QFETCH(bool, takesSound);
        AssemblySettings s;
        s.sound = sound;
        s.changeMotion = motion != 100;
        s.motion = motion;
        const PlannedOutput p = planned_output(frames, {25, 1}, s, takesSound);
        QTEST(qint64(p.durationUs), "durationUs");
        QTEST(qint64(p.pictures), "pictures");
        QTEST(qint64(p.picturesSlack), "slack");
        QTEST(p.sound, "outputSound");
    }

    // The assembly takes the images' pictures and the chosen sound stream, nothing else, at
    // the job's rate for the planned time.
    void assemblyPlanOptions_data() {
        QTest::addColumn<SoundSource>("sound");
        QTest::addColumn<bool>("outputSound");
        QTest::addColumn<QString>("options");
        QTest::newRow("the extracted sound")
            << SoundSource::Reverse << true
            << " -map 0:v:0 -map 1:a:0 -fps_mode cfr -t 00:00:02.000000";
        QTest::newRow("the other file's third sound stream")
            << SoundSource::Other << true
            << " -map 0:v:0 -map 1:a:2 -fps_mode cfr -t 00:00:02.000000";
        QTest::newRow("no sound") << SoundSource::Mute << false
                                  << " -map 0:v:0 -fps_mode cfr -t 00:00:02.000000";
    }

    void assemblyPlanOptions() {
        QFETCH(SoundSource, sound);
        QFETCH(bool, outputSound);
        JobPlan plan;
        plan.settings.sound = sound;
        plan.otherAudioSoundNumber = 2;
        plan.planned.sound = outputSound;
        plan.planned.durationUs = 2000000;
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
