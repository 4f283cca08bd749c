// The previews through the real window on a clip whose key frames lie far apart: whatever moved
// the slider, the frame shown is the one at the slider's time, the one a job over the same
// segment writes first (the start) or last (the end).
#include "fixtures.h"
#include "window_fixture.h"

#include "common/helpers.h"
#include "platform/widgets/rxslider.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

double mean_grey(const QImage& image) {
    const QImage small = image.scaled(16, 16).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sum += qGray(small.pixel(x, y));
    return sum / 256;
}

// The frame of `lumas` whose brightness is nearest `grey`.
int nearest(const QVector<double>& lumas, double grey) {
    int best = 0;
    for (int i = 1; i < lumas.size(); ++i)
        if (std::abs(lumas[i] - grey) < std::abs(lumas[best] - grey))
            best = i;
    return best;
}

QPoint handle_centre(QSlider* slider, int value) {
    return slider_handle_rect(slider, value).center();
}

void send(QSlider* slider, QEvent::Type type, int value) {
    const QPoint at = handle_centre(slider, value);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(slider->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &event);
}

// Drags the slider's thumb from where it is through `values` and lets it go.
void drag(TRxSlider* s, const QVector<int>& values) {
    QSlider* slider = s->findChild<QSlider*>();
    send(slider, QEvent::MouseButtonPress, s->Value());
    for (int v : values)
        send(slider, QEvent::MouseMove, v);
    send(slider, QEvent::MouseButtonRelease, values.back());
}

enum class Move { Slider, Step, Click, Drag };

} // namespace

Q_DECLARE_METATYPE(Move)

class PreviewTest : public QObject {
    Q_OBJECT
    QString folder, clip;
    QVector<double> lumas; // of the clip's frames
    QString caption;       // of the last enlarged view

    int shown(const QImage& image) const { return nearest(lumas, mean_grey(image)); }
    int shownIn(TPicture* preview) const {
        // Inside the picture, which the canvas of 356 x 188 holds between margins at the sides.
        return shown(preview->Canvas().toImage().copy(80, 30, 190, 120));
    }

    // Moves `s` to `value` the way `how` says, through the window.
    void moveTo(Tmain& m, bool end, int value, Move how) {
        TRxSlider* s = end ? m.split_end : m.split_begin;
        switch (how) {
        case Move::Slider:
            s->SetValue(value);
            break;
        case Move::Step: {
            // From a few frames off, one frame at a time: forwards, and backwards for the end
            // where there is room.
            const bool back = end && value + 3 <= s->MaxValue();
            s->SetValue(back ? value + 3 : value - 3);
            for (int i = 0; i < 3; ++i) {
                if (end)
                    back ? m.SpinButton2DownClick() : m.SpinButton2UpClick();
                else
                    m.SpinButton1UpClick();
            }
            break;
        }
        case Move::Click: {
            s->SetValue(value);
            caption.clear();
            const ModalWatch watch([this](QWidget* view) {
                caption = view->windowTitle();
                view->close();
            });
            end ? m.image_endClick() : m.Image_startClick();
            QVERIFY(watch.seen());
            break;
        }
        case Move::Drag:
            drag(s, {value - 5, value + 7, value});
            break;
        }
        QCOMPARE(s->Value(), value);
    }

  private slots:
    void initTestCase() {
        use_test_folders();
        folder = fixtures::temp_folder("previews");
        // Key frames at 0, 24 and 48, B pictures between; grain so that the job's output, which
        // takes the source's bit rate, keeps each frame's brightness.
        clip = fixtures::make_clip(folder + "/long gop.mp4",
                                   {.seconds = 2,
                                    .channels = 0,
                                    .codecArgs = {"-c:v", "libx264", "-g", "24", "-crf", "12",
                                                  "-x264-params", "scenecut=0:bframes=2"},
                                    .grain = true});
        lumas = fixtures::frame_lumas(clip);
        QCOMPARE(lumas.size(), 50);
    }

    void thePreviewShowsTheFrameAtTheSlider_data() {
        QTest::addColumn<Move>("how");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        const struct {
            const char* name;
            Move how;
        } moves[] = {{"slider", Move::Slider},
                     {"step", Move::Step},
                     {"click", Move::Click},
                     {"drag", Move::Drag}};
        for (const auto& move : moves) {
            // Far from the key frames before them, right after one, and the last frame.
            QTest::addRow("%s, 21 to 45", move.name) << move.how << 21 << 45;
            QTest::addRow("%s, 25 to 49", move.name) << move.how << 25 << 49;
            QTest::addRow("%s, 6 to 50", move.name) << move.how << 6 << 50;
        }
    }

    // Slider values are frame numbers here: the start shows frame `start`, the end the frame
    // before `end`, the last one a segment ending there holds.
    void thePreviewShowsTheFrameAtTheSlider() {
        QFETCH(Move, how);
        QFETCH(int, start);
        QFETCH(int, end);
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        m.show();
        QCOMPARE(m.split_end->MaxValue(), 50);
        const auto captionAt = [](int frame) {
            return QString("320x240 @ 00:00:%1").arg(frame * 0.04, 6, 'f', 3, QChar('0'));
        };
        moveTo(m, true, end, how);
        QTRY_COMPARE(shownIn(m.image_end), end - 1);
        if (how == Move::Click)
            QCOMPARE(caption, captionAt(end - 1));
        moveTo(m, false, start, how);
        QTRY_COMPARE(shownIn(m.Image_start), start);
        const PreviewFeed::Full full = full_picture(m, m.Image_start);
        QCOMPARE(shown(full.picture), start);
        QCOMPARE(full.pts, qint64(start) * 40000);
        if (how == Move::Click)
            QCOMPARE(caption, captionAt(start));
        QCOMPARE(shownIn(m.image_end), end - 1);
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // The thumb moved last is let go and the crop dialog opened at once, before the event loop
    // has run the search for its frame.
    void theCropDialogShowsTheFrameOfTheSliderMovedLast_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("endLast");
        QTest::addColumn<int>("frame");
        QTest::newRow("start") << 21 << 45 << false << 21;
        QTest::newRow("end") << 21 << 45 << true << 44;
        QTest::newRow("the whole video: its middle") << 0 << 50 << true << 25;
    }

    void theCropDialogShowsTheFrameOfTheSliderMovedLast() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, endLast);
        QFETCH(int, frame);
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        m.show();
        TRxSlider* first = endLast ? m.split_begin : m.split_end;
        TRxSlider* last = endLast ? m.split_end : m.split_begin;
        first->SetValue(endLast ? start : end);
        const int value = endLast ? end : start;
        drag(last, {value - 5, value});
        const ModalWatch watch([](QWidget* dialog) { dialog->close(); });
        m.bt_setcropClick();
        QVERIFY(watch.seen());
        QCOMPARE(shown(QImage(program_folder() + "test.bmp")), frame);
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // A step back is answered from the pictures the preview's decoder kept on its way: each of
    // them must be the frame at the slider, across a key frame and the B pictures around it,
    // and after a jump away and back.
    void everyStepBackShowsItsFrame() {
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        // The window's own decoder decodes nothing for the previews: their decoders run on
        // threads of their own.
        int decodedByTheWindow = 0;
        m.Decoder->SetOnPicture([&](const TFFDecoder::PictureNews&) { ++decodedByTheWindow; });
        const auto stepsBack = [&](int from, int to) {
            m.split_begin->SetValue(from);
            settle_previews(m);
            QCOMPARE(shownIn(m.Image_start), from);
            for (int frame = from - 1; frame >= to; --frame) {
                m.SpinButton1DownClick();
                settle_previews(m);
                QCOMPARE(m.split_begin->Value(), frame);
                QCOMPARE(shownIn(m.Image_start), frame);
                QCOMPARE(PreviewSearches::of(m).feed(m.Image_start).shownTime(),
                         std::optional<int64_t>(int64_t(frame) * 40000));
            }
        };
        stepsBack(30, 20);
        stepsBack(8, 0);
        stepsBack(30, 22);
        QCOMPARE(decodedByTheWindow, 0);
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    void thePreviewsAreTheJobsLastAndFirstFrames_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("inside a group") << 5 << 20;
        QTest::newRow("across key frames") << 23 << 49;
    }

    void thePreviewsAreTheJobsLastAndFirstFrames() {
        QFETCH(int, start);
        QFETCH(int, end);
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        m.split_begin->SetValue(start);
        m.split_end->SetValue(end);
        settle_previews(m);
        const int startShown = shownIn(m.Image_start), endShown = shownIn(m.image_end);
        QCOMPARE(startShown, start);
        QCOMPARE(endShown, end - 1);
        const QString output = folder + QString("/reversed %1.mkv").arg(start);
        w.dialogs.saveAnswers.push_back(output);
        m.BitBtn1Click();
        QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.texts().contains("Process is finished!"), 60000);
        const QVector<double> written = fixtures::frame_lumas(output);
        QCOMPARE(written.size(), end - start);
        // The output runs backwards: it begins with the end's frame and ends with the start's.
        QCOMPARE(nearest(lumas, written.front()), endShown);
        QCOMPARE(nearest(lumas, written.back()), startShown);
    }
};

QTEST_MAIN(PreviewTest)
#include "test_previews.moc"
