/*
 * Keeps a school's rows and folder. Free helpers read and write the school list's Company and Path
 * tables. SchoolCreation builds a new school in steps that a caller runs in turn: makeFolder, then
 * addToSchoolList with the folder it returned, then writeFirstRows on the school's own database,
 * and finally keep(). Each step records what it created in folder_ and listedIn_, and the
 * destructor's undo removes only those, so a failure at any step leaves neither the list row nor
 * the folder behind.
 */
#include "administration/CompanyRecord.h"

#include "administration/SchoolFiles.h"
#include "administration/SchoolRestore.h"
#include "administration/clsHuffman.h"
#include "core/Databases.h"
#include "core/Dates.h"
#include "core/MakeDatabases.h"
#include "platform/db/Recordset.h"
#include "platform/system/AppError.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace administration {

// The sixteen placeholders are bound in column order; Path takes the folder passed in, not
// anything held in NewSchool.
void WriteCompanyListRow(db::Database& companyList, const NewSchool& school, const QString& folder) {
    companyList.execute(
        QStringLiteral("INSERT INTO Company (CompanyID, CompanyName, DealsIn, Address, Address2, City, Phone, Mobile, "
                       "Email, WebSite, CSTNo, ITPAN, TINNO, Path, StartDate, EndDate) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {school.companyId, school.companyName, school.dealsIn, school.address, school.address2, school.city,
         school.phone, school.mobile, school.email, school.webSite, school.cstNo, school.itPan, school.tinNo, folder,
         school.startDate, school.endDate});
}

// Produces one ListedSchool for each row, in CompanyID order, with id and path read as text and
// StartDate parsed by core::dateFromIso.
QList<ListedSchool> listedSchools(db::Database& companyList) {
    QList<ListedSchool> schools;
    db::Recordset rs(companyList, QStringLiteral("Select * From Company Order By CompanyID"));
    for (; !rs.EOF_(); rs.MoveNext())
        schools << ListedSchool{rs.text(QStringLiteral("CompanyName")), rs.text(QStringLiteral("CompanyID")),
                                rs.text(QStringLiteral("Path")), core::dateFromIso(rs.field(QStringLiteral("StartDate")))};
    return schools;
}

// Only the first row of the Path table is read, even if the table holds more.
QVariant storedDataPath(db::Database& companyList) {
    const db::Recordset rs(companyList, QStringLiteral("Select * From Path"));
    if (rs.EOF_())
        throw err::noCurrentRecord();
    return rs.field(QStringLiteral("DefaultPath"));
}

// Edits the first Path row in place rather than inserting one, so the table must already hold a
// row.
void storeDataPath(db::Database& companyList, const QString& path) {
    db::Recordset rs(companyList, QStringLiteral("Select * From Path"));
    if (rs.EOF_())
        throw err::noCurrentRecord();
    rs.Edit();
    rs.setField(QStringLiteral("DefaultPath"), path);
    rs.Update();
}

SchoolCreation::SchoolCreation(const QString& dataPath, qint64 companyId) : dataPath_(dataPath), companyId_(companyId) {}

// A destruction without keep() is the rollback path, so an exception thrown from any step unwinds
// into undo.
SchoolCreation::~SchoolCreation() {
    if (!kept_)
        undo();
}

// The existence check comes first, so a clash reports 58 even when the data path is sound. folder_
// is set only after mkdir succeeds, so undo never removes a folder it did not create. For example,
// a data path of "/srv/schools/" and number 7 give "/srv/schools/Data 7".
QString SchoolCreation::makeFolder(clsHuffman& coder) {
    // Always "Data " and the number, directly below the data path.
    const QString folder = QDir::cleanPath(dataPath_) + QStringLiteral("/Data ") + QString::number(companyId_);
    if (QFileInfo::exists(folder))
        throw AppError(58, QStringLiteral("File already exists: %1").arg(folder));
    if (!QFileInfo(dataPath_).isDir())
        throw AppError(76, QStringLiteral("Path not found: %1").arg(dataPath_));
    if (!QDir().mkdir(folder))
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(folder));
    sys::shareAsItsFolder(folder);
    folder_ = folder;
    // The restore and the caller both get the canonical path, with any symbolic links in the data
    // path resolved.
    const QString fullPath = QFileInfo(folder).canonicalFilePath();
    SchoolRestore(coder).restore(sys::programFile(QLatin1String(core::SchoolTemplateFile)), fullPath);
    return fullPath;
}

// listedIn_ is set only after the commit, so undo never deletes a row whose insert failed. Holding
// the shared pointer keeps the list database open for undo, and shared_from_this requires that
// database to be owned by a shared pointer.
void SchoolCreation::addToSchoolList(db::Database& companyList, const NewSchool& school, const QString& folder) {
    db::Transaction tx(companyList);
    WriteCompanyListRow(companyList, school, folder);
    tx.commit();
    listedIn_ = companyList.shared_from_this();
}

// Session 1 is used unless a row already holds it; otherwise nextKey supplies the number. The same
// number goes into Company and Session so both rows name one session.
qint64 SchoolCreation::writeFirstRows(db::Database& main, const NewSchool& school) {
    db::Transaction tx(main);
    qint64 sessionId = 1;
    if (main.scalar(QStringLiteral("SELECT Count(*) FROM Session WHERE SessionID = 1")).toLongLong() > 0)
        sessionId = main.nextKey(QStringLiteral("Session"), QStringLiteral("SessionID"));
    main.execute(QStringLiteral("INSERT INTO Company (CompanyName, DealsIn, Address, Address2, City, Phone, Mobile, "
                                "Email, WebSite, CSTNo, ITPAN, TINNO, SessionID, SessionName) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {school.companyName, school.dealsIn, school.address, school.address2, school.city, school.phone,
                  school.mobile, school.email, school.webSite, school.cstNo, school.itPan, school.tinNo, sessionId,
                  school.sessionName});
    main.execute(QStringLiteral("INSERT INTO FinancialYear (StartDate, EndDate) VALUES (?, ?)"),
                 {school.startDate, school.endDate});
    main.execute(QStringLiteral("INSERT INTO Session (SessionID, SessionName, StartDate, EndDate, Active) "
                                "VALUES (?, ?, ?, ?, 'Y')"),
                 {sessionId, school.sessionName, school.startDate, school.endDate});
    tx.commit();
    return sessionId;
}

// A failure to delete the row is swallowed so that the folder is still removed. The trailing '/'
// in the prefix test keeps a company database under "Data 12" from matching folder "Data 1", and a
// matching handle is closed before its files are deleted.
void SchoolCreation::undo() {
    if (listedIn_) {
        try {
            listedIn_->execute(QStringLiteral("DELETE FROM Company WHERE CompanyID = ?"), {companyId_});
        } catch (const AppError&) {
            // The error already being reported is the one the user needs.
        }
    }
    if (!folder_.isEmpty()) {
        if (core::isOpen(core::Handle::Company) && core::companyDb().path().startsWith(folder_ + QLatin1Char('/')))
            core::closeHandle(core::Handle::Company);
        QDir(folder_).removeRecursively();
    }
}

}
