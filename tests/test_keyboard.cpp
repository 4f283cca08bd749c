// The main window from the keyboard: the tab order against the layout, the choices in the
// boxes, the menus and their shortcuts, Enter on buttons, the sliders' page keys, the focus after
// a load, the frame-step buttons, the enlarged frame view and the crop dialog.
#include "fixtures.h"
#include "window_fixture.h"

#include "platform/widgets/imageenview.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinbutton.h"
#include "platform/widgets/spinedit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

// The main window's controls that can take the focus, by name.
QHash<QWidget*, QString> named_controls(Tmain& m) {
    // Kept as an ordered list of pairs, then turned into a hash. Each control the tests name must
    // appear here: focused() finds a control only by these entries, and tabFollowsTheLayout looks
    // a clicked name up in reverse with names.key(), so an absent name gives a null widget.
    const QList<QPair<QWidget*, QString>> all{
        {m.BitBtn2, "BitBtn2"},
        {m.Image_start, "Image_start"},
        {m.image_end, "image_end"},
        {m.SpinButton1, "SpinButton1"},
        {m.SpinButton2, "SpinButton2"},
        {m.split_begin, "split_begin"},
        {m.split_end, "split_end"},
        {m.radio_an, "radio_an"},
        {m.radio_originalaudio, "radio_originalaudio"},
        {m.radio_backwardaudio, "radio_backwardaudio"},
        {m.radio_otheraudio, "radio_otheraudio"},
        {m.edit_otheraudio, "edit_otheraudio"},
        {m.bt_otheraudio, "bt_otheraudio"},
        {m.ck_changevolume, "ck_changevolume"},
        {m.spin_volume, "spin_volume"},
        {m.radio_original2, "radio_original2"},
        {m.radio_custom2, "radio_custom2"},
        {m.EdCustomWidth2, "EdCustomWidth2"},
        {m.EdCustomHeight2, "EdCustomHeight2"},
        {m.cb_proportion2, "cb_proportion2"},
        {m.cb_pad, "cb_pad"},
        {m.radio_crop, "radio_crop"},
        {m.bt_setcrop, "bt_setcrop"},
        {m.radio_originaltempo, "radio_originaltempo"},
        {m.radio_changetempo, "radio_changetempo"},
        {m.spin_tempo, "spin_tempo"},
        {m.radio_originalmotion, "radio_originalmotion"},
        {m.radio_changemotion, "radio_changemotion"},
        {m.spin_motion, "spin_motion"},
        {m.BitBtn1, "BitBtn1"},
        {m.ck_boomerang, "ck_boomerang"},
    };
    // Keyed by widget, because focused() starts from whatever widget has the focus and asks which
    // named control it is or lies inside.
    QHash<QWidget*, QString> names;
    for (const auto& [widget, name] : all)
        names.insert(widget, name);
    return names;
}

// The control that holds the focus (a field's inner edit counts as the field).
QString focused(Tmain& m) {
    // The hash is rebuilt on every call. Climbing through the parents lets the line edit inside a
    // number field, or the QSlider inside split_begin, report as the named control.
    const QHash<QWidget*, QString> names = named_controls(m);
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
        if (names.contains(w))
            return names.value(w);
    // When no ancestor is named, the focus widget's class name is returned, so a failed comparison
    // shows where the focus went; "nothing" means no widget has it.
    return QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                       : QString("nothing");
}

// The controls that `key` (Tab or Backtab) visits from BitBtn2 until it is back there.
QStringList walk(Tmain& m, Qt::Key key) {
    // Walks start from BitBtn2 with the same focus reason a Tab would give. Both directions
    // therefore begin from one fixed point, and BitBtn2 is the first entry.
    m.BitBtn2->setFocus(Qt::TabFocusReason);
    QStringList visited{focused(m)};
    // The cap of 40 is above the 31 named controls. If Tab never comes back to BitBtn2, the loop
    // ends and the longer list fails the comparison instead of looping forever.
    for (int i = 0; i < 40; ++i) {
        // The key goes to the widget that really has the focus, which may be an inner edit rather
        // than the named control.
        QTest::keyClick(QApplication::focusWidget(), key);
        // Reaching BitBtn2 ends the walk without adding it a second time.
        if (focused(m) == "BitBtn2")
            break;
        visited << focused(m);
    }
    return visited;
}

// Windows, shown and made active. Focus, key clicks, menu shortcuts and popups act on the active
// window, so the whole run stops if it never becomes active.
struct ShownWindows : Windows {
    ShownWindows() {
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get()))
            qFatal("the main window did not become active");
    }
};

} // namespace

// Where a click on `slider`'s track lands: between the handle and the track's end.
QPoint track_point(QSlider* slider, bool after) {
    // The handle's rectangle at the slider's current position comes from the fixtures. Its centre
    // gives the y, so the click falls on the track.
    const QRect handle = slider_handle_rect(slider, slider->sliderPosition());
    // After the handle, x is halfway from its right edge to the widget's end; before it, x is half
    // its left edge. For example, a 200-pixel slider with the handle's right edge at 30 gives x =
    // 115. Either way the click misses the handle, so it pages rather than drags.
    const int x = after ? (handle.right() + slider->width()) / 2 : handle.left() / 2;
    return {x, handle.center().y()};
}

// Drives the main window only from keys, apart from the two track clicks.
class KeyboardTest : public QObject {
    Q_OBJECT
    QString clip, long_clip;

  private slots:
    // Both clips are made once, and every test loads them afresh into a new set of windows.
    void initTestCase() {
        use_test_folders();
        const QString folder = fixtures::temp_folder("keyboard");
        // This clip is two seconds long, at the picture size the crop and the enlarged view report
        // below.
        clip = fixtures::make_clip(folder + "/clip.avi", {.seconds = 2, .channels = 2});
        // Twelve seconds without sound, only so the slider's range is long enough for a page step
        // of a whole second.
        long_clip = fixtures::make_clip(folder + "/twelve seconds.avi",
                                        {.seconds = 12, .width = 64, .height = 48, .channels = 0});
    }

    // A focused push button takes Enter as it takes Space.
    void enterPressesTheFocusedButton_data() {
        // Stored as int and cast back with Qt::Key() in the test.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    // Runs once for each key in the rows above.
    void enterPressesTheFocusedButton() {
        QFETCH(int, key);
        ShownWindows w;
        Tmain& m = *w.main;
        m.BitBtn2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m.BitBtn2, Qt::Key(key));
        // The dialogs fixture counts requests instead of showing a dialog.
        QCOMPARE(w.dialogs.openRequests.size(), 1); // "Load Video File..."
        m.BitBtn1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m.BitBtn1, Qt::Key(key));
        // With nothing loaded, BitBtn1 only warns; comparing the whole list shows that no other
        // message came.
        QCOMPARE(w.dialogs.texts(), QStringList{"Please load video file at first!"});
    }

    // PageUp, PageDown and a click on the track move a slider by a second of pictures, or a
    // tenth of its range when that is less; the arrows by one picture.
    void pageKeysAndTrackClicksMoveASecond_data() {
        // In the long clip, 300 pictures make a tenth of 30, so a second (25) is smaller. In the
        // short one, 50 pictures make a tenth of 5, below 25.
        QTest::addColumn<bool>("longClip");
        QTest::addColumn<int>("step");
        QTest::newRow("12 s at 25 fps: a second") << true << 25;
        QTest::newRow("2 s at 25 fps: a tenth") << false << 5;
    }

    // Runs once for each clip in the rows above.
    void pageKeysAndTrackClicksMoveASecond() {
        QFETCH(bool, longClip);
        QFETCH(int, step);
        ShownWindows w;
        Tmain& m = *w.main;
        m.load_videofile(longClip ? long_clip : clip);
        // split_begin and split_end wrap a QSlider; keys and clicks go to that inner slider.
        QSlider* start = m.split_begin->findChild<QSlider*>();
        QSlider* end = m.split_end->findChild<QSlider*>();
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_PageUp);
        QCOMPARE(m.split_begin->Value(), step);
        QCOMPARE(m.label_beginframe->text(), QString("Frame %1").arg(step));
        QTest::keyClick(start, Qt::Key_Right);
        QCOMPARE(m.split_begin->Value(), step + 1);
        QTest::keyClick(start, Qt::Key_PageDown);
        // PageDown from step + 1 lands on 1, showing that the step is the same in both directions.
        QCOMPARE(m.split_begin->Value(), 1);
        QTest::mouseClick(start, Qt::LeftButton, {}, track_point(start, true));
        QCOMPARE(m.split_begin->Value(), 1 + step);
        // The end slider is expected to sit at its maximum after a load, so a click before its
        // handle pages back to last - step.
        const int last = m.split_end->MaxValue();
        QTest::mouseClick(end, Qt::LeftButton, {}, track_point(end, false));
        QCOMPARE(m.split_end->Value(), last - step);
        QCOMPARE(m.label_endframe->text(), QString("Frame %1").arg(last - step));
    }

    // Ctrl+O loads and Ctrl+Q quits, as the menus show.
    void theDesktopShortcutsLoadAndQuit() {
        ShownWindows w;
        Tmain& m = *w.main;
        // The item must show a shortcut; the key then has to work through it.
        QVERIFY(!m.Open1->shortcut().isEmpty());
        QTest::keyClick(&m, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.dialogs.openRequests.size(), 1);
        // Also from inside a number field.
        m.radio_changemotion->click();
        m.spin_motion->Edit()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m.spin_motion->Edit(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.dialogs.openRequests.size(), 2);
        // The field still reads 100, so Ctrl+O was taken as the shortcut and not typed into the
        // edit.
        QCOMPARE(m.spin_motion->Text(), QString("100"));
        QTest::keyClick(&m, Qt::Key_Q, Qt::ControlModifier);
        // QTRY, since the window closes through the event loop rather than within the key click.
        QTRY_VERIFY(!m.isVisible());
    }

    // A video loaded from the File menu leaves the focus on the start slider, where the
    // segment is chosen next.
    void aLoadFromTheMenuLeavesTheFocusOnAControl() {
        ShownWindows w;
        Tmain& m = *w.main;
        // The fake open dialog answers the next request with this path.
        w.dialogs.openAnswers.push_back(clip);
        // Alt+F opens the File menu, and L picks its load item.
        QTest::keyClick(&m, Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.File1);
        QTest::keyClick(m.File1, Qt::Key_L);
        QTRY_COMPARE(m.label_fromvideo->text(), clip);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        // The focus must land on a control, and hasFocus confirms the window really holds it;
        // Right then moves the start from 0 to 1.
        QCOMPARE(focused(m), QString("split_begin"));
        QVERIFY(QApplication::focusWidget()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(m.split_begin->Value(), 1);
    }

    // The crop dialog without a mouse: Tab reaches the picture, Space selects the whole frame as
    // a drag from corner to corner would, the fields take the rest, Enter on OK closes it.
    void theCropAreaIsSetFromTheKeyboard() {
        ShownWindows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        m.radio_crop->click();
        QStringList seen;
        // The lambda runs while the crop dialog is modal, so every key is sent inside it. `seen`
        // gathers the readings for one comparison after the dialog has closed.
        const ModalWatch watch([&](QWidget* dialog) {
            Tsetcrop& c = *w.setcrop;
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c.ImageEnView1));
            // Before any selection, the width field is disabled: "0".
            seen << QString::number(c.ed_w->isEnabled());
            QTest::keyClick(c.ImageEnView1, Qt::Key_Space);
            // Space selects the whole 320 x 240 frame, giving 0,0,319,239; the width field is then
            // enabled.
            seen << c.ed_hp->text() + "," + c.ed_vp->text() + "," + c.ed_w->text() + "," +
                        c.ed_h->text();
            seen << QString::number(c.ed_w->isEnabled());
            QTest::keyClick(c.ImageEnView1, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c.ed_hp));
            // Selecting all first makes the typed digits replace the field instead of adding to
            // it.
            c.ed_hp->selectAll();
            QTest::keyClicks(c.ed_hp, "100");
            QTest::keyClick(c.ed_hp, Qt::Key_Tab);
            c.ed_vp->selectAll();
            QTest::keyClicks(c.ed_vp, "50");
            QTest::keyClick(c.ed_vp, Qt::Key_Tab);
            c.ed_w->selectAll();
            QTest::keyClicks(c.ed_w, "99");
            QTest::keyClick(c.ed_w, Qt::Key_Tab);
            c.ed_h->selectAll();
            QTest::keyClicks(c.ed_h, "49");
            QTest::keyClick(c.ed_h, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c.Button1));
            // Enter on OK, reached by Tab from the last field, must close the dialog.
            QTest::keyClick(c.Button1, Qt::Key_Return);
            QTRY_VERIFY(!dialog->isVisible());
        });
        m.bt_setcrop->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m.bt_setcrop, Qt::Key_Return);
        // Only true when the dialog actually opened and the lambda ran.
        QVERIFY(watch.seen());
        QCOMPARE(seen, (QStringList{"0", "0,0,319,239", "1"}));
        const TImageEnView* view = w.setcrop->ImageEnView1;
        // The right and bottom edges are the position plus the size: 100 + 99 = 199 and 50 + 49 =
        // 99.
        QCOMPARE(QRect(QPoint(view->SelectionLeft(), view->SelectionTop()),
                       QPoint(view->SelectionRight(), view->SelectionBottom())),
                 QRect(QPoint(100, 50), QPoint(199, 99)));
        // What the job crops: 99 x 49 at (100, 50).
        const AssemblySettings job = m.assembly_settings();
        QCOMPARE((QList<int>{job.cropLeft, job.cropTop, job.cropRight, job.cropBottom}),
                 (QList<int>{100, 50, 199, 99}));
    }

    // Each row clicks choices first, because a choice's fields and buttons join the Tab order only
    // once it is taken.
    void tabFollowsTheLayout_data() {
        QTest::addColumn<QStringList>("clicks"); // controls clicked before the walk
        QTest::addColumn<QStringList>("order");  // from BitBtn2 on
        const QStringList top{"BitBtn2",     "Image_start", "image_end", "SpinButton1",
                              "SpinButton2", "split_begin", "split_end"};
        QTest::newRow("a video loaded")
            << QStringList{}
            << top + QStringList{"radio_originalaudio", "ck_changevolume",      "radio_original2",
                                 "radio_originaltempo", "radio_originalmotion", "BitBtn1",
                                 "ck_boomerang"};
        QTest::newRow("every field in use")
            << QStringList{"radio_otheraudio", "ck_changevolume", "radio_custom2",
                           "radio_changetempo", "radio_changemotion"}
            << top + QStringList{"radio_otheraudio",
                                 "edit_otheraudio",
                                 "bt_otheraudio",
                                 "ck_changevolume",
                                 "spin_volume",
                                 "radio_custom2",
                                 "EdCustomWidth2",
                                 "EdCustomHeight2",
                                 "cb_proportion2",
                                 "cb_pad",
                                 "radio_changetempo",
                                 "spin_tempo",
                                 "radio_changemotion",
                                 "spin_motion",
                                 "BitBtn1",
                                 "ck_boomerang"};
        QTest::newRow("the last choices")
            << QStringList{"radio_backwardaudio", "radio_crop"}
            << top +
                   QStringList{
                       "radio_backwardaudio", "ck_changevolume",      "radio_crop", "bt_setcrop",
                       "radio_originaltempo", "radio_originalmotion", "BitBtn1",    "ck_boomerang"};
    }

    // Each row is checked from BitBtn2 in both directions.
    void tabFollowsTheLayout() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, order);
        ShownWindows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        const QHash<QWidget*, QString> names = named_controls(m);
        // Every name in the clicks column is a radio button or check box, so the cast to
        // QAbstractButton holds.
        for (const QString& name : clicks)
            qobject_cast<QAbstractButton*>(names.key(name))->click();
        QCOMPARE(walk(m, Qt::Key_Tab), order);
        // Backtab must visit the same controls in reverse. For example, the order {BitBtn2, A, B}
        // must come back as {BitBtn2, B, A}.
        QStringList back = order.mid(1);
        std::reverse(back.begin(), back.end());
        QCOMPARE(walk(m, Qt::Key_Backtab), QStringList{"BitBtn2"} + back);
    }

    // Tab lands on the checked choice, so Space keeps it; the arrows move the choice, and Tab
    // then lands on the new one.
    void theArrowsMoveTheChoiceAndTabFollows() {
        // Tab into a group of choices lands on its checked button, not on its first one.
        ShownWindows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        m.split_end->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(m), QString("radio_originalaudio"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(m.radio_originalaudio->isChecked());
        // Down both checks and focuses the next choice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(m.radio_backwardaudio->isChecked());
        QCOMPARE(focused(m), QString("radio_backwardaudio"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(m.radio_otheraudio->isChecked());
        // Taking the other sound by the arrows must enable its field, just as a click does.
        QVERIFY(m.edit_otheraudio->isEnabled()); // its handler ran
        // Tabbing in afresh shows that the focus follows the new choice.
        m.split_end->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(m), QString("radio_otheraudio"));
    }

    void theMenusOpenFromTheKeyboard() {
        ShownWindows w;
        Tmain& m = *w.main;
        // Every item of a menu has a letter of its own.
        for (QMenu* menu : {m.File1, m.Help1}) {
            QStringList letters;
            for (QAction* item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const qsizetype amp = item->text().indexOf(u'&');
                QVERIFY2(amp >= 0, qPrintable(item->text()));
                letters << item->text().mid(amp + 1, 1).toLower();
            }
            QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
        }
        // Alt+F opens File, and L loads without any click.
        QTest::keyClick(&m, Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.File1);
        QTest::keyClick(m.File1, Qt::Key_L);
        QTRY_COMPARE(w.dialogs.openRequests.size(), 1); // "Load Video File"

        // Alt+H opens Help, and Escape must close it, leaving no popup open.
        QTest::keyClick(&m, Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.Help1);
        QTest::keyClick(m.Help1, Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

        // F10 opens the first menu, and Right moves across the menu bar to Help.
        QTest::keyClick(&m, Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.File1);
        QTest::keyClick(m.File1, Qt::Key_Right);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.Help1);
        QTest::keyClick(m.Help1, Qt::Key_Escape);
    }

    // Up and Down on a frame-step button move its slider by one picture.
    void theFrameStepButtonsTakeTheArrowKeys() {
        ShownWindows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        const int last = m.split_end->MaxValue();
        m.SpinButton1->setFocus(Qt::TabFocusReason);
        QVERIFY(m.SpinButton1->hasFocus());
        QTest::keyClick(m.SpinButton1, Qt::Key_Up);
        QTest::keyClick(m.SpinButton1, Qt::Key_Up);
        // Two presses of Up take the start from 0 to 2, and one of Down brings it back to 1.
        QCOMPARE(m.split_begin->Value(), 2);
        QTest::keyClick(m.SpinButton1, Qt::Key_Down);
        QCOMPARE(m.split_begin->Value(), 1);
        QCOMPARE(m.label_beginframe->text(), QString("Frame 1"));
        m.SpinButton2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m.SpinButton2, Qt::Key_Down);
        // The end button moves only the end slider; the start stays at 1.
        QCOMPARE(m.split_end->Value(), last - 1);
        QCOMPARE(m.split_begin->Value(), 1);
    }

    // Covers both previews and both keys, one row each.
    void enterOnAPreviewOpensTheEnlargedView_data() {
        QTest::addColumn<bool>("end");
        QTest::addColumn<int>("key");
        QTest::newRow("start, Enter") << false << int(Qt::Key_Return);
        QTest::newRow("end, Space") << true << int(Qt::Key_Space);
    }

    void enterOnAPreviewOpensTheEnlargedView() {
        QFETCH(bool, end);
        QFETCH(int, key);
        ShownWindows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        // Picks the start or end preview for the row.
        TPicture* preview = end ? m.image_end : m.Image_start;
        preview->setFocus(Qt::TabFocusReason);
        QSize shown;
        // The enlarged view is modal; its size is read, then Escape closes it from inside.
        const ModalWatch watch([&](QWidget* view) {
            shown = view->size();
            QTest::keyClick(view, Qt::Key_Escape);
        });
        QTest::keyClick(preview, Qt::Key(key));
        // The enlarged view matches the clip's frame, 320 x 240.
        QCOMPARE(shown, QSize(320, 240));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Once the view closes, the window's focus must return to the preview that opened it.
        QCOMPARE(m.focusWidget(), preview); // the focus goes back there
    }
};

// Builds main(), which creates the application and runs each private slot in turn, every _data
// slot feeding its test's rows.
QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
