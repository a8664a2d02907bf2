#include "platform/system/WriteFailure.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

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
