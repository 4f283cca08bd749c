// Whole reverse jobs into outputs whose codecs cannot carry everything: frame rates of phone
// slow motion in MPEG-1, grainy HD pictures in RealVideo's 64 kB packets, sizes an encoder
// refuses, and containers that lose the sound's timing (AVI, WMV). Each picture of a source
// shows its number in binary (nine bands, black or white), so the output shows which source
// picture each of its frames is; its sound beeps four times a second.
#include "fixtures.h"
#include "window_fixture.h"

#include "common/workfolder.h"
#include "platform/widgets/spinedit.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr int kBits = 9; // picture numbers up to 511
constexpr double kBeepEvery = 0.25;
constexpr int kSampleRate = 48000;

struct Recipe {
    QString name;       // the extension picks the container
    QStringList codecs; // FFmpeg arguments for the codecs
    QString rate = "25";
    int frames = 50;
    int width = 288, height = 160;
    bool grain = false; // film grain, heavy enough to fill RealVideo's packets
    bool sound = false; // beeps centred at 0.125 s + k * 0.25 s
};

double rate_value(const QString& rate) {
    const QStringList parts = rate.split('/');
    return parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : rate.toDouble();
}

QString make_source(const QString& folder, const Recipe& r) {
    const QString path = folder + "/" + r.name;
    const double seconds = r.frames / rate_value(r.rate);
    QString video = QString("color=c=black:s=%1x%2:r=%3:d=%4,format=yuv420p,"
                            "geq=lum='16+219*mod(floor(N/pow(2\\,floor(X*%5/W)))\\,2)':"
                            "cb=128:cr=128")
                        .arg(r.width)
                        .arg(r.height)
                        .arg(r.rate)
                        .arg(seconds + 1)
                        .arg(kBits);
    if (r.grain)
        video += ",noise=alls=20:allf=t";
    video += QString(",trim=end_frame=%1").arg(r.frames);
    QStringList args{"-f", "lavfi", "-i", video};
    if (r.sound)
        args << "-f"
             << "lavfi"
             << "-i"
             << QString("aevalsrc='0.8*sin(2*PI*1000*t)*lt(abs(mod(t\\,%1)-%2)\\,0.01)':s=%3:"
                        "d=%4")
                    .arg(kBeepEvery)
                    .arg(kBeepEvery / 2)
                    .arg(kSampleRate)
                    .arg(seconds);
    args << r.codecs << path;
    fixtures::run_ffmpeg(args);
    return path;
}

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

// The number each picture of a video shows, in order.
QVector<int> picture_numbers(const QString& path) {
    const QByteArray raw =
        run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", path, "-map", "0:v", "-fps_mode",
                       "passthrough", "-vf",
                       QString("scale=%1:8:flags=area,scale=%2:1:flags=area,format=gray")
                           .arg(kBits * 8)
                           .arg(kBits),
                       "-f", "rawvideo", "-"});
    QVector<int> numbers;
    for (qsizetype at = 0; at + kBits <= raw.size(); at += kBits) {
        int n = 0;
        for (int bit = 0; bit < kBits; ++bit)
            if (static_cast<unsigned char>(raw[at + bit]) > 127)
                n |= 1 << bit;
        numbers << n;
    }
    return numbers;
}

// `count` pictures backwards, each `repeats` times.
QVector<int> reversed(int count, int repeats = 1) {
    QVector<int> numbers;
    for (int n = count - 1; n >= 0; --n)
        for (int k = 0; k < repeats; ++k)
            numbers << n;
    return numbers;
}

// What the file itself declares and when each of its pictures is shown.
struct Timing {
    double duration = 0;   // the container's
    double soundStart = 0; // the sound stream's start time
    QVector<double> pictureTimes;
};

Timing timing(const QString& path) {
    const QJsonObject root =
        QJsonDocument::fromJson(run("ffprobe", {"-v", "error", "-show_entries",
                                                "format=duration:stream=codec_type,start_time:"
                                                "frame=best_effort_timestamp_time",
                                                "-select_streams", "v:0", "-of", "json", path}))
            .object();
    Timing t;
    t.duration = root["format"].toObject()["duration"].toString().toDouble();
    for (const QJsonValue frame : root["frames"].toArray())
        t.pictureTimes << frame.toObject()["best_effort_timestamp_time"].toString().toDouble();
    const QJsonObject sound =
        QJsonDocument::fromJson(
            run("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=start_time", "-of", "json", path}))
            .object();
    t.soundStart = sound["streams"].toArray()[0].toObject()["start_time"].toString().toDouble();
    return t;
}

// The centres of the beeps of a file's sound, seconds from its first sample.
QVector<double> beep_centres(const QString& path) {
    const QByteArray raw =
        run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", path, "-map", "0:a", "-ac", "1",
                       "-ar", QString::number(kSampleRate), "-f", "f32le", "-"});
    const qsizetype samples = raw.size() / qsizetype(sizeof(float));
    constexpr int kBlock = kSampleRate / 1000;
    QVector<double> centres;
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
            centres << (from + block) / 2.0 / 1000;
            from = -1;
        }
    }
    return centres;
}

QString text(const QVector<double>& v) {
    QStringList parts;
    for (double x : v)
        parts << QString::number(x, 'f', 4);
    return parts.join(' ');
}

} // namespace

Q_DECLARE_METATYPE(Recipe)

class CodecLimitsTest : public QObject {
    Q_OBJECT
    QString folder;

    // Loads `source`, answers the save dialog with `output` and runs the Reverse command to
    // its end: the end message, or a refusal before the work.
    static void reverse(Windows& w, const QString& source, const QString& output,
                        const std::function<void(Tmain&)>& settings = {}) {
        w.main->load_videofile(source);
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.texts().join("; ")));
        w.main->radio_backwardaudio->setChecked(true);
        if (settings)
            settings(*w.main);
        QFile::remove(output);
        w.dialogs.saveAnswers.push_back(output);
        w.main->BitBtn1Click(); // returns when the job has ended
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialogs.messages.isEmpty(), 120000);
    }

    static void custom_size(Tmain& m, int width, int height) {
        m.radio_custom2->setChecked(true);
        m.cb_proportion2->setChecked(false);
        m.EdCustomWidth2->SetValue(width);
        m.EdCustomHeight2->SetValue(height);
    }

  private slots:
    void initTestCase() {
        use_test_folders();
        folder = fixtures::temp_folder("codec limits");
    }

    // What the output's codec cannot carry is refused when the output is chosen: nothing is
    // extracted, nothing is written, and the message names the limit and what to do.
    void refusedBeforeTheWork_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QSize>("customSize");
        QTest::addColumn<QString>("message");
        const QString keep = " Please save it as .mp4 or .mkv to keep every picture.";
        const QString smaller =
            " Please save it as .mkv to keep its size, or choose a smaller frame size.";
        QTest::newRow("120 fps as .mpg")
            << "phone 120.mp4"
            << "120" << 288 << 160 << "slow motion.mpg" << QSize()
            << "The MPEG-1 video of a .mpg file carries at most 60 pictures a second; this "
               "video has 120." +
                   keep;
        QTest::newRow("240 fps as .mpeg")
            << "phone 240.mp4"
            << "240" << 288 << 160 << "slow motion.mpeg" << QSize()
            << "The MPEG-1 video of a .mpeg file carries at most 60 pictures a second; this "
               "video has 240." +
                   keep;
        QTest::newRow("48 fps as .mpg")
            << "hfr 48.mkv"
            << "48" << 288 << 160 << "cinema.mpg" << QSize()
            << "The MPEG-1 video of a .mpg file cannot carry 48 pictures a second: FFmpeg "
               "would write 50 a second and repeat pictures." +
                   keep;
        QTest::newRow("144 fps as .vob")
            << "gaming 144.mkv"
            << "144" << 288 << 160 << "game.vob" << QSize()
            << "The MPEG-2 video of a .vob file cannot carry 144 pictures a second: FFmpeg "
               "would write 150 a second and repeat pictures." +
                   keep;
        QTest::newRow("1080p as .rm")
            << "full hd.mkv"
            << "25" << 1920 << 1080 << "real.rm" << QSize()
            << "A .rm file holds each RealVideo picture in at most 64 kB, too little for a "
               "grainy picture of more than 1.57 million pixels; this video's pictures are "
               "1920 x 1080." +
                   smaller;
        QTest::newRow("4096 wide as .mpg")
            << "small.mkv"
            << "25" << 288 << 160 << "wide.mpg" << QSize(4096, 2304)
            << "The MPEG-1 video of a .mpg file is at most 4095 pixels wide and 4095 high; this "
               "video's pictures are 4096 x 2304." +
                   smaller;
        QTest::newRow("4096 wide as .ts")
            << "small.mkv"
            << "25" << 288 << 160 << "wide.ts" << QSize(4096, 2304)
            << "The MPEG-2 video of a .ts file cannot be 4096 or 8192 pixels wide or high; this "
               "video's pictures are 4096 x 2304. Please save it as .mkv to keep its size, or "
               "choose another frame size.";
        QTest::newRow("8192 wide MPEG-4 as .mp4")
            << "small.mkv"
            << "25" << 288 << 160 << "huge.mp4" << QSize(8192, 4608)
            << "The MPEG-4 video of a .mp4 file is at most 8191 pixels wide and 8191 high; this "
               "video's pictures are 8192 x 4608." +
                   smaller;
    }

    void refusedBeforeTheWork() {
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, output);
        QFETCH(QSize, customSize);
        QFETCH(QString, message);
        // MPEG-4 sources, so that an .mp4 output takes MPEG-4 video too.
        const QString source = make_source(folder, {.name = name,
                                                    .codecs = {"-c:v", "mpeg4", "-q:v", "2"},
                                                    .rate = rate,
                                                    .frames = 5,
                                                    .width = width,
                                                    .height = height,
                                                    .sound = true});
        Windows w;
        const QString out = folder + "/" + output;
        reverse(w, source, out, [&](Tmain& m) {
            if (customSize.isValid())
                custom_size(m, customSize.width(), customSize.height());
        });
        QCOMPARE(w.dialogs.texts(), QStringList{message});
        QCOMPARE(w.dialogs.messages[0].icon, MessageIcon::Error);
        QCOMPARE(w.dialogs.saveRequests.size(), 1);
        QVERIFY(!QFile::exists(out));
        QCOMPARE(QDir(folder).entryList({".tolvane-*"}, QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(folder_is_empty(work_folder()));
        QVERIFY(!w.batchaudioc->isVisible());
    }

    // A phone's slow motion saved as .mpg is refused before anything is written; the same clip
    // saved as .mp4 then keeps every picture, backwards.
    void slowMotionRefusedAsMpgKeptAsMp4_data() {
        QTest::addColumn<int>("fps");
        QTest::newRow("120 fps") << 120;
        QTest::newRow("240 fps") << 240;
    }

    void slowMotionRefusedAsMpgKeptAsMp4() {
        QFETCH(int, fps);
        // A phone's .mov: an .mp4 of an .mp4 would take the source's bit rate, too few bits at
        // 240 pictures a second for a flat test picture.
        const Recipe recipe{.name = QString("slow motion %1.mov").arg(fps),
                            .codecs = {"-c:v", "libx264", "-crf", "10", "-c:a", "aac"},
                            .rate = QString::number(fps),
                            .frames = fps,
                            .sound = true};
        const QString source = make_source(folder, recipe);
        Windows w;
        const QString mpg = folder + "/slow motion reversed.mpg";
        reverse(w, source, mpg);
        QCOMPARE(w.dialogs.texts(),
                 QStringList{QString("The MPEG-1 video of a .mpg file carries at most 60 "
                                     "pictures a second; this video has %1. Please save it as "
                                     ".mp4 or .mkv to keep every picture.")
                                 .arg(fps)});
        QVERIFY(!QFile::exists(mpg));
        QVERIFY(folder_is_empty(work_folder()));

        w.dialogs.messages.clear();
        const QString mp4 = folder + "/slow motion reversed.mp4";
        QFile::remove(mp4);
        w.dialogs.saveAnswers.push_back(mp4);
        w.main->BitBtn1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialogs.messages.isEmpty(), 120000);
        QCOMPARE(w.dialogs.texts(), QStringList{"Process is finished!"});
        QCOMPARE(picture_numbers(mp4), reversed(fps));
        QCOMPARE(fixtures::probe(mp4).frameRate, QString("%1/1").arg(fps));
    }

    // Where the codec can carry every picture, it does: at its own rate, at a whole multiple of
    // a slow rate (each picture shown that many times for exactly its time), or in packets
    // kept under the container's limit.
    void everyPictureKept_data() {
        QTest::addColumn<Recipe>("recipe");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("frameRate");
        const QStringList x264{"-c:v", "libx264", "-crf", "10"};
        QTest::newRow("120 fps as .vob, which MPEG-2 carries")
            << Recipe{.name = "phone 120.mkv", .codecs = x264, .rate = "120", .frames = 120}
            << "slow motion.vob"
            << "mpeg2video" << 1 << "120/1";
        QTest::newRow("15 fps as .mpg: each picture twice at 30")
            << Recipe{.name = "webcam 15.mkv", .codecs = x264, .rate = "15", .frames = 30}
            << "webcam.mpg"
            << "mpeg1video" << 2 << "30/1";
        QTest::newRow("7.5 fps as .ts: each picture twice at 15")
            << Recipe{.name = "timelapse.mkv", .codecs = x264, .rate = "15/2", .frames = 15}
            << "timelapse.ts"
            << "mpeg2video" << 2 << "15/1";
        QTest::newRow("29.97 fps as .mpg")
            << Recipe{.name = "ntsc.mkv", .codecs = x264, .rate = "30000/1001", .frames = 45}
            << "ntsc.mpg"
            << "mpeg1video" << 1 << "30000/1001";
        // Without the cap FFmpeg fails after the whole job: "Muxing packets larger than 64 kB".
        const QStringList mjpeg{"-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le"};
        QTest::newRow("720p grain as .rm") << Recipe{.name = "grainy 720p.avi",
                                                     .codecs = mjpeg,
                                                     .frames = 12,
                                                     .width = 1280,
                                                     .height = 720,
                                                     .grain = true}
                                           << "grainy 720p.rm"
                                           << "rv20" << 1 << "25/1";
        QTest::newRow("480p grain as .rm at 60 fps") << Recipe{.name = "grainy 480p.avi",
                                                               .codecs = mjpeg,
                                                               .rate = "60",
                                                               .frames = 24,
                                                               .width = 640,
                                                               .height = 480,
                                                               .grain = true}
                                                     << "grainy 480p.rm"
                                                     << "rv20" << 1 << "60/1";
    }

    void everyPictureKept() {
        QFETCH(Recipe, recipe);
        QFETCH(QString, output);
        QFETCH(QString, videoCodec);
        QFETCH(int, repeats);
        QFETCH(QString, frameRate);
        recipe.sound = true;
        const QString source = make_source(folder, recipe);
        QVector<int> forward = reversed(recipe.frames);
        std::reverse(forward.begin(), forward.end());
        QCOMPARE(picture_numbers(source), forward);
        Windows w;
        const QString out = folder + "/" + output;
        reverse(w, source, out);
        QCOMPARE(w.dialogs.texts(), QStringList{"Process is finished!"});
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.videoCodec, videoCodec);
        QCOMPARE(facts.width, recipe.width);
        QCOMPARE(facts.height, recipe.height);
        QCOMPARE(picture_numbers(out), reversed(recipe.frames, repeats));
        QCOMPARE(facts.frameRate, frameRate);
    }

    // AVI keeps no presentation times and WMA moves its sound's start: the sound of every
    // video codec these outputs take stays within one frame of its pictures, and the file
    // lasts as long as the segment.
    void soundInStepWithThePictures_data() {
        QTest::addColumn<Recipe>("recipe");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<double>("lengthTolerance"); // seconds
        const auto source = [](const char* name, const QStringList& codecs, const char* rate,
                               int frames = 60) {
            return Recipe{.name = name, .codecs = codecs, .rate = rate, .frames = frames};
        };
        const QStringList h264{"-c:v", "libx264", "-crf", "10", "-c:a", "aac"};
        // The codec rules look for "264" in the whole description, file size included: 60
        // frames of this Xvid clip take about 264 kB.
        const QStringList xvid{"-c:v", "libxvid", "-q:v", "2", "-c:a", "pcm_s16le"};
        const QStringList mpeg2{"-c:v", "mpeg2video", "-q:v", "2", "-c:a", "mp2"};
        const QStringList wmv{"-c:v", "wmv2", "-q:v", "2", "-c:a", "wmav2"};
        QTest::newRow("H.264 into .avi") << source("camera.mp4", h264, "25") << "camera.avi"
                                         << "h264"
                                         << "pcm_s16le" << 1 / 25.0;
        QTest::newRow("H.264 into .avi at 60 fps")
            << source("action cam.mp4", h264, "60") << "action cam.avi"
            << "h264"
            << "pcm_s16le" << 1 / 60.0;
        QTest::newRow("Xvid into .avi")
            << source("old clip.avi", xvid, "25", 50) << "old clip reversed.avi"
            << "mpeg4"
            << "pcm_s16le" << 1 / 25.0;
        QTest::newRow("MPEG-4 into .avi at 29.97")
            << source("tv.mkv", mpeg2, "30000/1001") << "tv.avi"
            << "mpeg4"
            << "pcm_s16le" << 1001 / 30000.0;
        // The sound's last WMA frame of 2048 samples may end up to one frame after the
        // pictures.
        QTest::newRow("WMV into .wmv") << source("windows.wmv", wmv, "25") << "windows reversed.wmv"
                                       << "wmv2"
                                       << "wmav2" << 2048 / 44100.0;
        QTest::newRow("MPEG-4 into .wmv at 30") << source("camera.mkv", h264, "30") << "camera.wmv"
                                                << "mpeg4"
                                                << "wmav2" << 2048 / 44100.0;
        QTest::newRow("MPEG-2 into .asf") << source("tv.mkv", mpeg2, "25") << "tv.asf"
                                          << "msmpeg4v3"
                                          << "wmav2" << 2048 / 44100.0;
    }

    void soundInStepWithThePictures() {
        QFETCH(Recipe, recipe);
        QFETCH(QString, output);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        QFETCH(double, lengthTolerance);
        recipe.sound = true;
        const QString source = make_source(folder, recipe);
        Windows w;
        const QString out = folder + "/" + output;
        reverse(w, source, out);
        QCOMPARE(w.dialogs.texts(), QStringList{"Process is finished!"});
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(facts.videoCodec, videoCodec);
        QCOMPARE(facts.audioCodec, audioCodec);
        QCOMPARE(picture_numbers(out), reversed(recipe.frames));

        const double rate = rate_value(recipe.rate);
        const double length = recipe.frames / rate;
        const Timing t = timing(out);
        QCOMPARE(t.pictureTimes.size(), recipe.frames);
        // Each picture one frame after the one before: none shown twice as long.
        const double first = t.pictureTimes[0];
        for (int k = 0; k < recipe.frames; ++k)
            QVERIFY2(std::abs(t.pictureTimes[k] - first - k / rate) < 0.5 / rate,
                     qPrintable(QString("picture %1 at %2 s").arg(k).arg(t.pictureTimes[k])));
        // A beep of the source at s plays at length - s, counted from the first picture.
        QVector<double> heard = beep_centres(out);
        for (double& c : heard)
            c += t.soundStart - first;
        QVector<double> wanted;
        for (double s = kBeepEvery / 2; s < length; s += kBeepEvery)
            wanted.prepend(length - s);
        QVERIFY2(heard.size() == wanted.size(),
                 qPrintable("heard " + text(heard) + ", wanted " + text(wanted)));
        for (qsizetype i = 0; i < wanted.size(); ++i)
            QVERIFY2(std::abs(heard[i] - wanted[i]) <= 1 / rate,
                     qPrintable("heard " + text(heard) + ", wanted " + text(wanted)));
        QVERIFY2(t.duration >= length - 1 / rate && t.duration <= length + lengthTolerance,
                 qPrintable(QString("declares %1 s for %2 s").arg(t.duration).arg(length)));
    }
};

QTEST_MAIN(CodecLimitsTest)
#include "test_codec_limits.moc"
