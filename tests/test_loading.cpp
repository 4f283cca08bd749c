// Loading real clips into the main window, and what the window shows afterwards.
#include "fixtures.h"
#include "window_fixture.h"

#include "common/file_name_rules.h"
#include "common/file_names.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>

class LoadingTest : public QObject {
    Q_OBJECT
    QString folder;
    QString withSound, withoutSound;

  private slots:
    // Runs once before every other slot, so the folder and the two clips it makes are shared by
    // all of them, while each slot builds its own Windows and so starts from a fresh window.
    void initTestCase() {
        use_test_folders();
        folder = fixtures::temp_folder("loading");
        // Four seconds at 25 frames a second gives the 100 frames and the 640 by 360 size that the
        // first slot checks.
        withSound = fixtures::make_clip(folder + "/with sound.mp4",
                                        {.seconds = 4, .fps = 25, .width = 640, .height = 360});
        // Two seconds at 30 frames a second with zero sound channels gives 60 frames and no audio
        // stream.
        withoutSound =
            fixtures::make_clip(folder + "/silent.avi", {.seconds = 2, .fps = 30, .channels = 0});
    }

    // Checks that loading a clip with sound puts every audio, size, slider and label control back
    // in step with that clip, whatever was chosen before.
    void aClipWithSoundResetsTheWindow() {
        Windows w;
        Tmain& m = *w.main;
        // Other audio is chosen first, so the check on original audio below can only pass if the
        // load itself resets the choice.
        m.radio_otheraudio->setChecked(true);
        m.load_videofile(withSound);
        QVERIFY(w.dialogs.messages.isEmpty());
        QCOMPARE(m.label_fromvideo->text(), withSound);
        // The duration is held in millionths of a second: 4 seconds is 4000000, and up to a tenth
        // of a second either way is allowed.
        QVERIFY(std::abs(m.video_duration - 4000000) < 100000);
        // 4 seconds × 25 frames a second = 100.
        QCOMPARE(m.total_frames, 100);
        QVERIFY(m.radio_originalaudio->isChecked() && m.radio_backwardaudio->isEnabled());
        QCOMPARE(m.EdCustomWidth2->Value(), 640);
        QCOMPARE(m.EdCustomHeight2->Value(), 360);
        QVERIFY(m.split_begin->isEnabled() && m.split_end->isEnabled());
        // The sliders range over the source's frames, so the maximum equals total_frames.
        QCOMPARE(m.split_begin->MaxValue(), 100);
        QCOMPARE(m.split_end->Value(), 100);
        // A first source of exactly 100 frames moves neither slider: its ends are drawn all
        // the same.
        QCOMPARE(m.Label_endtime->text(), QString("End 00:00:04.000"));
        QCOMPARE(m.label_endframe->text(), QString("Frame 100"));
        QCOMPARE(m.label_totaltime->text(), QString("<< 00:00:04.000"));
        // Previews are read only after settle_previews, so the pixel check sees a finished
        // picture.
        settle_previews(m);
        // A black pixel at this point would mean the end preview was never drawn.
        QVERIFY(m.image_end->Canvas().toImage().pixel(178, 94) != qRgb(0, 0, 0));
    }

    // Two sources of 300 frames, 10 and 12 seconds long: the second load changes no slider
    // value, and still every label and both previews show the second source.
    void eachLoadDrawsBothEndsAndEveryLabel() {
        // 10 s at 30 frames a second and 12 s at 25 frames a second both give 300 frames, so the
        // end slider stays at 300 across both loads.
        const QString pattern = folder + "/pattern 10 s.mp4", red = folder + "/red 12 s.mp4";
        fixtures::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=10", "-c:v",
                              "libx264", "-pix_fmt", "yuv420p", pattern});
        fixtures::run_ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=320x240:r=25:d=12", "-c:v",
                              "libx264", "-pix_fmt", "yuv420p", red});
        Windows w;
        Tmain& m = *w.main;
        // Samples the same pixel of a preview each time, so the two loads are compared at one
        // point.
        const auto middle = [](TPicture* preview) {
            return QColor(preview->Canvas().toImage().pixel(178, 94));
        };
        // The limits leave room for colour shifts from the H.264 encoding.
        const auto isRed = [](const QColor& c) {
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        // Gathers the six labels in a fixed order: start, total, end, each as a time and then a
        // frame.
        const auto labels = [&m] {
            return QStringList{m.Label_begintime->text(), m.label_beginframe->text(),
                               m.label_totaltime->text(), m.label_totalframe->text(),
                               m.Label_endtime->text(),   m.label_endframe->text()};
        };

        m.load_videofile(pattern);
        settle_previews(m);
        QCOMPARE(labels(), (QStringList{"Start 00:00:00.000", "Frame 0", "<< 00:00:10.000",
                                        "Frame 300 >>", "End 00:00:10.000", "Frame 300"}));
        // The pattern must be neither black nor red here; otherwise the red check after the second
        // load could pass on stale pictures.
        for (TPicture* preview : {m.Image_start, m.image_end}) {
            QVERIFY(middle(preview) != QColor(Qt::black));
            QVERIFY(!isRed(middle(preview)));
        }

        m.load_videofile(red);
        QCOMPARE(m.split_end->Value(), 300);
        settle_previews(m);
        QCOMPARE(labels(), (QStringList{"Start 00:00:00.000", "Frame 0", "<< 00:00:12.000",
                                        "Frame 300 >>", "End 00:00:12.000", "Frame 300"}));
        for (TPicture* preview : {m.Image_start, m.image_end})
            QVERIFY2(isRed(middle(preview)), qPrintable(middle(preview).name()));
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // Checks that a clip without an audio stream selects no sound and disables both sound choices
    // that need one.
    void aClipWithoutSoundChoosesMute() {
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(withoutSound);
        QVERIFY(w.dialogs.messages.isEmpty());
        // radio_an is the choice that stays selected once both sound choices are disabled.
        QVERIFY(m.radio_an->isChecked());
        QVERIFY(!m.radio_originalaudio->isEnabled() && !m.radio_backwardaudio->isEnabled());
        // 2 seconds × 30 frames a second = 60.
        QCOMPARE(m.total_frames, 60);
        // The end slider moved from 100 down to 60: its labels and preview are drawn.
        QCOMPARE(m.split_end->Value(), 60);
        QCOMPARE(m.Label_endtime->text(), QString("End 00:00:02.000"));
        QCOMPARE(m.label_endframe->text(), QString("Frame 60"));
        QCOMPARE(m.label_totalframe->text(), QString("Frame 60 >>"));
        settle_previews(m);
        QVERIFY(m.image_end->Canvas().toImage().pixel(178, 94) != qRgb(0, 0, 0));
        QCOMPARE(m.Label_begintime->text(), QString("Start 00:00:00.000"));

        // A later clip with sound enables original audio again and selects it.
        m.load_videofile(withSound);
        QVERIFY(m.radio_originalaudio->isChecked() && m.radio_originalaudio->isEnabled());
    }

    // Each row gives a path and the text that the error message must start with; the files are
    // made here, before any row runs.
    void refusedFilesSayWhy_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        const QString d = fixtures::temp_folder("refused");
        // Opening for writing and closing again leaves a file of zero bytes.
        QFile(d + "/empty.avi").open(QIODevice::WriteOnly);
        QFile garbage(d + "/garbage.avi");
        garbage.open(QIODevice::WriteOnly);
        // 4096 bytes of 'x' carry no media header, so FFmpeg cannot open the file.
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        // A one-second tone with no picture gives a file that opens but has no video stream.
        fixtures::run_ffmpeg({"-f", "lavfi", "-i", "sine=d=1", d + "/sound only.mp4"});
        QFile(d + "/clip").open(QIODevice::WriteOnly);
        QTest::newRow("no extension") << d + "/clip"
                                      << "Please load video file";
        // notes.txt is never created: the row expects the extension message whether or not the
        // file exists.
        QTest::newRow("unknown extension") << d + "/notes.txt"
                                           << "Please load video file";
        QTest::newRow("empty file") << d + "/empty.avi"
                                    << "File load error: ";
        QTest::newRow("garbage") << d + "/garbage.avi"
                                 << "File load error: ";
        QTest::newRow("sound only") << d + "/sound only.mp4"
                                    << "***No video stream ";
        // Opening any of these would wait for a writer, or read for good.
        ::mkfifo(QFile::encodeName(d + "/pipe.mp4").constData(), 0600);
        // A folder whose name ends in a video extension, so its name alone cannot reject it.
        QDir().mkpath(d + "/folder.mkv");
        QFile::link(d + "/pipe.mp4", d + "/link to a pipe.avi");
        // A link to /dev/zero, which is a device.
        QFile::link("/dev/zero", d + "/device.mpg");
        // For these four rows, the message starts with the full path that was given.
        QTest::newRow("a named pipe") << d + "/pipe.mp4"
                                      << d + "/pipe.mp4 is a named pipe (FIFO), not a video "
                                             "file. Please load a video file.";
        QTest::newRow("a link to a named pipe")
            << d + "/link to a pipe.avi"
            << d + "/link to a pipe.avi is a named pipe (FIFO), not a video file.";
        QTest::newRow("a folder") << d + "/folder.mkv"
                                  << d + "/folder.mkv is a folder, not a video file.";
        QTest::newRow("a device") << d + "/device.mpg"
                                  << d + "/device.mpg is a device, not a video file.";
    }

    // withSound is loaded first, so the last check can show that a refused file leaves the earlier
    // source in place.
    void refusedFilesSayWhy() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        Windows w;
        w.main->load_videofile(withSound);
        w.main->load_videofile(path);
        // Exactly one message: a refusal must not add a second dialog.
        QCOMPARE(w.dialogs.messages.size(), 1);
        const auto& shown = w.dialogs.messages[0];
        QVERIFY2(shown.text.startsWith(message), qPrintable(shown.text));
        QCOMPARE(shown.icon, MessageIcon::Error);
        QCOMPARE(shown.caption, QString());
        // For FFmpeg's errors, the prefix alone is not enough: more text has to follow it.
        if (message == "File load error: ")
            QVERIFY2(shown.text.size() > message.size(), "FFmpeg's reason follows");
        // The earlier source still shows.
        QCOMPARE(w.main->label_fromvideo->text(), withSound);
    }

    void namesInAnyCaseAndAnyLettersLoad_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("mixed case") << "clip.Avi";
        QTest::newRow("upper case") << "CLIP.AVI";
        QTest::newRow("blanks and letters") << "Ünïcode fïlm – 'quoted'.avi";
        QTest::newRow("leading dash") << "-dash.avi";
    }

    void namesInAnyCaseAndAnyLettersLoad() {
        QFETCH(QString, name);
        // One second with no sound channels; the 25 frames expected below mean make_clip's default
        // rate gives 25 frames a second.
        const QString path =
            fixtures::make_clip(folder + "/" + name, {.seconds = 1, .channels = 0});
        Windows w;
        w.main->load_videofile(path);
        QVERIFY(w.dialogs.messages.isEmpty());
        QCOMPARE(w.main->label_fromvideo->text(), path);
        QCOMPARE(w.main->total_frames, 25);
    }

    // A name that is not UTF-8 loads through its alias, which keeps the name's bytes.
    void aNameThatIsNotUtf8Loads() {
        // The name is built as raw bytes that are not valid UTF-8, so it cannot pass through a
        // QString unchanged.
        const QByteArray bytes = QFile::encodeName(folder) + "/caf\xe9 \xff.mp4";
        // The clip is copied under a plain name and then renamed with the C call, because the
        // target name exists only as bytes.
        QVERIFY(QFile::copy(withSound, folder + "/plain copy.mp4"));
        QVERIFY(::rename(QFile::encodeName(folder + "/plain copy.mp4").constData(),
                         bytes.constData()) == 0);
        // The path that is loaded comes from usable_path, not from the raw bytes.
        const QString path = usable_path(name_from_bytes(bytes));
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        Windows w;
        w.main->load_videofile(path);
        QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.texts().join(" | ")));
        QCOMPARE(w.main->total_frames, 100);
        // Converting the label's text back to file-system bytes must give exactly the original
        // name.
        QCOMPARE(file_system_bytes(w.main->label_fromvideo->text()), bytes);
        QCOMPARE(shown_bytes("loaded " + path), "loaded " + bytes);
        // holding_folder must give the folder the clip was made in, even though the name itself is
        // not UTF-8.
        QCOMPARE(holding_folder(path), folder);
        ::unlink(bytes.constData()); // the toolkit cannot name it to remove it
    }

    // A source 12000 wide and 8 high is made to overflow the width field while the height stays in
    // range.
    void aWideSourceIsClampedInTheSizeFields() {
        const QString wide = folder + "/wide.mkv";
        fixtures::run_ffmpeg({"-f", "lavfi", "-i", "color=s=12000x8:d=0.2", "-c:v", "ffv1", wide});
        Windows w;
        w.main->load_videofile(wide);
        QVERIFY(w.dialogs.messages.isEmpty());
        // The width field stops at 10000, and the height of 8 is shown as it is.
        QCOMPARE(w.main->EdCustomWidth2->Value(), 10000);
        QCOMPARE(w.main->EdCustomHeight2->Value(), 8);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because this Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(LoadingTest)
#include "test_loading.moc"
