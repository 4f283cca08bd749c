// The source decoder on real clips made with the ffmpeg program.

#include "common/helpers_rules.h"
#include "fixtures.h"
#include "platform/ffmpeg/ffdecoder.h"
#include "platform/ffmpeg/ffjpeg.h"
#include "quadrant_clips.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <climits>
#include <cmath>
#include <thread>

namespace {

// With 25 pictures a second, each picture lasts 40000 µs. This is the unit behind the times
// throughout the tests below.
constexpr int kFps = 25;
constexpr int kFrames = 50; // two seconds
// Key frames fall on every 10th picture, so frames 0, 10, 20, 30 and 40 are the only places a
// backward seek can land in the fixed-key-frame clips.
constexpr int kKeyInterval = 10;

// Frame n of the rising-brightness clips has luma 16 + n * 200 / (kFrames - 1); a grey
// picture converts to R = G = B = (luma - 16) * 255 / 219.
double frame_number_of(const QImage& image) {
    // Only every third pixel of the middle half of the picture is sampled, and only green, since R
    // = G = B for grey. Example: frame 40 has luma 16 + 40 * 200 / 49 = 179.3, shown as 190.1;
    // 190.1 * 219 / 255 = 163.3, and 163.3 / 4.08 = 40.
    double sum = 0;
    int count = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 3)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 3, ++count)
            sum += qGreen(image.pixel(x, y));
    // This gives luma minus 16, the part that rises by 200 / 49 per frame.
    const double luma = sum / count * 219 / 255;
    return luma / (200.0 / (kFrames - 1));
}

QStringList fixed_key_frames(const QStringList& codec) {
    // -g 10 sets the key frame interval to kKeyInterval.
    return codec + QStringList{"-g", QString::number(kKeyInterval)};
}

// Paths of every generated file. All of them lie in one folder, and that folder's name holds
// quotes and spaces.
struct Clips {
    QString folder, mp4, avi, wmv, mkv, ts, audioOnly, empty, garbage;
    // What headers get wrong: a raw MPEG-2 stream, an MPEG-PS file, sound a second longer
    // than the pictures, an MPEG-TS file with key frames 2.48 s apart, an FLV without index.
    QString raw, ps, longSound, longGop, flv;
    // Raw H.264, whose pictures have no times; pictures 24 on shown 0.32 s later, the one
    // before them a B picture that nothing refers to.
    QString rawH264, gap;
};

const Clips& clips() {
    // The static initialiser runs the ffmpeg program only on the first call. Later calls return
    // the same paths, and initTestCase makes that first call before any test.
    static const Clips made = [] {
        Clips c;
        c.folder = fixtures::temp_folder("clips with 'odd' names");
        fixtures::ClipSpec clip;
        // 50 / 25 gives exactly 2 s.
        clip.seconds = double(kFrames) / kFps;
        clip.fps = kFps;

        // -keyint_min 10 and a scene-cut threshold of 0 keep key frames at exactly every 10th
        // picture. The title metadata is what infoTextNamesFileContainerAndCodecs looks for in the
        // MP4's text.
        clip.codecArgs = fixed_key_frames({"-c:v", "libx264", "-keyint_min", "10", "-sc_threshold",
                                           "0", "-c:a", "aac", "-metadata", "title=Rising light"});
        c.mp4 = fixtures::make_clip(c.folder + "/Ünïcode clip.mp4", clip);
        clip.codecArgs = fixed_key_frames(
            {"-c:v", "libx264", "-keyint_min", "10", "-sc_threshold", "0", "-c:a", "aac"});
        c.mkv = fixtures::make_clip(c.folder + "/clip.mkv", clip);
        // The MPEG-TS clip reuses the Matroska settings, so it has the same key frames.
        c.ts = fixtures::make_clip(c.folder + "/clip.ts", clip);
        // The WMV clip gets no fixed key frames; it is used only for stream info and info text.
        clip.codecArgs = {"-c:v", "wmv2", "-c:a", "wmav2"};
        c.wmv = fixtures::make_clip(c.folder + "/clip.wmv", clip);
        // With no sound channels, the AVI and every clip derived from it are silent. This is why
        // streamInfo expects 0 audio streams for it.
        clip.channels = 0;
        clip.codecArgs = fixed_key_frames(
            {"-c:v", "mpeg4", "-vtag", "XVID", "-q:v", "2", "-sc_threshold", "1000000000"});
        c.avi = fixtures::make_clip(c.folder + "/silent clip.avi", clip);

        // 1.5 s of stereo sound at 48000 Hz, which are the values soundOnlyFileOpensWithoutVideo
        // checks.
        c.audioOnly = fixtures::make_rising_wav(c.folder + "/sound only.mp4", 1.5, 2, 48000, "aac");
        c.raw = c.folder + "/elementary.mpg";
        fixtures::run_ffmpeg(
            {"-i", c.avi, "-c:v", "mpeg2video", "-bf", "2", "-f", "mpeg2video", c.raw});
        c.ps = c.folder + "/program.mpg";
        fixtures::run_ffmpeg(
            {"-i", c.mp4, "-c:v", "mpeg2video", "-bf", "2", "-c:a", "mp2", "-f", "vob", c.ps});
        c.longSound = c.folder + "/long sound.mkv";
        // The pictures are taken from the Matroska clip and the sound from a 3 s sine, so the
        // container lasts a second longer than the video.
        fixtures::run_ffmpeg({"-i", c.mkv, "-f", "lavfi", "-i", "sine=d=3", "-map", "0:v", "-map",
                              "1:a", "-c:v", "copy", "-c:a", "aac", c.longSound});
        c.longGop = c.folder + "/long gop.ts";
        // -g 62 at 25 fps puts key frames 62 / 25 = 2.48 s apart.
        fixtures::run_ffmpeg({"-i", c.avi, "-c:v", "mpeg2video", "-g", "62", "-sc_threshold",
                              "1000000000", c.longGop});
        c.flv = c.folder + "/clip.flv";
        // Stream copy into FLV, which gives the FLV without index listed among the clips.
        fixtures::run_ffmpeg({"-i", c.mp4, "-c", "copy", c.flv});
        c.rawH264 = c.folder + "/elementary.h264";
        fixtures::run_ffmpeg({"-i", c.avi, "-c:v", "libx264", "-g", "10", "-f", "h264", c.rawH264});
        c.gap = c.folder + "/gap.mp4";
        // The filter adds 0.32 s to every timestamp from picture 24 on, so picture 24 is shown at
        // 0.96 + 0.32 = 1.28 s. vfr keeps the hole, and -g 50 leaves frame 0 as the only key
        // frame.
        fixtures::run_ffmpeg({"-i", c.avi, "-vf", "setpts='PTS+gte(N,24)*0.32/TB'", "-fps_mode",
                              "vfr", "-c:v", "libx264", "-g", "50", "-x264-params",
                              "bframes=2:b-pyramid=0:b-adapt=0:scenecut=0", c.gap});
        c.empty = c.folder + "/empty.avi";
        // Opening for writing creates the zero-byte file; the temporary closes it at once.
        QFile(c.empty).open(QIODevice::WriteOnly);
        c.garbage = c.folder + "/garbage.avi";
        QFile garbage(c.garbage);
        garbage.open(QIODevice::WriteOnly);
        // 2000 copies of a 27-byte sentence make 54000 bytes that are not a video.
        for (int i = 0; i < 2000; ++i)
            garbage.write("this is not a video at all ");
        return c;
    }();
    return made;
}

// The quadrant clips of every frame size, made once.
const QMap<QString, QString>& quadrant_clips() {
    // Maps each clip name to its path, for both the plain sizes and the turned clips; built once
    // on first use.
    static const QMap<QString, QString> made = [] {
        QMap<QString, QString> paths;
        const QString folder = fixtures::temp_folder("frame sizes");
        for (const quadrants::ClipSize& clip : quadrants::kSizes)
            paths[clip.name] = quadrants::make_clip(folder, clip);
        for (const quadrants::TurnedClip& clip : quadrants::kTurned)
            paths[clip.name] = quadrants::make_turned_clip(folder, clip);
        return paths;
    }();
    return made;
}

// The sizes a picture of `size` is converted to besides its own: fitted into a preview, an
// odd few pixels, and odd sizes up to twice as large.
QVector<QSize> converted_sizes(QSize size) {
    // The first size is the preview size, fitted into the 356 x 188 preview box. The last is twice
    // the size plus one, capped at 2001 in each direction, so it is always odd; a 3840 x 2160
    // picture gets 2001 x 2001.
    const Edges preview = fit_rect({0, 0, size.width(), size.height()}, {0, 0, 356, 188});
    return {QSize(preview.right - preview.left, preview.bottom - preview.top), QSize(7, 5),
            QSize(std::min(size.width() * 2 + 1, 2001), std::min(size.height() * 2 + 1, 2001))};
}

// Opens `path`, decodes its first picture and checks it converted to its own size and to
// the others; the first fault found, described, or empty.
QString convert_checked(TFFDecoder& decoder, const QString& path, QSize size) {
    // Checks stop at the first fault. Open and decode failures are reported with the decoder's own
    // error text.
    if (!decoder.OpenFile(path) || !decoder.DecodeVideoFrame(decoder.FirstVideoStream()))
        return path + ": " + decoder.LastError();
    const TVideoStreamInfo info = decoder.GetVideoStreamInfo();
    // For turned clips the expected size is the displayed one, so the stream must report the size
    // after turning.
    if (QSize(info.Width, info.Height) != size)
        return QString("the stream reports %1x%2").arg(info.Width).arg(info.Height);
    QImage picture;
    if (!decoder.CopyFrameToBitmap(picture))
        return "full size: " + decoder.LastError();
    if (picture.size() != size)
        return QString("full size came out %1x%2").arg(picture.width()).arg(picture.height());
    // mismatch returns an empty string when the quadrants hold their expected colours.
    if (const QString fault = quadrants::mismatch(picture); !fault.isEmpty())
        return fault;
    for (const QSize other : converted_sizes(size)) {
        QImage scaled;
        if (!decoder.CopyFrameToBitmap(scaled, other))
            return "scaled: " + decoder.LastError();
        if (scaled.size() != other)
            return QString("scaled to %1x%2 came out %3x%4")
                .arg(other.width())
                .arg(other.height())
                .arg(scaled.width())
                .arg(scaled.height());
        // The source size is passed along so the quadrants can be checked in the scaled picture.
        if (const QString fault = quadrants::mismatch(scaled, size); !fault.isEmpty())
            return fault;
    }
    // An empty result means every conversion passed.
    return {};
}

} // namespace

// The slots are defined below. QtTest runs initTestCase before the others whatever their order, so
// every clip exists before the first test.
class TestDecoder : public QObject {
    Q_OBJECT

  private slots:
    void packedPicturesKeepTheirColours_data();
    void packedPicturesKeepTheirColours();
    void packedGarbageIsNoPicture();
    void initTestCase() {
        clips();
        quadrant_clips();
    }
    void nothingOpenGivesDefaults();
    void openFailsCleanly_data();
    void openFailsCleanly();
    void streamInfo_data();
    void streamInfo();
    void soundOnlyFileOpensWithoutVideo();
    void infoTextNamesFileContainerAndCodecs_data();
    void infoTextNamesFileContainerAndCodecs();
    void infoTextsOfTwoThreadsStayApart();
    void seekBackwardGivesKeyFrameAtOrBefore_data();
    void seekBackwardGivesKeyFrameAtOrBefore();
    void decodesOnToTheEnd_data();
    void decodesOnToTheEnd();
    void framePtsCountsFromTheStreamStart();
    void copyFrameToBitmapSizes();
    void convertsEveryFrameSize_data();
    void convertsEveryFrameSize();
    void oneDecoderThroughEveryFrameSize();
    void aKeptPictureIsNotOverwritten();
    void relativeNameStartingWithADash();
    void timesReadFromThePictures_data();
    void timesReadFromThePictures();
    void inputSeekLetsTheProgramDecodeThePosition_data();
    void inputSeekLetsTheProgramDecodeThePosition();
    void pictureInfo_data();
    void pictureInfo();
    void searchFindsThePicture_data();
    void searchFindsThePicture();
    void searchDecodesOnWhereThatIsQuicker_data();
    void searchDecodesOnWhereThatIsQuicker();
    void searchFindsTheLastPictureBeforeAGap();
    void picturesWithoutTimesAreCounted();
};

// A fresh decoder reports -1 for missing streams and sizes and a frame rate of 0/1, whose
// denominator is still non-zero. Every operation fails and leaves error text behind.
void TestDecoder::nothingOpenGivesDefaults() {
    TFFDecoder decoder;
    QCOMPARE(decoder.VideoStreamCount(), 0);
    QCOMPARE(decoder.FirstVideoStream(), -1);
    QCOMPARE(decoder.FirstAudioStream(), -1);
    QCOMPARE(decoder.GetFileStreamInfo().Duration, DURATION_UNKNOWN);
    QCOMPARE(decoder.GetVideoStreamInfo().Duration, -1);
    QCOMPARE(decoder.GetVideoStreamInfo().FrameRateNum, 0);
    QCOMPARE(decoder.GetVideoStreamInfo().FrameRateDen, 1);
    QCOMPARE(decoder.GetAudioStreamInfo().Channels, -1);
    QVERIFY(decoder.GetFileInfoText().isEmpty());
    QVERIFY(!decoder.Seek(SEEK_FLAG_BACKWARD, 0));
    QVERIFY(!decoder.DecodeVideoFrame(0));
    QImage bitmap;
    QVERIFY(!decoder.CopyFrameToBitmap(bitmap));
    QVERIFY(!decoder.LastError().isEmpty());
}

void TestDecoder::openFailsCleanly_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty file") << clips().empty << "Invalid data found when processing input";
    QTest::newRow("garbage named .avi")
        << clips().garbage << "Invalid data found when processing input";
    QTest::newRow("missing") << clips().folder + "/missing.mp4"
                             << "No such file or directory";
}

// A good file is opened and decoded first, so the test shows that a failed open also drops the
// earlier file's state.
void TestDecoder::openFailsCleanly() {
    QFETCH(QString, path);
    QFETCH(QString, error);
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(clips().mp4));
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));

    QVERIFY(!decoder.OpenFile(path));
    QCOMPARE(decoder.LastError(), error);
    // The file open before is closed.
    QCOMPARE(decoder.VideoStreamCount(), 0);
    QCOMPARE(decoder.AudioStreamCount(), 0);
    QCOMPARE(decoder.FirstVideoStream(), -1);
    QVERIFY(decoder.FileName().isEmpty());
    QVERIFY(decoder.GetFileInfoText().isEmpty());
    QCOMPARE(decoder.GetFileStreamInfo().Duration, DURATION_UNKNOWN);
    QImage bitmap;
    QVERIFY(!decoder.CopyFrameToBitmap(bitmap));
}

void TestDecoder::streamInfo_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("audioStreams");
    QTest::addColumn<int>("channels");
    QTest::newRow("H.264 MP4") << clips().mp4 << 1 << 2;
    QTest::newRow("MPEG-4 AVI") << clips().avi << 0 << -1;
    QTest::newRow("WMV") << clips().wmv << 1 << 2;
    QTest::newRow("Matroska, whose streams have no durations of their own")
        << clips().mkv << 1 << 2;
}

void TestDecoder::streamInfo() {
    QFETCH(QString, path);
    QFETCH(int, audioStreams);
    QFETCH(int, channels);
    TFFDecoder decoder;
    QVERIFY2(decoder.OpenFile(path), qPrintable(decoder.LastError()));
    QCOMPARE(decoder.FileName(), path);
    QCOMPARE(decoder.VideoStreamCount(), 1);
    QCOMPARE(decoder.AudioStreamCount(), audioStreams);
    QVERIFY(decoder.FirstVideoStream() >= 0);
    QCOMPARE(decoder.FirstAudioStream() >= 0, audioStreams > 0);
    QVERIFY(decoder.FirstAudioStream() != decoder.FirstVideoStream());

    const fixtures::StreamFacts facts = fixtures::probe(path);
    const TFileStreamInfo file = decoder.GetFileStreamInfo();
    // The file duration is ffprobe's in seconds, rounded to microseconds, and must lie within 0.1
    // s of 2 s.
    QCOMPARE(file.Duration, std::llround(facts.duration * 1e6));
    QVERIFY(std::abs(file.Duration - 2000000) < 100000);
    QVERIFY(file.BitRate > 0);

    const TVideoStreamInfo video = decoder.GetVideoStreamInfo();
    QCOMPARE(video.Width, 320);
    QCOMPARE(video.Height, 240);
    QCOMPARE(double(video.FrameRateNum) / video.FrameRateDen, double(kFps));
    // 50 pictures of 40000 µs each come to exactly 2000000.
    QCOMPARE(video.Duration, 2000000); // read from the pictures' own times
    QCOMPARE(video.BaseRateNum, kFps);
    QCOMPARE(video.BaseRateDen, 1);
    QVERIFY(video.OwnTimes);

    const TAudioStreamInfo audio = decoder.GetAudioStreamInfo();
    QCOMPARE(audio.Channels, channels);
    // The sample rate is 0 where there is no sound, alongside -1 channels.
    QCOMPARE(audio.SampleRate, channels > 0 ? 44100 : 0);
}

void TestDecoder::soundOnlyFileOpensWithoutVideo() {
    TFFDecoder decoder;
    // An MP4 with video is opened first so that the video state must be cleared by the second
    // open.
    QVERIFY(decoder.OpenFile(clips().mp4));
    QVERIFY(decoder.OpenFile(clips().audioOnly));
    QCOMPARE(decoder.VideoStreamCount(), 0);
    QCOMPARE(decoder.FirstVideoStream(), -1);
    QCOMPARE(decoder.AudioStreamCount(), 1);
    QCOMPARE(decoder.FirstAudioStream(), 0);
    QCOMPARE(decoder.GetAudioStreamInfo().Channels, 2);
    QCOMPARE(decoder.GetAudioStreamInfo().SampleRate, 48000);
    QCOMPARE(decoder.GetVideoStreamInfo().Width, -1);
    QVERIFY(decoder.GetFileStreamInfo().Duration > 1400000);
    QVERIFY(!decoder.DecodeVideoFrame(0));
    QVERIFY(decoder.GetFileInfoText().contains("Audio: aac"));
}

void TestDecoder::infoTextNamesFileContainerAndCodecs_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("H.264 MP4") << clips().mp4
                               << QStringList{"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from",
                                              "Format Name: mov,mp4,m4a,3gp,3g2,mj2",
                                              "Video: h264 (High) (avc1 / 0x31637661)",
                                              "320x240",
                                              "Audio: aac",
                                              "title           : Rising light",
                                              "Duration: 00:00:02.0"};
    QTest::newRow("MPEG-4 AVI") << clips().avi
                                << QStringList{"Input #0, avi, from",
                                               "Video: mpeg4 (Simple Profile) (XVID / 0x44495658)"};
    QTest::newRow("WMV") << clips().wmv
                         << QStringList{"Input #0, asf, from", "Video: wmv2", "Audio: wmav2"};
}

void TestDecoder::infoTextNamesFileContainerAndCodecs() {
    QFETCH(QString, path);
    QFETCH(QStringList, mentions);
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(path));
    const QString text = decoder.GetFileInfoText();
    const QStringList lines = text.split('\n');
    // The first line names the path exactly as it was passed, and a stream line for stream 0 must
    // follow.
    QCOMPARE(lines.first(), "File Name: " + path);
    QVERIFY(!lines.filter(QRegularExpression("^  Stream #0:0")).isEmpty());
    QVERIFY2(text.contains(QFileInfo(path).fileName()), qPrintable(text));
    for (const QString& mention : mentions)
        QVERIFY2(text.contains(mention), qPrintable(mention + " missing from:\n" + text));
    // Asking twice gives the same text: nothing is left over from the first capture.
    QCOMPARE(decoder.GetFileInfoText(), text);
}

void TestDecoder::infoTextsOfTwoThreadsStayApart() {
    // FFmpeg's log callback is shared by the process; each capture must get its own lines.
    TFFDecoder first, second;
    QVERIFY(first.OpenFile(clips().mp4));
    QVERIFY(second.OpenFile(clips().avi));
    const QString firstText = first.GetFileInfoText(), secondText = second.GetFileInfoText();
    // Both threads add to the count, hence the atomic; 50 calls each run the two captures side by
    // side.
    std::atomic<int> mismatches = 0;
    auto repeat = [&](TFFDecoder& decoder, const QString& expected) {
        for (int i = 0; i < 50; ++i)
            mismatches += decoder.GetFileInfoText() != expected;
    };
    std::thread other([&] { repeat(second, secondText); });
    repeat(first, firstText);
    other.join();
    QCOMPARE(mismatches.load(), 0);
}

void TestDecoder::seekBackwardGivesKeyFrameAtOrBefore_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("positionUs");
    const struct {
        const char* name;
        QString path;
    } files[] = {{"mp4", clips().mp4}, {"avi", clips().avi}, {"mkv", clips().mkv}};
    // Frame 20 starts at 800000 µs; 799999 still lies in frame 19.
    for (const auto& file : files)
        for (qint64 at : {0, 500000, 799999, 800000, 1220000, 1960000})
            QTest::addRow("%s at %lld", file.name, at) << file.path << at;
}

void TestDecoder::seekBackwardGivesKeyFrameAtOrBefore() {
    QFETCH(QString, path);
    QFETCH(qint64, positionUs);
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(path));
    // Start from the far end, so that a seek that does not move shows.
    QVERIFY(decoder.Seek(SEEK_FLAG_BACKWARD, 1990000));
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));

    QVERIFY2(decoder.Seek(SEEK_FLAG_BACKWARD, positionUs), qPrintable(decoder.LastError()));
    QVERIFY2(decoder.DecodeVideoFrame(decoder.FirstVideoStream()), qPrintable(decoder.LastError()));
    QImage bitmap;
    QVERIFY(decoder.CopyFrameToBitmap(bitmap));
    // Example: 1220000 µs is 30.5 frames, truncated to 30, which is itself a key frame at 1200000
    // µs. 799999 µs gives frame 19 and key frame 10.
    const int frameAtPosition = int(positionUs * kFps / 1000000);
    const int keyFrame = frameAtPosition / kKeyInterval * kKeyInterval;
    QCOMPARE(std::lround(frame_number_of(bitmap)), keyFrame);
    QCOMPARE(decoder.FramePTS(), qint64(keyFrame) * 1000000 / kFps);
}

void TestDecoder::decodesOnToTheEnd_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("mp4") << clips().mp4;
    QTest::newRow("avi") << clips().avi;
}

void TestDecoder::decodesOnToTheEnd() {
    QFETCH(QString, path);
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(path));
    // 1.3 s is frame 32.5, so the seek lands on key frame 30. Decoding on then yields frames 30 to
    // 49 in order.
    QVERIFY(decoder.Seek(SEEK_FLAG_BACKWARD, 1300000));
    QImage bitmap;
    QVector<int> frames;
    while (decoder.DecodeVideoFrame(decoder.FirstVideoStream())) {
        QVERIFY(decoder.CopyFrameToBitmap(bitmap, QSize(64, 48)));
        const int n = int(std::lround(frame_number_of(bitmap)));
        QCOMPARE(decoder.FramePTS(), qint64(n) * 1000000 / kFps);
        frames << n;
    }
    QVector<int> expected;
    for (int n = 30; n < kFrames; ++n)
        expected << n;
    QCOMPARE(frames, expected);
    // Running out of pictures leaves error text, yet the decoder stays usable.
    QVERIFY(!decoder.LastError().isEmpty());
    // A seek after the end starts decoding again.
    QVERIFY(decoder.Seek(SEEK_FLAG_BACKWARD, 0));
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));
    QCOMPARE(decoder.FramePTS(), 0);
}

void TestDecoder::framePtsCountsFromTheStreamStart() {
    // MPEG-TS streams start well after zero.
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(clips().ts));
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));
    QCOMPARE(decoder.FramePTS(), 0);
    QImage bitmap;
    QVERIFY(decoder.CopyFrameToBitmap(bitmap));
    // The first picture decodes as frame 0 and has time 0, even though the stream's clock starts
    // later.
    QCOMPARE(std::lround(frame_number_of(bitmap)), 0);

    QVERIFY(decoder.Seek(SEEK_FLAG_BACKWARD, 1220000));
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));
    QVERIFY(decoder.CopyFrameToBitmap(bitmap));
    const long n = std::lround(frame_number_of(bitmap));
    // The exact key frame is not required here; any key frame at or before frame 30 passes, as
    // long as its time matches its number.
    QVERIFY2(n <= 30 && n % kKeyInterval == 0, qPrintable(QString::number(n)));
    QCOMPARE(decoder.FramePTS(), qint64(n) * 1000000 / kFps);
}

void TestDecoder::copyFrameToBitmapSizes() {
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(clips().mp4));
    QImage bitmap;
    QVERIFY(!decoder.CopyFrameToBitmap(bitmap));
    // 1.6 s is frame 40, a key frame, so every copy below shows frame 40.
    QVERIFY(decoder.Seek(SEEK_FLAG_BACKWARD, 1600000));
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));

    const QSize sizes[] = {QSize(356, 188), QSize(320, 240), QSize(1000, 700), QSize(7, 5)};
    for (const QSize size : sizes) {
        // The target starts as a 10 x 10 image, and the copy must replace it with the requested
        // size and opaque pixels.
        QImage scaled(10, 10, QImage::Format_ARGB32);
        QVERIFY(decoder.CopyFrameToBitmap(scaled, size));
        QCOMPARE(scaled.size(), size);
        QCOMPARE(qAlpha(scaled.pixel(size.width() / 2, size.height() / 2)), 255);
        QCOMPARE(std::lround(frame_number_of(scaled)), 40);
    }
    QVERIFY(decoder.CopyFrameToBitmap(bitmap));
    QCOMPARE(bitmap.size(), QSize(320, 240));
    QCOMPARE(std::lround(frame_number_of(bitmap)), 40);
    // A zero width is refused.
    QVERIFY(!decoder.CopyFrameToBitmap(bitmap, QSize(0, 188)));
}

void TestDecoder::convertsEveryFrameSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const quadrants::ClipSize& clip : quadrants::kSizes)
        QTest::newRow(clip.name) << quadrant_clips()[clip.name] << clip.size;
    // As displayed: turned back by the display matrix.
    for (const quadrants::TurnedClip& clip : quadrants::kTurned)
        QTest::newRow(clip.name) << quadrant_clips()[clip.name] << clip.shown;
}

void TestDecoder::convertsEveryFrameSize() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    TFFDecoder decoder;
    const QString fault = convert_checked(decoder, path, size);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestDecoder::oneDecoderThroughEveryFrameSize() {
    // From 4K down to 2 x 2 and back up: every picture after a larger or smaller one.
    TFFDecoder decoder;
    // The sizes reversed and then forwards again without repeating the first, so each conversion
    // follows a different size; for sizes A, B, C the order is C, B, A, B, C.
    QVector<quadrants::ClipSize> order(std::rbegin(quadrants::kSizes),
                                       std::rend(quadrants::kSizes));
    order += QVector<quadrants::ClipSize>(std::begin(quadrants::kSizes) + 1,
                                          std::end(quadrants::kSizes));
    for (const quadrants::ClipSize& clip : order) {
        const QString fault = convert_checked(decoder, quadrant_clips()[clip.name], clip.size);
        QVERIFY2(fault.isEmpty(), qPrintable(QString(clip.name) + ": " + fault));
    }
}

void TestDecoder::aKeptPictureIsNotOverwritten() {
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(clips().mp4));
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));
    QImage full, scaled;
    QVERIFY(decoder.CopyFrameToBitmap(full));
    QVERIFY(decoder.CopyFrameToBitmap(scaled, QSize(64, 48)));
    // QImage copies share data until written to. The decoder writing new pictures into full and
    // scaled must leave these copies at frame 0.
    const QImage keptFull = full, keptScaled = scaled;

    QVERIFY(decoder.Seek(SEEK_FLAG_BACKWARD, 1600000));
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));
    QVERIFY(decoder.CopyFrameToBitmap(full));
    QVERIFY(decoder.CopyFrameToBitmap(scaled, QSize(64, 48)));
    QCOMPARE(std::lround(frame_number_of(full)), 40);
    QCOMPARE(std::lround(frame_number_of(scaled)), 40);
    QCOMPARE(std::lround(frame_number_of(keptFull)), 0);
    QCOMPARE(std::lround(frame_number_of(keptScaled)), 0);
}

void TestDecoder::relativeNameStartingWithADash() {
    const QString name = "-dash \"name\".avi";
    QVERIFY(QFile::copy(clips().avi, clips().folder + "/" + name));
    const QString previous = QDir::currentPath();
    // The name is opened relative to the current folder. It begins with a dash and holds quotes.
    QVERIFY(QDir::setCurrent(clips().folder));
    TFFDecoder decoder;
    const bool opened = decoder.OpenFile(name);
    // The current folder is restored before the check, since a failed QVERIFY returns at once.
    QDir::setCurrent(previous);
    QVERIFY2(opened, qPrintable(decoder.LastError()));
    QCOMPARE(decoder.FileName(), name);
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));
    QVERIFY(decoder.GetFileInfoText().contains(name));
}

void TestDecoder::timesReadFromThePictures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("containerUs"); // -1: not compared
    QTest::addColumn<bool>("ownTimes");
    // The raw stream's length is only a guess from its bit rate; MPEG-PS's estimate from its
    // last timestamps leaves out the last picture.
    QTest::newRow("raw MPEG-2") << clips().raw << qint64(2000000) << false;
    QTest::newRow("MPEG-PS") << clips().ps << qint64(-1) << true;
    QTest::newRow("sound a second longer") << clips().longSound << qint64(3000000) << true;
    QTest::newRow("MPEG-TS, whose clock starts late") << clips().ts << qint64(-1) << true;
}

void TestDecoder::timesReadFromThePictures() {
    QFETCH(QString, path);
    QFETCH(qint64, containerUs);
    QFETCH(bool, ownTimes);
    TFFDecoder decoder;
    QVERIFY2(decoder.OpenFile(path), qPrintable(decoder.LastError()));
    const TVideoStreamInfo video = decoder.GetVideoStreamInfo();
    // The video duration is 2 s in every row, even where the container reports 3 s because of the
    // longer sound.
    QCOMPARE(video.Duration, 2000000);
    QCOMPARE(video.OwnTimes, ownTimes);
    // The first picture's time as ffprobe gives it; a raw stream's pictures count from 0.
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=start_time", "-of", "default=nw=1:nk=1", path});
    probe.waitForFinished();
    const QByteArray start = probe.readAllStandardOutput().split('\n').value(0);
    // With its own times, the start time must match ffprobe's, converted to microseconds.
    QCOMPARE(video.StartTime, ownTimes ? std::llround(start.toDouble() * 1e6) : 0);
    if (containerUs >= 0)
        QVERIFY(std::abs(decoder.GetFileStreamInfo().Duration - containerUs) < 50000);
    // Measuring reads the file anew: the decoder still starts at the first picture.
    QVERIFY(decoder.DecodeVideoFrame(decoder.FirstVideoStream()));
    QImage bitmap;
    QVERIFY(decoder.CopyFrameToBitmap(bitmap));
    QCOMPARE(std::lround(frame_number_of(bitmap)), 0);
}

void TestDecoder::inputSeekLetsTheProgramDecodeThePosition_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("positionUs");
    QTest::addColumn<bool>("seeks"); // else the program decodes from the beginning
    QTest::newRow("near the start") << clips().mp4 << qint64(900000) << false;
    QTest::newRow("MP4") << clips().mp4 << qint64(1600000) << true;
    QTest::newRow("Matroska") << clips().mkv << qint64(1600000) << true;
    QTest::newRow("MPEG-TS") << clips().ts << qint64(1600000) << true;
    QTest::newRow("MPEG-PS") << clips().ps << qint64(1600000) << true;
    QTest::newRow("FLV without index") << clips().flv << qint64(1600000) << true;
    // A seek to 0.6 s lands in the first group of pictures, whose next key frame (2.48 s)
    // comes after the position; one second earlier is before the start.
    QTest::newRow("MPEG-TS, key frames 2.48 s apart")
        << clips().longGop << qint64(1600000) << false;
    QTest::newRow("raw stream") << clips().raw << qint64(1600000) << false;
}

void TestDecoder::inputSeekLetsTheProgramDecodeThePosition() {
    QFETCH(QString, path);
    QFETCH(qint64, positionUs);
    QFETCH(bool, seeks);
    TFFDecoder decoder;
    QVERIFY2(decoder.OpenFile(path), qPrintable(decoder.LastError()));
    // 0 means no input seek, so the program decodes from the beginning.
    const int64_t seek = decoder.InputSeekBefore(positionUs);
    if (!seeks) {
        QCOMPARE(seek, 0);
        return;
    }
    // A second before the position; the file's clock starts at or before the first picture.
    QVERIFY2(seek >= positionUs - 1500000 &&
                 seek <= decoder.GetVideoStreamInfo().StartTime + positionUs - 1000000,
             qPrintable(QString::number(seek)));
}

void TestDecoder::pictureInfo_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("colours"); // matrix, primaries, transfer
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<bool>("rgb");
    QTest::addColumn<bool>("interlaced");
    const QString folder = fixtures::temp_folder("pictures");
    // Each clip is 0.2 s of a 64 x 48 test pattern, passed through the given filters and encoded
    // with the given arguments.
    const auto clip = [&](const QString& name, const QString& filters, const QStringList& codec) {
        const QString path = folder + "/" + name;
        fixtures::run_ffmpeg(
            QStringList{"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=0.2," + filters} + codec +
            QStringList{path});
        return path;
    };
    QTest::newRow("untagged") << clips().mp4 << "unknown unknown unknown" << false << false
                              << false;
    QTest::newRow("BT.709 full range")
        << clip("full.mp4", "scale=out_color_matrix=bt709:out_range=pc,format=yuvj420p",
                {"-c:v", "libx264", "-colorspace", "bt709", "-color_primaries", "bt709",
                 "-color_trc", "bt709"})
        << "bt709 bt709 bt709" << true << false << false;
    QTest::newRow("PQ") << clip("pq.mkv", "format=yuv420p10le",
                                {"-c:v", "libx264", "-colorspace", "bt2020nc", "-color_primaries",
                                 "bt2020", "-color_trc", "smpte2084", "-color_range", "tv"})
                        << "bt2020nc bt2020 smpte2084" << false << false << false;
    QTest::newRow("RGB") << clip("rgb.mkv", "format=rgb24", {"-c:v", "png"})
                         << "unknown unknown unknown" << true << true << false;
    QTest::newRow("interlaced MPEG-2")
        << clip("interlaced.vob", "tinterlace=mode=interleave_top,setfield=tff",
                {"-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", "1"})
        << "unknown unknown unknown" << false << false << true;
}

void TestDecoder::pictureInfo() {
    QFETCH(QString, path);
    QFETCH(QString, colours);
    QFETCH(bool, fullRange);
    QFETCH(bool, rgb);
    QFETCH(bool, interlaced);
    TFFDecoder decoder;
    QVERIFY2(decoder.OpenFile(path), qPrintable(decoder.LastError()));
    const TPictureInfo info = decoder.GetPictureInfo();
    QCOMPARE(QStringList({info.ColorSpace, info.ColorPrimaries, info.ColorTransfer}).join(' '),
             colours);
    QCOMPARE(info.FullRange, fullRange);
    QCOMPARE(info.Rgb, rgb);
    QCOMPARE(info.Interlaced, interlaced);
}

// The search for a picture of the rising-brightness clips, frame `k` at 25 per second: the
// first picture from a quarter frame before it or the last one up to a quarter frame after.
struct Wanted {
    int64_t from, to;
    bool last;
};

Wanted wanted(int k, bool last) {
    return {k * 40000 - 10000, k * 40000 + 10000, last};
}

// Seeks before the picture the way the previews do and searches on to it.
TFFDecoder::Search sought(TFFDecoder& decoder, const Wanted& w) {
    // When AimAt returns true the decoder reaches the target by decoding on from where it is.
    // Otherwise the target stays set, as AimedAt shows in searchDecodesOnWhereThatIsQuicker, and a
    // backward seek, clamped to 0, comes first. INT_MAX puts no limit on the number of pictures.
    if (decoder.AimAt(w.from, w.to, w.last))
        return decoder.DecodeTowards(INT_MAX);
    if (!decoder.Seek(SEEK_FLAG_BACKWARD, std::max<int64_t>(0, w.from)))
        return TFFDecoder::Search::Ended;
    return decoder.DecodeTowards(INT_MAX);
}

long shown_frame(TFFDecoder& decoder) {
    QImage bitmap;
    // -1 when there is no picture to copy.
    return decoder.CopyFrameToBitmap(bitmap) ? std::lround(frame_number_of(bitmap)) : -1;
}

void TestDecoder::searchFindsThePicture_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("last");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("shown");
    const struct {
        const char* name;
        QString path;
    } files[] = {{"mp4", clips().mp4},
                 {"avi", clips().avi},
                 {"mkv", clips().mkv},
                 {"ts", clips().ts},
                 {"flv", clips().flv}};
    // Key frames at 0, 10, 20 ...; the mp4, mkv, ts and flv have B pictures.
    for (const auto& file : files) {
        for (int k : {0, 9, 10, 23, 49}) {
            QTest::addRow("%s first from %d", file.name, k) << file.path << k << false << true << k;
            QTest::addRow("%s last up to %d", file.name, k) << file.path << k << true << true << k;
        }
        // Past the end: the last picture is the one shown there, but none comes from there.
        QTest::addRow("%s last up to 60", file.name) << file.path << 60 << true << true << 49;
        QTest::addRow("%s first from 60", file.name) << file.path << 60 << false << false << 49;
    }
}

void TestDecoder::searchFindsThePicture() {
    QFETCH(QString, path);
    QFETCH(int, frame);
    QFETCH(bool, last);
    QFETCH(bool, found);
    QFETCH(int, shown);
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(path));
    // From the far end, so that a search that does not seek shows.
    QCOMPARE(sought(decoder, wanted(45, false)), TFFDecoder::Search::Found);
    const TFFDecoder::Search result = sought(decoder, wanted(frame, last));
    QCOMPARE(result, found ? TFFDecoder::Search::Found : TFFDecoder::Search::Ended);
    QCOMPARE(shown_frame(decoder), shown);
    QCOMPARE(decoder.FramePTS(), qint64(shown) * 40000);
    // Holds must agree with the search result for the same window and rule.
    QCOMPARE(decoder.Holds(wanted(frame, last).from, wanted(frame, last).to, last), found);
}

void TestDecoder::searchDecodesOnWhereThatIsQuicker_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("last");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("decodesOn");
    QTest::addColumn<int>("pictures"); // that it takes from there at most
    // From frame 12; key frames at 10 and 20.
    for (bool last : {false, true}) {
        const char* rule = last ? "last" : "first";
        // Under the last rule, a picture is known to be the last one up to a time only when the
        // next picture has been decoded, which costs one more.
        const int peek = last ? 1 : 0; // the last one up to a time shows when the next comes
        QTest::addRow("mp4 %s: the same", rule) << clips().mp4 << last << 12 << true << 0;
        QTest::addRow("mp4 %s: one ahead", rule) << clips().mp4 << last << 13 << true << 1 + peek;
        QTest::addRow("mp4 %s: 7 ahead", rule) << clips().mp4 << last << 19 << true << 7 + peek;
        // Frame 21 lies past key frame 20 and frame 11 lies behind the current picture; in both
        // cases a seek is preferred.
        QTest::addRow("mp4 %s: past a key frame", rule) << clips().mp4 << last << 21 << false << 0;
        QTest::addRow("mp4 %s: one back", rule) << clips().mp4 << last << 11 << false << 0;
        QTest::addRow("avi %s: 7 ahead", rule) << clips().avi << last << 19 << true << 7 + peek;
        QTest::addRow("avi %s: past a key frame", rule) << clips().avi << last << 21 << false << 0;
        // MPEG-TS has no index: within a second ahead it is decoded on, further on sought.
        QTest::addRow("ts %s: 6 ahead", rule) << clips().ts << last << 18 << true << 6 + peek;
        QTest::addRow("ts %s: 28 ahead", rule) << clips().ts << last << 40 << false << 0;
    }
}

void TestDecoder::searchDecodesOnWhereThatIsQuicker() {
    QFETCH(QString, path);
    QFETCH(bool, last);
    QFETCH(int, next);
    QFETCH(bool, decodesOn);
    QFETCH(int, pictures);
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(path));
    QCOMPARE(sought(decoder, wanted(12, last)), TFFDecoder::Search::Found);
    const Wanted w = wanted(next, last);
    QCOMPARE(decoder.AimAt(w.from, w.to, w.last), decodesOn);
    // AimAt records the target whether or not it decodes on.
    QVERIFY(decoder.AimedAt(w.from, w.to, w.last));
    if (!decodesOn)
        return;
    // The picture limit is the most the search may take. Example: frame 13 under the last rule
    // needs 13 and 14, so 2 pictures.
    QCOMPARE(decoder.DecodeTowards(pictures), TFFDecoder::Search::Found);
    QCOMPARE(shown_frame(decoder), next);
    QCOMPARE(decoder.FramePTS(), qint64(next) * 40000);
    // Reaching the picture clears the aim.
    QVERIFY(!decoder.AimedAt(w.from, w.to, w.last));
}

void TestDecoder::searchFindsTheLastPictureBeforeAGap() {
    // Picture 23 is shown from 0.92 s, picture 24 from 1.28 s. The search passes over
    // picture 23 without decoding it, then has to come back for it.
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(clips().gap));
    // The window 990000 to 1010000 falls in the gap; the last picture up to it is 23 at 0.92 s.
    QCOMPARE(sought(decoder, wanted(25, true)), TFFDecoder::Search::Found);
    QCOMPARE(shown_frame(decoder), 23);
    QCOMPARE(decoder.FramePTS(), 920000);
    // One frame on is still in the gap: the same picture, decoded on.
    const Wanted on = wanted(26, true);
    // Frame 26, at 1.04 s, is still before 1.28 s, so decoding on is allowed and gives picture 23
    // again.
    QVERIFY(decoder.AimAt(on.from, on.to, on.last));
    QCOMPARE(decoder.DecodeTowards(INT_MAX), TFFDecoder::Search::Found);
    QCOMPARE(shown_frame(decoder), 23);
    // The first picture from there is the one after the gap.
    QCOMPARE(sought(decoder, wanted(25, false)), TFFDecoder::Search::Found);
    QCOMPARE(shown_frame(decoder), 24);
    QCOMPARE(decoder.FramePTS(), 1280000);
}

void TestDecoder::picturesWithoutTimesAreCounted() {
    TFFDecoder decoder;
    QVERIFY(decoder.OpenFile(clips().rawH264));
    // The raw H.264 stream has no times of its own, so picture times come from counting, 40000 µs
    // per picture.
    QVERIFY(!decoder.GetVideoStreamInfo().OwnTimes);
    // Counted from the beginning, where the previews seek in such a stream.
    for (int k : {23, 40, 5}) {
        const Wanted w = wanted(k, false);
        if (!decoder.AimAt(w.from, w.to, w.last))
            QVERIFY(decoder.Seek(SEEK_FLAG_BACKWARD, 0));
        QCOMPARE(decoder.DecodeTowards(INT_MAX), TFFDecoder::Search::Found);
        QCOMPARE(shown_frame(decoder), k);
        QCOMPARE(decoder.FramePTS(), qint64(k) * 40000);
    }
}

// Sharp colour edges, where packing with halved colour resolution goes wrong by far more than
// the tolerance, at even and odd sizes.
void TestDecoder::packedPicturesKeepTheirColours_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("stripe"); // pixels
    QTest::newRow("columns of one pixel") << QSize(64, 48) << 1;
    QTest::newRow("odd size, stripes of three") << QSize(333, 187) << 3;
}

void TestDecoder::packedPicturesKeepTheirColours() {
    QFETCH(QSize, size);
    QFETCH(int, stripe);
    // The colour index (x / stripe + y / 8) % 4 changes with every stripe across the picture and
    // every 8 rows down it, so neighbouring pixels differ sharply.
    const QRgb colours[] = {qRgb(230, 20, 20), qRgb(20, 20, 230), qRgb(20, 200, 40),
                            qRgb(250, 250, 250)};
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, colours[(x / stripe + y / 8) % 4]);
    const QImage unpacked = ffjpeg::unpack(ffjpeg::pack(picture));
    QCOMPARE(unpacked.size(), size);
    QCOMPARE(unpacked.format(), QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = unpacked.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    // Up to 24 levels per channel are allowed.
    QVERIFY2(worst <= 24, qPrintable(QString("off by %1").arg(worst)));
}

void TestDecoder::packedGarbageIsNoPicture() {
    // An empty image packs to no bytes, and empty or unreadable bytes unpack to a null image.
    QVERIFY(ffjpeg::pack(QImage()).isEmpty());
    QVERIFY(ffjpeg::unpack(QByteArray()).isNull());
    QVERIFY(ffjpeg::unpack(QByteArray("not a picture at all")).isNull());
}

// QTEST_GUILESS_MAIN starts only a QCoreApplication; nothing here uses widgets.
QTEST_GUILESS_MAIN(TestDecoder)
#include "test_decoder.moc"
