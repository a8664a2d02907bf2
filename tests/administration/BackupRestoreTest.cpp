#include "EarlierBackups.h"
#include "SchoolScreenFixture.h"

#include "administration/SchoolFiles.h"
#include "administration/SchoolRestore.h"
#include "administration/clsHuffman.h"
#include "administration/frmRestore.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "core/RestoreLeftovers.h"
#include "platform/db/CheckReads.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/huffman/HuffmanCoder.h"
#include "platform/system/DeskLock.h"
#include "platform/system/FreeRoom.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WorkingFiles.h"
#include "platform/system/WriteFailure.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/CraftedLayout.h"
#include "support/DamagedBackup.h"
#include "support/Find.h"
#include "support/FrozenSchema.h"
#include "support/Pictures.h"
#include "support/OtherDesk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using administration::frmRestore;

namespace {

// Makes the Book table of a database unreadable: its root page is overwritten.
void damageBookTable(const QString& path) {
    int root = 0;
    int pageSize = 0;
    {
        auto db = db::Database::open(path, core::mainDatabasePassword());
        db::Transaction tx(*db);   // one commit: the rows and pages are the same as with one per row
        for (int i = 0; i < 300; ++i)
            db->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (?, ?, ?)",
                        {1000 + i, QString::number(1000 + i), QString("A title long enough to fill pages %1").arg(i).repeated(3)});
        tx.commit();
        root = db->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Book'").toInt();
        pageSize = db->scalar("PRAGMA page_size").toInt();
    }
    QFile f(path);
    ASSERT_TRUE(root > 1 && f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(root - 1) * pageSize));
    f.write(QByteArray(pageSize, '\xff'));
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

int journalByte(const QByteArray& database) { return database.size() > 18 ? database.at(18) : -1; }

class BackupRestoreTest : public SchoolScreenTest {
protected:
    void SetUp() override {
        SchoolScreenTest::SetUp();
        green = addSchool(3, "Green Hill");
        river = addSchool(4, "River Side");
        saves = file("saves");
        QDir().mkpath(saves);
    }
    void changeSchool(const QString& folder, const QString& title) {
        auto db = db::Database::open(folder + "/Vexmoor12.mdb", core::mainDatabasePassword());
        db->execute("INSERT INTO Book (BookID, Title) VALUES ((SELECT IFNULL(MAX(BookID), 0) + 1 FROM Book), ?)", {title});
    }
    QStringList titles(const QString& folder) {
        auto db = db::Database::open(folder + "/Vexmoor12.mdb", core::mainDatabasePassword());
        QStringList out;
        auto q = db->query("SELECT Title FROM Book ORDER BY BookID");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    void backup(int row) {
        QApplication::processEvents();   // a screen closed before is gone
        QWidget* screen = show("frmBackup");
        pickSchool(screen, row);
        responder->answerText(saves);
        click(screen, "cmdBrowse");
        click(screen, "cmdCreateBackup");
    }
    // Opens the restore screen with the school of `row` picked and `container` chosen.
    frmRestore* restoreScreen(int row, const QString& container) {
        QApplication::processEvents();
        auto* screen = static_cast<frmRestore*>(show("frmRestore"));
        pickSchool(screen, row);
        screen->setDirPath(QFileInfo(container).absolutePath());
        auto* files = mustFind<QListWidget>(screen, "File1");
        const auto found = files->findItems(QFileInfo(container).fileName(), Qt::MatchExactly);
        if (!found.isEmpty())
            files->setCurrentItem(found.first());
        return screen;
    }
    // A copy of Green Hill's database changed by `change`, packed as a backup in the saves folder.
    QString alteredBackup(const QString& name, const std::function<void(const QString&)>& change) {
        const QString copy = saves + "/" + name + ".mdb";
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(green + "/Vexmoor12.mdb", copy));
        change(copy);
        administration::clsHuffman coder;
        EXPECT_TRUE(coder.EncodeFile(copy, saves + "/" + name + ".bk"));
        QFile::remove(copy);
        responder->clear();
        return saves + "/" + name + ".bk";
    }
    // Restores `container` over Green Hill, which must make the backup's search
    // index afresh without a word; gives the installed file.
    db::DatabasePtr restoreMakingTheIndexAfresh(const QString& container) {
        frmRestore* screen = restoreScreen(0, container);
        const auto shown = labelsShown(screen);
        click(screen, "cmdRestore");
        EXPECT_TRUE(std::any_of(shown->begin(), shown->end(),
                                [](const QString& l) { return l.startsWith("Building the backup's search index"); }))
            << shown->join("|").toStdString();
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        return db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword());
    }
    // Every text Label3 shows while the screen's coder reports, in order, each once in a row.
    static std::shared_ptr<QStringList> labelsShown(QWidget* screen) {
        auto shown = std::make_shared<QStringList>();
        auto* coder = screen->findChild<administration::clsHuffman*>();
        auto* restore = screen->findChild<administration::SchoolRestore*>();
        auto* label = mustFind<QLabel>(screen, "Label3");
        const auto note = [shown, label] {
            if (shown->isEmpty() || shown->last() != label->text())
                *shown << label->text();
        };
        QObject::connect(coder, &administration::clsHuffman::Progress, screen, [note](qint16&) { note(); });
        QObject::connect(restore, &administration::SchoolRestore::Phase, screen, [note](const QString&) { note(); });
        QObject::connect(restore, &administration::SchoolRestore::Share, screen,
                         [note](const QString&, qint64, qint64) { note(); });
        return shown;
    }
    // Pictures the screen as the restore enters `phase`.
    static void pictureAtPhase(QWidget* screen, const QString& phase, const QString& picture) {
        QObject::connect(screen->findChild<administration::SchoolRestore*>(), &administration::SchoolRestore::Phase, screen,
                         [screen, phase, picture](const QString& name) {
                             if (name == phase)
                                 savePicture(screen, picture);
                         });
    }
    static std::function<void(const QString&)> running(const QString& sql) {
        return [sql](const QString& path) { db::Database::open(path, core::mainDatabasePassword())->execute(sql); };
    }
    // Changes the schema's text itself, as a crafted file would.
    static std::function<void(const QString&)> writingSchema(const QString& sql) {
        return [sql](const QString& path) {
            const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
            database->execute("PRAGMA writable_schema = ON");
            database->execute(sql);
            database->execute("PRAGMA writable_schema = OFF");
        };
    }
    QString green, river, saves;
};

TEST_F(BackupRestoreTest, RestoringABackupBringsTheOldRowsBack) {
    changeSchool(green, "Before");
    backup(0);
    const QString container = saves + "/3_Green Hill_Backup.bk";
    ASSERT_TRUE(QFileInfo::exists(container));
    EXPECT_EQ(responder->texts().last(),
              "Your database is now Backed up and saved.\r\nRemember to Back your database everyday");
    EXPECT_FALSE(isOpen("frmBackup"));

    changeSchool(green, "After");
    ASSERT_EQ(titles(green), (QStringList{"Before", "After"}));
    responder->clear();
    frmRestore* screen = restoreScreen(0, container);
    EXPECT_EQ(mustFind<QLabel>(screen, "Label1_1")->text(), container);
    const auto shown = labelsShown(screen);
    pictureAtPhase(screen, "Checking the backup for damage ...", "restore-phase");
    click(screen, "cmdRestore");
    // Every phase is named while it runs, in this order, the decoding in the
    // coder's own words. The check's parts show only once it takes a tick,
    // which a slow machine may reach: named alone or with their shares, they
    // may come or not.
    shown->removeIf([](const QString& label) {
        return label.contains(QRegularExpression("^Checking the backup.* \\((pages read|records and index entries)\\)(: [0-9,]+ of [0-9,]+)?$"));
    });
    EXPECT_EQ(*shown, (QStringList{"Compressing Database", "Saving Compressed File ...", "Checking the backup's tables ...",
                                   "Checking the backup for damage ...", "Installing the restored database ..."}));
    EXPECT_TRUE(responder->boxes.isEmpty()) << "a restore succeeds silently";
    EXPECT_FALSE(isOpen("frmRestore"));
    EXPECT_EQ(titles(green), QStringList{"Before"});
    EXPECT_FALSE(QFileInfo::exists(green + "/Vexmoor12_bk.mdb"));
}

TEST_F(BackupRestoreTest, RestoreReopensTheHandleOnTheReplacedFile) {
    core::CompanyFolder = green;
    core::OpenCompanyDatabase();
    changeSchool(green, "Kept");
    backup(0);
    changeSchool(green, "Dropped");
    click(restoreScreen(0, saves + "/3_Green Hill_Backup.bk"), "cmdRestore");
    ASSERT_TRUE(core::isOpen(core::Handle::Company));
    EXPECT_EQ(core::companyDb().scalar("SELECT Count(*) FROM Book").toInt(), 1);
    core::companyDb().execute("INSERT INTO Book (BookID, Title) VALUES (99, 'Written after')");
    EXPECT_EQ(titles(green), (QStringList{"Kept", "Written after"}));
}

TEST_F(BackupRestoreTest, BackupNamesStayInTheirFolder) {
    struct Case { const char* number; const char* name; const char* file; };
    const Case cases[] = {
        {"3", "Green Hill", "3_Green Hill_Backup.bk"},
        {"", "", "__Backup.bk"},
        {"3", "../../etc/passwd", "3_______etc_passwd_Backup.bk"},
        {"3", "A\\B\tC", "3_A_B_C_Backup.bk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(administration::backupFileName("/saves", c.number, c.name), QString("/saves/") + c.file);
    }
}

TEST_F(BackupRestoreTest, BackupNeedsAFolderAndASchool) {
    QWidget* screen = show("frmBackup");
    click(screen, "cmdCreateBackup");
    EXPECT_EQ(responder->last().text, "Select Backup File Path and then Click Create Backup Button...");
    EXPECT_EQ(responder->last().title, "Select Backup Path ...");
    responder->answerText(saves);
    click(screen, "cmdBrowse");
    core::CompanyPath = green;   // another screen's pick is not this screen's
    click(screen, "cmdCreateBackup");
    EXPECT_EQ(responder->last().text, "Select Company to backup");
    EXPECT_TRUE(QDir(saves).isEmpty());
    EXPECT_TRUE(isOpen("frmBackup"));
    responder->answerText("");
    click(screen, "cmdBrowse");
    EXPECT_EQ(boxText(screen, "txtPath"), "");
}

TEST_F(BackupRestoreTest, AFailedBackupKeepsTheEarlierFile) {
    backup(0);
    const QString container = saves + "/3_Green Hill_Backup.bk";
    const QByteArray earlier = readFile(container);
    ASSERT_FALSE(earlier.isEmpty());
    changeSchool(green, "Changed");
    // Made unwritable even for an administrator where the file system allows it.
    QFile::setPermissions(saves, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool immutable = QProcess::execute("chattr", {"+i", saves}) == 0;
    if (!QFileInfo(saves).isWritable() || immutable) {
        responder->clear();
        backup(0);
        EXPECT_TRUE(responder->texts().last().contains("Path/File access error")) << responder->texts().join("|").toStdString();
        EXPECT_EQ(readFile(container), earlier);
    }
    if (immutable)
        QProcess::execute("chattr", {"-i", saves});
    QFile::setPermissions(saves, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A link at the backup's name is replaced by the backup, never written through.
TEST_F(BackupRestoreTest, BackupNeverWritesThroughALink) {
    const QString outside = file("outside.txt");
    writeFile(outside, "not a backup");
    const QString container = saves + "/3_Green Hill_Backup.bk";
    ASSERT_TRUE(QFile::link(outside, container));
    backup(0);
    EXPECT_EQ(responder->texts().last(),
              "Your database is now Backed up and saved.\r\nRemember to Back your database everyday");
    EXPECT_EQ(readFile(outside), "not a backup");
    EXPECT_FALSE(QFileInfo(container).isSymLink());
    EXPECT_TRUE(readFile(container).startsWith("HE3\r"));
    EXPECT_EQ(QDir(saves).entryList(QDir::Files | QDir::Hidden), QStringList{"3_Green Hill_Backup.bk"});
}

TEST_F(BackupRestoreTest, AFailedRestoreChangesNothingAndStaysOpen) {
    backup(0);
    const QByteArray good = readFile(saves + "/3_Green Hill_Backup.bk");
    writeFile(saves + "/cut.bk", good.left(good.size() - 100));
    writeFile(saves + "/notes.txt", "not a container");
    administration::clsHuffman coder;
    QByteArray jet("\x00\x01\x00\x00Standard Jet DB\x00", 19);
    jet.append(QByteArray(3000, 'J'));
    writeFile(saves + "/old.mdb", jet);
    ASSERT_TRUE(coder.EncodeFile(saves + "/old.mdb", saves + "/jet.bk"));
    {
        auto foreign = db::Database::create(saves + "/foreign.mdb");
        foreign->execute("CREATE TABLE Users (UserID INTEGER)");
        foreign->execute("CREATE TABLE Options (OT1 TEXT)");
        foreign->setPassword("another password");
    }
    ASSERT_TRUE(coder.EncodeFile(saves + "/foreign.mdb", saves + "/foreign.bk"));

    const QByteArray before = readFile(green + "/Vexmoor12.mdb");
    struct Case { const char* file; const char* start; };
    const Case cases[] = {
        {"cut.bk", "Error No. : -2147221504"}, {"notes.txt", "Error No. : -2147221504"},
        {"jet.bk", "Error No. : 3343"}, {"foreign.bk", "Error No. : 3343"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        responder->clear();
        QWidget* screen = restoreScreen(0, saves + "/" + c.file);
        click(screen, "cmdRestore");
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.startsWith(c.start)) << responder->last().text.toStdString();
        EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
        EXPECT_TRUE(isOpen("frmRestore"));
        EXPECT_TRUE(mustFind<QWidget>(screen, "cmdRestore")->isEnabled());
    }
}

TEST_F(BackupRestoreTest, EachScreenActsOnItsOwnPick) {
    backup(0);
    changeSchool(green, "Changed");
    const QByteArray riverBefore = readFile(river + "/Vexmoor12.mdb");
    frmRestore* restore = restoreScreen(0, saves + "/3_Green Hill_Backup.bk");
    pickSchool(show("frmBackup"), 1);   // the picker now names the other school
    EXPECT_EQ(core::CompanyPath, river);
    click(restore, "cmdRestore");
    EXPECT_TRUE(titles(green).isEmpty());
    EXPECT_EQ(readFile(river + "/Vexmoor12.mdb"), riverBefore);
}

// A database behind "HE0" without a seal is no backup the coder writes, and
// nothing would tell a change in it ("Elephant" as "ElephaNt"): it is refused
// by its name, and never shows "Saving Compressed File ...".
TEST_F(BackupRestoreTest, AStoredDatabaseWithoutASealIsRefused) {
    db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword())
        ->execute("INSERT INTO Voucher (VoucherID, TransactionType, Title) VALUES (1, 'Issue', 'Elephant')");
    QByteArray stored("HE0\r");
    stored.append(readFile(green + "/Vexmoor12.mdb").replace("Elephant", "ElephaNt"));
    writeFile(saves + "/stored.bk", stored);
    changeSchool(green, "Kept");
    const QByteArray before = readFile(green + "/Vexmoor12.mdb");
    frmRestore* screen = restoreScreen(0, saves + "/stored.bk");
    const auto shown = labelsShown(screen);
    click(screen, "cmdRestore");
    EXPECT_FALSE(shown->contains("Saving Compressed File ...")) << shown->join("|").toStdString();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith(
        QString("Error No. : -2147221504\nThe backup '%1' cannot be restored: it is no backup of this program, or a "
                "damaged one (%2). The school's data were left as they were.\n")
            .arg(saves + "/stored.bk", huffman::StoredFormError)))
        << responder->last().text.toStdString();
    EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
    EXPECT_TRUE(filesIn(sys::workingFolder()).isEmpty()) << filesIn(sys::workingFolder()).join(" ").toStdString();
}

TEST_F(BackupRestoreTest, TheFileListFollowsTheFolders) {
    QDir().mkpath(saves + "/inner");
    writeFile(saves + "/inner/a.bk", "x");
    auto* screen = static_cast<frmRestore*>(show("frmRestore"));
    screen->setDirPath(saves);
    auto* dirs = mustFind<QListWidget>(screen, "Dir1");
    auto* files = mustFind<QListWidget>(screen, "File1");
    EXPECT_EQ(files->count(), 0);
    const auto inner = dirs->findItems("inner", Qt::MatchEndsWith);
    ASSERT_EQ(inner.size(), 1);
    emit dirs->itemActivated(inner.first());
    EXPECT_EQ(screen->dirPath(), saves + "/inner");
    ASSERT_EQ(files->count(), 1);
    files->setCurrentRow(0);
    EXPECT_EQ(mustFind<QLabel>(screen, "Label1_1")->text(), saves + "/inner/a.bk");
    screen->setDirPath("/");
    EXPECT_TRUE(mustFind<QLabel>(screen, "Label1_1")->text().isEmpty());

    screen->setDirPath(saves + "/missing");
    EXPECT_EQ(responder->last().text, "Folder Can not be Accessed ...");
    EXPECT_EQ(responder->last().title, "Drive not Accessed ...");
    EXPECT_EQ(screen->dirPath(), QDir::homePath());
}

}

namespace {

// A backup that is damaged, or holds anything the program does not make (a
// trigger would run at every desk), is refused like a foreign file.
// A refused backup is named as the user chose it, with what is wrong with it.
TEST_F(BackupRestoreTest, DamagedOrAlteredBackupsAreRefused) {
    changeSchool(green, "Installed");
    const char* changed = "its database has tables, indexes or other objects that differ from this program's school database";
    struct Case { const char* name; std::function<void(const QString&)> change; const char* reason; };
    const Case cases[] = {
        {"trigger", running("CREATE TRIGGER t AFTER INSERT ON Voucher BEGIN DELETE FROM Card; END"), changed},
        {"view", running("CREATE VIEW v AS SELECT * FROM Card"), changed},
        {"index", running("CREATE INDEX extra ON Book (Remarks)"), changed},
        {"table", running("CREATE TABLE Extra (x)"), changed},
        {"damaged", [](const QString& path) { damageBookTable(path); }, "its database is damaged"},
        // Under a name like SQLite's statistics tables.
        {"hidden trigger", writingSchema("INSERT INTO sqlite_master VALUES ('trigger', 'sqlite_stat9', 'Voucher', 0, "
                                         "'CREATE TRIGGER sqlite_stat9 AFTER INSERT ON Voucher BEGIN DELETE FROM Card; "
                                         "DELETE FROM Book; END')"), changed},
        // Written only in a table's own text.
        {"check", writingSchema("UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || ', CHECK (0))' "
                                "WHERE type = 'table' AND name = 'Voucher'"), changed},
        {"strict", writingSchema("UPDATE sqlite_master SET sql = sql || ' STRICT' "
                                 "WHERE type = 'table' AND name = 'Voucher'"), changed},
        // A statistics table SQLite never makes: dropping any table would read its columns.
        {"statistics of other columns", writingSchema("CREATE TABLE sqlite_stat1(a, b)"), changed},
        // The verifier a view over a table that is not there.
        {"verifier view", [](const QString& path) {
             const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
             database->execute("DROP TABLE TomevaleDbKey");
             database->execute("CREATE VIEW TomevaleDbKey AS SELECT * FROM zz_missing");
         }, changed},
        // A layout stamp that no version writes is no step of the upgrade.
        {"stamp below zero", running("PRAGMA user_version = -1"), "it does not hold a school database of this program"},
        {"lowest stamp", running("PRAGMA user_version = -2147483648"), "it does not hold a school database of this program"},
    };
    const QByteArray before = readFile(green + "/Vexmoor12.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString container = alteredBackup(c.name, c.change);
        QWidget* screen = restoreScreen(0, container);
        click(screen, "cmdRestore");
        ASSERT_EQ(responder->boxes.size(), 1);
        const QString says =
            QString("Error No. : 3343\nThe backup '%1' cannot be restored: %2. The school's data were left as they were.\n")
                .arg(container, c.reason);
        EXPECT_TRUE(responder->last().text.startsWith(says)) << responder->last().text.toStdString();
        EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
        EXPECT_EQ(QDir(green).entryList(QDir::Files), QStringList{"Vexmoor12.mdb"});
        EXPECT_TRUE(filesIn(sys::workingFolder()).isEmpty()) << filesIn(sys::workingFolder()).join(" ").toStdString();
        EXPECT_TRUE(isOpen("frmRestore"));
    }
    EXPECT_EQ(titles(green), QStringList{"Installed"});

    // A backup of a newer version says so.
    const QString newer = alteredBackup("newer", running(QString("PRAGMA user_version = %1").arg(schema::currentVersion() + 1)));
    click(restoreScreen(0, newer), "cmdRestore");
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith(QString("Error No. : 3041\nThe backup '%1' cannot be restored: it was "
                                                          "made by a newer version of the program").arg(newer)))
        << responder->last().text.toStdString();
    EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
}

// A backup whose bytes changed after it was written is refused by its name
// before anything is replaced, though the change passes every check of the
// container and of the database it holds: two letters of an issue's title
// traded in the coded data ("Elephant" as "Elehpant") keep the container's
// XOR, and the title's word index is made afresh from the rows.
TEST_F(BackupRestoreTest, ABackupChangedAfterItWasWrittenIsRefusedByName) {
    db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword())
        ->execute("INSERT INTO Voucher (VoucherID, TransactionType, Title) VALUES (1, 'Issue', 'Elephant')");
    backup(0);
    const QByteArray written = readFile(saves + "/3_Green Hill_Backup.bk");
    const QByteArray holds = damaged::decoded(written);
    ASSERT_EQ(holds.count("Elephant"), 1);
    const QByteArray changed = damaged::withBytesSwapped(written, holds.indexOf("Elephant") + 3);
    ASSERT_EQ(damaged::decoded(changed).count("Elehpant"), 1);
    writeFile(saves + "/changed.bk", changed);

    changeSchool(green, "Since the backup");
    const QByteArray before = readFile(green + "/Vexmoor12.mdb");
    responder->clear();
    QWidget* screen = restoreScreen(0, saves + "/changed.bk");
    click(screen, "cmdRestore");
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith(
        QString("Error No. : -2147221504\nThe backup '%1' cannot be restored: it was damaged after it was written (what "
                "it holds differs from the checksum written with it). The school's data were left as they were.\n")
            .arg(saves + "/changed.bk")))
        << responder->last().text.toStdString();
    EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
    EXPECT_TRUE(filesIn(sys::workingFolder()).isEmpty()) << filesIn(sys::workingFolder()).join(" ").toStdString();
    EXPECT_TRUE(isOpen("frmRestore"));

    click(restoreScreen(0, saves + "/3_Green Hill_Backup.bk"), "cmdRestore");
    auto restored = db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword());
    EXPECT_EQ(restored->scalar("SELECT Title FROM Voucher").toString(), "Elephant");
}

// Nothing a backup brings runs before its layout text is known to be the
// program's: a CHECK the page check would evaluate on every row, an index of
// an expression it would compute again, a trigger the upgrade's UPDATE of an
// older backup would fire, each as slow as a crafted file makes it, over a few
// hundred rows. Each is refused by its text, before the page check and the
// upgrade begin, so the window never waits on them.
TEST_F(BackupRestoreTest, ABackupsOwnStatementsNeverRunBeforeItsLayoutIsKnown) {
    const auto withRows = [](const QStringList& statements, bool rewriteSchema = false) {
        return [statements, rewriteSchema](const QString& path) {
            const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
            {
                db::Transaction tx(*database);
                for (int i = 0; i < 300; ++i)
                    database->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (?, ?, ?)",
                                      {i + 1, QString::number(i + 1), QString("Title %1").arg(i)});
                tx.commit();
            }
            if (rewriteSchema)
                database->execute("PRAGMA writable_schema = ON");
            for (const QString& sql : statements)
                database->execute(sql);
            if (rewriteSchema)
                database->execute("PRAGMA writable_schema = OFF");
        };
    };
    const QString slow = "length(hex(zeroblob(1000000)))";
    struct Case { const char* name; std::function<void(const QString&)> change; };
    const Case cases[] = {
        {"check", withRows({"UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || ', CHECK (" + slow +
                            " > 0))' WHERE type = 'table' AND name = 'Book'"},
                           true)},
        {"expression index", withRows({"CREATE INDEX slow ON Book ((" + slow + " + BookID))"})},
        {"trigger fired by the upgrade",
         withRows({"CREATE TRIGGER slow AFTER UPDATE ON Book BEGIN SELECT " + slow + "; END", "PRAGMA user_version = 1"})},
    };
    const QByteArray before = readFile(green + "/Vexmoor12.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString container = alteredBackup(c.name, c.change);
        frmRestore* screen = restoreScreen(0, container);
        const auto shown = labelsShown(screen);
        click(screen, "cmdRestore");
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.contains(QString("The backup '%1' cannot be restored: its database has tables, "
                                                            "indexes or other objects that differ").arg(container)))
            << responder->last().text.toStdString();
        EXPECT_EQ(shown->last(), "Checking the backup's tables ...") << shown->join("|").toStdString();
        EXPECT_FALSE(shown->contains("Checking the backup for damage ...")) << "the page check ran";
        EXPECT_FALSE(shown->contains("Bringing the backup up to this version ...")) << "the upgrade ran";
        EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
        EXPECT_TRUE(filesIn(sys::workingFolder()).isEmpty()) << filesIn(sys::workingFolder()).join(" ").toStdString();
    }
}

// A layout text far beyond the program's own is refused from the file's
// pages, before SQLite reads it: a long comment or run of blanks in a
// table's statement (which a comparison by tokens would pass, and which every
// later open would read again) and thousands of extra views.
TEST_F(BackupRestoreTest, ALayoutTextFarBeyondTheProgramsIsRefusedBeforeItIsRead) {
    const auto padded = [](const char* table, const QString& padding) {
        return writingSchema(QString("UPDATE sqlite_master SET sql = substr(sql, 1, instr(sql, '(')) || %1 || "
                                     "substr(sql, instr(sql, '(') + 1) WHERE type = 'table' AND name = '%2'")
                                 .arg(padding, table));
    };
    // Views up to `rows` rows of the layout, the last of them one SQLite cannot parse: SQLite reads
    // them all when it opens the file, so only the bound keeps it from the text.
    const auto garbledLast = [](int rows) {
        return [rows](const QString& path) {
            {
                const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
                db::Transaction tx(*database);
                for (int i = database->scalar("SELECT count(*) FROM sqlite_master").toInt(); i < rows - 1; ++i)
                    database->execute(QString("CREATE VIEW v%1 AS SELECT %1 AS n").arg(i));
                tx.commit();
            }
            writingSchema("INSERT INTO sqlite_master VALUES ('view', 'garbled', 'garbled', 0, "
                          "'CREATE VIEW garbled AS SELEC 1')")(path);
        };
    };
    const char* changed = "its database has tables, indexes or other objects that differ from this program's school database";
    struct Case { const char* name; std::function<void(const QString&)> change; const char* reason = nullptr; };
    const Case cases[] = {
        {"long comment", padded("Card", "'/*' || hex(zeroblob(1100000)) || '*/'")},
        {"blanks", padded("Book", "replace(hex(zeroblob(1100000)), '0', ' ')")},
        {"views", [](const QString& path) {
             const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
             db::Transaction tx(*database);
             for (int i = 0; i < 1500; ++i)
                 database->execute(QString("CREATE VIEW v%1 AS SELECT %1 AS n").arg(i));
             tx.commit();
         }},
        // One row beyond the bound, the last of the tree's right-most pages.
        {"a row beyond the bound", garbledLast(1001)},
        {"rows up to the bound", garbledLast(1000), "it does not hold a school database of this program"},
    };
    const QByteArray before = readFile(green + "/Vexmoor12.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString container = alteredBackup(c.name, c.change);
        click(restoreScreen(0, container), "cmdRestore");
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.startsWith(
            QString("Error No. : 3343\nThe backup '%1' cannot be restored: %2.").arg(container, c.reason ? c.reason : changed)))
            << responder->last().text.left(300).toStdString();
        EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
        EXPECT_TRUE(filesIn(sys::workingFolder()).isEmpty()) << filesIn(sys::workingFolder()).join(" ").toStdString();
    }
}

// Milliseconds the calling thread has stood ready to run while the machine
// gave its processors to others, as the kernel counts them: what a loaded
// machine adds to any stretch of this thread's time.
qint64 msWaitedForAProcessor() {
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toLongLong() / 1000000;
}

// How long the restore screen went without a paint of itself or its controls
// while a click ran, and how long the click took, each on a real clock less
// the time the screen's thread stood waiting for a processor: the gaps the
// program leaves, not those a busy machine adds. The screen asks to be
// painted again and again, as a window uncovered while it works does: a paint
// then follows whenever events are taken.
class PaintGaps : public QObject {
public:
    explicit PaintGaps(QWidget* screen) : screen_(screen) {
        qApp->installEventFilter(this);
        uncover_.callOnTimeout(screen_, [this] { screen_->update(); });
        uncover_.start(50);
    }
    ~PaintGaps() override { qApp->removeEventFilter(this); }
    void click(const std::function<void()>& run) {
        clock_.start();
        last_ = 0;
        queuedAtStart_ = queuedAtLast_ = msWaitedForAProcessor();
        run();
        note();
        took = clock_.elapsed() - (msWaitedForAProcessor() - queuedAtStart_);
    }
    qint64 longest = 0;
    qint64 took = 0;
    QString during;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && clock_.isValid() && watched->isWidgetType() &&
            (watched == screen_ || screen_->isAncestorOf(static_cast<QWidget*>(watched))))
            note();
        return false;
    }

private:
    void note() {
        const qint64 now = clock_.elapsed();
        const qint64 queued = msWaitedForAProcessor();
        const qint64 gap = (now - last_) - (queued - queuedAtLast_);
        if (gap > longest) {
            longest = gap;
            during = screen_->findChild<QLabel*>("Label3")->text();
        }
        last_ = now;
        queuedAtLast_ = queued;
    }
    QWidget* screen_;
    QTimer uncover_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 queuedAtStart_ = 0, queuedAtLast_ = 0;
};

// Every check of a backup keeps the restore screen painted, at least once a
// second, and ends within ten, whatever the backup holds: the first restore
// of a run, which reads every older layout the program made, of a backup
// stamped before versions were kept that has a table more, or of a foreign
// SQLite file; a layout tree of thousands of full inner pages; and an older
// school's backup that is brought up to this version, also where every sync
// of the disk and the check of the file's structure are slow.
TEST_F(BackupRestoreTest, TheChecksKeepTheScreenPainted) {
    const QString extraTable = alteredBackup("extra table", [](const QString& path) {
        running("CREATE TABLE Extra (x)")(path);
        running("PRAGMA user_version = 0")(path);
    });
    const QString foreign = saves + "/foreign.bk";
    {
        const QString plain = saves + "/foreign.mdb";
        auto database = db::Database::create(plain);
        database->execute("CREATE TABLE Users (UserID INTEGER)");
        database->execute("CREATE TABLE Options (OT1 TEXT)");
        database.reset();
        administration::clsHuffman coder;
        ASSERT_TRUE(coder.EncodeFile(plain, foreign));
        QFile::remove(plain);
    }
    // Each page's 32,000 pointers lead to the next (131 MB decoded).
    const QString chain = saves + "/chain.bk";
    {
        const QString plain = saves + "/chain.mdb";
        ASSERT_TRUE(crafted::writeChainOfFullPages(plain, 65536, 2002));
        QFile out(chain);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("HE0\r");
        QFile in(plain);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        std::uint32_t crc = 0;
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 20);
            crc = huffman::crc32(crc, reinterpret_cast<const std::uint8_t*>(block.constData()), std::size_t(block.size()));
            out.write(block);
        }
        // Sealed: the stored form of a file of many byte values is read only so.
        out.write(damaged::sealOf(std::uint64_t(in.size()), crc));
        QFile::remove(plain);
    }
    const QString older = saves + "/older.bk";
    {
        const QString plain = saves + "/older.mdb";
        makeVersion1Database(plain, schema::DbFile::Main, 1, core::mainDatabasePassword());
        auto database = db::Database::open(plain, core::mainDatabasePassword());
        db::Transaction tx(*database);
        for (int i = 1; i <= 20000; ++i)
            database->execute("INSERT INTO Book (BookID, AccessionNo, Title, SessionID) VALUES (?, ?, ?, 1)",
                              {i, QString::number(i), QString("A title of the school's library %1").arg(i % 3000)});
        tx.commit();
        database.reset();
        administration::clsHuffman coder;
        ASSERT_TRUE(coder.EncodeFile(plain, older));
        QFile::remove(plain);
    }
    responder->clear();
    struct Case { QString container; const char* says; bool slowDisk = false; };
    const Case cases[] = {
        {extraTable, "its database has tables, indexes or other objects that differ"},
        {foreign, "its database has tables, indexes or other objects that differ"},
        {chain, "its database is damaged"},
        {older, nullptr},
        {older, nullptr, true},
    };
    // A loaded machine: each sync takes 0.6 s, the structure check 1.5 s more.
    struct SlowDisk {
        explicit SlowDisk(bool on) {
            if (!on)
                return;
            sys::setSyncForTesting([](int fd) {
                QThread::msleep(600);
                return ::fsync(fd);
            });
            schema::setIntegrityCheckDelayForTesting(1500);
        }
        ~SlowDisk() {
            sys::setSyncForTesting(nullptr);
            schema::setIntegrityCheckDelayForTesting(0);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container.toStdString() + (c.slowDisk ? " on a slow disk" : ""));
        schema::forgetMadeLayoutsForTesting();
        responder->clear();
        const SlowDisk slow(c.slowDisk);
        frmRestore* screen = restoreScreen(0, c.container);
        PaintGaps gaps(screen);
        gaps.click([&] { click(screen, "cmdRestore"); });
        if (c.says) {
            ASSERT_EQ(responder->boxes.size(), 1);
            EXPECT_TRUE(responder->last().text.contains(c.says)) << responder->last().text.toStdString();
        } else {
            EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        }
        if (c.slowDisk) {
            EXPECT_GT(gaps.took, 3000) << "the slow disk was not waited for";
        }
#if !defined(__SANITIZE_ADDRESS__)   // instrumented, every check takes several times as long: the release tree holds the bounds
        // Alone, the longest gap is under 0.2 s and a check takes 0.7 s at most.
        EXPECT_LT(gaps.longest, 1000) << "before " << gaps.during.toStdString();
        if (!c.slowDisk) {
            EXPECT_LT(gaps.took, 10000);
        }
#endif
    }
}

// The start settles what a cut-short restore left in every school folder the
// list names, not only in the first.
TEST_F(BackupRestoreTest, EverySchoolFolderIsSettled) {
    for (const QString& folder : {green, river}) {
        // Killed after the school was kept, and again while a copy was written.
        ASSERT_EQ(::link(QFile::encodeName(folder + "/Vexmoor12.mdb").constData(),
                         QFile::encodeName(folder + "/Vexmoor12_replaced.mdb").constData()),
                  0);
        writeFile(folder + "/.~Vexmoor12_replaced.mdb.Ab12Cd", "half a copy of the school");
        writeFile(folder + "/.~Vexmoor12.mdb.Ef34Gh", "half a copy of the backup");
    }
    const QByteArray greenBefore = readFile(green + "/Vexmoor12.mdb");
    EXPECT_EQ(core::settleInterruptedRestores(), QStringList());
    for (const QString& folder : {green, river}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(filesIn(folder), QStringList{"Vexmoor12.mdb"});
    }
    EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), greenBefore);
}

// A backup of the first layout, as that version made it, restores brought up
// to today's layout: the older layouts are known by their own text.
TEST_F(BackupRestoreTest, ABackupOfTheFirstLayoutRestoresUpgraded) {
    const QString old = saves + "/v1.mdb";
    makeVersion1Database(old, schema::DbFile::Main, 0, core::mainDatabasePassword());
    db::Database::open(old, core::mainDatabasePassword())
        ->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, '12', 'From the first version')");
    administration::clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(old, saves + "/v1.bk"));
    responder->clear();
    click(restoreScreen(0, saves + "/v1.bk"), "cmdRestore");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(titles(green), QStringList{"From the first version"});
    auto installed = db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword());
    EXPECT_EQ(schema::storedVersion(*installed), schema::currentVersion());
    EXPECT_TRUE(schema::hasExactSchema(*installed, schema::DbFile::Main));
    EXPECT_EQ(installed->scalar("SELECT AccessionValue FROM Book").toDouble(), 12.0);
}

// A school that installed the program anew (another computer, another disk)
// has only its backups, made under another installation's database password:
// each restores after a question, and then opens with this installation's.
// A key cost planted in the backup's verifier is replaced the same way, at no cost.
TEST_F(BackupRestoreTest, ABackupOfAnotherInstallationRestoresAfterAQuestion) {
    changeSchool(green, "From the old computer");
    const QString elsewhere = alteredBackup("elsewhere", [](const QString& path) {
        db::Database::open(path, core::mainDatabasePassword())->setPassword("the old installation's password");
    });
    const QString planted = alteredBackup("planted", running("UPDATE TomevaleDbKey SET Iterations = 2000000000"));
    changeSchool(green, "Current");
    for (const QString& container : {elsewhere, planted}) {
        SCOPED_TRACE(container.toStdString());
        const QByteArray before = readFile(green + "/Vexmoor12.mdb");
        // Declined: nothing changes, and the screen stays for another choice.
        responder->clear();
        responder->answer(ui::No);
        QWidget* screen = restoreScreen(0, container);
        click(screen, "cmdRestore");
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.startsWith(
            QString("The backup %1 was made by another installation of the program").arg(container)))
            << responder->last().text.toStdString();
        EXPECT_EQ(responder->last().style, ui::YesNo | ui::Question | ui::DefaultButton2);
        EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
        EXPECT_TRUE(filesIn(sys::workingFolder()).isEmpty()) << filesIn(sys::workingFolder()).join(" ").toStdString();
        EXPECT_TRUE(isOpen("frmRestore"));

        responder->clear();
        responder->answer(ui::Yes);
        click(screen, "cmdRestore");
        EXPECT_EQ(responder->boxes.size(), 1);
        EXPECT_FALSE(isOpen("frmRestore"));
        EXPECT_EQ(titles(green), (QStringList{"From the old computer"}));
        auto installed = db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword());
        EXPECT_EQ(installed->scalar("SELECT Iterations FROM TomevaleDbKey").toInt(), 20000);
        EXPECT_TRUE(schema::hasExactSchema(*installed, schema::DbFile::Main));
        installed.reset();
        changeSchool(green, "Current");
        EXPECT_EQ(titles(green), (QStringList{"From the old computer", "Current"}));
    }
}

// Desks share the folder over the network, where WAL does not work: a backup
// taken in WAL is installed in the rollback journal.
TEST_F(BackupRestoreTest, ABackupInWalIsInstalledInTheRollbackJournal) {
    changeSchool(green, "From the backup");
    const QString container = alteredBackup("wal", [](const QString& path) {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name);
            c.setDatabaseName(path);
            ASSERT_TRUE(c.open());
            QSqlQuery q(c);
            ASSERT_TRUE(q.exec("PRAGMA journal_mode = WAL"));
            q = QSqlQuery();
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
        ASSERT_EQ(journalByte(readFile(path)), 2);
    });
    changeSchool(green, "Dropped");
    click(restoreScreen(0, container), "cmdRestore");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(journalByte(readFile(green + "/Vexmoor12.mdb")), 1);
    EXPECT_EQ(titles(green), QStringList{"From the backup"});
}

// A backup made by an earlier version is installed brought up to today's layout.
TEST_F(BackupRestoreTest, AnOlderBackupIsRestoredUpgraded) {
    changeSchool(green, "Old");
    const QString container = alteredBackup("old", running("PRAGMA user_version = 0"));
    changeSchool(green, "Dropped");
    frmRestore* screen = restoreScreen(0, container);
    const auto shown = labelsShown(screen);
    click(screen, "cmdRestore");
    EXPECT_TRUE(shown->contains("Bringing the backup up to this version ...")) << shown->join("|").toStdString();
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(titles(green), QStringList{"Old"});
    auto installed = db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword());
    EXPECT_EQ(schema::storedVersion(*installed), schema::currentVersion());
    EXPECT_TRUE(schema::hasExactSchema(*installed, schema::DbFile::Main));
    EXPECT_EQ(QDir(green).entryList(QDir::Files), QStringList{"Vexmoor12.mdb"});
}

// A restore the disk cannot hold is refused from the backup's first bytes,
// before any of it is written: the room it needs is the decoded database and
// what its checks do to it there (a backup of an earlier layout is brought up
// to this one; one of this layout may need its search index built afresh,
// which is known only once it is decoded), said with the room there is and
// the disk's folder. Nothing changes; with that room it restores.
TEST_F(BackupRestoreTest, ARestoreTheDiskCannotHoldIsRefusedBeforeAnyOfItIsWritten) {
    changeSchool(green, "Backed up");
    const qint64 size = QFileInfo(green + "/Vexmoor12.mdb").size();
    ASSERT_GT(size, 4 * qint64(huffman::StreamDecoder::BlockSize)) << "a school larger than the first block decoded";
    const QString current = alteredBackup("current", [](const QString&) {});
    const QString older = alteredBackup("older", running("PRAGMA user_version = 0"));
    changeSchool(green, "Dropped");
    struct Case {
        const char* name;
        QString container;
        qint64 needed;
        const char* room;
        const char* picture;
    };
    const Case cases[] = {
        {"a backup of this layout", current, size + size * 2 / 5, "build its search index afresh should it need it",
         "restore-no-room-this-layout"},
        {"a backup of an earlier layout", older, size + schema::upgradeRoom(size, false), "bring it up to this version",
         "restore-no-room-earlier-layout"},
    };
    const QString working = QDir::toNativeSeparators(sys::workingFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = readFile(green + "/Vexmoor12.mdb");
        responder->clear();
        qint64 free = c.needed * 2 / 3;
        QStringList asked;
        sys::setFreeRoomForTesting([&](const QString& folder) {
            asked << folder;
            return free;
        });
        frmRestore* screen = restoreScreen(0, c.container);
        auto* coder = screen->findChild<administration::clsHuffman*>();
        QList<int> decoded;
        QObject::connect(coder, &administration::clsHuffman::Progress, screen, [&](qint16& p) { decoded << p; });
        click(screen, "cmdRestore");
        ASSERT_EQ(responder->boxes.size(), 1);
        const QString words = QString("Disk full: restoring the backup '%1' (the school's database it holds, and room to %2) "
                                      "needs %3 on the disk of '%4', which has %5 free. Nothing was changed; make room "
                                      "there and restore again.")
                                  .arg(QDir::toNativeSeparators(c.container), c.room, sys::roomText(c.needed), working,
                                       sys::roomText(free));
        EXPECT_EQ(responder->last().text, ui::standardErrorText(61, words)) << responder->last().text.toStdString();
        QMessageBox box;
        ui::buildMessageBox(box, responder->last());
        box.show();
        savePicture(&box, c.picture);
        // The stamp is in the database's first bytes: no more than the block that holds them is decoded.
        for (const int share : decoded)
            EXPECT_LE(share, 100 * qint64(huffman::StreamDecoder::BlockSize) / size) << "decoded before the room was known";
        EXPECT_EQ(asked, QStringList{working}) << "the school's folder is on the same disk";
        EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
        EXPECT_EQ(QDir(green).entryList(QDir::Files | QDir::Hidden), QStringList{"Vexmoor12.mdb"});
        EXPECT_TRUE(filesIn(sys::workingFolder()).isEmpty()) << filesIn(sys::workingFolder()).join(" ").toStdString();
        EXPECT_TRUE(isOpen("frmRestore"));

        // A byte short is short.
        responder->clear();
        free = c.needed - 1;
        click(screen, "cmdRestore");
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.startsWith("Error No. : 61\nDisk full: restoring the backup '"));
        EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);

        responder->clear();
        free = c.needed;
        click(screen, "cmdRestore");
        sys::setFreeRoomForTesting({});
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        EXPECT_EQ(titles(green), QStringList{"Backed up"});
        changeSchool(green, "Dropped");
    }
}

// A backup's word index that does not hold what its rows give it would miss
// words and fail the school's saves: it is made afresh from the rows, and a
// later save keeps it.
TEST_F(BackupRestoreTest, ABackupsWordIndexThatMissesItsRowsIsMadeAfresh) {
    changeSchool(green, "Stale Monsoon");
    const QString container = alteredBackup("stale", running("INSERT INTO words_Book(words_Book) VALUES ('delete-all')"));
    changeSchool(green, "Dropped");
    frmRestore* screen = restoreScreen(0, container);
    const auto shown = labelsShown(screen);
    click(screen, "cmdRestore");
    EXPECT_TRUE(shown->contains("Building the backup's search index (books): 1 of 1")) << shown->join("|").toStdString();
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(titles(green), QStringList{"Stale Monsoon"});
    const auto installed = db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword());
    const auto holding = [&](const QString& piece) {
        return installed->scalar("SELECT count(*) FROM words_Book WHERE words_Book MATCH ?", {"Title : \"" + piece + "\""}).toInt();
    };
    EXPECT_EQ(holding("soo"), 1);
    installed->execute("UPDATE Book SET Title = 'Winter' WHERE Title = 'Stale Monsoon'");
    EXPECT_EQ(holding("soo"), 0);
    EXPECT_EQ(holding("int"), 1);
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*installed));
}

// Backups the earlier version wrote lack the indexes this version adds at a
// school's first open; they restore with them, their rows and search index
// whole, so that the next start has nothing to mend.
TEST_F(BackupRestoreTest, BackupsTheEarlierVersionWroteRestore) {
    takeEarlierPassword({green, river});
    struct Case {
        const char* file;
        QStringList titles;
    };
    const Case cases[] = {
        {"Vexmoor12_Backup.bk", {}},
        {"filled-school.bk",
         {"Elephant tales", "Monsoon garden", "History of the Deccan", "Birds of the forest", "Algebra for class six"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString container = saves + "/" + c.file;
        QFile::remove(container);
        ASSERT_TRUE(QFile::copy(earlierFile(c.file), container));
        responder->clear();
        click(restoreScreen(0, container), "cmdRestore");
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        EXPECT_FALSE(isOpen("frmRestore"));
        EXPECT_EQ(titles(green), c.titles);
        const auto installed = db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword());
        EXPECT_TRUE(schema::hasExactSchema(*installed, schema::DbFile::Main));
        EXPECT_TRUE(schema::missingIndexes(*installed, schema::DbFile::Main).isEmpty());
        EXPECT_TRUE(schema::wordIndexesLookWhole(*installed));
        EXPECT_EQ(installed->scalar("SELECT count(*) FROM words_Book WHERE words_Book MATCH 'Title : \"lep\"'").toInt(),
                  c.titles.isEmpty() ? 0 : 1);
    }
}

// A backup whose only fault is in its word index has the index made afresh
// from its rows, as a start mends the same damage in a school's file: none
// is refused, and what is installed is this version's layout exactly.
TEST_F(BackupRestoreTest, ABackupWhoseOnlyFaultIsInItsWordIndexHasItMadeAfresh) {
    changeSchool(green, "Stale Monsoon");
    db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword())
        ->execute("INSERT INTO Card (CardID, CardNo, Name) VALUES (1, 101, 'Asha Rao')");
    // The update trigger of the books' index, taken out and put back under another name.
    const auto renamedTrigger = [](const QString& path) {
        const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
        const QString sql = database->scalar("SELECT sql FROM sqlite_master WHERE name = 'trg_Book_words_update'").toString();
        ASSERT_FALSE(sql.isEmpty());
        database->execute("DROP TRIGGER trg_Book_words_update");
        database->execute(QString(sql).replace("trg_Book_words_update", "trg_renamed"));
    };
    struct Case {
        const char* name;
        std::function<void(const QString&)> change;
    };
    const Case cases[] = {
        {"settings table dropped", running("DROP TABLE words_Book_config")},
        {"trigger dropped", running("DROP TRIGGER trg_Card_words_insert")},
        {"trigger renamed", renamedTrigger},
        {"index renamed", running("ALTER TABLE words_Book RENAME TO words_Old")},
        {"index renamed out of its names", running("ALTER TABLE words_Card RENAME TO card_search")},
        {"index for texts with U+0000 dropped", running("DROP INDEX idx_Book_BookID")},
        {"stray tables", running("CREATE TABLE words_Magazine_data(id INTEGER PRIMARY KEY, block BLOB)")},
        {"format 99", running("INSERT OR REPLACE INTO words_Book_config(k, v) VALUES ('version', 99)")},
        {"index dropped", running("DROP TABLE words_Book")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString container = alteredBackup(c.name, c.change);
        changeSchool(green, "Dropped");
        click(restoreScreen(0, container), "cmdRestore");
        EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
        EXPECT_EQ(titles(green), QStringList{"Stale Monsoon"});
        const auto installed = db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword());
        EXPECT_TRUE(schema::hasExactSchema(*installed, schema::DbFile::Main));
        EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*installed));
        EXPECT_TRUE(schema::wordIndexesLookWhole(*installed));
        EXPECT_EQ(installed->scalar("SELECT count(*) FROM words_Book WHERE words_Book MATCH 'Title : \"soo\"'").toInt(), 1);
        EXPECT_EQ(installed->scalar("SELECT count(*) FROM words_Card WHERE words_Card MATCH 'Name : \"sha\"'").toInt(), 1);
        // Its triggers keep it.
        installed->execute("UPDATE Book SET Title = 'Winter' WHERE Title = 'Stale Monsoon'");
        EXPECT_EQ(installed->scalar("SELECT count(*) FROM words_Book WHERE words_Book MATCH 'Title : \"int\"'").toInt(), 1);
        installed->execute("UPDATE Book SET Title = 'Stale Monsoon' WHERE Title = 'Winter'");
    }
}

// A large backup's index is made afresh by ranges of rows: the screen shows
// the share rising, and repaints between the ranges.
TEST_F(BackupRestoreTest, ALargeBackupsIndexIsMadeAfreshWithItsShareShown) {
    const QString container = alteredBackup("large", [](const QString& path) {
        const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
        database->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                          "INSERT INTO Book (BookID, Title, Author) SELECT i + 100, CASE i % 4 WHEN 0 THEN 'Monsoon "
                          "garden ' WHEN 1 THEN 'History of the Deccan ' WHEN 2 THEN 'Quokka tales ' ELSE 'Birds ' END "
                          "|| (i * 7919 % 100003), 'Mehta' FROM n");
        database->execute("INSERT INTO words_Book(words_Book) VALUES ('delete-all')");
    });
    frmRestore* screen = restoreScreen(0, container);
    auto* bar = mustFind<QProgressBar>(screen, "ProgressBar1");
    auto* label = mustFind<QLabel>(screen, "Label3");
    QList<int> shares;
    int repaints = 0;
    bool pictured = false;
    QObject::connect(screen->findChild<administration::SchoolRestore*>(), &administration::SchoolRestore::Share, screen,
                     [&](const QString& name, qint64, qint64) {
                         if (name != "Building the backup's search index (books)")
                             return;
                         ++repaints;
                         if (shares.isEmpty() || shares.last() != bar->value())
                             shares << bar->value();
                         if (!pictured && bar->value() > 300) {
                             pictured = true;
                             savePicture(screen, "restore-search-index");
                             EXPECT_TRUE(label->text().contains(QRegularExpression(
                                 "^Building the backup's search index \\(books\\): [0-9,]+ of 30,000$")))
                                 << label->text().toStdString();
                         }
                     });
    click(screen, "cmdRestore");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    ASSERT_GE(shares.size(), 6) << "the share moves in steps";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.last(), 1000);
    EXPECT_GE(repaints, 8);
    const auto installed = db::Database::open(green + "/Vexmoor12.mdb", core::mainDatabasePassword());
    EXPECT_EQ(installed->scalar("SELECT count(*) FROM Book").toInt(), 30000);
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*installed));
}

// The check of a backup larger than SQLite's cache, on a slow disk, shows
// each of its parts by name with its share rising at every tick: the walk of
// the pages, the rows with their index entries, the word indexes. The share
// only rises within a part, never passes its whole, and comes near it.
TEST_F(BackupRestoreTest, TheCheckOfALargeBackupShowsItsShareRising) {
    // A copy a page, each with a long remark: 1,500 pages of rows, three times SQLite's cache.
    const QString container = alteredBackup("wide", [](const QString& path) {
        const db::DatabasePtr database = db::Database::open(path, core::mainDatabasePassword());
        database->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                          "INSERT INTO Book (BookID, AccessionNo, Title, Author, Remarks) SELECT i + 100, i + 100, "
                          "CASE i % 3 WHEN 0 THEN 'Monsoon garden ' WHEN 1 THEN 'Rivers of the Deccan ' ELSE "
                          "'Quokka tales ' END || i, 'Mehta', hex(randomblob(1700)) FROM n");
    });
    struct PartSeen {
        QString name;
        QList<int> shares;   // the bar at each tick, each change once
        bool withinWhole = true;
    };
    QList<PartSeen> parts;
    bool pictured = false;
    frmRestore* screen = restoreScreen(0, container);
    auto* bar = mustFind<QProgressBar>(screen, "ProgressBar1");
    auto* label = mustFind<QLabel>(screen, "Label3");
    QObject::connect(screen->findChild<administration::SchoolRestore*>(), &administration::SchoolRestore::Share, screen,
                     [&](const QString& name, qint64 done, qint64 total) {
                         if (!name.startsWith("Checking the backup"))
                             return;
                         if (parts.isEmpty() || parts.last().name != name)
                             parts.append({name, {}});
                         PartSeen& part = parts.last();
                         part.withinWhole = part.withinWhole && done >= 0 && done <= total;
                         if (part.shares.isEmpty() || part.shares.last() != bar->value())
                             part.shares << bar->value();
                         if (!pictured && name.contains("records") && bar->value() > 300) {
                             pictured = true;
                             EXPECT_TRUE(label->text().contains(QRegularExpression(
                                 "^Checking the backup for damage \\(records and index entries\\): [0-9,]+ of [0-9,]+$")))
                                 << label->text().toStdString();
                             savePicture(screen, "restore-check-share");
                         }
                     });
    // Each page the check reads takes 0.4 ms more: each part spans several ticks.
    db::setCheckReadDelayForTesting(400);
    click(screen, "cmdRestore");
    db::setCheckReadDelayForTesting(0);
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    QStringList names;
    for (const PartSeen& part : parts)
        names << part.name;
    ASSERT_EQ(names, (QStringList{"Checking the backup for damage (pages read)",
                                  "Checking the backup for damage (records and index entries)",
                                  "Checking the backup's search index (pages read)"}));
    for (const PartSeen& part : parts) {
        SCOPED_TRACE(part.name.toStdString());
        EXPECT_TRUE(part.withinWhole);
        EXPECT_GE(part.shares.size(), 3) << "the share rises from tick to tick";
        EXPECT_TRUE(std::is_sorted(part.shares.begin(), part.shares.end()));
        EXPECT_GE(part.shares.last(), 600) << "the share comes near the whole";
        EXPECT_LE(part.shares.last(), 1000);
    }
    EXPECT_EQ(titles(green).size(), 1500);
}

// Every word index of a backup is checked, not the first alone: a backup whose
// card index or voucher index alone misses its rows is made afresh as well.
TEST_F(BackupRestoreTest, ABackupsCardOrVoucherIndexAloneThatMissesItsRowsIsMadeAfresh) {
    const struct {
        const char* table;
        const char* insert;
    } cases[] = {
        {"Card", "INSERT INTO Card (CardID, Name, RollNo) VALUES (7001, 'Monsoon Reader', '12')"},
        {"Voucher", "INSERT INTO Voucher (VoucherID, Name, Title) VALUES (7002, 'Monsoon Reader', 'Rain Tales')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        running(c.insert)(green + "/Vexmoor12.mdb");
        const QString container =
            alteredBackup("stale " + table, running(QString("INSERT INTO words_%1(words_%1) VALUES ('delete-all')").arg(table)));
        running("DELETE FROM " + table)(green + "/Vexmoor12.mdb");
        const auto installed = restoreMakingTheIndexAfresh(container);
        EXPECT_EQ(installed->scalar(QString("SELECT count(*) FROM words_%1 WHERE words_%1 MATCH ?").arg(table),
                                    {"Name : \"soo\""})
                      .toInt(),
                  1);
        EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*installed));
    }
}

// FTS5's own check passes an index whose key index (where a search starts to
// read each of its segments) lost its entries, while a search of it then
// misses most rows: the restore's check finds it and makes it afresh.
TEST_F(BackupRestoreTest, ABackupWhoseVoucherKeyIndexLostItsEntriesIsMadeAfresh) {
    running("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO Voucher "
            "(VoucherID, Name, Title) SELECT 8000 + i, CASE WHEN i % 300 = 0 THEN 'Qzxwend Rao ' ELSE 'Reader ' END "
            "|| (i * 31 % 9973), 'Tales of the river ' || i FROM n")(green + "/Vexmoor12.mdb");
    const QString container = alteredBackup("no key entries", running("DELETE FROM words_Voucher_idx"));
    const auto installed = restoreMakingTheIndexAfresh(container);
    for (const char* word : {"qzx", "riv"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(installed->scalar("SELECT count(*) FROM words_Voucher WHERE words_Voucher MATCH ?",
                                    {QString("\"%1\"").arg(word)}).toInt(),
                  installed->scalar("SELECT count(*) FROM Voucher WHERE instr(lower(Name || ' ' || coalesce(Title, '')), ?) > 0",
                                    {word}).toInt());
    }
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*installed));
    EXPECT_TRUE(schema::wordIndexesLookWhole(*installed));
}

// A restore while another desk runs the program would pull the file from under
// it: the restore waits until the other desks have closed.
TEST_F(BackupRestoreTest, RestoringWhileAnotherDeskHasTheDataOpenIsRefused) {
    changeSchool(green, "Backed up");
    backup(0);
    const QString container = saves + "/3_Green Hill_Backup.bk";
    changeSchool(green, "Current");
    ASSERT_EQ(sys::holdDeskLock(), sys::DeskLockState::Held);   // this desk's own lock stands in nobody's way
    const QByteArray before = readFile(green + "/Vexmoor12.mdb");
    OtherDesk other(sys::programFile(sys::DeskLockFile));
    ASSERT_TRUE(other.holding());
    responder->clear();
    QWidget* screen = restoreScreen(0, container);
    click(screen, "cmdRestore");
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.contains("The other desks must close the program first"))
        << responder->last().text.toStdString();
    EXPECT_EQ(readFile(green + "/Vexmoor12.mdb"), before);
    EXPECT_TRUE(isOpen("frmRestore"));
    EXPECT_TRUE(mustFind<QWidget>(screen, "cmdRestore")->isEnabled());

    other.close();
    responder->clear();
    click(screen, "cmdRestore");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_EQ(titles(green), QStringList{"Backed up"});
    // This desk holds its shared lock again: a restore elsewhere would find it.
    OtherDesk restoring(sys::programFile(sys::DeskLockFile), F_WRLCK);
    EXPECT_FALSE(restoring.holding());
}

TEST_F(BackupRestoreTest, ADamagedDatabaseIsNotBackedUp) {
    damageBookTable(green + "/Vexmoor12.mdb");
    backup(0);
    ASSERT_FALSE(responder->boxes.isEmpty());
    EXPECT_TRUE(responder->last().text.startsWith("The school's database is damaged")) << responder->last().text.toStdString();
    EXPECT_TRUE(QDir(saves).isEmpty());
    QApplication::processEvents();
    EXPECT_NE(ui::openScreen("frmBackup"), nullptr) << "a refused backup closes the screen as a made one does";
}

// Pages of a word index that SQLite finds malformed are no damage of the
// school's records: the backup is written, its index made afresh.
TEST_F(BackupRestoreTest, ASchoolWhoseSearchIndexIsDamagedIsBackedUpWhole) {
    const QString school = green + "/Vexmoor12.mdb";
    qint64 root = 0, pageSize = 0;
    {
        auto db = db::Database::open(school, core::mainDatabasePassword());
        db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO Book "
                    "(BookID, AccessionNo, Title) SELECT i, 'A-' || i, 'Monsoon garden ' || (i * 7919 % 10007) FROM n");
        root = db->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'words_Book_idx'").toLongLong();
        pageSize = db->scalar("PRAGMA page_size").toLongLong();
    }
    db::closeAllConnections();
    {
        QFile f(school);
        ASSERT_TRUE(root > 1 && f.open(QIODevice::ReadWrite) && f.seek((root - 1) * pageSize));
        f.write(QByteArray(int(pageSize), '\0'));
    }
    backup(0);
    EXPECT_EQ(responder->texts().last(),
              "Your database is now Backed up and saved.\r\nRemember to Back your database everyday");
    const QString copy = file("decoded.mdb");
    {
        QFile out(copy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged::decoded(readFile(saves + "/3_Green Hill_Backup.bk")));
    }
    auto db = db::Database::open(copy, core::mainDatabasePassword());
    EXPECT_TRUE(schema::isIntact(*db));
    EXPECT_TRUE(schema::hasExactSchema(*db, schema::DbFile::Main));
    EXPECT_TRUE(schema::wordIndexesLookWhole(*db));
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(*db));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Book").toInt(), 2000);
}

// A full disk is named as such; the earlier backup stays whole.
TEST_F(BackupRestoreTest, AFullDiskIsNamedAndKeepsTheEarlierBackup) {
    backup(0);
    const QString container = saves + "/3_Green Hill_Backup.bk";
    const QByteArray earlier = readFile(container);
    changeSchool(green, "Changed");
    responder->clear();
    administration::failWritesForTesting(ENOSPC);
    backup(0);
    administration::failWritesForTesting(0);
    ASSERT_FALSE(responder->boxes.isEmpty());
    EXPECT_TRUE(responder->last().text.startsWith("61\r\nDisk full: there is no room left on the disk"))
        << responder->last().text.toStdString();
    EXPECT_EQ(readFile(container), earlier);
    EXPECT_EQ(QDir(saves).entryList(QDir::Files | QDir::Hidden), QStringList{"3_Green Hill_Backup.bk"});
    EXPECT_TRUE(QDir(sys::workingFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the snapshot stayed";
}

// A backup's snapshot and a restore's decoded database live in the data
// folder's working folder while the task runs, and nowhere else afterwards.
TEST_F(BackupRestoreTest, WorkingFilesLiveInTheWorkingFolderOnly) {
    // The name the snapshot had in the system's temporary folder.
    const auto snapshotsThere = [] { return QDir(QDir::tempPath()).entryList({"bak*.TMP"}, QDir::Files); };
    const QStringList temporaryBefore = snapshotsThere();
    const QString working = sys::workingFolder();
    QStringList whileBackingUp;
    QStringList whileRestoring;
    QStringList schoolWhileRestoring;
    const auto watch = [&](const char* screenName, QStringList& seen, QStringList* school) {
        QApplication::processEvents();
        QWidget* screen = show(screenName);
        auto* coder = screen->findChild<administration::clsHuffman*>();
        QObject::connect(coder, &administration::clsHuffman::Progress, screen, [&seen, school, working, this](qint16&) {
            if (seen.isEmpty())
                seen = filesIn(working);
            if (school && school->isEmpty())
                *school = filesIn(green);
        });
        return screen;
    };
    QWidget* backupScreen = watch("frmBackup", whileBackingUp, nullptr);
    pickSchool(backupScreen, 0);
    responder->answerText(saves);
    click(backupScreen, "cmdBrowse");
    click(backupScreen, "cmdCreateBackup");
    ASSERT_EQ(whileBackingUp.size(), 2) << whileBackingUp.join(" ").toStdString();
    EXPECT_TRUE(QRegularExpression("^backup-[0-9a-f]{16}\\.lock$").match(whileBackingUp[0]).hasMatch());
    EXPECT_TRUE(QRegularExpression("^backup-[0-9a-f]{16}\\.mdb$").match(whileBackingUp[1]).hasMatch());

    // An earlier version decoded into the school's folder; its leftover goes with the next restore.
    writeFile(green + "/Vexmoor12_bk.mdb", "left by a restore cut short");
    auto* restore = static_cast<frmRestore*>(watch("frmRestore", whileRestoring, &schoolWhileRestoring));
    pickSchool(restore, 0);
    restore->setDirPath(saves);
    auto* files = mustFind<QListWidget>(restore, "File1");
    files->setCurrentItem(files->findItems("3_Green Hill_Backup.bk", Qt::MatchExactly).value(0));
    responder->clear();
    click(restore, "cmdRestore");
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    ASSERT_EQ(whileRestoring.size(), 2) << whileRestoring.join(" ").toStdString();
    EXPECT_TRUE(whileRestoring[1].startsWith("restore-") && whileRestoring[1].endsWith(".mdb"));
    EXPECT_EQ(schoolWhileRestoring, (QStringList{"Vexmoor12.mdb", "Vexmoor12_bk.mdb"})) << "decoded into the school's folder";

    EXPECT_TRUE(filesIn(working).isEmpty()) << filesIn(working).join(" ").toStdString();
    EXPECT_EQ(filesIn(green), QStringList{"Vexmoor12.mdb"});
    EXPECT_EQ(snapshotsThere(), temporaryBefore);
}

// What backups and restores cut short left in the working folder goes at the
// next start; the files of a task still running, at another desk or this
// one, stay, as does anything the program does not name so.
TEST_F(BackupRestoreTest, StaleWorkingFilesGoAtTheNextStart) {
    const QString working = sys::workingFolder();
    QDir().mkpath(working);
    const sys::WorkingFile running("restore");
    writeFile(running.path(), "this desk's restore, under way");
    struct Left { const char* name; bool stays; };
    const Left left[] = {
        {"backup-0123456789abcdef.lock", false},     // a backup killed midway
        {"backup-0123456789abcdef.mdb", false},
        {"backup-0123456789abcdef.mdb-journal", false},   // one that met a full disk
        {"restore-1111111111111111.mdb", false},     // its ticket already gone
        {"restore-2222222222222222.lock", true},     // another desk's restore, under way
        {"restore-2222222222222222.mdb", true},
        {"notes.txt", true},
        {"backup-mine.mdb", true},
    };
    for (const Left& l : left)
        writeFile(working + "/" + l.name, "x");
    OtherDesk otherDesk(working + "/restore-2222222222222222.lock", F_WRLCK);
    ASSERT_TRUE(otherDesk.holding());

    sys::removeStaleWorkingFiles();
    QStringList expected{QFileInfo(running.path()).fileName(), QFileInfo(running.path()).completeBaseName() + ".lock"};
    for (const Left& l : left)
        if (l.stays)
            expected << l.name;
    expected.sort();
    EXPECT_EQ(filesIn(working), expected);
    EXPECT_EQ(readFile(running.path()), "this desk's restore, under way");

    // The other desk's restore was cut short too.
    otherDesk.close();
    sys::removeStaleWorkingFiles();
    EXPECT_FALSE(QFileInfo::exists(working + "/restore-2222222222222222.mdb"));
    EXPECT_FALSE(QFileInfo::exists(working + "/restore-2222222222222222.lock"));
    EXPECT_TRUE(QFileInfo::exists(running.path()));
}

}
