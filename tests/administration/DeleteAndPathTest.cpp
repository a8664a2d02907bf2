/*
 * Drives the delete-company and change-data-path screens through SchoolScreenTest. Its responder
 * records every message box and feeds back scripted answers and dialog texts. The delete tests
 * pick a school row, then confirm or decline. They check which boxes appeared, whether the Company
 * row, its folder and its database survive, and whether the screen closed. The path tests read and
 * write DefaultPath in the Path table through a folder dialog, including a cancelled dialog and a
 * table with no row.
 */
#include "SchoolScreenFixture.h"

#include "core/Databases.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "support/Find.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

class DeleteCompanyTest : public SchoolScreenTest {
protected:
    // Boxes recorded while showing and picking are cleared first, so boxes[0] is always the delete
    // confirmation. The queued answer is the reply to that confirmation. It defaults to Yes.
    QWidget* pickAndDelete(int row, int answer = ui::Yes) {
        QWidget* screen = show("frmDeleteCompany");
        pickSchool(screen, row);
        responder->clear();
        responder->answer(answer);
        click(screen, "cmdDelete");
        return screen;
    }
    // Counts every Company row, whatever its id.
    qint64 schools() { return count("SELECT Count(*) FROM Company"); }
};

TEST_F(DeleteCompanyTest, DeletesTheRowTheDatabaseAndTheFolder) {
    // The returned folder holds Vexmoor12.mdb. The extra Pictures subfolder shows that nested
    // contents go too.
    const QString folder = addSchool(3, "Green Hill");
    QDir().mkpath(folder + "/Pictures");
    QWidget* screen = pickAndDelete(0);
    EXPECT_EQ(boxText(screen, "txtCompanyID"), "3");
    // Exactly two boxes must appear: the confirmation, then the success notice.
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_EQ(responder->boxes[0].text, "Are you sure to delete the company\r\rThis Action will be irreversible");
    EXPECT_EQ(responder->boxes[0].title, "Confirm Delete");
    EXPECT_EQ(responder->boxes[0].style, ui::YesNo | ui::Critical);
    EXPECT_EQ(responder->boxes[1].text, "Company has been deleted successfully");
    EXPECT_EQ(schools(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(isOpen("frmDeleteCompany"));
}

TEST_F(DeleteCompanyTest, NoAtTheQuestionKeepsEverything) {
    const QString folder = addSchool(3, "Green Hill");
    // Declining stops at the confirmation, so only one box is recorded and nothing is removed.
    pickAndDelete(0, ui::No);
    EXPECT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(schools(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "/Vexmoor12.mdb"));
}

TEST_F(DeleteCompanyTest, RefusesWhatIsNoPickedSchoolFolder) {
    QWidget* screen = show("frmDeleteCompany");
    // With no school picked, cmdDelete shows only the refusal and asks no question.
    click(screen, "cmdDelete");
    EXPECT_EQ(responder->texts(), QStringList{"No company has been selected to delete"});

    // The row's path changed after the pick.
    const QString folder = addSchool(3, "Green Hill");
    pickSchool(screen, 0);
    // The Company row is changed after the pick. The confirmed delete then ends in an error box
    // (3021), and the row, the folder and the open screen all stay as they were.
    core::companyListDb().execute("UPDATE Company SET Path = '/elsewhere' WHERE CompanyID = 3");
    responder->clear();
    responder->answer(ui::Yes);
    click(screen, "cmdDelete");
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3021"));
    EXPECT_TRUE(responder->last().text.endsWith("Program vendor. ")) << "the variant ending in a blank";
    EXPECT_EQ(schools(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "/Vexmoor12.mdb"));
    EXPECT_TRUE(isOpen("frmDeleteCompany"));
}

TEST_F(DeleteCompanyTest, NeverDeletesTheProgramFolderOrAboveIt) {
    // Each round points the only school at the program folder, its parent, the filesystem root or
    // the home folder. Every one must be refused with error 75.
    for (const QString& path : {folder(), QFileInfo(folder()).absolutePath(), QString("/"), QDir::homePath()}) {
        SCOPED_TRACE(path.toStdString());
        // Clearing the table before inserting makes this school row 0, which is the row that
        // pickAndDelete(0) picks.
        core::companyListDb().execute("DELETE FROM Company");
        core::companyListDb().execute("INSERT INTO Company (CompanyID, CompanyName, Path) VALUES (5, 'Main', ?)", {path});
        pickAndDelete(0);
        ASSERT_EQ(responder->boxes.size(), 2);
        EXPECT_TRUE(responder->last().text.startsWith("Error No. : 75"));
        EXPECT_EQ(schools(), 1);
        // This is the program folder's own database; it survives only if nothing was deleted.
        EXPECT_TRUE(QFileInfo::exists(file("Vexmoor12.mdb")));
    }
}

TEST_F(DeleteCompanyTest, AFolderThatIsALinkIsNeverFollowed) {
    // The school's folder is a link to a folder elsewhere that holds a database and more.
    const QString elsewhere = file("elsewhere");
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::copy(file("Vexmoor12.mdb"), elsewhere + "/Vexmoor12.mdb"));
    writeFile(elsewhere + "/keep.txt", "mine");
    const QString folder = addSchool(3, "Green Hill", false);
    // The parent is created so that QFile::link can place the link at the school's own path.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    pickAndDelete(0);
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 75")) << responder->last().text.toStdString();
    EXPECT_TRUE(responder->last().text.contains("is a link to another folder")) << responder->last().text.toStdString();
    EXPECT_EQ(schools(), 1);
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/Vexmoor12.mdb"));
    EXPECT_EQ(readFile(elsewhere + "/keep.txt"), "mine");
    // The link itself is still there and still a link, so the refusal neither removed it nor
    // replaced it.
    EXPECT_TRUE(QFileInfo(folder).isSymLink());
}

TEST_F(DeleteCompanyTest, AMissingDatabaseFileLeavesTheFolder) {
    const QString folder = addSchool(3, "Green Hill");
    // Without the database file the delete reports error 53. The Company row is already gone, but
    // the folder and the screen remain.
    QFile::remove(folder + "/Vexmoor12.mdb");
    pickAndDelete(0);
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 53"));
    EXPECT_EQ(schools(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder));
    EXPECT_TRUE(isOpen("frmDeleteCompany"));
}

using DataPathTest = SchoolScreenTest;

TEST_F(DataPathTest, ShowsChangesAndSavesTheDataPath) {
    // Setting the single Path row directly gives the screen a known value to show in txtPath.
    core::companyListDb().execute("UPDATE Path SET DefaultPath = '/srv/schools'");
    QWidget* screen = show("frmChangeDatabasePath");
    EXPECT_EQ(boxText(screen, "txtPath"), "/srv/schools");
    // The queued text answers the folder dialog opened by cmdChange. cmdSave then stores whatever
    // that dialog returned.
    responder->answerText(folder());
    click(screen, "cmdChange");
    EXPECT_EQ(responder->last().kind, ui::BoxKind::Folder);
    EXPECT_EQ(responder->last().text, "Please Select a Folder");
    click(screen, "cmdSave");
    EXPECT_EQ(responder->last().text, "Database Path Successfully Changed");
    EXPECT_EQ(core::companyListDb().scalar("SELECT DefaultPath FROM Path").toString(), folder());
    EXPECT_FALSE(isOpen("frmChangeDatabasePath"));
}

TEST_F(DataPathTest, SaveAfterACancelledDialogStoresAnEmptyPath) {
    core::companyListDb().execute("UPDATE Path SET DefaultPath = '/srv/schools'");
    QWidget* screen = show("frmChangeDatabasePath");
    // An empty answer stands for a cancelled dialog. Save then overwrites the old path with an
    // empty string instead of keeping it.
    responder->answerText("");
    click(screen, "cmdChange");
    click(screen, "cmdSave");
    EXPECT_EQ(core::companyListDb().scalar("SELECT DefaultPath FROM Path").toString(), "");
}

TEST_F(DataPathTest, ATableWithoutRowsFailsToLoadAndToSave) {
    // With no row, both the load on show and the save fail with 3021. The save does not insert a
    // row, and the screen stays open.
    core::companyListDb().execute("DELETE FROM Path");
    QWidget* screen = show("frmChangeDatabasePath");
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3021"));
    click(screen, "cmdSave");
    EXPECT_TRUE(responder->last().text.startsWith("Error No. : 3021"));
    EXPECT_EQ(count("SELECT Count(*) FROM Path"), 0);
    EXPECT_TRUE(isOpen("frmChangeDatabasePath"));
}

}
