// The output option controls of the main window, driven as a user drives them.
#include "fixtures.h"
#include "window_fixture.h"

#include "common/helpers.h"
#include "platform/widgets/imageenview.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Types `text` into a field that has the focus, after clearing it.
void retype(TSpinEdit* field, const QString& text) {
    // The field is given the focus, and then all of its text is selected so that one Backspace
    // clears it.
    field->Edit()->setFocus();
    field->Edit()->selectAll();
    QTest::keyClick(field->Edit(), Qt::Key_Backspace);
    // The text goes in as single key presses, so the field's key filtering applies, as it would to
    // a user; onlyDigitsAndBackspaceType depends on this.
    QTest::keyClicks(field->Edit(), text);
}

// Moves the focus away from the field to `next` and processes the pending events, so the field's
// focus-out handling has run before the caller reads it.
void leave(TSpinEdit* field, QWidget* next) {
    Q_UNUSED(field);
    next->setFocus();
    QApplication::processEvents();
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT
    QString folder;

    // The file name comes from the size, for example 640x480.avi, so asking twice for the same
    // size writes to the same path.
    QString clip(int width, int height) {
        return fixtures::make_clip(folder + QString("/%1x%2.avi").arg(width).arg(height),
                                   {.seconds = 1, .width = width, .height = height});
    }

  private slots:
    void initTestCase() {
        use_test_folders();
        folder = fixtures::temp_folder("options");
    }

    // Checks that each option enables its own fields, disables them when turned off, and keeps the
    // value that was entered.
    void choicesEnableTheirFieldsAndKeepValues() {
        Windows w;
        Tmain& m = *w.main;
        m.ck_changevolume->click();
        QVERIFY(m.spin_volume->isEnabled() && m.Label4->isEnabled());
        m.spin_volume->SetValue(150);
        m.ck_changevolume->click();
        QVERIFY(!m.spin_volume->isEnabled());
        QCOMPARE(m.spin_volume->Value(), 150);

        m.radio_changemotion->click();
        QVERIFY(m.spin_motion->isEnabled() && m.Label1->isEnabled());
        m.radio_originalmotion->click();
        QVERIFY(!m.spin_motion->isEnabled() && !m.Label1->isEnabled());
        m.radio_changetempo->click();
        QVERIFY(m.spin_tempo->isEnabled() && m.Label46->isEnabled());

        // The answer is queued before the click that opens the dialog, and it is used up by the
        // first click on bt_otheraudio.
        w.dialogs.openAnswers.push_back("/music/other song.mp3");
        m.radio_otheraudio->click();
        QVERIFY(m.edit_otheraudio->isEnabled() && m.bt_otheraudio->isEnabled());
        m.bt_otheraudio->click();
        QCOMPARE(m.edit_otheraudio->text(), QString("/music/other song.mp3"));
        QVERIFY(w.dialogs.openRequests.last().filter.startsWith("Audio Files|*.WAV;*.WAVE;"));
        // The audio filter is checked only by its start and by its count of ';' separators.
        QCOMPARE(w.dialogs.openRequests.last().filter.count(";"), 34);
        m.bt_otheraudio->click(); // cancelled
        QCOMPARE(m.edit_otheraudio->text(), QString("/music/other song.mp3"));
        m.radio_originalaudio->click();
        QVERIFY(!m.edit_otheraudio->isEnabled());
        // Choosing original audio disables the path field, but the path is kept.
        QCOMPARE(m.edit_otheraudio->text(), QString("/music/other song.mp3"));
    }

    // Each row gives the text typed into the volume field and what the field shows once it loses
    // focus: empty and 0 both become 20, and anything above the limit becomes 800.
    void leavingAFieldNormalisesIt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("left");
        QTest::newRow("empty") << "" << 20;
        QTest::newRow("zero") << "0" << 20;
        QTest::newRow("leading zero") << "090" << 90;
        QTest::newRow("above") << "999" << 800;
        // The field takes only four of the five digits, 9999, which then drops to 800.
        QTest::newRow("far above, cut to four digits") << "99999" << 800;
        QTest::newRow("in range") << "100" << 100;
    }

    void leavingAFieldNormalisesIt() {
        QFETCH(QString, typed);
        QFETCH(int, left);
        Windows w;
        Tmain& m = *w.main;
        // Focus and key events need an active window, so the test waits for the window before
        // typing.
        m.show();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        // The volume field is enabled only once Change Volume is checked.
        m.ck_changevolume->click();
        retype(m.spin_volume, typed);
        // Read as typed while the field has the focus.
        QCOMPARE(m.spin_volume->Text(), typed.left(4));
        leave(m.spin_volume, m.BitBtn1);
        QCOMPARE(m.spin_volume->Text(), QString::number(left));
    }

    // Checks that "1a-+. 5" keeps only its digits, giving 15, that Return leaves the text as it
    // is, and that Backspace then removes the last digit.
    void onlyDigitsAndBackspaceType() {
        Windows w;
        Tmain& m = *w.main;
        m.show();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        m.radio_changetempo->click();
        retype(m.spin_tempo, "1a-+. 5");
        QTest::keyClick(m.spin_tempo->Edit(), Qt::Key_Return);
        QCOMPARE(m.spin_tempo->Text(), QString("15"));
        QTest::keyClick(m.spin_tempo->Edit(), Qt::Key_Backspace);
        QCOMPARE(m.spin_tempo->Text(), QString("1"));
    }

    // Each row: the source size (0 when nothing is loaded), the width typed, the height expected,
    // the width shown after typing, and whether proportion is still checked.
    void proportionalSizes_data() {
        QTest::addColumn<int>("sourceWidth");
        QTest::addColumn<int>("sourceHeight");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("widthAfter");
        QTest::addColumn<bool>("proportion");
        // 320 × 480 / 640 = 240.
        QTest::newRow("640x480, 320") << 640 << 480 << "320"
                                      << "240"
                                      << "320" << true;
        // 6 × 480 / 640 = 4.5, which is shown as 4.
        QTest::newRow("640x480, 6") << 640 << 480 << "6"
                                    << "4"
                                    << "6" << true;
        // 10 × 480 / 640 = 7.5, which is shown as 8.
        QTest::newRow("640x480, 10") << 640 << 480 << "10"
                                     << "8"
                                     << "10" << true;
        QTest::newRow("640x480, 2") << 640 << 480 << "2"
                                    << "2"
                                    << "2" << true;
        // 3 × 1080 / 1920 = 1.6875, which is shown as 2.
        QTest::newRow("1920x1080, 3") << 1920 << 1080 << "3"
                                      << "2"
                                      << "3" << true;
        // For a portrait source, a width of 9000 would need a height of 12000; the height is shown
        // as 10000 instead, and proportion is turned off.
        QTest::newRow("480x640, 9000") << 480 << 640 << "9000"
                                       << "10000"
                                       << "9000" << false;
        // With no source loaded, the height simply copies the width.
        QTest::newRow("nothing loaded") << 0 << 0 << "123"
                                        << "123"
                                        << "123" << true;
    }

    void proportionalSizes() {
        QFETCH(int, sourceWidth);
        QFETCH(int, sourceHeight);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, widthAfter);
        QFETCH(bool, proportion);
        Windows w;
        Tmain& m = *w.main;
        // A source is loaded only when the row gives a size, and its size first fills both fields.
        if (sourceWidth > 0) {
            m.load_videofile(clip(sourceWidth, sourceHeight));
            QCOMPARE(m.EdCustomWidth2->Value(), sourceWidth);
            QCOMPARE(m.EdCustomHeight2->Value(), sourceHeight);
        }
        m.show();
        m.radio_custom2->click();
        retype(m.EdCustomWidth2, width);
        // The height follows the typed width without the width field losing focus.
        QCOMPARE(m.EdCustomHeight2->Text(), height);
        QCOMPARE(m.EdCustomWidth2->Text(), widthAfter);
        QCOMPARE(m.cb_proportion2->isChecked(), proportion);
    }

    // 1920x1080 with proportion off and a width of 3; turning proportion on gives a height of
    // round(1.6875) = 2, and then a width of 2 × 1920 / 1080 ≈ 3.56, shown as 4.
    void checkingProportionAgainMayMoveTheWidth() {
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(clip(1920, 1080));
        m.radio_custom2->click();
        m.cb_proportion2->click(); // off
        m.EdCustomWidth2->SetText("3");
        m.cb_proportion2->click(); // on: height 2, which gives width 4
        QCOMPARE(m.EdCustomHeight2->Text(), QString("2"));
        QCOMPARE(m.EdCustomWidth2->Text(), QString("4"));

        m.cb_proportion2->click();
        // With the width field empty, turning proportion on again shows the integer conversion
        // error as a message.
        m.EdCustomWidth2->SetText("");
        m.cb_proportion2->click();
        QCOMPARE(w.dialogs.texts().last(), QString("'' is not a valid integer value"));
    }

    // Checks that each frame-size mode enables its own controls and what the width field holds
    // after each one.
    void theFrameSizeModes() {
        Windows w;
        Tmain& m = *w.main;
        m.radio_custom2->click();
        QVERIFY(m.EdCustomWidth2->isEnabled() && m.cb_pad->isEnabled());
        m.EdCustomWidth2->SetValue(500);
        m.radio_crop->click();
        QVERIFY(!m.EdCustomWidth2->isEnabled() && m.bt_setcrop->isEnabled());
        QCOMPARE(m.EdCustomWidth2->Value(), 500);
        m.radio_original2->click();
        QCOMPARE(m.EdCustomWidth2->Value(), 2); // nothing loaded
        QVERIFY(!m.bt_setcrop->isEnabled());
    }

    // Each row: the setting to drive, the frame size expected in the output, and the expected
    // length in seconds of the 2-second source.
    void settingsReachTheOutput_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("seconds");
        QTest::newRow("custom without padding") << "custom 320x180" << QSize(320, 180) << 2.0;
        QTest::newRow("custom with padding") << "padded 400x400" << QSize(400, 400) << 2.0;
        QTest::newRow("crop") << "crop" << QSize(200, 100) << 2.0;
        // Motion 200 halves 2 seconds to 1 second; motion 50 doubles it to 4 seconds.
        QTest::newRow("motion 200") << "motion 200" << QSize(640, 360) << 1.0;
        QTest::newRow("motion 50") << "motion 50" << QSize(640, 360) << 4.0;
        // Tempo 300 plays the 2 seconds of sound in about 0.67 seconds.
        QTest::newRow("tempo 300") << "tempo 300" << QSize(640, 360) << 0.67;
    }

    void settingsReachTheOutput() {
        QFETCH(QString, setting);
        QFETCH(QSize, size);
        QFETCH(double, seconds);
        Windows w;
        Tmain& m = *w.main;
        const QString source = fixtures::make_clip(folder + "/settings.mp4",
                                                   {.seconds = 2, .width = 640, .height = 360});
        m.load_videofile(source);
        if (setting.startsWith("custom") || setting.startsWith("padded")) {
            m.radio_custom2->click();
            // Proportion is turned off so that setting the width does not overwrite the height set
            // next.
            m.cb_proportion2->click(); // off
            m.EdCustomWidth2->SetValue(size.width());
            m.EdCustomHeight2->SetValue(size.height());
            if (setting.startsWith("custom"))
                m.cb_pad->click(); // off
        } else if (setting == "crop") {
            m.radio_crop->click();
            // A 640x360 picture is loaded into the crop view; the corners (100, 50) and (300, 150)
            // select 200 by 100, which is the size expected in the output.
            QImage(640, 360, QImage::Format_RGB32).save(folder + "/frame.bmp");
            w.setcrop->ImageEnView1->LoadImageFile(folder + "/frame.bmp");
            w.setcrop->ImageEnView1->SelectionBase = TSelectionBase::iesbBitmap;
            w.setcrop->ImageEnView1->SelectRect(100, 50, 300, 150);
        } else if (setting.startsWith("motion")) {
            // Motion runs with no sound chosen.
            m.radio_an->click();
            m.radio_changemotion->click();
            m.spin_motion->SetValue(setting.section(' ', 1).toInt());
        } else if (setting.startsWith("tempo")) {
            m.radio_changetempo->click();
            m.spin_tempo->SetValue(setting.section(' ', 1).toInt());
        }
        const QString out = folder + "/settings " + setting + ".mp4";
        // The save answer is queued before the click that asks for it.
        w.dialogs.saveAnswers.push_back(out);
        m.BitBtn1Click();
        QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.texts().contains("Process is finished!"), 60000);
        // "Process is finished!" must be the only message shown.
        QCOMPARE(w.dialogs.texts(), QStringList{"Process is finished!"});
        const fixtures::StreamFacts facts = fixtures::probe(out);
        QCOMPARE(QSize(facts.width, facts.height), size);
        // The output keeps every picture, and its sound lasts as long as they do; the sound's
        // tempo shows in how long it is heard.
        const double length =
            setting.startsWith("tempo") ? fixtures::audible_seconds(out) : facts.duration;
        QVERIFY2(std::abs(length - seconds) < 0.12, qPrintable(QString::number(length)));
        if (!facts.audioCodec.isEmpty())
            QVERIFY(std::abs(facts.audioDuration - facts.duration) < 0.12);
    }

    // Makes one output at volume 100 and one at volume 50, each from a fresh window, and expects
    // the second to be half as loud, within 0.05.
    void volumeScalesTheLoudness() {
        const QString source = fixtures::make_clip(folder + "/loud.mp4", {.seconds = 2});
        QVector<double> loudness;
        for (int volume : {100, 50}) {
            Windows w;
            w.main->load_videofile(source);
            w.main->ck_changevolume->click();
            w.main->spin_volume->SetValue(volume);
            const QString out = folder + QString("/volume %1.mp4").arg(volume);
            w.dialogs.saveAnswers.push_back(out);
            w.main->BitBtn1Click();
            QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.texts().contains("Process is finished!"), 60000);
            double sum = 0;
            // The loudness values that channel_loudness returns for each output are added
            // together, so the two outputs compare as one number each.
            for (double v : fixtures::channel_loudness(out, 0, 4))
                sum += v;
            loudness << sum;
        }
        QVERIFY2(std::abs(loudness[1] / loudness[0] - 0.5) < 0.05,
                 qPrintable(QString::number(loudness[1] / loudness[0])));
    }

    // Checks the message shown when no source is loaded, then which frame Set Cropping Area saves,
    // measured by its average grey.
    void setCroppingAreaGrabsAFrame() {
        Windows w;
        Tmain& m = *w.main;
        m.radio_crop->click();
        m.bt_setcrop->click();
        QCOMPARE(w.dialogs.texts(), QStringList{"The source video file is NOT loaded!"});

        // Every frame a key frame, so the grabbed frame is exactly the one sought.
        const QString intra = fixtures::make_clip(
            folder + "/crop source.mkv",
            {.seconds = 2,
             .width = 640,
             .height = 360,
             .codecArgs = {"-c:v", "mpeg4", "-g", "1", "-q:v", "2", "-c:a", "pcm_s16le"}});
        // One luma value per frame, indexed by frame number, used to tell which frame was grabbed.
        const QVector<double> lumas = fixtures::frame_lumas(intra);
        m.load_videofile(intra);
        // grey starts at -1, which no measured grey can equal.
        struct Grab {
            QSize shown, saved;
            bool fieldsEnabled = true;
            int grey = -1;
        };
        const auto grab = [&] {
            // The old test.bmp is removed first, so a file left from an earlier grab cannot be
            // measured.
            QFile::remove(program_folder() + "test.bmp");
            Grab g;
            // The callback records the crop dialog's image size and field state while the dialog
            // is open, and then closes it.
            const ModalWatch watch([&](QWidget*) {
                g.shown = w.setcrop->ImageEnView1->Image().size();
                g.fieldsEnabled = w.setcrop->ed_hp->isEnabled();
                w.setcrop->close();
            });
            m.bt_setcrop->click();
            const QImage saved(program_folder() + "test.bmp");
            g.saved = saved.size();
            // Scaling to one pixel with smooth filtering averages the whole frame into one grey
            // value.
            g.grey = qGray(
                saved.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
            return g;
        };
        // The whole range: the middle of the video.
        const Grab middle = grab();
        QCOMPARE(middle.shown, QSize(640, 360));
        QCOMPARE(middle.saved, QSize(640, 360));
        QVERIFY(!middle.fieldsEnabled);
        // The full range of 50 frames has its middle at frame 25.
        QVERIFY(std::abs(middle.grey - lumas[25]) < 4);
        // Otherwise the frame the last preview showed: for the end, the last frame of the
        // segment.
        m.split_end->SetValue(40);
        // With the end at 40, the last frame of the segment is frame 39.
        const Grab end = grab();
        QVERIFY(std::abs(end.grey - lumas[39]) < 4);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because this Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(OptionsTest)
#include "test_options.moc"
