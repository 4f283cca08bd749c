// Rules of boomerang loops and animated outputs: the boomerang's order of pictures and pieces of
// sound, the animated formats' options and sizes, reading what FFmpeg does not read of a GIF or
// WebP file, the output check that holds such files to the plan, and the command line's count.
#include "cli/cli_rules.h"
#include "job/boomerang_rules.h"
#include "job/plan_rules.h"
#include "platform/ffmpeg/animation_file_rules.h"
#include "platform/ffmpeg/ffverify.h"
#include "settings/animated_rules.h"

#include <QTest>

using SoundPieces = QVector<SoundPiece>;
using Times = QVector<int64_t>;
// Declaring these types as metatypes lets QTest data columns hold them and QFETCH and QTEST read
// them back.
Q_DECLARE_METATYPE(SoundPieces)
Q_DECLARE_METATYPE(Times)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Writes `value` in `bytes` bytes with the low byte first; le(319, 3) gives 0x3f, 0x01, 0x00, and
// any higher bytes of the value beyond `bytes` are dropped.
QByteArray le(uint32_t value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i) & 0xff));
    return out;
}

// A GIF's beginning: its screen with a table of two colours, `blocks` and a picture's start.
QByteArray gif(const QByteArray& blocks) {
    // The colour table takes 6 bytes, three for each of the two colours; the trailing nine zero
    // bytes follow the picture's start so the reader sees more than just its first byte.
    return "GIF89a" + le(4, 2) + le(4, 2) + QByteArray("\x80\x00\x00", 3) + QByteArray(6, '\0') +
           blocks + "\x2c" + QByteArray(9, '\0');
}

// Builds the NETSCAPE2.0 application block, with its loop count as two little-endian bytes and a
// closing zero byte, 19 bytes in all; a count of 0 is read as looping forever.
QByteArray netscape(int loops) {
    return QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16) + le(loops, 2) + QByteArray(1, '\0');
}

// A RIFF chunk: four letters of name, the data's size in four little-endian bytes, then the data,
// padded with one zero byte when odd. The size does not count the pad, so chunk("EXIF", "abc") is
// 12 bytes with 3 in its size field.
QByteArray chunk(const char* name, const QByteArray& data) {
    QByteArray out = QByteArray(name, 4) + le(data.size(), 4) + data;
    if (data.size() % 2 != 0)
        out.append('\0');
    return out;
}

// The duration in milliseconds sits in three bytes after the first fields, and `payload` bytes
// lengthen the chunk; anmf(40, 3) holds 19 bytes of data and so gets a pad byte.
QByteArray anmf(int durationMs, int payload = 0) {
    return chunk("ANMF", QByteArray(6, '\0') + le(9, 3) + le(9, 3) + le(durationMs, 3) +
                             QByteArray(1, '\0') + QByteArray(payload, 'x'));
}

// The VP8X sizes are written one less than the picture's, so le(319, 3) and le(179, 3) read back
// as 320 x 180. The animated flag byte decides whether the reader treats the file as an animation
// or as a still picture.
QByteArray webp(const QByteArray& chunks, bool animated = true) {
    const QByteArray vp8x = chunk("VP8X", QByteArray(1, animated ? '\x02' : '\0') +
                                              QByteArray(3, '\0') + le(319, 3) + le(179, 3));
    const QByteArray body = "WEBP" + vp8x + chunks;
    // The RIFF size counts everything after it, from "WEBP" to the last chunk, but not "RIFF" and
    // the size field themselves.
    return "RIFF" + le(body.size(), 4) + body;
}

// Serves read_webp from memory: the reader is handed an offset and length and returns that slice.
// QByteArray::mid gives fewer bytes past the end, which is how a cut file reads short.
animation_file::WebpAnimation read(const QByteArray& bytes) {
    return animation_file::read_webp(
        [&bytes](int64_t offset, int64_t length) { return bytes.mid(offset, length); },
        bytes.size());
}

// A plan of `frames` pictures at 25 a second of a 640 x 360 source into `output`.
JobPlan plan_of(const QString& output, int64_t frames, int loops, SoundSource sound) {
    JobPlan plan;
    plan.source = "/v/clip.mp4";
    plan.output = output;
    plan.rate = {25, 1};
    plan.extraction.frames = frames;
    plan.facts.rateNum = 25;
    plan.facts.width = 640;
    plan.facts.height = 360;
    plan.facts.channels = 2;
    plan.settings.sound = sound;
    plan.settings.sourcePath = plan.source;
    plan.settings.outputPath = output;
    plan.settings.boomerangLoops = loops;
    // plan.animated is read in the last argument of planned_output, so plan_animated_output runs
    // on the plan first.
    plan_animated_output(plan);
    plan.planned = planned_output(plan.assembledPictures(), plan.rate, plan.settings,
                                  plan.animated == AnimatedFormat::None);
    return plan;
}

} // namespace

// Data-driven Qt tests: each _data slot fills a table of rows and the slot of the same name runs
// once per row, fetching its columns.
class TestRulesLoops : public QObject {
    Q_OBJECT

  private slots:
    // Counts: a boomerang adds its way back and each further pass, and the turning picture is
    // shown only once. With 3 pictures and 2 loops that is 3 forward, then 2 back, 2 forward and 2
    // back, which makes 9.
    void boomerangPictures_data() {
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("loops");
        QTest::addColumn<QList<int>>("order"); // the segment's pictures as the output shows them
        QTest::newRow("no boomerang") << qint64(3) << 0 << QList<int>{0, 1, 2};
        QTest::newRow("one loop turns once at the end")
            << qint64(4) << 1 << QList<int>{0, 1, 2, 3, 2, 1, 0};
        QTest::newRow("two loops share the picture between them")
            << qint64(3) << 2 << QList<int>{0, 1, 2, 1, 0, 1, 2, 1, 0};
        QTest::newRow("two pictures") << qint64(2) << 1 << QList<int>{0, 1, 0};
        // With one picture there is nothing to turn on, so any count of loops shows it once; with
        // none, nothing is shown.
        QTest::newRow("one picture is its own boomerang") << qint64(1) << 3 << QList<int>{0};
        QTest::newRow("nothing") << qint64(0) << 1 << QList<int>{};
    }
    void boomerangPictures() {
        QFETCH(qint64, frames);
        QFETCH(int, loops);
        QFETCH(QList<int>, order);
        // The count is checked for every row, including the row without a boomerang, where it is
        // just the frames.
        QCOMPARE(boomerang_pictures(frames, loops), order.size());
        // Without a boomerang only the count is held to the rule; positions and image names are
        // checked only for loops.
        if (loops == 0)
            return;
        QList<int> shown;
        // Maps each output position to the segment's picture through boomerang_frame; this must
        // match the order column exactly.
        for (int64_t position = 0; position < order.size(); ++position)
            shown << int(boomerang_frame(position, frames));
        QCOMPARE(shown, order);
        // The images were renamed into reverse order: from1.jpg is the segment's last picture.
        for (int64_t position = 0; position < order.size(); ++position)
            QCOMPARE(boomerang_image(position, frames),
                     QString("from%1.jpg").arg(frames - order[position]));
    }

    // For 1000 samples over 4 pictures each picture holds 250 samples. The way back leaves out the
    // last picture's 250, since that picture is not shown twice, and a second way forward starts
    // at sample 250 for the same reason.
    void boomerangSound_data() {
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("loops");
        QTest::addColumn<SoundPieces>("pieces");
        QTest::newRow("forward, then back without the last picture's sound")
            << qint64(1000) << qint64(4) << 1 << SoundPieces{{0, 1000, false}, {0, 750, true}};
        QTest::newRow("the second loop goes forward without the first picture's sound")
            << qint64(1000) << qint64(4) << 2
            << SoundPieces{{0, 1000, false}, {0, 750, true}, {250, 750, false}, {0, 750, true}};
        // Two of three pictures of 1001 samples come to 667.33, rounded to 667.
        QTest::newRow("a picture's start rounded to the nearest sample")
            << qint64(1001) << qint64(3) << 1 << SoundPieces{{0, 1001, false}, {0, 667, true}};
        QTest::newRow("one picture: its sound once")
            << qint64(1000) << qint64(1) << 2 << SoundPieces{{0, 1000, false}};
        // Without samples there are no pieces, whatever the pictures and loops.
        QTest::newRow("no sound") << qint64(0) << qint64(4) << 1 << SoundPieces{};
    }
    void boomerangSound() {
        QFETCH(qint64, samples);
        QFETCH(qint64, frames);
        QFETCH(int, loops);
        // QTEST compares the returned list with the row's "pieces" column, piece by piece.
        QTEST(boomerang_sound(samples, frames, loops), "pieces");
    }

    // The count may be left out, and a whole number after the option is its count.
    void boomerangCountOnTheCommandLine_data() {
        // Every spelling of the option is read as "--boomerang=N", so the rest of the parsing sees
        // one form; a bare option counts 1.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("alone at the end")
            << QStringList{"a.mp4", "--boomerang"} << QStringList{"a.mp4", "--boomerang=1"};
        QTest::newRow("before a file")
            << QStringList{"--boomerang", "a.mp4"} << QStringList{"--boomerang=1", "a.mp4"};
        QTest::newRow("with its count")
            << QStringList{"--boomerang", "3", "a.mp4"} << QStringList{"--boomerang=3", "a.mp4"};
        QTest::newRow("written with =")
            << QStringList{"--boomerang=2"} << QStringList{"--boomerang=2"};
        QTest::newRow("before another option")
            << QStringList{"--boomerang", "-y"} << QStringList{"--boomerang=1", "-y"};
        // After "--" every argument is a file, so neither the option nor the number following it
        // is rewritten.
        QTest::newRow("a file after -- is a file")
            << QStringList{"--", "--boomerang", "3"} << QStringList{"--", "--boomerang", "3"};
    }
    void boomerangCountOnTheCommandLine() {
        QFETCH(QStringList, arguments);
        QTEST(with_optional_count(arguments, "--boomerang"), "read");
    }

    // The format comes from the output's extension alone, in any letter case, and the codec
    // options are appended to the assembly's output options.
    void animatedFormats_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("codec");
        QTest::newRow("gif") << "/o/loop.gif" << int(AnimatedFormat::Gif) << " -c:v gif -loop 0";
        QTest::newRow("GIF in any case")
            << "/o/loop.Gif" << int(AnimatedFormat::Gif) << " -c:v gif -loop 0";
        QTest::newRow("webp loops forever, at a quality")
            << "/o/loop.WEBP" << int(AnimatedFormat::Webp)
            << " -c:v libwebp_anim -lossless 0 "
               "-quality 80 -loop 0";
        QTest::newRow("a video") << "/o/clip.mp4" << int(AnimatedFormat::None) << "";
        // Only the file name's own extension counts; a folder ending in .gif makes no animation.
        QTest::newRow("a folder named .gif") << "/o/x.gif/clip" << int(AnimatedFormat::None) << "";
    }
    void animatedFormats() {
        QFETCH(QString, output);
        QFETCH(int, format);
        QCOMPARE(int(animated_format(output)), format);
        QTEST(animated_codec_options(AnimatedFormat(format)), "codec");
    }

    // The width is brought down to the limit and the height scaled with it, to the nearest pixel:
    // 1920 x 1080 at 480 is 480 x 270, and 1000 x 333 gives 159.84, so 160.
    void widthLimit_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("newWidth");
        QTest::addColumn<int>("newHeight");
        QTest::newRow("full HD") << 1920 << 1080 << 480 << 480 << 270;
        QTest::newRow("height to the nearest pixel") << 1000 << 333 << 480 << 480 << 160;
        QTest::newRow("narrow enough") << 320 << 240 << 480 << 320 << 240;
        // A width equal to the limit is left as it is, as is anything narrower.
        QTest::newRow("just at the limit") << 480 << 640 << 480 << 480 << 640;
        // 4000 x 2 at 480 gives 0.24 of a row, which would round to none, so one row is kept.
        QTest::newRow("a thin strip keeps a row") << 4000 << 2 << 480 << 480 << 1;
        QTest::newRow("another limit") << 1280 << 720 << 320 << 320 << 180;
    }
    void widthLimit() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, limit);
        QFETCH(int, newWidth);
        QFETCH(int, newHeight);
        QCOMPARE(within_width(width, height, limit), (PictureSize{newWidth, newHeight}));
    }

    // A GIF above 50 pictures a second would play slowly: refused with the extension that
    // keeps every picture. WebP keeps milliseconds.
    void gifRate_data() {
        // Rates are given as num/den so 30000/1001 and 60000/1001 can be tested exactly.
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::addColumn<bool>("refused");
        QTest::newRow("gif at 50") << ".gif" << 50 << 1 << false;
        QTest::newRow("gif at 29.97") << ".GIF" << 30000 << 1001 << false;
        // 60000/1001 is about 59.94, above 50, so it is refused; 30000/1001 is below and passes.
        QTest::newRow("gif at 59.94") << ".gif" << 60000 << 1001 << true;
        QTest::newRow("webp at 120") << ".webp" << 120 << 1 << false;
        QTest::newRow("mkv at 120") << ".mkv" << 120 << 1 << false;
    }
    void gifRate() {
        QFETCH(QString, extension);
        QFETCH(int, num);
        QFETCH(int, den);
        QFETCH(bool, refused);
        OutputPictures pictures;
        pictures.extension = extension;
        // The codec follows the extension, so a non-GIF row tests that the limit is not applied to
        // other codecs.
        pictures.videoCodec = extension.contains("gif", Qt::CaseInsensitive) ? "gif" : "libx264";
        pictures.rate = {num, den};
        pictures.width = 320;
        pictures.height = 240;
        const QString problem = codec_limit_problem(pictures);
        QCOMPARE(!problem.isEmpty(), refused);
        if (refused)
            QVERIFY2(problem.contains("59.94") && problem.contains(".webp"), qPrintable(problem));
    }

    // The note names the format and the sound choices it drops; with false as the second argument,
    // or for a video, there is no note.
    void soundNote() {
        QCOMPARE(animated_sound_note(AnimatedFormat::Gif, true),
                 "A .gif file holds no sound, so the new file has none: the Sound Source, Change "
                 "Volume and Sound Tempo choices are ignored.");
        QVERIFY(animated_sound_note(AnimatedFormat::Webp, true).startsWith("A .webp file"));
        QVERIFY(animated_sound_note(AnimatedFormat::Gif, false).isEmpty());
        QVERIFY(animated_sound_note(AnimatedFormat::None, true).isEmpty());
    }

    // The assembly's task of a plan: a boomerang reads its own images and sound; a GIF reads
    // the images twice, once for its palette, and is limited in width at the Original size.
    void assemblyTasks_data() {
        // Each string in optionsHold only has to appear somewhere in the output options, so a row
        // checks the parts that matter to it.
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("loops");
        QTest::addColumn<int>("sound");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("optionsHold");
        QTest::addColumn<qint64>("pictures");
        // plan_of gives 5 pictures at 25 a second, 40 ms each. One loop makes 5 + 4 = 9 pictures,
        // 0.36 s; two loops make 5 + 3 x 4 = 17, 0.68 s.
        QTest::newRow("boomerang, reversed sound")
            << "/o/b.mkv" << 1 << int(SoundSource::Reverse)
            << QStringList{"/w/loop%d.jpg", "/w/boomerang.wav"}
            << QStringList{" -map 0:v:0 -map 1:a:0 -fps_mode cfr -t 00:00:00.360000"} << qint64(9);
        QTest::newRow("boomerang, original sound: the same sound")
            << "/o/b.mkv" << 2 << int(SoundSource::Original)
            << QStringList{"/w/loop%d.jpg", "/w/boomerang.wav"} << QStringList{"-t 00:00:00.680000"}
            << qint64(17);
        QTest::newRow("boomerang, another sound file")
            << "/o/b.mkv" << 1 << int(SoundSource::Other)
            << QStringList{"/w/loop%d.jpg", "/a/other.wav"} << QStringList{"-map 1:a:0"}
            << qint64(9);
        QTest::newRow("reversed") << "/o/r.mkv" << 0 << int(SoundSource::Reverse)
                                  << QStringList{"/w/from%d.jpg", "/w/backward.wav"}
                                  << QStringList{"-t 00:00:00.200000"} << qint64(5);
        // The 640 x 360 source is brought to 480 wide, 270 high; the second input feeds
        // palettegen, whose palette paletteuse applies to the first.
        QTest::newRow("gif: a palette of the clip, 480 wide, no sound")
            << "/o/a.gif" << 0 << int(SoundSource::Reverse)
            << QStringList{"/w/from%d.jpg", "/w/from%d.jpg"}
            << QStringList{" -c:v gif -loop 0",
                           " -filter_complex [0:v]scale=480:270[clip];[1:v]scale=480:270,"
                           "palettegen=stats_mode=full[palette];[clip][palette]paletteuse="
                           "dither=sierra2_4a[gif]",
                           " -map [gif] -fps_mode cfr -t 00:00:00.200000"}
            << qint64(5);
        // A WebP keeps no sound either, so the only input is the boomerang's images.
        QTest::newRow("webp boomerang, no sound")
            << "/o/a.webp" << 1 << int(SoundSource::Original) << QStringList{"/w/loop%d.jpg"}
            << QStringList{" -c:v libwebp_anim", " -vf scale=480:270",
                           " -map 0:v:0 -fps_mode cfr -t 00:00:00.360000"}
            << qint64(9);
    }
    void assemblyTasks() {
        QFETCH(QString, output);
        QFETCH(int, loops);
        QFETCH(int, sound);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, optionsHold);
        QFETCH(qint64, pictures);
        JobPlan plan = plan_of(output, 5, loops, SoundSource(sound));
        // SoundSource::Other needs a sound file and a sound number in the plan, or the assembly
        // has no second input to map.
        if (plan.settings.sound == SoundSource::Other) {
            plan.otherAudio = "/a/other.wav";
            plan.otherAudioSoundNumber = 0;
        }
        // The assembly writes a temporary name in the output's folder with the plan's extension,
        // not the output itself.
        const TaskPlan task = assembly_task(plan, "/w", "/o/.tolvane-x" + plan.extension);
        QStringList files;
        for (const TaskPlan::Input& input : task.inputs)
            files << input.file;
        QCOMPARE(files, inputs);
        for (const QString& piece : optionsHold)
            QVERIFY2(task.outputOptions.contains(piece), qPrintable(task.outputOptions));
        // A quality of 0 would be WebP's worst.
        if (plan.animated != AnimatedFormat::None)
            QVERIFY2(!task.outputOptions.contains("-q:v"), qPrintable(task.outputOptions));
        QCOMPARE(plan.planned.pictures, pictures);
        // An animated output leaves sound out and plans none; a video keeps it.
        QCOMPARE(plan.soundLeftOut, plan.animated != AnimatedFormat::None);
        QCOMPARE(plan.planned.sound, plan.animated == AnimatedFormat::None);
        // The output check's expectation must agree with the plan: the same pictures, 40000 us a
        // picture at 25 a second, and looping forever only for GIF and WebP.
        const ffverify::Expected expected = expected_output(plan);
        QCOMPARE(expected.pictures, pictures);
        QCOMPARE(expected.loopsForever, plan.animated != AnimatedFormat::None);
        QCOMPARE(expected.pictureUs, 40000);
    }

    // The loop count is read from the file's first bytes; std::nullopt means the file has no loop
    // block and plays once.
    void gifLoopCount_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<std::optional<int>>("loops");
        QTest::newRow("forever") << gif(netscape(0)) << std::optional<int>(0);
        QTest::newRow("five more times") << gif(netscape(5)) << std::optional<int>(5);
        // A comment block before the loop block is passed over, and the count after it is still
        // found.
        QTest::newRow("after a comment") << gif(QByteArray("\x21\xfe\x03"
                                                           "abc\x00",
                                                           7) +
                                                netscape(0))
                                         << std::optional<int>(0);
        QTest::newRow("none: plays once") << gif({}) << std::optional<int>();
        // An application block of another name is not a loop count, so it is passed over and none
        // is found.
        QTest::newRow("another application's block")
            << gif(QByteArray("\x21\xff\x0bXMP DataXMP\x02\x01\x00\x00", 17))
            << std::optional<int>();
        // The header and colour table take 19 bytes and the loop block 19 more, so 30 bytes end
        // inside the loop block, and no count is given.
        QTest::newRow("cut short") << gif(netscape(0)).left(30) << std::optional<int>();
        QTest::newRow("not a GIF") << QByteArray("\x89PNG\r\n\x1a\n") << std::optional<int>();
    }
    void gifLoopCount() {
        QFETCH(QByteArray, head);
        QTEST(animation_file::gif_loop_count(head), "loops");
    }

    void webpAnimation_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("problem");
        QTest::addColumn<std::optional<int>>("loops");
        QTest::addColumn<Times>("times");
        // The last two bytes of ANIM are the loop count; "plays twice" writes 2 there, and 0 is
        // forever.
        const QByteArray anim = chunk("ANIM", le(0, 4) + le(0, 2));
        // Frame times come back in microseconds, 1000 for each millisecond of ANMF duration.
        QTest::newRow("three frames, looping forever")
            << webp(anim + anmf(40, 20) + anmf(40, 3) + anmf(120)) << QByteArray()
            << std::optional<int>(0) << Times{40000, 40000, 120000};
        QTest::newRow("plays twice") << webp(chunk("ANIM", le(0, 4) + le(2, 2)) + anmf(33))
                                     << QByteArray() << std::optional<int>(2) << Times{33000};
        QTest::newRow("unknown chunks passed over")
            << webp(anim + chunk("EXIF", "abc") + anmf(40)) << QByteArray() << std::optional<int>(0)
            << Times{40000};
        // The VP8X flag is cleared here, so the reader reports a still picture and reads no loop
        // count.
        QTest::newRow("a still picture") << webp(chunk("VP8 ", QByteArray(30, 'x')), false)
                                         << QByteArray("is a still WebP picture, not an animation")
                                         << std::optional<int>() << Times{};
        // Cutting 50 bytes leaves the ANMF chunk short of its declared size. ANIM was already
        // read, so the loop count stays 0 while no frame times are given.
        QTest::newRow("cut inside a frame")
            << webp(anim + anmf(40, 100)).chopped(50) << QByteArray("ends inside its ANMF chunk")
            << std::optional<int>(0) << Times{};
        // A RIFF file whose form is not WEBP is refused before any chunk is read.
        QTest::newRow("not WebP") << QByteArray("RIFF\x04\x00\x00\x00WAVE", 12)
                                  << QByteArray("is not a WebP file") << std::optional<int>()
                                  << Times{};
    }
    void webpAnimation() {
        QFETCH(QByteArray, file);
        const animation_file::WebpAnimation animation = read(file);
        QTEST(animation.problem, "problem");
        QTEST(animation.loopCount, "loops");
        QTEST(animation.frameTimesUs, "times");
        // The size is only meaningful when the file was read, so it is checked only for rows
        // without a problem.
        if (animation.problem.isEmpty())
            QCOMPARE(QSize(animation.width, animation.height), QSize(320, 180));
    }

    // An animated WebP shows a picture that does not change as its frame held longer; counted
    // by the time of one picture, those frames hold all the pictures the plan asked for.
    void animatedOutputsAreCheckedAgainstThePlan_data() {
        // Each row gives the frame times of an output; the loop below derives the stream's end,
        // its longest packet and its packet count from them.
        QTest::addColumn<Times>("frames");
        QTest::addColumn<std::optional<int>>("loops");
        QTest::addColumn<QString>("problem");
        const Times each{33000, 34000, 33000, 33000, 34000, 33000};
        QTest::newRow("every picture a frame") << each << std::optional<int>(0) << "";
        // 33000 + 167000 makes 200000 us; counted by one picture's time that is six pictures, two
        // frames holding six pictures.
        QTest::newRow("pictures that did not change, held")
            << Times{33000, 167000} << std::optional<int>(0) << "";
        // Five frames come to 167000 us, one picture short of the six expected.
        QTest::newRow("a picture missing")
            << Times{33000, 34000, 33000, 33000, 34000} << std::optional<int>(0)
            << "holds 5 pictures where 6 were expected";
        // No loop count means the file plays once; a count of 2 is reported as looping 2 times,
        // not forever.
        QTest::newRow("plays once")
            << each << std::optional<int>() << "plays once where it should loop forever";
        QTest::newRow("plays three times")
            << each << std::optional<int>(2) << "loops 2 times where it should loop forever";
    }
    void animatedOutputsAreCheckedAgainstThePlan() {
        QFETCH(Times, frames);
        QFETCH(std::optional<int>, loops);
        ffverify::OutputFacts facts;
        facts.videoStreams = 1;
        facts.loopCount = loops;
        facts.frameTimesUs = frames;
        // Each frame counts as one packet, so the stream's end is the sum of the times and its
        // longest packet the longest frame.
        for (const int64_t time : frames) {
            facts.video.end += time;
            facts.video.longestPacket = std::max(facts.video.longestPacket, time);
            ++facts.video.packets;
        }
        // 6 pictures at 30000/1001 a second.
        QTEST(ffverify::problem(facts, {false, 200200, 6, 6, true, 33367}), "problem");
    }
};

// Runs the tests without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRulesLoops)
#include "test_rules_loops.moc"
