#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "core/Pictures.h"
#include "core/ShownFileWork.h"
#include "core/Startup.h"
#include "core/frmSplash.h"
#include "support/Splash.h"
#include "platform/db/Recordset.h"
#include "platform/db/Schema.h"
#include "platform/db/WordIndexCheck.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/DeskLock.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/FreeRoom.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Settings.h"
#include "platform/ui/MessageBox.h"
#include "support/Pictures.h"
#include "support/OtherDesk.h"
#include "support/SecondDesk.h"
#include "support/WorkWatch.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

#include <sqlite3.h>

namespace {

// Sums the sleeps SQLite itself takes (a busy timeout's) on connections
// opened while one stands: the default file system with a counted sleep,
// which stays registered for connections still open after.
class SqliteSleeps {
public:
    SqliteSleeps() {
        static sqlite3_vfs* const base = sqlite3_vfs_find(nullptr);
        static std::atomic<qint64> total{0};
        static sqlite3_vfs shim = [] {
            sqlite3_vfs v = *base;
            v.zName = "counted-sleeps";
            v.xSleep = [](sqlite3_vfs*, int microseconds) {
                total += microseconds / 1000;
                return base->xSleep(base, microseconds);
            };
            return v;
        }();
        base_ = base;
        total_ = &total;
        from_ = total;
        sqlite3_vfs_register(&shim, 1);
    }
    ~SqliteSleeps() { sqlite3_vfs_register(base_, 1); }
    qint64 slept() const { return *total_ - from_; }

private:
    sqlite3_vfs* base_;
    std::atomic<qint64>* total_;
    qint64 from_;
};

QStringList pathColumns(const QString& folder) {
    auto list = db::Database::open(folder + "/Companies12.mdb", core::mainDatabasePassword());
    return list->columnNames("Path");
}


QStringList tempFiles() {
    return QDir(QDir::tempPath()).entryList({"TMP*.TMP"}, QDir::Files);
}

void stampLayout(const QString& path, int layout) {
    db::Database::open(path, core::mainDatabasePassword())->execute(QStringLiteral("PRAGMA user_version = %1").arg(layout));
    db::closeAllConnections();
}

int layoutOf(const QString& path) {
    const int found = schema::storedVersion(*db::Database::open(path, core::mainDatabasePassword()));
    db::closeAllConnections();
    return found;
}

// The library's bytes: the lock file's note of a start's work comes and goes.
qint64 bytesIn(const QString& folder) {
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QFileInfo info(it.next()); info.fileName() != QLatin1String(sys::DeskLockFile))
            bytes += info.size();
    return bytes;
}

// The school "Green Hill" in "Data 3" of the data folder: a copy of the data
// folder's own database after one book was added, named in the school list.
QString addSchool(const QString& dataFolder) {
    core::ExecuteSQL("INSERT INTO Book (BookID, Title) VALUES (1, 'The school''s own')");
    core::ReleaseDatabases();
    const QString school = dataFolder + "/Data 3";
    QDir().mkpath(school);
    EXPECT_TRUE(QFile::copy(dataFolder + "/Vexmoor12.mdb", school + "/Vexmoor12.mdb"));
    db::Database::open(dataFolder + "/Companies12.mdb", core::mainDatabasePassword())
        ->execute("INSERT INTO Company (CompanyID, CompanyName, Path) VALUES (3, 'Green Hill', ?)", {school});
    db::closeAllConnections();
    return school;
}

// What a desk waiting on the folder sees of this one: whether its start's work
// is marked (the second byte held alone). Another process must look: this
// one's own locks never stand in its way.
bool seenAsStartAtWork(const QString& lockFile) {
    const QByteArray path = QFile::encodeName(lockFile);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 1;
        lock.l_len = 1;
        ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_WRLCK ? 0 : 1);
    }
    int status = 1;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString titleIn(const QString& path) {
    return db::Database::open(path, core::mainDatabasePassword())->scalar("SELECT Title FROM Book").toString();
}
}

class StartupTest : public ProgramFolderTest {};

TEST_F(StartupTest, PathUpgradeAddsOnlyWhatIsMissing) {
    EXPECT_FALSE(pathColumns(folder()).contains("BackupPath"));
    core::UpgradePathTable();
    const QStringList full = pathColumns(folder());
    EXPECT_EQ(full.size(), 82);
    for (const char* c : {"BackupPath", "OT1", "OT20", "OM20", "OD1", "ON20"})
        EXPECT_TRUE(full.contains(c)) << c;

    core::UpgradePathTable();   // all there: nothing changes
    EXPECT_EQ(pathColumns(folder()), full);

    // A half-upgraded list (some columns there) gets the rest.
    auto list = db::Database::open(file("Companies12.mdb"), core::mainDatabasePassword());
    list->execute("CREATE TABLE P2 AS SELECT DefaultPath, BackupPath, OT1 FROM Path");
    list->execute("DROP TABLE Path");
    list->execute("ALTER TABLE P2 RENAME TO Path");
    list.reset();
    core::UpgradePathTable();
    EXPECT_EQ(pathColumns(folder()).size(), 82);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// Two desks starting together both find the spare columns missing; the one
// that writes second finds them added and adds none.
TEST_F(StartupTest, PathColumnsAnotherDeskAddsMeanwhileAreNotAddedAgain) {
    core::ReleaseDatabases();
    QStringList adding;
    for (const auto& column : {"BackupPath", "OT1", "OM1", "OD1", "ON1"})
        adding << QStringLiteral("ALTER TABLE Path ADD COLUMN %1 TEXT").arg(column);
    {
        // Its columns are not yet committed when this desk first looks (its
        // open, a password check, takes a moment under a sanitizer).
        DeskHoldingWrite other(file("Companies12.mdb"), adding, 3000);
        EXPECT_NO_THROW(core::UpgradePathTable());
    }
    EXPECT_EQ(pathColumns(folder()).size(), 82);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(StartupTest, AFailedUpgradeIsReportedAndStartUpGoesOn) {
    auto list = db::Database::open(file("Companies12.mdb"), core::mainDatabasePassword());
    list->execute("DROP TABLE Path");
    list->execute("CREATE VIEW Path AS SELECT 1 AS DefaultPath");   // cannot be altered
    list.reset();
    bool mainShown = false;
    core::setMainWindowFactory([&] { mainShown = true; return new QMainWindow; });
    core::Main();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("Info No. : "));
    bool found = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<core::frmSplash*>(w)) {
            found = true;
            s->Timer1_Timer();
        }
    EXPECT_TRUE(found) << "the splash screen is shown";
    EXPECT_TRUE(mainShown);
    core::setMainWindowFactory({});
}

// The window a start shows while it waits for another desk, while it is up.
QWidget* startWait() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "startWait" && w->isVisible())
            return w;
    return nullptr;
}

// What that window says the start waits for.
QString startWaitWords() {
    QWidget* window = startWait();
    return window ? window->findChild<QLabel*>("lblWaitFor")->text() : QString();
}

// A desk that started while another restores would run its whole session
// unlocked, and a later restore elsewhere would replace its writes: it waits
// for the restore, and when the restore outlasts the wait it says so and ends.
TEST_F(StartupTest, ADeskNeverStartsWithoutItsLock) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    {
        OtherDesk restoring(sys::programFile(sys::DeskLockFile), F_WRLCK);
        ASSERT_TRUE(restoring.holding());
        // The wait is not silent: from its first pause on, the desk says it waits and why.
        QStringList shownWhileWaiting;
        sys::setDelayWatcherForTesting([&](int) {
            if (!startWait())
                return;
            shownWhileWaiting << startWaitWords();
            if (shownWhileWaiting.size() == 1)
                savePicture(startWait(), "restore-wait");
        });
        EXPECT_FALSE(core::Main());
        sys::setDelayWatcherForTesting({});
        ASSERT_FALSE(shownWhileWaiting.isEmpty());
        EXPECT_TRUE(shownWhileWaiting.first().startsWith("A restore of the library's data is under way on another desk.\n"
                                                         "The program waits for it to finish (up to 30 seconds)"))
            << shownWhileWaiting.first().toStdString();
        EXPECT_EQ(startWait(), nullptr) << "gone once the wait is over";
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.startsWith("A restore of the library's data is under way on another desk"))
            << responder->last().text.toStdString();
        EXPECT_FALSE(splashShown());
    }
    // The restore is over: the next start holds its shared lock, which keeps
    // the next restore out until this desk closes.
    responder->clear();
    EXPECT_TRUE(core::Main());
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_TRUE(splashShown());
    OtherDesk nextRestore(sys::programFile(sys::DeskLockFile), F_WRLCK);
    EXPECT_FALSE(nextRestore.holding());
    core::setMainWindowFactory({});
}

// A restore that ends while a desk starts is waited for, not taken as one
// that outlasts the wait: the desk then starts with its lock.
TEST_F(StartupTest, ADeskStartingDuringARestoreWaitsForItsEnd) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    OtherDesk restoring(sys::programFile(sys::DeskLockFile), F_WRLCK);
    ASSERT_TRUE(restoring.holding());
    int waited = 0;
    sys::setDelayWatcherForTesting([&](int milliseconds) {
        waited += milliseconds;
        if (waited >= sys::RestoreWaitMs * 3 / 4)
            restoring.close();
    });
    const bool started = core::Main();
    sys::setDelayWatcherForTesting({});
    EXPECT_TRUE(started);
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_GE(waited, sys::RestoreWaitMs * 3 / 4);
    EXPECT_TRUE(splashShown());
    OtherDesk nextRestore(sys::programFile(sys::DeskLockFile), F_WRLCK);
    EXPECT_FALSE(nextRestore.holding());
    core::setMainWindowFactory({});
}

// A library that needs the upgrade is upgraded by a desk alone: while other
// desks of this version run on it, the desk waits for them, then says why it
// does not start, the files untouched; alone, it upgrades and starts.
TEST_F(StartupTest, AnUpgradeWaitsForTheOtherDesksToClose) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::ReleaseDatabases();
    const QString package = file("Package.mdb");
    const QString lock = sys::programFile(sys::DeskLockFile);
    // Another desk's long save holds the file, and is no upgrade to wait for.
    {
        SecondDesk saving(file("Vexmoor12.mdb"));
        saving.run("BEGIN EXCLUSIVE");
        EXPECT_FALSE(core::libraryNeedsUpgrade(folder()));
        stampLayout(package, schema::currentVersion() - 1);
        EXPECT_TRUE(core::libraryNeedsUpgrade(folder()));
        saving.run("ROLLBACK");
    }
    // The last version's layout, and the first's (stamped 0 before versions were kept).
    for (const int earlier : {schema::currentVersion() - 1, 0}) {
        SCOPED_TRACE(earlier);
        stampLayout(package, earlier);
        {
            OtherDesk running(lock);
            ASSERT_TRUE(running.holding());
            int waited = 0;
            sys::setDelayWatcherForTesting([&](int milliseconds) { waited += milliseconds; });
            EXPECT_FALSE(core::Main());
            sys::setDelayWatcherForTesting({});
            EXPECT_GE(waited, sys::RestoreWaitMs);
            ASSERT_EQ(responder->boxes.size(), 1);
            EXPECT_TRUE(responder->last().text.startsWith("The library's files must be brought up to this version of "
                                                          "the program while no other desk runs it"))
                << responder->last().text.toStdString();
            if (earlier != 0) {
                QMessageBox box;
                ui::buildMessageBox(box, responder->last());
                box.show();
                savePicture(&box, "upgrade-waits-for-desks");
            }
            EXPECT_FALSE(splashShown());
            core::ReleaseDatabases();
            EXPECT_EQ(layoutOf(package), earlier);
        }
        responder->clear();
        EXPECT_TRUE(core::Main());
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        core::ReleaseDatabases();
        EXPECT_EQ(layoutOf(package), schema::currentVersion());
        // The desk that upgraded runs on beside the others: another desk
        // starts at once, and a restore elsewhere still waits for this one.
        EXPECT_TRUE(OtherDesk(lock).holding());
        EXPECT_FALSE(OtherDesk(lock, F_WRLCK).holding());
        deleteSplashes();
    }
    core::setMainWindowFactory({});
}

// A start that waits says what for: a restore, another desk bringing the
// library up to this version, or other desks to close, and its refusal names
// the same. The limit is the clock's: a file another desk keeps busy, read at
// every round, does not stretch half a minute into minutes.
TEST_F(StartupTest, TheWaitSaysWhatItWaitsForAndKeepsItsLimit) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::ReleaseDatabases();
    const QString package = file("Package.mdb");
    struct Case {
        const char* name;
        short type;          // the other desk's lock
        int bytes;
        bool needsUpgrade;
        const char* says;    // the window
        const char* refusal;
    };
    const Case cases[] = {
        {"a restore", F_WRLCK, 1, false, "A restore of the library's data is under way on another desk.\n",
         "A restore of the library's data is under way on another desk."},
        {"another desk's start", F_WRLCK, 2, false,
         "Another desk is bringing the library up to this version of the program.\n",
         "Another desk is bringing the library up to this version of the program and has not finished."},
        {"other desks, for an upgrade", F_RDLCK, 1, true,
         "The library's files must be brought up to this version of the program while no other desk runs it,",
         "The library's files must be brought up to this version of the program while no other desk runs it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUpgrade)
            stampLayout(package, schema::currentVersion() - 1);
        {
            SecondDesk saving(file("Vexmoor12.mdb"));
            saving.run("BEGIN EXCLUSIVE");
            OtherDesk other(sys::programFile(sys::DeskLockFile), c.type, c.bytes);
            ASSERT_TRUE(other.holding());
            qint64 waited = 0;
            QString said;
            sys::setDelayWatcherForTesting([&](int milliseconds) {
                waited += milliseconds;
                if (said.isEmpty() && startWait()) {
                    said = startWaitWords();
                    savePicture(startWait(), QStringLiteral("start-wait-%1").arg(int(&c - cases)));
                }
            });
            SqliteSleeps sleeps;
            EXPECT_FALSE(core::Main());
            sys::setDelayWatcherForTesting({});
            saving.run("ROLLBACK");
            EXPECT_TRUE(said.startsWith(c.says)) << said.toStdString();
            EXPECT_TRUE(said.contains("(up to 30 seconds)")) << said.toStdString();
            EXPECT_GE(waited, sys::RestoreWaitMs);
            EXPECT_LE(waited, sys::RestoreWaitMs + 200);
            EXPECT_LT(sleeps.slept(), 1000) << "a busy file is not waited for at every round";
            ASSERT_EQ(responder->boxes.size(), 1);
            EXPECT_TRUE(responder->last().text.startsWith(c.refusal)) << responder->last().text.toStdString();
            EXPECT_EQ(startWait(), nullptr);
            EXPECT_FALSE(splashShown());
        }
        core::ReleaseDatabases();
        responder->clear();
        if (c.needsUpgrade) {
            EXPECT_EQ(layoutOf(package), schema::currentVersion() - 1);
            stampLayout(package, schema::currentVersion());
        }
    }
    core::setMainWindowFactory({});
}

// The person may leave a wait, by its Cancel or by closing its window (the
// title bar, Alt+F4): the start ends at once without a word, having changed
// nothing and holding no lock that would keep a restore out.
// A start takes its lock in two steps (the move of an earlier library, then
// the settling and upgrade) and the person sees one wait: what the first
// step waited for a restore counts against the same limit as the second's
// wait for the other desks to close, and one window stays up through both.
TEST_F(StartupTest, AStartThatWaitsInBothStepsKeepsOneLimitAndOneWindow) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::ReleaseDatabases();
    const QString package = file("Package.mdb");
    stampLayout(package, schema::currentVersion() - 1);
    const QString lock = sys::programFile(sys::DeskLockFile);
    auto restoring = std::make_unique<OtherDesk>(lock, F_WRLCK);
    ASSERT_TRUE(restoring->holding());
    std::unique_ptr<OtherDesk> running;
    qint64 waited = 0;
    QPointer<QWidget> window;
    bool seen = false;
    bool oneWindow = true;
    QStringList said;
    sys::setDelayWatcherForTesting([&](int milliseconds) {
        waited += milliseconds;
        QWidget* shown = startWait();
        if (!seen) {
            window = shown;
            seen = shown != nullptr;
        } else if (!window || shown != window.data()) {
            oneWindow = false;
        }
        const QString words = startWaitWords();
        if (said.isEmpty() || said.last() != words)
            said << words;
        // Two thirds into the limit the restore ends, and a desk starts on
        // the restored library before this one looks at it again.
        if (!running && waited >= sys::RestoreWaitMs * 2 / 3) {
            restoring.reset();
            running = std::make_unique<OtherDesk>(lock);
        }
    });
    EXPECT_FALSE(core::Main());
    sys::setDelayWatcherForTesting({});
    ASSERT_TRUE(running && running->holding());
    EXPECT_GE(waited, sys::RestoreWaitMs);
    EXPECT_LE(waited, sys::RestoreWaitMs + 200) << "each step waited the whole limit";
    EXPECT_TRUE(oneWindow) << "the window closed and opened again between the steps";
    ASSERT_EQ(said.size(), 2) << said.join("|").toStdString();
    EXPECT_TRUE(said[0].startsWith("A restore of the library's data is under way on another desk.\n"))
        << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith("The library's files must be brought up to this version of the program while no "
                                   "other desk runs it,"))
        << said[1].toStdString();
    EXPECT_EQ(startWait(), nullptr);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("The library's files must be brought up to this version of the "
                                                  "program while no other desk runs it"))
        << responder->last().text.toStdString();
    EXPECT_FALSE(splashShown());
    running.reset();
    core::ReleaseDatabases();
    EXPECT_EQ(layoutOf(package), schema::currentVersion() - 1);
    core::setMainWindowFactory({});
    // What a step does holding the folder alone is no wait: only the pauses count.
    OtherDesk restore(lock, F_WRLCK);
    ASSERT_TRUE(restore.holding());
    qint64 paused = 0;
    sys::setDelayWatcherForTesting([&](int milliseconds) {
        if ((paused += milliseconds) >= 1000)
            restore.close();
    });
    bool worked = false;
    const sys::SoleStart work{[&] { return !worked; }, [&] {
                                  worked = true;
                                  sys::delay(5000);
                              }};
    qint64 waitedMs = -1;
    EXPECT_EQ(sys::holdDeskLock(sys::RestoreWaitMs, {}, work, &waitedMs), sys::DeskLockState::Held);
    sys::setDelayWatcherForTesting({});
    EXPECT_TRUE(worked);
    EXPECT_EQ(waitedMs, 1000);
}

TEST_F(StartupTest, ThePersonMayLeaveTheWait) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::ReleaseDatabases();
    struct Case {
        const char* name;
        std::function<void(QWidget*)> leave;
    };
    const Case cases[] = {
        {"Cancel", [](QWidget* window) { window->findChild<QPushButton*>("cmdCancel")->click(); }},
        {"the window closed", [](QWidget* window) { window->close(); }},
    };
    {
        OtherDesk starting(sys::programFile(sys::DeskLockFile), F_WRLCK, 2);
        ASSERT_TRUE(starting.holding());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            int pauses = 0;
            sys::setDelayWatcherForTesting([&](int) {
                if (++pauses == 3 && startWait())
                    c.leave(startWait());
            });
            EXPECT_FALSE(core::Main());
            sys::setDelayWatcherForTesting({});
            EXPECT_EQ(pauses, 3);
            EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
            EXPECT_EQ(startWait(), nullptr);
            EXPECT_FALSE(splashShown());
            EXPECT_FALSE(core::isOpen(core::Handle::Main));
        }
    }
    OtherDesk restoring(sys::programFile(sys::DeskLockFile), F_WRLCK);
    EXPECT_TRUE(restoring.holding());
    core::setMainWindowFactory({});
}

// A copy an upgrade kept of a file and then gave up (a kill, a rolled back
// attempt) is of the file as it still is: the next start replaces it, so it
// neither takes the room the upgrade needs nor stays beside the new one.
TEST_F(StartupTest, ACopyARolledBackUpgradeLeftTakesNoRoomFromTheNext) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::ExecuteSQL("INSERT INTO Book (BookID, Title) VALUES (1, 'Kept through it all')");
    core::ReleaseDatabases();
    const QString main = file("Vexmoor12.mdb");
    const int earlier = schema::currentVersion() - 1;
    stampLayout(main, earlier);
    const QString copy = schema::upgradeCopyName(main, earlier);
    ASSERT_TRUE(QFile::copy(main, copy));
    // And one a kill cut short while it was written.
    const QString cutShort = file(".~" + QFileInfo(copy).fileName() + ".Qx3Zk1");
    ASSERT_TRUE(QFile::copy(main, cutShort));
    // A disk with the room the upgrade names beside the files as they should be.
    const qint64 capacity = bytesIn(folder()) - QFileInfo(copy).size() - QFileInfo(cutShort).size() +
                            schema::upgradeRoom(QFileInfo(main).size(), true);
    sys::setFreeRoomForTesting([&](const QString&) { return capacity - bytesIn(folder()); });
    const bool started = core::Main();
    sys::setFreeRoomForTesting({});
    EXPECT_TRUE(started);
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    core::ReleaseDatabases();
    EXPECT_EQ(layoutOf(main), schema::currentVersion());
    EXPECT_EQ(titleIn(main), "Kept through it all");
    EXPECT_EQ(layoutOf(copy), earlier) << "the copy is of the file as this upgrade found it";
    EXPECT_FALSE(QFileInfo::exists(cutShort));
    core::setMainWindowFactory({});
}

// A lock file made by another person's desk may be read-only to this one. A
// shared lock needs no more than reading; holding the folder alone, as an
// upgrade must, needs writing, and the refusal names the file's owner and
// permissions, not a disk without locks.
TEST_F(StartupTest, ALockFileThisUserMayOnlyReadIsNamedForWhatItIs) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::ReleaseDatabases();
    const QString lock = sys::programFile(sys::DeskLockFile);
    QFile(lock).open(QIODevice::Append);
    ASSERT_TRUE(QFile::setPermissions(lock, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    sys::setDeskLockFailureForTesting(0, false, false, true);
    EXPECT_EQ(sys::holdDeskLock(0), sys::DeskLockState::Held);
    EXPECT_FALSE(OtherDesk(lock, F_WRLCK).holding());

    stampLayout(file("Package.mdb"), schema::currentVersion() - 1);
    sys::setDeskLockFailureForTesting(0, false, false, true);
    EXPECT_FALSE(core::Main());
    sys::setDeskLockFailureForTesting(0, false);
    ASSERT_EQ(responder->boxes.size(), 1);
    const QString said = responder->last().text;
    EXPECT_TRUE(said.contains("this user may only read the file Tomevale.lock")) << said.toStdString();
    EXPECT_TRUE(said.contains("its permissions are r--r--r--")) << said.toStdString();
    EXPECT_FALSE(said.contains("keeps no file locks")) << said.toStdString();
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
    QMessageBox box;
    ui::buildMessageBox(box, responder->last());
    box.show();
    savePicture(&box, "lock-file-read-only");
    EXPECT_FALSE(splashShown());
    EXPECT_EQ(layoutOf(file("Package.mdb")), schema::currentVersion() - 1);
    core::setMainWindowFactory({});
}

// The lock file may be written by whom the data folder lets write, whatever
// the umask of the desk that made it; a desk of another user can then take it
// alone too.
TEST_F(StartupTest, TheLockFileIsWritableByWhomTheFolderLetsWrite) {
    const QString lock = sys::programFile(sys::DeskLockFile);
    const mode_t umaskWas = ::umask(022);
    struct Case {
        QFile::Permissions folder;
        mode_t lockMode;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions group = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup;
    const QFile::Permissions other = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const Case& c : {Case{owner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther, 0644},
                          Case{owner | group | QFile::ReadOther | QFile::ExeOther, 0664}, Case{owner | group | other, 0666}}) {
        SCOPED_TRACE(c.lockMode);
        ASSERT_TRUE(QFile::setPermissions(folder(), c.folder));
        for (const bool madeBefore : {false, true}) {
            QFile::remove(lock);
            if (madeBefore) {   // by an earlier run, with the umask's permissions
                QFile(lock).open(QIODevice::WriteOnly);
                ::chmod(QFile::encodeName(lock).constData(), 0644);
            }
            sys::setDeskLockFailureForTesting(0, false);   // this desk opens it anew
            EXPECT_EQ(sys::holdDeskLock(0), sys::DeskLockState::Held);
            struct stat made {};
            ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &made), 0);
            EXPECT_EQ(made.st_mode & 0777, c.lockMode) << madeBefore;
        }
    }
    ::umask(umaskWas);
    ASSERT_TRUE(QFile::setPermissions(folder(), owner));
    if (::geteuid() != 0)
        return;
    // A desk of another user on a folder every user may write, where that user can reach it.
    QTemporaryDir shared(QStringLiteral("/tmp/tomevale-shared-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    ASSERT_TRUE(QFile::setPermissions(shared.path(), owner | group | other));
    sys::setProgramFolderForTesting(shared.path());
    sys::setDeskLockFailureForTesting(0, false);
    EXPECT_EQ(sys::holdDeskLock(0), sys::DeskLockState::Held);
    const QByteArray sharedLock = QFile::encodeName(sys::programFile(sys::DeskLockFile));
    const pid_t child = ::fork();
    if (child == 0) {
        const bool switched = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        const int fd = switched ? ::open(sharedLock.constData(), O_RDWR) : -1;
        ::_exit(fd >= 0 ? 0 : switched ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    sys::setProgramFolderForTesting(folder());
    sys::setDeskLockFailureForTesting(0, false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 1) << "another user cannot write the lock file";
}

// A folder the desks cannot share safely is named for what it is, and the
// program does not start on it.
TEST_F(StartupTest, AFolderTheDesksCannotShareIsNamedForWhatItIs) {
    struct Case {
        const char* name;
        int openErrno;
        bool noRecordLocks;
        bool readOnlyFolder;
        QString says;
        const char* picture;
    };
    // A folder closed to this user only is named with whom it lets write.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 02775), 0);
    const QString closed = QStringLiteral("This user may not write to the data folder %1: %2.")
                               .arg(QDir::toNativeSeparators(folder()), sys::ownerAndPermissions(folder()));
    ASSERT_TRUE(closed.contains("and its permissions are rwxrwsr-x")) << closed.toStdString();
    for (const Case& c : {Case{"a read-only disk", EROFS, false, false, "is read-only", nullptr},
                          Case{"a folder this user may not write, without the lock file", EACCES, false, false, closed, "data-folder-closed-to-this-user"},
                          // Every folder the program ran in holds it, and it opens still.
                          Case{"a folder this user may not write, that holds the lock file", 0, false, true, closed, nullptr},
                          Case{"a file system that keeps no locks", 0, true, false, "keeps no file locks", nullptr},
                          Case{"a folder that is gone", ENOENT, false, false, "cannot hold the file Tomevale.lock", nullptr}}) {
        SCOPED_TRACE(c.name);
        if (c.openErrno == EACCES)
            QFile::remove(sys::programFile(sys::DeskLockFile));
        else
            QFile(sys::programFile(sys::DeskLockFile)).open(QIODevice::Append);
        sys::setDeskLockFailureForTesting(c.openErrno, c.noRecordLocks, c.readOnlyFolder);
        EXPECT_FALSE(core::Main());
        sys::setDeskLockFailureForTesting(0, false);
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.contains(c.says)) << responder->last().text.toStdString();
        EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
        if (c.picture) {
            QMessageBox box;
            ui::buildMessageBox(box, responder->last());
            box.show();
            savePicture(&box, c.picture);
        }
        EXPECT_FALSE(splashShown());
        responder->clear();
    }
    EXPECT_EQ(sys::holdDeskLock(0), sys::DeskLockState::Held);
}

// A library whose files a narrow umask made (an earlier version, or a school
// folder made by hand) is shared as its folder at this user's start, for what
// this user owns; a file this user still may not write is named before the
// login, with whose it is, and the program does not start on it.
TEST_F(StartupTest, TheLibrarysFilesAreSharedAsTheFolderOrNamedBeforeTheLogin) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    const QString school = addSchool(folder());
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 02770), 0);
    const QStringList folders{file("BarDB"), file("DB"), school};
    const QStringList files{file("Vexmoor12.mdb"), file("BarDB/dbCake.mdb"), file("SMS.mdb"), file("Tomevale.ini"),
                            school + "/Vexmoor12.mdb"};
    for (const QString& path : folders)
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    for (const QString& path : files)
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(core::Main());
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    core::ReleaseDatabases();
    for (const QString& path : folders)
        EXPECT_EQ(QFileInfo(path).permissions() & QFile::WriteGroup, QFile::WriteGroup) << path.toStdString();
    for (const QString& path : files) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0660u) << path.toStdString();
    }
    deleteSplashes();
    core::setMainWindowFactory({});
    if (::geteuid() == 0)
        return;   // root writes every file: the test of two users shows the refusal
    ASSERT_EQ(::chmod(QFile::encodeName(file("SMS.mdb")).constData(), 0400), 0);
    EXPECT_FALSE(core::Main());
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.contains(file("SMS.mdb") + ": it belongs to ")) << responder->last().text.toStdString();
    EXPECT_TRUE(responder->last().text.contains("its permissions are r--rw----")) << responder->last().text.toStdString();
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
    EXPECT_FALSE(splashShown());
}

TEST_F(StartupTest, SplashTimerOpensTheMainWindowOnceWithTheProgramName) {
    int made = 0;
    QMainWindow* main = nullptr;
    core::setMainWindowFactory([&] { ++made; main = new QMainWindow; main->setWindowTitle("design caption"); return main; });
    auto* splash = new core::frmSplash;
    EXPECT_EQ(splash->timer()->interval(), 1000);
    EXPECT_TRUE(splash->timer()->isActive());
    splash->Timer1_Timer();
    EXPECT_FALSE(splash->timer()->isActive());
    ASSERT_EQ(made, 1);
    EXPECT_EQ(main->windowTitle(), sys::programBaseName());
    EXPECT_TRUE(main->isVisible());
    core::setMainWindowFactory({});
}

TEST_F(StartupTest, SplashPictureRules) {
    const QImage builtIn = core::frmSplash::builtInPicture().toImage();
    auto pictureOf = [] {
        core::frmSplash splash;
        splash.timer()->stop();
        return splash.picture().toImage();
    };
    QImage file2(30, 30, QImage::Format_RGB32);
    file2.fill(Qt::red);

    // No branding database, no picture file: the built-in picture.
    QFile::remove(file("Package.mdb"));
    EXPECT_EQ(pictureOf(), builtIn);
    // Only "2.jpg".
    ASSERT_TRUE(file2.save(file("2.jpg")));
    EXPECT_EQ(pictureOf().size(), QSize(30, 30));
    // A branding database with an empty Develop table: "2.jpg".
    core::makeDatabases(folder());
    EXPECT_EQ(pictureOf().size(), QSize(30, 30));
    // Its first row with a Null picture: the built-in one, "2.jpg" is not consulted.
    auto package = db::Database::open(file("Package.mdb"));
    package->execute("INSERT INTO Develop (Product, SplashPicture) VALUES ('Tomevale', NULL)");
    EXPECT_EQ(pictureOf(), builtIn);
    // With a picture: that picture.
    package->execute("UPDATE Develop SET SplashPicture = ?", {pngBytes(QSize(40, 12), Qt::blue)});
    EXPECT_EQ(pictureOf().size(), QSize(40, 12));
    // Bytes that are no picture: the built-in one stays, no box.
    package->execute("UPDATE Develop SET SplashPicture = ?", {QByteArray("not a picture")});
    EXPECT_EQ(pictureOf(), builtIn);
    EXPECT_TRUE(responder->boxes.isEmpty());
    // A branding file without the home screen's texts: the splash reads only its picture.
    package->execute("UPDATE Develop SET SplashPicture = ?", {pngBytes(QSize(40, 12), Qt::blue)});
    package->execute("ALTER TABLE Develop DROP COLUMN OT2");
    package->execute("ALTER TABLE Develop DROP COLUMN Company");
    EXPECT_EQ(pictureOf().size(), QSize(40, 12));
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(StartupTest, PicturesFromFieldsLeaveNoTemporaryFiles) {
    const QStringList before = tempFiles();
    auto package = db::Database::open(file("Package.mdb"));
    package->execute("INSERT INTO Develop (MainPicture, SplashPicture) VALUES (?, ?)", {pngBytes(QSize(20, 10), Qt::green), QByteArray("junk")});
    db::Recordset rs(*package, "SELECT * FROM Develop");
    QPixmap a, b;
    EXPECT_TRUE(core::LoadPictureFromField(a, rs, "MainPicture"));
    EXPECT_FALSE(core::LoadPictureFromField(b, rs, "SplashPicture"));
    EXPECT_FALSE(core::LoadPictureFromField(b, rs, "NoSuchColumn"));
    EXPECT_TRUE(b.isNull()) << "a failed load keeps the target as it was";
    EXPECT_EQ(tempFiles(), before);
}

// A restore killed between its steps leaves each school whole: the next start
// puts a school database a restore had renamed aside back under its name (an
// earlier version's two renames), keeps a restored one that reached its name,
// and the generator never makes an empty school beside a kept one.
TEST_F(StartupTest, ARestoreCutShortIsSettledBeforeAnythingLooksForTheSchool) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    const QString school = addSchool(folder());
    ASSERT_TRUE(QFile::copy(school + "/Vexmoor12.mdb", school + "/Vexmoor12_replaced.mdb"));
    db::Database::open(school + "/Vexmoor12.mdb", core::mainDatabasePassword())->execute("UPDATE Book SET Title = 'Restored'");
    db::closeAllConnections();
    ASSERT_TRUE(QFile::rename(file("Vexmoor12.mdb"), file("Vexmoor12_replaced.mdb")));

    EXPECT_TRUE(core::Main());
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("Vexmoor12_replaced.mdb")));
    EXPECT_FALSE(QFileInfo::exists(school + "/Vexmoor12_replaced.mdb"));
    EXPECT_EQ(titleIn(school + "/Vexmoor12.mdb"), "Restored");
    EXPECT_EQ(titleIn(file("Vexmoor12.mdb")), "The school's own");
    core::ReleaseDatabases();

    ASSERT_TRUE(QFile::rename(file("Vexmoor12.mdb"), file("Vexmoor12_replaced.mdb")));
    EXPECT_TRUE(core::makeDatabases(folder()).created.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file("Vexmoor12_replaced.mdb")));
    EXPECT_EQ(titleIn(file("Vexmoor12.mdb")), "The school's own");
    core::setMainWindowFactory({});
}

// What a restore cut short left in a school's folder is set right only by a
// desk that holds the data folder alone: beside a running desk nothing there
// is touched, not even a file named like a restore's that is that desk's
// upgrade copy being written. Alone, the desk settles it before anything
// opens the school, and a folder it cannot settle ends the start.
TEST_F(StartupTest, ARestoreCutShortIsSettledOnlyByADeskAlone) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    const QString school = addSchool(folder());
    const QString lock = sys::programFile(sys::DeskLockFile);
    const QString upgradeCopy = school + "/.~Vexmoor12.mdb.v4.bak.Ab12Cd";
    const QString restoredCopy = school + "/.~Vexmoor12.mdb.Zx81Qp";
    ASSERT_TRUE(QFile::copy(school + "/Vexmoor12.mdb", upgradeCopy));
    {
        OtherDesk upgrading(lock);
        ASSERT_TRUE(upgrading.holding());
        EXPECT_TRUE(core::Main());
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        EXPECT_TRUE(QFileInfo::exists(upgradeCopy)) << "another desk's copy being written";
        core::ReleaseDatabases();
        deleteSplashes();
    }
    // A restore was cut short after it kept the school's file aside.
    ASSERT_TRUE(QFile::rename(school + "/Vexmoor12.mdb", school + "/Vexmoor12_replaced.mdb"));
    ASSERT_TRUE(QFile::copy(school + "/Vexmoor12_replaced.mdb", restoredCopy));
    {
        OtherDesk running(lock);
        ASSERT_TRUE(running.holding());
        EXPECT_FALSE(core::Main());
        ASSERT_EQ(responder->boxes.size(), 1);
        for (const QString& name : {school + "/Vexmoor12_replaced.mdb", upgradeCopy, restoredCopy})
            EXPECT_TRUE(QFileInfo::exists(name)) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(school + "/Vexmoor12.mdb"));
        EXPECT_FALSE(splashShown());
        core::ReleaseDatabases();
    }
    responder->clear();
    EXPECT_TRUE(core::Main());
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    core::ReleaseDatabases();
    EXPECT_EQ(titleIn(school + "/Vexmoor12.mdb"), "The school's own");
    for (const QString& name : {school + "/Vexmoor12_replaced.mdb", upgradeCopy, restoredCopy})
        EXPECT_FALSE(QFileInfo::exists(name)) << name.toStdString();
    deleteSplashes();

    // A kept file whose journal cannot be given back: the folder stays as it
    // was found, and the program does not start on it.
    responder->clear();
    ASSERT_TRUE(QFile::copy(school + "/Vexmoor12.mdb", school + "/Vexmoor12_replaced.mdb"));
    ASSERT_TRUE(QDir().mkpath(school + "/Vexmoor12_replaced.mdb-journal/held"));
    QFile(school + "/Vexmoor12.mdb-journal").open(QIODevice::WriteOnly);
    EXPECT_FALSE(core::Main());
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith("A restore that was cut short could not be set right:\n" +
                                                  QDir::toNativeSeparators(school)))
        << responder->last().text.toStdString();
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
    EXPECT_FALSE(splashShown());
    EXPECT_TRUE(QFileInfo::exists(school + "/Vexmoor12_replaced.mdb"));
    core::setMainWindowFactory({});
}

// A start that holds the folder alone for its work marks the work (the lock
// file's second byte), so that a desk waiting meanwhile says an upgrade is
// under way, not a restore; the mark goes with the work.
TEST_F(StartupTest, AStartAtItsWorkIsToldFromARestore) {
    const QString lock = sys::programFile(sys::DeskLockFile);
    bool seenDuring = false;
    bool worked = false;
    const sys::SoleStart work{[&] { return !worked; }, [&] {
                                  worked = true;
                                  seenDuring = seenAsStartAtWork(lock);
                              }};
    EXPECT_EQ(sys::holdDeskLock(sys::RestoreWaitMs, {}, work), sys::DeskLockState::Held);
    EXPECT_TRUE(worked);
    EXPECT_TRUE(seenDuring) << "another desk took the work for a restore";
    EXPECT_FALSE(seenAsStartAtWork(lock)) << "the mark stayed after the work";
}

// The generator sets right a restore cut short, or upgrades the library, only
// while no desk runs on the folder: beside a running desk it refuses, every
// file as it was.
TEST_F(StartupTest, TheGeneratorChangesNothingBesideARunningDesk) {
    core::ReleaseDatabases();
    const QString package = file("Package.mdb");
    struct Case {
        const char* name;
        std::function<void()> leave;   // what the generator would have to change
    };
    const Case cases[] = {
        {"an upgrade", [&] { stampLayout(package, schema::currentVersion() - 1); }},
        {"a restore cut short",
         [&] { ASSERT_TRUE(QFile::rename(file("Vexmoor12.mdb"), file("Vexmoor12_replaced.mdb"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        {
            OtherDesk running(sys::programFile(sys::DeskLockFile));
            ASSERT_TRUE(running.holding());
            const QStringList before = QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            const qint64 bytes = bytesIn(folder());
            try {
                core::makeDatabases(folder());
                ADD_FAILURE() << "the generator went on beside a running desk";
            } catch (const AppError& e) {
                EXPECT_TRUE(e.description().startsWith("Other desks run the program on the data folder"))
                    << e.description().toStdString();
            }
            EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
            EXPECT_EQ(bytesIn(folder()), bytes);
        }
        // Alone, it does the work.
        core::makeDatabases(folder());
        db::closeAllConnections();
        EXPECT_EQ(layoutOf(package), schema::currentVersion());
        EXPECT_FALSE(QFileInfo::exists(file("Vexmoor12_replaced.mdb")));
        EXPECT_TRUE(QFileInfo::exists(file("Vexmoor12.mdb")));
    }
}

// A copy a kill cut short while it was written (a restored school copied from
// another disk, a school kept where the disk takes no link, a file's upgrade
// copy) is as large as the school: the next start notices it, on its own,
// and removes it, in the data folder and in every school folder.
TEST_F(StartupTest, UnfinishedCopiesAreRemovedByTheNextStart) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    const QString school = addSchool(folder());
    const int earlier = schema::currentVersion() - 1;
    struct Case {
        QString copy;
        QString upgraded;   // a file the start brings up to this version, whose copy was cut short
        const char* password;
    };
    const QString upgradeCopy = ".v" + QString::number(earlier) + ".bak.Qx3Zk1";
    for (const Case& c : {Case{file(".~Vexmoor12.mdb.Ab12Cd"), {}, nullptr},
                          Case{school + "/.~Vexmoor12.mdb.Ab12Cd", {}, nullptr},
                          Case{school + "/.~Vexmoor12_replaced.mdb.Ef34Gh", {}, nullptr},
                          Case{file(".~Companies12.mdb" + upgradeCopy), file("Companies12.mdb"), core::MainPasswordKey},
                          Case{file("BarDB/.~dbCake.mdb" + upgradeCopy), file("BarDB/dbCake.mdb"), core::BarcodePasswordKey}}) {
        SCOPED_TRACE(c.copy.toStdString());
        QFile half(c.copy);
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        half.write(QByteArray(4096, 'h'));
        half.close();
        if (!c.upgraded.isEmpty()) {
            db::Database::open(c.upgraded, sys::setting(c.password).toString())
                ->execute(QStringLiteral("PRAGMA user_version = %1").arg(earlier));
            db::closeAllConnections();
        }
        EXPECT_TRUE(core::Main());
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        core::ReleaseDatabases();
        EXPECT_FALSE(QFileInfo::exists(c.copy));
        if (!c.upgraded.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(schema::upgradeCopyName(c.upgraded, earlier))) << "the upgrade ran";
        }
        deleteSplashes();
    }
    core::setMainWindowFactory({});
}

class GeneratorTest : public EmptyProgramFolderTest {};

TEST_F(GeneratorTest, MakesEveryFileOnceAndNeverOverwrites) {
    const core::MadeDatabases made = core::makeDatabases(folder());
    EXPECT_EQ(made.created.size(), 5);
    EXPECT_TRUE(made.passwordGenerated);
    EXPECT_GE(made.adminPassword.size(), 10);
    for (const char* name : {"Vexmoor12.mdb", "Companies12.mdb", "BarDB/dbCake.mdb", "Package.mdb", "SMS.mdb"})
        EXPECT_TRUE(QFileInfo::exists(file(name))) << name;

    core::OpenMainDatabase();
    ASSERT_TRUE(core::isOpen(core::Handle::Main));
    db::Recordset users(core::mainDb(), "SELECT * FROM Users");
    ASSERT_EQ(users.RecordCount(), 1);
    EXPECT_EQ(users.text("UserName"), "admin");
    EXPECT_EQ(users.text("UserPosition"), "SUPER USER");
    EXPECT_NE(users.text("Password"), made.adminPassword);
    core::ExecuteSQL("INSERT INTO Book (BookID, Title) VALUES (1, 'kept')");

    const QString password = sys::setting(core::MainPasswordKey).toString();
    const core::MadeDatabases again = core::makeDatabases(folder(), "other");
    EXPECT_TRUE(again.created.isEmpty());
    EXPECT_EQ(sys::setting(core::MainPasswordKey).toString(), password);
    EXPECT_EQ(core::mainDb().scalar("SELECT Title FROM Book").toString(), "kept");

    QFile::remove(file("SMS.mdb"));
    EXPECT_EQ(core::makeDatabases(folder()).created, QStringList{file("SMS.mdb")});
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(GeneratorTest, AFolderThatCannotBeMadeIsAnError) {
    QFile blocker(file("occupied"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(core::makeDatabases(file("occupied/sub")), AppError);
}

// Every file and folder the generator makes in a folder its group may write
// may be written by the group too, under any umask, and is the group's.
TEST_F(GeneratorTest, WhatItMakesIsWrittenByWhomTheFolderLetsWrite) {
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 02770), 0);
    const mode_t umaskWas = ::umask(077);
    const QString library = file("library");
    const core::MadeDatabases made = core::makeDatabases(library);
    ::umask(umaskWas);
    EXPECT_EQ(made.created.size(), 5);
    QStringList narrow;
    QDirIterator it(folder(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        const mode_t needed = S_ISDIR(info.st_mode) ? S_ISGID | S_IRWXG : S_IRGRP | S_IWGRP;
        if ((info.st_mode & needed) != needed)
            narrow << QStringLiteral("%1 %2").arg(QDir(folder()).relativeFilePath(path)).arg(info.st_mode & 07777, 0, 8);
    }
    EXPECT_TRUE(narrow.isEmpty()) << narrow.join(", ").toStdString();
    for (const char* name : {"library/Tomevale.ini", "library/BarDB/dbCake.mdb", "library/DB/Vexmoor12_Backup.bk"})
        EXPECT_TRUE(QFileInfo::exists(file(name))) << name;
}

namespace {
// The data folder's school with `books` copies (and half as many cards and
// issues), of varied titles, as the earlier layout left it: no word indexes.
void holdBooks(int books) {
    core::ExecuteSQL(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Book (BookID, AccessionNo, Title, Author) SELECT i, 'A-' || i, "
        "CASE i % 5 WHEN 0 THEN 'History of the Deccan ' WHEN 1 THEN 'Monsoon Garden ' WHEN 2 THEN 'Birds of the "
        "river ' WHEN 3 THEN 'Quokka tales ' ELSE 'Zebra crossing ' END || (i * 7919 % 100003), "
        "CASE i % 3 WHEN 0 THEN 'R. Shah' WHEN 1 THEN 'Mehta' ELSE 'Irani' END FROM n").arg(books));
    core::ExecuteSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO Card (CardID, Name, RollNo) SELECT i, 'Reader ' || (i * 31 % 9973), "
                                    "'R-' || i FROM n").arg(books / 2));
    core::ExecuteSQL("INSERT INTO Voucher (VoucherID, Name, Title) SELECT CardID, Name, RollNo FROM Card");
}

void toEarlierLayout(const QString& path) {
    const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
    for (const QString& sql : schema::wordIndexDrops())
        database->execute(sql);
    database->execute(QStringLiteral("PRAGMA user_version = %1").arg(schema::currentVersion() - 1));
    db::closeAllConnections();
}
}

// The first start on a school of the earlier layout makes its word indexes,
// which takes tens of seconds for a large school: a window says so with the
// share done, and repaints all along.
TEST_F(StartupTest, TheUpgradesIndexFillShowsItsShareAndRepaints) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    holdBooks(48000);
    core::ReleaseDatabases();
    toEarlierLayout(file("Vexmoor12.mdb"));
    bool started = false;
    {
        // A loaded desk, whose every step of the work takes 120 ms.
        WorkWatch watch(120);
        watch.picture = "start-upgrade-window";
        started = core::Main();
        ASSERT_FALSE(watch.paintedAt.empty()) << "no window during the upgrade";
        EXPECT_EQ(watch.titles.first(), "Bringing the library up to this version");
        for (const char* rows : {"books", "library cards", "issues and returns"}) {
            SCOPED_TRACE(rows);
            const QList<int> shares = watch.sharesWhile(QStringLiteral("Vexmoor12.mdb: %1 indexed for searching: ").arg(rows));
            ASSERT_GE(shares.size(), 2);
            EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
            EXPECT_LT(shares.first(), shares.last());
        }
        // The copy of the file as it was, kept before anything changes, is counted too.
        EXPECT_FALSE(watch.sharesWhile("Vexmoor12.mdb: keeping a copy of it as it was (MB): ").isEmpty());
        const QList<int> books = watch.sharesWhile("Vexmoor12.mdb: books indexed for searching: ");
        EXPECT_GE(books.size(), 4) << "the books' share moves in steps";
        EXPECT_TRUE(std::any_of(watch.words.begin(), watch.words.end(), [](const QString& words) {
            return words.contains(QRegularExpression("^Vexmoor12\\.mdb: books indexed for searching: [0-9,]+ of 48,000$"));
        }));
        EXPECT_LE(watch.longestGap(watch.paintedAt.front(), watch.paintedAt.back()), 1000) << "a second without a repaint";
    }
    EXPECT_TRUE(started);
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    core::ReleaseDatabases();
    const QString main = file("Vexmoor12.mdb");
    EXPECT_EQ(layoutOf(main), schema::currentVersion());
    const db::DatabasePtr database = db::Database::open(main, core::mainDatabasePassword());
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*database));
    EXPECT_TRUE(schema::hasExactSchema(*database, schema::DbFile::Main));
    core::setMainWindowFactory({});
}

// Every start looks at the word indexes; one an outside tool dropped, emptied
// or left without a trigger is made afresh under a window with its share
// before any screen opens, and the school's saves and searches work again.
TEST_F(StartupTest, EveryStartMakesADamagedWordIndexAfresh) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    holdBooks(12000);
    core::ReleaseDatabases();
    struct Case {
        const char* name;
        QStringList damage;
    };
    const Case cases[] = {
        {"the index dropped", {"DROP TABLE words_Book"}},
        {"the index emptied", {"INSERT INTO words_Card(words_Card) VALUES ('delete-all')"}},
        {"a trigger removed", {"DROP TRIGGER trg_Book_words_update", "UPDATE Book SET Title = 'Zanzibar ' || BookID "
                                                                     "WHERE BookID <= 20"}},
    };
    const QString main = file("Vexmoor12.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const db::DatabasePtr database = db::Database::open(main, core::mainDatabasePassword());
            for (const QString& sql : c.damage)
                database->execute(sql);
            EXPECT_FALSE(schema::wordIndexesLookWhole(*database));
        }
        db::closeAllConnections();
        bool started = false;
        {
            WorkWatch watch(120);
            started = core::Main();
            bool sawShare = false;
            for (qsizetype i = 0; i < watch.words.size(); ++i)
                sawShare = sawShare || (watch.titles[i] == "Mending the search index" && watch.shares[size_t(i)] > 0 &&
                                        watch.words[i].contains(" indexed for searching: "));
            EXPECT_TRUE(sawShare);
        }
        EXPECT_TRUE(started);
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        EXPECT_TRUE(schema::wordIndexesLookWhole(core::mainDb()));
        EXPECT_TRUE(schema::wordIndexesMatchTheirRows(core::mainDb()));
        core::ExecuteSQL("UPDATE Book SET Title = 'Zanzibar again' WHERE BookID = 21");
        EXPECT_EQ(core::mainDb().scalar("SELECT count(*) FROM words_Book WHERE words_Book MATCH 'Title : \"zan\"'").toInt(),
                  std::string(c.name) == "a trigger removed" ? 21 : 1);
        deleteSplashes();
        core::ReleaseDatabases();
        responder->clear();
    }
    core::setMainWindowFactory({});
}

// A school an earlier version kept gets the indexes added since at its first
// open, under the upgrade's window, with nothing else to make afresh.
TEST_F(GeneratorTest, IndexesAddedSinceAreMadeAtTheFirstOpenUnderTheWindow) {
    sys::setClockForTesting([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::makeDatabases(folder(), "Admin's pass");
    {
        // Opened as the earlier version opened it, not by this one's start.
        const db::DatabasePtr database = db::Database::open(file("Vexmoor12.mdb"), core::mainDatabasePassword());
        database->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80000) "
                          "INSERT INTO Book (BookID, AccessionNo, Title) SELECT i, 'A-' || i, 'Monsoon Garden ' || i FROM n");
        for (const schema::WordIndex& index : schema::wordIndexes())
            database->execute(QStringLiteral("DROP INDEX \"idx_%1_%2\"").arg(index.table, index.key));
        ASSERT_FALSE(schema::missingIndexes(*database, schema::DbFile::Main).isEmpty());
    }
    db::closeAllConnections();
    bool started = false;
    {
        // A loaded desk: the clock moves on 600 ms at each reading, so a
        // statement's first tick (after 100 ms) shows the window.
        WorkWatch watch(600);
        started = core::Main();
        ASSERT_FALSE(watch.titles.isEmpty());
        EXPECT_TRUE(std::all_of(watch.titles.begin(), watch.titles.end(),
                                [](const QString& t) { return t == "Bringing the library up to this version"; }));
        EXPECT_TRUE(watch.words.contains("Vexmoor12.mdb: adding its indexes...")) << watch.words.join("|").toStdString();
    }
    EXPECT_TRUE(started);
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_TRUE(schema::missingIndexes(core::mainDb(), schema::DbFile::Main).isEmpty());
    EXPECT_TRUE(schema::wordIndexesLookWhole(core::mainDb()));
    EXPECT_TRUE(schema::hasExactSchema(core::mainDb(), schema::DbFile::Main));
    deleteSplashes();
    core::ReleaseDatabases();
    core::setMainWindowFactory({});
    sys::setClockForTesting({});
}

// A change cut short by a kill leaves its journal: the start's first read of
// the file rolls it back, in one step of SQLite's, under the start's window.
TEST_F(GeneratorTest, ARollbackAtTheStartShowsItsWindow) {
    sys::setClockForTesting([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::makeDatabases(folder(), "Admin's pass");
    const QString school = file("Vexmoor12.mdb");
    {
        // A desk killed in the middle of a large change: its pages already
        // in the file, the journal that undoes them beside it.
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(school).constData(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "PRAGMA cache_size = 10; BEGIN IMMEDIATE; CREATE TABLE Half (a); "
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                       "INSERT INTO Half SELECT randomblob(200) FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        const QString journal = school + "-journal";
        ASSERT_GT(QFileInfo(journal).size(), 0);
        QFile::copy(school, school + ".killed");
        QFile::copy(journal, journal + ".killed");
        sqlite3_close_v2(writer);   // rolled back: the copies are what a kill leaves
        QFile::remove(school);
        QFile::rename(school + ".killed", school);
        QFile::rename(journal + ".killed", journal);
    }
    core::setRollbackDelayForTesting(300);
    bool started = false;
    {
        WorkWatch watch(600);
        started = core::Main();
        EXPECT_TRUE(watch.titles.contains("Opening the library")) << watch.titles.join("|").toStdString();
        EXPECT_TRUE(watch.words.contains("Vexmoor12.mdb: undoing a change that was cut short..."))
            << watch.words.join("|").toStdString();
    }
    core::setRollbackDelayForTesting(0);
    EXPECT_TRUE(started);
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_FALSE(core::mainDb().tableExists("Half"));
    EXPECT_FALSE(QFileInfo::exists(school + "-journal"));
    EXPECT_TRUE(schema::isIntact(core::mainDb()));
    deleteSplashes();
    core::ReleaseDatabases();
    core::setMainWindowFactory({});
    sys::setClockForTesting({});
}

// How often the work's window came up: once for work in one piece.
class WindowShows : public QObject {
public:
    WindowShows() { qApp->installEventFilter(this); }
    ~WindowShows() override { qApp->removeEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->objectName() == QLatin1String("WorkProgress"))
            ++shows;
        return false;
    }
};

// A school the earlier version saved: its indexes added since are made and
// its word indexes, whole but never marked, are marked by their look and a
// sample of their rows rather than made afresh, in one window that stays
// from the first step to the last. What the sample sees wrong is made afresh
// at once; what only FTS5's check sees, by the check beside the work, which
// leaves the index marked damaged (never taken again for one never marked)
// for the next start to make afresh.
TEST_F(GeneratorTest, AnEarlierSchoolsFirstStartShowsOneWindowAndMarksWholeIndexes) {
    sys::setClockForTesting([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::makeDatabases(folder(), "Admin's pass");
    const auto outOfStep = [](qint64 bookId) {
        return QStringList{QStringLiteral("INSERT INTO words_Book(words_Book, rowid, AccessionNo, Title) VALUES ('delete', %1, "
                                          "'A-%1', 'Monsoon Garden %1')").arg(bookId),
                           QStringLiteral("INSERT INTO words_Book(rowid, Title) VALUES (%1, 'Nothing of note')").arg(bookId)};
    };
    int starts = 0;
    const auto start = [this, &starts](bool remade) {
        schema::forgetWordIndexChecksForTesting();
        WindowShows windows;
        WorkWatch watch(600);
        watch.picture = QStringLiteral("earlier-school-start-%1").arg(++starts);
        EXPECT_TRUE(core::Main());
        EXPECT_EQ(windows.shows, 1);
        const QString said = watch.words.join("|");
        EXPECT_EQ(said.contains("indexed for searching"), remade) << said.toStdString();
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        return std::make_pair(watch.titles, said);
    };
    const auto end = [this] {
        deleteSplashes();
        core::ReleaseDatabases();
        responder->clear();
    };
    struct Case {
        const char* name;
        qint64 outOfStepRow;   // 0: none
        bool remadeAtOnce;
    };
    for (const Case& c : {Case{"whole indexes", 0, false}, Case{"the newest row out of step", 20000, true},
                          Case{"an older row out of step", 7, false}}) {
        SCOPED_TRACE(c.name);
        {
            const db::DatabasePtr database = db::Database::open(file("Vexmoor12.mdb"), core::mainDatabasePassword());
            if (c.outOfStepRow == 0)
                database->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                  "INSERT INTO Book (BookID, AccessionNo, Title) SELECT i, 'A-' || i, 'Monsoon Garden ' || i FROM n");
            else
                for (const QString& sql : outOfStep(c.outOfStepRow))
                    database->execute(sql);
            for (const schema::WordIndex& index : schema::wordIndexes()) {
                database->execute(QStringLiteral("DROP INDEX IF EXISTS \"idx_%1_%2\"").arg(index.table, index.key));
                database->execute(QStringLiteral("DELETE FROM words_%1_config WHERE k = 'tomevale-whole-at'").arg(index.table));
            }
        }
        db::closeAllConnections();
        {
            const auto [titles, said] = start(c.remadeAtOnce);
            // The indexes are added at the run's first open of the file.
            const bool first = c.outOfStepRow == 0;
            const QString title = first ? "Bringing the library up to this version" : "Mending the search index";
            EXPECT_TRUE(std::all_of(titles.begin(), titles.end(), [&](const QString& t) { return t == title; }));
            EXPECT_EQ(said.contains("Vexmoor12.mdb: adding its indexes: 3 of 3"), first) << said.toStdString();
            EXPECT_TRUE(said.contains("Vexmoor12.mdb: checking its search index: ")) << said.toStdString();
        }
        EXPECT_TRUE(schema::wordIndexesLookWhole(core::mainDb()));
        schema::waitForWordIndexChecksForTesting();
        if (c.outOfStepRow == 0 || c.remadeAtOnce) {
            EXPECT_TRUE(schema::wordIndexesLookWhole(core::mainDb()));
            EXPECT_TRUE(schema::wordIndexesMatchTheirRows(core::mainDb()));
        } else {
            // Found by the check: searches read the rows, and the file says
            // so to the next start.
            EXPECT_FALSE(schema::wordIndexTrusted(core::mainDb(), "Book"));
            EXPECT_FALSE(schema::wordIndexesNeverMarked(core::mainDb()));
            end();
            start(true);
            EXPECT_TRUE(schema::wordIndexesMatchTheirRows(core::mainDb()));
            schema::waitForWordIndexChecksForTesting();
            EXPECT_TRUE(schema::wordIndexesLookWhole(core::mainDb()));
        }
        end();
    }
    core::setMainWindowFactory({});
    sys::setClockForTesting({});
}

// The window of the index's making shows its whole text, a file's name and
// the rows done of a large school, at every size of the program's font, and
// within the screen.
TEST_F(StartupTest, TheMendingWindowShowsItsWholeTextAtEverySize) {
    const QFont before = QApplication::font();
    for (const int points : {7, 9, 12, 16, 22}) {
        SCOPED_TRACE(points);
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        {
            WorkWatch watch(120);
            core::ShownFileWork shown(QStringLiteral("Mending the search index"));
            shown.file(QStringLiteral("DB/Vexmoor12.mdb"), QStringLiteral("making its search index afresh"));
            const schema::IndexFillTicks ticks = shown.fillTicks();
            for (const schema::WordIndex& index : schema::wordIndexes())
                for (const qint64 done : {0, 16000, 100000, 200000})
                    ticks(index, done, 200000);
            for (int i = 0; i < 3; ++i)
                shown.tick();   // the window's next repaint, a clock's reading or two on
            auto* window = qobject_cast<QWidget*>(
                [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == "WorkProgress" && w->isVisible())
                            return w;
                    return static_cast<QWidget*>(nullptr);
                }());
            ASSERT_TRUE(window);
            const auto* label = window->findChild<QLabel*>("lblWork");
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), "DB/Vexmoor12.mdb: issues and returns indexed for searching: 200,000 of 200,000");
            EXPECT_TRUE(label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                          : label->sizeHint().width() <= label->width())
                << "the text cut off";
            for (const QString& word : label->text().split(' '))
                EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->width()) << word.toStdString();
            EXPECT_TRUE(window->screen()->availableGeometry().contains(QRect(QPoint(0, 0), window->frameSize())));
            EXPECT_TRUE(std::all_of(watch.titles.begin(), watch.titles.end(),
                                    [](const QString& t) { return t == "Mending the search index"; }));
            savePicture(window, QStringLiteral("mending-window-%1pt").arg(points));
        }
    }
    QApplication::setFont(before);
}

namespace {
// Another desk's start at its work (the lock file's first two bytes held
// alone), which writes the notes of its progress it is handed, in a child
// process that only makes system calls.
class NotingDesk {
public:
    explicit NotingDesk(const QString& lockFile) {
        const QByteArray path = QFile::encodeName(lockFile);
        if (::pipe(up_) != 0 || ::pipe(down_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0666);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_len = 2;
            char answer = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            for (;;) {
                if (::write(up_[1], &answer, 1) != 1)
                    ::_exit(1);
                quint32 length = 0;
                if (::read(down_[0], &length, sizeof length) != sizeof length || length == 0 || length > 4096)
                    ::_exit(0);
                char note[4096];
                quint32 got = 0;
                while (got < length) {
                    const ssize_t n = ::read(down_[0], note + got, length - got);
                    if (n <= 0)
                        ::_exit(1);
                    got += quint32(n);
                }
                answer = ::pwrite(fd, note, length, 0) == ssize_t(length) && ::ftruncate(fd, length) == 0 ? 'y' : 'n';
            }
        }
        char held = 'n';
        if (pid_ > 0 && ::read(up_[0], &held, 1) == 1)
            holding_ = held == 'y';
    }
    ~NotingDesk() { close(); }
    bool holding() const { return holding_; }
    // The desk notes how far it is.
    bool note(const QByteArray& text) {
        const quint32 length = quint32(text.size());
        char written = 'n';
        return ::write(down_[1], &length, sizeof length) == sizeof length &&
               ::write(down_[1], text.constData(), text.size()) == text.size() && ::read(up_[0], &written, 1) == 1 &&
               written == 'y';
    }
    // Its work done, it lets the folder go.
    void close() {
        if (pid_ <= 0)
            return;
        const quint32 end = 0;
        (void)!::write(down_[1], &end, sizeof end);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        for (int fd : {up_[0], up_[1], down_[0], down_[1]})
            ::close(fd);
        pid_ = -1;
        holding_ = false;
    }

private:
    int up_[2] = {-1, -1};
    int down_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool holding_ = false;
};

QString thisComputer() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return QString::fromUtf8(host);
}
}

// A start that waits for another desk's start at its work waits as long as
// that work shows progress, says how far it is, and gives up only when the
// work has shown none for the limit; the same user's own start on this
// computer is named as such, not as another desk.
TEST_F(StartupTest, AStartWaitsForWorkThatGoesOnAndSaysHowFarItIs) {
    core::setMainWindowFactory([] { return new QMainWindow; });
    core::ReleaseDatabases();
    struct Case {
        const char* name;
        bool sameUser;
        int notedForMs;     // how long the other start notes progress
        bool finishes;      // whether it then lets the folder go
        const char* says;
        const char* refusal;   // "" when the start goes on
    };
    const Case cases[] = {
        {"another desk's long upgrade", false, 75000, true, "Another desk is bringing the library up to this version",
         ""},
        {"another desk that stops", false, 12000, false, "Another desk is bringing the library up to this version",
         "Another desk is bringing the library up to this version of the program and has not finished (it has shown "
         "no progress for 30 seconds). Start the program again when it has finished."},
        {"this user's own start", true, 45000, true,
         "The program is already starting for you on this computer, and is bringing the library up", ""},
    };
    const QString lockFile = sys::programFile(sys::DeskLockFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotingDesk other(lockFile);
        ASSERT_TRUE(other.holding());
        const qint64 user = c.sameUser ? qint64(::getuid()) : qint64(::getuid()) + 1;
        qint64 number = 1;
        ASSERT_TRUE(other.note(sys::soleWorkNoteText(number, user, thisComputer(), -1, {})));
        qint64 waited = 0;
        qint64 nextNote = 2000;
        bool released = false;
        QStringList said;
        sys::setDelayWatcherForTesting([&](int milliseconds) {
            waited += milliseconds;
            if (const QString words = startWaitWords(); !words.isEmpty() && (said.isEmpty() || said.last() != words))
                said << words;
            if (waited >= nextNote && waited <= c.notedForMs) {
                nextNote += 2000;
                ++number;
                const int permille = int(waited * 1000 / c.notedForMs);
                other.note(sys::soleWorkNoteText(number, user, thisComputer(), permille,
                                                 "Vexmoor12.mdb: books indexed for searching"));
                if (permille > 300 && permille < 400 && said.size() < 40)
                    savePicture(startWait(), QStringLiteral("start-wait-progress-%1").arg(int(&c - cases)));
            }
            if (c.finishes && !released && waited > c.notedForMs) {
                released = true;
                other.close();
            }
        });
        const bool started = core::Main();
        sys::setDelayWatcherForTesting({});
        other.close();
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said.first().startsWith(c.says)) << said.first().toStdString();
        // It says how far the work is, as it goes.
        int lastShare = -1;
        int shares = 0;
        for (const QString& words : said) {
            const QRegularExpressionMatch m =
                QRegularExpression("Now: Vexmoor12\\.mdb: books indexed for searching, (\\d+)% done\\.").match(words);
            if (!m.hasMatch())
                continue;
            EXPECT_GE(m.captured(1).toInt(), lastShare);
            lastShare = m.captured(1).toInt();
            ++shares;
        }
        EXPECT_GE(shares, 5);
        EXPECT_TRUE(said.last().contains("while it goes on, up to 30 seconds once it stops")) << said.last().toStdString();
        if (*c.refusal) {
            EXPECT_FALSE(started);
            ASSERT_EQ(responder->boxes.size(), 1);
            EXPECT_EQ(responder->last().text, c.refusal);
            // The limit runs from the last progress shown.
            EXPECT_GE(waited, c.notedForMs + sys::RestoreWaitMs - 2000);
            EXPECT_LE(waited, c.notedForMs + sys::RestoreWaitMs + 400);
        } else {
            EXPECT_TRUE(started) << responder->texts().join("|").toStdString();
            EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
            EXPECT_GT(waited, c.notedForMs);
            EXPECT_GT(waited, sys::RestoreWaitMs);
        }
        EXPECT_EQ(startWait(), nullptr);
        deleteSplashes();
        core::ReleaseDatabases();
        responder->clear();
        // This desk closes: its shared lock goes with its descriptor.
        sys::setDeskLockFailureForTesting(0, false);
        QFile::resize(lockFile, 0);
    }
    core::setMainWindowFactory({});
}
