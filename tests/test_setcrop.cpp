// The crop area dialog and its image view: drawing with the mouse, typing the numbers,
// leaving the fields, and the view's selection rules.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <memory>

#include "fixtures.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/imageenview.h"
#include "settings/p_setcrop.h"
#include "window_fixture.h"

namespace {

// Builds one solid-colour BMP per size in the "setcrop" temp folder and writes it only if the file
// is not already there, so later tests asking for the same size reuse it. A failed save stops the
// run, because every test depends on the frame loading.
QString frame_file(int width, int height) {
    const QString path =
        fixtures::temp_folder("setcrop") + QString("/frame%1x%2.bmp").arg(width).arg(height);
    if (!QFileInfo::exists(path)) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        if (!image.save(path, "BMP"))
            qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

QRect edges(const TImageEnView* view) {
    return QRect(QPoint(view->SelectionLeft(), view->SelectionTop()),
                 QPoint(view->SelectionRight(), view->SelectionBottom()));
}

// The order hp, vp, w, h is the order every expected QStringList in the tests is written in.
QStringList field_texts(const Tsetcrop& d) {
    return {d.ed_hp->text(), d.ed_vp->text(), d.ed_w->text(), d.ed_h->text()};
}

// Each label sits just before its field, and all_enabled checks every one of these eight widgets.
QList<QWidget*> fields_and_labels(const Tsetcrop& d) {
    return {d.Label4, d.ed_hp, d.Label5, d.ed_vp, d.Label2, d.ed_w, d.Label3, d.ed_h};
}

// Returns true only when every label and field has the given enabled state, so a single widget out
// of step fails the check.
bool all_enabled(const Tsetcrop& d, bool enabled) {
    const QList<QWidget*> all = fields_and_labels(d);
    return std::all_of(all.begin(), all.end(),
                       [enabled](QWidget* w) { return w->isEnabled() == enabled; });
}

// Any name other than "hp", "vp" or "w" falls back to the height field.
QLineEdit* field_named(const Tsetcrop& d, const QString& name) {
    return name == "hp" ? d.ed_hp : name == "vp" ? d.ed_vp : name == "w" ? d.ed_w : d.ed_h;
}

// Clears a field the way a user does: to its end, select to its start, Backspace.
void clear_by_keys(QLineEdit* field) {
    // End followed by Shift+Home selects the whole text, so Backspace removes it in a single edit,
    // as a user would.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
}

} // namespace

// The scripted dialog service records any message box the dialog raises, and the dialog itself
// lives in a unique_ptr so that cleanup can destroy it between tests.
class TestSetcrop : public QObject {
    Q_OBJECT

    ScriptedDialogService dialogs;
    // Keeps the dialog alive from open_dialog until cleanup, so the references the helpers return
    // stay valid for the whole test.
    std::unique_ptr<Tsetcrop> dialog;

    // The dialog as the program opens it: a 640 x 360 frame, then the enabling handler.
    Tsetcrop& open_dialog() {
        // Assigning a new dialog destroys any earlier one first.
        dialog = std::make_unique<Tsetcrop>();
        if (!dialog->ImageEnView1->LoadImageFile(frame_file(640, 360)))
            qFatal("frame not loaded");
        // With no selection yet, this handler leaves the fields empty and disabled, which
        // dialog_layout checks.
        dialog->ImageEnView1SelectionChange();
        dialog->show();
        dialog->activateWindow();
        return *dialog;
    }

    // Frame columns 10..109 and rows 20..79, shown in the fields as a drag would show them.
    Tsetcrop& open_with_selection() {
        Tsetcrop& d = open_dialog();
        // In bitmap mode SelectRect takes frame pixels, and its x2 and y2 are one past the last
        // column and row.
        d.ImageEnView1->SelectionBase = TSelectionBase::iesbBitmap;
        d.ImageEnView1->SelectRect(10, 20, 110, 80);
        // SelectRect raises neither selection signal (select_rect checks this), so the two
        // handlers are called by hand. Afterwards the fields read 10, 20, 99, 59: width is right
        // minus left (109 - 10) and height is bottom minus top (79 - 20).
        d.ImageEnView1SelectionChanging();
        d.ImageEnView1SelectionChange();
        return d;
    }

  private slots:
    // A fresh service for each test stops messages from an earlier test leaking into
    // dialogs.messages.
    void init() {
        dialogs = ScriptedDialogService();
        DialogService::install(&dialogs);
    }
    // The dialog is destroyed before the service is removed.
    void cleanup() {
        dialog.reset();
        DialogService::install(nullptr);
    }

    void dialog_layout();
    void drag_data();
    void drag();
    void click_without_drag_clears();
    void typing_example();
    void leaving_data();
    void leaving();
    void typed_characters_filtered();
    void bad_number_reported_data();
    void bad_number_reported();
    void ok_closes();
    void select_rect_data();
    void select_rect();
    void load_keeps_or_clamps_data();
    void load_keeps_or_clamps();
};

// The dialog has a fixed size, since its minimum equals its maximum. The four fields sit below the
// view, left to right in the order hp, vp, w, h. Before any selection they are empty and disabled,
// while OK stays enabled.
void TestSetcrop::dialog_layout() {
    Tsetcrop& d = open_dialog();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.size(), QSize(625, 505));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QCOMPARE(d.ImageEnView1->size(), QSize(608, 361));
    QVERIFY2(shown_title(d).trimmed().isEmpty(), qPrintable(shown_title(d)));
    QCOMPARE(d.Label1->text(), QString("Use Your Mouse to Select the Cropping Area"));
    QVERIFY(d.Label1->font().bold());
    QCOMPARE(d.group_number->title(), QString("Cropping Area "));
    QCOMPARE(d.Button1->text(), QString("OK"));
    const QStringList captions{"Horizontal position", "Vertical position", "Width", "Height"};
    const QList<QLabel*> labels{d.Label4, d.Label5, d.Label2, d.Label3};
    const QList<QLineEdit*> fields{d.ed_hp, d.ed_vp, d.ed_w, d.ed_h};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(labels[i]->text(), captions[i]);
        const QPoint at = fields[i]->mapTo(&d, QPoint());
        QVERIFY(at.y() > d.ImageEnView1->geometry().bottom());
        if (i > 0)
            QVERIFY(at.x() > fields[i - 1]->mapTo(&d, QPoint()).x());
        QVERIFY(fields[i]->text().isEmpty());
    }
    QVERIFY(all_enabled(d, false));
    QVERIFY(d.Button1->isEnabled());
}

void TestSetcrop::drag_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down and right") << QPoint(100, 50) << QPoint(299, 149);
    QTest::newRow("up and left") << QPoint(299, 149) << QPoint(100, 50);
}

void TestSetcrop::drag() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    Tsetcrop& d = open_dialog();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    TImageEnView* view = d.ImageEnView1;

    // 640 x 360 fitted into 608 x 361: scale 0.95, 608 x 342, centred 9.5 pixels down.
    const QRectF fitted(0, 9.5, 608, 342);
    QCOMPARE(view->PictureRect(), fitted.toAlignedRect());
    // Maps a frame pixel's centre to a widget point. For example, (100, 50) gives x = floor(100.5
    // * 0.95) = 95 and y = floor(9.5 + 50.5 * 0.95) = 57, while (299, 149) gives (284, 151).
    const auto screen_point = [&](QPoint pixel) {
        return QPoint(int(std::floor(fitted.left() + (pixel.x() + 0.5) * 0.95)),
                      int(std::floor(fitted.top() + (pixel.y() + 0.5) * 0.95)));
    };
    const QPoint a = screen_point(from), b = screen_point(to);
    // Checks both mappings against this formula, so the drag lands on exactly the intended pixels.
    QCOMPARE(view->WidgetPointOf(from), a);
    QCOMPARE(view->FramePixelAt(b), to);

    QSignalSpy changing(view, &TImageEnView::OnSelectionChanging);
    QSignalSpy changed(view, &TImageEnView::OnSelectionChange);
    QTest::mousePress(view, Qt::LeftButton, {}, a);
    QTest::mouseMove(view, (a + b) / 2);
    QTest::mouseMove(view, b);
    // The press and the two moves each report a change in progress, and no completed change comes
    // before the release. The fields already show the rectangle (width 299 - 100 = 199) for either
    // drag direction, but they stay disabled.
    QCOMPARE(changing.count(), 3);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(field_texts(d), (QStringList{"100", "50", "199", "99"}));
    QVERIFY(all_enabled(d, false));

    // Only the release ends the selection; the fields are enabled from here on.
    QTest::mouseRelease(view, Qt::LeftButton, {}, b);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(edges(view), QRect(QPoint(100, 50), QPoint(299, 149)));
    QCOMPARE(field_texts(d), (QStringList{"100", "50", "199", "99"}));
    QVERIFY(all_enabled(d, true));

    // A second drag while the fields are enabled runs their handlers on every write; they
    // select the rectangle that is already there.
    QTest::mousePress(view, Qt::LeftButton, {}, b);
    // The fields keep their texts through the reverse drag, and the release leaves the same edges.
    QTest::mouseMove(view, a);
    QCOMPARE(field_texts(d), (QStringList{"100", "50", "199", "99"}));
    QTest::mouseRelease(view, Qt::LeftButton, {}, a);
    QCOMPARE(edges(view), QRect(QPoint(100, 50), QPoint(299, 149)));
    QVERIFY(dialogs.messages.isEmpty());
}

// A click with no movement removes the selection. Edges then read as all zero, and the fields are
// disabled again.
void TestSetcrop::click_without_drag_clears() {
    Tsetcrop& d = open_with_selection();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(all_enabled(d, true));
    QTest::mouseClick(d.ImageEnView1, Qt::LeftButton, {}, {300, 200});
    QVERIFY(!d.ImageEnView1->HasSelection());
    QCOMPARE(edges(d.ImageEnView1), QRect(QPoint(0, 0), QPoint(0, 0)));
    QVERIFY(all_enabled(d, false));
}

void TestSetcrop::typing_example() {
    Tsetcrop& d = open_with_selection();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    TImageEnView* view = d.ImageEnView1;
    QCOMPARE(field_texts(d), (QStringList{"10", "20", "99", "59"}));

    QTest::mouseClick(d.ed_hp, Qt::LeftButton);
    QVERIFY(d.ed_hp->hasFocus());
    clear_by_keys(d.ed_hp);
    // Changing the position moves only the left edge: left becomes 20 while right stays at 109.
    QTest::keyClicks(d.ed_hp, "20");
    QCOMPARE(view->SelectionLeft(), 20);
    QCOMPARE(view->SelectionRight(), 109);
    // The width field is not rewritten, so it no longer equals right minus left (89).
    QCOMPARE(d.ed_w->text(), QString("99"));

    QTest::mouseClick(d.ed_w, Qt::LeftButton);
    QVERIFY(d.ed_w->hasFocus());
    clear_by_keys(d.ed_w);
    // The width sets right to left plus width: 20 + 50 = 70.
    QTest::keyClicks(d.ed_w, "50");
    QCOMPARE(edges(view), QRect(QPoint(20, 20), QPoint(70, 79)));
    QCOMPARE(field_texts(d), (QStringList{"20", "20", "50", "59"}));
    QVERIFY(dialogs.messages.isEmpty());
}

// On leaving, an empty or all-zero position becomes "0", and an empty or zero size becomes "1".
// Leading zeros stay in the text but are read as numbers: "012" as width gives right 10 + 12 = 22,
// and height 1 gives bottom 20 + 1 = 21.
void TestSetcrop::leaving_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QRect>("selection");
    const QRect before(QPoint(10, 20), QPoint(109, 79));
    QTest::newRow("position empty") << "hp"
                                    << ""
                                    << "0" << QRect(QPoint(0, 20), QPoint(109, 79));
    QTest::newRow("position zeros") << "vp"
                                    << "000"
                                    << "0" << QRect(QPoint(10, 0), QPoint(109, 79));
    QTest::newRow("position leading zeros") << "hp"
                                            << "007"
                                            << "007" << QRect(QPoint(7, 20), QPoint(109, 79));
    QTest::newRow("width zero") << "w"
                                << "0"
                                << "1" << QRect(QPoint(10, 20), QPoint(11, 79));
    QTest::newRow("height empty") << "h"
                                  << ""
                                  << "1" << QRect(QPoint(10, 20), QPoint(109, 21));
    QTest::newRow("width leading zero") << "w"
                                        << "012"
                                        << "012" << QRect(QPoint(10, 20), QPoint(22, 79));
    QTest::newRow("height unchanged") << "h"
                                      << "59"
                                      << "59" << before;
}

void TestSetcrop::leaving() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    Tsetcrop& d = open_with_selection();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QLineEdit* edit = field_named(d, field);
    edit->setFocus();
    QVERIFY(edit->hasFocus());

    clear_by_keys(edit);
    QVERIFY(edit->text().isEmpty());
    // Emptying a field leaves the selection where it was.
    QCOMPARE(edges(d.ImageEnView1), QRect(QPoint(10, 20), QPoint(109, 79)));

    QTest::keyClicks(edit, typed);
    // Tab moves focus out of the field, and that is when the empty or zero text is replaced.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QTEST(edit->text(), "left");
    QTEST(edges(d.ImageEnView1), "selection");
    QVERIFY(dialogs.messages.isEmpty());
}

void TestSetcrop::typed_characters_filtered() {
    Tsetcrop& d = open_with_selection();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.ed_vp->setFocus();
    QTest::keyClick(d.ed_vp, Qt::Key_End);
    // None of these characters are accepted by the field. The Return and Ctrl+Z that follow leave
    // both the text and the selection unchanged, and the dialog stays open.
    QTest::keyClicks(d.ed_vp, "a-+. ");
    QTest::keyClick(d.ed_vp, Qt::Key_Return);
    QTest::keyClick(d.ed_vp, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(d.ed_vp->text(), QString("20"));
    QCOMPARE(edges(d.ImageEnView1), QRect(QPoint(10, 20), QPoint(109, 79)));
    QTest::keyClick(d.ed_vp, Qt::Key_Backspace);
    // Backspace leaves "2", and typing 5 makes "25", which moves the top edge to 25.
    QTest::keyClicks(d.ed_vp, "5");
    QCOMPARE(d.ed_vp->text(), QString("25"));
    QCOMPARE(d.ImageEnView1->SelectionTop(), 25);
    QVERIFY(d.isVisible());
}

// The ten-digit values lie outside the 32-bit int range (2147483647 at most), and "12ab" and "-"
// are not integers.
void TestSetcrop::bad_number_reported_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("ten digits as width") << "w"
                                         << "9999999999";
    QTest::newRow("ten digits as position") << "hp"
                                            << "2147483648";
    QTest::newRow("pasted letters as height") << "h"
                                              << "12ab";
    QTest::newRow("pasted sign as top") << "vp"
                                        << "-";
}

void TestSetcrop::bad_number_reported() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    Tsetcrop& d = open_with_selection();
    // setText bypasses key filtering, so these texts reach the number parsing. The test expects
    // one error box with an empty caption and the selection left unchanged.
    field_named(d, field)->setText(text);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].text, QString("'%1' is not a valid integer value").arg(text));
    QCOMPARE(dialogs.messages[0].caption, QString());
    QCOMPARE(dialogs.messages[0].icon, MessageIcon::Error);
    QCOMPARE(edges(d.ImageEnView1), QRect(QPoint(10, 20), QPoint(109, 79)));
}

void TestSetcrop::ok_closes() {
    Tsetcrop& d = open_with_selection();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // OK hides the dialog and keeps the selection as it was.
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QCOMPARE(edges(d.ImageEnView1), QRect(QPoint(10, 20), QPoint(109, 79)));
}

void TestSetcrop::select_rect_data() {
    // The rows expect negative values to clamp to 0 and ends to clamp to the frame, so (700, 400,
    // 800, 500) still gives the single pixel (639, 359). Crossed coordinates are swapped, so x 120
    // and 110 give columns 110..119.
    QTest::addColumn<QRect>("given"); // x1, y1 as the top-left; x2, y2 as right and bottom
    QTest::addColumn<QRect>("selection");
    const QRect kept(QPoint(1, 2), QPoint(3, 4));
    const auto r = [](int x1, int y1, int x2, int y2) {
        return QRect(QPoint(x1, y1), QPoint(x2, y2));
    };
    QTest::newRow("inside") << r(10, 20, 110, 80) << r(10, 20, 109, 79);
    QTest::newRow("below zero") << r(-5, -7, 50, 60) << r(0, 0, 49, 59);
    QTest::newRow("beyond the frame") << r(600, 300, 9999, 9999) << r(600, 300, 639, 359);
    QTest::newRow("start beyond the frame") << r(700, 400, 800, 500) << r(639, 359, 639, 359);
    // When both x or both y values end up equal, even after clamping, the call is ignored and the
    // seeded selection 1..3 by 2..4 stays.
    QTest::newRow("equal x ignored") << r(50, 20, 50, 80) << kept;
    QTest::newRow("equal y ignored") << r(10, 30, 110, 30) << kept;
    QTest::newRow("equal after clamping ignored") << r(-9, 20, -1, 80) << kept;
    QTest::newRow("crossed") << r(120, 20, 110, 80) << r(110, 20, 119, 79);
}

void TestSetcrop::select_rect() {
    QFETCH(QRect, given);
    // The view is tested alone, at the dialog's view size, with no dialog around it.
    TImageEnView view;
    view.resize(608, 361);
    QVERIFY(view.LoadImageFile(frame_file(640, 360)));
    view.SelectionBase = TSelectionBase::iesbBitmap;
    view.SelectRect(1, 2, 4, 5);
    QSignalSpy changing(&view, &TImageEnView::OnSelectionChanging);
    QSignalSpy changed(&view, &TImageEnView::OnSelectionChange);
    view.SelectRect(given.left(), given.top(), given.right(), given.bottom());
    QTEST(edges(&view), "selection");
    QVERIFY(view.HasSelection());
    // SelectRect raises neither the in-progress signal nor the completed one.
    QCOMPARE(changing.count() + changed.count(), 0);

    // After Deselect the edges read as all zero, the same state a plain click leaves.
    view.Deselect();
    QCOMPARE(edges(&view), QRect(QPoint(0, 0), QPoint(0, 0)));
    QVERIFY(!view.HasSelection());
}

void TestSetcrop::load_keeps_or_clamps_data() {
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QSize>("next");
    QTest::addColumn<QRect>("after");
    // Reloading keeps a selection that fits the new frame and clamps edges that fall outside it,
    // so the 600..639 by 300..359 corner shrinks to the single pixel (319, 239) in a 320 x 240
    // frame.
    const QRect small(QPoint(10, 20), QPoint(109, 79));
    const QRect corner(QPoint(600, 300), QPoint(639, 359));
    QTest::newRow("same size keeps") << corner << QSize(640, 360) << corner;
    QTest::newRow("fits in the smaller frame") << small << QSize(320, 240) << small;
    QTest::newRow("clamped into the smaller frame")
        << corner << QSize(320, 240) << QRect(QPoint(319, 239), QPoint(319, 239));
    QTest::newRow("partly outside") << QRect(QPoint(300, 100), QPoint(400, 300)) << QSize(320, 240)
                                    << QRect(QPoint(300, 100), QPoint(319, 239));
    QTest::newRow("none stays none")
        << QRect() << QSize(320, 240) << QRect(QPoint(0, 0), QPoint(0, 0));
}

void TestSetcrop::load_keeps_or_clamps() {
    QFETCH(QRect, selection);
    QFETCH(QSize, next);
    TImageEnView view;
    view.resize(608, 361);
    QVERIFY(view.LoadImageFile(frame_file(640, 360)));
    view.SelectionBase = TSelectionBase::iesbBitmap;
    // A null QRect means no selection. Adding 1 turns the inclusive edges into SelectRect's
    // one-past ends.
    if (!selection.isNull())
        view.SelectRect(selection.left(), selection.top(), selection.right() + 1,
                        selection.bottom() + 1);
    QVERIFY(view.LoadImageFile(frame_file(next.width(), next.height())));
    QCOMPARE(view.Image().size(), next);
    QTEST(edges(&view), "after");
    // A failed load returns false and leaves the image that was already loaded.
    QVERIFY(!view.LoadImageFile(fixtures::temp_folder("setcrop") + "/missing.bmp"));
    QCOMPARE(view.Image().size(), next);
}

QTEST_MAIN(TestSetcrop)
#include "test_setcrop.moc"
