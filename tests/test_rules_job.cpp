/*
 * Exercises the job's rule functions with Qt's data-driven tests, each `_data` slot filling named
 * rows that its partner slot fetches and checks. The rules covered include the save dialog's
 * filter and default extension, and turning slider positions into a time segment. They also
 * include the option strings for extracting pictures and sound from that segment, progress
 * percentages, and the reversed numbering of pictures. Further rows check crop areas, file names
 * and folders, the disk space a job needs with the message when it is short, and the filters
 * chosen for pictures from their colour facts. A small helper rebuilds the dialog's container
 * list, so the rows state only which entry comes first.
 */
#include "common/helpers_rules.h"
#include "job/early_check_rules.h"
#include "job/reverse_rules.h"
#include "job/space_rules.h"

#include <QStringList>
#include <QTest>
#include <cerrno>

// Registering these types lets them serve as QTest column types.
Q_DECLARE_METATYPE(Segment)
Q_DECLARE_METATYPE(ExtractionFacts)
Q_DECLARE_METATYPE(PictureFacts)

class TestRulesJob : public QObject {
    Q_OBJECT

  private slots:
    void saveDialogSetup_data();
    void saveDialogSetup();
    void saveDialogFilterInFull();
    void segment_data();
    void segment();
    void extractionOptions_data();
    void extractionOptions();
    void taskPercent_data();
    void taskPercent();
    void averagePercent_data();
    void averagePercent();
    void reversedNumbers_data();
    void reversedNumbers();
    void emptySegment_data();
    void emptySegment();
    void cropInsideFrame_data();
    void cropInsideFrame();
    void cropCutProblem_data();
    void cropCutProblem();
    void listedEntry_data();
    void listedEntry();
    void nameRefused();
    void pathInsideFolder_data();
    void pathInsideFolder();
    void segmentFrameCount_data();
    void segmentFrameCount();
    void wavBytes_data();
    void wavBytes();
    void spaceNeed_data();
    void spaceNeed();
    void spaceShortage_data();
    void spaceShortage();
    void byteText_data();
    void byteText();
    void framesPictureOptions_data();
    void framesPictureOptions();
};

Q_DECLARE_METATYPE(SpaceInputs)

namespace {

// The output containers in the order the save dialog lists them, `except` left out.
QString output_entries(const QString& except) {
    // Each name becomes an upper-case and a lower-case pattern, each followed by a bar, so the
    // built text always ends with a bar.
    static const QStringList names{"AVI", "MPG", "MPEG", "WMV", "MP4",  "M4V", "3GP",
                                   "RM",  "FLV", "SWF",  "MKV", "WEBM", "MOV", "VOB",
                                   "ASF", "TS",  "MTS",  "GIF", "WEBP"};
    QString text;
    for (const QString& name : names) {
        if (name != except)
            text += "*." + name + "|*." + name.toLower() + "|";
    }
    return text;
}

} // namespace

void TestRulesJob::saveDialogSetup_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("startAtMinimum");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("defaultExt");
    // With the start moved, the rows expect MPG unless the source is already MP4, MPG or TS, or is
    // H264, which gets MKV either way. With the start at its minimum, AVI, RM and MP4 sources keep
    // their container, rmvb falls to RM, and DAT or ifo get AVI.
    QTest::newRow("rmvb, start moved") << "/v/clip.rmvb" << false << "MPG"
                                       << "mpg";
    QTest::newRow("rmvb, start at minimum") << "/v/clip.rmvb" << true << "RM"
                                            << "rm";
    QTest::newRow("AVI, start at minimum") << "/v/movie.AVI" << true << "AVI"
                                           << "AVI";
    QTest::newRow("AVI, start moved") << "/v/movie.AVI" << false << "MPG"
                                      << "mpg";
    QTest::newRow("rm, start at minimum") << "/v/clip.rm" << true << "RM"
                                          << "rm";
    // The default extension keeps the source's own spelling when its container is chosen, as Rm
    // and Mp4 show, and is lower case when another container is chosen.
    QTest::newRow("Rm keeps its case") << "/v/clip.Rm" << true << "RM"
                                       << "Rm";
    QTest::newRow("rm, start moved") << "/v/clip.rm" << false << "MPG"
                                     << "mpg";
    QTest::newRow("Mp4, start at minimum") << "/v/clip.Mp4" << true << "MP4"
                                           << "Mp4";
    QTest::newRow("Mp4, start moved") << "/v/clip.Mp4" << false << "MP4"
                                      << "Mp4";
    QTest::newRow("mpg, start moved") << "/v/clip.mpg" << false << "MPG"
                                      << "mpg";
    QTest::newRow("ts") << "/v/clip.ts" << false << "TS"
                        << "ts";
    QTest::newRow("H264, start at minimum") << "/v/clip.H264" << true << "MKV"
                                            << "mkv";
    QTest::newRow("H264, start moved") << "/v/clip.H264" << false << "MKV"
                                       << "mkv";
    QTest::newRow("DAT, start at minimum") << "/v/clip.DAT" << true << "AVI"
                                           << "avi";
    QTest::newRow("DAT, start moved") << "/v/clip.DAT" << false << "MPG"
                                      << "mpg";
    QTest::newRow("ifo, start at minimum") << "/v/clip.ifo" << true << "AVI"
                                           << "avi";
}

void TestRulesJob::saveDialogSetup() {
    QFETCH(QString, source);
    QFETCH(bool, startAtMinimum);
    QFETCH(QString, first);
    QFETCH(QString, defaultExt);
    const QString firstEntry = "*." + first + "|*." + first.toLower() + "|";
    const SaveDialogSetup setup = save_dialog_setup(source, startAtMinimum);
    QCOMPARE(setup.defaultExt, defaultExt);
    // The expected filter is the chosen entry first, then every other container in the helper's
    // fixed order.
    QCOMPARE(setup.filter, firstEntry + output_entries(first));
}

void TestRulesJob::saveDialogFilterInFull() {
    const SaveDialogSetup setup = save_dialog_setup(QStringLiteral("/v/clip.rmvb"), false);
    // Spelled out in full, so a mistake in output_entries cannot hide the same mistake in
    // save_dialog_setup.
    QCOMPARE(setup.filter, QStringLiteral("*.MPG|*.mpg|*.AVI|*.avi|*.MPEG|*.mpeg|*.WMV|*.wmv|"
                                          "*.MP4|*.mp4|*.M4V|*.m4v|*.3GP|*.3gp|*.RM|*.rm|"
                                          "*.FLV|*.flv|*.SWF|*.swf|*.MKV|*.mkv|*.WEBM|*.webm|"
                                          "*.MOV|*.mov|*.VOB|*.vob|*.ASF|*.asf|*.TS|*.ts|"
                                          "*.MTS|*.mts|*.GIF|*.gif|*.WEBP|*.webp|"));
    QCOMPARE(setup.defaultExt, QStringLiteral("mpg"));
}

void TestRulesJob::segment_data() {
    QTest::addColumn<QList<int>>("sliders"); // begin value, begin max, end value, end max
    QTest::addColumn<qint64>("durationUs");
    QTest::addColumn<qint64>("startUs");
    QTest::addColumn<qint64>("lengthUs");
    // Start and length are each rounded on their own, from the slider fractions times the
    // duration, with ties to even, so the length is not end minus start. With 5 µs and sliders 1/2
    // and 2/2, the start 2.5 and the length 2.5 both round to 2, rather than a start of 2 and a
    // length of 3.
    QTest::newRow("1.5 s for 4 s")
        << QList<int>{15, 100, 55, 100} << qint64(10000000) << qint64(1500000) << qint64(4000000);
    QTest::newRow("whole source") << QList<int>{0, 300, 300, 300} << qint64(10010000) << qint64(0)
                                  << qint64(10010000);
    QTest::newRow("ties to even") << QList<int>{1, 2, 2, 2} << qint64(5) << qint64(2) << qint64(2);
    QTest::newRow("thirds") << QList<int>{1, 3, 2, 3} << qint64(10000000) << qint64(3333333)
                            << qint64(3333333);
    // A slider whose maximum is 0 contributes 0.
    QTest::newRow("zero maxima count as 0")
        << QList<int>{5, 0, 7, 0} << qint64(10000000) << qint64(0) << qint64(0);
}

void TestRulesJob::segment() {
    QFETCH(QList<int>, sliders);
    QFETCH(qint64, durationUs);
    QFETCH(qint64, startUs);
    QFETCH(qint64, lengthUs);
    const Segment s = segment_of(sliders[0], sliders[1], sliders[2], sliders[3], durationUs);
    QCOMPARE(s.startUs, startUs);
    QCOMPARE(s.lengthUs, lengthUs);
}

void TestRulesJob::extractionOptions_data() {
    QTest::addColumn<Segment>("segment");
    QTest::addColumn<ExtractionFacts>("facts");
    QTest::addColumn<qint64>("seekUs");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("sound");
    // The third argument is the seek before the input, and that option is left out when it is 0.
    // The picture cut starts a quarter frame before the segment's first frame time; at 25 per
    // second that is 10 ms, so a segment starting at 0 cuts from -10 ms.
    QTest::newRow("whole clip: no seek, cut a quarter frame before the first picture")
        << Segment{0, 4000000} << ExtractionFacts{{25, 1}, 0, 44100, true, 0, 1} << qint64(0) << ""
        << " -map 0:0 -copyts -ss -00:00:00.010000 -frames:v 100 -fps_mode cfr -r 25/1 -y -q:v 0 "
           "-f image2"
        << " -copyts -map 0:1 -t 00:00:04.000000 -y -q:a 0 -af "
           "aresample=44100:async=1:first_pts=0,apad,asetpts=N/SR/TB";
    // The start 2.08 s is frame 52, and the cut is placed on the file's own clock, 1.4 s later:
    // 3.48 s, less 10 ms, is 3.47 s. The sound's first_pts counts samples to the same 3.48 s, 48
    // 000 x 3.48 = 167 040, and 0.76 s at 25 per second is 19 frames.
    QTest::newRow("MPEG-TS from frame 52 for 19: the file's clock starts at 1.4 s")
        << Segment{2080000, 760000} << ExtractionFacts{{25, 1}, 1400000, 48000, true, 0, 1}
        << qint64(1080000) << " -ss 00:00:01.080000"
        << " -map 0:0 -copyts -ss 00:00:03.470000 -frames:v 19 -fps_mode cfr -r 25/1 -y -q:v 0 -f "
           "image2"
        << " -copyts -map 0:1 -t 00:00:00.760000 -y -q:a 0 -af "
           "aresample=48000:async=1:first_pts=167040,apad,asetpts=N/SR/TB";
    // 1.5 s at 25 per second is frame 37.5, which goes to frame 38 at 1.52 s. The cut is therefore
    // at 1.51 s, and the sound starts at 48 000 x 1.52 = 72 960 samples.
    QTest::newRow("times between frames round to the nearest, ties to even")
        << Segment{1500000, 4000000} << ExtractionFacts{{25, 1}, 0, 48000, true, 0, 1}
        << qint64(500000) << " -ss 00:00:00.500000"
        << " -map 0:0 -copyts -ss 00:00:01.510000 -frames:v 100 -fps_mode cfr -r 25/1 -y -q:v 0 -f "
           "image2"
        << " -copyts -map 0:1 -t 00:00:04.000000 -y -q:a 0 -af "
           "aresample=48000:async=1:first_pts=72960,apad,asetpts=N/SR/TB";
    // At 30 000/1001 a quarter frame is about 8 341.7 µs, so the cut is 3 599.996 4 s less that, 3
    // 599.988 058 s. first_pts is 44 100 x 3 599.996 4 in whole samples, and 1.001 s holds 30
    // frames.
    QTest::newRow("NTSC rate, an hour in")
        << Segment{3600000000, 1001000} << ExtractionFacts{{30000, 1001}, 0, 44100, true, 0, 1}
        << qint64(3598000000)
        << " -ss 00:59:58.000000"
        // frame 107892 of 30000/1001 starts at 3599996400 us
        << " -map 0:0 -copyts -ss 00:59:59.988058 -frames:v 30 -fps_mode cfr -r 30000/1001 -y -q:v "
           "0 -f "
           "image2"
        << " -copyts -map 0:1 -t 00:00:01.001000 -y -q:a 0 -af "
           "aresample=44100:async=1:first_pts=158759841,apad,asetpts=N/SR/TB";
    // When the fourth fact is false, the rate goes before the input instead of a seek, the given
    // seek time is not used, and the cut at 2.07 s is measured from the stream's start. A sample
    // rate of 0 gives a sound rate of 48 000, so first_pts is 48 000 x 2.08 = 99 840.
    QTest::newRow("raw stream: its pictures are counted from the beginning, no seek")
        << Segment{2080000, 760000} << ExtractionFacts{{25, 1}, 0, 0, false, 0, 1}
        << qint64(1080000) << " -r 25/1"
        << " -map 0:0 -copyts -ss 00:00:02.070000 -frames:v 19 -fps_mode cfr -r 25/1 -y -q:v 0 -f "
           "image2"
        << " -copyts -map 0:1 -t 00:00:00.760000 -y -q:a 0 -af "
           "aresample=48000:async=1:first_pts=99840,apad,asetpts=N/SR/TB";
    // A rate numerator of 0 falls back to 25/1 for the frame count, the quarter-frame offset and
    // the -r option.
    QTest::newRow("no usable rate counts as 25")
        << Segment{0, 1000000} << ExtractionFacts{{0, 1}, 0, 48000, true, 0, 1} << qint64(0) << ""
        << " -map 0:0 -copyts -ss -00:00:00.010000 -frames:v 25 -fps_mode cfr -r 25/1 -y -q:v 0 -f "
           "image2"
        << " -copyts -map 0:1 -t 00:00:01.000000 -y -q:a 0 -af "
           "aresample=48000:async=1:first_pts=0,apad,asetpts=N/SR/TB";
    // A zero length still yields all three option strings, with 0 frames and a zero duration.
    QTest::newRow("both sliders on one frame: nothing")
        << Segment{2000000, 0} << ExtractionFacts{{25, 1}, 0, 48000, true, 0, 1} << qint64(1000000)
        << " -ss 00:00:01.000000"
        << " -map 0:0 -copyts -ss 00:00:01.990000 -frames:v 0 -fps_mode cfr -r 25/1 -y -q:v 0 -f "
           "image2"
        << " -copyts -map 0:1 -t 00:00:00.000000 -y -q:a 0 -af "
           "aresample=48000:async=1:first_pts=96000,apad,asetpts=N/SR/TB";
}

void TestRulesJob::extractionOptions() {
    QFETCH(Segment, segment);
    QFETCH(ExtractionFacts, facts);
    QFETCH(qint64, seekUs);
    QFETCH(QString, input);
    QFETCH(QString, frames);
    QFETCH(QString, sound);
    const Extraction e = extraction_of(segment, facts, seekUs);
    QCOMPARE(frames_input_options(e), input);
    QCOMPARE(frames_output_options(e), frames);
    QCOMPARE(sound_output_options(e), sound);
}

void TestRulesJob::taskPercent_data() {
    QTest::addColumn<qint64>("currentUs");
    QTest::addColumn<qint64>("totalUs");
    QTest::addColumn<int>("expected");
    QTest::newRow("a quarter") << qint64(2500000) << qint64(10000000) << 25;
    // The percent is 100 x current / total rounded half to even, so 0.5 gives 0 and 1.5 gives 2; a
    // total of 0 gives 0.
    QTest::newRow("0.5 to 0") << qint64(1) << qint64(200) << 0;
    QTest::newRow("1.5 to 2") << qint64(3) << qint64(200) << 2;
    QTest::newRow("done") << qint64(10000000) << qint64(10000000) << 100;
    // 9 x 10^10 x 100 is far beyond 32 bits, so the product has to be formed in 64 bits.
    QTest::newRow("long task, product in 64 bits")
        << qint64(90000000000) << qint64(100000000000) << 90;
    QTest::newRow("total 0") << qint64(5) << qint64(0) << 0;
}

void TestRulesJob::taskPercent() {
    QFETCH(qint64, currentUs);
    QFETCH(qint64, totalUs);
    QFETCH(int, expected);
    QCOMPARE(task_percent(currentUs, totalUs), expected);
}

void TestRulesJob::averagePercent_data() {
    QTest::addColumn<QVector<int32_t>>("percents");
    QTest::addColumn<int>("expected");
    // The mean of the task percents is rounded half to even, (33 + 100) / 2 = 66.5 going to 66,
    // and an empty list gives 0.
    QTest::newRow("33 and 100: 66.5 to 66") << QVector<int32_t>{33, 100} << 66;
    QTest::newRow("0 and 3: 1.5 to 2") << QVector<int32_t>{0, 3} << 2;
    QTest::newRow("0 and 1: 0.5 to 0") << QVector<int32_t>{0, 1} << 0;
    QTest::newRow("one task") << QVector<int32_t>{42} << 42;
    QTest::newRow("no task") << QVector<int32_t>{} << 0;
}

void TestRulesJob::averagePercent() {
    QFETCH(QVector<int32_t>, percents);
    QFETCH(int, expected);
    QCOMPARE(average_percent(percents), expected);
}

void TestRulesJob::reversedNumbers_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("newNumbers"); // of images 1 .. count
    QTest::addColumn<QList<int>>("bar");        // after each rename
    // Picture k of count gets the number count + 1 - k, and the bar after the k-th rename is 100 x
    // k / count rounded half to even: for eight, 12.5 goes to 12 and 37.5 goes to 38.
    QTest::newRow("five") << 5 << QList<int>{5, 4, 3, 2, 1} << QList<int>{20, 40, 60, 80, 100};
    QTest::newRow("one") << 1 << QList<int>{1} << QList<int>{100};
    QTest::newRow("three") << 3 << QList<int>{3, 2, 1} << QList<int>{33, 67, 100};
    QTest::newRow("eight: 12.5 and 62.5 to even")
        << 8 << QList<int>{8, 7, 6, 5, 4, 3, 2, 1} << QList<int>{12, 25, 38, 50, 62, 75, 88, 100};
}

void TestRulesJob::reversedNumbers() {
    QFETCH(int, count);
    QFETCH(QList<int>, newNumbers);
    QFETCH(QList<int>, bar);
    for (int k = 1; k <= count; ++k) {
        QCOMPARE(reversed_number(k, count), newNumbers[k - 1]);
        QCOMPARE(rename_percent(k, count), bar[k - 1]);
    }
    // No pictures at all must give 0 rather than a division by zero.
    QCOMPARE(rename_percent(0, 0), 0);
}

void TestRulesJob::emptySegment_data() {
    QTest::addColumn<qint64>("lengthUs");
    QTest::addColumn<bool>("empty");
    // Lengths are written in whole milliseconds, so anything under 1000 µs counts as empty, as do
    // zero and negative lengths; the start of 5 s plays no part.
    QTest::newRow("end before start") << qint64(-40000) << true;
    QTest::newRow("end at start") << qint64(0) << true;
    QTest::newRow("below a millisecond, written as 00:00:00.000") << qint64(999) << true;
    QTest::newRow("one millisecond") << qint64(1000) << false;
    QTest::newRow("one frame at 25 per second") << qint64(40000) << false;
}

void TestRulesJob::emptySegment() {
    QFETCH(qint64, lengthUs);
    QFETCH(bool, empty);
    QCOMPARE(segment_is_empty({5000000, lengthUs}), empty);
}

void TestRulesJob::cropInsideFrame_data() {
    QTest::addColumn<QList<int>>("edges"); // left, top, right (last column), bottom (last row)
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("inside");
    // Right and bottom are the last column and row, inclusive, so a 320-wide frame allows a right
    // edge of at most 319.
    QTest::newRow("the whole frame") << QList<int>{0, 0, 319, 239} << 320 << 240 << true;
    QTest::newRow("one column too far") << QList<int>{0, 0, 320, 239} << 320 << 240 << false;
    QTest::newRow("one row too far") << QList<int>{0, 0, 319, 240} << 320 << 240 << false;
    QTest::newRow("drawn on 640x480, inside it")
        << QList<int>{300, 200, 599, 399} << 640 << 480 << true;
    // The check is made against the frame size passed in, so an area drawn on a larger video fails
    // once a smaller one is loaded.
    QTest::newRow("drawn on 640x480, then a 320x240 video loaded")
        << QList<int>{300, 200, 599, 399} << 320 << 240 << false;
    QTest::newRow("one pixel") << QList<int>{5, 5, 5, 5} << 320 << 240 << true;
    QTest::newRow("left of the frame") << QList<int>{-1, 0, 10, 10} << 320 << 240 << false;
    QTest::newRow("above the frame") << QList<int>{0, -1, 10, 10} << 320 << 240 << false;
    // Negative edges, a left edge past the right one, or a frame size of -1 are all outside.
    QTest::newRow("crossed edges") << QList<int>{20, 0, 10, 10} << 320 << 240 << false;
    QTest::newRow("no frame size") << QList<int>{0, 0, 10, 10} << -1 << -1 << false;
}

void TestRulesJob::cropInsideFrame() {
    QFETCH(QList<int>, edges);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, inside);
    QCOMPARE(crop_inside_frame({edges[0], edges[1], edges[2], edges[3]}, width, height), inside);
}

void TestRulesJob::cropCutProblem_data() {
    QTest::addColumn<QList<int>>("cut"); // x, y, width, height
    QTest::addColumn<QString>("problem");
    // The area in the message is the drawn crop from the second argument, while %1 is the cut's
    // own size, which may differ from it.
    const QString edge = "The cropping area from (300, 200) to (319, 239) becomes %1 pixels, the "
                         "nearest size the reversed video's format takes, and from (300, 200) "
                         "that reaches past the video's 320 x 240 picture. Please set the "
                         "cropping area again, further from the picture's right and bottom "
                         "edges.";
    QTest::newRow("inside") << QList<int>{300, 200, 10, 10} << "";
    // A cut fits when x + width ≤ 320 and y + height ≤ 240: 300 + 20 reaches exactly 320, while a
    // width of 21 goes one past it.
    QTest::newRow("to the last column and row") << QList<int>{300, 200, 20, 40} << "";
    QTest::newRow("one column past") << QList<int>{300, 200, 21, 40} << edge.arg("21 x 40");
    QTest::newRow("one row past") << QList<int>{300, 200, 20, 41} << edge.arg("20 x 41");
    const QString none = "The cropping area from (300, 200) to (319, 239) leaves no picture: the "
                         "reversed video would be %1 pixels. Please set a larger cropping area.";
    QTest::newRow("no width") << QList<int>{300, 200, 0, 40} << none.arg("0 x 40");
    QTest::newRow("no height") << QList<int>{300, 200, 20, 0} << none.arg("20 x 0");
    // 300 + 2 147 483 600 is past the largest int, so the sum has to be formed without wrapping
    // for the edge message to appear.
    QTest::newRow("past the edge by far, no overflow")
        << QList<int>{300, 200, 2147483600, 40} << edge.arg("2147483600 x 40");
}

void TestRulesJob::cropCutProblem() {
    QFETCH(QList<int>, cut);
    QFETCH(QString, problem);
    QCOMPARE(crop_cut_problem({cut[0], cut[1], cut[2], cut[3]}, {300, 200, 319, 239}, 320, 240),
             problem);
}

void TestRulesJob::listedEntry_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("listed");
    // Matching ignores case, also for letters beyond ASCII, and returns the entry as it is listed.
    QTest::newRow("listed as it is")
        << QByteArray("plain.mp4") << QList<QByteArray>{"a.mp4", "plain.mp4"}
        << QByteArray("plain.mp4");
    QTest::newRow("another case of a listed name")
        << QByteArray("PLAIN.MP4") << QList<QByteArray>{"a.mp4", "plain.mp4"}
        << QByteArray("plain.mp4");
    QTest::newRow("letters beyond ASCII")
        << QByteArray("\xc3\x84PFEL.MP4") << QList<QByteArray>{"\xc3\xa4pfel.mp4"}
        << QByteArray("\xc3\xa4pfel.mp4");
    // An exact match wins when several cases are listed. With two matches in other cases and none
    // exact, no single entry is chosen and the result is empty.
    QTest::newRow("both cases listed: the name itself")
        << QByteArray("PLAIN.MP4") << QList<QByteArray>{"plain.mp4", "PLAIN.MP4"}
        << QByteArray("PLAIN.MP4");
    QTest::newRow("two other cases listed: no one entry")
        << QByteArray("Plain.mp4") << QList<QByteArray>{"plain.mp4", "PLAIN.MP4"} << QByteArray();
    QTest::newRow("not listed") << QByteArray("plain.mp4") << QList<QByteArray>{"plain.mkv"}
                                << QByteArray();
}

void TestRulesJob::listedEntry() {
    QFETCH(QByteArray, name);
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, listed);
    // The entries are handed over as a range built from the list's iterators.
    QCOMPARE(listed_entry(name, {entries.begin(), entries.end()}), listed);
}

void TestRulesJob::nameRefused() {
    // These four error numbers must count as a refused name; the disk, quota, permission,
    // read-only and I/O errors below must not.
    for (const int error : {EINVAL, EPERM, EILSEQ, ENAMETOOLONG})
        QVERIFY(name_refused(error));
    for (const int error : {ENOSPC, EACCES, EROFS, EDQUOT, EIO})
        QVERIFY(!name_refused(error));
}

void TestRulesJob::pathInsideFolder_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    // Containment goes by whole path components: the folder itself counts, a sibling that only
    // shares leading characters does not, and the root / contains every absolute path.
    QTest::newRow("the folder itself") << "/c/tolvane/tmp"
                                       << "/c/tolvane/tmp" << true;
    QTest::newRow("a file in it") << "/c/tolvane/tmp/out.mp4"
                                  << "/c/tolvane/tmp" << true;
    QTest::newRow("deeper") << "/c/tolvane/tmp/a/b.mp4"
                            << "/c/tolvane/tmp" << true;
    QTest::newRow("a sibling sharing the start") << "/c/tolvane/tmp2/out.mp4"
                                                 << "/c/tolvane/tmp" << false;
    QTest::newRow("the parent") << "/c/tolvane"
                                << "/c/tolvane/tmp" << false;
    QTest::newRow("beside it") << "/c/tolvane/test.bmp"
                               << "/c/tolvane/tmp" << false;
    QTest::newRow("below the root") << "/v/out.mp4"
                                    << "/" << true;
}

void TestRulesJob::pathInsideFolder() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QCOMPARE(path_inside_folder(path, folder), inside);
}

void TestRulesJob::segmentFrameCount_data() {
    QTest::addColumn<qint64>("lengthUs");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<qint64>("frames");
    // The count is the length times num / den over a million, rounded up, so any part of a frame
    // counts: 10 s at 30 000/1001 is 299.7 frames, giving 300.
    QTest::newRow("2 s at 25") << qint64(2000000) << 25 << 1 << qint64(50);
    QTest::newRow("10 s at 29.97: 299.7 up to 300")
        << qint64(10000000) << 30000 << 1001 << qint64(300);
    QTest::newRow("a part of a frame counts") << qint64(1) << 25 << 1 << qint64(1);
    // A numerator or a denominator of 0 falls back to 25 per second.
    QTest::newRow("rate unknown: 25") << qint64(4000000) << 0 << 1 << qint64(100);
    QTest::newRow("no denominator: 25") << qint64(4000000) << 30 << 0 << qint64(100);
    // 1.008 x 10^11 µs x 90 000 is about 9.1 x 10^15, which still fits in 64 bits.
    QTest::newRow("90000 per second, 28 hours without overflow")
        << qint64(100800000000) << 90000 << 1 << qint64(9072000000);
    QTest::newRow("nothing") << qint64(0) << 25 << 1 << qint64(0);
}

void TestRulesJob::segmentFrameCount() {
    QFETCH(qint64, lengthUs);
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(qint64, frames);
    QCOMPARE(segment_frame_count(lengthUs, num, den), frames);
}

void TestRulesJob::wavBytes_data() {
    QTest::addColumn<qint64>("lengthUs");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("bytes");
    // A block for the header, then the samples, in whole 4096-byte blocks.
    QTest::newRow("1 s, 48 kHz, 5.1: 4096 + 576 000 is 141.6 blocks")
        << qint64(1000000) << 48000 << 6 << qint64(142 * 4096);
    QTest::newRow("0.5 s, 44.1 kHz, stereo: 4096 + 88 200 is 22.5 blocks")
        << qint64(500000) << 44100 << 2 << qint64(23 * 4096);
    // A single microsecond still needs one two-byte sample, so the header and the sample take two
    // blocks.
    QTest::newRow("a part of a sample counts") << qint64(1) << 44100 << 1 << qint64(2 * 4096);
    // With no sound or no length nothing is counted, not even the header block.
    QTest::newRow("no sound") << qint64(1000000) << 0 << 0 << qint64(0);
    QTest::newRow("no length") << qint64(0) << 48000 << 2 << qint64(0);
}

void TestRulesJob::wavBytes() {
    QFETCH(qint64, lengthUs);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(qint64, bytes);
    QCOMPARE(wav_bytes(lengthUs, rate, channels), bytes);
}

void TestRulesJob::spaceNeed_data() {
    QTest::addColumn<SpaceInputs>("inputs");
    QTest::addColumn<qint64>("work");
    QTest::addColumn<qint64>("output");
    // 50 pictures of 100 000 bytes, a fifth more in whole blocks: 50 x 122 880 = 6 144 000;
    // 48 kHz 5.1 for 2 s: 283 blocks, 1 159 168; the same as stereo: 95 blocks, 389 120;
    // output sound 192 000 bytes a second.
    const SpaceInputs base{.frameBytes = 100000,
                           .lengthUs = 2000000,
                           .rateNum = 25,
                           .rateDen = 1,
                           .sampleRate = 48000,
                           .channels = 6};
    // The work disk holds the pictures, the extracted 5.1 sound and the reversed sound, which is
    // counted as stereo. The output holds the pictures' total plus 2 s of output sound.
    SpaceInputs reversed = base;
    reversed.extractSound = reversed.reverseSound = reversed.outputSound = true;
    QTest::newRow("reverse sound: pictures and both WAV files")
        << reversed << qint64(6144000 + 1159168 + 389120) << qint64(6144000 + 384000);
    SpaceInputs original = reversed;
    original.reverseSound = false;
    QTest::newRow("original sound: pictures and original.wav")
        << original << qint64(6144000 + 1159168) << qint64(6144000 + 384000);
    QTest::newRow("mute: pictures alone") << base << qint64(6144000) << qint64(6144000);
    SpaceInputs slowAtQuality = base;
    // A time factor on its own changes nothing while no output bit rate is given.
    slowAtQuality.outputTimeFactor = 5;
    QTest::newRow("encoded at a quality, motion at 20 %: still the pictures' total")
        << slowAtQuality << qint64(6144000) << qint64(6144000);
    // 300 pictures of 10 000 bytes: 300 x 12 288 = 3 686 400; 1 MB/s for 10 s five times as
    // long, half as much again: 75 MB.
    const SpaceInputs slow{.frameBytes = 10000,
                           .lengthUs = 10000000,
                           .rateNum = 30000,
                           .rateDen = 1001,
                           .sampleRate = 44100,
                           .channels = 2,
                           .outputSound = true,
                           .outputBitRate = 8000000,
                           .outputTimeFactor = 5};
    // The output is 8 Mbit/s, 1 MB a second, over the 50 s that a fivefold slowing makes of 10 s,
    // plus half again, giving 75 MB. Its sound is 192 000 bytes a second over the same 50 s, 9 600
    // 000. No sound is extracted, so the work holds only the pictures.
    QTest::newRow("other sound, 8 Mbit/s, motion at 20 %: the bit rate over the longer output")
        << slow << qint64(3686400) << qint64(75000000 + 9600000);
    const SpaceInputs unknown{.lengthUs = 1000000,
                              .rateNum = 25,
                              .sampleRate = 44100,
                              .channels = 2,
                              .extractSound = true,
                              .outputSound = true};
    // With frameBytes unset no pictures are counted. The work holds one original WAV, 176 400
    // bytes plus the header block, rounded up to 45 blocks, and the output holds one second of
    // sound.
    QTest::newRow("picture size unknown: the sound alone")
        << unknown << qint64(45 * 4096) << qint64(192000);
}

void TestRulesJob::spaceNeed() {
    QFETCH(SpaceInputs, inputs);
    QFETCH(qint64, work);
    QFETCH(qint64, output);
    const SpaceNeed need = space_need(inputs);
    QCOMPARE(need.work, work);
    QCOMPARE(need.output, output);
}

void TestRulesJob::spaceShortage_data() {
    QTest::addColumn<qint64>("workNeed");
    QTest::addColumn<qint64>("outputNeed");
    QTest::addColumn<qint64>("workFree");
    QTest::addColumn<qint64>("outputFree");
    QTest::addColumn<bool>("oneDisk");
    QTest::addColumn<QString>("message"); // empty: enough room
    const qint64 GB = 1000000000;
    // Needs and free space are compared disk by disk, and the work disk is reported before the
    // output disk when both are short.
    QTest::newRow("two disks, room on both") << 2 * GB << GB << 2 * GB << GB << false << QString();
    QTest::newRow("two disks, the work disk short")
        << 1400000000LL << GB << 320000000LL << 5 * GB << false
        << "Not enough free space in /c/tolvane/tmp: the job needs about 1.4 GB for its work "
           "files, 320 MB are free.";
    QTest::newRow("two disks, the output disk short")
        << GB << 700000000LL << 5 * GB << 650000000LL << false
        << "Not enough free space in /v: the reversed video needs about 700 MB, 650 MB are "
           "free.";
    QTest::newRow("two disks, both short: the work disk first")
        << 2 * GB << 2 * GB << GB << GB << false
        << "Not enough free space in /c/tolvane/tmp: the job needs about 2.0 GB for its work "
           "files, 1.0 GB are free.";
    // On one disk the two needs are added: 2.1 GB against 2.0 GB free fails although each need
    // fits alone, and the message names both folders and both parts.
    QTest::newRow("one disk: each fits alone, not both")
        << 1400000000LL << 700000000LL << 2 * GB << 2 * GB << true
        << "Not enough free space in /c/tolvane/tmp and /v, which share one disk: the job needs "
           "about 2.1 GB (1.4 GB for its work files, 700 MB for the reversed video), 2.0 GB "
           "are free.";
    // A need equal to the free space is enough.
    QTest::newRow("one disk, room for both")
        << 1400000000LL << 700000000LL << 2100000000LL << 2100000000LL << true << QString();
    // A free space of -1 stands for unknown and produces no message.
    QTest::newRow("free space unknown") << 2 * GB << 2 * GB << -1LL << -1LL << false << QString();
}

void TestRulesJob::spaceShortage() {
    QFETCH(qint64, workNeed);
    QFETCH(qint64, outputNeed);
    QFETCH(qint64, workFree);
    QFETCH(qint64, outputFree);
    QFETCH(bool, oneDisk);
    QFETCH(QString, message);
    const std::optional<QString> shortage = space_shortage(
        {workNeed, outputNeed}, {"/c/tolvane/tmp", workFree}, {"/v", outputFree}, oneDisk);
    QCOMPARE(shortage.value_or(QString()), message);
    // The optional must be empty exactly when no message is expected, rather than holding an empty
    // string.
    QCOMPARE(shortage.has_value(), !message.isEmpty());
}

void TestRulesJob::byteText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Units step by 1000. Below 10 one decimal is shown, and from 10 on whole numbers; rounding
    // comes first, so 9.96 MB becomes 10 MB and 999.6 kB carries into 1.0 MB.
    QTest::newRow("nothing") << qint64(0) << "0 bytes";
    QTest::newRow("below a kilobyte") << qint64(999) << "999 bytes";
    QTest::newRow("a kilobyte") << qint64(1000) << "1.0 kB";
    QTest::newRow("one decimal below 10") << qint64(9940000) << "9.9 MB";
    QTest::newRow("9.96 rounds to a whole 10") << qint64(9960000) << "10 MB";
    QTest::newRow("whole from 10 on") << qint64(320400000) << "320 MB";
    QTest::newRow("999.6 kB is 1.0 MB") << qint64(999600) << "1.0 MB";
    QTest::newRow("gigabytes") << qint64(1400000000) << "1.4 GB";
    QTest::newRow("terabytes") << qint64(12000000000000) << "12 TB";
}

void TestRulesJob::byteText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(byte_text(bytes), text);
}

void TestRulesJob::framesPictureOptions_data() {
    QTest::addColumn<PictureFacts>("picture");
    QTest::addColumn<QString>("expected");
    // Deinterlacing comes before any other filter, joined by a comma. PQ and HLG transfers are
    // tone-mapped to BT.709, RGB is converted to BT.709 YUV, and pictures that need none of these
    // get no -vf option at all.
    const QString bwdif = "bwdif=mode=send_frame:parity=auto:deint=interlaced";
    const QString toneMap = "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
                            "tonemap=tonemap=mobius,zscale=t=bt709:m=bt709:r=tv,format=yuv420p";
    const QString toYuv = "scale=out_color_matrix=bt709:out_range=tv,format=yuv444p";
    // Sets matrix, primaries and transfer to the same name, together with the RGB and interlaced
    // flags.
    const auto picture = [](const char* transfer, bool rgb, bool interlaced) {
        PictureFacts p;
        p.matrix = p.primaries = p.transfer = transfer;
        p.rgb = rgb;
        p.interlaced = interlaced;
        return p;
    };
    QTest::newRow("untagged YUV keeps its values") << PictureFacts{} << "";
    QTest::newRow("BT.709 keeps its values") << picture("bt709", false, false) << "";
    PictureFacts full = picture("bt709", false, false);
    full.fullRange = true;
    QTest::newRow("full range keeps its values") << full << "";
    QTest::newRow("interlaced") << picture("bt709", false, true) << " -vf " + bwdif;
    QTest::newRow("PQ") << picture("smpte2084", false, false) << " -vf " + toneMap;
    QTest::newRow("HLG") << picture("arib-std-b67", false, false) << " -vf " + toneMap;
    QTest::newRow("interlaced HLG: fields first")
        << picture("arib-std-b67", false, true) << " -vf " + bwdif + "," + toneMap;
    QTest::newRow("RGB") << picture("unknown", true, false) << " -vf " + toYuv;
    QTest::newRow("interlaced RGB")
        << picture("unknown", true, true) << " -vf " + bwdif + "," + toYuv;
}

void TestRulesJob::framesPictureOptions() {
    QFETCH(PictureFacts, picture);
    QFETCH(QString, expected);
    QCOMPARE(frames_picture_options(picture), expected);
}

// Builds main without an application object, as in the common rules test.
QTEST_APPLESS_MAIN(TestRulesJob)
#include "test_rules_job.moc"
