/*
 * Tests the output rules that match a video's rate and picture size to what each output codec can
 * hold. The first pair of slots checks the rate a codec writes and how often each picture repeats,
 * the next checks the message that refuses an output, then come the timing options per container,
 * the whole option text of the assembly and the picture facts the pre-check receives. The helpers
 * in the anonymous namespace fill the three settings structures with fixed defaults, so each row
 * names only what it varies.
 */
#include "settings/codec_limit_rules.h"
#include "settings/output_rules.h"

#include <QTest>

// Registered so the three structures can be table columns and can be fetched by QFETCH.
Q_DECLARE_METATYPE(OutputPictures)
Q_DECLARE_METATYPE(AssemblySettings)
Q_DECLARE_METATYPE(SourceFacts)

class TestRulesCodecLimits : public QObject {
    Q_OBJECT

  private slots:
    // Each _data slot fills the table that its twin then runs row by row.
    void carriedRates_data();
    void carriedRates();
    void refusals_data();
    void refusals();
    void timing_data();
    void timing();
    void assemblyText_data();
    void assemblyText();
    void outputPictures_data();
    void outputPictures();
};

namespace {

// Builds the codec-check input at 320 x 240 with 250 frames unless a row gives other values, and
// the rate is the fraction num/den.
OutputPictures pictures(const char* extension, const char* codec, int num, int den, int width = 320,
                        int height = 240, int64_t frames = 250) {
    OutputPictures p;
    p.extension = extension;
    p.videoCodec = codec;
    p.rate = {num, den};
    p.width = width;
    p.height = height;
    p.frames = frames;
    return p;
}

// KEEP ends every rate refusal, and SMALLER ends the size refusals of MPEG-1, MPEG-4 and
// RealVideo, while MPEG-2 size refusals end differently.
const QString KEEP = " Please save it as .mp4 or .mkv to keep every picture.";
const QString SMALLER = " Please save it as .mkv to keep its size, or choose a smaller frame size.";

// Only the output path and the container's video codec vary between rows, and every other assembly
// setting stays at its default.
AssemblySettings settings_for(const QString& output, const QString& containerCodec) {
    AssemblySettings s;
    s.sourcePath = "/videos/clip.mp4";
    s.outputPath = output;
    s.containerVideoCodec = containerCodec;
    return s;
}

// The channel count is fixed at 2, and the size defaults to 640 x 480, the size the info texts
// below name.
SourceFacts source_of(const QString& info, int num, int den, int width = 640, int height = 480) {
    SourceFacts f;
    f.infoText = info;
    f.rateNum = num;
    f.rateDen = den;
    f.channels = 2;
    f.width = width;
    f.height = height;
    return f;
}

// Probe lines whose codec the rows pair with settings to decide which video codec the assembly
// writes.
const QString H264 = "  Stream #0:0: Video: h264 (High), yuv420p, 640x480, 25 fps\n";
const QString MPEG2 = "  Stream #0:0: Video: mpeg2video (Main), yuv420p, 640x480, 25 fps\n";
const QString WMV = "  Stream #0:0: Video: wmv2 (WMV2 / 0x32564D57), yuv420p, 640x480\n";
// Colour options that every expected assembly text holds between the rate options and the sound
// filter.
const QString UNTAGGED =
    " -colorspace unknown -color_primaries unknown -color_trc unknown -color_range tv";

} // namespace

// The rate each codec writes, and the options that make it write a rate that keeps every
// picture at its time.
void TestRulesCodecLimits::carriedRates_data() {
    QTest::addColumn<OutputPictures>("output");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("carriedNum");
    QTest::addColumn<int>("carriedDen");
    QTest::addColumn<int>("repeats");
    const auto mpg = [](int num, int den) { return pictures(".mpg", "mpeg1video", num, den); };
    // Rates an MPEG-1 stream carries directly need no options and show each picture once.
    QTest::newRow("MPEG-1 at 25") << mpg(25, 1) << "" << 25 << 1 << 1;
    QTest::newRow("MPEG-1 at 29.97") << mpg(30000, 1001) << "" << 30000 << 1001 << 1;
    // 2997/100 is reported as 30000/1001, the rate actually written.
    QTest::newRow("MPEG-1 at 2997/100, which FFmpeg writes as 30000/1001")
        << mpg(2997, 100) << "" << 30000 << 1001 << 1;
    QTest::newRow("MPEG-1 at 60") << mpg(60, 1) << "" << 60 << 1 << 1;
    // Rates that MPEG-1 does not carry are raised to a carried multiple with -r and -fps_mode cfr,
    // where repeats x rate = carried rate, for example 15/2 x 4 = 30 and 20 x 3 = 60.
    QTest::newRow("MPEG-1 at 15: each picture twice")
        << mpg(15, 1) << " -r 30 -fps_mode cfr" << 30 << 1 << 2;
    QTest::newRow("MPEG-1 at 14.985")
        << mpg(15000, 1001) << " -r 30000/1001 -fps_mode cfr" << 30000 << 1001 << 2;
    QTest::newRow("MPEG-1 at 12") << mpg(12, 1) << " -r 24 -fps_mode cfr" << 24 << 1 << 2;
    QTest::newRow("MPEG-1 at 10") << mpg(10, 1) << " -r 30 -fps_mode cfr" << 30 << 1 << 3;
    QTest::newRow("MPEG-1 at 7.5") << mpg(15, 2) << " -r 30 -fps_mode cfr" << 30 << 1 << 4;
    // One picture a second goes to 24, so each picture is shown 24 times.
    QTest::newRow("MPEG-1 at 1") << mpg(1, 1) << " -r 24 -fps_mode cfr" << 24 << 1 << 24;
    QTest::newRow("MPEG-1 at 20") << mpg(20, 1) << " -r 60 -fps_mode cfr" << 60 << 1 << 3;
    // A zero numerator counts as 25.
    QTest::newRow("MPEG-1 at an unusable rate, as 25") << mpg(0, 1) << "" << 25 << 1 << 1;
    // Rates above 60 fall to 60 with no options, and codec_limit_problem refuses such outputs.
    QTest::newRow("MPEG-1 at 120: nothing carries it") << mpg(120, 1) << "" << 60 << 1 << 1;
    const auto vob = [](int num, int den) { return pictures(".vob", "mpeg2video", num, den); };
    // MPEG-2 carries 120, 240 and 15 directly.
    QTest::newRow("MPEG-2 at 120") << vob(120, 1) << "" << 120 << 1 << 1;
    QTest::newRow("MPEG-2 at 240") << vob(240, 1) << "" << 240 << 1 << 1;
    QTest::newRow("MPEG-2 at 15") << vob(15, 1) << "" << 15 << 1 << 1;
    // 7.5 is written exactly as 15, with each picture shown twice.
    QTest::newRow("MPEG-2 at 7.5: exactly as 15, not nearly as 7.49")
        << vob(15, 2) << " -r 15 -fps_mode cfr" << 15 << 1 << 2;
    // 144 falls to 150 with no options, and the refusals below reject that output.
    QTest::newRow("MPEG-2 at 144: nothing carries it") << vob(144, 1) << "" << 150 << 1 << 1;
    QTest::newRow("H.264 at 240") << pictures(".mp4", "libx264", 240, 1) << "" << 240 << 1 << 1;
    // MPEG-4 takes 15/2 as it is.
    QTest::newRow("MPEG-4 at 7.5") << pictures(".avi", "mpeg4", 15, 2) << "" << 15 << 2 << 1;
    // The buffer refills within a frame: a second's worth of 480000 bits per picture.
    QTest::newRow("RealVideo at 25")
        << pictures(".rm", "rv20", 25, 1) << " -maxrate 12000000 -bufsize 480000" << 25 << 1 << 1;
    // 25 x 480000 = 12000000; 29.97 is counted as 30, which gives 14400000, and 240 gives
    // 115200000.
    QTest::newRow("RealVideo at 29.97")
        << pictures(".rm", "rv20", 30000, 1001) << " -maxrate 14400000 -bufsize 480000" << 30000
        << 1001 << 1;
    QTest::newRow("RealVideo at 240") << pictures(".rm", "rv20", 240, 1)
                                      << " -maxrate 115200000 -bufsize 480000" << 240 << 1 << 1;
}

void TestRulesCodecLimits::carriedRates() {
    QFETCH(OutputPictures, output);
    QFETCH(QString, options);
    QFETCH(int, carriedNum);
    QFETCH(int, carriedDen);
    QFETCH(int, repeats);
    // Each row checks the option text, the carried rate and its repeat count, all from the same
    // input.
    QCOMPARE(codec_limit_options(output), options);
    const CarriedRate carried = carried_rate(output);
    QCOMPARE(carried.rate.num, carriedNum);
    QCOMPARE(carried.rate.den, carriedDen);
    QCOMPARE(carried.repeats, repeats);
}

void TestRulesCodecLimits::refusals_data() {
    QTest::addColumn<OutputPictures>("output");
    QTest::addColumn<QString>("message");
    // A rate above 60 is refused with the maximum, while a rate that MPEG-1 would turn into
    // another rate is refused with that rate and with whether pictures repeat or drop.
    const QString mpg1 = "The MPEG-1 video of a .mpg file";
    QTest::newRow("MPEG-1 at 120") << pictures(".mpg", "mpeg1video", 120, 1)
                                   << mpg1 +
                                          " carries at most 60 pictures a second; this video "
                                          "has 120." +
                                          KEEP;
    // The message shows the extension lowercased, so .MPEG becomes .mpeg.
    QTest::newRow("MPEG-1 at 240, named as typed")
        << pictures(".MPEG", "mpeg1video", 240, 1)
        << "The MPEG-1 video of a .mpeg file carries at most 60 pictures a second; this video "
           "has 240." +
               KEEP;
    QTest::newRow("MPEG-1 at 48") << pictures(".mpg", "mpeg1video", 48, 1)
                                  << mpg1 +
                                         " cannot carry 48 pictures a second: FFmpeg would "
                                         "write 50 a second and repeat pictures." +
                                         KEEP;
    // 22 would be written as 23.976, which repeats pictures, and 48 likewise goes up to 50.
    QTest::newRow("MPEG-1 at 22")
        << pictures(".mpg", "mpeg1video", 22, 1)
        << mpg1 +
               " cannot carry 22 pictures a second: FFmpeg would write 23.976 a second and "
               "repeat pictures." +
               KEEP;
    QTest::newRow("MPEG-1 at 72") << pictures(".mpg", "mpeg1video", 72, 1)
                                  << mpg1 +
                                         " carries at most 60 pictures a second; this video "
                                         "has 72." +
                                         KEEP;
    QTest::newRow("MPEG-1 at 25, 30, 15, 29.97") << pictures(".mpg", "mpeg1video", 25, 1) << "";
    QTest::newRow("MPEG-1 at 15") << pictures(".mpg", "mpeg1video", 15, 1) << "";
    // 2997/100 drifts a millionth from 30000/1001: a tenth of a frame in 100000 frames.
    QTest::newRow("MPEG-1 at 2997/100 for an hour")
        << pictures(".mpg", "mpeg1video", 2997, 100, 320, 240, 108000) << "";
    // 25.02 against 25 drifts 0.4 frame over 500 frames, which passes, and 0.8 frame over 1000,
    // which the next row refuses.
    QTest::newRow("MPEG-1 at 25.02 for 500 frames")
        << pictures(".mpg", "mpeg1video", 2502, 100, 320, 240, 500) << "";
    QTest::newRow("MPEG-1 at 25.02 for 1000 frames: half a frame off")
        << pictures(".mpg", "mpeg1video", 2502, 100, 320, 240, 1000)
        << mpg1 +
               " cannot carry 25.02 pictures a second: FFmpeg would write 25 a second and "
               "drop pictures." +
               KEEP;
    const QString vob = "The MPEG-2 video of a .vob file";
    QTest::newRow("MPEG-2 at 144") << pictures(".vob", "mpeg2video", 144, 1)
                                   << vob +
                                          " cannot carry 144 pictures a second: FFmpeg would "
                                          "write 150 a second and repeat pictures." +
                                          KEEP;
    // 119.88 against 120 slips 0.4 frame in 400 frames but 1.0 in 1000; the refused rows here slip
    // more than half a frame and the accepted ones less.
    QTest::newRow("MPEG-2 at 119.88 for 400 frames")
        << pictures(".ts", "mpeg2video", 120000, 1001, 320, 240, 400) << "";
    QTest::newRow("MPEG-2 at 119.88 for 1000 frames")
        << pictures(".ts", "mpeg2video", 120000, 1001, 320, 240, 1000)
        << "The MPEG-2 video of a .ts file cannot carry 119.88 pictures a second: FFmpeg would "
           "write 120 a second and repeat pictures." +
               KEEP;
    // Codecs that have no limit at these rates and sizes give no message.
    QTest::newRow("MPEG-2 at 240") << pictures(".vob", "mpeg2video", 240, 1) << "";
    QTest::newRow("H.264 at 240, 10000 x 10000")
        << pictures(".mkv", "libx264", 240, 1, 10000, 10000) << "";
    QTest::newRow("Xvid 10000 x 10000") << pictures(".avi", "libxvid", 25, 1, 10000, 10000) << "";

    // MPEG-1 allows up to 4095 on each side, and 4096 wide is refused with SMALLER.
    QTest::newRow("MPEG-1 4095 x 4095") << pictures(".mpg", "mpeg1video", 25, 1, 4095, 4095) << "";
    QTest::newRow("MPEG-1 4096 x 2160")
        << pictures(".mpg", "mpeg1video", 25, 1, 4096, 2160)
        << mpg1 +
               " is at most 4095 pixels wide and 4095 high; this video's pictures are 4096 "
               "x 2160." +
               SMALLER;
    // When both the rate and the size are wrong, only the rate message is given.
    QTest::newRow("MPEG-1 at 120 and 4096 wide: the rate first")
        << pictures(".mpg", "mpeg1video", 120, 1, 4096, 2160)
        << mpg1 + " carries at most 60 pictures a second; this video has 120." + KEEP;
    // MPEG-2 refuses exactly 4096 or 8192 on either side, so 4098 x 2160 below passes.
    QTest::newRow("MPEG-2 4096 x 2160")
        << pictures(".ts", "mpeg2video", 25, 1, 4096, 2160)
        << "The MPEG-2 video of a .ts file cannot be 4096 or 8192 pixels wide or high; this "
           "video's pictures are 4096 x 2160. Please save it as .mkv to keep its size, or choose "
           "another frame size.";
    QTest::newRow("MPEG-2 1080 x 8192")
        << pictures(".vob", "mpeg2video", 25, 1, 1080, 8192)
        << vob + " cannot be 4096 or 8192 pixels wide or high; this video's pictures are 1080 x "
                 "8192. Please save it as .mkv to keep its size, or choose another frame size.";
    QTest::newRow("MPEG-2 4098 x 2160") << pictures(".vob", "mpeg2video", 25, 1, 4098, 2160) << "";
    // MPEG-4 allows up to 8191 on each side.
    QTest::newRow("MPEG-4 8191 x 8191") << pictures(".mp4", "mpeg4", 25, 1, 8191, 8191) << "";
    QTest::newRow("MPEG-4 8192 x 4320")
        << pictures(".mp4", "mpeg4", 25, 1, 8192, 4320)
        << "The MPEG-4 video of a .mp4 file is at most 8191 pixels wide and 8191 high; this "
           "video's pictures are 8192 x 4320." +
               SMALLER;
    // RealVideo's limit is on the pixel count: 1440 x 1080 = 1555200 and 2048 x 768 = 1572864
    // pass, while 2048 x 784 = 1605632 and 1920 x 1080 = 2073600 are refused.
    QTest::newRow("RealVideo 1440 x 1080") << pictures(".rm", "rv20", 25, 1, 1440, 1080) << "";
    QTest::newRow("RealVideo 2048 x 768") << pictures(".rm", "rv20", 25, 1, 2048, 768) << "";
    QTest::newRow("RealVideo 2048 x 784")
        << pictures(".rm", "rv20", 25, 1, 2048, 784)
        << "A .rm file holds each RealVideo picture in at most 64 kB, too little for a grainy "
           "picture of more than 1.57 million pixels; this video's pictures are 2048 x 784." +
               SMALLER;
    QTest::newRow("RealVideo 1920 x 1080")
        << pictures(".rm", "rv20", 25, 1, 1920, 1080)
        << "A .rm file holds each RealVideo picture in at most 64 kB, too little for a grainy "
           "picture of more than 1.57 million pixels; this video's pictures are 1920 x 1080." +
               SMALLER;
}

void TestRulesCodecLimits::refusals() {
    QFETCH(OutputPictures, output);
    QFETCH(QString, message);
    QCOMPARE(codec_limit_problem(output), message);
}

void TestRulesCodecLimits::timing_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("soundPiece");
    // The WMV and ASF sound piece delays every channel by 2048 samples and adds the same 2048
    // samples to the timestamps.
    const QString wma = ",adelay=delays=2048S:all=1,asetpts=PTS+2048/SR/TB";
    // AVI outputs write PCM sound, H.264 in AVI also turns B-frames off with -bf 0, and .AVI shows
    // that the extension matches in any case.
    QTest::newRow("H.264 in AVI") << "/o/rev.avi"
                                  << "libx264"
                                  << " -bf 0 -c:a pcm_s16le"
                                  << "";
    QTest::newRow("MPEG-4 in AVI") << "/o/rev.AVI"
                                   << "mpeg4"
                                   << " -c:a pcm_s16le"
                                   << "";
    QTest::newRow("Xvid in AVI") << "/o/rev.avi"
                                 << "libxvid"
                                 << " -c:a pcm_s16le"
                                 << "";
    // WMV and ASF resample the sound to 44100 Hz.
    QTest::newRow("WMV") << "/o/rev.wmv"
                         << "wmv2"
                         << " -ar 44100" << wma;
    QTest::newRow("ASF") << "/o/rev.asf"
                         << "msmpeg4v3"
                         << " -ar 44100" << wma;
    // MP4 and Matroska need no timing options.
    QTest::newRow("H.264 in MP4") << "/o/rev.mp4"
                                  << "libx264"
                                  << ""
                                  << "";
    QTest::newRow("Matroska") << "/o/rev.mkv"
                              << "libx264"
                              << ""
                              << "";
}

void TestRulesCodecLimits::timing() {
    QFETCH(QString, output);
    QFETCH(QString, codec);
    QFETCH(QString, options);
    QFETCH(QString, soundPiece);
    QCOMPARE(timing_options(output, codec), options);
    QCOMPARE(sound_timing_piece(output), soundPiece);
}

// Where the limits' options go in the assembly's text.
void TestRulesCodecLimits::assemblyText_data() {
    QTest::addColumn<AssemblySettings>("settings");
    QTest::addColumn<SourceFacts>("source");
    QTest::addColumn<QString>("expected");
    // An H.264 source in AVI writes libx264 although the container names mpeg4, and the AVI timing
    // options follow the quality options.
    QTest::newRow("H.264 into AVI")
        << settings_for("/o/rev.avi", "mpeg4") << source_of(H264, 25, 1)
        << " -y -c:v libx264 -q:v 0 -q:a 0 -bf 0 -c:a pcm_s16le" + UNTAGGED + " -af apad";
    AssemblySettings louder = settings_for("/o/rev.wmv", "msmpeg4v3");
    louder.changeVolume = true;
    louder.volume = 150;
    louder.changeTempo = true;
    louder.tempo = 200;
    // The sound filters run apad first, then volume 150 as 1.5 and tempo 200 as 2, with the WMV
    // start piece last.
    QTest::newRow("WMV: the sound's start after volume and tempo")
        << louder << source_of(WMV, 25, 1)
        << " -y -c:v wmv2 -c:a wmav2 -q:v 0 -q:a 0 -ar 44100" + UNTAGGED +
               " -af apad,volume=1.5,atempo=2,adelay=delays=2048S:all=1,asetpts=PTS+2048/SR/TB";
    AssemblySettings mute = settings_for("/o/rev.asf", "msmpeg4v3");
    mute.sound = SoundSource::Mute;
    // A muted output has no -af part at all, and this text has no -c:v either.
    QTest::newRow("ASF without sound: no sound piece")
        << mute << source_of(MPEG2, 25, 1) << " -y -q:v 0 -q:a 0 -ar 44100" + UNTAGGED;
    // The carried-rate options sit after the quality options and before the colour options.
    QTest::newRow("MPEG-1 at 15: each picture twice at 30")
        << settings_for("/o/rev.mpg", "mpeg1video") << source_of(MPEG2, 15, 1)
        << " -y -q:v 0 -q:a 0 -r 30 -fps_mode cfr" + UNTAGGED + " -af apad";
    QTest::newRow("MPEG-1 at 25: no rate option")
        << settings_for("/o/rev.mpg", "mpeg1video") << source_of(MPEG2, 25, 1)
        << " -y -q:v 0 -q:a 0" + UNTAGGED + " -af apad";
    // The rv10 container codec is written as rv20, and 50 x 480000 gives -maxrate 24000000.
    QTest::newRow("RealVideo at 50")
        << settings_for("/o/rev.rm", "rv10") << source_of(MPEG2, 50, 1)
        << " -y -c:v rv20 -q:v 0 -q:a 0 -maxrate 24000000 -bufsize 480000" + UNTAGGED + " -af apad";
}

void TestRulesCodecLimits::assemblyText() {
    QFETCH(AssemblySettings, settings);
    QFETCH(SourceFacts, source);
    QFETCH(QString, expected);
    QCOMPARE(assembly_output_options(settings, source), expected);
}

// What the check before the work sees: the codec and the size the assembly writes.
void TestRulesCodecLimits::outputPictures_data() {
    QTest::addColumn<AssemblySettings>("settings");
    QTest::addColumn<SourceFacts>("source");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<qint64>("frames");
    // An H.264 source saved as .mpg is written with the container's MPEG-1 codec.
    QTest::newRow("mpg: the container's MPEG-1")
        << settings_for("/o/rev.mpg", "mpeg1video") << source_of(H264, 120, 1) << "mpeg1video"
        << 640 << 480 << qint64(240);
    QTest::newRow("mp4 from H.264") << settings_for("/o/rev.mp4", "h264") << source_of(H264, 25, 1)
                                    << "libx264" << 640 << 480 << qint64(240);
    // 1918 x 1078 rises to 1920 x 1080, the next multiples of 4.
    QTest::newRow("rm: sizes raised to multiples of 4")
        << settings_for("/o/rev.rm", "rv10") << source_of(MPEG2, 25, 1, 1918, 1078) << "rv20"
        << 1920 << 1080 << qint64(240);
    AssemblySettings custom = settings_for("/o/rev.ts", "mpeg2video");
    custom.frameSize = FrameSizeMode::Custom;
    custom.customWidth = 4096;
    custom.customHeight = 2160;
    QTest::newRow("custom size") << custom << source_of(MPEG2, 25, 1) << "mpeg2video" << 4096
                                 << 2160 << qint64(240);
    // With pad on, the odd width 4095 is raised to 4096.
    custom.pad = true;
    custom.customWidth = 4095;
    custom.customWidthText = "4095";
    custom.customHeightText = "2160";
    QTest::newRow("padding makes the size even")
        << custom << source_of(MPEG2, 25, 1) << "mpeg2video" << 4096 << 2160 << qint64(240);
    // The crop width is right minus left and the height is bottom minus top: 331 - 10 = 321 and
    // 261 - 20 = 241.
    AssemblySettings crop = settings_for("/o/rev.mpg", "mpeg1video");
    crop.frameSize = FrameSizeMode::Crop;
    crop.cropLeft = 10;
    crop.cropTop = 20;
    crop.cropRight = 331;
    crop.cropBottom = 261;
    QTest::newRow("crop") << crop << source_of(MPEG2, 25, 1) << "mpeg1video" << 321 << 241
                          << qint64(240);
    // An extension outside the output list ignores the custom size and keeps the source's 640 x
    // 480.
    AssemblySettings typed = custom;
    typed.outputPath = "/o/rev.ogv";
    QTest::newRow("outside the output list: the source's size")
        << typed << source_of(MPEG2, 25, 1) << "mpeg2video" << 640 << 480 << qint64(240);
    AssemblySettings slow = settings_for("/o/rev.mpg", "mpeg1video");
    slow.changeMotion = true;
    // Motion 30 scales the 240 frames by 100 / 30, which gives 800.
    slow.motion = 30;
    QTest::newRow("motion 30 stretches the frames 3.33 times")
        << slow << source_of(H264, 25, 1) << "mpeg1video" << 640 << 480 << qint64(800);
    // Motion 300 does not shrink the count, so the segment's 240 frames stay.
    slow.motion = 300;
    QTest::newRow("a faster motion counts the segment's frames")
        << slow << source_of(H264, 25, 1) << "mpeg1video" << 640 << 480 << qint64(240);
}

void TestRulesCodecLimits::outputPictures() {
    QFETCH(AssemblySettings, settings);
    QFETCH(SourceFacts, source);
    QFETCH(QString, codec);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(qint64, frames);
    // Every row passes 240 as the segment's frame count, and the rate must come through from the
    // source unchanged.
    const OutputPictures p = output_pictures(settings, source, 240);
    QCOMPARE(p.videoCodec, codec);
    QCOMPARE(p.width, width);
    QCOMPARE(p.height, height);
    QCOMPARE(p.frames, frames);
    QCOMPARE(p.rate.num, source.rateNum);
    QCOMPARE(p.rate.den, source.rateDen);
}

QTEST_MAIN(TestRulesCodecLimits)
#include "test_rules_codec_limits.moc"
