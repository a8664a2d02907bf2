#include "platform/system/WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

// A full disk is one error wherever a file meets it; other write faults stay
// access errors with their own words.
TEST(WriteFailure, AFullDiskIsErrorSixtyOneAndNothingElseIs) {
    const QString diskFull = QStringLiteral("Disk full: there is no room left on the disk for '/data/Books.xlsx'");
    struct Case {
        int errnoValue;
        qint64 number;
    };
    for (const Case& c : {Case{ENOSPC, 61}, Case{EDQUOT, 61}, Case{EFBIG, 75}, Case{EACCES, 75}, Case{EIO, 75}}) {
        SCOPED_TRACE(c.errnoValue);
        const AppError e = sys::writeFailure(c.errnoValue, "/data/Books.xlsx", "why");
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description().startsWith(diskFull), c.number == 61) << e.description().toStdString();
    }

    // The kernel's full device refuses every byte as a full disk does, at the
    // write itself or, buffered, when the file is flushed.
    for (const QIODevice::OpenMode mode : {QIODevice::OpenMode(QIODevice::WriteOnly | QIODevice::Unbuffered),
                                            QIODevice::OpenMode(QIODevice::WriteOnly)}) {
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(mode))
            GTEST_SKIP() << "no /dev/full here";
        const bool written = full.write(QByteArray(100, 'x')) == 100 && full.flush();
        ASSERT_FALSE(written);
        const AppError e = sys::writeFailure(full, {});
        EXPECT_EQ(e.number(), err::DiskFull);
        EXPECT_TRUE(e.description().startsWith("Disk full: there is no room left on the disk for '/dev/full'"))
            << e.description().toStdString();
    }
}

namespace {
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}
}

// A file is replaced whole or not at all: the old one stays when the disk is
// full, its permissions carry over, a new one is readable by every desk, a
// link standing at the name is replaced (never followed), and nothing written
// on the way is left beside it.
TEST(ReplaceFile, ReplacesWholeOrLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath("Books.bk");
    const QString outside = dir.filePath("outside.txt");
    using P = QFileDevice;
    struct Case {
        const char* name;
        std::function<void()> before;
        int failWith;
        QByteArray expected;
        QFileDevice::Permissions permissions;
    };
    const Case cases[] = {
        {"a new file", [] {}, 0, "new", sys::ordinaryPermissions()},
        {"an old file kept private", [&] {
             QFile f(target);
             f.open(QIODevice::WriteOnly);
             f.write("old");
             f.close();
             QFile::setPermissions(target, P::ReadOwner | P::WriteOwner | P::ReadGroup);
         }, 0, "new", P::ReadOwner | P::WriteOwner | P::ReadGroup},
        {"a full disk", [&] {
             QFile f(target);
             f.open(QIODevice::WriteOnly);
             f.write("old");
         }, ENOSPC, "old", {}},
        {"a link at the name", [&] {
             QFile f(outside);
             f.open(QIODevice::WriteOnly);
             f.write("outside");
             f.close();
             // Private, so that taking the link's permissions would show.
             QFile::setPermissions(outside, P::ReadOwner | P::WriteOwner);
             QFile::link(outside, target);
         }, 0, "new", sys::ordinaryPermissions()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        c.before();
        sys::failWritesForTesting(c.failWith);
        try {
            sys::replaceFile(target, QByteArrayView("new"));
            EXPECT_EQ(c.failWith, 0);
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), err::DiskFull);
            EXPECT_NE(c.failWith, 0) << e.description().toStdString();
        }
        sys::failWritesForTesting(0);
        EXPECT_EQ(contentOf(target), c.expected);
        // The "user" bits repeat the owner's for the owner.
        const auto asOwnerSees = ~(P::ExeOwner | P::ExeUser | P::ReadUser | P::WriteUser);
        if (c.permissions) {
            EXPECT_EQ(QFile::permissions(target) & asOwnerSees, c.permissions & asOwnerSees);
        }
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll("Books.bk");
        left.removeAll("outside.txt");
        EXPECT_EQ(left, QStringList{});
    }
    EXPECT_EQ(contentOf(outside), "outside");
}

// A name the new file cannot take (a folder stands there) leaves the folder
// as it was: no written file beside it.
TEST(ReplaceFile, ANameThatCannotBeTakenLeavesNoWrittenFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath("Books.bk");
    ASSERT_TRUE(QDir().mkpath(target + "/inside"));
    EXPECT_THROW(sys::replaceFile(target, QByteArrayView("new")), AppError);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Books.bk"});
}

// A durable replacement reaches the disk with its folder, whose entry the
// rename changed: until then a power cut may bring the old file back.
TEST(ReplaceFile, ADurableReplacementSyncsTheFileAndItsFolder) {
    static QStringList synced;
    sys::setSyncForTesting([](int fd) {
        struct stat info;
        synced << (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? "folder" : "file");
        return ::fsync(fd);
    });
    QTemporaryDir dir;
    for (const auto durable : {sys::Durable::Yes, sys::Durable::No}) {
        synced.clear();
        sys::replaceFile(dir.filePath("Books.bk"), QByteArrayView("new"), durable);
        EXPECT_EQ(synced, durable == sys::Durable::Yes ? (QStringList{"file", "folder"}) : QStringList());
    }
    sys::setSyncForTesting(nullptr);
}
