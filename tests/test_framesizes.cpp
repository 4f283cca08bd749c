// Every picture the main window draws from a decoded frame, for frame sizes from 2 x 2 to 4K
// and for turned phone clips: both previews, the enlarged view and the crop frame, one clip or
// several in one window, all of them the picture as displayed.
#include "fixtures.h"
#include "quadrant_clips.h"
#include "window_fixture.h"

#include "common/helpers.h"
#include "common/helpers_rules.h"
#include "platform/widgets/imageenview.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Checks the preview canvas: the quadrants in the fitted rectangle and black beside it.
QString preview_mismatch(TPicture* picture, QSize frame) {
    const QImage canvas = picture->Canvas().toImage();
    const Edges fitted =
        fit_rect({0, 0, frame.width(), frame.height()}, {0, 0, canvas.width(), canvas.height()});
    const QRect inside(fitted.left, fitted.top, fitted.right - fitted.left,
                       fitted.bottom - fitted.top);
    const QPoint beside[] = {{inside.left() - 1, inside.center().y()},
                             {inside.right() + 1, inside.center().y()},
                             {inside.center().x(), inside.top() - 1},
                             {inside.center().x(), inside.bottom() + 1}};
    for (const QPoint p : beside)
        if (canvas.rect().contains(p) && canvas.pixel(p) != qRgb(0, 0, 0))
            return QString("margin pixel (%1, %2) is not black").arg(p.x()).arg(p.y());
    return quadrants::mismatch(canvas.copy(inside), frame);
}

struct EnlargedView {
    QImage shown;
    QString caption;
};

// Opens the enlarged view with `open` and returns what it shows, closing it from a timer.
EnlargedView enlarged_view(const std::function<void()>& open) {
    EnlargedView view;
    const ModalWatch watch([&view](QWidget* window) {
        view.shown = window->grab().toImage();
        view.caption = window->windowTitle();
        window->close();
    });
    open();
    return view;
}

struct CropFrame {
    QImage shown, saved;
};

// Opens the crop dialog as the button does and takes what it shows and the frame file.
CropFrame crop_frame(Windows& w) {
    CropFrame frame;
    QFile::remove(program_folder() + "test.bmp");
    const ModalWatch watch([&](QWidget*) {
        frame.shown = w.setcrop->ImageEnView1->Image();
        w.setcrop->close();
    });
    w.main->bt_setcrop->click();
    frame.saved = QImage(program_folder() + "test.bmp");
    return frame;
}

} // namespace

class FrameSizesTest : public QObject {
    Q_OBJECT
    QMap<QString, QString> clips;
    QMap<QString, QSize> sizes;

  private slots:
    void initTestCase() {
        use_test_folders();
        const QString folder = fixtures::temp_folder("frame sizes");
        for (const quadrants::ClipSize& clip : quadrants::kSizes) {
            clips[clip.name] = quadrants::make_clip(folder, clip);
            sizes[clip.name] = clip.size;
        }
        for (const quadrants::TurnedClip& clip : quadrants::kTurned) {
            clips[clip.name] = quadrants::make_turned_clip(folder, clip);
            sizes[clip.name] = clip.shown;
        }
    }

    void everyPictureOfTheWindow_data() {
        QTest::addColumn<QStringList>("loaded");
        for (const quadrants::ClipSize& clip : quadrants::kSizes)
            QTest::newRow(clip.name) << QStringList{clip.name};
        QTest::newRow("1920x1080 then 600x340") << QStringList{"1920x1080", "600x340"};
        QTest::newRow("3840x2160 then 2x2 then 599x339")
            << QStringList{"3840x2160", "2x2", "599x339"};
        for (const quadrants::TurnedClip& clip : quadrants::kTurned)
            QTest::newRow(clip.name) << QStringList{clip.name};
        QTest::newRow("turned 90 then 1920x1080")
            << QStringList{"1080x1920 turned 90", "1920x1080"};
    }

    void everyPictureOfTheWindow() {
        QFETCH(QStringList, loaded);
        Windows w;
        Tmain& m = *w.main;
        m.show();
        m.radio_crop->click();
        for (const QString& name : loaded) {
            const QSize size = sizes[name];
            m.load_videofile(clips[name]);
            QVERIFY2(w.dialogs.messages.isEmpty(), qPrintable(w.dialogs.texts().join('\n')));
            // The custom size starts from the displayed size.
            QCOMPARE(m.EdCustomWidth2->Value(), std::max(2, size.width()));
            QCOMPARE(m.EdCustomHeight2->Value(), std::max(2, size.height()));
            // Every frame is the same picture; the sliders move so that both previews draw.
            m.split_begin->SetValue(1);
            m.split_end->SetValue(m.total_frames - 1);
            settle_previews(m);
            const QImage endFrame = full_picture(m, m.image_end).picture;
            QCOMPARE(endFrame.size(), size);
            QCOMPARE(quadrants::mismatch(endFrame), QString());
            QCOMPARE(preview_mismatch(m.Image_start, size), QString());
            QCOMPARE(preview_mismatch(m.image_end, size), QString());

            for (const auto& open : {std::function<void()>([&] { m.Image_startClick(); }),
                                     std::function<void()>([&] { m.image_endClick(); })}) {
                const EnlargedView view = enlarged_view(open);
                QCOMPARE(view.shown.size(), size);
                QCOMPARE(quadrants::mismatch(view.shown), QString());
                QVERIFY2(view.caption.startsWith(
                             QString("%1x%2 @ ").arg(size.width()).arg(size.height())),
                         qPrintable(view.caption));
            }

            const CropFrame crop = crop_frame(w);
            QCOMPARE(crop.shown.size(), size);
            QCOMPARE(quadrants::mismatch(crop.shown), QString());
            QCOMPARE(crop.saved.size(), size);
            QCOMPARE(quadrants::mismatch(crop.saved), QString());
            QVERIFY(w.dialogs.messages.isEmpty());
        }
    }
};

QTEST_MAIN(FrameSizesTest)
#include "test_framesizes.moc"
