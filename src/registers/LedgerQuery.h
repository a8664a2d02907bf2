#pragma once

#include "platform/db/Database.h"
#include "registers/RegisterQuery.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <vector>

// The member ledger without widgets: one card's issues in a date range, each
// with the copy's cost and, once it came back, its receipt.
namespace registers {

struct LedgerCard {
    QString cardId, cardNo, name, groupName, rollNo;   // Null reads as empty text
};

// The card with that number. The number is typed text: anything but a whole
// number finds no card.
std::optional<LedgerCard> cardByNumber(db::Database& db, const QString& typed);
std::optional<LedgerCard> cardById(db::Database& db, qint64 cardId);

// The card's issues within the range, listed by IssueDate then VoucherID:
// SrNo (the running number), VoucherID, Author, Title, AccessionNo, Cost,
// IssueDate, then RetDate, DaysDelayed, TotalFine, FineReceiptNo, Remarks of
// the first receipt ("---" each while it has none).
ui::ListStatement ledgerStatement(qint64 cardId, const QDate& from, const QDate& to);

// Cards of every session whose columns start with the five texts (name, group,
// father's name, roll number, city); an empty text asks nothing of its column.
// Its rows carry CardID, Name, GroupName, RollNo, CardNo, OT11, OT12, OT13; by name.
ui::ListStatement ledgerMemberStatement(const QStringList& boxes);

}
