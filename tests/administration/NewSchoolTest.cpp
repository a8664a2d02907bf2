/*
 * Drives the new-school entry screen through the screen registry. Its cmdAdd button first starts
 * an entry and then, as Save, writes the school. A save adds a company-list row and Company,
 * FinancialYear and Session rows to the main database. It also makes a numbered school folder
 * under DefaultPath holding a database restored from the template backup, and can copy masters
 * from another school. The tests cover a full save, failures injected at each step with a retry,
 * field checks, the paired start and end dates, cancelling, and the first super user's login and
 * backup. They also cover how the template made by the generator is kept, sealed and brought up to
 * date.
 */
#include "EarlierBackups.h"
#include "SchoolScreenFixture.h"

#include "administration/SchoolRestore.h"
#include "administration/clsHuffman.h"
#include "core/Accounts.h"
#include "core/CoreScreens.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "core/MakeDatabases.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/MdiMain.h"
#include "shell/ShellScreens.h"
#include "support/DamagedBackup.h"
#include "support/Find.h"
#include "support/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class NewSchoolTest : public SchoolScreenTest {
protected:
    void SetUp() override {
        SchoolScreenTest::SetUp();
        core::registerScreens();
        dataPath = file("schools");
        QDir().mkpath(dataPath);
        // Stored in canonical form, so the folders the screen derives from DefaultPath and those
        // schoolFolder builds compare equal as text.
        dataPath = QFileInfo(dataPath).canonicalFilePath();
        core::companyListDb().execute("UPDATE Path SET DefaultPath = ?", {dataPath});
        core::CurrentUserPosition = core::SuperUserPosition;
    }
    QWidget* startEntry(const QString& name = "Green Hill", const QString& session = "2026-27") {
        // Lets screens closed by an earlier step go before the screen is shown again.
        QApplication::processEvents();
        QWidget* s = show("frmCreateCompany");
        // This first press starts an entry: the next school number is filled in and the button
        // becomes Save.
        click(s, "cmdAdd");
        mustFind<QLineEdit>(s, "txtCompanyName")->setText(name);
        mustFind<QLineEdit>(s, "txtSessionName")->setText(session);
        return s;
    }
    qint64 mainCount(const QString& table) {
        core::OpenMainDatabase();
        return core::mainDb().scalar(QString("SELECT Count(*) FROM %1").arg(table)).toLongLong();
    }
    QString schoolFolder(int n) { return dataPath + QString("/Data %1").arg(n); }
    // The state after a refused or undone save: no school folder, an empty company list, only the
    // main database's one existing Company row, and no year or session rows.
    void expectNothingWritten(int number) {
        EXPECT_FALSE(QFileInfo::exists(schoolFolder(number)));
        EXPECT_EQ(count("SELECT Count(*) FROM Company"), 0);
        EXPECT_EQ(mainCount("Company"), 1);
        EXPECT_EQ(mainCount("FinancialYear"), 0);
        EXPECT_EQ(mainCount("Session"), 0);
    }
    QString dataPath;
};

TEST_F(NewSchoolTest, ACompleteSaveMakesExactlyOneSchool) {
    QWidget* s = startEntry();
    EXPECT_EQ(boxText(s, "txtCompanyID"), "1");
    EXPECT_EQ(boxText(s, "txtPath"), dataPath);
    EXPECT_EQ(mustFind<QPushButton>(s, "cmdClose")->text(), "&Cancel");
    mustFind<QLineEdit>(s, "txtCity")->setText("Pune");
    click(s, "cmdAdd");

    ASSERT_EQ(responder->boxes.size(), 1) << responder->texts().join("|").toStdString();
    EXPECT_EQ(responder->last().text,
              "New Company has been successflly created.\r\rIn the next screen you will be prompted to add user information");
    EXPECT_EQ(responder->last().title, "Company Created Successfully");
    const QString folder = schoolFolder(1);
    // The school lands in the first numbered folder under DefaultPath, with the default start
    // date.
    EXPECT_EQ(core::companyListDb().scalar("SELECT Path FROM Company WHERE CompanyID = 1").toString(), folder);
    EXPECT_EQ(core::companyListDb().scalar("SELECT StartDate FROM Company").toString(), "2009-04-01");
    // One Company row is added to the main database beside the one it already held.
    EXPECT_EQ(mainCount("Company"), 2);
    EXPECT_EQ(mainCount("FinancialYear"), 1);
    EXPECT_EQ(core::mainDb().scalar("SELECT SessionName FROM Session WHERE SessionID = 1").toString(), "2026-27");
    EXPECT_EQ(core::mainDb().scalar("SELECT City FROM Company WHERE SessionID = 1").toString(), "Pune");
    EXPECT_EQ(core::CurrentSessionID, 1);
    EXPECT_EQ(core::CurrentSessionName, "2026-27");
    EXPECT_EQ(core::CompanyPath, folder);

    auto school = db::Database::open(folder + "/Vexmoor12.mdb", core::mainDatabasePassword());
    EXPECT_EQ(school->scalar("SELECT NumberingMethod FROM VoucherNumbering WHERE VoucherType = 'RegnNo'").toString(), "Automatic");
    EXPECT_EQ(school->scalar("SELECT Count(*) FROM Users").toInt(), 0) << "the template holds no account";
    // No _bk copy is left in the new folder.
    EXPECT_FALSE(QFileInfo::exists(folder + "/Vexmoor12_bk.mdb"));
    // Saving hands over to the super-user screen and closes the entry screen.
    EXPECT_TRUE(isOpen("frmSuperUser"));
    EXPECT_FALSE(isOpen("frmCreateCompany"));
}

TEST_F(NewSchoolTest, EveryFailureUndoesTheSaveAndARetrySucceeds) {
    // The other school's list row is removed, so the new school still takes number 1, while its
    // folder and database stay as a copy source.
    const QString otherSchool = addSchool(7, "Old School");
    core::companyListDb().execute("DELETE FROM Company");   // its folder stays as a copy source
    struct Case { const char* what; std::function<void()> arm; std::function<void()> disarm; const char* text; };
    const QString templ = file("DB/Vexmoor12_Backup.bk");
    // Each case breaks one step of the save: the template file, the target folder, the list
    // insert, the Session insert, or the DELETE statements of the master copy.
    const Case cases[] = {
        {"missing template", [&] { QFile::rename(templ, templ + ".away"); }, [&] { QFile::rename(templ + ".away", templ); },
         "Vexmoor12_Backup.bk' cannot be restored: the file does not exist"},
        {"folder exists", [&] { QDir().mkpath(schoolFolder(1)); }, [&] { QDir(schoolFolder(1)).removeRecursively(); },
         "Data 1"},
        {"list row", [] { db::failStatementForTesting(1, "INSERT INTO Company (CompanyID"); },
         [] { db::failStatementForTesting(0); }, "ODBC--call failed."},
        {"main rows", [] { db::failStatementForTesting(1, "INSERT INTO Session"); }, [] { db::failStatementForTesting(0); },
         "ODBC--call failed."},
        {"copy", [] { db::failStatementForTesting(2, "DELETE FROM"); }, [] { db::failStatementForTesting(0); },
         "ODBC--call failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        responder->clear();
        QWidget* s = startEntry();
        mustFind<QCheckBox>(s, "chkCopyMasters")->setChecked(true);
        mustFind<QLineEdit>(s, "txtCompany")->setText(otherSchool);
        c.arm();
        // Disarmed right after the press, so the retry below runs with no failure.
        click(s, "cmdAdd");
        c.disarm();
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_TRUE(responder->last().text.contains(c.text)) << responder->last().text.toStdString();
        EXPECT_TRUE(responder->last().text.endsWith("Program vendor. "));
        // Whichever step failed, nothing of the save remains, and the screen stays in Save mode
        // with its path, so the same entry can be saved again.
        expectNothingWritten(1);
        EXPECT_EQ(mustFind<QPushButton>(s, "cmdAdd")->text(), "&Save") << "still entering";
        EXPECT_EQ(boxText(s, "txtPath"), dataPath);
        EXPECT_EQ(core::CompanyPath, dataPath);

        responder->clear();
        click(s, "cmdAdd");   // the retry
        EXPECT_EQ(responder->last().title, "Company Created Successfully");
        EXPECT_EQ(count("SELECT Count(*) FROM Company WHERE CompanyID = 1"), 1);
        EXPECT_EQ(mainCount("Session"), 1);
        EXPECT_TRUE(QFileInfo::exists(schoolFolder(1) + "/Vexmoor12.mdb"));

        // Back to an empty list for the next case.
        ui::closeScreen("frmSuperUser");
        core::companyListDb().execute("DELETE FROM Company");
        core::mainDb().execute("DELETE FROM Session");
        core::mainDb().execute("DELETE FROM FinancialYear");
        core::mainDb().execute("DELETE FROM Company WHERE SessionID = 1");
        QDir(schoolFolder(1)).removeRecursively();
    }
}

TEST_F(NewSchoolTest, ASecondSchoolTakesTheNextSessionNumber) {
    click(startEntry("First"), "cmdAdd");
    QWidget* s = startEntry("Second", "Spring");
    // The first school holds 1, so 2 is offered, and the folder and session take 2 as well.
    EXPECT_EQ(boxText(s, "txtCompanyID"), "2");
    click(s, "cmdAdd");
    EXPECT_TRUE(QFileInfo::exists(schoolFolder(2) + "/Vexmoor12.mdb"));
    EXPECT_EQ(core::mainDb().scalar("SELECT SessionName FROM Session WHERE SessionID = 2").toString(), "Spring");
    EXPECT_EQ(core::mainDb().scalar("SELECT SessionName FROM Session WHERE SessionID = 1").toString(), "2026-27");
    EXPECT_EQ(core::mainDb().scalar("SELECT SessionID FROM Company WHERE CompanyName = 'Second'").toInt(), 2);
    EXPECT_EQ(core::CurrentSessionID, 2);
}

TEST_F(NewSchoolTest, ChecksTheEntryBeforeWritingAnything) {
    struct Case { const char* name; const char* session; const char* path; const char* box; };
    const Case cases[] = {
        {"", "2026-27", nullptr, "Fill up Company Name"},
        {"Green Hill", "", nullptr, "Fill up Starting Session"},
        {"Green Hill", "2026-27", "", "Fill up Database Path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        responder->clear();
        QWidget* s = startEntry(c.name, c.session);
        // A null path keeps the default one; an empty string clears it.
        if (c.path)
            mustFind<QLineEdit>(s, "txtPath")->setText(c.path);
        click(s, "cmdAdd");
        // Each missing field stops the save with its own box before anything is written.
        EXPECT_EQ(responder->last().text, c.box);
        EXPECT_EQ(responder->last().title, "School Info");
        expectNothingWritten(1);
    }
}

TEST_F(NewSchoolTest, ANameOnTheListIsReportedOnLeavingTheBox) {
    addSchool(3, "Green Hill", false);
    QWidget* s = show("frmCreateCompany");
    // Shown and made active, so that moving focus delivers a focus-out to the name box.
    s->window()->show();
    QApplication::setActiveWindow(s->window());
    click(s, "cmdAdd");
    auto* name = mustFind<QLineEdit>(s, "txtCompanyName");
    name->setFocus();
    // Typed in lower case while the list holds Green Hill, so the check ignores case.
    QTest::keyClicks(name, "green hill");
    mustFind<QLineEdit>(s, "txtDealsIn")->setFocus();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, "Master Already Exists");
    EXPECT_EQ(responder->last().title, "Can Not Create Company");
    EXPECT_EQ(responder->last().style, ui::OKOnly | ui::Information);
    // After the box, focus is sent back to the name box.
    EXPECT_EQ(s->focusWidget(), name);
}

TEST_F(NewSchoolTest, TheEndYearFollowsTheStart) {
    QWidget* s = show("frmCreateCompany");
    auto* start = mustFind<QDateEdit>(s, "dtpStartDate");
    auto* end = mustFind<QDateEdit>(s, "dtpEndDate");
    EXPECT_EQ(start->date(), QDate(2009, 4, 1));
    EXPECT_EQ(end->date(), QDate(2010, 3, 31));
    EXPECT_EQ(start->toolTip(), "Click to Choose Date");
    start->setDate(QDate(2021, 6, 15));
    // The end keeps its month and day and takes the year after the start: start 2021-06-15 gives
    // end 2022-03-31.
    EXPECT_EQ(end->date(), QDate(2022, 3, 31));
    end->setDate(QDate(2024, 2, 29));
    // The end now holds 29 February. Moving the start to 2024 puts the end in 2025, which has no
    // 29 February, so the day falls to 28.
    start->setDate(QDate(2024, 1, 1));
    EXPECT_EQ(end->date(), QDate(2025, 2, 28));
}

// The start shows April, which has no 31st; the end's year follows the day typed.
TEST_F(NewSchoolTest, TheStartIsTheDayTyped) {
    QWidget* s = startEntry();
    auto* start = mustFind<QDateEdit>(s, "dtpStartDate");
    start->setFocus();
    QTest::keyClicks(start, "31-03-2024");
    EXPECT_EQ(start->date(), QDate(2024, 3, 31));
    EXPECT_EQ(mustFind<QDateEdit>(s, "dtpEndDate")->date(), QDate(2025, 3, 31));
    savePicture(s, "new-school-start-typed");
}

TEST_F(NewSchoolTest, CancellingKeepsTheTickAndTheDates) {
    QWidget* s = startEntry();
    auto* tick = mustFind<QCheckBox>(s, "chkCopyMasters");
    tick->setChecked(true);
    EXPECT_FALSE(mustFind<QGroupBox>(s, "fraSelectCompany")->isHidden());
    mustFind<QDateEdit>(s, "dtpStartDate")->setDate(QDate(2021, 6, 15));
    // The cancel prompt is answered Yes.
    responder->answer(ui::Yes);
    click(s, "cmdClose");
    EXPECT_EQ(responder->last().text, "Do you want to Cancel Transaction?");
    EXPECT_EQ(responder->last().title, "");
    // Cancelling clears the entry but keeps the copy tick and the chosen start date. The screen
    // returns to Add and Close with its frame disabled.
    EXPECT_TRUE(tick->isChecked());
    EXPECT_EQ(mustFind<QDateEdit>(s, "dtpStartDate")->date(), QDate(2021, 6, 15));
    EXPECT_TRUE(boxText(s, "txtCompanyName").isEmpty());
    EXPECT_FALSE(mustFind<QGroupBox>(s, "fraCreateCompany")->isEnabled());
    EXPECT_EQ(mustFind<QPushButton>(s, "cmdAdd")->text(), "&Add");
    EXPECT_EQ(mustFind<QPushButton>(s, "cmdClose")->text(), "&Close");
    expectNothingWritten(1);
}

TEST_F(NewSchoolTest, TickedWithoutAPickStillCreatesTheSchool) {
    QWidget* s = startEntry();
    mustFind<QCheckBox>(s, "chkCopyMasters")->setChecked(true);
    click(s, "cmdAdd");
    // Ticking the copy without choosing a school gives the not-selected box, and the school is
    // still created.
    EXPECT_EQ(responder->texts(), (QStringList{"Source Company Not Selected",
                                               "New Company has been successflly created.\r\rIn the next screen you will "
                                               "be prompted to add user information"}));
    EXPECT_EQ(count("SELECT Count(*) FROM Company"), 1);
    EXPECT_TRUE(isOpen("frmSuperUser"));
}

TEST_F(NewSchoolTest, TheNewSuperUserLogsInAndTheSchoolSurvivesABackup) {
    shell::registerScreens();
    QPointer<shell::MdiMain> main = new shell::MdiMain;
    main->resize(1200, 800);
    main->show();
    shell::SetMenusOpen();
    click(startEntry(), "cmdAdd");
    QWidget* superUser = ui::openScreen("frmSuperUser");
    ASSERT_TRUE(superUser);
    // This press starts the super-user entry; the second press below saves it.
    click(superUser, "cmdAdd");
    mustFind<QLineEdit>(superUser, "txtUserName")->setText("principal");
    mustFind<QLineEdit>(superUser, "txtName")->setText("The Principal");
    mustFind<QLineEdit>(superUser, "txtPassword")->setText("Chalk&Talk1");
    mustFind<QLineEdit>(superUser, "txtConfirmPassword")->setText("Chalk&Talk1");
    click(superUser, "cmdAdd");
    QApplication::processEvents();
    // SetMenusOpen was called before the entry. Once the super user is saved, mnuOpen is enabled,
    // and after login it is disabled.
    EXPECT_TRUE(mustFind<QAction>(main, "mnuOpen")->isEnabled()) << "the menus are closed again";
    QWidget* login = ui::openScreen("frmLogin");
    ASSERT_TRUE(login);
    mustFind<QLineEdit>(login, "txtUserName")->setText("principal");
    mustFind<QLineEdit>(login, "txtPassword")->setText("Chalk&Talk1");
    mustFind<QPushButton>(login, "cmdOK")->click();
    // The new account logs in with the super-user position.
    EXPECT_EQ(core::CurrentUserPosition, "SUPER USER");
    EXPECT_FALSE(mustFind<QAction>(main, "mnuOpen")->isEnabled());

    const QString folder = schoolFolder(1);
    // Backup round trip: the database is encoded, a table is then emptied so the file changes, and
    // the restore must give back the bytes read before.
    const QByteArray before = readFile(folder + "/Vexmoor12.mdb");
    administration::clsHuffman coder;
    ASSERT_TRUE(coder.EncodeFile(folder + "/Vexmoor12.mdb", file("school1.bk")));
    db::Database::open(folder + "/Vexmoor12.mdb", core::mainDatabasePassword())->execute("DELETE FROM VoucherNumbering");
    administration::SchoolRestore(coder).restore(file("school1.bk"), folder);
    EXPECT_EQ(readFile(folder + "/Vexmoor12.mdb"), before);
    delete main.data();
}

}

namespace {

// A data folder an earlier version made keeps that version's template: a new
// school made from it is this version's layout all the same, and this
// version's generator brings the template itself up to this version, once.
TEST_F(NewSchoolTest, AnEarlierVersionsTemplateMakesThisVersionsSchoolAndIsBroughtUpToIt) {
    takeEarlierPassword();
    const QString templ = file("DB/Vexmoor12_Backup.bk");
    QFile::remove(templ);
    ASSERT_TRUE(QFile::copy(earlierFile("Vexmoor12_Backup.bk"), templ));
    // Write permission is added to the copy, which makeDatabases rewrites below.
    QFile::setPermissions(templ, QFile::permissions(templ) | QFileDevice::WriteOwner);

    click(startEntry(), "cmdAdd");
    ASSERT_EQ(responder->boxes.size(), 1) << responder->texts().join("|").toStdString();
    EXPECT_EQ(responder->last().title, "Company Created Successfully");
    {
        const auto school = db::Database::open(schoolFolder(1) + "/Vexmoor12.mdb", core::mainDatabasePassword());
        // A school made from the earlier template already has this version's exact schema and
        // whole word indexes.
        EXPECT_TRUE(schema::hasExactSchema(*school, schema::DbFile::Main));
        EXPECT_TRUE(schema::wordIndexesLookWhole(*school));
    }

    // The generator reports exactly one upgraded file, the template, and its bytes change.
    const core::MadeDatabases made = core::makeDatabases(folder());
    ASSERT_EQ(made.upgraded.size(), 1) << made.upgraded.join("|").toStdString();
    EXPECT_TRUE(made.upgraded[0].startsWith(templ + " (the new-school template")) << made.upgraded[0].toStdString();
    const QByteArray refreshed = readFile(templ);
    EXPECT_NE(refreshed, readFile(earlierFile("Vexmoor12_Backup.bk")));
    // Decoded, it holds this version's layout; the generator leaves it so.
    const QString decoded = file("decoded");
    QDir().mkpath(decoded);
    administration::clsHuffman coder;
    // The refreshed template is decoded into a folder of its own to inspect its layout.
    administration::SchoolRestore(coder).restore(templ, decoded);
    {
        const auto school = db::Database::open(decoded + "/Vexmoor12.mdb", core::mainDatabasePassword());
        EXPECT_TRUE(schema::hasExactSchema(*school, schema::DbFile::Main));
        EXPECT_TRUE(schema::wordIndexesLookWhole(*school));
        EXPECT_EQ(school->scalar("SELECT Count(*) FROM Users").toInt(), 0);
    }
    // A second run finds nothing to upgrade and leaves the file byte for byte.
    EXPECT_TRUE(core::makeDatabases(folder()).upgraded.isEmpty());
    EXPECT_EQ(readFile(templ), refreshed);
}

TEST_F(NewSchoolTest, TheGeneratorMakesTheTemplateOnceAndNeverOverwritesIt) {
    const QString templ = file("DB/Vexmoor12_Backup.bk");
    const QByteArray made = readFile(templ);
    // The template begins with the coder's header.
    ASSERT_TRUE(made.startsWith("HE3\r")) << "packed by the coder";
    // Sealed as every backup is, so that a template changed since is refused.
    ASSERT_GT(made.size(), qsizetype(huffman::SealSize));
    // The seal fills the last SealSize bytes; its size and CRC-32 must match the decoded database.
    const std::optional<huffman::Seal> seal =
        huffman::readSeal(reinterpret_cast<const std::uint8_t*>(made.constData()) + made.size() - huffman::SealSize);
    ASSERT_TRUE(seal.has_value()) << "the template carries no seal";
    const QByteArray school = damaged::decoded(made);
    EXPECT_EQ(seal->size, std::uint64_t(school.size()));
    EXPECT_EQ(seal->crc, huffman::crc32(0, reinterpret_cast<const std::uint8_t*>(school.constData()), std::size_t(school.size())));
    // A template with extra bytes appended is left alone: makeDatabases reports no template made,
    // and the file keeps those bytes.
    writeFile(templ, made + "kept");
    EXPECT_TRUE(core::makeDatabases(folder()).schoolTemplate.isEmpty());
    EXPECT_EQ(readFile(templ), made + "kept");
    // Only once the file is gone does the generator make it again, reporting its path.
    QFile::remove(templ);
    EXPECT_EQ(core::makeDatabases(folder()).schoolTemplate, templ);
    EXPECT_TRUE(readFile(templ).startsWith("HE3\r"));
}

}
