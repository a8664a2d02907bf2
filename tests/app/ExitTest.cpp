// The real program's ways out end the process cleanly: no crash while the
// database connections and Qt's own globals go.
#include "core/Accounts.h"
#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "support/FrozenSchema.h"
#include "platform/system/FolderMove.h"
#include "support/ProgramFolderFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

class ExitTest : public EmptyProgramFolderTest {};

// The program runs where the build put it, its data in a folder of their own:
// named by --data, or by TOMEVALE_DATA.
TEST_F(ExitTest, EveryWayOutEndsWithStatusZero) {
    core::makeDatabases(folder(), QStringLiteral("Exit pass"));
    struct Way {
        const char* mode;
        bool byOption;
    };
    for (const Way way : {Way{"exit", true}, Way{"exit", false}, Way{"timeup", true}}) {
        SCOPED_TRACE(std::string(way.mode) + (way.byOption ? " --data" : " TOMEVALE_DATA"));
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QString::fromLatin1(way.mode), QStringLiteral("admin"), QStringLiteral("Exit pass")};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (way.byOption)
            arguments << QStringLiteral("--data") << folder();
        else
            environment.insert(QStringLiteral("TOMEVALE_DATA"), folder());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TOMEVALE_EXIT_DRIVER), arguments);
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(program.waitForFinished(180000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// Two desks started together on a library of the first layout: one brings it
// up to this version while it holds the data folder alone, the other waits and
// finds it done. Each file is upgraded once, kept once, and every row stays.
// A library of the first layout in `folder`: the passwords in its settings,
// the librarian's account and `books` books.
void writeOldLibrary(const QString& folder, int books) {
    QDir().mkpath(folder + "/BarDB");
    {
        QSettings store(folder + "/Tomevale.ini", QSettings::IniFormat);
        store.setValue(core::MainPasswordKey, "old main pass");
        store.setValue(core::BarcodePasswordKey, "oldbars");
    }
    using schema::DbFile;
    for (const DbFile file : {DbFile::Main, DbFile::CompanyList, DbFile::Barcode, DbFile::Package, DbFile::Sms})
        makeVersion1Database(folder + "/" + schema::fileName(file), file, 0,
                             file == DbFile::Barcode ? "oldbars" : "old main pass");
    {
        const auto main = db::Database::open(folder + "/Vexmoor12.mdb", "old main pass");
        core::addUser(*main, core::UserAccount{1, "admin", "The Librarian", core::SuperUserPosition}, "Exit pass");
        main->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO Book (BookID, AccessionNo, Title) SELECT i, i, "
                                     "'The story of ' || hex(randomblob(12)) FROM n")
                          .arg(books));
    }
    db::closeAllConnections();
}

void startTogetherOnAnOldLibrary(const QString& folder) {
    constexpr int Books = 20000;   // enough that the copy takes a while
    writeOldLibrary(folder, Books);

    std::unique_ptr<QProcess> desks[2];
    for (auto& desk : desks) {
        desk = std::make_unique<QProcess>();
        desk->setProcessChannelMode(QProcess::SeparateChannels);
        desk->start(QStringLiteral(TOMEVALE_EXIT_DRIVER),
                    {"exit", "admin", "Exit pass", "--data", folder});
    }
    for (auto& desk : desks) {
        ASSERT_TRUE(desk->waitForFinished(180000));
        const QString said = QString::fromLocal8Bit(desk->readAllStandardError());
        EXPECT_EQ(desk->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(desk->exitCode(), 0) << said.toStdString();
        EXPECT_FALSE(said.contains("box:")) << said.toStdString();
    }

    const auto main = db::Database::open(folder + "/Vexmoor12.mdb", "old main pass");
    EXPECT_TRUE(schema::isIntact(*main));
    EXPECT_EQ(schema::storedVersion(*main), schema::currentVersion());
    EXPECT_EQ(main->scalar("SELECT COUNT(*) FROM Book").toInt(), Books);
    const auto kept = db::Database::open(folder + "/Vexmoor12.mdb.v1.bak", "old main pass");
    EXPECT_TRUE(schema::isIntact(*kept));
    EXPECT_EQ(schema::storedVersion(*kept), 0);
    EXPECT_EQ(kept->scalar("SELECT COUNT(*) FROM Book").toInt(), Books);
    QStringList copies = QDir(folder).entryList({"*.bak"}, QDir::Files);
    copies += QDir(folder + "/BarDB").entryList({"*.bak"}, QDir::Files);
    EXPECT_EQ(copies.size(), 5) << copies.join(", ").toStdString();
}

// Two desks of this version started together where an earlier version kept
// its library beside the executable (build/), on another disk than the data
// folder: while one moves it into the empty data folder (copying it) and
// upgrades it, the other starts, waits for that and starts on the moved
// library. Neither is refused, and nothing of the library is lost.
TEST_F(ExitTest, TwoDesksStartingTogetherBesideAnEarlierLibraryMoveItOnce) {
    // The program sees its own folder as the earlier version's: a link to it there.
    QTemporaryDir earlier;
    QTemporaryDir disk(QStringLiteral("/var/tmp/tomevale-data-XXXXXX"));
    ASSERT_TRUE(earlier.isValid());
    ASSERT_TRUE(disk.isValid());
    const QString program = earlier.filePath(QStringLiteral("tomevale"));
    const QByteArray driver = QFile::encodeName(QStringLiteral(TOMEVALE_EXIT_DRIVER));
    if (::link(driver.constData(), QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOMEVALE_EXIT_DRIVER), program));
    }
    constexpr int Books = 50000;   // enough that the copy takes a while
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString data = disk.filePath(QStringLiteral("data%1").arg(round));
        writeOldLibrary(earlier.path(), Books);
        // The second desk's steady clock stands still: however slowly a loaded
        // machine moves the library, its 30 s without progress never pass.
        const QString clock = earlier.filePath(QStringLiteral("clock"));
        {
            QFile still(clock);
            ASSERT_TRUE(still.open(QIODevice::WriteOnly) && still.write("1000\n") == 5);
        }
        const auto startDesk = [&](bool clockStill) {
            auto desk = std::make_unique<QProcess>();
            desk->setProcessChannelMode(QProcess::SeparateChannels);
            if (clockStill) {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("TOMEVALE_DESK_CLOCK"), clock);
                desk->setProcessEnvironment(env);
            }
            desk->start(program, {"exit", "admin", "Exit pass", "--data", data});
            return desk;
        };
        std::unique_ptr<QProcess> desks[2];
        desks[0] = startDesk(false);
        // The second desk starts once the first is moving (or, on a fast
        // disk, has already moved) the library.
        for (int looks = 0; looks < 36000 && !QFileInfo::exists(data + "/" + sys::MoveWorkingFolder) &&
                            !desks[0]->waitForFinished(5);
             ++looks) {
        }
        desks[1] = startDesk(true);
        int toldOfTheMove = 0;
        for (auto& desk : desks) {
            const bool finished = desk->waitForFinished(180000);
            const QString said = QString::fromLocal8Bit(desk->readAllStandardError());
            if (!finished)
                desk->kill();
            ASSERT_TRUE(finished) << said.toStdString();
            EXPECT_EQ(desk->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(desk->exitCode(), 0) << said.toStdString();
            for (const QString& line : said.split('\n'))
                if (line.startsWith("box: ")) {
                    EXPECT_TRUE(line.contains("was moved into the data folder")) << said.toStdString();
                    ++toldOfTheMove;
                }
        }
        EXPECT_GE(toldOfTheMove, 1);
        EXPECT_FALSE(QFileInfo::exists(earlier.filePath("Vexmoor12.mdb")));
        const auto main = db::Database::open(data + "/Vexmoor12.mdb", "old main pass");
        EXPECT_TRUE(schema::isIntact(*main));
        EXPECT_EQ(schema::storedVersion(*main), schema::currentVersion());
        EXPECT_EQ(main->scalar("SELECT COUNT(*) FROM Book").toInt(), Books);
        EXPECT_EQ(QDir(data).entryList({"*.bak"}, QDir::Files).size(), 4);
        EXPECT_FALSE(QFileInfo::exists(data + "/" + sys::MoveWorkingFolder));
        db::closeAllConnections();
    }
}

TEST_F(ExitTest, TwoDesksStartingTogetherOnAnOldLibraryUpgradeItOnce) {
    // The desks race: a few rounds give a fault between them room to show.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder() + "/BarDB");
        startTogetherOnAnOldLibrary(folder());
        db::closeAllConnections();
    }
}

}
