/*
 * Works out overdue fines. computeOverdueFine finds the issue date and the group's loan rules and
 * counts the days to the return date. overdueFine then charges each day beyond the loan period at
 * the group's daily rate.
 */
#include "circulation/OverdueFine.h"

#include "circulation/CirculationLookups.h"
#include "circulation/VoucherRecord.h"
#include "core/Dates.h"

namespace circulation {

OverdueFine overdueFine(std::optional<qint64> daysOut, std::optional<qint64> maxDays, double finePerDay) {
    // For example, 19 days out under a 14-day period is 5 days late, and at 2 per day that gives a
    // fine of 10. Returning exactly on the last day owes nothing.
    if (!daysOut || !maxDays || *daysOut <= *maxDays)
        return {};
    const qint64 late = *daysOut - *maxDays;
    return {late, finePerDay * double(late)};
}

namespace {

QDate issueDate(db::Database& db, qint64 cardId, qint64 bookId, qint64 closedIssueId) {
    const QString ofCardAndCopy = QStringLiteral(" FROM Voucher WHERE TransactionType = ? AND CardID = ? AND BookID = ?");
    // A closed issue is used only if it matches this card and copy. Otherwise the newest issue of
    // the pair is used.
    if (closedIssueId != 0) {
        const QVariant closed = db.scalar(
            QStringLiteral("SELECT \"Date\"") + ofCardAndCopy + QStringLiteral(" AND VoucherID = ?"),
            {IssueKind, cardId, bookId, closedIssueId});
        if (!closed.isNull())
            return core::dateFromIso(closed);
    }
    return core::dateFromIso(db.scalar(QStringLiteral("SELECT Max(\"Date\")") + ofCardAndCopy, {IssueKind, cardId, bookId}));
}

}

OverdueFine computeOverdueFine(db::Database& db, qint64 cardId, qint64 bookId, qint64 groupId,
                               const QDate& returnDate, qint64 closedIssueId) {
    const QDate issued = issueDate(db, cardId, bookId, closedIssueId);
    const auto rules = groupRules(db, groupId);
    // An unknown group owes nothing, even when an issue date exists.
    if (!rules)
        return {};
    std::optional<qint64> days;
    // Without either date no days are counted, and overdueFine returns a zero fine.
    if (issued.isValid() && returnDate.isValid())
        days = issued.daysTo(returnDate);
    return overdueFine(days, rules->maxDays, rules->finePerDay);
}

}
