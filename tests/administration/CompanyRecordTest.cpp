/*
 * Checks that a SchoolCreation takes back its own work unless keep() is called. Leaving the scope
 * without keep() removes both the folder made by makeFolder and the Company row added by
 * addToSchoolList. After keep(), both stay. The fixture opens the company list over a fresh
 * program folder and uses a canonical "schools" folder as the data path. Its helpers build a
 * NewSchool for an id and count that id's Company rows.
 */
#include "administration/CompanyRecord.h"
#include "administration/clsHuffman.h"
#include "core/Databases.h"
#include "platform/system/AppError.h"
#include "support/ProgramFolderFixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

class CompanyRecordTest : public ProgramFolderTest {
protected:
    // The company list is opened first so that listed() and addToSchoolList have a database. The
    // path is canonicalized only after mkpath, because canonicalFilePath returns an empty string
    // for a path that does not exist.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        core::OpenCompanyList();
        dataPath = file("schools");
        QDir().mkpath(dataPath);
        dataPath = QFileInfo(dataPath).canonicalFilePath();
    }
    // Returns 0 or 1, so it shows whether the row written by addToSchoolList is still there.
    qint64 listed(qint64 id) {
        return core::companyListDb().scalar("SELECT Count(*) FROM Company WHERE CompanyID = ?", {id}).toLongLong();
    }
    // The name comes from the id, so id 4 gives "School 4". Every school gets the same one-year
    // session.
    administration::NewSchool school(qint64 id, const QString& session) {
        administration::NewSchool s;
        s.companyId = id;
        s.companyName = QString("School %1").arg(id);
        s.sessionName = session;
        s.startDate = QDate(2026, 4, 1);
        s.endDate = QDate(2027, 3, 31);
        return s;
    }
    QString dataPath;
    administration::clsHuffman coder;
};

TEST_F(CompanyRecordTest, ASchoolNotKeptIsTakenBackWholeAndAKeptOneStays) {
    QString folder;
    {
        // There is no keep() in this block, so destroying creation must remove both the folder and
        // the row.
        administration::SchoolCreation creation(dataPath, 4);
        folder = creation.makeFolder(coder);
        EXPECT_EQ(folder, dataPath + "/Data 4");
        EXPECT_TRUE(QFileInfo::exists(folder + "/Vexmoor12.mdb"));
        creation.addToSchoolList(core::companyListDb(), school(4, "A"), folder);
        EXPECT_EQ(listed(4), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(listed(4), 0);

    {
        administration::SchoolCreation creation(dataPath, 4);
        folder = creation.makeFolder(coder);
        creation.addToSchoolList(core::companyListDb(), school(4, "A"), folder);
        EXPECT_EQ(creation.writeFirstRows(core::mainDb(), school(4, "A")), 1);
        // Without keep() the destructor would take back the folder and the row, as in the first
        // block.
        creation.keep();
    }
    EXPECT_TRUE(QFileInfo::exists(folder + "/Vexmoor12.mdb"));
    EXPECT_EQ(core::companyListDb().scalar("SELECT Path FROM Company WHERE CompanyID = 4").toString(), folder);

    // The next school finds session 1 taken; a folder already there is refused and left alone.
    {
        administration::SchoolCreation next(dataPath, 4);
        // "Data 4" already exists from the kept creation, so makeFolder throws. writeFirstRows
        // still runs, and it returns 2 where the first school's returned 1.
        EXPECT_THROW(next.makeFolder(coder), AppError);
        EXPECT_EQ(next.writeFirstRows(core::mainDb(), school(5, "B")), 2);
    }
    EXPECT_TRUE(QFileInfo::exists(folder + "/Vexmoor12.mdb"));
    EXPECT_EQ(listed(4), 1);
}

}
