/*
 * Checks the shared helpers with Qt's data-driven tests: each `_data` slot fills a table of named
 * rows, and its partner slot fetches one row at a time and compares the helper's result with the
 * expected column. The helpers covered are half-to-even rounding, microsecond timecode text,
 * fitting one rectangle inside another, a lossless byte-to-text mapping for file names, and the
 * naming of work-folder entries together with which work folder owns a path. No state is shared
 * between slots, and each row stands alone.
 */
#include "common/file_name_rules.h"
#include "common/helpers_rules.h"
#include "common/work_folder_rules.h"

#include <QTest>
#include <cmath>

class TestRulesCommon : public QObject {
    Q_OBJECT

  private slots:
    void roundEven_data();
    void roundEven();
    void roundEvenExtended();
    void timecodeText_data();
    void timecodeText();
    void fitRect_data();
    void fitRect();
    void fileNamesKeepTheirBytes_data();
    void fileNamesKeepTheirBytes();
    void workFolderEntries_data();
    void workFolderEntries();
    void ownerHolding_data();
    void ownerHolding();
};

void TestRulesCommon::roundEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    // Ties go to the even neighbour in both signs: 0.5 and -0.5 both give 0, and 66.5 gives 66
    // rather than 67. A NaN input is expected to come back as 0.
    QTest::newRow("half to even below") << 0.5 << qint64(0);
    QTest::newRow("half to even above") << 1.5 << qint64(2);
    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("66.5") << 66.5 << qint64(66);
    QTest::newRow("-0.5") << -0.5 << qint64(0);
    QTest::newRow("-1.5") << -1.5 << qint64(-2);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("below half") << 299.49 << qint64(299);
    QTest::newRow("above half") << 299.7 << qint64(300);
    QTest::newRow("not a number") << std::nan("") << qint64(0);
}

void TestRulesCommon::roundEven() {
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(round_even(value), expected);
}

void TestRulesCommon::roundEvenExtended() {
    QCOMPARE(round_even_extended(2.5L), 2);
    QCOMPARE(round_even_extended(3.5L), 4);
    // A tie that only the 64-bit mantissa can hold: 2^53 + 0.5.
    QCOMPARE(round_even_extended(9007199254740992.5L), 9007199254740992LL);
    // One above the previous tie, 2^53 + 1.5 lies between two integers and goes up to the even
    // one, 2^53 + 2.
    QCOMPARE(round_even_extended(9007199254740993.5L), 9007199254740994LL);
}

void TestRulesCommon::timecodeText_data() {
    QTest::addColumn<qint64>("microseconds");
    QTest::addColumn<QString>("expected");
    // 3 723 004 000 µs is 3723.004 s, split as 1 h, 2 min, 3 s and 4 ms. Only milliseconds are
    // shown, so 999 999 µs drops its last three digits rather than rounding up to a second.
    QTest::newRow("all fields") << qint64(3723004000) << "01:02:03.004";
    QTest::newRow("milliseconds truncated") << qint64(999999) << "00:00:00.999";
    QTest::newRow("zero") << qint64(0) << "00:00:00.000";
    QTest::newRow("100 hours, not modulo 24") << qint64(360000000000) << "100:00:00.000";
    // A negative time carries its sign into each field that is not zero: -1 500 000 µs shows as
    // -01 seconds and -500 milliseconds.
    QTest::newRow("negative, each field signed") << qint64(-1500000) << "00:00:-01.-500";
    QTest::newRow("half a second") << qint64(5005000) << "00:00:05.005";
    QTest::newRow("59:59.999") << qint64(3599999999) << "00:59:59.999";
}

void TestRulesCommon::timecodeText() {
    QFETCH(qint64, microseconds);
    QFETCH(QString, expected);
    QCOMPARE(timecode_text(microseconds), expected);
}

// Registering Edges with the meta-type system lets it serve as a QTest column type; the same holds
// for WorkEntry below.
Q_DECLARE_METATYPE(Edges)

void TestRulesCommon::fitRect_data() {
    QTest::addColumn<Edges>("source");
    QTest::addColumn<Edges>("dest");
    QTest::addColumn<Edges>("expected");
    // All rows but the last fit into a 356 x 188 box at the origin. The scaled picture keeps the
    // source's aspect and touches the box on one axis; on the other axis the leftover is halved,
    // rounded half to even, and taken from both sides. For 720 x 576 the width is 720 x 188 / 576
    // = 235, leaving 121, so the margin 60.5 rounds to 60 and the right edge is 356 - 60 = 296,
    // one wider than 60 + 235.
    const Edges preview{0, 0, 356, 188};
    QTest::newRow("640x360") << Edges{0, 0, 640, 360} << preview << Edges{11, 0, 345, 188};
    QTest::newRow("640x480") << Edges{0, 0, 640, 480} << preview << Edges{53, 0, 303, 188};
    QTest::newRow("720x576, margin 60.5 to 60")
        << Edges{0, 0, 720, 576} << preview << Edges{60, 0, 296, 188};
    QTest::newRow("same size") << Edges{0, 0, 356, 188} << preview << preview;
    // 1920 x 800 is wider than the box, so the height is fitted instead: 356 x 800 / 1920 ≈ 148.3,
    // and the leftover of about 39.7 halves to 19.8 and rounds to 20, giving rows 20 to 168.
    QTest::newRow("wide source: bars above and below")
        << Edges{0, 0, 1920, 800} << preview << Edges{0, 20, 356, 168};
    QTest::newRow("destination not at the origin")
        << Edges{0, 0, 640, 480} << Edges{10, 20, 366, 208} << Edges{63, 20, 313, 208};
}

void TestRulesCommon::fitRect() {
    QFETCH(Edges, source);
    QFETCH(Edges, dest);
    QFETCH(Edges, expected);
    const Edges result = fit_rect(source, dest);
    QVERIFY2(result == expected, qPrintable(QStringLiteral("(%1, %2, %3, %4)")
                                                .arg(result.left)
                                                .arg(result.top)
                                                .arg(result.right)
                                                .arg(result.bottom)));
}

void TestRulesCommon::fileNamesKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isText");
    // Builds the expected text for a byte that is not part of valid UTF-8: it becomes the single
    // code unit U+DC00 plus the byte's value, a lone low surrogate, so it can be turned back into
    // the same byte.
    const auto escaped = [](uchar byte) { return QString(QChar(char16_t(0xDC00 + byte))); };
    QTest::newRow("ASCII") << QByteArray("/v/clip.mp4") << "/v/clip.mp4" << true;
    QTest::newRow("UTF-8 letters")
        << QByteArray("/v/\xc3\xbc \xe2\x82\xac.mkv") << QString::fromUtf8("/v/ü €.mkv") << true;
    // A valid four-byte sequence becomes a surrogate pair whose low half can fall inside U+DC00 to
    // U+DCFF, so the reverse mapping may treat only unpaired low surrogates as escaped bytes.
    QTest::newRow("a letter beyond the first plane, whose low half lies in the escapes' range")
        << QByteArray("/v/\xf0\x9f\x92\xa9.mp4") << QString::fromUtf8("/v/💩.mp4") << true;
    QTest::newRow("a byte that begins nothing")
        << QByteArray("bad\xff.mp4") << "bad" + escaped(0xff) + ".mp4" << false;
    QTest::newRow("Latin-1 between UTF-8 letters")
        << QByteArray("\xc3\xa9t\xe9\xc3\xa9") << "ét" + escaped(0xe9) + "é" << false;
    QTest::newRow("a sequence cut short at the end")
        << QByteArray("a\xe2\x82") << "a" + escaped(0xe2) + escaped(0x82) << false;
    // Overlong forms, encoded surrogates and code points past U+10FFFF are refused as UTF-8, and
    // every byte of a refused sequence is escaped on its own.
    QTest::newRow("an overlong slash")
        << QByteArray("\xc0\xaf") << escaped(0xc0) + escaped(0xaf) << false;
    QTest::newRow("an encoded surrogate")
        << QByteArray("\xed\xb3\xbf") << escaped(0xed) + escaped(0xb3) + escaped(0xbf) << false;
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80")
        << escaped(0xf4) + escaped(0x90) + escaped(0x80) + escaped(0x80) << false;
    QTest::newRow("an escape right after a letter beyond the first plane")
        << QByteArray("\xf0\x9f\x92\xa9\xa9") << QString::fromUtf8("💩") + escaped(0xa9) << false;
    QTest::newRow("empty") << QByteArray() << "" << true;
}

void TestRulesCommon::fileNamesKeepTheirBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, isText);
    QCOMPARE(name_from_bytes(bytes), text);
    QCOMPARE(bytes_of_name(text), bytes);
    QCOMPARE(is_text_name(bytes), isText);
    // Only for names that are text does the mapping have to agree with Qt's own UTF-8 decoding.
    if (isText)
        QCOMPARE(text, QString::fromUtf8(bytes));
}

Q_DECLARE_METATYPE(WorkEntry)

void TestRulesCommon::workFolderEntries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<WorkEntry>("kind");
    QTest::addColumn<QString>("owner");
    // Checks, inside the data slot, that the process number and the token are joined with a
    // hyphen, the form every row below uses as the owner.
    QCOMPARE(own_folder_name(4242, "a1b2c3d4"), QString("4242-a1b2c3d4"));
    // A work entry is the owner's name alone, or followed by .lock, .output, .output.new or
    // .names. Any other suffix, capitals, a shorter token, a missing or zero-led process number,
    // or a leading dot makes it an ordinary file with an empty owner.
    QTest::newRow("work folder") << "4242-a1b2c3d4" << WorkEntry::Folder << "4242-a1b2c3d4";
    QTest::newRow("lock") << "4242-a1b2c3d4.lock" << WorkEntry::Lock << "4242-a1b2c3d4";
    QTest::newRow("record") << "4242-a1b2c3d4.output" << WorkEntry::Record << "4242-a1b2c3d4";
    QTest::newRow("record being written")
        << "4242-a1b2c3d4.output.new" << WorkEntry::RecordWriting << "4242-a1b2c3d4";
    QTest::newRow("names") << "4242-a1b2c3d4.names" << WorkEntry::Names << "4242-a1b2c3d4";
    QTest::newRow("a user's file with a work folder's name")
        << "4242-a1b2c3d4.mp4" << WorkEntry::None << "";
    QTest::newRow("capitals in the token") << "4242-A1B2C3D4" << WorkEntry::None << "";
    QTest::newRow("token too short") << "4242-a1b2c3" << WorkEntry::None << "";
    QTest::newRow("no process number") << "-a1b2c3d4" << WorkEntry::None << "";
    QTest::newRow("a leading zero") << "0042-a1b2c3d4" << WorkEntry::None << "";
    QTest::newRow("the files of the old single work folder") << "to1.jpg" << WorkEntry::None << "";
    QTest::newRow("hidden") << ".4242-a1b2c3d4" << WorkEntry::None << "";
}

void TestRulesCommon::workFolderEntries() {
    QFETCH(QString, name);
    QFETCH(WorkEntry, kind);
    QFETCH(QString, owner);
    QString found;
    QCOMPARE(work_entry_kind(name, &found), kind);
    QCOMPARE(found, owner);
    // For each recognised kind, building the name back from the owner and the kind must give the
    // exact name that was parsed.
    if (kind != WorkEntry::None)
        QCOMPARE(work_entry_name(owner, kind), name);
}

void TestRulesCommon::ownerHolding_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("owner");
    // Only the first path component below the root decides: a work folder, its lock or its names
    // folder makes that owner hold everything beneath it.
    const QString root = "/c/tolvane/tmp";
    QTest::newRow("a file in a work folder") << root + "/4242-a1b2c3d4/clip.mp4"
                                             << "4242-a1b2c3d4";
    QTest::newRow("deeper") << root + "/4242-a1b2c3d4/a/b/clip.mp4"
                            << "4242-a1b2c3d4";
    QTest::newRow("the work folder itself") << root + "/4242-a1b2c3d4"
                                            << "4242-a1b2c3d4";
    QTest::newRow("its lock") << root + "/4242-a1b2c3d4.lock"
                              << "4242-a1b2c3d4";
    QTest::newRow("in its folder of names") << root + "/4242-a1b2c3d4.names/1/clip.mp4"
                                            << "4242-a1b2c3d4";
    QTest::newRow("a user's file in the root") << root + "/notes.txt"
                                               << "";
    QTest::newRow("in a user's folder in the root") << root + "/4242-A1B2C3D4/clip.mp4"
                                                    << "";
    QTest::newRow("the root") << root << "";
    QTest::newRow("outside") << "/home/me/4242-a1b2c3d4/clip.mp4"
                             << "";
    // The root is matched as a whole component, so tmp2 is not inside tmp.
    QTest::newRow("a sibling of the root sharing its start")
        << "/c/tolvane/tmp2/4242-a1b2c3d4/clip.mp4"
        << "";
}

void TestRulesCommon::ownerHolding() {
    QFETCH(QString, path);
    QFETCH(QString, owner);
    QCOMPARE(owner_holding(path, "/c/tolvane/tmp"), owner);
}

// Builds main without creating an application object, which these plain functions do not need.
QTEST_APPLESS_MAIN(TestRulesCommon)
#include "test_rules_common.moc"
