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
std::optional<members::Card> cardByNumber(db::Database& db, qint64 cardNo);
std::optional<members::Card> cardById(db::Database& db, qint64 cardId);
// The loan rules keep "no value" apart from 0: no limit is not a limit of 0.
std::optional<GroupRules> groupRules(db::Database& db, qint64 groupId);
// Copies whose CardID is the card's: the copies it holds now.
qint64 copiesHeld(db::Database& db, qint64 cardId);

// By accession number or by barcode text (OT14).
std::optional<CopyInfo> copyByAccessionOrBarcode(db::Database& db, const QString& text);
std::optional<CopyInfo> copyByAccession(db::Database& db, const QString& accessionNo);
std::optional<CopyInfo> copyById(db::Database& db, qint64 bookId);

}
