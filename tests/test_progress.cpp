// What the progress dialog says beside its bar: the percentage and the time left.
#include "fixtures.h"
#include "window_fixture.h"

#include "common/workfolder.h"
#include "job/progress_rules.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using Left = std::optional<int64_t>;
Q_DECLARE_METATYPE(Left)
Q_DECLARE_METATYPE(ProgressFacts)
Q_DECLARE_METATYPE(PartWeight)

class ProgressTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { use_test_folders(); }

    // A time left is given only once at least 3000 ms have passed and at least 5 % is done, and
    // never at 100 %. It is the elapsed time scaled by what remains over what is done: 3000 ms at
    // 5 % gives 3000 × 95 / 5 = 57000, and 40000 ms at 50 % gives 40000.
    void timeLeftOnceSteady_data() {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("percent");
        QTest::addColumn<Left>("left");
        QTest::newRow("just begun") << qint64(0) << 0 << Left{};
        QTest::newRow("fast but too short") << qint64(2999) << 50 << Left{};
        // A full minute is still too early while under 5 % is done, so the percentage threshold
        // applies on its own, apart from the time one.
        QTest::newRow("long but too little done") << qint64(60000) << 4 << Left{};
        QTest::newRow("first steady reading") << qint64(3000) << 5 << Left{57000};
        QTest::newRow("half way") << qint64(40000) << 50 << Left{40000};
        QTest::newRow("a quarter") << qint64(30000) << 25 << Left{90000};
        // 10000 × 70 / 30 is 23333.33…, and the estimate keeps whole milliseconds.
        QTest::newRow("rounded to the millisecond") << qint64(10000) << 30 << Left{23333};
        QTest::newRow("nearly done") << qint64(99000) << 99 << Left{1000};
        QTest::newRow("done") << qint64(99000) << 100 << Left{};
        // 360000 ms at 10 % gives 360000 × 90 / 10 = 3240000 ms, which is 54 minutes.
        QTest::newRow("an hour's job") << qint64(6 * 60000) << 10 << Left{54 * 60000};
    }

    void timeLeftOnceSteady() {
        QFETCH(qint64, elapsedMs);
        QFETCH(int, percent);
        // QTEST compares the returned optional with the "left" column, so an empty result must
        // match an empty Left{} and a value must match exactly.
        QTEST(time_left_ms(elapsedMs, percent), "left");
    }

    // The rounding step grows with the duration. Under 9.5 s the text is "a few seconds". Under a
    // minute it is the nearest 5 s (12 s to 10, 13 s to 15), and under ten minutes the nearest 10
    // s (84 s to 1 min 20, 85 s to 1 min 30). After that it is the nearest minute (14 min 29 s to
    // 14, 14 min 30 s to 15). Halves round up at each step.
    void durationsRoundAsTheyGrow_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "a few seconds";
        QTest::newRow("9.4 s") << qint64(9400) << "a few seconds";
        QTest::newRow("9.5 s") << qint64(9500) << "about 10 s";
        QTest::newRow("12 s") << qint64(12000) << "about 10 s";
        QTest::newRow("13 s") << qint64(13000) << "about 15 s";
        QTest::newRow("57 s") << qint64(57000) << "about 55 s";
        // 58 s rounds to 60 s, so the seconds step yields the minute form instead of "about 60 s".
        QTest::newRow("58 s") << qint64(58000) << "about 1 min";
        QTest::newRow("84 s") << qint64(84000) << "about 1 min 20 s";
        QTest::newRow("85 s") << qint64(85000) << "about 1 min 30 s";
        QTest::newRow("2 min") << qint64(120000) << "about 2 min";
        QTest::newRow("9 min 54 s") << qint64(594000) << "about 9 min 50 s";
        QTest::newRow("9 min 56 s") << qint64(596000) << "about 10 min";
        QTest::newRow("14 min 29 s") << qint64(869000) << "about 14 min";
        QTest::newRow("14 min 30 s") << qint64(870000) << "about 15 min";
        // 59 min 40 s rounds to 60 minutes, which is written as hours.
        QTest::newRow("59 min 40 s") << qint64(3580000) << "about 1 h";
        QTest::newRow("1 h 5 min") << qint64(3900000) << "about 1 h 5 min";
        QTest::newRow("26 h") << qint64(26 * 3600000LL) << "about 26 h";
    }

    void durationsRoundAsTheyGrow() {
        QFETCH(qint64, ms);
        QTEST(duration_text(ms), "text");
    }

    // Without an estimate the line is the percentage alone; with one, the rounded duration from
    // duration_text follows with " left", so 800 ms reads "a few seconds left".
    void theLineUnderTheBar_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<Left>("left");
        QTest::addColumn<QString>("line");
        QTest::newRow("no estimate yet") << 3 << Left{} << "3 %";
        QTest::newRow("the job's time left") << 42 << Left{80000} << "42 %, about 1 min 20 s left";
        QTest::newRow("almost done") << 99 << Left{800} << "99 %, a few seconds left";
        QTest::newRow("done") << 100 << Left{} << "100 %";
    }

    void theLineUnderTheBar() {
        QFETCH(int, percent);
        QFETCH(Left, left);
        QTEST(progress_line(percent, left), "line");
    }

    // The parts of a job and their weights: a picture's extraction weighs 1, its encoding as
    // much as its codec takes, the sound's extraction and reversal, the renaming and the
    // clearing a little each.
    void theJobsPartsInOrder_data() {
        using P = JobPart;
        // The weights the rows show: an extraction weighs one per picture, plus a twentieth of all
        // pictures for the sound when there is sound. An encoding weighs its pictures times the
        // codec factor, plus 0.03 per picture when it is one of several pieces. A renaming weighs
        // 0.002 per picture and a reversal 2. A join weighs 20 when the last flag is set and the
        // pictures times the codec factor otherwise.
        QTest::addColumn<ProgressFacts>("facts");
        QTest::addColumn<QVector<PartWeight>>("parts");
        // 1050 is the 1000 pictures plus the sound's 50, and 5500 is 1000 × 5.5.
        QTest::newRow("one piece, reversed sound, H.264")
            << ProgressFacts{{1000}, {1000}, true, true, 5.5, true}
            << QVector<PartWeight>{{P::Extraction, 0, 1050},
                                   {P::SoundReversal, 0, 2},
                                   {P::Renaming, 0, 2},
                                   {P::Encoding, 0, 5500},
                                   {P::Clearing, 0, 30}};
        // Without sound there is no reversal part and the extraction is the bare 1000. The
        // encoding is 2000 × 1.5 = 3000, counted on the second list of picture counts.
        QTest::newRow("one piece, no sound, slower motion")
            << ProgressFacts{{1000}, {2000}, false, false, 1.5, true}
            << QVector<PartWeight>{{P::Extraction, 0, 1000},
                                   {P::Renaming, 0, 2},
                                   {P::Encoding, 0, 3000},
                                   {P::Clearing, 0, 30}};
        // The sound is extracted and reversed with the first piece, for the whole segment;
        // each piece's images are removed once it is encoded; the join copies the pictures.
        QTest::newRow("two pieces, reversed sound")
            << ProgressFacts{{600, 400}, {600, 400}, true, true, 5.5, true}
            << QVector<PartWeight>{
                   {P::Extraction, 0, 650},     {P::SoundReversal, 0, 2}, {P::Renaming, 0, 1.2},
                   {P::Encoding, 0, 3300 + 18}, {P::Extraction, 1, 400},  {P::Renaming, 1, 0.8},
                   {P::Encoding, 1, 2200 + 12}, {P::Joining, 0, 20},      {P::Clearing, 0, 0.12}};
        // With the last flag false the join weighs 1000 × 2 = 2000 instead of 20.
        QTest::newRow("two pieces joined by encoding them again")
            << ProgressFacts{{600, 400}, {600, 400}, false, false, 2, false}
            << QVector<PartWeight>{{P::Extraction, 0, 600},     {P::Renaming, 0, 1.2},
                                   {P::Encoding, 0, 1200 + 18}, {P::Extraction, 1, 400},
                                   {P::Renaming, 1, 0.8},       {P::Encoding, 1, 800 + 12},
                                   {P::Joining, 0, 2000},       {P::Clearing, 0, 0.12}};
    }

    // Parts and pieces must match exactly and in order.
    void theJobsPartsInOrder() {
        QFETCH(ProgressFacts, facts);
        QFETCH(QVector<PartWeight>, parts);
        const QVector<PartWeight> found = job_parts(facts);
        QCOMPARE(found.size(), parts.size());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QCOMPARE(found[i].part, parts[i].part);
            QCOMPARE(found[i].piece, parts[i].piece);
            // Weights such as 1.2 and 0.8 are not exact in binary, so they are compared within
            // 1e-6 and not with ==.
            QVERIFY2(std::abs(found[i].weight - parts[i].weight) < 1e-6,
                     qPrintable(QString("part %1 weighs %2").arg(i).arg(found[i].weight)));
        }
    }

    // The bar is the weight done over the whole, rounded down: it reaches 100 only at the end,
    // and a part that is far behind another in time moves it as little.
    void theBarIsTheWholeJobs_data() {
        // These rows use the first job of theJobsPartsInOrder_data, whose weights total 1050 + 2 +
        // 2 + 5500 + 30 = 6584. Half the extraction is 525 / 6584 = 7.97 %, which is floored to 7.
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("percent");
        QTest::newRow("nothing done") << qsizetype(0) << 0.0 << 0;
        // The sound task ends at once: a twentieth of the extraction, not half the bar.
        QTest::newRow("the extraction half way") << qsizetype(0) << 0.5 << 7;
        // 1050 / 6584 = 15.9 %, floored to 15.
        QTest::newRow("the extraction done") << qsizetype(0) << 1.0 << 15;
        // Index 3 begun also counts the reversal and the renaming before it: 1054 / 6584 = 16.0 %.
        QTest::newRow("the encoding begun") << qsizetype(3) << 0.0 << 16;
        // 6554 / 6584 = 99.5 % is still floored to 99, so only the clearing can bring the bar to
        // 100.
        QTest::newRow("the encoding done") << qsizetype(3) << 1.0 << 99;
        QTest::newRow("the clearing done") << qsizetype(4) << 1.0 << 100;
        // An index past the last part counts as the whole job done.
        QTest::newRow("past the last part") << qsizetype(9) << 0.0 << 100;
    }

    void theBarIsTheWholeJobs() {
        QFETCH(qsizetype, index);
        QFETCH(double, fraction);
        // The facts are those of the first row of theJobsPartsInOrder_data.
        const QVector<PartWeight> parts = job_parts({{1000}, {1000}, true, true, 5.5, true});
        QTEST(job_percent(parts, index, fraction), "percent");
    }

    // The line follows the job's progress, is gone once the job ends, and leaves the stage
    // text and the bar where they were; a new stage keeps the bar.
    void theDialogShowsTheLineBetweenBarAndButton() {
        // The window fixture builds the dialog, and no progress has been set before the first
        // check, so the line starts empty.
        Windows w;
        Tbatchaudioc& d = *w.batchaudioc;
        d.show();
        QVERIFY(d.label_progress->text().isEmpty());
        d.ShowStage("Reverse Video Header......", true);
        d.SetProgress(42, Left{80000});
        QCOMPARE(d.progresstotal->value(), 42);
        QCOMPARE(d.label_progress->text(), QString("42 %, about 1 min 20 s left"));
        // A stage shown with false changes only the stage label: the bar value and the line stay
        // as SetProgress left them.
        d.ShowStage("Reverse Video Container......", false);
        QCOMPARE(d.progresstotal->value(), 42);
        QCOMPARE(d.label_progress->text(), QString("42 %, about 1 min 20 s left"));
        QCOMPARE(d.Label1->text(), QString("Reverse Video Container......"));
        QVERIFY(!d.Button1->isEnabled());
        // The clearing at the job's end takes the bar on from there, never back.
        const QString emptied = fixtures::temp_folder("emptied when the job ends");
        // Seven one-frame JPEGs give the clearing files to remove, so it moves the bar in steps
        // that are then checked.
        for (int i = 0; i < 7; ++i)
            fixtures::run_ffmpeg({"-f", "lavfi", "-i", "color=d=0.04", "-frames:v", "1",
                                  emptied + QString("/from%1.jpg").arg(i + 1)});
        // Every value the bar takes during EndJob is recorded in order.
        QList<int> positions;
        connect(d.progresstotal, &QProgressBar::valueChanged,
                [&positions](int value) { positions << value; });
        d.EndJob(emptied);
        QVERIFY(d.label_progress->text().isEmpty());
        QVERIFY(folder_is_empty(emptied));
        QVERIFY2(!positions.isEmpty() && positions.back() == 100,
                 qPrintable(QString::number(positions.value(positions.size() - 1))));
        // The bar must never step back and must start above the 42 it held before the clearing.
        QVERIFY(std::is_sorted(positions.begin(), positions.end()));
        QVERIFY(positions.front() > 42);

        const QRect bar = d.progresstotal->geometry(), line = d.label_progress->geometry(),
                    button = d.Button1->geometry();
        // The stage label, the bar and the line keep fixed places, and the line fits between the
        // bar and the button inside the dialog.
        QCOMPARE(d.Label1->geometry().topLeft(), QPoint(12, 8));
        QCOMPARE(bar, QRect(12, 28, 324, 18));
        QVERIFY(line.top() >= bar.bottom() && line.bottom() < button.top());
        QVERIFY(d.rect().contains(line) && d.rect().contains(button));
        d.hide();
    }
};

QTEST_MAIN(ProgressTest)
#include "test_progress.moc"
