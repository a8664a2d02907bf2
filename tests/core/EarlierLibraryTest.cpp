// A library an earlier version kept beside the executable is brought into the
// data folder by whichever starts first, the generator or the program; it is
// never left behind, never joined by a new first account, never half moved.
#include "core/Accounts.h"
#include "core/Databases.h"
#include "core/EarlierLibrary.h"
#include "core/MakeDatabases.h"
#include "core/Startup.h"
#include "support/Splash.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/DeskLock.h"
#include "platform/system/FolderMove.h"
#include "platform/system/FreeRoom.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "support/FrozenSchema.h"
#include "support/OtherDesk.h"
#include "support/Pictures.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include <sqlite3.h>

namespace {

using schema::DbFile;
using Outcome = core::EarlierLibrary::Outcome;

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        found.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return found;
}

// The same, without the desks' lock file that every start makes in the data folder.
QMap<QString, QByteArray> treeBesideTheLock(const QString& folder) {
    QMap<QString, QByteArray> found = tree(folder);
    found.remove(sys::DeskLockFile);
    return found;
}

QStringList userNames(const QString& folder) {
    const QSettings store(folder + "/Tomevale.ini", QSettings::IniFormat);
    const auto main = db::Database::open(folder + "/Vexmoor12.mdb", store.value(core::MainPasswordKey).toString());
    QStringList names;
    QSqlQuery q = main->query("SELECT UserName FROM Users ORDER BY UserID");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// The box as the person sees it, for looking at.
void pictureOfBox(const ui::BoxRecord& record, const char* name) {
    QMessageBox box;
    ui::buildMessageBox(box, record);
    box.show();
    savePicture(&box, QLatin1String(name));
}

class EarlierLibraryTest : public EmptyProgramFolderTest {
protected:
    void SetUp() override {
        EmptyProgramFolderTest::SetUp();
        ASSERT_TRUE(earlier.isValid());
        sys::setInstallFolderForTesting(earlier.path());
    }
    void TearDown() override {
        sys::setInstallFolderForTesting({});
        EmptyProgramFolderTest::TearDown();
    }

    // Both folders empty and no splash up, for the next case of a test.
    void startAfresh() {
        db::closeAllConnections();
        for (const QString& path : {folder(), earlier.path()}) {
            QDir(path).removeRecursively();
            QDir().mkpath(path);
        }
        responder->clear();
        deleteSplashes();
    }

    // The folder of the earlier version as a school left it: every database
    // in the first layout, the passwords in its Tomevale.ini, one librarian's
    // account, a book, barcode pictures and the new-school template.
    void makeEarlierLibrary(QString folder = {}) {
        if (folder.isEmpty())
            folder = earlier.path();
        {
            QSettings store(folder + "/Tomevale.ini", QSettings::IniFormat);
            store.setValue(core::MainPasswordKey, "old main pass");
            store.setValue(core::BarcodePasswordKey, "oldbars");
        }
        QDir().mkpath(folder + "/BarDB");
        for (const DbFile file : {DbFile::Main, DbFile::CompanyList, DbFile::Barcode, DbFile::Package, DbFile::Sms})
            makeVersion1Database(folder + "/" + schema::fileName(file), file, 0,
                                 file == DbFile::Barcode ? "oldbars" : "old main pass");
        const auto main = db::Database::open(folder + "/Vexmoor12.mdb", "old main pass");
        core::addUser(*main, core::UserAccount{1, "librarian", "The Librarian", core::SuperUserPosition}, "her own");
        main->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, '7', 'Kept')");
        writeFile(folder + "/Bar/1001.jpg", "bars of card 1001");
        writeFile(folder + "/DB/Vexmoor12_Backup.bk", "the school template");
    }

    QTemporaryDir earlier;
};

// Moved by whichever runs first: upgraded, the librarian's account alone, the
// person told what was moved.
TEST_F(EarlierLibraryTest, AnEarlierLibraryIsMovedUpgradedAndGetsNoNewAccount) {
    struct Start {
        const char* name;
        std::function<QString()> run;   // the words the person gets
    };
    const Start starts[] = {
        {"the generator",
         [&] {
             const core::EarlierLibrary found = core::bringEarlierLibrary(folder(), earlier.path());
             EXPECT_EQ(found.outcome, Outcome::Moved);
             found.told();   // printed
             const core::MadeDatabases made = core::makeDatabases(folder());
             EXPECT_FALSE(made.passwordGenerated);
             EXPECT_TRUE(made.adminPassword.isEmpty());
             EXPECT_TRUE(made.created.isEmpty()) << made.created.join(", ").toStdString();
             EXPECT_TRUE(made.upgraded.isEmpty()) << "the move brought them up to date";
             EXPECT_TRUE(responder->boxes.isEmpty());
             return found.message();
         }},
        {"the program",
         [&] {
             EXPECT_TRUE(core::Main());
             EXPECT_TRUE(core::isOpen(core::Handle::Main));
             EXPECT_TRUE(splashShown());
             EXPECT_EQ(responder->boxes.size(), 1);
             EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Information);
             pictureOfBox(responder->last(), "earlier-library-moved");
             return responder->last().text;
         }},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        makeEarlierLibrary();
        const QMap<QString, QByteArray> before = tree(earlier.path());
        const QString said = start.run();
        core::ReleaseDatabases();

        EXPECT_TRUE(tree(earlier.path()).isEmpty()) << "nothing of the library stays behind";
        const QMap<QString, QByteArray> now = tree(folder());
        for (const char* kept : {"Tomevale.ini", "Bar/1001.jpg", "DB/Vexmoor12_Backup.bk"})
            EXPECT_EQ(now.value(kept), before.value(kept)) << kept;
        for (const DbFile kind : {DbFile::Main, DbFile::CompanyList, DbFile::Barcode, DbFile::Package, DbFile::Sms}) {
            const QString path = file(schema::fileName(kind));
            const auto database = db::Database::open(path, kind == DbFile::Barcode ? "oldbars" : "old main pass");
            EXPECT_EQ(schema::storedVersion(*database), schema::currentVersion()) << path.toStdString();
            EXPECT_TRUE(QFileInfo::exists(schema::upgradeCopyName(path, 0))) << path.toStdString();
        }
        EXPECT_EQ(userNames(folder()), QStringList{"librarian"});
        EXPECT_EQ(db::Database::open(file("Vexmoor12.mdb"), "old main pass")->scalar("SELECT Title FROM Book").toString(), "Kept");

        EXPECT_TRUE(said.contains(earlier.path() + " was moved into the data folder " + folder())) << said.toStdString();
        for (const char* name : {"Vexmoor12.mdb", "Companies12.mdb", "Tomevale.ini", "BarDB", "Bar", "DB"})
            EXPECT_TRUE(said.contains(name)) << name;
        // In a librarian's words; the layouts are for the log.
        EXPECT_TRUE(said.contains("Brought up to this version:\nVexmoor12.mdb (the file as it was is kept as "
                                  "Vexmoor12.mdb.v1.bak)\n"))
            << said.toStdString();
        EXPECT_FALSE(said.contains("layout")) << said.toStdString();

        // Started again, there is nothing more to move or say.
        EXPECT_EQ(core::bringEarlierLibrary(folder(), earlier.path()).outcome, Outcome::None);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        responder->boxes.clear();
        deleteSplashes();
    }
}

// The data folder has a library of its own: it is used, the earlier one is
// named and left as it is.
TEST_F(EarlierLibraryTest, WithALibraryInBothPlacesTheDataFolderIsUsedAndTheOtherNamed) {
    makeEarlierLibrary();
    core::makeDatabases(folder(), "today's admin");
    const QMap<QString, QByteArray> earlierBefore = tree(earlier.path());
    const QMap<QString, QByteArray> dataBefore = tree(folder());

    const core::EarlierLibrary found = core::bringEarlierLibrary(folder(), earlier.path());
    EXPECT_EQ(found.outcome, Outcome::Elsewhere);
    const QString said = found.message();
    EXPECT_TRUE(said.contains("uses the library in the data folder " + folder())) << said.toStdString();
    EXPECT_TRUE(said.contains("lies in " + earlier.path() + " (Vexmoor12.mdb, Companies12.mdb")) << said.toStdString();
    EXPECT_EQ(tree(earlier.path()), earlierBefore);
    EXPECT_EQ(treeBesideTheLock(folder()), dataBefore);

    EXPECT_TRUE(core::Main());
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, said);
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Exclamation);
    pictureOfBox(responder->last(), "earlier-library-elsewhere");
    EXPECT_TRUE(core::isOpen(core::Handle::Main));
    EXPECT_EQ(core::mainDb().path(), file("Vexmoor12.mdb"));
    EXPECT_TRUE(core::findUser(core::mainDb(), "admin").has_value());
    core::ReleaseDatabases();
    EXPECT_EQ(tree(earlier.path()), earlierBefore);
}

// A library that cannot be moved stays whole where it is, the data folder
// gets none of it, and no new library starts beside it.
TEST_F(EarlierLibraryTest, ALibraryThatCannotBeMovedIsLeftWholeAndNothingStarts) {
    makeEarlierLibrary();
    const QMap<QString, QByteArray> before = tree(earlier.path());
    struct Case {
        const char* name;
        QString dataFolder;
        std::function<void()> prepare;
        QString cause;
    };
    const QString blocked = file("a file");
    const Case cases[] = {
        {"a data folder that cannot be made", blocked + "/library", [&] { writeFile(blocked, "x"); },
         "cannot make the folder '" + blocked + "/library'"},
        {"a data folder holding settings of its own", file("library"),
         [&] { writeFile(file("library/Tomevale.ini"), "[Database]\nPassword=other\n"); },
         "already holds Tomevale.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const QMap<QString, QByteArray> there = tree(c.dataFolder);
        sys::setProgramFolderForTesting(c.dataFolder);
        const core::EarlierLibrary found = core::bringEarlierLibrary(c.dataFolder, earlier.path());
        EXPECT_EQ(found.outcome, Outcome::NotMoved);
        EXPECT_TRUE(found.message().contains("kept in " + earlier.path() + " could not be moved")) << found.message().toStdString();
        EXPECT_TRUE(found.message().contains(c.cause)) << found.message().toStdString();

        EXPECT_FALSE(core::Main());
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_EQ(responder->last().text, found.message());
        EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
        pictureOfBox(responder->last(), "earlier-library-not-moved");
        EXPECT_FALSE(core::isOpen(core::Handle::Main));
        EXPECT_FALSE(splashShown());

        EXPECT_EQ(tree(earlier.path()), before);
        EXPECT_EQ(treeBesideTheLock(c.dataFolder), there);
        responder->boxes.clear();
    }
}


// What each database of a folder is: its layout and its whole schema.
QMap<QString, QString> layouts(const QString& folder) {
    QMap<QString, QString> found;
    for (const DbFile kind : {DbFile::Main, DbFile::CompanyList, DbFile::Barcode, DbFile::Package, DbFile::Sms}) {
        const QString path = folder + "/" + schema::fileName(kind);
        const auto database = db::Database::open(path, kind == DbFile::Barcode ? "oldbars" : "old main pass");
        QString text = QString::number(schema::storedVersion(*database));
        QSqlQuery q = database->query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
        while (q.next())
            text += "\n" + q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString();
        found.insert(schema::fileName(kind), text);
    }
    return found;
}

QStringList upgradeCopies(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, {"*.bak"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// A school that installed this version over its data folder: every file at
// the first layout. An upgrade that cannot run for all of them runs for none,
// says so once and ends the start, whether the room is short from the outset
// or the disk fills half-way.
TEST_F(EarlierLibraryTest, AnUpgradeThatCannotRunEndsTheStartAndChangesNoFile) {
    makeEarlierLibrary(folder());
    sys::setProgramFolderForTesting(folder());
    const QMap<QString, QString> before = layouts(folder());
    const qint64 mainSize = QFileInfo(file("Vexmoor12.mdb")).size();
    const qint64 listSize = QFileInfo(file("Companies12.mdb")).size();
    ASSERT_LT(listSize, mainSize);
    qint64 allSizes = 0;
    for (const char* name : {"Vexmoor12.mdb", "Companies12.mdb", "BarDB/dbCake.mdb", "Package.mdb", "SMS.mdb"})
        allSizes += QFileInfo(file(name)).size();
    struct Case {
        const char* name;
        std::function<void()> arm;
        const char* names = "";   // the file the failure names
    };
    const Case cases[] = {
        {"room for the small files' upgrades, not for the main database's",
         [&] { sys::setFreeRoomForTesting([&](const QString&) { return schema::upgradeRoom(mainSize, true) - 1; }); }},
        // The copies and what the change writes: well above the files' own
        // size, well below three times it.
        {"room for one and a third times the files, less than they need",
         [&] { sys::setFreeRoomForTesting([&](const QString&) { return allSizes * 4 / 3; }); }},
        {"the disk fills while the last file is upgraded",
         [] { db::failStatementForTesting(5, "PRAGMA user_version ="); }, "SMS.mdb: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arm();
        EXPECT_FALSE(core::Main());
        sys::setFreeRoomForTesting({});
        db::failStatementForTesting(0);
        ASSERT_EQ(responder->boxes.size(), 1) << responder->texts().join("|").toStdString();
        EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
        EXPECT_TRUE(responder->last().text.startsWith("The library's files could not be brought up to this version"))
            << responder->last().text.toStdString();
        EXPECT_TRUE(responder->last().text.contains(c.names)) << responder->last().text.toStdString();
        EXPECT_FALSE(splashShown());
        EXPECT_FALSE(core::isOpen(core::Handle::Main));
        pictureOfBox(responder->last(), "upgrade-refused");
        core::ReleaseDatabases();
        EXPECT_EQ(layouts(folder()), before);
        EXPECT_EQ(upgradeCopies(folder()), QStringList{});
        responder->clear();
    }

    // With room, every file is brought up to this version at once: twice
    // the files' size is room enough.
    sys::setFreeRoomForTesting([&](const QString&) { return 2 * allSizes; });
    EXPECT_TRUE(core::Main());
    sys::setFreeRoomForTesting({});
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    core::ReleaseDatabases();
    for (const QString& described : layouts(folder()))
        EXPECT_TRUE(described.startsWith(QString::number(schema::currentVersion()) + "\n"));
    EXPECT_EQ(upgradeCopies(folder()).size(), 5);
}

// What a kill at the main database's commit leaves: its header already says
// the new layout, and the journal beside it rolls the file back to the old
// one. Taken as the commit deletes the journal, through a VFS that copies both.
struct CommitSnapshot {
    sqlite3_vfs shim{};
    sqlite3_vfs* real = nullptr;
    QString into;
    bool taken = false;
};
CommitSnapshot* snapshot = nullptr;

int deleteAfterSnapshot(sqlite3_vfs*, const char* name, int syncDir) {
    const QString journal = QFile::decodeName(name);
    if (!snapshot->taken && journal.endsWith("/Vexmoor12.mdb-journal")) {
        snapshot->taken = true;
        QFile::copy(journal.chopped(int(strlen("-journal"))), snapshot->into + "/Vexmoor12.mdb");
        QFile::copy(journal, snapshot->into + "/Vexmoor12.mdb-journal");
    }
    return snapshot->real->xDelete(snapshot->real, name, syncDir);
}

// Killed at that moment, the next start reads the layout as SQLite does, with
// the journal rolled back: the main database still needs its upgrade, and
// room for the small files alone refuses it with every file as it was.
TEST_F(EarlierLibraryTest, AKillAtTheMainDatabasesCommitLeavesItToTheNextStartWhole) {
    makeEarlierLibrary(folder());
    sys::setProgramFolderForTesting(folder());
    const QMap<QString, QString> before = layouts(folder());
    {
        QTemporaryDir upgrading;
        makeEarlierLibrary(upgrading.path());
        CommitSnapshot taking;
        taking.real = sqlite3_vfs_find(nullptr);
        taking.shim = *taking.real;
        taking.shim.zName = "commit-snapshot";
        taking.shim.xDelete = deleteAfterSnapshot;
        taking.into = upgrading.path() + "/killed";
        QDir().mkpath(taking.into);
        snapshot = &taking;
        sqlite3_vfs_register(&taking.shim, 1);
        core::upgradeLibrary(upgrading.path());
        db::closeAllConnections();
        sqlite3_vfs_unregister(&taking.shim);
        snapshot = nullptr;
        ASSERT_TRUE(taking.taken);
        for (const char* name : {"Vexmoor12.mdb", "Vexmoor12.mdb-journal"}) {
            QFile::remove(file(name));
            ASSERT_TRUE(QFile::copy(taking.into + "/" + name, file(name)));
        }
    }
    {
        QFile header(file("Vexmoor12.mdb"));
        ASSERT_TRUE(header.open(QIODevice::ReadOnly) && header.seek(60));
        EXPECT_EQ(quint8(header.read(4).at(3)), schema::currentVersion()) << "the header says the new layout";
    }
    qint64 smallFiles = 0;
    for (const char* name : {"Companies12.mdb", "BarDB/dbCake.mdb", "Package.mdb", "SMS.mdb"})
        smallFiles += schema::upgradeRoom(QFileInfo(file(name)).size(), true);
    ASSERT_GT(smallFiles, 0);
    sys::setFreeRoomForTesting([&](const QString&) { return smallFiles + 4096; });
    EXPECT_FALSE(core::Main());
    sys::setFreeRoomForTesting({});
    ASSERT_EQ(responder->boxes.size(), 1) << responder->texts().join("|").toStdString();
    EXPECT_TRUE(responder->last().text.contains("Disk full")) << responder->last().text.toStdString();
    EXPECT_FALSE(core::isOpen(core::Handle::Main));
    core::ReleaseDatabases();
    EXPECT_EQ(layouts(folder()), before);
    EXPECT_EQ(upgradeCopies(folder()), QStringList{});
    responder->clear();

    EXPECT_TRUE(core::Main());
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    core::ReleaseDatabases();
    for (const QString& described : layouts(folder()))
        EXPECT_TRUE(described.startsWith(QString::number(schema::currentVersion()) + "\n"));
    EXPECT_EQ(userNames(folder()), QStringList{"librarian"});
}

// Moved in from an earlier version's folder and then refused the upgrade, the
// library says both in one box and the program does not start on it.
TEST_F(EarlierLibraryTest, AMovedLibraryThatCannotBeUpgradedEndsTheStartInOneBox) {
    makeEarlierLibrary();
    const QMap<QString, QString> before = layouts(earlier.path());
    sys::setFreeRoomForTesting([](const QString&) { return qint64(1024); });
    EXPECT_FALSE(core::Main());
    sys::setFreeRoomForTesting({});
    ASSERT_EQ(responder->boxes.size(), 1) << responder->texts().join("|").toStdString();
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
    EXPECT_TRUE(responder->last().text.contains("was moved into the data folder")) << responder->last().text.toStdString();
    EXPECT_TRUE(responder->last().text.contains("could not be brought up to this version, and every file keeps the data it had"))
        << responder->last().text.toStdString();
    EXPECT_FALSE(splashShown());
    core::ReleaseDatabases();
    EXPECT_EQ(layouts(folder()), before);
    EXPECT_EQ(upgradeCopies(folder()), QStringList{});
}

// A desk of the earlier version still at work on the library keeps it where it
// is: moved under it, its next commit would fail and its change be lost.
TEST_F(EarlierLibraryTest, AnEarlierDeskStillAtWorkKeepsItsLibraryWhereItIs) {
    makeEarlierLibrary();
    // Should the library move under the desk after all, the test fails rather than wait for its lock.
    db::setBusyTimeoutForTesting(2000);
    const QString journal = earlier.path() + "/Vexmoor12.mdb-journal";
    // The earlier program in the middle of a save: its own process, its write
    // transaction open and its journal on disk.
    QProcess writing;
    writing.start("sqlite3", {earlier.path() + "/Vexmoor12.mdb"});
    if (!writing.waitForStarted())
        GTEST_SKIP() << "no sqlite3 shell here";
    // Its answer comes once the insert is done: the journal is then whole,
    // and the picture of the folder taken below no longer changes under it.
    writing.write("BEGIN IMMEDIATE;\nINSERT INTO Voucher (VoucherID, TransactionType) VALUES (77, 'Issue');\n"
                  "SELECT 'inserted';\n");
    writing.waitForBytesWritten();
    QByteArray answer;
    while (!answer.contains("inserted") && writing.waitForReadyRead(30000))
        answer += writing.readAllStandardOutput();
    ASSERT_TRUE(answer.contains("inserted")) << writing.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(journal));

    struct Case {
        const char* name;
        std::function<void()> stop;   // the earlier desk is done
    };
    std::unique_ptr<OtherDesk> running;
    const Case cases[] = {
        {"a desk writing",
         [&] {
             writing.write("COMMIT;\n");
             writing.waitForBytesWritten();
             writing.closeWriteChannel();
             ASSERT_TRUE(writing.waitForFinished(10000));
             EXPECT_EQ(writing.exitCode(), 0);
             EXPECT_EQ(writing.readAllStandardError(), QByteArray()) << "its commit went through";
             // The other desk keeps running the earlier program.
             running = std::make_unique<OtherDesk>(earlier.path() + "/" + sys::DeskLockFile);
             ASSERT_TRUE(running->holding());
         }},
        {"a desk running the earlier program", [&] { running.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QByteArray> before = tree(earlier.path());
        EXPECT_FALSE(core::Main());
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
        EXPECT_TRUE(responder->last().text.contains("a desk still runs the earlier version of the program on it"))
            << responder->last().text.toStdString();
        EXPECT_EQ(tree(earlier.path()), before);
        EXPECT_FALSE(core::holdsLibrary(folder()));
        EXPECT_FALSE(QFileInfo::exists(file(core::MoveRecordFile)));
        responder->clear();
        c.stop();
    }

    // Every desk closed: the library moves, with what the earlier desk saved.
    db::setBusyTimeoutForTesting(0);
    EXPECT_TRUE(core::Main());
    core::ReleaseDatabases();
    EXPECT_EQ(db::Database::open(file("Vexmoor12.mdb"), "old main pass")
                  ->scalar("SELECT count(*) FROM Voucher WHERE VoucherID = 77").toInt(), 1);
}

// A move under way on another desk (its working folder made, its list not
// yet written) is not taken for one a crash cut off: a desk starting
// meanwhile waits for that desk and touches nothing. Should that desk then be
// gone without finishing (a crash), the next start undoes the rest and moves.
TEST_F(EarlierLibraryTest, AMoveUnderWayOnAnotherDeskIsLeftToIt) {
    makeEarlierLibrary();
    const QMap<QString, QByteArray> before = tree(earlier.path());
    const QString working = file(sys::MoveWorkingFolder);
    ASSERT_TRUE(QDir().mkpath(working));
    {
        OtherDesk moving(sys::programFile(sys::DeskLockFile), F_WRLCK, 2);
        ASSERT_TRUE(moving.holding());
        int pauses = 0;
        const core::EarlierLibrary left =
            core::bringEarlierLibrary(folder(), earlier.path(), [&](sys::DeskWait awaited) {
                EXPECT_EQ(awaited, sys::DeskWait::OtherStart);
                return ++pauses < 3;
            });
        EXPECT_EQ(left.lock, sys::DeskLockState::Left);
        EXPECT_FALSE(left.mayStart());
        EXPECT_EQ(left.message(), QString());
        EXPECT_TRUE(QFileInfo(working).isDir()) << "the other desk's move is its own";

        EXPECT_FALSE(core::Main());
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.startsWith("Another desk is bringing the library up to this version"))
            << responder->last().text.toStdString();
        EXPECT_TRUE(QFileInfo(working).isDir());
        EXPECT_EQ(tree(earlier.path()), before);
        EXPECT_FALSE(core::holdsLibrary(folder()));
    }
    responder->clear();
    EXPECT_TRUE(core::Main());
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_TRUE(core::holdsLibrary(folder()));
    EXPECT_FALSE(core::holdsLibrary(earlier.path()));
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.contains("was moved into the data folder")) << responder->last().text.toStdString();
    core::ReleaseDatabases();
}

// A move cut off after it took effect leaves old copies behind (all of them,
// or what was not yet removed). They are the move's own, not another library:
// the next start finishes the move. Changed since, a library there is its own.
TEST_F(EarlierLibraryTest, OldCopiesAMoveLeftBehindAreRemovedNotOfferedAsAnotherLibrary) {
    constexpr int Entries = 8;   // the databases, Tomevale.ini, BarDB, Bar, DB
    struct Case {
        const char* name;
        int cutOff;
        bool changedSince;
        bool pictureChanged = false;
    };
    for (const Case& c : {Case{"cut off before removing any original", Entries, false},
                          Case{"cut off half-way through removing them", Entries + 3, false},
                          Case{"the copies changed since", Entries, true},
                          // A folder is judged by every file in it.
                          Case{"a picture inside a moved folder changed since", Entries, false, true}}) {
        SCOPED_TRACE(c.name);
        makeEarlierLibrary();
        sys::setCopyingMovesForTesting(true);
        sys::setMoveCutOffForTesting(c.cutOff);
        EXPECT_THROW(core::bringEarlierLibrary(folder(), earlier.path()), sys::MoveCutOffForTesting);
        sys::setMoveCutOffForTesting(-1);
        sys::setCopyingMovesForTesting(false);
        ASSERT_TRUE(core::holdsLibrary(earlier.path()));
        ASSERT_TRUE(core::holdsLibrary(folder()));
        if (c.changedSince)
            db::Database::open(earlier.path() + "/Vexmoor12.mdb", "old main pass")
                ->execute("INSERT INTO Voucher (VoucherID, TransactionType) VALUES (5, 'Issue')");
        if (c.pictureChanged)
            writeFile(earlier.path() + "/Bar/1001.jpg", "bars of card 1001, printed again");

        EXPECT_TRUE(core::Main());
        core::ReleaseDatabases();
        if (c.changedSince) {
            ASSERT_EQ(responder->boxes.size(), 1);
            EXPECT_TRUE(responder->last().text.contains("Another library")) << responder->last().text.toStdString();
            EXPECT_TRUE(QFileInfo::exists(earlier.path() + "/Vexmoor12.mdb"));
        } else {
            // Cut off once it took effect, the move is told at the next start, and only there.
            ASSERT_EQ(responder->boxes.size(), 1) << responder->texts().join("|").toStdString();
            EXPECT_TRUE(responder->last().text.startsWith("The library that an earlier version of the program kept in " +
                                                          earlier.path() + " was moved into the data folder"))
                << responder->last().text.toStdString();
            const QMap<QString, QByteArray> left = tree(earlier.path());
            if (c.pictureChanged)
                EXPECT_EQ(left, (QMap<QString, QByteArray>{{"Bar/1001.jpg", "bars of card 1001, printed again"}}));
            else
                EXPECT_TRUE(left.isEmpty()) << left.keys().join(", ").toStdString();
        }
        EXPECT_EQ(userNames(folder()), QStringList{"librarian"});
        EXPECT_EQ(schema::storedVersion(*db::Database::open(file("Vexmoor12.mdb"), "old main pass")),
                  schema::currentVersion());
        startAfresh();
    }

    // Copies that cannot be removed are named for what they are: never a
    // library to switch to.
    core::EarlierLibrary left;
    left.outcome = Outcome::Leftover;
    left.dataFolder = "/data";
    left.earlierFolder = "/build";
    left.leftBehind = QStringList{"Companies12.mdb", "SMS.mdb"};
    EXPECT_EQ(left.message(), "The program uses the library in the data folder /data, which was moved there from "
                              "/build. Old copies of these files, left behind in /build by the move, could not be "
                              "removed there: Companies12.mdb, SMS.mdb. Nothing uses them any more; they can be deleted.");
}

// A move cut off while it placed the entries, once the main database had
// arrived in the data folder, is taken up again by the next start: undone and
// made whole. Never is the library left split between the two folders, nor are
// the files that had not yet moved taken for old copies of it.
TEST_F(EarlierLibraryTest, AMoveCutOffAfterTheMainDatabaseArrivedIsTakenUpAgain) {
    // Tomevale.ini, BarDB, Bar, DB, Vexmoor12.mdb, Companies12.mdb, Package.mdb, SMS.mdb.
    constexpr int MainPlaced = 5;
    for (const bool copying : {false, true}) {
        SCOPED_TRACE(copying ? "across disks" : "on one disk");
        makeEarlierLibrary();
        const QMap<QString, QByteArray> before = tree(earlier.path());
        sys::setCopyingMovesForTesting(copying);
        sys::setMoveCutOffForTesting(MainPlaced);
        EXPECT_THROW(core::bringEarlierLibrary(folder(), earlier.path()), sys::MoveCutOffForTesting);
        sys::setMoveCutOffForTesting(-1);
        sys::setCopyingMovesForTesting(false);
        ASSERT_TRUE(QFileInfo::exists(file("Vexmoor12.mdb")));
        ASSERT_TRUE(QFileInfo::exists(earlier.path() + "/SMS.mdb"));

        EXPECT_TRUE(core::Main());
        core::ReleaseDatabases();
        ASSERT_EQ(responder->boxes.size(), 1) << responder->texts().join("|").toStdString();
        EXPECT_TRUE(responder->last().text.startsWith("The library that an earlier version of the program kept in " +
                                                      earlier.path() + " was moved into the data folder"))
            << responder->last().text.toStdString();
        EXPECT_TRUE(tree(earlier.path()).isEmpty()) << tree(earlier.path()).keys().join(", ").toStdString();
        EXPECT_FALSE(QFileInfo::exists(file(sys::MoveWorkingFolder)));
        const QMap<QString, QByteArray> after = treeBesideTheLock(folder());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key().endsWith(".mdb")) {
                EXPECT_TRUE(after.contains(it.key())) << it.key().toStdString();
            } else {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
        EXPECT_EQ(userNames(folder()), QStringList{"librarian"});
        startAfresh();
    }
}

// A desk of the earlier version that still has the old copies open keeps
// them until it closes, as the move itself waits for it: removed under it,
// its next save would fail. The person is told that its saves are lost there.
TEST_F(EarlierLibraryTest, OldCopiesStayWhileAnEarlierDeskHasThemOpen) {
    makeEarlierLibrary();
    sys::setCopyingMovesForTesting(true);
    sys::setMoveCutOffForTesting(8);
    EXPECT_THROW(core::bringEarlierLibrary(folder(), earlier.path()), sys::MoveCutOffForTesting);
    sys::setMoveCutOffForTesting(-1);
    sys::setCopyingMovesForTesting(false);
    {
        OtherDesk earlierDesk(earlier.path() + "/" + sys::DeskLockFile);
        ASSERT_TRUE(earlierDesk.holding());
        EXPECT_TRUE(core::Main());
        core::ReleaseDatabases();
        EXPECT_TRUE(QFileInfo::exists(earlier.path() + "/Vexmoor12.mdb"));
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.contains("stay in " + earlier.path() + " for now: a desk still runs the "
                                                    "earlier version of the program on them (Tomevale.lock is open there)"))
            << responder->last().text.toStdString();
        pictureOfBox(responder->last(), "old-copies-held-open");
    }
    responder->clear();
    EXPECT_TRUE(core::Main());
    core::ReleaseDatabases();
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_FALSE(core::holdsLibrary(earlier.path()));
}

}
