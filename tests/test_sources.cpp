// Whole reverse jobs on the kinds of files users bring: variable frame rates, containers that
// seek by timestamps or not at all, raw MPEG video, and sound that does not cover the
// pictures. Every picture of a source carries its number (two grey digits) and its sound
// beeps four times a second, so the output shows which source picture each of its frames
// is and where its sound came from.
#include "fixtures.h"
#include "window_fixture.h"

#include "platform/widgets/rxslider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstring>

namespace {

constexpr double kBeepEvery = 0.25; // seconds; each beep is centred between two ticks
constexpr int kSampleRate = 48000;

struct SourceRecipe {
    QString name;       // file name; its extension picks the container
    QStringList codecs; // FFmpeg arguments for the codecs (and the format)
    int fps = 25;       // the picture clock; picture n is numbered n
    double seconds = 4;
    QString keep;         // select expression over n: pictures left out make the rate vary
    double soundFrom = 0; // the sound's span on the picture clock
    double soundTo = -1;  // -1: as long as the pictures; 0 without sound
};

// A source whose picture n shows the digits of n (left half: n mod 10, right half: n / 10,
// each as a grey level) and whose sound beeps at 0.125 s + k * 0.25 s of the picture clock
// within [soundFrom, soundTo).
QString make_source(const QString& folder, const SourceRecipe& s) {
    const QString path = folder + "/" + s.name;
    QString video = QString("color=c=black:s=160x120:r=%1:d=%2,format=yuv420p,"
                            "geq=lum='16+20*if(lt(X\\,W/2)\\,mod(N\\,10)\\,floor(N/10))':"
                            "cb=128:cr=128")
                        .arg(s.fps)
                        .arg(s.seconds);
    if (!s.keep.isEmpty())
        video += QString(",select='%1'").arg(s.keep);
    QStringList args{"-f", "lavfi", "-i", video};
    const double soundTo = s.soundTo < 0 ? s.seconds : s.soundTo;
    if (soundTo > s.soundFrom) {
        // t runs from 0 on the sound's own clock; the picture clock is t + soundFrom.
        const QString beep = QString("0.8*sin(2*PI*1000*t)*lt(abs(mod(t+%1\\,%2)-%3)\\,0.01)")
                                 .arg(s.soundFrom)
                                 .arg(kBeepEvery)
                                 .arg(kBeepEvery / 2);
        args << "-itsoffset" << QString::number(s.soundFrom) << "-f"
             << "lavfi"
             << "-i"
             << QString("aevalsrc='%1':s=%2:d=%3")
                    .arg(beep)
                    .arg(kSampleRate)
                    .arg(soundTo - s.soundFrom);
        args << "-map"
             << "0:v"
             << "-map"
             << "1:a";
    }
    if (!s.keep.isEmpty())
        args << "-fps_mode"
             << "vfr";
    args << s.codecs << path;
    fixtures::run_ffmpeg(args);
    return path;
}

QByteArray run(const QStringList& args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error"} + args);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

// The number each picture of a video shows, in order.
QVector<int> picture_numbers(const QString& path) {
    const QByteArray raw = run({"-i", path, "-map", "0:v", "-fps_mode", "passthrough", "-vf",
                                "scale=2:1:flags=area,format=gray", "-f", "rawvideo", "-"});
    QVector<int> numbers;
    for (qsizetype at = 0; at + 2 <= raw.size(); at += 2) {
        // grey = (luma - 16) * 255 / 219 and luma = 16 + 20 * digit
        const auto digit = [](char grey) {
            return int(std::lround(static_cast<unsigned char>(grey) * 219.0 / 255 / 20));
        };
        numbers << digit(raw[at]) + 10 * digit(raw[at + 1]);
    }
    return numbers;
}

// When each picture of a source is shown, seconds after the first, and the number it shows.
// A raw stream's pictures have no times of their own: they follow each other at `fps`.
struct Timeline {
    QVector<double> times;
    QVector<int> numbers;

    // The end of the last picture.
    double end(double fps) const { return times.isEmpty() ? 0 : times.back() + 1 / fps; }
    // The number of the picture shown at `t`; times kept in milliseconds may be half a one off.
    int shown_at(double t) const {
        int shown = numbers.value(0, -1);
        for (qsizetype i = 0; i < times.size() && times[i] <= t + 0.0006; ++i)
            shown = numbers[i];
        return shown;
    }
    // Whether picture `number` is shown at some time from `a` to `b`.
    bool shown_within(int number, double a, double b) const {
        const qsizetype i = numbers.indexOf(number);
        return i >= 0 && times[i] <= b && (i + 1 == times.size() || times[i + 1] > a);
    }
};

Timeline timeline(const QString& path, double fps) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=start_time:frame=best_effort_timestamp_time", "-of", "json", path});
    p.waitForFinished(120000);
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const bool ownTimes = root["streams"].toArray()[0].toObject().contains("start_time");
    const QJsonArray frames = root["frames"].toArray();
    Timeline t;
    t.numbers = picture_numbers(path);
    double first = 0;
    for (qsizetype i = 0; i < t.numbers.size(); ++i) {
        const QJsonValue time = frames[i].toObject()["best_effort_timestamp_time"];
        const double at = ownTimes ? time.toString().toDouble() : i / fps;
        if (i == 0)
            first = at;
        t.times << at - first;
    }
    return t;
}

// The centres of the beeps of a file's sound, seconds from its start, and its length.
struct Beeps {
    QVector<double> centres;
    double seconds = 0;
};

Beeps beeps(const QString& path) {
    const QByteArray raw = run({"-i", path, "-map", "0:a", "-ac", "1", "-ar",
                                QString::number(kSampleRate), "-f", "f32le", "-"});
    const qsizetype samples = raw.size() / qsizetype(sizeof(float));
    Beeps b;
    b.seconds = double(samples) / kSampleRate;
    constexpr int kBlock = kSampleRate / 1000; // a millisecond
    qsizetype from = -1;
    for (qsizetype block = 0; block * kBlock < samples; ++block) {
        float peak = 0;
        for (qsizetype i = block * kBlock; i < std::min(samples, (block + 1) * kBlock); ++i) {
            float v;
            std::memcpy(&v, raw.constData() + i * qsizetype(sizeof v), sizeof v);
            peak = std::max(peak, std::abs(v));
        }
        const bool loud = peak > 0.2f;
        if (loud && from < 0)
            from = block;
        if (!loud && from >= 0) {
            b.centres << (from + block) / 2.0 / 1000;
            from = -1;
        }
    }
    return b;
}

// The beeps of a source whose sound covers [from, to) on its picture clock, inside [a, b).
// The tests cut no beep in two.
QVector<double> source_beeps(double from, double to, double a, double b) {
    QVector<double> times;
    for (double t = kBeepEvery / 2; t < to; t += kBeepEvery)
        if (t >= from && t > a && t < b)
            times << t;
    return times;
}

QString text(const QVector<double>& v) {
    QStringList parts;
    for (double x : v)
        parts << QString::number(x, 'f', 3);
    return parts.join(' ');
}

} // namespace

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

    // The output's pictures are the source's pictures at frames `first` .. `first + count -
    // 1` of the job's rate, backwards: each the picture the source shows at that frame's time.
    // Where the source's pictures do not lie on the rate's grid, one that it shows within a
    // frame of it: a segment that starts in a gap between two pictures starts with the next.
    static void verify_pictures(const QVector<int>& shown, const Timeline& source, int first,
                                int count, double rate, bool onGrid) {
        QCOMPARE(shown.size(), count);
        for (int k = 0; k < count; ++k) {
            const double t = (first + count - 1 - k) / rate;
            const int wanted = source.shown_at(t);
            const bool near = !onGrid && source.shown_within(shown[k], t - 1 / rate, t + 1 / rate);
            QVERIFY2(shown[k] == wanted || near,
                     qPrintable(
                         QString("frame %1 shows %2, wanted %3").arg(k).arg(shown[k]).arg(wanted)));
        }
    }

    // Every beep of the segment's sound, and no other, where it belongs: with the reversed
    // sound at the output time of the picture it was recorded with, with the original sound
    // as far from the output's start as it was from the segment's start. Within one frame.
    static void verify_sound(const QString& out, const SourceRecipe& s, double segmentStart,
                             double segmentEnd, bool reversed, double rate) {
        const Beeps heard = beeps(out);
        const double soundTo = s.soundTo < 0 ? s.seconds : s.soundTo;
        const QVector<double> wanted = source_beeps(s.soundFrom, soundTo, segmentStart, segmentEnd);
        QVERIFY2(std::abs(heard.seconds - (segmentEnd - segmentStart)) <= 1 / rate,
                 qPrintable(QString("sound lasts %1 s").arg(heard.seconds)));
        QVector<double> expected;
        for (double t : wanted)
            expected << (reversed ? segmentEnd - t : t - segmentStart);
        if (reversed)
            std::reverse(expected.begin(), expected.end());
        QVERIFY2(heard.centres.size() == expected.size(),
                 qPrintable("heard " + text(heard.centres) + ", wanted " + text(expected)));
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(std::abs(heard.centres[i] - expected[i]) <= 1 / rate,
                     qPrintable("heard " + text(heard.centres) + ", wanted " + text(expected)));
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
