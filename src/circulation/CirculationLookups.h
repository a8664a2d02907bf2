#pragma once

#include <QString>
#include <optional>

#include "members/CardRecord.h"
#include "platform/db/Database.h"

// What the voucher screens read of cards, member groups and copies.
namespace circulation {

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

// Cards are read through the members' record; card numbers are not unique,
// so a number finds the first card carrying it.
std::optional<members::Card> cardByNumber(const db::DatabasePtr& db, qint64 cardNo);
std::optional<members::Card> cardById(const db::DatabasePtr& db, qint64 cardId);
// The loan rules keep "no value" apart from 0: no limit is not a limit of 0.
std::optional<GroupRules> groupRules(const db::DatabasePtr& db, qint64 groupId);
// Copies whose CardID is the card's: the copies it holds now.
qint64 copiesHeld(const db::DatabasePtr& db, qint64 cardId);

// By accession number or by barcode text (OT14).
std::optional<CopyInfo> copyByAccessionOrBarcode(const db::DatabasePtr& db, const QString& text);
std::optional<CopyInfo> copyByAccession(const db::DatabasePtr& db, const QString& accessionNo);
std::optional<CopyInfo> copyById(const db::DatabasePtr& db, qint64 bookId);

}
