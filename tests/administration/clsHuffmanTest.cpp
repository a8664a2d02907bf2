#include "administration/SchoolRestore.h"
#include "administration/clsHuffman.h"
#include "platform/system/FreeRoom.h"
#include "core/Databases.h"
#include "core/RestoreLeftovers.h"
#include "platform/system/KeptReplacement.h"
#include "support/DamagedBackup.h"
#include "support/KilledAtStep.h"
#include "platform/db/Database.h"
#include "platform/huffman/HuffmanCoder.h"
#include "platform/system/AppError.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/WorkingFiles.h"
#include "platform/system/WriteFailure.h"
#include "support/ProgramFolderFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using administration::clsHuffman;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A school folder holding a copy of the freshly made main database.
class HuffmanFileTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        school = file("Data 1");
        QDir().mkpath(school);
        ASSERT_TRUE(QFile::copy(file("Vexmoor12.mdb"), database()));
    }
    QString database() const { return school + "/Vexmoor12.mdb"; }
    QString temporary() const { return school + "/Vexmoor12_bk.mdb"; }
    qint64 decodeError(const QString& container) {
        clsHuffman coder;
        try {
            administration::SchoolRestore(coder).restore(container, school);
        } catch (const AppError& e) {
            lastError = e.description();
            return e.number();
        }
        return 0;
    }
    // Puts the working folder, where a restore decodes, on another disk than
    // the school's (a memory disk, or the disk of the temporary folder); false where there is none.
    bool decodeOnAnotherDisk() {
        const auto device = [](const QString& path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(0);
        };
        for (const QString& place : {QStringLiteral("/dev/shm"), QStringLiteral("/var/tmp"), QDir::tempPath()}) {
            otherDisk = std::make_unique<QTemporaryDir>(place + "/tomevale-XXXXXX");
            if (!otherDisk->isValid() || device(otherDisk->path()) == device(school))
                continue;
            QDir().rmdir(sys::workingFolder());   // an earlier task's, left empty
            return QFile::link(otherDisk->path(), sys::workingFolder()) && device(sys::workingFolder()) != device(school);
        }
        return false;
    }
    static mode_t modeOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    QStringList schoolFiles() const { return QDir(school).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString school;
    QString lastError;
    std::unique_ptr<QTemporaryDir> otherDisk;
};

// The test seams of a replacement, put back whatever a test ends with.
struct ReplacementSeams {
    ~ReplacementSeams() {
        sys::setLinkForTesting(nullptr);
        sys::setSyncForTesting(nullptr);
        sys::setReplacementStepHookForTesting({});
    }
    static int refuseLink(const char*, const char*) { return errno = EPERM, -1; }
};

// The file an open descriptor writes.
QString pathOf(int fd) {
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

TEST_F(HuffmanFileTest, BackupRestoresByteIdentical) {
    const QByteArray original = readFile(database());
    clsHuffman coder;
    QList<int> seen;
    QObject::connect(&coder, &clsHuffman::Progress, [&](qint16& p) { seen << p; });
    ASSERT_TRUE(coder.EncodeFile(database(), file("saved.bk")));
    EXPECT_EQ(responder->texts(),
              QStringList{"Your database is now Backed up and saved.\r\nRemember to Back your database everyday"});
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(seen.last(), 100);

    {
        auto db = db::Database::open(database(), core::mainDatabasePassword());
        db->execute("DELETE FROM Options");
    }
    ASSERT_NE(readFile(database()), original);
    seen.clear();
    administration::SchoolRestore(coder).restore(file("saved.bk"), school);
    EXPECT_EQ(readFile(database()), original);
    EXPECT_FALSE(QFileInfo::exists(temporary()));
    EXPECT_EQ(seen.last(), 100);
}

// Statistics SQLite gathers (ANALYZE, by any tool) are no table of anyone's: a
// school's database that carries them restores, but what they say (planted,
// every index holding a billion rows) never steers the school's searches.
TEST_F(HuffmanFileTest, ARestoredDatabaseKeepsNoStatisticsOfTheBackups) {
    {
        auto db = db::Database::open(database(), core::mainDatabasePassword());
        db->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, '1', 'Gitanjali')");
        db->execute("ANALYZE");
        db->execute("UPDATE sqlite_stat1 SET stat = '1000000000 1'");
        db->execute("INSERT INTO sqlite_stat1 VALUES ('Card', NULL, '1')");
        // The tables of SQLite's other statistics, as its builds that keep them make them.
        db->execute("PRAGMA writable_schema = ON");
        db->execute("CREATE TABLE sqlite_stat2(tbl,idx,sampleno,sample)");
        db->execute("CREATE TABLE sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)");
        db->execute("CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)");
        db->execute("PRAGMA writable_schema = OFF");
        for (const char* table : {"sqlite_stat3", "sqlite_stat4"})
            db->execute(QString("INSERT INTO %1 VALUES ('Book', 'idx_Book_Title', '1000000000', '0', '0', x'0211')").arg(table));
    }
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("analysed.bk")));
    db::Database::open(database(), core::mainDatabasePassword())->execute("DELETE FROM Book");
    EXPECT_EQ(decodeError(file("analysed.bk")), 0) << qPrintable(lastError);
    auto restored = db::Database::open(database(), core::mainDatabasePassword());
    EXPECT_EQ(restored->scalar("SELECT Title FROM Book").toString(), "Gitanjali");
    EXPECT_EQ(restored->scalar("SELECT group_concat(name) FROM sqlite_master WHERE substr(name, 1, 11) = 'sqlite_stat'")
                  .toString(),
              "");
    EXPECT_EQ(restored->scalar("PRAGMA integrity_check").toString(), "ok");
}

TEST_F(HuffmanFileTest, EncodeFileReportsItsFailures) {
    clsHuffman coder;
    EXPECT_FALSE(coder.EncodeFile(file("nowhere.mdb"), file("x.bk")));
    EXPECT_EQ(responder->texts(), QStringList{"-2147221504\r\nSource file does not exist"});
    EXPECT_EQ(responder->last().style, ui::OKOnly);
    EXPECT_EQ(responder->last().title, "Tomevale");

    // A failed backup keeps the earlier one.
    ASSERT_TRUE(coder.EncodeFile(database(), file("saved.bk")));
    const QByteArray earlier = readFile(file("saved.bk"));
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool failed = !coder.EncodeFile(database(), file("saved.bk"));
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {
        EXPECT_TRUE(failed);
        EXPECT_EQ(readFile(file("saved.bk")), earlier);
    }

    // An empty file is the empty stored form, sealed as every backup is: no
    // bytes, whose CRC-32 is 0.
    writeFile(file("empty"), {});
    ASSERT_TRUE(coder.EncodeFile(file("empty"), file("empty.bk")));
    EXPECT_EQ(readFile(file("empty.bk")), QByteArray("HE0\rHECRC32\r") + QByteArray(12, '\0'));
}

// Every backup file carries the count and CRC-32 of what it holds, in the
// coded form and in the stored one (which the coder writes for a file of one
// byte value and no other), and a file whose bytes changed after it was
// written is refused before its working copy is left anywhere: two decoded
// bytes traded (their codes swapped), which the coded form's one byte of XOR
// cannot see, and a bit of the stored form, which has no check of its own.
TEST_F(HuffmanFileTest, EveryBackupIsSealedAndAChangeAnywhereInItIsRefused) {
    clsHuffman coder;
    const QByteArray original = readFile(database());
    ASSERT_TRUE(coder.EncodeFile(database(), file("coded.bk")));
    writeFile(file("same.bin"), QByteArray(5000, 'x'));
    ASSERT_TRUE(coder.EncodeFile(file("same.bin"), file("stored.bk")));
    const QByteArray coded = readFile(file("coded.bk")), stored = readFile(file("stored.bk"));
    ASSERT_TRUE(coded.startsWith("HE3\r"));
    ASSERT_TRUE(stored.startsWith("HE0\rxxxx"));
    ASSERT_EQ(stored.size(), 4 + 5000 + qsizetype(huffman::SealSize));
    const auto withBit = [](QByteArray bytes, qsizetype at) {
        bytes[at] = char(bytes[at] ^ 0x04);
        return bytes;
    };
    const auto withCount = [](QByteArray bytes, quint8 count) {
        bytes[bytes.size() - 12] = char(count);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"coded, two bytes traded", damaged::withBytesSwapped(coded, 1)},
        {"coded, a bit of its checksum", withBit(coded, coded.size() - 1)},
        {"stored, a bit of its bytes", withBit(stored, 100)},
        {"stored, a byte fewer", stored.left(50) + stored.mid(51)},
        {"stored, another count", withCount(stored, 0x89)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file("changed.bk"), c.bytes);
        try {
            coder.DecodeFile(file("changed.bk"), file("decoded.bin"));
            ADD_FAILURE() << "decoded";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), huffman::ErrorNumber);
            EXPECT_EQ(e.description(), QString::fromLatin1(huffman::SealError));
        }
        EXPECT_FALSE(QFileInfo::exists(file("decoded.bin")));
    }
    coder.DecodeFile(file("coded.bk"), file("decoded.bin"));
    EXPECT_EQ(readFile(file("decoded.bin")), original);
    coder.DecodeFile(file("stored.bk"), file("decoded.bin"));
    EXPECT_EQ(readFile(file("decoded.bin")), QByteArray(5000, 'x'));
}

// Without a seal, the stored form is read only as the coder writes it: empty,
// or of a single byte value; any other (a database behind "HE0", whose change
// nothing would tell) is refused at its first such byte, before anything is written.
TEST_F(HuffmanFileTest, AStoredFormWithoutASealIsReadOnlyAsTheCoderWritesIt) {
    clsHuffman coder;
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"empty", "HE0\r", true},
        {"one byte value", "HE0\r" + QByteArray(5000, 'x'), true},
        {"two byte values", "HE0\rxxxy", false},
        {"a database", "HE0\r" + readFile(database()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file("stored.bk"), c.bytes);
        QFile::remove(file("decoded.bin"));
        try {
            coder.DecodeFile(file("stored.bk"), file("decoded.bin"));
            EXPECT_TRUE(c.read);
            EXPECT_EQ(readFile(file("decoded.bin")), c.bytes.mid(4));
        } catch (const AppError& e) {
            EXPECT_FALSE(c.read);
            EXPECT_EQ(e.number(), huffman::ErrorNumber);
            EXPECT_EQ(e.description(), QString::fromLatin1(huffman::StoredFormError));
            EXPECT_FALSE(QFileInfo::exists(file("decoded.bin")));
        }
    }
}

// A backup written before seals (the container alone) restores as it did.
// A version before seals reads a sealed coded backup whole: its decoder stops
// at the container's end and never reaches the seal.
TEST_F(HuffmanFileTest, BackupsOfEarlierVersionsRestoreAndEarlierVersionsReadSealedOnes) {
    const QByteArray original = readFile(database());
    std::vector<std::uint8_t> container(original.begin(), original.end());
    huffman::encode(container, std::int32_t(container.size()));
    writeFile(file("earlier.bk"), QByteArray(reinterpret_cast<const char*>(container.data()), qsizetype(container.size())));
    db::Database::open(database(), core::mainDatabasePassword())->execute("DELETE FROM Options");
    EXPECT_EQ(decodeError(file("earlier.bk")), 0) << qPrintable(lastError);
    EXPECT_EQ(readFile(database()), original);

    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("sealed.bk")));
    const QByteArray sealed = readFile(file("sealed.bk"));
    std::vector<std::uint8_t> whole(sealed.begin(), sealed.end());
    huffman::decode(whole, std::int32_t(whole.size()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(whole.data()), qsizetype(whole.size())), original);
}

TEST_F(HuffmanFileTest, RestoreRefusesWhatIsNoDatabaseOfOurs) {
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    const QByteArray good = readFile(file("good.bk"));
    const QByteArray original = readFile(database());

    // A foreign database: another password.
    QDir().mkpath(file("other"));
    {
        auto foreign = db::Database::create(file("other/Vexmoor12.mdb"));
        foreign->execute("CREATE TABLE Users (UserID INTEGER)");
        foreign->execute("CREATE TABLE Options (OT1 TEXT)");
        foreign->setPassword("someone else's");
    }
    ASSERT_TRUE(coder.EncodeFile(file("other/Vexmoor12.mdb"), file("foreign.bk")));
    // An old Jet file decodes but is no SQLite database.
    QByteArray jet("\x00\x01\x00\x00Standard Jet DB\x00", 19);
    jet.append(QByteArray(4000, 'J'));
    writeFile(file("jet.mdb"), jet);
    ASSERT_TRUE(coder.EncodeFile(file("jet.mdb"), file("jet.bk")));
    writeFile(file("text.bk"), "just some words\n");
    writeFile(file("cut.bk"), good.left(good.size() / 2));
    // Our password, but not the program's tables: only Users and Options.
    QDir().mkpath(file("bare"));
    {
        auto bare = db::Database::create(file("bare/Vexmoor12.mdb"));
        bare->execute("CREATE TABLE Users (UserID INTEGER)");
        bare->execute("CREATE TABLE Options (OT1 TEXT)");
        bare->setPassword(core::mainDatabasePassword());
    }
    ASSERT_TRUE(coder.EncodeFile(file("bare/Vexmoor12.mdb"), file("bare.bk")));
    // The program's tables without the password verifier.
    QDir().mkpath(file("open"));
    ASSERT_TRUE(QFile::copy(database(), file("open/Vexmoor12.mdb")));
    db::Database::open(file("open/Vexmoor12.mdb"), core::mainDatabasePassword())->execute("DROP TABLE TomevaleDbKey");
    ASSERT_TRUE(coder.EncodeFile(file("open/Vexmoor12.mdb"), file("open.bk")));
    // The program's school database, made by another installation: refused
    // when nobody can be asked.
    QDir().mkpath(file("elsewhere"));
    ASSERT_TRUE(QFile::copy(database(), file("elsewhere/Vexmoor12.mdb")));
    db::Database::open(file("elsewhere/Vexmoor12.mdb"), core::mainDatabasePassword())->setPassword("someone else's");
    ASSERT_TRUE(coder.EncodeFile(file("elsewhere/Vexmoor12.mdb"), file("elsewhere.bk")));
    QByteArray flipped = good;
    flipped[4] = char(flipped[4] ^ 0x5A);
    writeFile(file("flipped.bk"), flipped);

    struct Case { const char* file; qint64 number; };
    const Case cases[] = {
        {"missing.bk", -2147221504}, {"text.bk", -2147221504}, {"cut.bk", -2147221504},
        {"flipped.bk", -2147221504}, {"jet.bk", 3343}, {"bare.bk", 3343}, {"open.bk", 3343}, {"foreign.bk", 3343},
        {"elsewhere.bk", 3031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(decodeError(file(c.file)), c.number);
        EXPECT_EQ(readFile(database()), original);
        EXPECT_FALSE(QFileInfo::exists(temporary()));
    }
    EXPECT_TRUE(lastError.startsWith(QString("The backup '%1' was made by another installation of the program.")
                                         .arg(file("elsewhere.bk"))))
        << qPrintable(lastError);
}

// A journal left beside the school's database by a cut-off transaction must not
// roll back into the restored file; the replaced database is gone once the new one opens.
TEST_F(HuffmanFileTest, ALeftoverJournalNeverReachesTheRestoredFile) {
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    const QByteArray original = readFile(database());
    QByteArray journal;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "cut-off");
        c.setDatabaseName(database());
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec("CREATE TABLE Filler (x BLOB)"));   // the database changed since the backup
        ASSERT_TRUE(q.exec("PRAGMA cache_size = 2"));
        ASSERT_TRUE(q.exec("BEGIN"));
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(q.exec("INSERT INTO Filler VALUES (randomblob(2000))"));
        ASSERT_TRUE(q.exec("UPDATE Options SET OT1 = 'cut off'"));
        journal = readFile(database() + "-journal");
        ASSERT_TRUE(q.exec("ROLLBACK"));
        q = QSqlQuery();
        c.close();
    }
    QSqlDatabase::removeDatabase("cut-off");
    ASSERT_GT(journal.size(), 4096);
    writeFile(database() + "-journal", journal);
    writeFile(school + "/Vexmoor12_replaced.mdb", "left by an earlier run");

    administration::SchoolRestore(coder).restore(file("good.bk"), school);
    EXPECT_EQ(readFile(database()), original);
    for (const char* left : {"/Vexmoor12.mdb-journal", "/Vexmoor12.mdb-wal", "/Vexmoor12.mdb-shm", "/Vexmoor12_replaced.mdb",
                             "/Vexmoor12_replaced.mdb-journal", "/Vexmoor12_bk.mdb"})
        EXPECT_FALSE(QFileInfo::exists(school + left)) << left;
    {
        auto restored = db::Database::open(database(), core::mainDatabasePassword());
        EXPECT_EQ(restored->scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_FALSE(restored->tableExists("Filler"));
    }
    EXPECT_EQ(readFile(database()), original);
}

TEST_F(HuffmanFileTest, RandomDamageNeverChangesTheInstalledDatabase) {
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    const QByteArray good = readFile(file("good.bk"));
    const QByteArray original = readFile(database());
    QRandomGenerator random(42);
    for (int round = 0; round < 60; ++round) {
        QByteArray damaged = good;
        if (round % 2)
            damaged.truncate(int(random.bounded(good.size())));
        for (int f = 0; f < 3 && !damaged.isEmpty(); ++f)
            damaged[int(random.bounded(damaged.size()))] ^= char(1 << random.bounded(8));
        writeFile(file("damaged.bk"), damaged);
        decodeError(file("damaged.bk"));
        ASSERT_EQ(readFile(database()), original) << "round " << round;
        ASSERT_FALSE(QFileInfo::exists(temporary()));
    }
}

// A container whose head claims 2 GB, the most its length field holds, of
// which the first `zeros` data bytes decode to zero bytes and the next ones
// leave the code tree (a damaged container, should the decoding reach them).
// The rest of its 256 MB is a hole in the file: no disk is filled.
void writeHugeContainer(const QString& path, int zeros) {
    QByteArray head("HE3\r\x00\xFF\xFF\xFF\x7F\x02\x00\x00\x01\x01\x02\x02", 16);   // 0 = "0", 1 = "10"
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(head + QByteArray(zeros, '\0') + QByteArray(65536, '\xFF'));
    ASSERT_TRUE(f.resize(head.size() + (qint64(1) << 28)));
}

// A backup is refused from its head when the disk could not hold what it
// decodes to or when its first decoded bytes are no header of a database of
// that size: nothing more is decoded and the school's database stays as it was.
TEST_F(HuffmanFileTest, ContainersAreRefusedFromTheirHead) {
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    writeHugeContainer(file("huge.bk"), 16384);
    // A database with a page the header does not count.
    const QByteArray original = readFile(database());
    writeFile(file("longer.mdb"), original + QByteArray(4096, '\0'));
    ASSERT_TRUE(coder.EncodeFile(file("longer.mdb"), file("longer.bk")));
    writeFile(file("stored.bk"), QByteArray("HE0\r") + QByteArray(200000, 'x'));
    writeFile(file("tiny.bk"), QByteArray("HE0\rSQLite format 3"));
    responder->clear();

    const qint64 plenty = qint64(8) << 30;
    struct Case { const char* file; qint64 room; qint64 number; const char* text; };
    const Case cases[] = {
        {"huge.bk", plenty, 3343, "The backup '"},
        // What is no database is said to be so before the room it would take.
        {"huge.bk", qint64(1) << 30, 3343, "The backup '"},
        {"good.bk", 1000, 61, "Disk full: restoring the backup '"},
        {"longer.bk", plenty, 3343, "The backup '"},
        {"stored.bk", plenty, 3343, "The backup '"},
        // Stored without a seal though of many byte values: no file of the coder.
        {"tiny.bk", plenty, huffman::ErrorNumber, "The backup '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " with " + std::to_string(c.room) + " bytes free");
        sys::setFreeRoomForTesting([room = c.room](const QString&) { return room; });
        QList<int> seen;
        const auto connection = QObject::connect(&coder, &clsHuffman::Progress, [&](qint16& p) { seen << p; });
        try {
            administration::SchoolRestore(coder).restore(file(c.file), school);
            ADD_FAILURE() << "restored";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.number) << qPrintable(e.description());
            EXPECT_TRUE(e.description().startsWith(c.text)) << qPrintable(e.description());
            if (c.number == 3343) {
                EXPECT_TRUE(e.description().contains(file(c.file))) << "names the chosen backup";
            }
        }
        QObject::disconnect(connection);
        sys::setFreeRoomForTesting({});
        if (c.number == 61) {
            // The room depends on the layout stamp in the database's first bytes: only the block that holds them is decoded.
            for (const int share : seen)
                EXPECT_LE(share, 100 * qint64(huffman::StreamDecoder::BlockSize) / QFileInfo(database()).size())
                    << "decoded before the room was known";
        }
        EXPECT_EQ(readFile(database()), original);
        EXPECT_EQ(QDir(school).entryList(QDir::Files | QDir::Hidden), QStringList{"Vexmoor12.mdb"});
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// A container whose length field says nothing or more than any file holds
// is refused with the backup's name and the coder's reason.
TEST_F(HuffmanFileTest, ALengthFieldOutOfReachNamesTheBackup) {
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    const QByteArray good = readFile(file("good.bk"));
    ASSERT_TRUE(good.startsWith("HE3\r"));
    const QByteArray original = readFile(database());
    for (const quint32 length : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        QByteArray patched = good;
        for (int i = 0; i < 4; ++i)
            patched[5 + i] = char(length >> (8 * i));
        writeFile(file("length.bk"), patched);
        EXPECT_NE(decodeError(file("length.bk")), 0);
        EXPECT_TRUE(lastError.startsWith(QString("The backup '%1' cannot be restored: ").arg(file("length.bk"))))
            << qPrintable(lastError);
        EXPECT_EQ(readFile(database()), original);
        EXPECT_EQ(QDir(school).entryList(QDir::Files | QDir::Hidden), QStringList{"Vexmoor12.mdb"});
    }
}

// A stored container is only copied, yet its copy is reported as it goes,
// short of the 100 that tells of a coded one.
TEST_F(HuffmanFileTest, AStoredBackupReportsItsProgress) {
    writeFile(file("stored.bk"), damaged::storedSealed(readFile(database())));
    clsHuffman coder;
    QList<int> seen;
    QObject::connect(&coder, &clsHuffman::Progress, [&](qint16& p) { seen << p; });
    administration::SchoolRestore(coder).restore(file("stored.bk"), school);
    ASSERT_GE(seen.size(), 2) << "the database is several blocks long";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.first(), 0);
    EXPECT_LE(seen.last(), 99);
}

// A restore killed at each step of its install (a real process, ended there)
// leaves the school's database or the restored one once the next start has
// settled the folder: never none, never a mix.
TEST_F(HuffmanFileTest, ARestoreKilledDuringItsInstallLeavesTheOldOrTheNewSchool) {
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    const QByteArray restored = readFile(database());
    db::Database::open(database(), core::mainDatabasePassword())->execute("DELETE FROM Options");
    const QByteArray current = readFile(database());
    ASSERT_NE(current, restored);
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(killedAtReplacementStep(step, [&] { administration::SchoolRestore(coder).restore(file("good.bk"), school); }))
            << "killed at the step";
        // What a restore decoded on another disk leaves when killed while copying it here.
        writeFile(school + "/.~Vexmoor12.mdb.Ab12Cd", "half a copy");
        core::settleInterruptedRestore(school);
        EXPECT_EQ(readFile(database()), step < 4 ? current : restored);
        EXPECT_EQ(QDir(school).entryList(QDir::Files | QDir::Hidden), QStringList{"Vexmoor12.mdb"});
        writeFile(database(), current);
    }
}

TEST(HuffmanText, EncodesAndDecodesLatin1Text) {
    clsHuffman coder;
    const QString text = QString::fromLatin1("Gr\xFC\xDF" "e aus der Bibliothek, Gr\xFC\xDF" "e!");
    const QString coded = coder.EncodeString(text);
    EXPECT_TRUE(coded.startsWith("HE"));
    EXPECT_EQ(coder.DecodeString(coded), text);
    EXPECT_EQ(coder.EncodeString("abc"), QString::fromLatin1("HE3\r\x60\x03\0\0\0\x03\0a\x02" "b\x02" "c\x01\r\r", 19));
}

// In a folder several users share, the restored school keeps the file's mode,
// owner and group, whether it was decoded on the school's disk or copied
// from another one: the other desks keep their right to write it.
TEST_F(HuffmanFileTest, ARestoredSchoolKeepsTheFilesModeOwnerAndGroup) {
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    const bool root = ::geteuid() == 0;
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "decoded on another disk" : "decoded on the school's disk");
        if (copied && !decodeOnAnotherDisk()) {
            GTEST_SKIP() << "no second disk";
        }
        ASSERT_EQ(::chmod(QFile::encodeName(database()).constData(), 0664), 0);
        // Root may give the file to another user; anyone else keeps their own.
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(database()).constData(), 1, 1), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(database()).constData(), &before), 0);
        ASSERT_EQ(decodeError(file("good.bk")), 0) << qPrintable(lastError);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(database()).constData(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "the restored file is in place";
        EXPECT_EQ(after.st_mode & 07777, 0664u);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(schoolFiles(), QStringList{"Vexmoor12.mdb"});
    }
}

// A school's folder with the sticky bit (a public place) lets every user make
// files of their own, not change the library: a restore there, from a working
// folder that shares with everyone and over a file an earlier version left
// writable by all, gives others no write on the school's file.
TEST_F(HuffmanFileTest, ARestoreIntoAStickyFolderGivesOthersNoWrite) {
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    ASSERT_TRUE(sys::makeSharedFolder(sys::workingFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(sys::workingFolder()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(school).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(database()).constData(), 0666), 0);
    ASSERT_EQ(decodeError(file("good.bk")), 0) << qPrintable(lastError);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(database()).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IWOTH, 0u) << std::oct << (after.st_mode & 07777);
    EXPECT_EQ(after.st_mode & S_IRUSR, mode_t(S_IRUSR));
    EXPECT_EQ(schoolFiles(), QStringList{"Vexmoor12.mdb"});
    ::chmod(QFile::encodeName(sys::workingFolder()).constData(), 0755);
}

// Where the disk takes no hard link the school's file is kept as a whole
// copy, with its permissions, and a restored file that then fails to open
// gets the school back from it.
TEST_F(HuffmanFileTest, WhereTheDiskTakesNoLinkTheSchoolIsKeptAsACopy) {
    const ReplacementSeams seams;
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    const QByteArray restored = readFile(database());
    db::Database::open(database(), core::mainDatabasePassword())->execute("DELETE FROM Options");
    const QByteArray current = readFile(database());
    ASSERT_EQ(::chmod(QFile::encodeName(database()).constData(), 0664), 0);
    sys::setLinkForTesting(&ReplacementSeams::refuseLink);
    int kept = 0;
    sys::setReplacementStepHookForTesting([&](int step) {
        if (step != 3)
            return;
        const QString copy = school + "/Vexmoor12_replaced.mdb";
        struct stat k {};
        struct stat t {};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &k), 0) << "no copy kept";
        ASSERT_EQ(::stat(QFile::encodeName(database()).constData(), &t), 0);
        EXPECT_NE(k.st_ino, t.st_ino);
        EXPECT_EQ(readFile(copy), current);
        EXPECT_EQ(k.st_mode & 07777, 0664u);
        ++kept;
        // The restored file is damaged just before it takes the name.
        const QDir working(sys::workingFolder());
        for (const QString& name : working.entryList({"restore-*.mdb"}, QDir::Files))
            writeFile(working.filePath(name), "no longer a database");
    });
    EXPECT_NE(decodeError(file("good.bk")), 0);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(readFile(database()), current);
    EXPECT_EQ(modeOf(database()), 0664u);
    EXPECT_EQ(schoolFiles(), QStringList{"Vexmoor12.mdb"});

    sys::setReplacementStepHookForTesting({});
    ASSERT_EQ(decodeError(file("good.bk")), 0) << qPrintable(lastError);
    EXPECT_EQ(readFile(database()), restored);
    EXPECT_EQ(schoolFiles(), QStringList{"Vexmoor12.mdb"});
}

// A restore killed while it copies the school's file aside (a disk without
// hard links) leaves an unfinished copy as large as the school: the next
// start's settling removes it, and the school stands as it was.
TEST_F(HuffmanFileTest, ARestoreKilledWhileItCopiesTheSchoolAsideLeavesNothingBehind) {
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    db::Database::open(database(), core::mainDatabasePassword())->execute("DELETE FROM Options");
    const QByteArray current = readFile(database());
    ASSERT_TRUE(endedInChildProcess([&] {
        sys::setLinkForTesting(&ReplacementSeams::refuseLink);
        administration::SchoolRestore restore(coder);
        // The install's first tick is before the copy, the second after its first block.
        int installing = 0;
        QObject::connect(&restore, &administration::SchoolRestore::Phase, [&](const QString& name) {
            if (name.startsWith("Installing") && ++installing == 2)
                ::_exit(0);
        });
        restore.restore(file("good.bk"), school);
    })) << "ended while copying";
    core::settleInterruptedRestore(school);
    EXPECT_EQ(readFile(database()), current);
    EXPECT_EQ(schoolFiles(), QStringList{"Vexmoor12.mdb"});
}

// What a restore decodes, what it copies from another disk and the folder
// its renames change each reach the disk through the one sync that tests
// watch: a restore that skipped one of them would be seen here.
TEST_F(HuffmanFileTest, EveryFileARestoreWritesReachesTheDisk) {
    const ReplacementSeams seams;
    static QStringList synced;
    synced.clear();
    sys::setSyncForTesting([](int fd) {
        synced << pathOf(fd);
        return ::fsync(fd);
    });
    clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(database(), file("good.bk")));
    if (!decodeOnAnotherDisk()) {
        GTEST_SKIP() << "no second disk";
    }
    synced.clear();
    ASSERT_EQ(decodeError(file("good.bk")), 0) << qPrintable(lastError);
    const auto count = [](const std::function<bool(const QFileInfo&)>& which) {
        return std::count_if(synced.begin(), synced.end(), [&](const QString& path) { return which(QFileInfo(path)); });
    };
    const QString here = QFileInfo(school).canonicalFilePath();
    EXPECT_EQ(count([](const QFileInfo& f) { return f.fileName().startsWith("restore-"); }), 1)
        << "the decoded file: " << synced.join(" ").toStdString();
    // (A temporary file has no name before it is renamed.)
    EXPECT_EQ(count([&](const QFileInfo& f) { return f.absolutePath() == here; }), 1)
        << "its copy beside the school: " << synced.join(" ").toStdString();
    // Once the school's file is kept (a link) and again once the restored one has its name.
    EXPECT_EQ(synced.count(here), 2) << "the school's folder: " << synced.join(" ").toStdString();
}

}
