/*
 * Keeps the numbering method of each voucher type in the VoucherNumbering table and, for the
 * "RegnNo" type, rewrites Student.VchNo to suit the chosen method. changeNumberingMethod does all
 * its work inside one transaction. It first renumbers through renumberInOrder, which walks rows of
 * (StudentID, group key) that arrive sorted, so that each group counts from 1. It then stores the
 * method and commits only if a row was changed.
 */
#include "administration/VoucherNumberingRules.h"

#include "platform/system/AppError.h"

#include <QSqlQuery>

namespace administration {
namespace {

// The query must return StudentID in column 0 and a group key in column 1, sorted by group and
// then by ID. A group is only noticed when the key differs from the row before it, so for days A,
// A, B, A the numbers come out 1, 2, 1, 1.
void renumberInOrder(db::Database& db, const QString& sql) {
    QSqlQuery rows = db.query(sql);
    QVariant day;
    qint64 counter = 0;
    while (rows.next()) {
        // A new registration day starts its count again; "Automatic" has one group.
        const QVariant group = rows.value(1);
        // On the first row `day` is still an empty QVariant, so the count starts from 0 however
        // the group compares.
        if (group != day)
            counter = 0;
        day = group;
        db.execute(QStringLiteral("UPDATE Student SET VchNo = ? WHERE StudentID = ?"), {++counter, rows.value(0)});
    }
}

}

const QStringList& numberingMethods() {
    static const QStringList methods{QStringLiteral("Automatic"), QStringLiteral("Manual"), QStringLiteral("Not Required"),
                                     QStringLiteral("Separate"), QStringLiteral("Daily")};
    return methods;
}

// "Manual" and "Separate" give false, and changeNumberingMethod only stores those methods without
// touching Student.VchNo.
bool methodRenumbers(const QString& method) {
    return method == QLatin1String("Automatic") || method == QLatin1String("Not Required") ||
           method == QLatin1String("Daily");
}

QString storedNumberingMethod(db::Database& db, const QString& voucherType) {
    QSqlQuery q = db.query(QStringLiteral("SELECT NumberingMethod FROM VoucherNumbering WHERE VoucherType = ?"), {voucherType});
    if (!q.next())
        throw err::noCurrentRecord();
    return q.value(0).toString();
}

void changeNumberingMethod(db::Database& db, const QString& voucherType, const QString& method) {
    db::Transaction tx(db);
    if (voucherType == QLatin1String("RegnNo")) {
        if (method == QLatin1String("Automatic"))
            renumberInOrder(db, QStringLiteral("SELECT StudentID, 1 FROM Student ORDER BY StudentID"));
        else if (method == QLatin1String("Not Required"))
            db.execute(QStringLiteral("UPDATE Student SET VchNo = 0"));
        else if (method == QLatin1String("Daily"))
            renumberInOrder(db, QStringLiteral("SELECT StudentID, substr(DOR, 1, 10) AS Day FROM Student "
                                               "WHERE DOR IS NOT NULL AND DOR <> '' ORDER BY Day, StudentID"));
    }
    db.execute(QStringLiteral("UPDATE VoucherNumbering SET NumberingMethod = ? WHERE VoucherType = ?"), {method, voucherType});
    // changes() counts the rows the UPDATE just touched, so 0 means the type has no row. Throwing
    // here skips commit, so the renumbering above is not kept either.
    if (db.scalar(QStringLiteral("SELECT changes()")).toLongLong() == 0)
        throw err::noCurrentRecord();
    tx.commit();
}

}
