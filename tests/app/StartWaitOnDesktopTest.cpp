// The wait at the start under a real X server and window manager, with Qt's
// default event loop, as a school's desktop runs the program: the person's
// Cancel, the title bar's close, Alt+F4 and Esc reach the wait window. Offscreen,
// or with a click() from the test, input never passes the window system.
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/DeskLock.h"
#include "platform/system/ProgramFolder.h"
#include "support/Desktop.h"
#include "support/OtherDesk.h"
#include "support/ProgramFolderFixture.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a folder holds, file by file.
QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        files[QDir(folder).relativeFilePath(f.fileName())] =
            f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : "?";
    }
    return files;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class StartWaitOnDesktopTest : public ProgramFolderTest {};

// Alone the start ends within a third of a second of the person leaving its
// wait, and an instrumented build on a loaded machine within seconds; had it
// not heard the person, it would wait for as long as the other desk holds its
// lock, which is for ever.
constexpr int LeftWithinMs = 60000;

TEST_F(StartWaitOnDesktopTest, ThePersonLeavesTheWaitAndTheFolderStaysAsItWas) {
    Desktop desktop;
    ASSERT_TRUE(desktop.started()) << Desktop::NoServer;
    ASSERT_TRUE(desktop.startManager()) << "the window manager openbox did not start (scripts/deps.sh --tests installs it)";
    ASSERT_FALSE(desktop.run({"xdotool", "version"}).isEmpty()) << "xdotool is missing (scripts/deps.sh --tests installs it)";
    core::ReleaseDatabases();

    struct Way {
        const char* name;
        std::function<void(const QString& window, const Geometry& client)> leave;
    };
    const Way ways[] = {
        {"Cancel clicked",
         [&](const QString&, const Geometry& g) {
             // The button stands centred at the foot of the window.
             desktop.run({"xdotool", "mousemove", "--sync", QString::number(g.x + g.width / 2),
                          QString::number(g.y + g.height - 30), "click", "1"});
         }},
        // The close button at the right end of the manager's title bar, just above the window.
        {"the title bar's close", [&](const QString&, const Geometry& g) {
             desktop.run({"xdotool", "mousemove", "--sync", QString::number(g.x + g.width - 10),
                          QString::number(g.y - 10), "click", "1"});
         }},
        {"Alt+F4", [&](const QString& window, const Geometry&) {
             desktop.run({"xdotool", "windowactivate", "--sync", window});
             desktop.run({"xdotool", "key", "alt+F4"});
         }},
        {"Esc", [&](const QString& window, const Geometry&) {
             desktop.run({"xdotool", "windowactivate", "--sync", window});
             desktop.run({"xdotool", "key", "Escape"});
         }},
    };
    OtherDesk restoring(sys::programFile(sys::DeskLockFile), F_WRLCK);
    ASSERT_TRUE(restoring.holding());
    const QMap<QString, QByteArray> before = tree(folder());
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QProcess program;
        program.setProcessEnvironment(desktop.environment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(TOMEVALE_PROGRAM), {QStringLiteral("--data"), folder()});
        ASSERT_TRUE(program.waitForStarted(HungMs));
        QString window;
        ASSERT_TRUE(whileRunning([&] { return stillRunning(program); }, [&] {
            window = QString::fromLatin1(
                desktop.run({"xdotool", "search", "--onlyvisible", "--pid", QString::number(program.processId())})
                    .trimmed());
            return !window.isEmpty() && !window.contains('\n');
        })) << "the wait window did not show: the start " << (stillRunning(program) ? "hung" : "ended");
        // Where the window's inside stands on the screen.
        const QByteArray shape = desktop.run({"xwininfo", "-id", window});
        Geometry g;
        for (const QByteArray& raw : shape.split('\n')) {
            const QByteArray line = raw.trimmed();
            const auto field = [&](const char* name, int& to) {
                if (line.startsWith(name))
                    to = line.mid(int(qstrlen(name))).trimmed().toInt();
            };
            field("Absolute upper-left X:", g.x);
            field("Absolute upper-left Y:", g.y);
            field("Width:", g.width);
            field("Height:", g.height);
        }
        ASSERT_GT(g.width, 0) << shape.toStdString();
        // The window has waited a while, as the person would see it do.
        QThread::msleep(500);
        ASSERT_EQ(program.state(), QProcess::Running) << "the start did not wait";
        way.leave(window, g);
        const bool ended = program.waitForFinished(LeftWithinMs);
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "the start still waited " << LeftWithinMs / 1000 << " s after the person left it";
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(tree(folder()), before);
    }
}


// The first start on a large school of the earlier layout makes its word
// indexes for some seconds: its window is up on the desktop meanwhile, named
// for what it does, before any other window of the program.
TEST_F(StartWaitOnDesktopTest, TheFirstStartsUpgradeShowsItsWindow) {
    Desktop desktop;
    ASSERT_TRUE(desktop.started()) << Desktop::NoServer;
    ASSERT_TRUE(desktop.startManager()) << "the window manager openbox did not start (scripts/deps.sh --tests installs it)";
    core::ExecuteSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
                     "INSERT INTO Book (BookID, Title, Author) SELECT i, CASE i % 4 WHEN 0 THEN 'Monsoon garden ' "
                     "WHEN 1 THEN 'History of the Deccan ' WHEN 2 THEN 'Quokka tales ' ELSE 'Birds of the river ' END "
                     "|| (i * 7919 % 100003), 'Mehta' FROM n");
    core::ExecuteSQL("INSERT INTO Voucher (VoucherID, Name, Title) SELECT BookID, Author, Title FROM Book");
    core::ReleaseDatabases();
    {
        const db::DatabasePtr main = db::Database::open(folder() + "/Vexmoor12.mdb", core::mainDatabasePassword());
        for (const QString& sql : schema::wordIndexDrops())
            main->execute(sql);
        main->execute(QStringLiteral("PRAGMA user_version = %1").arg(schema::currentVersion() - 1));
    }
    db::closeAllConnections();
    QProcess program;
    program.setProcessEnvironment(desktop.environment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TOMEVALE_PROGRAM), {QStringLiteral("--data"), folder()});
    ASSERT_TRUE(program.waitForStarted(HungMs));
    QStringList titles;
    const auto shown = [&] {
        const QByteArray ids =
            desktop.run({"xdotool", "search", "--onlyvisible", "--pid", QString::number(program.processId())}).trimmed();
        for (const QByteArray& id : ids.split('\n'))
            if (!id.isEmpty())
                if (const QString title = QString::fromUtf8(desktop.run({"xdotool", "getwindowname", QString::fromLatin1(id)}).trimmed());
                    !titles.contains(title))
                    titles << title;
        return !titles.isEmpty();
    };
    EXPECT_TRUE(whileRunning([&] { return stillRunning(program); }, shown)) << "no window during the first start";
    program.kill();
    program.waitForFinished(5000);
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.first(), "Bringing the library up to this version") << titles.join("|").toStdString();
}

}
