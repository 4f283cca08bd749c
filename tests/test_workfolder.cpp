// Testing and emptying the work folder; each copy's own folder and what a start removes of
// copies that have ended. Nothing outside a work folder is ever removed, whatever symlinks
// lead there.
#include "fixtures.h"
#include "window_fixture.h"
#include "work_folders.h"

#include "common/helpers.h"
#include "common/own_work_folder.h"
#include "common/work_place.h"
#include "common/workfolder.h"
#include "job/joblock.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

QStringList entries_of(const QString& folder) {
    // Hidden and System entries are included, so dot files and links count, and an emptied folder
    // really has nothing left.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

void touch(const QString& path) {
    // The file is created or truncated and given one byte. A failed open is ignored, so touching a
    // path whose folder does not exist leaves no file.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// A user's folder with a file and a subfolder with a file: what must never be lost.
QString users_folder(const QString& name) {
    // Each named folder gets a file at the top and one a level down, so removals both through
    // links and recursive ones can be detected.
    const QString folder = fixtures::temp_folder("users/" + name);
    QDir().mkpath(folder + "/sub");
    touch(folder + "/holiday.mp4");
    touch(folder + "/sub/notes.txt");
    return folder;
}

bool users_folder_whole(const QString& folder) {
    return QFile::exists(folder + "/holiday.mp4") && QFile::exists(folder + "/sub/notes.txt");
}

// Points the cache folder elsewhere for a while.
struct CacheFolder {
    // The earlier value is kept so the destructor can put it back when the test's scope ends.
    explicit CacheFolder(const QString& path) : before(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path));
    }
    ~CacheFolder() { qputenv("XDG_CACHE_HOME", before); }
    QByteArray before;
};

// Points the work folders elsewhere for a while, as TOLVANE_WORK_FOLDER does.
struct WorkFolderVariable {
    explicit WorkFolderVariable(const QString& path) {
        // The destructor unsets the variable rather than restoring an earlier value.
        qputenv(kWorkFolderVariable, QFile::encodeName(path));
    }
    ~WorkFolderVariable() { qunsetenv(kWorkFolderVariable); }
};

// Whether another open of the file can lock it.
bool lockable(const QString& path) {
    QFile file(path);
    // flock works on each separate open, so a lock held by this same process through another open
    // still makes this non-blocking attempt fail. The result is false both when the lock is held
    // and when the file cannot be opened. The QFile closes on return, which releases any lock
    // taken here.
    return file.open(QIODevice::ReadOnly) && ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

// One arrangement of the root before a start: the paths that must be gone after it and those
// that must stay, and what holds running copies' locks meanwhile.
struct Arranged {
    QStringList gone, kept;
    // While these files stay open, the running copies' locks stay held. The pointers are shared,
    // so copies of an Arranged keep the locks alive.
    std::vector<std::shared_ptr<QFile>> running;
    // Holding the environment overrides here keeps them in force until the Arranged is destroyed
    // at the end of its row.
    std::shared_ptr<CacheFolder> cache;
    std::shared_ptr<WorkFolderVariable> place;
    std::function<bool()> alsoKept; // a user's folder that must stay whole
    QStringList named;              // the files the command line names
};

} // namespace

class WorkFolderTest : public QObject {
    Q_OBJECT
    std::vector<std::pair<QString, std::function<Arranged()>>> arrangements;

    void declareArrangements() {
        using work_folders::Copy;
        auto add = [this](const QString& name, std::function<Arranged()> arrange) {
            arrangements.emplace_back(name, std::move(arrange));
        };
        auto all_of = [](const Copy& c) {
            // Every copy owns three paths: its folder, its lock, and the folder's name with
            // ".output" added.
            return QStringList{c.folder(), c.lock(), c.folder() + ".output"};
        };
        add("an ended copy", [=] {
            Copy c{"4101-endedaaa"};
            c.make().recording("/nowhere/.tolvane-a1b2c3d4.mp4");
            return Arranged{.gone = all_of(c)};
        });
        // A job in pieces writes its pieces beside its hidden output, named after it: they go
        // with it, and nothing else there, not even a link under such a name.
        add("an ended copy's pieces beside its hidden output", [=] {
            const QString out = users_folder("an output folder");
            const QString hidden = out + "/.tolvane-e5f6g7h8.mp4";
            Copy c{"4114-endednnn"};
            c.make().recording(QFile::encodeName(hidden));
            const QStringList pieces{hidden, hidden + ".piece1.nut", hidden + ".piece12.avi",
                                     hidden + ".pieces.txt"};
            // These are kept: a piece named after a different hidden output, a piece with a
            // further suffix, and a piece named after the user's own file. The fourth, a link
            // named exactly like a piece, is made below. It must survive as well, so a link to the
            // user's file is never taken for a piece.
            const QStringList others{out + "/.tolvane-zzzzzzzz.mp4.piece1.nut",
                                     hidden + ".piece1.nut.bak", out + "/holiday.mp4.piece1.nut",
                                     hidden + ".piece2.nut"};
            for (const QString& file : pieces + others.mid(0, 3))
                touch(file);
            QFile::link(out + "/holiday.mp4", others[3]);
            return Arranged{.gone = all_of(c) + pieces, .kept = others, .alsoKept = [out] {
                                return users_folder_whole(out);
                            }};
        });
        add("an ended copy whose lock a power cut left empty", [=] {
            Copy c{"4102-endedbbb"};
            // An empty lock carries no record, but nothing holds it locked, so the copy still
            // counts as ended.
            c.make("");
            return Arranged{.gone = all_of(c)};
        });
        add("an ended copy whose lock names another host", [=] {
            Copy c{"4103-endedccc"};
            c.make("4103\ntolvane\nanother-host.example\n");
            return Arranged{.gone = all_of(c)};
        });
        add("an ended copy whose lock is gone", [=] {
            Copy c{"4104-endedddd"};
            c.make();
            QFile::remove(c.lock());
            QDir().mkpath(c.folder() + ".names/1");
            // With no lock left, the copy's folder and its ".names" folder must still go.
            return Arranged{.gone = all_of(c) << c.folder() + ".names"};
        });
        add("an ended copy whose lock is a named pipe", [=] {
            Copy c{"4105-endedeee"};
            c.make();
            QFile::remove(c.lock());
            ::mkfifo(QFile::encodeName(c.lock()).constData(), 0600);
            return Arranged{.gone = all_of(c)};
        });
        add("a running copy", [=] {
            Copy c{"4106-runningf"};
            c.make().recording("/nowhere/.tolvane-a1b2c3d4.mp4");
            // The lock is held through `running`, so everything the copy owns stays, the file
            // inside its folder included.
            return Arranged{.kept = all_of(c) << c.folder() + "/to1.jpg", .running = {c.run()}};
        });
        add("a running copy whose lock is empty", [=] {
            Copy c{"4107-runningg"};
            c.make("");
            // Whether a copy is running depends on whether its lock is held, not on what the lock
            // contains.
            return Arranged{.kept = {c.folder() + "/to1.jpg", c.lock()}, .running = {c.run()}};
        });
        add("this copy", [=] {
            // The process's own claimed folder is held by a lock in this same process, and a start
            // must leave it alone.
            claim_own_work_folder();
            touch(work_folder() + "/to1.jpg");
            return Arranged{.kept = {work_folder() + "/to1.jpg"}};
        });
        add("a user's files in the root", [=] {
            const QString root = work_folders_root();
            QDir().mkpath(root);
            // These plain files in the root stay, even when their names look like a copy's or like
            // its output.
            for (const char* name : {"notes.txt", "4108-a1b2c3d4.mp4", "to1.jpg", "4108-Abcdefgh"})
                touch(root + "/" + name);
            return Arranged{.kept = {root + "/notes.txt", root + "/4108-a1b2c3d4.mp4",
                                     root + "/to1.jpg", root + "/4108-Abcdefgh"}};
        });
        add("an ended copy's folder holding links to a user's folder and file", [=] {
            const QString users = users_folder("linked from a work folder");
            Copy c{"4109-endedhhh"};
            c.make();
            QDir().mkpath(c.folder() + "/deeper");
            QFile::link(users, c.folder() + "/deeper/videos");
            // The ended copy's folder holds links to a user's folder and to a user's file. The
            // copy goes, but removing it must delete the links themselves and never what they
            // point to.
            QFile::link(users + "/holiday.mp4", c.folder() + "/holiday.mp4");
            return Arranged{.gone = all_of(c),
                            .alsoKept = [users] { return users_folder_whole(users); }};
        });
        add("an ended copy's folder that is a link to a user's folder", [=] {
            const QString users = users_folder("a work folder's name");
            Copy c{"4110-endediii"};
            c.make();
            QDir(c.folder()).removeRecursively();
            // Here the copy's folder is itself a link. The link is what must be gone, and the
            // check for `gone` also rejects a dangling link.
            QFile::link(users, c.folder());
            return Arranged{.gone = all_of(c),
                            .alsoKept = [users] { return users_folder_whole(users); }};
        });
        add("the cache's tmp folder a link to a user's folder", [=] {
            const QString users = users_folder("tmp moved to a bigger disk");
            auto cache = std::make_shared<CacheFolder>(fixtures::temp_folder("linked cache"));
            // The program folder must exist before the root can be replaced by a link. The copy is
            // then made through that link, inside the user's folder.
            QDir().mkpath(program_folder());
            QDir(work_folders_root()).removeRecursively();
            QFile::link(users, work_folders_root());
            Copy c{"4111-endedjjj"};
            c.make();
            return Arranged{.gone = all_of(c),
                            .kept = {users + "/holiday.mp4"},
                            .cache = cache,
                            .alsoKept = [users] { return users_folder_whole(users); }};
        });
        // The work folders in a folder of the user's choice, which may hold anything else,
        // even names like the program's: only its folder "tolvane" is the program's.
        add("an ended copy in the folder TOLVANE_WORK_FOLDER names", [=] {
            const QString users = users_folder("a shared folder for work");
            auto place = std::make_shared<WorkFolderVariable>(users);
            // A file and a lock-like file with the copy's own name sit directly in the user's
            // folder. Only the copy under the root below that folder may go.
            for (const char* name : {"4112-endedkkk", "4112-endedkkk.lock"})
                touch(users + "/" + name);
            Copy c{"4112-endedkkk"};
            c.make();
            return Arranged{.gone = all_of(c),
                            .kept = {users + "/4112-endedkkk", users + "/4112-endedkkk.lock"},
                            .place = place,
                            .alsoKept = [users] { return users_folder_whole(users); }};
        });
        add("the work folders' folder a link to a user's folder", [=] {
            const QString users = users_folder("work folders moved by a link");
            const QString place = fixtures::temp_folder("linked work place");
            QDir(place + "/tolvane").removeRecursively();
            // The root sits inside the named place and is a link. The copy made through it goes,
            // and the user's files that the link reaches stay.
            QFile::link(users, place + "/tolvane");
            auto variable = std::make_shared<WorkFolderVariable>(place);
            Copy c{"4113-endedmmm"};
            c.make();
            return Arranged{.gone = all_of(c),
                            .kept = {users + "/holiday.mp4"},
                            .place = variable,
                            .alsoKept = [users] { return users_folder_whole(users); }};
        });
    }

    // Files the user names for a start (on the command line) are never removed by it: their
    // refusal follows, and they must still be there.
    void declareNamedFiles() {
        using work_folders::Copy;
        auto add = [this](const QString& name, std::function<Arranged()> arrange) {
            arrangements.emplace_back(name, std::move(arrange));
        };
        add("a named file in an ended copy's folder", [=] {
            Copy c{"4112-endedkkk"};
            c.make();
            touch(c.folder() + "/clip.mp4");
            // A named file inside an ended copy keeps the whole copy, its lock included, so
            // nothing is counted as ended.
            return Arranged{.kept = {c.folder() + "/clip.mp4", c.folder() + "/to1.jpg", c.lock()},
                            .named = {c.folder() + "/clip.mp4"}};
        });
        add("a named file leading into an ended copy's folder", [=] {
            const QString users = users_folder("a link into a work folder");
            Copy c{"4113-endedlll"};
            c.make();
            touch(c.folder() + "/clip.mp4");
            QFile::remove(users + "/clip.mp4");
            // The named path is a link in the user's folder that leads into the copy, and it
            // protects the copy just as a direct path would.
            QFile::link(c.folder() + "/clip.mp4", users + "/clip.mp4");
            return Arranged{.kept = {c.folder() + "/clip.mp4", c.lock()},
                            .named = {users + "/clip.mp4"}};
        });
        add("a named output, not there yet, in an ended copy's folder", [=] {
            Copy c{"4114-endedmmm"};
            c.make();
            // A named output that does not exist yet still protects the copy that would hold it.
            return Arranged{.kept = {c.folder() + "/to1.jpg", c.lock()},
                            .named = {c.folder() + "/reversed.mp4"}};
        });
        add("an ended copy whose record names a named file", [=] {
            const QString users = users_folder("a named temporary output");
            const QString written = users + "/.tolvane-a1b2c3d4.mp4";
            touch(written);
            Copy c{"4115-endednnn"};
            c.make().recording(QFile::encodeName(written));
            // The copy's record names the file the user named, so the file, the record and the
            // copy's folder all stay.
            return Arranged{.kept = {written, c.folder() + ".output", c.folder() + "/to1.jpg"},
                            .named = {written}};
        });
        add("a named file elsewhere keeps no ended copy", [=] {
            const QString users = users_folder("named elsewhere");
            Copy c{"4116-endedooo"};
            c.make().recording("/nowhere/.tolvane-a1b2c3d4.mp4");
            return Arranged{.gone = {c.folder(), c.lock(), c.folder() + ".output"},
                            .kept = {users + "/holiday.mp4"},
                            .named = {users + "/holiday.mp4", QString()}};
        });
    }

  private slots:
    void initTestCase() {
        // The test folders are set first. Declaring the arrangements only stores lambdas, so the
        // order of the last two calls does not matter.
        use_test_folders();
        declareArrangements();
        declareNamedFiles();
    }

    // The work folder follows the place the command line or the environment gives, and the
    // folder left behind in the place before is removed with its lock.
    void theWorkFolderGoesWhereItIsPointed() {
        const QString cacheRoot = work_folders_root();
        // The first claim is made under the cache, with no option and no variable set. Its path is
        // kept to compare with later.
        QVERIFY(claim_own_work_folder());
        const QString inCache = work_folder();
        const QString fromVariable = fixtures::temp_folder("place from the variable");
        const QString fromOption = fixtures::temp_folder("place from the option");
        {
            const WorkFolderVariable variable(fromVariable);
            QCOMPARE(work_folders_root(), fromVariable + "/tolvane");
            // Claiming under the variable moves the work folder there, holds its lock, and removes
            // the folder and lock left in the cache.
            QVERIFY(claim_own_work_folder());
            QVERIFY(work_folder().startsWith(fromVariable + "/tolvane/"));
            QVERIFY(QFileInfo(work_folder()).isDir() && !lockable(work_folder() + ".lock"));
            QVERIFY(!QFileInfo::exists(inCache) && !QFileInfo::exists(inCache + ".lock"));
            // A place set by the option overrides the variable, which is still set. Claiming there
            // empties the variable's root.
            set_work_place({fromOption, 0, false});
            QCOMPARE(work_folders_root(), fromOption + "/tolvane");
            QVERIFY(claim_own_work_folder());
            QVERIFY(entries_of(fromVariable + "/tolvane").isEmpty());
            // The option is cleared before the variable goes out of scope, so after the block the
            // root falls back to the cache.
            set_work_place({});
        }
        QCOMPARE(work_folders_root(), cacheRoot);
        QVERIFY(claim_own_work_folder());
        // Claiming again in the cache gives back the same path as the first claim and empties the
        // option's root.
        QCOMPARE(work_folder(), inCache);
        QVERIFY(entries_of(fromOption + "/tolvane").isEmpty());
    }

    void aStartRemovesOnlyWhatEndedCopiesLeft_data() {
        QTest::addColumn<int>("arrangement");
        for (size_t i = 0; i < arrangements.size(); ++i)
            QTest::newRow(qPrintable(arrangements[i].first)) << int(i);
    }

    void aStartRemovesOnlyWhatEndedCopiesLeft() {
        QFETCH(int, arrangement);
        // The arrangement runs inside the row, so a failed check during setup can end the row at
        // the next line before anything is removed.
        const Arranged a = arrangements[arrangement].second();
        if (QTest::currentTestFailed())
            return;
        // The count returned is the number of ended copies removed. Each arrangement holds at most
        // one, so it must be 1 exactly when something is expected to go.
        const int ended = clear_stale_job(a.named);
        for (const QString& path : a.gone)
            QVERIFY2(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), qPrintable(path));
        for (const QString& path : a.kept)
            QVERIFY2(QFileInfo(path).exists(), qPrintable(path));
        if (a.alsoKept)
            QVERIFY(a.alsoKept());
        QCOMPARE(ended, a.gone.isEmpty() ? 0 : 1);
        // the next row begins without a root
        if (QFileInfo(work_folders_root()).isSymLink())
            QFile::remove(work_folders_root());
        else
            QDir(work_folders_root()).removeRecursively();
    }

    void eachCopyHoldsAFolderOfItsOwn() {
        QVERIFY(claim_own_work_folder());
        const QString lock = work_folder() + ".lock";
        QVERIFY(QFileInfo(work_folder()).isDir());
        QVERIFY(!lockable(lock));
        QVERIFY(work_folder().startsWith(
            work_folders_root() + "/" + QString::number(QCoreApplication::applicationPid()) + "-"));

        // the cache folder emptied by a cleaning tool while the window is open
        QDir(program_folder()).removeRecursively();
        // After the whole program folder is deleted, claiming again must remake the work folder
        // and lock it again.
        QVERIFY(claim_own_work_folder());
        QVERIFY(QFileInfo(work_folder()).isDir());
        QVERIFY(!lockable(lock));
    }

    void aCacheFolderThatCannotBeMadeIsNoFolder_data() {
        QTest::addColumn<QString>("cache");
        // The file is made while the rows are declared. One row places the cache below this file
        // and the other makes the cache this file, so no folder can be made in either case.
        const QString file = fixtures::temp_folder("blocked") + "/a file";
        touch(file);
        QTest::newRow("below a file") << file + "/cache";
        QTest::newRow("a file itself") << file;
    }

    void aCacheFolderThatCannotBeMadeIsNoFolder() {
        QFETCH(QString, cache);
        CacheFolder elsewhere(cache);
        // Every entry point must report that there is no work folder: the claim fails, the job
        // lock fails, the names folder is empty and no copy counts as ended.
        QVERIFY(!claim_own_work_folder());
        QVERIFY(!JobLock().acquire());
        QVERIFY(own_names_folder().isEmpty());
        QCOMPARE(clear_stale_job(), 0);
    }

    void emptiness() {
        const QString d = fixtures::temp_folder("emptiness");
        // A missing folder counts as empty. A subfolder or a hidden file each make a folder
        // non-empty.
        QVERIFY(folder_is_empty(d));
        QVERIFY(folder_is_empty(d + "/missing"));
        QDir().mkpath(d + "/sub");
        QVERIFY(!folder_is_empty(d));
        QDir(d).rmdir("sub");
        touch(d + "/.hidden");
        QVERIFY(!folder_is_empty(d));
    }

    void clearingMovesTheBarPerEntryAndClosesTheDialog() {
        Windows w;
        const QString d = fixtures::temp_folder("clearing");
        for (int i = 0; i < 150; ++i)
            touch(d + QString("/to%1.jpg").arg(i + 1));
        QDir().mkpath(d + "/sub");
        touch(d + "/sub/inner.wav");
        Tbatchaudioc& dialog = *w.batchaudioc;
        // The button is enabled first so the check below proves that clearing disabled it.
        dialog.Button1->setEnabled(true);
        QList<int> positions;
        QObject::connect(dialog.progresstotal, &QProgressBar::valueChanged,
                         [&positions](int value) { positions << value; });
        // Both single-shot timers run once exec() has started the dialog's loop. The bar is set to
        // 60 first, so the clearing starts from there.
        QTimer::singleShot(0, [&] { dialog.progresstotal->setValue(60); });

        int closings = 0;
        QObject::connect(&dialog, &QDialog::finished, [&] { ++closings; });
        QTimer::singleShot(0, [&] { QVERIFY(clear_folder(d, dialog.Controls())); });
        // exec() blocks until clear_folder closes the dialog. Closing it is what ends this call.
        dialog.exec();

        QVERIFY(!dialog.isVisible());
        QCOMPARE(QDir(d).entryList(QDir::Files).size(), 0);
        // The subfolder itself stays but is emptied, while every file at the top is removed.
        QVERIFY(QDir(d + "/sub").exists());
        QVERIFY(folder_is_empty(d + "/sub"));
        // The clearing ends the job the bar shows: from where the bar stood, 150 files and the
        // subfolder take it forward to its end, never back.
        const QList<int> clearing = positions.mid(positions.indexOf(60));
        QCOMPARE(clearing.value(0), 60);
        QCOMPARE(clearing.back(), 100);
        // More than 20 recorded positions show that the bar moves many times during the clearing
        // rather than jumping from 60 to 100 at once.
        QVERIFY(clearing.size() > 20);
        QVERIFY(std::is_sorted(clearing.begin(), clearing.end()));
        // After clearing, the dialog's label, button and single close signal are left as the
        // checks below expect.
        QCOMPARE(dialog.Label1->text(), QString("Gather Video and Audio Stream Information"));
        QVERIFY(!dialog.Button1->isEnabled());
        QCOMPARE(closings, 1);
    }

    void clearingNeverFollowsASymlink_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("a link to a user's folder") << "folder";
        QTest::newRow("a link to a user's file") << "file";
        QTest::newRow("a link in a subfolder") << "deeper";
        QTest::newRow("the folder itself a link") << "itself";
    }

    void clearingNeverFollowsASymlink() {
        QFETCH(QString, link);
        Windows w;
        const QString users = users_folder("cleared " + link);
        const QString work = fixtures::temp_folder("work " + link);
        touch(work + "/to1.jpg");
        QString cleared = work;
        if (link == "folder")
            QVERIFY(QFile::link(users, work + "/videos"));
        else if (link == "file")
            QVERIFY(QFile::link(users + "/holiday.mp4", work + "/holiday.mp4"));
        else if (link == "deeper")
            QVERIFY(QDir().mkpath(work + "/sub") && QFile::link(users, work + "/sub/videos"));
        else
            QVERIFY(QFile::link(users, cleared = work + " link"));

        QVERIFY(clear_folder(cleared, w.batchaudioc->Controls()));

        // Whichever link was present, the user's folder must stay whole.
        QVERIFY(users_folder_whole(users));
        if (link == "itself")
            QVERIFY(QFile::exists(work + "/to1.jpg"));
        else
            QCOMPARE(QDir(work).entryList(QDir::Files | QDir::System | QDir::Hidden), {});
    }

    void clearingAMissingFolderStillClosesTheDialog() {
        Windows w;
        w.batchaudioc->show();
        // A folder that does not exist is still reported as cleared, and the dialog is closed all
        // the same.
        QVERIFY(clear_folder(fixtures::temp_folder("x") + "/missing", w.batchaudioc->Controls()));
        QVERIFY(!w.batchaudioc->isVisible());
    }
};

QTEST_MAIN(WorkFolderTest)
#include "test_workfolder.moc"
