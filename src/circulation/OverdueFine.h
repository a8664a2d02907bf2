#pragma once

#include "platform/db/Database.h"

#include <QDate>
#include <optional>

namespace circulation {

struct OverdueFine {
    qint64 daysDelayed = 0;
    double totalFine = 0;
};

// The fine for keeping a copy `daysOut` days under a loan period of `maxDays`:
// each day beyond the period costs `finePerDay`. No issue date (no days) or no
// loan period owes nothing; there are no grace days, rounding or caps.
OverdueFine overdueFine(std::optional<qint64> daysOut, std::optional<qint64> maxDays, double finePerDay);

// The fine on returning the copy `bookId` from card `cardId` on `returnDate`:
// days since the newest issue of that copy to that card, under the loan rules
// the card's group has now (`groupId`). An unknown group owes nothing.
// `closedIssueId`, when it names an issue of that copy to that card, is counted
// from instead: a stored receipt's loan, though the card has borrowed the copy again.
OverdueFine computeOverdueFine(db::Database& db, qint64 cardId, qint64 bookId, qint64 groupId,
                               const QDate& returnDate, qint64 closedIssueId = 0);

}
