#pragma once

#include "platform/db/Database.h"
#include "platform/db/WordSearch.h"
#include "platform/ui/QueryListModel.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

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

// The register's statement; its rows carry VoucherID, Date, SrNo, CardNo,
// AccessionNo, Name, RollNo, Title, Author, Subject, Publisher, Edition, then
// Year and DueDate (issues) or DaysDelayed, TotalFine and FineReceiptNo
// (receipts). Listed by Date, SrNo, VoucherID. With `db`, the vouchers a
// typed start finds are counted to choose how the list is read, and a word
// anywhere in a filter's column is looked up in the vouchers' word index.
ui::ListStatement registerStatement(const RegisterRequest& request, db::Database* db = nullptr);
QStringList registerFields(VoucherKind kind);

// "dd-MM-yyyy" of a stored date; empty for Null or unreadable.
QString shownDate(const QVariant& stored);
// A stored value as the grid shows it: Null empty, numbers plain.
QString shownValue(const QVariant& value);

}
