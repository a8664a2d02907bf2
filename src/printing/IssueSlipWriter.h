#pragma once

#include <QDate>
#include <QString>

namespace printing {

// What the issue screen shows of one issue when its slip is printed.
struct IssueSlipInput {
    qint64 cardId = 0;
    qint64 bookId = 0;
    qint64 groupId = 0;
    QString srNo;
    QDate date;
};

// Replaces copy B of the print table with the slip of one issue: the member
// (T1-T13) and the copy (T15-T38) as they stand now, the group's loan days,
// fine per day and due date, the issue date, the serial number and the
// library header. A member, copy or group that is not found leaves its
// columns Null. Throws AppError; copy B then keeps its earlier rows.
void WriteIssueSlip(const IssueSlipInput& slip);

}
