// What screen readers are told of the windows, read through Qt's accessibility interface: every
// control has a name without stray blanks, and the cut's ends are described as they change.
#include "fixtures.h"
#include "window_fixture.h"

#include "platform/widgets/imageenview.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinbutton.h"
#include "platform/widgets/spinedit.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// The roles a user acts on or looks at; each must be named.
bool named_role(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::Graphic:
    case QAccessible::MenuItem:
    case QAccessible::Grouping:
    case QAccessible::ButtonMenu:
    case QAccessible::ComboBox:
        return true;
    default:
        return false;
    }
}

struct Node {
    QString path; // the names from the window down, for messages
    QAccessibleInterface* iface;
};

// Every visible interface under `root`.
QList<Node> tree(QAccessibleInterface* root) {
    QList<Node> nodes;
    QList<Node> open{{root->text(QAccessible::Name), root}};
    while (!open.isEmpty()) {
        const Node node = open.takeFirst();
        if (node.iface->state().invisible)
            continue;
        nodes << node;
        for (int i = 0; i < node.iface->childCount(); ++i)
            if (QAccessibleInterface* child = node.iface->child(i))
                open << Node{node.path + " / " + child->text(QAccessible::Name), child};
    }
    return nodes;
}

QAccessibleInterface* of(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString name_of(QObject* object) {
    return of(object)->text(QAccessible::Name);
}

QString description_of(QObject* object) {
    return of(object)->text(QAccessible::Description);
}

// Fails for the first interface that is acted on or focused and has no name, or whose name has
// blanks around it.
QString unnamed(QWidget* window) {
    for (const Node& node : tree(of(window))) {
        const QAccessible::State state = node.iface->state();
        if (!named_role(node.iface->role()) && !state.focusable)
            continue;
        const QString name = node.iface->text(QAccessible::Name);
        if (name.trimmed().isEmpty() || name != name.trimmed())
            return QString("'%1' (role %2) at %3")
                .arg(name)
                .arg(int(node.iface->role()), 0, 16)
                .arg(node.path);
    }
    return {};
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
    QString clip;

  private slots:
    void initTestCase() {
        use_test_folders();
        clip = fixtures::make_clip(fixtures::temp_folder("accessibility") + "/clip.avi",
                                   {.seconds = 2, .channels = 2});
    }

    // With every control enabled, nothing in the window or the crop dialog is left unnamed.
    void everyControlHasAName() {
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(clip);
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(m.radio_otheraudio),
                                   static_cast<QAbstractButton*>(m.ck_changevolume),
                                   static_cast<QAbstractButton*>(m.radio_custom2),
                                   static_cast<QAbstractButton*>(m.radio_changetempo),
                                   static_cast<QAbstractButton*>(m.radio_changemotion)})
            b->click();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QCOMPARE(unnamed(&m), QString());
        // The menus' items, which are in the tree while their menu is open.
        for (QMenu* menu : {m.File1, m.Help1}) {
            menu->popup(m.mapToGlobal(QPoint(20, 20)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QVERIFY(tree(of(menu)).size() >= 3);
            QCOMPARE(unnamed(menu), QString());
            menu->close();
        }

        w.setcrop->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.setcrop.get()));
        QTest::keyClick(w.setcrop->ImageEnView1, Qt::Key_Space); // enables the fields
        QCOMPARE(unnamed(w.setcrop.get()), QString());
        w.setcrop->close();
    }

    void theNamesSayWhatEachControlIs() {
        Windows w;
        Tmain& m = *w.main;
        const QList<QPair<QObject*, QString>> names{
            {m.Image_start, "Start preview"},
            {m.image_end, "End preview"},
            {m.split_begin->findChild<QSlider*>(), "Start of the cut"},
            {m.split_end->findChild<QSlider*>(), "End of the cut"},
            {m.SpinButton1->UpButton(), "Next start frame"},
            {m.SpinButton1->DownButton(), "Previous start frame"},
            {m.SpinButton2->UpButton(), "Next end frame"},
            {m.SpinButton2->DownButton(), "Previous end frame"},
            {m.spin_volume->Edit(), "Volume in per cent"},
            {m.EdCustomWidth2->Edit(), "Custom width"},
            {m.EdCustomHeight2->Edit(), "Custom height"},
            {m.spin_tempo->Edit(), "Sound tempo in per cent"},
            {m.spin_motion->Edit(), "Motion speed in per cent"},
            {m.spin_motion->Buttons()->UpButton(), "Motion speed in per cent: one more"},
            {m.spin_motion->Buttons()->DownButton(), "Motion speed in per cent: one less"},
            {m.edit_otheraudio, "Other audio file"},
            {m.bt_otheraudio, "Choose the other audio file"},
            {m.split_group, "Cut"},
            {m.BitBtn1, "Reverse"},
            {m.BitBtn2, "Load Video File..."},
            {m.radio_backwardaudio, "Reverse Sound"},
            {w.setcrop->ImageEnView1, "Frame to crop"},
            {w.setcrop->ed_hp, "Horizontal position"},
            {w.setcrop->ed_h, "Height"},
            {w.setcrop->group_number, "Cropping Area"},
        };
        for (const auto& [object, name] : names)
            QCOMPARE(name_of(object), name);
        QCOMPARE(of(m.Image_start)->role(), QAccessible::Graphic);
        QCOMPARE(of(m.split_begin->findChild<QSlider*>())->role(), QAccessible::Slider);
        QCOMPARE(of(m.spin_tempo->Edit())->role(), QAccessible::EditableText);
        // The menu bar's items.
        QAccessibleInterface* bar = of(m.menuBar());
        QStringList menus;
        for (int i = 0; i < bar->childCount(); ++i)
            menus << bar->child(i)->text(QAccessible::Name);
        QCOMPARE(menus, (QStringList{"File", "Help"}));
    }

    // The previews and sliders are described by what their labels show, whenever an end moves;
    // the path label's description is the whole path, however much of it fits.
    void theEndsAreDescribedAsTheyMove() {
        Windows w;
        Tmain& m = *w.main;
        QCOMPARE(
            description_of(m.Image_start),
            QString("Start preview: Start 00:00:00.000, Frame 0. Enter shows it at full size"));
        m.load_videofile(clip);
        QCOMPARE(description_of(m.image_end),
                 QString("End preview: End 00:00:02.040, Frame 51. Enter shows it at full size"));
        QCOMPARE(description_of(m.label_fromvideo), clip);
        QCOMPARE(name_of(m.label_fromvideo), QString("Source video file"));
        m.split_begin->SetValue(25);
        QCOMPARE(
            description_of(m.Image_start),
            QString("Start preview: Start 00:00:01.000, Frame 25. Enter shows it at full size"));
        QCOMPARE(description_of(m.split_begin->findChild<QSlider*>()),
                 QString("Start 00:00:01.000, Frame 25"));
        m.SpinButton2DownClick();
        QCOMPARE(description_of(m.split_end->findChild<QSlider*>()),
                 QString("End 00:00:02.000, Frame 50"));
        // The slider's value is read as the frame number.
        QAccessibleValueInterface* value =
            of(m.split_begin->findChild<QSlider*>())->valueInterface();
        QVERIFY(value != nullptr);
        QCOMPARE(value->currentValue().toInt(), 25);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
