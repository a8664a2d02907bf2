// A library an earlier version kept beside the executable is brought into the
// data folder by whichever starts first, the generator or the program; it is
// never left behind, never joined by a new first account, never half moved.
#include "core/Accounts.h"
#include "core/Databases.h"
#include "core/EarlierLibrary.h"
#include "core/MakeDatabases.h"
#include "core/Startup.h"
#include "core/frmSplash.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "support/FrozenSchema.h"
#include "support/Pictures.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using schema::DbFile;
using Outcome = core::EarlierLibrary::Outcome;

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        found.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return found;
}

QStringList userNames(const QString& folder) {
    const QSettings store(folder + "/Tomevale.ini", QSettings::IniFormat);
    const auto main = db::Database::open(folder + "/Vexmoor12.mdb", store.value(core::MainPasswordKey).toString());
    QStringList names;
    QSqlQuery q = main->query("SELECT UserName FROM Users ORDER BY UserID");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool splashShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<core::frmSplash*>(w))
            return true;
    return false;
}

// The box as the person sees it, for looking at.
void pictureOfBox(const ui::BoxRecord& record, const char* name) {
    QMessageBox box;
    ui::buildMessageBox(box, record);
    box.show();
    savePicture(&box, QLatin1String(name));
}

class EarlierLibraryTest : public EmptyProgramFolderTest {
protected:
    void SetUp() override {
        EmptyProgramFolderTest::SetUp();
        ASSERT_TRUE(earlier.isValid());
        sys::setInstallFolderForTesting(earlier.path());
    }
    void TearDown() override {
        sys::setInstallFolderForTesting({});
        EmptyProgramFolderTest::TearDown();
    }

    // The folder of the earlier version as a school left it: every database
    // in the first layout, the passwords in its Tomevale.ini, one librarian's
    // account, a book, barcode pictures and the new-school template.
    void makeEarlierLibrary() {
        const QString folder = earlier.path();
        {
            QSettings store(folder + "/Tomevale.ini", QSettings::IniFormat);
            store.setValue(core::MainPasswordKey, "old main pass");
            store.setValue(core::BarcodePasswordKey, "oldbars");
        }
        QDir().mkpath(folder + "/BarDB");
        for (const DbFile file : {DbFile::Main, DbFile::CompanyList, DbFile::Barcode, DbFile::Package, DbFile::Sms})
            makeVersion1Database(folder + "/" + schema::fileName(file), file, 0,
                                 file == DbFile::Barcode ? "oldbars" : "old main pass");
        const auto main = db::Database::open(folder + "/Vexmoor12.mdb", "old main pass");
        core::addUser(*main, core::UserAccount{1, "librarian", "The Librarian", core::SuperUserPosition}, "her own");
        main->execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, '7', 'Kept')");
        writeFile(folder + "/Bar/1001.jpg", "bars of card 1001");
        writeFile(folder + "/DB/Vexmoor12_Backup.bk", "the school template");
    }

    QTemporaryDir earlier;
};

// Moved by whichever runs first: upgraded, the librarian's account alone, the
// person told what was moved.
TEST_F(EarlierLibraryTest, AnEarlierLibraryIsMovedUpgradedAndGetsNoNewAccount) {
    struct Start {
        const char* name;
        std::function<QString()> run;   // the words the person gets
    };
    const Start starts[] = {
        {"the generator",
         [&] {
             const core::EarlierLibrary found = core::bringEarlierLibrary(folder(), earlier.path());
             EXPECT_EQ(found.outcome, Outcome::Moved);
             const core::MadeDatabases made = core::makeDatabases(folder());
             EXPECT_FALSE(made.passwordGenerated);
             EXPECT_TRUE(made.adminPassword.isEmpty());
             EXPECT_TRUE(made.created.isEmpty()) << made.created.join(", ").toStdString();
             EXPECT_TRUE(made.upgraded.isEmpty()) << "the move brought them up to date";
             EXPECT_TRUE(responder->boxes.isEmpty());
             return found.message();
         }},
        {"the program",
         [&] {
             EXPECT_TRUE(core::Main());
             EXPECT_TRUE(core::isOpen(core::Handle::Main));
             EXPECT_TRUE(splashShown());
             EXPECT_EQ(responder->boxes.size(), 1);
             EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Information);
             pictureOfBox(responder->last(), "earlier-library-moved");
             return responder->last().text;
         }},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        makeEarlierLibrary();
        const QMap<QString, QByteArray> before = tree(earlier.path());
        const QString said = start.run();
        core::ReleaseDatabases();

        EXPECT_TRUE(tree(earlier.path()).isEmpty()) << "nothing of the library stays behind";
        const QMap<QString, QByteArray> now = tree(folder());
        for (const char* kept : {"Tomevale.ini", "Bar/1001.jpg", "DB/Vexmoor12_Backup.bk"})
            EXPECT_EQ(now.value(kept), before.value(kept)) << kept;
        for (const DbFile kind : {DbFile::Main, DbFile::CompanyList, DbFile::Barcode, DbFile::Package, DbFile::Sms}) {
            const QString path = file(schema::fileName(kind));
            const auto database = db::Database::open(path, kind == DbFile::Barcode ? "oldbars" : "old main pass");
            EXPECT_EQ(schema::storedVersion(*database), schema::currentVersion()) << path.toStdString();
            EXPECT_TRUE(QFileInfo::exists(schema::upgradeCopyName(path, 0))) << path.toStdString();
        }
        EXPECT_EQ(userNames(folder()), QStringList{"librarian"});
        EXPECT_EQ(db::Database::open(file("Vexmoor12.mdb"), "old main pass")->scalar("SELECT Title FROM Book").toString(), "Kept");

        EXPECT_TRUE(said.contains(earlier.path() + " was moved into the data folder " + folder())) << said.toStdString();
        for (const char* name : {"Vexmoor12.mdb", "Companies12.mdb", "Tomevale.ini", "BarDB", "Bar", "DB"})
            EXPECT_TRUE(said.contains(name)) << name;
        EXPECT_TRUE(said.contains("Brought up to this version:\nVexmoor12.mdb (layout 0 to "))
            << said.toStdString();

        // Started again, there is nothing more to move or say.
        EXPECT_EQ(core::bringEarlierLibrary(folder(), earlier.path()).outcome, Outcome::None);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        responder->boxes.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<core::frmSplash*>(w))
                delete w;
    }
}

// The data folder has a library of its own: it is used, the earlier one is
// named and left as it is.
TEST_F(EarlierLibraryTest, WithALibraryInBothPlacesTheDataFolderIsUsedAndTheOtherNamed) {
    makeEarlierLibrary();
    core::makeDatabases(folder(), "today's admin");
    const QMap<QString, QByteArray> earlierBefore = tree(earlier.path());
    const QMap<QString, QByteArray> dataBefore = tree(folder());

    const core::EarlierLibrary found = core::bringEarlierLibrary(folder(), earlier.path());
    EXPECT_EQ(found.outcome, Outcome::Elsewhere);
    const QString said = found.message();
    EXPECT_TRUE(said.contains("uses the library in the data folder " + folder())) << said.toStdString();
    EXPECT_TRUE(said.contains("lies in " + earlier.path() + " (Vexmoor12.mdb, Companies12.mdb")) << said.toStdString();
    EXPECT_EQ(tree(earlier.path()), earlierBefore);
    EXPECT_EQ(tree(folder()), dataBefore);

    EXPECT_TRUE(core::Main());
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, said);
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Exclamation);
    pictureOfBox(responder->last(), "earlier-library-elsewhere");
    EXPECT_TRUE(core::isOpen(core::Handle::Main));
    EXPECT_EQ(core::mainDb().path(), file("Vexmoor12.mdb"));
    EXPECT_TRUE(core::findUser(core::mainDb(), "admin").has_value());
    core::ReleaseDatabases();
    EXPECT_EQ(tree(earlier.path()), earlierBefore);
}

// A library that cannot be moved stays whole where it is, the data folder
// gets none of it, and no new library starts beside it.
TEST_F(EarlierLibraryTest, ALibraryThatCannotBeMovedIsLeftWholeAndNothingStarts) {
    makeEarlierLibrary();
    const QMap<QString, QByteArray> before = tree(earlier.path());
    struct Case {
        const char* name;
        QString dataFolder;
        std::function<void()> prepare;
        QString cause;
    };
    const QString blocked = file("a file");
    const Case cases[] = {
        {"a data folder that cannot be made", blocked + "/library", [&] { writeFile(blocked, "x"); },
         "cannot make the folder '" + blocked + "/library'"},
        {"a data folder holding settings of its own", file("library"),
         [&] { writeFile(file("library/Tomevale.ini"), "[Database]\nPassword=other\n"); },
         "already holds Tomevale.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const QMap<QString, QByteArray> there = tree(c.dataFolder);
        const core::EarlierLibrary found = core::bringEarlierLibrary(c.dataFolder, earlier.path());
        EXPECT_EQ(found.outcome, Outcome::NotMoved);
        EXPECT_TRUE(found.message().contains("kept in " + earlier.path() + " could not be moved")) << found.message().toStdString();
        EXPECT_TRUE(found.message().contains(c.cause)) << found.message().toStdString();

        sys::setProgramFolderForTesting(c.dataFolder);
        EXPECT_FALSE(core::Main());
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_EQ(responder->last().text, found.message());
        EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Critical);
        pictureOfBox(responder->last(), "earlier-library-not-moved");
        EXPECT_FALSE(core::isOpen(core::Handle::Main));
        EXPECT_FALSE(splashShown());

        EXPECT_EQ(tree(earlier.path()), before);
        EXPECT_EQ(tree(c.dataFolder), there);
        responder->boxes.clear();
    }
}

}
