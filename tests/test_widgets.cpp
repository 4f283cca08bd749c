// The platform widgets: the slider, the up/down buttons, the number field and the dialogs.

#include <QComboBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

#include "fixtures.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinbutton.h"
#include "platform/widgets/spinedit.h"
#include "window_fixture.h"

namespace {

// Runs `act` on the next modal dialog once it is up; `act` must close it.
void on_modal(std::function<void(QWidget*)> act) {
    // The timer has no parent and is made on the heap because it must outlive this call: the
    // caller next makes a blocking call that opens the dialog and runs its own event loop, and the
    // timer fires inside that loop. So call this before the call that opens the dialog, once for
    // each dialog. It polls every 10 ms and runs `act` at most once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The lambda holds copies of the timer pointer and of `act`, so the caller's std::function may
    // go out of scope before the dialog appears.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            // Stopping and scheduling deletion before `act` runs means a second timeout cannot
            // reach the same dialog while `act` is still sending events. deleteLater is used
            // because this code runs inside the timer's own timeout handler.
            timer->stop();
            timer->deleteLater();
            // If `act` leaves the dialog open, the blocking call that opened it never returns and
            // the test hangs.
            act(dialog);
        }
    });
    timer->start();
}

QRect handle_rect(QSlider* slider) {
    // Uses sliderPosition rather than value, so the rectangle follows the handle even while a drag
    // is in progress and the two differ.
    return slider_handle_rect(slider, slider->sliderPosition());
}

void drag_handle_to(QSlider* slider, int x) {
    // The press must land on the handle's centre to grab it. A press elsewhere on the track would
    // page the slider instead of dragging it.
    const QPoint from = handle_rect(slider).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    // A single move event sends the handle straight to x at the same height, with no positions in
    // between. An x past the widget's width drags the handle to the end of the range.
    QTest::mouseMove(slider, {x, from.y()});
    QTest::mouseRelease(slider, Qt::LeftButton, {}, {x, from.y()});
}

// A window with a number field (20..800, four characters) and a second field to move to.
struct SpinWindow {
    // `window` must be declared before the two fields. Members are initialised in declaration
    // order, and both initialisers take its address as the parent, which also makes the window
    // delete them.
    QWidget window;
    TSpinEdit* spin = new TSpinEdit(20, 800, 4, &window);
    QLineEdit* other = new QLineEdit(&window);
    SpinWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(spin);
        layout->addWidget(other);
        // Showing and activating the window starts the process. Each test still waits with
        // qWaitForWindowActive before it moves focus or types keys.
        window.show();
        window.activateWindow();
    }
};

} // namespace

// Registering the enum lets it serve as a column type in message_box_data and be read back with
// QFETCH.
Q_DECLARE_METATYPE(MessageIcon)

class TestWidgets : public QObject {
    Q_OBJECT

  private slots:
    // Each run works in its own temporary folder from the fixtures, so files and dialogs that use
    // the current folder stay out of the source tree.
    void initTestCase() { QDir::setCurrent(fixtures::temp_folder("widgets")); }

    void slider_settings_data();
    void slider_settings();
    void slider_user_data();
    void slider_user();
    void slider_drag_moves_in_whole_increments();

    void spin_button_click_data();
    void spin_button_click();

    void spin_value_and_text();
    void spin_leaving_data();
    void spin_leaving();
    void spin_typing_data();
    void spin_typing();
    void spin_input_method_commit();
    void spin_arrows_data();
    void spin_arrows();

    void name_filters_data();
    void name_filters();
    void scripted_service();
    void message_box_data();
    void message_box();
    void boxes_without_caption();
    void confirmation_data();
    void confirmation();
    void save_dialog_data();
    void save_dialog();
    void open_dialog_existence_data();
    void open_dialog_existence();
    void open_dialog_lists_every_letter_case();
    void dialogs_open_in_the_given_folder();
};

// Script: "v" SetValue, "M" SetMaxValue, "m" SetMinValue, each with its number, comma-separated.
void TestWidgets::slider_settings_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("changes");
    QTest::newRow("value clamped to the maximum") << "v150" << 0 << 100 << 100 << 1;
    QTest::newRow("value clamped to the minimum") << "v50,v-5" << 0 << 100 << 0 << 2;
    QTest::newRow("same value is no change") << "v0,v-3" << 0 << 100 << 0 << 0;
    QTest::newRow("maximum equal to minimum ignored") << "M0" << 0 << 100 << 0 << 0;
    QTest::newRow("maximum below minimum ignored") << "m10,M5" << 10 << 100 << 10 << 1;
    QTest::newRow("minimum not below maximum ignored") << "m100" << 0 << 100 << 0 << 0;
    QTest::newRow("narrowed range pushes the value in") << "v80,M50" << 0 << 50 << 50 << 2;
    QTest::newRow("widened range keeps the value") << "v80,M300" << 0 << 300 << 80 << 1;
    QTest::newRow("raised minimum pushes the value up") << "m30" << 30 << 100 << 30 << 1;
}

// The wrapper starts with range 0..100 and value 0, as the rows with no steps that would move
// these show. Trace of row "m10,M5": raising the minimum to 10 pushes the value from 0 to 10,
// which is one change. M5 lies below the minimum and is ignored, so the result is 10..100 with one
// change.
void TestWidgets::slider_settings() {
    QFETCH(QString, script);
    TRxSlider slider;
    QSignalSpy changes(&slider, &TRxSlider::OnChange);
    // Each step's first letter picks the setter and the rest is read by toInt: "v-5" gives -5. Any
    // letter other than v or M falls through to SetMinValue.
    for (const QString& step : script.split(u',')) {
        const int n = step.mid(1).toInt();
        if (step.front() == u'v')
            slider.SetValue(n);
        else if (step.front() == u'M')
            slider.SetMaxValue(n);
        else
            slider.SetMinValue(n);
    }
    QTEST(slider.MinValue(), "min");
    QTEST(slider.MaxValue(), "max");
    QTEST(slider.Value(), "value");
    // Each OnChange emission is counted. The rows show a signal only when the value actually
    // moves, never for a change of range alone.
    QTEST(int(changes.count()), "changes");
    auto* inner = slider.findChild<QSlider*>();
    // The wrapped QSlider must show the same value as the wrapper, including values the wrapper
    // clamped.
    QCOMPARE(inner->value(), slider.Value());
}

void TestWidgets::slider_user_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("value");
    // Increment 5, page step 20, from 10.
    const QStringList actions{"right", "up", "left", "track", "page up", "page down", "drag"};
    // This list must keep the same length and order as `actions`. From 10, with increment 5 and
    // page step 20: right and up give 15, left gives 5, a track click and page up give 30, page
    // down goes to -10 and is clamped to 0, and a drag past the end gives the maximum 100.
    const QList<int> values{15, 15, 5, 30, 30, 0, 100};
    for (int i = 0; i < int(actions.size()); ++i) {
        QTest::addRow("%s", qPrintable(actions[i])) << actions[i] << true << values[i];
        // A disabled slider must ignore every action, so each disabled row expects the starting
        // value 10.
        QTest::addRow("%s disabled", qPrintable(actions[i])) << actions[i] << false << 10;
    }
}

void TestWidgets::slider_user() {
    QFETCH(QString, action);
    QFETCH(bool, enabled);
    TRxSlider slider;
    // The fixed size lets the track click at width-10 land to the right of the handle, so it pages
    // upward instead of grabbing the handle.
    slider.resize(300, 24);
    slider.SetIncrement(5);
    slider.SetPageStep(20);
    slider.SetValue(10);
    slider.setEnabled(enabled);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // Keys and clicks go to the inner QSlider, which is the widget that receives input.
    auto* inner = slider.findChild<QSlider*>();
    QSignalSpy changes(&slider, &TRxSlider::OnChange);

    if (action == "right")
        QTest::keyClick(inner, Qt::Key_Right);
    else if (action == "up")
        QTest::keyClick(inner, Qt::Key_Up);
    else if (action == "left")
        QTest::keyClick(inner, Qt::Key_Left);
    else if (action == "track")
        QTest::mouseClick(inner, Qt::LeftButton, {}, {inner->width() - 10, inner->height() / 2});
    else if (action == "page up")
        QTest::keyClick(inner, Qt::Key_PageUp);
    else if (action == "page down")
        QTest::keyClick(inner, Qt::Key_PageDown);
    else
        drag_handle_to(inner, inner->width() + 50);

    QTEST(slider.Value(), "value");
    // A user action must emit exactly one OnChange when it moves the value, and none when the
    // value stays at 10.
    QCOMPARE(int(changes.count()), slider.Value() == 10 ? 0 : 1);
}

void TestWidgets::slider_drag_moves_in_whole_increments() {
    TRxSlider slider;
    slider.resize(400, 24);
    slider.SetIncrement(5);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    auto* inner = slider.findChild<QSlider*>();
    QSignalSpy changes(&slider, &TRxSlider::OnChange);
    int previous = slider.Value();
    // The positions rise, and each drag starts from where the last one left the handle, so every
    // drag moves the handle to the right. Uneven pixel positions check that the value snaps to
    // multiples of the increment and never lands between them.
    for (int x : {53, 97, 141, 188, 230, 271, 333}) {
        drag_handle_to(inner, x);
        QVERIFY2(slider.Value() % 5 == 0, qPrintable(QString::number(slider.Value())));
        QVERIFY(slider.Value() > previous);
        QCOMPARE(inner->value(), slider.Value());
        previous = slider.Value();
    }
    // There are seven drags and each moves the value, so there are at least seven signals. A drag
    // may emit more than once, so the check is a lower bound.
    QVERIFY(changes.count() >= 7);
}

void TestWidgets::spin_button_click_data() {
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("hold");
    QTest::newRow("up, click") << true << false;
    QTest::newRow("down, click") << false << false;
    QTest::newRow("up, held") << true << true;
    QTest::newRow("down, held") << false << true;
}

void TestWidgets::spin_button_click() {
    QFETCH(bool, up);
    QFETCH(bool, hold);
    TSpinButton buttons;
    // The size is set to a small, fixed value so that both halves must fit inside 33 pixels of
    // height.
    buttons.resize(27, 33);
    buttons.show();
    QVERIFY(QTest::qWaitForWindowExposed(&buttons));
    QSignalSpy ups(&buttons, &TSpinButton::OnUpClick);
    QSignalSpy downs(&buttons, &TSpinButton::OnDownClick);
    // References let the same checks serve both directions: `pressed` is the spy for the clicked
    // half and `other` is the spy for the half that must stay silent.
    QSignalSpy& pressed = up ? ups : downs;
    QSignalSpy& other = up ? downs : ups;
    QToolButton* half = up ? buttons.UpButton() : buttons.DownButton();
    QVERIFY(half->geometry().bottom() < 33 && half->height() > 0);
    if (up)
        QVERIFY(buttons.UpButton()->y() < buttons.DownButton()->y());

    if (hold) {
        QTest::mousePress(half, Qt::LeftButton);
        // Holding the button down must repeat the click signal. QTRY_VERIFY keeps the event loop
        // running until a second signal arrives or its timeout ends.
        QTRY_VERIFY(pressed.count() > 1);
        QTest::mouseRelease(half, Qt::LeftButton);
    } else {
        QTest::mouseClick(half, Qt::LeftButton);
        // A plain click must give exactly one signal, with no repeat.
        QCOMPARE(pressed.count(), 1);
    }
    QCOMPARE(other.count(), 0);
}

void TestWidgets::spin_value_and_text() {
    TSpinEdit spin(20, 800, 4);
    QSignalSpy changes(&spin, &TSpinEdit::OnChange);
    // This traces how text and value relate. Text that is not a number reads as the minimum, 20.
    // Numeric text reads as written, even 999, which is above the maximum. SetText keeps text
    // longer than the four-character limit.
    spin.SetText("abc");
    QCOMPARE(spin.Value(), 20);
    spin.SetText("999");
    QCOMPARE(spin.Value(), 999);
    spin.SetText("123456");
    QCOMPARE(spin.Text(), QString("123456"));
    // SetValue clamps into 20..800 before writing the text, so 5 gives "20" and 1000 gives "800".
    spin.SetValue(5);
    QCOMPARE(spin.Text(), QString("20"));
    spin.SetValue(1000);
    QCOMPARE(spin.Text(), QString("800"));
    // Each of the five calls above changed the text, so five signals are expected.
    QCOMPARE(changes.count(), 5);
    // SetValue(900) clamps to "800" and SetText("800") writes the same text again. Neither changes
    // the text, so the count stays at 5.
    spin.SetValue(900);
    spin.SetText("800");
    QCOMPARE(changes.count(), 5);
}

void TestWidgets::spin_leaving_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left");
    QTest::newRow("empty") << ""
                           << "20";
    QTest::newRow("zero") << "0"
                          << "20";
    QTest::newRow("leading zero") << "090"
                                  << "90";
    QTest::newRow("above the range") << "999"
                                     << "800";
    QTest::newRow("four nines") << "9999"
                                << "800";
    QTest::newRow("in range") << "100"
                              << "100";
}

void TestWidgets::spin_leaving() {
    QFETCH(QString, text);
    SpinWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // The program's exit handlers write the value back as plain decimal text.
    QString seenOnExit = "(not run)";
    // The handler records the text exactly as it stood when focus left. It then writes back the
    // value as plain decimal, as the program's own handlers do.
    QObject::connect(w.spin, &TSpinEdit::OnExit, [&] {
        seenOnExit = w.spin->Text();
        w.spin->SetText(QString::number(w.spin->Value()));
    });
    w.spin->setFocus();
    // Focus given to the wrapper must pass on to its inner edit, or the key events below would go
    // nowhere.
    QVERIFY(w.spin->Edit()->hasFocus());
    w.spin->SetText(text);
    // A text set by code must not count as leaving the field.
    QCOMPARE(seenOnExit, QString("(not run)"));
    // Tab moves focus to the second field, and that alone must fire OnExit.
    QTest::keyClick(w.spin->Edit(), Qt::Key_Tab);
    QVERIFY(w.other->hasFocus());
    // The handler must see the raw text as typed, with nothing cleaned up before it runs.
    QCOMPARE(seenOnExit, text);
    QTEST(w.spin->Text(), "left");
}

void TestWidgets::spin_typing_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("text");
    // Every row starts from "100" with the cursor at the end. Letters, signs, the point, space and
    // Enter are all refused. Ctrl combinations do not alter the text, so "5, Ctrl+Z" leaves
    // "1005". "5, 6" stops at four characters, so the 6 is dropped. Home then 7 inserts at the
    // front, giving "7100". Two Lefts then Del remove the first "0", giving "10".
    QTest::newRow("letters") << QKeySequence("A, B, Z") << "100";
    QTest::newRow("minus and plus") << QKeySequence(Qt::Key_Minus, Qt::Key_Plus) << "100";
    QTest::newRow("point and space") << QKeySequence("., Space") << "100";
    QTest::newRow("enter") << QKeySequence("Return") << "100";
    QTest::newRow("ctrl combination") << QKeySequence("5, Ctrl+Z") << "1005";
    QTest::newRow("ctrl backspace") << QKeySequence("Ctrl+Backspace") << "100";
    QTest::newRow("digits up to the length") << QKeySequence("5, 6") << "1005";
    QTest::newRow("backspace") << QKeySequence("Backspace") << "10";
    QTest::newRow("home and digit") << QKeySequence("Home, 7") << "7100";
    QTest::newRow("left, delete") << QKeySequence("Left, Left, Del") << "10";
}

void TestWidgets::spin_typing() {
    QFETCH(QKeySequence, keys);
    SpinWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.spin->SetValue(100);
    w.spin->setFocus();
    QSignalSpy changes(w.spin, &TSpinEdit::OnChange);
    QTest::keySequence(w.spin->Edit(), keys);
    QTEST(w.spin->Text(), "text");
    // OnChange must fire exactly when the keys changed the text, and must stay silent when they
    // did not.
    QCOMPARE(changes.isEmpty(), w.spin->Text() == "100");
}

void TestWidgets::spin_input_method_commit() {
    SpinWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.spin->SetValue(100);
    w.spin->setFocus();
    // Commit strings are checked the same way as key presses. "x" is refused. "1a" is refused as a
    // whole, so not even its digit gets in. Only "5" is kept, which gives "1005".
    for (const QString& commit : {QString("x"), QString("1a"), QString("5")}) {
        QInputMethodEvent event;
        event.setCommitString(commit);
        QApplication::sendEvent(w.spin->Edit(), &event);
    }
    // Anything sent through the input method must pass the same filter as typed keys.
    QCOMPARE(w.spin->Text(), QString("1005"));
}

void TestWidgets::spin_arrows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<QString>("result");
    // The rows match stepping Value() by one and clamping the result to 20..800. "abc" reads as 20
    // and steps up to 21. "5" steps up to 6, which is held at 20. "999" steps down to 998, which
    // is held at 800. At either end the text stays the same.
    QTest::newRow("up") << "100" << true << false << "101";
    QTest::newRow("down") << "100" << false << false << "99";
    QTest::newRow("up at the maximum") << "800" << true << false << "800";
    QTest::newRow("down at the minimum") << "20" << false << false << "20";
    QTest::newRow("up from a non-number") << "abc" << true << false << "21";
    QTest::newRow("down from empty") << "" << false << false << "20";
    QTest::newRow("up below the range") << "5" << true << false << "20";
    QTest::newRow("down above the range") << "999" << false << false << "800";
    QTest::newRow("up key") << "100" << true << true << "101";
    QTest::newRow("down key at the minimum") << "20" << false << true << "20";
}

void TestWidgets::spin_arrows() {
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(bool, keyboard);
    SpinWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.spin->SetText(text);
    if (keyboard) {
        w.spin->setFocus();
        QTest::keyClick(w.spin->Edit(), up ? Qt::Key_Up : Qt::Key_Down);
    } else {
        // The mouse rows click the wrapper's own button halves. The keyboard rows send arrow keys
        // to the focused edit. Both paths must give the same result.
        TSpinButton* b = w.spin->Buttons();
        QTest::mouseClick(up ? b->UpButton() : b->DownButton(), Qt::LeftButton);
    }
    QTEST(w.spin->Text(), "result");
}

void TestWidgets::name_filters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    // The filter string pairs a description with a pattern list, separated by '|', and the
    // patterns inside a list are separated by ';'. Each letter becomes a class of its two cases,
    // so files match whatever the case of their extension, while digits stay as they are. A
    // description that is not itself a pattern gets the lowercase patterns added in brackets. A
    // trailing separator adds no entry, and empty input gives an empty list.
    QTest::newRow("one entry, two patterns")
        << "Video Files|*.AVI;*.MPG;"
        << QStringList{"Video Files (*.avi *.mpg) (*.[aA][vV][iI] *.[mM][pP][gG])"};
    QTest::newRow("save entries") << "*.MPG|*.mpg|*.AVI|*.avi|"
                                  << QStringList{"*.MPG (*.[mM][pP][gG])",
                                                 "*.AVI (*.[aA][vV][iI])"};
    QTest::newRow("digits stay") << "*.MP4|*.mp4|*.3GP|*.3gp|"
                                 << QStringList{"*.MP4 (*.[mM][pP]4)", "*.3GP (*.3[gG][pP])"};
    QTest::newRow("a description that names no pattern") << "All|*|" << QStringList{"All (*) (*)"};
    QTest::newRow("nothing") << "" << QStringList{};
}

void TestWidgets::name_filters() {
    QFETCH(QString, filter);
    QTEST(qt_name_filters(filter), "names");
}

void TestWidgets::scripted_service() {
    // While installed, the scripted service takes every call to DialogService::instance(). The
    // answer lists are used up in order. Once a list is empty, openFile and saveFile return an
    // empty string and confirm returns false.
    ScriptedDialogService scripted;
    DialogService::install(&scripted);
    scripted.openAnswers = {"/a.avi"};
    scripted.confirmAnswers = {true};
    auto& service = DialogService::instance();
    service.message(nullptr, "Error", "first", MessageIcon::Error);
    service.message(nullptr, "", "second", MessageIcon::Warning);
    QCOMPARE(service.openFile(nullptr, {"Video Files|*.AVI;", 0, ""}), QString("/a.avi"));
    // The single open answer was used by the call above, so this second request gets an empty
    // string.
    QCOMPARE(service.openFile(nullptr, {"Video Files|*.AVI;", 0, ""}), QString());
    QCOMPARE(service.saveFile(nullptr, {"*.MPG|*.mpg|", 0, "mpg"}), QString());
    QVERIFY(service.confirm(nullptr, "", "replace?"));
    QVERIFY(!service.confirm(nullptr, "", "again?"));
    // The service is uninstalled before `scripted`, a local, goes out of scope. After this,
    // instance() must once again be the real service, which the last check confirms.
    DialogService::install(nullptr);

    QCOMPARE(scripted.texts(), (QStringList{"first", "second"}));
    QCOMPARE(scripted.messages[0].caption, QString("Error"));
    QCOMPARE(scripted.messages[1].icon, MessageIcon::Warning);
    // Every request is recorded, including those that got no answer. QList::value(0) returns an
    // empty request rather than failing if nothing was recorded.
    QCOMPARE(scripted.openRequests.size(), 2);
    QCOMPARE(scripted.saveRequests.value(0).defaultExt, QString("mpg"));
    QCOMPARE(scripted.questions, (QStringList{"replace?", "again?"}));
    QVERIFY(dynamic_cast<RealDialogService*>(&DialogService::instance()) != nullptr);
}

void TestWidgets::message_box_data() {
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QMessageBox::Icon>("shown");
    QTest::newRow("error") << MessageIcon::Error << QMessageBox::Critical;
    QTest::newRow("warning") << MessageIcon::Warning << QMessageBox::Warning;
    QTest::newRow("information") << MessageIcon::Information << QMessageBox::Information;
}

void TestWidgets::message_box() {
    QFETCH(MessageIcon, icon);
    QWidget owner;
    // The owner is shown so it can act as the box's parent. The check below requires the box to be
    // parented to it.
    owner.show();
    // Each value starts as something no row expects, so a box that never appears fails the checks
    // instead of passing by default.
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    QString caption, text;
    QMessageBox::StandardButtons buttons;
    QWidget* parent = nullptr;
    on_modal([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        shown = box->icon();
        caption = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        parent = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // The text contains a carriage return and markup. The box must show the carriage return as a
    // newline and leave the markup text unchanged, with Ok as its only button.
    RealDialogService().message(&owner, "Tolvane", "Something\rwent <b>wrong</b>", icon);
    QTEST(shown, "shown");
    QCOMPARE(caption, QString("Tolvane"));
    QCOMPARE(text, QString("Something\nwent <b>wrong</b>"));
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(parent, &owner);
}

// A message or question without a caption does not show the program's name in its place.
void TestWidgets::boxes_without_caption() {
    QStringList titles;
    // Escape closes both a message and a question. shown_title reads the title that each dialog
    // displays.
    const auto read_title = [&](QWidget* dialog) {
        titles << shown_title(*dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    };
    // Each on_modal handles one dialog, so it must be set up again before each blocking call.
    on_modal(read_title);
    RealDialogService().message(nullptr, "", "Please load video file", MessageIcon::Error);
    on_modal(read_title);
    RealDialogService().confirm(nullptr, "", "out.avi already exists.");
    // Two titles prove that both dialogs appeared and were read.
    QCOMPARE(titles.size(), 2);
    for (const QString& title : titles)
        QVERIFY2(title.trimmed().isEmpty(), qPrintable(title));
}

void TestWidgets::confirmation_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
    // Enter picks the default button. For this question the default is No, so Enter answers false,
    // and so does Escape.
    QTest::newRow("enter takes the default, No") << "enter" << false;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("no") << "no" << false;
}

void TestWidgets::confirmation() {
    QFETCH(QString, answer);
    QMessageBox::StandardButtons buttons;
    on_modal([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        buttons = box->standardButtons();
        if (answer == "enter")
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(answer == "yes" ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    QTEST(RealDialogService().confirm(nullptr, "", "out.avi already exists."), "result");
    // The question must offer exactly Yes and No.
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
}

void TestWidgets::save_dialog_data() {
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("typed");
    // The filter has three entries, MP4, AVI and MKV, and the request's default extension is
    // "Mp4". The expected default suffix follows the selected entry. For the first entry it is the
    // request's "Mp4" with its case kept; for the others it is the lowercase extension from the
    // entry's pattern. A typed extension is kept as long as the entry stays the same, and is
    // replaced when the user moves to another entry.
    QTest::addColumn<QString>("moves"); // '+' one entry down, '-' one up
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("preselected entry") << 0 << "clip"
                                       << ""
                                       << "Mp4"
                                       << "clip.Mp4";
    QTest::newRow("next entry") << 0 << "clip"
                                << "+"
                                << "avi"
                                << "clip.avi";
    QTest::newRow("last entry") << 0 << "clip"
                                << "++"
                                << "mkv"
                                << "clip.mkv";
    QTest::newRow("back to the first") << 0 << "clip"
                                       << "+-"
                                       << "Mp4"
                                       << "clip.Mp4";
    QTest::newRow("third preselected, one up") << 2 << "clip"
                                               << "-"
                                               << "avi"
                                               << "clip.avi";
    QTest::newRow("typed extension kept") << 0 << "clip.avi"
                                          << ""
                                          << "Mp4"
                                          << "clip.avi";
    QTest::newRow("typed extension follows the entry") << 0 << "clip.mp4"
                                                       << "+"
                                                       << "avi"
                                                       << "clip.avi";
}

void TestWidgets::save_dialog() {
    QFETCH(int, filterIndex);
    QFETCH(QString, typed);
    QFETCH(QString, moves);
    const FileDialogRequest request{"*.MP4|*.mp4|*.AVI|*.avi|*.MKV|*.mkv|", filterIndex, "Mp4"};
    QStringList names, shown;
    QString suffix;
    int selected = -1;
    bool widgetBased = false, asksToReplace = true;
    // The lambda finds parts of Qt's widget-based dialog by their object names, fileTypeCombo and
    // fileNameEdit, so it only works when that dialog is the one shown.
    on_modal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        names = files->nameFilters();
        // The preselected entry must be the request's filterIndex.
        selected = files->findChild<QComboBox*>("fileTypeCombo")->currentIndex();
        widgetBased = !files->testOption(QFileDialog::DontUseNativeDialog);
        auto* types = files->findChild<QComboBox*>("fileTypeCombo");
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        // The dialog must not ask its own question about replacing an existing file.
        asksToReplace = !files->testOption(QFileDialog::DontConfirmOverwrite);
        auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(edit, typed);
        auto* combo = files->findChild<QComboBox*>("fileTypeCombo");
        // Each '+' presses Down and each '-' presses Up in the type box. The default suffix is
        // read after the moves, so it reflects the final entry.
        for (const QChar move : moves)
            QTest::keyClick(combo, move == u'+' ? Qt::Key_Down : Qt::Key_Up);
        suffix = files->defaultSuffix();
        // Return in the name field accepts the dialog. If the dialog is still open afterwards, it
        // is rejected so that saveFile can return.
        QTest::keyClick(edit, Qt::Key_Return);
        if (files->isVisible())
            files->reject();
    });
    const QString chosen = RealDialogService().saveFile(nullptr, request);
    // The dialog receives exactly the filters that qt_name_filters builds, and the type box shows
    // only the plain description of each entry.
    QCOMPARE(names, qt_name_filters(request.filter));
    QCOMPARE(selected, filterIndex);
    // The desktop's own dialog is used where the platform offers one; here it offers none.
    QVERIFY(widgetBased);
    QCOMPARE(shown, (QStringList{"*.MP4", "*.AVI", "*.MKV"}));
    QVERIFY(!asksToReplace);
    QTEST(suffix, "suffix");
    // Only the file name is compared, because the folder part depends on where the dialog opened.
    QTEST(QFileInfo(chosen).fileName(), "chosen");
}

void TestWidgets::open_dialog_existence_data() {
    QTest::addColumn<bool>("mustExist");
    QTest::addColumn<QFileDialog::FileMode>("mode");
    QTest::newRow("must exist") << true << QFileDialog::ExistingFile;
    QTest::newRow("need not exist") << false << QFileDialog::AnyFile;
}

void TestWidgets::open_dialog_existence() {
    QFETCH(bool, mustExist);
    FileDialogRequest request{"Audio Files|*.WAV;*.MP3;", 0, ""};
    request.mustExist = mustExist;
    // Neither starting value is what any row expects, so a dialog that never appears fails the
    // checks.
    QFileDialog::FileMode mode = QFileDialog::Directory;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptSave;
    QStringList names;
    on_modal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        mode = files->fileMode();
        accept = files->acceptMode();
        names = files->nameFilters();
        files->reject();
    });
    // A rejected dialog makes openFile return an empty string.
    QCOMPARE(RealDialogService().openFile(nullptr, request), QString());
    // mustExist selects ExistingFile, and its absence selects AnyFile. The dialog is always in
    // open mode.
    QTEST(mode, "mode");
    QCOMPARE(accept, QFileDialog::AcceptOpen);
    QCOMPARE(names, QStringList{"Audio Files (*.wav *.mp3) (*.[wW][aA][vV] *.[mM][pP]3)"});
}

// Qt's own dialog, where the desktop offers none: the plain types are what the user reads, and
// files are listed whatever the letter case of their extension.
void TestWidgets::open_dialog_lists_every_letter_case() {
    const QString folder = QDir::tempPath() + "/tolvane-letter-case";
    // Leftovers from an earlier run are removed first, so the listing holds only the six files
    // made here.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const char* name : {"a.avi", "B.AVI", "c.Avi", "d.mpg", "e.txt", "f.avi.txt"})
        QFile(folder + "/" + name).open(QIODevice::WriteOnly);
    // The expected list holds the three .avi files, whatever their case, and d.mpg. The files
    // e.txt and f.avi.txt end in another extension and are left out. QStringList::sort is
    // case-sensitive, so "B.AVI" comes before "a.avi".
    const QStringList expected{"B.AVI", "a.avi", "c.Avi", "d.mpg"};
    QStringList listed, shown;
    on_modal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        auto* types = files->findChild<QComboBox*>("fileTypeCombo");
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        files->setDirectory(folder); // it may open where an earlier dialog was left
        auto* view = files->findChild<QListView*>("listView");
        // This reads the rows of Qt's own file list view, found by its object name listView, and
        // sorts them so the comparison does not depend on the view's order.
        const auto names = [view] {
            QStringList all;
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                all << view->model()->index(row, 0, view->rootIndex()).data().toString();
            all.sort();
            return all;
        };
        // The folder is read in the background: wait for the listing to be complete.
        (void)QTest::qWaitFor([&] { return names() == expected; }, 5000);
        // The wait's result is ignored. The listing is read once more after the wait, so a timeout
        // shows up as a mismatch in the comparison below.
        listed = names();
        files->reject();
    });
    RealDialogService().openFile(nullptr, {"Video Files|*.AVI;*.MPG;", 0, ""});
    QCOMPARE(listed, expected);
    // The type box shows only the plain entry, without the case-class patterns the filter also
    // carries.
    QCOMPARE(shown, QStringList{"Video Files (*.avi *.mpg)"});
    QDir(folder).removeRecursively();
}

void TestWidgets::dialogs_open_in_the_given_folder() {
    const QString folder = fixtures::temp_folder("dialog folder");
    // The same check runs for the open dialog and then for the save dialog. Each pass sets up its
    // own on_modal because each call opens a new dialog.
    for (const bool save : {false, true}) {
        QString opened;
        on_modal([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            opened = files->directory().absolutePath();
            files->reject();
        });
        FileDialogRequest request{"Video Files|*.AVI;", 0, "avi"};
        request.folder = folder;
        save ? RealDialogService().saveFile(nullptr, request)
             : RealDialogService().openFile(nullptr, request);
        // The comparison assumes fixtures::temp_folder returns an absolute path, because
        // directory() is compared by its absolutePath.
        QCOMPARE(opened, folder);
    }
}

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
