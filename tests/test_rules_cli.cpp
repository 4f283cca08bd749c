// Rules of reversing from the command line: option values, their places on the window's
// scales, the outputs of several inputs, lists of inputs, the progress line, the JSON lines,
// what is said of the sound and of long messages, and the exit code.
#include "cli/cli_json_rules.h"
#include "cli/cli_rules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Registers the value types used in the data tables so QTest columns and QFETCH can hold them,
// including the optional forms whose empty value stands for a refused input.
Q_DECLARE_METATYPE(std::optional<VideoPosition>)
Q_DECLARE_METATYPE(VideoPosition)
Q_DECLARE_METATYPE(std::optional<FrameSize>)
Q_DECLARE_METATYPE(std::optional<CropArea>)
Q_DECLARE_METATYPE(CropArea)
Q_DECLARE_METATYPE(QVector<JobOutcome>)

namespace {

// Frame positions set the first member false and carry the count in the second, leaving the third
// at 0.
VideoPosition frame(int64_t n) {
    return {false, n, 0};
}
// Time positions set the first member true and carry microseconds in the third, leaving the frame
// count at 0.
VideoPosition time_us(int64_t us) {
    return {true, 0, us};
}

// "1\n2\n...\nn"
QString numbered(int n) {
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QString::number(i);
    return lines.join('\n');
}

} // namespace

// Data-driven tests of the command line's pure rules: each *_data slot fills a table of named
// rows, and its twin slot fetches one row at a time and compares the rule's answer with the
// expected column.
class TestRulesCli : public QObject {
    Q_OBJECT

  private slots:
    void positionsAreFramesOrTimes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<VideoPosition>>("expected");
        // An empty optional is the answer for every text the parser must refuse.
        const std::optional<VideoPosition> refused;
        QTest::newRow("a frame") << "150" << std::optional(frame(150));
        QTest::newRow("frame 0") << "0" << std::optional(frame(0));
        // 1.5 seconds is 1500000 microseconds, while a bare number with no point counts frames
        // instead.
        QTest::newRow("seconds with a point") << "1.5" << std::optional(time_us(1500000));
        QTest::newRow("seconds with a point, no fraction")
            << "2." << refused; // a point needs its digits
        QTest::newRow("whole seconds after a colon") << "0:02" << std::optional(time_us(2000000));
        // 1 minute and 2.25 seconds is 62.25 s, so 62250000 microseconds.
        QTest::newRow("minutes and seconds") << "1:02.25" << std::optional(time_us(62250000));
        // With two fields the first is not capped at 60: 75 minutes is 4500 s.
        QTest::newRow("minutes above an hour") << "75:00" << std::optional(time_us(4500000000));
        // Three fields are hours, minutes and seconds: 3600 + 120 + 3.004 = 3723.004 s.
        QTest::newRow("the program's timecode")
            << "01:02:03.004" << std::optional(time_us(3723004000));
        // 1.5 microseconds comes out as 2, so digits below a microsecond are rounded rather than
        // refused.
        QTest::newRow("a fraction finer than a microsecond")
            << "0.0000015" << std::optional(time_us(2));
        // Once a colon appears, each field after the first must stay below 60.
        QTest::newRow("seconds beyond a minute after a colon") << "1:60" << refused;
        QTest::newRow("minutes beyond an hour after the hours") << "1:60:00" << refused;
        QTest::newRow("four fields") << "1:00:00:00" << refused;
        QTest::newRow("a sign") << "-5" << refused;
        // A trailing unit chooses the scale: f counts frames, while s, ms and us give times, so
        // 1.5ms is 1500 microseconds and 250000us stays 250000.
        QTest::newRow("a frame with its unit") << "120f" << std::optional(frame(120));
        QTest::newRow("seconds with their unit") << "5s" << std::optional(time_us(5000000));
        QTest::newRow("a fraction of seconds with their unit")
            << "1.25s" << std::optional(time_us(1250000));
        QTest::newRow("milliseconds") << "500ms" << std::optional(time_us(500000));
        QTest::newRow("a fraction of milliseconds") << "1.5ms" << std::optional(time_us(1500));
        QTest::newRow("microseconds") << "250000us" << std::optional(time_us(250000));
        // The rows below set out the unit rules: a unit needs digits, frames must be whole, colon
        // forms take no unit, the unit follows with no blank, and only the lowercase spellings are
        // taken.
        QTest::newRow("a unit alone") << "s" << refused;
        QTest::newRow("a part of a frame") << "1.5f" << refused;
        QTest::newRow("a unit after a colon") << "0:05s" << refused;
        QTest::newRow("a blank before the unit") << "5 s" << refused;
        QTest::newRow("a unit FFmpeg does not know") << "5m" << refused;
        QTest::newRow("a capital unit") << "5S" << refused;
        QTest::newRow("a sign before a unit") << "-5s" << refused;
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("blank inside") << "1 :00" << refused;
        // Twenty digits exceed what a signed 64-bit count holds, and the parser refuses the text
        // rather than wrapping it.
        QTest::newRow("too long to count") << "12345678901234567890" << refused;
    }

    void positionsAreFramesOrTimes() {
        QFETCH(QString, text);
        QFETCH(std::optional<VideoPosition>, expected);
        // The optionals compare equal only when both are empty or both hold equal positions, so a
        // refused row fails if the parser returns any value.
        QCOMPARE(parse_position(text), expected);
    }

    // The start slider's value v stands for v / MaxValue x the duration.
    void positionsTakeTheSlidersNearestValue_data() {
        QTest::addColumn<VideoPosition>("position");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<int>("value");
        // Frame positions map one to one onto slider values, with MaxValue as the ceiling.
        QTest::newRow("a frame is the value") << frame(37) << 50 << qint64(2000000) << 37;
        QTest::newRow("a frame past the end stays at the end")
            << frame(51) << 50 << qint64(2000000) << 50;
        // 400000 / 2000000 x 50 = 10 exactly.
        QTest::newRow("a time on a frame") << time_us(400000) << 50 << qint64(2000000) << 10;
        // 430000 gives 10.75, which rounds up to 11; 410000 below gives 10.25, which rounds down
        // to 10.
        QTest::newRow("a time nearer the next frame")
            << time_us(430000) << 50 << qint64(2000000) << 11;
        QTest::newRow("a time nearer the frame before")
            << time_us(410000) << 50 << qint64(2000000) << 10;
        // 500000 gives 12.5 and 540000 gives 13.5; both halves go to the even neighbour, 12 and
        // 14.
        QTest::newRow("halfway goes to the even value")
            << time_us(500000) << 50 << qint64(2000000) << 12;
        QTest::newRow("halfway to an odd and an even")
            << time_us(540000) << 50 << qint64(2000000) << 14;
        // A 30000/1001 clip: 5005000 / 10010000 x 300 = 150 with no rounding error.
        QTest::newRow("30000/1001: 5.005 s is frame 150")
            << time_us(5005000) << 300 << qint64(10010000) << 150;
        // 9000000 would give 225, which is clamped to the maximum 50.
        QTest::newRow("a time past the end stays at the end")
            << time_us(9000000) << 50 << qint64(2000000) << 50;
        // A zero duration cannot scale a time, so the answer is the slider's start, 0.
        QTest::newRow("no duration: the start") << time_us(1000000) << 50 << qint64(0) << 0;
    }

    void positionsTakeTheSlidersNearestValue() {
        QFETCH(VideoPosition, position);
        QFETCH(int, maxValue);
        QFETCH(qint64, durationUs);
        QFETCH(int, value);
        QCOMPARE(slider_value_of(position, maxValue, durationUs), value);
    }

    void sizesNameOneOrBothSides_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<FrameSize>>("expected");
        const std::optional<FrameSize> refused;
        // Sizes are WIDTHxHEIGHT with x or X, and a side that is not named comes back as 0.
        QTest::newRow("both") << "640x480" << std::optional(FrameSize{640, 480});
        QTest::newRow("capital X") << "640X480" << std::optional(FrameSize{640, 480});
        QTest::newRow("the width") << "640" << std::optional(FrameSize{640, 0});
        QTest::newRow("the width and an x") << "640x" << std::optional(FrameSize{640, 0});
        QTest::newRow("the height") << "x480" << std::optional(FrameSize{0, 480});
        // Each named side must lie between 2 and 10000, as the neighbouring rows show by refusing
        // 1 and 10001.
        QTest::newRow("the limits") << "2x10000" << std::optional(FrameSize{2, 10000});
        QTest::newRow("below the field's limit") << "1x480" << refused;
        QTest::newRow("above the field's limit") << "640x10001" << refused;
        // A size must name at least one side and use exactly one x separator.
        QTest::newRow("neither") << "x" << refused;
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("a star") << "640*480" << refused;
        QTest::newRow("a third side") << "640x480x3" << refused;
    }

    void sizesNameOneOrBothSides() {
        QFETCH(QString, text);
        QFETCH(std::optional<FrameSize>, expected);
        QCOMPARE(parse_size(text), expected);
    }

    void cropAreasHaveFourNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<CropArea>>("expected");
        const std::optional<CropArea> refused;
        // Crop areas are left, top, width and height, and blanks after the commas are allowed.
        QTest::newRow("four") << "10,20,100,80" << std::optional(CropArea{10, 20, 100, 80});
        QTest::newRow("blanks after the commas")
            << "10, 20, 100, 80" << std::optional(CropArea{10, 20, 100, 80});
        QTest::newRow("at the corner") << "0,0,1,1" << std::optional(CropArea{0, 0, 1, 1});
        // A zero width or height, a missing field, a negative value or a word is refused.
        QTest::newRow("no width") << "0,0,0,10" << refused;
        QTest::newRow("three") << "10,20,100" << refused;
        QTest::newRow("a negative left") << "-1,0,10,10" << refused;
        QTest::newRow("a word") << "left,0,10,10" << refused;
    }

    void cropAreasHaveFourNumbers() {
        QFETCH(QString, text);
        QFETCH(std::optional<CropArea>, expected);
        QCOMPARE(parse_crop(text), expected);
    }

    void cropAreasFitThePicture_data() {
        QTest::addColumn<CropArea>("area");
        QTest::addColumn<bool>("fits");
        // The area fits a 320 x 240 picture when left + width <= 320 and top + height <= 240; 1 +
        // 320 = 321 overruns by one column.
        QTest::newRow("inside") << CropArea{10, 20, 100, 80} << true;
        QTest::newRow("the whole picture") << CropArea{0, 0, 320, 240} << true;
        QTest::newRow("one column too wide") << CropArea{1, 0, 320, 240} << false;
        QTest::newRow("one row too low") << CropArea{0, 1, 320, 240} << false;
        // A left of 400 already lies past the right edge.
        QTest::newRow("beyond the right") << CropArea{400, 0, 10, 10} << false;
    }

    void cropAreasFitThePicture() {
        QFETCH(CropArea, area);
        QFETCH(bool, fits);
        QCOMPARE(crop_fits(area, 320, 240), fits);
    }

    void aNameWithoutExtensionTakesTheDialogsDefault_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("defaultExt");
        QTest::addColumn<QString>("answer");
        // The default extension is added only when the file name itself has none, and a dot in a
        // folder name does not count.
        QTest::newRow("no extension") << "/v/out"
                                      << "mp4"
                                      << "/v/out.mp4";
        QTest::newRow("its own extension") << "/v/out.mkv"
                                           << "mp4"
                                           << "/v/out.mkv";
        QTest::newRow("a dot in the folder only") << "/v.d/out"
                                                  << "avi"
                                                  << "/v.d/out.avi";
        // An extension that is already typed is kept, even one the dialog does not list.
        QTest::newRow("an extension the dialog does not offer") << "/v/out.ogv"
                                                                << "mp4"
                                                                << "/v/out.ogv";
    }

    void aNameWithoutExtensionTakesTheDialogsDefault() {
        QFETCH(QString, path);
        QFETCH(QString, defaultExt);
        QFETCH(QString, answer);
        QCOMPARE(with_default_extension(path, defaultExt), answer);
    }

    void outputsInAFolderAreNamedAfterTheirInputs_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("defaultExt");
        QTest::addColumn<QString>("output");
        // The input's base name is kept, and the extension comes either from the input or from the
        // default; a kept extension keeps its case as typed.
        QTest::newRow("an output extension is kept, in its case") << "/in/Holiday.Mp4"
                                                                  << "Mp4"
                                                                  << "/out/Holiday.Mp4";
        QTest::newRow("an AVI is kept with the start moved") << "/in/clip.avi"
                                                             << "mpg"
                                                             << "/out/clip.avi";
        // Neither rmvb nor m is kept, so the default takes their place.
        QTest::newRow("a source-only extension takes the default") << "/in/clip.rmvb"
                                                                   << "rm"
                                                                   << "/out/clip.rm";
        QTest::newRow("an extension that only contains an output one") << "/in/clip.m"
                                                                       << "avi"
                                                                       << "/out/clip.avi";
        QTest::newRow("dots in the name") << "/in/a.b c.mkv"
                                          << "mkv"
                                          << "/out/a.b c.mkv";
        // Dots, blanks, leading dashes, quotes and non-ASCII letters pass through into the output
        // name untouched.
        QTest::newRow("a leading dash and quotes") << "/in/-'x' ü.ts"
                                                   << "ts"
                                                   << "/out/-'x' ü.ts";
    }

    void outputsInAFolderAreNamedAfterTheirInputs() {
        QFETCH(QString, input);
        QFETCH(QString, defaultExt);
        QFETCH(QString, output);
        // The folder with and without its trailing slash must give the same path, so the separator
        // is not doubled.
        QCOMPARE(output_in_folder("/out/", input, defaultExt), output);
        QCOMPARE(output_in_folder("/out", input, defaultExt), output);
    }

    void theTerminalLineShowsBarStageAndDetail_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("line");
        // The bar is 20 cells, and 49% fills 49 x 20 / 100 = 9.8, rounded down to 9 cells, while
        // 100% fills all 20.
        QTest::newRow("empty bar")
            << 0 << 80 << "[--------------------] Reverse Video Content...... 0 %";
        QTest::newRow("almost half")
            << 49 << 80 << "[#########-----------] Reverse Video Content...... 49 %";
        QTest::newRow("full") << 100 << 80
                              << "[####################] Reverse Video Content...... 100 %";
        // With 30 columns the line is cut to 29 characters, one short of the width, which drops
        // the rest of the stage and all of the detail.
        QTest::newRow("cut short of the last column")
            << 50 << 30 << "[##########----------] Revers";
    }

    void theTerminalLineShowsBarStageAndDetail() {
        QFETCH(int, percent);
        QFETCH(int, columns);
        QFETCH(QString, line);
        // The detail is passed already formatted, so the rule only joins bar, stage and detail
        // with single blanks between them.
        QCOMPARE(terminal_progress_line("Reverse Video Content......", percent,
                                        QString("%1 %").arg(percent), columns),
                 line);
    }

    void plainLinesComeEveryTenth_data() {
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("due");
        // A plain line is due when the percent reaches a higher tenth than the last one printed:
        // 10 and 19 share tenth 1, while 3 and 35 differ.
        QTest::newRow("same tenth") << 10 << 19 << false;
        QTest::newRow("next tenth") << 10 << 20 << true;
        QTest::newRow("jumped over a tenth") << 3 << 35 << true;
        QTest::newRow("from the start") << 0 << 9 << false;
        QTest::newRow("the end") << 95 << 100 << true;
        // Falling from 50 to 0 is not due, because tenth 0 is lower than tenth 5.
        QTest::newRow("back to 0 in the same stage") << 50 << 0 << false;
    }

    void plainLinesComeEveryTenth() {
        QFETCH(int, printed);
        QFETCH(int, percent);
        QFETCH(bool, due);
        QCOMPARE(plain_progress_due(printed, percent), due);
    }

    void aListNamesOneInputALine_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("inputs");
        // Each line is one input, and the last line end is optional.
        QTest::newRow("lines") << QByteArray("a.mp4\nb c.mkv\n") << QStringList{"a.mp4", "b c.mkv"};
        QTest::newRow("no line end at the end")
            << QByteArray("a.mp4\nb.mp4") << QStringList{"a.mp4", "b.mp4"};
        // A carriage return before the line end is dropped, and empty lines are skipped.
        QTest::newRow("Windows line ends")
            << QByteArray("a.mp4\r\nb.mp4\r\n") << QStringList{"a.mp4", "b.mp4"};
        QTest::newRow("empty lines are passed over")
            << QByteArray("\na.mp4\n\n\nb.mp4\n\n") << QStringList{"a.mp4", "b.mp4"};
        // Leading and trailing blanks, quotes and dashes stay part of the name.
        QTest::newRow("blanks and quotes are the name's own")
            << QByteArray(" a 'b'.mp4 \n-x.mp4\n") << QStringList{" a 'b'.mp4 ", "-x.mp4"};
        // The byte 0xE9, which is not valid UTF-8 on its own, becomes the lone surrogate 0xDC00 +
        // 0xE9, so the byte is kept in the name.
        QTest::newRow("a name that is not UTF-8 keeps its bytes")
            << QByteArray("caf\xe9.mp4\n")
            << QStringList{QString("caf") + QChar(char16_t(0xDCE9)) + ".mp4"};
        // An empty list gives an empty list of inputs.
        QTest::newRow("nothing") << QByteArray() << QStringList{};
    }

    void aListNamesOneInputALine() {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, inputs);
        QCOMPARE(listed_inputs(list), inputs);
    }

    void theSoundTakenIsSaid_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("text");
        // Mute ignores the track fields and reads none.
        QTest::newRow("none") << int(SoundSource::Mute) << 0 << "none";
        // Track rows take the track number from the row, and Reverse adds ", reversed" after the
        // stream.
        QTest::newRow("the first track")
            << int(SoundSource::Original) << 1 << "track 1 of 3 (stream 1)";
        QTest::newRow("the third, reversed")
            << int(SoundSource::Reverse) << 3 << "track 3 of 3 (stream 1), reversed";
        // Other names the file path and that file's own stream, 2, and ignores the track.
        QTest::newRow("another file") << int(SoundSource::Other) << 0 << "/m/a b.wav (stream 2)";
    }

    void theSoundTakenIsSaid() {
        QFETCH(int, source);
        QFETCH(int, track);
        QFETCH(QString, text);
        // The fixed fields after source and track fill the texts as the track count 3, the stream
        // 1, another file's path and that file's stream 2.
        QCOMPARE(sound_text({SoundSource(source), track, 3, 1, "/m/a b.wav", 2}), text);
    }

    void longMessagesAreCutInTheMiddle_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("shown");
        // The log line and the blank line above it are kept whole after any cut.
        const QString log = "\n\nLog of this job: /l/job.log";
        QTest::newRow("short enough") << 17 << numbered(17) + log;
        // 18 numbered lines plus the blank line and the log line make 20, the limit, so nothing is
        // cut.
        QTest::newRow("just short enough") << 18 << numbered(18) + log;
        QTest::newRow("one line too many")
            << 19 << numbered(16) + "\n[... 2 more lines ...]\n19" + log;
        QTest::newRow("thousands")
            << 7492 << numbered(16) + "\n[... 7475 more lines ...]\n7492" + log;
    }

    void longMessagesAreCutInTheMiddle() {
        QFETCH(int, lines);
        QFETCH(QString, shown);
        const QString text = numbered(lines) + "\n\nLog of this job: /l/job.log";
        QCOMPARE(shortened_message(text, 20), shown);
    }

    void jsonLinesAreOneObjectEach() {
        // The input mixes a lone surrogate, a blank and double quotes, so escaping in the JSON is
        // tested.
        const QString input = QString("/v/caf") + QChar(char16_t(0xDCE9)) + " \"x\".mp4";
        const QByteArray start = json_start(input, 2, 3, "/o/out.mp4", 2);
        const QByteArray progress = json_progress(input, "Reverse Video Header......", 37, 12400);
        // An empty time left must come out as null, not as 0.
        const QByteArray early = json_progress(input, "Analyzing video, please wait......", 0, {});
        const QByteArray done =
            json_result(input, JobOutcome::Finished, "/o/out.mp4", {}, {}, std::nullopt);
        const QByteArray failed =
            json_result(input, JobOutcome::Failed, {}, "Line one\nline two", "/l/job.log", 1);
        // Each event is one complete JSON object on a single line ended by exactly one line end,
        // so a reader can split the stream at line ends.
        for (const QByteArray& line : {start, progress, early, done, failed}) {
            QVERIFY2(line.endsWith('\n') && line.count('\n') == 1, line.constData());
            QVERIFY2(QJsonDocument::fromJson(line).isObject(), line.constData());
        }
        // A byte that is not UTF-8 is written as Python's surrogateescape reads it back.
        QVERIFY2(start.contains("\"input\":\"/v/caf\\udce9 \\\"x\\\".mp4\""), start.constData());
        const auto object = [](const QByteArray& line) {
            return QJsonDocument::fromJson(line).object();
        };
        QCOMPARE(object(start).value("event").toString(), "start");
        QCOMPARE(object(start).value("job").toInt(), 2);
        QCOMPARE(object(start).value("jobs").toInt(), 3);
        QCOMPARE(object(start).value("audio_track").toInt(), 2);
        QCOMPARE(object(progress).value("percent").toInt(), 37);
        // The 12400 passed in comes out as 12 in seconds_left.
        QCOMPARE(object(progress).value("seconds_left").toInt(), 12);
        QCOMPARE(object(progress).value("stage").toString(), "Reverse Video Header......");
        QVERIFY(object(early).value("seconds_left").isNull());
        QCOMPARE(object(done).value("result").toString(), "finished");
        QCOMPARE(object(done).value("output").toString(), "/o/out.mp4");
        // value() of a missing key is undefined, not null, so these checks need the keys written
        // out with null.
        QVERIFY(object(done).value("message").isNull());
        QVERIFY(object(done).value("log").isNull());
        QVERIFY(object(done).value("audio_track").isNull());
        QCOMPARE(object(failed).value("result").toString(), "failed");
        QVERIFY(object(failed).value("output").isNull());
        QCOMPARE(object(failed).value("message").toString(), "Line one\nline two");
        QCOMPARE(object(failed).value("log").toString(), "/l/job.log");
        // Cancelled and Skipped results take no other fields, and only their result word is
        // checked.
        QCOMPARE(object(json_result(input, JobOutcome::Cancelled, {}, {}, {}, {}))
                     .value("result")
                     .toString(),
                 "cancelled");
        QCOMPARE(object(json_result(input, JobOutcome::Skipped, {}, {}, {}, {}))
                     .value("result")
                     .toString(),
                 "skipped");
    }

    void theExitCodeSaysWhetherAllWereReversed_data() {
        QTest::addColumn<QVector<JobOutcome>>("outcomes");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("code");
        using O = JobOutcome;
        // When every job finishes the code is 0, and any failure gives 1.
        QTest::newRow("one finished") << QVector{O::Finished} << 0 << 0;
        QTest::newRow("all finished") << QVector{O::Finished, O::Finished} << 0 << 0;
        QTest::newRow("one failed") << QVector{O::Failed} << 0 << 1;
        QTest::newRow("one of three failed")
            << QVector{O::Finished, O::Failed, O::Finished} << 0 << 1;
        // A signal that cut the run short gives 128 plus its number, 128 + 2 = 130 and 128 + 15 =
        // 143, even when failures came before it.
        QTest::newRow("Ctrl+C cancelled it") << QVector{O::Cancelled} << 2 << 130;
        QTest::newRow("SIGTERM cancelled it") << QVector{O::Cancelled} << 15 << 143;
        QTest::newRow("Ctrl+C skipped the rest")
            << QVector{O::Finished, O::Failed, O::Skipped} << 2 << 130;
        // A signal that arrives once every job has ended changes nothing, and the code follows the
        // outcomes alone.
        QTest::newRow("a signal after the last job ended")
            << QVector{O::Finished, O::Finished} << 2 << 0;
        QTest::newRow("a signal after the last job failed") << QVector{O::Failed} << 15 << 1;
    }

    void theExitCodeSaysWhetherAllWereReversed() {
        QFETCH(QVector<JobOutcome>, outcomes);
        QFETCH(int, signal);
        QFETCH(int, code);
        QCOMPARE(exit_code(outcomes, signal), code);
    }
};

QTEST_APPLESS_MAIN(TestRulesCli)
#include "test_rules_cli.moc"
