// Whole reverse jobs on the kinds of files users bring: variable frame rates, containers that
// seek by timestamps or not at all, raw MPEG video, and sound that does not cover the
// pictures. Every picture of a source carries its number (two grey digits) and its sound
// beeps four times a second, so the output shows which source picture each of its frames
// is and where its sound came from.
#include "fixtures.h"
#include "numbered_media.h"
#include "window_fixture.h"

#include "platform/widgets/rxslider.h"

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <cmath>

using namespace numbered;

class SourcesTest : public QObject {
    Q_OBJECT
    QString folder;

    // Loads `source`, sets the sliders, picks the sound and reverses into an MKV file.
    QString reverse(Windows& w, const QString& source, int begin, int end, QRadioButton* sound) {
        w.main->load_videofile(source);
        if (!w.dialogs.messages.isEmpty())
            return {};
        if (end >= 0)
            w.main->split_end->SetValue(end);
        w.main->split_begin->SetValue(begin);
        if (sound)
            sound->setChecked(true);
        const QString out = folder + "/reversed " + QFileInfo(source).fileName() + ".mkv";
        w.dialogs.saveAnswers.push_back(out);
        w.dialogs.confirmAnswers.push_back(true);
        w.main->BitBtn1Click();
        if (!QTest::qWaitFor([&] { return w.dialogs.texts().contains("Process is finished!"); },
                             60000))
            return {};
        return out;
    }

  private slots:
    void initTestCase() {
        use_test_folders();
        folder = fixtures::temp_folder("sources");
    }

    // Every container the loader takes, cut from the start and from the middle: exactly the
    // chosen pictures, the sound in step with them, and labels that tell what the job writes.
    void everyContainerCutsExactly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<bool>("sound");
        const QStringList mpeg2{"-c:v", "mpeg2video", "-q:v",          "2",         "-g", "12",
                                "-bf",  "2",          "-sc_threshold", "1000000000"};
        const QStringList h264{"-c:v", "libx264", "-g", "25"};
        struct Row {
            const char* name;
            QStringList codecs;
            bool sound = true;
        };
        const Row rows[] = {
            {"clip.mp4", h264 + QStringList{"-c:a", "aac"}},
            {"clip.mkv", h264 + QStringList{"-c:a", "aac"}},
            {"clip.avi", {"-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-c:a", "libmp3lame"}},
            {"h264.flv", h264 + QStringList{"-c:a", "aac"}},
            {"sorenson.flv", {"-c:v", "flv1", "-q:v", "2", "-g", "12", "-c:a", "libmp3lame"}},
            {"program.mpg", mpeg2 + QStringList{"-c:a", "mp2", "-f", "vob"}},
            {"dvd.vob", mpeg2 + QStringList{"-c:a", "ac3", "-f", "vob"}},
            {"transport.ts", mpeg2 + QStringList{"-c:a", "mp2"}},
            {"camcorder.mts", h264 + QStringList{"-c:a", "ac3", "-f", "mpegts"}},
            {"clip.webm", {"-c:v", "libvpx", "-b:v", "1M", "-g", "25", "-c:a", "libvorbis"}},
            {"clip.wmv", {"-c:v", "wmv2", "-q:v", "2", "-g", "12", "-c:a", "wmav2"}},
            {"long gop.ts",
             {"-c:v", "mpeg2video", "-q:v", "2", "-g", "62", "-sc_threshold", "1000000000", "-c:a",
              "mp2"}},
            {"clip.mov", h264 + QStringList{"-c:a", "aac"}},
            {"clip.3gp", h264 + QStringList{"-c:a", "aac"}},
            {"vcd.dat",
             {"-c:v", "mpeg1video", "-q:v", "2", "-g", "12", "-bf", "2", "-c:a", "mp2", "-f",
              "vcd"}},
            {"theora.ogm", {"-c:v", "libtheora", "-q:v", "8", "-c:a", "libvorbis", "-f", "ogg"}},
            {"clip.rm", {"-c:v", "rv20", "-q:v", "2", "-c:a", "ac3"}},
            {"clip.swf", {"-c:v", "flv1", "-q:v", "2", "-c:a", "libmp3lame", "-ar", "44100"}},
            {"elementary.mpg", mpeg2 + QStringList{"-f", "mpeg2video"}, false},
            {"elementary.h264", h264 + QStringList{"-f", "h264"}, false},
            {"elementary.m4v", {"-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-f", "m4v"}, false},
            {"elementary1.mpeg",
             {"-c:v", "mpeg1video", "-q:v", "2", "-g", "12", "-bf", "2", "-f", "mpeg1video"},
             false},
        };
        for (const Row& r : rows) {
            QTest::addRow("%s", r.name) << QString(r.name) << r.codecs << r.sound;
        }
    }

    void everyContainerCutsExactly() {
        QFETCH(QString, name);
        QFETCH(QStringList, codecs);
        QFETCH(bool, sound);
        const SourceRecipe recipe{.name = name, .codecs = codecs, .soundTo = sound ? -1.0 : 0.0};
        const QString source = make_source(folder, recipe);
        // FFmpeg's MPEG-4 AVI shows its first picture twice as long: 101 frames.
        const Timeline pictures = timeline(source, 25);
        const int frames = int(std::lround(pictures.end(25) * 25));
        for (const auto& [begin, end] : {std::pair{0, frames}, std::pair{52, 71}}) {
            Windows w;
            const QString out = reverse(w, source, begin, end,
                                        sound ? w.main->radio_backwardaudio : w.main->radio_an);
            QVERIFY2(!out.isEmpty(), qPrintable(w.dialogs.texts().join("; ")));
            QCOMPARE(w.dialogs.texts(), QStringList{"Process is finished!"});
            QCOMPARE(w.main->total_frames, frames);
            if (begin > 0) { // a whole first source of 100 frames moves no slider and no label
                QCOMPARE(w.main->label_totalframe->text(), QString("Frame %1 >>").arg(end - begin));
                QCOMPARE(w.main->Label_begintime->text(), QString("Start 00:00:02.080"));
                QCOMPARE(w.main->label_totaltime->text(), QString("<< 00:00:00.760"));
            }
            verify_pictures(picture_numbers(out), pictures, begin, end - begin, 25, true);
            if (sound && !QTest::currentTestFailed())
                verify_sound(out, recipe, begin / 25.0, end / 25.0, true, 25);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Variable frame rates: the extraction and the assembly keep one rate, no picture of a
    // phone clip is lost, the output lasts as long as the segment and its sound stays in step.
    void variableRatesKeepTime_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fps"); // the picture clock
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<int>("frames"); // loaded, at the job's rate
        QTest::addColumn<int>("rate");
        QTest::addColumn<QList<int>>("middle");                          // a segment, in frames
        const QString lowLight = "not(between(n,30,59)*eq(mod(n,3),2))"; // 20 a second for 1 s
        QTest::newRow("phone MP4, 30 slowing to 20")
            << "phone.mp4" << 30 << 3.0 << lowLight << 90 << 30 << QList<int>{20, 70};
        QTest::newRow("phone MOV")
            << "phone.mov" << 30 << 3.0 << lowLight << 90 << 30 << QList<int>{35, 52};
        QTest::newRow("phone MKV")
            << "phone.mkv" << 30 << 3.0 << lowLight << 90 << 30 << QList<int>{20, 70};
        QTest::newRow("screen recording, 30 then 60")
            << "screen.mp4" << 60 << 1.6 << "gte(n,48)+not(mod(n,2))" << 96 << 60
            << QList<int>{10, 80};
    }

    void variableRatesKeepTime() {
        QFETCH(QString, name);
        QFETCH(int, fps);
        QFETCH(double, seconds);
        QFETCH(QString, keep);
        QFETCH(int, frames);
        QFETCH(int, rate);
        QFETCH(QList<int>, middle);
        const SourceRecipe recipe{.name = name,
                                  .codecs = {"-c:v", "libx264", "-c:a", "aac"},
                                  .fps = fps,
                                  .seconds = seconds,
                                  .keep = keep};
        const QString source = make_source(folder, recipe);
        const Timeline pictures = timeline(source, fps);
        for (const auto& [begin, end] : {std::pair{0, frames}, std::pair{middle[0], middle[1]}}) {
            Windows w;
            const bool reversed = begin == 0;
            const QString out =
                reverse(w, source, begin, end,
                        reversed ? w.main->radio_backwardaudio : w.main->radio_originalaudio);
            QVERIFY2(!out.isEmpty(), qPrintable(w.dialogs.texts().join("; ")));
            QCOMPARE(w.main->total_frames, frames);
            const QVector<int> shown = picture_numbers(out);
            verify_pictures(shown, pictures, begin, end - begin, rate, false);
            if (QTest::currentTestFailed())
                return;
            if (begin == 0)
                for (int number : pictures.numbers)
                    QVERIFY2(shown.contains(number), qPrintable(QString("%1 is lost").arg(number)));
            QVERIFY(std::abs(fixtures::probe(out).duration - double(end - begin) / rate) <=
                    1.0 / rate);
            verify_sound(out, recipe, double(begin) / rate, double(end) / rate, reversed, rate);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Sound that starts late, ends early or runs on past the pictures: both the original and
    // the reversed sound stay in step with the pictures, silent where the source is.
    void soundThatDoesNotCoverThePictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<double>("soundFrom");
        QTest::addColumn<double>("soundTo");
        const QStringList mp4{"-c:v", "libx264", "-c:a", "aac"};
        const QStringList ts{"-c:v", "mpeg2video", "-q:v", "2", "-c:a", "mp2"};
        QTest::newRow("starts 1 s late") << "late.mp4" << mp4 << 1.0 << 4.0;
        QTest::newRow("ends 1 s early") << "short.mp4" << mp4 << 0.0 << 3.0;
        QTest::newRow("runs 2 s past") << "long.mp4" << mp4 << 0.0 << 6.0;
        QTest::newRow("runs 2 s past, Matroska") << "long.mkv" << mp4 << 0.0 << 6.0;
        QTest::newRow("MPEG-TS starting 1 s late") << "late.ts" << ts << 1.0 << 4.0;
    }

    void soundThatDoesNotCoverThePictures() {
        QFETCH(QString, name);
        QFETCH(QStringList, codecs);
        QFETCH(double, soundFrom);
        QFETCH(double, soundTo);
        const SourceRecipe recipe{
            .name = name, .codecs = codecs, .soundFrom = soundFrom, .soundTo = soundTo};
        const QString source = make_source(folder, recipe);
        const Timeline pictures = timeline(source, 25);
        for (const bool reversed : {false, true}) {
            Windows w;
            const QString out =
                reverse(w, source, 0, -1,
                        reversed ? w.main->radio_backwardaudio : w.main->radio_originalaudio);
            QVERIFY2(!out.isEmpty(), qPrintable(w.dialogs.texts().join("; ")));
            QCOMPARE(w.main->total_frames, 100);
            QCOMPARE(w.main->video_duration, 4000000);
            verify_pictures(picture_numbers(out), pictures, 0, 100, 25, true);
            if (!QTest::currentTestFailed())
                verify_sound(out, recipe, 0, 4, reversed, 25);
            if (QTest::currentTestFailed())
                return;
        }
        // The last frames, where the sound has ended or still goes on.
        Windows w;
        const QString out = reverse(w, source, 81, 100, w.main->radio_backwardaudio);
        QVERIFY2(!out.isEmpty(), qPrintable(w.dialogs.texts().join("; ")));
        verify_pictures(picture_numbers(out), pictures, 81, 19, 25, true);
        if (!QTest::currentTestFailed())
            verify_sound(out, recipe, 81 / 25.0, 4, true, 25);
    }
};

QTEST_MAIN(SourcesTest)
#include "test_sources.moc"
