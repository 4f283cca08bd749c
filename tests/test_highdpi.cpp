// The main window at 200 % on a 1920 x 1080 screen (960 x 540 of the window's own pixels): the
// window fits the screen, its menu bar is on it, and every control, the Reverse button too, is
// reached by Tab and shown by scrolling. Where the screen holds the window, it keeps its fixed
// size.
#include "fixtures.h"
#include "window_fixture.h"

#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

QScrollArea* scroller(Tmain& m) {
    return qobject_cast<QScrollArea*>(m.centralWidget());
}

// True when `widget` is wholly inside the part of the client area the window shows.
bool shown_whole(Tmain& m, QWidget* widget) {
    QWidget* viewport = scroller(m)->viewport();
    const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    return viewport->rect().contains(place);
}

} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { use_test_folders(); }

    void theWholeWindowIsReachable() {
        Windows w;
        Tmain& m = *w.main;
        m.show();
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        const QRect screen = m.screen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(960, 540));
        QTRY_VERIFY2(screen.contains(m.frameGeometry()),
                     qPrintable(QString("%1,%2 %3x%4")
                                    .arg(m.frameGeometry().x())
                                    .arg(m.frameGeometry().y())
                                    .arg(m.frameGeometry().width())
                                    .arg(m.frameGeometry().height())));
        QVERIFY(m.menuBar()->isVisible());
        QVERIFY(
            screen.contains(QRect(m.menuBar()->mapToGlobal(QPoint(0, 0)), m.menuBar()->size())));
        // The controls keep their places and sizes; the client area scrolls.
        QCOMPARE(m.BitBtn1->geometry(), QRect(311, 560, 150, 47));
        QVERIFY(scroller(m)->verticalScrollBar()->isVisible());
        QVERIFY(!shown_whole(m, m.BitBtn1));

        // Tab brings each control it reaches into view, the Reverse button last.
        m.BitBtn2->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 40 && !m.BitBtn1->hasFocus(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(shown_whole(m, focused), focused->metaObject()->className());
        }
        QVERIFY(m.BitBtn1->hasFocus());
        QTest::keyClick(m.BitBtn1, Qt::Key_Return);
        QCOMPARE(w.dialogs.texts(), QStringList{"Please load video file at first!"});

        // The menus open from the keyboard.
        QTest::keyClick(&m, Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), m.File1);
        QTest::keyClick(m.File1, Qt::Key_Escape);
    }

    void theWindowKeepsItsSizeWhereTheScreenHoldsIt() {
        Windows w;
        Tmain& m = *w.main;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.FitToScreen(QRect(0, 0, 1920, 1080));
        QCOMPARE(m.centralWidget()->size(), QSize(765, 617));
        QVERIFY(!scroller(m)->verticalScrollBar()->isVisible());
        QVERIFY(!scroller(m)->horizontalScrollBar()->isVisible());
        QCOMPARE(m.minimumSize(), m.maximumSize());
        QVERIFY(shown_whole(m, m.BitBtn1));
        // Back on the small screen, it scrolls again.
        m.FitToScreen(m.screen()->availableGeometry());
        QVERIFY(m.centralWidget()->height() < 617);
        QTRY_VERIFY(scroller(m)->verticalScrollBar()->isVisible());
    }
};

int main(int argc, char** argv) {
    // A 1920 x 1080 screen shown at twice the scale.
    QTemporaryDir folder;
    const QString config = folder.filePath("screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HighDpiTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_highdpi.moc"
