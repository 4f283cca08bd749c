/*
 * Checks the pure rules behind loading a source video and previewing and cutting a segment in it:
 * which file extensions are accepted, how a frame count and a job frame rate are derived from
 * stream facts, how slider positions map to times, frames, bar geometry and labels, and which
 * pictures and index seeks a preview uses. Each check is a data slot that adds named rows and a
 * slot of the same name that QTest runs once per row, fetching the columns and comparing them with
 * the free functions' results. No state is shared between rows; index places are the only rows
 * rewritten, from milliseconds to microseconds, before the call.
 */
#include "source/cutrange_rules.h"
#include "source/loading_rules.h"
#include "source/preview_index_rules.h"
#include "source/preview_runs_rules.h"

#include <QSet>
#include <QStringList>
#include <QTest>

// addColumn and QFETCH only accept types known to Qt's metatype system, so every struct or vector
// used as a column is declared here.
Q_DECLARE_METATYPE(FrameCountInput)
Q_DECLARE_METATYPE(FrameRate)
Q_DECLARE_METATYPE(SliderState)
Q_DECLARE_METATYPE(QVector<HeldSpan>)
Q_DECLARE_METATYPE(QVector<IndexPlace>)

class TestRulesSource : public QObject {
    Q_OBJECT

  private slots:
    // Each _data slot must keep the column names and types its partner fetches; a mismatch fails
    // that row at run time.
    void extensionLists();
    void fileExtension_data();
    void fileExtension();
    void extensionInList_data();
    void extensionInList();
    void frameCount_data();
    void frameCount();
    void jobFrameRate_data();
    void jobFrameRate();
    void sliderPosition_data();
    void sliderPosition();
    void segmentBar_data();
    void segmentBar();
    void cutLabels_data();
    void cutLabels();
    void sliderPageStep_data();
    void sliderPageStep();
    void frameOfLabel_data();
    void frameOfLabel();
    void previewFrames_data();
    void previewFrames();
    void previewPicture_data();
    void previewPicture();
    void pictureOfRun_data();
    void pictureOfRun();
    void indexPlaces_data();
    void indexPlaces();
};

namespace {

// Splits a ';'-separated pattern list into a set, skipping the empty piece after the trailing ';',
// so the lists can be compared regardless of order.
QSet<QString> patterns(const QString& list) {
    const QStringList items = list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return {items.begin(), items.end()};
}

} // namespace

// Pins both pattern lists: 30 separators means 30 source patterns, because every entry ends in
// ';', and the output list must be wholly contained in the source list.
void TestRulesSource::extensionLists() {
    QVERIFY(SOURCE_EXTENSIONS.startsWith(QLatin1String("*.AVI;*.MPG;*.MPEG;*.WMV;")));
    QVERIFY(SOURCE_EXTENSIONS.endsWith(QLatin1String(";*.FFV;*.MTS;")));
    QCOMPARE(SOURCE_EXTENSIONS.count(QLatin1Char(';')), 30);
    QCOMPARE(OUTPUT_EXTENSIONS.count(QLatin1Char(';')), 17);
    QCOMPARE(OUTPUT_EXTENSIONS, QStringLiteral("*.AVI;*.MPG;*.MPEG;*.WMV;*.MP4;*.M4V;*.3GP;*.RM;"
                                               "*.FLV;*.SWF;*.MKV;*.WEBM;*.MOV;*.VOB;*.ASF;*.TS;"
                                               "*.MTS;"));
    // The 13 patterns that can only be read are exactly the source list minus the output list.
    const QSet<QString> onlySource = patterns(SOURCE_EXTENSIONS) - patterns(OUTPUT_EXTENSIONS);
    const QSet<QString> expected{"*.RMVB", "*.H264", "*.IFO", "*.YUV", "*.AVM", "*.AVS", "*.DAT",
                                 "*.OGM",  "*.TP",   "*.NSV", "*.AMV", "*.ASV", "*.FFV"};
    QCOMPARE(onlySource, expected);
    // subtract works on the temporary set returned by patterns, so the lists themselves are
    // untouched; an empty result means no output format is missing from the sources.
    QVERIFY(patterns(OUTPUT_EXTENSIONS).subtract(patterns(SOURCE_EXTENSIONS)).isEmpty());
}

// The extension runs from the last dot of the file name, case kept; a dot in a folder name does
// not count, and a trailing dot yields ".".
void TestRulesSource::fileExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/home/me/clip.avi"
                           << ".avi";
    QTest::newRow("case kept") << "/home/me/clip.Avi"
                               << ".Avi";
    QTest::newRow("last dot") << "/home/me/clip.old.mp4"
                              << ".mp4";
    QTest::newRow("no dot") << "/home/me/clip"
                            << "";
    QTest::newRow("dot only in a folder") << "/home/me.d/clip"
                                          << "";
    QTest::newRow("trailing dot") << "/home/me/clip."
                                  << ".";
    QTest::newRow("bare name") << "clip.MTS"
                               << ".MTS";
}

void TestRulesSource::fileExtension() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(file_extension(path), expected);
}

// The rows expect fragments such as ".av" and ".m" and the undotted "AVI" to match, case ignored,
// while the empty string matches neither list.
void TestRulesSource::extensionInList_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("inSource");
    QTest::addColumn<bool>("inOutput");
    QTest::newRow(".avi") << ".avi" << true << true;
    QTest::newRow(".Avi") << ".Avi" << true << true;
    QTest::newRow(".AVI") << ".AVI" << true << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow(".av inside *.AVI;") << ".av" << true << true;
    QTest::newRow(".m inside *.MPG;") << ".m" << true << true;
    // ".rm" is found in the output list through "*.RM;" even though "*.RMVB;" appears only in the
    // source list.
    QTest::newRow(".rm inside *.RMVB; and *.RM;") << ".rm" << true << true;
    QTest::newRow(".rmvb") << ".rmvb" << true << false;
    QTest::newRow(".h264") << ".h264" << true << false;
    QTest::newRow(".dat") << ".dat" << true << false;
    QTest::newRow(".ogv") << ".ogv" << false << false;
    QTest::newRow(".txt") << ".txt" << false << false;
    QTest::newRow("no dot") << "AVI" << true << true;
}

void TestRulesSource::extensionInList() {
    QFETCH(QString, extension);
    QFETCH(bool, inSource);
    QFETCH(bool, inOutput);
    QCOMPARE(extension_in_list(extension, SOURCE_EXTENSIONS), inSource);
    QCOMPARE(extension_in_list(extension, OUTPUT_EXTENSIONS), inOutput);
}

// A frame count is a duration times the rate, rounded: 10 s at 30000/1001 is 299.7, so 300; 2.5 s
// at 1/1 gives 2.
void TestRulesSource::frameCount_data() {
    QTest::addColumn<FrameCountInput>("input");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("expected");
    // videoStreamCount, stream duration, container known, container duration, num, den
    QTest::newRow("stream at 30000/1001: 299.7")
        << FrameCountInput{1, 10000000, true, 10100000, 30000, 1001} << 7 << 300;
    QTest::newRow("stream at 1/1: 2.5 to 2")
        << FrameCountInput{1, 2500000, true, 9000000, 1, 1} << 7 << 2;
    // With no stream duration, -1 or 0, the container's 12.345678 s times 25 gives 308.64, so 309.
    QTest::newRow("container when the stream has none: 308.64")
        << FrameCountInput{1, -1, true, 12345678, 25, 1} << 7 << 309;
    QTest::newRow("stream duration 0 counts as none")
        << FrameCountInput{1, 0, true, 12345678, 25, 1} << 7 << 309;
    // A zero or negative denominator makes the rows count ten per second over the container's
    // time, not the stream's: 12.345678 s gives 123.46, so 123.
    QTest::newRow("denominator 0: ten per second, 123.46")
        << FrameCountInput{1, 10000000, true, 12345678, 25, 0} << 7 << 123;
    QTest::newRow("negative denominator: ten per second")
        << FrameCountInput{1, 10000000, true, 12345678, 25, -1} << 7 << 123;
    // With no video stream, 2.05 s at ten per second is 20.5, and the expected 20 shows the tie
    // going to the even value.
    QTest::newRow("no video stream: ten per second")
        << FrameCountInput{0, 10000000, true, 2050000, 25, 1} << 7 << 20;
    // When neither duration can be used, the previous count, 7 here, is returned unchanged rather
    // than 0.
    QTest::newRow("nothing known keeps the previous")
        << FrameCountInput{1, -1, false, 0, 25, 1} << 7 << 7;
    QTest::newRow("stream known, container unknown")
        << FrameCountInput{1, 4000000, false, 0, 25, 1} << 7 << 100;
    QTest::newRow("no rate, container unknown keeps the previous")
        << FrameCountInput{1, 4000000, false, 0, 25, 0} << 7 << 7;
    // A zero numerator is a known rate of nothing, so the count is 0, not the previous value.
    QTest::newRow("numerator 0 gives 0")
        << FrameCountInput{1, 4000000, true, 4000000, 0, 1} << 7 << 0;
}

void TestRulesSource::frameCount() {
    QFETCH(FrameCountInput, input);
    QFETCH(int, previous);
    QFETCH(int, expected);
    QCOMPARE(frame_count(input, previous), expected);
}

// The rows keep the base rate when it is above the average by a variable-rate margin (80/3 against
// 30) but fall back to the average when the base is slower (30 against 45), a doubled field rate
// (50 against 25), or a clock-like 1000.
void TestRulesSource::jobFrameRate_data() {
    QTest::addColumn<FrameRate>("average");
    QTest::addColumn<FrameRate>("base");
    QTest::addColumn<FrameRate>("expected");
    QTest::newRow("steady 30000/1001")
        << FrameRate{30000, 1001} << FrameRate{30000, 1001} << FrameRate{30000, 1001};
    QTest::newRow("phone slowing to 20 in low light: the base keeps every picture")
        << FrameRate{80, 3} << FrameRate{30, 1} << FrameRate{30, 1};
    QTest::newRow("screen recording, 30 then 60")
        << FrameRate{4050, 91} << FrameRate{60, 1} << FrameRate{60, 1};
    QTest::newRow("base a hair below the average")
        << FrameRate{2997003, 100000} << FrameRate{30000, 1001} << FrameRate{30000, 1001};
    QTest::newRow("base from the first seconds only, slower than the average")
        << FrameRate{45, 1} << FrameRate{30, 1} << FrameRate{45, 1};
    QTest::newRow("field rate of an interlaced stream")
        << FrameRate{25, 1} << FrameRate{50, 1} << FrameRate{25, 1};
    QTest::newRow("millisecond clock")
        << FrameRate{2997, 100} << FrameRate{1000, 1} << FrameRate{2997, 100};
    QTest::newRow("slow motion at 240 is a rate")
        << FrameRate{240, 1} << FrameRate{240, 1} << FrameRate{240, 1};
    // With no usable average and a base of 1000, the rows expect the default 25/1; a plain base of
    // 15 is used as it stands.
    QTest::newRow("beyond any camera, no average")
        << FrameRate{0, 0} << FrameRate{1000, 1} << FrameRate{25, 1};
    QTest::newRow("no average: the base")
        << FrameRate{0, 0} << FrameRate{15, 1} << FrameRate{15, 1};
    QTest::newRow("absurd average, usable base")
        << FrameRate{90000, 1} << FrameRate{30, 1} << FrameRate{30, 1};
    // Both zero-denominator rates and the all-zero case fall back to 25/1.
    QTest::newRow("denominator 0 everywhere")
        << FrameRate{25, 0} << FrameRate{25, 0} << FrameRate{25, 1};
    QTest::newRow("nothing known") << FrameRate{0, 1} << FrameRate{0, 1} << FrameRate{25, 1};
}

void TestRulesSource::jobFrameRate() {
    QFETCH(FrameRate, average);
    QFETCH(FrameRate, base);
    QFETCH(FrameRate, expected);
    const FrameRate rate = job_frame_rate(average, base);
    QCOMPARE(rate.num, expected.num);
    QCOMPARE(rate.den, expected.den);
}

// A slider value maps to value/maximum of the duration and of the frame count: 150 of 300 over
// 10010000 µs is 5005000 µs and frame 150.
void TestRulesSource::sliderPosition_data() {
    QTest::addColumn<SliderState>("slider");
    QTest::addColumn<qint64>("durationUs");
    QTest::addColumn<int>("totalFrames");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("frame");
    QTest::newRow("half of 300 frames")
        << SliderState{150, 300} << qint64(10010000) << 300 << qint64(5005000) << qint64(150);
    QTest::newRow("end") << SliderState{300, 300} << qint64(10010000) << 300 << qint64(10010000)
                         << qint64(300);
    // 50 of 100 over 5 µs and 5 frames gives 2.5 for both, and the rows expect 2, so halves round
    // to even.
    QTest::newRow("ties to even under the initial scale of 100")
        << SliderState{50, 100} << qint64(5) << 5 << qint64(2) << qint64(2);
    // A zero maximum yields 0 for time and frame instead of dividing by zero.
    QTest::newRow("zero maximum counts as 0")
        << SliderState{5, 0} << qint64(10010000) << 300 << qint64(0) << qint64(0);
}

void TestRulesSource::sliderPosition() {
    QFETCH(SliderState, slider);
    QFETCH(qint64, durationUs);
    QFETCH(int, totalFrames);
    QFETCH(qint64, time);
    QFETCH(qint64, frame);
    QCOMPARE(slider_time(slider, durationUs), time);
    QCOMPARE(slider_frame(slider, totalFrames), frame);
}

// The rows put the bar's left edge at 13 plus the rounded share of 695: the whole video is 13 and
// 695, the second half 361 and 348, so 13 + 695 = 708 is the right end.
void TestRulesSource::segmentBar_data() {
    QTest::addColumn<SliderState>("begin");
    QTest::addColumn<SliderState>("end");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("widthAfterEnd");
    QTest::newRow("whole video") << SliderState{0, 300} << SliderState{300, 300} << 13 << 695
                                 << 695;
    QTest::newRow("second half") << SliderState{150, 300} << SliderState{300, 300} << 361 << 348
                                 << 348;
    // Begin 3/10 gives 208.5, rounded to even 208, so left is 13 + 208 = 221; the width (6 - 3)/10
    // of 695 is again 208.5, so 208.
    QTest::newRow("ties to even: 208.5")
        << SliderState{3, 10} << SliderState{6, 10} << 221 << 208 << 208;
    QTest::newRow("start on the end")
        << SliderState{300, 300} << SliderState{300, 300} << 708 << 0 << 0;
    // After the begin moves, both values are read against the begin's maximum: (30 - 10)/100 of
    // 695 is 139; after the end moves, against the end's maximum: 20/300 of 695 is 46.3, so 46.
    QTest::newRow("each scaled by its own maximum")
        << SliderState{10, 100} << SliderState{30, 300} << 83 << 139 << 46;
    QTest::newRow("zero maximum") << SliderState{0, 0} << SliderState{0, 0} << 13 << 0 << 0;
}

void TestRulesSource::segmentBar() {
    QFETCH(SliderState, begin);
    QFETCH(SliderState, end);
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, widthAfterEnd);
    // bar_after_begin gives left and width, while bar_width_after_end gives only a width, so the
    // left edge is checked once.
    const SegmentBar bar = bar_after_begin(begin, end);
    QCOMPARE(bar.left, left);
    QCOMPARE(bar.width, width);
    QCOMPARE(bar_width_after_end(begin, end), widthAfterEnd);
}

// Labels come in the order start time, start frame, segment length time, segment length frame, end
// time, end frame; the length labels carry the "<<" and ">>" marks.
void TestRulesSource::cutLabels_data() {
    QTest::addColumn<SliderState>("begin");
    QTest::addColumn<SliderState>("end");
    QTest::addColumn<qint64>("durationUs");
    QTest::addColumn<int>("totalFrames");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("start at 150 of 300 frames")
        << SliderState{150, 300} << SliderState{300, 300} << qint64(10010000) << 300
        << QStringList{"Start 00:00:05.005", "Frame 150",        "<< 00:00:05.005",
                       "Frame 150 >>",       "End 00:00:10.010", "Frame 300"};
    // A begin on the end gives a zero-length segment, shown as 00:00:00.000 and Frame 0.
    QTest::newRow("start on the end")
        << SliderState{300, 300} << SliderState{300, 300} << qint64(10010000) << 300
        << QStringList{"Start 00:00:10.010", "Frame 300",        "<< 00:00:00.000",
                       "Frame 0 >>",         "End 00:00:10.010", "Frame 300"};
    // Times and frames scale by each slider's own maximum except the length, which uses the
    // begin's: begin 10/100 of 1 s is 0.1 s and frame 5 of 50, length (60 - 10)/100 is 0.5 s and
    // frame 25, end 60/200 is 0.3 s and frame 15.
    QTest::newRow("segment scaled by the start's maximum")
        << SliderState{10, 100} << SliderState{60, 200} << qint64(1000000) << 50
        << QStringList{"Start 00:00:00.100", "Frame 5",          "<< 00:00:00.500",
                       "Frame 25 >>",        "End 00:00:00.300", "Frame 15"};
    // With no frames known every frame label reads 0, while times still follow the 8 s duration:
    // 40/100 gives 3.2 s.
    QTest::newRow("frame count 0 under the initial maximum")
        << SliderState{0, 100} << SliderState{40, 100} << qint64(8000000) << 0
        << QStringList{"Start 00:00:00.000", "Frame 0",          "<< 00:00:03.200",
                       "Frame 0 >>",         "End 00:00:03.200", "Frame 0"};
}

void TestRulesSource::cutLabels() {
    QFETCH(SliderState, begin);
    QFETCH(SliderState, end);
    QFETCH(qint64, durationUs);
    QFETCH(int, totalFrames);
    QFETCH(QStringList, expected);
    const CutLabels labels = cut_labels(begin, end, durationUs, totalFrames);
    QCOMPARE((QStringList{labels.begintime, labels.beginframe, labels.totaltime, labels.totalframe,
                          labels.endtime, labels.endframe}),
             expected);
}

// The rows take the smaller of one second of frames and a tenth of the range, never below 1: 900
// frames at 30 give 30, 50 frames at 25 give 5, and 3 frames give 1.
void TestRulesSource::sliderPageStep_data() {
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<int>("totalFrames");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("step");
    QTest::newRow("a second of 30 fps") << 900 << 900 << FrameRate{30, 1} << 30;
    QTest::newRow("NTSC rounds to 30") << 900 << 900 << FrameRate{30000, 1001} << 30;
    QTest::newRow("a short clip: a tenth") << 50 << 50 << FrameRate{25, 1} << 5;
    QTest::newRow("before any load: a tenth of 100") << 100 << 0 << FrameRate{25, 1} << 10;
    QTest::newRow("frame count 0 keeps the range") << 100 << 0 << FrameRate{0, 1} << 10;
    // A zero-denominator rate leaves only the tenth: 900 gives 90.
    QTest::newRow("unknown rate") << 900 << 900 << FrameRate{25, 0} << 90;
    QTest::newRow("slow rate: at least one") << 600 << 600 << FrameRate{1, 5} << 1;
    QTest::newRow("a range of 3") << 3 << 3 << FrameRate{25, 1} << 1;
}

void TestRulesSource::sliderPageStep() {
    QFETCH(int, maxValue);
    QFETCH(int, totalFrames);
    QFETCH(FrameRate, rate);
    QFETCH(int, step);
    QCOMPARE(slider_page_step(maxValue, totalFrames, rate), step);
}

// The number after "Frame " is read; an empty or non-numeric rest yields 0.
void TestRulesSource::frameOfLabel_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("expected");
    QTest::newRow("Frame 150") << "Frame 150" << 150;
    QTest::newRow("Frame 0") << "Frame 0" << 0;
    QTest::newRow("no number") << "Frame " << 0;
    QTest::newRow("not a number") << "Frame x1" << 0;
}

void TestRulesSource::frameOfLabel() {
    QFETCH(QString, label);
    QFETCH(int, expected);
    QCOMPARE(frame_of_label(label), expected);
}

// Times snap to the nearest frame: 840000 µs at 25 fps is frame 21, and a 960000 µs length covers
// 24 frames, so the last is frame 44 at 1760000 µs.
void TestRulesSource::previewFrames_data() {
    QTest::addColumn<qint64>("startUs");
    QTest::addColumn<qint64>("lengthUs");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::newRow("25 fps, frames 21 to 44")
        << 840000LL << 960000LL << FrameRate{25, 1} << 840000LL << 1760000LL;
    // Frame 150 lies at 5.005 s; the segment ends at frame 180, so 179 is the last one.
    QTest::newRow("NTSC rate") << 5005000LL << 1001000LL << FrameRate{30000, 1001} << 5005000LL
                               << 5972633LL;
    // 850000 µs is 21.25 frames, so it snaps back to frame 21 at 840000 µs.
    QTest::newRow("off the grid, to the nearest")
        << 850000LL << 960000LL << FrameRate{25, 1} << 840000LL << 1760000LL;
    // 2.5 and 7.5 frames: ties to even.
    QTest::newRow("a tie") << 100000LL << 200000LL << FrameRate{25, 1} << 80000LL << 280000LL;
    // An empty segment at 0 gives 0 for both the first and the last frame rather than a negative
    // last time.
    QTest::newRow("empty at the start") << 0LL << 0LL << FrameRate{25, 1} << 0LL << 0LL;
    // A rate of 0/1 is treated as 25 fps, so a 40000 µs length is one frame and first equals last.
    QTest::newRow("unusable rate counts 25")
        << 840000LL << 40000LL << FrameRate{0, 1} << 840000LL << 840000LL;
}

void TestRulesSource::previewFrames() {
    QFETCH(qint64, startUs);
    QFETCH(qint64, lengthUs);
    QFETCH(FrameRate, rate);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    // Segment is built from the start and length columns in that order.
    const Segment s{startUs, lengthUs};
    QCOMPARE(start_frame_time(s, rate), first);
    QCOMPARE(end_frame_time(s, rate), last);
}

// The rows expect a window of a quarter frame on each side of the frame time: 10000 µs at 25 fps,
// and 8342 µs around 5005000 at 30000/1001.
void TestRulesSource::previewPicture_data() {
    QTest::addColumn<qint64>("frameUs");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<bool>("last");
    QTest::addColumn<bool>("ownTimes");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("seek");
    QTest::newRow("first") << 840000LL << FrameRate{25, 1} << false << true << 830000LL << 850000LL
                           << 830000LL;
    QTest::newRow("last") << 840000LL << FrameRate{25, 1} << true << true << 830000LL << 850000LL
                          << 830000LL;
    // At frame 0 the window starts at -10000, but the seek is held at 0.
    QTest::newRow("frame 0 seeks to 0")
        << 0LL << FrameRate{25, 1} << false << true << -10000LL << 10000LL << 0LL;
    // When the stream does not carry its own times, the seek is 0, the window is unchanged.
    QTest::newRow("counted from the beginning")
        << 840000LL << FrameRate{25, 1} << false << false << 830000LL << 850000LL << 0LL;
    QTest::newRow("a quarter of 30000/1001") << 5005000LL << FrameRate{30000, 1001} << true << true
                                             << 4996658LL << 5013342LL << 4996658LL;
}

void TestRulesSource::previewPicture() {
    QFETCH(qint64, frameUs);
    QFETCH(FrameRate, rate);
    QFETCH(bool, last);
    QFETCH(bool, ownTimes);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, seek);
    // The expected struct is built in the order from, to, last, seek, so a field added to
    // PreviewPicture must be placed to match.
    QCOMPARE(preview_picture(frameUs, rate, last, ownTimes),
             (PreviewPicture{from, to, last, seek}));
}

// The run holds pictures 40 ms apart; the result is the index of the chosen picture or -1 when the
// rows expect this run not to settle the choice.
void TestRulesSource::pictureOfRun_data() {
    QTest::addColumn<QVector<qint64>>("times");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<bool>("toEnd");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<bool>("last");
    QTest::addColumn<int>("index");
    const QVector<qint64> run{400000, 440000, 480000, 520000};
    QTest::newRow("first at or after the span's start")
        << run << false << false << 430000LL << 450000LL << false << 1;
    // The window 390000 to 410000 holds the run's first picture, yet -1 is expected unless the run
    // starts the stream, since a picture before it may fall in the window too.
    QTest::newRow("first, on the run's first picture: one before may lie outside")
        << run << false << false << 390000LL << 410000LL << false << -1;
    QTest::newRow("first, on the stream's first picture")
        << run << true << false << 390000LL << 410000LL << false << 0;
    QTest::newRow("first, after the run")
        << run << true << true << 530000LL << 550000LL << false << -1;
    QTest::newRow("last up to the span's end")
        << run << false << false << 430000LL << 450000LL << true << 1;
    // Likewise for the last picture: 520000 in the window gives -1 unless the run reaches the
    // stream's end, where index 3 is returned.
    QTest::newRow("last, on the run's last picture: one after may lie inside")
        << run << false << false << 510000LL << 530000LL << true << -1;
    QTest::newRow("last, on the stream's last picture")
        << run << false << true << 510000LL << 530000LL << true << 3;
    // A window before the first picture still yields index 0 when the run starts the stream, and
    // -1 otherwise.
    QTest::newRow("last, before the stream's first: the first all the same")
        << run << true << false << 300000LL << 320000LL << true << 0;
    QTest::newRow("last, before a run that is not the stream's start")
        << run << false << false << 300000LL << 320000LL << true << -1;
    QTest::newRow("empty run") << QVector<qint64>{} << true << true << 0LL << 10000LL << false
                               << -1;
}

void TestRulesSource::pictureOfRun() {
    QFETCH(QVector<qint64>, times);
    QFETCH(bool, fromStart);
    QFETCH(bool, toEnd);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(bool, last);
    QFETCH(int, index);
    // picture_of_run is called with a QVector<int64_t>; qint64 and int64_t can be different types,
    // so the column is copied element by element.
    const QVector<int64_t> run(times.begin(), times.end());
    // The seek field is filled with the window start; the rows vary only the window, last and the
    // run's bounds.
    QCOMPARE(picture_of_run(run, fromStart, toEnd, PreviewPicture{from, to, last, from}), index);
}

// Pictures every 40 ms; the times are in milliseconds here, turned into microseconds below.
void TestRulesSource::indexPlaces_data() {
    // A span is first and last held picture and whether it touches the stream's start or end; a
    // place is a seek time, its distance from the focus and the optional last picture to read on
    // from.
    QTest::addColumn<QVector<HeldSpan>>("spans");
    QTest::addColumn<QVector<qint64>>("focuses");
    QTest::addColumn<QVector<IndexPlace>>("places");
    using Spans = QVector<HeldSpan>;
    using Places = QVector<IndexPlace>;
    QTest::newRow("nothing held: from the key frame before each focus")
        << Spans{} << QVector<qint64>{0, 9960} << Places{{0, 0, {}}, {9960, 0, {}}};
    // Focus 5000 inside 4000 to 6000 gives two places 1000 away: on from 6000, and at 3960, one
    // frame before the span's first picture.
    QTest::newRow("a focus inside a span: on from its last picture, and before its first")
        << Spans{{4000, 6000, false, false}} << QVector<qint64>{5000}
        << Places{{6000, 1000, 6000}, {3960, 1000, {}}};
    // At focus 5800 the place 200 away precedes the one 1800 away, so places are ordered by
    // distance.
    QTest::newRow("the nearer end first")
        << Spans{{4000, 6000, false, false}} << QVector<qint64>{5800}
        << Places{{6000, 200, 6000}, {3960, 1800, {}}};
    // A span closed before has no earlier side to fill, so only the place after 2000 remains, 2000
    // from focus 0.
    QTest::newRow("a span from the stream's first picture: only on from its last")
        << Spans{{0, 2000, true, false}} << QVector<qint64>{0} << Places{{2000, 2000, 2000}};
    // Focus 10000 lies past the last picture 9960 of a span closed after, so only the earlier
    // place at 7960, 2000 away from 8000, is expected.
    QTest::newRow("a focus past the stream's last picture lies within its span")
        << Spans{{8000, 9960, false, true}} << QVector<qint64>{10000} << Places{{7960, 2000, {}}};
    QTest::newRow("a focus between spans: at the focus")
        << Spans{{0, 2000, true, false}, {8000, 9960, false, true}} << QVector<qint64>{5000}
        << Places{{5000, 0, {}}};
    // Focuses 1500 and 1000 both reach place 2000; it appears once, with the smaller distance 500,
    // ahead of 7960 at 1000.
    QTest::newRow("two focuses, the nearer place first, the same place once")
        << Spans{{0, 2000, true, false}, {8000, 9960, false, true}}
        << QVector<qint64>{1500, 9000, 1000} << Places{{2000, 500, 2000}, {7960, 1000, {}}};
    // A span over the whole stream, closed on both sides, leaves nothing to index.
    QTest::newRow("everything held")
        << Spans{{0, 9960, true, true}} << QVector<qint64>{0, 9960} << Places{};
    QTest::newRow("no focus yet") << Spans{} << QVector<qint64>{} << Places{};
}

void TestRulesSource::indexPlaces() {
    QFETCH(QVector<HeldSpan>, spans);
    QFETCH(QVector<qint64>, focuses);
    QFETCH(QVector<IndexPlace>, places);
    // All times in the rows are milliseconds; this converts them, the spans, focuses, places and
    // the optional after value, before the call.
    const auto us = [](int64_t ms) { return ms * 1000; };
    for (HeldSpan& s : spans)
        s = {us(s.first), us(s.last), s.closedBefore, s.closedAfter};
    QVector<int64_t> at;
    for (qint64 f : focuses)
        at.append(us(f));
    for (IndexPlace& p : places)
        p = {us(p.seekUs), us(p.distance),
             p.after ? std::optional<int64_t>(us(*p.after)) : std::nullopt};
    // The frame spacing is passed as 40 ms converted to microseconds, matching the rows' 40 ms
    // picture grid.
    QCOMPARE(index_places(spans, at, us(40)), places);
}

// The rules need no application object, so the appless main runs the slots without creating one.
QTEST_APPLESS_MAIN(TestRulesSource)
#include "test_rules_source.moc"
