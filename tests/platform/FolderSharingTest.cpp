// What the program makes in a folder several users share may be written by
// whom the folder lets write, whatever the umask of the desk that made it; in
// a folder that shares nothing, the umask stands.
#include "platform/db/Database.h"
#include "platform/system/DeskLock.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/KeptReplacement.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Settings.h"
#include "platform/system/WorkingFiles.h"
#include "platform/system/WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <grp.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// The write bits the folder gives its group and others, as a file or folder in it must carry them.
mode_t sharedBits(mode_t folder, bool isFolder) {
    mode_t bits = 0;
    if (folder & S_IWGRP)
        bits |= S_IRGRP | S_IWGRP | (isFolder ? S_IXGRP : 0);
    if (folder & S_IWOTH)
        bits |= S_IROTH | S_IWOTH | (isFolder ? S_IXOTH : 0);
    return bits;
}

class UmaskHeld {
public:
    explicit UmaskHeld(mode_t mask) : was_(::umask(mask)) {}
    ~UmaskHeld() { ::umask(was_); }

private:
    mode_t was_;
};

TEST(FolderSharing, WhatTheProgramMakesIsWrittenByWhomItsFolderLetsWrite) {
    struct Folder {
        mode_t mode;
        mode_t umask;
    };
    // What each maker made, with its mode as it was made.
    struct Seen {
        QString name;
        mode_t mode;
        bool isFolder;
    };
    using Made = QList<Seen>;
    const auto seen = [](const QString& path, bool isFolder = false) {
        return Seen{QFileInfo(path).fileName(), modeOf(path), isFolder};
    };
    struct Maker {
        const char* name;
        std::function<Made(const QString& base)> make;
    };
    const Maker makers[] = {
        {"a new database, and the journal SQLite keeps beside it while it writes",
         [&](const QString& base) {
             const QString path = base + "/Vexmoor12.mdb";
             const db::DatabasePtr database = db::Database::create(path);
             db::Transaction tx(*database);
             database->execute("CREATE TABLE Book (BookID INTEGER PRIMARY KEY)");
             // Seen now: the journal goes with the commit.
             const Made made{seen(path), seen(path + "-journal")};
             tx.commit();
             return made;
         }},
        {"a file written anew, and one written over a file a narrow umask made",
         [&](const QString& base) {
             sys::replaceFile(base + "/new.bk", QByteArrayView("a backup"));
             QFile(base + "/old.bk").open(QIODevice::WriteOnly);
             ::chmod(QFile::encodeName(base + "/old.bk").constData(), 0600);
             sys::replaceFile(base + "/old.bk", QByteArrayView("a backup"));
             return Made{seen(base + "/new.bk"), seen(base + "/old.bk")};
         }},
        {"folders made one inside the other",
         [&](const QString& base) {
             EXPECT_TRUE(sys::makeSharedFolder(base + "/Bar/inner"));
             return Made{seen(base + "/Bar", true), seen(base + "/Bar/inner", true)};
         }},
        {"the working folder and a task's ticket",
         [&](const QString& base) {
             sys::setProgramFolderForTesting(base);
             const sys::WorkingFile task(QStringLiteral("restore"));
             QString ticket = task.path();
             ticket.replace(QStringLiteral(".mdb"), QStringLiteral(".lock"));
             return Made{seen(sys::workingFolder(), true), seen(ticket)};
         }},
        {"the settings, written and written again",
         [&](const QString& base) {
             sys::setProgramFolderForTesting(base);
             sys::setSetting(QStringLiteral("Kept"), QStringLiteral("one"));
             ::chmod(QFile::encodeName(sys::settingsFilePath()).constData(), 0600);
             sys::setSetting(QStringLiteral("Kept"), QStringLiteral("two"));
             return Made{seen(sys::settingsFilePath())};
         }},
    };
    for (const Folder folder : {Folder{0755, 022}, Folder{02775, 022}, Folder{02770, 077}, Folder{0777, 022}}) {
        for (const Maker& maker : makers) {
            SCOPED_TRACE(QStringLiteral("folder %1, umask %2: %3")
                             .arg(folder.mode, 0, 8)
                             .arg(folder.umask, 3, 8, QLatin1Char('0'))
                             .arg(QLatin1String(maker.name))
                             .toStdString());
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), folder.mode), 0);
            Made made;
            {
                const UmaskHeld mask(folder.umask);
                made = maker.make(dir.path());
            }
            sys::setProgramFolderForTesting({});
            db::closeAllConnections();
            for (const Seen& one : made) {
                SCOPED_TRACE(one.name.toStdString());
                const mode_t wanted = sharedBits(folder.mode, one.isFolder);
                EXPECT_EQ(one.mode & wanted, wanted) << std::oct << one.mode;
                // Nothing beyond what the folder gives, and its group handed on.
                EXPECT_EQ(one.mode & (S_IWGRP | S_IWOTH) & ~folder.mode, 0u) << std::oct << one.mode;
                if (one.isFolder) {
                    EXPECT_EQ(one.mode & S_ISGID, folder.mode & S_ISGID);
                }
            }
        }
    }
}

// A sticky folder (mode 1777, a public place) lets every user make files of
// their own and change no one else's: nothing the program makes or puts in
// place there, whoever runs it (root in CI) and whatever the umask, gives
// others write; the folder's group writes a file only when it is the file's
// group, as in a school's folder that hands its group on (3775).
TEST(FolderSharing, InAStickyFolderOthersWriteNothingTheProgramMakes) {
    struct Seen {
        QString name;
        mode_t mode;
        gid_t group;
        gid_t folderGroup;   // the group of the folder holding it
        bool isFolder;
    };
    const auto seen = [](const QString& path, bool isFolder = false) {
        struct stat info {};
        struct stat folder {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        EXPECT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder), 0);
        return Seen{QFileInfo(path).fileName(), info.st_mode & 07777, info.st_gid, folder.st_gid, isFolder};
    };
    using Made = QList<Seen>;
    struct Maker {
        const char* name;
        std::function<Made(const QString& base)> make;
    };
    const Maker makers[] = {
        {"a new database, and its journal",
         [&](const QString& base) {
             const QString path = base + "/Vexmoor12.mdb";
             const db::DatabasePtr database = db::Database::create(path);
             db::Transaction tx(*database);
             database->execute("CREATE TABLE Book (BookID INTEGER PRIMARY KEY)");
             const Made made{seen(path), seen(path + "-journal")};
             tx.commit();
             return made;
         }},
        {"the lock file that tells the desks apart",
         [&](const QString& base) {
             sys::setProgramFolderForTesting(base);
             EXPECT_EQ(sys::holdDeskLock(0), sys::DeskLockState::Held);
             return Made{seen(base + "/" + sys::DeskLockFile)};
         }},
        {"a file written anew, and one written over a file an earlier version left writable by all",
         [&](const QString& base) {
             sys::replaceFile(base + "/new.bk", QByteArrayView("a backup"));
             QFile(base + "/old.bk").open(QIODevice::WriteOnly);
             ::chmod(QFile::encodeName(base + "/old.bk").constData(), 0666);
             sys::replaceFile(base + "/old.bk", QByteArrayView("a backup"));
             return Made{seen(base + "/new.bk"), seen(base + "/old.bk")};
         }},
        {"a restored file put in place from a working folder that shares with everyone",
         [&](const QString& base) {
             const QString working = base + "/Working";
             EXPECT_EQ(::mkdir(QFile::encodeName(working).constData(), 0777), 0);
             EXPECT_EQ(::chmod(QFile::encodeName(working).constData(), 0777), 0);
             const QString incoming = working + "/restore.mdb";
             db::Database::create(incoming);
             db::closeAllConnections();
             sys::shareAsItsFolder(incoming);
             const QString target = base + "/Vexmoor12.mdb";
             db::Database::create(target);
             db::closeAllConnections();
             ::chmod(QFile::encodeName(target).constData(), 0666);
             sys::replaceKeepingOld(incoming, target, base + "/Vexmoor12.kept", [] {});
             return Made{seen(target)};
         }},
        {"folders made one inside the other, the working folder and a task's ticket",
         [&](const QString& base) {
             EXPECT_TRUE(sys::makeSharedFolder(base + "/Bar/inner"));
             sys::setProgramFolderForTesting(base);
             const sys::WorkingFile task(QStringLiteral("restore"));
             QString ticket = task.path();
             ticket.replace(QStringLiteral(".mdb"), QStringLiteral(".lock"));
             return Made{seen(base + "/Bar", true), seen(base + "/Bar/inner", true), seen(sys::workingFolder(), true),
                         seen(ticket)};
         }},
        {"the settings",
         [&](const QString& base) {
             sys::setProgramFolderForTesting(base);
             sys::setSetting(QStringLiteral("Kept"), QStringLiteral("one"));
             return Made{seen(sys::settingsFilePath())};
         }},
    };
    // A group that is not this user's own, so that a file this user makes
    // does not come to the folder's group by itself.
    const group* other = ::getgrnam("nogroup");
    const gid_t folderGroup = other && other->gr_gid != ::getegid() ? other->gr_gid : ::getegid();
    struct Folder {
        mode_t mode;
        mode_t umask;
    };
    for (const Folder folder : {Folder{01777, 022}, Folder{01777, 0}, Folder{03775, 002}, Folder{03770, 0}}) {
        for (const Maker& maker : makers) {
            SCOPED_TRACE(QStringLiteral("folder %1, umask %2: %3")
                             .arg(folder.mode, 0, 8)
                             .arg(folder.umask, 3, 8, QLatin1Char('0'))
                             .arg(QLatin1String(maker.name))
                             .toStdString());
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QByteArray base = QFile::encodeName(dir.path());
            // A chown by a user who is not root may fail: the folder then keeps this user's group.
            [[maybe_unused]] const int chowned = ::chown(base.constData(), uid_t(-1), folderGroup);
            ASSERT_EQ(::chmod(base.constData(), folder.mode), 0);
            struct stat made {};
            ASSERT_EQ(::stat(base.constData(), &made), 0);
            ASSERT_EQ(made.st_mode & 07777, folder.mode);
            Made things;
            {
                const UmaskHeld mask(folder.umask);
                things = maker.make(dir.path());
            }
            sys::setProgramFolderForTesting({});
            db::closeAllConnections();
            for (const Seen& one : things) {
                SCOPED_TRACE(one.name.toStdString());
                if (one.isFolder) {
                    // Others may make their own files in it, as in the folder around it, and change none of ours.
                    EXPECT_EQ(one.mode & S_ISVTX, S_ISVTX) << std::oct << one.mode;
                    EXPECT_EQ(one.mode & sharedBits(folder.mode, true), sharedBits(folder.mode, true)) << std::oct << one.mode;
                    continue;
                }
                EXPECT_EQ(one.mode & S_IWOTH, 0u) << std::oct << one.mode;
                const bool ofTheFoldersGroup = one.group == one.folderGroup;
                EXPECT_EQ(ofTheFoldersGroup, (folder.mode & S_ISGID) != 0 || one.folderGroup == ::getegid());
                // The folder's group writes what is of its group, and nothing else.
                if (ofTheFoldersGroup && (folder.mode & S_ISGID)) {
                    EXPECT_EQ(one.mode & S_IWGRP, mode_t(S_IWGRP)) << std::oct << one.mode;
                }
                if (!ofTheFoldersGroup) {
                    EXPECT_EQ(one.mode & S_IWGRP, 0u) << std::oct << one.mode;
                }
            }
        }
    }
}

}
