/*
 * Checks the text of output options that assembly_output_options builds from the assembly settings
 * and the decoder's facts about the source, and the rectangle crop_cut picks. Each data row starts
 * from example_source and example_settings, plain or custom, and changes a few fields. s is
 * reused, so a row inherits the changes of the rows before it until s is reassigned. The options
 * string is compared whole, so the order of options, their spaces and the order of filters inside
 * -vf and -af are all part of what is checked. A custom padded size whose typed text is not a
 * number must throw std::invalid_argument.
 */
#include "settings/output_rules.h"

#include <QTest>
#include <stdexcept>

// Registered so that both structs can be QTest data columns.
Q_DECLARE_METATYPE(SourceFacts)
Q_DECLARE_METATYPE(AssemblySettings)

class TestRulesAssembly : public QObject {
    Q_OBJECT

  private slots:
    void assembly_data();
    void assembly();
    void assemblyRefusesNonNumberPadSizes_data();
    void assemblyRefusesNonNumberPadSizes();
    void cropCut_data();
    void cropCut();
};

namespace {

// The decoder's description of an MPEG-4 AVI with PCM sound.
const QString MPEG4_AVI =
    "File Name: /videos/clip.avi\nFormat Name: avi\nFormat Long Name: AVI (Audio Video "
    "Interleaved)\nDuration: 00:00:10.00, start: 0.000000, bitrate: 1600 kb/s\n  Stream #0:0: "
    "Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 640x480, 25 fps\n  Stream "
    "#0:1: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, stereo, s16, 1411 kb/s\n";

// The complete example: clip.avi, MPEG-4 at 25 per second, 640 x 480, video bit rate 1500000
// of 1600000, stereo.
SourceFacts example_source() {
    SourceFacts f;
    f.infoText = MPEG4_AVI;
    f.rateNum = 25;
    f.rateDen = 1;
    f.channels = 2;
    f.width = 640;
    f.height = 480;
    f.videoBitRate = 1500000;
    f.fileBitRate = 1600000;
    return f;
}

// Only the picture size differs from the example source, which keeps its MPEG-4 AVI description
// and bit rates.
SourceFacts sized(int width, int height) {
    SourceFacts f = example_source();
    f.width = width;
    f.height = height;
    return f;
}

// Reverse Sound, volume 150, motion 200, frame size Original, clip.avi to rev.avi.
AssemblySettings example_settings() {
    AssemblySettings s;
    s.sound = SoundSource::Reverse;
    s.changeVolume = true;
    s.volume = 150;
    s.changeMotion = true;
    s.motion = 200;
    s.sourcePath = "/videos/clip.avi";
    s.outputPath = "/videos/rev.avi";
    return s;
}

// Only the codec options: no filter (and no sound to pad), clip.avi to `output`.
AssemblySettings plain(const QString& output) {
    AssemblySettings s;
    s.sound = SoundSource::Mute;
    s.sourcePath = "/videos/clip.avi";
    s.outputPath = output;
    return s;
}

// The typed texts are set from the numbers so that they agree. assemblyRefusesNonNumberPadSizes
// overwrites them to show that the texts are what get checked.
AssemblySettings custom(const QString& output, int width, int height, bool pad) {
    AssemblySettings s = plain(output);
    s.frameSize = FrameSizeMode::Custom;
    s.customWidth = width;
    s.customHeight = height;
    s.customWidthText = QString::number(width);
    s.customHeightText = QString::number(height);
    s.pad = pad;
    return s;
}

// The colour description given for a source that tells none.
const QString UNTAGGED =
    " -colorspace unknown -color_primaries unknown -color_trc unknown -color_range tv";
// AVI's sound, which starts with the pictures.
const QString AVI_SOUND = " -c:a pcm_s16le";
// RealVideo's pictures kept under 64 kB at 25 per second.
const QString RM_CAP = " -maxrate 12000000 -bufsize 480000";

} // namespace

void TestRulesAssembly::assembly_data() {
    QTest::addColumn<AssemblySettings>("settings");
    QTest::addColumn<SourceFacts>("source");
    QTest::addColumn<QString>("expected");

    const SourceFacts source = example_source();
    AssemblySettings s = example_settings();
    // avi to avi with a video bit rate at most the file's copies -b:v 1500000. Motion 200 gives
    // setpts=0.5*PTS and volume 150 gives volume=1.5. Reversed sound adds apad before the volume.
    QTest::newRow("complete example") << s << source
                                      << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND +
                                             UNTAGGED + " -vf setpts=0.5*PTS -af apad,volume=1.5";
    // Another extension drops -b:v for -q:v 0, and mp4 gets no PCM sound option.
    s.outputPath = "/videos/rev.mp4";
    QTest::newRow("complete example to mp4")
        << s << source
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + UNTAGGED + " -vf setpts=0.5*PTS -af apad,volume=1.5";
    s = example_settings();
    s.sound = SoundSource::Mute;
    // Mute drops apad but still writes the volume filter.
    QTest::newRow("mute keeps the sound filters")
        << s << source
        << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED +
               " -vf setpts=0.5*PTS -af volume=1.5";

    s = plain("/videos/rev.avi");
    s.changeTempo = true;
    s.tempo = 700;
    QTest::newRow("tempo 700, motion unchanged")
        << s << source
        << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED +
               " -af atempo=2,atempo=2,atempo=2,atempo=1.5";
    // 1000 is above the limit and is treated as 800.
    s.tempo = 1000;
    QTest::newRow("tempo above 800 as 800")
        << s << source
        << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED +
               " -af atempo=2,atempo=2,atempo=2,atempo=2";
    s.tempo = 100;
    s.changeMotion = true;
    s.motion = 700;
    // Motion 700 gives 1/7, written as 0.14. Tempo 100 adds no atempo.
    QTest::newRow("motion 700, tempo 100")
        << s << source
        << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED + " -vf setpts=0.14*PTS";
    s.motion = 100;
    // Motion 100 adds no -vf even with Change To set.
    QTest::newRow("Change To with 100")
        << s << source << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED;
    s = plain("/videos/rev.avi");
    s.tempo = 300;
    s.motion = 300;
    // Without the Change To flags the values are ignored.
    QTest::newRow("values without Change To")
        << s << source << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED;
    s = plain("/videos/rev.avi");
    s.changeVolume = true;
    // Unlike motion, volume 100 with its flag set still writes volume=1.
    QTest::newRow("volume 100") << s << source
                                << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED +
                                       " -af volume=1";
    s.volume = 50;
    s.changeTempo = true;
    s.tempo = 300;
    // Tempo 300 gives atempo=2,atempo=1.5 (2 × 1.5 = 3), placed after the volume.
    QTest::newRow("volume before tempo") << s << source
                                         << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND +
                                                UNTAGGED + " -af volume=0.5,atempo=2,atempo=1.5";

    SourceFacts unknownRate = source;
    unknownRate.videoBitRate = 0;
    // A video bit rate that is 0, -1 or above the file's rate is not copied, and -q:v 0 is used
    // instead.
    QTest::newRow("same extension, unknown video bit rate")
        << plain("/videos/rev.avi") << unknownRate
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + AVI_SOUND + UNTAGGED;
    unknownRate.videoBitRate = -1;
    QTest::newRow("same extension, video bit rate -1")
        << plain("/videos/rev.avi") << unknownRate
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + AVI_SOUND + UNTAGGED;
    SourceFacts aboveFile = source;
    aboveFile.videoBitRate = 1600001;
    QTest::newRow("video bit rate above the file's")
        << plain("/videos/rev.avi") << aboveFile
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + AVI_SOUND + UNTAGGED;
    s = plain("/videos/REV.AVI");
    s.sourcePath = "/videos/clip.Avi";
    // REV.AVI and clip.Avi count as the same extension, so the bit rate is still copied.
    QTest::newRow("extensions compared lower-cased")
        << s << source << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED;

    s = custom("/videos/rev.ogv", 320, 240, false);
    s.sourcePath = "/videos/clip.ogv";
    // Here ogv gets neither a codec, a size nor -q:a, although the custom size is set.
    QTest::newRow("ogv to ogv: no size, no -q:a") << s << source << " -y -b:v 1500000" + UNTAGGED;
    QTest::newRow("avi to ogv") << custom("/videos/rev.ogv", 320, 240, true) << source
                                << " -y -q:v 0 -q:a 0" + UNTAGGED;

    // RealMedia sizes are raised to multiples of 4, so 642x362 becomes 644:364 and 640x480 needs
    // no scale. RM_CAP is always added for rm.
    QTest::newRow("rm, Original 642x362")
        << plain("/videos/rev.rm") << sized(642, 362)
        << " -y -c:v rv20 -q:v 0 -q:a 0" + RM_CAP + UNTAGGED + " -aspect 644:364 -vf scale=644:364";
    QTest::newRow("rm, Original 640x480") << plain("/videos/rev.rm") << sized(640, 480)
                                          << " -y -c:v rv20 -q:v 0 -q:a 0" + RM_CAP + UNTAGGED;
    QTest::newRow("Original, even sizes kept in mp4")
        << plain("/videos/rev.mp4") << sized(1280, 720)
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + UNTAGGED;

    // Without padding, odd custom sizes are raised to even in mp4: 641x481 becomes 642:482.
    QTest::newRow("Custom without padding")
        << custom("/videos/rev.mp4", 641, 481, false) << source
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + UNTAGGED + " -aspect 642:482 -vf scale=642:482";
    // 1920/800 = 2.4 is wider than 640/480, so the width is filled and black bars go above and
    // below.
    QTest::newRow("Custom with padding, fit the width")
        << custom("/videos/rev.mp4", 640, 480, true) << sized(1920, 800)
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + UNTAGGED +
               " -aspect 640:480 -vf scale=640:640/(iw/ih),pad=640:480:0:(oh-ow/(iw/ih))/2:black";
    // 640/480 is narrower than 1280/720, so the height is filled and the bars go at the sides.
    QTest::newRow("Custom with padding, fit the height")
        << custom("/videos/rev.mp4", 1280, 720, true) << sized(640, 480)
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + UNTAGGED +
               " -aspect 1280:720 -vf scale=720*(iw/ih):720,pad=1280:720:(ow-oh*(iw/ih))/2:0:black";
    // Equal proportions need only a scale, with no pad.
    QTest::newRow("Custom with padding, same proportion")
        << custom("/videos/rev.mp4", 1280, 960, true) << sized(640, 480)
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + UNTAGGED + " -aspect 1280:960 -vf scale=1280:960";
    // 642/640 > 481/480 as typed, though the adjusted 644/640 < 484/480.
    QTest::newRow("padding ratios from the typed sizes")
        << custom("/videos/rev.rm", 642, 481, true) << sized(640, 480)
        << " -y -c:v rv20 -q:v 0 -q:a 0" + RM_CAP + UNTAGGED +
               " -aspect 644:484 -vf scale=484*(iw/ih):484,pad=644:484:(ow-oh*(iw/ih))/2:0:black";
    // Padding also raises odd sizes to even, and avi keeps its copied bit rate and PCM sound.
    QTest::newRow("padding makes odd sizes even")
        << custom("/videos/rev.avi", 641, 481, true) << sized(640, 480)
        << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED +
               " -aspect 642:482 -vf scale=642:642/(iw/ih),pad=642:482:0:(oh-ow/(iw/ih))/2:black";

    // The output's video codec decides whether the colours are described or converted.
    SourceFacts hd = sized(1280, 720);
    // A bt709 source: each row below shows whether the output codec gets these tags as they are or
    // gets a matrix conversion to bt601.
    hd.picture.matrix = hd.picture.primaries = hd.picture.transfer = "bt709";
    const QString bt709 =
        " -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv";
    // After the conversion only the matrix is declared as bt470bg; the primaries and transfer stay
    // bt709.
    const QString toBt601 =
        " -colorspace bt470bg -color_primaries bt709 -color_trc bt709 -color_range tv";
    const QString convert =
        "scale=in_color_matrix=bt709:out_color_matrix=bt601:flags=accurate_rnd+full_chroma_int";
    s = plain("/videos/rev.ts");
    s.containerVideoCodec = "mpeg2video";
    QTest::newRow("ts: MPEG-2 by the container, described")
        << s << hd << " -y -q:v 0 -q:a 0" + bt709;
    s = plain("/videos/rev.mpg");
    s.containerVideoCodec = "mpeg1video";
    QTest::newRow("mpg: MPEG-1 by the container, converted")
        << s << hd << " -y -q:v 0 -q:a 0" + toBt601 + " -vf " + convert;
    s = plain("/videos/rev.mov");
    s.containerVideoCodec = "h264";
    QTest::newRow("mov: H.264 by the container, described")
        << s << hd << " -y -q:v 0 -q:a 0" + bt709;
    s = plain("/videos/rev.mp4");
    s.containerVideoCodec = "h264";
    // The source's codec named in infoText (mpeg4 here) wins over the container's h264, so mpeg4's
    // conversion applies.
    QTest::newRow("mp4: the named mpeg4 before the container's H.264")
        << s << hd << " -y -c:v mpeg4 -q:v 0 -q:a 0" + toBt601 + " -vf " + convert;
    SourceFacts hd264 = hd;
    // With h264 named in the description, libx264 is chosen and the bt709 tags are kept.
    hd264.infoText = "  Stream #0:0: Video: h264 (High), yuv420p, 1280x720";
    QTest::newRow("mp4: the named libx264")
        << s << hd264 << " -y -c:v libx264 -q:v 0 -q:a 0" + bt709;
    s = custom("/videos/rev.rm", 642, 362, false);
    // The conversion is added to the same -vf after the size scale, separated by a comma.
    QTest::newRow("conversion after the size")
        << s << hd
        << " -y -c:v rv20 -q:v 0 -q:a 0" + RM_CAP + toBt601 +
               " -aspect 644:364 -vf scale=644:364," + convert;

    s = example_settings();
    s.outputPath = "/videos/rev.mp4";
    // The cut is right minus left and bottom minus top, 641x361, which mp4 raises to 642:362. It
    // comes after setpts in the -vf chain.
    s.frameSize = FrameSizeMode::Crop;
    s.cropLeft = 100;
    s.cropTop = 50;
    s.cropRight = 741;
    s.cropBottom = 411;
    QTest::newRow("Crop after the motion piece")
        << s << source
        << " -y -c:v mpeg4 -q:v 0 -q:a 0" + UNTAGGED +
               " -vf setpts=0.5*PTS,crop=642:362:100:50 -af apad,volume=1.5";
    s.outputPath = "/videos/rev.avi";
    QTest::newRow("Crop kept odd in avi")
        << s << source
        << " -y -c:v mpeg4 -b:v 1500000 -q:a 0" + AVI_SOUND + UNTAGGED +
               " -vf setpts=0.5*PTS,crop=641:361:100:50 -af apad,volume=1.5";
}

void TestRulesAssembly::assembly() {
    QFETCH(AssemblySettings, settings);
    QFETCH(SourceFacts, source);
    QFETCH(QString, expected);
    // The whole string must match, including its leading space.
    QCOMPARE(assembly_output_options(settings, source), expected);
}

void TestRulesAssembly::assemblyRefusesNonNumberPadSizes_data() {
    QTest::addColumn<QString>("widthText");
    QTest::addColumn<QString>("heightText");
    QTest::newRow("empty width") << ""
                                 << "480";
    QTest::newRow("letters in the height") << "640"
                                           << "48o";
}

void TestRulesAssembly::assemblyRefusesNonNumberPadSizes() {
    QFETCH(QString, widthText);
    QFETCH(QString, heightText);
    // The numeric fields hold valid sizes, so only the texts cause the throw.
    AssemblySettings s = custom("/videos/rev.mp4", 640, 480, true);
    s.customWidthText = widthText;
    s.customHeightText = heightText;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, assembly_output_options(s, sized(640, 480)));
}

// The crop area (left, top, right, bottom as the crop dialog holds them) and the rectangle the
// crop filter cuts for the output, or none.
void TestRulesAssembly::cropCut_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<int>>("area");
    QTest::addColumn<QList<int>>("cut"); // x, y, width, height; empty: not cropped
    QTest::newRow("even sizes in mp4")
        << "/videos/rev.mp4" << QList<int>{100, 50, 741, 411} << QList<int>{100, 50, 642, 362};
    QTest::newRow("odd sizes kept in an MPEG-4 avi")
        << "/videos/rev.avi" << QList<int>{100, 50, 741, 411} << QList<int>{100, 50, 641, 361};
    // 319 − 310 = 9 is raised to 12 and 239 to 240, the next multiples of 4.
    QTest::newRow("multiples of 4 in RealMedia")
        << "/videos/rev.rm" << QList<int>{310, 0, 319, 239} << QList<int>{310, 0, 12, 240};
    // Equal corners give a 0x0 cut, which is still a cut and not none.
    QTest::newRow("one column and row selected: nothing left")
        << "/videos/rev.mp4" << QList<int>{319, 239, 319, 239} << QList<int>{319, 239, 0, 0};
    // No cut is given for ogv.
    QTest::newRow("a format outside the output list keeps the whole picture")
        << "/videos/rev.ogv" << QList<int>{100, 50, 741, 411} << QList<int>{};
}

void TestRulesAssembly::cropCut() {
    QFETCH(QString, output);
    QFETCH(QList<int>, area);
    QFETCH(QList<int>, cut);
    AssemblySettings s = example_settings();
    s.outputPath = output;
    s.frameSize = FrameSizeMode::Crop;
    s.cropLeft = area[0];
    s.cropTop = area[1];
    s.cropRight = area[2];
    s.cropBottom = area[3];
    const std::optional<CropCut> found = crop_cut(s, example_source());
    QCOMPARE(found.has_value(), !cut.isEmpty());
    if (found)
        QCOMPARE((QList<int>{found->x, found->y, found->width, found->height}), cut);
    // The same area with Original size gives no cut.
    s.frameSize = FrameSizeMode::Original;
    QVERIFY(!crop_cut(s, example_source()));
}

// Only option text is built, so no QApplication is created.
QTEST_APPLESS_MAIN(TestRulesAssembly)
#include "test_rules_assembly.moc"
