// What the progress dialog says beside its bar: the percentage and the time left.
#include "fixtures.h"
#include "window_fixture.h"

#include "job/progress_rules.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using Left = std::optional<int64_t>;
Q_DECLARE_METATYPE(Left)

class ProgressTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { use_test_folders(); }

    void timeLeftOnceSteady_data() {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("percent");
        QTest::addColumn<Left>("left");
        QTest::newRow("just begun") << qint64(0) << 0 << Left{};
        QTest::newRow("fast but too short") << qint64(2999) << 50 << Left{};
        QTest::newRow("long but too little done") << qint64(60000) << 4 << Left{};
        QTest::newRow("first steady reading") << qint64(3000) << 5 << Left{57000};
        QTest::newRow("half way") << qint64(40000) << 50 << Left{40000};
        QTest::newRow("a quarter") << qint64(30000) << 25 << Left{90000};
        QTest::newRow("rounded to the millisecond") << qint64(10000) << 30 << Left{23333};
        QTest::newRow("nearly done") << qint64(99000) << 99 << Left{1000};
        QTest::newRow("done") << qint64(99000) << 100 << Left{};
        QTest::newRow("an hour's job") << qint64(6 * 60000) << 10 << Left{54 * 60000};
    }

    void timeLeftOnceSteady() {
        QFETCH(qint64, elapsedMs);
        QFETCH(int, percent);
        QTEST(time_left_ms(elapsedMs, percent), "left");
    }

    void durationsRoundAsTheyGrow_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "a few seconds";
        QTest::newRow("9.4 s") << qint64(9400) << "a few seconds";
        QTest::newRow("9.5 s") << qint64(9500) << "about 10 s";
        QTest::newRow("12 s") << qint64(12000) << "about 10 s";
        QTest::newRow("13 s") << qint64(13000) << "about 15 s";
        QTest::newRow("57 s") << qint64(57000) << "about 55 s";
        QTest::newRow("58 s") << qint64(58000) << "about 1 min";
        QTest::newRow("84 s") << qint64(84000) << "about 1 min 20 s";
        QTest::newRow("85 s") << qint64(85000) << "about 1 min 30 s";
        QTest::newRow("2 min") << qint64(120000) << "about 2 min";
        QTest::newRow("9 min 54 s") << qint64(594000) << "about 9 min 50 s";
        QTest::newRow("9 min 56 s") << qint64(596000) << "about 10 min";
        QTest::newRow("14 min 29 s") << qint64(869000) << "about 14 min";
        QTest::newRow("14 min 30 s") << qint64(870000) << "about 15 min";
        QTest::newRow("59 min 40 s") << qint64(3580000) << "about 1 h";
        QTest::newRow("1 h 5 min") << qint64(3900000) << "about 1 h 5 min";
        QTest::newRow("26 h") << qint64(26 * 3600000LL) << "about 26 h";
    }

    void durationsRoundAsTheyGrow() {
        QFETCH(qint64, ms);
        QTEST(duration_text(ms), "text");
    }

    void theLineUnderTheBar_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<Left>("left");
        QTest::addColumn<bool>("lastStage");
        QTest::addColumn<QString>("line");
        QTest::newRow("no estimate yet") << 3 << Left{} << false << "3 %";
        QTest::newRow("a stage before the last")
            << 42 << Left{80000} << false << "42 %, about 1 min 20 s left in this step";
        QTest::newRow("the last stage is the job's end")
            << 42 << Left{80000} << true << "42 %, about 1 min 20 s left";
        QTest::newRow("almost done") << 99 << Left{800} << true << "99 %, a few seconds left";
        QTest::newRow("done") << 100 << Left{} << true << "100 %";
    }

    void theLineUnderTheBar() {
        QFETCH(int, percent);
        QFETCH(Left, left);
        QFETCH(bool, lastStage);
        QTEST(progress_line(percent, left, lastStage), "line");
    }

    // The line follows the bar within a stage, is gone once the job ends, and leaves the stage
    // text and the bar where they were.
    void theDialogShowsTheLineBetweenBarAndButton() {
        Windows w;
        Tbatchaudioc& d = *w.batchaudioc;
        d.show();
        QVERIFY(d.label_progress->text().isEmpty());
        d.ShowStage("Reverse Video Header......", true, false);
        QCOMPARE(d.label_progress->text(), QString("0 %"));
        d.progresstotal->setValue(42);
        QVERIFY2(d.label_progress->text().startsWith("42 %"), qPrintable(d.label_progress->text()));
        QCOMPARE(d.Label1->text(), QString("Reverse Video Header......"));
        d.EndJob(fixtures::temp_folder("emptied when the job ends"));
        QVERIFY(d.label_progress->text().isEmpty());
        d.progresstotal->setValue(43); // the clearing moves the bar
        QVERIFY(d.label_progress->text().isEmpty());

        const QRect bar = d.progresstotal->geometry(), line = d.label_progress->geometry(),
                    button = d.Button1->geometry();
        QCOMPARE(d.Label1->geometry().topLeft(), QPoint(12, 8));
        QCOMPARE(bar, QRect(12, 28, 324, 18));
        QVERIFY(line.top() >= bar.bottom() && line.bottom() < button.top());
        QVERIFY(d.rect().contains(line) && d.rect().contains(button));
        d.hide();
    }
};

QTEST_MAIN(ProgressTest)
#include "test_progress.moc"
