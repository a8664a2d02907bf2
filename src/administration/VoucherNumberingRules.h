#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace administration {

// The numbering methods in the order the method list shows them.
const QStringList& numberingMethods();
// Whether choosing `method` renumbers the registrations (and so asks first).
bool methodRenumbers(const QString& method);

// The stored method of a voucher type; throws 3021 when the type has no row.
QString storedNumberingMethod(db::Database& db, const QString& voucherType);

// Stores `method` for `voucherType`; for "RegnNo" a method that renumbers also
// renumbers Student.VchNo, all in one transaction: a failure leaves the old
// numbers and the old method. "Automatic": 1..n by StudentID; "Not Required":
// 0; "Daily": 1..k by StudentID within each registration day, pupils without a
// registration date keep their number. Throws 3021 when the type has no row.
void changeNumberingMethod(db::Database& db, const QString& voucherType, const QString& method);

}
