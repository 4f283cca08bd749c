// A job in pieces: how the segment is cut, what each piece's and the join's tasks are, how the
// disks decide on pieces, and the sizes the command line takes.
#include "job/piece_rules.h"
#include "job/plan_rules.h"
#include "job/space_rules.h"

#include <QTest>

using Ranges = QVector<PieceRange>;
Q_DECLARE_METATYPE(Ranges)
Q_DECLARE_METATYPE(SpaceInputs)
Q_DECLARE_METATYPE(std::optional<int64_t>)

namespace {

// The colours of a source that tells none, as the output is tagged.
const QString kColours =
    " -colorspace unknown -color_primaries unknown -color_trc unknown -color_range tv";

// 20 s of a 25-per-second H.264 source reversed with its sound into MP4, in pieces of 200.
JobPlan pieces_plan(const QString& output, int motion = 100) {
    JobPlan plan;
    plan.source = "/v/clip.mp4";
    plan.output = output;
    plan.rate = {25, 1};
    plan.settings.sound = SoundSource::Reverse;
    plan.settings.sourcePath = plan.source;
    plan.settings.outputPath = output;
    plan.settings.changeMotion = motion != 100;
    plan.settings.motion = motion;
    plan.facts.infoText = "Stream #0:0: Video: h264";
    plan.facts.rateNum = 25;
    plan.facts.width = 640;
    plan.facts.height = 360;
    plan.facts.channels = 2;
    plan.extraction.rate = plan.rate;
    plan.extraction.frames = 500;
    plan.planned = planned_output(500, plan.rate, plan.settings, true);
    plan.outputPictures.videoCodec = "libx264";
    for (const PieceRange& range : piece_ranges(500, 200))
        plan.pieces.append({piece_extraction(plan.extraction, range, 0),
                            range.first == 0
                                ? 0
                                : piece_output_pictures(range.count, plan.settings, plan.repeats)});
    return plan;
}

} // namespace

class TestRulesPieces : public QObject {
    Q_OBJECT

  private slots:
    // The first piece holds the segment's end, which the output shows first; what is left at
    // the segment's start makes the last piece.
    void piecesFromTheSegmentsEnd_data() {
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<qint64>("pieceFrames");
        QTest::addColumn<Ranges>("pieces");
        QTest::newRow("three pieces, the last shorter")
            << qint64(500) << qint64(200) << Ranges{{300, 200}, {100, 200}, {0, 100}};
        QTest::newRow("whole pieces") << qint64(400) << qint64(200) << Ranges{{200, 200}, {0, 200}};
        QTest::newRow("one picture left")
            << qint64(401) << qint64(200) << Ranges{{201, 200}, {1, 200}, {0, 1}};
        QTest::newRow("all in one") << qint64(200) << qint64(200) << Ranges{{0, 200}};
        QTest::newRow("no length given: one") << qint64(50) << qint64(0) << Ranges{{0, 50}};
        QTest::newRow("nothing") << qint64(0) << qint64(10) << Ranges{};
    }

    void piecesFromTheSegmentsEnd() {
        QFETCH(qint64, frames);
        QFETCH(qint64, pieceFrames);
        QTEST(piece_ranges(frames, pieceFrames), "pieces");
    }

    // A piece lasts a whole number of output frames: its length is a multiple of what the
    // motion's factor, in hundredths, leaves over 100.
    void piecesLastWholeFrames_data() {
        QTest::addColumn<int>("motion"); // 100: unchanged
        QTest::addColumn<int>("repeats");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("pictures"); // of a piece of 600
        QTest::newRow("unchanged") << 100 << 1 << qint64(1) << qint64(600);
        QTest::newRow("twice as fast: 0.5") << 200 << 1 << qint64(2) << qint64(300);
        QTest::newRow("three times: 0.33") << 300 << 1 << qint64(100) << qint64(198);
        QTest::newRow("70 %: 1.42") << 70 << 1 << qint64(50) << qint64(852);
        QTest::newRow("half as fast: 2") << 50 << 1 << qint64(1) << qint64(1200);
        QTest::newRow("80 %: 1.25") << 80 << 1 << qint64(4) << qint64(750);
        QTest::newRow("each picture twice") << 100 << 2 << qint64(1) << qint64(1200);
        QTest::newRow("twice, at 0.5") << 200 << 2 << qint64(2) << qint64(600);
    }

    void piecesLastWholeFrames() {
        QFETCH(int, motion);
        QFETCH(int, repeats);
        AssemblySettings s;
        s.changeMotion = motion != 100;
        s.motion = motion;
        QTEST(qint64(piece_step(s)), "step");
        QTEST(qint64(piece_output_pictures(600, s, repeats)), "pictures");
    }

    // A piece's extraction starts at its own first picture, a quarter frame early, from where
    // the input may seek; a raw stream's pictures are counted from its start.
    void aPieceIsExtractedFromItsFirstPicture() {
        Extraction whole;
        whole.originUs = 1400000;
        whole.firstFrame = 10;
        whole.rate = {25, 1};
        whole.videoStream = 0;
        whole.frames = 500;
        whole.trimUs = 1400000 + 400000 - 10000;
        whole.seekUs = 300000;
        whole.soundLengthUs = 20000000;
        const Extraction piece = piece_extraction(whole, {300, 200}, 11000000);
        QCOMPARE(piece.firstFrame, 310);
        QCOMPARE(piece.frames, 200);
        QCOMPARE(piece.trimUs, 1400000 + 12400000 - 10000);
        QCOMPARE(piece.seekUs, 11000000);
        QCOMPARE(piece.soundLengthUs, 20000000);
        QCOMPARE(frames_output_options(piece),
                 QString(" -map 0:0 -copyts -ss 00:00:13.790000 -frames:v 200 -fps_mode cfr "
                         "-r 25/1 -y -q:v 0 -f image2"));
        whole.countPictures = true;
        QCOMPARE(piece_extraction(whole, {300, 200}, 11000000).seekUs, 0);
    }

    // The assembly's options taken apart: the pictures' for the pieces, the sound's and the
    // container's for the join.
    void theOptionsTakenApart_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pictures");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("container");
        QTest::newRow("the AVI options")
            << " -y -shortest -c:v mpeg4 -b:v 1500000 -q:a 0 -vf setpts=0.5*PTS -af volume=1.5"
            << " -shortest -c:v mpeg4 -b:v 1500000 -vf setpts=0.5*PTS"
            << " -q:a 0 -af volume=1.5"
            << "";
        QTest::newRow("WebM") << " -y -f webm -c:v libvpx -c:a libvorbis -q:v 0 -q:a 0 -af apad"
                              << " -c:v libvpx -q:v 0"
                              << " -c:a libvorbis -q:a 0 -af apad"
                              << " -f webm";
        QTest::newRow("3GP and AVI's sound")
            << " -y -c:v mpeg4 -ar 8000 -ac 1 -bf 0 -c:a pcm_s16le -aspect 4:3"
            << " -c:v mpeg4 -bf 0 -aspect 4:3"
            << " -ar 8000 -ac 1 -c:a pcm_s16le"
            << "";
        QTest::newRow("a rate carried at a multiple")
            << " -y -q:v 0 -q:a 0 -r 30 -fps_mode cfr -maxrate 12000000 -bufsize 480000"
            << " -q:v 0 -r 30 -fps_mode cfr -maxrate 12000000 -bufsize 480000"
            << " -q:a 0"
            << "";
    }

    void theOptionsTakenApart() {
        QFETCH(QString, text);
        const SplitOptions split = split_assembly_options(text);
        QTEST(split.pictures, "pictures");
        QTEST(split.sound, "sound");
        QTEST(split.container, "container");
    }

    void thePicturesFilters() {
        const QString options = " -c:v libx264 -aspect 16:9 -vf setpts=0.5*PTS,scale=640:360 -r 30";
        QCOMPARE(with_rate_filter(options, "30"),
                 QString(" -c:v libx264 -aspect 16:9 -vf setpts=0.5*PTS,scale=640:360,fps=30 -r "
                         "30"));
        QCOMPARE(with_rate_filter(" -c:v mpeg4", "25/1"), QString(" -c:v mpeg4 -vf fps=25/1"));
        QCOMPARE(rate_option(options), QString("30"));
        QCOMPARE(rate_option(" -c:v mpeg4"), QString());
        QCOMPARE(picture_filters(options),
                 QString(" -aspect 16:9 -vf setpts=0.5*PTS,scale=640:360"));
        QCOMPARE(without_picture_filters(options), QString(" -c:v libx264 -r 30"));
    }

    // Every codec of the offered extensions is joined by copying; RealVideo's pieces go into
    // AVI, the others into NUT.
    void howPiecesAreKeptAndJoined() {
        for (const char* codec : {"libx264", "h264", "mpeg4", "libxvid", "msmpeg4v3", "mpeg1video",
                                  "mpeg2video", "wmv2", "flv1", "rv20", "libvpx"})
            QVERIFY2(joins_by_copy(codec), codec);
        QVERIFY(!joins_by_copy("theora"));
        QVERIFY(!joins_by_copy("gif"));
        QCOMPARE(piece_extension("rv20"), QString(".avi"));
        QCOMPARE(piece_extension("libx264"), QString(".nut"));
    }

    // The list names the pieces beside it, each but the last with its length; a quote in a
    // name is closed, escaped and opened again.
    void theListOfPieces() {
        QCOMPARE(concat_list({"piece1.nut", "piece2.nut", "it's.nut"}, {8000000, 1234567}),
                 QString("ffconcat version 1.0\n"
                         "file 'piece1.nut'\nduration 8.000000\n"
                         "file 'piece2.nut'\nduration 1.234567\n"
                         "file 'it'\\''s.nut'\n"));
    }

    // Each piece's task: its reversed images into its own file, with the output's picture
    // options and a rate filter, exactly its planned pictures but the last, no sound, and times
    // from its first picture. The join copies the pictures and encodes the whole sound.
    void thePiecesAndTheJoinsTasks_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("motion");
        QTest::addColumn<int>("piece");
        QTest::addColumn<QString>("pieceOptions");
        QTest::addColumn<QString>("joinOptions");
        const QString join =
            " -y -stats_period 0.1 -q:a 0 -af apad -c:v copy -r 25/1 -map 0:v:0 -map 1:a:0 "
            "-fps_mode cfr -t 00:00:20.000000";
        QTest::newRow("the first piece")
            << "/v/out.mp4" << 100 << 0
            << " -y -c:v libx264 -q:v 0" + kColours +
                   " -vf fps=25/1 -map 0:v:0 -an -fps_mode cfr -frames:v 200 "
                   "-avoid_negative_ts disabled"
            << join;
        QTest::newRow("the last piece ends with the output's time")
            << "/v/out.mp4" << 100 << 2
            << " -y -c:v libx264 -q:v 0" + kColours +
                   " -vf fps=25/1 -map 0:v:0 -an -fps_mode cfr -avoid_negative_ts disabled"
            << join;
        QTest::newRow("twice as fast: half the pictures, the motion in each piece")
            << "/v/out.mkv" << 200 << 1
            << " -y -c:v libx264 -q:v 0" + kColours +
                   " -vf setpts=0.5*PTS,fps=25/1 -map 0:v:0 -an -fps_mode cfr -frames:v 100 "
                   "-avoid_negative_ts disabled"
            << " -y -stats_period 0.1 -q:a 0 -af apad -c:v copy -r 25/1 -map 0:v:0 -map 1:a:0 "
               "-fps_mode cfr -t "
               "00:00:10.000000";
    }

    void thePiecesAndTheJoinsTasks() {
        QFETCH(QString, output);
        QFETCH(int, motion);
        QFETCH(int, piece);
        const JobPlan plan = pieces_plan(output, motion);
        const QString writing = "/v/.tolvane-x.mp4";
        const TaskPlan task = piece_task(plan, "/w", piece, writing);
        QCOMPARE(task.inputs.size(), 1);
        QCOMPARE(task.inputs[0].file, QString("/w/from%d.jpg"));
        QCOMPARE(task.inputs[0].options, QString(" -framerate 25/1"));
        QCOMPARE(task.output, QString("/v/.tolvane-x.mp4.piece%1.nut").arg(piece + 1));
        QTEST(task.outputOptions, "pieceOptions");
        const TaskPlan joined = join_task(plan, "/w", writing);
        QCOMPARE(joined.inputs.size(), 2);
        QCOMPARE(joined.inputs[0].file, QString("/v/.tolvane-x.mp4.pieces.txt"));
        QCOMPARE(joined.inputs[0].options, QString(" -f concat -safe 0"));
        QCOMPARE(joined.inputs[1].file, QString("/w/backward.wav"));
        QCOMPARE(joined.output, QString("/v/.tolvane-x.mp4"));
        QTEST(joined.outputOptions, "joinOptions");
    }

    // A piece at a bit rate is capped at its rate with a buffer of half its length, so that
    // rate control over a few seconds cannot overshoot it by far.
    void aPieceAtABitRateIsCapped_data() {
        QTest::addColumn<QString>("pictures");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("cap");
        QTest::newRow("eight seconds")
            << " -c:v libx264 -b:v 2000000" << 8.0 << " -maxrate 2000000 -bufsize 8000000";
        QTest::newRow("one picture: a frame's worth")
            << " -c:v mpeg1video -b:v 2000000" << 0.04 << " -maxrate 2000000 -bufsize 80000";
        QTest::newRow("at a quality") << " -c:v libx264 -q:v 0" << 8.0 << "";
        QTest::newRow("capped already")
            << " -c:v rv20 -b:v 3000000 -maxrate 12000000 -bufsize 480000" << 8.0 << "";
    }

    void aPieceAtABitRateIsCapped() {
        QFETCH(QString, pictures);
        QFETCH(double, seconds);
        QTEST(piece_rate_cap(pictures, seconds, 0.04L), "cap");
    }

    void aPieceTaskTakesItsCap() {
        JobPlan plan = pieces_plan("/v/out.mp4");
        plan.facts.videoBitRate = 2000000;
        plan.facts.fileBitRate = 2100000;
        // 200 pictures at 25 a second, then the last 100.
        QVERIFY(piece_task(plan, "/w", 0, "/v/.tolvane-x.mp4")
                    .outputOptions.contains(" -b:v 2000000" + kColours +
                                            " -vf fps=25/1 -maxrate 2000000 -bufsize 8000000 "));
        QVERIFY(piece_task(plan, "/w", 2, "/v/.tolvane-x.mp4")
                    .outputOptions.contains(" -bufsize 4000000 "));
    }

    // The sound is extracted with the first piece, for the whole segment.
    void theSoundComesWithTheFirstPiece() {
        const JobPlan plan = pieces_plan("/v/out.mp4");
        const QVector<TaskPlan> first = extraction_tasks(plan, "/w", 0);
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[1].output, QString("/w/original.wav"));
        QCOMPARE(first[1].outputOptions, sound_output_options(plan.extraction));
        QVERIFY(first[0].outputOptions.contains(" -frames:v 200 "));
        const QVector<TaskPlan> last = extraction_tasks(plan, "/w", 2);
        QCOMPARE(last.size(), 1);
        QVERIFY(last[0].outputOptions.contains(" -frames:v 100 "));
        // The pieces beside the hidden output, named after it whatever its folder is called.
        QCOMPARE(pieces_list(plan, "/v/it's\nhere/.tolvane-x.mp4"),
                 QString("ffconcat version 1.0\n"
                         "file '.tolvane-x.mp4.piece1.nut'\nduration 8.000000\n"
                         "file '.tolvane-x.mp4.piece2.nut'\nduration 8.000000\n"
                         "file '.tolvane-x.mp4.piece3.nut'\n"));
        QCOMPARE(piece_ends_us(plan), QVector<int64_t>({8000000, 16000000}));
        QVERIFY(missing_images_problem(100, plan, 2).isEmpty());
        QVERIFY(!missing_images_problem(100, plan, 1).isEmpty());
    }

    // A codec that cannot be joined by copying: the pieces hold the output's filtered pictures
    // in H.264, and the join encodes them with the output's codec.
    void anotherCodecIsEncodedAgainByTheJoin() {
        JobPlan plan = pieces_plan("/v/out.ogv");
        plan.outputPictures.videoCodec = "libtheora";
        plan.settings.changeVolume = true;
        plan.settings.volume = 50;
        QCOMPARE(piece_task(plan, "/w", 0, "/v/.tolvane-x.ogv").outputOptions,
                 QString(" -y -c:v libx264 -preset veryfast -crf 12 -vf fps=25/1 -map 0:v:0 -an "
                         "-fps_mode cfr -frames:v 200 -avoid_negative_ts disabled"));
        QCOMPARE(join_task(plan, "/w", "/v/.tolvane-x.ogv").outputOptions,
                 " -y -stats_period 0.1 -q:a 0 -af apad,volume=0.5 -q:v 0" + kColours +
                     " -map 0:v:0 -map 1:a:0 -fps_mode cfr -t 00:00:20.000000");
        QCOMPARE(piece_measure_options(plan),
                 QString(" -y -c:v libx264 -preset veryfast -crf 12 -an -f nut"));
    }

    // How a job uses the disks. 500 pictures of 100 000 bytes take 500 x 122 880 = 61.44 MB;
    // no sound; the output at a quality of 20 000 bytes a picture takes 10 MB, and the pieces
    // as much.
    void theDisksDecideOnPieces_data() {
        QTest::addColumn<qint64>("workFree");
        QTest::addColumn<qint64>("outputFree");
        QTest::addColumn<bool>("oneDisk");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("always");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("pieceFrames"); // 0: one piece
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("wholeAtOnce"); // a boomerang or an animated picture
        const qint64 MB = 1000000;
        QTest::newRow("room for the whole: one piece")
            << 100 * MB << 100 * MB << false << qint64(0) << false << qint64(1) << qint64(0)
            << QString() << false;
        // 30 MB / 122 880 = 244.1: the pieces go to the output's disk, which holds 10 MB, a
        // second's share of it (0.5 MB) and two pieces' share, 40 000 a picture:
        // (100 MB - 10.5 MB) / 40 000 = 2237.
        QTest::newRow("30 MB free: pieces of 244")
            << 30 * MB << 100 * MB << false << qint64(0) << false << qint64(1) << qint64(244)
            << QString() << false;
        QTest::newRow("a multiple of the step")
            << 30 * MB << 100 * MB << false << qint64(0) << false << qint64(50) << qint64(200)
            << QString() << false;
        // (30 MB - 10.5 MB of output) / (122 880 + 40 000) = 119.7
        QTest::newRow("one disk for both: less room")
            << 30 * MB << 30 * MB << true << qint64(0) << false << qint64(1) << qint64(119)
            << QString() << false;
        QTest::newRow("a limit below the free space")
            << 100 * MB << 100 * MB << false << 30 * MB << false << qint64(1) << qint64(244)
            << QString() << false;
        // The limit is the work folder's alone: the output does not count against it.
        QTest::newRow("a limit on one disk with room")
            << 100 * MB << 100 * MB << true << 30 * MB << false << qint64(1) << qint64(244)
            << QString() << false;
        QTest::newRow("a limit where the free space is unknown")
            << qint64(-1) << qint64(-1) << false << 30 * MB << false << qint64(1) << qint64(244)
            << QString() << false;
        // 512 MB / 122 880 = 4166
        QTest::newRow("pieces asked for where the pictures are within 512 MB: one piece")
            << 1000 * MB << 100 * MB << false << qint64(0) << true << qint64(1) << qint64(0)
            << QString() << false;
        QTest::newRow("pieces asked for, within a limit")
            << 1000 * MB << 100 * MB << false << 20 * MB << true << qint64(1) << qint64(162)
            << QString() << false;
        QTest::newRow("free space unknown: one piece")
            << qint64(-1) << qint64(-1) << false << qint64(0) << false << qint64(1) << qint64(0)
            << QString() << false;
        // (11 MB - 10.5 MB) / 40 000 = 12.5
        QTest::newRow("the output's disk holds little more than the output")
            << 30 * MB << 11 * MB << false << qint64(0) << false << qint64(1) << qint64(12)
            << QString() << false;
        QTest::newRow("not even one piece")
            << qint64(100000) << 100 * MB << false << qint64(0) << false << qint64(1) << qint64(0)
            << "Not enough free space in /w, even in pieces: the job needs about 123 kB for its "
               "work files (123 kB for the shortest piece, 1 picture), 100 kB are free."
            << false;
        QTest::newRow("not even one piece of the step, within a limit")
            << 100 * MB << 100 * MB << false << 12 * MB << false << qint64(100) << qint64(0)
            << "Not enough free space in /w, even in pieces: the job needs about 12 MB for its "
               "work files (12 MB for the shortest piece, 100 pictures), 100 MB are free. The "
               "work folder is limited to 12 MB."
            << false;
        QTest::newRow("no room for a piece beside the output")
            << 30 * MB << 10 * MB + 20000 << false << qint64(0) << false << qint64(1) << qint64(0)
            << "Not enough free space in /v, even in pieces: the reversed video and its pieces "
               "need about 11 MB, 10 MB are free."
            << false;
        QTest::newRow("not even one piece on one disk")
            << 5 * MB << 5 * MB << true << qint64(0) << false << qint64(1) << qint64(0)
            << "Not enough free space in /w and /v, which share one disk, even in pieces: the job "
               "needs about 11 MB (123 kB for the shortest piece, 1 picture, 11 MB for the "
               "reversed video and its pieces), 5.0 MB are free."
            << false;
        QTest::newRow("one disk with room, but a limit below one picture")
            << 100 * MB << 100 * MB << true << qint64(100000) << false << qint64(1) << qint64(0)
            << "Not enough free space in /w, even in pieces: the job needs about 123 kB for its "
               "work files (123 kB for the shortest piece, 1 picture), 100 MB are free. The "
               "work folder is limited to 100 kB."
            << false;
        QTest::newRow("pieces do not make the output smaller")
            << 100 * MB << 5 * MB << false << qint64(0) << false << qint64(1) << qint64(0)
            << "Not enough free space in /v: the reversed video needs about 10 MB, 5.0 MB are "
               "free."
            << false;
        QTest::newRow("a boomerang fits: one piece, also where pieces are asked for")
            << 100 * MB << 100 * MB << false << qint64(0) << true << qint64(1) << qint64(0)
            << QString() << true;
        QTest::newRow("a boomerang never goes in pieces")
            << 30 * MB << 100 * MB << false << qint64(0) << false << qint64(1) << qint64(0)
            << "Not enough free space in /w: the job needs about 61 MB for its work files, 30 MB "
               "are free."
            << true;
        QTest::newRow("a boomerang over the limit")
            << 100 * MB << 100 * MB << false << 30 * MB << false << qint64(1) << qint64(0)
            << "The work files of this job need about 61 MB, more than the work folder's limit "
               "of 30 MB, and a boomerang or an animated picture is made in one piece."
            << true;
    }

    void theDisksDecideOnPieces() {
        QFETCH(qint64, workFree);
        QFETCH(qint64, outputFree);
        QFETCH(bool, oneDisk);
        QFETCH(qint64, limit);
        QFETCH(bool, always);
        QFETCH(qint64, step);
        SpaceInputs in{.frameBytes = 100000, .lengthUs = 20000000, .rateNum = 25, .rateDen = 1};
        in.outputFrameBytes = in.pieceFrameBytes = 20000;
        in.pieceStep = step;
        QFETCH(bool, wholeAtOnce);
        in.wholeAtOnce = wholeAtOnce;
        const DiskPlan plan =
            disk_plan(in, {{"/w", workFree}, limit, always}, {"/v", outputFree}, oneDisk);
        QTEST(qint64(plan.pieceFrames), "pieceFrames");
        QTEST(plan.problem, "problem");
    }

    // What the work folder holds in pieces: one piece's pictures and the WAV files. The
    // output's disk: the larger of the pieces and the output, and two pieces' and a second's
    // share of it (225 of 500 pictures: 0.45). The pieces take what the output's pictures take
    // where they are joined by copying; an intermediate's measured picture where they are encoded
    // again; at a bit rate, that rate.
    void whatPiecesTake_data() {
        QTest::addColumn<SpaceInputs>("inputs");
        QTest::addColumn<qint64>("work");
        QTest::addColumn<qint64>("output");
        // 100 pictures of 122 880; both WAV files of 20 s 48 kHz stereo: 941 blocks each.
        SpaceInputs base{.frameBytes = 100000,
                         .lengthUs = 20000000,
                         .rateNum = 25,
                         .rateDen = 1,
                         .sampleRate = 48000,
                         .channels = 2,
                         .extractSound = true,
                         .reverseSound = true,
                         .outputSound = true};
        base.outputFrameBytes = base.pieceFrameBytes = 20000;
        const qint64 wavs = 2 * 939 * 4096;
        const qint64 work = 12288000 + wavs;
        // the output: 10 MB of pictures, 3.84 MB of sound
        QTest::newRow("copied pieces") << base << work << qint64(13840000 + 6228000);
        SpaceInputs faster = base;
        faster.outputTimeFactor = 0.5;
        QTest::newRow("twice as fast: half the pictures encoded")
            << faster << work << qint64(6920000 + 3114000);
        SpaceInputs rate = base;
        rate.outputBitRate = 4000000;
        QTest::newRow("at 4 Mbit/s, half as much again: 15 MB")
            << rate << work << qint64(18840000 + 8478000);
        SpaceInputs again = rate;
        again.piecesCopied = false;
        again.pieceFrameBytes = 50000;
        QTest::newRow("encoded again by the join: the intermediate's pictures, larger")
            << again << work << qint64(25000000 + 11250000);
        SpaceInputs unknown = base;
        unknown.frameBytes = 0;
        unknown.rawFrameBytes = 100000;
        unknown.outputFrameBytes = unknown.pieceFrameBytes = 0;
        QTest::newRow("nothing measured: a decoded picture for each piece's")
            << unknown << work << qint64(61440000 + 27648000);
    }

    void whatPiecesTake() {
        QFETCH(SpaceInputs, inputs);
        const SpaceNeed need = piece_space_need(inputs, 100);
        QTEST(qint64(need.work), "work");
        QTEST(qint64(need.output), "output");
    }

    void sizesOfTheLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int64_t>>("bytes");
        QTest::newRow("megabytes") << "500M" << std::optional<int64_t>(500000000);
        QTest::newRow("gigabytes with a B") << "2GB" << std::optional<int64_t>(2000000000);
        QTest::newRow("a fraction") << "1.5G" << std::optional<int64_t>(1500000000);
        QTest::newRow("mebibytes, a blank") << "800 MiB" << std::optional<int64_t>(838860800);
        QTest::newRow("lower case") << "4k" << std::optional<int64_t>(4000);
        QTest::newRow("bytes") << "4096" << std::optional<int64_t>(4096);
        QTest::newRow("terabytes") << "1T" << std::optional<int64_t>(1000000000000);
        QTest::newRow("nothing") << "0" << std::optional<int64_t>();
        QTest::newRow("a word") << "big" << std::optional<int64_t>();
        QTest::newRow("negative") << "-5G" << std::optional<int64_t>();
        QTest::newRow("an unknown unit") << "5X" << std::optional<int64_t>();
        QTest::newRow("empty") << "" << std::optional<int64_t>();
    }

    void sizesOfTheLimit() {
        QFETCH(QString, text);
        QTEST(parse_byte_size(text), "bytes");
    }
};

QTEST_APPLESS_MAIN(TestRulesPieces)
#include "test_rules_pieces.moc"
