#pragma once

#include <QString>
#include <optional>

#include "platform/db/Database.h"

namespace db {
class Recordset;
}

// What the voucher screens read of cards, member groups and copies.
namespace circulation {

struct MemberInfo {
    qint64 cardId = 0;
    qint64 cardNo = 0;
    QString name;
    qint64 groupId = 0;
    QString groupName, rollNo, contact1, contact2, remarks;
};

struct CopyInfo {
    qint64 bookId = 0;
    QString accessionNo, title, author, subject, publisher, edition, year, pages, vol;
    QString status;
    qint64 issueId = 0;        // the open issue voucher; 0 while available
    QString holderName;
    qint64 holderCardId = 0;
    qint64 holderCardNo = 0;
    QString issueDate;         // "dd-MM-yyyy" as the issue wrote it
};

struct GroupRules {
    std::optional<qint64> maxBooks;   // no value: no limit
    std::optional<qint64> maxDays;
    double finePerDay = 0;
};

// Card numbers are not unique: the first card carrying the number.
std::optional<MemberInfo> cardByNumber(const db::DatabasePtr& db, qint64 cardNo);
std::optional<MemberInfo> cardById(const db::DatabasePtr& db, qint64 cardId);
std::optional<GroupRules> groupRules(const db::DatabasePtr& db, qint64 groupId);
// Copies whose CardID is the card's: the copies it holds now.
qint64 copiesHeld(const db::DatabasePtr& db, qint64 cardId);

// By accession number or by barcode text (OT14).
std::optional<CopyInfo> copyByAccessionOrBarcode(const db::DatabasePtr& db, const QString& text);
std::optional<CopyInfo> copyByAccession(const db::DatabasePtr& db, const QString& accessionNo);
std::optional<CopyInfo> copyById(const db::DatabasePtr& db, qint64 bookId);

MemberInfo memberFrom(const db::Recordset& card);
CopyInfo copyFrom(const db::Recordset& book);

}
