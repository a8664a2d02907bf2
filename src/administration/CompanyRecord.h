#pragma once

#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// The rows and files of a new school, without any screen.
namespace administration {

class clsHuffman;

// What the new-school screen gathers about a school.
struct NewSchool {
    qint64 companyId = 0;
    QString companyName, dealsIn, address, address2, city, phone, mobile, email, webSite, cstNo, itPan, tinNo;
    QString sessionName;
    QDate startDate, endDate;
};

// The school's row in the school list, with `folder` as its path.
void WriteCompanyListRow(db::Database& companyList, const NewSchool& school, const QString& folder);

// A school as the school list shows it.
struct ListedSchool {
    QString name, id, path;
    QDate startDate;   // invalid when it has none
};
// Every school of the list, by number.
QList<ListedSchool> listedSchools(db::Database& companyList);

// The folder new schools are made in, from the school list's Path row (Null
// stays Null); error 3021 when the row is missing.
QVariant storedDataPath(db::Database& companyList);
void storeDataPath(db::Database& companyList, const QString& path);

// A new school set up step by step; every step throws AppError. Unless keep()
// ran, the destructor takes back what the steps did (the school-list row and
// the folder), so that another try can take the same number.
class SchoolCreation {
public:
    SchoolCreation(const QString& dataPath, qint64 companyId);
    ~SchoolCreation();
    SchoolCreation(const SchoolCreation&) = delete;
    SchoolCreation& operator=(const SchoolCreation&) = delete;

    // Creates "Data <number>" directly below the data path and decodes the
    // template into it; returns the folder's full path.
    QString makeFolder(clsHuffman& coder);
    // The school-list row, committed at once.
    void addToSchoolList(db::Database& companyList, const NewSchool& school, const QString& folder);
    // The Company, FinancialYear and Session rows of the main database, all or
    // none. Returns the number the first session takes: 1, or the next free
    // one when an earlier school holds session 1.
    qint64 writeFirstRows(db::Database& main, const NewSchool& school);
    void keep() { kept_ = true; }

private:
    void undo();

    QString dataPath_;
    qint64 companyId_;
    QString folder_;                // created by this school
    db::DatabasePtr listedIn_;      // holds this school's list row, open for the undo
    bool kept_ = false;
};

}
