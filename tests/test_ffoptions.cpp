// The table of the `ffmpeg` program's own options against the installed `ffmpeg`: the options
// its help lists, and whether each takes a value, as the program itself reads its command
// line. A newer FFmpeg that adds an option or reads one differently fails here, before an
// option text is split the wrong way.
#include "fixtures.h"

#include "platform/ffmpeg/ffoptions.h"

#include <QProcess>
#include <QSet>
#include <QTest>

namespace {

struct Run {
    QString errors; // what ffmpeg said on its error output
};

// Runs `ffmpeg -hide_banner ARGS` for every argument list, a few at a time, in `folder`
// (where "-report" writes its file).
QList<Run> run_all(const QList<QStringList>& argLists, const QString& folder) {
    QList<Run> runs(argLists.size());
    constexpr qsizetype at_once = 4;
    for (qsizetype first = 0; first < argLists.size(); first += at_once) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (qsizetype i = first; i < std::min(first + at_once, argLists.size()); ++i) {
            auto p = std::make_unique<QProcess>();
            p->setWorkingDirectory(folder);
            p->setStandardInputFile(QProcess::nullDevice());
            p->start("ffmpeg", QStringList{"-hide_banner"} + argLists[i]);
            running.push_back(std::move(p));
        }
        for (size_t k = 0; k < running.size(); ++k) {
            QProcess& p = *running[k];
            if (!p.waitForFinished(60000))
                qFatal("ffmpeg %s did not end", qPrintable(argLists[first + k].join(' ')));
            runs[first + k].errors = QString::fromUtf8(p.readAllStandardError());
        }
    }
    return runs;
}

// The options of the program itself in `ffmpeg -h full`: the lines "-name ..." before the
// first codec's or format's options, without those that only print information and end.
QStringList listed_options() {
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-h", "full"});
    if (!p.waitForFinished(60000))
        qFatal("ffmpeg -h full did not end");
    QStringList names;
    bool informationOnly = false;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.endsWith("AVOptions:"))
            break;
        if (!line.isEmpty() && !line.startsWith(u'-') && !line.startsWith(u' ') &&
            line.endsWith(u':'))
            informationOnly = line.startsWith("Print help");
        else if (line.startsWith(u'-') && !informationOnly)
            names << line.mid(1, line.indexOf(u' ') - 1);
    }
    return names;
}

QString name_of(const ffoptions::ProgramOption& o) {
    return QString::fromLatin1(o.name.data(), qsizetype(o.name.size()));
}

} // namespace

class FfoptionsTest : public QObject {
    Q_OBJECT
    QString folder;

  private slots:
    void initTestCase() { folder = fixtures::temp_folder("ffoptions"); }

    void theTableHoldsTheOptionsTheHelpLists() {
        const QStringList listed = listed_options();
        QVERIFY(listed.size() > 100);
        QSet<QString> inTable;
        for (const ffoptions::ProgramOption& o : ffoptions::program_options())
            inTable << name_of(o);
        const QSet<QString> inHelp(listed.begin(), listed.end());
        QStringList missing = QStringList(inHelp.begin(), inHelp.end()), unknown;
        missing.removeIf([&](const QString& n) { return inTable.contains(n); });
        for (const QString& n : inTable)
            if (!inHelp.contains(n))
                unknown << n;
        missing.sort();
        unknown.sort();
        QVERIFY2(missing.isEmpty(), qPrintable("not in the table: " + missing.join(", ")));
        QVERIFY2(unknown.isEmpty(), qPrintable("not in ffmpeg's help: " + unknown.join(", ")));
        QCOMPARE(inTable.size(), qsizetype(ffoptions::program_options().size()));
    }

    // Given last, an option that takes a value lacks it; a flag is simply taken.
    void eachOptionTakesAValueAsFfmpegReadsIt() {
        const auto options = ffoptions::program_options();
        QList<QStringList> argLists;
        for (const ffoptions::ProgramOption& o : options)
            argLists << QStringList{"-" + name_of(o)};
        const QList<Run> runs = run_all(argLists, folder);
        QStringList wrong;
        for (size_t i = 0; i < options.size(); ++i) {
            const QString name = name_of(options[i]);
            const QString& said = runs[qsizetype(i)].errors;
            const bool asksForValue =
                said.contains(QString("Missing argument for option '%1'").arg(name));
            if (said.contains("Unrecognized option") || asksForValue != options[i].takesValue)
                wrong << name + ": " + said.trimmed().section(u'\n', 0, 0);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
    }

    // "-no" + name turns a boolean option off.
    void theBooleanOptionsTurnOffWithNo() {
        QStringList booleans;
        for (const ffoptions::ProgramOption& o : ffoptions::program_options())
            if (o.boolean)
                booleans << "-no" + name_of(o);
        QVERIFY(booleans.size() > 20);
        const QList<Run> runs = run_all({booleans}, folder);
        QVERIFY2(!runs[0].errors.contains("Unrecognized option"), qPrintable(runs[0].errors));
        QVERIFY2(!runs[0].errors.contains("Missing argument"), qPrintable(runs[0].errors));
    }
};

QTEST_MAIN(FfoptionsTest)
#include "test_ffoptions.moc"
