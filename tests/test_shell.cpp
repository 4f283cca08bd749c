// Start-up, the main window as it first shows and keeps, its captions, the About dialog,
// dropped files, the source's path and where the file dialogs open.
#include "fixtures.h"
#include "window_fixture.h"

#include "app/help_page.h"
#include "app/start_folder_rules.h"
#include "common/helpers.h"
#include "common/program.h"
#include "platform/ffmpeg/fflibrary.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"
#include "source/loading_rules.h"

#include <QCheckBox>
#include <QDate>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

namespace {

// A stand-in `ffmpeg` that only answers -version.
QString fake_ffmpeg_folder(const QString& name) {
    // Writes a shell script named ffmpeg into a temp folder. It prints one version line and exits
    // with 0, and the folder is returned so a test can put it at the head of PATH.
    const QString folder = fixtures::temp_folder(name);
    QFile script(folder + "/ffmpeg");
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\necho 'ffmpeg version stand-in'\nexit 0\n");
    script.close();
    // Without the owner's execute bit, the script could not be run as a program found through
    // PATH.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

// Swaps PATH for one scope: the constructor sets it and the destructor restores the saved value.
// Both call fflibrary::Unload, so whatever was loaded under the previous PATH is dropped before
// the next window looks for ffmpeg again.
struct PathOverride {
    // The member initializer runs before the constructor body overwrites PATH, so this holds the
    // caller's value for the destructor.
    QByteArray saved = qgetenv("PATH");
    explicit PathOverride(const QString& path) {
        qputenv("PATH", path.toLocal8Bit());
        fflibrary::Unload();
    }
    ~PathOverride() {
        qputenv("PATH", saved);
        fflibrary::Unload();
    }
};

// Receives the addresses the program asks the desktop to open.
class Opened : public QObject {
    Q_OBJECT
  public:
    // Every URL handed to open, in order. Tests compare the whole list, so an extra or repeated
    // open fails them.
    QList<QUrl> urls;
  public slots:
    // QDesktopServices::setUrlHandler calls this slot by the name given as a string, so the two
    // must match.
    void open(const QUrl& url) { urls << url; }
};

// Creates the parent folders first, then an empty file. The temporary QFile is destroyed at the
// end of the statement, which closes it.
void make_file(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile(path).open(QIODevice::WriteOnly);
}

// Sends the drag-enter event before the drop, as a real drag does, so a widget that accepts in its
// dragEnterEvent sees that event first. Both events are sent at (50, 50) with a copy action.
void drop(QWidget* target, const QStringList& paths) {
    // Lives on the stack for the whole call. Both events only point at it, so it must outlive
    // them.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Most tests build their own Windows fixture, so the main window, its dialogs and the scripted
// dialog service start fresh each time. Tests that change PATH or HOME put them back through a
// scoped object before returning.
class ShellTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once, before the first test function.
    void initTestCase() { use_test_folders(); }

    // An empty temp folder as PATH leaves no ffmpeg to find. The fixture must report that no
    // window was created and exactly one captionless error message, and the main window must stay
    // hidden.
    void withoutFfmpegTheProgramEndsBeforeItsWindowShows() {
        PathOverride path(fixtures::temp_folder("empty-path"));
        Windows w;
        QVERIFY(!w.created);
        QCOMPARE(w.dialogs.messages.size(), 1);
        QCOMPARE(w.dialogs.messages[0].text, QString("load DLL error!"));
        QCOMPARE(w.dialogs.messages[0].caption, QString());
        QCOMPARE(w.dialogs.messages[0].icon, MessageIcon::Error);
        QVERIFY(!w.main->isVisible());
    }

    void theSystemFfmpegComesFirst() {
        const QString folder = fake_ffmpeg_folder("system-ff");
        // The folder goes ahead of the existing PATH. library_folder is expected with a trailing
        // slash, e.g. ".../system-ff/", and the program path is that folder plus "ffmpeg".
        PathOverride path(folder + ":" + QString::fromLocal8Bit(qgetenv("PATH")));
        Windows w;
        QVERIFY(w.created);
        QCOMPARE(w.main->library_folder, folder + "/");
        QCOMPARE(fflibrary::ffmpegProgram(), folder + "/ffmpeg");
    }

    void theProgramFolderServesWhenThereIsNoSystemFfmpeg() {
        // Links the ffmpeg found on the real PATH into redist/ff beside the test binary. An empty
        // PATH then leaves only that copy to serve.
        const QString redist = QCoreApplication::applicationDirPath() + "/redist/ff";
        QDir().mkpath(redist);
        // A link left by an earlier run would make QFile::link fail, so any old one is removed
        // first.
        QFile::remove(redist + "/ffmpeg");
        // findExecutable runs before the PathOverride below, so it still searches the real PATH.
        QVERIFY(QFile::link(QStandardPaths::findExecutable("ffmpeg"), redist + "/ffmpeg"));
        {
            PathOverride path(fixtures::temp_folder("empty-path"));
            Windows w;
            QVERIFY(w.created);
            QVERIFY(w.dialogs.messages.isEmpty());
        }
        // Runs after the inner scope has restored PATH and destroyed the window, and leaves the
        // program folder without redist for the tests that follow.
        QDir(QCoreApplication::applicationDirPath() + "/redist").removeRecursively();
    }

    // Checks the window as created and never shown. label_fromvideo starts as 29 spaces, the same
    // text theDialogsStartFolder and aDropOnADialogDoesNothing treat as "nothing loaded".
    void theWindowStartsInItsInitialState() {
        Windows w;
        QVERIFY(w.created);
        Tmain& m = *w.main;
        QCOMPARE(m.windowTitle(), QString("Tolvane V3.9.5"));
        QCOMPARE(m.centralWidget()->size(), QSize(765, 617));
        QCOMPARE(m.BitBtn2->geometry(), QRect(14, 6, 159, 35));
        QCOMPARE(m.BitBtn1->text(), QString("  Reverse"));
        QCOMPARE(m.Image_start->geometry(), QRect(14, 47, 356, 188));
        QCOMPARE(m.image_end->geometry(), QRect(393, 47, 356, 188));
        // With no video loaded, a pixel inside the start picture's canvas must be black.
        QCOMPARE(m.Image_start->Canvas().toImage().pixel(100, 100), qRgb(0, 0, 0));
        QCOMPARE(m.split_group->title(), QString("Cut    "));
        QCOMPARE(m.split_begin->Value(), 0);
        // Before any load, split_end sits at its maximum of 100 while total_frames is still 0.
        QCOMPARE(m.split_end->Value(), 100);
        QCOMPARE(m.split_end->MaxValue(), 100);
        QCOMPARE(m.Label_begintime->text(), QString("Start 00:00:00.000"));
        QCOMPARE(m.label_totaltime->text(), QString("<< 00:00:00.000"));
        QCOMPARE(m.label_totalframe->text(), QString("Frame 0 >>"));
        QCOMPARE(m.Label_endtime->text(), QString("End 00:00:00.000"));
        QCOMPARE(m.label_fromvideo->text(), QString(29, ' '));
        QVERIFY(m.radio_originalaudio->isChecked());
        QVERIFY(!m.edit_otheraudio->isEnabled() && !m.bt_otheraudio->isEnabled());
        QVERIFY(!m.ck_changevolume->isChecked() && !m.spin_volume->isEnabled());
        QCOMPARE(m.spin_volume->Value(), 100);
        QCOMPARE(m.spin_motion->Text(), QString("100"));
        QCOMPARE(m.spin_tempo->Text(), QString("100"));
        QVERIFY(m.radio_original2->isChecked());
        QCOMPARE(m.EdCustomWidth2->Value(), 2);
        QVERIFY(!m.EdCustomWidth2->isEnabled());
        QVERIFY(m.cb_proportion2->isChecked() && !m.cb_proportion2->isEnabled());
        QVERIFY(m.cb_pad->isChecked() && !m.cb_pad->isEnabled());
        QVERIFY(!m.bt_setcrop->isEnabled());
        QVERIFY(m.video_duration == 0 && m.total_frames == 0 && m.frame_bitmap.isNull());

        // The captions as they read, without the marks of their keyboard letters.
        const auto shown = [](const QAction* a) { return QString(a->text()).remove(u'&'); };
        // Flattens the menus into one list: each top-level caption is followed by its items, and
        // each separator is recorded as "-".
        QStringList menus;
        for (QAction* a : m.menuBar()->actions()) {
            menus << shown(a);
            for (QAction* item : a->menu()->actions())
                menus << (item->isSeparator() ? "-" : shown(item));
        }
        // No blanks around the captions: screen readers read them.
        QCOMPARE(menus, (QStringList{"File", "Load Video File", "Reverse", "-", "Exit", "Help",
                                     "Help Contents", "-", "About"}));
        // The F1 key opens help, and the same key is used through the key click in
        // aBrowserThatCannotStartIsReported.
        QCOMPARE(m.HelpContents1->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(m.Open1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(m.Exit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    // A corner drag or a maximise leaves the window as it is.
    void theWindowKeepsItsSize() {
        Windows w;
        Tmain& m = *w.main;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        const QSize size = m.size();
        // Fixing both the minimum and the maximum to the shown size is what makes the window
        // refuse the resize below. The maximise button is gone while minimise stays.
        QCOMPARE(m.minimumSize(), size);
        QCOMPARE(m.maximumSize(), size);
        QVERIFY(!m.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(m.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        // A request larger than the maximum size is clamped, so the size stays unchanged.
        m.resize(1100, 900);
        QCOMPARE(m.size(), size);
        // The central widget sits directly under the menu bar and keeps its designed 765 by 617.
        QCOMPARE(m.centralWidget()->geometry(),
                 QRect(QPoint(0, m.menuBar()->height()), QSize(765, 617)));
    }

    // The progress and crop dialogs have no caption, and the window manager is not given the
    // program's name in its place; neither are the messages without a caption.
    void windowsWithoutACaptionShowNone() {
        // Both dialogs must show a blank title. Two captionless messages then follow: one from
        // loading a path that is not a video, one from the end-of-job timer.
        Windows w;
        for (const QWidget* window :
             {static_cast<QWidget*>(w.batchaudioc.get()), static_cast<QWidget*>(w.setcrop.get())})
            QVERIFY2(shown_title(*window).trimmed().isEmpty(), qPrintable(shown_title(*window)));
        w.main->load_videofile(fixtures::temp_folder("captions") + "/notes.txt");
        w.main->timer_endmsgTimer();
        QCOMPARE(w.dialogs.texts(),
                 (QStringList{"Please load video file", "Process is finished!"}));
        for (const ScriptedDialogService::Message& message : w.dialogs.messages) {
            QCOMPARE(message.caption, QString());
            // window_title of an empty caption must be whitespace only, not an empty string.
            QVERIFY(window_title(message.caption).trimmed().isEmpty());
            QVERIFY(!window_title(message.caption).isEmpty());
        }
    }

    // The notice line must end with the current year and carry PROGRAM_VERSION. Each label's size
    // hint must fit its width, so no text is cut off in the fixed 395 by 132 dialog.
    void theAboutDialogCarriesTheCurrentYear() {
        Windows w;
        w.about->show();
        QVERIFY(w.about->NoticeLine->text().endsWith(QString::number(QDate::currentDate().year())));
        QCOMPARE(w.about->size(), QSize(395, 132));
        for (QLabel* line : w.about->findChildren<QLabel*>())
            QVERIFY2(line->sizeHint().width() <= line->width(), qPrintable(line->text()));
        QVERIFY(w.about->NoticeLine->text().contains(PROGRAM_VERSION));
        // Escape must hide the dialog.
        QTest::keyClick(w.about.get(), Qt::Key_Escape);
        QVERIFY(!w.about->isVisible());
    }

    void theWindowHasTheProgramsIcon() {
        Windows w;
        const QImage icon = w.main->windowIcon().pixmap(64, 64).toImage();
        QCOMPARE(icon.size(), QSize(64, 64));
        // The picture installed in the icon theme: an arrow on a purple ground.
        QCOMPARE(icon.pixelColor(32, 5).name(), QString("#4a1a78"));
        QCOMPARE(icon.pixelColor(44, 32).name(), QString("#f2c94c"));
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0); // rounded corners
    }

    // Rows cover the installed share folder and the docs folder beside the binary. They also cover
    // which wins when both exist, and a page found only under share/doc, which is not searched.
    void theHelpPageIsFoundBesideTheProgram_data() {
        QTest::addColumn<QStringList>("files"); // under the row's folder
        QTest::addColumn<QString>("found");     // empty: none
        QTest::newRow("installed")
            << QStringList{"usr/share/tolvane/help.html"} << "usr/share/tolvane/help.html";
        QTest::newRow("build folder")
            << QStringList{"usr/bin/docs/help.html"} << "usr/bin/docs/help.html";
        QTest::newRow("installed comes first")
            << QStringList{"usr/bin/docs/help.html", "usr/share/tolvane/help.html"}
            << "usr/share/tolvane/help.html";
        QTest::newRow("only where Debian keeps documentation")
            << QStringList{"usr/share/doc/tolvane/help.html"} << "";
        QTest::newRow("nowhere") << QStringList{} << "";
    }

    void theHelpPageIsFoundBesideTheProgram() {
        QFETCH(QStringList, files);
        QFETCH(QString, found);
        // The row's data tag names the root, so rows never share files. Removing it first clears
        // anything left by an earlier run.
        const QString root = fixtures::temp_folder("help/" + QString(QTest::currentDataTag()));
        QDir(root).removeRecursively();
        // The program folder is root/usr/bin. Expected pages sit inside it under docs, or beside
        // it under usr/share.
        QDir().mkpath(root + "/usr/bin");
        for (const QString& file : files)
            make_file(root + "/" + file);
        // The installation moved to a folder of another name finds the page all the same.
        const QString program = root + "/usr/bin";
        QCOMPARE(find_help_page(program), found.isEmpty() ? QString() : root + "/" + found);
        // Whatever files the row creates, the missing-page text names the installed location under
        // the same root.
        QCOMPARE(missing_help_page_text(program),
                 "The help page cannot be found: it belongs at " + root +
                     "/usr/share/tolvane/help.html. Please reinstall Tolvane.");
    }

    // F1's action must hand the desktop a file URL for docs/help.html beside the test binary, and
    // must show no message.
    void helpOpensThePageOfTheBuildFolder() {
        Windows w;
        Opened opened;
        // Without xdg-open the toolkit's own ways are taken.
        PathOverride path(fixtures::temp_folder("no-xdg-open"));
        // The handler takes over opening file URLs, so no browser starts and opened records the
        // request. It is removed right after the trigger.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        w.main->HelpContents1->trigger();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(
                                  QCoreApplication::applicationDirPath() + "/docs/help.html")});
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // xdg-open is run with the page; when it ends with an error (3: no browser to start), the
    // user is told, with what it said.
    void aBrowserThatCannotStartIsReported_data() {
        // Exit code 3 gives the no-browser reason, 4 a general failure, and 0 no message at all.
        // The F1 text names the page file; the About text names the home page.
        QTest::addColumn<bool>("about"); // the About dialog's link, else F1
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // its start; none expected when empty
        const QString help = "No web browser could be started to show the help page " +
                             QCoreApplication::applicationDirPath() + "/docs/help.html.";
        const QString home = "No web browser could be started to show the page " + HOME_PAGE + ".";
        const QString noProgram = "xdg-open found no program to show the page";
        QTest::newRow("F1, shown") << false << 0 << QString();
        QTest::newRow("F1, no browser") << false << 3 << help + "\n\n" + noProgram;
        QTest::newRow("F1, failed")
            << false << 4 << help + "\n\nThe web browser could not show the page.";
        QTest::newRow("About link, shown") << true << 0 << QString();
        QTest::newRow("About link, no browser") << true << 3 << home + "\n\n" + noProgram;
    }

    // Writes an xdg-open script into a folder per exit code. The script records its first argument
    // in the file "opened", prints one line to stderr and exits with the row's code.
    void aBrowserThatCannotStartIsReported() {
        QFETCH(bool, about);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString folder = fixtures::temp_folder("xdg-open-" + QString::number(exitCode));
        // Removed first, so the QTRY below waits for this run's call rather than for a file left
        // from before.
        QFile::remove(folder + "/opened");
        QFile script(folder + "/xdg-open");
        QVERIFY(script.open(QIODevice::WriteOnly));
        // %s and \\n are left for printf inside the script. Only %1 is filled by QString::arg,
        // with the exit code.
        script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$(dirname \"$0\")/opened\"\n"
                             "echo 'xdg-open: no method available for opening' >&2\nexit %1\n")
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Windows w;
        w.main->show();
        // PATH changes after the window exists. The script's folder comes first, so this xdg-open
        // is found before any system one.
        PathOverride path(folder + ":" + QString::fromLocal8Bit(qgetenv("PATH")));
        if (about) {
            // Emitting linkActivated has the effect of a click on the About dialog's link.
            emit w.about->LinkLine->linkActivated(HOME_PAGE);
        } else {
            // The key click reaches the F1 shortcut only once the window is active.
            QVERIFY(QTest::qWaitForWindowActive(w.main.get()));
            QTest::keyClick(w.main.get(), Qt::Key_F1);
        }
        // xdg-open runs as another process, so the file appears later; QTRY polls until it does or
        // times out.
        QTRY_VERIFY(QFile::exists(folder + "/opened"));
        QFile opened(folder + "/opened");
        QVERIFY(opened.open(QIODevice::ReadOnly));
        const QString page =
            about ? HOME_PAGE
                  : QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/docs/help.html")
                        .toString();
        QCOMPARE(QString::fromUtf8(opened.readAll()).trimmed(), page);
        if (message.isEmpty()) {
            // Time for a message that should not come.
            QTest::qWait(300);
            QVERIFY(w.dialogs.messages.isEmpty());
            return;
        }
        // The message can only follow the end of the process, so this waits for it.
        QTRY_COMPARE(w.dialogs.messages.size(), 1);
        const ScriptedDialogService::Message shown = w.dialogs.messages.front();
        // The message starts with the row's text and ends with what the script wrote to stderr.
        QVERIFY2(shown.text.startsWith(message), qPrintable(shown.text));
        QVERIFY(shown.text.endsWith("xdg-open: no method available for opening"));
        QCOMPARE(shown.icon, MessageIcon::Error);
    }

    // "Open With" in a file manager offers the program for every container it loads.
    void theDesktopEntryOpensEveryLoadedContainer() {
        // The source-folder macro is a string literal, so the adjacent literals join into one
        // path.
        QFile file(TOLVANE_SOURCE_DIR "/packaging/org.tolvane.Tolvane.desktop");
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QMap<QString, QString> entry;
        // Parses key=value lines. Lines without '=' or starting with it, such as group headers and
        // blanks, are skipped, and a later duplicate key overwrites an earlier one.
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
            if (const qsizetype equals = line.indexOf(u'='); equals > 0)
                entry[line.left(equals)] = line.mid(equals + 1);
        QCOMPARE(entry.value("Exec"), QString("tolvane %f"));
        const QMimeDatabase db;
        QStringList listed;
        // Looking each name up in the MIME database compares aliases by their canonical name.
        for (const QString& name : entry.value("MimeType").split(u';', Qt::SkipEmptyParts))
            listed << db.mimeTypeForName(name).name();
        const QStringList extensions = SOURCE_EXTENSIONS.split(u';', Qt::SkipEmptyParts);
        // The loader lists 30 patterns, so a change to that list must update this count.
        QCOMPARE(extensions.size(), 30);
        int known = 0;
        for (const QString& pattern : extensions) {
            // For a pattern "*.AVI", mid(1) gives ".AVI", and the name looked up is "clip.avi".
            const QString name = "clip" + pattern.mid(1).toLower();
            const QList<QMimeType> types = db.mimeTypesForFileName(name);
            if (types.isEmpty())
                continue; // no type has the extension: nothing for a file manager to match
            ++known;
            bool covered = false;
            // One listed type among those matching the name is enough.
            for (const QMimeType& type : types)
                covered = covered || listed.contains(type.name());
            QVERIFY2(covered, qPrintable(name));
        }
        // At least 20 of the 30 extensions must be known to the database, so the check cannot pass
        // by skipping them all.
        QVERIFY(known >= 20);
    }

    // Three one-second clips without sound (channels 0) are dropped at once. Each is loaded in
    // turn, and the label must end on the last with no message shown.
    void aDropLoadsEveryFileAndKeepsTheLast() {
        Windows w;
        const QString folder = fixtures::temp_folder("drops");
        QStringList paths;
        for (const char* name : {"one.avi", "two.avi", "three.avi"})
            paths << fixtures::make_clip(folder + "/" + name, {.seconds = 1, .channels = 0});
        w.main->show();
        drop(w.main.get(), paths);
        QTRY_COMPARE(w.main->label_fromvideo->text(), paths[2]);
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    void aLongDroppedPathIsTakenWhole() {
        Windows w;
        const QString folder =
            fixtures::temp_folder("a folder whose name is long enough to pass eighty characters "
                                  "on its own");
        const QString path = fixtures::make_clip(folder + "/clip.avi", {.seconds = 1});
        // The folder name alone pushes the path past 80 characters, asserted before the drop.
        QVERIFY(path.size() > 80);
        w.main->show();
        drop(w.main.get(), {path});
        QTRY_COMPARE(w.main->label_fromvideo->text(), path);
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    // The label ends at the window's edge and leaves out the middle of a longer path; the
    // whole path is its text, which the job reads, and its tooltip.
    void aLongPathIsShortenedInTheMiddle_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("short") << "paths/short" << false;
        QTest::newRow("long") << "paths/a folder whose name is long enough to pass the right edge "
                                 "of the window on its own/and one more level of folders below it"
                              << true;
    }

    // The label's text and tooltip keep the full path; ShownText is what is painted. It must fit
    // the label's width, keep the first eight characters and the file name, and differ from the
    // path only in the long row.
    void aLongPathIsShortenedInTheMiddle() {
        QFETCH(QString, folder);
        QFETCH(bool, shortened);
        Windows w;
        Tmain& m = *w.main;
        const QString path =
            fixtures::make_clip(fixtures::temp_folder(folder) + "/the clip.avi", {.seconds = 1});
        m.load_videofile(path);
        TPathLabel* label = m.label_fromvideo;
        QCOMPARE(label->text(), path);
        QCOMPARE(label->toolTip(), path);
        // The label's right edge stays inside the central widget.
        QVERIFY(label->geometry().right() < m.centralWidget()->width());
        const QString shown = label->ShownText();
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
        QCOMPARE(shown != path, shortened);
        QVERIFY2(shown.startsWith(path.left(8)) && shown.endsWith("/the clip.avi"),
                 qPrintable(shown));
    }

    // files holds the paths chosen so far; the first usable one decides. folders lists the folders
    // that exist and serves as start_folder's existence check.
    void theDialogsStartFolder_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders"); // the folders there are
        QTest::addColumn<QString>("start");
        const QString videos = "/home/u/Videos", home = "/home/u";
        // 29 spaces is the source label's empty text and counts as no file, so the start is the
        // Videos folder.
        QTest::newRow("nothing loaded yet")
            << QStringList{QString(29, ' ')} << QStringList{videos} << videos;
        QTest::newRow("no Videos folder") << QStringList{} << QStringList{} << home;
        QTest::newRow("beside the file") << QStringList{"/media/films/clip.avi"}
                                         << QStringList{"/media/films", videos} << "/media/films";
        QTest::newRow("the file's folder is gone")
            << QStringList{"/media/films/clip.avi"} << QStringList{videos} << videos;
        QTest::newRow("the first file comes first")
            << QStringList{"/music/song.mp3", "/media/films/clip.avi"}
            << QStringList{"/music", "/media/films"} << "/music";
        // An empty entry is skipped, and the next file's folder is used.
        QTest::newRow("no sound chosen yet: beside the source")
            << QStringList{"", "/media/films/clip.avi"} << QStringList{"/music", "/media/films"}
            << "/media/films";
    }

    void theDialogsStartFolder() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        // QTEST compares the result with the row's start column. The lambda answers existence from
        // the row's folders, not from the disk.
        QTEST(start_folder(files, "/home/u/Videos", "/home/u",
                           [&](const QString& f) { return folders.contains(f); }),
              "start");
    }

    // The open dialogs start beside the files the user chose last, the save dialog beside the
    // source; before any of them, in the Videos folder or at home.
    void theFileDialogsOpenBesideTheLastFiles() {
        // HOME and XDG_CONFIG_HOME point at an emptied temp folder, so the home and Videos
        // fallbacks and the config folder come only from this test.
        const QString home = fixtures::temp_folder("home");
        QDir(home).removeRecursively();
        QDir().mkpath(home);
        const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
        // Restores both variables on every exit, including the early return of a failed QCOMPARE.
        // XDG_CONFIG_HOME is unset again if it was not set before.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME")
                                 : qputenv("XDG_CONFIG_HOME", savedConfig);
        });
        const QString films = fixtures::temp_folder("films"),
                      music = fixtures::temp_folder("music");
        const QString clip = fixtures::make_clip(films + "/clip.avi", {.seconds = 1});
        const QString song = fixtures::make_rising_wav(music + "/song.wav", 1, 2);

        Windows w;
        Tmain& m = *w.main;
        // No answer is queued yet, so nothing is loaded. With no Videos folder, the request starts
        // at home.
        m.bt_loadClick();
        QCOMPARE(w.dialogs.openRequests.last().folder, home);
        QDir().mkpath(home + "/Videos");
        w.dialogs.openAnswers.push_back(clip);
        // Videos now exists, so this request starts there, and the queued answer loads the clip.
        m.bt_loadClick();
        QCOMPARE(w.dialogs.openRequests.last().folder, home + "/Videos");
        QCOMPARE(m.label_fromvideo->text(), clip);
        // Once a clip is loaded, the next request starts in its folder.
        m.bt_loadClick();
        QCOMPARE(w.dialogs.openRequests.last().folder, films);

        m.radio_otheraudio->setChecked(true);
        w.dialogs.openAnswers.push_back(song);
        // The first sound request starts beside the source. Once the song is chosen, the next
        // request starts in the song's folder.
        m.bt_otheraudioClick();
        QCOMPARE(w.dialogs.openRequests.last().folder, films);
        m.bt_otheraudioClick();
        QCOMPARE(w.dialogs.openRequests.last().folder, music);

        m.radio_originalaudio->setChecked(true);
        // Reversing with the original sound asks for one save path, starting in the source's
        // folder. No save answer is queued.
        m.BitBtn1Click();
        QCOMPARE(w.dialogs.saveRequests.size(), 1);
        QCOMPARE(w.dialogs.saveRequests.last().folder, films);
        QVERIFY(w.dialogs.messages.isEmpty());
    }

    void aDropOnADialogDoesNothing() {
        Windows w;
        const QString path =
            fixtures::make_clip(fixtures::temp_folder("drops") + "/dialog.avi", {.seconds = 1});
        w.batchaudioc->show();
        drop(w.batchaudioc.get(), {path});
        // After a 50 ms wait, the main label must still hold its 29 spaces: the drop on the dialog
        // loaded nothing.
        QTest::qWait(50);
        QCOMPARE(w.main->label_fromvideo->text(), QString(29, ' '));
        w.batchaudioc->hide();
    }
};

// QTEST_MAIN creates the application object and runs each private slot in the order it is
// declared.
QTEST_MAIN(ShellTest)
#include "test_shell.moc"
