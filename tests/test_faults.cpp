// Output files that are not right: the check must find what is wrong with each.
#include "fixtures.h"

#include "platform/ffverify.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString cut_short(const QString& from, const QString& to) {
    const QByteArray whole = contents(from);
    QFile f(to);
    f.open(QIODevice::WriteOnly);
    f.write(whole.left(whole.size() / 2));
    return to;
}

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT

  private slots:
    void theCheckReadsTheWholeFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("problem"); // a pattern for the whole text
        const QString f = fixtures::temp_folder("check");
        const QStringList pcm{"-c:v", "mpeg4", "-c:a", "pcm_s16le"};
        const auto clip = [&](const QString& name, double seconds, int channels = 2) {
            return fixtures::make_clip(
                f + "/" + name, {.seconds = seconds, .channels = channels, .codecArgs = pcm});
        };
        const QString two = clip("two.mkv", 2);
        // Pictures for 2 s and sound for 1 s, as a file whose sound was cut short.
        const QString shortSound = f + "/short sound.mkv";
        fixtures::run_ffmpeg(
            {"-i", two, "-af", "atrim=end=1", "-c:v", "copy", "-c:a", "pcm_s16le", shortSound});
        const QString rm = f + "/two.rm";
        fixtures::run_ffmpeg({"-i", two, "-c:a", "ac3", rm});
        const QString mp4 = f + "/two.mp4";
        fixtures::run_ffmpeg({"-i", two, "-c:v", "copy", "-c:a", "aac", mp4});

        QTest::newRow("pictures and sound as expected") << two << true << 2.0 << "";
        QTest::newRow("pictures alone as expected") << clip("mute.mkv", 2, 0) << false << 2.0 << "";
        QTest::newRow("a length not known is not compared") << two << true << 0.0 << "";
        QTest::newRow("sound expected, none there")
            << clip("no sound.mkv", 2, 0) << true << 2.0 << "holds no sound";
        QTest::newRow("no pictures") << fixtures::make_rising_wav(f + "/sound.mkv", 2, 2) << false
                                     << 2.0 << "holds no pictures";
        QTest::newRow("too short") << clip("one.mkv", 1) << true << 2.0
                                   << "has pictures for 1.00 s where 2.00 s were expected";
        QTest::newRow("too long") << clip("four.mkv", 4) << true << 2.0
                                  << "lasts 4.00 s where 2.00 s were expected";
        QTest::newRow("sound cut short")
            << shortSound << true << 2.0 << "has sound for 1.00 s where 2.00 s were expected";
        // -shortest ends the file with its sound; the pictures still in the encoder follow.
        QTest::newRow("the shorter sound gives the length") << shortSound << true << 1.0 << "";
        QTest::newRow("Matroska cut in half whose header says 2 s")
            << cut_short(two, f + "/half.mkv") << true << 2.0
            << "has pictures for [01]\\.\\d\\d s where 2\\.00 s were expected";
        // Where the cut falls decides whether the demuxer fails or just ends early.
        QTest::newRow("RealMedia cut in half")
            << cut_short(rm, f + "/half.rm") << true << 2.0
            << "cannot be read to its end \\(.+\\)|has pictures for [01]\\.\\d\\d s where 2\\.00 s "
               "were expected";
        QTest::newRow("MP4 cut in half, its index lost")
            << cut_short(mp4, f + "/half.mp4") << true << 2.0
            << "cannot be opened \\(Invalid data found when processing input\\)";
    }

    void theCheckReadsTheWholeFile() {
        QFETCH(QString, file);
        QFETCH(bool, sound);
        QFETCH(double, seconds);
        QFETCH(QString, problem);
        const QString found =
            ffverify::check_output(file, {sound, int64_t(std::llround(seconds * 1e6))});
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(problem))
                     .match(found)
                     .hasMatch(),
                 qPrintable(found));
    }

    // Expected 2 s at 25 pictures per second with 20 ms sound packets: 2 × 40 ms + 20 ms +
    // 2 % of 2 s = 140 ms either way, for the pictures alone 120 ms.
    void theLengthMayStrayByTheTolerance_data() {
        QTest::addColumn<qint64>("pictures");
        QTest::addColumn<qint64>("sound"); // 0: no sound expected
        QTest::addColumn<bool>("accepted");
        QTest::newRow("pictures 120 ms short") << qint64(1880000) << qint64(0) << true;
        QTest::newRow("pictures 121 ms short") << qint64(1879000) << qint64(0) << false;
        QTest::newRow("pictures 120 ms long") << qint64(2120000) << qint64(0) << true;
        QTest::newRow("pictures 121 ms long") << qint64(2121000) << qint64(0) << false;
        QTest::newRow("sound 140 ms short") << qint64(2000000) << qint64(1860000) << true;
        QTest::newRow("sound 141 ms short") << qint64(2000000) << qint64(1859000) << false;
        QTest::newRow("both 141 ms long") << qint64(2141000) << qint64(2141000) << false;
        QTest::newRow("pictures run on past the sound")
            << qint64(3600000) << qint64(2000000) << true;
        QTest::newRow("sound runs on past the pictures")
            << qint64(2000000) << qint64(3000000) << true;
    }

    void theLengthMayStrayByTheTolerance() {
        QFETCH(qint64, pictures);
        QFETCH(qint64, sound);
        QFETCH(bool, accepted);
        ffverify::OutputFacts facts;
        const int64_t frame = 40000;
        facts.video = {std::llround(double(pictures) / frame), 0, pictures, frame};
        if (sound > 0)
            facts.sound = {sound / 20000, 0, sound, 20000};
        const QString found = ffverify::problem(facts, {sound > 0, 2000000});
        QVERIFY2(found.isEmpty() == accepted, qPrintable(found));
    }

    void aFileThatCannotBeReadSaysWhy() {
        ffverify::OutputFacts facts;
        facts.video = {50, 0, 2000000, 40000};
        facts.readError = "Input/output error";
        QCOMPARE(ffverify::problem(facts, {false, 2000000}),
                 QString("cannot be read to its end (Input/output error)"));
    }
};

QTEST_MAIN(FaultsTest)
#include "test_faults.moc"
