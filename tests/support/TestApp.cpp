#include "support/TestApp.h"

#include "platform/system/Clock.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GuardedApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

int runTests(int argc, char** argv) {
    // Each test program gets a temporary folder of its own, so tests that count
    // temporary files never see another program's running in parallel.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/tomevale-tests-XXXXXX"));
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
    sys::setInstantDelaysForTesting(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
