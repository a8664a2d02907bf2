#pragma once

#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

// The registers' queries, without widgets: the session's issue or receipt
// vouchers in a date range, narrowed by two prefix filters.
namespace registers {

enum class VoucherKind { Issue, Receipt };

// The seven columns a filter may name; anything else is refused (error 3061).
const QStringList& filterColumns();
QString filterColumn(const QString& entry);

struct PrefixFilter {
    QString column;   // one of filterColumns()
    QString text;     // typed text; empty adds no condition
};

struct RegisterRequest {
    VoucherKind kind = VoucherKind::Issue;
    qint64 sessionId = 0;
    QDate from, to;
    bool byDueDate = false;     // issue register: the range applies to Date + ON1
    bool pendingOnly = false;   // issue register: only vouchers that are their copy's open loan
    PrefixFilter first, second;
};

// The columns each row carries, in order (the grid formats them).
QStringList registerColumns(VoucherKind kind);

using Row = QVariantList;
using Rows = std::vector<Row>;

// Runs the register's query; rows in Date, SrNo, VoucherID order.
Rows queryRegister(db::Database& db, const RegisterRequest& request);

// "dd-MM-yyyy" of a stored date; empty for Null or unreadable.
QString shownDate(const QVariant& stored);
// Date plus days as "dd-MM-yyyy"; empty when either is missing.
QString dueDate(const QVariant& stored, const QVariant& days);
// A stored value as the grid shows it: Null empty, numbers plain.
QString shownValue(const QVariant& value);

}
