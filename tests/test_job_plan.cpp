// The job's plan on sources and outputs that leave FFmpeg a choice: files with more streams
// than the job takes, a stream that begins with pictures that cannot be decoded, another
// sound whose length is only estimated, and a segment of a few pictures at a high tempo. Each
// output is read back: the source's numbered pictures in exact reverse order, and its beeps
// in step within one frame.
#include "fixtures.h"
#include "numbered_media.h"
#include "window_fixture.h"

#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace numbered;

namespace {

enum class Sound { Reverse, Other, Mute };

} // namespace

Q_DECLARE_METATYPE(Sound)

class JobPlanTest : public QObject {
    Q_OBJECT
    QString folder;
    QString plain; // 4 s at 25 per second, numbered pictures and beeps, H.264 and AAC in MP4

    // Reverses frames [begin, end) of `source` (end -1: to the end) into an MKV file; empty
    // when the job did not finish.
    QString reverse(Windows& w, const QString& source, int begin, int end, Sound sound,
                    const QString& otherAudio = {}, int tempo = 100) {
        w.main->load_videofile(source);
        if (!w.dialogs.messages.isEmpty())
            return {};
        if (end >= 0)
            w.main->split_end->SetValue(end);
        w.main->split_begin->SetValue(begin);
        if (sound == Sound::Reverse)
            w.main->radio_backwardaudio->setChecked(true);
        if (sound == Sound::Mute)
            w.main->radio_an->setChecked(true);
        if (sound == Sound::Other) {
            w.main->radio_otheraudio->setChecked(true);
            w.main->edit_otheraudio->setText(otherAudio);
        }
        if (tempo != 100) {
            w.main->radio_changetempo->setChecked(true);
            w.main->spin_tempo->SetValue(tempo);
        }
        const QString out = folder + "/reversed " + QFileInfo(source).fileName() + ".mkv";
        w.dialogs.saveAnswers.push_back(out);
        w.dialogs.confirmAnswers.push_back(true);
        w.main->BitBtn1Click();
        if (!QTest::qWaitFor([&] { return w.dialogs.texts().contains("Process is finished!"); },
                             60000))
            return {};
        return out;
    }

    // The whole of `source`, which holds the pictures of `plain`, reversed with its own sound
    // reversed, or with `other`'s sound from its start.
    void verifyWholeSource(const QString& source, const SourceRecipe& sound, Sound choice,
                           const QString& other = {}) {
        Windows w;
        const QString out = reverse(w, source, 0, -1, choice, other);
        QVERIFY2(!out.isEmpty(), qPrintable(w.dialogs.texts().join("; ")));
        QCOMPARE(w.main->total_frames, 100);
        verify_pictures(picture_numbers(out), timeline(plain, 25), 0, 100, 25, true);
        if (!QTest::currentTestFailed())
            verify_sound(out, sound, 0, 4, choice == Sound::Reverse, 25);
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(QSize(facts.width, facts.height), QSize(160, 120));
    }

  private slots:
    void initTestCase() {
        use_test_folders();
        folder = fixtures::temp_folder("job plan");
        plain = make_source(folder, {.name = "plain.mp4",
                                     .codecs = {"-c:v", "libx264", "-g", "25", "-c:a", "aac"}});
    }

    // A source with a second, larger picture stream, or a cover picture: the job takes the
    // stream that was loaded and previewed.
    void theLoadedPictureStreamIsTaken_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("disposition");
        QTest::newRow("a larger second stream")
            << "two streams.mkv" << QStringList{"-f", "lavfi", "-i", "testsrc2=s=640x480:r=25:d=4"}
            << QStringList{};
        QTest::newRow("a cover picture")
            << "cover.mp4"
            << QStringList{"-f", "lavfi", "-i", "testsrc2=s=640x480:r=1:d=1", "-frames:v:1", "1"}
            << QStringList{"-c:v:1", "png", "-disposition:v:1", "attached_pic"};
    }

    void theLoadedPictureStreamIsTaken() {
        QFETCH(QString, name);
        QFETCH(QStringList, second);
        QFETCH(QStringList, disposition);
        const QString path = folder + "/" + name;
        fixtures::run_ffmpeg(QStringList{"-i", plain} + second +
                             QStringList{"-map", "0:v", "-map", "0:a", "-map", "1:v", "-c:v:0",
                                         "libx264", "-c:a", "aac"} +
                             disposition + QStringList{path});
        verifyWholeSource(path, {.name = "plain.mp4"}, Sound::Reverse);
    }

    // Another sound file that also holds pictures gives its sound alone; one whose length FFmpeg
    // only estimates (MP3 without its header of frames, raw AAC) sets no length of its own.
    void anotherSoundFileGivesItsSoundAlone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codecs");
        QTest::newRow("Ogg with Theora pictures")
            << "other.ogg" << QStringList{"-c:v", "libtheora", "-c:a", "libvorbis"};
        QTest::newRow("Matroska sound with pictures")
            << "other.mka" << QStringList{"-c:v", "mpeg4", "-c:a", "libvorbis"};
        QTest::newRow("MP3 without its frame count")
            << "other.mp3" << QStringList{"-vn", "-c:a", "libmp3lame", "-write_xing", "0"};
        QTest::newRow("raw AAC") << "other.aac" << QStringList{"-vn", "-c:a", "aac", "-f", "adts"};
    }

    void anotherSoundFileGivesItsSoundAlone() {
        QFETCH(QString, name);
        QFETCH(QStringList, codecs);
        // Its sound runs on past the pictures, and the pictures it holds count forwards.
        const SourceRecipe other{.name = name, .codecs = codecs, .seconds = 5};
        verifyWholeSource(plain, other, Sound::Other, make_source(folder, other));
    }

    // A stream cut inside a group of pictures begins with pictures that refer to others it does
    // not hold: the first picture is the first one that decodes, for the sliders and the job.
    void theFirstPictureIsTheFirstThatDecodes_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("MPEG-TS") << "cut.ts";
        QTest::newRow("MP4") << "cut.mp4";
    }

    void theFirstPictureIsTheFirstThatDecodes() {
        QFETCH(QString, name);
        const QString whole = make_source(
            folder, {.name = "whole " + name,
                     .codecs = {"-c:v", "libx264", "-g", "50", "-sc_threshold", "0", "-c:a", "aac"},
                     .seconds = 5});
        // Copied from 1.4 s on with the pictures before the next key frame, at 2 s.
        const QString cut = folder + "/" + name;
        fixtures::run_ffmpeg({"-i", whole, "-ss", "1.4", "-c", "copy", "-copyinkf", cut});
        const Timeline pictures = timeline(cut, 25);
        QCOMPARE(pictures.numbers.value(0), 50);
        Windows w;
        const QString out = reverse(w, cut, 0, -1, Sound::Mute);
        QVERIFY2(!out.isEmpty(), qPrintable(w.dialogs.texts().join("; ")));
        QCOMPARE(w.main->total_frames, 75);
        verify_pictures(picture_numbers(out), pictures, 0, 75, 25, true);
        // A segment from the slider's start begins with that picture too, not copies of it.
        Windows again;
        const QString part = reverse(again, cut, 0, 10, Sound::Mute);
        QVERIFY2(!part.isEmpty(), qPrintable(again.dialogs.texts().join("; ")));
        QCOMPARE(picture_numbers(part), (QVector<int>{59, 58, 57, 56, 55, 54, 53, 52, 51, 50}));
    }

    // A segment of a few pictures at the highest tempo still carries a sound as long as they
    // are.
    void aFewPicturesAtTheHighestTempoKeepTheirSound() {
        Windows w;
        const QString out = reverse(w, plain, 40, 42, Sound::Reverse, {}, 800);
        QVERIFY2(!out.isEmpty(), qPrintable(w.dialogs.texts().join("; ")));
        QCOMPARE(picture_numbers(out), (QVector<int>{41, 40}));
        const double seconds = beeps(out).seconds;
        QVERIFY2(std::abs(seconds - 0.08) < 0.04, qPrintable(QString::number(seconds)));
    }
};

QTEST_MAIN(JobPlanTest)
#include "test_job_plan.moc"
