#include "platform/system/AppError.h"
#include "platform/system/KeptReplacement.h"
#include "support/KilledAtStep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeKeptFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// A school's database with a journal a cut-off write left beside it, and the
// restored file waiting in the same folder.
class KeptReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeKeptFile(target(), "the school's rows");
        writeKeptFile(target() + "-journal", "the school's journal");
        writeKeptFile(incoming(), "the restored rows");
    }
    QString target() const { return dir.filePath("Vexmoor12.mdb"); }
    QString kept() const { return dir.filePath("Vexmoor12_replaced.mdb"); }
    QString incoming() const { return dir.filePath("restore-1.mdb"); }
    // Either the school as it was, with its journal, or the restored file
    // without any; nothing else left beside it.
    void expectOldOrNew(bool restored) {
        if (restored) {
            EXPECT_EQ(readFile(target()), "the restored rows");
            EXPECT_EQ(filesIn(dir.path()), QStringList{"Vexmoor12.mdb"});
        } else {
            EXPECT_EQ(readFile(target()), "the school's rows");
            EXPECT_EQ(readFile(target() + "-journal"), "the school's journal");
            EXPECT_EQ(filesIn(dir.path()), (QStringList{"Vexmoor12.mdb", "Vexmoor12.mdb-journal", "restore-1.mdb"}));
        }
    }
    QTemporaryDir dir;
};

// A replacement killed before each of its steps (a real process, ended as a
// power cut would end it) leaves a state the next start settles into the
// school as it was or the restored school, whole: never no school, and
// never the old journal beside the new file.
TEST_F(KeptReplacementTest, AKillBeforeAnyStepIsSettledIntoTheOldOrTheNewFile) {
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        SetUp();
        ASSERT_TRUE(killedAtReplacementStep(step, [&] { sys::replaceKeepingOld(incoming(), target(), kept(), [] {}); }))
            << "killed at the step";
        EXPECT_TRUE(QFileInfo::exists(target()) || QFileInfo::exists(kept()));
        EXPECT_EQ(sys::settleReplacement(target(), kept()), step > 1);
        expectOldOrNew(step == 4);
        EXPECT_FALSE(sys::settleReplacement(target(), kept())) << "settled once";
        for (const QString& name : filesIn(dir.path()))
            QFile::remove(dir.filePath(name));
    }
}

// The shapes that other ways of keeping the old file leave: a copy where the
// disk takes no link, and the two renames of earlier versions, killed between
// them (the school's file only under the kept name).
TEST_F(KeptReplacementTest, WhatOtherKeepingsLeaveIsSettled) {
    // A whole copy kept, the journal moved beside it, the new file not yet in place.
    ASSERT_TRUE(QFile::copy(target(), kept()));
    ASSERT_TRUE(QFile::rename(target() + "-journal", kept() + "-journal"));
    EXPECT_TRUE(sys::settleReplacement(target(), kept()));
    expectOldOrNew(false);

    // Earlier versions: the school's file renamed aside, the new one not yet in its place.
    ASSERT_TRUE(QFile::rename(target(), kept()));
    ASSERT_TRUE(QFile::rename(target() + "-journal", kept() + "-journal"));
    EXPECT_TRUE(sys::settleReplacement(target(), kept()));
    expectOldOrNew(false);

    // Earlier versions again, killed after the second rename: the new file stays.
    ASSERT_TRUE(QFile::rename(target(), kept()));
    ASSERT_TRUE(QFile::rename(target() + "-journal", kept() + "-journal"));
    ASSERT_TRUE(QFile::rename(incoming(), target()));
    EXPECT_TRUE(sys::settleReplacement(target(), kept()));
    expectOldOrNew(true);
}

// A new file that does not open puts the old one back, by one rename again.
TEST_F(KeptReplacementTest, ARefusedNewFileBringsTheOldOneBack) {
    EXPECT_THROW(sys::replaceKeepingOld(incoming(), target(), kept(),
                                        [] { throw AppError(26, QStringLiteral("Not a valid password.")); }),
                 AppError);
    EXPECT_EQ(readFile(target()), "the school's rows");
    EXPECT_EQ(readFile(target() + "-journal"), "the school's journal");
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"Vexmoor12.mdb", "Vexmoor12.mdb-journal"}));

    writeKeptFile(incoming(), "the restored rows");
    sys::replaceKeepingOld(incoming(), target(), kept(), [] {});
    expectOldOrNew(true);
}

}
