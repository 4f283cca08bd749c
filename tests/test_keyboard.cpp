// The main window from the keyboard: the tab order against the layout, the choices in the
// boxes, the menus, the frame-step buttons and the enlarged frame view.
#include "fixtures.h"
#include "window_fixture.h"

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
#include <QTest>
#include <QTimer>

namespace {

// The main window's controls that can take the focus, by name.
QHash<QWidget*, QString> named_controls(Tmain& m) {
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
    QHash<QWidget*, QString> names;
    for (const auto& [widget, name] : all)
        names.insert(widget, name);
    return names;
}

// The control that holds the focus (a field's inner edit counts as the field).
QString focused(Tmain& m) {
    const QHash<QWidget*, QString> names = named_controls(m);
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
        if (names.contains(w))
            return names.value(w);
    return QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                       : QString("nothing");
}

// The controls that `key` (Tab or Backtab) visits from BitBtn2 until it is back there.
QStringList walk(Tmain& m, Qt::Key key) {
    m.BitBtn2->setFocus(Qt::TabFocusReason);
    QStringList visited{focused(m)};
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        if (focused(m) == "BitBtn2")
            break;
        visited << focused(m);
    }
    return visited;
}

struct ShownWindows : Windows {
    ShownWindows() {
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get()))
            qFatal("the main window did not become active");
    }
};

// Runs `act` on the next modal window once it is up; `act` must close it.
void when_modal(const std::function<void(QWidget*)>& act) {
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        act(QApplication::activeModalWidget());
    });
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
    QString clip;

  private slots:
    void initTestCase() {
        use_test_folders();
        clip = fixtures::make_clip(fixtures::temp_folder("keyboard") + "/clip.avi",
                                   {.seconds = 2, .channels = 2});
    }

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

    void tabFollowsTheLayout() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, order);
        ShownWindows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        const QHash<QWidget*, QString> names = named_controls(m);
        for (const QString& name : clicks)
            qobject_cast<QAbstractButton*>(names.key(name))->click();
        QCOMPARE(walk(m, Qt::Key_Tab), order);
        QStringList back = order.mid(1);
        std::reverse(back.begin(), back.end());
        QCOMPARE(walk(m, Qt::Key_Backtab), QStringList{"BitBtn2"} + back);
    }

    // Tab lands on the checked choice, so Space keeps it; the arrows move the choice, and Tab
    // then lands on the new one.
    void theArrowsMoveTheChoiceAndTabFollows() {
        ShownWindows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        m.split_end->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(m), QString("radio_originalaudio"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(m.radio_originalaudio->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(m.radio_backwardaudio->isChecked());
        QCOMPARE(focused(m), QString("radio_backwardaudio"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(m.radio_otheraudio->isChecked());
        QVERIFY(m.edit_otheraudio->isEnabled()); // its handler ran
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
        QTest::keyClick(&m, Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.File1);
        QTest::keyClick(m.File1, Qt::Key_L);
        QTRY_COMPARE(w.dialogs.openRequests.size(), 1); // "Load Video File"

        QTest::keyClick(&m, Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.Help1);
        QTest::keyClick(m.Help1, Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

        QTest::keyClick(&m, Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.File1);
        QTest::keyClick(m.File1, Qt::Key_Right);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.Help1);
        QTest::keyClick(m.Help1, Qt::Key_Escape);
    }

    void theFrameStepButtonsTakeTheArrowKeys() {
        ShownWindows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        const int last = m.split_end->MaxValue();
        m.SpinButton1->setFocus(Qt::TabFocusReason);
        QVERIFY(m.SpinButton1->hasFocus());
        QTest::keyClick(m.SpinButton1, Qt::Key_Up);
        QTest::keyClick(m.SpinButton1, Qt::Key_Up);
        QCOMPARE(m.split_begin->Value(), 2);
        QTest::keyClick(m.SpinButton1, Qt::Key_Down);
        QCOMPARE(m.split_begin->Value(), 1);
        QCOMPARE(m.label_beginframe->text(), QString("Frame 1"));
        m.SpinButton2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m.SpinButton2, Qt::Key_Down);
        QCOMPARE(m.split_end->Value(), last - 1);
        QCOMPARE(m.split_begin->Value(), 1);
    }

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
        TPicture* preview = end ? m.image_end : m.Image_start;
        preview->setFocus(Qt::TabFocusReason);
        QSize shown;
        when_modal([&](QWidget* view) {
            shown = view->size();
            QTest::keyClick(view, Qt::Key_Escape);
        });
        QTest::keyClick(preview, Qt::Key(key));
        QCOMPARE(shown, QSize(320, 240));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(m.focusWidget(), preview); // the focus goes back there
    }
};

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
