// The segment sliders on real clips: previews, labels, bar, frame stepping and the enlarged
// frame view.
#include "fixtures.h"
#include "window_fixture.h"

#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinbutton.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// Mean grey of a picture.
double mean_grey(const QImage& image) {
    // Shrinking to a 16 x 16 grey copy first smooths out detail and keeps the loop small; 256 is
    // that grid's pixel count, so the result runs from 0 to 255 like the values in lumas.
    const QImage small = image.scaled(16, 16).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sum += qGray(small.pixel(x, y));
    return sum / 256;
}

} // namespace

// Each test builds its own Windows fixture and drives the main window's sliders, step buttons and
// preview clicks directly, then reads back the labels, the position bar and the preview canvases.
class CutRangeTest : public QObject {
    Q_OBJECT
    QString folder, intra;
    // Expected luma of each frame of the intra clip, indexed by frame number and compared against
    // mean_grey of the previews.
    QVector<double> lumas;

  private slots:
    // QtTest runs this once before any test, so the intra clip and its lumas are made once and
    // shared by every test that loads it.
    void initTestCase() {
        use_test_folders();
        folder = fixtures::temp_folder("cutrange");
        // Every frame a key frame, so a preview is exactly the frame at its time.
        intra = fixtures::make_clip(folder + "/intra.avi",
                                    {.seconds = 2,
                                     .fps = 25,
                                     .channels = 0,
                                     .codecArgs = {"-c:v", "mpeg4", "-g", "1", "-q:v", "2"}});
        lumas = fixtures::frame_lumas(intra);
    }

    void eachSliderDrawsItsFrame_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("near both ends") << 5 << 45;
        QTest::newRow("middle") << 20 << 30;
    }

    // The previews are settled after each slider move, before they are read. Otherwise the canvas
    // could still hold the picture from before the move.
    void eachSliderDrawsItsFrame() {
        QFETCH(int, start);
        QFETCH(int, end);
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(intra);
        m.split_begin->SetValue(start);
        settle_previews(m);
        // A tolerance of 3 grey levels allows for scaling and compression; the full picture must
        // be exactly the start frame.
        QVERIFY(std::abs(mean_grey(full_picture(m, m.Image_start).picture) - lumas[start]) < 3);
        const double startGrey =
            mean_grey(m.Image_start->Canvas().toImage().copy(40, 20, 270, 140));
        m.split_end->SetValue(end);
        settle_previews(m);
        // The last frame a segment ending there holds.
        QVERIFY(std::abs(mean_grey(full_picture(m, m.image_end).picture) - lumas[end - 1]) < 3);
        const double endGrey = mean_grey(m.image_end->Canvas().toImage().copy(40, 20, 270, 140));
        // This relies on later frames of the clip being brighter. In both rows the end lies at
        // least 10 frames after the start.
        QVERIFY(endGrey > startGrey + 20);
        QCOMPARE(m.label_beginframe->text(), QString("Frame %1").arg(start));
        QCOMPARE(m.label_endframe->text(), QString("Frame %1").arg(end));
        // The total is the frame count end minus start; for the first row that is 45 - 5 = 40.
        QCOMPARE(m.label_totalframe->text(), QString("Frame %1 >>").arg(end - start));
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // 640 x 200 scaled to 356 wide keeps 111 rows; (188 - 111) / 2 leaves 38 black rows above and
    // below. Column 178 is the middle of the canvas.
    void thePreviewIsFittedWithBlackMargins() {
        const QString wide = fixtures::make_clip(
            folder + "/wide.avi", {.seconds = 1, .width = 640, .height = 200, .channels = 0});
        Windows w;
        w.main->load_videofile(wide);
        settle_previews(*w.main);
        const QImage canvas = w.main->image_end->Canvas().toImage();
        // 640 x 200 in 356 x 188: margins of 38 rows above and below.
        QCOMPARE(canvas.pixel(178, 10), qRgb(0, 0, 0));
        // Row 180 lies in the lower margin, below 38 + 111 = 149, and row 94 is the middle of the
        // picture band.
        QCOMPARE(canvas.pixel(178, 180), qRgb(0, 0, 0));
        QVERIFY(canvas.pixel(178, 94) != qRgb(0, 0, 0));
    }

    // The begin slider is clamped to the end (40 becomes 30), so the span is zero in time, frames
    // and bar width. An end moved below the begin is likewise held at 30.
    void theStartCannotPassTheEnd() {
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(intra);
        m.split_end->SetValue(30);
        m.split_begin->SetValue(40);
        QCOMPARE(m.split_begin->Value(), 30);
        QCOMPARE(m.label_totaltime->text(), QString("<< 00:00:00.000"));
        QCOMPARE(m.label_totalframe->text(), QString("Frame 0 >>"));
        QCOMPARE(m.split_position_front->width(), 0);
        m.split_end->SetValue(10);
        QCOMPARE(m.split_end->Value(), 30);
    }

    void steppingStopsAtTheEdges() {
        Windows w;
        Tmain& m = *w.main;
        // With no clip loaded the up button must not move the begin off 0.
        m.SpinButton1UpClick(); // nothing loaded
        QCOMPARE(m.split_begin->Value(), 0);
        QCOMPARE(m.label_beginframe->text(), QString("Frame 0"));

        m.load_videofile(intra);
        m.SpinButton1DownClick();
        QCOMPARE(m.split_begin->Value(), 0);
        // The 2 s clip at 25 fps has 50 frames and the end already sits there, so stepping up
        // leaves it at 50.
        m.SpinButton2UpClick();
        QCOMPARE(m.split_end->Value(), 50);
        m.SpinButton1UpClick();
        m.SpinButton1UpClick();
        QCOMPARE(m.label_beginframe->text(), QString("Frame 2"));
        m.SpinButton2DownClick();
        QCOMPARE(m.label_endframe->text(), QString("Frame 49"));
    }

    void holdingAStepButtonRepeats() {
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(intra);
        m.show();
        QToolButton* up = m.SpinButton1->UpButton();
        QTest::mousePress(up, Qt::LeftButton);
        QTest::qWait(900);
        QTest::mouseRelease(up, Qt::LeftButton);
        // 900 ms of holding has to give more than two steps, which only auto-repeat can produce.
        QVERIFY(m.split_begin->Value() > 2);
    }

    void withNothingLoadedOnlyTheBarMoves() {
        Windows w;
        Tmain& m = *w.main;
        m.split_begin->SetValue(50);
        // Without a clip the bar still follows the slider, but the time label stays at zero and
        // clicking the start preview opens no modal view.
        QCOMPARE(m.split_position_front->x(), 13 + 348);
        QCOMPARE(m.split_position_front->width(), 348);
        QCOMPARE(m.Label_begintime->text(), QString("Start 00:00:00.000"));
        m.Image_startClick();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void theEnlargedViewShowsTheFrameAtItsSize() {
        const QString clip = folder + "/ntsc.mp4";
        fixtures::run_ffmpeg(
            {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30000/1001:d=6", "-g", "1", clip});
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        m.show();
        m.split_begin->SetValue(150);
        QString caption;
        QSize client;
        // The watch runs this on the modal view while Image_startClick is blocked in it. The
        // caption and client size are recorded, then Escape closes the view so the click returns.
        const ModalWatch watch([&](QWidget* view) {
            caption = view->windowTitle();
            client = view->size();
            QTest::keyClick(view, Qt::Key_Escape);
        });
        m.Image_startClick();
        // At 30000/1001 fps, frame 150 starts at 150 * 1001 / 30000 = 5.005 s.
        QCOMPARE(caption, QString("640x360 @ 00:00:05.005"));
        QCOMPARE(client, QSize(640, 360));

        // Each of three ways of closing the view (Return, a click inside it, close()) has to end
        // the modal loop and leave no modal widget behind.
        for (const auto& close : std::vector<std::function<void(QWidget*)>>{
                 [](QWidget* v) { QTest::keyClick(v, Qt::Key_Return); },
                 [](QWidget* v) { QTest::mouseClick(v->childAt(100, 100), Qt::LeftButton); },
                 [](QWidget* v) { v->close(); }}) {
            const ModalWatch watch(close);
            m.image_endClick();
            QVERIFY(watch.seen());
            QVERIFY(QApplication::activeModalWidget() == nullptr);
        }
    }
};

// QTEST_MAIN creates a full QApplication, which the main window and its widgets need.
QTEST_MAIN(CutRangeTest)
#include "test_cutrange.moc"
