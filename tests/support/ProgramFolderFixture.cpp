#include "support/ProgramFolderFixture.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/MakeDatabases.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/UserSettings.h"
#include "platform/ui/ScreenRegistry.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {
void closeAllWindows() {
    // A popup (a menu, a combo box list) is a top-level widget owned by another
    // window, so deleting that window first would leave it dangling here.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (!w)
            continue;
        w->close();
        delete w.data();
    }
    ui::resetOpenScreensForTesting();
    ui::setMdiArea(nullptr);
}

// The report files, as a school's own copies in its data folder.
void copyReportFiles(const QString& folder) {
    const QDir source(QStringLiteral(TOMEVALE_REPORTS_DIR));
    QDirIterator it(source.path(), {QStringLiteral("*.rpt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = folder + QLatin1Char('/') + source.relativeFilePath(from);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::copy(from, to);
    }
}

void resetShared() {
    core::resetGlobalsForTesting();
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    core::closeHandle(core::Handle::Company);
    core::closeHandle(core::Handle::Barcode);
    core::CompanyFolder.clear();
}
}

void EmptyProgramFolderTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    sys::setProgramFolderForTesting(dir_.path());
    sys::setUserSettingsFolderForTesting(user_.path());
    resetShared();
    responder = std::make_unique<BoxResponder>();
}

void EmptyProgramFolderTest::TearDown() {
    closeAllWindows();
    // What a test left for the loop's later turns (a step put off until a
    // wait was over) is done, or dropped with its windows, here: not at the
    // next test's first key.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    responder.reset();
    resetShared();
    sys::setProgramFolderForTesting({});
    sys::setUserSettingsFolderForTesting({});
}

void ProgramFolderTest::SetUp() {
    EmptyProgramFolderTest::SetUp();
    if (HasFatalFailure())
        return;
    setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    core::makeDatabases(folder(), QString::fromLatin1(AdminPassword));
    copyReportFiles(folder());
    core::OpenMainDatabase();
    ASSERT_TRUE(core::isOpen(core::Handle::Main)) << "main database did not open";
}

void ProgramFolderTest::TearDown() {
    EmptyProgramFolderTest::TearDown();
    sys::setClockForTesting({});
}

void ProgramFolderTest::setNow(const QDateTime& now) {
    sys::setClockForTesting([now] { return now; });
}
