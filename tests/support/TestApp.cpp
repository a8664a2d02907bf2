#include "support/TestApp.h"

#include "platform/system/Clock.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/OtherDeskWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Nearly every test writes databases, and on a disk each commit waits for the
// disk: a test that takes 50 ms in memory takes ten times that, more while
// other programs use the disk. No test depends on what reaches the platter, so
// the tests' files go to the memory-backed folder where the system has one.
QString temporaryRoot() {
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
}

}

int runTests(int argc, char** argv) {
    // Each test program gets a temporary folder of its own, so tests that count
    // temporary files never see another program's running in parallel.
    QTemporaryDir temp(temporaryRoot() + QStringLiteral("/tomevale-tests-XXXXXX"));
    if (temp.isValid()) {
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        // Whatever a test forgets to point elsewhere (the data folder, the
        // person's settings, documents and desktop) lands here, never in the
        // real home folder.
        const QString home = temp.path() + QStringLiteral("/home");
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("TOMEVALE_DATA");
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tomevale"));
    ui::fixFontFallbacks();
    ui::showOtherDeskWaits();   // as the program does
    sys::setInstantDelaysForTesting(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
