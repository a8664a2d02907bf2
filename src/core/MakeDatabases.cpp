#include "core/MakeDatabases.h"

#include "core/ShownFileWork.h"

#include "core/Databases.h"
#include "core/Accounts.h"
#include "core/RestoreLeftovers.h"
#include "platform/huffman/HuffmanCoder.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/FreeRoom.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

#include <optional>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <future>
#include <vector>

namespace core {
namespace {

QString randomText(int length, const QString& alphabet) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return text;
}

// The passwords live in the settings store of the folder being made.
QString storedPassword(const QString& folder, const char* key) {
    const QSettings store(folder + QStringLiteral("/Tomevale.ini"), QSettings::IniFormat);
    return store.value(QLatin1String(key)).toString();
}

QString passwordSetting(const QString& folder, const char* key, int length, const QString& alphabet) {
    QString value = storedPassword(folder, key);
    if (value.isEmpty()) {
        value = randomText(length, alphabet);
        QSettings store(folder + QStringLiteral("/Tomevale.ini"), QSettings::IniFormat);
        store.setValue(QLatin1String(key), value);
        store.sync();
        // Every desk's user reads the passwords; whom the folder lets write may rewrite them.
        sys::shareAsItsFolder(store.fileName());
    }
    return value;
}

constexpr schema::DbFile MadeFiles[] = {schema::DbFile::Main, schema::DbFile::CompanyList, schema::DbFile::Barcode,
                                             schema::DbFile::Package, schema::DbFile::Sms};

db::DatabasePtr openWithFolderPassword(const QString& folder, schema::DbFile file) {
    const schema::PasswordKind kind = schema::passwordKind(file);
    const QString password = kind == schema::PasswordKind::None
                                 ? QString()
                                 : storedPassword(folder, kind == schema::PasswordKind::Main ? MainPasswordKey : BarcodePasswordKey);
    return db::Database::open(folder + QLatin1Char('/') + schema::fileName(file), password);
}

// The layout stamp of a database file as SQLite sees it, a journal a kill
// left behind rolled back first, read without the password check: a start
// whose files are up to date checks no password twice. While another desk
// writes the file (its journal live, not left by a kill), the stamp in the
// header is read through the same connection, at once: a desk waiting for
// another desk asks again at every pause, and its wait keeps its limit. -1
// when it cannot be read.
int readStoredLayout(const QString& path);
std::atomic<int> rollbackDelayMs = 0;

// A journal a kill left beside the file (an upgrade or a mend cut short) is
// rolled back by the first read, in one step that tells nothing, for seconds
// at a large school: it runs on a thread of its own while the start's window
// says so and repaints.
int storedLayout(const QString& path) {
    if (QFileInfo(path + QStringLiteral("-journal")).size() <= 0)
        return readStoredLayout(path);
    auto read = std::async(std::launch::async, [path] {
        if (rollbackDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(rollbackDelayMs));
        return readStoredLayout(path);
    });
    if (read.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready)
        return read.get();
    ShownFileWork shown(QStringLiteral("Opening the library"));
    shown.file(QDir::toNativeSeparators(QFileInfo(path).fileName()), QStringLiteral("undoing a change that was cut short"));
    while (read.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        shown.tick();
    return read.get();
}

int readStoredLayout(const QString& path) {
    sqlite3* handle = nullptr;
    int layout = -1;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(handle, "PRAGMA user_version", -1, &statement, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW)
        layout = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    unsigned char stamp[4];
    if ((rc & 0xff) == SQLITE_BUSY && db::SqliteFile(handle).read(stamp, 4, 60))
        layout = int(quint32(stamp[0]) << 24 | quint32(stamp[1]) << 16 | quint32(stamp[2]) << 8 | stamp[3]);
    sqlite3_close(handle);
    return layout;
}

// An empty school database with the main database's password, packed; never an account.
void makeSchoolTemplate(const QString& folder, const QString& password) {
    const QString target = folder + QLatin1Char('/') + QLatin1String(SchoolTemplateFile);
    sys::makeSharedFolder(QFileInfo(target).absolutePath());
    const QString scratch = target + QStringLiteral(".db");
    QFile::remove(scratch);
    QByteArray bytes;
    try {
        {
            db::DatabasePtr database = db::Database::create(scratch);
            schema::createSchema(*database, schema::DbFile::Main);
            database->setPassword(password);
        }
        QFile file(scratch);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(75, QStringLiteral("Path/File access error: %1").arg(scratch));
        bytes = file.readAll();
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    QFile::remove(scratch);
    std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
    huffman::encodeSealed(buffer, std::int32_t(buffer.size()));
    sys::replaceFile(target, QByteArrayView(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size())));
}

// A template an earlier version wrote may lack what this version makes at a
// school's first open (the indexes added since its layout was stamped): it is
// brought up to this version with the rows it holds and written again, so that
// every new school starts as this version makes it. One that cannot be read,
// or holds another layout, is left as it is for the new-school step to name.
// Returns whether it was written.
bool refreshSchoolTemplate(const QString& folder, const QString& password) {
    const QString target = folder + QLatin1Char('/') + QLatin1String(SchoolTemplateFile);
    QFile packed(target);
    if (!packed.open(QIODevice::ReadOnly))
        return false;
    const QByteArray whole = packed.readAll();
    packed.close();
    std::vector<std::uint8_t> buffer(whole.begin(), whole.end());
    std::optional<huffman::Seal> seal;
    if (buffer.size() >= 4 + huffman::SealSize) {
        seal = huffman::readSeal(buffer.data() + buffer.size() - huffman::SealSize);
        if (seal)
            buffer.resize(buffer.size() - huffman::SealSize);
    }
    // A database is never stored unchanged by the coder: such a file without a seal is not its.
    if (!seal && whole.startsWith("HE0\r"))
        return false;
    try {
        huffman::decode(buffer, std::int32_t(buffer.size()));
    } catch (const huffman::Error&) {
        return false;
    }
    if (seal && (seal->size != buffer.size() || seal->crc != huffman::crc32(0, buffer.data(), buffer.size())))
        return false;
    const QString scratch = target + QStringLiteral(".db");
    QFile::remove(scratch);
    struct Scratch {
        QString path;
        ~Scratch() {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    } gone{scratch};
    sys::replaceFile(scratch, QByteArrayView(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size())),
                     sys::Durable::No);
    try {
        {
            const db::DatabasePtr database = db::Database::open(scratch, password);
            const int version = schema::storedVersion(*database);
            if (version == schema::currentVersion() && schema::hasExactSchema(*database, schema::DbFile::Main))
                return false;
            if (version < 0 || version > schema::currentVersion() ||
                !schema::hasLayoutOfVersions(*database, schema::DbFile::Main, version))
                return false;
            schema::upgradeSchema(*database, schema::DbFile::Main, false);
            schema::ensureIndexes(*database, schema::DbFile::Main);
            if (!schema::hasExactSchema(*database, schema::DbFile::Main))
                return false;
            if (schema::wordIndexesMatchTheirRows(*database))
                schema::markWordIndexesWhole(*database, schema::wordIndexTables());
        }
        QFile file(scratch);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        buffer.assign(bytes.begin(), bytes.end());
    } catch (const AppError&) {
        return false;
    }
    huffman::encodeSealed(buffer, std::int32_t(buffer.size()));
    sys::replaceFile(target, QByteArrayView(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size())));
    return true;
}

}

QString UpgradedFile::detail() const {
    return QStringLiteral("%1 (layout %2 to %3; the old file kept as %4)")
        .arg(path)
        .arg(from)
        .arg(schema::currentVersion())
        .arg(copy);
}

QString UpgradedFile::words(const QString& folder) const {
    const QDir within(folder);
    return QStringLiteral("%1 (the file as it was is kept as %2)")
        .arg(QDir::toNativeSeparators(within.relativeFilePath(path)), QDir::toNativeSeparators(within.relativeFilePath(copy)));
}

QList<UpgradedFile> upgradeLibrary(const QString& folder) {
    struct Pending {
        schema::DbFile file;
        db::DatabasePtr database;
    };
    std::vector<Pending> pending;
    qint64 needed = 0;
    for (const schema::DbFile file : MadeFiles) {
        const QString path = folder + QLatin1Char('/') + schema::fileName(file);
        if (!QFileInfo(path).isFile() || storedLayout(path) == schema::currentVersion())
            continue;
        db::DatabasePtr database;
        try {
            database = openWithFolderPassword(folder, file);
        } catch (const AppError&) {
            continue;   // its opener says why
        }
        const int version = schema::storedVersion(*database);
        if (version == schema::currentVersion())
            continue;
        if (version > schema::currentVersion())
            schema::upgradeSchema(*database, file);   // refuses it, untouched
        // A copy an attempt that was rolled back (a kill, a failure) left of
        // this same file at this same layout is replaced by this one: it must
        // not take the room this attempt needs.
        schema::removeUnfinishedCopies(path, version);
        needed += schema::upgradeRoom(QFileInfo(path).size(), true);
        pending.push_back({file, std::move(database)});
    }
    if (pending.empty())
        return {};
    sys::requireRoom(folder, needed,
                     QStringLiteral("bringing the library's files up to this version (a copy of each file as it was, "
                                    "and room for the change)"),
                     QStringLiteral("Nothing was changed."));
    QList<UpgradedFile> done;
    std::vector<db::Database*> undo;
    QString current;
    // Tens of seconds for a large school's word indexes: the window says
    // which file and how far its index fill is, and repaints through every
    // statement however long.
    ShownFileWork shown(QStringLiteral("Bringing the library up to this version"));
    try {
        for (const Pending& p : pending) {
            current = p.database->path();
            shown.file(schema::fileName(p.file), QStringLiteral("bringing it up to this version"));
            const schema::IndexFillWatch watch(shown.fillTicks(), shown.copyTicks());
            const db::StatementTicks ticks(*p.database, [&shown] { shown.tick(); });
            const int from = schema::upgradeSchema(*p.database, p.file);
            if (from == schema::currentVersion())
                continue;   // another desk was first
            done.append({p.database->path(), from, schema::upgradeCopyName(p.database->path(), from)});
            undo.push_back(p.database.get());
        }
    } catch (const AppError& e) {
        QStringList notUndone;
        for (qsizetype i = done.size() - 1; i >= 0; --i) {
            try {
                schema::undoUpgrade(*undo[size_t(i)], done[i].from);
            } catch (const AppError& undo) {
                notUndone << undo.description();
            }
        }
        // The failure names its file: SQLite's words name none.
        QString text = e.description();
        if (!text.contains(current))
            text = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(current), text);
        notUndone.prepend(text);
        throw AppError(e.number(), notUndone.join(QLatin1Char('\n')));
    }
    return done;
}

void setRollbackDelayForTesting(int ms) { rollbackDelayMs = ms; }

bool libraryNeedsUpgrade(const QString& folder) {
    for (const schema::DbFile file : MadeFiles) {
        const QString path = folder + QLatin1Char('/') + schema::fileName(file);
        const int layout = QFileInfo(path).isFile() ? storedLayout(path) : schema::currentVersion();
        if (layout >= 0 && layout < schema::currentVersion())
            return true;
    }
    return false;
}

namespace {

bool restoreCutShortAnywhere() {
    for (const QString& folder : schoolFolders())
        if (restoreLeftBehind(folder))
            return true;
    return false;
}

// A file of a layout this program does not know (a newer one, or a stamp
// below 0) is refused, untouched; one that cannot be opened is left to its opener.
void refuseUnknownLayouts(const QString& folder) {
    for (const schema::DbFile file : MadeFiles) {
        const QString path = folder + QLatin1Char('/') + schema::fileName(file);
        if (!QFileInfo(path).isFile())
            continue;
        const int layout = storedLayout(path);
        if (layout >= 0 && layout <= schema::currentVersion())
            continue;
        db::DatabasePtr database;
        try {
            database = openWithFolderPassword(folder, file);
        } catch (const AppError&) {
            continue;
        }
        const int version = schema::storedVersion(*database);
        if (version < 0 || version > schema::currentVersion())
            schema::upgradeSchema(*database, file);   // refuses it before it writes
    }
}

}

sys::DeskLockState holdUpToDateLibrary(QList<UpgradedFile>& upgraded, const sys::DeskWaiting& waiting,
                                       QStringList* unsettled, int waitMs) {
    const QString folder = sys::programFolder();
    // What a restore cut short left is set right, and the library upgraded,
    // only while this desk holds the folder alone: two desks would otherwise
    // settle or upgrade at once. A school database a restore kept aside goes
    // back under its name before the upgrade looks for it, so that one path
    // upgrades it.
    const sys::SoleStart sole{[folder] { return restoreCutShortAnywhere() || libraryNeedsUpgrade(folder); },
                              [&] {
                                  const QStringList failed = settleInterruptedRestores();
                                  if (!failed.isEmpty()) {
                                      if (!unsettled)
                                          throw AppError(75, failed.join(QLatin1Char('\n')));
                                      *unsettled = failed;
                                      return;
                                  }
                                  upgraded += upgradeLibrary(folder);
                              }};
    const sys::DeskLockState lock = sys::holdDeskLock(waitMs, waiting, sole);
    // Beside the other desks nothing is changed: a file of a layout this
    // program does not know is only refused.
    if (lock == sys::DeskLockState::Held)
        refuseUnknownLayouts(folder);
    return lock;
}

MadeDatabases makeDatabases(const QString& folder, const QString& adminPassword, const QString& adminUser) {
    MadeDatabases made;
    if (!sys::makeSharedFolder(folder))
        throw AppError(76, QStringLiteral("Path not found: %1").arg(folder));

    // A school database a restore cut short kept aside is the school's: never
    // is a new one made in its place. It is set right, and the library
    // upgraded, only while no other desk runs on the folder.
    if (restoreLeftBehind(folder) || libraryNeedsUpgrade(folder)) {
        const sys::SoleDesk sole;
        if (!sole.alone())
            throw AppError(75, QStringLiteral("Other desks run the program on the data folder %1, whose files must be "
                                              "set right or brought up to this version first. Close the program on "
                                              "every other desk and try again; nothing was changed.")
                                   .arg(QDir::toNativeSeparators(folder)));
        settleInterruptedRestore(folder);
        for (const UpgradedFile& upgraded : upgradeLibrary(folder))
            made.upgraded << upgraded.detail();
    }
    refuseUnknownLayouts(folder);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QString alnum = letters + QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (const schema::DbFile file : MadeFiles) {
        const QString path = folder + QLatin1Char('/') + schema::fileName(file);
        if (QFileInfo::exists(path)) {
            // One the upgrade could not open is refused here, as it is.
            openWithFolderPassword(folder, file);
            continue;
        }
        sys::makeSharedFolder(QFileInfo(path).absolutePath());
        try {
            db::DatabasePtr database = db::Database::create(path);
            schema::createSchema(*database, file);
            switch (schema::passwordKind(file)) {
            case schema::PasswordKind::Main:
                database->setPassword(passwordSetting(folder, MainPasswordKey, 10, letters));
                break;
            case schema::PasswordKind::Barcode:
                database->setPassword(passwordSetting(folder, BarcodePasswordKey, 7, alnum));
                break;
            case schema::PasswordKind::None:
                break;
            }
            if (file == schema::DbFile::Main) {
                made.adminPassword = adminPassword;
                if (made.adminPassword.isEmpty()) {
                    made.adminPassword = randomText(12, alnum);
                    made.passwordGenerated = true;
                }
                addUser(*database, UserAccount{nextUserId(*database), adminUser, QStringLiteral("Administrator"), SuperUserPosition},
                        made.adminPassword);
            }
        } catch (...) {
            // A half-made file would be taken for a delivered one next time.
            QFile::remove(path);
            throw;
        }
        made.created << path;
    }
    if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(SchoolTemplateFile))) {
        makeSchoolTemplate(folder, passwordSetting(folder, MainPasswordKey, 10, letters));
        made.schoolTemplate = folder + QLatin1Char('/') + QLatin1String(SchoolTemplateFile);
    } else {
        // One that cannot be written now stays as it is: a new school made
        // from it is brought up to this version all the same.
        bool refreshed = false;
        try {
            refreshed = refreshSchoolTemplate(folder, storedPassword(folder, MainPasswordKey));
        } catch (const AppError&) {
        }
        if (refreshed)
            made.upgraded << QStringLiteral("%1 (the new-school template, brought up to this version)")
                                 .arg(folder + QLatin1Char('/') + QLatin1String(SchoolTemplateFile));
    }
    // A copy, not the shipped file: the panes send the staff to the program's
    // folder, and a school may keep its own filled-in sample there.
    const QString sample = folder + QLatin1Char('/') + QLatin1String(SampleWorkbookFile);
    const QString shipped = sys::installFolder() + QLatin1Char('/') + QLatin1String(SampleWorkbookFile);
    if (!QFileInfo::exists(sample) && QFileInfo::exists(shipped) && QFile::copy(shipped, sample)) {
        QFile::setPermissions(sample, QFile::permissions(sample) | QFileDevice::WriteOwner);
        sys::shareAsItsFolder(sample);
        made.sampleWorkbook = sample;
    }
    return made;
}

}
