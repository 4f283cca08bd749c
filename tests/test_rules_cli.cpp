// Rules of reversing from the command line: option values, their places on the window's
// scales, the outputs of several inputs, the progress line and the exit code.
#include "cli/cli_rules.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<VideoPosition>)
Q_DECLARE_METATYPE(VideoPosition)
Q_DECLARE_METATYPE(std::optional<FrameSize>)
Q_DECLARE_METATYPE(std::optional<CropArea>)
Q_DECLARE_METATYPE(CropArea)
Q_DECLARE_METATYPE(QVector<JobOutcome>)

namespace {

VideoPosition frame(int64_t n) {
    return {false, n, 0};
}
VideoPosition time_us(int64_t us) {
    return {true, 0, us};
}

} // namespace

class TestRulesCli : public QObject {
    Q_OBJECT

  private slots:
    void positionsAreFramesOrTimes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<VideoPosition>>("expected");
        const std::optional<VideoPosition> refused;
        QTest::newRow("a frame") << "150" << std::optional(frame(150));
        QTest::newRow("frame 0") << "0" << std::optional(frame(0));
        QTest::newRow("seconds with a point") << "1.5" << std::optional(time_us(1500000));
        QTest::newRow("seconds with a point, no fraction")
            << "2." << refused; // a point needs its digits
        QTest::newRow("whole seconds after a colon") << "0:02" << std::optional(time_us(2000000));
        QTest::newRow("minutes and seconds") << "1:02.25" << std::optional(time_us(62250000));
        QTest::newRow("minutes above an hour") << "75:00" << std::optional(time_us(4500000000));
        QTest::newRow("the program's timecode")
            << "01:02:03.004" << std::optional(time_us(3723004000));
        QTest::newRow("a fraction finer than a microsecond")
            << "0.0000015" << std::optional(time_us(2));
        QTest::newRow("seconds beyond a minute after a colon") << "1:60" << refused;
        QTest::newRow("minutes beyond an hour after the hours") << "1:60:00" << refused;
        QTest::newRow("four fields") << "1:00:00:00" << refused;
        QTest::newRow("a sign") << "-5" << refused;
        QTest::newRow("a unit") << "5s" << refused;
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("blank inside") << "1 :00" << refused;
        QTest::newRow("too long to count") << "12345678901234567890" << refused;
    }

    void positionsAreFramesOrTimes() {
        QFETCH(QString, text);
        QFETCH(std::optional<VideoPosition>, expected);
        QCOMPARE(parse_position(text), expected);
    }

    // The start slider's value v stands for v / MaxValue x the duration.
    void positionsTakeTheSlidersNearestValue_data() {
        QTest::addColumn<VideoPosition>("position");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<int>("value");
        QTest::newRow("a frame is the value") << frame(37) << 50 << qint64(2000000) << 37;
        QTest::newRow("a frame past the end stays at the end")
            << frame(51) << 50 << qint64(2000000) << 50;
        QTest::newRow("a time on a frame") << time_us(400000) << 50 << qint64(2000000) << 10;
        QTest::newRow("a time nearer the next frame")
            << time_us(430000) << 50 << qint64(2000000) << 11;
        QTest::newRow("a time nearer the frame before")
            << time_us(410000) << 50 << qint64(2000000) << 10;
        QTest::newRow("halfway goes to the even value")
            << time_us(500000) << 50 << qint64(2000000) << 12;
        QTest::newRow("halfway to an odd and an even")
            << time_us(540000) << 50 << qint64(2000000) << 14;
        QTest::newRow("30000/1001: 5.005 s is frame 150")
            << time_us(5005000) << 300 << qint64(10010000) << 150;
        QTest::newRow("a time past the end stays at the end")
            << time_us(9000000) << 50 << qint64(2000000) << 50;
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
        QTest::newRow("both") << "640x480" << std::optional(FrameSize{640, 480});
        QTest::newRow("capital X") << "640X480" << std::optional(FrameSize{640, 480});
        QTest::newRow("the width") << "640" << std::optional(FrameSize{640, 0});
        QTest::newRow("the width and an x") << "640x" << std::optional(FrameSize{640, 0});
        QTest::newRow("the height") << "x480" << std::optional(FrameSize{0, 480});
        QTest::newRow("the limits") << "2x10000" << std::optional(FrameSize{2, 10000});
        QTest::newRow("below the field's limit") << "1x480" << refused;
        QTest::newRow("above the field's limit") << "640x10001" << refused;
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
        QTest::newRow("four") << "10,20,100,80" << std::optional(CropArea{10, 20, 100, 80});
        QTest::newRow("blanks after the commas")
            << "10, 20, 100, 80" << std::optional(CropArea{10, 20, 100, 80});
        QTest::newRow("at the corner") << "0,0,1,1" << std::optional(CropArea{0, 0, 1, 1});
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
        QTest::newRow("inside") << CropArea{10, 20, 100, 80} << true;
        QTest::newRow("the whole picture") << CropArea{0, 0, 320, 240} << true;
        QTest::newRow("one column too wide") << CropArea{1, 0, 320, 240} << false;
        QTest::newRow("one row too low") << CropArea{0, 1, 320, 240} << false;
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
        QTest::newRow("no extension") << "/v/out"
                                      << "mp4"
                                      << "/v/out.mp4";
        QTest::newRow("its own extension") << "/v/out.mkv"
                                           << "mp4"
                                           << "/v/out.mkv";
        QTest::newRow("a dot in the folder only") << "/v.d/out"
                                                  << "avi"
                                                  << "/v.d/out.avi";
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
        QTest::newRow("an output extension is kept, in its case") << "/in/Holiday.Mp4"
                                                                  << "Mp4"
                                                                  << "/out/Holiday.Mp4";
        QTest::newRow("an AVI is kept with the start moved") << "/in/clip.avi"
                                                             << "mpg"
                                                             << "/out/clip.avi";
        QTest::newRow("a source-only extension takes the default") << "/in/clip.rmvb"
                                                                   << "rm"
                                                                   << "/out/clip.rm";
        QTest::newRow("an extension that only contains an output one") << "/in/clip.m"
                                                                       << "avi"
                                                                       << "/out/clip.avi";
        QTest::newRow("dots in the name") << "/in/a.b c.mkv"
                                          << "mkv"
                                          << "/out/a.b c.mkv";
        QTest::newRow("a leading dash and quotes") << "/in/-'x' ü.ts"
                                                   << "ts"
                                                   << "/out/-'x' ü.ts";
    }

    void outputsInAFolderAreNamedAfterTheirInputs() {
        QFETCH(QString, input);
        QFETCH(QString, defaultExt);
        QFETCH(QString, output);
        QCOMPARE(output_in_folder("/out/", input, defaultExt), output);
        QCOMPARE(output_in_folder("/out", input, defaultExt), output);
    }

    void theTerminalLineShowsBarStageAndDetail_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty bar")
            << 0 << 80 << "[--------------------] Reverse Video Content...... 0 %";
        QTest::newRow("almost half")
            << 49 << 80 << "[#########-----------] Reverse Video Content...... 49 %";
        QTest::newRow("full") << 100 << 80
                              << "[####################] Reverse Video Content...... 100 %";
        QTest::newRow("cut short of the last column")
            << 50 << 30 << "[##########----------] Revers";
    }

    void theTerminalLineShowsBarStageAndDetail() {
        QFETCH(int, percent);
        QFETCH(int, columns);
        QFETCH(QString, line);
        QCOMPARE(terminal_progress_line("Reverse Video Content......", percent,
                                        QString("%1 %").arg(percent), columns),
                 line);
    }

    void plainLinesComeEveryTenth_data() {
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("due");
        QTest::newRow("same tenth") << 10 << 19 << false;
        QTest::newRow("next tenth") << 10 << 20 << true;
        QTest::newRow("jumped over a tenth") << 3 << 35 << true;
        QTest::newRow("from the start") << 0 << 9 << false;
        QTest::newRow("the end") << 95 << 100 << true;
        QTest::newRow("back to 0 in the same stage") << 50 << 0 << false;
    }

    void plainLinesComeEveryTenth() {
        QFETCH(int, printed);
        QFETCH(int, percent);
        QFETCH(bool, due);
        QCOMPARE(plain_progress_due(printed, percent), due);
    }

    void theExitCodeSaysWhetherAllWereReversed_data() {
        QTest::addColumn<QVector<JobOutcome>>("outcomes");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("code");
        using O = JobOutcome;
        QTest::newRow("one finished") << QVector{O::Finished} << 0 << 0;
        QTest::newRow("all finished") << QVector{O::Finished, O::Finished} << 0 << 0;
        QTest::newRow("one failed") << QVector{O::Failed} << 0 << 1;
        QTest::newRow("one of three failed")
            << QVector{O::Finished, O::Failed, O::Finished} << 0 << 1;
        QTest::newRow("Ctrl+C cancelled it") << QVector{O::Cancelled} << 2 << 130;
        QTest::newRow("SIGTERM cancelled it") << QVector{O::Cancelled} << 15 << 143;
        QTest::newRow("Ctrl+C skipped the rest")
            << QVector{O::Finished, O::Failed, O::Skipped} << 2 << 130;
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
