// What the program makes in a folder several users share may be written by
// whom the folder lets write, whatever the umask of the desk that made it; in
// a folder that shares nothing, the umask stands.
#include "platform/db/Database.h"
#include "platform/system/FolderSharing.h"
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

}
