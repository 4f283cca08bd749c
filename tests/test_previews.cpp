// The previews through the real window on a clip whose key frames lie far apart: whatever moved
// the slider, the frame shown is the one at the slider's time, the one a job over the same
// segment writes first (the start) or last (the end).
#include "fixtures.h"
#include "numbered_media.h"
#include "window_fixture.h"

#include "common/helpers.h"
#include "common/helpers_rules.h"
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

// The number shown by the picture of a numbered source of `frame`'s size in `preview`.
int number_shown(TPicture* preview, QSize frame) {
    const QImage canvas = preview->Canvas().toImage();
    const Edges e =
        fit_rect({0, 0, frame.width(), frame.height()}, {0, 0, canvas.width(), canvas.height()});
    return numbered::number_in(canvas.copy(e.left, e.top, e.right - e.left, e.bottom - e.top));
}

// Waits until the index of the loaded file holds its `pictures` pictures and has nothing more to
// do.
void wait_for_index(Tmain& m, int pictures) {
    const std::shared_ptr<PreviewIndex> index = PreviewSearches::of(m).index();
    QVERIFY(index);
    QTRY_VERIFY_WITH_TIMEOUT(index->holding().idle && index->holding().pictures == pictures, 60000);
}

} // namespace

Q_DECLARE_METATYPE(Move)

class PreviewTest : public QObject {
    Q_OBJECT
    QString folder, clip;
    QVector<double> lumas; // of the clip's frames
    QString caption;       // of the last enlarged view
    // Numbered sources of 100 pictures: 25 a second with key frames at 0 and 50 and B pictures
    // between, the same at 50 a second, and a raw stream, without times of its own.
    QString numbered25, numbered50, numberedRaw;
    const QSize numberedSize{160, 120};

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
        const QStringList h264{"-c:v", "libx264", "-g",           "50",
                               "-bf",  "2",       "-x264-params", "scenecut=0"};
        numbered25 = numbered::make_source(
            folder, {.name = "numbered 25.mp4", .codecs = h264, .fps = 25, .soundTo = 0});
        numbered50 = numbered::make_source(
            folder,
            {.name = "numbered 50.mp4", .codecs = h264, .fps = 50, .seconds = 2, .soundTo = 0});
        numberedRaw = numbered::make_source(
            folder, {.name = "numbered.h264", .codecs = h264, .fps = 25, .soundTo = 0});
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

    // Once the file's index holds every picture, a preview moved to a picture its own decoder
    // never met shows it from the index: the stream's first and last pictures, key frames and
    // the pictures before them, B pictures. Slider values are picture numbers here.
    void theIndexShowsTheExactPicture_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("the last picture at the start") << 99 << 100;
        QTest::newRow("the first picture at the end") << 0 << 1;
        QTest::newRow("a key frame, and one at the end") << 50 << 51;
        QTest::newRow("before key frames") << 49 << 50;
        QTest::newRow("B pictures across a key frame") << 37 << 64;
    }

    void theIndexShowsTheExactPicture() {
        QFETCH(int, start);
        QFETCH(int, end);
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(numbered25);
        QCOMPARE(m.split_end->MaxValue(), 100);
        wait_for_index(m, 100);
        m.split_end->SetValue(end);
        m.split_begin->SetValue(start);
        settle_previews(m);
        PreviewSearches& previews = PreviewSearches::of(m);
        // The pictures shown first, at 0 and 100, were searched for.
        if (start != 0)
            QVERIFY(previews.feed(m.Image_start).shownFromIndex());
        if (end != 100)
            QVERIFY(previews.feed(m.image_end).shownFromIndex());
        QCOMPARE(number_shown(m.Image_start, numberedSize), start);
        QCOMPARE(number_shown(m.image_end, numberedSize), end - 1);
        QCOMPARE(previews.feed(m.Image_start).shownTime(), std::optional<int64_t>(start * 40000));
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // Loading another file frees the index of the one before, and the new file's index shows
    // the new file's pictures: the one before shows half their numbers at the same times.
    void anotherFileDropsTheIndex() {
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(numbered25);
        wait_for_index(m, 100);
        const std::weak_ptr<PreviewIndex> before = PreviewSearches::of(m).index();
        m.load_videofile(numbered50);
        QTRY_VERIFY(before.expired());
        wait_for_index(m, 100);
        m.split_end->SetValue(71);
        m.split_begin->SetValue(30);
        settle_previews(m);
        for (TPicture* preview : {m.Image_start, m.image_end})
            QVERIFY(PreviewSearches::of(m).feed(preview).shownFromIndex());
        QCOMPARE(number_shown(m.Image_start, numberedSize), 30);
        QCOMPARE(number_shown(m.image_end, numberedSize), 70);
        // A stream without times of its own has no index; its previews are searched for.
        m.load_videofile(numberedRaw);
        QVERIFY(!PreviewSearches::of(m).index());
        m.split_begin->SetValue(30);
        settle_previews(m);
        QCOMPARE(number_shown(m.Image_start, numberedSize), 30);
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
